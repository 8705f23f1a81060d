/*
 * Builds the SQL that creates the collection database, and creates a new database file with it.
 * One list of table definitions in short form is the source: lookups and column lists read it, and
 * the CREATE statements for a table, its key, indexes, generator and triggers are generated from
 * it. Start rows and foreign keys are written out as plain SQL beside it. The order is fixed:
 * tables first, then rows, then foreign keys, with a commit between the tables and the rows. The
 * per-table functions return the same statements for a single table, so a piece of the schema can
 * be made without a second description of it.
 */
#include "DatabaseSchema.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QFile>
#include <QVector>
#include <stdexcept>

namespace DatabaseSchema {

namespace {

// Column types in short form: V<n> text, I integer, S smallint, BI bigint, F float, D date,
// TS timestamp, B blob; "!" marks NOT NULL; "=0" a default of 0; G a plain (exact) VARCHAR.
struct Column {
    // Written as it goes into the SQL, quotes included; plainName() gives the bare name.
    const char *name;
    const char *type;
};

// One table with all that is created along with it. The segment list of an index goes between the
// parentheses of CREATE INDEX as it stands, so a quoted column must be quoted there too, as in
// "\"NAME\", ISSUED_YEAR".
struct TableDef {
    Table table;
    QVector<Column> columns;
    QVector<QPair<const char *, const char *>> indexes; // name, segment list
};

// The list is built on the first call and never changes afterwards, so references and pointers
// into it stay valid while the program runs.
const QVector<TableDef> &definitions()
{
    // The order of the tables is the order of their creation. BAN_STATISTICS has to stay behind
    // BAN_COLLECTION, because its statements include two triggers on that table. The order of the
    // columns is their order in CREATE TABLE.
    static const QVector<TableDef> defs = {
        {{"BAN_COLLECTION", "BAN_COLLECTION_ID_GEN", "BI_BAN_COLLECTION_ID", 0},
         {{"ID", "I!"}, {"\"NAME\"", "V200"}, {"NAME_SORT", "V200"}, {"COU_ID", "I"}, {"COU_NAME", "V150"},
          {"SERIES", "V200"}, {"SERIES_SORT", "V200"}, {"ISSUED_YEAR", "I"}, {"DENOMINATION", "V50"},
          {"DENOMINATION_SORT", "F"}, {"CURRENCY", "V150"}, {"MINTAGE", "BI"}, {"COLNECT_CATALOG_NUMBER", "V200"},
          {"WORLD_PAPER_MONEY_NUMBER", "V100"}, {"WORLD_PAPER_MONEY_NUMBER_K", "I"}, {"FIRST_ISSUED_YEAR", "I"},
          {"FIRST_ISSUED_DATE", "D"}, {"LAST_ISSUED_YEAR", "I"}, {"LAST_ISSUED_DATE", "D"}, {"\"SIZE\"", "V50"},
          {"CATALOG_NUMBER", "V100"}, {"SHAPE", "V50"}, {"COMPOSITION", "V150"}, {"PRINTER", "V500"},
          {"SIGNATURE", "V500"}, {"INDEX_CUSTOM", "V30"}, {"GROUP_NAME", "V100"}, {"CUSTOM1", "V50"},
          {"CUSTOM2", "V50"}, {"CUSTOM3", "V150"}, {"DESCRIPTION", "V4000"}, {"NOTE", "V4000"},
          {"RECORD_ADDED", "TS"}, {"RECORD_LAST_EDIT", "TS"}, {"RECORD_LAST_COLNECT_DATA_EDIT", "TS"},
          {"RECORD_LAST_COLNECT_SEND", "TS"}, {"WEB_LINK1", "V150"}, {"WEB_LINK2", "V150"}, {"UNIQUE_NUMBER", "I"},
          {"UNIQUE_GUID", "G40"}, {"COLNECT_IMAGE_FRONT_EXISTS", "S"}, {"IMAGE_FRONT_ID", "V10"},
          {"IMAGE_FRONT_SMALL", "B"}, {"IMAGE_FRONT_LARGE", "B"}, {"COLNECT_IMAGE_BACK_EXISTS", "S"},
          {"IMAGE_BACK_ID", "V10"}, {"IMAGE_BACK_SMALL", "B"}, {"IMAGE_BACK_LARGE", "B"}},
         {{"IDX_BAN_COLLECTION01", "\"NAME\""}, {"IDX_BAN_COLLECTION02", "NAME_SORT"},
          {"IDX_BAN_COLLECTION03", "SERIES"}, {"IDX_BAN_COLLECTION04", "SERIES_SORT"},
          {"IDX_BAN_COLLECTION05", "COU_NAME"}, {"IDX_BAN_COLLECTION06", "ISSUED_YEAR"},
          {"IDX_BAN_COLLECTION07", "\"NAME\", ISSUED_YEAR"}, {"IDX_BAN_COLLECTION08", "NAME_SORT, ISSUED_YEAR"},
          {"IDX_BAN_COLLECTION09", "DENOMINATION_SORT"}, {"IDX_BAN_COLLECTION10", "CURRENCY"},
          {"IDX_BAN_COLLECTION11", "UNIQUE_NUMBER"}}},
        {{"BAN_COLLECTION_QUANTITES", "BAN_COLLECTION_QUANTITES_ID_GEN", "BI_BAN_COLLECTION_QUANTITES_ID", 0},
         {{"ID", "I!"}, {"COL_ID", "I!"}, {"CONDITION", "V50"}, {"CERTIFIED_BY", "V100"}, {"QUANTITY_HAVE", "I"},
          {"QUANTITY_WISH", "I"}, {"QUANTITY_TRADE", "I"}, {"QUANTITY_SELL", "I"}, {"VALUE_SELL", "F"},
          {"VALUE_PRICE", "F"}, {"VALUE_ESTIMATE_VALUE", "F"}, {"VALUE_CATALOG", "F"}, {"VALUE_CATALOG_2", "F"},
          {"LOCATION_ALBUM", "V100"}, {"LOCATION_ALBUM_PAGE", "I"}, {"LOCATION1", "V100"}},
         {{"IDX_BAN_COLLECTION_QUANTITES01", "COL_ID"}}},
        {{"BAN_COLLECTION_PURCHASES", "BAN_COLLECTION_PURCHASES_ID_GEN", "BI_BAN_COLLECTION_PURCHASES_ID", 0},
         {{"ID", "I!"}, {"COL_ID", "I!"}, {"PURCHASE_DATE", "D"}, {"PURCHASE_VALUE", "F"}, {"PURCHASE_QUANTITY", "I"},
          {"PURCHASE_SUM", "F"}, {"PEO_ID", "I"}, {"NOTE", "V4000"}},
         {{"IDX_BAN_COLLECTION_PURCHASES01", "COL_ID"}}},
        {{"BAN_COLLECTION_SALES", "BAN_COLLECTION_SALES_ID_GEN", "BI_BAN_COLLECTION_SALES_ID", 0},
         {{"ID", "I!"}, {"COL_ID", "I!"}, {"SALE_DATE", "D"}, {"SALE_VALUE", "F"}, {"SALE_QUANTITY", "I"},
          {"SALE_SUM", "F"}, {"PEO_ID", "I"}, {"NOTE", "V4000"}},
         {{"IDX_BAN_COLLECTION_SALES01", "COL_ID"}}},
        {{"BAN_COUNTRY", "BAN_COUNTRY_ID_GEN", "BI_BAN_COUNTRY_ID", 0},
         {{"ID", "I!"}, {"\"NAME\"", "V150"}, {"NAME_EN", "V150"}, {"UNIQUE_NUMBER", "I"}, {"SYS", "S"}},
         {{"IDX_BAN_COUNTRY1", "\"NAME\""}}},
        {{"BAN_COUNTRY_LANGUAGE", "BAN_COUNTRY_LANGUAGE_ID_GEN", "BI_BAN_COUNTRY_LANGUAGE_ID", 0},
         {{"ID", "I!"}, {"\"NAME\"", "V150"}, {"LANGUAGE", "V5"}, {"UNIQUE_NUMBER", "I"}},
         {{"IDX_BAN_COUNTRY_LANGUAGE1", "\"NAME\""}}},
        {{"BAN_KEYWORDS", "BAN_KEYWORDS_ID_GEN", "BI_BAN_KEYWORDS_ID", 0},
         {{"ID", "I!"}, {"\"NAME\"", "V150"}, {"NAME_EN", "V150"}, {"UNIQUE_NUMBER", "I"}, {"SYS", "S"}},
         {}},
        {{"BAN_KEYWORDS_LANGUAGE", "BAN_KEYWORDS_LANGUAGE_ID_GEN", "BI_BAN_KEYWORDS_LANGUAGE_ID", 0},
         {{"ID", "I!"}, {"\"NAME\"", "V150"}, {"LANGUAGE", "V5"}, {"UNIQUE_NUMBER", "I"}},
         {}},
        {{"BAN_COL_KEY_LINK", "BAN_COL_KEY_LINK_ID_GEN", "BI_BAN_COL_KEY_LINK_ID", 0},
         {{"ID", "I!"}, {"KEY_ID", "I"}, {"COL_ID", "I"}},
         {{"IDX_BAN_COL_KEY_LINK1", "COL_ID"}, {"IDX_BAN_COL_KEY_LINK2", "KEY_ID"}}},
        {{"BAN_IMAGE", "BAN_IMAGE_ID_GEN", "BI_BAN_IMAGE_ID", 0},
         {{"ID", "I!"}, {"\"NAME\"", "V150"}, {"COL_ID", "I"}, {"NOTES", "V500"}, {"PRIMAR", "S"}, {"IMAGE", "B"},
          {"POS", "I"}},
         {{"IDX_BAN_IMAGE1", "COL_ID"}}},
        {{"BAN_STATUS", "BAN_STATUS_ID_GEN", "BI_BAN_STATUS_ID", 0},
         {{"ID", "I!"}, {"\"NAME\"", "V150"}, {"GROUP_ID", "I"}, {"IS_GROUP", "S"}, {"POS", "I"}, {"SYS", "S=0"},
          {"SYS_INDEX", "S"}, {"CHECKED", "S"}},
         {}},
        {{"BAN_COL_STA_LINK", "BAN_COL_STA_LINK_ID_GEN", "BI_BAN_COL_STA_LINK_ID", 0},
         {{"ID", "I!"}, {"COL_ID", "I"}, {"STA_ID", "I"}},
         {{"IDX_BAN_COL_STA_LINK1", "COL_ID"}, {"IDX_BAN_COL_STA_LINK2", "STA_ID"}}},
        {{"BAN_QUANTITES", "BAN_QUANTITES_ID_GEN", "BI_BAN_QUANTITES_ID", 0},
         {{"ID", "I!"}, {"POS", "I!"}, {"CONDITION", "V50"}},
         {}},
        {{"BAN_PEOPLE", "BAN_PEOPLE_ID_GEN", "BI_BAN_PEOPLE_ID", 0},
         {{"ID", "I!"}, {"NAME", "V200"}, {"ADDRESS", "V4000"}, {"PHONE", "V50"}, {"EMAIL", "V500"}, {"NOTE", "V4000"}},
         {}},
        {{"BAN_CUSTOM_SETTINGS_EXPORT", "BAN_CUS_SETT_EXP_ID_GEN", "BI_BAN_CUS_SETT_EXP_ID", 0},
         {{"ID", "I!"}, {"\"NAME\"", "V150"}, {"EXPORT_TYPE", "S"}, {"PARAMETERS_CHECKED", "V20"},
          {"DESTINATION_FILE", "V4000"}, {"FIELDS_EXPORT", "V4000"}, {"FIELDS_SORT", "V4000"}},
         {}},
        {{"BAN_STATISTICS", "BAN_STATISTICS_ID_GEN", "BI_BAN_STATISTICS_ID", 1},
         {{"ID", "I!"}, {"REC_COUNT", "BI"}, {"COUNTRY_COUNT", "I"}},
         {}},
        {{"BAN_DEFAULT_VALUES", "BAN_DEFAULT_VALUES_ID_GEN", "BI_BAN_DEFAULT_VALUES_ID", 0},
         {{"ID", "I!"}, {"TABLE_NAME", "V50"}, {"FIELD_NAME", "V50"}, {"FIELD_VALUE", "V4000"}},
         {}},
        {{"COM_DATABASE", "COM_DATABASE_ID_GEN", "BI_COM_DATABASE_ID", 0},
         {{"ID", "I!"}, {"DATABASE_VERSION", "I"}, {"DATABASE_LAST_BACKUP", "D"}, {"COLNECT_LOOKUP_LANGUAGE", "V5"},
          {"COLNECT_DATA_LANGUAGE", "V5"}, {"COUNTRY_LANGUAGE", "V5"}, {"KEYWORDS_LANGUAGE", "V5"},
          {"LOOKUP_LAST_UPDATE", "D"}},
         {}},
        {{"BAN_UPDATE_RECORDS_LOG", "BAN_UPDATE_RECORDS_LOG_ID_GEN", "BI_BAN_UPDATE_RECORDS_LOG_ID", 0},
         {{"ID", "I!"}, {"UPDATE_DATE", "D"}, {"RECORDS_UPDATED_COUNT", "I"}, {"LOG", "B"}},
         {}},
    };
    return defs;
}

// The SQL type of a short type, with its default but without NOT NULL.
QString sqlType(const QString &shortType, bool *notNull = nullptr)
{
    // Worked on as a copy: the mark at the end is cut off first, so that the rest can be compared
    // as a whole code. "I!" becomes "I" with *notNull true and gives INTEGER; "S=0" becomes "S"
    // and gives SMALLINT DEFAULT 0.
    QString t = shortType;
    QString suffix;
    if (notNull)
        *notNull = false;
    // A short type carries one mark at most: after "!" is removed, "=0" is not looked for.
    if (t.endsWith(QLatin1Char('!'))) {
        t.chop(1);
        if (notNull)
            *notNull = true;
    } else if (t.endsWith(QLatin1String("=0"))) {
        t.chop(2);
        suffix = QStringLiteral(" DEFAULT 0");
    }
    // Only V and G are tested by their first letter, since a length follows: "V200" gives
    // VARCHAR(200) in UTF8 with a collation that ignores case, "G40" a plain VARCHAR(40). The
    // others must match whole, which keeps "B" apart from "BI". A new code needs a branch here, or
    // its type comes out empty.
    QString type;
    if (t.startsWith(QLatin1Char('V')))
        type = QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8 COLLATE UNICODE_CI").arg(t.mid(1));
    else if (t.startsWith(QLatin1Char('G')))
        type = QStringLiteral("VARCHAR(%1)").arg(t.mid(1));
    else if (t == QLatin1String("I"))
        type = QStringLiteral("INTEGER");
    else if (t == QLatin1String("S"))
        type = QStringLiteral("SMALLINT");
    else if (t == QLatin1String("BI"))
        type = QStringLiteral("BIGINT");
    else if (t == QLatin1String("F"))
        type = QStringLiteral("FLOAT");
    else if (t == QLatin1String("D"))
        type = QStringLiteral("DATE");
    else if (t == QLatin1String("TS"))
        type = QStringLiteral("TIMESTAMP");
    else if (t == QLatin1String("B"))
        type = QStringLiteral("BLOB SUB_TYPE 0 SEGMENT SIZE 1");
    return type + suffix;
}

// Takes the quotes off a name, "\"SIZE\"" giving SIZE. The quoted names in the list are all upper
// case, so with or without quotes they mean the same column to the engine.
QString plainName(const char *sqlName)
{
    QString n = QLatin1String(sqlName);
    n.remove(QLatin1Char('"'));
    return n;
}

// Finds a table without regard to case; null for a name that is not in the list. The result points
// into the static list and is not the caller's to delete.
const TableDef *findDefinition(const QString &table)
{
    for (const TableDef &d : definitions())
        if (table.compare(QLatin1String(d.table.name), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// The trigger draws an ID from the generator only when the INSERT gives none. An ID given in the
// INSERT is kept and does not move the generator.
QString idTrigger(const Table &t)
{
    return QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE BEFORE INSERT POSITION %3 AS BEGIN "
                          "IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(%4, 1); END")
        .arg(QLatin1String(t.idTrigger), QLatin1String(t.name))
        .arg(t.idTriggerPosition)
        .arg(QLatin1String(t.generator));
}

} // namespace

// The table descriptions alone, in creation order, copied out of the definitions once and kept.
const QVector<Table> &tables()
{
    static const QVector<Table> list = [] {
        QVector<Table> l;
        for (const auto &d : definitions())
            l.append(d.table);
        return l;
    }();
    return list;
}

// An unknown table gives an empty list here, whereas tableStatements() throws for it. Each column
// has both names: the bare one to compare and look up with, and the SQL one to put into
// statements.
QVector<ColumnDef> columns(const QString &table)
{
    QVector<ColumnDef> out;
    if (const TableDef *d = findDefinition(table)) {
        for (const Column &c : d->columns) {
            ColumnDef col;
            col.name = plainName(c.name);
            col.sqlName = QLatin1String(c.name);
            // sqlType() sets the flag in either case, so NOT NULL stays apart from the type text
            // and each statement builder decides whether to add it.
            col.type = sqlType(QLatin1String(c.type), &col.notNull);
            out << col;
        }
    }
    return out;
}

// The default is already part of column.type: SYS of BAN_STATUS gives "ALTER TABLE BAN_STATUS ADD
// SYS SMALLINT DEFAULT 0". Without withNotNull the constraint is left off even when the definition
// has it, for a table whose present rows have no value for the new column yet.
QString addColumnStatement(const QString &table, const ColumnDef &column, bool withNotNull)
{
    QString sql = QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column.sqlName, column.type);
    if (withNotNull && column.notNull)
        sql += QStringLiteral(" NOT NULL");
    return sql;
}

// In an order that can be run from top to bottom: the table comes before its key and indexes, and
// the generator before the triggers, because the ID trigger names it.
QStringList TableStatements::all() const
{
    QStringList out;
    out << create.statement << primaryKey.statement;
    for (const SchemaObject &o : indexes)
        out << o.statement;
    out << generator.statement;
    for (const SchemaObject &o : triggers)
        out << o.statement;
    return out;
}

// The variant is looked up by bare column names (NAME, not "\"NAME\""). It can drop columns or
// replace their types, but NOT NULL still comes from the definition, and key, indexes and triggers
// are listed as defined. A caller that omits an indexed column therefore has to leave out that
// index itself. Throws std::invalid_argument for an unknown table.
TableStatements tableStatements(const QString &table, const TableVariant &variant)
{
    const TableDef *d = findDefinition(table);
    if (!d)
        throw std::invalid_argument((QStringLiteral("Unknown table ") + table).toStdString());
    // The name as defined, not as passed: the search ignores case, but the comparison with
    // BAN_STATISTICS below does not.
    const QString name = QLatin1String(d->table.name);
    TableStatements out;
    QStringList cols;
    for (const ColumnDef &c : columns(name)) {
        if (variant.omitColumns.contains(c.name))
            continue;
        // A replacement type stands in for the whole type text, so a default has to be part of it
        // if the column is to keep one.
        cols << QStringLiteral("%1 %2%3").arg(c.sqlName, variant.typeOf.value(c.name, c.type),
                                              c.notNull ? QStringLiteral(" NOT NULL") : QString());
    }
    out.create = {name, QStringLiteral("CREATE TABLE %1 (%2)").arg(name, cols.join(QStringLiteral(", ")))};
    out.primaryKey = {name, QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (ID)").arg(name)};
    for (const auto &idx : d->indexes)
        out.indexes.append({QLatin1String(idx.first), QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                                          .arg(QLatin1String(idx.first), name, QLatin1String(idx.second))});
    out.generator = {QLatin1String(d->table.generator),
                     QStringLiteral("CREATE GENERATOR %1").arg(QLatin1String(d->table.generator))};
    out.triggers.append({QLatin1String(d->table.idTrigger), idTrigger(d->table)});
    // These two triggers fire on BAN_COLLECTION but belong to BAN_STATISTICS, since their bodies
    // update it and both tables must exist first. Position 1 puts the insert trigger after the ID
    // trigger at position 0. They count in the row with ID 1; without that row the UPDATE changes
    // nothing and raises no error.
    if (name == QLatin1String("BAN_STATISTICS")) {
        out.triggers.append({QStringLiteral("BAN_COLLECTION_INS"),
                             QStringLiteral("CREATE TRIGGER BAN_COLLECTION_INS FOR BAN_COLLECTION ACTIVE BEFORE INSERT POSITION 1 AS "
                                            "BEGIN UPDATE BAN_STATISTICS SET REC_COUNT = REC_COUNT + 1 WHERE ID = 1; END")});
        out.triggers.append({QStringLiteral("BAN_COLLECTION_DEL"),
                             QStringLiteral("CREATE TRIGGER BAN_COLLECTION_DEL FOR BAN_COLLECTION ACTIVE BEFORE DELETE POSITION 1 AS "
                                            "BEGIN UPDATE BAN_STATISTICS SET REC_COUNT = REC_COUNT - 1 WHERE ID = 1; END")});
    }
    return out;
}

// The statements of all tables, one table complete before the next begins.
QStringList tableStatements()
{
    QStringList out;
    for (const TableDef &d : definitions())
        out << tableStatements(QLatin1String(d.table.name)).all();
    return out;
}

// For empty tables with fresh generators only: the GROUP_ID values below are fixed numbers that
// count on the IDs the triggers will hand out.
QStringList startRowStatements(const StatusNames &names)
{
    QStringList out;
    out << QStringLiteral("INSERT INTO COM_DATABASE (DATABASE_VERSION, COLNECT_LOOKUP_LANGUAGE, COLNECT_DATA_LANGUAGE, "
                          "COUNTRY_LANGUAGE, KEYWORDS_LANGUAGE) VALUES(%1, 'en', 'en', 'en', 'en')")
               .arg(CurrentVersion);
    // The ID is given because the counting triggers update the row with ID 1. The count starts at
    // 0, as no item exists yet.
    out << QStringLiteral("INSERT INTO BAN_STATISTICS (ID, REC_COUNT, COUNTRY_COUNT) VALUES(1, 0, 0)");
    const QString head = QStringLiteral("INSERT INTO BAN_STATUS (\"NAME\", GROUP_ID, IS_GROUP, POS, SYS, SYS_INDEX) VALUES(");
    // No ID is given, so the order of the BAN_STATUS rows decides it. This group row gets 1, the
    // GROUP_ID of the next four, which get 2 to 5. 'Custom Tags' then gets 6, which 'For replace'
    // names as its group. A row inserted in between would shift these numbers.
    out << head + vx::sqlQuoted(names.group) + QStringLiteral(", NULL, 1, 1, 1, 0)");
    out << head + vx::sqlQuoted(names.have) + QStringLiteral(", 1, 0, 1, 1, 1)");
    out << head + vx::sqlQuoted(names.wish) + QStringLiteral(", 1, 0, 2, 1, 2)");
    out << head + vx::sqlQuoted(names.trade) + QStringLiteral(", 1, 0, 3, 1, 3)");
    out << head + vx::sqlQuoted(names.sell) + QStringLiteral(", 1, 0, 4, 1, 4)");
    out << QStringLiteral("INSERT INTO BAN_STATUS (\"NAME\", GROUP_ID, IS_GROUP, POS, SYS) VALUES('Custom Tags', NULL, 1, 2, 0)");
    out << QStringLiteral("INSERT INTO BAN_STATUS (\"NAME\", GROUP_ID, IS_GROUP, POS, SYS) VALUES('For replace', 6, 0, 1, 0)");
    out << QStringLiteral("INSERT INTO BAN_QUANTITES (POS, CONDITION) VALUES(1, '')");
    out << QStringLiteral("INSERT INTO BAN_QUANTITES (POS, CONDITION) VALUES(2, 'Uncirculated (UNC)')");
    out << QStringLiteral("INSERT INTO BAN_QUANTITES (POS, CONDITION) VALUES(3, 'Extremely Fine (EF/XF)')");
    out << QStringLiteral("INSERT INTO BAN_QUANTITES (POS, CONDITION) VALUES(4, 'Fine (F)')");
    return out;
}

// Each key refers to the primary key of another table, so the tables and their keys must exist
// first. No ON DELETE action is set: the engine refuses to delete a country, item or status while
// a row still refers to it through one of these keys. A null COU_ID passes.
QStringList foreignKeyStatements()
{
    return {
        QStringLiteral("ALTER TABLE BAN_COLLECTION ADD CONSTRAINT FK_BAN_COLLECTION1 FOREIGN KEY (COU_ID) REFERENCES BAN_COUNTRY (ID)"),
        QStringLiteral("ALTER TABLE BAN_COL_STA_LINK ADD CONSTRAINT FK_BAN_COL_STA_LINK1 FOREIGN KEY (COL_ID) REFERENCES BAN_COLLECTION (ID)"),
        QStringLiteral("ALTER TABLE BAN_COL_STA_LINK ADD CONSTRAINT FK_BAN_COL_STA_LINK2 FOREIGN KEY (STA_ID) REFERENCES BAN_STATUS (ID)"),
    };
}

// Picks from the full list by the beginning of the statement, which is why each row statement has
// to start exactly with "INSERT INTO", the table name in upper case and a blank. A table without
// start rows gives an empty list.
QStringList startRowStatements(const QString &table, const StatusNames &names)
{
    const QString head = QStringLiteral("INSERT INTO %1 ").arg(table.toUpper());
    QStringList out;
    for (const QString &sql : startRowStatements(names))
        if (sql.startsWith(head))
            out << sql;
    return out;
}

QStringList foreignKeyStatements(const QString &table)
{
    // The blank after the name ends it, so that BAN_COUNTRY would not also take statements for
    // BAN_COUNTRY_LANGUAGE. Only keys held by the table are found, not those pointing to it:
    // BAN_COL_STA_LINK gives two, BAN_STATUS none.
    const QString head = QStringLiteral("ALTER TABLE %1 ").arg(table.toUpper());
    QStringList out;
    for (const QString &sql : foreignKeyStatements())
        if (sql.startsWith(head))
            out << sql;
    return out;
}

// The whole creation as one list without commits in it; whoever runs it has to commit after the
// table statements, before the first INSERT.
QStringList creationScript(const StatusNames &names)
{
    return tableStatements() + startRowStatements(names) + foreignKeyStatements();
}

namespace {

// Runs the statements in one transaction; the first one the engine refuses raises FbError naming it
// and nothing of the transaction stays.
void runInOneTransaction(vx::FbConnection &connection, const QStringList &statements)
{
    vx::FbTransaction tr(connection);
    for (const QString &sql : statements) {
        try {
            vx::FbStatement::exec(tr, sql);
        } catch (const vx::FbError &e) {
            // Both places are filled by one arg() call, so a "%2" inside the SQL, say in a status
            // name, stays plain text. The engine's codes are passed on with the longer message.
            throw vx::FbError(QStringLiteral("%1\n  %2").arg(sql, e.message()), e.sqlCode(), e.gdsCode());
        }
    }
    tr.commit();
}

} // namespace

void createDatabaseFile(const QString &path, const StatusNames &names)
{
    vx::FbConnection connection(path);
    // Outside the try block: when the file cannot be created, the error goes straight to the
    // caller and nothing at path is dropped or removed.
    connection.create();
    try {
        // The tables with their keys, indexes, generators and triggers in one transaction; the
        // start rows and foreign keys in a second, since rows cannot go into a table whose creation
        // is not yet committed. Two commits instead of one per statement.
        runInOneTransaction(connection, tableStatements());
        runInOneTransaction(connection, startRowStatements(names) + foreignKeyStatements());
    } catch (const vx::FbError &e) {
        const QString message = QStringLiteral("The new database %1 could not be completed:\n%2").arg(path, e.message());
        // A half-made database must not stay behind. Dropping it deletes the file through the
        // engine; if that fails, the connection is closed first, since an open file may not be
        // removable, and the file is then deleted directly. A failed drop does not replace the
        // first error, which is the one reported.
        try {
            connection.drop();
        } catch (const vx::FbError &) {
            connection.close();
            QFile::remove(path);
        }
        throw vx::FbError(message);
    }
}

} // namespace DatabaseSchema
