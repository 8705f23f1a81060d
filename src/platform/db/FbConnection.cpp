#include "FbConnection.h"
#include "FbEnvironment.h"
#include "FbReadCursor.h"
#include "FbKeptStatements.h"
#include "FbValue.h"
#include "FbStatus.h"
#include "FbTransaction.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

void addDpbString(QByteArray &dpb, char tag, const QByteArray &value)
{
    dpb.append(tag);
    dpb.append(char(value.size()));
    dpb.append(value);
}

} // namespace

QByteArray FbConnection::attachParameters(const QString &path)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    addDpbString(dpb, isc_dpb_user_name, QByteArrayLiteral("SYSDBA"));
    addDpbString(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    addDpbString(dpb, isc_dpb_config, FbEnvironment::attachmentConfig(path));
    return dpb;
}

namespace {

// The files attached in this process, each with the number of its attachments; and of those, the
// attachments of connections (the others are reading cursors').
QMutex g_attachedMutex;
QHash<QString, int> g_attached;
QHash<QString, int> g_connected;

} // namespace

QString FbConnection::attachmentKey(const QString &path)
{
    const QFileInfo info(path);
    QString key = info.canonicalFilePath();
    if (key.isEmpty())
        key = QDir::cleanPath(info.absoluteFilePath());
#ifdef Q_OS_WIN
    key = key.toLower();
#endif
    return key;
}

QString sqlQuoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString sqlSingleValue(const QString &column)
{
    // singleAsDecimal as one CASE: whole numbers as they are (no integer of cents could hold the
    // largest), else the cents where they read back, else four decimals where they do, else the
    // stored number itself. ROUND of a double rounds a half away from zero.
    const QString x = QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(column);
    const QString cents = QStringLiteral("ROUND(%1, 2)").arg(x);
    const QString places = QStringLiteral("ROUND(%1, 4)").arg(x);
    return QStringLiteral("COALESCE(CASE WHEN ABS(%1) >= %2 THEN %3 WHEN CAST(%4 AS FLOAT) = %1 THEN %4 "
                          "WHEN CAST(%5 AS FLOAT) = %1 THEN %5 ELSE %3 END, 0)")
        .arg(column, QString::number(double(fbdetail::kWholeSingles), 'f', 0), x, cents, places);
}

FbConnection::FbConnection(const QString &databasePath) : m_path(databasePath) {}

FbConnection::~FbConnection()
{
    try {
        close();
    } catch (...) {
    }
    dropKeptStatements(*this);
    // Transactions that outlive a connection that could not detach must not call back into it.
    const QMutexLocker lock(&m_transactionsMutex);
    for (FbTransaction *tr : std::as_const(m_transactions))
        tr->m_tracked = false;
}

void FbConnection::transactionStarted(FbTransaction *tr)
{
    const QMutexLocker lock(&m_transactionsMutex);
    m_transactions.insert(tr);
}

void FbConnection::transactionEnded(FbTransaction *tr)
{
    const QMutexLocker lock(&m_transactionsMutex);
    m_transactions.remove(tr);
}

bool FbConnection::isAttached(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    // idle cursors' attachments are let go first: who asks is about to replace or remove the file
    FbReadCursor::releaseIdleAttachments(path.trimmed());
    const QString key = attachmentKey(path.trimmed());
    const QMutexLocker lock(&g_attachedMutex);
    return g_attached.value(key) > 0;
}

bool FbConnection::isInUse(const QString &path)
{
    FbReadCursor::releaseIdleAttachments(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A lock of our own on a new descriptor meets the engine's, also within this process.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also drops the lock just taken
    return held || isAttached(path);
}

bool FbConnection::fileIdentity(const QString &path, quint64 &device, quint64 &inode)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = quint64(st.st_dev);
    inode = quint64(st.st_ino);
    return true;
}

bool FbConnection::fileReplaced() const
{
    if (!isOpen() || m_inode == 0)
        return false;
    quint64 device = 0;
    quint64 inode = 0;
    return !fileIdentity(m_path, device, inode) || device != m_device || inode != m_inode;
}

QString FbConnection::fileReplacedText(const QString &path)
{
    return RS(SiLang::rsDatabaseFileReplaced)
        .arg(QDir::toNativeSeparators(path));
}

void FbConnection::checkSameFile() const
{
    if (fileReplaced())
        throw FbError(fileReplacedText(m_path));
}

QString FbConnection::countAttachment(const QString &path)
{
    const QString key = attachmentKey(path);
    const QMutexLocker lock(&g_attachedMutex);
    ++g_attached[key];
    return key;
}

void FbConnection::uncountAttachment(const QString &key)
{
    if (key.isEmpty())
        return;
    const QMutexLocker lock(&g_attachedMutex);
    auto it = g_attached.find(key);
    if (it != g_attached.end() && --*it <= 0)
        g_attached.erase(it);
}

void FbConnection::attached()
{
    m_attachedAs = countAttachment(m_path);
    {
        const QMutexLocker lock(&g_attachedMutex);
        ++g_connected[m_attachedAs];
    }
    if (!fileIdentity(m_path, m_device, m_inode))
        m_device = m_inode = 0;
}

