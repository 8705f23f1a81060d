/*
 * Compares the statistics conditions and groupings with hand-written SQL on a Firebird database
 * copied from a template for each database test. A filter state goes through
 * BuildStatisticsCondition, and the items or rows that the result finds must equal those of the
 * reference text. StatisticsQuery::Rows is run both as one statement and split into ranges, and
 * both ways must give the same groups. Row lists pass through one text form and are sorted, so the
 * order of rows is checked apart, where it matters. The fixtures open the connection first and
 * fill it second, since the status and keyword ids used by the tests are read from the filled
 * data.
 */
#include "CollectionFiller.h"
#include "StatisticsCases.h"
#include "TestSupport.h"
#include "data/CollectionCondition.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "statistics/StatisticsQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using vx::FbConnection;
using vx::FbStatement;
using vx::FbTransaction;

namespace {

// Reads one value in a read-only transaction of its own, which ends when the function returns. A
// value read after an exec therefore depends on that change being visible to transactions opened
// later.
QVariant scalar(FbConnection &db, const QString &sql)
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, sql);
}

// Writes a text as an SQL literal by doubling its apostrophes, so people's becomes 'people''s'.
// The inner QString copy is needed because replace changes the string it is called on.
QString q(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The rows of a statement as "ID|REC_COUNT|NAME", sorted.
QStringList rowTexts(const QList<StatisticsRow> &rows)
{
    // Both sides of a comparison go through here, so equal lists mean the same rows the same
    // number of times; a group given twice stays visible as two equal texts.
    QStringList out;
    for (const StatisticsRow &r : rows)
        out << r.id + QLatin1Char('|') + QString::number(r.count) + QLatin1Char('|') + r.name;
    // Sorting drops the order in which the rows came. A test that cares about order has to look at
    // the rows themselves, as the one on denominations does.
    out.sort();
    return out;
}

// Gives each test a fresh copy of the template database, so rows one test inserts cannot change
// the counts of another. The template's collection is used as it stands; the derived fixture adds
// items.
class StatisticsDbTest : public ::testing::Test {
public:
    // The rows of a statement as the engine gives them, as rowTexts writes them.
    QStringList writtenRows(const QString &sql)
    {
        // The transaction is declared before the statement, so the statement is destroyed first
        // and does not outlive the transaction it runs in.
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, sql);
        st.execute();
        QList<StatisticsRow> rows;
        // The columns are read by position: identifier, count, name. That is the order in which
        // the grouping statements select them, and a statement with another column order would be
        // misread here without an error.
        while (st.fetch())
            rows << StatisticsRow{st.value(0).toString(), st.value(1).toLongLong(), st.value(2).toString()};
        return rowTexts(rows);
    }


protected:
    void SetUp() override
    {
        // The path has to be set before open, which takes no argument and connects to whatever
        // database the connection holds.
        db.setDatabase(vxtest::copyTemplateDatabase());
        db.open();
    }
    void exec(const QString &sql) { db.executeImmediate(sql); }
    // Lists the ids of the items a condition selects. An empty condition gives the whole
    // collection, which serves as the upper bound in the condition test.
    QList<int> matching(const QString &where)
    {
        // The condition is glued directly behind the alias COL, so it must be empty or begin with
        // a blank, and it may name columns as COL.X. The blank before ORDER BY is needed for
        // conditions that end in a quoted date. Sorting by id makes two lists comparable position
        // by position.
        return vxtest::integerColumn(db, QStringLiteral("SELECT COL.ID FROM BAN_COLLECTION COL") + where + QStringLiteral(" ORDER BY COL.ID"));
    }
    FbConnection db;
};

// Adds a filled collection and the ids that filters need. Those ids are looked up rather than
// fixed, so the tests do not depend on the numbers the template gives its statuses and keywords.
class StatisticsFilledTest : public StatisticsDbTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first, because the filler and the lookups below need an open
        // connection.
        StatisticsDbTest::SetUp();
        vxtest::fillCollection(db, {kItems, 5, false});
        // The program's own statuses are recognised by SYS = 1 and told apart by SYS_INDEX. If no
        // row matched, toInt would give 0 and the filters on statuses would find nothing.
        have = scalar(db, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1")).toInt();
        wish = scalar(db, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 2")).toInt();
        // Takes the keyword with the most links, so that a keyword filter combined with other
        // terms still has items to find.
        keyword = scalar(db, QStringLiteral("SELECT FIRST 1 KEY_ID FROM BAN_COL_KEY_LINK GROUP BY KEY_ID ORDER BY COUNT(*) DESC")).toInt();
    }
    static constexpr int kItems = 400;
    int have = 0;
    int wish = 0;
    int keyword = 0;
};

