#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "data/DatabaseBackup.h"
#include "data/DatabaseSchema.h"
#include "data/VarnexDatabaseUpgrade.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/SaveUpdates.h"
#include "platform/db/FbError.h"
#include "platform/db/FbFileError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ini/IniFile.h"
#include "platform/io/FileErrors.h"
#include "platform/ui/Dialogs.h"
#include "platform/io/FileReplacement.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The error box of an opening that failed: a refusal and a file held by another program in plain
// words, anything else with the engine's.
QString openingErrorText(const std::exception_ptr &error, const QString &path)
{
    const QString heading = RS(SiLang::rsErrorAtOpeningDatabase) + CRLF;
    try {
        std::rethrow_exception(error);
    } catch (const EDatabaseRefused &e) {
        return heading + e.message();
    } catch (const vx::FbError &e) {
        if (e.gdsCode() == isc_already_opened)
            return heading + RS(SiLang::rsOpenInAnotherProgram).arg(QDir::toNativeSeparators(path));
        // a file the engine cannot read as a database (text, empty, cut short): why, in the
        // program's language, above the engine's own words
        if (e.gdsCode() == isc_bad_db_format || e.gdsCode() == isc_io_error) {
            const int systemError = vx::systemErrorOf(e);
            const QString reason = systemError != 0 ? vx::fileErrorText(systemError)
                                                    : RS(SiLang::rsFileNotADatabase).arg(QDir::toNativeSeparators(path));
            return heading + reason + CRLF + RS(SiLang::rsErrorMessage) + e.message();
        }
    } catch (...) {
    }
    return heading + RS(SiLang::rsErrorMessage) + vx::exceptionMessage(error);
}

} // namespace

// ---------------------------------------------------------------------------------------------

void TADConnection::Open()
{
    ensureOpen();
    if (AfterConnect)
        AfterConnect();
}

int TADCommand::Execute(const QVariantList &params)
{
    if (!Connection)
        throw EError(QStringLiteral("The command has no connection."));
    Connection->ensureOpen();
    vx::FbTransaction tr(*Connection);
    const int n = Execute(tr, params);
    tr.commit();
    return n;
}

int TADCommand::Execute(vx::FbTransaction &tr, const QVariantList &params)
{
    return vx::FbStatement::exec(tr, CommandText, params);
}

bool TADScript::ValidateAll() const
{
    for (const QString &script : SQLScripts)
        if (!vx::FbScript::split(script).isEmpty())
            return true;
    return false;
}

bool TADScript::ExecuteAll()
{
    TotalErrors = 0;
    TotalStatements = 0;
    Errors.clear();
    if (!Connection)
        throw EError(QStringLiteral("The script runner has no connection."));
    Connection->ensureOpen();
    for (const QString &script : SQLScripts) {
        vx::FbScript runner(*Connection);
        runner.run(script);
        TotalStatements += runner.executedCount() + int(runner.errors().size());
        for (const auto &e : runner.errors()) {
            qWarning().noquote() << "Script statement failed:" << e.message << "\n" << e.statement;
            Errors << e;
        }
    }
    TotalErrors = int(Errors.size());
    return TotalErrors == 0;
}

// ---------------------------------------------------------------------------------------------

TDMVarnex::TDMVarnex(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMVarnex"));
    ADConnection1 = std::make_unique<TADConnection>();
    ADConnection2 = std::make_unique<TADConnection>();
    ADConnection1->AfterConnect = [this] { ADConnection1AfterConnect(); };
    ADCommand1 = std::make_unique<TADCommand>(ADConnection1.get());
    ADCommand2 = std::make_unique<TADCommand>(ADConnection2.get());
    ADScript1 = std::make_unique<TADScript>(ADConnection1.get());
    tabDatabaseInfo = makeQuery("tabDatabaseInfo");
    tabStatistics = makeQuery("tabStatistics");
    tabDefaultValues = makeQuery("tabDefaultValues");
    tabTemp = makeQuery("tabTemp");
    tabTemp2 = makeQuery("tabTemp2");
    tabTemp3 = makeQuery("tabTemp3");
    tabTemp4 = makeQuery("tabTemp4");
    SetValuesDefault();
}

