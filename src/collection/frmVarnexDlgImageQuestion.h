#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The window "Question": is a picture meant for the front or the back of the item? The caller sets
// the text of labQuestion, shows it modally and reads FimageType: 1 front, 2 back (both with the
// result OK), 0 when cancelled.
class TfrmVarnexDlgImageQuestion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgImageQuestion(QWidget *parent = nullptr); // FormCreate

    int FimageType = 0;

    QLabel *labQuestion = nullptr;
    QPushButton *btnFront = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormShow();
    void btnFrontClick();
    void btnBackClick();
    void btnCancelClick();

    // Asks Question over Parent: 1 front, 2 back, 0 neither.
    static int Ask(QWidget *Parent, const QString &Question);

protected:
    void showEvent(QShowEvent *event) override;
};
