#pragma once
// The browsing query of the collection: the count, one page of items with their status lists and
// holding sums, and the counts of the status bar, under the condition and order of the filter
// controls.
#include "data/CollectionCondition.h"
#include "data/CollectionSideCounts.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace vx {
class DataSet;
class FbConnection;
class FbTransaction;
} // namespace vx

// ---------------------------------------------------------------------------------------------------
// The query
// ---------------------------------------------------------------------------------------------------

// The page window of the browser: the first row to skip and the end of the page.
struct CollectionPageRange {
    int start = 0;
    int end = 1000;
};

// The texts of the status bar and the "of n" label.
struct CollectionStatusTexts {
    QString panel0;
    QString panel1;
    QString itemsCount;
    bool itemsCountVisible = false;
};

// The words the status-bar texts are made of (resource texts, in the active language).
struct CollectionStatusWords {
    QString showing = QStringLiteral("Showing");
    QString of = QStringLiteral("of");
    QString records = QStringLiteral("records");
    QString selectedRecords = QStringLiteral("selected records");
};

CollectionStatusTexts CollectionStatusBarTexts(int recCount, int recCountView, int selectedCount, bool visible,
                                               const CollectionStatusWords &words = CollectionStatusWords());

// Counts the matching items and opens a page of them. The condition and order in force are taken
// from the filter state at each recount (snapshot); loads without recount, the cumulative sums and
// the hand-offs to other windows use that snapshot.
class CollectionQuery {
public:
    explicit CollectionQuery(vx::FbConnection &connection);

    // Takes a new snapshot of the condition and order from the state.
    void takeSnapshot(const CollectionFilterState &state);
    QString where() const { return m_where; }
    QString orderBy() const { return m_orderBy; }
    QStringList sortFields() const { return m_sortFields; }
    QStringList sortDescFields() const { return m_sortDescFields; }

    // The number of matching items under the snapshot: read from the statistics row without a
    // condition, counted otherwise. A count that reads the matching items one by one reads them,
    // for pageEnd above 0, in the snapshot's order and keeps the keys of the first pageEnd of them,
    // so that a page ending there is read by its keys instead of from every item again.
    int count(int pageEnd = 0);

    // Loads the page into page: with recount, counts under the state's condition and keeps it as
    // the new snapshot only when the count succeeded; without recount but with a knownCount other
    // than -1, takes the state's snapshot and that count; otherwise keeps snapshot and count. The
    // range is clamped (start at least 0, end above start and at most one page after it; back to
    // 0 .. pageSize when start is at or past a non-zero count) and written back. The page set gets
    // the browse columns, the status lists and the holding sums, rows in the snapshot's order.
    void load(vx::DataSet &page, bool recount, int knownCount, const CollectionFilterState &state,
              CollectionPageRange &range, int pageSize);

    // Opens the page of a range (clamped already) under the snapshot and the count in force, rows
    // in the snapshot's order: what load does after its count.
    void openPage(vx::DataSet &page, const CollectionPageRange &range);

    int recCount() const { return m_recCount; }
    int recCountView() const { return m_recCountView; }
    void setRecCount(int count); // insert and delete bookkeeping

    // The statements load runs under the snapshot: the count, and the page for a range (which may
    // read a few keys first to narrow the items it sorts; its rows come numbered, not sorted: see
    // CollectionPageStatement).
    QString countStatement() const;
    QString pageStatement(const CollectionPageRange &range);

    // Clamps a page range against a count and page size (see load).
    static CollectionPageRange clampRange(CollectionPageRange range, int recCount, int pageSize);

