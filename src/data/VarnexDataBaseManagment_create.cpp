// A new collection database: the sample items of SampleData.dat and the creation of the file.
#include "VarnexDataBaseManagment.h"
#include "SampleDataFile.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/Services.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnex.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbFileError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/RunTemporaries.h"
#include "platform/io/WriteFailures.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// True when any connection of the program has File attached (the main data module's, a search's,
// an import's): such a file is never renamed away under it.
bool isOpenDatabase(const QString &file)
{
    return vx::FbConnection::isAttached(file);
}

// A whole number of a text field, or nothing when it is not one.
QVariant wholeNumber(const QString &text)
{
    // Surrounding blanks are allowed, but the rest must be a number that fits 64 bits: " 1935 "
    // gives 1935, while "1935a" gives a null QVariant. Callers either store that null or test for
    // it and skip the entry.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(value) : QVariant();
}

// Looks rows up by UNIQUE_NUMBER in one table, remembering what it found.
class CatalogueLookup {
public:
    // The table name goes into the SQL text because a table cannot be a statement parameter; the
    // number is bound for each search, so one statement serves the whole import.
    CatalogueLookup(vx::FbTransaction &tr, const QString &table)
        : m_statement(tr, QStringLiteral("SELECT    ID, UNIQUE_NUMBER, NAME FROM    %1 WHERE    (UNIQUE_NUMBER = ?) ").arg(table))
    {
    }

    // A null id is the only sign of a miss, so callers test id and not name.
    struct Row {
        QVariant id;
        QString name;
    };

    // The row of the number, or a row with a null ID when there is none (or the text is no number).
    Row find(const QString &numberText)
    {
        // Text that is no int returns before the cache and the query, so it costs no database
        // access.
        bool ok = false;
        const int number = numberText.trimmed().toInt(&ok);
        if (!ok)
            return {};
        const auto known = m_found.constFind(number);
        if (known != m_found.cend())
            return *known;
        Row row;
        m_statement.bind(0, number);
        m_statement.execute();
        if (m_statement.fetch()) {
            row.id = m_statement.value(0);
            row.name = m_statement.value(2).toString();
        }
        // The same statement is executed again for the next number, so its cursor is closed
        // whether or not a row came back.
        m_statement.closeCursor();
        // Misses are stored too, as a row with a null id: a number absent from the table but used
        // by fifty records is queried once.
        m_found.insert(number, row);
        return row;
    }

private:
    vx::FbStatement m_statement;
    QHash<int, Row> m_found;
};

// A cached-update set on one table, opened empty (or on all rows), with its generator.
void openUpdateSet(vx::DataSet &set, vx::FbConnection &connection, const QString &table, const QString &where,
                   const QString &generator)
{
    set.setConnection(&connection);
    set.setUpdateTable(table);
    set.setKeyFields({QStringLiteral("ID")});
    // A set that appends rows needs the generator, since ImportSampleData reads the new ID
    // straight after append(). The statistics set passes an empty name because its row is only
    // edited.
    if (!generator.isEmpty())
        set.setGenerator(QStringLiteral("ID"), generator);
    set.setSql(QStringLiteral("SELECT    * FROM    %1 %2").arg(table, where));
    set.open();
}

} // namespace

DatabaseSchema::StatusNames activeStatusNames()
{
    DatabaseSchema::StatusNames names;
    names.group = RS(SiLang::rsStatus);
    names.have = RS(SiLang::rsHave);
    names.wish = RS(SiLang::rsWish);
    names.trade = RS(SiLang::rsTrade);
    names.sell = RS(SiLang::rsSell);
    return names;
}

// ---------------------------------------------------------------------------------------------

bool ResourceFileMissing(const QString &FileName)
{
    // isFile() is false for a folder, so a folder that bears the file's name counts as missing
    // too.
    if (QFileInfo(FileName).isFile())
        return false;
    vx::Dialogs::information(vx::dialogParent(), QDir::toNativeSeparators(FileName) + CRLF + RS(SiLang::rsDoesNotExist) + CRLF + RS(SiLang::rsReinstall));
    return true;
}

QVector<QStringList> ReadSampleDataRecords(const QString &FileName)
{
    QVector<QStringList> records;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    QString record;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Both line-end characters are stripped, so the comparison with "-----" works for files
        // with LF as well as CRLF endings.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line == "-----") {
            const QStringList fields = record.split(QLatin1Char(';'));
            // ImportSampleData reads fields 0 to 15 as text and 16 to 19 as pictures without
            // checking the size again, so this test guards its indexes. A record needs at least 19
            // semicolons to pass; extra fields are kept but not read there.
            if (fields.size() >= 20)
                records << fields;
            record.clear();
        } else {
            // Lines are joined with nothing between them, so a long field may run over several
            // lines and a line break never becomes part of a value.
            record += QString::fromLatin1(line);
        }
    }
    return records;
}

