/*
 * Checks the report engine from end to end: small templates are built in code, prepared over rows
 * held in memory (one test reads a real database), and the prepared pages are compared with the
 * expected texts, pictures, values and warnings. Helpers make the data sets, bands and text
 * objects; a test gives the engine its data source, calls prepare() with a template and a
 * document, then reads the document's items back in reading order. Cases on long or shrunken texts
 * also measure the result with PageRenderer, so they compare the engine's layout with the
 * renderer's own measure. The data source and the document are locals of the test that the engine
 * is given by address, so they have to live until prepare() has returned.
 */
#include "platform/db/FbConnection.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportTemplate.h"

#include "TestPictures.h"
#include "TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// The type defaults to text, so only number, date and picture columns name theirs. The name goes
// through fromLatin1, so column names given here have to stay within Latin-1.
ReportColumn column(const char *name, QMetaType::Type type = QMetaType::QString)
{
    ReportColumn c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    return c;
}

// Items with a country and a price; quantities by COL_ID; one row of captions.
MemoryReportDataSource source(const QList<QVariantList> &items, const QList<QVariantList> &quantities = {})
{
    // An item row gives its values in the order of the columns below: ID, NAME, COUNTRY, PRICE,
    // FRONT. A quantities row gives COL_ID, CONDITION, HAVE. The values are matched by position,
    // so a new column has to be added at the end or in every row of the tests.
    MemoryReportDataSource s;
    ReportSetInfo main;
    main.name = QStringLiteral("items");
    main.columns = {column("ID", QMetaType::LongLong), column("NAME"), column("COUNTRY"),
                    column("PRICE", QMetaType::Double)};
    // A picture column names the table and the key column its picture is found by. With ITEMS and
    // ID, the row whose ID is 3 yields the picture key {ITEMS, 3, FRONT}, even where the row's own
    // FRONT value is null, as it is throughout these tests.
    ReportColumn front = column("FRONT", QMetaType::QByteArray);
    front.picture = true;
    front.pictureTable = QStringLiteral("ITEMS");
    front.pictureKeyColumn = QStringLiteral("ID");
    main.columns.append(front);
    s.addSet(main, items);
    ReportSetInfo q;
    q.name = QStringLiteral("quantities");
    q.columns = {column("COL_ID", QMetaType::LongLong), column("CONDITION"), column("HAVE", QMetaType::LongLong)};
    // The link between the sets: a quantities row belongs to the item whose ID equals its COL_ID.
    // A detail band over quantities prints under its item through this link alone; the template
    // says nothing of it.
    q.masterSet = main.name;
    q.keyColumn = QStringLiteral("COL_ID");
    q.masterKeyColumn = QStringLiteral("ID");
    s.addSet(q, quantities);
    // This set has no master and a single row, so a band that belongs to no item, such as the
    // report title, can print a value from it.
    ReportSetInfo captions;
    captions.name = QStringLiteral("captions");
    captions.columns = {column("CUSTOM1")};
    s.addSet(captions, {{QStringLiteral("Shelf")}});
    return s;
}

// Positions are in millimetres from the band's own corner. The top is fixed at 0 and the height at
// 5, so several objects in one band share a line and are told apart by their left edge.
ReportObject textObject(const QString &text, double left = 0, double width = 60)
{
    ReportObject o;
    o.rect = QRectF(left, 0, width, 5);
    o.text = text;
    return o;
}

// The set stays empty for bands that do not run over rows, such as headers, footers and the
// summary. The objects are taken by value and moved in, so a caller's temporary list is not copied
// again.
ReportBand band(ReportBand::Kind kind, double height, QList<ReportObject> objects, const QString &set = QString())
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.dataSet = set;
    b.objects = std::move(objects);
    return b;
}

// The default 6 mm leaves 1 mm below the 5 mm text. Tests choose other heights to decide how many
// items a page holds.
ReportBand itemBand(double height = 6)
{
    return band(ReportBand::Kind::MasterData, height, {textObject(QStringLiteral("[items.\"NAME\"]"))},
                QStringLiteral("items"));
}

// The texts of the document's pages, page by page, top to bottom.
QList<QStringList> pageTexts(const PreparedDocument &document)
{
    // Pages without texts still add an empty list, so the index in the result is the page's index
    // and its size is the page count.
    QList<QStringList> pages;
    for (int i = 0; i < document.pageCount(); ++i) {
        QList<ReportItem> items = document.page(i).items();
        // Tops closer than 1e-6 count as one line, because positions added up in floating point
        // can differ in their last digits; within a line the order is left to right. The sort is
        // stable, so items at the same place keep the order the document holds them in, which the
        // date test relies on.
        std::stable_sort(items.begin(), items.end(), [](const ReportItem &a, const ReportItem &b) {
            return a.rect.top() < b.rect.top() - 1e-6 || (qAbs(a.rect.top() - b.rect.top()) < 1e-6 && a.rect.left() < b.rect.left());
        });
        QStringList texts;
        // Pictures and other kinds are skipped, but a text item with an empty text is kept and
        // shows up as an empty string in the expected lists.
        for (const ReportItem &item : items)
            if (item.kind == ReportItem::Kind::Text)
                texts << item.text;
        pages << texts;
    }
    return pages;
}

// Loses the page breaks on purpose: tests that only care for the order of what is printed do not
// then depend on how much a page holds.
QStringList allTexts(const PreparedDocument &document)
{
    QStringList all;
    for (const QStringList &page : pageTexts(document))
        all += page;
    return all;
}

// IDs count from 1 and the names carry the same number, so the last text of a run tells how far
// printing went: "Note 77" is the 77th item. Country and price are the same in each row.
QList<QVariantList> manyItems(int count)
{
    QList<QVariantList> items;
    for (int i = 1; i <= count; ++i)
        items << QVariantList{i, QStringLiteral("Note %1").arg(i), QStringLiteral("X"), 1.0, QVariant()};
    return items;
}


