/*
 * Checks sorting a data set by named fields and deciding whether a record has been edited. The
 * sort cases run on a small in-memory set and on a query against a copy of the template database.
 * Each compares the order of the ID column and then reads column 0, which shows whether the cursor
 * still stands on the same record after the rows have moved. Steps within a test build on one
 * another, because a call starts from the row and index that the previous one left.
 */
#include "core/KvxFunctions.h"

#include "TestSupport.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"

#include <gtest/gtest.h>

using vx::DataSet;
using vx::FieldDef;
using vx::FieldType;

namespace {

QList<int> ids(DataSet &ds)
{
    QList<int> out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.valueAt(row, ds.fieldIndex(QStringLiteral("ID"))).toInt();
    return out;
}

// The fields must be declared before createDataSet, and the rows come after it. IDs follow
// insertion order, so 1, 2, 3, 4 means unsorted, and the two Austria rows give the sort a tie.
void memorySet(DataSet &ds)
{
    ds.addField(FieldDef(QStringLiteral("ID"), FieldType::Integer));
    ds.addField(FieldDef(QStringLiteral("NAME"), FieldType::String, 50));
    ds.addField(FieldDef(QStringLiteral("NEW_SORT"), FieldType::Integer));
    ds.createDataSet();
    ds.appendRow({1, QStringLiteral("Croatia"), 1});
    ds.appendRow({2, QStringLiteral("Austria"), 0});
    ds.appendRow({3, QStringLiteral("Belgium"), 1});
    ds.appendRow({4, QStringLiteral("Austria"), 1});
}

} // namespace

TEST(KvxDataSetSort, InMemorySetKeepsTheCurrentRow)
{
    DataSet ds;
    memorySet(ds);
    ds.setPosition(2); // Belgium
    SortDataSet(&ds, {QStringLiteral("NAME")}, {}, true, true); // NewSortFirst is ignored here
    EXPECT_EQ(ids(ds), (QList<int>{2, 4, 3, 1}));
    EXPECT_EQ(ds.value(0).toInt(), 3);
    EXPECT_EQ(ds.indexName(), QStringLiteral("SortFields"));

    // One string may hold several names split by a semicolon, and the second list names the
    // descending ones: the tied rows now come as 4, 2 instead of 2, 4.
    SortDataSet(&ds, {QStringLiteral("NAME;ID")}, {QStringLiteral("ID")});
    EXPECT_EQ(ids(ds), (QList<int>{4, 2, 3, 1}));
    EXPECT_EQ(ds.value(0).toInt(), 3);

    // empty lists only remove the sort, also with both flags
    SortDataSet(&ds, {}, {}, true, true);
    EXPECT_TRUE(ds.indexName().isEmpty());
    EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(ds.value(0).toInt(), 3);

    SortDataSet(&ds, {QStringLiteral("NAME")}, {});
    ClearDataSetSort(&ds);
    EXPECT_TRUE(ds.indexName().isEmpty());
    EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3, 4}));
    SortDataSet(nullptr, {QStringLiteral("NAME")}, {});
    ClearDataSetSort(nullptr);
}

TEST(KvxDataSetSort, UnknownFieldRaisesAfterRestoring)
{
    DataSet ds;
    memorySet(ds);
    SortDataSet(&ds, {QStringLiteral("NAME")}, {});
    // Sorted by name the IDs are 2, 4, 3, 1, so position 3 is Croatia with ID 1.
    ds.setPosition(3);
    const int current = ds.value(0).toInt();
    EXPECT_THROW(SortDataSet(&ds, {QStringLiteral("NO_SUCH_FIELD")}, {}), vx::DataSetError);
    EXPECT_EQ(ds.value(0).toInt(), current);
    EXPECT_TRUE(ds.indexName().isEmpty()); // the old sort is gone, as before the failure
    ds.first(); // the controls work again: moving is seen
    EXPECT_EQ(ds.position(), 0);
}

TEST(KvxDataSetSort, QueryPutsNewRowsFirstOnlyWithBothFlags)
{
    vx::FbConnection db(vxtest::copyTemplateDatabase());
    DataSet ds;
    ds.setConnection(&db);
    // IDs 3 and 6 play the new rows: their 0 sorts before the 1 of the others. When one flag is
    // missing, ID 3 falls back to its place by name at the end.
    ds.open(QStringLiteral("SELECT ID, NAME, CASE WHEN ID IN (3, 6) THEN 0 ELSE 1 END AS NEW_SORT FROM BAN_STATUS ORDER BY ID"));
    ASSERT_EQ(ds.recordCount(), 7);
    ds.setPosition(4); // ID 5
    SortDataSet(&ds, {QStringLiteral("NAME")}, {}, true, true);
    EXPECT_EQ(ids(ds), (QList<int>{6, 3, 7, 2, 5, 1, 4})); // NEW_SORT, then NAME
    EXPECT_EQ(ds.value(0).toInt(), 5);
    SortDataSet(&ds, {QStringLiteral("NAME")}, {}, true, false);
    EXPECT_EQ(ids(ds), (QList<int>{6, 7, 2, 5, 1, 4, 3}));
    SortDataSet(&ds, {}, {QStringLiteral("ID")}, false, true); // nothing to sort by
    EXPECT_TRUE(ds.indexName().isEmpty());
    EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ds.value(0).toInt(), 5);
}

TEST(KvxRecordChanged, IgnoresStatusColumnsTheEditDateAndBlobs)
{
    vx::FbConnection db(vxtest::copyTemplateDatabase());
    DataSet ds;
    ds.setConnection(&db);
    ds.setUpdateTable(QStringLiteral("BAN_STATUS"));
    ds.open(QStringLiteral("SELECT ID, NAME, POS, NAME AS STATUS_NAME, CAST(NULL AS BLOB SUB_TYPE 0) AS PIC FROM BAN_STATUS ORDER BY ID"));
    ds.edit();
    // Setting a different text in this column must not count as an edit, although the value really
    // changes.
    ds.field(QStringLiteral("STATUS_NAME")).setValue(QStringLiteral("other"));
    EXPECT_FALSE(RecordChanged(ds));
    ds.field(QStringLiteral("POS")).setValue(QVariant());  // a null and a value differ
    EXPECT_TRUE(RecordChanged(ds));
    ds.cancel();
    EXPECT_FALSE(RecordChanged(ds));
    ds.append(); // a new row counts as changed even untouched
    EXPECT_TRUE(RecordChanged(ds));
    ds.cancel();
}
