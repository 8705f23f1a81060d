/*
 * Runs one engine transaction at a time for a connection and keeps the connection informed of it.
 * start() builds the parameter block, opens the transaction and reports it with
 * transactionStarted(); commit(), rollback() and the destructor lead through ended(), which clears
 * the handle and reports the end. A handle other than 0 is what counts as running, so the calls
 * that end or keep a transaction do nothing without one, and start() does nothing with one. After
 * an end the same object can be started again. The connection is held by reference and must
 * outlive the object.
 */
#include "FbTransaction.h"
#include "FbConnection.h"
#include "FbStatus.h"

#include <QByteArray>

namespace vx {

// When start() throws here the constructor fails and the destructor does not run. Nothing is left
// to undo in the case of a refused start, since the handle is 0 and the connection has not been
// told yet.
FbTransaction::FbTransaction(FbConnection &connection, Mode mode, bool startNow, int lockTimeoutSeconds)
    : m_connection(connection), m_mode(mode), m_lockTimeout(lockTimeoutSeconds)
{
    if (startNow)
        start();
}

FbTransaction::~FbTransaction()
{
    // The outcome of the rollback is not checked, because an exception leaving a destructor would
    // end the program. ended() runs either way, so the connection does not keep a pointer to an
    // object that is gone.
    if (isActive()) {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &m_handle);
        ended();
    }
}

// The handle is cleared before the connection is called, so isActive() is already false inside
// transactionEnded(). m_tracked makes sure that an end is reported just for a transaction whose
// start was reported.
void FbTransaction::ended()
{
    m_handle = 0;
    if (m_tracked)
        m_connection.transactionEnded(this);
    m_tracked = false;
}

// Throws when the engine refuses the start; the object is then inactive and start() may be called
// again.
void FbTransaction::start()
{
    if (isActive())
        return;
    // Has to come before m_connection.handle() is used below.
    m_connection.ensureOpen();
    QByteArray tpb;
    // The block is a string of bytes: the version first, then the options, where an option with a
    // value is followed by its length and the value's bytes.
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(m_mode == Mode::ReadWrite ? isc_tpb_write : isc_tpb_read));
    // Concurrency gives one unchanging view of the data for the whole transaction. The other two
    // modes see what others commit in the meantime. The snapshot mode also got isc_tpb_read above,
    // as it is not ReadWrite.
    if (m_mode == Mode::ReadOnlySnapshot) {
        tpb.append(char(isc_tpb_concurrency));
    } else {
        tpb.append(char(isc_tpb_read_committed));
        // With record versions a reader gets the last committed version of a row that another
        // transaction is changing, instead of being held up by it.
        tpb.append(char(isc_tpb_rec_version));
    }
    // On a lock conflict the transaction waits rather than failing at once. The timeout below
    // limits that wait; with a timeout of 0 or less no limit is written into the block.
    tpb.append(char(isc_tpb_wait));
    if (m_lockTimeout > 0) {
        tpb.append(char(isc_tpb_lock_timeout));
        // Length of the value that follows, in bytes. It must match the four bytes appended next,
        // or the engine would read the rest of the block wrongly.
        tpb.append(char(4));
        const quint32 t = quint32(m_lockTimeout);
        // Lowest byte first, whatever the byte order of the machine: 10 seconds become 0a 00 00
        // 00, and 300 (0x12c) become 2c 01 00 00.
        tpb.append(char(t & 0xff)).append(char((t >> 8) & 0xff)).append(char((t >> 16) & 0xff)).append(char((t >> 24) & 0xff));
    }
    ISC_STATUS_ARRAY status;
    // The 1 is the number of databases the transaction spans; one set of database handle, block
    // length and block follows for it.
    isc_start_transaction(status, &m_handle, 1, m_connection.handle(), (unsigned short)tpb.size(), tpb.constData());
    if (fbdetail::failed(status)) {
        // Cleared before check() throws, so that isActive() is false for whoever catches the
        // error.
        m_handle = 0;
        fbdetail::check(status, QStringLiteral("Cannot start a transaction"));
    }
    // Reported after the engine has accepted the start, so a failed start never reaches the
    // connection and needs no matching transactionEnded().
    m_connection.transactionStarted(this);
    m_tracked = true;
}

// Does nothing when no transaction runs. On success the handle is gone and the object may be
// started anew.
void FbTransaction::commit()
{
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &m_handle);
    // Throws before ended() is reached: after a failed commit the transaction still counts as
    // running, and the caller can roll it back or leave that to the destructor.
    fbdetail::check(status);
    ended();
}

// Makes the changes permanent but keeps the handle and the transaction's context, so work can go
// on without start(). For that reason ended() is not called and the connection goes on counting
// the transaction; a later rollback() undoes just what came after this point.
void FbTransaction::commitRetaining()
{
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status;
    isc_commit_retaining(status, &m_handle);
    fbdetail::check(status);
}

void FbTransaction::rollback()
{
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &m_handle);
    // The other way round than in commit(): the transaction is given up first and the error raised
    // afterwards. Even when the rollback fails, the object is inactive and the destructor does not
    // try again.
    ended();
    fbdetail::check(status);
}

} // namespace vx
