#pragma once
// "Import from Text File": one item per data line of a delimited text file, with at most one
// quantity row and one purchase row. The user picks the file and its format, then maps the file's
// columns onto the item's fields; countries and people named in the file are found by name or
// made. Items are written on the second connection in batches of 501, each in one transaction; a
// batch that fails is rolled back and reported, and the import goes on with the next lines.
#include "exchange/WizardFrame.h"

#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QStringListModel;
class QTableWidget;

namespace vx {
class ButtonEdit;
class FbConnection;
class ResultList;
} // namespace vx

class TfrmVarnexImportDataFromTXT : public WizardFrame {
    Q_OBJECT
public:
    explicit TfrmVarnexImportDataFromTXT(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexImportDataFromTXT() override;

    // The database written to; the second connection of the main data module when not set.
    void setConnection(vx::FbConnection *connection) { m_connection = connection; }

    // Items stored so far (read by the caller after the window closed).
    int FiRecApplyCount = 0;
    // Items read from the file so far.
    int FiRecInsertCount = 0;
    // Values of the file that could not be stored (no number, no date, no picture...) in the last run.
    int unreadableCount() const { return m_unreadableCount; }

    // One row of the field mapping.
    struct TargetField {
        QString name;
        QString caption;
        int table = 1; // 1 item, 2 quantity row, 3 purchase row
        int type = 0;  // 0 text, 1 name in a list, 2 date, 3 picture file, 4 whole number, 5 decimal number
        int source = -1; // the file's column, -1 for none
        QString sourceCaption;
    };
    struct SourceField {
        QString name;
        int number = 0;
        QString caption;
    };
    const QVector<TargetField> &targetFields() const { return m_targets; }
    const QVector<SourceField> &sourceFields() const { return m_sources; }
    // Maps a target (by field name) onto a column of the file, -1 for none.
    void setSource(const QString &targetField, int column);

    // Controls.
    vx::ButtonEdit *dbeDestinationFile = nullptr;
    QRadioButton *rbPar41 = nullptr, *rbPar42 = nullptr, *rbPar43 = nullptr;
    QRadioButton *rbPar51 = nullptr, *rbPar52 = nullptr, *rbPar53 = nullptr;
    QCheckBox *chkParFieldNames = nullptr;
    QSpinBox *dbeParFirstDataRow = nullptr;
    QLineEdit *dbeParDecimalSeparator = nullptr;
    QLineEdit *dbeParThousandSeparator = nullptr;
    QComboBox *dbeParDateFormat = nullptr;
    QTableWidget *dbeList = nullptr;
    // On the result page: how many values of the file could not be read, and each of them.
    vx::ResultList *labUnreadable = nullptr;
    // On the result page: the countries the import made, named.
    vx::ResultList *labNewCountries = nullptr;
    const QStringList &newCountries() const { return m_newCountries; }


    // Date text by the chosen format (the combo's index); an invalid date when it does not fit.
    static QDate ParseDate(const QString &text, int format);
    // The date format the wizard starts at: the order of day, month and year of the locale's short
    // form (1 with the month first, 3 with the year first, else 0).
    static int DefaultDateFormat(const QLocale &locale);
    // Number text with the given separators (a null character: none) and a currency sign where the
    // file has one; nothing when it is no number.
    static std::optional<double> ParseNumber(const QString &text, QChar decimalSeparator, QChar thousandSeparator);

signals:
    // A batch of items was written (stored) or rolled back (not stored).
    void batchWritten(int items, bool stored);

protected:
    void nextClicked() override;
    void aboutToClose() override;
    void showEvent(QShowEvent *event) override;

private:
    void InitWizard();
    void SetTargetFields();
    bool SetSourceFields();
    void ImportRecords();
    QChar GetDelimiter() const;
    QChar GetTextQualifier() const; // a null character for none
    void fillMappingGrid();
    vx::FbConnection &connection() const;

    struct Run;
    vx::FbConnection *m_connection = nullptr;
    QVector<TargetField> m_targets;
    QVector<SourceField> m_sources;
    QPointer<QStringListModel> m_sourceList; // the captions of m_sources behind every drop-down
    // A value of the file that was not stored: counted, and the first few kept for the result page.
    void noteUnreadable(int line, const TargetField &target, const QString &text);
    void showUnreadable();
    void showNewCountries();
    QStringList m_newCountries;

    struct Unreadable {
        int line = 0;
        int column = 0; // from 1
        QString field;
        QString text;
    };
    bool m_failedBatch = false;
    int m_unreadableCount = 0;
    QList<Unreadable> m_unreadable;
    QString m_failure; // why the file could not be imported
};
