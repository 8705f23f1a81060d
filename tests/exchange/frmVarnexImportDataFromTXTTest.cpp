/*
 * Drives the wizard that imports items from delimited text files, along with the reader and the
 * batch writer it uses. A test writes a small file, wizardOn puts it into a wizard, and the first
 * click on Next leads to the mapping page, the second runs the import and ends on the result page.
 * Each finished batch is noted in batches, negative when it was rolled back, and the database is
 * then read to see what was stored. Slots on batchWritten act while an import is under way. Some
 * tests run again in a child process, so that it can be killed or given a full disk.
 */
#include "ChildRun.h"
#include "ProgramContextTest.h"
#include "ProgramProcess.h"
#include "SkipReasons.h"
#include "TestPictures.h"

#include "exchange/DelimitedTextReader.h"
#include "exchange/ImportBatch.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexImportDataFromTXT.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/DateText.h"
#include "platform/ui/DateTextEdit.h"
#include "platform/ui/ResultList.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <csignal>

using vx::Dialogs;

namespace {

// The write is checked with EXPECT because an ASSERT of GoogleTest returns without a value and
// cannot stand in a function that returns a path. After a failed write the test goes on and fails
// again at the wizard.
QString writeText(const QString &name, const QByteArray &bytes)
{
    const QString path = vxtest::tempPath(name);
    EXPECT_TRUE(vxtest::writeFileBytes(path, bytes));
    return path;
}

class ImportFromTxtTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        ASSERT_TRUE(openTemplateCopy());
    }

    // The wizard on the file, moved to the mapping page.
    std::unique_ptr<TfrmVarnexImportDataFromTXT> wizardOn(const QString &file)
    {
        // The wizard is handed back still on its first page, with only the file name filled in.
        // The test can therefore change the date format or the separators before the click that
        // reads the header.
        auto w = std::make_unique<TfrmVarnexImportDataFromTXT>();
        w->dbeDestinationFile->setText(file);
        QObject::connect(w.get(), &TfrmVarnexImportDataFromTXT::batchWritten,
                         [this](int items, bool stored) { batches << (stored ? items : -items); });
        return w;
    }
    // Page 1 is the mapping page and page 3 the result page. A failed ASSERT leaves only this
    // helper, not the test that called it, so later checks of that test may fail as a consequence.
    // Tests that change the mapping in between make the two clicks themselves.
    void import(TfrmVarnexImportDataFromTXT &w)
    {
        w.btnNext->click();
        ASSERT_EQ(w.currentPage(), 1);
        w.btnNext->click();
        ASSERT_EQ(w.currentPage(), 3);
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    // Rows of a holdings table whose item is not there.
    int orphans(const char *table)
    {
        // The table name is put into the text, since a statement cannot take it as a parameter.
        // The table must have a COL_ID column that names the item.
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 R WHERE NOT EXISTS (SELECT 1 FROM BAN_COLLECTION C WHERE C.ID = R.COL_ID)")
                         .arg(QLatin1String(table)));
    }

    QList<int> batches; // items per batch, negative when the batch was rolled back
};

// 1200 items make two full batches of 501 and a last one of 198. Odd items lie in Atlantis and
// even ones in Lemuria, 600 each, so two countries are new however many batches name them.
TEST_F(ImportFromTxtTest, HeaderColumnsAreMappedAndItemsAreWrittenInBatchesOf501)
{
    QByteArray text = "Name;Country;Year;Nothing\r\n";
    for (int i = 0; i < 1200; ++i)
        text += QStringLiteral("Note %1;%2;%3;x\r\n").arg(i).arg(i % 2 ? QStringLiteral("Atlantis") : QStringLiteral("Lemuria")).arg(1900 + i % 100).toUtf8();
    const int countriesBefore = count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY"));
    auto w = wizardOn(writeText(QStringLiteral("items.csv"), text));
    w->btnNext->click();
    QStringList mapped;
    // Targets without a source column are left out. The file's fourth column, Nothing, matches no
    // field and must not turn up here.
    for (const auto &t : w->targetFields())
        if (t.source >= 0)
            mapped << t.name + u'=' + QString::number(t.source);
    EXPECT_EQ(mapped, (QStringList{QStringLiteral("NAME=0"), QStringLiteral("COU_ID=1"), QStringLiteral("ISSUED_YEAR=2")}));
    // Columns are counted from 0 in the code and from 1 in the caption the user sees, so source 1
    // is shown as Column 2.
    EXPECT_EQ(w->sourceFields().at(1).caption, QStringLiteral("Country (Column 2)"));
    w->btnNext->click();

    EXPECT_EQ(batches, (QList<int>{501, 501, 198}));
    EXPECT_EQ(w->labPage4A->text(), QStringLiteral("1200/1200")) << "the progress counts data lines, not the header";
    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Import successfully finished"));
    EXPECT_EQ(w->labPage52->text(), QStringLiteral("1200 Records updated"));
    EXPECT_EQ(w->FiRecApplyCount, 1200);
    EXPECT_FALSE(w->btnNext->isVisible() && w->btnNext->isVisibleTo(w.get()));
    EXPECT_EQ(w->btnCancel->text(), QStringLiteral("Close"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY")), countriesBefore + 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION C JOIN BAN_COUNTRY K ON K.ID = C.COU_ID "
                                   "WHERE K.NAME = 'Atlantis' AND C.COU_NAME = 'Atlantis'")), 600);
    // Item 5 has the year 1900 + 5 % 100 = 1905, which shows that the column was read into the
    // field it was mapped to.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ISSUED_YEAR FROM BAN_COLLECTION WHERE NAME = 'Note 5'")).toInt(), 1905);
    // the sort key, the added date and the GUID of every item, as the editor gives them
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME_SORT IS NULL OR UNIQUE_GUID IS NULL "
                                   "OR RECORD_ADDED <> CURRENT_DATE")), 0);
    // the engine plans its reads by the new rows, not by the statistics of an empty table
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$STATISTICS, 0) = 0 AND RDB$RELATION_NAME IN "
                                   "('BAN_COLLECTION', 'BAN_COUNTRY')")), 0);
}

