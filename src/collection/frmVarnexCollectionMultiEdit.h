#pragma once
// "Multi Edit": new values for chosen columns of many items at once. Every editor is unbound and
// has a companion check box with the same tag that marks its column for change. The dialog writes
// nothing; after it closes with OK the browser asks it which tags are ticked (CheckedTags), which
// column each tag stands for (GetFieldName) and the value stated for it (GetEditValue).
#include <QDialog>
#include <QList>
#include <QString>
#include <QVector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace vx {
class DateField;
class Ribbon;
class StatusBar;
} // namespace vx

class TfrmVarnexCollectionMultiEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexCollectionMultiEdit(QWidget *parent = nullptr); // FormCreate

    // The tag the three picture boxes share; its column name is "IMAGE".
    static constexpr int kImageTag = -50;

    // The column of the editor with the tag (or of a picture box for a negative tag); empty when
    // no control carries it.
    QString GetFieldName(int ATag) const;
    // The value stated in the editor with the tag, as text: a country as its ID, a value list's
    // text, a number as plain digits, a date as yyyy-mm-dd. A blank editor gives an empty
    // text, which the browser writes as no value.
    QString GetEditValue(int ATag) const;
    // The tags of the ticked boxes in page and control order (each ticked picture box gives -50).
    QList<int> CheckedTags() const;

    void FormShow();
    void acnSaveCloseExecute();
    void acnCancelCloseExecute();
    // Clears every editor and unticks every box on both pages, the picture boxes included.
    void acnClearAllExecute();
    // Fills a look-up box from its list, opening the list when it is closed (first use).
    void LookupOpen(QComboBox *Box);

    // --- components ---
    vx::Ribbon *dxRibbon1 = nullptr;
    QAction *acnSaveClose = nullptr;
    QAction *acnCancelClose = nullptr;
    QAction *acnClearAll = nullptr;
    vx::StatusBar *dxStatusBar1 = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *tsGeneral = nullptr;
    QWidget *tsPersonal = nullptr;

    QLineEdit *dbeName = nullptr;
    QComboBox *dbeCountryName = nullptr;
    QComboBox *dbeSeries = nullptr;
    QLineEdit *dbeIssuedYear = nullptr;
    QComboBox *dbeDenomination = nullptr;
    QComboBox *dbeCurrency = nullptr;
    QLineEdit *dbeMintage = nullptr;
    QLineEdit *dbeWorldPaperMoneyNumber = nullptr;
    QLineEdit *dbeCatalogNumber = nullptr;
    QLineEdit *dbeFirstIssuedYear = nullptr;
    vx::DateField *dbeFirstIssuedDate = nullptr;
    QLineEdit *dbeLastIssuedYear = nullptr;
    vx::DateField *dbeLastIssuedDate = nullptr;
    QComboBox *dbeSize = nullptr;
    QComboBox *dbeShape = nullptr;
    QLineEdit *dbeIndexCustom = nullptr;
    QComboBox *dbeComposition = nullptr;
    QComboBox *dbePrinter = nullptr;
    QComboBox *dbeSignature = nullptr;
    QComboBox *dbeCustom3 = nullptr;
    QComboBox *dbeGroupName = nullptr;
    QLineEdit *dbeCustom1 = nullptr;
    QLineEdit *dbeCustom2 = nullptr;
    QPlainTextEdit *dbeDescription = nullptr;
    QPlainTextEdit *dbeNote = nullptr;
    QLineEdit *dbeWebLink1 = nullptr;
    QLineEdit *dbeWebLink2 = nullptr;
    QLabel *labCustom1 = nullptr;
    QLabel *labCustom2 = nullptr;
    QLabel *labCustom3 = nullptr;
    QCheckBox *chkRemoveImagesFront = nullptr;
    QCheckBox *chkRemoveImagesBack = nullptr;
    QCheckBox *chkRemoveImagesAdditional = nullptr;

    // The companion box of the editor with the tag (null for none).
    QCheckBox *CheckBoxOf(int ATag) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    enum class EditorKind { Text, Lookup, CountryLookup, Number, Date, Memo };

private:
    struct Column {
        int tag;
        QString column;
        EditorKind kind;
        QWidget *editor;
        QCheckBox *check;
        int page;
    };
    void createEditors();
    QWidget *addColumn(int page, int tag, const char *column, EditorKind kind, QWidget *editor, const char *checkName);
    QString editorText(const Column &c) const;
    void clearEditor(const Column &c);
    void dbeOnEditValueChanged(const Column &c);
    void chkOnEditValueChanged(const Column &c);
    const Column *columnOf(int ATag) const;

    QVector<Column> m_columns;
    QList<QCheckBox *> m_imageBoxes;
};
