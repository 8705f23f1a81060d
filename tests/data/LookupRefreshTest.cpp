// The catalogue's countries and keywords kept in step with the catalogue service, and the switch of
// the lookup names to another language.
#include "CatalogueTable.h"
#include "FakeCatalogueService.h"
#include "ProgramContextTest.h"
#include "TestSupport.h"

#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;
using vxtest::FakeCatalogueService;

namespace {

// The key under which the fake service logs lookup queries and to which faults are attached.
const QString LOOKUP = QStringLiteral("CAPI/CAPIBanknoteLookupList.php");

// Each test works on its own copy of the template database and on a fake service whose answers it
// can change, row by row and language by language.
class LookupRefreshTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        // The inherited set-up comes first, because the lines below already use the context and
        // the data module.
        ProgramContextTest::SetUp();
        useEmptyDatabaseList();
        ctx.settings().ApplicationLanguage = langEnglish;
        // An empty handler, so that a call to it during an opening does nothing.
        dm->OnUpgradeDatabase = [] {};
        makeListModule();
        path = vxtest::copyTemplateDatabase();
    }

    // Every row of the lookup tables and the items' country names, as text.
    QStringList snapshot()
    {
        // A connection of its own reads what is committed in the file, independent of datasets the
        // data module has open. Ordering by ID makes two snapshots comparable entry by entry.
        QStringList out;
        FbConnection c(path);
        FbTransaction tr(c, FbTransaction::Mode::ReadOnly);
        for (const char *sql : {"SELECT ID, \"NAME\", NAME_EN, UNIQUE_NUMBER, SYS FROM BAN_COUNTRY ORDER BY ID",
                                "SELECT ID, \"NAME\", NAME_EN, UNIQUE_NUMBER, SYS FROM BAN_KEYWORDS ORDER BY ID",
                                "SELECT ID, \"NAME\", LANGUAGE, UNIQUE_NUMBER FROM BAN_COUNTRY_LANGUAGE ORDER BY ID",
                                "SELECT ID, \"NAME\", LANGUAGE, UNIQUE_NUMBER FROM BAN_KEYWORDS_LANGUAGE ORDER BY ID",
                                "SELECT ID, COU_NAME FROM BAN_COLLECTION ORDER BY ID"}) {
            FbStatement st(tr, QString::fromLatin1(sql));
            st.execute();
            while (st.fetch()) {
                QStringList row;
                // A null is written as a marker so that it can't be mistaken for an empty text.
                for (int i = 0; i < st.columnCount(); ++i)
                    row << (st.isNull(i) ? QStringLiteral("<null>") : st.value(i).toString());
                // The table name is the fourth word from the end of each query: in "... FROM
                // BAN_COUNTRY ORDER BY ID" that is BAN_COUNTRY. A row becomes text such as
                // "BAN_COUNTRY|7|Fiji|...", which the German test splits again by position.
                out << QString::fromLatin1(sql).section(QLatin1Char(' '), -4, -4) + QLatin1Char('|') + row.join(QLatin1Char('|'));
            }
        }
        return out;
    }
    // Null as long as no refresh has succeeded in this file; the failure tests rely on that.
    QVariant lastUpdate() { return scalar(QStringLiteral("SELECT LOOKUP_LAST_UPDATE FROM COM_DATABASE")); }
    QString countryName(int number)
    {
        return scalar(QStringLiteral("SELECT \"NAME\" FROM BAN_COUNTRY WHERE UNIQUE_NUMBER = %1").arg(number)).toString();
    }
    QString currentDatabase()
    {
        // A new IniFile on each call reads the setting as stored, to check which database was
        // recorded as the current one.
        return IniFile(ctx.settings().IniDatabaseUserSettings).readString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"));
    }
    // Items of a country (by its catalogue number), with the name they carry.
    void addItems(int number, int count, const QString &couName)
    {
        // The items need the row's ID, not its catalogue number. If no country has the number,
        // toInt gives 0, which is no country of the table.
        const int id = scalar(QStringLiteral("SELECT ID FROM BAN_COUNTRY WHERE UNIQUE_NUMBER = %1").arg(number)).toInt();
        // A null couName, as QString() gives, stores NULL, while an empty but non-null text would
        // be stored as a quoted value. Quoting also keeps names with an apostrophe intact.
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", COU_ID, COU_NAME) VALUES ('Note', %1, %2)")
                     .arg(id)
                     .arg(couName.isNull() ? QStringLiteral("NULL") : vx::sqlQuoted(couName)));
    }

    FakeCatalogueService service;
    // These are references into the catalogue tables, not copies, so the tables must outlive the
    // test. They supply the numbers and English names that tests change or compare with.
    const vxtest::CatalogueEntry &first = vxtest::catalogueCountries().at(0);
    const vxtest::CatalogueEntry &second = vxtest::catalogueCountries().at(1);
    const vxtest::CatalogueEntry &keyword = vxtest::catalogueKeywords().at(0);
};

