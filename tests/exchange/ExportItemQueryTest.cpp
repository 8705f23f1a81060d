/*
 * Runs the item export query against a fresh database copy and compares its rows with written
 * expectations or with the browser's own statement. The tests set records, order and optional
 * details on an ExportItemQuery first, then open it and step through next(), reading texts, values
 * and holdings of the current item. Order texts pass through customOrderText or setOrder, which
 * reduce them to item columns. The last tests need no stored data: they check the order text, the
 * quoting of cells and the display of values.
 */
#include "CollectionFiller.h"
#include "StatusOrderCases.h"
#include "TestSupport.h"

#include "data/CollectionStatements.h"
#include "data/DataModuleVarnexTemp.h"
#include "exchange/ExportItemQuery.h"
#include "exchange/ExportTextLines.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <QProcess>
#include <gtest/gtest.h>

using vx::FbConnection;
using vx::FbStatement;
using vx::FbTransaction;

namespace {

// The order matters: the header and line expected from the default fields follow this list cell by
// cell.
const QStringList kDefaultMain = {QStringLiteral("NAME"), QStringLiteral("COU_ID"), QStringLiteral("SERIES"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("DENOMINATION"), QStringLiteral("CURRENCY"), QStringLiteral("SIZE"),
                                  QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("FIRST_ISSUED_YEAR"), QStringLiteral("LAST_ISSUED_YEAR")};

// A missing or null value reads as 0 through toLongLong, which addItem takes as "no such country".
qint64 scalarId(FbConnection &db, const QString &sql, const QVariantList &params = {})
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, sql, params).toLongLong();
}

// Commits before returning, so that the export query, which runs in a transaction of its own,
// finds the rows.
void exec(FbConnection &db, const QString &sql, const QVariantList &params = {})
{
    FbTransaction tr(db);
    FbStatement::exec(tr, sql, params);
    tr.commit();
}

// Writes the country twice, as link and as name. The name is stored even when no BAN_COUNTRY row
// matches; the link is then null.
qint64 addItem(FbConnection &db, const QString &name, const QString &country, int year)
{
    // Looked up before the writing transaction starts, since scalarId opens its own.
    const qint64 cou = scalarId(db, QStringLiteral("SELECT FIRST 1 ID FROM BAN_COUNTRY WHERE NAME = ?"), {country});
    FbTransaction tr(db);
    FbStatement st(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, COU_ID, COU_NAME, ISSUED_YEAR, DENOMINATION, CURRENCY) "
                                      "VALUES (?, ?, ?, ?, '10', 'Tolar') RETURNING ID"));
    st.bind(0, name);
    // 0 must not be stored as a link, so an unknown country is bound as a null value.
    st.bind(1, cou ? QVariant(cou) : QVariant());
    st.bind(2, country);
    st.bind(3, year);
    st.execute();
    // RETURNING hands the new ID back as a row, which has to be fetched before value(0) can be
    // read.
    st.fetch();
    const qint64 id = st.value(0).toLongLong();
    tr.commit();
    return id;
}

