#include "CollectionFiller.h"
#include "TestSupport.h"
#include "forms/CollectionViewByTicks.h"

#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <gtest/gtest.h>

namespace {

// The rows of a list as sorted text, every column.
QStringList rowsOf(const vx::DataSet &list)
{
    QStringList out;
    for (int r = 0; r < list.recordCount(); ++r) {
        QStringList values;
        for (int c = 0; c < list.fieldCount(); ++c)
            values << list.fieldDef(c).name + QLatin1Char('=') + list.valueAt(r, c).toString();
        out << values.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

} // namespace

// The view-by list counted side by side in ranges of items holds the rows of the one grouped count:
// every item of the combo, with and without a condition.
TEST(CollectionViewByCountsTest, CountsReadSideBySideAddUpToTheGroupedCount)
{
    vx::FbConnection db(vxtest::copyTemplateDatabase());
    db.open();
    vxtest::fillCollection(db, {400, 5, false});
    int have = 0;
    {
        vx::FbTransaction tr(db, vx::FbTransaction::Mode::ReadOnly);
        have = vx::FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1")).toInt();
    }
    const QString statusWhere = QStringLiteral(" WHERE EXISTS (SELECT 1 FROM BAN_COL_STA_LINK L WHERE L.COL_ID = COL.ID AND L.STA_ID = %1)").arg(have);
    for (int index = 0; index < CollectionViewByTicks::ViewByCaptions().size(); ++index) {
        for (const QString &where : {QString(), statusWhere}) {
            SCOPED_TRACE("item " + std::to_string(index) + (where.isEmpty() ? "" : ", with Have"));
            vx::DataSet whole;
            whole.setConnection(&db);
            whole.open(CollectionViewByTicks::ViewByStatement(index, where));
            vx::DataSet split;
            CollectionViewByTicks::OpenViewByList(split, db, index, where, 0);
            ASSERT_GT(whole.recordCount(), 0);
            EXPECT_EQ(rowsOf(split), rowsOf(whole));
        }
    }
}
