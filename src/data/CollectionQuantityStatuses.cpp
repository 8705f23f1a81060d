/*
 * Derives an item's system status links and holding sums from its quantity rows. flagsOf reduces
 * the rows to four flags, apply brings the links in the database into line with them, and texts
 * reads the links back as display lists, so it shows new flags only after apply has run in a
 * transaction it can see. quantitySums works on the rows alone and pairs by position with
 * quantitySumColumns.
 */
#include "data/CollectionQuantityStatuses.h"

#include "platform/dataset/DataSet.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QStringList>

namespace CollectionQuantityStatuses {

namespace {

// The order is fixed: entry k drives flag k, system status k + 1 and sum k, so moving an entry
// would link the wrong status.
const char *const kQuantities[] = {"QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL"};

double number(const vx::DataSet &rows, int row, const char *field)
{
    const int f = rows.fieldIndex(QLatin1String(field));
    // A missing column counts as 0, like a null value, so callers add and compare without checks.
    if (f < 0)
        return 0;
    const QVariant v = rows.valueAt(row, f);
    return v.isNull() || !v.isValid() ? 0 : v.toDouble();
}

// Every row of the set, also those its filter hides.
template <typename F>
void forAllRows(const vx::DataSet &rows, F f)
{
    // Despite the const, the caller's own set has its filter switched off during the loop and on
    // again afterwards.
    auto &set = const_cast<vx::DataSet &>(rows);
    const bool filtered = set.isFiltered();
    if (filtered)
        set.setFiltered(false);
    for (int r = 0; r < set.recordCount(); ++r)
        f(r);
    if (filtered)
        set.setFiltered(true);
}

} // namespace

Flags flagsOf(const vx::DataSet &rows)
{
    Flags flags{};
    // A closed set gives four clear flags, and apply would unlink the item on the strength of
    // them.
    if (!rows.isActive())
        return flags;
    forAllRows(rows, [&](int r) {
        // One positive row is enough: QUANTITY_HAVE of 0 and 2 sets the flag, while a lone -1
        // leaves it clear.
        for (int k = 0; k < 4; ++k)
            flags[size_t(k)] = flags[size_t(k)] || number(rows, r, kQuantities[k]) > 0;
    });
    return flags;
}

void apply(vx::FbTransaction &tr, qint64 itemId, const Flags &flags)
{
    for (int k = 1; k <= 4; ++k) {
        // Should several statuses share an index, the one with the lowest ID is used.
        const QVariant status = vx::FbStatement::scalar(
            tr, QStringLiteral("SELECT FIRST 1 ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = ? ORDER BY ID"), {k});
        if (status.isNull() || !status.isValid())
            continue; // no such status: nothing to link
        const bool linked = vx::FbStatement::scalar(tr,
                                                    QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK L INNER JOIN BAN_STATUS S "
                                                                   "ON (S.ID = L.STA_ID) WHERE L.COL_ID = ? AND S.SYS = 1 AND S.SYS_INDEX = ?"),
                                                    {itemId, k})
                                .toInt()
                            > 0;
        // Writes only where link and flag disagree, so repeating the call with the same flags adds
        // no second link.
        if (!flags[size_t(k - 1)] && linked)
            vx::FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE COL_ID = ? AND STA_ID = ?"), {itemId, status});
        else if (flags[size_t(k - 1)] && !linked)
            vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), {itemId, status});
    }
}

Texts texts(vx::FbTransaction &tr, qint64 itemId)
{
    vx::FbStatement st(tr, QStringLiteral("SELECT S.SYS_INDEX, S.NAME FROM BAN_COL_STA_LINK L INNER JOIN BAN_STATUS S "
                                          "ON (S.ID = L.STA_ID) WHERE L.COL_ID = ? AND S.SYS = 1 ORDER BY S.SYS_INDEX, S.ID"));
    st.bind(0, itemId);
    st.execute();
    // Both lists grow together, one entry per link, so a missing name leaves an empty entry and
    // the positions still match.
    QStringList ids, names;
    while (st.fetch()) {
        ids << st.value(0).toString();
        names << st.value(1).toString().trimmed();
    }
    return {ids.join(QLatin1Char(',')), names.join(QLatin1Char(','))};
}

const QStringList &quantitySumColumns()
{
    // Must keep the order in which quantitySums fills its list.
    static const QStringList columns = {
        QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("SUM_QUANTITY_WISH"),        QStringLiteral("SUM_QUANTITY_TRADE"),
        QStringLiteral("SUM_QUANTITY_SELL"), QStringLiteral("SUM_VALUE_SELL"),           QStringLiteral("SUM_VALUE_PRICE"),
        QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"), QStringLiteral("SUM_VALUE_CATALOG"), QStringLiteral("SUM_VALUE_CATALOG_2")};
    return columns;
}

QVariantList quantitySums(const vx::DataSet &rows)
{
    qint64 quantities[4] = {0, 0, 0, 0};
    double values[5] = {0, 0, 0, 0, 0};
    const char *const priced[] = {"VALUE_PRICE", "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG", "VALUE_CATALOG_2"};
    if (rows.isActive())
        forAllRows(rows, [&](int r) {
            for (int k = 0; k < 4; ++k)
                quantities[k] += qint64(number(rows, r, kQuantities[k]));
            // Sell value is weighted by the quantity for sale, the others by the quantity held: 3
            // held at price 2.5 and 1 for sale at 4 add 7.5 and 4.
            values[0] += number(rows, r, "VALUE_SELL") * number(rows, r, "QUANTITY_SELL");
            for (int k = 0; k < 4; ++k)
                values[k + 1] += number(rows, r, priced[k]) * number(rows, r, "QUANTITY_HAVE");
        });
    QVariantList out;
    for (qint64 q : quantities)
        out << q;
    for (double v : values)
        out << v;
    return out;
}

} // namespace CollectionQuantityStatuses
