/*
 * Prepares and runs SQL through the engine's C API and moves values between QVariant and the
 * engine's descriptor areas. prepare() turns named parameters into question marks, asks the engine
 * for the statement's type, columns and inputs, and sets up the buffers. bind() just stores
 * values; execute() converts them, and fetch() fills the row buffers that value() decodes. The
 * order is therefore prepare, bind, execute, fetch, value. Blobs are read and written in the
 * transaction of the last execute(). SELECT runs can also be recorded in a process-wide trace.
 */
#include "FbStatement.h"
#include "FbConnection.h"
#include "FbStatus.h"
#include "FbTransaction.h"
#include "FbKeptStatements.h"
#include "FbValue.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vx {

namespace {

using fbdetail::kBooleanType;
using fbdetail::kMjdOffset;
using fbdetail::kOctetsCharset;
// The segment calls take their length as an unsigned short, so a piece has to stay below 65,536
// bytes.
constexpr int kBlobSegment = 32 * 1024;

// Owns one XSQLDA, a header followed by a run of column slots, hence the single block sized by
// XSQLDA_LENGTH. sqln says how many slots there is room for; the engine puts the number it needs
// in sqld, which may be larger. allocate() throws the old contents away.
struct SqlDa {
    XSQLDA *da = nullptr;
    explicit SqlDa(int n = 1) { allocate(n); }
    ~SqlDa() { std::free(da); }
    void allocate(int n)
    {
        std::free(da);
        da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
        da->version = SQLDA_VERSION1;
        da->sqln = short(n);
    }
};

// The engine counts days from its own day zero, so the Julian day is shifted by kMjdOffset.
ISC_DATE encodeDate(const QDate &d) { return ISC_DATE(d.toJulianDay() - kMjdOffset); }
// Engine times count tenths of a millisecond: 00:00:01.500 is 1,500 ms and becomes 15,000.
ISC_TIME encodeTime(const QTime &t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }

// Tells by the first words whether the text must reach the engine untouched. Procedure and trigger
// bodies and EXECUTE BLOCK use :name for their own variables, which must not become question
// marks.
bool isDdlText(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(CREATE|ALTER|RECREATE|DROP|EXECUTE\\s+BLOCK|DECLARE|SET\\s+TERM)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

} // namespace

// Rewrites :name to ? in one pass and records the upper-cased name for each marker by position. "a
// = :id AND b = ?" becomes "a = ? AND b = ?" with the names "ID" and "". A name used twice is
// listed twice. Quoted text and comments are copied whole, so a colon in them stays. names may be
// null when just the text is wanted.
QString translateNamedParameters(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is an escaped quote inside the literal, so 'it''s' is passed
                    // over as one piece.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // j stands on the closing quote, or on n when the quote is never closed; mid() then
            // takes what is left and the loop ends.
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            if (j < 0) j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            j = j < 0 ? n - 1 : j + 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('?')) {
            out += c;
            // An unnamed marker gets an empty name, which keeps the list in step with the
            // parameter positions.
            if (names) names->append(QString());
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$'))) ++j;
            if (names) names->append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            // j is the first character after the name, and the loop's ++i moves on to it. In
            // "a=:id" the colon is at 2, j ends at 5 and i becomes 4.
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Holds the engine side of a statement: its handle, the two descriptor areas and the buffers they
// point into. The sqlvar entries keep raw pointers into these vectors, so whoever replaces a
// buffer must set the pointers again, as prepare() and setInput() do.
struct FbStatement::Impl {
    isc_stmt_handle stmt = 0;
    SqlDa in{1};
    SqlDa out{20};
    std::vector<std::unique_ptr<char[]>> inBuf;
    std::vector<short> inInd;
    // setInput() overwrites type, subtype, scale and length in the descriptor with those of the
    // value sent, so what the engine described is kept here for the next execute().
    std::vector<short> inDescribedType; // type the engine described, without null flag
    std::vector<short> inDescribedSub;
    std::vector<short> inDescribedScale;
    std::vector<short> inDescribedLen;
    std::vector<QVariant> inValues;
    std::vector<std::unique_ptr<char[]>> outBuf;
    std::vector<short> outInd;
    QVector<FbColumn> columns;
    QHash<QString, int> columnByName;
    bool cursorOpen = false;
    // Set when the statement's one row already lies in the output buffers; fetch() hands it out
    // once.
    bool singletonPending = false;
    bool haveRow = false;
    // Points to the transaction handle of the last execute(). Blob calls go through it, so that
    // transaction must still be active when a blob column is read.
    isc_tr_handle *execTr = nullptr;
    isc_db_handle *db = nullptr;

    // Without a handle this just clears the flags, so prepare() can call it every time. DSQL_drop
    // gives up the whole prepared statement, while closeCursor() uses DSQL_close and keeps it.
    void freeStatement()
    {
        if (stmt) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
            stmt = 0;
        }
        cursorOpen = singletonPending = haveRow = false;
    }

    // Reads a whole blob in pieces: 70,000 bytes take reads of 32,768, 32,768 and 4,464 when the
    // engine fills each piece. If the length cannot be had, it reads until the engine reports the
    // end.
    QByteArray readBlob(ISC_QUAD id)
    {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        isc_open_blob2(status, db, execTr, &blob, &id, 0, nullptr);
        fbdetail::check(status, QStringLiteral("Cannot open a blob"));
        // Closing gets a status array of its own, so the read error in status survives for check()
        // to report.
        const auto fail = [&blob, &status] {
            ISC_STATUS_ARRAY closeStatus;
            isc_close_blob(closeStatus, &blob);
            fbdetail::check(status, QStringLiteral("Cannot read a blob"));
        };
        // The length first, so the bytes are read straight into place and the reading stops at
        // the last one: asking past the end costs the client library a thrown exception.
        const char items[] = {isc_info_blob_total_length};
        char info[32] = {};
        qint64 total = -1;
        // An info answer is the item code, a two-byte length and then the value in that many
        // bytes.
        if (isc_blob_info(status, &blob, sizeof(items), items, sizeof(info), info) == 0 && info[0] == isc_info_blob_total_length) {
            const short length = short(isc_vax_integer(info + 1, 2));
            total = isc_vax_integer(info + 3, length);
        }
        QByteArray data;
        if (total >= 0) {
            data.resize(total);
            qint64 done = 0;
            while (done < total) {
                unsigned short got = 0;
                const auto want = (unsigned short)std::min<qint64>(kBlobSegment, total - done);
                const ISC_STATUS rc = isc_get_segment(status, &blob, &got, want, data.data() + done);
                // isc_segment means that the piece was filled but the segment goes on; the bytes
                // are good and the next call continues.
                if (rc != 0 && status[1] != isc_segment) {
                    if (status[1] != isc_segstr_eof)
                        fail();
                    break;
                }
                // A call that brings nothing would otherwise keep the loop going for ever.
                if (got == 0)
                    break;
                done += got;
            }
            data.truncate(done);
        } else {
            std::vector<char> segment(kBlobSegment);
            for (;;) {
                unsigned short got = 0;
                const ISC_STATUS rc = isc_get_segment(status, &blob, &got, (unsigned short)segment.size(), segment.data());
                if (rc == 0 || status[1] == isc_segment) {
                    data.append(segment.data(), got);
                    continue;
                }
                if (status[1] != isc_segstr_eof)
                    fail();
                break;
            }
        }
        isc_close_blob(status, &blob);
        return data;
    }

    // Stores data as a new blob in the current execute()'s transaction and returns the id that
    // setInput() sends as the parameter. Empty data skips the loop and yields an empty blob, not
    // NULL.
    ISC_QUAD writeBlob(const QByteArray &data)
    {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        ISC_QUAD id{};
        isc_create_blob2(status, db, execTr, &blob, &id, 0, nullptr);
        fbdetail::check(status, QStringLiteral("Cannot create a blob"));
        for (qsizetype pos = 0; pos < data.size(); pos += kBlobSegment) {
            const auto len = (unsigned short)std::min<qsizetype>(kBlobSegment, data.size() - pos);
            isc_put_segment(status, &blob, len, data.constData() + pos);
            if (fbdetail::failed(status)) {
                // Cancelling discards the half-written blob; its separate status array keeps the
                // write error for check().
                ISC_STATUS_ARRAY cancelStatus;
                isc_cancel_blob(cancelStatus, &blob);
                fbdetail::check(status, QStringLiteral("Cannot write a blob"));
            }
        }
        isc_close_blob(status, &blob);
        fbdetail::check(status, QStringLiteral("Cannot write a blob"));
        return id;
    }

    // Fills input variable i from its value, choosing a wire type the engine converts from.
    void setInput(int i)
    {
        XSQLVAR &v = in.da->sqlvar[i];
        const QVariant &value = inValues[size_t(i)];
        const short described = inDescribedType[size_t(i)];
        // Gives the parameter a fresh zeroed buffer of at least 8 bytes, enough for the widest
        // number written below. The old buffer is freed here, so sqldata is set anew each time.
        auto buffer = [&](size_t size) {
            inBuf[size_t(i)].reset(new char[std::max<size_t>(size, 8)]);
            std::memset(inBuf[size_t(i)].get(), 0, std::max<size_t>(size, 8));
            v.sqldata = inBuf[size_t(i)].get();
        };
        v.sqlind = &inInd[size_t(i)];
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        if (value.isNull() || !value.isValid()) {
            // A negative indicator marks NULL. The described type goes along because a null has no
            // type of its own, and the low bit of sqltype tells the engine to look at the
            // indicator.
            inInd[size_t(i)] = -1;
            v.sqltype = short(described | 1);
            v.sqlsubtype = inDescribedSub[size_t(i)];
            v.sqlscale = inDescribedScale[size_t(i)];
            v.sqllen = inDescribedLen[size_t(i)];
            buffer(size_t(v.sqllen) + 2);
            return;
        }
        inInd[size_t(i)] = 0;
        const int typeId = value.typeId();

        // Here the parameter's type decides, not the value's: a blob parameter takes an id, so the
        // contents are stored first. Anything but a QByteArray is stored as UTF-8 text.
        if (described == SQL_BLOB) {
            QByteArray bytes = typeId == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
            const ISC_QUAD id = writeBlob(bytes);
            v.sqltype = SQL_BLOB | 1;
            v.sqlsubtype = inDescribedSub[size_t(i)];
            v.sqllen = sizeof(ISC_QUAD);
            buffer(sizeof(ISC_QUAD));
            std::memcpy(v.sqldata, &id, sizeof id);
            return;
        }
        switch (typeId) {
        case QMetaType::Bool:
            if (described == kBooleanType) {
                v.sqltype = kBooleanType | 1;
                v.sqllen = 1;
                buffer(1);
                *reinterpret_cast<unsigned char *>(v.sqldata) = value.toBool() ? 1 : 0;
            } else {
                // Where the engine did not describe a boolean, true and false travel as the
                // integers 1 and 0.
                v.sqltype = SQL_LONG | 1;
                v.sqllen = 4;
                buffer(4);
                *reinterpret_cast<ISC_LONG *>(v.sqldata) = value.toBool() ? 1 : 0;
            }
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            // Integers are sent as signed 64-bit values. An unsigned 9,223,372,036,854,775,808
            // would turn negative in toLongLong(), so it is refused first.
            if ((typeId == QMetaType::ULongLong || typeId == QMetaType::ULong)
                && value.toULongLong() > qulonglong(std::numeric_limits<ISC_INT64>::max()))
                throw FbError(QStringLiteral("The number %1 is too large for the database.").arg(value.toULongLong()));
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = 8;
            buffer(8);
            *reinterpret_cast<ISC_INT64 *>(v.sqldata) = value.toLongLong();
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            if (!std::isfinite(value.toDouble()))
                throw FbError(QStringLiteral("\"%1\" is not a number the database can store.").arg(value.toDouble()));
            v.sqltype = SQL_DOUBLE | 1;
            v.sqllen = 8;
            buffer(8);
            *reinterpret_cast<double *>(v.sqldata) = value.toDouble();
            return;
        case QMetaType::QDate:
            v.sqltype = SQL_TYPE_DATE | 1;
            v.sqllen = sizeof(ISC_DATE);
            buffer(sizeof(ISC_DATE));
            *reinterpret_cast<ISC_DATE *>(v.sqldata) = encodeDate(value.toDate());
            return;
        case QMetaType::QTime:
            v.sqltype = SQL_TYPE_TIME | 1;
            v.sqllen = sizeof(ISC_TIME);
            buffer(sizeof(ISC_TIME));
            *reinterpret_cast<ISC_TIME *>(v.sqldata) = encodeTime(value.toTime());
            return;
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            v.sqltype = SQL_TIMESTAMP | 1;
            v.sqllen = sizeof(ISC_TIMESTAMP);
            buffer(sizeof(ISC_TIMESTAMP));
            auto *ts = reinterpret_cast<ISC_TIMESTAMP *>(v.sqldata);
            ts->timestamp_date = encodeDate(dt.date());
            ts->timestamp_time = encodeTime(dt.time());
            return;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            v.sqltype = SQL_TEXT | 1;
            // Octets mark the bytes as raw, so they are not read as text in some character set.
            v.sqlsubtype = kOctetsCharset;
            v.sqllen = short(std::min<qsizetype>(bytes.size(), 32765));
            buffer(size_t(v.sqllen));
            std::memcpy(v.sqldata, bytes.constData(), size_t(v.sqllen));
            return;
        }
        default: {
            // Types without a case above are sent as their text, which the engine converts to the
            // parameter's type. The limit counts UTF-8 bytes, not characters: 20,000 letters of
            // two bytes each make 40,000 and are refused.
            const QByteArray bytes = value.toString().toUtf8();
            if (bytes.size() > 32765)
                throw FbError(QStringLiteral("A text parameter is longer than the engine accepts."));
            v.sqltype = SQL_TEXT | 1;
            v.sqllen = short(bytes.size());
            buffer(size_t(bytes.size()));
            std::memcpy(v.sqldata, bytes.constData(), size_t(bytes.size()));
            return;
        }
        }
    }