    // In a collection of at least fromItems items, a count that tests every item, and a sort that
    // has to see every item for one of the first pages, are split into parts ranges of identifiers
    // read side by side, each on an attachment of its own. One part never splits. By default as
    // many parts as the processor has cores, at most four, from 20,000 items.
    void setScanSplit(int parts, qint64 fromItems);
    static int defaultScanParts();
    // A sort that has to see every item, for one of the first pages of a collection of that size,
    // sorts only the items within a bound of its first key: the value of a sample of the items at
    // the page end's share of the count, times margin, plus slack rows. When the page then comes
    // out short, load sorts every item after all.
    void setSortBound(double margin, int slack);
    // A count that tests every item keeps the matching identifiers when there are at most this
    // many; their page is then read by key instead of testing every item again.
    void setKeptMatches(int limit) { m_keptMatches = limit; }
    // A count that tests every item reads the matches in the page's order while the sample
    // expects at most this many of them.
    void setSortedMatches(qint64 limit) { m_sortedMatches = limit; }

private:
    struct Snapshot {
        QStringList terms;
        int builderIndex = -1;
        QString where;
        QString orderBy;
        QStringList sortFields;
        QStringList sortDescFields;
    };
    struct Counted {
        qint64 total = 0;
        int count = 0;
        // every matching item, when the count read them one by one and they were few
        std::optional<QList<qint64>> matches;
        // the leading matches in the snapshot's order: the first lead of each part the count read,
        // in that order (every matching item among the first lead of the order is one of them)
        std::optional<QList<QList<qint64>>> leaders;
        int lead = 0;
    };
    static Snapshot snapshotOf(const CollectionFilterState &state);
    void setSnapshot(Snapshot snap);
    // Counts the items of a condition (and the whole collection); throws when the engine refuses it.
    // A condition tested on every item reads the matching identifiers instead of counting them and
    // keeps them while they are few, so that the page of few items is read by their keys; with lead
    // above 0 and an order over the item's own columns it reads them in that order and keeps the
    // first lead of each part as well.
    Counted countFor(const Snapshot &snap, int lead);
    // The page statement for a range, and whether it sorts only the items within a bound (which
    // the page's row count then has to confirm).
    struct PagePlan {
        QString sql;
        bool bounded = false;
    };
    PagePlan pagePlan(const CollectionPageRange &range);
    // The page read by the keys the count kept (of the leading matches, the first perPart of each
    // part when above 0); none when they do not hold it.
    std::optional<PagePlan> keyedPage(const CollectionPageRange &range, int perPart = 0);
    // Opens the first page from fewer of the leading matches when that is provably the page of
    // all of them; false (and the page closed) otherwise.
    bool openFewerLeaders(vx::DataSet &page, const CollectionPageRange &range);
    // The page statement that sorts only the items within a bound of the first sort key, taken
    // from a sample of the items; empty when no bound applies.
    QString boundedSortedPage(const CollectionPageRange &range);

    // The page's keys walked in the order of the sort's index; none when the walk does not pay.
    std::optional<PagePlan> walkedPage(const CollectionPageRange &range);
    // The page of the second half that sorts only the items from a bound to the order's end.
    std::optional<PagePlan> tailPage(const CollectionPageRange &range);
    // The condition on COL.ID of the sample: short runs of identifiers spread over the collection;
    // empty for an empty collection.
    static QString sampleRuns(vx::FbTransaction &tr);
    // The matching items of a collection of total items, estimated from the sample.
    static qint64 estimatedMatches(vx::FbTransaction &tr, const QString &where, qint64 total);
    // The first sort key's values of a sample of the matching items, in the key's order.
    QList<QVariant> sampleKeys(const QString &expr, bool descending);
    void setCounted(const Counted &c);
    // Drops the count's kept matches (the items may have changed since).
    void forgetCounted();

    vx::FbConnection &m_connection;
    QStringList m_terms;      // the partial conditions of the snapshot
    int m_builderIndex = -1;  // which of them is the filter builder's text
    QString m_where;
    QString m_orderBy;
    qint64 m_total = 0;       // items in the collection at the last count
    QStringList m_sortFields;
    QStringList m_sortDescFields;
    int m_recCount = 0;
    int m_recCountView = 0;
    // The matching items of the last count while they are few (sorted); none otherwise, and
    // dropped with the snapshot they were counted under.
    std::optional<QList<qint64>> m_matches;
    // The leading matches of the last count in the snapshot's order (see Counted), and how many of
    // the order they hold.
    std::optional<QList<QList<qint64>>> m_leaders;
    int m_lead = 0;
    bool m_countedNow = false; // m_recCount was counted under the snapshot and nothing changed since
    int m_scanParts = defaultScanParts();
    qint64 m_scanFrom = CollectionSql::kSideBySideFrom;
    double m_boundMargin = 3.0;
    int m_boundSlack = 8;
    int m_keptMatches = 3000;
    qint64 m_sortedMatches = 20000;
};