// Works in two phases: the rows are first collected in the cached-update sets, with country and
// keyword numbers turned into IDs on the way, and only then written by one transaction. Until that
// phase no sample row has reached the database.
void ImportSampleData(vx::FbConnection &Connection, const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        return;
    const QVector<QStringList> records = ReadSampleDataRecords(FileName);
    Connection.ensureOpen();

    vx::DataSet items, keywordLinks, statusLinks, statistics;
    openUpdateSet(items, Connection, QStringLiteral("BAN_COLLECTION"), QStringLiteral("WHERE    (ID = -1) "),
                  QStringLiteral("BAN_COLLECTION_ID_GEN"));
    openUpdateSet(keywordLinks, Connection, QStringLiteral("BAN_COL_KEY_LINK"), QStringLiteral("WHERE    (ID = -1) "),
                  QStringLiteral("BAN_COL_KEY_LINK_ID_GEN"));
    openUpdateSet(statusLinks, Connection, QStringLiteral("BAN_COL_STA_LINK"), QStringLiteral("WHERE    (ID = -1) "),
                  QStringLiteral("BAN_COL_STA_LINK_ID_GEN"));
    openUpdateSet(statistics, Connection, QStringLiteral("BAN_STATISTICS"), QString(), QString());
    statistics.first();
    if (!statistics.isEmpty()) {
        statistics.edit();
        // The 8 is a constant and is not counted from the records read.
        statistics.setValue(QStringLiteral("COUNTRY_COUNT"), 8);
        statistics.post();
    }

    {
        // The lookups have a read-only transaction of their own, and this block ends it before the
        // writing transaction starts. The two lookup objects are declared after it, so their
        // statements are destroyed first.
        vx::FbTransaction lookups(Connection, vx::FbTransaction::Mode::ReadOnly);
        CatalogueLookup countries(lookups, QStringLiteral("BAN_COUNTRY"));
        CatalogueLookup keywords(lookups, QStringLiteral("BAN_KEYWORDS"));
        // Taken once, at midnight, so every item of one import carries the same RECORD_ADDED value
        // even if the run passes midnight.
        const QDateTime today(QDate::currentDate(), QTime(0, 0));

        for (const QStringList &record : records) {
            QStringList text;
            // Only the 16 text fields go through DecodeSampleText. Fields 16 to 19 stay as they
            // are in the record because they hold Base64 pictures, decoded further down.
            for (int i = 0; i < 16; ++i)
                text << DecodeSampleText(record.at(i)).trimmed();
            // Most columns are set only when their field has text, so an empty field leaves the
            // column as append() made it and does not store an empty string.
            auto given = [&](int i) { return !text.at(i).isEmpty(); };

            items.append();
            // The ID is read before the item is posted because the keyword and status links below
            // store it in COL_ID.
            const QVariant id = items.value(QStringLiteral("ID"));
            items.setValue(QStringLiteral("UNIQUE_GUID"), CollectionRecordRules::NewGuidText());
            if (given(0)) {
                items.setValue(QStringLiteral("NAME"), text.at(0));
                items.setValue(QStringLiteral("NAME_SORT"), SortNameWithoutOmitWord(text.at(0), {QStringLiteral("The")}));
            }
            if (given(1)) {
                const CatalogueLookup::Row country = countries.find(text.at(1));
                // A country number the catalogue lacks leaves both country columns unset; the item
                // itself is still imported.
                if (!country.id.isNull()) {
                    items.setValue(QStringLiteral("COU_ID"), country.id);
                    items.setValue(QStringLiteral("COU_NAME"), country.name);
                }
            }
            if (given(2))
                items.setValue(QStringLiteral("SERIES"), text.at(2));
            if (given(3))
                items.setValue(QStringLiteral("ISSUED_YEAR"), wholeNumber(text.at(3)));
            if (given(4)) {
                items.setValue(QStringLiteral("DENOMINATION"), text.at(4));
                items.setValue(QStringLiteral("DENOMINATION_SORT"), CollectionRecordRules::DenominationSort(text.at(4)));
            }
            if (given(5))
                items.setValue(QStringLiteral("CURRENCY"), text.at(5));
            if (given(6))
                items.setValue(QStringLiteral("MINTAGE"), wholeNumber(text.at(6)));
            if (given(7))
                items.setValue(QStringLiteral("SIZE"), text.at(7));
            if (given(8)) {
                items.setValue(QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), text.at(8));
                items.setValue(QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K"), CollectionRecordRules::WorldPaperMoneyNumberK(text.at(8)));
            }
            if (given(9))
                items.setValue(QStringLiteral("FIRST_ISSUED_YEAR"), wholeNumber(text.at(9)));
            // Text that converts to the null date is treated like an empty field, so that marker
            // date does not land in the column. LAST_ISSUED_DATE follows the same rule.
            if (given(10) && IsoTextToDate(text.at(10)) != NullIsoDate())
                items.setValue(QStringLiteral("FIRST_ISSUED_DATE"), IsoTextToDate(text.at(10)));
            if (given(11))
                items.setValue(QStringLiteral("LAST_ISSUED_YEAR"), wholeNumber(text.at(11)));
            if (given(12) && IsoTextToDate(text.at(12)) != NullIsoDate())
                items.setValue(QStringLiteral("LAST_ISSUED_DATE"), IsoTextToDate(text.at(12)));
            if (given(13))
                items.setValue(QStringLiteral("UNIQUE_NUMBER"), wholeNumber(text.at(13)));
            const char *const pictures[] = {"IMAGE_FRONT_SMALL", "IMAGE_FRONT_LARGE", "IMAGE_BACK_SMALL", "IMAGE_BACK_LARGE"};
            // Picture i comes from field 16 + i, and the first two are the front. Field 18, for
            // example, gives i = 2: it fills IMAGE_BACK_SMALL and sets COLNECT_IMAGE_BACK_EXISTS.
            // Either size of a side is enough to set that side's flag.
            for (int i = 0; i < 4; ++i) {
                if (record.at(16 + i).trimmed().isEmpty())
                    continue;
                items.setValue(QLatin1String(pictures[i]), Base64DecodeToBytes(record.at(16 + i)));
                items.setValue(i < 2 ? QStringLiteral("COLNECT_IMAGE_FRONT_EXISTS") : QStringLiteral("COLNECT_IMAGE_BACK_EXISTS"), 1);
            }
            items.setValue(QStringLiteral("RECORD_ADDED"), today);
            items.post();

            if (given(14))
                for (const QString &number : text.at(14).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    // The file lists catalogue numbers, while the link needs the row's ID, hence
                    // the lookup. Empty parts are dropped, so "12,,15" gives two searches, and a
                    // number without a keyword row is skipped without an error.
                    const CatalogueLookup::Row keyword = keywords.find(number);
                    if (keyword.id.isNull())
                        continue;
                    keywordLinks.append();
                    keywordLinks.setValue(QStringLiteral("KEY_ID"), keyword.id);
                    keywordLinks.setValue(QStringLiteral("COL_ID"), id);
                    keywordLinks.post();
                }
            if (given(15))
                for (const QString &entry : text.at(15).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    // Unlike keywords, these numbers are not looked up: each is stored as STA_ID
                    // itself, so the file has to use the status IDs of the database.
                    const QVariant status = wholeNumber(entry);
                    if (status.isNull())
                        continue;
                    statusLinks.append();
                    statusLinks.setValue(QStringLiteral("STA_ID"), status);
                    statusLinks.setValue(QStringLiteral("COL_ID"), id);
                    statusLinks.post();
                }
        }
    }

    vx::FbTransaction tr(Connection);
    // Items are applied first because the link rows refer to them through COL_ID. The first set
    // with a failed row throws before the commit, so none of the four sets reaches the database in
    // part.
    for (vx::DataSet *set : {&items, &keywordLinks, &statusLinks, &statistics}) {
        if (set->applyUpdates(tr) > 0) {
            const QString reason = set->reconcileErrors().isEmpty() ? QString() : CRLF + set->reconcileErrors().first().message;
            throw EError(RS(SiLang::rsErrorAtApplyingData) + CRLF + RS(SiLang::rsInsertingSampleData) + QStringLiteral(", ") + RS(SiLang::rsDataSet)
                         + set->updateTable() + reason);
        }
    }
    tr.commit();
    // The sets settle their cached changes only after the database commit succeeded; doing it
    // earlier would mark rows as stored that a failed commit had lost.
    for (vx::DataSet *set : {&items, &keywordLinks, &statusLinks, &statistics})
        set->commitUpdates();
}