void FbConnection::detached()
{
    m_handle = 0;
    m_device = m_inode = 0;
    bool last = false;
    {
        const QMutexLocker lock(&g_attachedMutex);
        auto it = g_connected.find(m_attachedAs);
        if (it != g_connected.end() && --*it <= 0) {
            g_connected.erase(it);
            last = true;
        }
    }
    uncountAttachment(m_attachedAs);
    // the cursors' idle attachments do not outlive the program's last connection to the file
    if (last)
        FbReadCursor::releaseIdleAttachments(m_attachedAs);
    m_attachedAs.clear();
}

void FbConnection::rollbackTransactions()
{
    QSet<FbTransaction *> running;
    {
        const QMutexLocker lock(&m_transactionsMutex);
        running = m_transactions;
    }
    for (FbTransaction *tr : running) {
        try {
            tr->rollback();
        } catch (...) {
            // the handle is given up either way; the detach below tells whether the engine agrees
        }
    }
}

void FbConnection::setDatabase(const QString &path)
{
    if (path == m_path)
        return;
    close();
    m_path = path;
}

void FbConnection::open()
{
    if (isOpen())
        return;
    FbEnvironment::ensureReady();
    if (m_path.isEmpty())
        throw FbError(QStringLiteral("No database file is named."));
    if (!QFileInfo::exists(m_path))
        throw FbError(QStringLiteral("The database file %1 does not exist.").arg(m_path));
    const QByteArray path = m_path.toUtf8();
    const QByteArray dpb = attachParameters(m_path);
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, short(path.size()), path.constData(), &m_handle, short(dpb.size()), dpb.constData());
    if (fbdetail::failed(status)) {
        m_handle = 0;
        attachFailed(status, m_path);
    }
    attached();
}

void FbConnection::attachFailed(const ISC_STATUS *status, const QString &path)
{
    // Another process holds the file: the engine's first word is an I/O error, which would
    // send the user looking for a damaged disk.
    if (fbdetail::names(status, isc_already_opened))
        throw FbError(QStringLiteral("The database %1 is open in another program.").arg(path), isc_sqlcode(status), isc_already_opened);
    fbdetail::check(status, QStringLiteral("Cannot open the database %1").arg(path));
    throw FbError(QStringLiteral("Cannot open the database %1").arg(path));
}

void FbConnection::close()
{
    if (!isOpen())
        return;
    dropKeptStatements(*this);
    // The engine refuses to detach while transactions run; they end here, rolled back.
    rollbackTransactions();
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &m_handle);
    if (fbdetail::failed(status)) {
        // Still attached: keep the handle, so that the attachment is neither lost nor leaked.
        fbdetail::check(status, QStringLiteral("Cannot close the database %1").arg(m_path));
    }
    detached();
}

void FbConnection::cancelOperation()
{
    FbReadCursor::cancelSideReads(*this);
    if (!isOpen())
        return;
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &m_handle, fb_cancel_raise);
}

void FbConnection::clearCancel()
{
    if (!isOpen())
        return;
    // turning cancels off and on again drops one that is still pending
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &m_handle, fb_cancel_disable);
    fb_cancel_operation(status, &m_handle, fb_cancel_enable);
}

void FbConnection::create(int pageSize)
{
    close();
    FbEnvironment::ensureReady();
    if (m_path.isEmpty())
        throw FbError(QStringLiteral("No database file is named."));
    if (QFileInfo::exists(m_path))
        throw FbError(QStringLiteral("The file %1 already exists.").arg(m_path));
    const QString sql = QStringLiteral("CREATE DATABASE %1 USER 'SYSDBA' PAGE_SIZE %2 SET NAMES 'UTF8' DEFAULT CHARACTER SET UTF8")
                            .arg(sqlQuoted(m_path))
                            .arg(pageSize);
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    isc_dsql_execute_immediate(status, &m_handle, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    if (fbdetail::failed(status)) {
        m_handle = 0;
        const QString message = fbdetail::statusText(status);
        // Never leave a half-made file behind; but only a file this call made.
        if (QFileInfo::exists(m_path))
            QFile::remove(m_path);
        fbdetail::raise(QStringLiteral("Cannot create the database %1:\n%2").arg(m_path, message), status, isc_sqlcode(status), status[1]);
    }
    attached();
    // The attachment made by CREATE DATABASE has no configuration; reattach with ours.
    close();
    open();
}

void FbConnection::drop()
{
    ensureOpen();
    dropKeptStatements(*this);
    ISC_STATUS_ARRAY status;
    rollbackTransactions();
    FbReadCursor::releaseIdleAttachments(m_path);
    isc_drop_database(status, &m_handle);
    if (fbdetail::failed(status))
        fbdetail::check(status, QStringLiteral("Cannot drop the database %1").arg(m_path));
    detached();
}

void FbConnection::executeImmediate(const QString &sql)
{
    ensureOpen();
    dropKeptStatements(*this); // kept statements hold the tables they read against a change of them
    FbTransaction tr(*this);
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_dsql_execute_immediate(status, &m_handle, tr.handle(), 0, text.constData(), SQL_DIALECT_V6, nullptr);
    fbdetail::check(status);
    tr.commit();
}

} // namespace vx
