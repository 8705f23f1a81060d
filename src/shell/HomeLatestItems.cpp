#include "shell/HomeLatestItems.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

namespace {

const char *const kNameYear =
    "COALESCE(COL.\"NAME\", '') || '  (' || COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(4)), '') || ' - ' "
    "|| COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(4)), '') || ')'";

QString selectList()
{
    return QStringLiteral("COL.ID, COL.UNIQUE_NUMBER, COL.RECORD_LAST_EDIT, ") + QLatin1String(kNameYear)
         + QStringLiteral(" AS NAME_YEAR FROM BAN_COLLECTION AS COL WHERE NOT(COL.IMAGE_FRONT_SMALL IS NULL) ");
}

void readRows(vx::FbStatement &st, QVector<HomeLatestItem> &out)
{
    st.execute();
    while (st.fetch()) {
        HomeLatestItem item;
        item.ID = st.value(0).toLongLong();
        item.UniqueNumber = st.value(1).toString();
        item.LastEdit = st.value(2).toDateTime();
        item.NameYear = st.value(3).toString();
        out << item;
    }
    st.closeCursor();
}

} // namespace

QVector<HomeLatestItem> ReadLatestAddedItems(vx::FbConnection &Connection, int Count)
{
    QVector<HomeLatestItem> out;
    if (Count <= 0)
        return out;
    vx::FbTransaction tr(Connection, vx::FbTransaction::Mode::ReadOnly);
    // The key's lowest value and the generator's (new items take keys from it); both are read
    // through the ascending primary key or the generator, never by a scan.
    const QVariant lowest = vx::FbStatement::scalar(tr, QStringLiteral("SELECT MIN(ID) FROM BAN_COLLECTION"));
    if (lowest.isNull())
        return out;
    const qint64 low = lowest.toLongLong();
    const qint64 generator =
        vx::FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(BAN_COLLECTION_ID_GEN, 0) FROM RDB$DATABASE")).toLongLong();

    // Keys above the generator's value (rows written with keys of their own) come first; there are
    // normally none, and the ascending index finds them at once.
    {
        vx::FbStatement above(tr, QStringLiteral("SELECT ") + selectList()
                                      + QStringLiteral("AND COL.ID > ? ORDER BY COL.ID DESC"));
        above.bind(0, generator);
        readRows(above, out);
        if (out.size() > Count)
            out.resize(Count);
    }
    // Then down from the generator's value in ranges that grow as long as they find too little.
    vx::FbStatement range(tr, QStringLiteral("SELECT FIRST (?) ") + selectList()
                                  + QStringLiteral("AND COL.ID <= ? AND COL.ID > ? ORDER BY COL.ID DESC"));
    qint64 high = generator;
    qint64 step = 64;
    while (out.size() < Count && high >= low) {
        const qint64 floor = high - step;
        range.bind(0, Count - int(out.size()));
        range.bind(1, high);
        range.bind(2, floor);
        readRows(range, out);
        high = floor;
        step = qMin<qint64>(step * 4, qint64(1) << 40);
    }
    return out;
}

HomeCounts ReadHomeCounts(vx::FbConnection &Connection)
{
    HomeCounts c;
    vx::FbTransaction tr(Connection, vx::FbTransaction::Mode::ReadOnly);
    c.Records = vx::FbStatement::scalar(tr, QStringLiteral("SELECT FIRST 1 REC_COUNT FROM BAN_STATISTICS")).toLongLong();
    // each country answered by the items' country index
    c.Countries = vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY C WHERE EXISTS "
                                                             "(SELECT 1 FROM BAN_COLLECTION COL WHERE COL.COU_ID = C.ID)"))
                      .toLongLong();
    return c;
}
