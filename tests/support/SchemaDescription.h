#pragma once
#include <QString>
#include <QStringList>

namespace vx {
class FbConnection;
class FbTransaction;
} // namespace vx

namespace vxtest {

// The rows of a query, each as its values joined by blanks.
QStringList rows(vx::FbTransaction &tr, const QString &sql);

// The schema as the engine's system tables describe it, one line per column (with type, character
// set, collation, NOT NULL and default), index, primary and foreign key, generator and trigger.
QStringList describeSchema(vx::FbConnection &db);

} // namespace vxtest
