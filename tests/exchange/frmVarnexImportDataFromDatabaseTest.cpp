/*
 * Drives the wizard that copies items from another Firebird collection file into the open one,
 * then checks the open database, the source file and the wizard's pages. Each test starts from two
 * fresh template copies: the open database at path and the source at sourcePath. Source writes to
 * the source file on its own connection, fillSource gives it known data, and wizardOn records what
 * the import reports in pages. The whole import runs inside btnNext->click(), so slots on its
 * signals act in the middle of a run, and a dialog has to be expected before the click that brings
 * it up.
 */
#include "ChildRun.h"
#include "SkipReasons.h"
#include "ProgramContextTest.h"

#include "data/DatabaseSchema.h"
#include "exchange/frmVarnexImportDataFromDatabase.h"
#include "platform/i18n/TranslationFile.h"
#include "platform/ui/ButtonEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QDirIterator>
#include <QFileInfo>
#include <QProgressBar>
#include <QSaveFile>

#include <unistd.h>

using vx::Dialogs;
using vx::FbConnection;
using vx::FbStatement;
using vx::FbStatementTrace;
using vx::FbTracedStatement;
using vx::FbTransaction;

namespace {

// Statements on another collection file.
struct Source {
    // Opens the file at once, so a Source can take statements as soon as it exists. Where a test
    // or fillSource writes through one, it is a local whose life ends before the wizard is given
    // the file.
    explicit Source(const QString &path) : db(path) { db.open(); }
    // Every call is a committed transaction of its own, so the next call, or a connection opened
    // later, finds the change in the file.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        FbTransaction tr(db);
        FbStatement::exec(tr, sql, params);
        tr.commit();
    }
    // Adds RETURNING ID to the statement and gives back the number the database assigned. The
    // statement must therefore be a single INSERT without a RETURNING of its own, into a table
    // that has an ID column.
    int insert(const QString &sql, const QVariantList &params = {})
    {
        FbTransaction tr(db);
        const int id = FbStatement::scalar(tr, sql + QStringLiteral(" RETURNING ID"), params).toInt();
        tr.commit();
        return id;
    }
    FbConnection db;
};