// The words are numbered, so no stretch of the text repeats itself at once and a prefix test on
// the printed text means something. The result is at least the asked size, and may pass it by part
// of the last word and its blank.
QString manyWords(qsizetype size)
{
    QString words;
    for (int i = 0; words.size() < size; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    return words;
}

// Two items, the first named by a long text.
QList<QVariantList> itemsWithText(const QString &text)
{
    // The second item keeps its name "Note 2". Its printing shows that the engine went on after
    // the long text of the first.
    QList<QVariantList> items = manyItems(2);
    items[0][1] = text;
    return items;
}

// A band "Notes" of one item's name in a text that grows and wraps, in a font of this size.
ReportTemplate growingTextTemplate(double pointSize)
{
    // Both the band and its text have to be allowed to grow: the text takes the height its wrapped
    // lines need, and the band follows it. The band is named because the warning about a cut band
    // is recognised by that name.
    ReportTemplate t;
    ReportBand grown = itemBand();
    grown.name = QStringLiteral("Notes");
    grown.canGrow = true;
    grown.objects.first().grow = true;
    grown.objects.first().wordWrap = true;
    grown.objects.first().font.pointSize = pointSize;
    t.bands = {grown};
    return t;
}

// The room between the margins, in millimetres. It is the room for rows only in templates without
// page headers, footers or column headers, as the ones measured with it are.
double bodyHeight(const ReportTemplate &t)
{
    return t.page.paperSize.height() - t.page.margins.top() - t.page.margins.bottom();
}

// Prepares the template over the data: it makes two pages and warns once, of its band "Notes" cut.
::testing::AssertionResult preparedWithOneCut(const ReportTemplate &t, ReportDataSource &data, PreparedDocument &document)
{
    // The result is an AssertionResult rather than a bool, so that the ASSERT_TRUE of the calling
    // test prints the reason of the failure.
    ReportEngine engine;
    engine.setDataSource(&data);
    if (!engine.prepare(t, &document))
        return ::testing::AssertionFailure() << "not prepared: " << engine.errorString().toStdString();
    // Exactly one warning: the long text is cut, and the second item's short one, printed by the
    // same band, must not add another.
    if (engine.warnings().size() != 1 || !engine.warnings().first().contains(QStringLiteral("Notes")))
        return ::testing::AssertionFailure() << "warnings: " << engine.warnings().join(QLatin1Char('\n')).toStdString();
    // The cut band fills the first page, so the second item has to go to a second one. A third
    // page would mean that the long text ran on instead of being cut.
    if (document.pageCount() != 2)
        return ::testing::AssertionFailure() << document.pageCount() << " pages";
    return ::testing::AssertionSuccess();
}

} // namespace

// Details are matched to items by key while both sets advance. Item 2 has no rows and must not
// take those of item 3, and the row with key 4 belongs to no item and must vanish without a
// warning.
TEST(ReportEngine, DetailRowsFollowTheirItemByKeyAndTheDetailSetIsReadOnce)
{
    // The details come in key order, as the report statements give them; item 2 has none.
    MemoryReportDataSource data = source(
        {{1, QStringLiteral("Dollar"), QStringLiteral("US"), 1.0, QVariant()},
         {2, QStringLiteral("Peso"), QStringLiteral("MX"), 2.0, QVariant()},
         {3, QStringLiteral("Euro"), QStringLiteral("EU"), 3.0, QVariant()}},
        {{1, QStringLiteral("UNC"), 2}, {1, QStringLiteral("VF"), 1}, {3, QStringLiteral("XF"), 5}, {4, QStringLiteral("orphan"), 9}});
    ReportTemplate t;
    // The detail band follows its master band in the list, and its rows print after each item. The
    // text mixes fixed characters with two fields, so "UNC" and 2 give "- UNC x2".
    t.bands = {itemBand(),
               band(ReportBand::Kind::DetailData, 5,
                    {textObject(QStringLiteral("- [quantities.\"CONDITION\"] x[quantities.\"HAVE\"]"))},
                    QStringLiteral("quantities"))};
    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
    EXPECT_EQ(allTexts(document), (QStringList{QStringLiteral("Dollar"), QStringLiteral("- UNC x2"), QStringLiteral("- VF x1"),
                                              QStringLiteral("Peso"), QStringLiteral("Euro"), QStringLiteral("- XF x5")}));
    // Three items were printed but the detail set was opened once, so its rows are not asked for
    // anew for each item. Opening the set per item would print the same texts and fail only here.
    EXPECT_EQ(data.timesOpened(QStringLiteral("quantities")), 1);
    EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join(QLatin1Char('\n')).toStdString();
}

// Detail rows have to keep the exact type and nullness of their values on the way to the page,
// since a printed item carries the value beside its text.
TEST(ReportEngine, DetailValuesComeBackAsTheSetGaveThem)
{
    // The list takes the near doubles on purpose: an empty string, a null string, a null of type
    // string and a variant without a type all print as nothing, yet are different values. The
    // number 1 << 40 does not fit 32 bits, and the first text has a character outside the basic
    // plane, which takes two UTF-16 units.
    const QVariant values[] = {QVariant(QStringLiteral("Ünïcödé 🜁")), QVariant(QStringLiteral("")), QVariant(QString()),
                               QVariant(QMetaType(QMetaType::QString)), QVariant(), QVariant(7), QVariant(qint64(1) << 40),
                               QVariant(-2.25), QVariant(QDate(1999, 12, 31)), QVariant(QDate()),
                               QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))), QVariant(true)};
    MemoryReportDataSource data = source({{1, QStringLiteral("Dollar"), QStringLiteral("US"), 1.0, QVariant()},
                                          {2, QStringLiteral("Peso"), QStringLiteral("MX"), 2.0, QVariant()}});
    ReportSetInfo detail;
    detail.name = QStringLiteral("values");
    detail.columns = {column("COL_ID", QMetaType::LongLong), column("V")};
    detail.masterSet = QStringLiteral("items");
    detail.keyColumn = QStringLiteral("COL_ID");
    detail.masterKeyColumn = QStringLiteral("ID");
    QList<QVariantList> rows;
    // The rows all belong to item 2, so they come after an item that has no details and are
    // printed one after another, in the order of the list.
    for (const QVariant &v : values)
        rows << QVariantList{2, v};
    data.addSet(detail, rows);
    ReportTemplate t;
    t.bands = {itemBand(), band(ReportBand::Kind::DetailData, 5, {textObject(QStringLiteral("[values.\"V\"]"))}, QStringLiteral("values"))};
    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
    QList<QVariant> printed;
    for (int i = 0; i < document.pageCount(); ++i) {
        // The page is held in a variable while its items are looped over. A temporary page would
        // be gone before the first turn if items() gave a reference into it.
        const ReportPage page = document.page(i);
        for (const ReportItem &item : page.items())
            if (item.field == QLatin1String("V"))
                printed << item.value;
    }
    ASSERT_EQ(printed.size(), qsizetype(std::size(values)));
    // Type and nullness are compared apart from the value because equality alone is too mild:
    // variants holding an int 7 and a 64-bit 7 compare equal, and so do a null and an empty
    // string.
    for (qsizetype i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(printed.at(i).metaType(), values[i].metaType());
        EXPECT_EQ(printed.at(i).isNull(), values[i].isNull());
        EXPECT_EQ(printed.at(i), values[i]);
    }
}

