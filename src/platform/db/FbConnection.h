#pragma once
#include <QMutex>
#include <QSet>
#include <QString>
#include <ibase.h>

namespace vx {

class FbTransaction;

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
    // Detaches. Transactions still running on the attachment are rolled back first; when the engine
    // still refuses, the attachment stays open and FbError says why.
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

    // Asks the engine to end the statement running on this attachment now (from another thread
    // than the one waiting for it); that statement then fails with the engine's "cancelled" error.
    // A cancel that reaches the engine as that statement ends can stay pending and fail the next
    // statement instead: once the cancelled statement's thread is done, clearCancel() drops it.
    void cancelOperation();
    void clearCancel();

    // True when any connection of this process is attached to the file at path (compared by the
    // file's canonical path, so other spellings and links of the same file count).
    static bool isAttached(const QString &path);
    // The file at database() is no longer the one attached (same path, same device and inode):
    // it was deleted, moved away or replaced since. False when not attached.
    bool fileReplaced() const;
    // Raises FbError saying so when fileReplaced(): whatever is written now goes into a file that
    // is no longer there and is lost when the engine lets go of it.
    void checkSameFile() const;
    // What the user is told about such a file.
    static QString fileReplacedText(const QString &path);

    // True when an engine of any process, this one included, has the file at path open (the
    // engine holds a lock on every file it has open). False for a file that is not there.
    static bool isInUse(const QString &path);

private:
    friend class FbTransaction;
    friend class FbReadCursor;
    // The attachment parameters for the file at path.
    static QByteArray attachParameters(const QString &path);
    // Raises the error of an attachment to path that failed with status.
    [[noreturn]] static void attachFailed(const ISC_STATUS *status, const QString &path);
    // Counts an attachment to the file at path process-wide; gives the key to uncount it with.
    static QString countAttachment(const QString &path);
    static void uncountAttachment(const QString &key);
    // The key under which attachments to the file at path are counted.
    static QString attachmentKey(const QString &path);
    // The device and inode of the file at path; false when it is not there.
    static bool fileIdentity(const QString &path, quint64 &device, quint64 &inode);
    void transactionStarted(FbTransaction *tr);
    void transactionEnded(FbTransaction *tr);
    void rollbackTransactions();
    void attached();
    void detached();

    QString m_path;
    isc_db_handle m_handle = 0;
    QString m_attachedAs; // the key under which this attachment is counted process-wide
    // Identity of the file attached: its device and inode, 0 when unknown.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QMutex m_transactionsMutex; // transactions may run on other threads
    QSet<FbTransaction *> m_transactions; // running on this attachment
};

// Quotes a text as an SQL string literal: 'O''Brien'.
QString sqlQuoted(const QString &text);

// The value of a single-precision column in a statement as the decimal it stands for, in double
// precision, and 0 for null: two decimals where those read back to the stored number, else four
// where those do, else the stored number itself (vx::singleAsDecimal of FbValue.h takes the
// shortest decimal that reads back there, which lies within half a step of it). 1957.31, not
// 1957.31005859375. The program reads such a column the same way, so products and sums the engine
// computes from it are those of the values the rows show (4 x 1957.31 = 7829.24). The column is
// named several times: pass a column, not an expression that costs.
QString sqlSingleValue(const QString &column);

} // namespace vx
