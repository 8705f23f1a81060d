#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/ReportDataSource.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/GridFormat.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {

int ReportSetInfo::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ReportSetInfo ReportDataSource::set(const QString &name) const
{
    for (const ReportSetInfo &info : sets())
        if (info.name == name)
            return info;
    return ReportSetInfo();
}

// ---- in memory

namespace {

class MemoryCursor : public ReportRowCursor
{
public:
    explicit MemoryCursor(QList<QVariantList> rows) : m_rows(std::move(rows)) {}
    bool next() override { return ++m_index < m_rows.size(); }
    QVariant value(int column) const override
    {
        const QVariantList &row = m_rows.at(m_index);
        return column >= 0 && column < row.size() ? row.at(column) : QVariant();
    }

private:
    QList<QVariantList> m_rows;
    qsizetype m_index = -1;
};

QString pictureKeyText(const PictureKey &key)
{
    return key.table + QLatin1Char('\x1f') + key.column + QLatin1Char('\x1f') + key.rowKey.toString();
}

QString unknownSet(const QString &set)
{
    return RS(SiLang::rsReportNoDataSet).arg(set);
}

} // namespace

void MemoryReportDataSource::addSet(const ReportSetInfo &info, const QList<QVariantList> &rows)
{
    m_infos.append(info);
    m_rows.insert(info.name, rows);
}

void MemoryReportDataSource::addPicture(const PictureKey &key, const QByteArray &bytes)
{
    m_pictures.append({key, bytes});
}

std::unique_ptr<ReportRowCursor> MemoryReportDataSource::rows(const QString &set, QString *error)
{
    if (!m_rows.contains(set)) {
        if (error)
            *error = unknownSet(set);
        return nullptr;
    }
    ++m_opened[set];
    return std::make_unique<MemoryCursor>(m_rows.value(set));
}

namespace {

// An order of group values in which equal values stand together: nulls first, numbers by value,
// dates and texts as they read, other kinds apart after them.
int compareGroupValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    const bool aNumber = isNumericValue(a) && a.typeId() != QMetaType::QString;
    const bool bNumber = isNumericValue(b) && b.typeId() != QMetaType::QString;
    if (aNumber != bNumber)
        return aNumber ? -1 : 1;
    if (aNumber) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() != b.typeId())
        return a.typeId() < b.typeId() ? -1 : 1;
    if (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString());
}

} // namespace

std::unique_ptr<ReportRowCursor> MemoryReportDataSource::groupedRows(const QString &set, const QVector<bool> &used,
                                                                     const QList<int> &groupBy, QString *error)
{
    Q_UNUSED(used);
    if (!m_rows.contains(set)) {
        if (error)
            *error = unknownSet(set);
        return nullptr;
    }
    ++m_opened[set];
    QList<QVariantList> rows = m_rows.value(set);
    std::stable_sort(rows.begin(), rows.end(), [&groupBy](const QVariantList &a, const QVariantList &b) {
        for (int column : groupBy)
            if (const int order = compareGroupValues(a.value(column), b.value(column)))
                return order < 0;
        return false;
    });
    return std::make_unique<MemoryCursor>(std::move(rows));
}

QByteArray MemoryReportDataSource::pictureBytes(const PictureKey &key)
{
    for (const auto &[k, bytes] : std::as_const(m_pictures))
        if (k.table == key.table && k.column == key.column && k.rowKey == key.rowKey)
            return bytes;
    return QByteArray();
}

// ---- statements

struct SqlReportDataSource::SqlSet
{
    QString name;
    QString sql;
    QString masterSet;
    QString keyColumn;
    QString masterKeyColumn;
    QString pictureTable;
    QString pictureKeyColumn;
    QStringList pictureColumns;
    QString keySql;        // empty: the statement alone gives the rows in their order
    QString keyExpression;
    int keyChunk = 500;
    NextKeyPart keyParts;
    std::function<KeyOrder(const QList<ReportColumn> &)> groupedKeyOrder;
    std::function<QString(const QStringList &)> narrowing;
    struct Lists {
        QString keyColumn;
        QString sql;
        QStringList columns;
        QString separator;
    };
    QList<Lists> lists;

