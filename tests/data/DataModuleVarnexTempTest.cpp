/*
 * Exercises the in-memory data sets of TDMVarnexTemp: the parameter lists filled when the module
 * is built, the import set with its count of ticked rows, and the clean-up on closing and
 * destroying. Each test creates its own module, so rows and counts never carry over. Rows turns a
 * data set into text lines for comparing, and Sorted gives the order to compare them with.
 */
#include "TestSupport.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "data/DataModuleVarnexTemp.h"
#include "platform/dataset/DataSet.h"

#include <gtest/gtest.h>

using vx::DataSet;

namespace {

// Rows of a set in reading order, the given fields joined by '|'.
QStringList Rows(DataSet &set, const QStringList &fields)
{
    // Walks the set with its own cursor, so the rows come in the set's current order and the
    // cursor is left at the end.
    QStringList out;
    for (set.first(); !set.eof(); set.next()) {
        QStringList values;
        for (const QString &f : fields)
            values << set.value(f).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Takes its list by value, so the caller's list keeps its order. QString's own comparison is used,
// which is case-sensitive.
QStringList Sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

TEST(DataModuleVarnexTempTest, ParameterListsHoldTheirRowsInCaptionOrder)
{
    TDMVarnexTemp dm;
    const QStringList three{QStringLiteral("ParameterName"), QStringLiteral("ParameterFieldName"),
                            QStringLiteral("ParameterType")};
    struct Case {
        DataSet *set;
        int count;
        // Samples written as name, field name and type. An empty middle part, as in "Sale
        // Date||3", is a parameter without a field name.
        QStringList someRows;
    } cases[] = {
        {dm.cdsFilterParameters, 29,
         {QStringLiteral("Name|COL.NAME|1"), QStringLiteral("Country|COU_NAME|2"), QStringLiteral("Sale Date||3"),
          QStringLiteral("Keyword||4"), QStringLiteral("Condition||2"), QStringLiteral("Note|COL.NOTE|1")}},
        {dm.cdsExportFieldParametersMain, 44,
         {QStringLiteral("Name & Year|NAME_YEAR|1"), QStringLiteral("Keywords|KEYWORDS|4"),
          QStringLiteral("Sold Price (SUM)|SUM_SALE_SUM|1")}},
        {dm.cdsExportFieldParametersQuantites, 12,
         {QStringLiteral("Type|CERTIFIED_BY|1"), QStringLiteral("Location|LOCATION1|0")}},
        {dm.cdsExportFieldParametersPurchase, 6,
         {QStringLiteral("Purchased From|PEO_NAME|0"), QStringLiteral("None|NOTE|0")}},
        {dm.cdsExportFieldParametersSales, 6, {QStringLiteral("Sold To|PEO_NAME|0"), QStringLiteral("None|NOTE|0")}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.set->objectName().toStdString());
        const QStringList rows = Rows(*c.set, three);
        EXPECT_EQ(rows.size(), c.count);
        for (const QString &r : c.someRows)
            EXPECT_TRUE(rows.contains(r)) << r.toStdString();
        QStringList captions = Rows(*c.set, {QStringLiteral("ParameterName")});
        EXPECT_EQ(captions, Sorted(captions)) << "read in caption order";
    }

    const QStringList fields = Rows(*dm.cdsImportBanknoteFields,
                                    {QStringLiteral("ParameterFieldIndex"), QStringLiteral("ParameterName")});
    // The indexes have two digits, so sorting them as text matches their numeric order: "01" comes
    // first and "15" last.
    EXPECT_EQ(Sorted(fields).first(), QStringLiteral("01|Name"));
    EXPECT_EQ(Sorted(fields).last(), QStringLiteral("15|Printer"));
    EXPECT_EQ(fields.size(), 15);
    // a field's caption by its number is the caption of its row; no row, no caption
    for (const QString &row : fields) {
        const QStringList parts = row.split(QLatin1Char('|'));
        EXPECT_EQ(TDMVarnexTemp::ImportBanknoteFieldCaption(parts.at(0)), parts.at(1)) << row.toStdString();
    }
    // The caption lookup needs the exact two-digit form: "1" finds nothing although "01" exists,
    // and 00 and 16 lie just outside the range.
    for (const char *none : {"00", "16", "1", "", "x1"})
        EXPECT_EQ(TDMVarnexTemp::ImportBanknoteFieldCaption(QLatin1String(none)), QString()) << none;
}

TEST(DataModuleVarnexTempTest, FilterParametersRefillWithoutGrowing)
{
    TDMVarnexTemp dm;
    // Read before any explicit fill, so this is what the constructor put in. Two further fills
    // must give the same rows again, not two or three copies.
    const QStringList before = Rows(*dm.cdsFilterParameters, {QStringLiteral("ParameterName")});
    dm.InsertFilterParameters();
    dm.InsertFilterParameters();
    EXPECT_EQ(Rows(*dm.cdsFilterParameters, {QStringLiteral("ParameterName")}), before);
}

TEST(DataModuleVarnexTempTest, TickCountFollowsPostsAndNeverGoesBelowZero)
{
    TDMVarnexTemp dm;
    DataSet &ds = *dm.cdsImportBanknoteData;
    EXPECT_EQ(ds.fieldCount(), 41);
    for (int i = 0; i < 3; ++i) {
        ds.append();
        EXPECT_FALSE(ds.value(QStringLiteral("CHECKED")).toBool()) << "a new row is unticked";
        ds.setValue(QStringLiteral("NAME"), QStringLiteral("Note %1").arg(i));
        ds.post();
    }
    EXPECT_EQ(dm.FCheckedCount, 0);

    // Changes one row the way an edit does. The count is checked after post, which is where a
    // changed tick takes effect.
    const auto tick = [&](int row, bool on) {
        ds.setPosition(row);
        ds.edit();
        ds.setValue(QStringLiteral("CHECKED"), on);
        ds.post();
    };
    tick(0, true);
    tick(1, true);
    EXPECT_EQ(dm.FCheckedCount, 2);
    // editing a ticked row's description is no further tick
    ds.setPosition(0);
    // CHECKED keeps its value in this edit, so posting must not count the row again.
    ds.edit();
    ds.setValue(QStringLiteral("DESCRIPTION"), QStringLiteral("typed"));
    ds.post();
    // Posting true on a row already ticked also leaves the count at 2.
    tick(0, true);
    EXPECT_EQ(dm.FCheckedCount, 2);
    tick(1, false);
    EXPECT_EQ(dm.FCheckedCount, 1);
    // Clears the last tick, bringing the count from 1 to 0. Row 2 was never ticked, so posting
    // false on it twice must keep 0 and not reach -2.
    tick(0, false);
    tick(2, false);
    tick(2, false);
    EXPECT_EQ(dm.FCheckedCount, 0);
}

TEST(DataModuleVarnexTempTest, ClosingTheSortedDownloadSetDropsItsSortIndex)
{
    TDMVarnexTemp dm;
    DataSet &ds = *dm.cdsImportBanknoteData;
    for (const char *name : {"b", "a"}) {
        ds.append();
        ds.setValue(QStringLiteral("NAME"), QString::fromLatin1(name));
        ds.post();
    }
    // Sorting gives the set a named index. Closing must clear the active name and also remove the
    // SortFields index itself.
    SortDataSet(&ds, {QStringLiteral("NAME")}, {});
    EXPECT_FALSE(ds.indexName().isEmpty());
    ds.close();
    EXPECT_TRUE(ds.indexName().isEmpty());
    EXPECT_FALSE(ds.indexNames().contains(QStringLiteral("SortFields")));
}

TEST(DataModuleVarnexTempTest, RecordListLivesWithTheModule)
{
    TDMVarnexTemp dm;
    ASSERT_NE(dm.FstCAPIImportRecordList, nullptr);
    EXPECT_TRUE(dm.FstCAPIImportRecordList->isEmpty());
    // Called by hand here, with the module's destructor still to run at the end of the test. The
    // pointers are therefore expected to be null afterwards, not left pointing at freed objects.
    dm.DataModuleDestroy();
    EXPECT_EQ(dm.FstCAPIImportRecordList, nullptr);
    EXPECT_EQ(dm.cdsFilterParameters, nullptr);
}
