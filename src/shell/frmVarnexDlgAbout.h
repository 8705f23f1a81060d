#pragma once
// The about window: the program's title, its version and the acknowledgements.
#include <QDialog>

class QLabel;
class QPushButton;

class TfrmVarnexDlgAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgAbout(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow();
    void btnCloseClick();

    // The acknowledgement of the database engine the program runs on.
    static QString EngineLine();

    QLabel *labAboutApp = nullptr;
    QLabel *labVersion1 = nullptr;
    QLabel *labAboutHeading = nullptr;
    QLabel *labVersion2 = nullptr;
    QLabel *labPoweredDatabase = nullptr;
    QLabel *labPoweredImport = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