// Every printed date has its century: a date field, a date-time field and the report's own date,
// whatever the system's short form writes.
TEST(ReportEngine, DatesArePrintedWithFourDigitYears)
{
    MemoryReportDataSource data;
    ReportSetInfo set;
    set.name = QStringLiteral("items");
    set.columns = {column("D", QMetaType::QDate), column("T", QMetaType::QDateTime)};
    data.addSet(set, {{QDate(1872, 7, 14), QDateTime(QDate(2115, 11, 8), QTime(9, 30))}});
    // The same date printed twice, once inside a longer text without a format of its own and once
    // alone with the date format, because the two need not take the same way to their text.
    ReportObject dated = textObject(QStringLiteral("[items.\"D\"]"));
    dated.format.kind = ReportFormat::Kind::Date;
    ReportTemplate t;
    // The three objects lie at the same left and top. The texts come out in this order only
    // because the sort in pageTexts() is stable.
    t.bands = {band(ReportBand::Kind::MasterData, 6,
                    {textObject(QStringLiteral("[items.\"D\"] | [items.\"T\"]"), 0, 150), dated,
                     textObject(QStringLiteral("[Date]"), 0, 60)},
                    QStringLiteral("items"))};
    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
    const QStringList texts = allTexts(document);
    ASSERT_EQ(texts.size(), 3);
    // Only the date part is compared. The blank at the end shows that the time follows the date,
    // but how the time is written is left open.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("7/14/1872 | 11/8/2115 "))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("7/14/1872"));
    EXPECT_EQ(texts[2], QLocale().toString(QDate::currentDate(), QStringLiteral("M/d/yyyy")));
}

// A group ends where the value of its condition changes, and its footer prints the sums of that
// group only. The rows are given in another order than the one expected, so the engine has to
// bring the groups in order itself.
TEST(ReportEngine, GroupsBreakOnTheValueItselfWithFooterSums)
{
    // NULL and the empty text are different countries; the footer shows the group it closes.
    MemoryReportDataSource data = source({{1, QStringLiteral("a"), QStringLiteral("US"), 1.0, QVariant()},
                                          {2, QStringLiteral("b"), QStringLiteral("US"), 2.0, QVariant()},
                                          {3, QStringLiteral("c"), QVariant(), 4.0, QVariant()},
                                          {4, QStringLiteral("d"), QString(QStringLiteral("")), 8.0, QVariant()},
                                          {5, QStringLiteral("e"), QString(QStringLiteral("")), QVariant(), QVariant()}});
    ReportTemplate t;
    ReportBand header = band(ReportBand::Kind::GroupHeader, 6, {textObject(QStringLiteral("<[items.\"COUNTRY\"]>"))});
    header.condition = QStringLiteral("[items.\"COUNTRY\"]");
    // One text with three aggregates over the same group. The number format gives sum and average
    // one decimal, while the count stays a whole number: "sum 3.0 avg 1.5 n 2".
    ReportObject sum = textObject(QStringLiteral("sum [SUM(items.\"PRICE\")] avg [AVG(items.\"PRICE\")] n [COUNT(items)] of [items.\"COUNTRY\"]"));
    sum.format.kind = ReportFormat::Kind::Number;
    sum.format.decimals = 1;
    sum.rect.setWidth(150);
    ReportObject total = textObject(QStringLiteral("total [SUM(items.\"PRICE\")]"));
    total.format.kind = ReportFormat::Kind::Number;
    total.format.decimals = 2;
    // The summary's sum runs over the whole report and must not be reset by the groups: 4 + 8 + 3
    // = 15. In the group of the empty text one price is null, so COUNT gives 2 rows but AVG
    // divides 8 by the one price there is.
    t.bands = {header, itemBand(), band(ReportBand::Kind::GroupFooter, 6, {sum}),
               band(ReportBand::Kind::Summary, 6, {total})};
    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document));
    // the groups in the order of their values: NULL first
    EXPECT_EQ(allTexts(document),
              (QStringList{QStringLiteral("<>"), QStringLiteral("c"), QStringLiteral("sum 4.0 avg 4.0 n 1 of "),
                           QStringLiteral("<>"), QStringLiteral("d"), QStringLiteral("e"),
                           QStringLiteral("sum 8.0 avg 8.0 n 2 of "),
                           QStringLiteral("<US>"), QStringLiteral("a"), QStringLiteral("b"),
                           QStringLiteral("sum 3.0 avg 1.5 n 2 of US"), QStringLiteral("total 15.00")}));
}

// Rows whose groups come apart in the set's own order (sorted by name, say) are printed in groups
// that each come once, in the set's order within a group; a text that differs only in its case
// is a group of its own, and the groups nest.
TEST(ReportEngine, EachGroupComesOnceWhateverTheOrderOfTheRows)
{
    // Country and price are both out of order here. The Chile rows are a (2), c (1) and f (2), so
    // the price groups inside Chile must come as c alone and then a and f, which keep their own
    // order.
    MemoryReportDataSource data = source({{1, QStringLiteral("a"), QStringLiteral("Chile"), 2.0, QVariant()},
                                          {2, QStringLiteral("b"), QStringLiteral("Aruba"), 1.0, QVariant()},
                                          {3, QStringLiteral("c"), QStringLiteral("Chile"), 1.0, QVariant()},
                                          {4, QStringLiteral("d"), QStringLiteral("ARUBA"), 1.0, QVariant()},
                                          {5, QStringLiteral("e"), QStringLiteral("Aruba"), 1.0, QVariant()},
                                          {6, QStringLiteral("f"), QStringLiteral("Chile"), 2.0, QVariant()}});
    ReportTemplate t;
    ReportBand country = band(ReportBand::Kind::GroupHeader, 6, {textObject(QStringLiteral("<[items.\"COUNTRY\"]>"))});
    country.condition = QStringLiteral("[items.\"COUNTRY\"]");
    ReportBand price = band(ReportBand::Kind::GroupHeader, 6, {textObject(QStringLiteral("p=[items.\"PRICE\"]"))});
    price.condition = QStringLiteral("[items.\"PRICE\"]");
    // Headers nest in the order they are listed, and the footers close them from the inside out:
    // the first footer belongs to the price group, the second to the country. Swapping the two
    // would print the count at the end of the country instead.
    t.bands = {country, price, itemBand(),
               band(ReportBand::Kind::GroupFooter, 6, {textObject(QStringLiteral("n [COUNT(items)]"))}),
               band(ReportBand::Kind::GroupFooter, 6, {textObject(QStringLiteral("total [items.\"COUNTRY\"]"))})};
    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document));
    EXPECT_EQ(allTexts(document).join(QLatin1Char(' ')),
              QStringLiteral("<ARUBA> p=1 d n 1 total ARUBA "
                             "<Aruba> p=1 b e n 2 total Aruba "
                             "<Chile> p=1 c n 1 p=2 a f n 2 total Chile"));
}

