/*
 * Collects new rows under temporary negative keys and stores them in one transaction, swapping
 * those keys for generator numbers on the way. ImportColumns describes a table's columns and fits
 * values to them. ImportBatch takes rows from newRow() through add() to apply(), which draws all
 * numbers first, then inserts, then commits; cancel() may interrupt it from another thread,
 * coordinated by a mutex and an atomic flag. ImportLookup finds reference rows in memory, and
 * after each apply() its pending entries must be settled with acceptPending() or dropPending().
 */
#include "exchange/ImportBatch.h"

#include "data/VarnexDatabaseUpgrade.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbFileError.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QDate>
#include <QDebug>
#include <QDateTime>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Stand-in keys of new rows, unique in the process: negative numbers far below any a generator
// gives or a user types, within the range of an INTEGER column so that they pass every check of
// a value on the way into a row.
std::atomic<qint64> g_nextKey{qint64(std::numeric_limits<qint32>::min()) + 1};

bool isStandIn(qint64 value)
{
    return value < 0 && value <= qint64(std::numeric_limits<qint32>::min()) / 2;
}

} // namespace

ImportColumns ImportColumns::read(vx::FbTransaction &tr, const QString &table)
{
    ImportColumns out;
    vx::FbStatement st(tr, QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_LENGTH "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
    // The system tables hold ordinary unquoted names in upper case, so the table name is raised to
    // match. An unknown table yields no rows and thus an empty column list.
    st.bind(0, table.toUpper());
    st.execute();
    while (st.fetch()) {
        ImportColumn c;
        c.name = st.value(0).toString();
        c.type = short(st.value(1).toInt());
        c.subType = short(st.value(2).toInt());
        // The engine has no character length for columns that are not texts; the null becomes 0,
        // which fit() takes as no limit.
        c.length = st.value(3).toInt();
        out.m_index.insert(c.name.toUpper(), int(out.m_columns.size()));
        out.m_columns.append(c);
    }
    return out;
}

QStringList ImportColumns::names() const
{
    QStringList out;
    for (const ImportColumn &c : m_columns)
        out << c.name;
    return out;
}

const ImportColumn *ImportColumns::column(const QString &name) const
{
    const auto it = m_index.constFind(name.toUpper());
    return it == m_index.constEnd() ? nullptr : &m_columns[*it];
}

// An unknown column gives the same empty optional as a value that does not fit, so a caller that
// must tell them apart has to ask has() first.
std::optional<QVariant> ImportColumns::fit(const QString &name, const QVariant &value) const
{
    const ImportColumn *c = column(name);
    if (!c)
        return std::nullopt;
    return fit(*c, value);
}

// Two kinds of nothing come back: an optional holding a null QVariant means that NULL is to be
// stored, while an empty optional means that the value cannot be stored in this column.
std::optional<QVariant> ImportColumns::fit(const ImportColumn &c, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    bool ok = false;
    switch (c.type) {
    case 14:
    case 37: {
        const QString text = value.toString();
        return c.length > 0 && text.size() > c.length ? QVariant(text.left(c.length)) : QVariant(text);
    }
    case 7:
    case 8:
    case 16: {
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        // The fraction is dropped towards zero before the range is checked, so for a smallint
        // 32767.9 is stored as 32767 and 32768 is refused. The lower bound is one further out,
        // which lets -32768 through. The bigint limit lies a little inside the 64-bit range, so
        // that the conversion from double cannot overflow.
        const double whole = std::trunc(d);
        const double limit = c.type == 7 ? 32767.0 : c.type == 8 ? 2147483647.0 : 9.2e18;
        if (whole > limit || whole < -limit - 1)
            return std::nullopt;
        if (c.type == 16)
            return QVariant(qint64(whole));
        return QVariant(int(whole));
    }
    case 10:
    case 27: {
        const double d = value.toDouble(&ok);
        // The range check has to come before the conversion to float below, which is undefined for
        // a number beyond the float range.
        if (!ok || !std::isfinite(d) || (c.type == 10 && std::fabs(d) > double(std::numeric_limits<float>::max())))
            return std::nullopt;
        if (c.type == 10) {
            // the single-precision number the decimal reads back to, rounded once from the decimal
            // itself: a value read from a single-precision column is stored again bit for bit
            char text[32];
            const char *end = std::to_chars(text, text + sizeof text, d).ptr;
            // This plain conversion is the fallback: from_chars() leaves its target untouched when
            // the decimal is out of range for a float, for instance too small.
            float single = float(d);
            std::from_chars(text, end, single);
            return QVariant(double(single));
        }
        return QVariant(d);
    }
    case 12: {
        // A timestamp given for a date column loses its time of day; in the case below, a date
        // given for a timestamp column becomes the start of that day.
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case 35: {
        const QDateTime t = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        return t.isValid() ? std::optional<QVariant>(QVariant(t)) : std::nullopt;
    }
    // The remaining types, such as time and blob, get no check or conversion here.
    default:
        return value;
    }
}

ImportBatch::~ImportBatch() { releaseStatements(); }

void ImportBatch::releaseStatements()
{
    for (Table &t : m_tables)
        t.insert.reset();
    // Forgetting the attachment along with the inserts makes the next apply() prepare them anew.
    m_preparedOn = 0;
}

int ImportBatch::addTable(const QString &table, const QStringList &columns, const QString &generator, const QStringList &links)
{
    Table t;
    t.name = table;
    t.columns = columns;
    t.generator = generator;
    t.idColumn = int(columns.indexOf(QStringLiteral("ID")));
    // A link that is not among the columns is skipped silently, and the comparison is
    // case-sensitive, as it is for ID.
    for (const QString &link : links)
        if (const int at = int(columns.indexOf(link)); at >= 0)
            t.links << at;
    m_tables.append(t);
    return int(m_tables.size()) - 1;
}

int ImportBatch::column(int table, const QString &name) const
{
    return int(m_tables[table].columns.indexOf(name));
}

QVariantList ImportBatch::newRow(int table)
{
    const Table &t = m_tables[table];
    QVariantList row;
    row.resize(t.columns.size());
    if (t.idColumn >= 0 && !t.generator.isEmpty())
        row[t.idColumn] = g_nextKey.fetch_add(1);
    return row;
}

void ImportBatch::add(int table, QVariantList row)
{
    m_tables[table].rows.append(std::move(row));
}

bool ImportBatch::isEmpty() const
{
    for (const Table &t : m_tables)
        if (!t.rows.isEmpty())
            return false;
    return true;
}

// Only the rows go; the tables, their prepared inserts and the numbers storedId() answers from
// remain.
void ImportBatch::discard()
{
    for (Table &t : m_tables)
        t.rows.clear();
}

QVariant ImportBatch::storedId(const QVariant &key) const
{
    if (key.isNull() || !key.isValid())
        return key;
    bool ok = false;
    const qint64 k = key.toLongLong(&ok);
    if (!ok || !isStandIn(k))
        return key;
    if (const auto it = m_stored.constFind(k); it != m_stored.constEnd())
        return *it;
    if (m_lists)
        return m_lists->storedId(key);
    return key;
}

// Runs before the first insert, so that a row can name a row of any table in the batch, even one
// written later.
void ImportBatch::drawIds(vx::FbTransaction &tr)
{
    // Generators stand outside transactions: the numbers stay drawn whatever becomes of tr, so that
    // only a batch that is not stored leaves a gap.
    for (const Table &t : std::as_const(m_tables)) {
        if (t.rows.isEmpty() || t.idColumn < 0 || t.generator.isEmpty())
            continue;
        const qint64 count = t.rows.size();
        const qint64 last = vx::FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                                                            .arg(t.generator)
                                                            .arg(count))
                                .toLongLong();
        // GEN_ID returns the generator's value after the increase. From 100, three rows give 103,
        // so next starts at 103 - 3 + 1 = 101 and the rows get 101, 102 and 103.
        qint64 next = last - count + 1;
        for (const QVariantList &row : t.rows)
            m_stored.insert(row[t.idColumn].toLongLong(), next++);
    }
}

void ImportBatch::cancel()
{
    // Set before the lock is taken, so that no cancel is lost: either beginWriting() sees the flag
    // and refuses, or it has already set m_writing and the engine is told below. The flag is not
    // reset, which is why later batches stop as well.
    m_cancel = true;
    const std::lock_guard<std::mutex> lock(m_writingMutex);
    if (m_writing) {
        m_engineCancel = true;
        m_connection.cancelOperation();
    }
}

bool ImportBatch::beginWriting()
{
    const std::lock_guard<std::mutex> lock(m_writingMutex);
    m_engineCancel = false;
    m_writing = !m_cancel;
    return m_writing;
}

void ImportBatch::endWriting()
{
    bool engineCancel = false;
    {
        const std::lock_guard<std::mutex> lock(m_writingMutex);
        m_writing = false;
        engineCancel = m_engineCancel;
    }
    // a cancel that reached the engine between two statements waits there for the next one: the
    // commit or the rollback that follows must not be it
    if (engineCancel)
        m_connection.clearCancel();
}

QString ImportBatch::apply(const std::function<void()> &busy, const std::function<void(vx::FbTransaction &)> &inTransaction)
{
    m_systemError = 0;
    m_cancelled = false;
    // Cleared even when there turns out to be nothing to write, so the numbers of an earlier
    // apply() have to be fetched before this call.
    m_stored.clear();
    if (isEmpty() && !inTransaction)
        return QString();
    // a batch told to stop writes nothing more
    const QString cancelledText = QStringLiteral("The batch was cancelled.");
    if (m_cancel) {
        m_cancelled = true;
        return cancelledText;
    }
    // ends the writing before the transaction ends, also when a statement raises
    struct Writing {
        ImportBatch *batch;
        bool on = false;
        void end()
        {
            if (on)
                batch->endWriting();
            on = false;
        }
        ~Writing() { end(); }
    };
    try {
        // Has to come before the handle is compared, since opening the connection may give it a
        // new one.
        m_connection.ensureOpen();
        m_connection.checkSameFile();
        // a connection opened anew since the last batch has none of the kept statements
        if (m_preparedOn != unsigned(*m_connection.handle()))
            releaseStatements();
        vx::FbTransaction tr(m_connection);
        // Declared after tr, and therefore destroyed before it: on an exception the pending engine
        // cancel is cleared before the transaction is wound up.
        Writing writing{this, beginWriting()};
        if (!writing.on) {
            m_cancelled = true;
            return cancelledText;
        }
        drawIds(tr);
        int written = 0;
        for (Table &t : m_tables) {
            if (t.rows.isEmpty())
                continue;
            if (!t.insert) {
                QStringList names, marks;
                // Quoted column names must match the database exactly, including case, whereas the
                // unquoted table name is folded to upper case by the engine.
                for (const QString &c : t.columns) {
                    names << QLatin1Char('"') + c + QLatin1Char('"');
                    marks << QStringLiteral("?");
                }
                t.insert = std::make_shared<vx::FbStatement>(m_connection);
                t.insert->prepare(tr, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(t.name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
                m_preparedOn = unsigned(*m_connection.handle());
            }
            vx::FbStatement &st = *t.insert;
            for (const QVariantList &row : std::as_const(t.rows)) {
                if (m_cancel)
                    throw vx::FbError(cancelledText, 0, isc_cancelled);
                // Only the ID and the link columns are translated, so a large negative number in
                // another column is stored as it is. Rows must not have more cells than the table
                // has columns.
                for (int i = 0; i < row.size(); ++i)
                    st.bind(i, i == t.idColumn || t.links.contains(i) ? storedId(row[i]) : row[i]);
                st.execute(tr);
                // The count runs across all tables, so busy() is called after every 64th row of
                // the batch, not of each table.
                if (busy && ++written % 64 == 0)
                    busy();
            }
        }
        if (inTransaction)
            inTransaction(tr);
        // The last point at which a cancel still stops the batch. One that arrives later is
        // dropped from the engine by writing.end(), and the commit goes ahead.
        if (m_cancel)
            throw vx::FbError(cancelledText, 0, isc_cancelled);
        writing.end();
        if (busy)
            busy();
        tr.commit();
        for (Table &t : m_tables)
            t.stored = t.stored || !t.rows.isEmpty();
    } catch (const vx::FbError &e) {
        // The numbers are forgotten because their rows were not stored, and the inserts are
        // prepared afresh next time. The rows themselves stay until discard(). Any error after a
        // cancel is reported as a cancel, with no system error.
        releaseStatements();
        m_stored.clear();
        m_cancelled = m_cancel;
        m_systemError = m_cancelled ? 0 : vx::systemErrorOf(e);
        return e.message();
    } catch (const std::exception &e) {
        releaseStatements();
        m_stored.clear();
        m_cancelled = m_cancel;
        return QString::fromUtf8(e.what());
    }
    discard();
    return QString();
}

void ImportBatch::refreshStatistics()
{
    // The stored mark is not taken back by a later failure, so this covers all tables that had
    // rows committed since the batch was created.
    QStringList tables;
    for (const Table &t : std::as_const(m_tables))
        if (t.stored)
            tables << t.name;
    if (tables.isEmpty())
        return;
    try {
        RefreshIndexStatistics(m_connection, tables);
    } catch (const std::exception &e) {
        qWarning().noquote() << "The index statistics were not recomputed:" << QString::fromUtf8(e.what());
    }
}

void ImportLookup::clear()
{
    m_byName.clear();
    m_byNumber.clear();
    m_pendingNames.clear();
    m_pendingNumbers.clear();
}

void ImportLookup::read(vx::FbTransaction &tr, const QString &sql)
{
    vx::FbStatement st(tr, sql);
    st.execute();
    while (st.fetch())
        insert(st.value(0).toInt(), st.value(1).toString(), st.columnCount() > 2 ? st.value(2) : QVariant());
}

// Entries are stored under this key, so setLooseNames() belongs before the first insert; switching
// later can leave earlier names unfindable.
QString ImportLookup::key(const QString &name) const
{
    return m_loose ? name.trimmed().toCaseFolded() : name;
}

// Name and number are indexed independently. After (1, A, 33) and (2, A, 34), the name A finds row
// 1 while the number 34 finds row 2.
void ImportLookup::insert(int id, const QString &name, const QVariant &number)
{
    const Entry e{id, name};
    // the first row of a name or number is the one found, as a search from the top finds it
    const QString k = key(name);
    if (!m_byName.contains(k))
        m_byName.insert(k, e);
    if (!number.isNull() && number.isValid() && !m_byNumber.contains(number.toLongLong()))
        m_byNumber.insert(number.toLongLong(), e);
}

void ImportLookup::insertPending(int id, const QString &name, const QVariant &number)
{
    // Only keys that are new are noted, so that dropPending() cannot remove an entry that was
    // there before. The check must precede insert(), after which the key is always present.
    if (const QString k = key(name); !m_byName.contains(k))
        m_pendingNames << k;
    if (!number.isNull() && number.isValid() && !m_byNumber.contains(number.toLongLong()))
        m_pendingNumbers << number.toLongLong();
    insert(id, name, number);
}

// Aliases are not noted as pending, so neither acceptPending() nor dropPending() touches them; the
// id given here should already be a stored one.
void ImportLookup::insertAlias(const QString &alias, int id, const QString &name)
{
    const QString k = key(alias);
    if (!k.isEmpty() && !m_byName.contains(k))
        m_byName.insert(k, Entry{id, name});
}

// The pointer leads into the hash and is good only until the lookup is next changed.
const ImportLookup::Entry *ImportLookup::byName(const QString &name) const
{
    const auto it = m_byName.constFind(key(name));
    return it == m_byName.constEnd() ? nullptr : &*it;
}

const ImportLookup::Entry *ImportLookup::byNumber(qint64 number) const
{
    const auto it = m_byNumber.constFind(number);
    return it == m_byNumber.constEnd() ? nullptr : &*it;
}

// Call it after a successful apply() and before the batch's next one, which clears the numbers. A
// name and a number hold separate copies of the entry, so both are updated.
void ImportLookup::acceptPending(const ImportBatch &batch)
{
    for (const QString &n : std::as_const(m_pendingNames))
        if (const auto it = m_byName.find(n); it != m_byName.end())
            it->id = batch.storedId(it->id).toInt();
    for (qint64 n : std::as_const(m_pendingNumbers))
        if (const auto it = m_byNumber.find(n); it != m_byNumber.end())
            it->id = batch.storedId(it->id).toInt();
    m_pendingNames.clear();
    m_pendingNumbers.clear();
}

void ImportLookup::dropPending()
{
    for (const QString &n : std::as_const(m_pendingNames))
        m_byName.remove(n);
    for (qint64 n : std::as_const(m_pendingNumbers))
        m_byNumber.remove(n);
    m_pendingNames.clear();
    m_pendingNumbers.clear();
}
