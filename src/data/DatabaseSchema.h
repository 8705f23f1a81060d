#pragma once
#include <QString>
#include <QStringList>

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

// Statements that create every table with its key, indexes, generator and ID trigger, and the two
// triggers that keep BAN_STATISTICS.REC_COUNT.
QStringList tableStatements();
// The rows a new file starts with.
QStringList startRowStatements(const StatusNames &names);
// The three foreign keys, added after the start rows.
QStringList foreignKeyStatements();
// All of the above in order: the creation script.
QStringList creationScript(const StatusNames &names);

// Creates a new database file at path with the whole schema and its start rows. Raises FbError
// when the file cannot be made or any statement fails; a failed creation leaves no file behind.
void createDatabaseFile(const QString &path, const StatusNames &names = StatusNames());

} // namespace DatabaseSchema