// Every rule of the statistics condition selects the items the plain condition selects, or, where
// the plain condition is unsound (days of time stamps), the items the rule means.
TEST_F(StatisticsFilledTest, ConditionSelectsWhatThePlainConditionSelects)
{
    // The ids as text, ready to be joined into the reference conditions below.
    const QString H = QString::number(have), W = QString::number(wish), K = QString::number(keyword);
    auto first = [&](const char *sql) { return scalar(db, QLatin1String(sql)).toString(); };
    // Dates, countries and people are taken from the filled rows, so the filters built on them
    // have something to match. The ORDER BY makes the chosen row the same on each run with the
    // same data.
    const QString purchaseDate = first("SELECT FIRST 1 PURCHASE_DATE FROM BAN_COLLECTION_PURCHASES ORDER BY ID");
    const QString saleDate = first("SELECT FIRST 1 SALE_DATE FROM BAN_COLLECTION_SALES ORDER BY ID");
    const QString issueDate = first("SELECT FIRST 1 FIRST_ISSUED_DATE FROM BAN_COLLECTION WHERE FIRST_ISSUED_DATE IS NOT NULL ORDER BY ID DESC");
    // Only the day of the time stamp is kept. The reference conditions cast the column to DATE as
    // well, so an item added at any hour of that day has to be found.
    const QDate added = scalar(db, QStringLiteral("SELECT FIRST 1 RECORD_ADDED FROM BAN_COLLECTION ORDER BY ID")).toDateTime().date();
    const QString country = first("SELECT FIRST 1 COU_ID FROM BAN_COLLECTION WHERE COU_ID IS NOT NULL ORDER BY ID");
    const QString countryName = first("SELECT FIRST 1 COU_NAME FROM BAN_COLLECTION WHERE COU_ID IS NOT NULL ORDER BY ID");
    const QString buyer = first("SELECT FIRST 1 PEO_ID FROM BAN_COLLECTION_PURCHASES ORDER BY ID");
    const QString seller = first("SELECT FIRST 1 PEO_ID FROM BAN_COLLECTION_SALES ORDER BY ID");
    // Fills the quick filter in slot 1 with ticked list values. For the special kinds the field
    // name may stay X, as their reference SQL names columns chosen by the kind; the Plain kind
    // puts the given field into the SQL, so that case passes COL.CURRENCY.
    auto quick = [](CollectionFilterState &s, CollectionQuickListKind kind, QStringList values, const char *field = "X") {
        CollectionQuickFilter &f = s.quickFilters[1];
        f.hasParameterRow = true;
        f.parameterFieldName = QLatin1String(field);
        f.kind = kind;
        f.listValues = values;
    };
    // Fills slot 2 with typed text, apart from the list filter in slot 1. Without contains the
    // text must begin the value, as in 'republic %'; with it the text may stand anywhere, as in
    // '%12%'.
    auto typed = [](CollectionFilterState &s, const char *field, const QString &text, bool contains = false) {
        CollectionQuickFilter &f = s.quickFilters[2];
        f.hasParameterRow = true;
        f.parameterFieldName = QLatin1String(field);
        f.text = text;
        f.containsMatch = contains;
    };
    // Shared middle of the search pieces for items 1 to 12. Item 13 is written without it, since
    // its reference compares with a plain LIKE and no collation.
    const QString a = QStringLiteral(" COLLATE UNICODE_CI LIKE ");
    // One filter with its reference. The function fills a fresh state, and written is the complete
    // condition with its leading WHERE; an empty one stands for all items.
    struct Case {
        QString what;
        std::function<void(CollectionFilterState &)> set;
        QString written;
        bool found = true; // the filter finds some items, not all
    };
    // Reversed bounds differ by kind: years 1950 to 1900 are put in order and give BETWEEN '1900'
    // AND '1950', while dates 2020 to 2010 keep their order and find nothing. Two values with the
    // same item and operator 0 join into one range, 10 to 20.5; with operators 1 and 2 they stay
    // two pieces, > 10 and < 20.25. The functions capture the locals above by reference, so the
    // list must not outlive this test body.
    QList<Case> cases = {
        {QStringLiteral("all wins over ticked statuses"), [&](CollectionFilterState &s) { s.statusAllTicked = true; s.statusIds = {have}; }, {}, false},
        {QStringLiteral("undefined alone"), [&](CollectionFilterState &s) { s.statusUndefinedTicked = true; },
         QStringLiteral(" WHERE  (NOT(COL.ID IN (SELECT COL_ID FROM BAN_COL_STA_LINK))) ")},
        {QStringLiteral("statuses with undefined"), [&](CollectionFilterState &s) { s.statusIds = {wish, have}; s.statusUndefinedTicked = true; },
         QStringLiteral(" WHERE  ( (COL.ID IN (SELECT COL_ID FROM BAN_COL_STA_LINK WHERE STA_ID IN (") + W + QStringLiteral(",") + H +
             QStringLiteral(")))  OR (NOT(COL.ID IN (SELECT COL_ID FROM BAN_COL_STA_LINK)))) ")},
        {QStringLiteral("years swapped"), [&](CollectionFilterState &s) { s.yearFrom = 1950; s.yearTo = 1900; },
         QStringLiteral(" WHERE  ( COL.ISSUED_YEAR  BETWEEN '1900' AND '1950') ")},
        {QStringLiteral("equal years"), [&](CollectionFilterState &s) { s.yearItem = 1; s.yearFrom = 1960; s.yearTo = 1960; },
         QStringLiteral(" WHERE  ( COL.FIRST_ISSUED_YEAR  = '1960') ")},
        {QStringLiteral("one year"), [&](CollectionFilterState &s) { s.yearItem = 2; s.yearTo = 1970; }, QStringLiteral(" WHERE  ( COL.LAST_ISSUED_YEAR  = '1970') ")},
        {QStringLiteral("issue dates of one kind"), [&](CollectionFilterState &s) { s.dates = {{{0, QDate(1900, 1, 1)}, {0, QDate(1950, 12, 31)}}}; },
         QStringLiteral(" WHERE  ( COL.FIRST_ISSUED_DATE  BETWEEN '1900-01-01' AND '1950-12-31') ")},
        {QStringLiteral("a later first date finds nothing"), [&](CollectionFilterState &s) { s.dates = {{{3, QDate(2020, 1, 1)}, {3, QDate(2010, 1, 1)}}}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_SALES WHERE SALE_DATE BETWEEN '2020-01-01' AND '2010-01-01' )) "), false},
        {QStringLiteral("dates of two kinds"),
         [&](CollectionFilterState &s) { s.dates = {{{2, QDate::fromString(purchaseDate, Qt::ISODate)}, {3, QDate::fromString(saleDate, Qt::ISODate)}}}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_PURCHASES WHERE PURCHASE_DATE = ") + q(purchaseDate) +
             QStringLiteral("))  AND  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_SALES WHERE SALE_DATE = ") + q(saleDate) + QStringLiteral(")) "), false},
        {QStringLiteral("one issue date"), [&](CollectionFilterState &s) { s.dates[1] = {0, QDate::fromString(issueDate, Qt::ISODate)}; },
         QStringLiteral(" WHERE  ( COL.FIRST_ISSUED_DATE  = ") + q(issueDate) + QStringLiteral(") ")},
        {QStringLiteral("the day an item was added, whatever its time"), [&](CollectionFilterState &s) { s.dates[0] = {4, added}; },
         QStringLiteral(" WHERE CAST(COL.RECORD_ADDED AS DATE) = ") + q(added.toString(Qt::ISODate))},
        {QStringLiteral("last edits over days, the last day included"),
         [&](CollectionFilterState &s) { s.dates = {{{5, added}, {5, added.addDays(40)}}}; },
         QStringLiteral(" WHERE CAST(COL.RECORD_LAST_EDIT AS DATE) BETWEEN ") + q(added.toString(Qt::ISODate)) + QStringLiteral(" AND ") +
             q(added.addDays(40).toString(Qt::ISODate))},
        {QStringLiteral("equal values of one item give a range"), [&](CollectionFilterState &s) { s.values = {{{0, 0, 10.0}, {0, 0, 20.5}}}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES WHERE VALUE_SELL BETWEEN 10 AND 20.5 )) ")},
        {QStringLiteral("other operators give two pieces"), [&](CollectionFilterState &s) { s.values = {{{1, 1, 10.0}, {1, 2, 20.25}}}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES WHERE VALUE_PRICE  >  10 ))  AND "
         " (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES WHERE VALUE_PRICE  <  20.25 )) ")},
        {QStringLiteral("rounded sums of purchases and sales"), [&](CollectionFilterState &s) { s.values = {{{6, 1, 100.0}, {8, 3, 0.0}}}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_PURCHASES WHERE ROUND(PURCHASE_SUM, 4)  >  100 ))  AND "
         " (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_SALES WHERE ROUND(SALE_SUM, 4)  <>  0 )) ")},
        {QStringLiteral("sums over an item's rows"), [&](CollectionFilterState &s) { s.values = {{{12, 1, 50.0}, {15, 2, 150.0}}}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES GROUP BY COL_ID HAVING ROUND(SUM(COALESCE(VALUE_CATALOG, 0)), 4)  >  50 )) "
         " AND  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_SALES GROUP BY COL_ID HAVING ROUND(SUM(COALESCE(SALE_SUM, 0)), 4)  <  150 )) ")},
        {QStringLiteral("a value with decimals"), [&](CollectionFilterState &s) { s.values[1] = {2, 2, 12.5}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES WHERE VALUE_ESTIMATE_VALUE  <  12.5 )) ")},
        {QStringLiteral("quantity of a row"), [&](CollectionFilterState &s) { s.quantityItem = 0; s.quantity = 2; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES WHERE QUANTITY_HAVE  =  2 )) ")},
        {QStringLiteral("quantity summed"), [&](CollectionFilterState &s) { s.quantityItem = 5; s.quantityOp = 1; s.quantity = 0; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES GROUP BY COL_ID HAVING SUM(COALESCE(QUANTITY_WISH, 0))  >  0 )) ")},
        {QStringLiteral("typed text begins"), [&](CollectionFilterState &s) { typed(s, "COL.NAME", QStringLiteral("republic ")); },
         QStringLiteral(" WHERE  (COL.NAME COLLATE UNICODE_CI LIKE 'republic %') ")},
        {QStringLiteral("typed catalogue number anywhere"), [&](CollectionFilterState &s) { typed(s, "COL.CATALOG_NUMBER", QStringLiteral("12"), true); },
         QStringLiteral(" WHERE  (COL.CATALOG_NUMBER COLLATE UNICODE_CI LIKE '%12%') ")},
        {QStringLiteral("countries"), [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::Country, {country}); },
         QStringLiteral(" WHERE  (COL.COU_ID IN (") + country + QStringLiteral(")) ")},
        {QStringLiteral("keywords"), [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::Keyword, {K}); }, vxtest::writtenKeywordQuickFilter(K)},
        {QStringLiteral("albums"), [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::Album, {QStringLiteral("Album A"), QStringLiteral("Box 2")}); },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT    COL_ID FROM    BAN_COLLECTION_QUANTITES WHERE  (LOCATION_ALBUM IN ('Album A','Box 2'))) )")},
        {QStringLiteral("locations"), [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::Location, {QStringLiteral("Cabinet 1")}); },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT    COL_ID FROM    BAN_COLLECTION_QUANTITES WHERE  (LOCATION1 IN ('Cabinet 1'))) )")},
        {QStringLiteral("conditions"), [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::Condition, {QStringLiteral("UNC"), QStringLiteral("F")}); },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT    COL_ID FROM    BAN_COLLECTION_QUANTITES WHERE  (CONDITION IN ('UNC','F'))) )")},
        {QStringLiteral("certified"), [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::CertifiedBy, {QStringLiteral("PMG")}); },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT    COL_ID FROM    BAN_COLLECTION_QUANTITES WHERE  (CERTIFIED_BY IN ('PMG'))) )")},
        {QStringLiteral("purchased from"), [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::PurchasedFrom, {buyer}); },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT    COL_ID FROM    BAN_COLLECTION_PURCHASES WHERE    (PEO_ID IN (") + buyer + QStringLiteral("))) )")},
        {QStringLiteral("sold to"), [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::SoldTo, {seller}); },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT    COL_ID FROM    BAN_COLLECTION_SALES WHERE    (PEO_ID IN (") + seller + QStringLiteral("))) )")},
        {QStringLiteral("people"), [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::People, {buyer, seller}); },
         QStringLiteral(" WHERE  (COL.ID IN   (SELECT COL_ID FROM     (SELECT COL_ID FROM BAN_COLLECTION_PURCHASES WHERE (PEO_ID IN (") + buyer + QStringLiteral(",") + seller +
             QStringLiteral("))      UNION      SELECT COL_ID FROM BAN_COLLECTION_SALES WHERE (PEO_ID IN (") + buyer + QStringLiteral(",") + seller + QStringLiteral(")))      GROUP BY COL_ID) )")},
        {QStringLiteral("listed values of a column"),
         [&](CollectionFilterState &s) { quick(s, CollectionQuickListKind::Plain, {QStringLiteral("Dollar"), QStringLiteral("Yen")}, "COL.CURRENCY"); },
         QStringLiteral(" WHERE  (COL.CURRENCY IN ('Dollar','Yen')) ")},
        {QStringLiteral("status check list"), [&](CollectionFilterState &s) { s.panelStatusIds = {wish}; },
         QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COL_STA_LINK WHERE STA_ID IN (") + W + QStringLiteral("))) ")},
        {QStringLiteral("search in all fields, with an apostrophe"), [&](CollectionFilterState &s) { s.searchText = QStringLiteral("people's"); },
         vxtest::writtenSearchAllFields(QStringLiteral("people's"))},
        {QStringLiteral("everything together"),
         [&](CollectionFilterState &s) { s.statusIds = {have}; s.yearFrom = 1900; s.yearTo = 2000; s.panelStatusIds = {have}; s.searchText = QStringLiteral("Rep"); },
         vxtest::writtenStatusCondition(H) + QStringLiteral(" AND  ( COL.ISSUED_YEAR  BETWEEN '1900' AND '2000')  AND  (COL.ID IN (SELECT COL_ID FROM "
                                                                "BAN_COL_STA_LINK WHERE STA_ID IN (") + H + QStringLiteral(")))  AND ") + vxtest::writtenSearchAllFields(QStringLiteral("Rep")).mid(7)},
    };
    // each search field
    const struct {
        // Number of the search field, which becomes searchField in the filter state.
        int item;
        QString text;
        // The reference comparison without WHERE and parentheses, which the loop below adds. For
        // item 12 the id is padded to seven digits before the comparison: '00001%' meets 0000100
        // to 0000199, that is items 100 to 199, and not item 1, whose text is 0000001.
        QString piece;
    } searches[] = {
        {1, QStringLiteral("royal"), QStringLiteral("COL.NAME") + a + QStringLiteral("'royal%'")},
        {2, countryName.left(3), QStringLiteral("COL.COU_NAME") + a + q(countryName.left(3) + QStringLiteral("%"))},
        {3, QStringLiteral("Series 1"), QStringLiteral("COL.SERIES") + a + QStringLiteral("'Series 1%'")},
        {4, QStringLiteral("10"), QStringLiteral("COL.DENOMINATION") + a + QStringLiteral("'10%'")},
        {5, QStringLiteral("do"), QStringLiteral("COL.CURRENCY") + a + QStringLiteral("'do%'")},
        {6, QStringLiteral("12"), QStringLiteral("COL.WORLD_PAPER_MONEY_NUMBER") + a + QStringLiteral("'%12%'")},
        {7, QStringLiteral("12"), QStringLiteral("COL.CATALOG_NUMBER") + a + QStringLiteral("'%12%'")},
        {8, QStringLiteral("i1"), QStringLiteral("COL.INDEX_CUSTOM") + a + QStringLiteral("'i1%'")},
        {9, QStringLiteral("box 1"), QStringLiteral("COL.CUSTOM1") + a + QStringLiteral("'box 1%'")},
        {10, QStringLiteral("x"), QStringLiteral("COL.CUSTOM2") + a + QStringLiteral("'x%'")},
        {11, QStringLiteral("shelf 2"), QStringLiteral("COL.CUSTOM3") + a + QStringLiteral("'shelf 2%'")},
        {12, QStringLiteral("00001"), QStringLiteral("RIGHT('0000000' || COL.ID, 7)") + a + QStringLiteral("'00001%'")},
        {13, QStringLiteral("10001"), QStringLiteral("COL.UNIQUE_NUMBER LIKE '10001%'")},
    };
    // Turns the searches into ordinary cases. The entry is captured by value, so the stored
    // function does not lean on the loop variable. Item 10 passes false for found, which exempts
    // it from the check that it selects some items.
    for (const auto &s : searches)
        cases << Case{QStringLiteral("search item %1").arg(s.item),
                      [s](CollectionFilterState &st) { st.searchField = s.item; st.searchText = s.text; },
                      QStringLiteral(" WHERE  (") + s.piece + QStringLiteral(") "), s.item != 10};

    const QList<int> all = matching(QString());
    // Each case starts from a default state, so no setting leaks from one filter into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        CollectionFilterState s;
        c.set(s);
        const QString where = BuildStatisticsCondition(s);
        const QList<int> expected = matching(c.written);
        // Guards against an empty success: two conditions that both select nothing, or both select
        // everything, would agree without showing that the filter works. Cases that are meant to
        // do so set found to false.
        if (c.found) {
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_LT(expected.size(), all.size());
        }
        // The ids are compared, not the SQL, so the built condition may be worded differently from
        // the reference as long as it selects the same items. The built text is printed on
        // failure.
        EXPECT_EQ(matching(where), expected) << where.toStdString();
    }
}

