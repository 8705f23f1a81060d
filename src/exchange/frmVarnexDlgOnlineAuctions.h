#pragma once
#include "exchange/AuctionSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Online Auctions": composes a search text from an item's country, year of issue and catalogue
// number, lets the user edit it and opens it on one of three auction sites in the web browser.
class TfrmVarnexDlgOnlineAuctions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgOnlineAuctions(QWidget *parent = nullptr); // FormCreate

    // Set by the caller before showing.
    QString FCountry;
    QString FYear;
    QString FWorldPaperMoneyNo;

    QCheckBox *cbCountry = nullptr;
    QCheckBox *cbYear = nullptr;
    QCheckBox *cbWorldPaperMoneyNo = nullptr;
    QLineEdit *dbeSearchKeyword = nullptr;
    QPushButton *btnGotoeBay = nullptr;
    QPushButton *btnGotobidStart = nullptr;
    QPushButton *btnGotoDelcampe = nullptr;
    QCheckBox *chkCloseAfterSearch = nullptr;
    QPushButton *btnClose = nullptr;

    void SetValuesDefault();
    void SetSearchKeyword();
    void FormShow();
    void cbPropertiesChange();
    void btnGotoeBayClick();
    void btnGotobidStartClick();
    void btnGotoDelcampeClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void GotoSite(AuctionSite Site);
};
