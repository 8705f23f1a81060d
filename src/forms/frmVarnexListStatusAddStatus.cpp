/*
 * Asks for a status name and the group it belongs to, using the caller's group set both as the
 * source of the list and as the place where the choice is left. dsStatusGroup has to be assigned
 * before the dialog is shown, because showing it fills the box. A choice moves the set's current
 * row, and OK repeats that step after checking both inputs.
 */
#include "forms/frmVarnexListStatusAddStatus.h"

#include "core/KvxFunctions.h"
#include "forms/DialogButtons.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmVarnexListStatusAddStatus::TfrmVarnexListStatusAddStatus(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexListStatusAddStatus"));
    setWindowTitle(QStringLiteral("Add Status"));
    auto *root = new QVBoxLayout(this);
    labGroup = new QLabel(QStringLiteral("Add to Group:"));
    labGroup->setObjectName(QStringLiteral("labGroup"));
    lcbGroup = new QComboBox;
    lcbGroup->setObjectName(QStringLiteral("lcbGroup"));
    lcbGroup->setEditable(false);
    lcbGroup->setProperty(vx::kNoTranslateProperty, true); // the user's group names
    labGroup->setBuddy(lcbGroup);
    labName = new QLabel(QStringLiteral("Status Name:"));
    labName->setObjectName(QStringLiteral("labName"));
    dbeName = new QLineEdit;
    dbeName->setObjectName(QStringLiteral("dbeName"));
    labName->setBuddy(dbeName);
    root->addWidget(labGroup);
    root->addWidget(lcbGroup);
    root->addWidget(labName);
    root->addWidget(dbeName);
    addDialogButtons(this, root, {{&btnOK, "btnOK", "OK"}, {&btnCancel, "btnCancel", "Cancel"}});
    btnOK->setDefault(true); // Enter in the name box presses it
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListStatusAddStatus::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListStatusAddStatus::btnCancelClick));
    // The activated signal comes only from a choice by the user, so filling the box or presetting
    // its index does not move the caller's set.
    connect(lcbGroup, &QComboBox::activated, this, vx::guard([this](int) { lcbGroupChange(); }));
    resize(320, 160);
    vx::translateForm(this);
}

// A disabled box is still filled and keeps its preselected group, which OK then uses.
void TfrmVarnexListStatusAddStatus::setGroupReadOnly(bool On)
{
    lcbGroup->setEnabled(!On);
}

void TfrmVarnexListStatusAddStatus::setNameLimit(int Characters)
{
    if (Characters > 0)
        dbeName->setMaxLength(Characters);
}

void TfrmVarnexListStatusAddStatus::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

// Copies the groups in record order, so item n is record n and the set's position can serve
// directly as the box index. Each item carries the ID as its data for lcbGroupChange. Without an
// open set the box stays empty, and OK then refuses to close.
void TfrmVarnexListStatusAddStatus::fillGroups()
{
    const QSignalBlocker block(lcbGroup);
    lcbGroup->clear();
    if (!dsStatusGroup || !dsStatusGroup->isActive())
        return;
    const int id = dsStatusGroup->fieldIndex(QStringLiteral("ID"));
    const int name = dsStatusGroup->fieldIndex(QStringLiteral("NAME"));
    for (int r = 0; r < dsStatusGroup->recordCount(); ++r)
        lcbGroup->addItem(dsStatusGroup->valueAt(r, name).toString(), dsStatusGroup->valueAt(r, id));
    lcbGroup->setCurrentIndex(dsStatusGroup->position());
}

void TfrmVarnexListStatusAddStatus::FormShow()
{
    SetButtonHints(this);
    fillGroups();
    dbeName->setFocus();
}

// Finds the row by ID rather than by index, so the match does not depend on the set's current
// order.
void TfrmVarnexListStatusAddStatus::lcbGroupChange()
{
    if (dsStatusGroup && lcbGroup->currentIndex() >= 0)
        dsStatusGroup->locate(QStringLiteral("ID"), lcbGroup->currentData());
}

void TfrmVarnexListStatusAddStatus::btnOKClick()
{
    focusNextChild();
    if (lcbGroup->currentText().trimmed().isEmpty()) {
        lcbGroup->setFocus();
        return;
    }
    if (dbeName->text().trimmed().isEmpty()) {
        dbeName->setFocus();
        return;
    }
    // Locates the group once more, so the set stands on the group shown even if the user never
    // touched the box.
    lcbGroupChange();
    done(QDialog::Accepted);
}

void TfrmVarnexListStatusAddStatus::btnCancelClick()
{
    done(QDialog::Rejected);
}
