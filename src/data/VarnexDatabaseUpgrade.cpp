/*
 * Brings an open database to the current schema, either by numbered version steps or by a check
 * that adds what is missing. The upgrade reads the version from COM_DATABASE, runs the steps in
 * order and writes each version only after the step's work, so a stopped upgrade resumes at the
 * same step. The steps therefore ask the RDB$ system tables before most changes. The check uses
 * the same helpers but collects refusals instead of stopping. Both take their table definitions
 * from DatabaseSchema, and both have the data module read the information row again after their
 * changes.
 */
#include "data/VarnexDatabaseUpgrade.h"

#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "data/DatabaseSchema.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVector>
#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

std::unique_ptr<vx::IBusyWindow> showBusy(vx::IBusyService::Kind kind, const QString &status)
{
    return vx::AppContext::current().busy().show(kind, status);
}

// NULL, empty text and text of blanks count alike. A number 0 is not blank, since its text is "0".
bool isBlank(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// ---------------------------------------------------------------------------------------------
// What a file has
// ---------------------------------------------------------------------------------------------

QVariant metaScalar(vx::FbConnection &c, const QString &sql, const QVariantList &params)
{
    // Each question has its own short read-only transaction, ended before the answer is returned,
    // so that none is left open when a schema change follows. The callers take a null result as
    // "not there".
    vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
    const QVariant v = vx::FbStatement::scalar(tr, sql, params);
    tr.commit();
    return v;
}

bool tableExists(vx::FbConnection &c, const QString &table)
{
    return !metaScalar(c, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {table}).isNull();
}

QStringList tableColumns(vx::FbConnection &c, const QString &table)
{
    vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
    // The system tables pad names with blanks; without TRIM the comparisons with schema names
    // would not match.
    vx::FbStatement st(tr, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"));
    st.bind(0, table);
    st.execute();
    QStringList out;
    while (st.fetch())
        out << st.value(0).toString();
    return out;
}

// Characters of a text column; 0 when the table has no such column.
int columnLength(vx::FbConnection &c, const QString &table, const QString &column)
{
    // A column's length is stored with its domain, hence the join from RDB$RELATION_FIELDS to
    // RDB$FIELDS. No row, or no character length, turns into 0 through toInt.
    return metaScalar(c, QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                                        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                        "WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?"),
                      {table, column})
        .toInt();
}

// RDB$DATABASE has exactly one row, so the query gives a row when the table has at least one,
// without counting them. The name goes into the statement as it is; a name that needs quotes must
// come with them.
bool tableHasRows(vx::FbConnection &c, const QString &table)
{
    return !metaScalar(c, QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM %1)").arg(table), {})
                .isNull();
}

enum class ObjectKind { Table, PrimaryKey, Index, Generator, Trigger };

// The name is that of the object itself, except for PrimaryKey, where it is the name of the table.
bool objectExists(vx::FbConnection &c, ObjectKind kind, const QString &name)
{
    switch (kind) {
    case ObjectKind::Table:
        return tableExists(c, name);
    case ObjectKind::PrimaryKey:
        return !metaScalar(c, QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = ? "
                                             "AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                           {name})
                    .isNull();
    case ObjectKind::Index:
        return !metaScalar(c, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), {name}).isNull();
    case ObjectKind::Generator:
        return !metaScalar(c, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), {name}).isNull();
    case ObjectKind::Trigger:
        return !metaScalar(c, QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"), {name}).isNull();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Changes that are made only when the file lacks them
// ---------------------------------------------------------------------------------------------

// Runs the statements; the first one the engine refuses raises FbError naming it.
void execute(vx::FbConnection &c, const QString &sql)
{
    try {
        c.executeImmediate(sql);
    } catch (const vx::FbError &e) {
        // Puts the statement in front of the engine's message and keeps both error codes for
        // whoever catches it.
        throw vx::FbError(sql + QStringLiteral("\n") + e.message(), e.sqlCode(), e.gdsCode());
    }
}

// Runs a statement and records a refusal instead of raising (the check goes on with the rest).
using Runner = std::function<void(const QString &sql)>;

Runner raisingRunner(vx::FbConnection &c)
{
    // Holds the connection by reference, so the runner must not outlive it.
    return [&c](const QString &sql) { execute(c, sql); };
}

// Makes every object of a table that the file lacks. True when the table itself was made (it is
// then empty).
bool ensureTable(vx::FbConnection &c, const QString &table, const Runner &run,
                 const DatabaseSchema::TableVariant &variant = DatabaseSchema::TableVariant())
{
    const DatabaseSchema::TableStatements s = DatabaseSchema::tableStatements(table, variant);
    // Asked before the create, because it is also the return value. The other objects are each
    // checked on their own, so a table left half made by an interrupted run is completed here.
    const bool created = !tableExists(c, table);
    if (created)
        run(s.create.statement);
    if (!objectExists(c, ObjectKind::PrimaryKey, table))
        run(s.primaryKey.statement);
    for (const auto &idx : s.indexes)
        if (!objectExists(c, ObjectKind::Index, idx.name))
            run(idx.statement);
    if (!objectExists(c, ObjectKind::Generator, s.generator.name))
        run(s.generator.statement);
    // Triggers come last, since the engine cannot compile a trigger whose body names a generator
    // that does not exist yet.
    for (const auto &trg : s.triggers)
        if (!objectExists(c, ObjectKind::Trigger, trg.name))
            run(trg.statement);
    return created;
}

// Indexes of the item table that came after a file's version was set (the catalogue number's);
// a file that refuses them is used without.
void addMissingItemIndexes(vx::FbConnection &c)
{
    const DatabaseSchema::TableStatements s = DatabaseSchema::tableStatements(QStringLiteral("BAN_COLLECTION"));
    for (const auto &idx : s.indexes) {
        // An index that was refused is still missing at the next upgrade call and is then tried
        // again.
        if (objectExists(c, ObjectKind::Index, idx.name))
            continue;
        try {
            c.executeImmediate(idx.statement);
        } catch (const vx::FbError &) {
        }
    }
}

// Adds the named columns of the current schema that the table lacks.
void ensureColumns(vx::FbConnection &c, const QString &table, const QStringList &names, const Runner &run)
{
    const QStringList existing = tableColumns(c, table);
    // The schema drives the loop: columns are added in its order, and a name it does not know is
    // passed over without an error.
    for (const DatabaseSchema::ColumnDef &col : DatabaseSchema::columns(table))
        if (names.contains(col.name) && !existing.contains(col.name))
            run(DatabaseSchema::addColumnStatement(table, col));
}

// Widens a text column to length characters when it is narrower; a missing column is left alone.
void widenColumn(vx::FbConnection &c, const QString &table, const QString &column, int length)
{
    const int now = columnLength(c, table, column);
    // With length 50 a column of 30 is widened, one of 80 stays as it is, and 0 stands for a
    // missing column. Text is thus never shortened.
    if (now > 0 && now < length)
        execute(c, QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE VARCHAR(%3) CHARACTER SET UTF8").arg(table, column).arg(length));
}

// Commits the number at once in a transaction of its own. It must come after the step's work, or a
// failed step would count as done.
void setVersion(vx::FbConnection &c, int version)
{
    vx::FbTransaction tr(c);
    vx::FbStatement::exec(tr, QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = ?"), {version});
    tr.commit();
}

// ---------------------------------------------------------------------------------------------
// The holdings kept in the item rows of files before version 102
// ---------------------------------------------------------------------------------------------

// The old holding columns of BAN_COLLECTION, in the order in which they are dropped.
const QStringList &oldHoldingColumns()
{
    // UNUSED is in this list but not among the columns that moveHoldings reads, so its values are
    // dropped and not moved.
    static const QStringList cols = {
        QStringLiteral("CONDITION"),      QStringLiteral("CERTIFIED_BY"),      QStringLiteral("UNUSED"),
        QStringLiteral("LOCATION_ALBUM"), QStringLiteral("LOCATION_ALBUM_PAGE"), QStringLiteral("LOCATION1"),
        QStringLiteral("QUANTITY"),       QStringLiteral("PURCHASE_DATE"),     QStringLiteral("PURCHASE_VALUE"),
        QStringLiteral("PURCHASE_QUANTITY"), QStringLiteral("PURCHASE_FROM"),  QStringLiteral("SELL_VALUE1"),
        QStringLiteral("SELL_VALUE2"),    QStringLiteral("SELL_VALUE3"),
    };
    return cols;
}

// Moves the old holdings into the holdings, purchases and people tables in one transaction.
// Raises EError with the report text when it fails; nothing is then written.
void moveHoldings(vx::FbConnection &c, vx::IBusyWindow &window)
{
    const QStringList existing = tableColumns(c, QStringLiteral("BAN_COLLECTION"));
    static const QStringList wanted = {
        QStringLiteral("CONDITION"),    QStringLiteral("CERTIFIED_BY"),   QStringLiteral("LOCATION_ALBUM"),
        QStringLiteral("LOCATION_ALBUM_PAGE"), QStringLiteral("LOCATION1"), QStringLiteral("QUANTITY"),
        QStringLiteral("SELL_VALUE1"),  QStringLiteral("SELL_VALUE2"),    QStringLiteral("SELL_VALUE3"),
        QStringLiteral("PURCHASE_DATE"), QStringLiteral("PURCHASE_VALUE"), QStringLiteral("PURCHASE_QUANTITY"),
        QStringLiteral("PURCHASE_FROM"),
    };
    QStringList select{QStringLiteral("ID")};
    // A column the file lacks is selected as NULL under its own name, so each row has 14 values in
    // a fixed order whatever the file has. OldItem::at depends on that order.
    for (const QString &col : wanted)
        select << (existing.contains(col) ? col : QStringLiteral("NULL AS ") + col);

    window.setStatus(RS(SiLang::rsUpdatingRecords));
    window.refresh();

    try {
        // The check, the reading and all the inserts share this transaction. An exception leaves
        // it without a commit, so the old columns remain the only place of the data.
        vx::FbTransaction tr(c);
        // A move that committed before (its columns could not be dropped then) is not made twice.
        const bool movedBefore =
            !vx::FbStatement::scalar(tr, QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE "
                                                        "EXISTS (SELECT 1 FROM BAN_COLLECTION_QUANTITES) OR "
                                                        "EXISTS (SELECT 1 FROM BAN_COLLECTION_PURCHASES) OR "
                                                        "EXISTS (SELECT 1 FROM BAN_PEOPLE)"))
                 .isNull();
        // Nothing was written, so no commit is needed. The caller goes on to drop the old columns,
        // which is what the earlier run did not manage.
        if (movedBefore)
            return;

        struct OldItem {
            QVariantList v; // ID, then the columns of wanted in order
            // The 1 skips the ID: CONDITION is at index 0 of wanted and so at 1 in v. The name
            // must be one of wanted, because indexOf gives -1 for others and the ID would be
            // returned.
            QVariant at(const QString &col) const { return v.at(1 + int(wanted.indexOf(col))); }
        };
        // The rows are read completely before the first insert, which also gives the progress bar
        // its maximum.
        QVector<OldItem> items;
        {
            vx::FbStatement st(tr, QStringLiteral("SELECT %1 FROM BAN_COLLECTION ORDER BY ID").arg(select.join(QStringLiteral(", "))));
            st.execute();
            while (st.fetch()) {
                OldItem item;
                for (int i = 0; i < st.columnCount(); ++i)
                    item.v << st.value(i);
                // Items with nothing but an ID are left out and get neither a holding nor a
                // purchase. The loop starts at 1 because the ID itself is never blank.
                bool any = false;
                for (int i = 1; i < item.v.size(); ++i)
                    any = any || !isBlank(item.v.at(i));
                if (any)
                    items << item;
            }
        }

        window.setProgressMaximum(int(items.size()));
        window.setProgressPosition(0);
        window.setProgressVisible(true);

        vx::FbStatement holding(tr, QStringLiteral(
            "INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, CERTIFIED_BY, LOCATION_ALBUM, "
            "LOCATION_ALBUM_PAGE, LOCATION1, QUANTITY_HAVE, VALUE_SELL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        vx::FbStatement purchase(tr, QStringLiteral(
            "INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_DATE, PURCHASE_VALUE, PURCHASE_QUANTITY, "
            "PURCHASE_SUM, PEO_ID) VALUES (?, ?, ?, ?, ?, ?)"));
        // RETURNING hands back the ID the database gave the new person, which the purchase row
        // then refers to.
        vx::FbStatement person(tr, QStringLiteral("INSERT INTO BAN_PEOPLE (\"NAME\") VALUES (?) RETURNING ID"));
        QHash<QString, int> people; // exact name -> ID; the table was empty before the move

        // Blank values become NULL and text loses its outer blanks. Other types pass unchanged, so
        // numbers and dates keep their type.
        const auto trimmedOrNull = [](const QVariant &v) {
            if (isBlank(v))
                return QVariant();
            return v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v;
        };
        const auto insertHolding = [&](const QVariantList &values) {
            for (int i = 0; i < values.size(); ++i)
                holding.bind(i, values.at(i));
            holding.execute();
        };

        int done = 0;
        // One item gives at most three holding rows and one purchase row.
        for (const OldItem &item : items) {
            const QVariant id = item.v.at(0);
            static const QStringList holdingCols = {
                QStringLiteral("CONDITION"), QStringLiteral("CERTIFIED_BY"), QStringLiteral("LOCATION_ALBUM"),
                QStringLiteral("LOCATION_ALBUM_PAGE"), QStringLiteral("LOCATION1"), QStringLiteral("QUANTITY"),
                QStringLiteral("SELL_VALUE1"), QStringLiteral("SELL_VALUE2"), QStringLiteral("SELL_VALUE3")};
            bool anyHolding = false;
            // A single filled column is enough, so an item with only SELL_VALUE2 still gets its
            // main row, with NULL in the other fields.
            for (const QString &col : holdingCols)
                anyHolding = anyHolding || !isBlank(item.at(col));
            if (anyHolding) {
                // A holding without a condition has none (NULL), as a new holding row has.
                const QString conditionName = UpgradedConditionName(item.at(QStringLiteral("CONDITION")).toString());
                const QVariant condition = conditionName.isEmpty() ? QVariant() : QVariant(conditionName);
                const QVariant certified = trimmedOrNull(item.at(QStringLiteral("CERTIFIED_BY")));
                insertHolding({id, condition, certified, trimmedOrNull(item.at(QStringLiteral("LOCATION_ALBUM"))),
                               trimmedOrNull(item.at(QStringLiteral("LOCATION_ALBUM_PAGE"))),
                               trimmedOrNull(item.at(QStringLiteral("LOCATION1"))),
                               trimmedOrNull(item.at(QStringLiteral("QUANTITY"))),
                               trimmedOrNull(item.at(QStringLiteral("SELL_VALUE1")))});
                // A holding row has room for one selling value, so the second and third get rows
                // of their own. They repeat condition and certification but leave the quantity
                // NULL, so that it is not counted again: QUANTITY 3 with the values 10 and 12
                // gives one row with 3 and 10 and another with NULL and 12.
                for (const QString &col : {QStringLiteral("SELL_VALUE2"), QStringLiteral("SELL_VALUE3")})
                    if (!isBlank(item.at(col)))
                        insertHolding({id, condition, certified, QVariant(), QVariant(), QVariant(), QVariant(), item.at(col)});
            }

            bool anyPurchase = false;
            for (const QString &col : {QStringLiteral("PURCHASE_DATE"), QStringLiteral("PURCHASE_VALUE"),
                                       QStringLiteral("PURCHASE_QUANTITY"), QStringLiteral("PURCHASE_FROM")})
                anyPurchase = anyPurchase || !isBlank(item.at(col));
            if (anyPurchase) {
                const QVariant date = trimmedOrNull(item.at(QStringLiteral("PURCHASE_DATE")));
                const QVariant quantityV = item.at(QStringLiteral("PURCHASE_QUANTITY"));
                const QVariant valueV = item.at(QStringLiteral("PURCHASE_VALUE"));
                // A blank quantity or value is stored as 0 and not as NULL, unlike the date, the
                // sum and the person.
                const int quantity = isBlank(quantityV) ? 0 : quantityV.toInt();
                const double value = isBlank(valueV) ? 0.0 : valueV.toDouble();
                QVariant sum;
                // A value of 2.5 with quantity 4 gives 10. With quantity 0 the sum is 2.5, as for
                // one piece, and without a positive value it stays NULL.
                if (value > 0)
                    sum = quantity < 1 ? value : value * quantity;
                QVariant peoId;
                const QVariant fromV = item.at(QStringLiteral("PURCHASE_FROM"));
                if (!isBlank(fromV)) {
                    // The person of exactly that name, blanks included; a name differing in case or
                    // blanks is another person.
                    const QString from = fromV.toString();
                    // The first purchase from a name inserts the person, and later ones find the
                    // ID here, so each name gets one row.
                    auto it = people.constFind(from);
                    if (it == people.constEnd()) {
                        person.bind(0, from);
                        person.execute();
                        person.fetch();
                        it = people.insert(from, person.value(0).toInt());
                        person.closeCursor();
                    }
                    peoId = *it;
                }
                purchase.bind(0, id);
                purchase.bind(1, date);
                purchase.bind(2, value);
                purchase.bind(3, quantity);
                purchase.bind(4, sum);
                purchase.bind(5, peoId);
                purchase.execute();
            }

            ++done;
            window.setProgressPosition(done);
            // The window is redrawn at every fifteenth item, which keeps the drawing from slowing
            // down a long move.
            if (done % 15 == 0)
                window.refresh();
        }
        window.setProgressPosition(int(items.size()));
        tr.commit();
    } catch (...) {
        // Any kind of exception becomes one EError with a heading. UpgradeDatabase catches it in
        // turn and puts the step number in front.
        throw EError(RS(SiLang::rsErrorAtApplyingData) + CRLF + RS(SiLang::rsRecordsUpdate) + CRLF
                     + vx::exceptionMessage(std::current_exception()));
    }
}

// Leaves out columns that are already gone, so it can be repeated. The rest go in a single ALTER
// TABLE, which the engine carries out as a whole or not at all.
void dropOldHoldingColumns(vx::FbConnection &c)
{
    const QStringList existing = tableColumns(c, QStringLiteral("BAN_COLLECTION"));
    QStringList drops;
    for (const QString &col : oldHoldingColumns())
        if (existing.contains(col))
            drops << QStringLiteral("DROP ") + col;
    if (!drops.isEmpty())
        execute(c, QStringLiteral("ALTER TABLE BAN_COLLECTION ") + drops.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------------------------
// The steps
// ---------------------------------------------------------------------------------------------

const QString COLLECTION = QStringLiteral("BAN_COLLECTION");
const QString HOLDINGS = QStringLiteral("BAN_COLLECTION_QUANTITES");

// A file whose column is missing or already wide enough passes through unchanged and just gets the
// new version.
void step101(vx::FbConnection &c)
{
    widenColumn(c, COLLECTION, QStringLiteral("CONDITION"), 50);
}

// The order matters here: the new tables are made first, the holdings are moved into them, and the
// old item columns are dropped last. A repeated run finds what an earlier one has finished and
// skips it.
void step102(vx::FbConnection &c, vx::IBusyWindow &window)
{
    const Runner run = raisingRunner(c);
    ensureColumns(c, COLLECTION, {QStringLiteral("RECORD_LAST_COLNECT_SEND"), QStringLiteral("CUSTOM3")}, run);
    // The holdings table as this edition made it: the two value columns came with 103, and the
    // certification text is as wide as the old item column it is filled from.
    DatabaseSchema::TableVariant holdings;
    holdings.omitColumns = {QStringLiteral("VALUE_PRICE"), QStringLiteral("VALUE_ESTIMATE_VALUE")};
    holdings.typeOf.insert(QStringLiteral("CERTIFIED_BY"), QStringLiteral("VARCHAR(150) CHARACTER SET UTF8 COLLATE UNICODE_CI"));
    ensureTable(c, HOLDINGS, run, holdings);
    // The purchases and people tables must exist before moveHoldings, which writes to both. None
    // of these tables may be filled here, because a row in either would look like a finished move.
    for (const char *table : {"BAN_COLLECTION_PURCHASES", "BAN_COLLECTION_SALES", "BAN_QUANTITES", "BAN_PEOPLE",
                              "BAN_DEFAULT_VALUES"})
        ensureTable(c, QLatin1String(table), run);

    // The row is looked up by its SYS_INDEX, so a repeated step does not add a second one, even if
    // its name has been changed.
    if (metaScalar(c, QStringLiteral("SELECT 1 FROM BAN_STATUS WHERE SYS_INDEX = 4"), {}).isNull()) {
        vx::FbTransaction tr(c);
        vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_STATUS (\"NAME\", GROUP_ID, IS_GROUP, POS, SYS, SYS_INDEX) "
                                                 "VALUES (?, 1, 0, 4, 1, 4)"),
                              {DatabaseSchema::StatusNames().sell});
        tr.commit();
    }
    // A table that already has rows keeps them; the start rows are for an empty one.
    if (!tableHasRows(c, QStringLiteral("BAN_QUANTITES")))
        for (const QString &sql : DatabaseSchema::startRowStatements(QStringLiteral("BAN_QUANTITES")))
            execute(c, sql);

    // The old columns go only after their values are safely in the new tables.
    moveHoldings(c, window);
    // If this fails, version 102 is not written. The next run finds the moved rows, skips the move
    // and tries only the drop again.
    dropOldHoldingColumns(c);
    RemoveOldGridLayoutFile();
}

void step103(vx::FbConnection &c)
{
    const Runner run = raisingRunner(c);
    ensureTable(c, QStringLiteral("BAN_UPDATE_RECORDS_LOG"), run);
    widenColumn(c, COLLECTION, QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), 100);
    widenColumn(c, COLLECTION, QStringLiteral("CATALOG_NUMBER"), 100);
    // These are the two columns that step102 leaves out when it makes the holdings table; a file
    // that has them already is not changed.
    ensureColumns(c, HOLDINGS, {QStringLiteral("VALUE_PRICE"), QStringLiteral("VALUE_ESTIMATE_VALUE")}, run);
}

// Adds only columns that are missing, so a second run after a failure takes up where the first one
// stopped.
void step104(vx::FbConnection &c)
{
    ensureColumns(c, COLLECTION, {QStringLiteral("COMPOSITION"), QStringLiteral("PRINTER"), QStringLiteral("SIGNATURE")},
                  raisingRunner(c));
    RemoveOldGridLayoutFile();
}

// False when the resource file is missing: the step stops and the file stays at version 104.
bool step105(vx::FbConnection &c, const QString &infoFile)
{
    // The tables and columns come before the test for the resource file. They stay when the step
    // stops there, and the next run finds them and goes straight to the loading.
    const Runner run = raisingRunner(c);
    ensureTable(c, QStringLiteral("BAN_COUNTRY_LANGUAGE"), run);
    ensureTable(c, QStringLiteral("BAN_KEYWORDS_LANGUAGE"), run);
    ensureColumns(c, QStringLiteral("COM_DATABASE"),
                  {QStringLiteral("COLNECT_LOOKUP_LANGUAGE"), QStringLiteral("COLNECT_DATA_LANGUAGE")}, run);

    if (ResourceFileMissing(infoFile))
        return false;
    // Names loaded by an earlier run of this step are not loaded twice.
    if (!tableHasRows(c, QStringLiteral("BAN_COUNTRY_LANGUAGE")) && !tableHasRows(c, QStringLiteral("BAN_KEYWORDS_LANGUAGE")))
        LoadDatabaseInfo(c, infoFile, TDatabaseInfoParts::LanguagesOnly);
    // Runs even when the loading was skipped, so a repeated step sets both languages to 'en'
    // again.
    execute(c, QStringLiteral("UPDATE COM_DATABASE SET COLNECT_LOOKUP_LANGUAGE = 'en', COLNECT_DATA_LANGUAGE = 'en'"));
    return true;
}

// Runs one step; true when it finished and its version was written.
bool runStep(vx::FbConnection &c, int step, vx::IBusyWindow &window, const QString &infoFile)
{
    window.setStatus(RS(SiLang::rsUpdatingDatabase));
    // The bar stays hidden until a step has something to count; moveHoldings turns it on.
    window.setProgressVisible(false);
    window.refresh();
    switch (step) {
    case 101: step101(c); break;
    case 102: step102(c, window); break;
    case 103: step103(c); break;
    case 104: step104(c); break;
    case 105:
        if (!step105(c, infoFile))
            return false;
        break;
    // A number without a case writes no version and ends the upgrade. Raising
    // DatabaseSchema::CurrentVersion therefore needs a new case here as well.
    default:
        return false;
    }
    // Reached only when the step neither threw nor stopped, so the number in the file never runs
    // ahead of its structure.
    setVersion(c, step);
    return true;
}

// Loads the information row only when its dataset is closed. After a change to the file the caller
// must call SetDataSetDatabaseInfo first, or the old version is returned.
int databaseVersion(TDMVarnex &dm)
{
    if (!dm.tabDatabaseInfo->isActive())
        dm.SetDataSetDatabaseInfo();
    return dm.DatabaseVersion();
}

// Set while an upgrade runs, so that an opening reached meanwhile (the busy window lets events
// through) does not start another one.
bool g_upgrading = false;

} // namespace

// Translates the old condition names to the new ones after trimming: " Good " gives "Good (G)".
// The lookup is case-sensitive, and a name that is not in the table comes back trimmed but
// otherwise unchanged, so a user's own conditions survive. Blank text gives an empty string, which
// moveHoldings stores as NULL.
QString UpgradedConditionName(const QString &oldName)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("Mint"), QStringLiteral("Uncirculated (UNC)")},
        {QStringLiteral("Excellent"), QStringLiteral("Extremely Fine (EF/XF)")},
        {QStringLiteral("Very good"), QStringLiteral("Very Good (VG)")},
        {QStringLiteral("Good"), QStringLiteral("Good (G)")},
        {QStringLiteral("Average"), QStringLiteral("Fair (FR)")},
        {QStringLiteral("Poor"), QStringLiteral("Poor (PR)")},
    };
    const QString trimmed = oldName.trimmed();
    return names.value(trimmed, trimmed);
}

