#include "platform/db/FbReadCursor.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbStatus.h"
#include "platform/db/FbValue.h"

#include <firebird/Interface.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {

namespace {

constexpr int kBlobSegment = 32 * 1024;

// The columns of a row in the message buffer.
struct Column {
    fbdetail::ValueLayout layout;
    short subType = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

} // namespace

// The attachments cursors have ended with, kept for the next cursor on the same file.
class FbReadCursor::IdleAttachments {
public:
    // Detaches an attachment, whatever the engine says, and uncounts it.
    static void detachAttachment(Firebird::IAttachment *attachment, const QString &countedAs)
    {
        Firebird::IMaster *master = Firebird::fb_get_master_interface();
        Firebird::CheckStatusWrapper quiet(master->getStatus());
        attachment->detach(&quiet);
        if (quiet.getState() & Firebird::IStatus::STATE_ERRORS)
            attachment->release();
        quiet.dispose();
        FbConnection::uncountAttachment(countedAs);
    }

    // Never destroyed: the reaping thread may still be waiting when the process ends.
    static IdleAttachments &instance()
    {
        static auto *pool = new IdleAttachments;
        return *pool;
    }

    struct Entry {
        Firebird::IAttachment *attachment = nullptr;
        QString key; // the file's attachment key, under which the attachment is counted
        quint64 device = 0;
        quint64 inode = 0;
        std::chrono::steady_clock::time_point until{};
    };

    // Long enough to serve the counts a user sets off one after the other, short enough not to
    // keep the engine's resources for a file nobody reads.
    static constexpr std::chrono::seconds kKeptFor{15};
    // More than the ranges of one count read side by side.
    static constexpr size_t kMost = 12;

    // The number of the releases so far: an attachment taken before a release is not kept after.
    quint64 generation()
    {
        const std::lock_guard lock(m_mutex);
        return m_generation;
    }

    // An idle attachment to the file under key whose device and inode are those given, or none.
    // Idle attachments to the file that was at that path before are detached before anyone can
    // attach again: the engine would give a new attachment the old file while it has it open.
    Firebird::IAttachment *take(const QString &key, quint64 device, quint64 inode)
    {
        Firebird::IAttachment *found = nullptr;
        const std::lock_guard lock(m_mutex);
        for (auto it = m_idle.begin(); it != m_idle.end();) {
            if (it->key != key) {
                ++it;
            } else if (it->device != device || it->inode != inode) {
                detachAttachment(it->attachment, it->key);
                it = m_idle.erase(it);
            } else if (!found) {
                found = it->attachment;
                it = m_idle.erase(it);
            } else {
                ++it;
            }
        }
        return found;
    }

    // Keeps an attachment a cursor has ended with; detaches it when a release came after it was
    // taken, or when the file it was made for is not known.
    void give(Entry entry, quint64 takenIn)
    {
        Entry dropped;
        {
            std::unique_lock lock(m_mutex);
            if (takenIn == m_generation && entry.inode != 0) {
                entry.until = std::chrono::steady_clock::now() + kKeptFor;
                m_idle.push_back(entry);
                entry.attachment = nullptr;
                if (m_idle.size() > kMost) {
                    dropped = m_idle.front();
                    m_idle.erase(m_idle.begin());
                }
                if (!m_reaping) {
                    m_reaping = true;
                    std::thread([this] { reap(); }).detach();
                } else {
                    m_wake.notify_all();
                }
            }
        }
        if (entry.attachment)
            detachAttachment(entry.attachment, entry.key);
        if (dropped.attachment)
            detachAttachment(dropped.attachment, dropped.key);
    }

    // Detaches the idle attachments under key (all when empty) and waits for those being
    // detached as their time ran out.
    void release(const QString &key)
    {
        std::vector<Entry> gone;
        {
            std::unique_lock lock(m_mutex);
            ++m_generation;
            for (auto it = m_idle.begin(); it != m_idle.end();) {
                if (key.isEmpty() || it->key == key) {
                    gone.push_back(*it);
                    it = m_idle.erase(it);
                } else {
                    ++it;
                }
            }
            m_wake.notify_all();
        }
        for (const Entry &e : gone)
            detachAttachment(e.attachment, e.key);
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_detaching == 0; });
    }

    int count(const QString &key)
    {
        const std::lock_guard lock(m_mutex);
        return int(std::count_if(m_idle.begin(), m_idle.end(), [&key](const Entry &e) { return key.isEmpty() || e.key == key; }));
    }

