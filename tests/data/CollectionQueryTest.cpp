#include "CollectionFiller.h"
#include "TestSupport.h"

#include "data/CollectionQuery.h"
#include "data/CollectionStatements.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

using vx::DataSet;
using vx::FbConnection;
using vx::FbStatement;
using vx::FbTransaction;

namespace {

// ----- texts -----------------------------------------------------------------------------------
TEST(CollectionQueryTextTest, PageRangeIsClamped)
{
    struct Case {
        CollectionPageRange in;
        int count;
        CollectionPageRange out;
    } cases[] = {
        {{0, 1000}, 5000, {0, 1000}},
        {{4000, 5000}, 4500, {4000, 5000}},
        {{5000, 6000}, 4500, {0, 1000}},   // start past the count
        {{4500, 5500}, 4500, {0, 1000}},   // start at the count
        {{-20, 500}, 100, {0, 500}},
        {{300, 300}, 1000, {300, 1300}},   // end not above start
        {{300, 100}, 0, {300, 1300}},      // nothing matches: the range is kept
        {{0, 5000}, 10000, {0, 1000}},     // never more than one page
        {{2000, 900000}, 0, {2000, 3000}},
        {{2147483647, 2147483647}, 0, {2147482647, 2147483647}}, // a huge start does not overflow
        {{2147483000, 2147483647}, 5000, {0, 1000}},
    };
    for (const Case &c : cases) {
        const CollectionPageRange r = CollectionQuery::clampRange(c.in, c.count, 1000);
        EXPECT_EQ(r.start, c.out.start) << c.in.start << ".." << c.in.end << " of " << c.count;
        EXPECT_EQ(r.end, c.out.end) << c.in.start << ".." << c.in.end << " of " << c.count;
    }
}

TEST(CollectionQueryTextTest, StatusBarTexts)
{
    struct Case {
        int count, view, selected;
        bool visible;
        const char *panel0, *panel1, *items;
    } cases[] = {
        {250, 250, 0, true, "Showing 250 records", "", "of 250"},
        {5000, 1000, 3, true, "Showing 1000 of 5000 records", "3 selected records", "of 5000"},
        {0, 0, 0, true, "", "", "of 0"},
        {5000, 1000, 3, false, "", "", ""},
    };
    for (const Case &c : cases) {
        const CollectionStatusTexts t = CollectionStatusBarTexts(c.count, c.view, c.selected, c.visible);
        EXPECT_EQ(t.panel0, QLatin1String(c.panel0));
        EXPECT_EQ(t.panel1, QLatin1String(c.panel1));
        EXPECT_EQ(t.itemsCount, QLatin1String(c.items));
        EXPECT_EQ(t.itemsCountVisible, c.visible);
    }
}

// ----- on a real collection ----------------------------------------------------------------------

int scalar(FbConnection &db, const QString &sql)
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, sql).toInt();
}