// ---------------------------------------------------------------------------------------------

QString DefaultDatabaseFolder() { return QDir::homePath() + QStringLiteral("/Varnex Database/"); }
QString DefaultDatabaseFile() { return DefaultDatabaseFolder() + QStringLiteral("Varnex.fdb"); }
QString DatabaseFileFilter() { return QStringLiteral("Varnex Database (*.fdb)"); }

QString WithDatabaseExtension(const QString &Path)
{
    const QFileInfo info(Path);
    QString name = info.fileName();
    // Only a dot after the first character starts an extension: "Notes.old.db" becomes
    // "Notes.old.fdb" and "Notes" becomes "Notes.fdb", while ".notes" keeps its whole name and
    // becomes ".notes.fdb".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return QDir(info.path()).filePath(name + QStringLiteral(".fdb"));
}

QString ReplacedDatabaseBackupName(const QString &File)
{
    QString name = File + QStringLiteral(".bak");
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // too; otherwise such a link's name would pass as free. With ".bak" and ".bak2" taken the
    // result ends in ".bak3".
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = File + QStringLiteral(".bak%1").arg(n);
    return name;
}

void MakeNewDatabaseFile(const QString &File, bool WithSampleData, const QString &InfoFile, const QString &SampleFile,
                         const DatabaseSchema::StatusNames &Names, const QString &KeepEarlierAs)
{
    if (KeepEarlierAs.isEmpty() && (QFileInfo::exists(File) || QFileInfo(File).isSymLink()))
        throw vx::FbError(vx::fileWriteFailedText(File, RS(SiLang::rsAlreadyExists)));
    // Made under a marked name of its own (a run's temporary), so a creation that stops half-way
    // never stands at File. What killed creations left in the folder goes first; so do the names
    // of earlier versions' creations of this file, unless an engine still has one open.
    const QFileInfo info(QFileInfo(File).absoluteFilePath());
    const QDir folder = info.absoluteDir();
    // Fits the name prefix built below, such as ".Notes.fdb.creating." for Notes.fdb, with any
    // database name in it. The pattern and that prefix have to change together, or leftovers stay
    // in the folder.
    static const QRegularExpression creations(QStringLiteral("^\\..+\\.creating\\.$"));
    vx::RunTemporaries::removeLeftovers(folder.absolutePath(), creations);
    const QString stem = info.fileName() + QStringLiteral(".creating");
    // The wildcard finds more than it should, so the rest of the name is checked:
    // "Notes.fdb.creating" and "Notes.fdb.creating2" are removed, while "Notes.fdb.creating.txt"
    // gives 0 from toInt() and stays.
    for (const QString &left : folder.entryList({stem, stem + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        if (left == stem || left.mid(stem.size()).toInt() > 1)
            if (!vx::FbConnection::isInUse(folder.filePath(left)))
                QFile::remove(folder.filePath(left));
    // The temporary name lies in File's own folder, hence on the same file system, which lets the
    // finished file take its final name by a rename instead of a copy.
    const QString temporary =
        vx::RunTemporaries::unusedName(folder.absolutePath(), QLatin1Char('.') + info.fileName() + QStringLiteral(".creating."));
    if (temporary.isEmpty())
        throw vx::FbError(vx::fileWriteFailedText(File, vx::fileErrorText(ENAMETOOLONG)));
    try {
        DatabaseSchema::createDatabaseFile(temporary, Names);
        {
            // The inner block closes this connection before the file is renamed. On an error,
            // unwinding closes it as well before a handler below removes the file.
            vx::FbConnection connection(temporary);
            LoadDatabaseInfo(connection, InfoFile);
            if (WithSampleData)
                ImportSampleData(connection, SampleFile);
        }
        // whole now: it takes the name in one step, the earlier file keeping a name of its own
        QString reason;
        if (!vx::placeKeepingEarlier(temporary, info.absoluteFilePath(), KeepEarlierAs, &reason))
            throw vx::FbError(vx::fileWriteFailedText(File, reason));
    } catch (const vx::FbError &e) {
        QFile::remove(temporary);
        // the engine names the file it wrote: the user knows it by File
        if (const int code = vx::systemErrorOf(e))
            throw vx::FbFileError(vx::fileWriteFailedText(File, vx::fileErrorText(code)), e.sqlCode(), e.gdsCode(), code);
        // The engine's message names the temporary file, which the user has never seen, so File's
        // path is put in its place; the SQL and engine codes are passed on unchanged.
        throw vx::FbError(vx::withPathShownAs(e.message(), temporary, File), e.sqlCode(), e.gdsCode());
    } catch (...) {
        // Reached by errors of other types, such as std::invalid_argument for a malformed line of
        // InfoFile. They keep their type; only the temporary file is removed.
        QFile::remove(temporary);
        throw;
    }
}

bool CreateNewDatabase(const QString &Path, bool WithSampleData, QString *CreatedFile, const TDatabaseResources &Resources)
{
    QWidget *parent = vx::dialogParent();
    // The resource files are checked before any folder is made or dialog opened, so a missing one
    // ends the call with nothing changed.
    if (ResourceFileMissing(Resources.InfoFile))
        return false;
    if (WithSampleData && ResourceFileMissing(Resources.SampleFile))
        return false;

    QString file;
    const QString path = Path.trimmed();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        const QString folder = info.path();
        if (folder.trimmed().isEmpty() || info.fileName().trimmed().isEmpty() || path.endsWith(QLatin1Char('/'))) {
            vx::Dialogs::error(parent, RS(SiLang::rsPathNotValid));
            return false;
        }
        const QFileInfo folderInfo(folder);
        // mkdir() makes one level only: for "/data/a/b/Notes.fdb" it creates b when a exists and
        // fails when a is missing too. A plain file standing where the folder should be is refused
        // as well.
        if (!folderInfo.isDir() && (folderInfo.exists() || !QDir().mkdir(folder))) {
            vx::Dialogs::error(parent, RS(SiLang::rsPathNotValid));
            return false;
        }
        file = WithDatabaseExtension(info.absoluteFilePath());
    } else {
        vx::AppContext &ctx = vx::AppContext::current();
        const bool open = ctx.DMVarnex && ctx.DMVarnex->ADConnection1->Connected();
        const QString start = open ? ctx.DMVarnex->FDatabasePath : DefaultDatabaseFolder();
        const QString chosen = vx::Dialogs::saveFile(parent, RS(SiLang::rsCreateNewDatabase), start,
                                                     DatabaseFileFilter(), false).trimmed();
        if (chosen.isEmpty())
            return false;
        // The extension can change the chosen name, "Notes.db" becoming "Notes.fdb", so the check
        // for an existing file comes later, on the final name.
        file = WithDatabaseExtension(QFileInfo(chosen).absoluteFilePath());
    }
    file = QDir::cleanPath(file);

    const QString folder = QFileInfo(file).absolutePath();
    // The folder is tested, not the file, because the new database is first made under a temporary
    // name in it.
    if (!QFileInfo(folder).isWritable()) {
        vx::Dialogs::error(parent, RS(SiLang::rsFolderNotWritable) + CRLF + QDir::toNativeSeparators(folder));
        return false;
    }

    // An existing file is kept under a backup name until the new one stands.
    QString backup;
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        // An open database or a folder of that name is refused before the question is asked, so
        // the user is not offered a replacement that cannot be made.
        if (isOpenDatabase(file) || QFileInfo(file).isDir()) {
            vx::Dialogs::error(parent, RS(SiLang::rsCannotReplace) + CRLF
                                           + (QFileInfo(file).isDir() ? QDir::toNativeSeparators(file) : RS(SiLang::rsDatabaseIsOpen))
                                           + CRLF + RS(SiLang::rsTryOtherName));
            return false;
        }
        const QString question = RS(SiLang::rsFile) + QLatin1Char(' ') + QDir::toNativeSeparators(file) + QLatin1Char(' ')
                                 + RS(SiLang::rsAlreadyExists) + CRLF + RS(SiLang::rsReplaceIt);
        // No is the default button, and any answer other than Yes leaves the existing file alone.
        if (vx::Dialogs::confirm(parent, question, vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
            return false;
        // kept under this name once the new file is whole and takes the name
        backup = ReplacedDatabaseBackupName(file);
    }

    std::unique_ptr<vx::IBusyWindow> busy = vx::AppContext::current().busy().show(vx::IBusyService::Kind::Message, RS(SiLang::rsCreatingDatabase));
    busy->refresh();
    // Only file-system refusals are turned into a message here. Other errors pass to the caller,
    // and the busy window's unique_ptr releases it on the way out.
    try {
        MakeNewDatabaseFile(file, WithSampleData, Resources.InfoFile, Resources.SampleFile, activeStatusNames(), backup);
    } catch (const vx::FbFileError &e) {
        // the file system refused (a full disk): told in the user's words, the earlier file stays
        busy.reset();
        vx::Dialogs::error(parent, e.message());
        return false;
    }
    busy.reset();
    // The list is changed only once the file stands under its final name; false leaves the current
    // database as it is.
    RegisterDatabase(file, false);
    vx::WriteFailures::tell(parent);
    // Written on success only, with the final absolute path, which can differ from Path in its
    // extension.
    if (CreatedFile)
        *CreatedFile = file;
    return true;
}