// A file of ten thousand columns: every drop-down of the mapping page lists them all, the named
// columns are mapped, a column chosen in a drop-down is what the import reads.
TEST_F(ImportFromTxtTest, AFileOfTenThousandColumnsGetsItsMappingPage)
{
    constexpr int kColumns = 10000;
    QByteArrayList header, line;
    for (int i = 0; i < kColumns; ++i) {
        header << "c" + QByteArray::number(i);
        line << "v" + QByteArray::number(i);
    }
    // Column 5000 is shown as Column 5001, and the last one, 9999, as Column 10000. The other
    // headers, c0, c1 and so on, are not expected to match the field asked for below, so SERIES
    // starts without a column.
    header[5000] = "Name";
    header[kColumns - 1] = "Country";
    auto w = wizardOn(writeText(QStringLiteral("wide.csv"), header.join(';') + '\n' + line.join(';') + '\n'));
    w->btnNext->click();
    ASSERT_EQ(w->currentPage(), 1);
    ASSERT_EQ(w->sourceFields().size(), kColumns);
    // Gives the row of a target field in the mapping table, or -1 when there is none by that name.
    // The drop-down is then null, which the ASSERT below reports before it is used.
    const auto rowOf = [&](const char *target) {
        for (int row = 0; row < w->targetFields().size(); ++row)
            if (w->targetFields().at(row).name == QLatin1String(target))
                return row;
        return -1;
    };
    const auto combo = [&](const char *target) { return qobject_cast<QComboBox *>(w->dbeList->cellWidget(rowOf(target), 1)); };
    ASSERT_NE(combo("NAME"), nullptr);
    // The first entry stands for no column, so entry n is column n - 1 and the list is one longer
    // than the file has columns.
    EXPECT_EQ(combo("NAME")->count(), kColumns + 1);
    EXPECT_EQ(combo("NAME")->currentText(), QStringLiteral("Name (Column 5001)"));
    EXPECT_EQ(combo("COU_ID")->currentText(), QStringLiteral("Country (Column 10000)"));
    EXPECT_EQ(combo("SERIES")->currentText(), QString());
    // Entry 10000 is column 9999, whose value is v9999. The import must store just this in SERIES,
    // while COU_ID, which had the same column by its name, is set to none.
    combo("SERIES")->setCurrentIndex(kColumns); // the last column
    combo("COU_ID")->setCurrentIndex(0);        // no column
    EXPECT_EQ(w->targetFields().at(rowOf("SERIES")).source, kColumns - 1);
    EXPECT_EQ(w->targetFields().at(rowOf("SERIES")).sourceCaption, QStringLiteral("Country (Column 10000)"));
    EXPECT_EQ(w->targetFields().at(rowOf("COU_ID")).source, -1);
    EXPECT_EQ(combo("NAME")->count(), kColumns + 1); // one list for all, unchanged by a choice
    w->btnNext->click();
    ASSERT_EQ(w->currentPage(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SERIES FROM BAN_COLLECTION WHERE NAME = 'v5000'")).toString(), QStringLiteral("v9999"));
}

// A German collection: a country named in any of the program's languages is the known country.
TEST_F(ImportFromTxtTest, ACountryNamedInAnotherLanguageIsTheKnownCountry)
{
    // With these two names in German, Norway and Iceland can no longer be found by the stored name
    // alone. The import has to know the country by its names in the other languages, and the item
    // then takes the collection's own name: Norway is stored as Norwegen.
    exec(QStringLiteral("UPDATE BAN_COUNTRY SET NAME = 'Norwegen' WHERE UNIQUE_NUMBER = 167"));
    exec(QStringLiteral("UPDATE BAN_COUNTRY SET NAME = 'Island' WHERE UNIQUE_NUMBER = 109"));
    const int countriesBefore = count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY"));
    const QByteArray text = "Name;Country\r\nA;Norway\r\nB;Norwegen\r\nC;Iceland\r\nD;Islande\r\nE;Atlantis\r\n";
    auto w = wizardOn(writeText(QStringLiteral("countries.csv"), text));
    import(*w);
    EXPECT_EQ(w->FiRecApplyCount, 5);
    const struct {
        const char *item, *country;
    } cases[] = {{"A", "Norwegen"}, {"B", "Norwegen"}, {"C", "Island"}, {"D", "Island"}, {"E", "Atlantis"}};
    for (const auto &c : cases)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION C JOIN BAN_COUNTRY K ON K.ID = C.COU_ID "
                                       "WHERE C.NAME = '%1' AND K.NAME = '%2' AND C.COU_NAME = '%2'")
                            .arg(QLatin1String(c.item), QLatin1String(c.country))),
                  1)
            << c.item;
    // Of the five spellings only Atlantis belongs to no known country, so the table grows by one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY")), countriesBefore + 1) << "only the unknown name is new";
}

// A known country is found as people write it: blanks around it and letter case do not count, in
// any of the program's languages. Names in a language the program does not have make countries,
// which the result page names.
TEST_F(ImportFromTxtTest, ACountryIsFoundWhateverItsBlanksAndLetterCase)
{
    const int countriesBefore = count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY"));
    // A to F are spellings the program knows, with blanks and odd letter case. G and H are one
    // Russian name, once with a trailing blank and once in small letters; they must share a single
    // new country, so the nine lines add two.
    const QByteArray text = "Name;Country\n"
                            "A;Germany \nB; Italy\nC;FRANCE\nD;japan\nE;  deutschland\nF;ALEMANIA\n"
                            "G;\xd0\x93\xd0\xb5\xd1\x80\xd0\xbc\xd0\xb0\xd0\xbd\xd0\xb8\xd1\x8f \n" // Russian: Germany
                            "H;\xd0\xb3\xd0\xb5\xd1\x80\xd0\xbc\xd0\xb0\xd0\xbd\xd0\xb8\xd1\x8f\n"
                            "I;\xd0\xaf\xd0\xbf\xd0\xbe\xd0\xbd\xd0\xb8\xd1\x8f\n"; // Russian: Japan
    auto w = wizardOn(writeText(QStringLiteral("spellings.csv"), text));
    import(*w);
    EXPECT_EQ(w->FiRecApplyCount, 9);
    const struct {
        const char *item, *english;
    } known[] = {{"A", "Germany"}, {"B", "Italy"}, {"C", "France"}, {"D", "Japan"}, {"E", "Germany"}, {"F", "Germany"}};
    // The country is identified by its English name, while COU_NAME is compared with the stored
    // name, so the check does not depend on how the template spells its countries.
    for (const auto &c : known)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION C JOIN BAN_COUNTRY K ON K.ID = C.COU_ID "
                                       "WHERE C.NAME = '%1' AND K.NAME_EN = '%2' AND C.COU_NAME = K.NAME")
                            .arg(QLatin1String(c.item), QLatin1String(c.english))),
                  1)
            << c.item;
    const QString germany = QString::fromUtf8("\xd0\x93\xd0\xb5\xd1\x80\xd0\xbc\xd0\xb0\xd0\xbd\xd0\xb8\xd1\x8f");
    const QString japan = QString::fromUtf8("\xd0\xaf\xd0\xbf\xd0\xbe\xd0\xbd\xd0\xb8\xd1\x8f");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY")), countriesBefore + 2);
    // One distinct country for G and H proves that a country made during the import is found again
    // by the same loose comparison as a known one. It keeps the first spelling, without the blank.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT C.COU_ID) FROM BAN_COLLECTION C JOIN BAN_COUNTRY K ON K.ID = C.COU_ID "
                                    "WHERE C.NAME IN ('G', 'H') AND K.NAME = '%1' AND C.COU_NAME = K.NAME").arg(germany)).toInt(), 1);
    // The new countries come in the order in which the file first names them, each once.
    EXPECT_EQ(w->newCountries(), (QStringList{germany, japan}));
    EXPECT_FALSE(w->labNewCountries->isHidden());
    EXPECT_EQ(w->labNewCountries->heading(), QStringLiteral("Countries added (2):"));
    EXPECT_EQ(w->labNewCountries->entries(), (QStringList{germany, japan}));

    // a file of known countries only names none
    auto again = wizardOn(writeText(QStringLiteral("known.csv"), "Name;Country\nJ;GERMANY\n"));
    import(*again);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY")), countriesBefore + 2);
    EXPECT_TRUE(again->newCountries().isEmpty());
    EXPECT_TRUE(again->labNewCountries->isHidden());
}

