/*
 * Builds a small fixed-size window of labels and a Close button. The constructor lays out the
 * widgets, has them translated and then calls FormCreate, which fills in the title and version
 * texts from the string resources and the settings. Showing the window sets the button hints, and
 * Close ends the dialog with Accepted.
 */
#include "shell/frmVarnexDlgAbout.h"

#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *namedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TfrmVarnexDlgAbout::TfrmVarnexDlgAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexDlgAbout"));
    setWindowTitle(QStringLiteral("About"));
    auto *layout = new QVBoxLayout(this);
    labAboutApp = namedLabel("labAboutApp", QString(), this);
    QFont title = labAboutApp->font();
    // The title grows from the widget's own font, so it follows the system's text size: 9 points
    // become 16.2.
    title.setPointSizeF(title.pointSizeF() * 1.8);
    title.setBold(true);
    labAboutApp->setFont(title);
    labVersion1 = namedLabel("labVersion1", QString(), this);
    labAboutHeading = namedLabel("labAboutHeading", QStringLiteral("About Varnex"), this);
    QFont heading = labAboutHeading->font();
    heading.setBold(true);
    labAboutHeading->setFont(heading);
    labVersion2 = namedLabel("labVersion2", QString(), this);
    labPoweredDatabase = namedLabel("labPoweredDatabase", EngineLine(), this);
    labPoweredImport = namedLabel("labPoweredImport",
                                  QStringLiteral("Automatic import powered by Colnect - free online database."), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    layout->addWidget(labAboutApp);
    layout->addWidget(labVersion1);
    // the version is shown once, under the heading with the product's name (the label keeps its
    // text, as on the main window's help page)
    labVersion1->hide();
    layout->addSpacing(14);
    layout->addWidget(labAboutHeading);
    layout->addWidget(labVersion2);
    layout->addSpacing(8);
    layout->addWidget(labPoweredDatabase);
    layout->addWidget(labPoweredImport);
    layout->addSpacing(10);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    // The window takes exactly the size its texts need and can't be resized, so a longer
    // translation widens it instead of being cut off.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnClose, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDlgAbout::btnCloseClick));
    vx::translateForm(this);
    // Must stay last: it writes into labels created above, and after translateForm, so the texts
    // put together at run time are the ones that remain.
    FormCreate();
}

// Static, so the line can be had without creating the window; the constructor uses it for its own
// label.
QString TfrmVarnexDlgAbout::EngineLine()
{
    return QStringLiteral("Database powered by Firebird Database Engine v3.0 Embedded.");
}

void TfrmVarnexDlgAbout::FormCreate()
{
    labAboutApp->setText(RS(SiLang::rsProductName) + QLatin1Char(' ') + RS(SiLang::rsYearGroup));
    labVersion1->setText(Settings().AppVersionShow);
    labVersion2->setText(RS(SiLang::rsProductName) + QLatin1Char(' ') + Settings().AppVersionShow);
}

// Runs on each show, not just the first, so FormShow must stay harmless when repeated.
void TfrmVarnexDlgAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexDlgAbout::FormShow()
{
    SetButtonHints(this);
}

void TfrmVarnexDlgAbout::btnCloseClick()
{
    done(QDialog::Accepted);
}
