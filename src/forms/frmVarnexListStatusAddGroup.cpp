/*
 * Asks for a single name and refuses to close with OK while that name is blank. The caller sets
 * the texts and the limit before showing the dialog; each show then focuses the name box, and the
 * OK handler checks the text before it ends the dialog.
 */
#include "forms/frmVarnexListStatusAddGroup.h"

#include "core/KvxFunctions.h"
#include "forms/DialogButtons.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVarnexListStatusAddGroup::TfrmVarnexListStatusAddGroup(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexListStatusAddGroup"));
    setWindowTitle(QStringLiteral("Add Group"));
    auto *root = new QVBoxLayout(this);
    labName = new QLabel(QStringLiteral("Group Name:"));
    labName->setObjectName(QStringLiteral("labName"));
    dbeName = new QLineEdit;
    dbeName->setObjectName(QStringLiteral("dbeName"));
    labName->setBuddy(dbeName);
    root->addWidget(labName);
    root->addWidget(dbeName);
    addDialogButtons(this, root, {{&btnOK, "btnOK", "OK"}, {&btnCancel, "btnCancel", "Cancel"}});
    btnOK->setDefault(true); // Enter in the name box presses it
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListStatusAddGroup::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListStatusAddGroup::btnCancelClick));
    resize(320, 110);
    vx::translateForm(this);
}

// Zero or less leaves Qt's own maximum in place. QLineEdit cuts text that is already longer than a
// new limit, so the order of setting limit and name matters.
void TfrmVarnexListStatusAddGroup::setNameLimit(int Characters)
{
    if (Characters > 0)
        dbeName->setMaxLength(Characters);
}

void TfrmVarnexListStatusAddGroup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexListStatusAddGroup::FormShow()
{
    SetButtonHints(this);
    dbeName->setFocus();
}

void TfrmVarnexListStatusAddGroup::btnOKClick()
{
    focusNextChild();
    // Trimming serves the test only: "   " is refused, while " Sold " is accepted and keeps its
    // spaces in dbeName.
    if (dbeName->text().trimmed().isEmpty()) {
        dbeName->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

void TfrmVarnexListStatusAddGroup::btnCancelClick()
{
    done(QDialog::Rejected);
}
