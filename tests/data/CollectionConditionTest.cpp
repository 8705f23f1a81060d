/*
 * Compares the SQL text built from a filter state with expected fragments, without running a
 * statement. Rows of a table fill a CollectionFilterState, a builder turns it into a WHERE text,
 * and the loop looks for parts that must or must not be there. A second test passes such texts to
 * CollectionSql::takeDetailTerms, which splits off terms on detail tables and returns the
 * remaining condition. The last one covers the ORDER BY text and the list of known sort fields.
 */
#include "data/CollectionCondition.h"
#include "platform/db/FbConnection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An empty "contains" list is a strong claim: the whole condition must then be empty, not merely
// free of certain parts. The setters start from a default state, so a row shows just the fields
// that matter to it.
TEST(CollectionConditionTest, ConditionTexts)
{
    struct Case {
        const char *what;
        std::function<void(CollectionFilterState &)> set;
        QStringList contains;    // parts the condition must hold
        QStringList lacks = {};  // parts it must not hold
    } cases[] = {
        {"nothing set", [](CollectionFilterState &) {}, {}},
        {"all row of the status list wins over ticked rows",
         [](CollectionFilterState &s) { s.statusAllTicked = true; s.statusIds = {2, 3}; }, {}},
        {"all row of the view-by list wins over ticked rows",
         [](CollectionFilterState &s) { s.viewByIndex = 1; s.viewByAllTicked = true; s.viewByValues = {QStringLiteral("A")}; }, {}},
        {"years entered backwards are swapped and compared as numbers",
         [](CollectionFilterState &s) { s.yearFrom = 1990; s.yearTo = 1980; },
         {QStringLiteral(" WHERE  (COL.ISSUED_YEAR BETWEEN 1980 AND 1990) ")}},
        {"equal years give one equality",
         [](CollectionFilterState &s) { s.yearItem = 2; s.yearFrom = 1990; s.yearTo = 1990; },
         {QStringLiteral("(COL.LAST_ISSUED_YEAR = 1990)")}},
        {"one year alone",
         [](CollectionFilterState &s) { s.yearItem = 1; s.yearTo = 1975; }, {QStringLiteral("(COL.FIRST_ISSUED_YEAR = 1975)")}},
        {"dates as yyyy-mm-dd, same item not reordered",
         [](CollectionFilterState &s) {
             // Unlike the years, the two dates keep the order in which they were entered, even
             // when the first is the later one.
             s.dates[0] = {0, QDate(2001, 5, 31)};
             s.dates[1] = {0, QDate(2000, 1, 2)};
         },
         {QStringLiteral("COL.FIRST_ISSUED_DATE BETWEEN '2001-05-31' AND '2000-01-02'")}},
        {"dates on different items add two equalities",
         [](CollectionFilterState &s) {
             // Item 4 is a time stamp, so one day becomes a half-open range from 2020-02-03 up to
             // but not including 2020-02-04; a plain equality would miss entries made later that
             // day. Item 2 is compared by equality.
             s.dates[0] = {4, QDate(2020, 2, 3)};
             s.dates[1] = {2, QDate(2019, 12, 24)};
         },
         {QStringLiteral("(COL.RECORD_ADDED >= '2020-02-03' AND COL.RECORD_ADDED < '2020-02-04')  AND "),
          QStringLiteral("L.PURCHASE_DATE = '2019-12-24'")},
         {QStringLiteral("COL.RECORD_ADDED = ")}},
        {"a range of time stamps runs to the end of its last day, not reordered",
         [](CollectionFilterState &s) {
             // The end date 2021-03-01 is moved on by one day and compared with "<", which keeps
             // that whole day in. As the start is later than the end, this range matches nothing.
             s.dates[0] = {5, QDate(2021, 12, 31)};
             s.dates[1] = {5, QDate(2021, 3, 1)};
         },
         {QStringLiteral(" WHERE  (COL.RECORD_LAST_EDIT >= '2021-12-31' AND COL.RECORD_LAST_EDIT < '2021-03-02') ")},
         {QStringLiteral("BETWEEN")}},
        {"large and fractional values are plain decimals with at most four places",
         [](CollectionFilterState &s) {
             // The three numbers are item, operator and value; operator 1 writes ">", 2 writes "<"
             // and 3 writes "<>". A value of 1e15 would turn into exponent form under short number
             // formatting, hence the parts that must be absent.
             s.values[0] = {0, 1, 1e15};
             s.values[1] = {3, 3, -1234567.125};
         },
         {QStringLiteral("L.VALUE_SELL > 1000000000000000)"), QStringLiteral("L.VALUE_CATALOG <> -1234567.125)")},
         {QStringLiteral("e+"), QStringLiteral("E+")}},
        {"four places at most, no trailing zeros",
         [](CollectionFilterState &s) { s.values[0] = {10, 2, 0.1 + 0.2}; }, {QStringLiteral(" < 0.3)")}},
        {"keyword quick filter keeps off the keyword index",
         [](CollectionFilterState &s) {
             // Adding 0 to KEY_ID makes it an expression, which keeps Firebird from using an index
             // on the bare column. The ticked values 7 and 3 come out sorted as (3,7).
             s.quickFilters[1].hasParameterRow = true;
             s.quickFilters[1].kind = CollectionQuickListKind::Keyword;
             s.quickFilters[1].listValues = {QStringLiteral("7"), QStringLiteral("3")};
         },
         {QStringLiteral(" (EXISTS (SELECT 1 FROM BAN_COL_KEY_LINK L WHERE L.COL_ID = COL.ID AND L.KEY_ID + 0 IN (3,7))) ")}},
        {"a decimal value is written with a point",
         [](CollectionFilterState &s) { s.values[0] = {1, 1, 12.5}; }, {QStringLiteral("L.VALUE_PRICE > 12.5")}},
        {"two equal-operator values on one item give a range",
         [](CollectionFilterState &s) {
             // Operator 0 twice on the same item means from 5 to 7.25 instead of two equalities
             // that could not both hold. The sum is rounded to four places before it is compared.
             s.values[0] = {10, 0, 5};
             s.values[1] = {10, 0, 7.25};
         },
         {QStringLiteral("ROUND(SUM(%1), 4) FROM BAN_COLLECTION_QUANTITES L WHERE L.COL_ID = COL.ID) BETWEEN 5 AND 7.25")
              .arg(vx::sqlSingleValue(QStringLiteral("L.VALUE_PRICE")))}},
        {"quantity sums",
         [](CollectionFilterState &s) { s.quantityItem = 4; s.quantityOp = 3; s.quantity = 2; },
         {QStringLiteral("SUM(COALESCE(L.QUANTITY_HAVE, 0)) FROM BAN_COLLECTION_QUANTITES L WHERE L.COL_ID = COL.ID) <> 2")}},
        {"a quote in a quick-filter text is doubled",
         [](CollectionFilterState &s) {
             // Doubling the quote keeps it inside the SQL literal. The "%" is added at the end
             // alone, so the text matches beginnings.
             s.quickFilters[0].hasParameterRow = true;
             s.quickFilters[0].parameterFieldName = QStringLiteral("COL.NAME");
             s.quickFilters[0].text = QStringLiteral("O'Brien");
         },
         {QStringLiteral("(COL.NAME COLLATE UNICODE_CI LIKE 'O''Brien%')")}},
        {"a quick filter on a number column compares its text, without collation",
         [](CollectionFilterState &s) {
             // The number is cast to text first, so "100" finds 100 as well as 1000.
             s.quickFilters[1].hasParameterRow = true;
             s.quickFilters[1].parameterFieldName = QStringLiteral("COL.MINTAGE");
             s.quickFilters[1].text = QStringLiteral("100");
         },
         {QStringLiteral("(CAST(COL.MINTAGE AS VARCHAR(40) CHARACTER SET UTF8) LIKE '100%')")}, {QStringLiteral("COLLATE")}},
        {"an unknown column of a quick filter adds nothing",
         [](CollectionFilterState &s) {
             // A column name becomes part of the statement itself and cannot be quoted like a
             // value, so a name that is not known drops the whole filter.
             s.quickFilters[2].hasParameterRow = true;
             s.quickFilters[2].parameterFieldName = QStringLiteral("COL.ID); DROP TABLE X; --");
             s.quickFilters[2].text = QStringLiteral("a");
         },
         {}},
        {"a caption without a parameter row adds nothing",
         [](CollectionFilterState &s) {
             // hasParameterRow is left unset on purpose: a field name and a text are not enough to
             // make the filter count.
             s.quickFilters[0].parameterFieldName = QStringLiteral("COL.NAME");
             s.quickFilters[0].text = QStringLiteral("a");
         },
         {}},
        {"catalogue numbers match anywhere",
         [](CollectionFilterState &s) {
             // containsMatch puts a "%" in front too, so "12" is also found in the middle of a
             // number.
             s.quickFilters[0].hasParameterRow = true;
             s.quickFilters[0].parameterFieldName = QStringLiteral("COL.CATALOG_NUMBER");
             s.quickFilters[0].containsMatch = true;
             s.quickFilters[0].text = QStringLiteral("12");
         },
         {QStringLiteral("LIKE '%12%'")}},
        {"identifiers that are no numbers are dropped",
         [](CollectionFilterState &s) {
             // List values are tested one by one: 5 stays, and the entry that is not a number is
             // left out without spoiling the rest of the list.
             s.quickFilters[0].hasParameterRow = true;
             s.quickFilters[0].kind = CollectionQuickListKind::Country;
             s.quickFilters[0].listValues = {QStringLiteral("5"), QStringLiteral("1) OR (1=1")};
         },
         {QStringLiteral("(COL.COU_ID IN (5))")}, {QStringLiteral("1=1")}},
        {"the filter builder text enters in parentheses, last",
         [](CollectionFilterState &s) {
             // AND binds tighter than OR, so without the parentheses a row with COL.SERIES = 'B'
             // would pass whatever its year.
             s.yearFrom = 1900;
             s.filterBuilderEnabled = true;
             s.filterBuilderText = QStringLiteral("COL.SERIES = 'A' OR COL.SERIES = 'B'");
         },
         {QStringLiteral(" AND  (COL.SERIES = 'A' OR COL.SERIES = 'B') ")}},
        {"a disabled filter builder is ignored",
         [](CollectionFilterState &s) {
             // The text is set but filterBuilderEnabled is not, and the text alone must have no
             // effect.
             s.filterBuilderText = QStringLiteral("COL.SERIES = 'A'");
         },
         {}},
        {"the search in the auto index compares the padded identifier",
         [](CollectionFilterState &s) { s.searchField = 12; s.searchText = QStringLiteral("0000123"); },
         {QStringLiteral("(RIGHT('0000000' || COL.ID, 7) COLLATE UNICODE_CI LIKE '0000123%')")}},
        // the identifier's and the unique number's texts are digits: a word with a letter cannot
        // match them, digits and wildcards can
        {"a word searched in all fields is not compared with the identifier and the unique number",
         [](CollectionFilterState &s) { s.searchText = QStringLiteral("1a"); },
         {QStringLiteral("(COL.NAME COLLATE UNICODE_CI LIKE '1a%')"), QStringLiteral("(COL.CUSTOM3 COLLATE UNICODE_CI LIKE '1a%')")},
         {QStringLiteral("COL.ID"), QStringLiteral("UNIQUE_NUMBER")}},
        {"digits searched in all fields are compared with the identifier and the unique number",
         [](CollectionFilterState &s) { s.searchText = QStringLiteral("0_1-"); },
         {QStringLiteral("(RIGHT('0000000' || COL.ID, 7) COLLATE UNICODE_CI LIKE '0_1-%')"),
          QStringLiteral("(CAST(COL.UNIQUE_NUMBER AS VARCHAR(40) CHARACTER SET UTF8) LIKE '0_1-%')")}},
    };
    for (const Case &c : cases) {
        // Adds the row's description to a failure message from the checks below, since the rows
        // share the same lines of code.
        SCOPED_TRACE(c.what);
        CollectionFilterState s;
        c.set(s);
        const QString where = BuildCollectionCondition(s);
        if (c.contains.isEmpty())
            EXPECT_EQ(where, QString()) << where.toStdString();
        else
            EXPECT_TRUE(where.startsWith(QLatin1String(" WHERE "))) << where.toStdString();
        for (const QString &part : c.contains)
            EXPECT_TRUE(where.contains(part)) << where.toStdString() << "\n lacks " << part.toStdString();
        for (const QString &part : c.lacks)
            EXPECT_FALSE(where.contains(part)) << where.toStdString();
    }
}