// Kept together, a group's heading never ends a page and an item's rows never begin one without
// their item: both move to the next page with what follows them. An item with more rows than a
// page holds keeps its first row with it, and its other rows run on.
TEST(ReportEngine, KeptHeadingsAndItemsGoOnTheNextPageWithTheRowsAfterThem)
{
    QList<QVariantList> items, quantities;
    // The integer division gives each seven items in a row one country, so items 1 to 7 are
    // "country 0" and item 150 is in "country 21". This spreads headings over many places on the
    // pages.
    for (int i = 1; i <= 150; ++i) {
        items << QVariantList{i, QStringLiteral("item %1").arg(i), QStringLiteral("country %1").arg((i - 1) / 7), 1.0, QVariant()};
        // Items have 0 to 3 rows in turn, but item 100 has 70. At 5 mm a row these need 350 mm,
        // more than the page is to hold, which makes the one item that cannot be kept together.
        const int rows = i == 100 ? 70 : i % 4;
        for (int r = 1; r <= rows; ++r)
            quantities << QVariantList{i, QStringLiteral("row %1.%2").arg(i).arg(r), r};
    }
    MemoryReportDataSource data = source(items, quantities);
    // Heading, item and row have different heights (9, 6 and 5 mm), so page ends fall at changing
    // places in the sequence and the heading and item rules are both put to the test.
    ReportBand heading = band(ReportBand::Kind::GroupHeader, 9, {textObject(QStringLiteral("<[items.\"COUNTRY\"]>"))});
    heading.condition = QStringLiteral("[items.\"COUNTRY\"]");
    heading.keepTogether = true;
    ReportBand item = itemBand(6);
    item.keepTogether = true;
    ReportTemplate t;
    t.bands = {band(ReportBand::Kind::ColumnHeader, 6, {textObject(QStringLiteral("Columns"))}), heading, item,
               band(ReportBand::Kind::DetailData, 5, {textObject(QStringLiteral("[quantities.\"CONDITION\"]"))}, QStringLiteral("quantities")),
               band(ReportBand::Kind::GroupFooter, 6, {textObject(QStringLiteral("end [items.\"COUNTRY\"]"))}),
               band(ReportBand::Kind::PageFooter, 6, {textObject(QStringLiteral("Page [Page#]"))})};
    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document));
    const QList<QStringList> pages = pageTexts(document);
    ASSERT_GE(pages.size(), 5);
    int itemsPrinted = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // The column header and the page footer frame each page. They are checked and then taken
        // off, so that the first and last texts of what remains are those of the rows.
        QStringList body = pages[p];
        ASSERT_EQ(body.first(), QStringLiteral("Columns"));
        ASSERT_EQ(body.last(), QStringLiteral("Page %1").arg(p + 1));
        body = body.mid(1, body.size() - 2);
        ASSERT_FALSE(body.isEmpty());
        EXPECT_FALSE(body.last().startsWith(QLatin1Char('<'))) << "a heading ends the page";
        for (const QString &text : std::as_const(body)) {
            if (text.startsWith(QStringLiteral("item ")))
                ++itemsPrinted;
            if (!text.startsWith(QStringLiteral("row ")))
                continue;
            // The item is found from the row's own text: "row 12.3" without its first four
            // characters is "12.3", the part before the dot is "12", and the owner is "item 12".
            // The list is searched for the whole text, so "item 1" does not match "item 12".
            const QString owner = QStringLiteral("item ") + text.mid(4).section(QLatin1Char('.'), 0, 0);
            if (!body.contains(owner)) {
                // only the rows of an item that a page does not hold run on, after its first row
                EXPECT_EQ(owner, QStringLiteral("item 100")) << text.toStdString();
                EXPECT_NE(text, QStringLiteral("row 100.1"));
            }
        }
        if (body.contains(QStringLiteral("item 100"))) {
            // Even the item that is too long for a page must have its first row directly below it,
            // on the same page.
            EXPECT_EQ(body.at(body.indexOf(QStringLiteral("item 100")) + 1), QStringLiteral("row 100.1"));
        }
    }
    // Bands moved to a next page must be neither lost nor printed twice; 150 is the number of
    // items given.
    EXPECT_EQ(itemsPrinted, 150);
}

// A main band that is printed only with a detail row prints the items whose detail rows pass their
// test; the others are neither printed nor counted, and with none a report is its one page.
TEST(ReportEngine, AnItemWithoutADetailRowPrintedIsLeftOutWhenAsked)
{
    // The value to compare with is written as text, while the field is a number. The test is put
    // on the detail band, and the item band looks at its outcome.
    ReportTest held;
    held.field = QStringLiteral("[quantities.\"HAVE\"]");
    held.op = ReportTest::Op::Greater;
    held.value = QStringLiteral("0");
    ReportBand rows = band(ReportBand::Kind::DetailData, 5, {textObject(QStringLiteral("[quantities.\"CONDITION\"]"))}, QStringLiteral("quantities"));
    rows.visibility.tests = {held};
    ReportBand item = itemBand(6);
    // Without this an item prints whether or not a detail row follows it, as in the first test. An
    // item whose rows all fail their test counts as having none.
    item.printIfDetailEmpty = false;
    ReportTemplate t;
    t.bands = {item, rows, band(ReportBand::Kind::Summary, 6, {textObject(QStringLiteral("n [COUNT(items)] have [SUM(quantities.\"HAVE\")]"))})};
    ReportEngine engine;
    PreparedDocument document;

    // Item 1 has a row that fails, items 3 and 5 have none, and item 4 has one row that fails
    // before one that passes. So the engine cannot judge an item by its first row. Items 2 and 4
    // stay, with 3 + 1 = 4 pieces.
    MemoryReportDataSource some = source(manyItems(5), {{1, QStringLiteral("UNC"), 0}, {2, QStringLiteral("VF"), 3},
                                                        {4, QStringLiteral("F"), 0}, {4, QStringLiteral("XF"), 1}});
    engine.setDataSource(&some);
    ASSERT_TRUE(engine.prepare(t, &document));
    EXPECT_EQ(allTexts(document), (QStringList{QStringLiteral("Note 2"), QStringLiteral("VF"), QStringLiteral("Note 4"),
                                               QStringLiteral("XF"), QStringLiteral("n 2 have 4")}));

    // At 6 mm each, 80 items would need 480 mm. Were room taken for items that are left out, the
    // summary would not stand alone on a single page. The document is used a second time and must
    // hold nothing of the first run.
    MemoryReportDataSource none = source(manyItems(80), {{1, QStringLiteral("UNC"), 0}});
    engine.setDataSource(&none);
    ASSERT_TRUE(engine.prepare(t, &document));
    EXPECT_EQ(pageTexts(document), (QList<QStringList>{{QStringLiteral("n 0 have 0")}}));
}

