/*
 * Defines an in-memory quantity table and fills it by merging the condition list with an item's
 * stored rows. DefineQuantityTable has to run first, because FillQuantityTable finds its cells by
 * field name. The merge works on a plain list of rows, one per condition to begin with, and the
 * finished rows go into the table at the end.
 */
#include "collection/CollectionQuantityTable.h"

#include "platform/dataset/DataSet.h"

using vx::DataSet;
using vx::FieldDef;
using vx::FieldType;

namespace {

// These start at 0 instead of null. Each name here and in kCopied must be a field of
// DefineQuantityTable, since its index is used unchecked on the row.
const char *const kZeroed[] = {"CHANGED", "QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL", "VALUE_SELL",
                               "VALUE_PRICE", "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG", "VALUE_CATALOG_2"};
// CONDITION and POS are absent because emptyRow sets them, and the album page because a 0 needs
// its own treatment.
const char *const kCopied[] = {"CERTIFIED_BY", "ID", "QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL",
                               "VALUE_SELL", "VALUE_PRICE", "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG", "VALUE_CATALOG_2",
                               "LOCATION_ALBUM", "LOCATION1"};

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The fallback applies when the set is missing or closed, the column is absent, or its size is 0.
int textWidth(const DataSet *stored, const char *field, int fallback)
{
    if (!stored || !stored->isActive())
        return fallback;
    const int index = stored->fieldIndex(QLatin1String(field));
    return index >= 0 && stored->fieldDef(index).size > 0 ? stored->fieldDef(index).size : fallback;
}

} // namespace

void DefineQuantityTable(DataSet &s, const DataSet *stored)
{
    s.clearFields();
    s.addField(FieldDef(QStringLiteral("ID"), FieldType::Integer));
    s.addField(FieldDef(QStringLiteral("POS"), FieldType::Integer));
    s.addField(FieldDef(QStringLiteral("CONDITION"), FieldType::String, textWidth(stored, "CONDITION", 50)));
    s.addField(FieldDef(QStringLiteral("CERTIFIED_BY"), FieldType::String, textWidth(stored, "CERTIFIED_BY", 150)));
    for (const char *f : {"QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL"})
        s.addField(FieldDef(QString::fromLatin1(f), FieldType::Integer));
    for (const char *f : {"VALUE_SELL", "VALUE_CATALOG", "VALUE_CATALOG_2"})
        s.addField(FieldDef(QString::fromLatin1(f), FieldType::Double));
    s.addField(FieldDef(QStringLiteral("LOCATION_ALBUM"), FieldType::String, textWidth(stored, "LOCATION_ALBUM", 50)));
    s.addField(FieldDef(QStringLiteral("LOCATION_ALBUM_PAGE"), FieldType::Integer));
    s.addField(FieldDef(QStringLiteral("LOCATION1"), FieldType::String, textWidth(stored, "LOCATION1", 100)));
    s.addField(FieldDef(QStringLiteral("CHANGED"), FieldType::Integer));
    s.addField(FieldDef(QStringLiteral("VALUE_PRICE"), FieldType::Double));
    s.addField(FieldDef(QStringLiteral("VALUE_ESTIMATE_VALUE"), FieldType::Double));
}

void FillQuantityTable(DataSet &show, DataSet &conditions, DataSet &stored)
{
    show.emptyDataSet();
    QList<QVariantList> rows;
    const int nFields = show.fieldCount();
    auto f = [&show](const char *name) { return show.fieldIndex(QString::fromLatin1(name)); };
    auto emptyRow = [&](int pos, const QVariant &condition) {
        QVariantList r(nFields);
        r[f("POS")] = pos;
        r[f("CONDITION")] = condition;
        for (const char *n : kZeroed)
            r[f(n)] = 0;
        return r;
    };
    const int conditionPos = conditions.fieldIndex(QStringLiteral("POS"));
    const int conditionText = conditions.fieldIndex(QStringLiteral("CONDITION"));
    for (int c = 0; c < conditions.recordCount(); ++c)
        rows << emptyRow(conditions.valueAt(c, conditionPos).toInt(), conditions.valueAt(c, conditionText));

    // a row still empty: no stored row has filled it yet
    auto rowEmpty = [&](const QVariantList &r) {
        for (const char *n : {"QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL", "VALUE_SELL", "VALUE_PRICE",
                              "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG", "VALUE_CATALOG_2", "LOCATION_ALBUM_PAGE"})
            if (r[f(n)].toDouble() != 0)
                return false;
        for (const char *n : {"CERTIFIED_BY", "LOCATION_ALBUM", "LOCATION1"})
            if (!r[f(n)].toString().isEmpty())
                return false;
        // The ID decides for a stored row whose quantities, values and texts are all blank: once
        // copied in, its ID still marks the row as taken.
        return isNull(r[f("ID")]);
    };
    QList<int> storedFields;
    // A missing column is kept as -1, so that positions stay parallel to kCopied; the copy loop
    // skips it.
    for (const char *n : kCopied)
        storedFields << stored.fieldIndex(QString::fromLatin1(n));
    const int storedCondition = stored.fieldIndex(QStringLiteral("CONDITION"));
    const int storedPage = stored.fieldIndex(QStringLiteral("LOCATION_ALBUM_PAGE"));
    for (int s = 0; s < stored.recordCount(); ++s) {
        const QVariant text = stored.valueAt(s, storedCondition);
        const QString condition = text.toString().trimmed();
        int target = -1;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i][f("CONDITION")].toString() == condition) {
                // The search ends at the first row of this condition, taken or not. A taken one
                // leaves target at -1, which leads to a new row.
                target = rowEmpty(rows[i]) ? i : -1;
                break;
            }
        if (target < 0) {
            // With the list A, B and stored rows A, A, C, the first A fills row 1, the second gets
            // position 3 and C position 4.
            rows << emptyRow(int(rows.size()) + 1, text);
            target = int(rows.size()) - 1;
        }
        // The reference is taken after the append above, which may move the list's elements in
        // memory.
        QVariantList &r = rows[target];
        for (int k = 0; k < storedFields.size(); ++k)
            if (storedFields[k] >= 0)
                r[f(kCopied[k])] = stored.valueAt(s, storedFields[k]);
        const QVariant page = storedPage >= 0 ? stored.valueAt(s, storedPage) : QVariant();
        // A null page also converts to 0, so in both cases the cell stays null.
        if (page.toInt() != 0)
            r[f("LOCATION_ALBUM_PAGE")] = page;
    }
    // loaded rows are read rows: only what the user changes afterwards counts as a change
    for (const QVariantList &r : rows)
        show.appendRow(r);
    show.first();
}
