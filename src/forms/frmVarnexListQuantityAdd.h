#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The dialog "Add Record" ("Edit Record" for a condition that exists) of the condition list: one
// condition chosen from a fixed list (the empty entry included). The caller reads the text of
// dbeCondition after OK.
class TfrmVarnexListQuantityAdd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexListQuantityAdd(QWidget *parent = nullptr); // FormCreate

    QLabel *labCondition = nullptr;
    QComboBox *dbeCondition = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormShow();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
};