// The source file is a second copy of the same template, so both databases begin with the same
// countries and statuses. A test that needs a difference between them has to make it itself, as
// fillSource does with the status indexes.
class ImportFromDatabaseTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        ASSERT_TRUE(openTemplateCopy());
        sourcePath = vxtest::copyTemplateDatabase(QStringLiteral("source.fdb"));
    }

    // 250 items: one in five in "Atlantis" (a country without number), one in five in
    // "Numberland" (number 9999), one in five without a country, the others in Andorra (number 1);
    // items 0..2 have the numbers 500000..500002; each has the keyword "Blue" or "blue", one
    // quantity, a purchase of value 5 and quantity 0 from "Ann" or "ann", the system status
    // with index 2 and the user's status "For replace".
    void fillSource(int items = 250)
    {
        // As an example, item 7 has 7 % 5 = 2 and so lies in Numberland; it has no number, the
        // custom index C-7, and, being odd, the keyword "Blue" and the seller "Ann". Item 6 lies
        // in Atlantis with "blue" and "ann".
        Source s(sourcePath);
        // the source's statuses carry other ids for the same index: links go by index
        s.exec(QStringLiteral("UPDATE BAN_STATUS SET SYS_INDEX = 12 WHERE ID = 2"));
        s.exec(QStringLiteral("UPDATE BAN_STATUS SET SYS_INDEX = 1 WHERE ID = 3"));
        // Status 2 takes index 2 only after status 3 has given it up, so the two rows never hold
        // index 2 together. In the open database index 2 stays with status 3, and that difference
        // shows whether a link was copied by index or by ID.
        s.exec(QStringLiteral("UPDATE BAN_STATUS SET SYS_INDEX = 2 WHERE ID = 2"));
        const int atlantis = s.insert(QStringLiteral("INSERT INTO BAN_COUNTRY (NAME) VALUES ('Atlantis')"));
        const int numberland = s.insert(QStringLiteral("INSERT INTO BAN_COUNTRY (NAME, UNIQUE_NUMBER, SYS) VALUES ('Numberland', 9999, 1)"));
        const int blue = s.insert(QStringLiteral("INSERT INTO BAN_KEYWORDS (NAME) VALUES ('Blue')"));
        const int blueSmall = s.insert(QStringLiteral("INSERT INTO BAN_KEYWORDS (NAME) VALUES ('blue')"));
        const int ann = s.insert(QStringLiteral("INSERT INTO BAN_PEOPLE (NAME, PHONE) VALUES ('Ann', '123')"));
        const int annSmall = s.insert(QStringLiteral("INSERT INTO BAN_PEOPLE (NAME) VALUES ('ann')"));
        FbTransaction tr(s.db);
        // Prepared once and executed for each item. All five parameters are bound anew in every
        // round, with a null where the item has no value, so nothing of the previous item is
        // carried over.
        FbStatement item(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, COU_ID, COU_NAME, UNIQUE_NUMBER, INDEX_CUSTOM) "
                                            "VALUES (?, ?, ?, ?, ?) RETURNING ID"));
        for (int i = 0; i < items; ++i) {
            const int kind = i % 5;
            // Kinds 0 and 4 both fall through to country 1, so 250 items give 100 in Andorra and
            // 50 each in Atlantis, in Numberland and without a country. COU_ID and COU_NAME are
            // chosen by the same kind and have to stay in step.
            const QVariant country = kind == 1 ? QVariant(atlantis) : kind == 2 ? QVariant(numberland) : kind == 3 ? QVariant() : QVariant(1);
            const QVariant countryName = kind == 1 ? QVariant(QStringLiteral("Atlantis")) : kind == 2 ? QVariant(QStringLiteral("Numberland"))
                                         : kind == 3 ? QVariant() : QVariant(QStringLiteral("Andorra"));
            item.bind(0, QStringLiteral("Item %1").arg(i));
            item.bind(1, country);
            item.bind(2, countryName);
            item.bind(3, i < 3 ? QVariant(500000 + i) : QVariant());
            item.bind(4, QStringLiteral("C-%1").arg(i));
            item.execute(tr);
            // The new ID comes back as a result row of the INSERT, so it has to be fetched before
            // it can be read. The rows written below hang on this ID.
            item.fetch();
            const int id = item.value(0).toInt();
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, ?)"), {id, i % 2 ? blue : blueSmall});
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE) VALUES (?, 'UNC', 2)"), {id});
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PEO_ID, PURCHASE_VALUE, PURCHASE_QUANTITY) "
                                                 "VALUES (?, ?, 5, 0)"),
                              {id, i % 2 ? ann : annSmall});
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, 2)"), {id});
            // Status 7 is the user's own one. It is linked beside the system status so that a test
            // can see that one of the item's two links is copied and the other is left behind.
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, 7)"), {id});
        }
        tr.commit();
    }

    std::unique_ptr<TfrmVarnexImportDataFromDatabase> wizardOn(const QString &file)
    {
        auto w = std::make_unique<TfrmVarnexImportDataFromDatabase>();
        w->dbeDestinationFile->setText(file);
        // A stored page is noted with its item count and a page that was rolled back with the
        // negative count, so {100, -100, 50} tells both the order and the outcome. The list
        // belongs to the fixture and is not emptied here: several wizards in one test add to the
        // same list.
        QObject::connect(w.get(), &TfrmVarnexImportDataFromDatabase::pageWritten,
                         [this](int items, bool stored) { pages << (stored ? items : -items); });
        return w;
    }
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }
    // Both connections stand on the open database.
    void expectConnectionsBack()
    {
        // Checked after finished, cancelled and failed imports alike. Whatever way a run ends,
        // both connections must name the open database again and the second one must be open, or
        // the rest of the program would go on with the wrong file.
        EXPECT_EQ(dm->ADConnection1->database(), path);
        EXPECT_EQ(dm->ADConnection2->database(), path);
        EXPECT_TRUE(dm->ADConnection2->isOpen());
    }

    QString sourcePath;
    QList<int> pages;
};