// Every item the query gives, each as the texts of the names.
QStringList exported(ExportItemQuery &q, const QStringList &names)
{
    QStringList out;
    // Opens the query itself, so records, order, keywords and details must be set before the call.
    // The same query can be passed again later and then reads the current data.
    q.open();
    while (q.next()) {
        QStringList cells;
        for (const QString &n : names)
            cells << q.text(n);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class ExportItemQueryTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so each one starts from its own copy of
    // the template database and no items leak from one test to another.
    void SetUp() override
    {
        db.setDatabase(vxtest::copyTemplateDatabase());
        db.open();
    }
    FbConnection db;
};

// Status links stored in the opposite order of their digits: the export lists the statuses and
// sorts by them as the browser does, whether the browser's order or a custom one names them.
TEST_F(ExportItemQueryTest, StatusListsFollowTheDigitsAndSortByTheirTextAsInTheBrowser)
{
    vxtest::addItemsWithStatusesOutOfOrder(db);
    for (const char *column : {"STATUS_ID", "STATUS_NAME"}) {
        SCOPED_TRACE(column);
        const QString c = QLatin1String(column);
        // One expected list serves the browser page and both export orders, so the export is held
        // to the browser's order and not just to itself.
        const QStringList expected = vxtest::expectedStatusOrder(c);
        EXPECT_EQ(vxtest::browserPageByStatus(db, c), expected);
        // The two spellings differ only in the leading blank: " ORDER BY STATUS_ID" as the browser
        // writes it and "ORDER BY STATUS_ID" from the custom list. Both must sort alike.
        for (const QString &order : {QStringLiteral(" ORDER BY ") + c, ExportItemQuery::customOrderText({c})}) {
            ExportItemQuery q(db);
            q.setRecords(ExportItemQuery::Records::All, QString(), {});
            q.setOrder(order);
            QStringList rows;
            q.open();
            while (q.next())
                rows << vxtest::statusRow(q.value(QStringLiteral("ID")), q.value(QStringLiteral("STATUS_ID")),
                                          q.value(QStringLiteral("STATUS_NAME")));
            EXPECT_EQ(rows, expected) << order.toStdString();
        }
    }
}

TEST_F(ExportItemQueryTest, OneItemGivesTheHeaderAndLineOfTheDefaultCustomFields)
{
    addItem(db, QStringLiteral("Test \"Q\""), QStringLiteral("Slovenia"), 1992);
    TDMVarnexTemp temp;
    // The position in the array decides which table the captions serve: main fields, quantities,
    // purchases, sales.
    const QHash<QString, QString> captions[4] = {exportCaptions(*temp.cdsExportFieldParametersMain),
                                                 exportCaptions(*temp.cdsExportFieldParametersQuantites),
                                                 exportCaptions(*temp.cdsExportFieldParametersPurchase),
                                                 exportCaptions(*temp.cdsExportFieldParametersSales)};
    ExportTextOptions options;
    options.main = kDefaultMain;
    const ExportTextLines lines(options, captions);
    ExportItemQuery q(db);
    q.setRecords(ExportItemQuery::Records::All, {}, {});
    q.setOrder(ExportItemQuery::customOrderText({QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("NAME")}));
    // The header goes in before the query is opened; it depends on options and captions alone, not
    // on any item.
    QStringList out = lines.headerLines();
    q.open();
    while (q.next())
        out << lines.itemLines(q);
    // Quotes inside a value are doubled and the whole cell is quoted again, so Test "Q" becomes
    // "Test ""Q""". Columns without a value still give a quoted empty cell, which keeps ten cells
    // in both lines.
    EXPECT_EQ(out, QStringList({
                       QStringLiteral("\"Name\";\"Country\";\"Series\";\"Year of Issue\";\"Denomination\";\"Currency\";\"Size\";"
                       "\"World Paper Money No.\";\"First Year of Issue\";\"Last Year of Issue\""),
                       QStringLiteral("\"Test \"\"Q\"\"\";\"Slovenia\";\"\";\"1992\";\"10\";\"Tolar\";\"\";\"\";\"\";\"\"")}));
}

TEST_F(ExportItemQueryTest, ValueTextsKeywordsStatusesCountryAndHoldings)
{
    const qint64 id = addItem(db, QStringLiteral("A"), QStringLiteral("Slovenia"), 1992);
    addItem(db, QStringLiteral("B"), QStringLiteral("Slovenia"), 1993); // nothing linked
    // Linked in the order Zeta, Alpha and with a blank after Zeta; the export must give
    // "Alpha|Zeta", sorted and without the blank.
    for (const char *kw : {"Zeta ", "Alpha"}) {
        exec(db, QStringLiteral("INSERT INTO BAN_KEYWORDS (NAME) VALUES (?)"), {QString::fromLatin1(kw)});
        exec(db, QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) SELECT ?, ID FROM BAN_KEYWORDS WHERE NAME = ?"),
             {id, QString::fromLatin1(kw)});
    }
    for (int index : {1, 3})
        exec(db, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) SELECT ?, ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = ?"),
             {id, index});
    // The sums weigh price by quantity: 3 × 1.5 = 4.5 for the price held and 2 × 2 = 4 for the
    // selling value.
    exec(db, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, VALUE_PRICE, VALUE_SELL, QUANTITY_SELL) "
                            "VALUES (?, 'UNC', 3, 1.5, 2, 2)"), {id});
    exec(db, QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_VALUE, PEO_ID) VALUES (?, 4.25, NULL)"), {id});
    ExportItemQuery q(db);
    q.setRecords(ExportItemQuery::Records::All, {}, {});
    q.setOrder(QStringLiteral(" ORDER BY COL.NAME"));
    q.setKeywords(true);
    // Details are switched on for quantities, purchases and sales, so the empty sales list checked
    // further down means no sales, not an unread table.
    q.setDetails(true, true, true);
    // KEYWORDS itself holds a bar, so A's line shows nine parts for eight columns. The lower-case
    // cou_id checks that column names are matched without regard to case and that the country's
    // name comes out, not its ID. B has nothing linked and keeps its cells empty, its sums
    // included.
    ASSERT_EQ(exported(q, {QStringLiteral("NAME"), QStringLiteral("KEYWORDS"), QStringLiteral("STATUS_NAME"), QStringLiteral("STATUS_ID"), QStringLiteral("cou_id"), QStringLiteral("SUM_VALUE_PRICE"), QStringLiteral("SUM_VALUE_SELL"),
                           QStringLiteral("SUM_QUANTITY_HAVE")}),
              QStringList({QStringLiteral("A|Alpha|Zeta|Have/Trade|1,3|Slovenia|4.5|4|3"), QStringLiteral("B||||Slovenia|||")}));

    // the holdings of the item, a purchase without a person included
    q.open();
    // ASSERT rather than EXPECT, since the details below belong to the current item and need one
    // to be there.
    ASSERT_TRUE(q.next());
    ASSERT_EQ(q.details(ExportDetail::Quantities).size(), 1);
    EXPECT_EQ(q.details(ExportDetail::Quantities)[0].values.value(QStringLiteral("CONDITION")).toString(), QStringLiteral("UNC"));
    ASSERT_EQ(q.details(ExportDetail::Purchases).size(), 1);
    // The key must be present although PEO_ID is null: a purchase without a person may not vanish
    // in the join to the people.
    EXPECT_TRUE(q.details(ExportDetail::Purchases)[0].values.contains(QStringLiteral("PEO_NAME")));
    EXPECT_TRUE(q.details(ExportDetail::Sales).isEmpty());
    // An unknown column throws instead of giving an empty text, so a misspelt field cannot pass as
    // a blank cell.
    EXPECT_THROW(q.text(QStringLiteral("NO_SUCH_COLUMN")), std::runtime_error);
    // Ends this reading before another item is added; exported() opens the same query again below
    // and must then find C.
    q.close();

    // statuses linked out of their order keep the order in which the item's own lists give them
    const qint64 late = addItem(db, QStringLiteral("C"), QStringLiteral("Slovenia"), 1994);
    // Linked as 4, 1, 2, so that an order taken from the links differs from one taken from the
    // digits.
    for (int index : {4, 1, 2})
        exec(db, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) SELECT ?, ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = ?"),
             {late, index});
    QStringList lists;
    {
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        // Asks the engine for the lists by the same expressions the browser sorts by, which spares
        // the test a fixed order of its own.
        FbStatement st(tr, QStringLiteral("SELECT %1, %2 FROM BAN_COLLECTION COL WHERE COL.ID = ?")
                               .arg(CollectionSql::sortExpression(QStringLiteral("STATUS_ID")),
                                    CollectionSql::sortExpression(QStringLiteral("STATUS_NAME"))));
        st.bind(0, late);
        st.execute();
        ASSERT_TRUE(st.fetch());
        lists << st.value(0).toString() << st.value(1).toString();
    }
    // Guards the comparison below: with fewer than three statuses the order would prove little.
    ASSERT_EQ(lists.value(0).split(u',').size(), 3);
    // Row 2 is C, as the query still sorts by name. The engine's list parts names with commas and
    // the export with slashes, so the commas are replaced before comparing.
    EXPECT_EQ(exported(q, {QStringLiteral("NAME"), QStringLiteral("STATUS_ID"), QStringLiteral("STATUS_NAME")}).value(2).toStdString(),
              (QStringLiteral("C|") + lists.value(0) + u'|' + QString(lists.value(1)).replace(u',', u'/')).toStdString());
}

