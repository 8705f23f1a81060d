#pragma once
// Reading statements kept prepared on an attachment after a read, for the same text read again
// (a page of the browser opened anew) without preparing it again.
#include <QString>
#include <memory>

namespace vx {

class FbConnection;
class FbStatement;

// The statement kept for sql on the connection, taken out of the keeping; none when there is none.
std::unique_ptr<FbStatement> takeKeptStatement(FbConnection &connection, const QString &sql);
// Keeps a prepared statement of the connection (its cursor closed), in place of one of the same
// text; the oldest beyond a few is let go.
void keepStatement(FbConnection &connection, std::unique_ptr<FbStatement> statement);
// Lets go of the connection's kept statements: before it detaches, and before a change of the
// schema through it (a kept statement holds the tables it reads against a change).
void dropKeptStatements(FbConnection &connection);

} // namespace vx
