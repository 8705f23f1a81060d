#include "data/CollectionQuery.h"

#include "data/CollectionStatements.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbSideBySide.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QSet>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace CollectionSql;

// ---------------------------------------------------------------------------------------------------
// Status bar
// ---------------------------------------------------------------------------------------------------

CollectionStatusTexts CollectionStatusBarTexts(int recCount, int recCountView, int selectedCount, bool visible,
                                               const CollectionStatusWords &w)
{
    CollectionStatusTexts t;
    if (!visible)
        return t;
    if (recCount == recCountView) {
        if (recCount > 0)
            t.panel0 = QStringLiteral("%1 %2 %3").arg(w.showing).arg(recCount).arg(w.records);
    } else if (recCountView >= 0) {
        t.panel0 = QStringLiteral("%1 %2 %3 %4 %5").arg(w.showing).arg(recCountView).arg(w.of).arg(recCount).arg(w.records);
    }
    if (selectedCount > 1)
        t.panel1 = QStringLiteral("%1 %2").arg(selectedCount).arg(w.selectedRecords);
    t.itemsCountVisible = recCount >= 0;
    if (t.itemsCountVisible)
        t.itemsCount = QStringLiteral("%1 %2").arg(w.of).arg(recCount);
    return t;
}

// ---------------------------------------------------------------------------------------------------
// The query
// ---------------------------------------------------------------------------------------------------

CollectionQuery::CollectionQuery(vx::FbConnection &connection) : m_connection(connection) {}

CollectionQuery::Snapshot CollectionQuery::snapshotOf(const CollectionFilterState &state)
{
    Snapshot snap;
    snap.terms = collectionTerms(state, false);
    snap.builderIndex =
        (state.filterBuilderEnabled && !state.filterBuilderText.trimmed().isEmpty()) ? int(snap.terms.size()) - 1 : -1;
    snap.where = joinConditions(snap.terms);
    snap.orderBy = BuildCollectionSortOrder(state.sortFields, state.sortDescFields);
    snap.sortFields = KnownCollectionSortFields(state.sortFields);
    snap.sortDescFields = state.sortDescFields;
    return snap;
}

void CollectionQuery::setSnapshot(Snapshot snap)
{
    m_terms = std::move(snap.terms);
    m_builderIndex = snap.builderIndex;
    m_where = std::move(snap.where);
    m_orderBy = std::move(snap.orderBy);
    m_sortFields = std::move(snap.sortFields);
    m_sortDescFields = std::move(snap.sortDescFields);
}

void CollectionQuery::takeSnapshot(const CollectionFilterState &state)
{
    setSnapshot(snapshotOf(state));
}

QString CollectionQuery::countStatement() const
{
    return CollectionSql::countStatement(m_where, m_terms, m_builderIndex);
}

namespace {

// Columns with an index of their own that the engine can walk in order (texts and whole numbers).
bool walkable(const QString &f)
{
    static const QStringList columns = {QStringLiteral("NAME"),     QStringLiteral("NAME_SORT"),   QStringLiteral("SERIES"),
                                        QStringLiteral("SERIES_SORT"), QStringLiteral("COU_NAME"), QStringLiteral("ISSUED_YEAR"),
                                        QStringLiteral("CURRENCY")};
    return columns.contains(f);
}

// The lowest identifier of the items and the generator's last one: the span the identifiers of
// the collection mostly lie in. None for an empty collection.
std::optional<std::pair<qint64, qint64>> identifierSpan(vx::FbTransaction &tr)
{
    const QVariant low = vx::FbStatement::scalar(tr, QStringLiteral("SELECT MIN(ID) FROM BAN_COLLECTION"));
    const QVariant high =
        vx::FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(BAN_COLLECTION_ID_GEN, 0) FROM RDB$DATABASE"));
    if (low.isNull() || high.isNull())
        return std::nullopt;
    return std::make_pair(low.toLongLong(), high.toLongLong());
}

} // namespace

int CollectionQuery::defaultScanParts()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

void CollectionQuery::setScanSplit(int parts, qint64 fromItems)
{
    m_scanParts = qMax(1, parts);
    m_scanFrom = fromItems;
}