void RemoveOldGridLayoutFile()
{
    // The folder name is joined directly and so has to end with a separator. The result is
    // ignored, since a file that is not there is the usual case after the first run.
    QFile::remove(UserDocumentsFolder() + QStringLiteral("Varnex/GridCustom2015.ini"));
}

namespace {

struct IndexOfTable {
    QString index, table;
};

// The active indexes of the user's tables that the condition (on RDB$INDICES) picks, by table.
QVector<IndexOfTable> activeIndexes(vx::FbConnection &connection, const QString &condition, const QVariantList &params = {})
{
    // The list is read to its end and the transaction closed before the callers start to run
    // statements on the indexes it names.
    QVector<IndexOfTable> out;
    vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
    // The condition becomes part of the statement text, so it must be fixed SQL; values belong in
    // params. The COALESCE calls are there because the system tables may hold NULL in place of 0
    // in these flags.
    vx::FbStatement st(tr, QStringLiteral(
        "SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$INDICES "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 AND %1 "
        "ORDER BY RDB$RELATION_NAME, RDB$INDEX_NAME").arg(condition));
    for (int i = 0; i < params.size(); ++i)
        st.bind(i, params[i]);
    st.execute();
    while (st.fetch())
        out.append({st.value(0).toString(), st.value(1).toString()});
    tr.commit();
    return out;
}

// Has the engine compute the selectivity of the index again, the figure its optimizer uses to
// choose between indexes.
void recomputeStatistics(vx::FbConnection &connection, const QString &index)
{
    // a quoted identifier: a double quote in the name is doubled
    connection.executeImmediate(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(QString(index).replace(QLatin1Char('"'), QLatin1String("\"\""))));
}

} // namespace