// Of the 250 source items, 0 and 2 have numbers the open database already holds, so 248 are
// copied. The key field stays at its first entry, the unique number; another test chooses the
// custom index.
TEST_F(ImportFromDatabaseTest, OnlyNewItemsAreCopiedWithTheirListsAndSystemStatuses)
{
    fillSource();
    // held already: two of the source's numbers, and a custom index that is no number
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, UNIQUE_NUMBER) VALUES ('Held 0', 500000)"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, UNIQUE_NUMBER) VALUES ('Held 2', 500002)"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, INDEX_CUSTOM) VALUES ('Custom', 'A-12')"));
    auto w = wizardOn(sourcePath);
    w->chkParImportNew->setChecked(true);
    EXPECT_TRUE(w->cbKeyField->isEnabled());
    w->btnNext->click();

    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Import successfully finished"));
    EXPECT_EQ(w->labPage52->text(), QStringLiteral("248 Records inserted"));
    EXPECT_EQ(w->labPage4A->text(), QStringLiteral("250/250"));
    // The source is read 100 items at a time and a page reports what it stored: the first loses
    // items 0 and 2 and gives 98, then come 100 and 50. The progress label above counts the items
    // read, hence 250/250.
    EXPECT_EQ(pages, (QList<int>{98, 100, 50}));
    EXPECT_TRUE(w->FNeedRefresh);
    EXPECT_EQ(w->btnCancel->text(), QStringLiteral("Close"));
    expectConnectionsBack();

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME STARTING WITH 'Item '")), 248);
    // Neither skipped item belongs to the group without a country: item 0 lies in Andorra and item
    // 2 in Numberland. All 50 of the group arrive, and Andorra is one short of its 100 in the
    // count further down.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME STARTING WITH 'Item ' AND COU_ID IS NULL")), 50);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE RECORD_ADDED <> CURRENT_DATE AND NAME STARTING WITH 'Item '")), 0);
    // countries: Andorra by its number, Numberland made with its number, Atlantis made by name
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY WHERE NAME = 'Numberland' AND UNIQUE_NUMBER = 9999 AND SYS = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY WHERE NAME = 'Atlantis' AND UNIQUE_NUMBER IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION C JOIN BAN_COUNTRY K ON K.ID = C.COU_ID "
                                   "WHERE K.UNIQUE_NUMBER = 1 AND C.COU_NAME = K.NAME")), 100 - 1);
    // keywords and people by exact name: two of each
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_KEYWORDS WHERE NAME IN ('Blue', 'blue')")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE WHERE NAME = 'Ann' AND PHONE = '123'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_KEY_LINK")), 248);
    // the system status of index 2 is the open database's Wish; the user's status stays behind
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK")), 248);
    // The source linked status 2, which has index 2 there. In the open database that index belongs
    // to status 3, so a link copied by its plain ID would show up here as 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK WHERE STA_ID = 3")), 248);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE CONDITION = 'UNC' AND QUANTITY_HAVE = 2")), 248);
    // The purchases have the value 5 and the quantity 0. The sum expected is still 5, so a
    // quantity of zero does not wipe out the price.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES WHERE PURCHASE_SUM = 5")), 248);
    // the engine plans its reads by the new rows: no index of a table written has statistics of
    // the nearly empty table left
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$STATISTICS, 0) = 0 AND RDB$RELATION_NAME IN "
                                   "('BAN_COLLECTION', 'BAN_COL_KEY_LINK', 'BAN_COL_STA_LINK', 'BAN_COLLECTION_PURCHASES')")), 0);
}

