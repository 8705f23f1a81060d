/*
 * Counts the items of a collection per group, on a large collection with several statements at
 * once. partStatements reads the stored item count and, from fromItems up, asks identifierRanges
 * for conditions on COL.ID and builds one statement per range; a smaller collection, or one that
 * yields no ranges, gets a single statement with an empty range. groupedCounts runs the
 * statements, adds up the rows that agree in their group values and then drops the groups whose
 * deciding count is not positive.
 */
#include "data/CollectionSideCounts.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbReadCursor.h"
#include "platform/db/FbSideBySide.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QHash>
#include <QThread>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The last column and countColumn hold counts that differ from part to part, so they stay out of
// the key. Each value ends with the character 0x1f, which keeps the texts "ab", "c" and "a", "bc"
// apart.
QString groupKey(const QVariantList &row, int countColumn)
{
    QString key;
    for (int c = 0; c + 1 < row.size(); ++c) {
        if (c == countColumn)
            continue;
        // the type keeps a null apart from an empty text
        key += QString::number(row[c].isNull() ? -1 : row[c].typeId()) + QLatin1Char(':') + row[c].toString() + QChar(0x1f);
    }
    return key;
}

} // namespace

std::optional<std::pair<qint64, qint64>> CollectionSql::identifierSpan(vx::FbTransaction &tr)
{
    const QVariant low = vx::FbStatement::scalar(tr, QStringLiteral("SELECT MIN(ID) FROM BAN_COLLECTION"));
    // A step of 0 reads the generator without moving it.
    const QVariant high =
        vx::FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(BAN_COLLECTION_ID_GEN, 0) FROM RDB$DATABASE"));
    if (low.isNull() || high.isNull())
        return std::nullopt;
    return std::make_pair(low.toLongLong(), high.toLongLong());
}

int CollectionSql::sideBySideParts()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

QStringList CollectionSql::identifierRanges(vx::FbTransaction &tr, int parts)
{
    if (parts < 2)
        return {};
    const std::optional<std::pair<qint64, qint64>> span = identifierSpan(tr);
    if (!span)
        return {};
    const auto [lo, hi] = *span;
    // Each range is to span at least two identifiers, so four parts need hi - lo of 8 or more; the
    // empty list makes partStatements fall back to one statement.
    if (hi - lo < qint64(parts) * 2)
        return {};
    // the first range is open below and the last open above: every item falls into exactly one,
    // also one whose identifier lies beyond the generator's value
    QStringList out;
    qint64 from = 0;
    for (int i = 1; i <= parts; ++i) {
        // Multiplying before dividing keeps the ranges even: lo 1, hi 100 and 4 parts give the
        // bounds 26, 51 and 76, and the last turn's 101 goes into no condition.
        const qint64 to = lo + (hi - lo + 1) * i / parts;
        if (i == 1)
            out << QStringLiteral("COL.ID < %1").arg(to);
        else if (i == parts)
            out << QStringLiteral("COL.ID >= %1").arg(from);
        else
            out << QStringLiteral("COL.ID >= %1 AND COL.ID < %2").arg(from).arg(to);
        from = to;
    }
    return out;
}

QStringList CollectionSql::partStatements(vx::FbConnection &connection,
                                          const std::function<QString(const QString &range)> &partStatement, qint64 fromItems)
{
    connection.ensureOpen();
    QStringList ranges;
    {
        vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
        const qint64 items = vx::FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toLongLong();
        if (items >= fromItems)
            ranges = identifierRanges(tr, sideBySideParts());
    }
    if (ranges.isEmpty())
        return {partStatement(QString())};
    QStringList statements;
    for (const QString &r : ranges)
        statements << partStatement(r);
    return statements;
}

QList<QVariantList> CollectionSql::groupedCounts(vx::FbConnection &connection,
                                                 const std::function<QString(const QString &range)> &partStatement, int countColumn,
                                                 qint64 fromItems)
{
    return groupedCounts(connection, partStatements(connection, partStatement, fromItems), countColumn);
}

QList<QVariantList> CollectionSql::groupedCounts(vx::FbConnection &connection, const QStringList &statements, int countColumn)
{
    // Sized before the reading begins: each statement appends to its own slot, so parts read at
    // the same time share no list.
    std::vector<QList<QVariantList>> parts(size_t(statements.size()));
    const auto read = [&parts](int i, auto &st) {
        while (st.fetch()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << (st.isNull(c) ? QVariant() : st.value(c));
            parts[size_t(i)] << row;
        }
    };
    if (statements.size() == 1) {
        vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
        vx::FbStatement st(tr, statements.first());
        st.execute();
        read(0, st);
    } else {
        vx::runSideBySide(connection, statements, read);
    }
    // one row per group: the counts of its parts added up
    QList<QVariantList> merged;
    QHash<QString, int> rowOf;
    for (const QList<QVariantList> &part : parts)
        for (const QVariantList &row : part) {
            // A row must hold countColumn and a further last column, or the additions below would
            // reach outside it or add one column twice.
            if (row.size() < 2 || countColumn >= row.size() - 1)
                continue;
            const QString key = groupKey(row, countColumn);
            const auto it = rowOf.constFind(key);
            if (it == rowOf.constEnd()) {
                rowOf.insert(key, int(merged.size()));
                merged << row;
            } else {
                QVariantList &into = merged[*it];
                into[countColumn] = into[countColumn].toLongLong() + row[countColumn].toLongLong();
                into.last() = into.last().toLongLong() + row.last().toLongLong();
            }
        }
    // The deciding count is tested only after the merge: a group with 0 in one range and 3 in
    // another is listed.
    QList<QVariantList> out;
    for (QVariantList &row : merged) {
        if (row.last().toLongLong() <= 0)
            continue;
        row.removeLast();
        out << row;
    }
    return out;
}