    bool isListColumn(const QString &column) const
    {
        for (const Lists &l : lists)
            if (l.columns.contains(column, Qt::CaseInsensitive))
                return true;
        return false;
    }
};

namespace {

QMetaType::Type columnType(const FbColumn &c)
{
    switch (c.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return c.scale < 0 ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::Double;
    case SQL_TYPE_DATE:
        return QMetaType::QDate;
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_TYPE_TIME:
        return QMetaType::QTime;
    case SQL_BLOB:
        return c.subType == 1 ? QMetaType::QString : QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

// The set columns a cursor holds in its rows, packed: a held row has a value for each of those only.
struct Packing
{
    static constexpr int kNone = -1; // a column not held
    static constexpr int kLater = -2; // held, its value put in later

    QList<int> place;  // per set column: its place in a held row, or -1
    QList<int> source; // per place: the column its value is read from (kLater: put in later)

    // from: per set column, the column its value is read from, kNone or kLater.
    static Packing of(const QList<int> &from)
    {
        Packing p;
        for (int f : from) {
            p.place.append(f == kNone ? -1 : int(p.source.size()));
            if (f != kNone)
                p.source.append(f);
        }
        return p;
    }
    QVariant value(const QVariantList &row, int column) const
    {
        const int at = column >= 0 && column < place.size() ? place.at(column) : -1;
        return at < 0 ? QVariant() : row.at(at);
    }
};

// How work run beside the window ended.
enum class Beside { Done, Stopped };

// Work on a thread of its own, begun when made; wait() lets this thread ask stopAsked meanwhile
// (which keeps the window answering). A Stop or the end of the object cancels the statement the work runs on the connection; the work sees the cancel between rows
// through its flag. An error the work raises is thrown by wait(), unless it was cancelled.
class BesideWork
{
public:
    BesideWork(FbConnection &connection, std::function<void(const std::atomic<bool> &cancelled)> work)
        : m_connection(connection), m_work(std::move(work)), m_thread([this] { run(); })
    {
    }
    ~BesideWork()
    {
        if (m_thread.joinable()) {
            m_cancelled = true;
            finish();
        }
    }
    // leaveRunning: a cancelled work is not waited for here (its end is, when this object ends).
    Beside wait(const std::function<bool()> &stopAsked, bool leaveRunning = false)
    {
        Beside outcome = Beside::Done;
        for (;;) {
            if (!m_cancelled) {
                if (stopAsked())
                    outcome = Beside::Stopped;
                m_cancelled = outcome != Beside::Done;
            }
            if (m_cancelled)
                break;
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_ended.wait_for(lock, std::chrono::milliseconds(15), [this] { return m_done; }))
                break;
        }
        if (m_cancelled && leaveRunning) {
            m_connection.cancelOperation();
            return outcome;
        }
        // a cancelled work ends when the engine has ended its statement: the window answers
        // meanwhile (stopAsked takes its events)
        while (m_cancelled) {
            m_connection.cancelOperation();
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_ended.wait_for(lock, std::chrono::milliseconds(15), [this] { return m_done; }))
                break;
            lock.unlock();
            stopAsked();
        }
        finish();
        if (m_cancelled)
            return outcome;
        if (m_failure)
            std::rethrow_exception(m_failure);
        return Beside::Done;
    }

    // Cancels the work without waiting for its end.
    void cancel()
    {
        if (m_cancelled.exchange(true))
            return;
        m_connection.cancelOperation();
    }

private:
    void run()
    {
        try {
            if (!m_cancelled)
                m_work(m_cancelled);
        } catch (...) {
            m_failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_ended.notify_all();
    }
    // Waits for the work's end; a cancelled work's statement is cancelled, asked again until the
    // work ends: a cancel that comes before the engine began the statement finds nothing to cancel.
    void finish()
    {
        for (;;) {
            if (m_cancelled)
                m_connection.cancelOperation();
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_ended.wait_for(lock, std::chrono::milliseconds(15), [this] { return m_done; }))
                break;
        }
        m_thread.join();
        if (m_cancelled)
            m_connection.clearCancel();
    }

    FbConnection &m_connection;
    std::function<void(const std::atomic<bool> &)> m_work;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::atomic<bool> m_cancelled{false};
    std::exception_ptr m_failure;
    std::thread m_thread; // last: begins once the rest is made
};

Beside runBeside(FbConnection &connection, std::function<void(const std::atomic<bool> &cancelled)> work,
                 const std::function<bool()> &stopAsked)
{
    BesideWork beside(connection, std::move(work));
    return beside.wait(stopAsked);
}

// Rows of one statement. The engine may work through the whole set before the first row (a
// sort): that is done beside the window, and a Stop meanwhile cancels it (no rows then).
class StatementCursor : public ReportRowCursor
{
public:
    StatementCursor(FbTransaction &tr, const QString &sql, QList<int> statementColumns, const std::function<bool()> &stopAsked)
        : m_statement(tr, sql), m_columns(std::move(statementColumns))
    {
        const Beside outcome = runBeside(
            tr.connection(),
            [this](const std::atomic<bool> &) {
                m_statement.execute();
                m_haveFirst = m_statement.fetch();
            },
            stopAsked);
        m_haveFirst = m_haveFirst && outcome == Beside::Done;
        m_ended = !m_haveFirst;
    }
    bool next() override
    {
        if (m_haveFirst) {
            m_haveFirst = false;
            return true;
        }
        if (m_ended)
            return false;
        m_ended = !m_statement.fetch();
        return !m_ended;
    }
    QVariant value(int column) const override
    {
        const int index = column >= 0 && column < m_columns.size() ? m_columns.at(column) : -1;
        return index < 0 ? QVariant() : m_statement.value(index);
    }

private:
    FbStatement m_statement;
    QList<int> m_columns; // statement column of each set column; -1 for pictures
    bool m_haveFirst = false; // the first row, fetched beside the window, not yet given
    bool m_ended = false;
};

// Keys read ahead on an attachment of their own. A read given up (a Stop) is cancelled and left to
// end by itself, so that the Stop need not wait for the engine to notice: whoever holds the read
// last waits for that end, and the attachment is closed after it.
struct AheadRead
{
    explicit AheadRead(const QString &database) : connection(database) {}
    FbConnection connection;
    std::vector<qint64> keys;
    std::unique_ptr<BesideWork> work; // last: ends before the attachment
};

// Rows in the order of a key statement, read by key a chunk at a time: each chunk's rows are held
// until they are passed on in the order of their keys. The keys are read first and their statement
// closed, so the engine's sort of them is given back before the rows are read. Keys given in parts
// are read a part at a time, each when the rows of the one before have been given.
class KeyedCursor : public ReportRowCursor
{
public:
    KeyedCursor(FbTransaction &tr, const QString &keySql, SqlReportDataSource::NextKeyPart parts, const QString &sql,
                const QString &keyExpression, int chunk, QList<int> statementColumns, int keyColumn, std::function<bool()> stopAsked,
                std::function<void(std::shared_ptr<AheadRead>)> leaveAside)
        : m_tr(tr), m_stopAsked(std::move(stopAsked)), m_leaveAside(std::move(leaveAside)), m_keySql(keySql), m_parts(std::move(parts)),
          m_chunkSize(qBound(1, chunk, 1000)), m_rows(tr, chunkStatement(sql, keyExpression, m_chunkSize)),
          m_packing(Packing::of(statementColumns)), m_keyColumn(keyColumn)
    {
        readKeys();
    }
    ~KeyedCursor() override
    {
        // a read ahead still running is left to end beside the next work
        if (m_ahead && m_ahead->work) {
            m_ahead->work->cancel();
            m_leaveAside(std::move(m_ahead));
        }
    }
    bool next() override
    {
        while (++m_index >= m_chunk.size()) {
            if (!readChunk())
                return false;
        }
        return true;
    }
    QVariant value(int column) const override { return m_packing.value(m_chunk.at(m_index), column); }

private:
    static QString chunkStatement(const QString &sql, const QString &keyExpression, int chunk)
    {
        QStringList marks;
        for (int i = 0; i < chunk; ++i)
            marks << QStringLiteral("?");
        return sql + QStringLiteral(" WHERE ") + keyExpression + QStringLiteral(" IN (") + marks.join(QLatin1Char(','))
               + QLatin1Char(')');
    }
    // The next keys and their rows; false at the end of the keys.
    bool readChunk()
    {
        m_chunk.clear();
        m_index = -1;
        while (m_nextKey >= qsizetype(m_keys.size())) {
            if (!readKeys())
                return false;
        }
        const qsizetype count = qMin<qsizetype>(m_chunkSize, qsizetype(m_keys.size()) - m_nextKey);
        const QList<qint64> keys(m_keys.begin() + m_nextKey, m_keys.begin() + m_nextKey + count);
        m_nextKey += count;
        for (int i = 0; i < m_chunkSize; ++i)
            m_rows.bind(i, keys.value(i, keys.last())); // the last key again fills the list
        m_rows.execute();
        // each row goes straight to its key's place; a key without a row leaves an empty place
        QHash<qint64, qsizetype> place;
        place.reserve(keys.size());
        for (qsizetype i = keys.size() - 1; i >= 0; --i)
            place.insert(keys.at(i), i); // a key given twice takes its first place
        QList<QVariantList> rows(keys.size());
        QList<bool> found(keys.size(), false);
        while (m_rows.fetch()) {
            const auto it = place.constFind(m_rows.value(m_keyColumn).toLongLong());
            if (it == place.constEnd())
                continue;
            QVariantList &row = rows[it.value()];
            row.clear();
            row.reserve(m_packing.source.size());
            for (int c : std::as_const(m_packing.source))
                row.append(m_rows.value(c));
            found[it.value()] = true;
        }
        m_rows.closeCursor();
        m_chunk.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const qsizetype first = place.value(keys.at(i));
            if (found.at(first))
                m_chunk.append(rows.at(first));
        }
        return true;
    }