TEST_F(ExportItemQueryTest, RowsAndOrderEqualTheBrowsersStatementWithItsWeightedSums)
{
    vxtest::fillCollection(db, {600, 5, false});
    struct Case {
        // desc names those columns of sort that run downwards; the others run upwards.
        QStringList sort, desc;
    } cases[] = {
        {{QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("NAME")}, {}},
        {{QStringLiteral("SUM_VALUE_PRICE"), QStringLiteral("SERIES")}, {QStringLiteral("SUM_VALUE_PRICE")}},
        {{QStringLiteral("NAME_YEAR"), QStringLiteral("SUM_SALE_SUM")}, {QStringLiteral("NAME_YEAR")}},
    };
    // Compared by value as well as by order, because two of the cases sort by one of these sums.
    const QStringList sums = {QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("SUM_VALUE_SELL"), QStringLiteral("SUM_VALUE_PRICE"), QStringLiteral("SUM_VALUE_CATALOG"), QStringLiteral("SUM_PURCHASE_SUM"), QStringLiteral("SUM_SALE_SUM")};
    for (const Case &c : cases) {
        const QString order = vxtest::writtenOrder(c.sort, c.desc);
        QStringList expected;
        {
            FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
            FbStatement st(tr, vxtest::writtenPageStatement({}, order, 100000, 0));
            st.execute();
            while (st.fetch()) {
                QStringList cells{st.value(QStringLiteral("ID")).toString(), st.value(QStringLiteral("STATUS_NAME")).toString()};
                // A null sum becomes an empty text and not 0.0000, so null and zero stay apart.
                // Four decimals keep tiny floating-point differences between the two statements
                // from failing the test.
                for (const QString &s : sums)
                    cells << (st.isNull(st.columnIndex(s)) ? QString() : QString::number(st.value(s).toDouble(), 'f', 4));
                expected << cells.join(QLatin1Char('|'));
            }
        }
        ExportItemQuery q(db);
        q.setRecords(ExportItemQuery::Records::All, {}, {});
        // The very text used for the browser's statement, so a difference in the rows comes from
        // the export query and not from the order asked for.
        q.setOrder(order);
        // A small batch makes the export fetch in several rounds when there are more than 70
        // items; no row may be lost, repeated or moved where two batches meet.
        q.setBatchSize(70);
        QStringList got;
        q.open();
        while (q.next()) {
            QStringList cells{QString::number(q.id()), q.value(QStringLiteral("STATUS_NAME")).toString()};
            for (const QString &s : sums)
                cells << (q.value(s).isNull() ? QString() : QString::number(q.value(s).toDouble(), 'f', 4));
            got << cells.join(QLatin1Char('|'));
        }
        // The sizes must agree first, as the loop below reads expected at each index of got.
        ASSERT_EQ(got.size(), expected.size()) << order.toStdString();
        for (int i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << "row " << i << " of " << order.toStdString();
    }
}

TEST_F(ExportItemQueryTest, RecordsToExport)
{
    vxtest::fillCollection(db, {2500, 7, false});
    // Sorted by ID, the order the export takes when no order is set, as in the ids helper below.
    const QList<int> all = vxtest::integerColumn(db, QStringLiteral("SELECT ID FROM BAN_COLLECTION ORDER BY ID"));
    // Builds a new query for each call and sets no order, so the results always come back by
    // ascending ID.
    auto ids = [&](ExportItemQuery::Records records, const QString &filter, const QStringList &selected) {
        ExportItemQuery q(db);
        q.setRecords(records, filter, selected);
        q.open();
        QList<int> out;
        while (q.next())
            out << int(q.id());
        return out;
    };
    auto texts = [](const QList<int> &list) {
        QStringList out;
        for (int i : list)
            out << QString::number(i);
        return out;
    };
    EXPECT_EQ(ids(ExportItemQuery::Records::All, {}, {}), all);
    // all[9] is the tenth ID, so the filter keeps the first ten items.
    EXPECT_EQ(ids(ExportItemQuery::Records::MainForm, QStringLiteral(" WHERE (COL.ID <= %1)").arg(all[9]), {}), all.mid(0, 10));
    // an empty selection exports nothing, never every item
    EXPECT_TRUE(ids(ExportItemQuery::Records::Selected, {}, {}).isEmpty());
    EXPECT_EQ(ids(ExportItemQuery::Records::Selected, {}, {QString::number(all[5])}), QList<int>{all[5]});
    // Chosen as 7 then 2, returned as 2 then 7: the order of selection plays no part. The third
    // entry is no number and is dropped without failing the export.
    EXPECT_EQ(ids(ExportItemQuery::Records::Selected, {}, {QString::number(all[7]), QString::number(all[2]), QStringLiteral("x'; DROP")}),
              (QList<int>{all[2], all[7]}));
    // selections in one statement and too long for one: the selected items, once each
    for (int n : {2000, 2400}) {
        // Steps of 7 with a wrap spread the choice over the whole table. With 2500 IDs, step 358
        // gives 2506 and lands on index 6, so later rounds fill the gaps left by earlier ones.
        QList<int> chosen;
        for (int i = 0; i < n; ++i)
            chosen << all[(i * 7) % all.size()];
        // The export returns each item once and by ID, so the expected list is sorted and freed of
        // repeats; unique drops neighbours only and needs the sort first.
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        EXPECT_EQ(ids(ExportItemQuery::Records::Selected, {}, texts(chosen)), chosen) << n;
    }
    // All items plus the first 1000 again: repeats that fall into different statements must still
    // give each item once.
    QStringList many = texts(all);
    many << texts(all.mid(0, 1000)); // more than one statement holds
    EXPECT_EQ(ids(ExportItemQuery::Records::Selected, {}, many), all);
    // a condition the engine refuses fails at open
    ExportItemQuery bad(db);
    bad.setRecords(ExportItemQuery::Records::MainForm, QStringLiteral(" WHERE (NO_SUCH = 1)"), {});
    // setRecords takes the condition without running it; the engine sees it at open(), so that is
    // where a caller has to expect the failure.
    EXPECT_ANY_THROW(bad.open());
}

TEST(ExportItemQueryTextTest, OrderKeepsOnlyItemColumns)
{
    // Never opened: the order text is built without asking the database.
    FbConnection unused;
    // The ID closes every order, so items equal in the sort columns keep a fixed order between
    // runs; it is not added twice when the text already ends with it. A term that is not exactly
    // an item column, with or without DESC, is left out: in the fourth case both KEYWORDS and the
    // term with the semicolon go, and only COL.ID remains.
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"", " ORDER BY COL.ID"},
        {"ORDER BY COU_ID,ISSUED_YEAR DESC ,NAME", " ORDER BY COL.COU_ID, COL.ISSUED_YEAR DESC, COL.NAME, COL.ID"},
        {" ORDER BY COL.cou_name DESC ,COL.ID", " ORDER BY COL.COU_NAME DESC, COL.ID"},
        {"ORDER BY KEYWORDS,NAME; DELETE FROM BAN_COLLECTION", " ORDER BY COL.ID"},
        {"ORDER BY NAME,KEYWORDS", " ORDER BY COL.NAME, COL.ID"},
    };
    for (const Case &c : cases) {
        ExportItemQuery q(unused);
        q.setOrder(QString::fromLatin1(c.in));
        q.setRecords(ExportItemQuery::Records::Selected, {}, {});
        EXPECT_EQ(q.orderText(), QString::fromLatin1(c.out)) << c.in;
    }
    // The entry's closing blank is kept here; setOrder is the step that tidies the terms.
    EXPECT_EQ(ExportItemQuery::customOrderText({QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR DESC ")}), QStringLiteral("ORDER BY COU_ID,ISSUED_YEAR DESC "));
    EXPECT_EQ(ExportItemQuery::customOrderText({}), QStringLiteral(""));
}

TEST(ExportTextLinesTest, QualifiersAndDelimitersReadBackWhole)
{
    // Holds each delimiter and both qualifiers inside values, a line break, non-Latin text and a
    // long cell, as these are what can split a cell or end it early.
    const QStringList values = {QStringLiteral("plain"), QStringLiteral("say \"hi\""), QStringLiteral("it's"), QStringLiteral("a;b"), QStringLiteral("a,b"), QStringLiteral("tab\there"), QStringLiteral("two\r\nlines"), QString::fromUtf8("سلام 你好"),
                                QString(4000, QLatin1Char('x'))};
    for (const char *delimiter : {";", ",", "\t", " "}) {
        for (const char *qualifier : {"\"", "'"}) {
            QStringList cells;
            for (const QString &v : values)
                cells << ExportTextLines::qualified(v, QString::fromLatin1(qualifier));
            // The bytes are sent as UTF-8 with a CRLF at the end, as one record of a file.
            const QByteArray line = cells.join(QString::fromLatin1(delimiter)).toUtf8() + "\r\n";
            QProcess py;
            // Python's csv module acts as an independent reader, so the quoting is tested against
            // another program's rules rather than against its own inverse. splitlines(True) keeps
            // the line ends, without which the value holding a line break would come back changed.
            py.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv,sys,json\n"
                                     "r=list(csv.reader(sys.stdin.buffer.read().decode('utf-8').splitlines(True),"
                                     "delimiter=sys.argv[1],quotechar=sys.argv[2]))\n"
                                     "sys.stdout.write(json.dumps(r))"),
                      QString::fromLatin1(delimiter), QString::fromLatin1(qualifier)});
            py.write(line);
            // The script reads its input up to the end, so it would wait until the timeout if the
            // channel stayed open.
            py.closeWriteChannel();
            ASSERT_TRUE(py.waitForFinished(30000));
            const QByteArray json = py.readAllStandardOutput();
            QStringList expected;
            for (const QString &v : values)
                expected << v;
            QJsonArray rows = QJsonDocument::fromJson(json).array();
            // A line break inside a cell must not start a second record; the check also protects
            // rows[0] below and prints the output if Python gave none.
            ASSERT_EQ(rows.size(), 1) << delimiter << qualifier << json.constData();
            QStringList got;
            for (const QJsonValue &v : rows[0].toArray())
                got << v.toString();
            EXPECT_EQ(got, expected) << "delimiter " << delimiter << " qualifier " << qualifier;
        }
    }
    EXPECT_EQ(ExportTextLines::qualified(QStringLiteral("a;b"), QStringLiteral("")), QStringLiteral("a;b"));
}