// Prices copied from another collection keep the stored number bit for bit, and a purchase's sum is
// its quantity times the price as typed, not a rounded product.
TEST_F(ImportFromDatabaseTest, PricesAreCopiedBitForBitAndSumsAreThoseOfTheTypedPrices)
{
    // The prices are ones whose rounding to single precision shows: 123456.78 is held as
    // 123456.78125. Were a price turned into text or rounded to cents on its way, the copy could
    // come out as a different number.
    const struct {
        double price;
        int quantity;
    } cases[] = {{123456.78, 1}, {99999.99, 1}, {250000.50, 1}, {1234567, 1}, {12345678, 1}, {10000001, 1},
                 {0.0025, 1},    {1957.31, 4},  {200000.01, 1}, {0.1, 3},     {123456.78, 2}};
    {
        Source s(sourcePath);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const int id = s.insert(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME) VALUES (?)"), {QStringLiteral("Priced %1").arg(i)});
            s.exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, QUANTITY_HAVE, VALUE_PRICE) VALUES (?, 1, ?)"),
                   {id, cases[i].price});
            s.exec(QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_VALUE, PURCHASE_QUANTITY) VALUES (?, ?, ?)"),
                   {id, cases[i].price, cases[i].quantity});
        }
    }
    auto w = wizardOn(sourcePath);
    w->btnNext->click();
    ASSERT_EQ(w->labPage51->text(), QStringLiteral("Import successfully finished"));
    // the stored numbers, widened without rounding: price, purchase value, purchase sum
    const auto stored = [](FbConnection &db, const QString &name) {
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, QStringLiteral("SELECT CAST(Q.VALUE_PRICE AS DOUBLE PRECISION), CAST(P.PURCHASE_VALUE AS DOUBLE PRECISION), "
                                          "CAST(P.PURCHASE_SUM AS DOUBLE PRECISION) FROM BAN_COLLECTION C JOIN BAN_COLLECTION_QUANTITES Q "
                                          "ON Q.COL_ID = C.ID JOIN BAN_COLLECTION_PURCHASES P ON P.COL_ID = C.ID WHERE C.NAME = ?"));
        st.bind(0, name);
        st.execute();
        QList<double> values;
        if (st.fetch())
            values = {st.value(0).toDouble(), st.value(1).toDouble(), st.value(2).toDouble()};
        return values;
    };
    Source source(sourcePath);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString name = QStringLiteral("Priced %1").arg(i);
        // The value the column can hold: the typed price rounded to single precision and widened
        // again, for example 123456.78125 for 123456.78.
        const double price = double(float(cases[i].price));
        const QList<double> copied = stored(*dm->ADConnection1, name);
        // Only price and purchase value are compared on the source side, which proves that the
        // test data was stored as assumed. The sum is compared on the copy alone, as the typed
        // price times the quantity, rounded to single precision once at the end.
        EXPECT_EQ(stored(source.db, name).mid(0, 2), (QList<double>{price, price})) << cases[i].price;
        EXPECT_EQ(copied, (QList<double>{price, price, double(float(cases[i].price * cases[i].quantity))}))
            << cases[i].price << " x " << cases[i].quantity;
    }
}

// Every row the import stores, with its lists and links, takes the next number of its table's
// generator: the numbers drawn are exactly the rows stored, and the next item by hand follows.
TEST_F(ImportFromDatabaseTest, TheRowsCopiedTakeEveryNumberDrawnAndTheNextItemByHandFollowsThem)
{
    fillSource();
    const QStringList tables{QStringLiteral("BAN_COLLECTION"),  QStringLiteral("BAN_COUNTRY"),
                             QStringLiteral("BAN_KEYWORDS"),     QStringLiteral("BAN_PEOPLE"),
                             QStringLiteral("BAN_COL_KEY_LINK"), QStringLiteral("BAN_COL_STA_LINK"),
                             QStringLiteral("BAN_COLLECTION_QUANTITES"), QStringLiteral("BAN_COLLECTION_PURCHASES")};
    QHash<QString, qint64> before;
    for (const QString &t : tables)
        before.insert(t, generatorOf(t));
    auto w = wizardOn(sourcePath);
    w->btnNext->click();
    ASSERT_EQ(w->labPage52->text(), QStringLiteral("250 Records inserted"));

    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME) VALUES ('By hand')"));
    for (const QString &t : tables)
        expectNoGapSince(t, before.value(t));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE NAME = 'By hand'")).toLongLong(),
              before.value(QStringLiteral("BAN_COLLECTION")) + 251);
    // the copies name the copied rows: each item its keyword, person and country of the same name
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION C JOIN BAN_COL_KEY_LINK L ON L.COL_ID = C.ID "
                                   "JOIN BAN_KEYWORDS K ON K.ID = L.KEY_ID JOIN BAN_COLLECTION_PURCHASES P ON P.COL_ID = C.ID "
                                   "JOIN BAN_PEOPLE E ON E.ID = P.PEO_ID WHERE C.NAME = 'Item 7' AND K.NAME = 'Blue' AND E.NAME = 'Ann'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION C JOIN BAN_COUNTRY K ON K.ID = C.COU_ID "
                                   "WHERE C.NAME = 'Item 6' AND K.NAME = 'Atlantis'")), 1);
}