    // The next keys: the engine sorts them before it gives the first one, which takes seconds over
    // a large collection read whole, so they are read beside the window, and a Stop asked meanwhile
    // cancels the read. A part after the first is read ahead, while the rows of the part before are
    // given, on an attachment of its own: the rows' and the pictures' statements meanwhile need not
    // wait for its sort. False when all were given, or on a Stop.
    bool readKeys()
    {
        m_keys.clear();
        m_nextKey = 0;
        if (m_ahead && m_ahead->work) {
            const Beside outcome = m_ahead->work->wait(m_stopAsked, true);
            m_finished = m_finished || outcome != Beside::Done;
            if (outcome != Beside::Done) {
                m_leaveAside(std::move(m_ahead)); // stopped: the cancelled read ends beside
                return false;
            }
            m_ahead->work.reset();
            m_keys.swap(m_ahead->keys);
            m_ahead->keys.clear();
            readAhead();
            return true;
        }
        if (m_finished)
            return false;
        std::optional<SqlReportDataSource::KeyPart> part;
        if (m_parts) {
            // Waited for however long it takes on a file not in the cache: every key read whole and
            // sorted before the first row would take longer still.
            const Beside outcome = runBeside(
                m_tr.connection(), [&](const std::atomic<bool> &) { part = m_parts(m_tr, nullptr); }, m_stopAsked);
            if (outcome == Beside::Stopped) {
                m_finished = true;
                return false;
            }
        }
        if (!part) // the key statement whole
            m_finished = true;
        FbStatement keys(m_tr, part ? part->sql : m_keySql);
        if (part)
            for (int i = 0; i < part->parameters.size(); ++i)
                keys.bind(i, part->parameters.at(i));
        const Beside outcome = runBeside(
            m_tr.connection(),
            [&](const std::atomic<bool> &cancelled) {
                keys.execute();
                while (!cancelled && keys.fetch())
                    m_keys.push_back(keys.value(0).toLongLong());
            },
            m_stopAsked);
        if (outcome != Beside::Done) {
            m_keys.clear(); // stopped: nothing more to give
            m_finished = true;
            return false;
        }
        if (part) {
            m_previous = part;
            readAhead();
        }
        return true;
    }
    // Begins to read the part after the last one read, if there is one.
    void readAhead()
    {
        if (m_finished)
            return;
        std::optional<SqlReportDataSource::KeyPart> part;
        const Beside outcome = runBeside(
            m_tr.connection(), [&](const std::atomic<bool> &) { part = m_parts(m_tr, &*m_previous); }, m_stopAsked);
        if (outcome != Beside::Done || !part) {
            m_finished = true;
            return;
        }
        m_previous = part;
        if (!m_ahead) {
            m_ahead = std::make_shared<AheadRead>(m_tr.connection().database());
            m_ahead->connection.open();
        }
        AheadRead *ahead = m_ahead.get(); // outlives its work
        ahead->work = std::make_unique<BesideWork>(ahead->connection, [ahead, part = *part](const std::atomic<bool> &cancelled) {
            FbTransaction tr(ahead->connection, FbTransaction::Mode::ReadOnly);
            FbStatement keys(tr, part.sql);
            for (int i = 0; i < part.parameters.size(); ++i)
                keys.bind(i, part.parameters.at(i));
            keys.execute();
            while (!cancelled && keys.fetch())
                ahead->keys.push_back(keys.value(0).toLongLong());
            keys.closeCursor();
            tr.commit();
        });
    }