// Line A holds values that fit, B values that do not, C a date that does not exist and a picture
// file that does not exist, then comes a name that is too long, and last a line with only a
// picture. The first four become items, the last does not.
TEST_F(ImportFromTxtTest, ValuesAreStoredByTheirTypeAndAValueThatDoesNotFitIsPassedOver)
{
    const QString picture = vxtest::tempPath(QStringLiteral("front.png"));
    // A PNG goes in, and the checks below expect the stored picture to begin with the marks of a
    // JPEG, so a picture is converted and not stored as it was.
    ASSERT_TRUE(vxtest::writeFileBytes(picture, vxtest::pictureBytes(vxtest::quadrantPicture(40, 30), "PNG")));
    const QString notPicture = writeText(QStringLiteral("not.png"), "no picture here");
    const QByteArray longName(250, 'n');
    // Name;Year;First date;Whole;Catalogue number;Picture;Value;Purchase value;Purchase quantity;From
    QByteArray text = "Name;Year;Date;Album Page;WPM;Image;Price;PV;PQ;PF\n";
    text += "A;1990;31-01-2014;12.7;P-123a;" + picture.toUtf8() + ";1,234.5;5;0;Ann\n";
    text += "B;ND;2014-1-31;99999999999;P-12345678901;" + notPicture.toUtf8() + ";x;;;ann\n";
    text += "C;;31-02-2014;;;/no/such/file.jpg;;;;\n";
    text += longName + ";;;;;;;;;\n";
    text += ";;;;;" + picture.toUtf8() + ";;;;\n"; // only a picture: no item
    auto w = wizardOn(writeText(QStringLiteral("typed.txt"), text));
    // The format and the separators are set on the first page, before the click that reads the
    // file.
    w->dbeParDateFormat->setCurrentIndex(2); // DD-MM-YYYY
    w->dbeParDecimalSeparator->setText(QStringLiteral("."));
    w->dbeParThousandSeparator->setText(QStringLiteral(","));
    w->btnNext->click();
    // The ten columns are assigned by hand, so the test does not depend on which of these headers
    // the wizard recognises by itself.
    for (const auto &[target, column] : std::initializer_list<std::pair<const char *, int>>{
             {"NAME", 0}, {"ISSUED_YEAR", 1}, {"FIRST_ISSUED_DATE", 2}, {"LOCATION_ALBUM_PAGE", 3},
             {"WORLD_PAPER_MONEY_NUMBER", 4}, {"IMAGE_FRONT_LARGE", 5}, {"VALUE_PRICE", 6}, {"PURCHASE_VALUE", 7},
             {"PURCHASE_QUANTITY", 8}, {"PEO_ID", 9}})
        w->setSource(QLatin1String(target), column);
    w->btnNext->click();
    ASSERT_EQ(w->currentPage(), 3);
    EXPECT_EQ(w->FiRecApplyCount, 4);

    // The column name is written into the text, and only the item's name is a parameter. The left
    // joins keep the item in the result when it has no quantity or purchase row, so a value that
    // was passed over reads as null.
    const auto row = [this](const char *name, const char *column) {
        return scalar(QStringLiteral("SELECT %1 FROM BAN_COLLECTION C LEFT JOIN BAN_COLLECTION_QUANTITES Q ON Q.COL_ID = C.ID "
                                     "LEFT JOIN BAN_COLLECTION_PURCHASES P ON P.COL_ID = C.ID WHERE C.NAME = ?")
                          .arg(QLatin1String(column)),
                      {QString::fromUtf8(name)});
    };
    EXPECT_EQ(row("A", "C.FIRST_ISSUED_DATE").toDate(), QDate(2014, 1, 31));
    // 12.7 is cut to 12, not rounded to 13. The catalogue number P-123a gives 123 as its numeric
    // part, and 1,234.5 is read as 1234.5 with the comma as thousands mark.
    EXPECT_EQ(row("A", "Q.LOCATION_ALBUM_PAGE").toInt(), 12);
    EXPECT_EQ(row("A", "C.WORLD_PAPER_MONEY_NUMBER_K").toInt(), 123);
    EXPECT_DOUBLE_EQ(row("A", "Q.VALUE_PRICE").toDouble(), 1234.5);
    // A purchase of value 5 with the quantity 0 has the sum 5, the same result the import from a
    // database gives.
    EXPECT_DOUBLE_EQ(row("A", "P.PURCHASE_SUM").toDouble(), 5.0);
    EXPECT_TRUE(row("A", "C.IMAGE_FRONT_LARGE").toByteArray().startsWith("\xFF\xD8"));
    // At 40 by 30 pixels the picture is stored alike in the large and in the small field.
    EXPECT_EQ(row("A", "C.IMAGE_FRONT_SMALL").toByteArray(), row("A", "C.IMAGE_FRONT_LARGE").toByteArray());
    // Each of these had a value in line B that its field cannot take: ND is no year, 2014-1-31
    // does not have the day first, 99999999999 is beyond a 32-bit number, and the picture file
    // holds plain text.
    for (const char *column : {"C.ISSUED_YEAR", "C.FIRST_ISSUED_DATE", "Q.LOCATION_ALBUM_PAGE", "C.WORLD_PAPER_MONEY_NUMBER_K",
                               "C.IMAGE_FRONT_LARGE", "Q.VALUE_PRICE"})
        EXPECT_TRUE(row("B", column).isNull()) << column;
    EXPECT_TRUE(row("C", "C.FIRST_ISSUED_DATE").isNull());
    EXPECT_TRUE(row("C", "C.IMAGE_FRONT_LARGE").isNull());
    // The name had 250 letters and is stored with its first 200, so text that is too long is
    // shortened while the item stays.
    EXPECT_EQ(count(QStringLiteral("SELECT CHAR_LENGTH(NAME) FROM BAN_COLLECTION WHERE NAME STARTING WITH 'nnn'")), 200);
    // people by exact name: "Ann" and "ann" are two
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT PEO_ID) FROM BAN_COLLECTION_PURCHASES")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE")), 2);
}

// The number is the place of the format in the wizard's list: 0 has the day first, 1 the month
// first, 2 is the day first with hyphens and 3 the year first. An invalid QDate stands for text
// that must be refused.
TEST_F(ImportFromTxtTest, DatesFollowThePatternOfTheChosenFormat)
{
    struct Case {
        const char *text;
        int format;
        QDate date;
    };
    const Case cases[] = {
        {"31.1.2014", 0, QDate(2014, 1, 31)}, {"1.31.2014", 1, QDate(2014, 1, 31)}, {"1.31.2014", 0, QDate()},
        {"31-01-2014", 2, QDate(2014, 1, 31)}, {"2014-01-31", 3, QDate(2014, 1, 31)}, {"2014-1-31", 3, QDate(2014, 1, 31)},
        {"2014-1-31-5", 3, QDate()}, {"14-1-31", 3, QDate()}, {"8. 11. 1915", 0, QDate(1915, 11, 8)},
        {"08. 11. 1915.", 0, QDate(1915, 11, 8)}, {"8\u200f/11\u200f/1915", 0, QDate(1915, 11, 8)}, {"8. Nov. 1915", 0, QDate()},
        {"29-02-2015", 2, QDate()}, {"2014", 0, QDate()}, {"ab-01-2014", 2, QDate()},
        {"7/14/1872", 1, QDate(1872, 7, 14)}, {"14/7/1872", 0, QDate(1872, 7, 14)}, {"7/14/72", 1, QDate()},
        {"7/14/1872", 0, QDate()},
    };
    // Text that does not fit is refused, not bent into shape: 1.31.2014 with the day first would
    // need a month 31 and is not read the other way round, and the year in 7/14/72 is not
    // completed. Blanks, a closing dot and the invisible direction marks of right-to-left text do
    // no harm.
    for (const Case &c : cases)
        EXPECT_EQ(TfrmVarnexImportDataFromTXT::ParseDate(QString::fromUtf8(c.text), c.format), c.date) << c.text << ' ' << c.format;
}

