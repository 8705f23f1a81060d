/*
 * Checks how the field list of a catalogue record becomes a row of named columns, and how a whole
 * answer is split into such rows. The tests build fake records, turn them into fields and convert
 * them with a small fixed snapshot that supplies countries, keywords, held numbers and words to
 * omit. Most rules sit in one table, where each case alters a plain record and names the columns
 * it affects; the later tests cover picture bytes, row ids and malformed answers.
 */
#include "FakeCatalogueService.h"

#include "exchange/CatalogueRecord.h"

#include <gtest/gtest.h>

using vxtest::FakeCatalogueRecord;

namespace {

CatalogueSnapshot Snapshot()
{
    CatalogueSnapshot s;
    // Catalogue number 7 leads to the local id 42. A number not in this map, such as 99, is kept
    // in COU_UNIQUE_NUMBER but gives the id -1 and no name.
    s.countries.insert(QStringLiteral("7"), {42, QStringLiteral("Slovenia")});
    // Number 4 is left out on purpose: the keyword case uses {3, 4, 9, 3} and expects the ids
    // "3|4|9", with the repeated 3 dropped, but only the names "Animals, Ships".
    s.keywords.insert(QStringLiteral("3"), QStringLiteral("Animals"));
    s.keywords.insert(QStringLiteral("9"), QStringLiteral("Ships"));
    // Just this number gives IN_COLLECTION 1; the plain record's 123 gives -1.
    s.heldUniqueNumbers = {QStringLiteral("555")};
    // Matched without regard to case and left out of the sort columns only: "the queen's note" is
    // shown as "The queen's note" and sorted as "Queen's note".
    s.omitWords = {QStringLiteral("The"), QStringLiteral("a")};
    return s;
}

// The base of the cases: its country is in the snapshot, its number is not held, and it has no
// years, pictures or mintage, so a case sees only the effect of its own change.
FakeCatalogueRecord Plain()
{
    FakeCatalogueRecord r;
    r.uniqueNumber = QStringLiteral("123");
    r.name = QStringLiteral("10 Tolarjev");
    r.countryNumber = 7;
    return r;
}

QString Text(const CatalogueRow &row, const char *column)
{
    // A null value gets a text of its own, so that a column without a value can't pass for one
    // holding an empty string. Numbers and booleans are compared as text, such as "42" and
    // "false".
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

} // namespace

// Each case changes one record and states the columns it must give ("<null>": no value).
TEST(CatalogueRecordTest, ConvertsEveryFieldAndGuardsBadValues)
{
    const QByteArray small("\xff\xd8small", 7), large("\xff\xd8large", 7);
    // Number columns take a value only if the whole text fits: the unique numbers "12a" and
    // "1234567890" (ten digits) both give null. The catalogue number keeps its text in any case,
    // and its K column takes the digit run: 12 from "P-12a", but null for a run of eleven digits.
    // The mintage 12000000000 has to come through whole although it exceeds 32 bits.
    struct Case {
        const char *what;
        std::function<void(FakeCatalogueRecord &)> change;
        // Only the listed columns are compared; a case says nothing about the others. For
        // denominations the text stays as sent while the sort column holds the number: "1/2" gives
        // 0.5, "1,000" gives 1000 and "1.2.3" gives null. The leading hyphen of "-Dinar" is
        // dropped.
        QList<std::pair<const char *, QString>> expected;
    } cases[] = {
        {"plain record", [](FakeCatalogueRecord &) {},
         {{"UNIQUE_NUMBER", QStringLiteral("123")}, {"NAME", QStringLiteral("10 Tolarjev")}, {"NAME_SORT", QStringLiteral("10 Tolarjev")}, {"COU_UNIQUE_NUMBER", QStringLiteral("7")},
          {"COU_ID", QStringLiteral("42")}, {"COU_NAME", QStringLiteral("Slovenia")}, {"IN_COLLECTION", QStringLiteral("-1")}, {"CHECKED", QStringLiteral("false")},
          {"NAME_YEAR", QStringLiteral("10 Tolarjev  ( - )")}, {"IMAGE_FRONT_EXISTS", QStringLiteral("false")}, {"MINTAGE", QStringLiteral("<null>")}}},
        {"omitted first word",
         [](FakeCatalogueRecord &r) { r.name = QStringLiteral("the queen's note"); },
         {{"NAME", QStringLiteral("The queen's note")}, {"NAME_SORT", QStringLiteral("Queen's note")}}},
        {"accented first letter stays small",
         [](FakeCatalogueRecord &r) { r.name = QStringLiteral("\u00e9cu"); r.series = QStringLiteral("a small series"); },
         {{"NAME", QStringLiteral("\u00e9cu")}, {"SERIES", QStringLiteral("A small series")}, {"SERIES_SORT", QStringLiteral("Small series")}}},
        {"unknown country",
         [](FakeCatalogueRecord &r) { r.countryNumber = 99; },
         {{"COU_UNIQUE_NUMBER", QStringLiteral("99")}, {"COU_ID", QStringLiteral("-1")}, {"COU_NAME", QStringLiteral("<null>")}}},
        {"held record", [](FakeCatalogueRecord &r) { r.uniqueNumber = QStringLiteral("555"); },
         {{"IN_COLLECTION", QStringLiteral("1")}}},
        {"unique number with letters",
         [](FakeCatalogueRecord &r) { r.uniqueNumber = QStringLiteral("12a"); },
         {{"UNIQUE_NUMBER", QStringLiteral("<null>")}, {"IN_COLLECTION", QStringLiteral("-1")}}},
        {"unique number over nine digits",
         [](FakeCatalogueRecord &r) { r.uniqueNumber = QStringLiteral("1234567890"); },
         {{"UNIQUE_NUMBER", QStringLiteral("<null>")}}},
        {"catalogue number", [](FakeCatalogueRecord &r) { r.worldPaperMoneyNumber = QStringLiteral("P-12a"); },
         {{"WORLD_PAPER_MONEY_NUMBER", QStringLiteral("P-12a")}, {"WORLD_PAPER_MONEY_NUMBER_K", QStringLiteral("12")}}},
        {"catalogue number without a short digit run",
         [](FakeCatalogueRecord &r) { r.worldPaperMoneyNumber = QStringLiteral("P-12345678901"); },
         {{"WORLD_PAPER_MONEY_NUMBER", QStringLiteral("P-12345678901")}, {"WORLD_PAPER_MONEY_NUMBER_K", QStringLiteral("<null>")}}},
        {"full dates",
         [](FakeCatalogueRecord &r) {
             // The show column keeps the text as sent, while the date column needs year, month and
             // day: "1995-03-01" fills both, "1999" only the first. NAME_YEAR is built from the
             // years, and its brackets stay even when both are missing, as in "  ( - )".
             r.firstYear = QStringLiteral("1995"); r.firstDate = QStringLiteral("1995-03-01");
             r.lastYear = QStringLiteral("1999"); r.lastDate = QStringLiteral("1999");
         },
         {{"FIRST_ISSUED_YEAR", QStringLiteral("1995")}, {"FIRST_ISSUED_DATE_SHOW", QStringLiteral("1995-03-01")}, {"FIRST_ISSUED_DATE", QStringLiteral("1995-03-01")},
          {"LAST_ISSUED_YEAR", QStringLiteral("1999")}, {"LAST_ISSUED_DATE_SHOW", QStringLiteral("1999")}, {"LAST_ISSUED_DATE", QStringLiteral("<null>")},
          {"NAME_YEAR", QStringLiteral("10 Tolarjev  (1995 - 1999)")}}},
        {"date parts that are not digits",
         [](FakeCatalogueRecord &r) { r.firstDate = QStringLiteral("1995-xx-01"); },
         {{"FIRST_ISSUED_DATE_SHOW", QStringLiteral("1995-xx-01")}, {"FIRST_ISSUED_DATE", QStringLiteral("<null>")}}},
        {"mintage", [](FakeCatalogueRecord &r) { r.mintage = QStringLiteral("12000000000"); },
         {{"MINTAGE", QStringLiteral("12000000000")}}},
        {"mintage that is no whole number", [](FakeCatalogueRecord &r) { r.mintage = QStringLiteral("about 5 million"); },
         {{"MINTAGE", QStringLiteral("<null>")}}},
        {"fraction with currency",
         [](FakeCatalogueRecord &r) { r.denomination = QStringLiteral("1/2"); r.currency = QStringLiteral("-Dinar"); },
         {{"DENOMINATION", QStringLiteral("1/2")}, {"DENOMINATION_SORT", QStringLiteral("0.5")}, {"CURRENCY", QStringLiteral("Dinar")},
          {"DENOMINATION_SHOW", QStringLiteral("1/2 Dinar")}}},
        {"thousands separator", [](FakeCatalogueRecord &r) { r.denomination = QStringLiteral("1,000"); },
         {{"DENOMINATION_SORT", QStringLiteral("1000")}, {"DENOMINATION_SHOW", QStringLiteral("1,000")}}},
        {"denomination that is no number", [](FakeCatalogueRecord &r) { r.denomination = QStringLiteral("1.2.3"); },
         {{"DENOMINATION", QStringLiteral("1.2.3")}, {"DENOMINATION_SORT", QStringLiteral("<null>")}}},
        {"keywords",
         [](FakeCatalogueRecord &r) { r.keywordNumbers = {3, 4, 9, 3}; },
         {{"KEYWORDS_ID", QStringLiteral("3|4|9")}, {"KEYWORDS", QStringLiteral("Animals, Ships")}}},
        {"both picture sizes",
         [&](FakeCatalogueRecord &r) {
             // A side counts as having pictures only if both sizes are there. With the large one
             // missing, as in the next case, the small one is dropped too, and only the URL is
             // kept.
             r.frontSmall = small; r.frontLarge = large; r.frontUrl = QStringLiteral("http://x/f.jpg");
         },
         {{"IMAGE_FRONT_EXISTS", QStringLiteral("true")}, {"IMAGE_FRONT_URL", QStringLiteral("http://x/f.jpg")}, {"IMAGE_BACK_EXISTS", QStringLiteral("false")}}},
        {"large picture missing",
         [&](FakeCatalogueRecord &r) { r.backSmall = small; r.backUrl = QStringLiteral("http://x/b.jpg"); },
         {{"IMAGE_BACK_EXISTS", QStringLiteral("false")}, {"IMAGE_BACK_URL", QStringLiteral("http://x/b.jpg")}, {"IMAGE_BACK_SMALL", QStringLiteral("<null>")}}},
        {"composition and printer",
         [](FakeCatalogueRecord &r) { r.composition = QStringLiteral("Polymer"); r.printer = QStringLiteral("Mint"); },
         {{"COMPOSITION", QStringLiteral("Polymer")}, {"PRINTER", QStringLiteral("Mint")}}},
    };
    const CatalogueSnapshot snapshot = Snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that no change carries over into the next one.
        FakeCatalogueRecord r = Plain();
        c.change(r);
        const CatalogueRow row = ConvertCatalogueRecord(r.fields(), snapshot);
        // The column name is added to the message, since the trace above names only the case.
        for (const auto &[column, value] : c.expected)
            EXPECT_EQ(Text(row, column), value) << column;
    }
}