private:
    // The thread that detaches attachments whose time ran out; it ends when none is left.
    void reap()
    {
        std::unique_lock lock(m_mutex);
        while (!m_idle.empty()) {
            auto first = std::min_element(m_idle.begin(), m_idle.end(),
                                          [](const Entry &a, const Entry &b) { return a.until < b.until; });
            if (std::chrono::steady_clock::now() < first->until) {
                // a copy: the wait reads the deadline again after the lock was let go, when a
                // cursor ending meanwhile may have moved the entries
                const auto until = first->until;
                m_wake.wait_until(lock, until);
                continue;
            }
            const Entry e = *first;
            m_idle.erase(first);
            ++m_detaching;
            lock.unlock();
            detachAttachment(e.attachment, e.key);
            lock.lock();
            --m_detaching;
            m_wake.notify_all();
        }
        m_reaping = false;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_idle; // the oldest first
    quint64 m_generation = 0;
    bool m_reaping = false;
    int m_detaching = 0;
};


struct FbReadCursor::Impl {
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    Firebird::IStatus *rawStatus = master->getStatus();
    Firebird::CheckStatusWrapper status{rawStatus};
    Firebird::IAttachment *attachment = nullptr;
    Firebird::ITransaction *transaction = nullptr;
    Firebird::IStatement *statement = nullptr;
    Firebird::IResultSet *rows = nullptr;
    QString countedAs;
    // the file the attachment was made for, and the pool's generation when it was taken
    quint64 device = 0;
    quint64 inode = 0;
    quint64 generation = 0;
    bool sound = false; // the attachment's transaction ended as asked: it may be kept
    std::atomic<bool> cancelled{false}; // a cancel may still be pending on the attachment
    std::vector<Column> columns;
    std::vector<unsigned char> buffer;
    bool haveRow = false;

    ~Impl() { status.dispose(); }

    // Raises the status's error, the context first.
    void check(const QString &context = QString())
    {
        if (!(status.getState() & Firebird::IStatus::STATE_ERRORS))
            return;
        const ISC_STATUS *errors = status.getErrors();
        fbdetail::check(errors, context);
        throw FbError(context);
    }

    // Ends an object of the engine with end (close, free, rollback or detach); one the engine
    // refuses to end is let go all the same.
    template <typename T, typename End>
    void finish(T *&object, End end)
    {
        if (!object)
            return;
        Firebird::CheckStatusWrapper quiet(master->getStatus());
        (object->*end)(&quiet);
        if (quiet.getState() & Firebird::IStatus::STATE_ERRORS) {
            object->release();
            sound = false;
        }
        quiet.dispose();
        object = nullptr;
    }

    void release()
    {
        finish(rows, &Firebird::IResultSet::close<Firebird::CheckStatusWrapper>);
        finish(statement, &Firebird::IStatement::free<Firebird::CheckStatusWrapper>);
        if (transaction) {
            Firebird::CheckStatusWrapper quiet(master->getStatus());
            transaction->rollback(&quiet);
            if (quiet.getState() & Firebird::IStatus::STATE_ERRORS) {
                transaction->release();
                sound = false;
            }
            quiet.dispose();
            transaction = nullptr;
        }
        if (attachment) {
            if (sound && !cancelled)
                IdleAttachments::instance().give({attachment, countedAs, device, inode, {}}, generation);
            else
                IdleAttachments::detachAttachment(attachment, countedAs);
            attachment = nullptr;
            countedAs.clear();
        }
    }

