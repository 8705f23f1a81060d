#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The one-name dialog of the status list: adds, inserts or renames a group, or renames a status.
// The caller sets the caption, the label and, for a rename, the current name; after OK it reads
// the text of dbeName, which is never blank.
class TfrmVarnexListStatusAddGroup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexListStatusAddGroup(QWidget *parent = nullptr); // FormCreate

    QLabel *labName = nullptr;
    QLineEdit *dbeName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The longest name the list stores (0: no limit).
    void setNameLimit(int Characters);

    void FormShow();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
};