// The terms a statement may read apart as the items that pass them: only whole terms at the top of
// the condition, in the forms the builder writes, and nothing of a condition with an OR at its top.
TEST(CollectionConditionTest, DetailTermsAreTakenOutOnlyWhereTheyAreWholeTermsOfTheirOwnForm)
{
    const auto state = [](const std::function<void(CollectionFilterState &)> &set) {
        CollectionFilterState s;
        set(s);
        // These inputs come from BuildStatisticsCondition, so the test breaks if that builder's
        // wording and the forms takeDetailTerms recognises drift apart. The last two rows of the
        // table are written by hand to show shapes that must be left alone.
        return BuildStatisticsCondition(s);
    };
    const auto keywordFilter = [](CollectionFilterState &s, QStringList ids) {
        s.quickFilters[0].hasParameterRow = true;
        s.quickFilters[0].parameterFieldName = QStringLiteral("KEYWORDS");
        s.quickFilters[0].kind = CollectionQuickListKind::Keyword;
        s.quickFilters[0].listValues = ids;
    };
    // The searched text holds a quote, a closing parenthesis and an OR (EXISTS. A splitter that
    // looked inside string literals would see a term boundary or an OR at the top here, so this
    // text must come back unchanged as the rest.
    const QString search = state([](CollectionFilterState &s) { s.searchText = QStringLiteral("a') OR (EXISTS (SELECT 1"); });
    struct Case {
        const char *what;
        QString where;
        QStringList tails; // with the range written as R
        QString rest;      // the condition left
    } cases[] = {
        {"status, keywords and a price total beside a search",
         state([&](CollectionFilterState &s) {
             s.statusIds = {7};
             // Neighbouring identifiers are merged: 3, 4, 5 and 6 become BETWEEN 3 AND 6, while 9
             // stays in the IN list. The whole OR is wrapped in parentheses so that it stays one
             // operand of the AND before it.
             keywordFilter(s, {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("9")});
             s.values[0] = {10, 1, 10.0};
             s.searchText = QStringLiteral("a') OR (EXISTS (SELECT 1");
         }),
         {QStringLiteral("FROM BAN_COL_STA_LINK L WHERE R AND (L.STA_ID + 0 IN (7)) "),
          QStringLiteral("FROM BAN_COLLECTION_QUANTITES L WHERE R GROUP BY L.COL_ID HAVING ROUND(SUM(%1), 4) > 10 ")
              .arg(vx::sqlSingleValue(QStringLiteral("L.VALUE_PRICE"))),
          QStringLiteral("FROM BAN_COL_KEY_LINK L WHERE R AND ((L.KEY_ID + 0 IN (9) OR L.KEY_ID + 0 BETWEEN 3 AND 6)) ")},
         search},
        {"a total between two numbers and a summed quantity",
         state([](CollectionFilterState &s) {
             // Two operator 0 values on item 14 form one HAVING with BETWEEN -1.5 AND 20, and the
             // quantity gives a second tail. Grouping by COL_ID turns the per-item sum into a test
             // on groups.
             s.values[0] = {14, 0, -1.5};
             s.values[1] = {14, 0, 20.0};
             s.quantityItem = 4;
             s.quantity = 3;
             s.quantityOp = 1;
             // The year is a test on COL itself, so it is not taken out; the rest must equal the
             // condition built from the year alone.
             s.yearFrom = 1900;
         }),
         {QStringLiteral("FROM BAN_COLLECTION_PURCHASES L WHERE R GROUP BY L.COL_ID HAVING ROUND(SUM(%1), 4) "
                         "BETWEEN -1.5 AND 20 ")
              .arg(vx::sqlSingleValue(QStringLiteral("L.PURCHASE_SUM"))),
          QStringLiteral("FROM BAN_COLLECTION_QUANTITES L WHERE R GROUP BY L.COL_ID HAVING SUM(COALESCE(L.QUANTITY_HAVE, 0)) > 3 ")},
         state([](CollectionFilterState &s) { s.yearFrom = 1900; })},
        {"a status list with the undefined row is one term with an OR: kept",
         state([](CollectionFilterState &s) {
             // Both ticks share one term joined by OR. Taking out the part for status 7 on its own
             // would lose the items that pass as undefined.
             s.statusIds = {7};
             s.statusUndefinedTicked = true;
         }),
         {}, {}},
        {"texts and single holding rows: kept",
         state([](CollectionFilterState &s) {
             // An album is compared by text, and value item 0 looks at single holding rows instead
             // of a total, so neither has a form that is taken out.
             s.quickFilters[0].hasParameterRow = true;
             s.quickFilters[0].kind = CollectionQuickListKind::Album;
             s.quickFilters[0].listValues = {QStringLiteral("A")};
             s.values[0] = {0, 1, 10.0};
         }),
         {}, {}},
        {"an OR at the top: kept whole",
         QStringLiteral(" WHERE COL.ID = 1 OR  (EXISTS (SELECT 1 FROM BAN_COL_STA_LINK L WHERE L.COL_ID = COL.ID AND L.STA_ID + 0 IN (7))) "),
         {}, {}},
        {"a test of the item inside: kept",
         QStringLiteral(" WHERE  (EXISTS (SELECT 1 FROM BAN_COL_STA_LINK L WHERE L.COL_ID = COL.ID AND L.STA_ID + 0 IN (COL.ID))) "), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CollectionSql::DetailTerms taken = CollectionSql::takeDetailTerms(c.where);
        QStringList tails;
        // The tails carry a placeholder for the range, shortened to R to keep the expected texts
        // readable. The copy is needed because replace changes the string in place and t is const.
        for (const QString &t : taken.tails)
            tails << QString(t).replace(CollectionSql::kDetailRange, QStringLiteral("R"));
        EXPECT_EQ(tails, c.tails);
        // When nothing is taken out, the condition must come back exactly as it went in; "rest" is
        // not consulted for those rows.
        EXPECT_EQ(taken.where, c.tails.isEmpty() ? c.where : c.rest) << taken.where.toStdString();
    }
}

TEST(CollectionConditionTest, SortOrderKeepsKnownNamesAndEndsWithTheIdentifier)
{
    struct Case {
        QStringList fields, desc;
        QString order;
    } cases[] = {
        {{}, {}, QStringLiteral(" ORDER BY COL.ID")},
        {{QStringLiteral(" name_sort ")}, {QStringLiteral("NAME_SORT")}, QStringLiteral(" ORDER BY COL.NAME_SORT DESC ,COL.ID")},
        {{QStringLiteral("SUM_VALUE_PRICE"), QStringLiteral("SUM_SALE_SUM"), QStringLiteral("SUM_PURCHASE_SUM"), QStringLiteral("STATUS_NAME")},
         {},
         QStringLiteral(" ORDER BY Q.SUM_VALUE_PRICE,S.SUM_SALE_SUM,P.SUM_PURCHASE_SUM,STATUS_NAME,COL.ID")},
        {{QStringLiteral("NO_SUCH_COLUMN"), QStringLiteral("X; DROP TABLE Y"), QStringLiteral("SERIES_SORT")}, {},
         QStringLiteral(" ORDER BY COL.SERIES_SORT,COL.ID")},
        {{QStringLiteral("ID"), QStringLiteral("NAME")}, {QStringLiteral("id")}, QStringLiteral(" ORDER BY COL.ID DESC ")},
        {{QStringLiteral("IMAGE_FRONT_SMALL")}, {}, QStringLiteral(" ORDER BY COL.ID")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildCollectionSortOrder(c.fields, c.desc), c.order) << c.fields.join(QLatin1Char(',')).toStdString();
    // Known names come back in upper case and in the order given, and a repeat that differs only
    // in case is dropped: "name_year" and "NAME_YEAR" leave one entry.
    EXPECT_EQ(KnownCollectionSortFields({QStringLiteral("name_year"), QStringLiteral("BOGUS"), QStringLiteral("NAME_YEAR"), QStringLiteral("CUSTOM1")}),
              QStringList({QStringLiteral("NAME_YEAR"), QStringLiteral("CUSTOM1")}));
}

} // namespace
