#include "platform/db/FbReadCursor.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbStatus.h"
#include "platform/db/FbValue.h"

#include <firebird/Interface.h>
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

struct FbReadCursor::Impl {
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    Firebird::IStatus *rawStatus = master->getStatus();
    Firebird::CheckStatusWrapper status{rawStatus};
    Firebird::IAttachment *attachment = nullptr;
    Firebird::ITransaction *transaction = nullptr;
    Firebird::IStatement *statement = nullptr;
    Firebird::IResultSet *rows = nullptr;
    QString countedAs;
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
        if (quiet.getState() & Firebird::IStatus::STATE_ERRORS)
            object->release();
        quiet.dispose();
        object = nullptr;
    }

    void release()
    {
        finish(rows, &Firebird::IResultSet::close<Firebird::CheckStatusWrapper>);
        finish(statement, &Firebird::IStatement::free<Firebird::CheckStatusWrapper>);
        finish(transaction, &Firebird::ITransaction::rollback<Firebird::CheckStatusWrapper>);
        if (attachment) {
            finish(attachment, &Firebird::IAttachment::detach<Firebird::CheckStatusWrapper>);
            FbConnection::uncountAttachment(countedAs);
            countedAs.clear();
        }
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

FbReadCursor::FbReadCursor(const QString &database, const QString &sql) : d(std::make_unique<Impl>())
{
    try {
        FbEnvironment::ensureReady();
        const QByteArray path = database.toUtf8();
        const QByteArray dpb = FbConnection::attachParameters(database);
        Firebird::IProvider *provider = d->master->getDispatcher();
        d->attachment = provider->attachDatabase(&d->status, path.constData(), unsigned(dpb.size()),
                                                 reinterpret_cast<const unsigned char *>(dpb.constData()));
        provider->release();
        if (d->status.getState() & Firebird::IStatus::STATE_ERRORS) {
            d->attachment = nullptr;
            FbConnection::attachFailed(d->status.getErrors(), database);
        }
        d->countedAs = FbConnection::countAttachment(database);

        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        d->transaction = d->attachment->startTransaction(&d->status, sizeof tpb, tpb);
        d->check(QStringLiteral("Cannot start a transaction"));

        d->statement = d->attachment->prepare(&d->status, d->transaction, 0, sql.toUtf8().constData(), SQL_DIALECT_V6,
                                              Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        if (d->status.getState() & Firebird::IStatus::STATE_ERRORS) {
            d->statement = nullptr;
            const ISC_STATUS *errors = d->status.getErrors();
            throw FbError(fbdetail::statusText(errors) + QStringLiteral("\nStatement: ") + sql, isc_sqlcode(errors), errors[1]);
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
        d->release();
        throw;
    }
}

FbReadCursor::~FbReadCursor() { d->release(); }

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