// The source holds C-0 to C-29. C-4 is in the open database and is skipped, while c-5 differs from
// C-5 in letter case and does not count as the same, so 29 of the 30 are copied.
TEST_F(ImportFromDatabaseTest, TheCustomIndexIsComparedAsText)
{
    fillSource(30);
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, INDEX_CUSTOM) VALUES ('Held', 'C-4')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, INDEX_CUSTOM) VALUES ('Other case', 'c-5')"));
    auto w = wizardOn(sourcePath);
    w->chkParImportNew->setChecked(true);
    // The second entry of the key field makes the custom index, not the unique number, decide
    // which items are new.
    w->cbKeyField->setCurrentIndex(1);
    w->btnNext->click();
    EXPECT_EQ(w->labPage52->text(), QStringLiteral("29 Records inserted"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE INDEX_CUSTOM = 'C-4'")), 1);
}

// The second page holds items 100 to 199. Item 170 is refused by a trigger in the open database,
// and the whole page has to go with it, including the country that only item 150 of that page
// brings along.
TEST_F(ImportFromDatabaseTest, APageTheDatabaseRefusesLeavesNoTraceAndTheImportGoesOn)
{
    fillSource();
    {
        Source s(sourcePath);
        s.exec(QStringLiteral("INSERT INTO BAN_COUNTRY (NAME) VALUES ('Only page two')"));
        s.exec(QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = (SELECT ID FROM BAN_COUNTRY WHERE NAME = 'Only page two'), "
                              "COU_NAME = 'Only page two' WHERE NAME = 'Item 150'"));
    }
    exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused'"));
    exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR BAN_COLLECTION BEFORE INSERT AS BEGIN "
                        "IF (NEW.NAME = 'Item 170') THEN EXCEPTION E_REFUSED; END"));
    auto w = wizardOn(sourcePath);
    dialogs.expectMessage(Dialogs::Kind::Error);
    w->btnNext->click();

    EXPECT_EQ(pages, (QList<int>{100, -100, 50}));
    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Import finished with errors"));
    EXPECT_EQ(w->labPage52->text(), QStringLiteral("150 Records inserted"));
    // Items 99 and 200 are the neighbours of the refused page, so one shows that the page before
    // it stayed and the other that the import went on after it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME IN ('Item 99', 'Item 200')")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY WHERE NAME = 'Only page two'")), 0);
    // The lists and links of the refused page must vanish together with its items. A row whose
    // COL_ID names no item would be a leftover of that page.
    for (const char *table : {"BAN_COLLECTION_QUANTITES", "BAN_COLLECTION_PURCHASES", "BAN_COL_KEY_LINK", "BAN_COL_STA_LINK"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 R WHERE NOT EXISTS (SELECT 1 FROM BAN_COLLECTION C WHERE C.ID = R.COL_ID)")
                            .arg(QLatin1String(table))),
                  0)
            << table;
    expectConnectionsBack();
}

TEST_F(ImportFromDatabaseTest, CancelKeepsTheStoredPagesAndWritesNothingOfThePageUnderWay)
{
    fillSource();
    auto w = wizardOn(sourcePath);
    // Cancel is pressed from within the report of the first page, while the import is still inside
    // btnNext->click(). The list must then hold the single entry 100: no second page is reported,
    // neither as stored nor as rolled back.
    QObject::connect(w.get(), &TfrmVarnexImportDataFromDatabase::pageWritten, [&w] { w->btnCancel->click(); });
    w->btnNext->click();
    EXPECT_EQ(pages, (QList<int>{100}));
    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Importing Cancelled"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")), 100);
    EXPECT_TRUE(w->FNeedRefresh); // the stored page is read anew
    EXPECT_EQ(w->currentPage(), 2);
    expectConnectionsBack();
}

