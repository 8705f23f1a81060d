/*
 * Checks how one downloaded record becomes column changes, added keywords and a log text for an
 * item already held. Each check builds a sparse record with record(), passes it with heldItem()
 * and lookups() to WebUpdateRules, and compares the returned WebUpdateChanges. All input is made
 * in memory, so a case depends on nothing but its own fields. The first test varies the record;
 * the second varies the field flags and the switch that fills only empty fields.
 */
#include "TestPictures.h"

#include "exchange/WebUpdateRules.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Text passes through UTF-8 before Base64, while the overload for bytes encodes them as they are,
// so picture data reaches the rules unchanged.
QString b64(const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); }
QString b64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

// A record of 27 fields with the given values (index -> text), the others blank.
QStringList record(const QList<std::pair<int, QString>> &values)
{
    QStringList fields(27);
    // Field 0 is filled in every record, even for a case that names no such field. The loop runs
    // afterwards, so a case could still replace it.
    fields[0] = b64(QStringLiteral("123"));
    for (const auto &[i, v] : values)
        fields[i] = b64(v);
    return fields;
}

// The keys are the numbers as a record spells them, the first half of each value the ID to store.
// They differ on purpose: "12" in field 14 must come out as 120 in addedKeywords, so returning the
// key by mistake fails the test.
WebUpdateLookups lookups()
{
    WebUpdateLookups l;
    l.countries.insert(QStringLiteral("7"), {70, QStringLiteral("Ruritania")});
    l.keywords.insert(QStringLiteral("12"), {120, QStringLiteral("Animals")});
    // This word is what lets "the 5 Dollars" get the NAME_SORT value "5 Dollars".
    l.omitWords = {QStringLiteral("The")};
    return l;
}

// Columns left out here, such as SIZE, DENOMINATION and WORLD_PAPER_MONEY_NUMBER, count as empty,
// which is why the log shows '' as their old value. The front picture flag is 0 and the back one
// 1, so a front picture can be added while a back flag of 1 changes nothing.
WebUpdateItem heldItem()
{
    WebUpdateItem item;
    item.values = {{QStringLiteral("NAME"), QStringLiteral("5 Dollars")},
                   {QStringLiteral("COU_ID"), 70},
                   {QStringLiteral("COU_NAME"), QStringLiteral("Ruritania")},
                   {QStringLiteral("ISSUED_YEAR"), 1990},
                   {QStringLiteral("CURRENCY"), QStringLiteral("Dollar")},
                   {QStringLiteral("COLNECT_IMAGE_FRONT_EXISTS"), 0},
                   {QStringLiteral("COLNECT_IMAGE_BACK_EXISTS"), 1}};
    return item;
}

