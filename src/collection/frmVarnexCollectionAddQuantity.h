#pragma once
// "Add Quantity": one quantity row of an item (a condition with its counts, values and album place)
// through dsQuantity, the current row of the caller's set in insert or edit state. The caller posts
// or cancels the row; the dialog writes nothing to the database.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx {
class DataLink;
class DataSet;
} // namespace vx

class TfrmVarnexCollectionAddQuantity : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexCollectionAddQuantity(QWidget *parent = nullptr); // FormCreate

    void setDataSet(vx::DataSet *DataSet);

    vx::DataLink *dsQuantity = nullptr;
    QComboBox *dbeCondition = nullptr;
    QComboBox *dbeCertifiedBy = nullptr;
    QLineEdit *cxDBCurrencyEdit1 = nullptr; // have
    QLineEdit *cxDBCurrencyEdit2 = nullptr; // wish
    QLineEdit *cxDBCurrencyEdit3 = nullptr; // trade
    QLineEdit *cxDBCurrencyEdit4 = nullptr; // sell
    QLineEdit *dbeSellValue = nullptr;
    QLineEdit *dbeValuePrice = nullptr;
    QLineEdit *dbeValueEstValue = nullptr;
    QLineEdit *dbeCatalogValue = nullptr;
    QLineEdit *dbeCatalogValue2 = nullptr;
    QComboBox *dbeLocationAlbum = nullptr;
    QLineEdit *dbeLocationAlbumPage = nullptr;
    QComboBox *dbeLocation1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The fixed condition list.
    static QStringList Conditions();

    void FormShow();
    void btnOKClick();
    void btnCancelClick();
    // Opens the value list of a look-up box when it is closed and offers its values.
    void LookupEnter(QComboBox *Box);

protected:
    void showEvent(QShowEvent *event) override;
};