TEST_F(LookupRefreshTest, AnOpeningAsksOnceADayAndTakesNewAndRenamedRows)
{
    // One change of each kind: a new country, a renamed one with both sorts of quotes, one
    // dropped, and a keyword in Cyrillic. They are set before the opening, because that is when
    // the service is asked.
    service.setLookupCountry(QStringLiteral("en"), 999, QStringLiteral("Atlantis"));
    service.setLookupCountry(QStringLiteral("en"), first.number, QStringLiteral("Côte d'Ivoire \"Nord\""));
    service.setLookupCountry(QStringLiteral("en"), second.number, QString()); // no longer listed
    service.setLookupKeyword(QStringLiteral("en"), keyword.number, QStringLiteral("Ночь"));
    ASSERT_TRUE(dm->SetConnection(path));
    // The items carry the old names before the refresh, so the checks below can tell whether the
    // rename reached them.
    addItems(first.number, 2, first.englishName);
    addItems(second.number, 1, second.englishName);

    // Two openings on the same day must leave a single query in the log. Only English is asked
    // for, as it is also the lookup language of this file.
    ASSERT_TRUE(OpenDatabaseFile(path));
    ASSERT_TRUE(OpenDatabaseFile(path));
    EXPECT_EQ(service.queriesOf(LOOKUP), QStringList{QStringLiteral("p1=en")});
    EXPECT_EQ(lastUpdate().toDate(), QDate::currentDate());

    // A new row is a system row and takes the English name in both columns.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SYS || '|' || \"NAME\" || '|' || NAME_EN FROM BAN_COUNTRY WHERE UNIQUE_NUMBER = 999")),
              QStringLiteral("1|Atlantis|Atlantis"));
    EXPECT_EQ(countryName(first.number), QStringLiteral("Côte d'Ivoire \"Nord\""));
    // Inside an SQL literal the apostrophe is doubled; the stored name has one. Both items added
    // above must carry it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE COU_NAME = 'Côte d''Ivoire \"Nord\"'")).toInt(), 2);
    // a row the service no longer lists stays as it was
    EXPECT_EQ(countryName(second.number), second.englishName);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NAME\" || '|' || NAME_EN FROM BAN_KEYWORDS WHERE UNIQUE_NUMBER = %1").arg(keyword.number)),
              QStringLiteral("Ночь|Ночь"));
    // the lists the editors show were read again
    ASSERT_TRUE(list->tabCountry->locate(QStringLiteral("UNIQUE_NUMBER"), 999));

    // forced, it asks again the same day
    list->CAPIUpdateLookupData(true);
    // The log keeps adding up: one query from the two openings and one from the forced call.
    EXPECT_EQ(service.queriesOf(LOOKUP).size(), 2);
}