// In every language of the program the wizard starts at the order its short dates take, and reads
// each date the way that language writes it.
// Amounts of a file are read with the marks chosen for it, as every amount typed into the program
// is read: a currency sign around the number, groups of three, and nothing read as another number.
TEST(ImportFromTxtNumbers, AmountsAreReadWithTheFilesMarksOrNotAtAll)
{
    const struct {
        const char *text;
        char decimal;
        char thousand;
        std::optional<double> value;
    } cases[] = {
        {"1.000.000", ',', '.', 1000000},  {"1.000,50", ',', '.', 1000.5},   {"99999999,99", ',', '.', 99999999.99},
        {"0,0025", ',', '.', 0.0025},      {"12,50 \u20ac", ',', '.', 12.5}, {"1,000.50", '.', ',', 1000.5},
        {"$0.125", '.', ',', 0.125},       {"0.123456", '.', 0, 0.123456},   {"-7", '.', 0, -7},
        {"1,000.50", ',', '.', std::nullopt}, {"12.5", ',', '.', std::nullopt}, {"x", '.', ',', std::nullopt},
        {"1e5", '.', 0, std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<double> v = TfrmVarnexImportDataFromTXT::ParseNumber(
            QString::fromUtf8(c.text), QLatin1Char(c.decimal), c.thousand ? QChar(QLatin1Char(c.thousand)) : QChar());
        // That a number was read at all is compared first, and the value only when there is one on
        // both sides, so a wrong refusal is reported without reading an empty optional.
        EXPECT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v && c.value) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

TEST_F(ImportFromTxtTest, TheDateFormatStartsAtTheLanguagesOrder)
{
    vx::Translator t;
    ASSERT_TRUE(t.loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
    const QDate dates[] = {QDate(1872, 7, 14), QDate(1915, 11, 8), QDate(2000, 2, 29), QDate(2031, 1, 1)};
    for (int language = 1; language <= vx::kLanguageCount; ++language) {
        t.setActiveLanguage(language);
        // A new wizard is built after each change of language, because the format it starts with
        // is what is being tested. English begins with the month, Chinese with the year, and the
        // other languages with the day.
        const int format = TfrmVarnexImportDataFromTXT().dbeParDateFormat->currentIndex();
        EXPECT_EQ(format, language == vx::kLanguageEnglish ? 1 : language == vx::kLanguageChinese ? 3 : 0) << language;
        // Each date is written by the program's own short form and read back. 8 November 1915 is
        // the telling one: both 8 and 11 can be a month, so a wrong order gives another valid date
        // and not an error.
        for (const QDate &d : dates)
            EXPECT_EQ(TfrmVarnexImportDataFromTXT::ParseDate(vx::shortDateText(d), format), d)
                << language << ' ' << vx::shortDateText(d).toStdString();
    }
    t.setActiveLanguage(vx::kLanguageEnglish);
}

// A text export of dates far from today, imported again with the wizard as it opens, gives the same
// dates in English and in German; the file's column captions are those of the language at the time
// of the export, also after a switch.
TEST_F(ImportFromTxtTest, ExportedDatesOfAnyCenturyImportBackToTheSameDates)
{
    vx::Translator t;
    ASSERT_TRUE(t.loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
    makeTempModule(); // its captions in English
    const QDate dates[] = {QDate(1872, 7, 14), QDate(1915, 11, 8), QDate(1929, 12, 31), QDate(2000, 2, 29),
                           QDate(2031, 1, 1), QDate(2115, 11, 8)};
    // German comes first although the captions were made in English, so the export has to take the
    // names of the language now active. The second round then switches back to English.
    for (const int language : {vx::kLanguageGerman, vx::kLanguageEnglish}) {
        SCOPED_TRACE(language);
        t.setActiveLanguage(language);
        // The name of each item is its date in ISO form. After the import this name, which no date
        // format touches, tells which date the item should have.
        for (const QDate &d : dates)
            exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, FIRST_ISSUED_DATE) VALUES ('%1', '%1')").arg(d.toString(Qt::ISODate)));
        const QString file = vxtest::tempPath(QStringLiteral("dates%1").arg(language));
        {
            TfrmVarnexExportDataToTXT out;
            out.setSources(dm->ADConnection1.get(), temp);
            out.FiAllItems = int(std::size(dates));
            out.show();
            out.rbPar12->click();
            // The custom field list is set after the button that chooses it, and has just the two
            // columns the import needs to find by their captions.
            out.FstExportFieldsCustom = {QStringLiteral("NAME"), QStringLiteral("FIRST_ISSUED_DATE")};
            out.rbPar23->click();
            out.dbeDestinationFile->setText(file);
            dialogs.expectMessage(Dialogs::Kind::Information);
            out.acnExport->trigger();
        }
        // The exported items are removed first, so the dates found further down can only come from
        // the file.
        exec(QStringLiteral("DELETE FROM BAN_COLLECTION"));

        // The export was given a name without an ending; the file it wrote is the one with .txt
        // added.
        auto w = wizardOn(file + QStringLiteral(".txt"));
        import(*w);
        EXPECT_EQ(w->FiRecApplyCount, int(std::size(dates)));
        // The mapping and the date format are left as the wizard proposes them. A caption it did
        // not recognise would leave the dates empty and fail the comparison below, while a date it
        // misread might be counted here.
        EXPECT_EQ(w->unreadableCount(), 0);
        for (const QDate &d : dates)
            EXPECT_EQ(scalar(QStringLiteral("SELECT FIRST_ISSUED_DATE FROM BAN_COLLECTION WHERE NAME = ?"), {d.toString(Qt::ISODate)}).toDate(), d)
                << d.toString(Qt::ISODate).toStdString();
        // The next language starts with an empty table again; otherwise every date would be there
        // twice and the lookup by name would be ambiguous.
        exec(QStringLiteral("DELETE FROM BAN_COLLECTION"));
    }
}

// Values that cannot be stored leave their fields empty, the items are still stored, and the result
// page says how many there were and names each by line and column, one a line.
TEST_F(ImportFromTxtTest, TheResultNamesTheValuesThatCouldNotBeRead)
{
    auto w = wizardOn(writeText(QStringLiteral("unreadable.csv"), "Name;First Date of Issue;Price;Image (Front)\n"
                                                                  "A;31.2.1950;1.5;\n"
                                                                  "B;not a date;x;/no/such/picture.jpg\n"
                                                                  "\"C\non two lines\";1.2.1950;2;\n"
                                                                  "D;32.1.2000;;\n"
                                                                  "E;;y;\n"));
    w->dbeParDateFormat->setCurrentIndex(0); // the day first
    import(*w);
    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Import successfully finished"));
    EXPECT_EQ(w->labPage52->text(), QStringLiteral("5 Records updated"));
    // One value from A, three from B and one each from D and E. Fields that are empty in the file,
    // such as the price of D, are not counted.
    EXPECT_EQ(w->unreadableCount(), 6);
    EXPECT_FALSE(w->labUnreadable->isHidden());
    EXPECT_EQ(w->labUnreadable->heading(), QStringLiteral("6 values could not be read and were left empty:"));
    EXPECT_EQ(w->labUnreadable->entries(),
              (QStringList{QStringLiteral("Line 2, column 2 (First Date of Issue): 31.2.1950"),
                           QStringLiteral("Line 3, column 2 (First Date of Issue): not a date"),
                           QStringLiteral("Line 3, column 3 (Price): x"),
                           QStringLiteral("Line 3, column 4 (Image (Front)): /no/such/picture.jpg"),
                           QStringLiteral("Line 6, column 2 (First Date of Issue): 32.1.2000"),
                           QStringLiteral("Line 7, column 3 (Price): y")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")), 5);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT FIRST_ISSUED_DATE FROM BAN_COLLECTION WHERE NAME = 'A'")).isNull());
    // Item C is looked up by its first letter since its name contains a line break. With the day
    // first, 1.2.1950 is the first of February.
    EXPECT_EQ(scalar(QStringLiteral("SELECT FIRST_ISSUED_DATE FROM BAN_COLLECTION WHERE NAME LIKE 'C%'")).toDate(), QDate(1950, 2, 1));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT VALUE_PRICE FROM BAN_COLLECTION_QUANTITES Q JOIN BAN_COLLECTION C ON C.ID = Q.COL_ID "
                                           "WHERE C.NAME = 'A'")).toDouble(), 1.5);

    // a file that reads well shows no such list
    auto again = wizardOn(writeText(QStringLiteral("readable.csv"), "Name;Price\nF;3\n"));
    import(*again);
    EXPECT_EQ(again->unreadableCount(), 0);
    EXPECT_TRUE(again->labUnreadable->isHidden());
}