QStringList CollectionQuery::scanRanges(vx::FbTransaction &tr, int parts) const
{
    if (parts < 2)
        return {};
    const std::optional<std::pair<qint64, qint64>> span = identifierSpan(tr);
    if (!span)
        return {};
    const auto [lo, hi] = *span;
    if (hi - lo < qint64(parts) * 2)
        return {};
    // the first range is open below and the last open above: every item falls into exactly one,
    // also one whose identifier lies beyond the generator's value
    QStringList out;
    qint64 from = 0;
    for (int i = 1; i <= parts; ++i) {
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

void CollectionQuery::setSortBound(double margin, int slack)
{
    m_boundMargin = margin;
    m_boundSlack = slack;
}

QString CollectionQuery::boundedSortedPage(const CollectionPageRange &range)
{
    const int first = range.end - range.start;
    const qint64 wanted = qint64(range.start) + first;
    if (first <= 0 || m_total < m_scanFrom || m_sortFields.isEmpty() || wanted * 4 > m_recCount)
        return {};
    const QString key = m_sortFields.first();
    const std::optional<HoldingSum> sum = holdingSumParts(key);
    if (!sum && (key == QLatin1String("ID") || sortPrefix(key) != QLatin1String("COL.")))
        return {};
    const bool descending = sortKeySet(m_sortDescFields).contains(key);
    const QString expr = sortExpression(key);

    // the sample: the items of short runs of identifiers spread over the collection, in the order
    // of the first sort key as the engine sorts it
    QList<QVariant> sample;
    {
        m_connection.ensureOpen();
        vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
        const std::optional<std::pair<qint64, qint64>> ids = identifierSpan(tr);
        if (!ids)
            return {};
        constexpr int kRuns = 32;
        constexpr int kRun = 32;
        const qint64 lo = ids->first;
        const qint64 span = qMax<qint64>(1, ids->second - lo + 1);
        QStringList runs;
        for (int i = 0; i < kRuns; ++i) {
            const qint64 from = lo + span * i / kRuns;
            runs << QStringLiteral("COL.ID BETWEEN %1 AND %2").arg(from).arg(from + kRun - 1);
        }
        vx::FbStatement st(tr, QStringLiteral("SELECT %1 FROM BAN_COLLECTION COL%2 ORDER BY 1%3")
                                   .arg(expr, andCondition(m_where, runs.join(QStringLiteral(" OR "))),
                                        descending ? QStringLiteral(" DESC") : QString()));
        st.execute();
        while (st.fetch())
            sample << (st.isNull(0) ? QVariant() : st.value(0));
    }
    // the sample's value below which the page's rows lie, with room to spare
    const qint64 at = qint64(std::ceil(double(sample.size()) * double(wanted) / double(m_recCount) * m_boundMargin)) + m_boundSlack;
    if (sample.isEmpty() || at >= sample.size())
        return {};
    const QVariant bound = sample[int(at)];

    QString from = QStringLiteral(" FROM BAN_COLLECTION COL");
    QString test;
    QStringList sortFields = m_sortFields;
    if (bound.isNull()) {
        // NULL sorts first: the page lies among the items without a value, which then need no
        // sorting by it
        if (descending)
            return {};
        test = sum ? QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 %2 WHERE %2.COL_ID = COL.ID)").arg(sum->table, sum->alias)
                   : expr + QStringLiteral(" IS NULL");
        sortFields.removeFirst();
    } else {
        const QString value = literal(bound);
        if (value.isEmpty())
            return {};
        if (sum) {
            // items with holdings only: their sums come from one pass over the detail table
            if (!descending)
                return {};
            from += QStringLiteral(" INNER JOIN (SELECT %2.COL_ID FROM %1 %2 GROUP BY %2.COL_ID HAVING SUM(%3) >= %4) G ON (G.COL_ID = COL.ID)")
                        .arg(sum->table, sum->alias, sum->expr, value);
        } else {
            test = descending ? QStringLiteral("%1 >= %2").arg(expr, value)
                              : QStringLiteral("%1 <= %2 OR %1 IS NULL").arg(expr, value);
        }
    }
    return CollectionSql::pageStatement(from + (test.isEmpty() ? m_where : andCondition(m_where, test)), sortFields, m_sortDescFields, first,
                           range.start);
}

QString CollectionQuery::pageStatement(const CollectionPageRange &range)
{
    return pagePlan(range).sql;
}

CollectionQuery::PagePlan CollectionQuery::pagePlan(const CollectionPageRange &range)
{
    const int first = range.end - range.start;
    const QString plain = QStringLiteral(" FROM BAN_COLLECTION COL") + m_where;

    // Sorted by one indexed column: walk its index for the keys of the page's first and last rows,
    // then sort only the items between those keys by the column and the identifier. Ties beyond
    // the page's ends are thus ordered by identifier exactly as a sort of every item would order
    // them. Pages in the second half are cheaper to sort whole.
    const QSet<QString> desc = sortKeySet(m_sortDescFields);
    if (m_sortFields.size() == 1 && walkable(m_sortFields[0]) && !desc.contains(m_sortFields[0]) && first > 0 &&
        range.start <= m_recCount / 2) {
        const QString column = QStringLiteral("COL.") + m_sortFields[0];
        m_connection.ensureOpen();
        vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
        QVariant low, high;
        bool any = false;
        {
            vx::FbStatement walk(tr, QStringLiteral("SELECT FIRST %1 SKIP %2 %3%4 ORDER BY %3")
                                         .arg(first)
                                         .arg(range.start)
                                         .arg(column, plain));
            walk.execute();
            while (walk.fetch()) {
                if (!any)
                    low = walk.value(0);
                high = walk.value(0);
                any = true;
            }
        }
        if (any) {
            QString between;
            int before = 0;
            if (low.isNull()) {
                between = high.isNull() ? column + QStringLiteral(" IS NULL")
                                        : QStringLiteral("%1 IS NULL OR %1 <= %2").arg(column, literal(high));
            } else {
                between = QStringLiteral("%1 BETWEEN %2 AND %3").arg(column, literal(low), literal(high));
                // the items before the first key (no key sorts first)
                before = vx::FbStatement::scalar(tr, CollectionCountStatement(andCondition(
                                                         m_where, QStringLiteral("%1 < %2 OR %1 IS NULL").arg(column, literal(low)))))
                             .toInt();
            }
            return {CollectionPageStatement(andCondition(m_where, between), m_sortFields, m_sortDescFields, first,
                                            range.start - before)};
        }
    }

    // Few matching items: find them from the detail tables' indexes. Many: walk the items in key
    // order and test each, which stops as soon as the page is full.
    const QString driven = drivenFrom(m_terms, m_builderIndex);
    const bool selective = driven.contains(QLatin1String(" INNER JOIN ")) && qint64(m_recCount) * 8 < m_total;
    if (!selective) {
        // A sort that has to see every item, on one of the first pages of a large collection:
        // only the items within a bound of the first sort key are sorted (load checks the bound).
        const QString bounded = boundedSortedPage(range);
        if (!bounded.isEmpty())
            return {bounded, true};
    }
    return {CollectionSql::pageStatement(selective ? driven : plain, m_sortFields, m_sortDescFields, first, range.start)};
}

int CollectionQuery::count()
{
    const Counted c = countFor(m_where, m_terms, m_builderIndex);
    m_total = c.total;
    m_recCount = c.count;
    return m_recCount;
}

CollectionQuery::Counted CollectionQuery::countFor(const QString &where, const QStringList &terms, int builderIndex)
{
    m_connection.ensureOpen();
    vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
    Counted c;
    c.total = vx::FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toLongLong();
    qint64 n = c.total;
    if (!where.isEmpty()) {
        const QString sql = CollectionSql::countStatement(where, terms, builderIndex);
        // A condition tested on every item of a large collection: the parts are counted side by side.
        const QStringList ranges = (c.total >= m_scanFrom && sql == CollectionCountStatement(where))
                                       ? scanRanges(tr, m_scanParts)
                                       : QStringList();
        if (ranges.isEmpty()) {
            n = vx::FbStatement::scalar(tr, sql).toLongLong();
        } else {
            QStringList statements;
            for (const QString &r : ranges)
                statements << CollectionCountStatement(andCondition(where, r));
            std::vector<qint64> counts(size_t(ranges.size()), 0);
            vx::runSideBySide(m_connection.database(), statements, [&counts](int i, vx::FbStatement &st) {
                if (st.fetch())
                    counts[size_t(i)] = st.value(0).toLongLong();
            });
            n = 0;
            for (qint64 part : counts)
                n += part;
        }
    }
    c.count = int(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
    return c;
}

CollectionPageRange CollectionQuery::clampRange(CollectionPageRange range, int recCount, int pageSize)
{
    if (pageSize <= 0)
        pageSize = 1000;
    const int maxStart = std::numeric_limits<int>::max() - pageSize;
    if (range.start < 0)
        range.start = 0;
    if (range.start > maxStart)
        range.start = maxStart;
    if (recCount > 0 && range.start >= recCount) {
        range.start = 0;
        range.end = pageSize;
    }
    // never more than one page, never an empty one
    if (range.end <= range.start || range.end - range.start > pageSize)
        range.end = range.start + pageSize;
    return range;
}

void CollectionQuery::load(vx::DataSet &page, bool recount, int knownCount, const CollectionFilterState &state,
                           CollectionPageRange &range, int pageSize)
{
    if (recount) {
        // the new condition counts first; a count that fails leaves the one in force untouched
        Snapshot snap = snapshotOf(state);
        const Counted c = countFor(snap.where, snap.terms, snap.builderIndex);
        setSnapshot(std::move(snap));
        m_total = c.total;
        m_recCount = c.count;
    } else if (knownCount != -1) {
        // the caller knows the count of the new condition (the view-by ticks): no count statement
        setSnapshot(snapshotOf(state));
        m_recCount = knownCount;
    }
    range = clampRange(range, m_recCount, pageSize);
    m_recCountView = qMax(0, qMin(range.end, m_recCount) - range.start);

    page.close();
    page.setConnection(&m_connection);
    page.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
    page.setKeyFields({QStringLiteral("ID")});
    page.setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COLLECTION_ID_GEN"));
    const PagePlan plan = pagePlan(range);
    page.setSql(plan.sql);
    page.open();
    // a bound taken from the sample that held fewer items than the page needs: sort them all
    if (plan.bounded && page.recordCount() < range.end - range.start) {
        page.close();
        page.setSql(CollectionPageStatement(m_where, m_sortFields, m_sortDescFields, range.end - range.start, range.start));
        page.open();
    }
}