// Finds indexes whose stored statistics are 0 or NULL, as they are after an index was made on an
// empty table that was filled later. Returns how many were computed again.
int RefreshStaleIndexStatistics(vx::FbConnection &connection)
{
    const QVector<IndexOfTable> stale = activeIndexes(connection, QStringLiteral("COALESCE(RDB$STATISTICS, 0) = 0"));
    // Remembers the answer for each table, so one with five stale indexes is asked only once
    // whether it has rows.
    QHash<QString, bool> hasRows;
    int done = 0;
    for (const IndexOfTable &s : stale) {
        auto it = hasRows.find(s.table);
        if (it == hasRows.end())
            it = hasRows.insert(s.table, tableHasRows(connection, QLatin1Char('"') + s.table + QLatin1Char('"')));
        // On an empty table the figure would be 0 again, so the work would be repeated at each
        // call for nothing.
        if (!*it)
            continue;
        recomputeStatistics(connection, s.index);
        ++done;
    }
    return done;
}

// Unlike RefreshStaleIndexStatistics, this takes all active indexes of the named tables, whatever
// their figure. The names are put in upper case, as the engine stores unquoted names, and an
// unknown table simply yields no index.
void RefreshIndexStatistics(vx::FbConnection &connection, const QStringList &tables)
{
    for (const QString &table : tables)
        for (const IndexOfTable &i : activeIndexes(connection, QStringLiteral("RDB$RELATION_NAME = ?"), {table.toUpper()}))
            recomputeStatistics(connection, i.index);
}