// However many countries an import adds and values it cannot read, the shown result page names each
// on a line of its own, names with commas whole, in lists that scroll inside the window's size.
TEST_F(ImportFromTxtTest, TheResultListsShowEveryEntryOnALineOfItsOwnAndScroll)
{
    QByteArray text = "Name;Country;Price\n";
    QStringList countries;
    for (int i = 0; i < 120; ++i) {
        // The names contain a comma, which would break them apart if the list were one text joined
        // by commas. In the file the fields are separated by semicolons, so the comma is an
        // ordinary letter there.
        countries << QStringLiteral("Islands, Outer No. %1").arg(i, 3, 10, QLatin1Char('0'));
        text += QStringLiteral("N%1;%2;%3\n").arg(i).arg(countries.last(), i % 3 ? QStringLiteral("2") : QStringLiteral("bad")).toUtf8();
    }
    auto w = wizardOn(writeText(QStringLiteral("many.csv"), text));
    // The window is shown and its size noted before the import, as the size must stay the same
    // however long the lists grow. Visibility and scroll range can also only be judged on a shown
    // window.
    w->show();
    const QSize shown = w->size();
    import(*w);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->labNewCountries->heading(), QStringLiteral("Countries added (120):"));
    EXPECT_EQ(w->labNewCountries->entries(), countries);
    EXPECT_EQ(w->labUnreadable->heading(), QStringLiteral("40 values could not be read and were left empty:"));
    const QStringList unreadable = w->labUnreadable->entries();
    ASSERT_EQ(unreadable.size(), 40);
    EXPECT_EQ(unreadable.last(), QStringLiteral("Line 119, column 3 (Price): bad"));
    EXPECT_EQ(w->size(), shown);
    for (const vx::ResultList *list : {w->labNewCountries, w->labUnreadable}) {
        EXPECT_TRUE(list->isVisible());
        // A range above zero means that the list has more entries than fit and can be scrolled.
        EXPECT_GT(list->list()->verticalScrollBar()->maximum(), 0) << list->objectName().toStdString();
    }
}

// The result page's counts take the form their number needs, in the program's language.
TEST_F(ImportFromTxtTest, TheResultCountsTakeTheFormOfTheirNumber)
{
    vx::Translator t;
    ASSERT_TRUE(t.loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
    t.setActiveLanguage(vx::kLanguageGerman);
    // A null text for the unreadable values means that the list must not be shown at all. The
    // cases cover one and several, both for the records and for the values left empty.
    const struct {
        const char *lines;
        const char *stored;
        const char *unreadable;
    } cases[] = {
        {"A;1.2.1950\n", "1 Datensatz aktualisiert", nullptr},
        {"A;1.2.1950\nB;x\n", "2 Datensätze aktualisiert", "1 Wert konnte nicht gelesen werden und blieb leer:"},
        {"A;y\nB;x\n", "2 Datensätze aktualisiert", "2 Werte konnten nicht gelesen werden und blieben leer:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        auto w = wizardOn(writeText(QStringLiteral("counts.csv"), QByteArray("Name;First Date of Issue\n") + c.lines));
        w->btnNext->click();
        ASSERT_EQ(w->currentPage(), 1);
        // The header is in English while the program runs in German, so the two columns are
        // assigned by hand and the test does not rely on the captions being recognised.
        w->setSource(QStringLiteral("NAME"), 0);
        w->setSource(QStringLiteral("FIRST_ISSUED_DATE"), 1);
        w->btnNext->click();
        ASSERT_EQ(w->currentPage(), 3);
        EXPECT_EQ(w->labPage52->text(), QString::fromUtf8(c.stored));
        // A hidden list counts as an empty heading, so the case without unreadable values goes
        // through the same comparison as the others.
        EXPECT_EQ(w->labUnreadable->isHidden() ? QString() : w->labUnreadable->heading(),
                  c.unreadable ? QString::fromUtf8(c.unreadable) : QString());
    }
    t.setActiveLanguage(vx::kLanguageEnglish);
}

TEST_F(ImportFromTxtTest, ABatchTheDatabaseRefusesIsRolledBackAndTheImportGoesOn)
{
    exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused'"));
    exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR BAN_COLLECTION BEFORE INSERT AS BEGIN "
                        "IF (NEW.NAME = 'refuse') THEN EXCEPTION E_REFUSED; END"));
    QByteArray text = "Name;Country;Condition\n";
    for (int i = 0; i < 1503; ++i)
        text += (i == 700 ? QByteArray("refuse") : "Item " + QByteArray::number(i)) + ";Land " + QByteArray::number(i) + ";Good\n";
    auto w = wizardOn(writeText(QStringLiteral("refused.csv"), text));
    dialogs.expectMessage(Dialogs::Kind::Error);
    import(*w);

    EXPECT_EQ(batches, (QList<int>{501, -501, 501}));
    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Import finished with errors"));
    EXPECT_EQ(w->FiRecApplyCount, 1002);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")), 1002);
    // Item 1200 belongs to the third batch and so proves that the import went on after the
    // refusal.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME = 'Item 1200'")), 1);
    EXPECT_EQ(orphans("BAN_COLLECTION_QUANTITES"), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES")), 1002);
    // The count in the statistics row changes with each new item. It has to go back with the
    // refused batch, or it would say more than the table holds.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_STATISTICS WHERE REC_COUNT = 1002")), 1);
}

// The first file has zero bytes near its start and is refused while the header is read. The second
// opens a quote that is never closed, which shows only when the lines are read; item A before it
// must not be stored either.
TEST_F(ImportFromTxtTest, AFileThatCannotBeReadToItsEndWritesNothing)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool refusedAtOnce; // already the header cannot be read
    };
    const Case cases[] = {
        {"binary.txt", QByteArray("Name\nA\n\0\1\2", 10), true},
        {"unclosed.txt", "Name\nA\n\"B;\nC\n", false},
    };
    for (const Case &c : cases) {
        batches.clear();
        auto w = wizardOn(writeText(QLatin1String(c.name), c.bytes));
        dialogs.expectMessage(Dialogs::Kind::Error);
        w->btnNext->click();
        if (c.refusedAtOnce) {
            EXPECT_EQ(w->currentPage(), 0) << c.name;
            continue;
        }
        w->btnNext->click();
        EXPECT_EQ(w->labPage51->text(), QStringLiteral("Import failed")) << c.name;
        EXPECT_TRUE(batches.isEmpty()) << c.name;
    }
    // One message for each file: the two expected in the loop and no more.
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")), 0);
}

