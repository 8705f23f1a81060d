#pragma once
#include <QString>
#include <QHash>
#include <QStringList>
#include <QVector>

namespace vx {
class FbConnection;
}

// The collection database's schema: tables, keys, indexes, generators, triggers and the rows a
// new file starts with. Everything that creates or repairs a file takes its statements from here.
namespace DatabaseSchema {

constexpr int CurrentVersion = 105;

// Names of the system status group and the four system statuses, in the language that is active
// when the file is made.
struct StatusNames {
    QString group = QStringLiteral("Status");
    QString have = QStringLiteral("Have");
    QString wish = QStringLiteral("Wish");
    QString trade = QStringLiteral("Trade");
    QString sell = QStringLiteral("Sell");
};

struct Table {
    const char *name;
    const char *generator;
    const char *idTrigger;
    int idTriggerPosition;
};

// The tables in their creation order.
const QVector<Table> &tables();

// One column of a table as the current schema declares it.
struct ColumnDef {
    QString name;    // plain upper-case name, as the system tables list it
    QString sqlName; // as written in statements ("NAME" and "SIZE" quoted)
    QString type;    // SQL type with character set, collation and default, without NOT NULL
    bool notNull = false;
};

// The columns of a table of the current schema, in order; empty for an unknown table.
QVector<ColumnDef> columns(const QString &table);
// "ALTER TABLE <table> ADD <column> <type>", with NOT NULL when asked for and the column has it.
QString addColumnStatement(const QString &table, const ColumnDef &column, bool withNotNull = true);

// A statement together with the name of the schema object it makes, so that repairs can skip what
// a file already has.
struct SchemaObject {
    QString name;
    QString statement;
};

// Everything that makes one table: the table, its primary key, indexes, generator and triggers (for
// BAN_STATISTICS also the two triggers on BAN_COLLECTION that keep REC_COUNT).
struct TableStatements {
    SchemaObject create;     // name: the table
    SchemaObject primaryKey; // name: the table
    QVector<SchemaObject> indexes;
    SchemaObject generator;
    QVector<SchemaObject> triggers;
    QStringList all() const;
};

// Column changes for a table made the way an older edition made it.
struct TableVariant {
    QStringList omitColumns;          // plain names left out
    QHash<QString, QString> typeOf;   // plain name -> SQL type used instead
};

// The statements of one table of the current schema (or of a variant of it). Raises
// std::invalid_argument for an unknown table.
TableStatements tableStatements(const QString &table, const TableVariant &variant = TableVariant());

// Statements that create every table with its key, indexes, generator and ID trigger, and the two
// triggers that keep BAN_STATISTICS.REC_COUNT.
QStringList tableStatements();
// The rows a new file starts with.
QStringList startRowStatements(const StatusNames &names);
// The three foreign keys, added after the start rows.
QStringList foreignKeyStatements();
// The start rows of one table (empty when it has none).
QStringList startRowStatements(const QString &table, const StatusNames &names = StatusNames());
// The foreign keys declared on one table.
QStringList foreignKeyStatements(const QString &table);
// All of the above in order: the creation script.
QStringList creationScript(const StatusNames &names);

// Creates a new database file at path with the whole schema and its start rows. Raises FbError
// when the file cannot be made or any statement fails; a failed creation leaves no file behind.
void createDatabaseFile(const QString &path, const StatusNames &names = StatusNames());

} // namespace DatabaseSchema