TEST_F(LookupRefreshTest, InTheLookupLanguageAChangedTranslationRenamesTheCountryAndItsItemsOnly)
{
    ASSERT_TRUE(dm->SetConnection(path));
    // Must be stored before the opening, which then asks for English and for German.
    exec(QStringLiteral("UPDATE COM_DATABASE SET COLNECT_LOOKUP_LANGUAGE = 'de'"));
    exec(QStringLiteral("INSERT INTO BAN_COUNTRY (\"NAME\", SYS) VALUES ('Mein Land', 0)"));
    ASSERT_TRUE(OpenDatabaseFile(path)); // stores the German names of today
    EXPECT_EQ(service.queriesOf(LOOKUP), (QStringList{QStringLiteral("p1=en"), QStringLiteral("p1=de")}));
    // The names are read after the opening, so the items begin with the German names and a later
    // difference can only come from the changed translation.
    addItems(first.number, 3, countryName(first.number));
    addItems(second.number, 2, countryName(second.number));
    // Taken after all preparation, so that the comparison below sees the second refresh alone.
    const QStringList before = snapshot();

    service.setLookupCountry(QStringLiteral("de"), first.number, QStringLiteral("Neuland"));
    service.setLookupKeyword(QStringLiteral("de"), keyword.number, QStringLiteral("Schlüsselwort"));
    list->CAPIUpdateLookupData(true);

    QStringList changed;
    const QStringList after = snapshot();
    // Picks the rows that are new or differ and keeps table and name: "BAN_COLLECTION|7|Neuland"
    // becomes "BAN_COLLECTION|Neuland". The two items of the second country and the user's own
    // country must not turn up here.
    for (const QString &row : after)
        if (!before.contains(row))
            changed << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + row.section(QLatin1Char('|'), 2, 2);
    // Sorting makes the order fixed whatever the order of the queries. BAN_COUNTRY_LANGUAGE comes
    // before BAN_COUNTRY because "_" sorts before "|".
    changed.sort();
    EXPECT_EQ(changed, (QStringList{QStringLiteral("BAN_COLLECTION|Neuland"), QStringLiteral("BAN_COLLECTION|Neuland"),
                                    QStringLiteral("BAN_COLLECTION|Neuland"), QStringLiteral("BAN_COUNTRY_LANGUAGE|Neuland"),
                                    QStringLiteral("BAN_COUNTRY|Neuland"), QStringLiteral("BAN_KEYWORDS_LANGUAGE|Schlüsselwort"),
                                    QStringLiteral("BAN_KEYWORDS|Schlüsselwort")}));
    // A deleted row would not show in the list of changes, so the equal size rules out lost rows.
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(LookupRefreshTest, AFailingServiceStoresNothingAndTheFileStillOpens)
{
    // A dropped connection, an HTTP error and an unreadable answer must all end the same way.
    for (const auto fault : {FakeCatalogueService::Fault::Drop, FakeCatalogueService::Fault::HttpError,
                             FakeCatalogueService::Fault::Garbage}) {
        SCOPED_TRACE(int(fault));
        // A separate file for each fault, named by its number, keeps one round from affecting the
        // next.
        path = vxtest::copyTemplateDatabase(QStringLiteral("faulty%1.fdb").arg(int(fault)));
        // A rename is waiting at the service, so a refresh that stored anything despite the fault
        // would change the snapshot.
        service.setLookupCountry(QStringLiteral("en"), first.number, QStringLiteral("Renamed"));
        service.setFault(LOOKUP, fault);
        const QStringList before = snapshot();

        ASSERT_TRUE(OpenDatabaseFile(path));
        // The opening has to finish in full: the connection points to the file and the user
        // settings name it as the current database.
        EXPECT_EQ(dm->ADConnection1->database(), path);
        EXPECT_EQ(currentDatabase(), path);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(lastUpdate().isNull());
        // asked directly, the failure reaches the caller
        EXPECT_ANY_THROW(list->CAPIUpdateLookupData(true));
        // The date must stay empty even after a forced attempt, or the next opening that day would
        // count the lookup as done.
        EXPECT_TRUE(lastUpdate().isNull());
        // Faults stay set until they are cleared, and each round is to have only its own.
        service.clearFaults();
    }
}

TEST_F(LookupRefreshTest, AListThatCannotBeWrittenKeepsItsOldRowsAndTheDate)
{
    ASSERT_TRUE(dm->SetConnection(path));
    list->SetDataSetApplicationStart();
    // a name longer than the column: the countries' transaction fails as a whole
    service.setLookupCountry(QStringLiteral("en"), first.number, QStringLiteral("Renamed"));
    // This row is 200 characters long and is what makes the write fail; the first country's new
    // name would fit by itself.
    service.setLookupCountry(QStringLiteral("en"), second.number, QString(200, QLatin1Char('x')));
    service.setLookupKeyword(QStringLiteral("en"), keyword.number, QStringLiteral("Renamed keyword"));

    EXPECT_THROW(list->CAPIUpdateLookupData(false), EError);
    // The first country's rename was valid but shares the transaction with the overlong name, so
    // it is undone with it.
    EXPECT_EQ(countryName(first.number), first.englishName);
    // The keywords are written apart from the countries, so their change is kept although the
    // countries failed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NAME\" FROM BAN_KEYWORDS WHERE UNIQUE_NUMBER = %1").arg(keyword.number)),
              QStringLiteral("Renamed keyword"));
    EXPECT_TRUE(lastUpdate().isNull());
    // The failed edits must not stay waiting in the dataset after the error.
    EXPECT_FALSE(list->tabCountrySys->updatesPending());

    // once the service sends what fits, the next refresh takes it
    service.setLookupCountry(QStringLiteral("en"), second.number, QStringLiteral("Second"));
    // Not forced, yet it asks the service again the same day, because the failure left the date
    // empty.
    list->CAPIUpdateLookupData(false);
    EXPECT_EQ(countryName(first.number), QStringLiteral("Renamed"));
    EXPECT_EQ(lastUpdate().toDate(), QDate::currentDate());
}

