#pragma once
// "Add Quantity" for many items: a condition and new values for chosen quantity, value and album
// columns, each editor with a companion check box of the same tag. The dialog writes nothing; the
// browser reads the mode (rbEdit, rbInsert), the condition, the ticked tags (CheckedTags) and, by
// tag, the column (GetFieldName) and its value (GetEditValue), and writes the quantity rows.
#include <QDialog>
#include <QList>
#include <QString>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace CollectionHoldings {
class NumberDisplay;
}

class TfrmVarnexCollectionMultiEditQuantity : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexCollectionMultiEditQuantity(QWidget *parent = nullptr); // FormCreate

    // The condition box's tag: it has no check box and names no column.
    static constexpr int kConditionTag = -666;

    QString GetFieldName(int ATag) const;
    // The value of the editor with the tag as text: a look-up box's text (empty when blank), a
    // number as plain digits with "." before the decimals, 0 for an empty number editor.
    QString GetEditValue(int ATag) const;
    // The tags of the ticked boxes in panData, in control order.
    QList<int> CheckedTags() const;
    QCheckBox *CheckBoxOf(int ATag) const;

    void FormShow();
    void btnOKClick();
    void btnCancelClick();
    // Fills a look-up box from its list, opening the list when it is closed (first use).
    void LookupEnter(QComboBox *Box);

    // --- components ---
    QWidget *panData = nullptr;
    QRadioButton *rbEdit = nullptr;
    QRadioButton *rbInsert = nullptr;
    QLabel *labMultiAdd = nullptr;
    QComboBox *dbeCondition = nullptr;
    QComboBox *dbeCertifiedBy = nullptr;
    QLineEdit *dbeHave = nullptr;
    QLineEdit *dbeWish = nullptr;
    QLineEdit *dbeTrade = nullptr;
    QLineEdit *dbeSell = nullptr;
    QLineEdit *dbeSellValue = nullptr;
    QLineEdit *dbeCatalogValue = nullptr;
    QLineEdit *dbeCatalogValue2 = nullptr;
    QComboBox *dbeLocationAlbum = nullptr;
    QLineEdit *dbeLocationAlbumPage = nullptr;
    QComboBox *dbeLocation1 = nullptr;
    QLineEdit *dbeValuePrice = nullptr;
    QLineEdit *dbeValueEstValue = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Column {
        int tag;
        QString column;
        QWidget *editor;
        QCheckBox *check;
        bool number;
        bool money;
        // number editors: their display format while they have no focus
        CollectionHoldings::NumberDisplay *display = nullptr;
    };
    QString editorText(const Column &c) const;
    const Column *columnOf(int ATag) const;
    void dbeOnEditValueChanged(const Column &c);

    QVector<Column> m_columns;
};
