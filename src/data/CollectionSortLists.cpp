/*
 * Works out what the browser sorts by and which page it shows, on values the caller holds. A
 * column's field becomes a sort key under flags taken from the settings; a header click then
 * places that key in the three lists, where an empty key changes nothing. The page functions
 * return a new window and leave storing it to the caller.
 */
#include "data/CollectionSortLists.h"

#include "core/KvxSettings.h"

QString CollectionSortKey(const QString &Field, const CollectionSortFlags &Flags)
{
    const QString f = Field.trimmed().toUpper();
    static const QStringList unsorted{QStringLiteral("IMAGE_FRONT_SMALL"), QStringLiteral("IMAGE_BACK_SMALL"),
                                      QStringLiteral("IMAGE_FRONT_LARGE"), QStringLiteral("IMAGE_BACK_LARGE"),
                                      QStringLiteral("STATUS_ID"),         QStringLiteral("STATUS_NAME")};
    if (f.isEmpty() || unsorted.contains(f))
        return {};
    if (f == QLatin1String("WORLD_PAPER_MONEY_NUMBER") && Flags.catalogueNoAsInteger)
        return f + QStringLiteral("_K");
    if ((f == QLatin1String("NAME") && Flags.sortName) || (f == QLatin1String("SERIES") && Flags.sortSeries)
        || f == QLatin1String("DENOMINATION"))
        return f + QStringLiteral("_SORT");
    return f;
}

void ApplySortClick(QStringList &Fields, QStringList &Asc, QStringList &Desc, const QString &Key, bool Add)
{
    if (Key.isEmpty())
        return;
    if (Add) {
        if (Asc.contains(Key)) {
            Asc.removeAll(Key);
            Desc << Key;
        } else if (Desc.contains(Key)) {
            Desc.removeAll(Key);
            Asc << Key;
        } else {
            Asc << Key;
        }
        if (!Fields.contains(Key))
            Fields << Key;
        return;
    }
    // Read before Asc is replaced below; a key that was descending or not sorted at all becomes
    // ascending.
    const bool wasAscending = Asc.contains(Key);
    Fields = QStringList{Key};
    Asc = wasAscending ? QStringList() : QStringList{Key};
    Desc = wasAscending ? QStringList{Key} : QStringList();
}

std::pair<int, int> NextPageWindow(int From, int To, int PageSize, int RecCount)
{
    if (From > To || PageSize >= RecCount)
        return {0, PageSize};
    // With 120 items and pages of 50, the window 50 to 100 moves on to 100 to 150; there 100 + 50
    // is past the count, so it stays.
    if (From + PageSize < RecCount)
        return {To, To + PageSize};
    return {From, To};
}

std::pair<int, int> PriorPageWindow(int From, int To, int PageSize, int RecCount)
{
    // A start of 30 with pages of 50 would fall below zero, so the full first page is returned
    // instead.
    if (From > To || PageSize >= RecCount || From - PageSize <= 0)
        return {0, PageSize};
    return {From - PageSize, From};
}

CollectionSortFlags CollectionSortFlagsOfSettings()
{
    const TSettings &s = Settings();
    CollectionSortFlags flags;
    flags.sortName = s.SortName;
    flags.sortSeries = s.SortSeries;
    flags.catalogueNoAsInteger = s.SortCatalogNoAsInteger;
    return flags;
}