    // Decodes column i of the current row. The row holds just the id of a blob, so each call for a
    // blob column opens and reads it again.
    QVariant outValue(int i)
    {
        const XSQLVAR &v = out.da->sqlvar[i];
        if ((v.sqltype & 1) && outInd[size_t(i)] < 0)
            return QVariant();
        if ((v.sqltype & ~1) == SQL_BLOB) {
            const QByteArray data = readBlob(*reinterpret_cast<const ISC_QUAD *>(v.sqldata));
            if (v.sqlsubtype == 1)
                return QString::fromUtf8(data);
            return data;
        }
        // The low bit of sqltype is the nullable flag and is masked off. For text the low byte of
        // the subtype is the character set; the collation above it is dropped.
        return fbdetail::decodeValue({short(v.sqltype & ~1), short(v.sqlsubtype & 0xff), v.sqlscale, unsigned(v.sqllen)}, v.sqldata);
    }
};

FbStatement::FbStatement(FbConnection &connection) : m_connection(connection), d(new Impl) {}

FbStatement::FbStatement(FbTransaction &tr, const QString &sql) : m_connection(tr.connection()), d(new Impl)
{
    prepare(tr, sql);
}

FbStatement::~FbStatement()
{
    // Closing the connection ends its statements, so there is a handle to free only while it is
    // open. The connection object is asked here and must outlive the statement.
    if (m_connection.isOpen())
        d->freeStatement();
}