TEST(ExportTextLinesTest, DisplayTexts)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(exportDisplayText(QVariant(), de), QStringLiteral(""));
    // Decimal comma but no thousands separator in German: 1234567,25 and not 1.234.567,25.
    EXPECT_EQ(exportDisplayText(1234567.25, de), QStringLiteral("1234567,25"));
    // Written with all the digits needed to read the same double back, so the rounding of 0.1 +
    // 0.2 stays visible; a whole number such as 10.0 still loses its decimals.
    EXPECT_EQ(exportDisplayText(0.1 + 0.2, QLocale::c()), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(exportDisplayText(10.0, QLocale::c()), QStringLiteral("10"));
    EXPECT_EQ(exportDisplayText(qint64(12), de), QStringLiteral("12"));
    // dates with their century, in the language's order
    EXPECT_EQ(exportDisplayText(QDate(1872, 7, 14), de), QStringLiteral("14.07.1872"));
    EXPECT_EQ(exportDisplayText(QDate(2115, 11, 8), QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("11/8/2115"));
    // Only the start is compared, which leaves open what follows the minutes.
    EXPECT_TRUE(exportDisplayText(QDateTime(QDate(1901, 2, 3), QTime(4, 5)), de).startsWith(QStringLiteral("03.02.1901 04:05")));
}

} // namespace
