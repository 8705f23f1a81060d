#include "data/CollectionQuery.h"

#include "data/CollectionSideCounts.h"
#include "data/CollectionStatements.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbReadCursor.h"
#include "platform/db/FbSideBySide.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace CollectionSql;

namespace {

// Gives a page statement to the page with the count and offset of its keys as parameters: the
// pages of one query then share one text, and the engine's statement prepared for the first of
// them serves the next ones (the kept statements of the connection). A statement that carries a
// question mark of its own keeps its numbers.
void setPageSql(vx::DataSet &page, const QString &sql)
{
    static const QRegularExpression keys(QStringLiteral("\\(SELECT FIRST (\\d+) SKIP (\\d+) COL\\.ID"));
    const QRegularExpressionMatch m = keys.match(sql);
    if (!m.hasMatch() || sql.contains(QLatin1Char('?'))) {
        page.setSql(sql);
        return;
    }
    QString text = sql;
    text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("(SELECT FIRST (?) SKIP (?) COL.ID"));
    page.setSql(text);
    page.setParams({m.captured(1).toInt(), m.captured(2).toInt()});
}

} // namespace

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
    forgetCounted();
}

void CollectionQuery::forgetCounted()
{
    m_matches.reset();
    m_leaders.reset();
    m_lead = 0;
    m_countedNow = false;
}

void CollectionQuery::setCounted(const Counted &c)
{
    m_total = c.total;
    m_recCount = c.count;
    m_matches = c.matches;
    m_leaders = c.leaders;
    m_lead = c.lead;
    m_countedNow = true;
}

void CollectionQuery::setRecCount(int count)
{
    m_recCount = count;
    forgetCounted();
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

// A condition that names the matching items stays well below the engine's statement size.
constexpr int kMaxKeyedCondition = 40000;

// Columns with an index of their own that the engine can walk in order (texts and whole numbers).
// The rows of the order a load's count keeps for its page: up to the end of the page asked for
// (or of the first page, where a start past the count takes it), while that stays near the start.
int leadFor(const CollectionPageRange &range, int pageSize)
{
    constexpr int kMaxLead = 5000;
    const CollectionPageRange r = CollectionQuery::clampRange(range, 0, pageSize);
    const int size = pageSize > 0 ? pageSize : 1000;
    return r.end <= kMaxLead ? qMax(size, r.end) : size;
}

// An order over the item's own columns (or none: the identifier's), which a statement over the
// collection table alone can sort by.
bool ownColumnsOrder(const QStringList &sortFields)
{
    return std::all_of(sortFields.cbegin(), sortFields.cend(), [](const QString &f) { return sortPrefix(f) == QLatin1String("COL."); });
}

bool walkable(const QString &f)
{
    static const QStringList columns = {QStringLiteral("NAME"),     QStringLiteral("NAME_SORT"),   QStringLiteral("SERIES"),
                                        QStringLiteral("SERIES_SORT"), QStringLiteral("COU_NAME"), QStringLiteral("ISSUED_YEAR"),
                                        QStringLiteral("CURRENCY")};
    return columns.contains(f);
}

} // namespace

int CollectionQuery::defaultScanParts()
{
    return sideBySideParts();
}

void CollectionQuery::setScanSplit(int parts, qint64 fromItems)
{
    m_scanParts = qMax(1, parts);
    m_scanFrom = fromItems;
}

void CollectionQuery::setSortBound(double margin, int slack)
{
    m_boundMargin = margin;
    m_boundSlack = slack;
}

QString CollectionQuery::sampleRuns(vx::FbTransaction &tr)
{
    // short runs of identifiers spread over the collection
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
    return runs.join(QStringLiteral(" OR "));
}

qint64 CollectionQuery::estimatedMatches(vx::FbTransaction &tr, const QString &where, qint64 total)
{
    // the share of the sample's items that match, of every item
    const QString runs = sampleRuns(tr);
    if (runs.isEmpty())
        return total;
    const qint64 seen = vx::FbStatement::scalar(tr, CollectionCountStatement(QStringLiteral(" WHERE ") + runs)).toLongLong();
    const qint64 hits = vx::FbStatement::scalar(tr, CollectionCountStatement(andCondition(where, runs))).toLongLong();
    return seen > 0 ? hits * total / seen : total;
}