// Rows of a statement as text, every column; the status lists with their items sorted (the
// engine's list aggregate keeps no order of its own).
QStringList rowsOf(FbConnection &db, const QString &sql)
{
    QStringList out;
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    FbStatement st(tr, sql);
    st.execute();
    while (st.fetch()) {
        QStringList values;
        for (int c = 0; c < st.columnCount(); ++c) {
            QString v = st.isNull(c) ? QStringLiteral("<null>") : st.value(c).toString();
            if (st.column(c).name.startsWith(QLatin1String("STATUS_"))) {
                QStringList items = v.split(QLatin1Char(','));
                items.sort();
                v = items.join(QLatin1Char(','));
            }
            values << st.column(c).name + QLatin1Char('=') + v;
        }
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Rows of a page data set as rowsOf gives a statement's.
QStringList rowsOf(const DataSet &page)
{
    QStringList out;
    for (int r = 0; r < page.recordCount(); ++r) {
        QStringList values;
        for (int c = 0; c < page.fieldCount(); ++c) {
            const QVariant value = page.valueAt(r, c);
            QString v = vx::isNull(value) ? QStringLiteral("<null>") : value.toString();
            const QString name = page.fieldDef(c).name;
            if (name.startsWith(QLatin1String("STATUS_"))) {
                QStringList items = v.split(QLatin1Char(','));
                items.sort();
                v = items.join(QLatin1Char(','));
            }
            values << name + QLatin1Char('=') + v;
        }
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Whether a page statement reads the items of a set of identifiers.
bool readByKeys(const QString &statement)
{
    return statement.contains(QLatin1String("COL.ID IN (")) || statement.contains(QLatin1String(" KK INNER JOIN BAN_COLLECTION COL "));
}

class CollectionQueryDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.setDatabase(vxtest::copyTemplateDatabase());
        db.open();
        vxtest::fillCollection(db, {kItems, 3, false});
        have = scalar(db, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1"));
        keyword = scalar(db, QStringLiteral("SELECT FIRST 1 KEY_ID FROM BAN_COL_KEY_LINK GROUP BY KEY_ID ORDER BY COUNT(*) DESC"));
    }

    // The items a condition selects, in identifier order.
    QList<int> matching(const QString &where)
    {
        return vxtest::integerColumn(db, QStringLiteral("SELECT COL.ID FROM BAN_COLLECTION COL") + where + QStringLiteral(" ORDER BY COL.ID"));
    }

    static constexpr int kItems = 700;
    FbConnection db;
    int have = 0;
    int keyword = 0;
};

// The benchmark's browsing cases, and sorts and searches that stress the page statements.
QList<vxtest::BrowseCase> pageCases(int have, int keyword, const QString &rareWord)
{
    QList<vxtest::BrowseCase> cases = vxtest::browseCases(have, keyword, rareWord);
    // sorts by indexed columns with many ties and missing values
    for (const char *column : {"ISSUED_YEAR", "SERIES", "COU_NAME"})
        cases << vxtest::BrowseCase{QString::fromLatin1(column), {}, {QString::fromLatin1(column)}, {}, false, 0, 0, {}};
    cases << vxtest::BrowseCase{QStringLiteral("series of the items with Have"), vxtest::writtenStatusCondition(QString::number(have)),
                                {QStringLiteral("SERIES")}, {}, false, have, 0, {}};
    // searches under orders with many ties, missing values and a descending key
    for (const char *column : {"ISSUED_YEAR", "SERIES"})
        cases << vxtest::BrowseCase{QStringLiteral("search, by %1 descending").arg(QLatin1String(column)),
                                    vxtest::writtenSearchAllFields(QStringLiteral("Republic")), {QString::fromLatin1(column)},
                                    {QString::fromLatin1(column)}, false, 0, 0, QStringLiteral("Republic")};
    return cases;
}

// The case names, known before any collection exists (they depend on none of its values).
const QList<vxtest::BrowseCase> &namedPageCases()
{
    static const QList<vxtest::BrowseCase> cases = pageCases(1, 1, QStringLiteral("rare"));
    return cases;
}

// Each case is a test of its own, so that the cases run side by side.
class CollectionQueryPagesTest : public CollectionQueryDbTest, public ::testing::WithParamInterface<int> {};

TEST_P(CollectionQueryPagesTest, PagesAndCountsMatchTheReferenceStatements)
{
    const QList<vxtest::BrowseCase> cases = pageCases(have, keyword, vxtest::rareSearchWord(db));
    ASSERT_LT(GetParam(), cases.size());
    const vxtest::BrowseCase &c = cases.at(GetParam());
    ASSERT_EQ(c.name, namedPageCases().at(GetParam()).name);
    // every plan: scans in one part or split into parts read side by side as in a large
    // collection; the matches of a scan kept for the page or not; the leading matches of the
    // order kept by the count or not (nor when more matches are expected than it sorts); pages small enough that the sort's index is walked under a
    // condition, or too large for it
    struct Plan {
        int parts;
        int keptMatches;
        int pageSize;
        int lead;
        int sortedMatches = 20000;
    };
    QHash<QString, QStringList> writtenPages; // by case, page size and start
    for (const Plan plan : {Plan{1, 3000, 150, 0}, Plan{3, 3000, 150, 0}, Plan{3, 0, 25, 0}, Plan{3, 0, 5, 10}, Plan{1, 0, 10, 20}, Plan{3, 0, 5, 10, 0}, Plan{3, 0, 10, 10}}) {
        SCOPED_TRACE(c.name.toStdString() + ", parts " + std::to_string(plan.parts) + ", kept " + std::to_string(plan.keptMatches) +
                     ", page " + std::to_string(plan.pageSize) + ", lead " + std::to_string(plan.lead) + ", sorted " +
                     std::to_string(plan.sortedMatches));
        const int pageSize = plan.pageSize;
        const CollectionFilterState state = vxtest::browseCaseState(c);
        CollectionQuery query(db);
        query.setScanSplit(plan.parts, 0);
        query.setKeptMatches(plan.keptMatches);
        query.setSortedMatches(plan.sortedMatches);
        query.takeSnapshot(state);
        const int count = query.count(plan.lead);
        const int written = c.writtenWhere.isEmpty()
                                ? scalar(db, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS"))
                                : scalar(db, vxtest::writtenCountStatement(c.writtenWhere));
        EXPECT_EQ(count, written);
        EXPECT_EQ(count, int(matching(c.writtenWhere).size()));
        ASSERT_GT(count, 0);
        const QString order = vxtest::writtenOrder(c.sortFields, c.sortDescFields);
        // a rare keyword is found from the link table's index, the rest by walking the items; the
        // few matches of a search are read by their keys
        const QString firstPage = query.pageStatement({0, pageSize});
        EXPECT_EQ(firstPage.contains(QLatin1String("INNER JOIN (SELECT DISTINCT")), c.keywordId != 0);
        if (!c.search.isEmpty() && pageSize * 4 > count) {
            EXPECT_EQ(readByKeys(firstPage), plan.keptMatches >= count || (plan.lead >= pageSize && plan.sortedMatches >= count));
        }
        // the first pages, one in the middle, one in the second half and the last
        for (int start : {0, 5, 20, 290, count * 3 / 4, ((count - 1) / pageSize) * pageSize}) {
            const QString statement = query.pageStatement({start, start + pageSize});
            // a page among the leading matches of a search is read by their keys
            if (!c.search.isEmpty() && start + pageSize <= plan.lead) {
                EXPECT_EQ(readByKeys(statement) || statement.contains(QLatin1String("COL.ID BETWEEN ")),
                          plan.sortedMatches >= count)
                    << "page at " << start;
            }
            DataSet page;
            query.openPage(page, {start, start + pageSize});
            const QStringList mine = rowsOf(page);
            const QString key = QStringLiteral("%1|%2|%3").arg(c.name).arg(pageSize).arg(start);
            if (!writtenPages.contains(key))
                writtenPages.insert(key, rowsOf(db, vxtest::writtenPageStatement(c.writtenWhere, order, pageSize, start)));
            const QStringList theirs = writtenPages.value(key);
            ASSERT_EQ(mine.size(), theirs.size()) << "page at " << start;
            for (int i = 0; i < mine.size(); ++i)
                ASSERT_EQ(mine[i].toStdString(), theirs[i].toStdString()) << "page at " << start << ", row " << i;
        }
        // the load that counts: its first page may come from a share of each part's leading
        // matches, which the page itself has to confirm
        if (plan.lead > 0) {
            CollectionQuery loading(db);
            loading.setScanSplit(plan.parts, 0);
            loading.setKeptMatches(plan.keptMatches);
            loading.setSortedMatches(plan.sortedMatches);
            CollectionPageRange range{0, pageSize};
            DataSet page;
            loading.load(page, true, -1, state, range, pageSize);
            QStringList ids;
            for (page.first(); !page.eof(); page.next())
                ids << QStringLiteral("ID=") + page.value(QStringLiteral("ID")).toString();
            QStringList expected;
            for (const QString &row : writtenPages.value(QStringLiteral("%1|%2|0").arg(c.name).arg(pageSize)))
                expected << row.section(QLatin1Char('|'), 0, 0);
            EXPECT_EQ(ids, expected) << "the first page of a load";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBenchmarkCase, CollectionQueryPagesTest, ::testing::Range(0, int(namedPageCases().size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // "search, by ISSUED_YEAR descending" -> "SearchByISSUED_YEARDescending"
                             QString name;
                             for (const QString &word : namedPageCases().at(info.param).name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                                 QString w = word;
                                 w.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
                                 if (!w.isEmpty())
                                     w[0] = w[0].toUpper();
                                 name += w;
                             }
                             return name.toStdString();
                         });

// A sort over every item sorts only the items within a bound of its first key taken from a
// sample; a bound that holds too few items for the page still gives the page of a full sort.
TEST_F(CollectionQueryDbTest, SortsWithinABoundGiveThePageOfAFullSort)
{
    struct Case {
        const char *field;
        bool descending;
        const char *boundMark; // how the bounded statement shows its bound
    };
    const Case cases[] = {{"PRINTER", true, "COL.PRINTER >= "},
                          {"CATALOG_NUMBER", false, "COL.CATALOG_NUMBER <= "},
                          {"SUM_VALUE_PRICE", true, "HAVING SUM("},
                          {"SUM_PURCHASE_SUM", false, "NOT EXISTS (SELECT 1 FROM BAN_COLLECTION_PURCHASES"}};
    for (const Case &c : cases) {
        for (double margin : {3.0, 0.2}) {
            SCOPED_TRACE(std::string(c.field) + ", margin " + std::to_string(margin));
            CollectionFilterState state;
            state.sortFields = {QLatin1String(c.field)};
            if (c.descending)
                state.sortDescFields = state.sortFields;
            CollectionQuery query(db);
            query.setScanSplit(1, 0);
            query.setSortBound(margin, 0);
            query.takeSnapshot(state);
            query.count();
            for (int start : {0, 40}) {
                CollectionPageRange range{start, start + 100};
                if (margin > 1) {
                    EXPECT_TRUE(query.pageStatement(range).contains(QLatin1String(c.boundMark))) << start;
                } else if (QLatin1String(c.field) == QLatin1String("PRINTER")) {
                    EXPECT_LT(rowsOf(db, query.pageStatement(range)).size(), 100) << "the bound holds too few items";
                }
                DataSet page;
                query.load(page, false, -1, state, range, 100);
                QList<int> ids;
                for (page.first(); !page.eof(); page.next())
                    ids << page.value(QStringLiteral("ID")).toInt();
                const QString written = vxtest::writtenPageStatement({}, vxtest::writtenOrder(state.sortFields, state.sortDescFields), 100, start);
                QList<int> expected;
                for (const QString &row : rowsOf(db, written))
                    expected << row.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('='), 1).toInt();
                EXPECT_EQ(ids, expected) << start;
            }
        }
    }
}

TEST_F(CollectionQueryDbTest, ConditionsSelectWhatThePlainConditionsSelect)
{
    // the plain conditions where they are sound; each case runs both and compares the items
    const QString H = QString::number(have);
    const QString K = QString::number(keyword);
    const QString C1 = QString::number(scalar(db, QStringLiteral("SELECT MIN(COU_ID) FROM BAN_COLLECTION")));
    const QString C2 = QString::number(scalar(db, QStringLiteral("SELECT MAX(COU_ID) FROM BAN_COLLECTION")));
    struct Case {
        const char *what;
        std::function<void(CollectionFilterState &)> set;
        QString written;
    } cases[] = {
        {"status and undefined", [&](CollectionFilterState &s) { s.statusIds = {have}; s.statusUndefinedTicked = true; },
         QStringLiteral(" WHERE  ( (COL.ID IN (SELECT COL_ID FROM BAN_COL_STA_LINK WHERE STA_ID IN (%1)))  OR (NOT(COL.ID IN (SELECT COL_ID FROM BAN_COL_STA_LINK)))) ").arg(H)},
        {"status, keyword and years together",
         [&](CollectionFilterState &s) { s.statusIds = {have}; s.viewByIndex = 5; s.viewByValues = {K}; s.yearFrom = 1850; s.yearTo = 1990; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COL_STA_LINK WHERE STA_ID IN (%1)))  AND  (COL.ID IN (SELECT COL_ID FROM BAN_COL_KEY_LINK WHERE KEY_ID IN (%2))) "
                        " AND  (COL.ISSUED_YEAR BETWEEN '1850' AND '1990') ").arg(H, K)},
        {"keyword and undefined in the view-by list",
         [&](CollectionFilterState &s) { s.viewByIndex = 5; s.viewByValues = {K}; s.viewByUndefinedTicked = true; },
         QStringLiteral(" WHERE  ( (COL.ID IN (SELECT COL_ID FROM BAN_COL_KEY_LINK WHERE KEY_ID IN (%1)))  OR (NOT(COL.ID IN (SELECT COL_ID FROM BAN_COL_KEY_LINK)))) ").arg(K)},
        {"series value and undefined",
         [&](CollectionFilterState &s) { s.viewByIndex = 1; s.viewByValues = {QStringLiteral("Series 7")}; s.viewByUndefinedTicked = true; },
         QStringLiteral(" WHERE  (COALESCE(COL.SERIES, '') IN ('Series 7','')) ")},
        {"country undefined", [&](CollectionFilterState &s) { s.viewByIndex = 0; s.viewByUndefinedTicked = true; },
         QStringLiteral(" WHERE  (COALESCE(COL.COU_ID, -1) IN (-1)) ")},
        {"two countries", [&](CollectionFilterState &s) { s.viewByIndex = 0; s.viewByValues = {C1, C2}; },
         QStringLiteral(" WHERE  (COALESCE(COL.COU_ID, -1) IN (%1,%2)) ").arg(C1, C2)},
        {"a country and undefined", [&](CollectionFilterState &s) { s.viewByIndex = 0; s.viewByValues = {C1}; s.viewByUndefinedTicked = true; },
         QStringLiteral(" WHERE  (COALESCE(COL.COU_ID, -1) IN (-1,%1)) ").arg(C1)},
        {"album with undefined",
         [&](CollectionFilterState &s) { s.viewByIndex = 17; s.viewByValues = {QStringLiteral("Album A")}; s.viewByUndefinedTicked = true; },
         QStringLiteral(" WHERE  ( (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES WHERE LOCATION_ALBUM IN ('Album A')))  OR (NOT(COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES WHERE (COALESCE(LOCATION_ALBUM, '') <> ''))))) ")},
        {"people", [&](CollectionFilterState &s) { s.viewByIndex = 21; s.viewByValues = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}; },
         QStringLiteral(" WHERE  ((COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_PURCHASES WHERE PEO_ID IN (1,2,3))) OR  ((COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_SALES WHERE PEO_ID IN (1,2,3))))) ")},
        {"year range", [&](CollectionFilterState &s) { s.yearFrom = 1990; s.yearTo = 1900; },
         QStringLiteral(" WHERE  (COL.ISSUED_YEAR BETWEEN '1900' AND '1990') ")},
        {"values", [&](CollectionFilterState &s) { s.values[0] = {9, 1, 20.5}; s.values[1] = {5, 2, 100}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES GROUP BY COL_ID HAVING ROUND(SUM(COALESCE(VALUE_SELL, 0)), 4) > 20.5 ))  AND "
                        " (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_PURCHASES WHERE PURCHASE_VALUE < 100 )) ")},
        {"quantity", [&](CollectionFilterState &s) { s.quantityItem = 6; s.quantityOp = 1; s.quantity = 0; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES GROUP BY COL_ID HAVING SUM(COALESCE(QUANTITY_TRADE, 0)) > 0 )) ")},
        {"purchase dates", [&](CollectionFilterState &s) { s.dates[0] = {2, QDate(2011, 1, 1)}; s.dates[1] = {2, QDate(2014, 12, 31)}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_PURCHASES WHERE PURCHASE_DATE BETWEEN '2011-01-01' AND '2014-12-31' )) ")},
        {"people quick filter",
         [&](CollectionFilterState &s) {
             s.quickFilters[2].hasParameterRow = true;
             s.quickFilters[2].kind = CollectionQuickListKind::People;
             s.quickFilters[2].listValues = {QStringLiteral("4"), QStringLiteral("9")};
         },
         QStringLiteral(" WHERE  (COL.ID IN   (SELECT COL_ID FROM     (SELECT COL_ID FROM BAN_COLLECTION_PURCHASES WHERE (PEO_ID IN (4,9))      UNION "
                        "     SELECT COL_ID FROM BAN_COLLECTION_SALES WHERE (PEO_ID IN (4,9)))      GROUP BY COL_ID) )")},
        {"condition quick filter",
         [&](CollectionFilterState &s) {
             s.quickFilters[0].hasParameterRow = true;
             s.quickFilters[0].kind = CollectionQuickListKind::Condition;
             s.quickFilters[0].listValues = {QStringLiteral("UNC"), QStringLiteral("XF")};
         },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT    COL_ID FROM    BAN_COLLECTION_QUANTITES WHERE  (CONDITION IN ('UNC','XF'))) )")},
        {"a view-by value holding the characters of the status key's index guard",
         [&](CollectionFilterState &s) {
             db.executeImmediate(QStringLiteral("UPDATE BAN_COLLECTION_QUANTITES SET LOCATION_ALBUM = 'Album + 0' "
                                                "WHERE ID = (SELECT MIN(ID) FROM BAN_COLLECTION_QUANTITES)"));
             s.viewByIndex = 17;
             s.viewByValues = {QStringLiteral("Album + 0")};
         },
         QStringLiteral(" WHERE (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES WHERE LOCATION_ALBUM IN ('Album + 0'))) ")},
        {"panel status and search in one field",
         [&](CollectionFilterState &s) { s.panelStatusIds = {have}; s.searchField = 5; s.searchText = QStringLiteral("dollar"); },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COL_STA_LINK WHERE STA_ID IN (%1)))  AND  (COL.CURRENCY  COLLATE UNICODE_CI LIKE 'dollar%') ").arg(H)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CollectionFilterState s;
        c.set(s);
        const QList<int> expected = matching(c.written);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_LT(expected.size(), kItems);
        EXPECT_EQ(matching(BuildCollectionCondition(s)), expected);
        CollectionQuery query(db);
        query.takeSnapshot(s);
        EXPECT_EQ(query.count(), int(expected.size()));
    }
}