bool FbStatement::isPrepared() const { return d->stmt != 0; }

// Replaces whatever was prepared before, together with its bindings. tr is remembered for
// execute() without arguments and has to live until then. When the engine rejects the text the
// handle is dropped, so isPrepared() is false afterwards.
void FbStatement::prepare(FbTransaction &tr, const QString &sql)
{
    d->freeStatement();
    m_tr = &tr;
    m_sql = sql;
    m_paramNames.clear();
    m_connection.ensureOpen();
    d->db = m_connection.handle();
    const bool ddl = isDdlText(sql);
    // statements kept for reuse hold the tables they read against a change of the schema
    if (ddl || sql.trimmed().startsWith(QLatin1String("SET "), Qt::CaseInsensitive))
        dropKeptStatements(m_connection);
    const QString text = ddl ? sql : translateNamedParameters(sql, &m_paramNames);

    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, m_connection.handle(), &d->stmt);
    fbdetail::check(status);
    const QByteArray utf8 = text.toUtf8();
    // A result of up to 20 columns is described by the prepare call itself. One of 25 comes back
    // with sqld 25 over sqln 20 and is described again into a larger area.
    d->out.allocate(20);
    isc_dsql_prepare(status, tr.handle(), &d->stmt, 0, utf8.constData(), SQL_DIALECT_V6, d->out.da);
    if (fbdetail::failed(status)) {
        const QString message = fbdetail::statusText(status);
        const long sqlcode = isc_sqlcode(status);
        const long gds = status[1];
        d->freeStatement();
        fbdetail::raise(message + QStringLiteral("\nStatement: ") + sql, status, sqlcode, gds);
    }
    if (d->out.da->sqld > d->out.da->sqln) {
        // Copied out first, because allocate() frees the block that sqld lies in.
        const int n = d->out.da->sqld;
        d->out.allocate(n);
        isc_dsql_describe(status, &d->stmt, SQL_DIALECT_V6, d->out.da);
        fbdetail::check(status);
    }

    // statement type
    char item = isc_info_sql_stmt_type;
    char info[32];
    isc_dsql_sql_info(status, &d->stmt, 1, &item, sizeof info, info);
    fbdetail::check(status);
    int stmtType = 0;
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = short(isc_vax_integer(info + 1, 2));
        stmtType = int(isc_vax_integer(info + 3, len));
    }
    switch (stmtType) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd: m_type = Type::Select; break;
    case isc_info_sql_stmt_insert: m_type = Type::Insert; break;
    case isc_info_sql_stmt_update: m_type = Type::Update; break;
    case isc_info_sql_stmt_delete: m_type = Type::Delete; break;
    case isc_info_sql_stmt_ddl: m_type = Type::Ddl; break;
    case isc_info_sql_stmt_exec_procedure: m_type = Type::ExecProcedure; break;
    default: m_type = Type::Other; break;
    }

    // output buffers and column descriptions
    const int nOut = d->out.da->sqld;
    d->outBuf.clear();
    d->outBuf.resize(size_t(nOut));
    d->outInd.assign(size_t(nOut), 0);
    d->columns.clear();
    d->columnByName.clear();
    for (int i = 0; i < nOut; ++i) {
        XSQLVAR &v = d->out.da->sqlvar[i];
        const short type = short(v.sqltype & ~1);
        size_t size = size_t(v.sqllen);
        // A varying value starts with a two-byte length that sqllen leaves out: a sqllen of 40
        // needs 42 bytes.
        if (type == SQL_VARYING) size += 2;
        d->outBuf[size_t(i)].reset(new char[std::max<size_t>(size, 8)]);
        v.sqldata = d->outBuf[size_t(i)].get();
        v.sqlind = &d->outInd[size_t(i)];
        FbColumn c;
        c.name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        c.field = QString::fromUtf8(v.sqlname, v.sqlname_length);
        c.relation = QString::fromUtf8(v.relname, v.relname_length);
        c.sqlType = type;
        c.subType = v.sqlsubtype;
        c.scale = v.sqlscale;
        c.length = v.sqllen;
        c.nullable = (v.sqltype & 1) != 0;
        d->columns.append(c);
        const QString key = c.name.toUpper();
        // When two columns share an alias, the first one wins the lookup by name and the other is
        // reached by index.
        if (!d->columnByName.contains(key))
            d->columnByName.insert(key, i);
    }

    // input description
    d->in.allocate(1);
    isc_dsql_describe_bind(status, &d->stmt, SQL_DIALECT_V6, d->in.da);
    fbdetail::check(status);
    if (d->in.da->sqld > d->in.da->sqln) {
        const int n = d->in.da->sqld;
        d->in.allocate(n);
        isc_dsql_describe_bind(status, &d->stmt, SQL_DIALECT_V6, d->in.da);
        fbdetail::check(status);
    }
    const int nIn = d->in.da->sqld;
    d->inBuf.clear();
    d->inBuf.resize(size_t(nIn));
    d->inInd.assign(size_t(nIn), -1);
    d->inDescribedType.resize(size_t(nIn));
    d->inDescribedSub.resize(size_t(nIn));
    d->inDescribedScale.resize(size_t(nIn));
    d->inDescribedLen.resize(size_t(nIn));
    // Values start out null, so a parameter that is never bound is sent as NULL.
    d->inValues.assign(size_t(nIn), QVariant());
    for (int i = 0; i < nIn; ++i) {
        const XSQLVAR &v = d->in.da->sqlvar[i];
        d->inDescribedType[size_t(i)] = short(v.sqltype & ~1);
        d->inDescribedSub[size_t(i)] = v.sqlsubtype;
        d->inDescribedScale[size_t(i)] = v.sqlscale;
        d->inDescribedLen[size_t(i)] = v.sqllen;
    }
    // Text that was not translated has no names but may hold ? markers, as EXECUTE BLOCK can.
    // Empty names fill the list so that each input has an entry.
    while (m_paramNames.size() < nIn)
        m_paramNames.append(QString());
}

