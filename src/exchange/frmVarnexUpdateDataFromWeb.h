#pragma once
// "Update Records": brings the held items that carry a catalogue number up to date from the
// catalogue service. The search step asks the service which of the chosen items' numbers changed
// within a period (1,000 numbers a request); the update step downloads those records ten at a time
// and writes the chosen fields into the items, each batch in one transaction on the second
// connection, together with the run's log row.
#include "exchange/WebRequestRunner.h"
#include "exchange/WebUpdateRules.h"
#include "exchange/WizardFrame.h"

#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace vx {
class DateField;
class FbConnection;
}

class TfrmVarnexUpdateDataFromWeb : public WizardFrame {
    Q_OBJECT
public:
    explicit TfrmVarnexUpdateDataFromWeb(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexUpdateDataFromWeb() override;

    // The database written to; the second connection of the main data module when not set.
    void setConnection(vx::FbConnection *connection) { m_connection = connection; }

    // Inputs from the browser.
    int FiMainFormItems = 0;
    int FiAllItems = 0;
    int FiSelectedItems = 0;
    QString FsMainFormFilter;     // " WHERE ..." on BAN_COLLECTION COL, or empty
    QStringList FstRecSelectedIDs; // IDs of the selected items
    // Output: items changed and stored by this window.
    int FiRecUpdatedCount = 0;

    // Catalogue numbers the search found for update; the ID of this run's log row once stored.
    QStringList FstRecForUpdateIDs;
    QString FsUpdateLogID;
    // A search or update runs.
    bool FbDownloading = false;
    // The fifteen field flags the field picker sets (all on at creation).
    WebUpdateFlags FieldFlags;

    // Page 0
    QLabel *labUpdateParameters = nullptr;
    QLabel *labPage11 = nullptr;
    QLabel *labRecordsToUpdate = nullptr;
    QRadioButton *rbPar11 = nullptr, *rbPar12 = nullptr, *rbPar13 = nullptr;
    QLabel *labFieldsToUpdate = nullptr;
    QRadioButton *rbPar41 = nullptr, *rbPar42 = nullptr;
    QPushButton *btnFieldsExportMain = nullptr;
    QLabel *labEditFields = nullptr;
    QRadioButton *rbParAllFields = nullptr, *rbParOnlyEmptyFields = nullptr;
    QLabel *labCheckForUpdates = nullptr;
    QRadioButton *rbPar21 = nullptr, *rbPar22 = nullptr;
    QComboBox *dbeCheckUpdatesDays = nullptr;
    vx::DateField *dbeCheckUpdatesSince = nullptr; // empty: no date
    // Page 1 (ProgressBar of the frame) and page 2
    QLabel *labPage21 = nullptr, *labPage2A = nullptr;
    QLabel *labPage31 = nullptr, *labPage32 = nullptr;
    // Page 3 (labPage4A of the frame); page 4 has the frame's labPage51 and labPage52
    QProgressBar *ProgressBar2 = nullptr;
    QPushButton *btnShowLog = nullptr;

    void SetValuesDefault();
    void SetDataSetLastUpdate();
    void SetFieldsDefault();
    void SearchRecordsForUpdate();
    void UpdateRecords();
    // The catalogue numbers of the chosen items, in ascending order, one for each item.
    QVector<qint64> ReadChosenNumbers();
    QString GetRecordsForUpdateQuery(const QString &batch) const;
    QString GetUpdateLogQuery(int count) const;
    // The days value of the requests: the period's while "In Last:" is chosen, else the whole days
    // from the "Since:" date to today (0 for a date after today).
    int CheckDays() const;
    // The flags an update applies: all of them under "All Fields", the picker's under "Custom Fields".
    WebUpdateFlags EffectiveFlags() const;

    void btnShowLogClick();
    void btnFieldsExportMainClick();
    void rbPar2Click();
    void rbPar4Click();

    // The requests, with the time spent waiting for the service.
    WebRequestRunner &requests() { return m_requests; }
    // A batch failed to be stored in the last update.
    bool batchFailed() const { return m_batchFailed; }

    // The numbers of a "changed records" answer (Base64 of a ";"-separated list): digit tokens that
    // were asked for, each once; anything else is dropped.
    static QStringList NumbersForUpdate(const QString &answer, const QSet<QString> &asked);

signals:
    // A batch of items was written (stored) or rolled back (not stored).
    void batchWritten(int items, bool stored);

protected:
    void nextClicked() override;
    void aboutToClose() override;
    void showEvent(QShowEvent *event) override; // FormShow

private:
    struct Batch;
    vx::FbConnection &connection() const;
    void setStepProgress(QProgressBar *bar, QLabel *label, int position, int maximum);
    // Asks whether to end the step when the user pressed Cancel; No clears the request.
    bool stopConfirmed();
    // The answer of a request; nothing when the step is to end (Cancel after a failure, or a
    // confirmed stop).
    std::optional<QString> request(const QString &url, vx::HttpRequestKind kind);
    QString logHeader() const;
    WebUpdateLookups readLookups();
    bool updateBatch(const QStringList &numbers, const WebUpdateLookups &lookups, const WebUpdateFlags &flags, bool onlyEmpty);
    bool applyBatch(Batch &batch);

    vx::FbConnection *m_connection = nullptr;
    WebRequestRunner m_requests;
    bool m_shown = false;
    bool m_batchFailed = false;
    bool m_logStored = false;
    int m_progress = 0;
    QString m_logText;
};