TEST(CatalogueRecordTest, PicturesKeepTheirBytesAndEveryRowItsOwnId)
{
    FakeCatalogueRecord r = Plain();
    // The length is given because the data holds a zero byte; without it the array would end after
    // two bytes, and the test would no longer show that zero bytes survive.
    r.frontSmall = QByteArray("\xff\xd8\x00 front small", 15);
    r.frontLarge = QByteArray("\xff\xd8\x00 front large", 15);
    // The same fields are converted twice, so a difference between the rows can only come from the
    // conversion itself.
    const CatalogueRow a = ConvertCatalogueRecord(r.fields(), Snapshot());
    const CatalogueRow b = ConvertCatalogueRecord(r.fields(), Snapshot());
    // Converted with just fields and snapshot, the row holds the picture bytes themselves, with no
    // file in between.
    EXPECT_EQ(a.value(QStringLiteral("IMAGE_FRONT_SMALL")).toByteArray(), r.frontSmall);
    EXPECT_EQ(a.value(QStringLiteral("IMAGE_FRONT_LARGE")).toByteArray(), r.frontLarge);
    EXPECT_EQ(a.value(QStringLiteral("ID")).toString().size(), 38);
    // The id is made during conversion and not derived from the record, so it can't serve to
    // recognise a record again; the unique number does that.
    EXPECT_NE(a.value(QStringLiteral("ID")), b.value(QStringLiteral("ID")));
}

