#pragma once
// The welcome window of the first run: a few words and a picture that marks the module buttons.
#include <QDialog>

class QLabel;
class QPushButton;

class TfrmVarnexDlgFirstStart : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgFirstStart(QWidget *parent = nullptr);

    static constexpr int FormWidth = 455;
    static constexpr int FormHeight = 580;

    void FormCreate();
    void FormShow();
    void btnCloseClick();

    QLabel *labCaption = nullptr;
    QLabel *labTip = nullptr;
    QLabel *cxImage5 = nullptr;
    QLabel *labTipA = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the welcome window modally over the parent (the main window) and frees it.
void ShowWelcomeWindow(QWidget *Parent);