// Each grouping counts the items the plain statement counts, under each benchmark filter.
TEST_F(StatisticsFilledTest, EveryGroupingUnderEveryFilterGivesTheRowsOfThePlainStatement)
{
    // Each benchmark case carries a filter state and the plain condition that means the same. The
    // state is used for the tested side, the plain condition for the expected one.
    for (const vxtest::StatisticsCase &c : vxtest::statisticsCases(have, keyword)) {
        const QString where = BuildStatisticsCondition(c.state);
        // Takes the groupings as the numbers 0 to ViewByCount - 1, so a new grouping is tested
        // here as soon as the count includes it.
        for (int viewBy = 0; viewBy < StatisticsQuery::ViewByCount; ++viewBy) {
            SCOPED_TRACE(c.name.toStdString() + ", view by " + std::to_string(viewBy));
            // The expected rows come from the grouping statement with the plain condition, run
            // directly. A difference can thus come from the built condition or from the way Rows
            // counts.
            const QStringList expected = writtenRows(StatisticsQuery::Statement(viewBy, c.writtenWhere));
            EXPECT_EQ(rowTexts(StatisticsQuery::Rows(db, viewBy, where)), expected);
            // also with the items split into ranges counted side by side, as in a large collection
            EXPECT_EQ(rowTexts(StatisticsQuery::Rows(db, viewBy, where, 0)), expected);
            // Custom3 and CertifiedBy may have no rows under a filter. The other groupings must
            // have some, otherwise the comparisons above would only compare empty lists.
            if (viewBy != StatisticsQuery::Custom3 && viewBy != StatisticsQuery::CertifiedBy) {
                EXPECT_FALSE(expected.isEmpty());
            }
        }
    }
}