TEST_F(ImportFromDatabaseTest, ACancelWhileTheFileIsCopiedEndsTheCopyAndLeavesNoCopy)
{
    fillSource();
    // the copies are made in this test's home
    const bool hadTemporaryFolder = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray temporaryFolder = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(vxtest::testHome()));
    // Adds up the sizes of all files inside the copy folders, hidden ones included. The result is
    // 0 both when there is no such folder and when the copy has no bytes yet.
    const auto copiedBytes = [] {
        qint64 bytes = 0;
        const QDir temporary(QDir::tempPath());
        for (const QString &copy : temporary.entryList({QStringLiteral("varnex-import-*")}, QDir::Dirs | QDir::Hidden)) {
            QDirIterator it(temporary.filePath(copy), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                bytes += QFileInfo(it.next()).size();
        }
        return bytes;
    };
    auto w = wizardOn(sourcePath);
    // the copy shows its progress from its start, beside the window; Cancel is pressed there
    qint64 copiedAtFirstProgress = -1;
    QObject::connect(w->ProgressBar, &QProgressBar::valueChanged, w.get(), [&] {
        if (copiedAtFirstProgress >= 0)
            return;
        copiedAtFirstProgress = copiedBytes();
        w->btnCancel->click();
    });
    w->btnNext->click();
    EXPECT_EQ(copiedAtFirstProgress, 0);
    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Importing Cancelled"));
    EXPECT_EQ(pages, QList<int>());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")), 0);
    // nothing was stored: closing the window reloads nothing
    EXPECT_FALSE(w->FNeedRefresh);
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("varnex-import-*")}, QDir::Dirs | QDir::Hidden), QStringList());
    expectConnectionsBack();
    if (hadTemporaryFolder)
        qputenv("TMPDIR", temporaryFolder);
    else
        qunsetenv("TMPDIR");
}

