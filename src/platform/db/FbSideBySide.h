#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

class FbConnection;
class FbReadCursor;

// Runs each statement on an attachment of its own to the database file, all side by side in
// read-only transactions, and hands each statement's rows to read on the statement's own thread
// (read touches only what belongs to its index). Once every statement has ended, the first
// failure is raised again.
void runSideBySide(const QString &database, const QStringList &statements,
                   const std::function<void(int, FbReadCursor &)> &read);
// The same on owner's file, as part of work on owner: owner's cancelOperation() ends every
// statement still running (which then fails with the engine's "cancelled" error).
void runSideBySide(FbConnection &owner, const QStringList &statements, const std::function<void(int, FbReadCursor &)> &read);

} // namespace vx