// Counted in ranges, the groups stay as one statement gives them: spellings the collation holds
// equal (case and trailing blanks aside) make one group, an item counted once in it, and the
// denominations keep the order of their sort key.
TEST_F(StatisticsFilledTest, RangesCountedSideBySideAddUpToTheGroupsOfOneStatement)
{
    // The spellings go to the lowest id, the highest and the one just below it. The update at
    // lastId - 1 changes a row only if that id exists, so the expected count of 3 relies on there
    // being no gap at the end.
    const int lastId = scalar(db, QStringLiteral("SELECT MAX(ID) FROM BAN_COLLECTION")).toInt();
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET COU_NAME = 'Ruritania' WHERE ID = (SELECT MIN(ID) FROM BAN_COLLECTION)"));
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET COU_NAME = 'RURITANIA' WHERE ID = %1").arg(lastId));
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET COU_NAME = 'ruritania  ' WHERE ID = %1").arg(lastId - 1));
    // holding rows: two spellings on one item count it once, a third on another item adds it
    const int firstId = scalar(db, QStringLiteral("SELECT MIN(ID) FROM BAN_COLLECTION")).toInt();
    // Four rows on two items. Counting rows would give 4 and counting spellings per item would
    // give 3; counting each item once in the group gives 2.
    const std::pair<int, const char *> holdings[] = {{firstId, "Mint"}, {firstId, "MINT "}, {lastId, "mint"}, {lastId, "mint"}};
    for (const auto &[item, condition] : holdings)
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION) VALUES (%1, '%2')").arg(item).arg(QLatin1String(condition)));
    // rows of an item that is not there count nowhere
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION) VALUES (%1, 'Mint')").arg(lastId + 1000));
    // The keyword link of the absent item goes to the keyword with the most links, so if it were
    // counted it would change a group that surely exists.
    exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (%1, %2)").arg(lastId + 1000).arg(keyword));
    // Read after all changes were made, so that it describes the same data as the calls in the
    // loop.
    const QStringList keywordRows = writtenRows(StatisticsQuery::Statement(StatisticsQuery::Keywords, {}));
    // The last argument of Rows is the size from which a collection is split. 2 to the power 40 is
    // out of reach for this collection, so the first pass counts in one statement, and 0 makes the
    // second pass split.
    for (qint64 splitFrom : {qint64(1) << 40, qint64(0)}) {
        SCOPED_TRACE(splitFrom);
        // the counts of the groups spelled name, whatever the case and trailing blanks
        const auto counts = [&](int viewBy, const char *name) {
            // The counts are collected, not added up. If the ranges failed to join equal
            // spellings, the list would read 2, 1 or similar, and a sum of 3 would have hidden
            // that.
            QList<qint64> out;
            // The group may be shown under whichever of the equal spellings the engine picks, so
            // the id is compared without regard to blanks and case.
            for (const StatisticsRow &r : StatisticsQuery::Rows(db, viewBy, {}, splitFrom))
                if (r.id.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    out << r.count;
            return out;
        };
        EXPECT_EQ(counts(StatisticsQuery::Country, "ruritania"), QList<qint64>{3});
        EXPECT_EQ(counts(StatisticsQuery::Condition, "mint"), QList<qint64>{2});
        EXPECT_EQ(rowTexts(StatisticsQuery::Rows(db, StatisticsQuery::Keywords, {}, splitFrom)), keywordRows);

        // Taken straight from Rows in the order returned, because rowTexts would sort the rows and
        // hide a wrong order.
        QList<double> sortKeys;
        for (const StatisticsRow &r : StatisticsQuery::Rows(db, StatisticsQuery::Denomination, {}, splitFrom))
            sortKeys << r.id.toDouble(); // the filler's sort key is the denomination's number
        EXPECT_TRUE(std::is_sorted(sortKeys.begin(), sortKeys.end()));
        // A list of none or one is sorted by definition, so enough groups are required for the
        // check before to mean something.
        EXPECT_GT(sortKeys.size(), 3);
    }
}