void UpgradeDatabase(TDMVarnex &dm)
{
    UpgradeDatabase(dm, DatabaseInfoFileName());
}

// Runs the missing steps one after another and then sees to the item indexes and the statistics.
// Returns silently when there is no connection or another upgrade is running. A file without a
// version raises EDatabaseRefused, and a failing step raises EError with its number.
void UpgradeDatabase(TDMVarnex &dm, const QString &InfoFile)
{
    if (g_upgrading || !dm.ADConnection1->Connected())
        return;
    g_upgrading = true;
    // Clears the flag on every way out, by return or by exception. If it stayed set, no later
    // upgrade would run in this session.
    struct Reset {
        ~Reset() { g_upgrading = false; }
    } reset;

    vx::FbConnection &c = *dm.ADConnection1;
    // Must come before HasDatabaseVersion, because this call makes sure that the information row
    // is loaded.
    int version = databaseVersion(dm);
    // A file whose information row is missing or holds no version is not known to be one of the
    // program's: every step would rewrite it, so it is refused as it is.
    if (!dm.HasDatabaseVersion())
        throw EDatabaseRefused(RS(SiLang::rsNotACollectionDatabase).arg(QDir::toNativeSeparators(c.database())));
    if (version < DatabaseSchema::CurrentVersion) {
        KvxWaitCursor cursor;
        const auto window = showBusy(vx::IBusyService::Kind::Progress, RS(SiLang::rsUpdatingDatabase));
        while (version < DatabaseSchema::CurrentVersion) {
            // Everything below 101 starts with step 101, and after that the steps follow one by
            // one: version 0 or 100 leads to 101, and 103 leads to 104.
            const int step = version < 101 ? 101 : version + 1;
            bool finished = false;
            try {
                finished = runStep(c, step, *window, InfoFile);
            } catch (...) {
                throw EError(RS(SiLang::rsStepFailed).arg(step) + CRLF + vx::exceptionMessage(std::current_exception()));
            }
            // Also done after an unfinished step, as it may have added columns. The version read
            // below comes from this fresh row.
            dm.SetDataSetDatabaseInfo();
            if (!finished)
                return; // told the user why; the file keeps its version and is used as it is
            const int now = databaseVersion(dm);
            // Without this test a version that does not rise would make the loop repeat the same
            // step for ever.
            if (now <= version)
                throw EError(RS(SiLang::rsVersionStuck).arg(now).arg(step));
            version = now;
        }
    }
    // Files that needed no step come here too, so a missing index is added whenever the upgrade is
    // called. After a step that stopped, this part is not reached.
    addMissingItemIndexes(c);
    RefreshStaleIndexStatistics(c);
}

