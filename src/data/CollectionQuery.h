#pragma once
// The browsing query of the collection: the condition and order texts built from what the filter
// controls hold, the count, one page of items with their status lists and holding sums, and the
// counts of the status bar.
//
// The condition and order are plain texts because other windows (exports, reports, submissions)
// take them over. Every literal in them goes through sqlQuoted (or is written as a number) and every
// column name goes through a list of known columns, so no typed text reaches SQL unquoted.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace vx {
class DataSet;
class FbConnection;
class FbTransaction;
} // namespace vx

// ---------------------------------------------------------------------------------------------------
// What the filter controls hold
// ---------------------------------------------------------------------------------------------------

// How a quick filter's check-list values are compared (the field captions the filter panel offers).
enum class CollectionQuickListKind {
    Plain,         // ParameterFieldName IN (quoted values)
    Country,       // COL.COU_ID IN (ids)
    Keyword,       // items linked to one of the keyword ids
    Album,         // items with a holding row in one of the albums (quoted)
    Location,      // ... at one of the locations (quoted)
    Condition,     // ... in one of the conditions (quoted)
    CertifiedBy,   // ... certified by one of the values (quoted)
    PurchasedFrom, // items purchased from one of the person ids
    SoldTo,        // items sold to one of the person ids
    People,        // items purchased from or sold to one of the person ids
};

// One quick filter: a field and either a typed text or the values ticked in its check list.
struct CollectionQuickFilter {
    // ParameterFieldName of the filter parameter row of the chosen caption ("COL.NAME", ...). Empty
    // when the caption has no parameter row: the quick filter then adds nothing.
    QString parameterFieldName;
    bool hasParameterRow = false;
    CollectionQuickListKind kind = CollectionQuickListKind::Plain;
    // The typed text of the visible text editor; when not blank it wins over the check list.
    QString text;
    // The text matches anywhere (catalogue numbers), not only at the start.
    bool containsMatch = false;
    // The ticked check-list values, resolved through the caption's lookup list: identifiers for
    // Country, Keyword, PurchasedFrom, SoldTo and People, the listed texts for the others.
    QStringList listValues;
};

// A value row of the filter panel ("Selling Value", "Price (SUM)", ... with an operator).
struct CollectionValueFilter {
    int item = 0;     // 0..15 in the order of the item combo
    int op = 0;       // 0 "=", 1 ">", 2 "<", 3 "<>"
    std::optional<double> value;
};

// A date row of the filter panel.
struct CollectionDateFilter {
    int item = 0;     // 0 first issued, 1 last issued, 2 purchase, 3 sale, 4 added, 5 last edit
    QDate date;       // null: the row does not count
};

// Everything the view-by-status list, the view-by list, the filter panel, the search box and the
// filter builder set, as read for one load. A plain value: the browser fills it from its controls.
struct CollectionFilterState {
    // View-by-status list: the ticked rows.
    bool statusAllTicked = false;       // the "all" row (ID -1)
    bool statusUndefinedTicked = false; // the "undefined" row (ID -2)
    QList<int> statusIds;               // the ticked status identifiers, in list order

    // View-by list: the chosen item of cbViewBy (-1 none) and the ticked rows.
    int viewByIndex = -1;
    bool viewByAllTicked = false;
    bool viewByUndefinedTicked = false;
    QStringList viewByValues;           // the ticked rows' trimmed IDs, in list order

    // Filter panel.
    int yearItem = 0;                   // 0 issued, 1 first issued, 2 last issued
    std::optional<int> yearFrom;
    std::optional<int> yearTo;
    std::array<CollectionDateFilter, 2> dates;
    std::array<CollectionValueFilter, 2> values;
    int quantityItem = 0;               // 0..7 in the order of the item combo
    int quantityOp = 0;                 // 0 "=", 1 ">", 2 "<", 3 "<>"
    std::optional<qint64> quantity;
    QList<int> panelStatusIds;          // the checked statuses of the panel's status list
    std::array<CollectionQuickFilter, 3> quickFilters;

    // Search box: the text (empty when blank or the placeholder) and the field item (0 all fields).
    QString searchText;
    int searchField = 0;