TDMVarnex::~TDMVarnex()
{
    // The data sets go before the connections they read from.
    for (vx::DataSet *set : {tabDatabaseInfo, tabStatistics, tabDefaultValues, tabTemp, tabTemp2, tabTemp3, tabTemp4})
        delete set;
    ADConnection1->AfterConnect = nullptr;
}

vx::DataSet *TDMVarnex::makeQuery(const char *name)
{
    auto *set = new vx::DataSet(this);
    set->setObjectName(QLatin1String(name));
    set->setConnection(ADConnection1.get());
    return set;
}

void TDMVarnex::SetValuesDefault()
{
    FReconcileErrors.clear();
    FDatabaseName.clear();
    FDatabasePath.clear();
    msPicFromDevice.clear();
}

void TDMVarnex::UpgradeDatabase()
{
    if (OnUpgradeDatabase)
        OnUpgradeDatabase();
    else
        ::UpgradeDatabase(*this);
    // The rows the after-connect handler leaves to the upgrade (an older file lacks their tables).
    if (ADConnection1->Connected()) {
        if (!tabStatistics->isActive())
            SetDataSetStatistics();
        if (!tabDefaultValues->isActive())
            SetDataSetDefaultValues();
    }
}

bool TDMVarnex::SetConnection(const QString &ADatabase)
{
    QString path = ADatabase.trimmed();
    if (path.isEmpty()) {
        TSettings &settings = Settings();
        if (PrepareUserStuffPath(settings)) {
            settings.IniDatabaseUserSettings = settings.UserStuffPath + QStringLiteral("Database.ini");
            const vx::IniFile ini(settings.IniDatabaseUserSettings);
            if (ini.valueExists(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName")))
                path = ini.readString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName")).trimmed();
        }
        // Nothing was asked for: the connections stay as they are.
        if (path.isEmpty())
            return ADConnection1->Connected();
    }
    // A restore killed while the file stood aside leaves it to be put back first.
    recoverSetAsideDatabase(path);
    // A file that is not there opens nothing and changes nothing.
    const QFileInfo file(path);
    if (!file.exists() || file.isDir())
        return false;

    struct Previous {
        QString database;
        bool open;
    };
    const Previous previous1{ADConnection1->database(), ADConnection1->Connected()};
    const Previous previous2{ADConnection2->database(), ADConnection2->Connected()};
    const QString previousName = FDatabaseName;
    const QString previousPath = FDatabasePath;

    FDatabaseName = file.fileName();
    FDatabasePath = QDir::cleanPath(file.absolutePath()) + QLatin1Char('/');

    try {
        ADConnection1->Close();
        ADConnection1->setDatabase(path);
        ADConnection1->Open(); // runs the after-connect handler
        ADConnection2->Close();
        ADConnection2->setDatabase(path);
        ADConnection2->Open();
        // Only now, with both connections standing, the file is brought to the current schema.
        UpgradeDatabase();
        if (ADConnection1->Connected() && ADConnection2->Connected()) {
            ++m_openingSerial;
            // the collection is whole under its name: a copy that a killed restore kept aside
            // for it is of no use any more
            vx::removeAside(path);
            return true;
        }
        throw EError(QStringLiteral("The database was closed while it was being opened."));
    } catch (...) {
        vx::Dialogs::error(vx::dialogParent(), openingErrorText(std::current_exception(), path));

        // Both connections go back to what they were before.
        ADConnection1->Close();
        ADConnection2->Close();
        closeInformationSets();
        try {
            ADConnection2->setDatabase(previous2.database);
            if (previous2.open)
                ADConnection2->Open();
            ADConnection1->setDatabase(previous1.database);
            if (previous1.open)
                ADConnection1->Open();
        } catch (...) {
            qWarning().noquote() << "The previous database could not be opened again:"
                                 << vx::exceptionMessage(std::current_exception());
            ADConnection1->Close();
            ADConnection2->Close();
            closeInformationSets();
        }
        // The names keep describing the file that did not open, unless the one before is open again.
        if (previous1.open && ADConnection1->Connected()) {
            FDatabaseName = previousName;
            FDatabasePath = previousPath;
        }
        return false;
    }
}

void TDMVarnex::ADConnection1AfterConnect()
{
    // Another program's Firebird file is refused before anything reads from it.
    const bool collection = [this] {
        vx::FbTransaction tr(*ADConnection1, vx::FbTransaction::Mode::ReadOnly);
        return !vx::FbStatement::scalar(tr, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'COM_DATABASE'"))
                    .isNull();
    }();
    if (!collection) {
        closeInformationSets();
        throw EDatabaseRefused(RS(SiLang::rsNotACollectionDatabase).arg(QDir::toNativeSeparators(ADConnection1->database())));
    }
    SetDataSetDatabaseInfo();
    // Without its information row, or with a row that holds no version, the file says neither its
    // version nor that the program made it: an upgrade would run every step on a file it knows
    // nothing of, so it is refused untouched.
    if (!HasDatabaseVersion()) {
        closeInformationSets();
        throw EDatabaseRefused(RS(SiLang::rsNotACollectionDatabase).arg(QDir::toNativeSeparators(ADConnection1->database())));
    }
    // A file of a newer edition is never opened: an upgrade or a check would lower its version.
    if (const int version = DatabaseVersion(); version > DatabaseSchema::CurrentVersion) {
        closeInformationSets();
        throw EDatabaseRefused(DatabaseTooNewText(ADConnection1->database(), version));
    }
    // The handler never upgrades: the opening path runs the upgrade once the connection stands.
    // A file below the current version may lack the tables of the other rows; the upgrade opens
    // them when it is done.
    if (DatabaseVersion() < DatabaseSchema::CurrentVersion) {
        tabStatistics->close();
        tabDefaultValues->close();
        return;
    }
    SetDataSetStatistics();
    SetDataSetDefaultValues();
}

bool TDMVarnex::HasDatabaseVersion() const
{
    if (!tabDatabaseInfo->isActive() || tabDatabaseInfo->isEmpty())
        return false;
    tabDatabaseInfo->first();
    const QVariant version = tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION"));
    return !version.isNull() && version.toInt() > 0;
}

int TDMVarnex::DatabaseVersion() const
{
    if (!tabDatabaseInfo->isActive() || tabDatabaseInfo->isEmpty())
        return 0;
    tabDatabaseInfo->first();
    return tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION")).toInt();
}

void TDMVarnex::openInformationSet(vx::DataSet *set, const QString &table, const QString &sql)
{
    set->close();
    set->setUpdateTable(table);
    set->setKeyFields({QStringLiteral("ID")});
    set->onReconcileError = ReconcileHandler();
    set->setConnection(ADConnection1.get());
    set->setSql(sql);
    set->open();
}

void TDMVarnex::closeInformationSets()
{
    for (vx::DataSet *set : {tabDatabaseInfo, tabStatistics, tabDefaultValues})
        set->close();
}

void TDMVarnex::SetDataSetDatabaseInfo()
{
    openInformationSet(tabDatabaseInfo, QStringLiteral("COM_DATABASE"), QStringLiteral("SELECT   * FROM   COM_DATABASE "));
}

void TDMVarnex::SetDataSetStatistics()
{
    openInformationSet(tabStatistics, QStringLiteral("BAN_STATISTICS"),
                       QStringLiteral("SELECT   * FROM   BAN_STATISTICS WHERE   (ID = 1)"));
}

void TDMVarnex::SetDataSetDefaultValues()
{
    tabDefaultValues->close();
    tabDefaultValues->setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_DEFAULT_VALUES_ID_GEN"));
    openInformationSet(tabDefaultValues, QStringLiteral("BAN_DEFAULT_VALUES"),
                       QStringLiteral("SELECT   * FROM   BAN_DEFAULT_VALUES "));
}

// A write that fails is rolled back and recorded in the reconcile errors; the row keeps the date
// and every other edit still waiting in the cache, so that the next save of the row writes them.
void TDMVarnex::writeDatabaseInfoDate(const QString &column, const QDate &date)
{
    vx::DataSet &set = *tabDatabaseInfo;
    set.edit();
    set.setValue(column, date);
    set.post();
    FReconcileErrors.clear();
    const vx::SaveResult result = vx::UpdateSaver(*ADConnection1).add(set).save();
    if (!result.saved)
        recordFailedSave(result);
}

void TDMVarnex::InsertDatabaseInfoBackup(const QDateTime &ADate)
{
    writeDatabaseInfoDate(QStringLiteral("DATABASE_LAST_BACKUP"), ADate.date());
}

void TDMVarnex::InsertLookupLastUpdate()
{
    writeDatabaseInfoDate(QStringLiteral("LOOKUP_LAST_UPDATE"), QDate::currentDate());
}

void TDMVarnex::ReconcileErrorHandler(vx::DataSet &DataSet, const vx::ReconcileError &E)
{
    FReconcileErrors << RS(SiLang::rsDataSet) + DataSet.objectName() + QStringLiteral(", ") + RS(SiLang::rsUpdateKind)
                            + vx::rowStatusName(E.kind) + QStringLiteral(", ") + CRLF + RS(SiLang::rsErrorMessage) + E.message;
}

std::function<void(vx::DataSet &, const vx::ReconcileError &)> TDMVarnex::ReconcileHandler()
{
    return [this](vx::DataSet &ds, const vx::ReconcileError &e) { ReconcileErrorHandler(ds, e); };
}

QString TDMVarnex::ApplyFailedText(const QString &formName, const QString &dataSetName)
{
    return RS(SiLang::rsErrorAtApplyingData) + CRLF + RS(SiLang::rsForm) + formName + QStringLiteral(", ") + RS(SiLang::rsDataSet) + dataSetName;
}

QString TDMVarnex::PostingErrorText(const QString &formName, const QString &dataSetName, const QString &message)
{
    return RS(SiLang::rsErrorAtPostingData) + CRLF + RS(SiLang::rsForm) + formName + QStringLiteral(", ") + RS(SiLang::rsDataSet)
           + dataSetName + CRLF + RS(SiLang::rsErrorMessage) + message;
}

QString TDMVarnex::ApplyErrorText(const QString &formName, const QString &message) const
{
    if (FReconcileErrors.isEmpty())
        return message;
    return RS(SiLang::rsErrorAtApplyingData) + CRLF + RS(SiLang::rsForm) + formName + CRLF + FReconcileErrors.join(CRLF);
}

bool TDMVarnex::SaveCachedUpdates(const QString &formName, const QList<vx::DataSet *> &dataSets,
                                  const std::function<void(vx::FbTransaction &)> &statements,
                                  TADConnection *connection, bool reopen, QWidget *parent,
                                  const std::function<void(vx::FbTransaction &)> &leadingStatements)
{
    TADConnection &conn = connection ? *connection : *ADConnection1;
    vx::UpdateSaver saver(conn);
    saver.before([this] { FReconcileErrors.clear(); });
    if (leadingStatements)
        saver.first(leadingStatements);
    for (vx::DataSet *set : dataSets)
        saver.add(*set);
    if (statements)
        saver.then(statements);
    const vx::SaveResult result = saver.save();

    if (!result.saved) {
        const bool rowsRecorded = !FReconcileErrors.isEmpty() || !result.failedRows.isEmpty();
        if (rowsRecorded)
            recordFailedSave(result);
        const QString message = result.failedSet ? ApplyFailedText(formName, result.failedSet->objectName())
                                                 : result.message;
        vx::Dialogs::error(parent ? parent : vx::dialogParent(), ApplyErrorText(formName, message));
        FReconcileErrors.clear();
        return false;
    }
    FReconcileErrors.clear();
    if (reopen)
        for (vx::DataSet *set : dataSets)
            if (set->isActive() && !set->sql().trimmed().isEmpty())
                set->refresh();
    return true;
}

void TDMVarnex::recordFailedSave(const vx::SaveResult &result)
{
    if (!FReconcileErrors.isEmpty())
        return;
    // Rows of a set without the handler are collected here all the same.
    for (const vx::FailedRow &row : result.failedRows)
        ReconcileErrorHandler(*row.dataSet, row.error);
    if (FReconcileErrors.isEmpty())
        FReconcileErrors << result.message;
}

TDMVarnex &DMVarnex()
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnex)
        throw std::logic_error("The main data module does not exist.");
    return *ctx.DMVarnex;
}
