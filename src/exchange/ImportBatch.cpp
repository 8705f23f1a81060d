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
#include <cmath>
#include <limits>

namespace {

constexpr int kIdBlock = 512;

} // namespace

ImportColumns ImportColumns::read(vx::FbTransaction &tr, const QString &table)
{
    ImportColumns out;
    vx::FbStatement st(tr, QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_LENGTH "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
    st.bind(0, table.toUpper());
    st.execute();
    while (st.fetch()) {
        ImportColumn c;
        c.name = st.value(0).toString();
        c.type = short(st.value(1).toInt());
        c.subType = short(st.value(2).toInt());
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

std::optional<QVariant> ImportColumns::fit(const QString &name, const QVariant &value) const
{
    const ImportColumn *c = column(name);
    if (!c)
        return std::nullopt;
    return fit(*c, value);
}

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
        if (!ok || !std::isfinite(d) || (c.type == 10 && std::fabs(d) > double(std::numeric_limits<float>::max())))
            return std::nullopt;
        return QVariant(d);
    }
    case 12: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case 35: {
        const QDateTime t = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        return t.isValid() ? std::optional<QVariant>(QVariant(t)) : std::nullopt;
    }
    default:
        return value;
    }
}

ImportBatch::~ImportBatch() { releaseStatements(); }

void ImportBatch::releaseStatements()
{
    for (Table &t : m_tables)
        t.insert.reset();
    m_preparedOn = 0;
}

int ImportBatch::addTable(const QString &table, const QStringList &columns, const QString &generator)
{
    Table t;
    t.name = table;
    t.columns = columns;
    t.generator = generator;
    t.idColumn = int(columns.indexOf(QStringLiteral("ID")));
    m_tables.append(t);
    return int(m_tables.size()) - 1;
}

int ImportBatch::column(int table, const QString &name) const
{
    return int(m_tables[table].columns.indexOf(name));
}

qint64 ImportBatch::Ids::available() const
{
    qint64 n = 0;
    for (const IdRange &r : ranges)
        n += r.last - r.next + 1;
    return n;
}

void ImportBatch::drawIds(vx::FbTransaction &tr, const QString &generator, qint64 count)
{
    // Generators stand outside transactions: the numbers stay drawn whatever becomes of tr, and
    // those of a failed batch are simply never used.
    const qint64 last = vx::FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                                                        .arg(generator)
                                                        .arg(count))
                            .toLongLong();
    m_ids[generator].ranges.append({last - count + 1, last});
}

qint64 ImportBatch::nextId(const QString &generator)
{
    Ids &ids = m_ids[generator];
    if (ids.ranges.isEmpty()) {
        m_connection.ensureOpen();
        vx::FbTransaction tr(m_connection);
        drawIds(tr, generator, kIdBlock);
        tr.commit();
    }
    IdRange &r = ids.ranges.first();
    const qint64 id = r.next++;
    if (r.next > r.last)
        ids.ranges.removeFirst();
    return id;
}

QVariantList ImportBatch::newRow(int table)
{
    const Table &t = m_tables[table];
    QVariantList row;
    row.resize(t.columns.size());
    if (t.idColumn >= 0 && !t.generator.isEmpty())
        row[t.idColumn] = nextId(t.generator);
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

void ImportBatch::discard()
{
    for (Table &t : m_tables)
        t.rows.clear();
}

QString ImportBatch::apply(const std::function<void()> &busy, const std::function<void(vx::FbTransaction &)> &inTransaction)
{
    m_systemError = 0;
    if (isEmpty() && !inTransaction)
        return QString();
    try {
        m_connection.ensureOpen();
        m_connection.checkSameFile();
        // a connection opened anew since the last batch has none of the kept statements
        if (m_preparedOn != unsigned(*m_connection.handle()))
            releaseStatements();
        vx::FbTransaction tr(m_connection);
        int written = 0;
        for (Table &t : m_tables) {
            if (t.rows.isEmpty())
                continue;
            if (!t.insert) {
                QStringList names, marks;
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
                for (int i = 0; i < row.size(); ++i)
                    st.bind(i, row[i]);
                st.execute(tr);
                if (busy && ++written % 64 == 0)
                    busy();
            }
        }
        if (inTransaction)
            inTransaction(tr);
        // the numbers the next batch will likely take, drawn in this transaction rather than in
        // one of their own while the window waits
        for (const Table &t : std::as_const(m_tables)) {
            if (t.rows.isEmpty() || t.idColumn < 0 || t.generator.isEmpty())
                continue;
            const qint64 available = m_ids[t.generator].available();
            if (available < t.rows.size())
                drawIds(tr, t.generator, qMax<qint64>(kIdBlock, t.rows.size() - available));
        }
        if (busy)
            busy();
        tr.commit();
        for (Table &t : m_tables)
            t.stored = t.stored || !t.rows.isEmpty();
    } catch (const vx::FbError &e) {
        releaseStatements();
        m_systemError = vx::systemErrorOf(e);
        return e.message();
    } catch (const std::exception &e) {
        releaseStatements();
        return QString::fromUtf8(e.what());
    }
    discard();
    return QString();
}

void ImportBatch::refreshStatistics()
{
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

void ImportLookup::insert(int id, const QString &name, const QVariant &number)
{
    const Entry e{id, name};
    // the first row of a name or number is the one found, as a search from the top finds it
    if (!m_byName.contains(name))
        m_byName.insert(name, e);
    if (!number.isNull() && number.isValid() && !m_byNumber.contains(number.toLongLong()))
        m_byNumber.insert(number.toLongLong(), e);
}

void ImportLookup::insertPending(int id, const QString &name, const QVariant &number)
{
    if (!m_byName.contains(name))
        m_pendingNames << name;
    if (!number.isNull() && number.isValid() && !m_byNumber.contains(number.toLongLong()))
        m_pendingNumbers << number.toLongLong();
    insert(id, name, number);
}

void ImportLookup::insertAlias(const QString &alias, int id, const QString &name)
{
    if (!alias.isEmpty() && !m_byName.contains(alias))
        m_byName.insert(alias, Entry{id, name});
}

const ImportLookup::Entry *ImportLookup::byName(const QString &name) const
{
    const auto it = m_byName.constFind(name);
    return it == m_byName.constEnd() ? nullptr : &*it;
}

const ImportLookup::Entry *ImportLookup::byNumber(qint64 number) const
{
    const auto it = m_byNumber.constFind(number);
    return it == m_byNumber.constEnd() ? nullptr : &*it;
}

void ImportLookup::acceptPending()
{
    m_pendingNames.clear();
    m_pendingNumbers.clear();
}

void ImportLookup::dropPending()
{
    for (const QString &n : m_pendingNames)
        m_byName.remove(n);
    for (qint64 n : m_pendingNumbers)
        m_byNumber.remove(n);
    acceptPending();
}