TEST_F(CollectionQueryDbTest, MendedConditionsOnARealCollection)
{
    // a link row without an item must not hide the items without statuses or keywords
    db.executeImmediate(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (NULL, %1)").arg(have));
    db.executeImmediate(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (NULL, %1)").arg(keyword));
    const QList<int> noStatus = matching(QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM BAN_COL_STA_LINK L WHERE L.COL_ID = COL.ID)"));
    const QList<int> noKeyword = matching(QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM BAN_COL_KEY_LINK L WHERE L.COL_ID = COL.ID)"));
    ASSERT_FALSE(noStatus.isEmpty());
    ASSERT_FALSE(noKeyword.isEmpty());
    const QList<int> noPurchase = matching(QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM BAN_COLLECTION_PURCHASES L WHERE L.COL_ID = COL.ID)"));

    CollectionFilterState s;
    s.statusUndefinedTicked = true;
    EXPECT_EQ(matching(BuildCollectionCondition(s)), noStatus);
    // "undefined" alone on keywords and the sub-select items filters to the items without a value
    s = {};
    s.viewByIndex = 5;
    s.viewByUndefinedTicked = true;
    EXPECT_EQ(matching(BuildCollectionCondition(s)), noKeyword);
    s.viewByIndex = 19;
    EXPECT_EQ(matching(BuildCollectionCondition(s)), noPurchase);

    // a quick filter on the mintage runs and finds by the number's digits
    s = {};
    s.quickFilters[0].hasParameterRow = true;
    s.quickFilters[0].parameterFieldName = QStringLiteral("COL.MINTAGE");
    s.quickFilters[0].text = QStringLiteral("12");
    EXPECT_EQ(matching(BuildCollectionCondition(s)),
              matching(QStringLiteral(" WHERE CAST(COL.MINTAGE AS VARCHAR(30)) STARTING WITH '12'")));

    // the view-by list on years compares numbers; undefined finds the items without a year
    s = {};
    s.viewByIndex = 2;
    s.viewByValues = {QStringLiteral("1900"), QStringLiteral("1901")};
    s.viewByUndefinedTicked = true;
    EXPECT_EQ(matching(BuildCollectionCondition(s)),
              matching(QStringLiteral(" WHERE COL.ISSUED_YEAR IN (1900, 1901) OR COL.ISSUED_YEAR IS NULL")));

    // identifier lists of any length: every item identifier, ticked as countries and as people
    const QList<int> all = matching(QString());
    s = {};
    s.viewByIndex = 0;
    for (int i = 1; i <= 6000; i += 2)
        s.viewByValues << QString::number(i);
    for (int id : vxtest::integerColumn(db, QStringLiteral("SELECT ID FROM BAN_COUNTRY")))
        s.viewByValues << QString::number(id);
    EXPECT_EQ(matching(BuildCollectionCondition(s)), matching(QStringLiteral(" WHERE COL.COU_ID IS NOT NULL")));
    CollectionFilterState texts;
    texts.viewByIndex = 1;
    for (int i = 0; i < 3000; ++i)
        texts.viewByValues << QStringLiteral("Series %1").arg(i);
    EXPECT_EQ(matching(BuildCollectionCondition(texts)), matching(QStringLiteral(" WHERE COL.SERIES IS NOT NULL")));
}

// The items of a set of identifiers: each existing one once, over several texts of a thousand keys
// and keys of different widths; none for a negative key or a text too long.
TEST_F(CollectionQueryDbTest, KeyedItemsAreTheItemsOfTheKeys)
{
    const QList<int> all = matching(QString());
    const auto itemsOf = [this](const QList<qint64> &keys) {
        const QString from = CollectionSql::keyedFrom(keys, 100000);
        EXPECT_FALSE(from.isEmpty());
        return vxtest::integerColumn(db, QStringLiteral("SELECT COL.ID") + from + QStringLiteral(" ORDER BY COL.ID"));
    };
    struct Case {
        const char *name;
        QList<qint64> keys;
        QList<int> items;
    };
    QList<Case> cases;
    QList<qint64> dense;
    for (qint64 id = 0; id <= all.last() + 1500; ++id)
        dense << id;
    cases << Case{"every key up to past the last item", dense, all};
    QList<qint64> sparse;
    QList<int> some;
    for (int i = 0; i < all.size(); i += 3) {
        sparse << all[i];
        some << all[i];
    }
    sparse << 1234567;
    cases << Case{"every third item and a wider key", sparse, some};
    cases << Case{"one item", {all[5]}, {all[5]}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(itemsOf(c.keys), c.items);
    }
    EXPECT_TRUE(CollectionSql::keyedFrom({}, 100000).isEmpty());
    EXPECT_TRUE(CollectionSql::keyedFrom({-1, 4}, 100000).isEmpty());
    EXPECT_TRUE(CollectionSql::keyedFrom(dense, 1000).isEmpty());
}

// Pages of one query differ only in the parameters of their statement, which the engine then
// prepares once; the rows are those the numbers in the text would give.
TEST_F(CollectionQueryDbTest, PagesOfOneQueryShareTheirStatement)
{
    CollectionQuery query(db);
    CollectionFilterState state;
    state.sortFields = {QStringLiteral("PRINTER")};
    state.sortDescFields = {QStringLiteral("PRINTER")};
    DataSet first;
    CollectionPageRange range{0, 50};
    query.load(first, true, -1, state, range, 50);
    DataSet second, third;
    query.openPage(second, {100, 150});
    query.openPage(third, {200, 250});
    EXPECT_TRUE(second.sql().contains(QLatin1String("FIRST (?) SKIP (?)")));
    EXPECT_EQ(second.sql(), third.sql());
    // the same items as the statement with the numbers in its text (its rows come unordered)
    const auto ids = [](QStringList rows) {
        for (QString &row : rows)
            row = row.section(QLatin1Char('|'), 0, 0);
        rows.sort();
        return rows;
    };
    EXPECT_EQ(third.recordCount(), 50);
    EXPECT_EQ(ids(rowsOf(third)), ids(rowsOf(db, query.pageStatement({200, 250}))));
}

TEST_F(CollectionQueryDbTest, LoadTakesItsSnapshotAtRecountAndClampsTheRange)
{
    CollectionQuery query(db);
    DataSet page;
    CollectionFilterState state;
    state.statusIds = {have};
    state.sortFields = {QStringLiteral("SUM_VALUE_PRICE")};
    CollectionPageRange range{0, 100};
    query.load(page, true, -1, state, range, 100);
    const int haveCount = query.recCount();
    EXPECT_EQ(haveCount, int(matching(query.where()).size()));
    EXPECT_EQ(page.recordCount(), 100);
    EXPECT_EQ(query.recCountView(), 100);
    EXPECT_EQ(page.updateTable(), QStringLiteral("BAN_COLLECTION"));
    for (const char *f : {"NAME_YEAR", "INDEX_AUTO_SHOW", "STATUS_ID", "STATUS_NAME", "NEW_SORT", "SUM_SALE_SUM", "DESCRIPTION"})
        EXPECT_TRUE(page.hasField(QLatin1String(f))) << f;

    // paging keeps the snapshot although the editors changed meanwhile
    const QString where = query.where();
    state.statusIds.clear();
    state.searchText = QStringLiteral("Royal");
    range = {haveCount - 10, haveCount + 90};
    query.load(page, false, -1, state, range, 100);
    EXPECT_EQ(query.where(), where);
    EXPECT_EQ(query.recCount(), haveCount);
    EXPECT_EQ(page.recordCount(), 10);
    EXPECT_EQ(query.recCountView(), 10);

    // a recount under a stronger filter puts a page start past the new count back to the first page
    query.load(page, true, -1, state, range, 100);
    EXPECT_NE(query.where(), where);
    EXPECT_LT(query.recCount(), haveCount - 10);
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, 100);

    // without a condition the count is read from the statistics row
    query.load(page, true, -1, CollectionFilterState(), range, 100);
    EXPECT_EQ(query.where(), QString());
    EXPECT_EQ(query.recCount(), kItems);

    // a condition the engine refuses leaves the one in force, its count and its page
    query.load(page, true, -1, state, range, 100);
    const QString before = query.where();
    const int beforeCount = query.recCount();
    CollectionFilterState bad = state;
    bad.filterBuilderEnabled = true;
    bad.filterBuilderText = QStringLiteral("NO_SUCH_COLUMN = 1");
    EXPECT_ANY_THROW(query.load(page, true, -1, bad, range, 100));
    EXPECT_EQ(query.where(), before);
    EXPECT_EQ(query.recCount(), beforeCount);
    range = {0, 100};
    query.load(page, false, -1, bad, range, 100);
    EXPECT_EQ(page.recordCount(), qMin(100, beforeCount));

    // a load with a count known by the caller takes the new condition without counting
    CollectionFilterState ticked;
    ticked.statusIds = {have};
    range = {0, 100};
    query.load(page, false, haveCount, ticked, range, 100);
    EXPECT_EQ(matching(query.where()), matching(BuildCollectionCondition(ticked)));
    EXPECT_NE(query.where(), before);
    EXPECT_EQ(query.recCount(), haveCount);
    EXPECT_EQ(page.recordCount(), qMin(100, haveCount));
}

} // namespace

