/*
 * Builds a small name-entry window and leaves what happens on showing it and on pressing OK to the
 * derived class. The constructor only creates the widgets; finish() then wires the buttons and
 * translates the texts, and showEvent() hands over to FormShow().
 */
#include "exchange/ExportSettingsNameDialog.h"

#include "forms/DialogButtons.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/FreeTextList.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExportSettingsNameDialog::ExportSettingsNameDialog(QWidget *parent, const char *name, const QString &caption,
                                                   const QString &label, bool editable)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    auto *root = new QVBoxLayout(this);
    labName = new QLabel(label);
    labName->setObjectName(QStringLiteral("labName"));
    dbeName = new QComboBox;
    dbeName->setObjectName(QStringLiteral("dbeName"));
    // a name typed beside the stored ones stays as typed, so a new setting never overwrites another
    if (editable)
        vx::makeFreeTextList(dbeName);
    labName->setBuddy(dbeName);
    root->addWidget(labName);
    root->addWidget(dbeName);
    addDialogButtons(this, root, {{&btnOK, "btnOK", "OK"}, {&btnCancel, "btnCancel", "Cancel"}});
    // addDialogButtons() fills btnOK through its address, so the pointer is usable only from here
    // on.
    btnOK->setDefault(true);
    resize(340, 110);
}

// Separate from the constructor, so that whatever a derived constructor sets up beforehand is in
// place when the window is translated.
void ExportSettingsNameDialog::finish()
{
    connect(btnOK, &QPushButton::clicked, this, vx::guard([this] { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &ExportSettingsNameDialog::btnCancelClick));
    vx::translateForm(this);
}

void ExportSettingsNameDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at every show event, not just the first, so FormShow() has to bear being repeated.
    vx::runGuarded([this] { FormShow(); });
}

void ExportSettingsNameDialog::btnCancelClick()
{
    done(QDialog::Rejected);
}