int FbStatement::parameterCount() const { return d->in.da ? d->in.da->sqld : 0; }

// Just stores the value; conversion, and the errors it can raise, come in execute().
void FbStatement::bind(int index, const QVariant &value)
{
    if (index < 0 || index >= parameterCount())
        throw FbError(QStringLiteral("Parameter %1 is out of range.").arg(index));
    d->inValues[size_t(index)] = value;
}

// Sets every position that carries the name, since "x = :d OR y = :d" has two markers. Names are
// compared in upper case.
void FbStatement::bind(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    bool found = false;
    for (int i = 0; i < m_paramNames.size(); ++i) {
        if (m_paramNames[i] == key) {
            bind(i, value);
            found = true;
        }
    }
    if (!found)
        throw FbError(QStringLiteral("The statement has no parameter %1.").arg(name));
}

void FbStatement::clearBindings()
{
    for (auto &v : d->inValues)
        v = QVariant();
}

// Runs in the transaction last given to prepare() or execute(tr).
void FbStatement::execute()
{
    if (!m_tr)
        throw FbError(QStringLiteral("The statement has no transaction."));
    execute(*m_tr);
}

namespace {

// Lets note() return without taking the mutex while no trace runs. The other trace variables are
// used only under g_traceMutex.
std::atomic<bool> g_tracing{false};
std::mutex g_traceMutex;
QList<FbTracedStatement> g_traced;
std::thread::id g_traceThread;

} // namespace