// Neither file has a line with data. Both still pass through the mapping page and end as a success
// with 0 records, without a message.
TEST_F(ImportFromTxtTest, AnEmptyFileOrOneOfOnlyTheHeaderImportsNothing)
{
    for (const QByteArray &bytes : {QByteArray(), QByteArray("Name;Country\r\n")}) {
        auto w = wizardOn(writeText(QStringLiteral("empty.txt"), bytes));
        import(*w);
        EXPECT_EQ(w->labPage51->text(), QStringLiteral("Import successfully finished"));
        EXPECT_EQ(w->labPage52->text(), QStringLiteral("0 Records updated"));
    }
}

TEST_F(ImportFromTxtTest, TheFileChecksKeepTheFirstPage)
{
    TfrmVarnexImportDataFromTXT w;
    // Both messages are announced before the first click, in the order in which they will come:
    // first the empty field, then the file that does not exist.
    dialogs.expectMessage(Dialogs::Kind::Information).expectMessage(Dialogs::Kind::Information);
    w.btnNext->click();
    w.dbeDestinationFile->setText(vxtest::tempPath(QStringLiteral("missing.txt")));
    w.btnNext->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Please do not leave the field empty."),
                                            QStringLiteral("The specified file does not exist.")}));
    EXPECT_EQ(w.currentPage(), 0);
}

TEST_F(ImportFromTxtTest, TheBrowseButtonPicksATextFileInTheBackupFolder)
{
    ctx.settings().BackupFolder = vxtest::tempPath(QStringLiteral("backups"));
    TfrmVarnexImportDataFromTXT w;
    // The blanks around the path must be gone when it reaches the field, which the next check
    // compares exactly. The file need not exist, as choosing it does not open it.
    dialogs.expectPath(Dialogs::Kind::OpenFile, QStringLiteral(" /data/items.csv "));
    w.dbeDestinationFile->clickButton(0);
    EXPECT_EQ(w.dbeDestinationFile->text(), QStringLiteral("/data/items.csv"));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().first().directory, ctx.settings().BackupFolder);
    EXPECT_TRUE(dialogs.requests().first().filter.contains(QStringLiteral("*.csv")));
}

// The browse button's file filter, the date formats and a date box's placeholder in the program's
// language.
TEST_F(ImportFromTxtTest, TheFileFilterAndDateFormsAreInTheProgramsLanguage)
{
    vx::Translator t;
    ASSERT_TRUE(t.loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
    t.setActiveLanguage(3); // Spanish
    {
        TfrmVarnexImportDataFromTXT w;
        dialogs.expectPath(Dialogs::Kind::OpenFile, QString());
        w.dbeDestinationFile->clickButton(0);
        ASSERT_FALSE(dialogs.requests().isEmpty());
        EXPECT_EQ(dialogs.requests().constLast().filter, QStringLiteral("Archivo de texto (*.txt *.csv)"));
    }
    t.setActiveLanguage(vx::kLanguageArabic);
    {
        TfrmVarnexImportDataFromTXT w;
        EXPECT_EQ(w.dbeParDateFormat->itemText(3), QString::fromUtf8("\u0633\u0633\u0633\u0633-\u0634\u0634-\u064a\u064a (2014-01-31)"));
        vx::DateTextEdit date;
        date.setCalendarEnabled(true);
        EXPECT_EQ(date.placeholderText(), QString::fromUtf8("\u0633\u0633\u0633\u0633-\u0634\u0634-\u064a\u064a"));
    }
    t.setActiveLanguage(vx::kLanguageEnglish);
}

TEST(DelimitedTextReader, SplitsByDelimiterAndQualifier)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QChar qualifier;
        QList<QStringList> records;
    };
    const QChar dq(u'"'), sq(u'\'');
    // Besides quoting, the cases fix three things: an empty line is a record with one empty field,
    // a UTF-8 signature does not become part of the first value, and bytes that are not valid
    // UTF-8 are read as Windows-1252, where E9 is é and 80 is the euro sign.
    const Case cases[] = {
        {"quoted", "a;\"b;c\";\"d\"\"e\"\r\n", dq, {{QStringLiteral("a"), QStringLiteral("b;c"), QStringLiteral("d\"e")}}},
        {"line break in a quoted value", "'x\ny';z\nw", sq, {{QStringLiteral("x\ny"), QStringLiteral("z")}, {QStringLiteral("w")}}},
        {"no qualifier", "\"a;b\"\n", QChar(), {{QStringLiteral("\"a"), QStringLiteral("b\"")}}},
        {"ragged", "a\n\nb;c;d\n", dq, {{QStringLiteral("a")}, {QStringLiteral("")}, {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}}},
        {"signature", "\xEF\xBB\xBFN\xC3\xA4me;x\n", dq, {{QStringLiteral("N\u00E4me"), QStringLiteral("x")}}},
        {"windows-1252", "Caf\xE9;\x80\n", dq, {{QStringLiteral("Caf\u00E9"), QStringLiteral("\u20AC")}}},
    };
    for (const Case &c : cases) {
        const QString path = writeText(QStringLiteral("reader.txt"), c.bytes);
        DelimitedTextReader reader(u';', c.qualifier);
        ASSERT_TRUE(reader.open(path)) << c.name;
        QList<QStringList> records;
        QStringList fields;
        // The reader gives false at the end of the file as well as on an error, so the error text
        // has to be looked at after the loop to tell the two apart.
        while (reader.next(fields))
            records << fields;
        EXPECT_TRUE(reader.error().isEmpty()) << c.name;
        EXPECT_EQ(records, c.records) << c.name;
    }
}

// The import run by a child process that is killed after its first batch: whatever the file holds
// afterwards are whole batches, each row with its item and each named country and person stored.
TEST_F(ImportFromTxtTest, AKilledImportLeavesWholeBatches)
{
    QByteArray text = "Name;Country;Condition;Purchased From\n";
    for (int i = 0; i < 5000; ++i)
        text += "Item " + QByteArray::number(i) + ";Land " + QByteArray::number(i % 700) + ";Good;Seller "
                + QByteArray::number(i % 900) + "\n";
    const QString file = writeText(QStringLiteral("kill.csv"), text);
    const QString marker = vxtest::tempPath(QStringLiteral("first-batch"));
    // Both connections are closed before the child is started on the same file, and opened again
    // only after it is dead.
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VX_IMPORT_CHILD_DB"), path);
    env.insert(QStringLiteral("VX_IMPORT_CHILD_FILE"), file);
    env.insert(QStringLiteral("VX_IMPORT_CHILD_MARKER"), marker);
    child.setProcessEnvironment(env);
    // The child is this test program itself, told to run just one test. That test is disabled in
    // ordinary runs, so the filter has to go together with the switch that allows disabled tests;
    // the paths travel in the environment.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=ImportFromTxtChild.DISABLED_Run")});
    ASSERT_TRUE(child.waitForStarted());
    // Waits for the marker of the first stored batch, but also ends when the child stops early.
    // The next check then shows the child's output instead of letting the wait run its full
    // minute.
    ASSERT_TRUE(vxtest::waitFor([&] { return QFile::exists(marker) || child.state() == QProcess::NotRunning; }, 60000));
    // The kill below gives the child no chance to roll back or close anything, so what is found
    // afterwards is what the database file itself guarantees.
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardOutput().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();

    ASSERT_TRUE(dm->SetConnection(path));
    const int items = count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION"));
    EXPECT_GE(items, 501);
    EXPECT_LT(items, 5000);
    // Only full batches can be there, so the count divides by 501. The complete 5000 items would
    // not, as their last batch has 491.
    EXPECT_EQ(items % 501, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES")), items);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES")), items);
    EXPECT_EQ(orphans("BAN_COLLECTION_QUANTITES"), 0);
    EXPECT_EQ(orphans("BAN_COLLECTION_PURCHASES"), 0);
    // Countries and sellers are made on the way, in the batch that first needs them. A name stored
    // later than its item would show up in these two counts.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES P WHERE NOT EXISTS "
                                   "(SELECT 1 FROM BAN_PEOPLE E WHERE E.ID = P.PEO_ID)")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION C WHERE NOT EXISTS "
                                   "(SELECT 1 FROM BAN_COUNTRY K WHERE K.ID = C.COU_ID)")), 0);
}