// Records with fewer than 27 fields, empty answers and garbage give no row; the others come in order.
TEST(CatalogueRecordTest, AnswersYieldOnlyFullRecords)
{
    FakeCatalogueRecord one = Plain(), two = Plain();
    two.uniqueNumber = QStringLiteral("124");
    // One field fewer than a full record is enough to be refused.
    QStringList shortRecord = one.fields();
    shortRecord.removeLast();
    // Records stand in square brackets with semicolons between them, their fields separated by
    // commas. The short record is put in the middle to show that skipping it does not end the
    // reading. Passing all three texts to one arg() call keeps a percent sign inside a field from
    // being taken for a placeholder.
    const QString answer = QStringLiteral("[[%1];[%2];[%3]]")
                               .arg(one.fields().join(QLatin1Char(',')), shortRecord.join(QLatin1Char(',')),
                                    two.fields().join(QLatin1Char(',')));
    const QVector<CatalogueRow> rows = ConvertCatalogueAnswer(answer, Snapshot());
    // Stops the test on a wrong count, as the lines below index both rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].uniqueNumber(), QStringLiteral("123"));
    EXPECT_EQ(rows[1].uniqueNumber(), QStringLiteral("124"));
    // The last text has the right brackets and separators but too few fields, so it is refused by
    // the field count and not by its form.
    for (const char *bad : {"", "[[]]", "<html><body>Error</body></html>", "abc", "[[a,b,c];[d]]"})
        EXPECT_TRUE(ConvertCatalogueAnswer(QString::fromLatin1(bad), Snapshot()).isEmpty()) << bad;
}