// Drops what an earlier trace collected and makes the calling thread the one that later statements
// are compared with.
void FbStatementTrace::start()
{
    const std::lock_guard<std::mutex> lock(g_traceMutex);
    g_traced.clear();
    g_traceThread = std::this_thread::get_id();
    g_tracing = true;
}

QList<FbTracedStatement> FbStatementTrace::stop()
{
    const std::lock_guard<std::mutex> lock(g_traceMutex);
    g_tracing = false;
    return std::exchange(g_traced, {});
}

void FbStatementTrace::note(const QString &sql, const QVariantList &params)
{
    if (!g_tracing)
        return;
    const std::lock_guard<std::mutex> lock(g_traceMutex);
    // Asked again under the lock, since stop() may have run after the first test. The last field
    // of the entry is true for a statement run on another thread than start()'s.
    if (g_tracing)
        g_traced.append({sql, params, std::this_thread::get_id() != g_traceThread});
}

// Runs the prepared statement with the stored values and can be repeated with new bindings. A
// SELECT opens a cursor for fetch(); another statement with output columns, such as INSERT ...
// RETURNING, delivers its single row at once; the rest leave nothing to fetch.
void FbStatement::execute(FbTransaction &tr)
{
    if (!isPrepared())
        throw FbError(QStringLiteral("The statement is not prepared."));
    // Noted before it runs, so a SELECT that then fails is in the trace too.
    if (m_type == Type::Select)
        FbStatementTrace::note(m_sql, QVariantList(d->inValues.begin(), d->inValues.end()));
    // A cursor left open by an earlier run has to be closed before the statement can be executed
    // again.
    closeCursor();
    m_tr = &tr;
    // Both handles must be set before the loop below, because setInput() may write blobs through
    // them.
    d->execTr = tr.handle();
    d->db = m_connection.handle();
    for (int i = 0; i < parameterCount(); ++i)
        d->setInput(i);

    ISC_STATUS_ARRAY status;
    XSQLDA *in = parameterCount() > 0 ? d->in.da : nullptr;
    if (m_type == Type::Select) {
        isc_dsql_execute(status, tr.handle(), &d->stmt, SQL_DIALECT_V6, in);
        if (!fbdetail::failed(status))
            d->cursorOpen = true;
    } else if (d->out.da->sqld > 0) {
        isc_dsql_execute2(status, tr.handle(), &d->stmt, SQL_DIALECT_V6, in, d->out.da);
        if (!fbdetail::failed(status))
            d->singletonPending = true;
    } else {
        isc_dsql_execute(status, tr.handle(), &d->stmt, SQL_DIALECT_V6, in);
    }
    if (fbdetail::failed(status)) {
        const QString message = fbdetail::statusText(status);
        fbdetail::raise(message, status, isc_sqlcode(status), status[1]);
    }
}