// Each batch draws the numbers of its rows when it writes them: a batch's rows take consecutive
// numbers in their order, none is one another writer drew meanwhile, and a failed batch stores
// nothing; the stand-in key of each stored row gives its number.
TEST_F(ImportFromTxtTest, BatchRowsTakeEachDrawnIdOnceAcrossBatches)
{
    // The batch works on the second connection while the other writer uses the first, so both draw
    // from the same generator in separate transactions.
    ImportBatch batch(*dm->ADConnection2);
    const int people = batch.addTable(QStringLiteral("BAN_PEOPLE"), {QStringLiteral("ID"), QStringLiteral("NAME")},
                                      QStringLiteral("BAN_PEOPLE_ID_GEN"));
    QSet<qint64> others;
    for (int b = 0; b < 4; ++b) {
        QVariantList keys;
        for (int i = 0; i < 700; ++i) {
            QVariantList row = batch.newRow(people);
            keys << row[0];
            // In the third batch the very first name has 201 letters and is too long for the
            // column, so the other 699 good rows must fail with it.
            row[1] = b == 2 && i == 0 ? QVariant(QString(201, u'x')) : QVariant(QStringLiteral("Person %1-%2").arg(b).arg(i));
            batch.add(people, row);
        }
        vx::FbTransaction tr(*dm->ADConnection1); // another writer draws meanwhile
        // This number is drawn after the rows were made and before they are written. Had the rows
        // taken their numbers already in newRow, the sequence would be cut differently; none of
        // the four numbers drawn here may turn up as a row.
        others.insert(vx::FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(BAN_PEOPLE_ID_GEN, 1) FROM RDB$DATABASE")).toLongLong());
        tr.commit();
        const QString failure = batch.apply();
        EXPECT_EQ(failure.isEmpty(), b != 2) << b; // a name longer than the column fails the third
        if (!failure.isEmpty()) {
            // A failed batch keeps its rows until they are discarded; the same object is then
            // filled again for the next round. Its keys are not asked for a number.
            batch.discard();
            continue;
        }
        // The first key gives the start of the run and the last one must be 699 above it. Finding
        // 700 rows in between shows that the run has no holes.
        const qint64 first = batch.storedId(keys.first()).toLongLong();
        EXPECT_EQ(batch.storedId(keys.last()).toLongLong(), first + 699) << b;
        EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM BAN_PEOPLE WHERE NAME = ?"), {QStringLiteral("Person %1-699").arg(b)}).toLongLong(),
                  first + 699) << b;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE WHERE ID BETWEEN %1 AND %2").arg(first).arg(first + 699)), 700) << b;
    }
    // Three of the four batches were stored, so 2100 people are there, each with a number of its
    // own.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE WHERE NAME STARTING WITH 'Person '")), 2100);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM BAN_PEOPLE WHERE NAME STARTING WITH 'Person '")), 2100);
    for (const qint64 id : std::as_const(others))
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE WHERE ID = %1").arg(id)), 0) << id;
}

// The identifiers an import stores follow one another: lines that make no item draw none, the
// batches take exactly what they store, and the next item made by hand takes the next number.
TEST_F(ImportFromTxtTest, ImportedRowsTakeConsecutiveIdsAndTheNextItemByHandFollowsThem)
{
    const QStringList tables{QStringLiteral("BAN_COLLECTION"), QStringLiteral("BAN_COLLECTION_QUANTITES"),
                             QStringLiteral("BAN_COLLECTION_PURCHASES"), QStringLiteral("BAN_COUNTRY"), QStringLiteral("BAN_PEOPLE")};
    QHash<QString, qint64> before;
    for (const QString &t : tables)
        before.insert(t, generatorOf(t));
    QByteArray text = "Name;Country;Condition;Purchased From\n";
    for (int i = 0; i < 1100; ++i) {
        text += "Item " + QByteArray::number(i) + ";New land " + QByteArray::number(i % 7) + ";Good;Seller " + QByteArray::number(i % 5) + "\n";
        // After every hundredth item come two lines that make none, 22 in all. They draw no number
        // and do not fill up a batch either: the batches still come to 501, 501 and 98 items.
        if (i % 100 == 0)
            text += ";;;\n;;Fine;\n"; // no item: nothing mapped, or a quantity alone
    }
    auto w = wizardOn(writeText(QStringLiteral("consecutive.csv"), text));
    import(*w);
    ASSERT_EQ(batches, (QList<int>{501, 501, 98}));

    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME) VALUES ('By hand')"));
    // This also covers the quantities, purchases, countries and sellers, which are drawn from
    // generators of their own, so a number wasted in one of them is found as well.
    for (const QString &t : tables)
        expectNoGapSince(t, before.value(t));
    const qint64 items = before.value(QStringLiteral("BAN_COLLECTION"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME STARTING WITH 'Item ' AND ID BETWEEN %1 AND %2")
                        .arg(items + 1)
                        .arg(items + 1100)),
              1100);
    // 1100 items were imported, so the item made by hand is number 1101 after the old value.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE NAME = 'By hand'")).toLongLong(), items + 1101);
    // The names repeat throughout the file, seven countries and five sellers in all, and must be
    // stored once each, although all three batches use them.
    EXPECT_EQ(generatorOf(QStringLiteral("BAN_COUNTRY")) - before.value(QStringLiteral("BAN_COUNTRY")), 7);
    EXPECT_EQ(generatorOf(QStringLiteral("BAN_PEOPLE")) - before.value(QStringLiteral("BAN_PEOPLE")), 5);
    // every row names the rows that were stored with it
    EXPECT_EQ(orphans("BAN_COLLECTION_QUANTITES"), 0);
    EXPECT_EQ(orphans("BAN_COLLECTION_PURCHASES"), 0);
    // The last item is a good witness: 1099 is divisible by 7 and leaves 4 when divided by 5, so
    // it belongs to New land 0 and Seller 4, rows that an earlier batch had stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION C JOIN BAN_COUNTRY K ON K.ID = C.COU_ID AND K.NAME = C.COU_NAME "
                                   "JOIN BAN_COLLECTION_PURCHASES P ON P.COL_ID = C.ID JOIN BAN_PEOPLE E ON E.ID = P.PEO_ID "
                                   "WHERE C.NAME = 'Item 1099' AND K.NAME = 'New land 0' AND E.NAME = 'Seller 4'")), 1);
}