// The total of pages is known only when the last one is made, yet page 1 has to show it, so the
// engine must settle these texts after the rows. With no rows the same bands still make one
// complete page.
TEST(ReportEngine, PageNumbersOfTheTotalAndOnePageWhenThereAreNoRows)
{
    ReportTemplate t;
    // The order in this list is not the order on the page: the title is listed first but prints
    // below the page header, and the summary is listed after the page footer but prints above it.
    t.bands = {band(ReportBand::Kind::ReportTitle, 10, {textObject(QStringLiteral("Title [captions.\"CUSTOM1\"]"))}),
               band(ReportBand::Kind::PageHeader, 8, {textObject(QStringLiteral("Header"))}),
               itemBand(10),
               band(ReportBand::Kind::PageFooter, 6, {textObject(QStringLiteral("Page [Page#] of [TotalPages#]"))}),
               band(ReportBand::Kind::Summary, 6, {textObject(QStringLiteral("Count [COUNT(items)]"))})};
    ReportEngine engine;
    PreparedDocument document;

    // Sixty items of 10 mm are 600 mm of rows, enough for the three pages or more asked for below.
    // The exact number is not fixed, since it depends on the page size.
    MemoryReportDataSource many = source(manyItems(60));
    engine.setDataSource(&many);
    ASSERT_TRUE(engine.prepare(t, &document));
    const QList<QStringList> pages = pageTexts(document);
    ASSERT_GE(pages.size(), 3);
    const QString total = QString::number(pages.size());
    EXPECT_EQ(pages.first().first(), QStringLiteral("Header"));
    EXPECT_EQ(pages.first().at(1), QStringLiteral("Title Shelf"));
    EXPECT_EQ(pages.first().last(), QStringLiteral("Page 1 of %1").arg(total));
    // arg() replaces both marks %1 by the total, so the last page has to read, say, "Page 3 of 3".
    EXPECT_EQ(pages.last().last(), QStringLiteral("Page %1 of %1").arg(total));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Count 60")));

    // No items at all, but the captions set still has its row, so the title prints in full and
    // COUNT gives 0 rather than an empty text.
    MemoryReportDataSource none = source({});
    engine.setDataSource(&none);
    ASSERT_TRUE(engine.prepare(t, &document));
    EXPECT_EQ(pageTexts(document), (QList<QStringList>{{QStringLiteral("Header"), QStringLiteral("Title Shelf"),
                                                        QStringLiteral("Count 0"), QStringLiteral("Page 1 of 1")}}));
}

// The column header belongs right above the rows: below the title where there is one, else below
// the page header.
TEST(ReportEngine, TheColumnHeaderFollowsTheTitleOnTheFirstPageAndThePageHeaderOnTheOthers)
{
    ReportTemplate t;
    t.bands = {band(ReportBand::Kind::ReportTitle, 10, {textObject(QStringLiteral("Title"))}),
               band(ReportBand::Kind::PageHeader, 8, {textObject(QStringLiteral("Header"))}),
               band(ReportBand::Kind::ColumnHeader, 6, {textObject(QStringLiteral("Columns"))}), itemBand(10)};
    ReportEngine engine;
    MemoryReportDataSource many = source(manyItems(60));
    engine.setDataSource(&many);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document));
    const QList<QStringList> pages = pageTexts(document);
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages.first().mid(0, 3), (QStringList{QStringLiteral("Header"), QStringLiteral("Title"), QStringLiteral("Columns")}));
    // The first page has both a title and a page header, either of which could bring the column
    // header along, so it is counted there.
    EXPECT_EQ(pages.first().count(QStringLiteral("Columns")), 1);
    for (qsizetype p = 1; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].mid(0, 2), (QStringList{QStringLiteral("Header"), QStringLiteral("Columns")})) << p;
        EXPECT_FALSE(pages[p].contains(QStringLiteral("Title"))) << p;
    }
}

TEST(ReportEngine, VisibilityConditionsFormatsAndPictures)
{
    // Each row takes another way through the band's two tests: the first passes on its price of
    // 1234.5, the second fails both (99 is not over 100, and MX is not empty), and the third
    // passes on its null country although it has no price.
    MemoryReportDataSource data = source({{1, QStringLiteral("cheap"), QStringLiteral("US"), 1234.5, QVariant()},
                                          {2, QStringLiteral("dear"), QStringLiteral("MX"), 99.0, QVariant()},
                                          {3, QStringLiteral("none"), QVariant(), QVariant(), QVariant()}});
    ReportTemplate t;
    ReportBand items = itemBand();
    items.visibility.matchAll = false; // any
    items.visibility.tests = {{QStringLiteral("[items.\"PRICE\"]"), ReportTest::Op::Greater, QStringLiteral("100")},
                              {QStringLiteral("[items.\"COUNTRY\"]"), ReportTest::Op::Empty, QString()}};
    ReportObject price = textObject(QStringLiteral("[items.\"PRICE\"]"), 70, 40);
    // The members are set by position, so the order in which ReportFormat declares them matters
    // here. Two decimals and the text EUR turn 1234.5 into "1234.50 EUR".
    price.format = ReportFormat{ReportFormat::Kind::Currency, 2, false, QString(), QStringLiteral("EUR")};
    // An object has tests of its own beside those of its band. The one row this object would show
    // in is dropped with its band, so its text must not appear at all.
    ReportObject mexican = textObject(QStringLiteral("MX only"), 120, 30);
    mexican.visibility.tests = {{QStringLiteral("[items.\"COUNTRY\"]"), ReportTest::Op::Equal, QStringLiteral("MX")}};
    ReportObject picture;
    picture.kind = ReportObject::Kind::Picture;
    // A picture names its set and column directly, where a text has its fields written inside it.
    picture.rect = QRectF(160, 0, 20, 6);
    picture.dataSet = QStringLiteral("items");
    picture.field = QStringLiteral("FRONT");
    items.objects << price << mexican << picture;
    t.bands = {items};

    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document));
    // The empty text at the end is the price of the third row: a null amount still makes a text
    // item, but prints without the currency.
    EXPECT_EQ(allTexts(document), (QStringList{QStringLiteral("cheap"), QStringLiteral("1234.50 EUR"),
                                               QStringLiteral("none"), QString()}));
    // The document holds keys, not picture data. The band of the second row is not printed, so
    // there is no key for it either.
    QList<PictureKey> keys;
    const ReportPage firstPage = document.page(0);
    for (const ReportItem &item : firstPage.items())
        if (item.kind == ReportItem::Kind::Picture)
            keys << item.pictureKey;
    EXPECT_EQ(keys, (QList<PictureKey>{{QStringLiteral("ITEMS"), 1LL, QStringLiteral("FRONT")},
                                       {QStringLiteral("ITEMS"), 3LL, QStringLiteral("FRONT")}}));
    // a field's typed value goes with its text, for the data exports
    const QList<ReportItem> items0 = document.page(0).items();
    const auto first = std::find_if(items0.cbegin(), items0.cend(),
                                    [](const ReportItem &i) { return i.field == QStringLiteral("PRICE"); });
    ASSERT_NE(first, items0.cend());
    EXPECT_EQ(first->value, QVariant(1234.5));
}

