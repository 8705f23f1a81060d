#pragma once
// The condition and order texts of the browsing query, built from what the filter controls hold.
//
// The condition and order are plain texts because other windows (exports, reports, submissions)
// take them over. Every literal in them goes through sqlQuoted (or is written as a number) and every
// column name goes through a list of known columns, so no typed text reaches SQL unquoted.
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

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

// The pieces of the condition builder the count and page statements build on.
namespace CollectionSql {

// The identifier as the browser shows it: zero-padded to seven digits.
extern const char *const kIndexAuto;

QString dateLiteral(const QDate &d);

// expr IN the identifiers, in chunks below the engine's limit of values per list; runs of
// consecutive numbers become one BETWEEN. Empty for no identifiers.
QString idList(const QString &expr, const QList<qint64> &ids);

// The non-blank partial conditions in their order: view-by-status, view-by list (not for the
// statistics form), filter panel, search and, last, the filter builder's condition.
QStringList collectionTerms(const CollectionFilterState &state, bool statistics);
// " WHERE " and the terms AND-joined; empty for no terms.
QString joinConditions(const QStringList &terms);

// The terms of a condition that test nothing of an item but the rows of one of its detail tables
// (its statuses or keywords, or a total over its holdings, purchases or sales), taken out of the
// condition, for statements that read the identifiers of the items and keep those that pass:
// such a term, tested for every item, costs the engine a look-up on the detail table's index per
// item, where the detail rows of a range of items read once on that index cost far less.
struct DetailTerms {
    QString where;     // the condition without them (empty when no other term is left)
    QStringList tails; // per term taken: "FROM ... " of a statement whose rows are the L.COL_ID of
                       // the items passing it, kDetailRange in it taking a test of L.COL_ID
};
extern const QLatin1String kDetailRange;
// Only terms ANDed at the top of a condition of this builder are taken, and only in the forms
// it writes them; a condition with an OR at its top is left whole.
DetailTerms takeDetailTerms(const QString &where);

// Sort names of the holding sums over the quantity rows, and of the computed columns.
const QStringList &quantitySums();
const QStringList &computedColumns();
// Sort names as the order compares them: trimmed and upper-cased.
QSet<QString> sortKeySet(const QStringList &names);
// The alias a sort name is read under in the browse statement ("COL.", "Q.", ...; none for the
// computed columns).
QString sortPrefix(const QString &name);

} // namespace CollectionSql
