#pragma once
#include <ibase.h>

namespace vx {

class FbConnection;

// A READ COMMITTED (record version) transaction with a lock wait timeout, or a read-only snapshot
// that sees the database as it was when it started (for several statements that must agree). It
// starts when made (unless told otherwise) and rolls back in its destructor unless it was committed.
class FbTransaction {
public:
    enum class Mode { ReadWrite, ReadOnly, ReadOnlySnapshot };
    static constexpr int DefaultLockTimeout = 10; // seconds

    explicit FbTransaction(FbConnection &connection, Mode mode = Mode::ReadWrite, bool startNow = true,
                           int lockTimeoutSeconds = DefaultLockTimeout);
    ~FbTransaction();
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    bool isActive() const { return m_handle != 0; }

    FbConnection &connection() { return m_connection; }
    isc_tr_handle *handle() { return &m_handle; }

private:
    friend class FbConnection;
    void ended(); // the handle is gone: the connection stops counting this transaction

    FbConnection &m_connection;
    bool m_tracked = false; // the connection knows this transaction as running
    Mode m_mode;
    int m_lockTimeout;
    isc_tr_handle m_handle = 0;
};

} // namespace vx