// Wrong names in a template do not stop a report: they print as nothing, and the warnings tell the
// user.
TEST(ReportEngine, UnknownNamesPrintEmptyWithOneWarningEach)
{
    MemoryReportDataSource data = source(manyItems(3));
    ReportTemplate t;
    ReportBand items = itemBand();
    // The three unknown names become empty and the blanks between them stay, which gives "ab",
    // three blanks and then "[just text]". Brackets that hold neither a field nor a function are
    // ordinary text and are printed as they stand.
    items.objects << textObject(QStringLiteral("a[items.\"NOPE\"]b [nothing.\"X\"] [SUM(items.\"NOPE\")] [just text]"), 70, 100);
    t.bands = {items, band(ReportBand::Kind::DetailData, 5, {}, QStringLiteral("missing"))};
    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document));
    EXPECT_EQ(allTexts(document).at(1), QStringLiteral("ab   [just text]"));
    // Four wrong references stand in the template and three rows are printed, but the warnings are
    // three in all, so they do not grow with the rows or with each mention of a name.
    EXPECT_EQ(engine.warnings().size(), 3) << engine.warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(engine.warnings().join(QLatin1Char(' ')).contains(QStringLiteral("NOPE")));
    EXPECT_TRUE(engine.warnings().join(QLatin1Char(' ')).contains(QStringLiteral("missing")));
}

TEST(ReportEngine, ABandTallerThanThePageIsCutOnceWithAWarning)
{
    MemoryReportDataSource data = source(manyItems(3));
    ReportTemplate t;
    // The band is fixed at 400 mm and does not grow, so it is the height of the template itself
    // that goes beyond the page, not the data.
    ReportBand tall = itemBand(400);
    tall.objects.first().rect = QRectF(0, 0, 60, 390);
    t.bands = {tall};
    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document));
    // Each of the three items takes a page of its own, and none is spread over two. The same band
    // is cut three times but is warned of once.
    EXPECT_EQ(document.pageCount(), 3);
    EXPECT_EQ(engine.warnings().size(), 1);
}

// A growing text of two million characters grows to the page's end and no further: the band is cut
// there with the warning of a band taller than the page, and the text kept is what that room shows.
// A text that does not grow keeps what its own height can show. Short texts stay whole.
TEST(ReportEngine, AGrowingTextGrowsToThePagesEndAndIsCutThere)
{
    const QString huge = manyWords(2000000);
    MemoryReportDataSource data = source(itemsWithText(huge));
    ReportTemplate t = growingTextTemplate(10);
    // The second text stands beside the first, from 70 mm on, and holds the same value, but it is
    // not allowed to grow. Its share of the text must follow from its own 5 mm, not from the
    // height its neighbour reaches.
    ReportObject fixed = textObject(QStringLiteral("[items.\"NAME\"]"), 70, 60);
    fixed.wordWrap = true;
    t.bands.first().objects << fixed;
    PreparedDocument document;
    ASSERT_TRUE(preparedWithOneCut(t, data, document));
    const double body = bodyHeight(t);
    QStringList firstPage;
    const auto firstPageItems = document.page(0).items();
    for (const ReportItem &item : firstPageItems) {
        firstPage << item.text;
        // An item's rectangle is measured from the paper's edge, so the top margin is added to the
        // body. The small allowance takes up rounding.
        EXPECT_LE(item.rect.bottom(), t.page.margins.top() + body + 1e-6);
    }
    ASSERT_EQ(firstPage.size(), 2);
    for (const QString &shown : firstPage) {
        // What is kept has to be an unchanged beginning of the value. The bounds are loose: over
        // 50 characters show that something useful is left, and under 100,000 that the document
        // does not carry the whole two million.
        EXPECT_TRUE(huge.startsWith(shown));
        EXPECT_GT(shown.size(), 50);
        EXPECT_LT(shown.size(), 100000);
    }
    // the grown text fills the page body, the other one its own 5 mm
    const QString grownText = firstPage.first().size() > firstPage.last().size() ? firstPage.first() : firstPage.last();
    const ReportFont font = t.bands.first().objects.first().font;
    EXPECT_LE(PageRenderer::textHeight(font, grownText, 60, true), body + 1e-6);
    // A line is either shown whole or not at all, so the text can end short of the body's end. The
    // 10 mm allow for that but not for a text cut much too soon.
    EXPECT_GT(PageRenderer::textHeight(font, grownText, 60, true), body - 10);
    EXPECT_EQ(allTexts(document).last(), QStringLiteral("Note 2"));
}

// At one point a page holds hundreds of thousands of characters of a long text, in any script: the
// text is cut where its room ends, no sooner and no later, and a word wider than its item is
// broken anywhere.
TEST(ReportEngine, ALongTextAtOnePointIsCutWhereItsRoomEnds)
{
    // Two thousand ideographs in turn, each a single QChar, without a blank anywhere. Lines in
    // this text cannot be found by looking for blanks.
    QString cjk;
    for (int i = 0; cjk.size() < 2000000; ++i)
        cjk += QChar(0x4E00 + i % 2000);
    const struct {
        const char *name;
        QString text;
    } cases[] = {{"words", manyWords(2000000)}, {"CJK", cjk}, {"one word", QString(2000000, QLatin1Char('x'))}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReportDataSource data = source(itemsWithText(c.text));
        // With letters of one point the room holds far more text than in the test above, so a cut
        // made at some fixed number of characters would show.
        const ReportTemplate t = growingTextTemplate(1);
        PreparedDocument document;
        ASSERT_TRUE(preparedWithOneCut(t, data, document));
        const QStringList firstPage = pageTexts(document).first();
        ASSERT_EQ(firstPage.size(), 1);
        const QString shown = firstPage.first();
        ASSERT_TRUE(c.text.startsWith(shown));
        const ReportObject &object = t.bands.first().objects.first();
        const double body = bodyHeight(t);
        // The two checks pin the cut to the character: the text shown fits the body, and the same
        // text with one character more does not.
        EXPECT_LE(PageRenderer::textHeight(object.font, shown, object.rect.width(), true), body + 1e-9);
        EXPECT_GT(PageRenderer::textHeight(object.font, c.text.left(shown.size() + 1), object.rect.width(), true), body + 1e-9);
        EXPECT_EQ(allTexts(document).last(), QStringLiteral("Note 2"));
    }
}

