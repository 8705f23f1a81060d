// The data files that ship in Resource/ beside the program, as the build wrote them.
#include "CatalogueTable.h"
#include "TestSupport.h"

#include "data/VarnexDataBaseManagment.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbScript.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Gives the lines without their line ends and outer spaces. Latin-1 maps each byte to one
// character, so coded bytes come through unchanged. A file that can't be opened gives an empty
// list, so callers need a check that fails on no lines.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    while (!file.atEnd())
        lines << QString::fromLatin1(file.readLine()).trimmed();
    return lines;
}

// The parsed rows along with the section numbers in the order in which their headings appear,
// repeats included.
struct DatabaseInfoRows {
    QVector<TDatabaseInfoRow> rows;
    QVector<int> sectionOrder;
};

DatabaseInfoRows readDatabaseInfo()
{
    DatabaseInfoRows out;
    // No section yet: lines before the first heading are passed over.
    int section = -1;
    for (const QString &symbols : fileLines(DatabaseInfoFileName())) {
        const QString line = DecodeResourceText(symbols);
        // Coding the decoded text again must give the same symbols, which shows that a line was
        // neither cut nor damaged. EXPECT is needed here because ASSERT can't be used in a
        // function that returns a value.
        EXPECT_EQ(EncodeResourceText(line), symbols) << "not a whole coded line: " << qPrintable(symbols);
        // A heading switches the section for the lines after it and gives no row itself.
        if (DatabaseInfoSection(line) > 0) {
            section = DatabaseInfoSection(line);
            out.sectionOrder << section;
        } else if (section > 0) {
            out.rows << ParseDatabaseInfoLine(line, section);
        }
    }
    return out;
}

TEST(ShippedDatabaseInfo, HoldsTheCatalogueTableWithNamesInTheProgramsLanguages)
{
    const DatabaseInfoRows info = readDatabaseInfo();
    // Each section has one heading, in this order; a repeated heading would add an entry and fail.
    EXPECT_EQ(info.sectionOrder, (QVector<int>{1, 2, 3, 4}));

    // Keyed by catalogue number, so a number that appears twice is held once and can't make up for
    // a missing one in the size checks below.
    QMap<int, QString> countries, keywords;
    QMap<QString, QSet<int>> countryLanguages;
    for (const TDatabaseInfoRow &row : info.rows) {
        EXPECT_FALSE(row.Name.isEmpty());
        // Country and keyword rows fill the maps; the rows of both language sections fall through
        // to the check of their language code.
        if (row.Section == disCountry)
            countries.insert(row.Number, row.Name);
        else if (row.Section == disKeywords)
            keywords.insert(row.Number, row.Name);
        else
            EXPECT_TRUE(QStringList({QStringLiteral("sl"), QStringLiteral("es"), QStringLiteral("pt"), QStringLiteral("fr"), QStringLiteral("hr"), QStringLiteral("sr"), QStringLiteral("it"), QStringLiteral("pl"), QStringLiteral("de"), QStringLiteral("ar"), QStringLiteral("zt")}).contains(row.Language))
                << qPrintable(row.Language);
        if (row.Section == disCountryLanguage)
            countryLanguages[row.Language].insert(row.Number);
    }
    // the very numbers and names that the fake catalogue service serves
    ASSERT_EQ(countries.size(), vxtest::catalogueCountries().size());
    // With equal sizes and each catalogue entry found under its number, the two tables match in
    // full. A missing number gives an empty name and fails the compare.
    for (const vxtest::CatalogueEntry &c : vxtest::catalogueCountries())
        EXPECT_EQ(countries.value(c.number), c.englishName) << c.number;
    ASSERT_EQ(keywords.size(), vxtest::catalogueKeywords().size());
    for (const vxtest::CatalogueEntry &k : vxtest::catalogueKeywords())
        EXPECT_EQ(keywords.value(k.number), k.englishName) << k.number;
    // current and former countries; translations for most countries in every language
    EXPECT_TRUE(vxtest::catalogueCountryByCode(QStringLiteral("DE")));
    // CSHH is the ISO code of the former Czechoslovakia, and so stands for countries that no
    // longer exist.
    EXPECT_TRUE(vxtest::catalogueCountryByCode(QStringLiteral("CSHH")));
    // Strictly more than half, by whole numbers: of 201 countries a language needs at least 101.
    for (auto it = countryLanguages.cbegin(); it != countryLanguages.cend(); ++it)
        EXPECT_GT(it.value().size(), countries.size() / 2) << qPrintable(it.key());
    // The list of codes above has eleven entries, so with no other code allowed each of them must
    // have country names.
    EXPECT_EQ(countryLanguages.size(), 11);
}