    // Filter builder: its condition, used only while enabled.
    bool filterBuilderEnabled = false;
    QString filterBuilderText;

    // Sort list and the subset sorted descending.
    QStringList sortFields;
    QStringList sortDescFields;
};

// ---------------------------------------------------------------------------------------------------
// Condition and order
// ---------------------------------------------------------------------------------------------------

struct CollectionQueryTexts {
    QString where;   // empty, or beginning with " WHERE "
    QString orderBy; // empty, or beginning with " ORDER BY "
};

// The condition and order texts for the state. Pure: reads nothing but its argument.
CollectionQueryTexts BuildCollectionQueryTexts(const CollectionFilterState &state);

// The condition alone: the view-by-status, view-by, filter-panel, search and builder conditions.
QString BuildCollectionCondition(const CollectionFilterState &state);

// The condition the statistics form builds from its own controls: the same rules without the
// view-by list and the filter builder.
QString BuildStatisticsCondition(const CollectionFilterState &state);

// The order text for a sort list. Unknown names are left out; COL.ID always ends the list so that
// pages never overlap or skip items.
QString BuildCollectionSortOrder(const QStringList &sortFields, const QStringList &sortDescFields);

// The names of a sort list that are known browse columns or sort keys (upper-cased, trimmed), in
// order; for sort lists read from the settings file.
QStringList KnownCollectionSortFields(const QStringList &sortFields);

// ---------------------------------------------------------------------------------------------------
// The query
// ---------------------------------------------------------------------------------------------------

// The page statement: the items of the page (first rows after skip, in the order of the sort list
// and then COL.ID) with every column of the item, NAME_YEAR, INDEX_AUTO_SHOW, the status lists
// STATUS_ID and STATUS_NAME, NEW_SORT and the holding sums. The page's keys are found with the sort
// keys alone; the wide rows and sums are read for those keys only.
QString CollectionPageStatement(const QString &where, const QStringList &sortFields, const QStringList &sortDescFields,
                                int first, int skip);
// The count statement for a condition.
QString CollectionCountStatement(const QString &where);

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
    // condition, counted otherwise.
    int count();

    // Loads the page into page: with recount, counts under the state's condition and keeps it as
    // the new snapshot only when the count succeeded; without recount but with a knownCount other
    // than -1, takes the state's snapshot and that count; otherwise keeps snapshot and count. The
    // range is clamped (start at least 0, end above start and at most one page after it; back to
    // 0 .. pageSize when start is at or past a non-zero count) and written back. The page set gets
    // the browse columns, the status lists and the holding sums, rows in the snapshot's order.
    void load(vx::DataSet &page, bool recount, int knownCount, const CollectionFilterState &state,
              CollectionPageRange &range, int pageSize);

    int recCount() const { return m_recCount; }
    int recCountView() const { return m_recCountView; }
    void setRecCount(int count) { m_recCount = count; } // insert and delete bookkeeping

    // The statements load runs under the snapshot: the count, and the page for a range (which may
    // read a few keys first to narrow the items it sorts).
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
    };
    static Snapshot snapshotOf(const CollectionFilterState &state);
    void setSnapshot(Snapshot snap);
    static QString countStatementOf(const QString &where, const QStringList &terms, int builderIndex);
    // Counts the items of a condition (and the whole collection); throws when the engine refuses it.
    Counted countFor(const QString &where, const QStringList &terms, int builderIndex);
    // The conditions of parts identifier ranges that together hold every item; empty when the
    // collection is too small to split.
    QStringList scanRanges(vx::FbTransaction &tr, int parts) const;
    // The page statement for a range, and whether it sorts only the items within a bound (which
    // the page's row count then has to confirm).
    struct PagePlan {
        QString sql;
        bool bounded = false;
    };
    PagePlan pagePlan(const CollectionPageRange &range);
    // The page statement that sorts only the items within a bound of the first sort key, taken
    // from a sample of the items; empty when no bound applies.
    QString boundedSortedPage(const CollectionPageRange &range);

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
    int m_scanParts = defaultScanParts();
    qint64 m_scanFrom = 20000;
    double m_boundMargin = 3.0;
    int m_boundSlack = 8;
};