    FbTransaction &m_tr;
    std::function<bool()> m_stopAsked;
    std::function<void(std::shared_ptr<AheadRead>)> m_leaveAside; // takes a read given up
    QString m_keySql;
    SqlReportDataSource::NextKeyPart m_parts;
    std::optional<SqlReportDataSource::KeyPart> m_previous; // the last part read or begun
    bool m_finished = false;
    std::shared_ptr<AheadRead> m_ahead; // the next part's keys, read on an attachment of their own
    int m_chunkSize;
    std::vector<qint64> m_keys;
    qsizetype m_nextKey = 0;
    FbStatement m_rows;
    Packing m_packing;    // the set columns read, from their statement columns
    int m_keyColumn;      // statement column of the key
    QList<QVariantList> m_chunk;
    qsizetype m_index = -1;
};

// The rows of another cursor a chunk at a time, with columns whose texts a statement of their own
// gives for the chunk's keys: nothing held beyond one chunk, whatever the number of rows.
class ListedCursor : public ReportRowCursor
{
public:
    struct List {
        std::unique_ptr<FbStatement> statement; // the chunk's keys bound to its marks
        QList<std::pair<int, int>> columns;     // statement column of a text, set column it goes to
        QString separator;
    };

    static constexpr int kChunk = 500;