TEST_F(LookupRefreshTest, ALanguageChangeRenamesSystemRowsAndItemsAndBack)
{
    ASSERT_TRUE(dm->SetConnection(path));
    list->SetDataSetApplicationStart();
    // The user's own country and its item serve as a control: with SYS 0 they have no translation,
    // and the switch must leave them alone in both directions.
    exec(QStringLiteral("INSERT INTO BAN_COUNTRY (ID, \"NAME\", SYS) VALUES (5000, 'Mein Land', 0)"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", COU_ID, COU_NAME) VALUES ('Own', 5000, 'Mein Land')"));
    // a catalogue country whose German name differs from its English one
    const int number = scalar(QStringLiteral("SELECT FIRST 1 C.UNIQUE_NUMBER FROM BAN_COUNTRY C INNER JOIN BAN_COUNTRY_LANGUAGE L "
                                             "ON (L.UNIQUE_NUMBER = C.UNIQUE_NUMBER AND L.LANGUAGE = 'de') "
                                             "WHERE C.SYS = 1 AND L.\"NAME\" <> C.NAME_EN ORDER BY C.UNIQUE_NUMBER"))
                           .toInt();
    // If the query finds no country, toInt gives 0 and the test stops here instead of comparing
    // empty names.
    ASSERT_GT(number, 0);
    const QString english = countryName(number);
    // The expected name comes from the language table, which is read before the switch.
    const QString german = scalar(QStringLiteral("SELECT \"NAME\" FROM BAN_COUNTRY_LANGUAGE WHERE LANGUAGE = 'de' AND UNIQUE_NUMBER = ?"),
                                  {number})
                               .toString();
    addItems(number, 2, english);
    addItems(number, 1, QString()); // an item without the name gets it too

    ctx.settings().ApplicationLanguage = langGerman;
    // The target language is taken from the application setting, so that has to be changed before
    // the call.
    list->UpdateLanguage();
    EXPECT_EQ(countryName(number), german);
    // Two items with the English name and one without a name make three.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE COU_NAME = ?"), {german}).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NAME\" FROM BAN_COUNTRY WHERE ID = 5000")), QStringLiteral("Mein Land"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COU_NAME FROM BAN_COLLECTION WHERE COU_ID = 5000")), QStringLiteral("Mein Land"));
    // Trimming lets the compare ignore any padding of the stored code.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE")).toString().trimmed(), QStringLiteral("de"));
    // The open dataset has to show the new language as well as the file, or code that reads it
    // would go on with the old one.
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("COLNECT_LOOKUP_LANGUAGE")).toString().trimmed(), QStringLiteral("de"));
    EXPECT_TRUE(list->tabCountry->locate(QStringLiteral("NAME"), german));

    ctx.settings().ApplicationLanguage = langEnglish;
    list->UpdateLanguage();
    EXPECT_EQ(countryName(number), english);
    // Again three: the item that began without a name now takes part like the others.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE COU_NAME = ?"), {english}).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE")).toString().trimmed(), QStringLiteral("en"));
}

TEST_F(LookupRefreshTest, ASwitchToTheStoredLanguageWithNothingRenamedLeavesTheItemsUnlessTheLastSwitchWasCutShort)
{
    ASSERT_TRUE(dm->SetConnection(path));
    list->SetDataSetApplicationStart();
    const int number = first.number;
    // This name matches no country name, so it survives only if the items are not rewritten and
    // shows which path the switch took.
    addItems(number, 1, QStringLiteral("Stale"));
    ctx.settings().ApplicationLanguage = langEnglish;
    list->UpdateLanguage(); // the stored language is English and no country changes name
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE COU_NAME = 'Stale'")).toInt(), 1);

    // a switch whose item names were never written keeps its old lookup language: the next one writes them
    exec(QStringLiteral("UPDATE COM_DATABASE SET COLNECT_LOOKUP_LANGUAGE = 'de'"));
    // The country names are already English, so only the stored "de" tells the call that work is
    // left. It writes the item names and then the language is "en" again.
    list->UpdateLanguage();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE COU_NAME = 'Stale'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE")).toString().trimmed(), QStringLiteral("en"));
}

} // namespace