// A Stop pressed while a long text is fitted to its room ends preparing there: the band it belongs
// to is not placed.
TEST(ReportEngine, AStopPressedWhileALongTextIsFittedEndsPreparingBeforeItsBand)
{
    MemoryReportDataSource data = source(itemsWithText(manyWords(2000000)));
    const ReportTemplate t = growingTextTemplate(1);
    ReportEngine engine;
    engine.setDataSource(&data);
    // With an interval of zero the engine need not wait before it looks at events, so the test
    // does not depend on how long the fitting takes on a given machine.
    engine.setEventInterval(0);
    // pressed as preparing starts, so that the first round of events the engine takes sees it
    QObject::connect(&engine, &ReportEngine::progressStarted, [&] { QTimer::singleShot(0, &engine, &ReportEngine::stop); });
    PreparedDocument document;
    // A stop makes prepare() return false just as an error does; wasStopped() tells the two apart.
    // The long text belongs to the first band, so a document without any text shows that this band
    // was not placed half done.
    EXPECT_FALSE(engine.prepare(t, &document));
    EXPECT_TRUE(engine.wasStopped());
    EXPECT_TRUE(allTexts(document).isEmpty());
}

// A statement the engine works through before its first row (a sort of the whole set) is waited
// for beside the window: the window's events go on meanwhile, and a Stop pressed then ends
// preparing there.
TEST(ReportEngine, TheWindowAnswersWhileTheRowsAreSortedAndAStopEndsTheSort)
{
    const QString path = vxtest::tempPath(QStringLiteral("sorted-rows.fdb"));
    FbConnection db(path);
    db.create();
    {
        // The inner block ends the data source and the engine before the database is dropped, so
        // nothing of theirs is still open on it by then.
        SqlReportDataSource data(db);
        // some hundred million rows sorted: minutes, unless stopped
        data.addSet(QStringLiteral("items"), QStringLiteral("SELECT A.RDB$FIELD_NAME AS NAME FROM RDB$FIELDS A, RDB$FIELDS B, "
                                                            "RDB$FIELDS C ORDER BY A.RDB$FIELD_NAME || B.RDB$FIELD_NAME || "
                                                            "C.RDB$FIELD_NAME"));
        // The statement names its one column NAME and the set is called "items", which is what
        // itemBand() prints.
        ReportTemplate t;
        t.bands = {itemBand()};
        ReportEngine engine;
        engine.setDataSource(&data);
        // the window's loop turning: a timer that fires each time it turns presses Stop at its 20th
        int turns = 0;
        QTimer beat;
        beat.setInterval(0);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            if (++turns == 20)
                engine.stop();
        });
        // The timer starts only when preparing does, so the turns counted are those made while
        // prepare() is running. The overload without arguments is picked because start() also
        // exists with an interval.
        QObject::connect(&engine, &ReportEngine::progressStarted, &beat, qOverload<>(&QTimer::start));
        PreparedDocument document;
        EXPECT_FALSE(engine.prepare(t, &document));
        beat.stop();
        EXPECT_TRUE(engine.wasStopped());
        // The proof that events went on: prepare() does not return before the stop, and the stop
        // comes from the timer's 20th turn, so that many turns were made inside the call.
        EXPECT_GE(turns, 20);
        EXPECT_TRUE(allTexts(document).isEmpty()); // no row came before the Stop
        // Ending the statement early must not come out as a database error, since the user asked
        // for it.
        EXPECT_TRUE(engine.errorString().isEmpty()) << engine.errorString().toStdString();
    }
    db.drop();
}

TEST(ReportEngine, StopKeepsThePagesOfTheBandsPrintedSoFar)
{
    MemoryReportDataSource data = source(manyItems(500));
    ReportTemplate t;
    t.bands = {itemBand()};
    ReportEngine engine;
    engine.setDataSource(&data);
    engine.setEventInterval(0);
    // Both signals are counted to make sure that a stopped run still closes what it opened: one
    // start, one stop.
    int started = 0, stopped = 0;
    QObject::connect(&engine, &ReportEngine::progressStarted, [&] { ++started; });
    QObject::connect(&engine, &ReportEngine::progressStopped, [&] { ++stopped; });
    // The count runs over the bands printed so far. The stop is asked for from inside the signal
    // of band 77, and the exact 77 texts below show that this band is kept and no other follows
    // it.
    QObject::connect(&engine, &ReportEngine::bandPrinted, [&](int count) {
        if (count == 77)
            engine.stop();
    });
    PreparedDocument document;
    EXPECT_FALSE(engine.prepare(t, &document));
    EXPECT_TRUE(engine.wasStopped());
    const QStringList texts = allTexts(document);
    ASSERT_EQ(texts.size(), 77);
    EXPECT_EQ(texts.last(), QStringLiteral("Note 77"));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stopped, 1);
}