// Counted in ranges, the groupings by status, holdings, keyword or a column of the item read the
// status, keyword and total terms apart as the items passing them: the items they keep are those the
// whole condition keeps, with orphan detail rows passing nothing and a term no item passes leaving
// no group.
TEST_F(StatisticsFilledTest, TermsReadApartKeepTheItemsOfTheWholeCondition)
{
    // An id 1000 above the highest belongs to no item; the two inserts below hang a holding row
    // and a keyword link on it.
    const int lastId = scalar(db, QStringLiteral("SELECT MAX(ID) FROM BAN_COLLECTION")).toInt();
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, VALUE_PRICE) VALUES (%1, 'Mint', 99)").arg(lastId + 1000));
    exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (%1, %2)").arg(lastId + 1000).arg(keyword));
    // Builds a condition that mixes terms on linked rows (statuses, a value, optionally a keyword)
    // with the year range on the item itself. The value's operator 1 means greater than, so the
    // parameter is the limit to exceed.
    const auto filters = [&](double above, bool withKeyword) {
        CollectionFilterState s;
        s.statusIds = {have, wish};
        s.values[0] = {10, 1, above};
        s.yearFrom = 1800;
        s.yearTo = 2100;
        if (withKeyword) {
            s.quickFilters[0].hasParameterRow = true;
            s.quickFilters[0].parameterFieldName = QStringLiteral("KEYWORDS");
            s.quickFilters[0].kind = CollectionQuickListKind::Keyword;
            s.quickFilters[0].listValues = {QString::number(keyword)};
        }
        return BuildStatisticsCondition(s);
    };
    // The limits 10 and 5 leave items over, with and without the keyword term. With 1e9 no item
    // passes the value term, so the groups must vanish.
    for (const QString &where : {filters(10, true), filters(5, false), filters(1e9, true)}) {
        // Makes sure that the condition really contains terms that can be read apart. Without them
        // both ways of counting would take the same path and the comparison would prove nothing.
        ASSERT_FALSE(CollectionSql::takeDetailTerms(where).tails.isEmpty());
        for (int viewBy : {StatisticsQuery::Status, StatisticsQuery::Condition, StatisticsQuery::Album, StatisticsQuery::Keywords,
                           StatisticsQuery::Country, StatisticsQuery::Denomination}) {
            SCOPED_TRACE(where.toStdString() + ", view by " + std::to_string(viewBy));
            // The large limit keeps the counting in one statement with the whole condition, which
            // is the reference for the split counting below.
            const QStringList whole = rowTexts(StatisticsQuery::Rows(db, viewBy, where, qint64(1) << 40));
            EXPECT_EQ(rowTexts(StatisticsQuery::Rows(db, viewBy, where, 0)), whole);
            // Empty exactly for the limit 1e9. This also shows that the other two conditions gave
            // rows, so the equality above was not between two empty lists.
            EXPECT_EQ(whole.isEmpty(), where == filters(1e9, true));
        }
    }
}

