/*
 * Builds a dialog with one drop-down of fixed grade names plus OK and Cancel, and reports the
 * outcome through the dialog result. The constructor makes the controls and translates the
 * captions, showing the dialog sets the hints and focuses the list, and the button handlers end
 * it. The chosen text stays in the combo box, so the dialog object has to live until the caller
 * has read it.
 */
#include "forms/frmVarnexListQuantityAdd.h"

#include "core/KvxFunctions.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVarnexListQuantityAdd::TfrmVarnexListQuantityAdd(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexListQuantityAdd"));
    setWindowTitle(QStringLiteral("Add Record"));
    auto *root = new QVBoxLayout(this);
    labCondition = new QLabel(QStringLiteral("Condition:"));
    labCondition->setObjectName(QStringLiteral("labCondition"));
    dbeCondition = new QComboBox;
    dbeCondition->setObjectName(QStringLiteral("dbeCondition"));
    dbeCondition->setMaxVisibleItems(15);
    // The blank entry comes first, and Qt makes the first item added to an empty box current, so
    // the dialog starts with no grade unless the caller selects one.
    dbeCondition->addItems({QString(), QStringLiteral("Uncirculated (UNC)"), QStringLiteral("About Uncirculated (AU)"),
                            QStringLiteral("Extremely Fine (EF/XF)"), QStringLiteral("Very Fine (VF)"), QStringLiteral("Fine (F)"),
                            QStringLiteral("Very Good (VG)"), QStringLiteral("Good (G)"), QStringLiteral("Fair (FR)"),
                            QStringLiteral("Poor (PR)")});
    // the grades are stored as they are named here, in every language
    dbeCondition->setProperty(vx::kNoTranslateProperty, true);
    labCondition->setBuddy(dbeCondition);
    root->addWidget(labCondition);
    root->addWidget(dbeCondition);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListQuantityAdd::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListQuantityAdd::btnCancelClick));
    resize(300, 120);
    // Runs last, when the captions exist and the grade list already carries its no-translate mark.
    vx::translateForm(this);
}

void TfrmVarnexListQuantityAdd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexListQuantityAdd::FormShow()
{
    SetLabelHints(this);
    SetButtonHints(this);
    dbeCondition->setFocus();
}

void TfrmVarnexListQuantityAdd::btnOKClick()
{
    // Takes the focus off the current control, so its focus-out handling is over before the caller
    // reads the choice.
    focusNextChild();
    done(QDialog::Accepted); // an empty choice is allowed
}

void TfrmVarnexListQuantityAdd::btnCancelClick()
{
    done(QDialog::Rejected);
}