// One file is no database at all, the other a sound Firebird database without the collection's
// tables. Both must end with one error message, zero records and unchanged bytes.
TEST_F(ImportFromDatabaseTest, AFileThatCannotBeReadEndsWithItsReasonAndChangesNothing)
{
    const QString notDatabase = vxtest::tempPath(QStringLiteral("text.fdb"));
    ASSERT_TRUE(vxtest::writeFileBytes(notDatabase, QByteArray(40000, 'x')));
    const QString otherProgram = vxtest::tempPath(QStringLiteral("other.fdb"));
    {
        FbConnection other(otherProgram);
        other.create();
        other.executeImmediate(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    }
    const QByteArray notDatabaseBytes = vxtest::readFileBytes(notDatabase);
    const QByteArray otherProgramBytes = vxtest::readFileBytes(otherProgram);
    for (const QString &file : {notDatabase, otherProgram}) {
        auto w = wizardOn(file);
        dialogs.expectMessage(Dialogs::Kind::Error);
        w->btnNext->click();
        EXPECT_EQ(w->labPage51->text(), QStringLiteral("Import failed")) << file.toStdString();
        EXPECT_EQ(w->labPage52->text(), QStringLiteral("0 Records inserted"));
    EXPECT_FALSE(w->FNeedRefresh);
        expectConnectionsBack();
    }
    // The bytes are compared before the other program's database is opened again below, because
    // attaching to a file can itself change it.
    EXPECT_EQ(vxtest::readFileBytes(notDatabase), notDatabaseBytes);
    EXPECT_TRUE(vxtest::readFileBytes(otherProgram) == otherProgramBytes);
    {
        FbConnection other(otherProgram);
        other.open();
        FbTransaction tr(other, FbTransaction::Mode::ReadOnly);
        EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")).toInt(), 1);
    }
    // The loop ends with the other program's database, so the last message is the one about a file
    // the engine can open but which is not a collection.
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("is not a collection database")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")), 0);
}

// What the import says of a file it cannot read names the user's file, never the copy it reads
// from, and comes in the user's language; so does a temporary folder without room for the copy.
TEST_F(ImportFromDatabaseTest, AFileThatCannotBeReadIsNamedAsTheUserChoseIt)
{
    vxtest::ShippedTexts texts(vx::kLanguageGerman);
    ASSERT_TRUE(texts.loaded());
    // This test also runs in a child process, started at its end with this role. The child sees a
    // small file system as its argument, does only this branch and returns.
    if (vxtest::childRole() == QLatin1String("full temporary folder")) {
        qputenv("TMPDIR", QFile::encodeName(vxtest::childArgument()));
        // Qt must really take its temporary folder from the variable set above; otherwise the file
        // system filled next would not be the one the import copies to.
        ASSERT_EQ(QDir(QDir::tempPath()), QDir(vxtest::childArgument()));
        ASSERT_TRUE(vxtest::fillFileSystem(vxtest::childArgument(), 64 * 1024));
        fillSource(5);
        auto w = wizardOn(sourcePath);
        dialogs.expectMessage(Dialogs::Kind::Error);
        w->btnNext->click();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Im temporären Ordner %1 ist nicht genug Platz für eine Kopie der Datei %2.")
                                              .arg(QDir::toNativeSeparators(QDir::tempPath()), sourcePath))
            << dialogs.texts().last().toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")), 0);
        // Only the file that used up the space may be left, so the copy that found no room is gone
        // again, together with its folder.
        EXPECT_EQ(QDir(vxtest::childArgument()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("filler")});
        return;
    }

    const QByteArray collection = vxtest::readFileBytes(sourcePath);
    // The damaged cases cut the file after 32768 bytes or wipe its first 16384. A template no
    // larger than that would turn them into other cases than their names say.
    ASSERT_GT(collection.size(), 65536);
    struct Case {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        {"a text file", QByteArray(40000, 'x')},
        {"a collection cut after its first pages", collection.left(32768)},
        {"a collection with its header page wiped", QByteArray(16384, '\0') + collection.mid(16384)},
    };
    const QString damaged = vxtest::tempPath(QStringLiteral("Sammlung alt.fdb"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vxtest::writeFileBytes(damaged, c.content));
        auto w = wizardOn(damaged);
        dialogs.expectMessage(Dialogs::Kind::Error);
        w->btnNext->click();
        const QString text = dialogs.texts().last();
        // Only the beginning of the message is fixed, so more text may follow the sentence. It
        // must hold neither the folder name of the copies nor source.fdb, which is not the name of
        // the file chosen here.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Die Datei %1 ist keine Sammlungsdatenbank.").arg(damaged))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("source.fdb"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("varnex-import"))) << text.toStdString();
        EXPECT_EQ(vxtest::readFileBytes(damaged), c.content);
        expectConnectionsBack();
    }

    // The checks above have run by now, so where mount namespaces do not work only the full
    // temporary folder is left out.
    if (!vxtest::ChildRun::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    EXPECT_TRUE(vxtest::ChildRun::passedOnSmallFileSystem(QStringLiteral("full temporary folder"), vxtest::tempPath(QStringLiteral("small-temp")), 1024));
}

// The chosen file is read from a copy whatever its version: an attachment alone rewrites a
// file's header.
TEST_F(ImportFromDatabaseTest, TheChosenFileIsReadFromACopyAndKeepsItsBytes)
{
    fillSource(5);
    // An older version and the current one are both tried, as a file that needs no upgrade must be
    // read from a copy as well. The second round imports into a database that already holds the
    // first round's items, so the number of records is left open.
    for (const int version : {104, int(DatabaseSchema::CurrentVersion)}) {
        SCOPED_TRACE(version);
        {
            Source s(sourcePath);
            s.exec(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = ?"), {version});
        }
        // Read after the block has ended the connection that set the version, so that these are
        // the file's bytes as the wizard will find them.
        const QByteArray before = vxtest::readFileBytes(sourcePath);
        ASSERT_FALSE(before.isEmpty());
        auto w = wizardOn(sourcePath);
        w->btnNext->click();
        EXPECT_NE(w->labPage51->text(), QStringLiteral("Import failed"));
        EXPECT_TRUE(w->labPage52->text().endsWith(QStringLiteral(" Records inserted"))) << w->labPage52->text().toStdString();
        expectConnectionsBack();
        EXPECT_TRUE(vxtest::readFileBytes(sourcePath) == before);
    }
}

TEST_F(ImportFromDatabaseTest, AFileWithoutItemsReadsNoPage)
{
    {
        Source s(sourcePath);
        FbTransaction tr(s.db, FbTransaction::Mode::ReadOnly);
        ASSERT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt(), 0);
    }
    auto w = wizardOn(sourcePath);
    // The trace starts after the wizard is built and stops right after the click, so it holds the
    // statements of the import alone.
    FbStatementTrace::start();
    w->btnNext->click();
    const QList<FbTracedStatement> traced = FbStatementTrace::stop();
    EXPECT_EQ(w->labPage52->text(), QStringLiteral("0 Records inserted"));
    // The page query is recognised by its table alias COL. If that query is worded differently one
    // day, this text has to change with it, or the loop would find nothing to object to.
    for (const FbTracedStatement &t : traced)
        EXPECT_FALSE(t.sql.contains(QStringLiteral("FROM BAN_COLLECTION COL"))) << t.sql.toStdString();
}

// The same file is named by its full path, by a symbolic link and by its bare name relative to the
// current folder. A comparison of the path texts would catch only the first; all three must keep
// the wizard on its first page.
TEST_F(ImportFromDatabaseTest, TheOpenDatabaseIsRefusedUnderAnyOfItsNames)
{
    const QString link = vxtest::tempPath(QStringLiteral("link.fdb"));
    ASSERT_TRUE(QFile::link(path, link));
    QDir::setCurrent(QFileInfo(path).absolutePath());
    for (const QString &file : {path, link, QFileInfo(path).fileName()}) {
        auto w = wizardOn(file);
        dialogs.expectMessage(Dialogs::Kind::Information);
        w->btnNext->click();
        EXPECT_EQ(w->currentPage(), 0);
        EXPECT_FALSE(w->FNeedRefresh);
    }
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You can not import the same database."));
}

// An import that is killed leaves its copy of the chosen file in the temporary folder; the next
// import removes it, but not the copy of an import that another program is running.
TEST_F(ImportFromDatabaseTest, AnImportRemovesTheCopiesKilledImportsLeftButNotALiveOnes)
{
    // The child's part: it imports 250 items and stops for good in the report of the first page,
    // so its copy of the source is in use for as long as the process lives.
    if (vxtest::childRole() == QLatin1String("import")) {
        fillSource(250);
        auto w = wizardOn(sourcePath);
        QObject::connect(w.get(), &TfrmVarnexImportDataFromDatabase::pageWritten, [](int, bool) {
            // QSaveFile gives the file its final name only on commit, so the parent, which waits
            // for that name, does not see it before the page has been stored.
            QSaveFile sign(vxtest::childArgument());
            sign.open(QIODevice::WriteOnly);
            sign.commit();
            ::pause(); // until the test kills this process
        });
        w->btnNext->click();
        return;
    }
    // the children's temporary folder (see ChildRun) is this test's too
    const bool hadTemporaryFolder = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray temporaryFolder = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(vxtest::testHome()));
    const auto copies = [] {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("varnex-import-*")}, QDir::Dirs | QDir::Hidden);
    };
    const auto importWhile = [&](vxtest::ChildRun &child, const QString &sign) {
        child.start();
        return child.waitForFile(sign);
    };
    const QString liveSign = vxtest::tempPath(QStringLiteral("live"));
    vxtest::ChildRun live(QStringLiteral("import"), liveSign);
    ASSERT_TRUE(importWhile(live, liveSign));
    // Noted while the live import is the only one, which tells its folder from that of the second
    // child. That the count is 2 after the second child is killed also shows that its import left
    // the live copy alone.
    const QStringList liveCopy = copies();
    ASSERT_EQ(liveCopy.size(), 1);
    const QString killedSign = vxtest::tempPath(QStringLiteral("killed"));
    vxtest::ChildRun killed(QStringLiteral("import"), killedSign);
    ASSERT_TRUE(importWhile(killed, killedSign));
    killed.kill();
    ASSERT_EQ(copies().size(), 2);

    fillSource(5);
    wizardOn(sourcePath)->btnNext->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME STARTING WITH 'Item '")), 5);
    // The killed import's folder is gone, and so is the one this import made for itself; the live
    // child's folder is the only one left and still holds its file.
    EXPECT_EQ(copies(), liveCopy);
    EXPECT_TRUE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(liveCopy.value(0) + QStringLiteral("/source.fdb"))));
    live.kill();
    // With the live child killed as well, its copy no longer belongs to a running import, and the
    // next import must clear it away.
    wizardOn(sourcePath)->btnNext->click();
    EXPECT_EQ(copies(), QStringList());
    if (hadTemporaryFolder)
        qputenv("TMPDIR", temporaryFolder);
    else
        qunsetenv("TMPDIR");
}

} // namespace
