#pragma once
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;

class TDMVarnexList;

namespace vx {
class DataSet;
class Ribbon;
} // namespace vx

// The values a new item starts with, kept per database in BAN_DEFAULT_VALUES (TABLE_NAME
// "BAN_COLLECTION", FIELD_NAME the item column, FIELD_VALUE the value as text). Values are stored in
// one form whatever the user's locale: dates as yyyy-mm-dd, years and the mintage as plain digits;
// the editors show the user's formats. Created, shown modally and freed by the caller.
class TfrmVarnexDefaultValues : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDefaultValues(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexDefaultValues() override;

    vx::Ribbon *dxRibbon1 = nullptr;
    QAction *acnSaveClose = nullptr;
    QAction *acnCancelClose = nullptr;
    QAction *acnClearAll = nullptr;
    QCheckBox *chkUseInAutoImport = nullptr;
    QTabWidget *pcMain = nullptr;
    QStatusBar *dxRibbonStatusBar1 = nullptr;

    // General page
    QLineEdit *dbeName = nullptr;
    QComboBox *dbeCountryName = nullptr; // the country's ID as item data; the first item is no country
    QComboBox *dbeSeries = nullptr;
    QLineEdit *dbeIssuedYear = nullptr;
    QComboBox *dbeDenomination = nullptr;
    QComboBox *dbeCurrency = nullptr;
    QLineEdit *dbeMintage = nullptr;
    QLineEdit *dbeWorldPaperMoneyNumber = nullptr;
    QLineEdit *dbeCatalogNumber = nullptr;
    QLineEdit *dbeFirstIssuedYear = nullptr;
    QLineEdit *dbeFirstIssuedDate = nullptr;
    QLineEdit *dbeLastIssuedYear = nullptr;
    QLineEdit *dbeLastIssuedDate = nullptr;
    QComboBox *dbeSize = nullptr;
    QComboBox *dbeShape = nullptr;
    QLineEdit *dbeIndexCustom = nullptr;
    // Personal page
    QComboBox *dbeGroupName = nullptr;
    QLineEdit *dbeCustom1 = nullptr;
    QLineEdit *dbeCustom2 = nullptr;
    QComboBox *dbeCustom3 = nullptr;
    QPlainTextEdit *dbeDescription = nullptr;
    QPlainTextEdit *dbeNote = nullptr;
    QLineEdit *dbeWebLink1 = nullptr;
    QLineEdit *dbeWebLink2 = nullptr;
    QLabel *labCustom1 = nullptr;
    QLabel *labCustom2 = nullptr;
    QLabel *labCustom3 = nullptr;

    // The item column an editor stands for (its hint), empty for any other widget.
    static QString columnOf(const QWidget *editor);
    // Every editor of the pages, in tab order.
    QList<QWidget *> pageEditors() const { return m_editors; }

    void FormShow();
    void acnSaveCloseExecute();
    void acnCancelCloseExecute();
    void acnClearAllExecute();
    // A value list is read when the user first enters, clicks or types in its box; the text
    // typed so far stays.
    void LookupEnter(QComboBox *box);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadDefaultValues();
    // False, with the window left as it is, when a value is not valid or the database refused it.
    bool SaveDefaultValues();
    void fillCountries();

    QList<QWidget *> m_editors;
    // The value list behind each box with free text.
    struct ValueList {
        vx::DataSet *set = nullptr;
        void (TDMVarnexList::*prepare)(bool) = nullptr;
        QString column;
    };
    QHash<QComboBox *, ValueList> m_valueLists;
};