    ListedCursor(std::unique_ptr<ReportRowCursor> rows, const QVector<bool> &read, int keyColumn, std::vector<List> lists)
        : m_inner(std::move(rows)), m_lists(std::move(lists))
    {
        QList<int> from;
        for (qsizetype c = 0; c < read.size(); ++c)
            from.append(read.at(c) ? int(c) : Packing::kNone);
        for (List &list : m_lists)
            for (auto &[statementColumn, column] : list.columns)
                from[column] = Packing::kLater;
        m_packing = Packing::of(from);
        m_key = m_packing.place.at(keyColumn);
        for (List &list : m_lists)
            for (auto &[statementColumn, column] : list.columns)
                column = m_packing.place.at(column); // from now on the place in a held row
    }
    static QString chunkStatement(const QString &sql)
    {
        QStringList marks;
        for (int i = 0; i < kChunk; ++i)
            marks << QStringLiteral("?");
        return QString(sql).replace(QLatin1String("%1"), marks.join(QLatin1String(", ")));
    }
    bool next() override
    {
        if (++m_index < m_chunk.size())
            return true;
        return readChunk();
    }
    QVariant value(int column) const override { return m_packing.value(m_chunk.at(m_index), column); }

private:
    bool readChunk()
    {
        m_chunk.clear();
        m_index = 0;
        QList<qint64> keys;
        while (m_chunk.size() < kChunk && m_inner->next()) {
            QVariantList row;
            row.reserve(m_packing.source.size());
            for (int c : std::as_const(m_packing.source))
                row.append(c < 0 ? QVariant() : m_inner->value(c));
            keys << row.at(m_key).toLongLong();
            m_chunk << row;
        }
        if (m_chunk.isEmpty())
            return false;
        for (List &list : m_lists) {
            // each key's texts, a list per column
            QHash<qint64, QList<QStringList>> texts;
            FbStatement &st = *list.statement;
            for (int i = 0; i < kChunk; ++i)
                st.bind(i, keys.value(i, keys.last())); // the last key again fills the marks
            st.execute();
            while (st.fetch()) {
                QList<QStringList> &mine = texts[st.value(0).toLongLong()];
                mine.resize(list.columns.size());
                for (qsizetype j = 0; j < list.columns.size(); ++j)
                    if (!st.isNull(list.columns.at(j).first))
                        mine[j] << st.value(list.columns.at(j).first).toString();
            }
            st.closeCursor();
            for (qsizetype r = 0; r < m_chunk.size(); ++r) {
                const auto it = texts.constFind(keys.at(r));
                for (qsizetype j = 0; j < list.columns.size(); ++j) {
                    const bool none = it == texts.constEnd() || it->at(j).isEmpty();
                    m_chunk[r][list.columns.at(j).second] = none ? QVariant() : QVariant(it->at(j).join(list.separator));
                }
            }
        }
        return true;
    }