// Moves to the next row and returns false at the end. haveRow is cleared first, so value() throws
// after the last row instead of giving that row's data again.
bool FbStatement::fetch()
{
    d->haveRow = false;
    if (d->singletonPending) {
        d->singletonPending = false;
        d->haveRow = true;
        return true;
    }
    if (!d->cursorOpen)
        return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &d->stmt, SQL_DIALECT_V6, d->out.da);
    // 100 is the engine's code for the end of the cursor, not an error.
    if (rc == 100) {
        closeCursor();
        return false;
    }
    if (fbdetail::failed(status)) {
        const QString message = fbdetail::statusText(status);
        const long sqlcode = isc_sqlcode(status);
        const long gds = status[1];
        closeCursor();
        fbdetail::raise(message, status, sqlcode, gds);
    }
    d->haveRow = true;
    return true;
}

// Keeps the statement prepared and its bindings in place. A single row that was not fetched yet is
// given up.
void FbStatement::closeCursor()
{
    if (d->cursorOpen) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &d->stmt, DSQL_close);
        d->cursorOpen = false;
    }
    d->singletonPending = false;
}

int FbStatement::columnCount() const { return int(d->columns.size()); }

const FbColumn &FbStatement::column(int index) const { return d->columns.at(index); }

int FbStatement::columnIndex(const QString &name) const { return d->columnByName.value(name.toUpper(), -1); }

