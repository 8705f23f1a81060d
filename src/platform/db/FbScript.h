#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace vx {

class FbConnection;

// Runs an SQL script on the client side: the engine takes one statement at a time and knows no
// SET TERM. Statements end at the current terminator outside quotes and comments; "SET TERM x y"
// changes it. Each statement runs in its own transaction and is committed at once; a statement the
// engine rejects is recorded with its message and the script goes on with the next one.
class FbScript {
public:
    struct Error {
        QString statement;
        QString message;
    };

    explicit FbScript(FbConnection &connection) : m_connection(connection) {}

    // Splits a script into its statements (terminators and SET TERM lines removed).
    static QStringList split(const QString &script);

    // Runs every statement; returns true when none failed.
    bool run(const QString &script);
    bool run(const QStringList &statements);

    const QVector<Error> &errors() const { return m_errors; }
    int executedCount() const { return m_executed; }

private:
    FbConnection &m_connection;
    QVector<Error> m_errors;
    int m_executed = 0;
};

} // namespace vx
