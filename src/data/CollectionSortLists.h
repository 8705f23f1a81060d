#pragma once
// The browser's sort lists and page window as plain values: the sort key of a column's field, a
// header click on the lists, and the page buttons.
#include <QString>
#include <QStringList>
#include <utility>

struct CollectionSortFlags {
    bool sortName = false;             // NAME sorts by NAME_SORT
    bool sortSeries = false;           // SERIES sorts by SERIES_SORT
    bool catalogueNoAsInteger = false; // WORLD_PAPER_MONEY_NUMBER sorts by its leading digits
};

// The flags as the settings hold them now.
CollectionSortFlags CollectionSortFlagsOfSettings();

// The column the field sorts by; empty for fields that sort nothing (pictures, statuses, none).
QString CollectionSortKey(const QString &Field, const CollectionSortFlags &Flags);

// A header click on the key: with Add the key joins the sort (a new key ascending, a known one
// turned round, in its place); without it the key alone, turned round when it was ascending.
// Every key of Fields stays in exactly one of Asc and Desc.
void ApplySortClick(QStringList &Fields, QStringList &Asc, QStringList &Desc, const QString &Key, bool Add);

// The page window (items skipped, end of the page) after "Next" or "Prior".
std::pair<int, int> NextPageWindow(int From, int To, int PageSize, int RecCount);
std::pair<int, int> PriorPageWindow(int From, int To, int PageSize, int RecCount);