TEST(WebUpdateRules, EachFieldChangesOnlyWhatDiffersAndCanBeStored)
{
    const QByteArray jpeg = vxtest::pictureBytes(vxtest::quadrantPicture(8, 8), "JPG");
    struct Case {
        const char *name;
        QList<std::pair<int, QString>> fields;
        QHash<QString, QVariant> columns; // expected changed columns (a null value: changed, value not checked)
        QVector<int> keywords;
        // An empty string is contained in any log, so a case with "" here makes no statement about
        // the log.
        const char *logPart;
    };
    // Where text and number part ways, the text column is still written: 'P-123a' gives the key
    // 123, but the ten digits of 'P-1234567890' give a null key. A leading minus is dropped before
    // comparing, so "- Dollar" equals the held "Dollar" and changes nothing, while "- Euro" is
    // stored as "Euro".
    const Case cases[] = {
        {"a name differing only in case", {{1, QStringLiteral("5 DOLLARS")}}, {}, {}, ""},
        {"a new name", {{1, QStringLiteral("the 5 Dollars")}},
         {{QStringLiteral("NAME"), QStringLiteral("The 5 Dollars")}, {QStringLiteral("NAME_SORT"), QStringLiteral("5 Dollars")}}, {},
         "  NAME: '5 Dollars' --> 'the 5 Dollars'\r\n"},
        {"a currency with a leading minus", {{11, QStringLiteral("-Dollar")}}, {}, {}, ""},
        {"a currency with a leading minus and blank", {{11, QStringLiteral("- Dollar")}}, {}, {}, ""},
        {"a new currency with a leading minus and blank", {{11, QStringLiteral("- Euro")}},
         {{QStringLiteral("CURRENCY"), QStringLiteral("Euro")}}, {}, "  CURRENCY: 'Dollar' --> 'Euro'\r\n"},
        {"a denomination its sort key cannot hold", {{12, QStringLiteral("1000000000000000000000000000000000000000")}},
         {{QStringLiteral("DENOMINATION"), QStringLiteral("1000000000000000000000000000000000000000")},
          {QStringLiteral("DENOMINATION_SORT"), QVariant()}},
         {}, ""},
        {"a catalogue number", {{5, QStringLiteral("P-123a")}},
         {{QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("P-123a")}, {QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K"), 123}}, {},
         "WORLD PAPER MONEY NO.: '' --> 'P-123a'"},
        {"a ten-digit run", {{5, QStringLiteral("P-1234567890")}},
         {{QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("P-1234567890")}, {QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K"), QVariant()}},
         {}, ""},
        {"an unknown country number", {{2, QStringLiteral("99")}}, {}, {}, ""},
        {"keywords 12|99 with only 12 known", {{14, QStringLiteral("12|99")}}, {}, {120}, "  KEYWORD ADDED: 'Animals'\r\n"},
        {"a front picture", {{15, QStringLiteral("1")}, {17, QString()}, {18, QString()}}, {}, {}, ""},
        {"a back flag already 1", {{19, QStringLiteral("1")}}, {}, {}, ""},
        {"an impossible date", {{7, QStringLiteral("1995-13-40")}}, {}, {}, ""},
        {"a year that is no whole number", {{6, QStringLiteral("1990a")}, {10, QStringLiteral("12.5")}}, {}, {}, ""},
        {"a denomination without a number", {{12, QStringLiteral("1.2.3")}}, {{QStringLiteral("DENOMINATION"), QStringLiteral("1.2.3")}}, {}, ""},
        {"a date and a year", {{7, QStringLiteral("1995-01-31")}, {6, QStringLiteral("1995")}},
         {{QStringLiteral("FIRST_ISSUED_DATE"), QDate(1995, 1, 31)}, {QStringLiteral("FIRST_ISSUED_YEAR"), 1995}, {QStringLiteral("ISSUED_YEAR"), 1995}},
         {}, "FIRST YEAR OF ISSUE: '' --> '1995'"},
    };
    for (const Case &c : cases) {
        QStringList fields = record(c.fields);
        const WebUpdateChanges out = WebUpdateRules(heldItem(), fields, WebUpdateFlags(), false, lookups());
        QHash<QString, QVariant> columns = out.columns;
        // The count has to be checked too: value() returns a null QVariant for a column that is
        // absent, which would satisfy an expected null in the loop below.
        EXPECT_EQ(columns.keys().size(), c.columns.size()) << c.name << ' ' << columns.keys().join(u',').toStdString();
        for (auto it = c.columns.begin(); it != c.columns.end(); ++it)
            EXPECT_EQ(columns.value(it.key()), it.value()) << c.name << ' ' << it.key().toStdString();
        EXPECT_EQ(out.addedKeywords, c.keywords) << c.name;
        EXPECT_TRUE(out.log.contains(QLatin1String(c.logPart))) << c.name << ": " << out.log.toStdString();
    }

    // picture bytes are stored only when they are a picture
    QStringList front = record({{15, QStringLiteral("1")}});
    // The picture fields are set after record(), which takes only text. With both left blank, as
    // in the "a front picture" case above, the flag in field 15 changes nothing.
    front[17] = b64(jpeg);
    front[18] = b64(jpeg);
    WebUpdateChanges out = WebUpdateRules(heldItem(), front, WebUpdateFlags(), false, lookups());
    EXPECT_EQ(out.columns.value(QStringLiteral("COLNECT_IMAGE_FRONT_EXISTS")), QVariant(1));
    EXPECT_EQ(out.columns.value(QStringLiteral("IMAGE_FRONT_LARGE")).toByteArray(), jpeg);
    EXPECT_TRUE(out.log.contains(QStringLiteral("  IMAGE FRONT ADDED\r\n")));
    // Field 17 still holds a valid JPEG, yet one bad picture is enough to leave out the flag and
    // both images.
    front[18] = b64(QByteArray("<html>error</html>"));
    out = WebUpdateRules(heldItem(), front, WebUpdateFlags(), false, lookups());
    EXPECT_TRUE(out.columns.isEmpty());
}

TEST(WebUpdateRules, FlagsAndOnlyEmptyFieldsLeaveTheirColumns)
{
    // The held item has a name but no size, so with the switch on, field 1 must be ignored and
    // field 13 taken.
    const QStringList fields = record({{1, QStringLiteral("New name")}, {4, QStringLiteral("BN-1")}, {13, QStringLiteral("70 x 140")},
                                       {14, QStringLiteral("12")}});
    // only empty fields: the name stays, the empty size, the catalogue codes and the keywords change
    WebUpdateChanges out = WebUpdateRules(heldItem(), fields, WebUpdateFlags(), true, lookups());
    EXPECT_FALSE(out.columns.contains(QStringLiteral("NAME")));
    EXPECT_EQ(out.columns.value(QStringLiteral("COLNECT_CATALOG_NUMBER")), QVariant(QStringLiteral("BN-1")));
    EXPECT_EQ(out.columns.value(QStringLiteral("SIZE")), QVariant(QStringLiteral("70 x 140")));
    EXPECT_EQ(out.addedKeywords, QVector<int>{120});
    // flags off: neither name nor size nor keywords; the catalogue codes always
    WebUpdateFlags flags;
    // A fresh WebUpdateFlags lets these fields through, so each one to be left alone is switched
    // off by name.
    flags.set(WebUpdateField::Name, false);
    flags.set(WebUpdateField::Size, false);
    flags.set(WebUpdateField::Keywords, false);
    out = WebUpdateRules(heldItem(), fields, flags, false, lookups());
    // Comparing the whole key list also proves that no further column slipped in, such as a
    // NAME_SORT without its NAME.
    EXPECT_EQ(out.columns.keys(), QStringList{QStringLiteral("COLNECT_CATALOG_NUMBER")});
    EXPECT_TRUE(out.addedKeywords.isEmpty());
}

} // namespace