// A value wider than its text is set smaller, just enough to stand whole (every line unwrapped,
// every word wrapped), down to 6 points; a word that does not stand whole even then (the longest
// denominations) is set smaller still and never broken, and a wrapped value breaks at blanks only.
// A line of several words that does not fit at 6 points is cut there.
TEST(ReportEngine, AValueWiderThanItsTextIsSetSmallerAndNoWordOfItIsBroken)
{
    // The value lies in a band of fixed room, and each row tells how far its size may go down. Two
    // unwrapped rows show the line drawn at 6 points: the long number is one word and goes below,
    // while the two words of thirty W stop at 6 and are left too wide.
    const struct {
        const char *name;
        QString value;
        bool wrap;
        double width;
        bool smaller;    // set smaller than the font's 10 points
        bool belowSix;   // set smaller than 6 points
        bool whole;      // stands whole at the size it is set in
    } cases[] = {
        {"fits", QStringLiteral("1 Pfund"), false, 25, false, false, true},
        {"one line", QStringLiteral("1000 Syrisches Pfund"), false, 25, true, false, true},
        {"number", QStringLiteral("1,234,567.89"), false, 18, true, false, true},
        {"wrapped word", QStringLiteral("Mauritius-Rupie-Sonderausgabe"), true, 40, true, false, true},
        {"wrapped words that fit", QStringLiteral("Saint Vincent and the Grenadines"), true, 25, false, false, true},
        {"longest denomination", QStringLiteral("100000000000000000000 Costa Rican Colon"), true, 25, true, true, true},
        {"longest denomination in German", QStringLiteral("100000000000000000000 Ungarischer Pengő"), true, 22, true, true, true},
        {"unwrapped number", QStringLiteral("100000000000000000000"), false, 20, true, true, true},
        {"words too wide at 6 points", QString(30, QLatin1Char('W')) + QLatin1Char(' ') + QString(30, QLatin1Char('W')), false, 25, true,
         false, false},
    };
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReportDataSource data = source(itemsWithText(c.value));
        ReportTemplate t;
        // Band and text are both 12 mm high, so a wrapped value has room for a few lines and its
        // width decides the size.
        ReportBand b = itemBand(12);
        b.objects.first().rect = QRectF(0, 0, c.width, 12);
        b.objects.first().wordWrap = c.wrap;
        b.objects.first().grow = c.wrap;
        t.bands = {b};
        ReportEngine engine;
        engine.setDataSource(&data);
        PreparedDocument document;
        ASSERT_TRUE(engine.prepare(t, &document));
        const ReportItem item = document.page(0).items().first();
        // However small it is set, the item keeps the whole value; what does not fit is a matter
        // of drawing, not of the text stored.
        ASSERT_EQ(item.text, c.value);
        EXPECT_EQ(item.font.pointSize < 10, c.smaller) << item.font.pointSize;
        EXPECT_EQ(item.font.pointSize < PageRenderer::SmallestTypeSize, c.belowSix) << item.font.pointSize;
        // The pieces are what must not be broken: the whole line when it does not wrap, the single
        // words when it does. "Saint Vincent and the Grenadines" at 25 mm therefore keeps its 10
        // points, as only its longest word has to fit.
        const QStringList pieces = c.wrap ? item.text.split(blanks, Qt::SkipEmptyParts) : QStringList{item.text};
        EXPECT_EQ(PageRenderer::widestTextWidth(item.font, pieces) <= c.width, c.whole);
        if (c.smaller && c.whole) {
            // no bigger than needed: a step larger would not stand whole
            ReportFont larger = item.font;
            // Sizes go in steps of TypeSizeStep, so the next step up is the nearest size the
            // engine passed over. A value that stands whole must be too wide there, or it was made
            // smaller than needed.
            larger.pointSize += PageRenderer::TypeSizeStep;
            EXPECT_GT(PageRenderer::widestTextWidth(larger, pieces), c.width);
        }
        if (c.wrap) {
            const QStringList lines = PageRenderer::textLines(item.font, item.text, item.rect.width(), true);
            // The lines joined give the text again, so the blanks at the breaks stay at the end of
            // their lines. That is why the check below can look at a line's last character, where
            // it accepts a hyphen as well as a blank; the last line ends as the text does.
            EXPECT_EQ(lines.join(QString()), item.text);
            for (qsizetype k = 0; k + 1 < lines.size(); ++k)
                EXPECT_TRUE(lines[k].back().isSpace() || lines[k].back() == QLatin1Char('-')) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_LE(PageRenderer::textHeight(item.font, item.text, item.rect.width(), true), item.rect.height() + 1e-6);
        }
    }
}

// The height a value takes wrapped is the height its lines take laid out, whether its lines are
// reckoned from its letters' widths or laid out, at widths where its lines break.
TEST(ReportEngine, AWrappedValueTakesTheHeightOfItsLaidOutLines)
{
    // Texts that make adding up widths hard: two blanks in a row, brackets, hyphens, slashes and
    // commas where a line may or may not break, and Arabic, whose letters change their shape with
    // their neighbours.
    const QString texts[] = {QStringLiteral("Gedenkausgabe zum Jubiläum der Unabhängigkeit 104  (1951 - 2002)"),
                             QStringLiteral("Saint Vincent and the Grenadines"), QStringLiteral("100,000 Armenian Dram"),
                             QStringLiteral("Schrank 12, Fach 101 (oben) & Mappe 3; Seite 4"),
                             QStringLiteral("Mauritius-Rupie / Sonderausgabe"), QStringLiteral("جمهورية مصر العربية 1000")};
    for (const ReportFont &font : {ReportFont{QStringLiteral("Arial"), 8}, ReportFont{QStringLiteral("Arial"), 10, true}})
        for (const QString &text : texts)
            for (double width = 20; width <= 90; width += 2.5) {
                SCOPED_TRACE(text.toStdString() + " in " + std::to_string(width) + " mm");
                // The room of 100 mm is meant to be more than any of these texts needs, so the
                // height compared is that of the full text. A cut would make the comparison
                // meaningless, hence the ASSERT before it.
                const PageRenderer::TextFit fit = PageRenderer::textFitting(font, text, width, true, 100);
                ASSERT_FALSE(fit.cut);
                EXPECT_NEAR(fit.height, PageRenderer::textHeight(font, text, width, true), 0.02);
            }
}

// Amounts print as the grids show them: at least two decimals, up to four where the value has them;
// a template keeps that setting when it is written and read again.
TEST(ReportEngine, AmountsPrintUpToTheirMostDecimals)
{
    MemoryReportDataSource data = source({{1, QStringLiteral("a"), QString(), 0.0025, QVariant()},
                                          {2, QStringLiteral("b"), QString(), 1.5, QVariant()},
                                          {3, QStringLiteral("c"), QString(), 24062532.6025, QVariant()},
                                          {4, QStringLiteral("d"), QString(), 0.123456, QVariant()}});
    ReportObject price = textObject(QStringLiteral("[items.\"PRICE\"]"));
    price.format.kind = ReportFormat::Kind::Number;
    // In the pattern each 0 is a digit that is always printed and each # one that is printed only
    // when needed; the comma asks for grouped thousands. So 1.5 gives "1.50", 0.0025 keeps its
    // four decimals, and 0.123456 is rounded to "0.1235".
    price.format.pattern = QStringLiteral(",0.00##");
    ReportTemplate t;
    t.bands = {band(ReportBand::Kind::MasterData, 6, {price}, QStringLiteral("items"))};
    ReportTemplate again;
    QString error;
    // The report is prepared from the template read back, not from the first one, so a pattern
    // lost in the XML would show in the printed amounts.
    ASSERT_TRUE(again.loadFromData(t.toXml(), &error)) << error.toStdString();

    ReportEngine engine;
    engine.setDataSource(&data);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(again, &document)) << engine.errorString().toStdString();
    EXPECT_EQ(allTexts(document), (QStringList{QStringLiteral("0.0025"), QStringLiteral("1.50"), QStringLiteral("24,062,532.6025"),
                                               QStringLiteral("0.1235")}));
}