QList<QVariant> CollectionQuery::sampleKeys(const QString &expr, bool descending)
{
    // the items of short runs of identifiers spread over the collection, in the order of the sort
    // key as the engine sorts it
    QList<QVariant> sample;
    m_connection.ensureOpen();
    vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
    const QString runs = sampleRuns(tr);
    if (runs.isEmpty())
        return {};
    vx::FbStatement st(tr, QStringLiteral("SELECT %1 FROM BAN_COLLECTION COL%2 ORDER BY 1%3")
                               .arg(expr, andCondition(m_where, runs), descending ? QStringLiteral(" DESC") : QString()));
    st.execute();
    while (st.fetch())
        sample << (st.isNull(0) ? QVariant() : st.value(0));
    return sample;
}

std::optional<CollectionQuery::PagePlan> CollectionQuery::tailPage(const CollectionPageRange &range)
{
    // A page in the second half of a large collection's order, when the count is exact (no
    // condition: the statistics row; else counted for this load): only the items from a bound of
    // the first sort key to the end of the order are sorted, the bound taken from a sample in the
    // reverse order. The items before the bound are the count less those from the bound on.
    const int first = range.end - range.start;
    if (first <= 0 || m_total < m_scanFrom || range.start <= m_recCount / 2 || range.start >= m_recCount ||
        (!m_where.isEmpty() && !m_countedNow))
        return std::nullopt;
    // without a sort list the items are in identifier order
    const QString key = m_sortFields.isEmpty() ? QStringLiteral("ID") : m_sortFields.first();
    if (sortPrefix(key) != QLatin1String("COL.") || holdingSumParts(key))
        return std::nullopt;
    const bool descending = sortKeySet(m_sortDescFields).contains(key);
    const QString expr = sortExpression(key);
    // the reverse of an ascending order (no value first) is the descending one (no value last)
    const QList<QVariant> sample = sampleKeys(expr, !descending);
    const qint64 tail = qint64(m_recCount) - range.start;
    const qint64 at = qint64(std::ceil(double(sample.size()) * double(tail) / double(qMax(1, m_recCount)) * m_boundMargin)) + m_boundSlack;
    if (at < 0 || at >= sample.size() || sample[int(at)].isNull())
        return std::nullopt;
    const QString value = literal(sample[int(at)]);
    if (value.isEmpty())
        return std::nullopt;
    const QString test = descending ? QStringLiteral("%1 <= %2 OR %1 IS NULL").arg(expr, value) : QStringLiteral("%1 >= %2").arg(expr, value);
    const QString where = andCondition(m_where, test);
    qint64 items = m_recCount;
    qint64 fromBound = 0;
    {
        vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
        if (m_where.isEmpty())
            items = vx::FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toLongLong();
        fromBound = vx::FbStatement::scalar(tr, CollectionCountStatement(where)).toLongLong();
    }
    const qint64 skip = range.start - (items - fromBound);
    if (skip < 0)
        return std::nullopt; // the bound holds too few items
    return PagePlan{CollectionPageStatement(where, m_sortFields, m_sortDescFields, first, int(skip))};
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

    const QList<QVariant> sample = sampleKeys(expr, descending);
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

std::optional<CollectionQuery::PagePlan> CollectionQuery::walkedPage(const CollectionPageRange &range)
{
    // Sorted by one indexed column: walk its index for the keys of the page's first and last rows,
    // then sort only the items between those keys by the column and the identifier. Ties beyond
    // the page's ends are thus ordered by identifier exactly as a sort of every item would order
    // them. Pages in the second half are cheaper to sort whole. The walk passes about
    // (start + rows) * items / matches items before the page is full: it pays only while the
    // matches are many, else testing every item once and sorting the matches is cheaper.
    const int first = range.end - range.start;
    const QSet<QString> desc = sortKeySet(m_sortDescFields);
    if (m_sortFields.size() != 1 || !walkable(m_sortFields[0]) || desc.contains(m_sortFields[0]) || first <= 0 ||
        range.start > m_recCount / 2)
        return std::nullopt;
    if (!m_where.isEmpty() && (qint64(range.start) + first) * 4 > qint64(m_recCount))
        return std::nullopt;
    const QString column = QStringLiteral("COL.") + m_sortFields[0];
    m_connection.ensureOpen();
    vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
    QVariant low, high;
    bool any = false;
    {
        vx::FbStatement walk(tr, QStringLiteral("SELECT FIRST %1 SKIP %2 %3 FROM BAN_COLLECTION COL%4 ORDER BY %3")
                                     .arg(first)
                                     .arg(range.start)
                                     .arg(column, m_where));
        walk.execute();
        while (walk.fetch()) {
            if (!any)
                low = walk.value(0);
            high = walk.value(0);
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    QString between;
    int before = 0;
    if (low.isNull()) {
        between = high.isNull() ? column + QStringLiteral(" IS NULL") : QStringLiteral("%1 IS NULL OR %1 <= %2").arg(column, literal(high));
    } else {
        between = QStringLiteral("%1 BETWEEN %2 AND %3").arg(column, literal(low), literal(high));
        // the items before the first key (no key sorts first)
        before = vx::FbStatement::scalar(
                     tr, CollectionCountStatement(andCondition(m_where, QStringLiteral("%1 < %2 OR %1 IS NULL").arg(column, literal(low)))))
                     .toInt();
    }
    return PagePlan{CollectionPageStatement(andCondition(m_where, between), m_sortFields, m_sortDescFields, first, range.start - before)};
}

std::optional<CollectionQuery::PagePlan> CollectionQuery::keyedPage(const CollectionPageRange &range, int perPart)
{
    // The matching items the count kept: all of them while they were few, or the leading ones of
    // the order when the page ends among them. They are read by their keys, the condition tested
    // again on them alone.
    const int first = range.end - range.start;
    QList<qint64> keys;
    if (m_matches && !m_matches->isEmpty()) {
        keys = *m_matches;
    } else if (m_leaders && first > 0 && qint64(range.start) + first <= m_lead) {
        for (const QList<qint64> &part : *m_leaders)
            keys += part.mid(0, perPart > 0 ? perPart : m_lead);
        std::sort(keys.begin(), keys.end());
    }
    if (keys.isEmpty())
        return std::nullopt;
    const QString from = keyedFrom(keys, kMaxKeyedCondition - int(m_where.size()));
    if (!from.isEmpty())
        return PagePlan{CollectionSql::pageStatement(from + m_where, m_sortFields, m_sortDescFields, first, range.start)};
    const QString keyed = andCondition(m_where, idList(QStringLiteral("COL.ID"), keys));
    if (keyed.size() >= kMaxKeyedCondition)
        return std::nullopt;
    return PagePlan{CollectionSql::pageStatement(QStringLiteral(" FROM BAN_COLLECTION COL") + keyed, m_sortFields, m_sortDescFields,
                                                 first, range.start)};
}

bool CollectionQuery::openFewerLeaders(vx::DataSet &page, const CollectionPageRange &range)
{
    // The first page mostly holds about as many items of each part: it is read from a share of
    // each part's leading matches, twice the page's share of a part, which the engine tests far
    // faster than every key. That page is the page of all matches unless it holds every one of
    // those leading matches of a part that had more of them: a missing item of a part would sort
    // after all of that part's leading matches read, which would then fill the page.
    const int first = range.end - range.start;
    if (!m_leaders || m_leaders->size() < 2 || range.start != 0 || first <= 0 || m_matches)
        return false;
    const int share = int((qint64(first) * 2 + m_leaders->size() - 1) / m_leaders->size());
    if (share >= m_lead)
        return false;
    const std::optional<PagePlan> plan = keyedPage(range, share);
    if (!plan)
        return false;
    setPageSql(page, plan->sql);
    page.open();
    QHash<qint64, int> partOf;
    for (int i = 0; i < m_leaders->size(); ++i)
        for (const qint64 id : m_leaders->at(i).mid(0, share))
            partOf.insert(id, i);
    QList<int> fromPart(m_leaders->size(), 0);
    for (page.first(); !page.eof(); page.next())
        ++fromPart[partOf.value(page.value(QStringLiteral("ID")).toLongLong(), 0)];
    page.first();
    for (int i = 0; i < m_leaders->size(); ++i)
        if (fromPart[i] >= share && m_leaders->at(i).size() > share) {
            page.close();
            return false;
        }
    return true;
}

CollectionQuery::PagePlan CollectionQuery::pagePlan(const CollectionPageRange &range)
{
    const int first = range.end - range.start;
    if (std::optional<PagePlan> keyed = keyedPage(range))
        return *keyed;
    if (std::optional<PagePlan> walked = walkedPage(range))
        return *walked;
    if (std::optional<PagePlan> tail = tailPage(range))
        return *tail;

    // Few matching items: find them from the detail tables' indexes. Many: walk the items in key
    // order and test each, which stops as soon as the page is full.
    const QString plain = QStringLiteral(" FROM BAN_COLLECTION COL") + m_where;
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

int CollectionQuery::count(int pageEnd)
{
    Snapshot snap;
    snap.terms = m_terms;
    snap.builderIndex = m_builderIndex;
    snap.where = m_where;
    snap.orderBy = m_orderBy;
    snap.sortFields = m_sortFields;
    snap.sortDescFields = m_sortDescFields;
    setCounted(countFor(snap, pageEnd));
    return m_recCount;
}

CollectionQuery::Counted CollectionQuery::countFor(const Snapshot &snap, int lead)
{
    const QString &where = snap.where;
    m_connection.ensureOpen();
    vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
    Counted c;
    c.total = vx::FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toLongLong();
    qint64 n = c.total;
    if (!where.isEmpty()) {
        const QString sql = CollectionSql::countStatement(where, snap.terms, snap.builderIndex);
        if (sql != CollectionCountStatement(where)) {
            n = vx::FbStatement::scalar(tr, sql).toLongLong();
        } else {
            // A condition tested on every item: its matches are read (side by side in parts of a
            // large collection) and kept while they are few. Read in the order of the page, each
            // part's first matches hold those of the whole order: the page then needs no second
            // pass over every item.
            const QStringList ranges = c.total >= m_scanFrom ? identifierRanges(tr, m_scanParts) : QStringList();
            // The engine's sort takes several kilobytes an item (its keys are wide): only matches
            // expected to stay few are sorted; many are found by walking the order instead. Matches
            // expected to be kept all (at most half the limit) are read in any order, which spares
            // the order's walk or sort: their page is read by their keys either way.
            bool ordered = lead > 0 && ownColumnsOrder(snap.sortFields) && c.total > m_keptMatches;
            if (ordered && c.total > qMin<qint64>(m_sortedMatches, qint64(m_keptMatches) * 2)) {
                const qint64 expected = estimatedMatches(tr, where, c.total);
                ordered = expected <= m_sortedMatches && expected * 2 > m_keptMatches;
            }
            const QString order = ordered ? snap.orderBy : QString();
            QStringList statements;
            for (const QString &r : ranges)
                statements << QStringLiteral("SELECT COL.ID FROM BAN_COLLECTION COL") + andCondition(where, r) + order;
            if (statements.isEmpty())
                statements << QStringLiteral("SELECT COL.ID FROM BAN_COLLECTION COL") + where + order;
            const int keep = m_keptMatches;
            const int leading = ordered ? lead : 0;
            std::vector<qint64> counts(size_t(statements.size()), 0);
            std::vector<QList<qint64>> ids(size_t(statements.size()));
            const auto read = [&counts, &ids, keep, leading](int i, auto &st) {
                qint64 rows = 0;
                QList<qint64> &mine = ids[size_t(i)];
                const int kept = qMax(keep, leading);
                while (st.fetch()) {
                    if (++rows <= kept)
                        mine << st.value(0).toLongLong();
                }
                counts[size_t(i)] = rows;
            };
            if (statements.size() == 1) {
                vx::FbStatement st(tr, statements.first());
                st.execute();
                read(0, st);
            } else {
                vx::runSideBySide(m_connection.database(), statements, read);
            }
            n = 0;
            for (qint64 part : counts)
                n += part;
            if (n <= keep) {
                QList<qint64> all;
                for (const QList<qint64> &part : ids)
                    all += part;
                std::sort(all.begin(), all.end());
                c.matches = all;
            } else if (leading > 0) {
                QList<QList<qint64>> first;
                for (const QList<qint64> &part : ids)
                    first << part.mid(0, leading);
                c.leaders = first;
                c.lead = leading;
            }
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
        const Counted c = countFor(snap, leadFor(range, pageSize));
        setSnapshot(std::move(snap));
        setCounted(c);
    } else if (knownCount != -1) {
        // the caller knows the count of the new condition (the view-by ticks): no count statement
        setSnapshot(snapshotOf(state));
        m_recCount = knownCount;
    } else {
        // a page of the condition in force: its items are tested again, as they may have changed
        forgetCounted();
    }
    range = clampRange(range, m_recCount, pageSize);
    m_recCountView = qMax(0, qMin(range.end, m_recCount) - range.start);
    openPage(page, range);
}

void CollectionQuery::openPage(vx::DataSet &page, const CollectionPageRange &range)
{
    page.close();
    page.setConnection(&m_connection);
    page.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
    page.setKeyFields({QStringLiteral("ID")});
    page.setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COLLECTION_ID_GEN"));
    page.setRowNumberColumn(pageRowColumn());
    if (openFewerLeaders(page, range))
        return;
    const PagePlan plan = pagePlan(range);
    setPageSql(page, plan.sql);
    page.open();
    // a bound taken from the sample that held fewer items than the page needs: sort them all
    if (plan.bounded && page.recordCount() < range.end - range.start) {
        page.close();
        setPageSql(page, CollectionPageStatement(m_where, m_sortFields, m_sortDescFields, range.end - range.start, range.start));
        page.open();
    }
}