// Needs no database: it fixes the text of the statements, blanks included. HAVING COUNT(...) > 0
// is what drops the group of items without a value, because COUNT of a column skips NULL and gives
// that group 0.
TEST(StatisticsQueryTest, StatementsAreTheGroupingsWithTheConditionBeforeGroupBy)
{
    EXPECT_EQ(StatisticsQuery::Statement(StatisticsQuery::Country, QStringLiteral(" WHERE X ")),
              QStringLiteral("SELECT   COU_NAME AS ID,   COUNT(COU_NAME) AS REC_COUNT,   COU_NAME AS NAME FROM   BAN_COLLECTION COL  WHERE X "
                             "GROUP BY   COU_NAME HAVING   COUNT(COU_NAME) > 0 "));
    // DENOMINATION_SORT stands in GROUP BY although it is not selected, because the grouped
    // statement is ordered by it.
    EXPECT_EQ(StatisticsQuery::Statement(StatisticsQuery::Denomination, {}),
              QStringLiteral("SELECT   DENOMINATION AS ID,   COUNT(DENOMINATION) AS REC_COUNT,   DENOMINATION AS NAME FROM   BAN_COLLECTION COL "
                             "GROUP BY   DENOMINATION, DENOMINATION_SORT HAVING   COUNT(DENOMINATION) > 0 ORDER BY   DENOMINATION_SORT "));
    // an index outside the list counts by country
    EXPECT_EQ(StatisticsQuery::Statement(99, {}), StatisticsQuery::Statement(StatisticsQuery::Country, {}));
}

