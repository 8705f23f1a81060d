/*
 * Checks the text code of the catalogue file, the reading of its lines and the loading of a whole
 * file into the database. Data takes the same path in the tests: a line is encoded to symbols,
 * decoded again, recognised as a section name or turned into an INSERT for the current section,
 * and executed. The first tests need only strings. The DatabaseInfoLoad tests write a coded file,
 * load it into an emptied copy of the template database and count the rows that were committed.
 */
#include "TestSupport.h"

#include "data/VarnexDataBaseManagment.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ResourceTextCode, EncodesWithoutPaddingAndDecodesBack)
{
    struct Case {
        QString text;
        QString symbols;
    };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("M"), QStringLiteral("TQ")},      // 1 character: 2 symbols, 4 zero bits
        {QStringLiteral("Ma"), QStringLiteral("TWE")},    // 2 characters: 3 symbols, 2 zero bits
        {QStringLiteral("Man"), QStringLiteral("TWFu")},  // 3 characters: 4 symbols
        {QStringLiteral("COUNTRY"), QStringLiteral("Q09VTlRSWQ")},
        {QStringLiteral("1|\\u010c"), QStringLiteral("MXxcdTAxMGM")},
        {QString(QChar(0xFF)) + QChar(0x00), QStringLiteral("/wA")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeResourceText(c.text), c.symbols) << qPrintable(c.text);
        EXPECT_EQ(DecodeResourceText(c.symbols), c.text) << qPrintable(c.symbols);
    }
}

TEST(ResourceTextCode, EveryLatin1CharacterRoundTrips)
{
    QString all;
    // 256 characters are 2048 bits, so 341 full symbols and a 342nd with two bits of data; the
    // decoder must not make a 257th character of the four filler bits.
    for (int code = 0; code < 256; ++code)
        all += QChar(char16_t(code));
    const QString symbols = EncodeResourceText(all);
    for (const QChar c : symbols)
        EXPECT_TRUE(QByteArray(ResourceTextAlphabet).contains(char(c.unicode()))) << int(c.unicode());
    EXPECT_EQ(DecodeResourceText(symbols), all);
}

TEST(ResourceTextCode, EncoderRefusesCharactersBeyondLatin1)
{
    EXPECT_THROW(EncodeResourceText(QStringLiteral("Hrva\u0161ka")), std::invalid_argument);
    EXPECT_THROW(EncodeResourceText(QStringLiteral("\u5fb7\u570b")), std::invalid_argument);
}