namespace {

// Searches in every search field and quick filters with texts of any script, with control
// characters or of numbers run, and find the items they name.
TEST_F(CollectionQueryDbTest, SearchesRunWithTextsOfEveryScriptAndWithoutControlCharacters)
{
    const char *const items[] = {
        "INSERT INTO BAN_COLLECTION (ID, \"NAME\", COU_NAME, UNIQUE_NUMBER, MINTAGE, FIRST_ISSUED_DATE) "
        "VALUES (90001, 'Österreich 1000 Schilling', 'Österreich', 4711, 5000, '1966-01-02')",
        "INSERT INTO BAN_COLLECTION (ID, \"NAME\", SERIES, UNIQUE_NUMBER) VALUES (90002, 'Банкнота', 'Россия 1997', 12)",
        "INSERT INTO BAN_COLLECTION (ID, \"NAME\", CUSTOM1, CATALOG_NUMBER) VALUES (90003, '中国人民银行', '中国', 'P-€5')",
        "INSERT INTO BAN_COLLECTION (ID, \"NAME\", DENOMINATION, UNIQUE_NUMBER) VALUES (90004, '€ note', '5 €', 4712)",
    };
    for (const char *sql : items)
        db.executeImmediate(QString::fromUtf8(sql));
    // the added items a state selects (the filled collection holds none of these texts)
    const auto found = [&](const CollectionFilterState &s) {
        QList<int> out;
        for (int id : matching(BuildCollectionCondition(s)))
            if (id > 90000)
                out << id;
        return out;
    };
    const QList<int> every = {90001, 90002, 90003, 90004};

    const struct {
        int field;
        const char *text;
        QList<int> ids;
    } searches[] = {
        {0, "öster", {90001}},
        {0, "Россия", {90002}},
        {3, "россия", {90002}},
        {0, "中国", {90003}},
        {9, "中国", {90003}},
        {0, "€", {90003, 90004}},
        {7, "€5", {90003}},
        {0, "4711", {90001}},
        {13, "471", {90001, 90004}},
        {13, "中", {}},
        {13, "öster", {}},
        {12, "0090002", {90002}},
        {0, "Ö\x01ster\x7f", {90001}},
        {1, "\tБанк\x1b", {90002}},
        {0, "\x01\x02\x03", every}, // nothing left to search for
    };
    for (const auto &c : searches) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
        CollectionFilterState s;
        s.searchField = c.field;
        s.searchText = QString::fromUtf8(c.text);
        EXPECT_EQ(found(s), c.ids);
        for (int field = 0; field <= 13; ++field) { // every field runs
            s.searchField = field;
            EXPECT_NO_THROW(matching(BuildCollectionCondition(s))) << field;
        }
    }
    // a NUL inside the text is dropped too
    CollectionFilterState nul;
    nul.searchText = QStringLiteral("Ö") + QChar(0) + QStringLiteral("ster");
    EXPECT_EQ(found(nul), QList<int>{90001});