    std::unique_ptr<ReportRowCursor> m_inner;
    Packing m_packing; // the set's columns read from the inner rows, and the listed ones
    int m_key;         // place of the key in a held row
    std::vector<List> m_lists;
    QList<QVariantList> m_chunk;
    qsizetype m_index = -1;
};

} // namespace

SqlReportDataSource::SqlReportDataSource(FbConnection &connection) : m_connection(connection) {}

SqlReportDataSource::~SqlReportDataSource() = default;

void SqlReportDataSource::addSet(const QString &name, const QString &sql, const QString &masterSet,
                                 const QString &keyColumn, const QString &masterKeyColumn)
{
    auto set = std::make_shared<SqlSet>();
    set->name = name;
    set->sql = sql;
    set->masterSet = masterSet;
    set->keyColumn = keyColumn;
    set->masterKeyColumn = masterKeyColumn;
    m_sets.append(set);
    m_describedValid = false;
}

void SqlReportDataSource::addPictureColumns(const QString &set, const QString &table, const QString &keyColumn,
                                            const QStringList &columns)
{
    for (const auto &s : std::as_const(m_sets))
        if (s->name == set) {
            s->pictureTable = table;
            s->pictureKeyColumn = keyColumn;
            s->pictureColumns = columns;
        }
    m_describedValid = false;
}

void SqlReportDataSource::setKeyOrder(const QString &set, const QString &keySql, const QString &keyExpression, int chunk)
{
    for (const auto &s : std::as_const(m_sets))
        if (s->name == set) {
            s->keySql = keySql;
            s->keyExpression = keyExpression;
            s->keyChunk = chunk;
        }
}

void SqlReportDataSource::setKeyParts(const QString &set, NextKeyPart next)
{
    for (const auto &s : std::as_const(m_sets))
        if (s->name == set)
            s->keyParts = next;
}

void SqlReportDataSource::setGroupedKeyOrder(const QString &set, std::function<KeyOrder(const QList<ReportColumn> &)> order)
{
    for (const auto &s : std::as_const(m_sets))
        if (s->name == set)
            s->groupedKeyOrder = order;
}

void SqlReportDataSource::setNarrowing(const QString &set, std::function<QString(const QStringList &)> statement)
{
    for (const auto &s : std::as_const(m_sets))
        if (s->name == set)
            s->narrowing = statement;
}

void SqlReportDataSource::addListColumns(const QString &set, const QString &keyColumn, const QString &listSql,
                                         const QStringList &columns, const QString &separator)
{
    for (const auto &s : std::as_const(m_sets))
        if (s->name == set)
            s->lists.append(SqlSet::Lists{keyColumn, listSql, columns, separator});
}

void SqlReportDataSource::addFixedSet(const ReportSetInfo &info, const QList<QVariantList> &rows)
{
    m_fixed.addSet(info, rows);
}

