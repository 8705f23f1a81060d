#pragma once
// The dialog of one purchase or one sale row: date, quantity, value, the person, a note and the
// row sum that follows quantity and value. It edits the current row of the caller's set (in insert
// or edit state) and never writes to the database; the caller posts or cancels the row. OK needs
// at least one of date, quantity, value, sum, person and note (a 0 counts as blank, so an untouched
// new row is refused, silently, with the focus on the date).
#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vx {
class DataLink;
class DataSet;
class DateField;
} // namespace vx

class CollectionTradeDialog : public QDialog {
    Q_OBJECT
public:
    // prefix: PURCHASE or SALE; personName, personCaption: the person box and its label.
    CollectionTradeDialog(const char *formName, const QString &caption, const QString &prefix, const char *personName,
                          const QString &personCaption, QWidget *parent = nullptr);

    vx::DateField *dbeDate = nullptr;
    QLineEdit *dbeQuantity = nullptr;
    QLineEdit *dbeValue = nullptr;
    QComboBox *personBox = nullptr; // dbePurchasedFromName or dbeSoldToName
    QToolButton *btnPeople = nullptr; // the ellipsis of the person box (its button index 1)
    QPlainTextEdit *dbeNote = nullptr;
    QLineEdit *dbeSum = nullptr;
    QLabel *labMultiAdd = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The purchase (or sale) dialog over the current row of the set.
    static std::unique_ptr<CollectionTradeDialog> create(QWidget *parent, bool purchases, vx::DataSet *set);

    void FormShow();
    void btnOKClick();
    void btnCancelClick();
    // Writes the row sum of the quantity and value typed so far into the sum column.
    void CalculateSum();
    void PeopleButtonClick(int AButtonIndex);

protected:
    // Points the editors at the current row of the set.
    void bindTo(vx::DataSet *DataSet);
    void showEvent(QShowEvent *event) override;
    vx::DataLink *FLink = nullptr;

private:
    QString FPrefix;
    QString FMoneyFormat;
};
