#pragma once
#include "platform/db/FbConnection.h"
#include "platform/db/FbScript.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class QWidget;

namespace vx {
class DataSet;
class FbTransaction;
struct ReconcileError;
struct SaveResult;
} // namespace vx

// An error the program raises itself; it carries only its message.
class EError : public std::runtime_error {
public:
    explicit EError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A file the program refuses to open, with the sentence that tells the user why.
class EDatabaseRefused : public EError {
public:
    using EError::EError;
};

// A database connection that runs AfterConnect after each successful Open.
class TADConnection : public vx::FbConnection {
public:
    std::function<void()> AfterConnect;

    // Attaches (when not attached yet) and then runs AfterConnect. When AfterConnect raises, the
    // connection stays open and the error goes to the caller.
    void Open();
    void Close() { close(); }
    bool Connected() const { return isOpen(); }
};

// Runs statements given as text (updates and deletes of several rows) on its connection.
class TADCommand {
public:
    explicit TADCommand(TADConnection *connection = nullptr) : Connection(connection) {}

    TADConnection *Connection;
    QString CommandText;

    // In a transaction of its own, committed; returns the rows affected.
    int Execute(const QVariantList &params = {});
    // In the caller's transaction.
    int Execute(vx::FbTransaction &tr, const QVariantList &params = {});
};

// The script runner: one or more scripts, each split into statements and run one by one. A
// statement the engine rejects is counted and logged and the run goes on with the next one.
class TADScript {
public:
    explicit TADScript(TADConnection *connection = nullptr) : Connection(connection) {}

    TADConnection *Connection;
    QStringList SQLScripts;

    void Clear() { SQLScripts.clear(); }
    void Add(const QString &script) { SQLScripts << script; }
    // True when the scripts hold at least one statement.
    bool ValidateAll() const;
    // Runs every script; true when no statement failed.
    bool ExecuteAll();

    int TotalErrors = 0;      // failed statements of the last run
    int TotalStatements = 0;  // statements run by the last run
    QVector<vx::FbScript::Error> Errors;
};

// The main data module: both connections to the current database file, the database-information,
// statistics and default-value rows, commands, the script runner, four scratch queries and the
// collector of reconcile errors that every save reports.
class TDMVarnex : public QObject {
    Q_OBJECT
public:
    explicit TDMVarnex(QObject *parent = nullptr); // DataModuleCreate
    ~TDMVarnex() override;                         // DataModuleDestroy

    // Components
    std::unique_ptr<TADConnection> ADConnection1; // main connection: browsing, editing, lookups
    std::unique_ptr<TADConnection> ADConnection2; // second connection: imports, updates, creation
    std::unique_ptr<TADCommand> ADCommand1;       // on ADConnection1
    std::unique_ptr<TADCommand> ADCommand2;       // on ADConnection2
    std::unique_ptr<TADScript> ADScript1;         // on ADConnection1 at creation
    vx::DataSet *tabDatabaseInfo = nullptr;
    vx::DataSet *tabStatistics = nullptr;
    vx::DataSet *tabDefaultValues = nullptr;
    vx::DataSet *tabTemp = nullptr;
    vx::DataSet *tabTemp2 = nullptr;
    vx::DataSet *tabTemp3 = nullptr;
    vx::DataSet *tabTemp4 = nullptr;

    // Fields
    QStringList FReconcileErrors;   // one text per failed row of the last apply
    QString FDatabaseName;          // file name of the database SetConnection last found on disk
    QString FDatabasePath;          // its folder, with a trailing '/'
    QByteArray msPicFromDevice;     // last source picture of the picture-acquisition window (JPEG)

    // The schema upgrade, run by the opening paths once the connections stand (the end of
    // SetConnection, which OpenDatabaseFile goes through, and after a restore), once per opening
    // and never from the after-connect handler. OnUpgradeDatabase replaces the upgrade of the database-management unit (tests).
    // Afterwards the statistics and default-value rows are opened when they are not.
    std::function<void()> OnUpgradeDatabase;
    void UpgradeDatabase();

    void SetValuesDefault();

    // Opens ADatabase, or the current file of the database list when ADatabase is blank, on both
    // connections. True only when that file is open on both; otherwise both connections are back in
    // the state they had before the call. A file that exists but does not open shows the opening
    // error box.
    bool SetConnection(const QString &ADatabase);
    // Advanced by every successful opening of the main connection, also of the same file name (a
    // restore puts other content under the open file's name): forms that loaded under another
    // number reload.
    int openingSerial() const { return m_openingSerial; }
    // Said by a database import, which points the connections at another file and back: whatever
    // a form read before is stale, and the forms read it again when they are next shown.
    void AnnounceConnectionsSwitched() { emit connectionsSwitched(); }

signals:
    void connectionsSwitched();

public:

    // After every opening of the main connection: the information row, and the statistics and
    // default-value rows when the file is at the current version.
    void ADConnection1AfterConnect();
    // DATABASE_VERSION of the open information row; 0 without one.
    int DatabaseVersion() const;
    // Whether the open information row holds a version at all (a number above 0).
    bool HasDatabaseVersion() const;
    void SetDataSetDatabaseInfo();
    void SetDataSetStatistics();
    void SetDataSetDefaultValues();

    void InsertDatabaseInfoBackup(const QDateTime &ADate);
    void InsertLookupLastUpdate();

    // Records a failed row of a cached update in FReconcileErrors; the row is skipped (it stays in
    // the cache as not applied).
    void ReconcileErrorHandler(vx::DataSet &DataSet, const vx::ReconcileError &E);
    // The handler as a value to assign to a data set's onReconcileError.
    std::function<void(vx::DataSet &, const vx::ReconcileError &)> ReconcileHandler();

    // The save of every editing form: posts the sets, clears the collected errors, applies each set
    // in one transaction on connection (ADConnection1 when null), runs the further statements,
    // commits, and only then makes the cached changes the stored values. On any error the
    // transaction rolls back, the error is shown and every set keeps the user's edits, so nothing is
    // lost and the user can save again. With reopen, the sets are read again after a successful save.
    // leadingStatements run in the transaction before any set is applied.
    bool SaveCachedUpdates(const QString &formName, const QList<vx::DataSet *> &dataSets,
                           const std::function<void(vx::FbTransaction &)> &statements = {},
                           TADConnection *connection = nullptr, bool reopen = true, QWidget *parent = nullptr,
                           const std::function<void(vx::FbTransaction &)> &leadingStatements = {});
    // The text of the error box of a failed save.
    QString ApplyErrorText(const QString &formName, const QString &message) const;
    // The text EError carries when a set reports failed rows.
    static QString ApplyFailedText(const QString &formName, const QString &dataSetName);
    // "Error at Posting Data." with the form, the data set and the error's message: a row that its
    // data set refused to post.
    static QString PostingErrorText(const QString &formName, const QString &dataSetName, const QString &message);

private:
    int m_openingSerial = 0;
    vx::DataSet *makeQuery(const char *name);
    void openInformationSet(vx::DataSet *set, const QString &table, const QString &sql);
    void closeInformationSets();
    // Puts a failed save into FReconcileErrors when the handler recorded nothing: the failed rows
    // of sets without the handler, otherwise the error's message.
    void recordFailedSave(const vx::SaveResult &result);
    // Writes one date column of the information row (after a backup, after a lookup refresh).
    void writeDatabaseInfoDate(const QString &column, const QDate &date);
};

// The main data module of the current program context.
TDMVarnex &DMVarnex();