QList<ReportSetInfo> SqlReportDataSource::describe() const
{
    QList<ReportSetInfo> result;
    std::unique_ptr<FbTransaction> own;
    FbTransaction *tr = m_transaction.get();
    for (const auto &s : m_sets) {
        ReportSetInfo info;
        info.name = s->name;
        info.masterSet = s->masterSet;
        info.keyColumn = s->keyColumn;
        info.masterKeyColumn = s->masterKeyColumn;
        try {
            if (!tr) {
                m_connection.ensureOpen();
                own = std::make_unique<FbTransaction>(m_connection, FbTransaction::Mode::ReadOnly);
                tr = own.get();
            }
            FbStatement statement(*tr, s->sql);
            for (int i = 0; i < statement.columnCount(); ++i) {
                const FbColumn &c = statement.column(i);
                ReportColumn column;
                column.name = c.name;
                column.type = columnType(c);
                column.width = column.type == QMetaType::QString ? c.length / 4 : 0;
                if (s->pictureColumns.contains(c.name, Qt::CaseInsensitive)) {
                    column.picture = true;
                    column.pictureTable = s->pictureTable;
                    column.pictureKeyColumn = s->pictureKeyColumn;
                }
                info.columns.append(column);
            }
        } catch (const FbError &) {
            // A statement that cannot be prepared gives a set without columns; reading it says why.
        }
        result.append(info);
    }
    result += m_fixed.sets();
    return result;
}

QList<ReportSetInfo> SqlReportDataSource::sets() const
{
    if (!m_describedValid) {
        m_described = describe();
        m_describedValid = true;
    }
    return m_described;
}

