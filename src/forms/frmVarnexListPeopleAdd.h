#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vx {
class DataLink;
class DataSet;
} // namespace vx

// The dialog "Add Record" of the people list ("Edit Record" for a person that exists): the editors
// of one person, bound to the current row of the set the caller gives (in insert or edit state). The
// caller posts or cancels the row after the dialog closes. OK needs a name that is not blank.
class TfrmVarnexListPeopleAdd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexListPeopleAdd(QWidget *parent = nullptr); // FormCreate

    // Points dsPeople at the set whose current row the editors show and write.
    void setDataSet(vx::DataSet *DataSet);

    vx::DataLink *dsPeople = nullptr;
    QLineEdit *dbeName = nullptr;
    QPlainTextEdit *dbeAddress = nullptr;
    QLineEdit *dbePhone = nullptr;
    QLineEdit *dbeEmail = nullptr;
    QPlainTextEdit *dbeNote = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormShow();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
};