QVariant FbStatement::value(int index) const
{
    if (!d->haveRow)
        throw FbError(QStringLiteral("No row has been fetched."));
    if (index < 0 || index >= columnCount())
        throw FbError(QStringLiteral("Column %1 is out of range.").arg(index));
    return d->outValue(index);
}

QVariant FbStatement::value(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw FbError(QStringLiteral("The result has no column %1.").arg(name));
    return value(i);
}

bool FbStatement::isNull(int index) const
{
    const XSQLVAR &v = d->out.da->sqlvar[index];
    return (v.sqltype & 1) && d->outInd[size_t(index)] < 0;
}

// Adds up the rows inserted, updated and deleted by the last run. The answer is a list of entries,
// each a type, a two-byte length and a value, closed by isc_info_end. With an update count of 3
// and a select count of 3 the result is 3, as rows merely read are left out.
int FbStatement::rowsAffected() const
{
    char item = isc_info_sql_records;
    char info[128];
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &d->stmt, 1, &item, sizeof info, info);
    fbdetail::check(status);
    if (info[0] != isc_info_sql_records)
        return 0;
    int count = 0;
    const char *p = info + 3;
    while (*p != isc_info_end) {
        const char type = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        const int value = int(isc_vax_integer(p, len));
        p += len;
        if (type == isc_info_req_insert_count || type == isc_info_req_update_count || type == isc_info_req_delete_count)
            count += value;
    }
    return count;
}

QString FbStatement::plan() const
{
    char item = isc_info_sql_get_plan;
    std::vector<char> info(16384);
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &d->stmt, 1, &item, short(info.size()), info.data());
    fbdetail::check(status);
    if (info[0] != isc_info_sql_get_plan)
        return {};
    const int length = int(isc_vax_integer(info.data() + 1, 2));
    // The text follows a three-byte header, so at most 16,381 bytes of the buffer can belong to
    // it.
    return QString::fromUtf8(info.data() + 3, qBound(0, length, int(info.size()) - 3)).trimmed();
}

// Gives the first column of the first row. No row and an SQL NULL both come back as an empty
// QVariant, so the caller cannot tell them apart. Parameters go by position: missing ones stay
// NULL, and one too many throws.
QVariant FbStatement::scalar(FbTransaction &tr, const QString &sql, const QVariantList &params)
{
    FbStatement st(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i, params[i]);
    st.execute();
    if (st.columnCount() > 0 && st.fetch())
        return st.value(0);
    return QVariant();
}

int FbStatement::exec(FbTransaction &tr, const QString &sql, const QVariantList &params)
{
    FbStatement st(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i, params[i]);
    st.execute();
    // The count comes from the statement handle, so it is read before st goes out of scope and
    // drops it.
    return st.rowsAffected();
}

} // namespace vx