    const struct {
        const char *column;
        const char *text;
        QList<int> ids;
    } quick[] = {
        {"COL.MINTAGE", "50", {90001}},
        {"COL.MINTAGE", "中", {}},
        {"COL.UNIQUE_NUMBER", "Ö", {}},
        {"COL.FIRST_ISSUED_DATE", "1966", {90001}},
        {"COL.FIRST_ISSUED_DATE", "€", {}},
        {"COL.NAME", "öst\x02", {90001}},
    };
    for (const auto &c : quick) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        CollectionFilterState s;
        s.quickFilters[1].hasParameterRow = true;
        s.quickFilters[1].parameterFieldName = QLatin1String(c.column);
        s.quickFilters[1].text = QString::fromUtf8(c.text);
        EXPECT_EQ(found(s), c.ids);
        CollectionQuery query(db);
        query.takeSnapshot(s);
        EXPECT_EQ(query.count(), int(matching(query.where()).size()));
    }
}

// Values ticked in the view-by list or a quick filter's check list go into the statement as quoted
// texts: a control character in one (a NUL ends the statement's text) is left out, as a typed
// search leaves it out, and the statement still runs and finds what the rest of the value names.
TEST_F(CollectionQueryDbTest, TickedValuesWithControlCharactersRun)
{
    db.executeImmediate(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", SERIES) VALUES (90011, 'a', 'Serie A')"));
    db.executeImmediate(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION) VALUES (90011, 'Fine A')"));
    const QString nul = QString(QChar(0));
    const auto found = [&](const CollectionFilterState &s) {
        QList<int> out;
        for (int id : matching(BuildCollectionCondition(s)))
            if (id > 90000)
                out << id;
        return out;
    };
    const struct {
        const char *label;
        std::function<void(CollectionFilterState &)> set;
    } cases[] = {
        {"view-by series", [&](CollectionFilterState &s) { s.viewByIndex = 1; s.viewByValues = {QStringLiteral("Serie") + nul + QStringLiteral(" A")}; }},
        {"view-by series and undefined",
         [&](CollectionFilterState &s) { s.viewByIndex = 1; s.viewByValues = {QStringLiteral("Serie A\x01")}; s.viewByUndefinedTicked = true; }},
        {"view-by condition", [&](CollectionFilterState &s) { s.viewByIndex = 15; s.viewByValues = {nul + QStringLiteral("Fine A")}; }},
        {"quick list of a column",
         [&](CollectionFilterState &s) {
             s.quickFilters[1].hasParameterRow = true;
             s.quickFilters[1].parameterFieldName = QStringLiteral("COL.SERIES");
             s.quickFilters[1].listValues = {QStringLiteral("Serie A") + nul};
         }},
        {"quick list of conditions",
         [&](CollectionFilterState &s) {
             s.quickFilters[1].hasParameterRow = true;
             s.quickFilters[1].parameterFieldName = QStringLiteral("CONDITION");
             s.quickFilters[1].kind = CollectionQuickListKind::Condition;
             s.quickFilters[1].listValues = {QStringLiteral("Fine") + nul + QStringLiteral(" A")};
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        CollectionFilterState s;
        c.set(s);
        EXPECT_FALSE(BuildCollectionCondition(s).contains(QChar(0)));
        EXPECT_EQ(found(s), QList<int>{90011});
    }
}

} // namespace