bool SqlReportDataSource::begin(QString *error)
{
    m_leftAside.clear(); // reads a Stop gave up have ended since; their attachments close
    try {
        m_connection.ensureOpen();
        // one snapshot for every set, so that the items and their details agree
        m_transaction = std::make_unique<FbTransaction>(m_connection, FbTransaction::Mode::ReadOnlySnapshot);
    } catch (const FbError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void SqlReportDataSource::end()
{
    m_transaction.reset();
}

std::unique_ptr<ReportRowCursor> SqlReportDataSource::rows(const QString &set, QString *error)
{
    return rows(set, QVector<bool>(), error);
}

std::unique_ptr<ReportRowCursor> SqlReportDataSource::rows(const QString &set, const QVector<bool> &used, QString *error)
{
    return read(set, used, {}, error);
}

std::unique_ptr<ReportRowCursor> SqlReportDataSource::groupedRows(const QString &set, const QVector<bool> &used,
                                                                  const QList<int> &groupBy, QString *error)
{
    return read(set, used, groupBy, error);
}

std::unique_ptr<ReportRowCursor> SqlReportDataSource::read(const QString &set, const QVector<bool> &used, const QList<int> &groupBy,
                                                           QString *error)
{
    std::shared_ptr<SqlSet> found;
    for (const auto &s : std::as_const(m_sets))
        if (s->name == set)
            found = s;
    if (!found)
        return m_fixed.rows(set, error);
    const ReportSetInfo info = this->set(set);
    try {
        if (!m_transaction)
            begin(nullptr);
        const bool some = used.size() == info.columns.size();
        const auto wanted = [&](int c) { return !some || used.at(c); };
        // The lists a reader wants, each with the set column of its key.
        std::vector<ListedCursor::List> lists;
        QVector<bool> read(info.columns.size(), false);
        int listKey = -1;
        for (const SqlSet::Lists &l : std::as_const(found->lists)) {
            ListedCursor::List list;
            for (int j = 0; j < l.columns.size(); ++j) {
                const int c = info.columnIndex(l.columns.at(j));
                if (c >= 0 && wanted(c))
                    list.columns.append({j + 1, c});
            }
            if (list.columns.isEmpty())
                continue;
            listKey = info.columnIndex(l.keyColumn);
            if (listKey < 0)
                throw FbError(QStringLiteral("The set \"%1\" does not give its key %2.").arg(set, l.keyColumn));
            list.statement = std::make_unique<FbStatement>(*m_transaction, ListedCursor::chunkStatement(l.sql));
            list.separator = l.separator;
            lists.push_back(std::move(list));
        }
        for (int c = 0; c < info.columns.size(); ++c)
            read[c] = c == listKey || (wanted(c) && !info.columns.at(c).picture && !found->isListColumn(info.columns.at(c).name));
        // A reader of some columns only gets a statement that need not compute the others; the
        // listed columns come by their own statements.
        QString sql = found->sql;
        if (found->narrowing && (some || !found->lists.isEmpty())) {
            QStringList columns;
            for (int c = 0; c < info.columns.size(); ++c)
                if (read.at(c))
                    columns << info.columns.at(c).name;
            sql = found->narrowing(columns);
        }
        // The statement's column of each set column; pictures are not read with the rows.
        FbStatement probe(*m_transaction, sql);
        QList<int> columns;
        for (int c = 0; c < info.columns.size(); ++c)
            columns.append(info.columns.at(c).picture || !read.at(c) ? -1 : probe.columnIndex(info.columns.at(c).name));
        if (!found->keySql.isEmpty()) {
            const int key = probe.columnIndex(found->keyExpression.section(QLatin1Char('.'), -1));
            if (key < 0)
                throw FbError(QStringLiteral("The set \"%1\" does not give its key %2.").arg(set, found->keyExpression));
            // a reader of groups: the keys in the order of the group columns first
            KeyOrder order{found->keySql, found->keyParts};
            QList<ReportColumn> groupColumns;
            for (int c : groupBy)
                if (c >= 0 && c < info.columns.size())
                    groupColumns << info.columns.at(c);
            if (!groupColumns.isEmpty() && found->groupedKeyOrder)
                order = found->groupedKeyOrder(groupColumns);
            auto keyed = std::make_unique<KeyedCursor>(*m_transaction, order.keySql, order.parts, sql, found->keyExpression,
                                                       found->keyChunk, columns, key, [this] { return stopAsked(); },
                                                       [this](std::shared_ptr<AheadRead> read) { m_leftAside.push_back(std::move(read)); });
            if (lists.empty())
                return keyed;
            return std::make_unique<ListedCursor>(std::move(keyed), read, listKey, std::move(lists));
        }
        auto rows = std::make_unique<StatementCursor>(*m_transaction, sql, columns, [this] { return stopAsked(); });
        if (lists.empty())
            return rows;
        return std::make_unique<ListedCursor>(std::move(rows), read, listKey, std::move(lists));
    } catch (const FbError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return nullptr;
    }
}

void SqlReportDataSource::preparePictures(const QList<PictureKey> &keys)
{
    m_pictureCache.clear();
    // One statement per table and column for the keys of the page.
    QHash<QString, QList<PictureKey>> byColumn;
    for (const PictureKey &key : keys)
        byColumn[key.table + QLatin1Char('.') + key.column].append(key);
    for (const QList<PictureKey> &group : std::as_const(byColumn)) {
        const PictureKey &first = group.first();
        QString keyColumn;
        for (const auto &s : std::as_const(m_sets))
            if (s->pictureTable == first.table && s->pictureColumns.contains(first.column, Qt::CaseInsensitive))
                keyColumn = s->pictureKeyColumn;
        if (keyColumn.isEmpty())
            continue;
        try {
            m_connection.ensureOpen();
            FbTransaction tr(m_connection, FbTransaction::Mode::ReadOnly);
            for (qsizetype from = 0; from < group.size(); from += 500) {
                const QList<PictureKey> chunk = group.mid(from, 500);
                QStringList marks;
                for (qsizetype i = 0; i < chunk.size(); ++i)
                    marks << QStringLiteral("?");
                // Table and column names come from the program's own set descriptions, never from data.
                FbStatement statement(tr, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                                              .arg(keyColumn, first.column, first.table, marks.join(QLatin1Char(','))));
                for (qsizetype i = 0; i < chunk.size(); ++i)
                    statement.bind(int(i), chunk.at(i).rowKey);
                statement.execute();
                while (statement.fetch()) {
                    PictureKey key = first;
                    key.rowKey = statement.value(0);
                    m_pictureCache.insert(pictureKeyText(key), statement.value(1).toByteArray());
                }
            }
        } catch (const FbError &) {
            // A picture that cannot be read prints nothing.
        }
    }
}

QByteArray SqlReportDataSource::pictureBytes(const PictureKey &key)
{
    const auto it = m_pictureCache.constFind(pictureKeyText(key));
    if (it != m_pictureCache.constEnd())
        return it.value();
    QByteArray fixed = m_fixed.pictureBytes(key);
    if (!fixed.isEmpty())
        return fixed;
    preparePictures({key});
    return m_pictureCache.value(pictureKeyText(key));
}

} // namespace vx