    // Attaches to the file at database, or takes an idle attachment to it, and starts the
    // read-only transaction.
    void begin(const QString &database)
    {
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        const QString key = FbConnection::attachmentKey(database);
        if (!FbConnection::fileIdentity(database, device, inode))
            device = inode = 0;
        generation = IdleAttachments::instance().generation();
        if (Firebird::IAttachment *idle = inode ? IdleAttachments::instance().take(key, device, inode) : nullptr) {
            transaction = idle->startTransaction(&status, sizeof tpb, tpb);
            if (!(status.getState() & Firebird::IStatus::STATE_ERRORS)) {
                attachment = idle;
                countedAs = key;
                sound = true;
                return;
            }
            // an attachment the engine no longer serves (the file was shut down): a new one
            transaction = nullptr;
            status.init();
            IdleAttachments::detachAttachment(idle, key);
        }
        const QByteArray path = database.toUtf8();
        const QByteArray dpb = FbConnection::attachParameters(database);
        Firebird::IProvider *provider = master->getDispatcher();
        attachment = provider->attachDatabase(&status, path.constData(), unsigned(dpb.size()),
                                              reinterpret_cast<const unsigned char *>(dpb.constData()));
        provider->release();
        if (status.getState() & Firebird::IStatus::STATE_ERRORS) {
            attachment = nullptr;
            FbConnection::attachFailed(status.getErrors(), database);
        }
        countedAs = FbConnection::countAttachment(database);
        transaction = attachment->startTransaction(&status, sizeof tpb, tpb);
        check(QStringLiteral("Cannot start a transaction"));
        sound = true;
    }

    QByteArray readBlob(const ISC_QUAD &id)
    {
        Firebird::IBlob *blob = attachment->openBlob(&status, transaction, const_cast<ISC_QUAD *>(&id), 0, nullptr);
        check(QStringLiteral("Cannot open a blob"));
        QByteArray data;
        std::vector<char> segment(kBlobSegment);
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(&status, unsigned(segment.size()), segment.data(), &got);
            if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT) {
                data.append(segment.data(), qsizetype(got));
                continue;
            }
            if (rc == Firebird::IStatus::RESULT_NO_DATA)
                break;
            blob->release();
            check(QStringLiteral("Cannot read a blob"));
            throw FbError(QStringLiteral("Cannot read a blob"));
        }
        blob->close(&status);
        if (status.getState() & Firebird::IStatus::STATE_ERRORS)
            blob->release();
        status.init();
        return data;
    }
};

// The running cursors of each owner, for a cancel of the owner from another thread.
class FbReadCursor::SideReads {
public:
    static SideReads &instance()
    {
        static SideReads reads;
        return reads;
    }
    void add(FbReadCursor *cursor)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cursors.push_back(cursor);
    }
    void remove(FbReadCursor *cursor)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cursors.erase(std::remove(m_cursors.begin(), m_cursors.end(), cursor), m_cursors.end());
    }
    int count(const FbConnection &owner) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return int(std::count_if(m_cursors.begin(), m_cursors.end(), [&owner](const FbReadCursor *c) { return c->m_owner == &owner; }));
    }
    // The lock is held meanwhile: a cursor's attachment stays until the cursor has left the list.
    void cancel(const FbConnection &owner)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (FbReadCursor *cursor : m_cursors) {
            if (cursor->m_owner != &owner)
                continue;
            Impl &d = *cursor->d;
            d.cancelled = true;
            Firebird::CheckStatusWrapper quiet(d.master->getStatus());
            d.attachment->cancelOperation(&quiet, fb_cancel_raise);
            quiet.dispose();
        }
    }

private:
    mutable std::mutex m_mutex;
    std::vector<FbReadCursor *> m_cursors;
};

FbReadCursor::FbReadCursor(const QString &database, const QString &sql) : d(std::make_unique<Impl>())
{
    open(database, sql);
}

FbReadCursor::FbReadCursor(FbConnection &owner, const QString &sql) : d(std::make_unique<Impl>()), m_owner(&owner)
{
    open(owner.database(), sql);
}

