/*
 * Asks whether a picture belongs to the front or the back and returns the answer as a number. Ask
 * puts the dialog on the stack, sets the question and runs it modally. The button handlers store
 * the answer in FimageType before done() ends the dialog, so Ask can read it afterwards.
 */
#include "collection/frmVarnexDlgImageQuestion.h"

#include "core/KvxFunctions.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmVarnexDlgImageQuestion::TfrmVarnexDlgImageQuestion(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexDlgImageQuestion"));
    setWindowTitle(QStringLiteral("Question"));
    auto *root = new QVBoxLayout(this);
    labQuestion = new QLabel(QStringLiteral("Selected image move to?"));
    labQuestion->setObjectName(QStringLiteral("labQuestion"));
    labQuestion->setWordWrap(true);
    root->addWidget(labQuestion);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [this, buttons](QPushButton *&b, const char *name, const char *caption, void (TfrmVarnexDlgImageQuestion::*h)()) {
        b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default buttons the Enter key does not pick an answer by itself.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, vx::guard(this, h));
    };
    using F = TfrmVarnexDlgImageQuestion;
    button(btnFront, "btnFront", "Front", &F::btnFrontClick);
    button(btnBack, "btnBack", "Back", &F::btnBackClick);
    button(btnCancel, "btnCancel", "Cancel", &F::btnCancelClick);
    root->addLayout(buttons);
    // Runs last, when the texts exist. Ask replaces the question afterwards, so its text is shown
    // as passed.
    vx::translateForm(this);
}

void TfrmVarnexDlgImageQuestion::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and need no new preparation.
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexDlgImageQuestion::FormShow()
{
    SetButtonHints(this);
}

void TfrmVarnexDlgImageQuestion::btnFrontClick()
{
    FimageType = 1;
    done(QDialog::Accepted);
}

void TfrmVarnexDlgImageQuestion::btnBackClick()
{
    FimageType = 2;
    done(QDialog::Accepted);
}

void TfrmVarnexDlgImageQuestion::btnCancelClick()
{
    FimageType = 0;
    done(QDialog::Rejected);
}

int TfrmVarnexDlgImageQuestion::Ask(QWidget *Parent, const QString &Question)
{
    TfrmVarnexDlgImageQuestion dialog(Parent);
    dialog.labQuestion->setText(Question);
    // Closing the window by its title bar rejects the dialog as Cancel does, so both give 0.
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted)
        return 0;
    return dialog.FimageType == 1 || dialog.FimageType == 2 ? dialog.FimageType : 0;
}