// Cancel while a batch is written: the statement the engine runs for it is cancelled (here one
// that waits for a row another transaction holds, so that the batch cannot end by itself), the
// batch is rolled back and the run ends with whole batches stored, counted right, and no message.
TEST_F(ImportFromTxtTest, CancelWhileABatchIsWrittenRollsItBackAndKeepsWholeBatches)
{
    QByteArray text = "Name;Country;Condition\n";
    for (int i = 0; i < 1200; ++i)
        text += "Item " + QByteArray::number(i) + ";Land " + QByteArray::number(i % 3) + ";Good\n";
    auto w = wizardOn(writeText(QStringLiteral("cancel.csv"), text));
    vx::FbConnection other(path);
    other.open();
    std::unique_ptr<vx::FbTransaction> holder;
    QTimer watch;
    watch.setInterval(5);
    // Runs after every batch but acts only on the first stored one; from then on holder is set and
    // the lock stays in place.
    QObject::connect(w.get(), &TfrmVarnexImportDataFromTXT::batchWritten, [&](int, bool stored) {
        if (!stored || holder)
            return;
        // every new item counts itself in the statistics row: held here, the next batch waits for it
        holder = std::make_unique<vx::FbTransaction>(other);
        // The update changes nothing, but it locks the row until the transaction ends. The next
        // batch then has to wait at its first item.
        vx::FbStatement::exec(*holder, QStringLiteral("UPDATE BAN_STATISTICS SET REC_COUNT = REC_COUNT WHERE ID = 1"));
        watch.start();
    });
    // The timer can only fire because events are handled while the batch is being written. If the
    // write blocked the event loop, Cancel would never be pressed.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A new transaction for every look, because Firebird's monitoring tables keep showing the
        // same picture within one transaction. An INSERT running on another connection means that
        // the batch has reached the database and is waiting.
        vx::FbTransaction look(other, vx::FbTransaction::Mode::ReadOnly);
        if (vx::FbStatement::scalar(look, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                                         "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT STARTING WITH 'INSERT'"))
                .toInt()
            > 0) {
            // The timer is stopped first, so Cancel is clicked once even if the click itself lets
            // more events through.
            watch.stop();
            w->btnCancel->click();
        }
    });
    import(*w);
    // Releases the lock on the statistics row before the inserts below, which need that row
    // themselves.
    holder.reset();

    // The batch under way is reported as rolled back, and the 198 items that would have followed
    // are not tried any more.
    EXPECT_EQ(batches, (QList<int>{501, -501}));
    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Importing Cancelled"));
    EXPECT_EQ(w->FiRecApplyCount, 501);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")), 501);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES")), 501);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_STATISTICS WHERE ID = 1 AND REC_COUNT = 501")), 1);
    // the connection goes on writing: no cancel is left over for a later statement
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME) VALUES ('After')"));
    // The second connection is tried as well as the first, so the test does not have to know which
    // of them the cancelled statement ran on. The two items bring the count from 501 to 503.
    dm->ADConnection2->ensureOpen();
    vx::FbTransaction tr(*dm->ADConnection2);
    vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME) VALUES ('After, second connection')"));
    tr.commit();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")), 503);
}

// A disk that fills up under the collection: the batch the engine cannot write is rolled back and
// the import ends there, with one message that says how many items were stored (not one message
// for every batch still to come).
TEST_F(ImportFromTxtTest, ADiskThatFillsUpEndsTheImportWithOneMessage)
{
    // As in the test for the full temporary folder, the same test runs again in a child that has a
    // small file system, and there does only this branch.
    if (vxtest::childRole() == QLatin1String("full disk")) {
        const QString db = vxtest::childArgument() + QStringLiteral("/collection.fdb");
        dm->ADConnection1->Close();
        dm->ADConnection2->Close();
        // The connections are closed before the file is copied, so that the copy on the small file
        // system is a complete collection; the import then works on that copy.
        ASSERT_TRUE(QFile::copy(path, db));
        ASSERT_TRUE(dm->SetConnection(db));
        // descriptions of letters at random, which the engine cannot pack into less room
        QByteArray text = "Name;Description\n";
        quint32 seed = 1;
        for (int i = 0; i < 8000; ++i) {
            QByteArray description(3000, 'a');
            for (char &c : description) {
                // A simple generator with a fixed start, whose unsigned overflow is well defined,
                // so the text is the same in every run. 8000 descriptions of 3000 letters come to
                // 24 million bytes.
                seed = seed * 1103515245u + 12345u;
                c = char('a' + (seed >> 16) % 26);
            }
            text += "Item " + QByteArray::number(i) + ';' + description + '\n';
        }
        auto w = wizardOn(writeText(QStringLiteral("large.csv"), text));
        // The room is used up only after the collection lies there, so it can be opened as usual
        // and takes a few batches before the disk is full.
        ASSERT_TRUE(vxtest::fillFileSystem(vxtest::childArgument(), 4 * 1024 * 1024));
        dialogs.expectMessage(Dialogs::Kind::Error);
        import(*w);

        ASSERT_FALSE(batches.isEmpty());
        EXPECT_LT(batches.last(), 0) << "the run ends with the batch that failed";
        int stored = 0;
        // Leaves out the last entry, which is the failed batch. All before it must have been
        // stored, and their sum is the number the message, the wizard and the table have to agree
        // on.
        for (int i = 0; i + 1 < batches.size(); ++i) {
            EXPECT_GT(batches.at(i), 0);
            stored += batches.at(i);
        }
        EXPECT_GT(stored, 0);
        EXPECT_EQ(w->FiRecApplyCount, stored);
        // The message is put together from the same resource texts the program uses, so the check
        // holds whatever the wording is; what it fixes is the reason and the number of items
        // stored.
        EXPECT_EQ(dialogs.texts().last(), RS(SiLang::rsImportStoppedFileSystem).arg(RS(SiLang::rsDiskFull), QString::number(stored)));
        EXPECT_EQ(w->labPage51->text(), QStringLiteral("Import failed"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME STARTING WITH 'Item '")), stored);
        return;
    }
    if (!vxtest::ChildRun::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    EXPECT_TRUE(vxtest::ChildRun::passedOnSmallFileSystem(QStringLiteral("full disk"), vxtest::tempPath(QStringLiteral("small-disk")), 64 * 1024));
}

// The child side of the test above: imports until it is killed, leaving a marker after the first
// stored batch and waiting there for its end (five minutes bound a parent that never kills it).
class ImportFromTxtChild : public ProgramContextTest {};
// The DISABLED_ prefix keeps this out of ordinary runs, where the environment variables are not
// set. The database is the one the parent prepared, not a copy of the template.
TEST_F(ImportFromTxtChild, DISABLED_Run)
{
    ASSERT_TRUE(dm->SetConnection(qEnvironmentVariable("VX_IMPORT_CHILD_DB")));
    TfrmVarnexImportDataFromTXT w;
    w.dbeDestinationFile->setText(qEnvironmentVariable("VX_IMPORT_CHILD_FILE"));
    QObject::connect(&w, &TfrmVarnexImportDataFromTXT::batchWritten, [](int, bool stored) {
        if (!stored)
            return;
        QFile marker(qEnvironmentVariable("VX_IMPORT_CHILD_MARKER"));
        // The empty file is enough, as the parent only asks whether it exists. It is created once,
        // after the first batch is stored, so the parent does not kill the child before there is
        // something to check.
        if (!marker.exists() && marker.open(QIODevice::WriteOnly))
            marker.close();
        QThread::sleep(300);
    });
    // The first click reads the header and opens the mapping page, the second starts the import,
    // which the slot above then holds up until the process is killed.
    w.btnNext->click();
    w.btnNext->click();
}

} // namespace