// Uses the unfilled fixture with four items of its own, so that all expected counts can be worked
// out by hand from the inserts.
TEST_F(StatisticsDbTest, GroupsCountItemsOncePerValueAndLeaveOutItemsWithoutOne)
{
    exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, \"NAME\") VALUES (900, 'P')"));
    // The name has a letter outside ASCII, so the keyword row expected below also checks that such
    // text comes through the engine unchanged.
    exec(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, \"NAME\") VALUES (900, 'Kw ä')"));
    // The second entry is a finished SQL literal with its own apostrophes, which lets NULL be
    // passed unquoted. Item 4 has no country and must not appear in the grouping by country.
    const char *items[][2] = {{"1", "'Austria'"}, {"2", "'Austria'"}, {"3", "'Belgium'"}, {"4", "NULL"}};
    for (const auto &item : items)
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", COU_NAME) VALUES (%1, 'Item', %2)").arg(QLatin1String(item[0]), QLatin1String(item[1])));
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET \"NAME\" = 'O''Neil Note' WHERE ID = 1"));
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET \"NAME\" = 'Other' WHERE ID = 2"));
    // Item 3 gets UNC twice and F once. Grouped by condition this makes one item under UNC and one
    // under F.
    for (const char *condition : {"UNC", "UNC", "F"})
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION) VALUES (3, '%1')").arg(QLatin1String(condition)));
    // Item 4 both comes from and goes to person 900. The grouping by people joins purchases and
    // sales, and the item must still count once there.
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PEO_ID) VALUES (4, 900)"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, PEO_ID) VALUES (4, 900)"));
    exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (1, 900)"));
    exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (2, 900)"));
    const int have = scalar(db, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1")).toInt();
    const int wish = scalar(db, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 2")).toInt();
    for (int status : {have, wish})
        exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (1, %1)").arg(status));
    // The grouping by status gives the name in both the identifier and the name column, so the
    // expected rows need the names as the template spells them.
    const QString haveName = scalar(db, QStringLiteral("SELECT \"NAME\" FROM BAN_STATUS WHERE ID = %1").arg(have)).toString();
    const QString wishName = scalar(db, QStringLiteral("SELECT \"NAME\" FROM BAN_STATUS WHERE ID = %1").arg(wish)).toString();

    using namespace StatisticsQuery;
    // Rows are written as rowTexts writes them. For Country, items 1 and 2 make Austria 2, item 3
    // makes Belgium 1 and item 4 nothing. No item has a series, so that grouping is expected to be
    // empty.
    struct Case {
        int viewBy;
        QStringList rows;
    } cases[] = {
        {Country, {QStringLiteral("Austria|2|Austria"), QStringLiteral("Belgium|1|Belgium")}},
        {Condition, {QStringLiteral("F|1|F"), QStringLiteral("UNC|1|UNC")}},
        {People, {QStringLiteral("900|1|P")}},
        {PurchasedFrom, {QStringLiteral("900|1|P")}},
        {SoldTo, {QStringLiteral("900|1|P")}},
        {Keywords, {QString::fromUtf8("900|2|Kw ä")}},
        {Status, {haveName + QStringLiteral("|1|") + haveName, wishName + QStringLiteral("|1|") + wishName}},
        {Series, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.viewBy);
        // A copy, because the case is const and its rows have to be sorted as rowTexts sorts the
        // others.
        QStringList expected = c.rows;
        expected.sort();
        EXPECT_EQ(rowTexts(Rows(db, c.viewBy, {})), expected);
    }

    // a search with an apostrophe, in one field: the footer's total is one item
    CollectionFilterState s;
    // Field 1 searches the beginning of the item's name without regard to case, so o'neil meets
    // O'Neil Note of item 1 but not Other of item 2. An apostrophe left single would break the
    // statement.
    s.searchField = 1;
    s.searchText = QStringLiteral("o'neil");
    // Adds the counts over all countries. The one matching item has one country, so the sum is the
    // number of items found.
    qint64 total = 0;
    for (const StatisticsRow &r : Rows(db, Country, BuildStatisticsCondition(s)))
        total += r.count;
    EXPECT_EQ(total, 1);

    // a condition the engine refuses reaches the caller
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET FIRST_ISSUED_DATE = '2000-01-01' WHERE ID = 1"));
    // The text cannot be converted to a date, and the engine's error has to arrive as an
    // exception; an empty list would look like a filter that finds nothing. The update before it
    // gives item 1 a date to compare with.
    EXPECT_ANY_THROW(Rows(db, Country, QStringLiteral(" WHERE  (COL.FIRST_ISSUED_DATE = 'no date') ")));
}

} // namespace
