#pragma once
#include <QString>
#include <ibase.h>

namespace vx {

// One attachment to a database file through the embedded engine. The file is attached on first
// use (ensureOpen); the connection always speaks UTF8 and attaches as SYSDBA, whose password the
// embedded engine does not check.
class FbConnection {
public:
    explicit FbConnection(const QString &databasePath = QString());
    ~FbConnection();
    FbConnection(const FbConnection &) = delete;
    FbConnection &operator=(const FbConnection &) = delete;

    void setDatabase(const QString &path); // closes an open attachment first
    QString database() const { return m_path; }

    void open();
    void ensureOpen() { if (!isOpen()) open(); }
    void close();
    bool isOpen() const { return m_handle != 0; }

    // Creates the file at database() and stays attached to it. Fails when the file exists; a
    // creation that fails leaves no file behind.
    void create(int pageSize = 16384);
    // Drops the attached (or named) database file.
    void drop();

    // Runs one statement in a transaction of its own and commits it.
    void executeImmediate(const QString &sql);

    isc_db_handle *handle() { return &m_handle; }

private:
    QString m_path;
    isc_db_handle m_handle = 0;
};

// Quotes a text as an SQL string literal: 'O''Brien'.
QString sqlQuoted(const QString &text);

} // namespace vx
