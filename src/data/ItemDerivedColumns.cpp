/*
 * Finds which source columns of the current row differ from their stored values and rewrites the
 * columns that depend on them. itemChanges gathers the changed names once, before anything is
 * written, and applyItemDerivedColumns branches on that list alone, so its own writes to NAME and
 * SERIES cannot alter which branches run. NAME is capitalised before NAME_YEAR is built from it,
 * so that order must stay.
 */
#include "data/ItemDerivedColumns.h"

#include "data/CollectionRecordRules.h"
#include "platform/dataset/DataSet.h"

#include <QDateTime>

namespace Rules = CollectionRecordRules;
using vx::DataSet;
using vx::isNull;

namespace {

QString column(const char *name)
{
    return QString::fromLatin1(name);
}

// Lets a row from a narrower query pass: a derived column it lacks is skipped instead of written.
void setIfPresent(DataSet &row, const char *name, const QVariant &value)
{
    if (row.hasField(column(name)))
        row.setValue(column(name), value);
}

// NAME or SERIES with a capital first letter, and its sort key.
void keepSortKey(DataSet &row, const char *name, const char *sortName, const QStringList &omitWords)
{
    const QVariant value = row.value(column(name));
    if (!isNull(value) && !value.toString().trimmed().isEmpty())
        row.setValue(column(name), Rules::CapitalFirstLetter(value.toString()));
    // The value is read again so that the key follows the capitalised text. A null arrives here as
    // an empty string.
    setIfPresent(row, sortName, Rules::SortKey(row.value(column(name)).toString(), omitWords));
}

} // namespace

bool ItemValueChanged(const DataSet &Set, const QString &Field)
{
    if (!Set.hasField(Field))
        return false;
    const QVariant old = Set.oldValue(Field);
    const QVariant now = Set.value(Field);
    // With a null on either side only its presence counts: null to null is unchanged, null to a
    // value is a change.
    if (isNull(old) || isNull(now))
        return isNull(old) != isNull(now);
    return old != now;
}

namespace {

// The columns of the item the derived columns and lookup lists follow, and whether the catalogue
// holds them as well (a change of one of those is an edit of catalogue data).
struct SourceColumn {
    const char *name;
    bool catalogue;
};

// The flag decides the catalogue edit stamp: a change of SIZE alone is reported but leaves
// catalogueData false, while a change of SHAPE and PRINTER together sets it through PRINTER.
const SourceColumn kSources[] = {
    {"COU_ID", true},       {"NAME", true},        {"SERIES", true},     {"ISSUED_YEAR", false},
    {"FIRST_ISSUED_YEAR", true}, {"LAST_ISSUED_YEAR", true}, {"DENOMINATION", true}, {"CURRENCY", true},
    {"COMPOSITION", true},  {"SIZE", false},       {"SHAPE", false},     {"PRINTER", true},
    {"SIGNATURE", false},   {"GROUP_NAME", false}, {"CUSTOM3", false},   {"WORLD_PAPER_MONEY_NUMBER", true},
    {"FIRST_ISSUED_DATE", true}, {"LAST_ISSUED_DATE", true}, {"MINTAGE", true},
};

} // namespace

ItemChanges itemChanges(const DataSet &row)
{
    ItemChanges changes;
    for (const SourceColumn &c : kSources)
        if (ItemValueChanged(row, column(c.name))) {
            changes.columns << column(c.name);
            changes.catalogueData = changes.catalogueData || c.catalogue;
        }
    return changes;
}

ItemChanges applyItemDerivedColumns(DataSet &row, const ItemDerivedOptions &options)
{
    const ItemChanges changes = itemChanges(row);
    if (changes.contains("NAME"))
        keepSortKey(row, "NAME", "NAME_SORT", options.sortOmitWords);
    if (changes.contains("SERIES"))
        keepSortKey(row, "SERIES", "SERIES_SORT", options.sortOmitWords);
    if (changes.contains("NAME") || changes.contains("FIRST_ISSUED_YEAR") || changes.contains("LAST_ISSUED_YEAR"))
        setIfPresent(row, "NAME_YEAR",
                     Rules::NameYear(row.value(column("NAME")), row.value(column("FIRST_ISSUED_YEAR")),
                                     row.value(column("LAST_ISSUED_YEAR"))));
    // a denomination that is no number sorts as null; the save goes on
    if (changes.contains("DENOMINATION"))
        setIfPresent(row, "DENOMINATION_SORT", Rules::DenominationSort(row.value(column("DENOMINATION"))));
    if (changes.contains("WORLD_PAPER_MONEY_NUMBER"))
        setIfPresent(row, "WORLD_PAPER_MONEY_NUMBER_K",
                     Rules::WorldPaperMoneyNumberK(row.value(column("WORLD_PAPER_MONEY_NUMBER"))));
    if (changes.catalogueData || options.catalogueDataChanged)
        setIfPresent(row, "RECORD_LAST_COLNECT_DATA_EDIT", QDateTime::currentDateTime());
    // An edited row gets today's date even when none of the followed columns changed; an inserted
    // row gets none here.
    if (row.state() == DataSet::State::Edit)
        setIfPresent(row, "RECORD_LAST_EDIT", QDate::currentDate());
    return changes;
}