void UpgradeDatabase()
{
    UpgradeDatabase(DMVarnex());
}

QString DatabaseTooNewText(const QString &path, int version)
{
    return RS(SiLang::rsDatabaseTooNew)
        .arg(QDir::toNativeSeparators(path))
        .arg(version)
        .arg(DatabaseSchema::CurrentVersion);
}

// Compares the open file with the whole schema, whatever its version, and adds missing tables,
// columns, keys, indexes, generators and triggers. A refused statement does not end the check; all
// refusals are reported together in one EError at the end.
void CheckDatabase(TDMVarnex &dm)
{
    if (!dm.ADConnection1->Connected())
        return;
    vx::FbConnection &c = *dm.ADConnection1;
    // What the file says now, not what was read when it was opened.
    dm.SetDataSetDatabaseInfo();
    // Comes before the first change, so a file from a newer edition is left untouched.
    if (const int version = databaseVersion(dm); version > DatabaseSchema::CurrentVersion)
        throw EError(DatabaseTooNewText(c.database(), version));
    KvxWaitCursor cursor;
    const auto window = showBusy(vx::IBusyService::Kind::Message, RS(SiLang::rsCheckingDatabase));
    window->refresh();

    QStringList failures;
    // Notes a refusal together with its statement and lets the caller go on, so one bad object
    // does not hide the others.
    const Runner run = [&c, &failures](const QString &sql) {
        try {
            c.executeImmediate(sql);
        } catch (const vx::FbError &e) {
            failures << sql + CRLF + e.message();
        }
    };

    // Filled during the first loop and worked through after it, because a foreign key may refer to
    // a table that is made later in that loop.
    QStringList created;
    for (const DatabaseSchema::Table &t : DatabaseSchema::tables()) {
        const QString table = QLatin1String(t.name);
        // Missing columns are added before ensureTable runs, since the indexes and triggers it
        // makes may name them.
        if (tableExists(c, table)) {
            // A column that must not be NULL can only be added so to a table without rows.
            const QStringList existing = tableColumns(c, table);
            bool empty = !tableHasRows(c, table);
            for (const DatabaseSchema::ColumnDef &col : DatabaseSchema::columns(table))
                if (!existing.contains(col.name))
                    run(DatabaseSchema::addColumnStatement(table, col, empty));
        }
        if (ensureTable(c, table, run))
            created << table;
    }
    // A table made anew starts with the rows and keys a new file has.
    for (const QString &table : created) {
        for (const QString &sql : DatabaseSchema::startRowStatements(table))
            run(sql);
        // The item table may have been in use long before this one was made again, so the count is
        // taken from its actual rows.
        if (table == QLatin1String("BAN_STATISTICS"))
            run(QStringLiteral("UPDATE BAN_STATISTICS SET REC_COUNT = (SELECT COUNT(*) FROM BAN_COLLECTION) WHERE ID = 1"));
        for (const QString &sql : DatabaseSchema::foreignKeyStatements(table))
            run(sql);
    }
    // The version is raised only when nothing was refused; otherwise the file keeps its old number
    // and the upgrade steps still apply to it. The condition leaves a number that is already
    // current alone.
    if (failures.isEmpty())
        run(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = %1 "
                           "WHERE DATABASE_VERSION IS NULL OR DATABASE_VERSION < %1")
                .arg(DatabaseSchema::CurrentVersion));
    // Read again before the error is raised, so the data module shows the file as it now is even
    // after a partly refused check.
    dm.SetDataSetDatabaseInfo();
    if (!failures.isEmpty())
        throw EError(RS(SiLang::rsCheckFailed) + CRLF + failures.join(CRLF));
}

void CheckDatabase()
{
    CheckDatabase(DMVarnex());
}
