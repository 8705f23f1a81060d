/*
 * Shows a fixed-size welcome window with a heading, two tips, a picture and a slogan. The
 * constructor creates the widgets, and FormCreate then fills them with texts in the current
 * language and a picture drawn with the module names. ShowWelcomeWindow is the entry point: it
 * creates the window, runs it until it is closed and destroys it.
 */
#include "shell/frmVarnexDlgFirstStart.h"

#include "core/KvxFunctions.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "shell/ShellArtwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVarnexDlgFirstStart::TfrmVarnexDlgFirstStart(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexDlgFirstStart"));
    setFixedSize(FormWidth, FormHeight);
    auto *layout = new QVBoxLayout(this);
    labCaption = new QLabel(QStringLiteral("Varnex starting tips"), this);
    labCaption->setObjectName(QStringLiteral("labCaption"));
    QFont big = labCaption->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    labCaption->setFont(big);
    labCaption->setWordWrap(true); // the longer languages take two lines
    labTip = new QLabel(this);
    labTip->setObjectName(QStringLiteral("labTip"));
    labTip->setWordWrap(true);
    cxImage5 = new QLabel(this);
    cxImage5->setObjectName(QStringLiteral("cxImage5"));
    cxImage5->setAlignment(Qt::AlignCenter);
    labTipA = new QLabel(this);
    labTipA->setObjectName(QStringLiteral("labTipA"));
    labTipA->setAlignment(Qt::AlignCenter);
    QFont slogan = labTipA->font();
    slogan.setItalic(true);
    labTipA->setFont(slogan);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    layout->addWidget(labCaption);
    layout->addWidget(labTip);
    // The stretch of 1 gives the picture the height left over by the texts and the button, so the
    // window's fixed height is always filled.
    layout->addWidget(cxImage5, 1);
    layout->addWidget(labTipA);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDlgFirstStart::btnCloseClick));
    vx::translateForm(this);
    // Comes after translateForm and after the last widget is created, because it sets texts and
    // the picture on them.
    FormCreate();
}

void TfrmVarnexDlgFirstStart::FormCreate()
{
    setWindowTitle(RS(SiLang::rsWelcomeTo) + QLatin1Char(' ')
                   + RS(SiLang::rsProductName) + QLatin1Char(' ') + RS(SiLang::rsYearGroup));
    // The two tips share one label, split by a line break; word wrap breaks them further where
    // they are too long.
    labTip->setText(RS(SiLang::rsStartingTip1)
                    + QLatin1Char('\n')
                    + RS(SiLang::rsStartingTip2));
    labTipA->setText(RS(SiLang::rsSlogan));
    // The picture is 415 by 340, 40 less than the window's width of 455, and sits centred in its
    // label. The three module names are passed in so that they appear in the user's language.
    cxImage5->setPixmap(QPixmap::fromImage(
        WelcomePicture(QSize(FormWidth - 40, 340), RS(SiLang::rsModuleHome),
                       RS(SiLang::rsModuleCollection),
                       RS(SiLang::rsModuleStatistics))));
}

void TfrmVarnexDlgFirstStart::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexDlgFirstStart::FormShow()
{
    SetButtonHints(this);
}

void TfrmVarnexDlgFirstStart::btnCloseClick()
{
    done(QDialog::Accepted);
}

// The dialog lives on the stack: exec must return before it is destroyed, and its destructor takes
// it off the parent's list of children, so the parent doesn't free it again.
void ShowWelcomeWindow(QWidget *Parent)
{
    TfrmVarnexDlgFirstStart dialog(Parent);
    vx::Dialogs::exec(&dialog);
}