TEST(ResourceTextCode, DecoderStopsAtTheFirstForeignCharacterAndDropsLeftoverBits)
{
    struct Case {
        const char *symbols;
        const char *text;
    };
    // The decoder ends quietly and does not skip: "TWFu*TWFu" is "Man", not "ManMan". A line that
    // starts with a foreign character therefore gives the same empty text as a blank line, and a
    // caller cannot tell them apart by the result.
    const Case cases[] = {
        {"TWFu*TWFu", "Man"}, // a foreign character in the middle ends the text
        {"TWFu\r\n", "Man"},  // so does the end of a line
        {"TQ==", "M"},        // padding is foreign too
        {"TWF", "Ma"},        // 18 bits: two characters, two bits dropped
        {"T", ""},            // 6 bits make no character
        {"=TWFu", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeResourceText(QString::fromLatin1(c.symbols)), QString::fromLatin1(c.text)) << c.symbols;
}

TEST(DatabaseInfoLines, SectionLinesAreRecognisedTrimmedAndCaseSensitive)
{
    // The numbers are the section arguments that DatabaseInfoInsertSql takes. The whole trimmed
    // line has to match, so "COUNTRY|1" remains a data line.
    const QPair<const char *, int> cases[] = {
        {"COUNTRY", 1},           {"KEYWORDS", 2},   {"COUNTRY_LANGUAGE", 3}, {"  KEYWORDS_LANGUAGE \t", 4},
        {"country", -1},          {"COUNTRY|1", -1}, {"", -1},                {"COUNTRIES", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DatabaseInfoSection(QString::fromLatin1(c.first)), c.second) << c.first;
}

TEST(DatabaseInfoLines, InsertStatementsQuoteTheUnescapedNames)
{
    // Sections 1 and 2 hold number|name, and the name fills both NAME and NAME_EN. Blanks around
    // both parts go, and the apostrophe is doubled because the name is placed in the SQL text as a
    // literal.
    EXPECT_EQ(DatabaseInfoInsertSql(QStringLiteral(" 44 |C\u00f4te d'Ivoire "), 1),
              QStringLiteral("INSERT INTO  BAN_COUNTRY  (SYS, UNIQUE_NUMBER, NAME, NAME_EN) "
                             "VALUES (1,44,'C\u00f4te d''Ivoire','C\u00f4te d''Ivoire');"));
    EXPECT_EQ(DatabaseInfoInsertSql(QStringLiteral("2|Birds"), 2),
              QStringLiteral("INSERT INTO  BAN_KEYWORDS  (SYS, UNIQUE_NUMBER, NAME, NAME_EN) VALUES (1,2,'Birds','Birds');"));
    EXPECT_EQ(DatabaseInfoInsertSql(QStringLiteral("sl|98|Hrva\\u0161ka"), 3),
              QStringLiteral("INSERT INTO  BAN_COUNTRY_LANGUAGE  (UNIQUE_NUMBER, NAME, LANGUAGE) VALUES (98,'Hrva\u0161ka','sl');"));
    EXPECT_EQ(DatabaseInfoInsertSql(QStringLiteral("zt|57|\\u5fb7\\u570b"), 4),
              QStringLiteral("INSERT INTO  BAN_KEYWORDS_LANGUAGE  (UNIQUE_NUMBER, NAME, LANGUAGE) VALUES (57,'\u5fb7\u570b','zt');"));
}

TEST(DatabaseInfoLines, MalformedLinesRaiseInsteadOfMakingBadSql)
{
    // The number stands in the statement without quotes, so it has to be checked as a number;
    // doubling apostrophes would not protect that place.
    const QPair<const char *, int> cases[] = {
        {"7", 1},                      // no name
        {"de|3", 3},                   // no name
        {"Germany", 2},                // no number
        {"1); DELETE FROM BAN_COUNTRY; --|x", 1}, // a number that is not one never reaches the SQL
        {"de|x|Name", 4},
        {"1|Name", 5},                 // no such section
    };
    for (const auto &c : cases)
        EXPECT_THROW(DatabaseInfoInsertSql(QString::fromLatin1(c.first), c.second), std::invalid_argument) << c.first;
}

// A copy of the template database with the catalogue tables emptied.
class DatabaseInfoLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.setDatabase(vxtest::copyTemplateDatabase());
        vx::FbTransaction tr(db);
        // The tests compare exact row counts, so rows that the template brings along have to go
        // first.
        for (const char *table : {"BAN_COUNTRY_LANGUAGE", "BAN_KEYWORDS_LANGUAGE", "BAN_COUNTRY", "BAN_KEYWORDS"})
            vx::FbStatement::exec(tr, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        tr.commit();
    }

    int count(const QString &table)
    {
        // A new transaction for each count sees what the loader has committed, not a state from
        // before the load.
        vx::FbTransaction tr(db, vx::FbTransaction::Mode::ReadOnly);
        return vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    QString writeFile(const QStringList &lines)
    {
        const QString path = vxtest::tempPath(QStringLiteral("DatabaseInfo.dat"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Each line is coded by itself and the line end stays uncoded, so an empty line is a bare
        // CR LF. Lines must carry names beyond Latin-1 as escapes, or the encoder throws. The file
        // is closed when the function returns, before a test loads it.
        for (const QString &line : lines)
            file.write(EncodeResourceText(line).toLatin1() + "\r\n");
        return path;
    }

    vx::FbConnection db;
};

TEST_F(DatabaseInfoLoad, InsertsEverySectionAndIgnoresLinesBeforeTheFirst)
{
    const QString path = writeFile({
        QStringLiteral("3|Ignored"),
        QStringLiteral("COUNTRY"),
        QStringLiteral("98|Croatia"),
        QStringLiteral(""),
        QStringLiteral("512|Yugoslavia"),
        QStringLiteral("KEYWORDS"),
        QStringLiteral("2|Birds"),
        QStringLiteral("COUNTRY_LANGUAGE"),
        QStringLiteral("sl|98|Hrva\\u0161ka"),
        QStringLiteral("de|98|Kroatien"),
        QStringLiteral("KEYWORDS_LANGUAGE"),
        QStringLiteral("de|2|V\u00f6gel"),
    });
    // Two countries, one keyword, two country names and one keyword name make 6; section lines,
    // the blank line and the line before the first section are not counted.
    EXPECT_EQ(LoadDatabaseInfo(db, path), 6);
    vx::FbTransaction tr(db, vx::FbTransaction::Mode::ReadOnly);
    vx::FbStatement st(tr, QStringLiteral("SELECT UNIQUE_NUMBER, NAME, NAME_EN, SYS FROM BAN_COUNTRY ORDER BY UNIQUE_NUMBER"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toInt(), 98);
    EXPECT_EQ(st.value(1).toString(), QStringLiteral("Croatia"));
    EXPECT_EQ(st.value(2).toString(), QStringLiteral("Croatia"));
    EXPECT_EQ(st.value(3).toInt(), 1);
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toInt(), 512);
    // A third row would be the line "3|Ignored" taken for a country, or the blank line taken for
    // data.
    EXPECT_FALSE(st.fetch());
    EXPECT_EQ(vx::FbStatement::scalar(tr, QStringLiteral("SELECT NAME FROM BAN_COUNTRY_LANGUAGE WHERE LANGUAGE = 'sl' AND UNIQUE_NUMBER = 98")).toString(),
              QStringLiteral("Hrva\u0161ka"));
    EXPECT_EQ(vx::FbStatement::scalar(tr, QStringLiteral("SELECT NAME FROM BAN_KEYWORDS_LANGUAGE WHERE LANGUAGE = 'de' AND UNIQUE_NUMBER = 2")).toString(),
              QStringLiteral("V\u00f6gel"));
    EXPECT_EQ(vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_KEYWORDS WHERE SYS = 1")).toInt(), 1);
}

TEST_F(DatabaseInfoLoad, LanguagesOnlySkipsTheCountriesAndKeywords)
{
    const QString path = writeFile({QStringLiteral("COUNTRY"), QStringLiteral("98|Croatia"), QStringLiteral("KEYWORDS"),
                                    QStringLiteral("2|Birds"), QStringLiteral("COUNTRY_LANGUAGE"), QStringLiteral("de|98|Kroatien"),
                                    QStringLiteral("KEYWORDS_LANGUAGE"), QStringLiteral("de|2|V\u00f6gel")});
    // Skipped sections still have to be followed line by line, or the two language rows would not
    // reach their own tables. They go in although no country 98 and no keyword 2 exist, so a
    // language row does not need its main row.
    EXPECT_EQ(LoadDatabaseInfo(db, path, TDatabaseInfoParts::LanguagesOnly), 2);
    EXPECT_EQ(count(QStringLiteral("BAN_COUNTRY")), 0);
    EXPECT_EQ(count(QStringLiteral("BAN_KEYWORDS")), 0);
    EXPECT_EQ(count(QStringLiteral("BAN_COUNTRY_LANGUAGE")), 1);
    EXPECT_EQ(count(QStringLiteral("BAN_KEYWORDS_LANGUAGE")), 1);
}

TEST_F(DatabaseInfoLoad, AMalformedLineAMissingFileOrAnotherProgramsFileLeavesTheDatabaseAsItWas)
{
    // The bad line comes last, after a country and a keyword that are valid. Both must be gone
    // afterwards, so the whole load has to succeed or fail as one.
    const QString path = writeFile({QStringLiteral("COUNTRY"), QStringLiteral("98|Croatia"), QStringLiteral("KEYWORDS"),
                                    QStringLiteral("2|Birds"), QStringLiteral("COUNTRY_LANGUAGE"), QStringLiteral("de|Kroatien")});
    EXPECT_THROW(LoadDatabaseInfo(db, path), std::invalid_argument);
    // std::invalid_argument is not a std::runtime_error, so the two expectations keep a bad line
    // apart from a file that cannot be used at all.
    EXPECT_THROW(LoadDatabaseInfo(db, vxtest::tempPath(QStringLiteral("missing.dat"))), std::runtime_error);
    const QString other = vxtest::tempPath(QStringLiteral("other.dat"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // None of these lines decodes to a section name. Such a file must raise, because a result of 0
    // rows would look like a successful load.
    file.write("[DatabaseMain]\nDatabaseName=/tmp/x.fdb\n\x89PNG\r\n\x1a\n");
    file.close();
    EXPECT_THROW(LoadDatabaseInfo(db, other), std::runtime_error);
    EXPECT_EQ(count(QStringLiteral("BAN_COUNTRY")), 0);
    EXPECT_EQ(count(QStringLiteral("BAN_KEYWORDS")), 0);
}

} // namespace