TEST(ShippedDatabaseInfo, EveryDataLineGivesAnInsertTheEngineTakes)
{
    vx::FbConnection db(vxtest::copyTemplateDatabase());
    QStringList statements;
    int section = -1;
    for (const QString &symbols : fileLines(DatabaseInfoFileName())) {
        const QString line = DecodeResourceText(symbols);
        if (DatabaseInfoSection(line) > 0)
            section = DatabaseInfoSection(line);
        else if (section > 0)
            statements << vx::FbScript::split(DatabaseInfoInsertSql(line, section));
    }
    // Keeps the test from passing on an unreadable or nearly empty file, for which the loop below
    // would have little or nothing to run.
    ASSERT_GT(statements.size(), 1000);
    vx::FbTransaction tr(db);
    // Each statement must add exactly one row. ASSERT stops at the first that doesn't and prints
    // its SQL, and the transaction is never committed.
    for (const QString &sql : statements)
        ASSERT_EQ(vx::FbStatement::exec(tr, sql), 1) << qPrintable(sql);
}

TEST(ShippedDatabaseInfo, LoadsIntoANewCollectionWithNamesBeyondLatin1)
{
    vx::FbConnection db(vxtest::copyTemplateDatabase());
    {
        // The four tables are emptied first, so the totals at the end count only what the load
        // brought in.
        vx::FbTransaction tr(db);
        for (const char *table : {"BAN_COUNTRY_LANGUAGE", "BAN_KEYWORDS_LANGUAGE", "BAN_COUNTRY", "BAN_KEYWORDS"})
            vx::FbStatement::exec(tr, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // The load is given the connection and not this transaction, so the deletes must be
        // committed before it starts.
        tr.commit();
    }
    // The time is only recorded with the test's result; no limit is checked.
    QElapsedTimer timer;
    timer.start();
    const int rows = LoadDatabaseInfo(db, DatabaseInfoFileName());
    ::testing::Test::RecordProperty("load_ms", int(timer.elapsed()));
    // The count returned must equal the rows parsed from the same file, so no line was passed
    // over.
    EXPECT_EQ(rows, readDatabaseInfo().rows.size());

    vx::FbTransaction tr(db, vx::FbTransaction::Mode::ReadOnly);
    auto text = [&](const QString &sql, const QVariantList &params) { return vx::FbStatement::scalar(tr, sql, params).toString(); };
    // Finds the translation through the shared catalogue number, beginning with the English name.
    const QString countryName = QStringLiteral("SELECT L.NAME FROM BAN_COUNTRY_LANGUAGE L JOIN BAN_COUNTRY C ON C.UNIQUE_NUMBER = L.UNIQUE_NUMBER "
                                               "WHERE L.LANGUAGE = ? AND C.NAME_EN = ?");
    EXPECT_EQ(text(countryName, {QStringLiteral("de"), QStringLiteral("Germany")}), QStringLiteral("Deutschland"));
    EXPECT_EQ(text(countryName, {QStringLiteral("sl"), QStringLiteral("Croatia")}), QStringLiteral("Hrva\u0161ka"));
    // Chinese characters don't exist in Latin-1, so they arrive intact only if decoding and
    // storing both keep full Unicode.
    EXPECT_EQ(text(countryName, {QStringLiteral("zt"), QStringLiteral("Germany")}), QStringLiteral("\u5fb7\u570b"));
    EXPECT_EQ(text(countryName, {QStringLiteral("de"), QStringLiteral("Czechoslovakia")}), QStringLiteral("Tschechoslowakei"));
    // Covers an accent and an apostrophe together, the latter in a value that passes through
    // generated SQL.
    EXPECT_EQ(text(QStringLiteral("SELECT NAME_EN FROM BAN_COUNTRY WHERE NAME = ? AND SYS = 1"), {QStringLiteral("C\u00f4te d'Ivoire")}),
              QStringLiteral("C\u00f4te d'Ivoire"));
    EXPECT_EQ(text(QStringLiteral("SELECT L.NAME FROM BAN_KEYWORDS_LANGUAGE L JOIN BAN_KEYWORDS K ON K.UNIQUE_NUMBER = L.UNIQUE_NUMBER "
                                  "WHERE L.LANGUAGE = ? AND K.NAME_EN = ?"),
                   {QStringLiteral("ar"), QStringLiteral("Birds")}),
              QStringLiteral("\u0637\u064a\u0648\u0631"));
    EXPECT_EQ(vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY")).toInt(), vxtest::catalogueCountries().size());
    // Right after the load each keyword still has its English name as its display name.
    EXPECT_EQ(vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_KEYWORDS WHERE SYS = 1 AND NAME = NAME_EN")).toInt(),
              vxtest::catalogueKeywords().size());
}

TEST(ShippedSampleData, NotesOfSeveralCountriesStatusesAndKeywordsWithPictures)
{
    // the layout the program's writer gives: CR LF lines, coded texts ending in ";", Base64 lines of
    // at most 76 characters
    {
        QFile file(SampleDataFileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Equal counts mean that no line feed stands without a carriage return before it.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        for (const QByteArray &line : bytes.split('\n'))
            EXPECT_LE(line.size(), 78); // 76 and ";" and the CR
    }
    QStringList records;
    QString current;
    // A record runs over several lines, which are joined until the "-----" line closes it. Base64
    // pictures broken at 76 characters become whole again this way.
    for (const QString &line : fileLines(SampleDataFileName())) {
        if (line == QLatin1String("-----")) {
            records << current;
            current.clear();
        } else {
            current += line;
        }
    }
    // Text left over here would mean that the last record has no closing line.
    EXPECT_TRUE(current.isEmpty());
    ASSERT_GE(records.size(), 6);
    ASSERT_LE(records.size(), 10);

    QSet<QString> names, countries, statuses, keywords;
    for (const QString &record : records) {
        // Sixteen coded texts come first, then four pictures. The count is asserted because the
        // code below reads the fields by position.
        const QStringList fields = record.split(QLatin1Char(';'));
        ASSERT_EQ(fields.size(), 20);
        QStringList text;
        for (int i = 0; i < 16; ++i)
            text << DecodeResourceText(fields[i]);
        names << text[0];
        countries << text[1];
        // The country is stored as its catalogue number and must be one the catalogue knows.
        EXPECT_TRUE(vxtest::catalogueCountry(text[1].toInt())) << qPrintable(text[1]);
        for (const QString &k : text[14].split(QLatin1Char(','))) {
            EXPECT_TRUE(vxtest::catalogueKeyword(k.toInt())) << qPrintable(k);
            keywords << k;
        }
        for (const QString &s : text[15].split(QLatin1Char(','))) {
            // These are the IDs of the start statuses that can be given to a note; 1 and 6 are
            // left out because they are group rows in a new database.
            EXPECT_TRUE(QStringList({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("7")}).contains(s)) << qPrintable(s);
            statuses << s;
        }
        EXPECT_TRUE(QDate::fromString(text[10], Qt::ISODate).isValid()) << qPrintable(text[10]);
        // The year is also kept in a field of its own and must agree with the date: "1998-05-01"
        // goes with "1998".
        EXPECT_EQ(text[9], text[10].left(4));
        for (int i = 16; i < 20; ++i) {
            const QByteArray jpeg = QByteArray::fromBase64(fields[i].toLatin1());
            // JPEG data begins with these three bytes; the check after it decodes the whole
            // picture.
            EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
            const QImage image = QImage::fromData(jpeg, "JPEG");
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), 2 * image.height());
            // Fields 16 and 18 are the small pictures and must be wider than 100 pixels; 17 and 19
            // are the large ones and must be wider than 400.
            EXPECT_GT(image.width(), (i % 2) ? 400 : 100); // small then large picture of each side
        }
    }
    EXPECT_TRUE(names.contains(QStringLiteral("The Queen's Jubilee")));
    EXPECT_TRUE(names.contains(QStringLiteral("Bank of The Islands")));
    // Eight different countries among at most ten records, so nearly every note comes from a
    // different one.
    EXPECT_EQ(countries.size(), 8);
    EXPECT_GE(statuses.size(), 4);
    EXPECT_GE(keywords.size(), 10);
}

} // namespace