void FbReadCursor::open(const QString &database, const QString &sql)
{
    try {
        FbEnvironment::ensureReady();
        d->begin(database);
        if (m_owner)
            SideReads::instance().add(this); // a cancel of the owner reaches the statement from here on

        d->statement = d->attachment->prepare(&d->status, d->transaction, 0, sql.toUtf8().constData(), SQL_DIALECT_V6,
                                              Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        if (d->status.getState() & Firebird::IStatus::STATE_ERRORS) {
            d->statement = nullptr;
            const ISC_STATUS *errors = d->status.getErrors();
            fbdetail::raise(fbdetail::statusText(errors) + QStringLiteral("\nStatement: ") + sql, errors, isc_sqlcode(errors), errors[1]);
        }
        FbStatementTrace::note(sql);
        Firebird::IMessageMetadata *meta = d->statement->getOutputMetadata(&d->status);
        d->check();
        const unsigned count = meta->getCount(&d->status);
        for (unsigned i = 0; i < count; ++i) {
            Column c;
            c.layout.type = short(meta->getType(&d->status, i) & ~1u);
            c.layout.charSet = short(meta->getCharSet(&d->status, i));
            c.layout.scale = short(meta->getScale(&d->status, i));
            c.layout.length = meta->getLength(&d->status, i);
            c.subType = short(meta->getSubType(&d->status, i));
            c.offset = meta->getOffset(&d->status, i);
            c.nullOffset = meta->getNullOffset(&d->status, i);
            d->columns.push_back(c);
        }
        d->buffer.assign(meta->getMessageLength(&d->status), 0);
        if (d->status.getState() & Firebird::IStatus::STATE_ERRORS)
            meta->release();
        d->check();
        d->rows = d->statement->openCursor(&d->status, d->transaction, nullptr, nullptr, meta, 0);
        meta->release();
        if (d->status.getState() & Firebird::IStatus::STATE_ERRORS)
            d->rows = nullptr;
        d->check(QStringLiteral("Cannot read the rows of\n%1").arg(sql));
    } catch (...) {
        if (m_owner)
            SideReads::instance().remove(this);
        d->release();
        throw;
    }
}

FbReadCursor::~FbReadCursor()
{
    if (m_owner)
        SideReads::instance().remove(this);
    d->release();
}

int FbReadCursor::sideReads(const FbConnection &owner) { return SideReads::instance().count(owner); }

void FbReadCursor::cancelSideReads(const FbConnection &owner) { SideReads::instance().cancel(owner); }

int FbReadCursor::idleAttachments(const QString &database)
{
    return IdleAttachments::instance().count(database.isEmpty() ? QString() : FbConnection::attachmentKey(database));
}

void FbReadCursor::releaseIdleAttachments(const QString &database)
{
    IdleAttachments::instance().release(database.isEmpty() ? QString() : FbConnection::attachmentKey(database));
}

bool FbReadCursor::fetch()
{
    d->haveRow = false;
    if (!d->rows)
        return false;
    const int rc = d->rows->fetchNext(&d->status, d->buffer.data());
    if (rc == Firebird::IStatus::RESULT_OK) {
        d->haveRow = true;
        return true;
    }
    // after the last row the rows are closed: the engine refuses a fetch past their end
    if (rc != Firebird::IStatus::RESULT_NO_DATA)
        d->check();
    d->finish(d->rows, &Firebird::IResultSet::close<Firebird::CheckStatusWrapper>);
    return false;
}

int FbReadCursor::columnCount() const { return int(d->columns.size()); }

bool FbReadCursor::isNull(int index) const
{
    return *reinterpret_cast<const short *>(&d->buffer[d->columns.at(size_t(index)).nullOffset]) != 0;
}

QVariant FbReadCursor::value(int index) const
{
    if (!d->haveRow)
        throw FbError(QStringLiteral("No row has been fetched."));
    if (index < 0 || index >= columnCount())
        throw FbError(QStringLiteral("Column %1 is out of range.").arg(index));
    if (isNull(index))
        return QVariant();
    const Column &c = d->columns[size_t(index)];
    const char *data = reinterpret_cast<const char *>(&d->buffer[c.offset]);
    if (c.layout.type == SQL_BLOB) {
        const QByteArray bytes = d->readBlob(*reinterpret_cast<const ISC_QUAD *>(data));
        if (c.subType == 1)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    return fbdetail::decodeValue(c.layout, data);
}

} // namespace vx
