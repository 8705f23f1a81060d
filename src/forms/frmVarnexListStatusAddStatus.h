#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx {
class DataSet;
}

// The name-and-group dialog of the status list: adds or inserts a status. The caller points
// dsStatusGroup at its group set, positioned on the group to preselect, and may fix the group with
// setGroupReadOnly. Choosing a group moves that set's current row to it; after OK the caller reads
// the text of dbeName (never blank) and the group set's current row.
class TfrmVarnexListStatusAddStatus : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexListStatusAddStatus(QWidget *parent = nullptr); // FormCreate

    QLabel *labGroup = nullptr;
    QComboBox *lcbGroup = nullptr;
    QLabel *labName = nullptr;
    QLineEdit *dbeName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    // The data source of the group box: the caller's group set (ID, NAME).
    vx::DataSet *dsStatusGroup = nullptr;

    void setGroupReadOnly(bool On);
    // The longest name the list stores (0: no limit).
    void setNameLimit(int Characters);

    void FormShow();
    void btnOKClick();
    void btnCancelClick();
    void lcbGroupChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillGroups();
};
