/*
 * Drives the report window, its data sets and the report engine on a filled copy of the template
 * database, and checks their results against the browser's page statement and plain SQL. A
 * condition and a sort order go into ReportWindowSets, a data source reads the rows, the engine
 * prints them into a prepared document, and the window previews, edits or exports it. Dialog
 * answers are queued before the action that opens the dialogs, since the action runs them before
 * it returns. Work started by showing the window or choosing a report runs on timers, so those
 * tests turn the event loop until a state is reached.
 */
#include "CollectionFiller.h"
#include "ProgramContextTest.h"
#include "StatusOrderCases.h"
#include "TestSupport.h"

#include "data/CollectionCondition.h"
#include "data/CollectionStatements.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ExportOptionsDialog.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportDesignerDocument.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"
#include "statistics/ReportWindowSets.h"
#include "core/BusyWindows.h"
#include "statistics/frmVarnexDlgMsgWithStopButton.h"
#include "statistics/frmVarnexMainReport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace vx;

namespace {

// Turns the event loop until the condition holds or the time is up. The condition is asked once
// more at the end, so one met just at the limit still counts; as it is called repeatedly, it must
// not change anything.
bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(5);
    return done();
}

// The values of one column of a set, as the engine reads them.
QStringList column(ReportDataSource &source, const QString &set, const QString &name)
{
    QString error;
    // EXPECT is used because googletest's ASSERT macros need a function without a return value.
    // The work goes on after a failure, which is why the loop below tests rows before using it.
    EXPECT_TRUE(source.begin(&error)) << error.toStdString();
    const int index = source.set(set).columnIndex(name);
    EXPECT_GE(index, 0) << set.toStdString() << "." << name.toStdString();
    QStringList values;
    auto rows = source.rows(set, &error);
    EXPECT_TRUE(rows) << error.toStdString();
    while (rows && rows->next())
        values << rows->value(index).toString();
    // Each begin is paired with an end, so a test can read several columns from the same source
    // one after the other.
    source.end();
    return values;
}

// Sets up the program context with 120 items and two report folders, one of the program and one of
// the user. The program's folder starts with a single template; tests add further files before
// they open the window.
class ReportWindowTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        ASSERT_TRUE(openTemplateCopy());
        // Later totals build on this number: 120 and 3000 extra items make 3120, 120 and 1380 make
        // 1500.
        vxtest::fillCollection(*dm->ADConnection1, {120, 3, false});
        TSettings &s = ctx.settings();
        // Both folders end with a slash, because file names are appended to them directly here and
        // in the tests.
        s.ApplicationPath = vxtest::tempPath(QStringLiteral("program")) + QLatin1Char('/');
        s.UserReporsPath = vxtest::tempPath(QStringLiteral("user/Reports")) + QLatin1Char('/');
        systemFolder = s.ApplicationPath + QStringLiteral("Resource/Reports/");
        QDir().mkpath(systemFolder);
        QDir().mkpath(s.UserReporsPath);
        // QFile::copy does not create folders, so the paths have to be made before this line.
        ASSERT_TRUE(QFile::copy(vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports/Banknote List.fr3"),
                                systemFolder + QStringLiteral("Banknote List.fr3")));
    }
    QStringList listed(TfrmVarnexMainReport &w)
    {
        QStringList names;
        for (int i = 0; i < w.lcbReportList->count(); ++i)
            names << w.lcbReportList->itemText(i);
        return names;
    }
    // Shows the window and waits for its first preparation: the show timer has stopped, the ribbon
    // is enabled again and there is at least one page. A failed ASSERT leaves only this method, so
    // the calling test would still go on.
    void open(TfrmVarnexMainReport &w)
    {
        w.show();
        ASSERT_TRUE(waitFor([&] { return !w.tmrFormShow->isActive() && w.dxRibbon1->isEnabled() && w.preparedDocument()->pageCount() > 0; }));
    }
    // The items the browser's page statement gives for the condition and sort lists, in its order.
    QStringList browserOrder(const QString &where, const QStringList &sort, const QStringList &descending)
    {
        // Pairs of the row number and the id. The number comes from the page statement itself and
        // not from the order of fetching.
        QList<std::pair<int, QString>> rows;
        FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, CollectionPageStatement(where, sort, descending, 1000, 0));
        st.execute();
        while (st.fetch())
            rows.append({st.value(CollectionSql::pageRowColumn()).toInt(), st.value(QStringLiteral("ID")).toString()});
        // Pairs sort by their first part, so this puts the ids into the order of the row numbers,
        // even if the engine delivers the rows otherwise.
        std::sort(rows.begin(), rows.end());
        QStringList out;
        for (const auto &r : rows)
            out << r.second;
        return out;
    }
    // 3,000 more items, named "Extra 0" and on.
    void addExtraItems()
    {
        // The loop runs inside the engine as a single statement, which saves 3000 separate
        // inserts.
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INT = 0; BEGIN WHILE (I < 3000) DO BEGIN "
                            "INSERT INTO BAN_COLLECTION (NAME) VALUES ('Extra ' || :I); I = I + 1; END END"));
    }
    // A band of the items' names.
    static ReportTemplate namesTemplate()
    {
        // One data band with one text object. A printed row thus gives one item in the document,
        // and tests can count rows by counting items.
        ReportTemplate t;
        ReportBand items;
        items.kind = ReportBand::Kind::MasterData;
        // The name has to be that of the main set which ReportWindowSets::addTo registers.
        items.dataSet = QStringLiteral("frDBDataset");
        ReportObject name;
        name.rect = QRectF(0, 0, 60, 5);
        // The name in brackets is replaced by the row's value on printing, which lets a test
        // compare printed texts between runs.
        name.text = QStringLiteral("[frDBDataset.\"NAME\"]");
        items.objects << name;
        t.bands << items;
        return t;
    }
    QString systemFolder;
};

// Status links stored against the order of their digits, in lists whose text order is not the
// items' order: the report lists and sorts the statuses as the browser does.
struct ReportStatusOrderTest : ::testing::Test {
    // Works on a bare connection without the program context, since only the data sets are looked
    // at and no window is opened.
    void SetUp() override
    {
        db.setDatabase(vxtest::copyTemplateDatabase());
        db.open();
        vxtest::addItemsWithStatusesOutOfOrder(db);
    }
    FbConnection db;
};

} // namespace

TEST_F(ReportStatusOrderTest, TheReportListsAndSortsTheStatusesAsTheBrowser)
{
    // The same check for the list of ids and the list of names, because either column can be the
    // one the browser sorts by.
    for (const char *column : {"STATUS_ID", "STATUS_NAME"}) {
        SCOPED_TRACE(column);
        const QString c = QLatin1String(column);
        const QStringList expected = vxtest::expectedStatusOrder(c);
        // The browser is checked against the expected order first. If only the comparison at the
        // end fails, the fault lies on the report's side.
        EXPECT_EQ(vxtest::browserPageByStatus(db, c), expected);
        SqlReportDataSource source(db);
        // The empty condition takes in all items. The id as second sort column settles the order
        // of items whose status lists are equal.
        ReportWindowSets::addTo(source, QString(), QStringLiteral(" ORDER BY ") + c + QStringLiteral(", COL.ID"), {});
        QString error;
        ASSERT_TRUE(source.begin(&error)) << error.toStdString();
        const ReportSetInfo set = source.set(QStringLiteral("frDBDataset"));
        QStringList got;
        auto rows = source.rows(QStringLiteral("frDBDataset"), &error);
        while (rows && rows->next()) {
            // Both columns must hold the same text, so a template may print either of them.
            EXPECT_EQ(rows->value(set.columnIndex(QStringLiteral("STATUS"))), rows->value(set.columnIndex(QStringLiteral("STATUS_NAME"))));
            got << vxtest::statusRow(rows->value(set.columnIndex(QStringLiteral("ID"))), rows->value(set.columnIndex(QStringLiteral("STATUS_ID"))),
                                     rows->value(set.columnIndex(QStringLiteral("STATUS_NAME"))));
        }
        source.end();
        // Compared without sorting, as the order of the rows is part of what is tested.
        EXPECT_EQ(got, expected);
    }
}

TEST_F(ReportWindowTest, TheSetsHoldTheBrowsersItemsInItsOrderAndTheDetailsOfThoseItems)
{
    // a denomination longer than twenty characters and the browser's order by status names
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET DENOMINATION = '1000000000000000000000000' WHERE ID = 5"));
    // Limits the sets to the first sixty ids, so a set that ignored the condition would show
    // surplus rows.
    const QString where = QStringLiteral(" WHERE COL.ID <= 60");
    // the browser's sort lists and the order it hands to the report
    const struct {
        // The two lists are the browser's form of the sort and order is the report's form of the
        // same sort. They have to be changed together, or the comparison is between two different
        // orders.
        QStringList sort, descending;
        const char *order;
    } orders[] = {{{QStringLiteral("NAME")}, {QStringLiteral("NAME")}, " ORDER BY COL.NAME DESC, COL.ID"},
                  {{QStringLiteral("STATUS_NAME")}, {}, " ORDER BY STATUS_NAME, COL.ID"},
                  {{QStringLiteral("STATUS_ID")}, {QStringLiteral("STATUS_ID")}, " ORDER BY STATUS_ID DESC, COL.ID"}};
    for (const auto &o : orders) {
        SCOPED_TRACE(o.order);
        SqlReportDataSource source(*dm->ADConnection1);
        ReportWindowSets::addTo(source, where, QLatin1String(o.order), {QStringLiteral("Shelf"), QString(), QString()});
        // The ids are compared in sequence, so both a missing item and a wrong position show up.
        EXPECT_EQ(column(source, QStringLiteral("frDBDataset"), QStringLiteral("ID")), browserOrder(where, o.sort, o.descending));
    }

    SqlReportDataSource source(*dm->ADConnection1);
    ReportWindowSets::addTo(source, where, QString(), {QStringLiteral("Shelf"), QString(), QString()});
    // The shown denomination must begin with the complete number and a blank. The blank proves
    // that the number was not cut off at some length.
    const QStringList denomination = column(source, QStringLiteral("frDBDataset"), QStringLiteral("DENOMINATION_SHOW"));
    EXPECT_TRUE(std::any_of(denomination.begin(), denomination.end(),
                            [](const QString &d) { return d.startsWith(QLatin1String("1000000000000000000000000 ")); }));
    // The names given to addTo come back as a set of one row, from which a template can take its
    // captions.
    EXPECT_EQ(column(source, QStringLiteral("frDBCustomFieldsNames"), QStringLiteral("CUSTOM1")), QStringList{QStringLiteral("Shelf")});

    // every detail set holds exactly the rows that the plain statements give the items of the condition
    const struct {
        const char *set;
        // The place %1 takes the condition with its WHERE, inside a subquery that uses the alias
        // COL. The detail rows are therefore picked by the same items as the main set.
        const char *original;
    } details[] = {
        {"frDBDatasetQunatitiesAll", "SELECT Q.ID FROM BAN_COLLECTION_QUANTITES Q WHERE (Q.COL_ID IN (SELECT ID FROM BAN_COLLECTION COL%1)) ORDER BY Q.COL_ID, Q.CONDITION, Q.CERTIFIED_BY"},
        {"frDBDatasetQunatitiesSell", "SELECT Q.ID FROM BAN_COLLECTION_QUANTITES Q WHERE (Q.COL_ID IN (SELECT ID FROM BAN_COLLECTION COL%1)) AND ((COALESCE(Q.VALUE_SELL, 0) <> 0)) ORDER BY Q.COL_ID, Q.CONDITION, Q.CERTIFIED_BY"},
        {"frDBDatasetPurchases", "SELECT PUR.ID FROM BAN_COLLECTION_PURCHASES PUR WHERE (PUR.COL_ID IN (SELECT ID FROM BAN_COLLECTION COL%1)) ORDER BY PUR.COL_ID, PUR.PURCHASE_DATE"},
        {"frDBDatasetSales", "SELECT SAL.ID FROM BAN_COLLECTION_SALES SAL WHERE (SAL.COL_ID IN (SELECT ID FROM BAN_COLLECTION COL%1)) ORDER BY SAL.COL_ID, SAL.SALE_DATE"},
    };
    for (const auto &d : details) {
        SCOPED_TRACE(d.set);
        QStringList expected;
        FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, QString::fromLatin1(d.original).arg(where));
        st.execute();
        while (st.fetch())
            expected << st.value(0).toString();
        // Without this a filler that made no sales or purchases would let two empty lists pass as
        // equal.
        EXPECT_FALSE(expected.isEmpty());
        // rows equal in the sort columns come in no defined order
        QStringList got = column(source, QString::fromLatin1(d.set), QStringLiteral("ID"));
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
    }
}

// Reads the same items in several ways (keys in parts, keys in chunks, all columns or a few) and
// compares each with the single main statement. Small sizes force many boundaries, where rows are
// most easily lost, doubled or misplaced.
TEST_F(ReportWindowTest, TheItemsReadByKeyChunksOrForAFewColumnsAreTheRowsOfTheOneStatementInItsOrder)
{
    // Leaves a gap at item 7, so the ids are not consecutive. 60 ids without one make the 59 rows
    // asserted further down.
    const QString where = QStringLiteral(" WHERE COL.ID <= 60 AND COL.ID <> 7");
    // The orders cover a descending column, a list of statuses, a sum, a computed name and year,
    // plain ascending columns and no order at all. Only COL.NAME and COL.ISSUED_YEAR ascending are
    // expected to allow reading the first keys apart.
    const QString orders[] = {QStringLiteral(" ORDER BY COL.NAME DESC, COL.ID"), QStringLiteral(" ORDER BY STATUS_NAME, COL.ID"),
                              QStringLiteral(" ORDER BY Q.SUM_QUANTITY_HAVE DESC, COL.NAME, COL.ID"),
                              QStringLiteral(" ORDER BY NAME_YEAR, COL.ID"), QStringLiteral(" ORDER BY COL.NAME, COL.ID"),
                              QStringLiteral(" ORDER BY COL.ISSUED_YEAR, COL.ID"), QString()};
    // names equal but for their case where one part of the keys ends, and more empty years than a part holds
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET NAME = CASE MOD(ID, 3) WHEN 0 THEN 'alpha' WHEN 1 THEN 'ALPHA' ELSE NAME END "
                        "WHERE ID < 20"));
    // Seven items without a year against parts of five keys. A part must end among the empty
    // years, and the next one has to go on by the id there, where a comparison with NULL would
    // find nothing.
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET ISSUED_YEAR = NULL WHERE ID IN (4, 9, 33, 40, 41, 42, 50)"));
    const QStringList few = {QStringLiteral("ID"), QStringLiteral("NAME_YEAR"), QStringLiteral("STATUS"), QStringLiteral("KEYWORDS"),
                             QStringLiteral("SUM_QUANTITY_HAVE")};
    // Item 3's statuses and keywords linked against their own order; a status that is not the
    // program's own is no status of the list.
    exec(QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE COL_ID = 3"));
    exec(QStringLiteral("DELETE FROM BAN_COL_KEY_LINK WHERE COL_ID = 3"));
    // SYS = 0 marks a status that is not the program's own. It is linked to item 3 between two
    // others, so a list that failed to leave it out would show it.
    exec(QStringLiteral("INSERT INTO BAN_STATUS (NAME, SYS) VALUES ('Mine', 0)"));
    // Linked in the order 3, Mine, 1, while the set must give 1,3. A list in link order would be
    // caught by this.
    for (const char *link : {"SELECT 3, ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 3",
                             "SELECT 3, ID FROM BAN_STATUS WHERE NAME = 'Mine'",
                             "SELECT 3, ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1"})
        exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) ") + QString::fromLatin1(link));
    // Women is linked before Agriculture, against the alphabet. The links are made by selecting
    // the names, so both keywords must exist in the template for this to insert anything.
    for (const char *keyword : {"Women", "Agriculture"})
        exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) SELECT 3, ID FROM BAN_KEYWORDS WHERE NAME = '%1'")
                 .arg(QLatin1String(keyword)));
    // The engine's own lists come in no defined order: their parts are compared sorted.
    const QStringList lists = {QStringLiteral("STATUS_ID"), QStringLiteral("STATUS"), QStringLiteral("STATUS_NAME"),
                               QStringLiteral("KEYWORDS")};
    // Brings list columns to a common form, so Trade,Have and Have,Trade compare as equal. Other
    // values pass unchanged.
    const auto text = [&lists](const QString &column, const QVariant &value) {
        if (!lists.contains(column, Qt::CaseInsensitive))
            return value.toString();
        QStringList parts = value.toString().split(QLatin1Char(','));
        parts.sort();
        return parts.join(QLatin1Char(','));
    };
    for (const QString &order : orders) {
        SCOPED_TRACE(order.toStdString());
        SqlReportDataSource source(*dm->ADConnection1);
        // The last argument is the number of keys in a part, five here, which spreads 59 items
        // over many parts.
        ReportWindowSets::addTo(source, where, order, {}, 5);
        {
            // the first keys apart where the engine gives the first column's order at once (an
            // index, ascending)
            FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
            const bool apart = order.startsWith(QLatin1String(" ORDER BY COL.")) && !order.contains(QLatin1String("DESC"));
            // A null previous asks for the first part. No value means that the order does not
            // allow parts, so the keys have to be read in another way.
            EXPECT_EQ(ReportWindowSets::nextKeyPart(tr, where, order, 5, nullptr).has_value(), apart);
        }
        // 59 keys make eight chunks of seven and a last one of three. The set must have been added
        // before, as the key order is attached to it by name. Without an order there is no key
        // sequence to follow, so that case is left as addTo made it.
        if (!order.isEmpty()) // chunks of seven keys, the last one short
            source.setKeyOrder(QStringLiteral("frDBDataset"), ReportWindowSets::keyStatement(where, order), QStringLiteral("COL.ID"), 7);
        const ReportSetInfo info = source.set(QStringLiteral("frDBDataset"));
        // One flag per column of the set, telling the source which columns are needed. The few
        // columns include lists and a sum.
        QVector<bool> all(info.columns.size(), true), some(info.columns.size(), false);
        for (const QString &name : few)
            some[info.columnIndex(name)] = true;
        QStringList expected, expectedFew;
        {
            // The block ends the reference read, with its transaction, before the source begins
            // its own.
            FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
            FbStatement st(tr, ReportWindowSets::mainStatement(where, order));
            st.execute();
            while (st.fetch()) {
                QStringList row, part;
                // Pictures count as empty text here, so the set must give an empty string for them
                // as well for the rows to be equal.
                for (const ReportColumn &c : info.columns)
                    row << (c.picture ? QString() : text(c.name, st.value(c.name)));
                for (const QString &name : few)
                    part << text(name, st.value(name));
                expected << row.join(QLatin1Char('|'));
                expectedFew << part.join(QLatin1Char('|'));
            }
        }
        // 60 ids less item 7. Stops at once if the filler no longer makes ids 1 to 60, as all row
        // comparisons below rest on them.
        ASSERT_EQ(expected.size(), 59);
        // Lives outside the lambda because the checks after each read need it. Each call of read
        // overwrites it, so its cells match the columns of the latest call.
        QStringList item3; // as read, before its lists are sorted
        const auto read = [&](const QVector<bool> &used) {
            QStringList got;
            QString error;
            EXPECT_TRUE(source.begin(&error)) << error.toStdString();
            auto rows = source.rows(QStringLiteral("frDBDataset"), used, &error);
            EXPECT_TRUE(rows) << error.toStdString();
            while (rows && rows->next()) {
                QStringList row;
                // Only flagged columns are asked for; the others may not have been read at all.
                for (int c = 0; c < info.columns.size(); ++c)
                    if (used.at(c))
                        row << rows->value(c).toString();
                // Relies on ID being the first of the used columns, which holds for the full set
                // and for the few.
                if (row.first() == QLatin1String("3"))
                    item3 = row;
                // c runs over all columns of the set, i only over the used ones, so that a cell is
                // paired with the name of its own column.
                for (int c = 0, i = 0; c < info.columns.size(); ++c)
                    if (used.at(c)) {
                        row[i] = text(info.columns.at(c).name, row.at(i));
                        ++i;
                    }
                got << row.join(QLatin1Char('|'));
            }
            source.end();
            return got;
        };
        // A lambda without a return value, so that ASSERT may be used: the sizes have to agree
        // before rows are taken by index from both lists.
        const auto same = [](const QStringList &got, const QStringList &wanted) {
            ASSERT_EQ(got.size(), wanted.size());
            for (qsizetype i = 0; i < got.size(); ++i)
                EXPECT_EQ(got.at(i).toStdString(), wanted.at(i).toStdString()) << "row " << i;
        };
        same(read(all), expected);
        // Valid only after reading all columns, when a cell's position equals its column index.
        // After reading a few the positions are counted by hand.
        const auto in = [&info](const QString &column) { return info.columnIndex(column); };
        ASSERT_FALSE(item3.isEmpty());
        // the statuses in the order of their digits, as the browser lists them; the keywords in
        // the order the links were made
        EXPECT_EQ(item3.at(in(QStringLiteral("STATUS_ID"))), QStringLiteral("1,3"));
        EXPECT_EQ(item3.at(in(QStringLiteral("STATUS"))), QStringLiteral("Have,Trade"));
        EXPECT_EQ(item3.at(in(QStringLiteral("STATUS_NAME"))), QStringLiteral("Have,Trade"));
        EXPECT_EQ(item3.at(in(QStringLiteral("KEYWORDS"))), QStringLiteral("Women,Agriculture"));
        // in the set's column order: ID, NAME_YEAR, the lists, then the sum
        same(read(some), expectedFew);
        // Positions in the short row are ID 0, NAME_YEAR 1, STATUS 2, KEYWORDS 3 and the sum 4, so
        // two cells from 2 are the lists. They must keep their order when read without the other
        // columns.
        EXPECT_EQ(item3.mid(2, 2), (QStringList{QStringLiteral("Have,Trade"), QStringLiteral("Women,Agriculture")}));
    }
}

TEST_F(ReportWindowTest, ListsBothFoldersByNameAndPreviewsTheFirst)
{
    const QString user = ctx.settings().UserReporsPath;
    ASSERT_TRUE(QFile::copy(systemFolder + QStringLiteral("Banknote List.fr3"), user + QStringLiteral("Banknote List.fr3")));
    // The doubled extension is left off the listed name completely, while the path in the data set
    // keeps the real file name.
    ASSERT_TRUE(QFile::copy(systemFolder + QStringLiteral("Banknote List.fr3"), user + QStringLiteral("A list.fr3.fr3")));
    // A folder that is named like a template must not appear in the list.
    QDir(user).mkdir(QStringLiteral("folder.fr3"));
    TfrmVarnexMainReport w;
    // The condition has to be set before the window is shown, because showing it starts the first
    // preparation.
    w.FsMainFormFilter = QStringLiteral(" WHERE COL.ID <= 30");
    open(w);
    // The same name in both folders is listed twice, so a name alone does not identify a report.
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("A list"), QStringLiteral("Banknote List"), QStringLiteral("Banknote List")}));
    EXPECT_EQ(w.lcbReportList->currentText(), QStringLiteral("A list"));
    EXPECT_EQ(w.cdsReportList->field(QStringLiteral("FILE_PATH")).asString(), user + QStringLiteral("A list.fr3.fr3"));
    EXPECT_EQ(w.edtPageNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(w.edtPageCount->text(), QString::number(w.preparedDocument()->pageCount()));

    // choosing another template previews it once
    const int before = w.preparedDocument()->pageCount();
    w.lcbReportList->setCurrentIndex(1);
    // A choice is handled by a timer, not at once; the preview belongs to the new choice only
    // after the timer has stopped.
    EXPECT_TRUE(waitFor([&] { return !w.tmrReportList->isActive(); }));
    // The item's data holds the path, which tells the two equal names apart. The record of the
    // data set must follow the chosen item.
    EXPECT_EQ(w.cdsReportList->field(QStringLiteral("FILE_PATH")).asString(), w.lcbReportList->currentData().toString());
    // All three files are copies of one template, so under the same condition the page count
    // cannot change.
    EXPECT_EQ(w.preparedDocument()->pageCount(), before);
}

TEST_F(ReportWindowTest, SavingASystemTemplateAsksForANewFileWhichIsListedAndChosen)
{
    const QString system = systemFolder + QStringLiteral("Banknote List.fr3");
    // The content before editing, to prove later that the refused save left the system file as it
    // was.
    const QByteArray original = vxtest::readFileBytes(system);
    const QString mine = ctx.settings().UserReporsPath + QStringLiteral("Mine.fr3");
    TfrmVarnexMainReport w;
    open(w);

    // The queue follows the order of events: the designer opens, saving is refused with a message,
    // then a file name is asked for. The function runs in place of the designer's own exec and
    // returns Rejected, as when it is closed without a choice.
    dialogs.expectExec([](QDialog *d) {
            auto *designer = qobject_cast<ReportDesigner *>(d);
            designer->document()->addBand(ReportBand::Kind::Summary);
            designer->actSave->trigger();
            EXPECT_FALSE(designer->isModified());
            return int(QDialog::Rejected);
        })
        .expectMessage(Dialogs::Kind::Information)
        .expectPath(Dialogs::Kind::SaveFile, ctx.settings().UserReporsPath + QStringLiteral("Mine"));
    w.acnEditPreview->trigger();
    // Request 0 is the designer itself, so the message is number 1.
    EXPECT_EQ(dialogs.requests().at(1).text, QStringLiteral("You cannot edit system reports."));
    EXPECT_EQ(vxtest::readFileBytes(system), original);
    // The answer to the save dialog was Mine without an extension, yet the file must exist as
    // Mine.fr3.
    ASSERT_TRUE(QFileInfo::exists(mine));
    EXPECT_TRUE(w.newReportSaved());
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("Banknote List"), QStringLiteral("Mine")}));
    EXPECT_EQ(w.lcbReportList->currentText(), QStringLiteral("Mine"));
    EXPECT_EQ(w.cdsReportList->field(QStringLiteral("FILE_PATH")).asString(), mine);
    // The band added in the designer is the last one, so the window has taken over the saved
    // template and not the old one.
    EXPECT_EQ(w.report().bands.last().kind, ReportBand::Kind::Summary);

    // Save As into the program's folder is refused too, whatever way the path is written
    dialogs.expectExec([](QDialog *d) {
            auto *designer = qobject_cast<ReportDesigner *>(d);
            // Here the path is asked for first and the refusal follows, the reverse of the save
            // above. The detour through .. needs the folders to be compared in a resolved form, as
            // the plain texts differ.
            designer->actSaveAs->trigger();
            return int(QDialog::Rejected);
        })
        .expectPath(Dialogs::Kind::SaveFile, ctx.settings().ApplicationPath + QStringLiteral("Resource/../Resource/Reports/Other.fr3"))
        .expectMessage(Dialogs::Kind::Information);
    w.acnEditPreview->trigger();
    EXPECT_FALSE(QFileInfo::exists(systemFolder + QStringLiteral("Other.fr3")));
    // The flag was true after the first edit, so it has to be reset for each visit to the
    // designer.
    EXPECT_FALSE(w.newReportSaved());

    // a plain save of the user's own template writes it in place and previews it again
    dialogs.expectExec([](QDialog *d) {
        auto *designer = qobject_cast<ReportDesigner *>(d);
        designer->document()->addBand(ReportBand::Kind::PageFooter);
        designer->actSave->trigger();
        return int(QDialog::Rejected);
    });
    w.acnEditPreview->trigger();
    EXPECT_TRUE(w.reportChanged());
    ReportTemplate saved;
    // Loaded from the file, so this checks what was written and not what the window holds in
    // memory.
    ASSERT_TRUE(saved.load(mine, nullptr));
    EXPECT_EQ(saved.bands.last().kind, ReportBand::Kind::PageFooter);
}

TEST_F(ReportWindowTest, AMissingOrDamagedTemplatePreviewsNothingAndIsNotDesigned)
{
    const QString damaged = ctx.settings().UserReporsPath + QStringLiteral("Damaged.fr3");
    // The root element is not closed, so the file can be listed but not read as a template.
    ASSERT_TRUE(vxtest::writeFileBytes(damaged, "<VarnexReport version=\"1\"><Page/>"));
    TfrmVarnexMainReport w;
    open(w);
    ASSERT_EQ(listed(w), (QStringList{QStringLiteral("Banknote List"), QStringLiteral("Damaged")}));

    // The expected message is queued before the choice, because the preview starts from a timer
    // while the loop below is waiting.
    dialogs.expectMessage(Dialogs::Kind::Error);
    w.lcbReportList->setCurrentIndex(1);
    EXPECT_TRUE(waitFor([&] { return dialogs.pending() == 0; }));
    EXPECT_TRUE(dialogs.requests().last().text.contains(QStringLiteral("Damaged.fr3")));
    // No pages may remain from the report previewed before, or the user would take them for the
    // damaged one.
    EXPECT_EQ(w.preparedDocument()->pageCount(), 0);
    dialogs.expectMessage(Dialogs::Kind::Warning);
    w.acnEditPreview->trigger(); // no designer

    // Removed only after the list was filled, so the list still offers a file that is gone.
    QFile::remove(systemFolder + QStringLiteral("Banknote List.fr3"));
    dialogs.expectMessage(Dialogs::Kind::Warning);
    w.lcbReportList->setCurrentIndex(0);
    EXPECT_TRUE(waitFor([&] { return dialogs.pending() == 0; }));
    EXPECT_TRUE(dialogs.requests().last().text.contains(QStringLiteral("not found")));
    EXPECT_EQ(w.preparedDocument()->pageCount(), 0);
}

TEST_F(ReportWindowTest, StopEndsThePreparationAndTheWindowStaysUsable)
{
    TfrmVarnexMainReport w;
    // Set before the window is shown, as the first preparation starts on its own and would
    // otherwise run with the default interval.
    w.engine()->setEventInterval(0);
    // the Stop window stays above the window whose work it stops: a window of its own, owned by
    // that window and transient for it
    bool stopWindowAbove = false;
    // Runs inside the preparation, so the click at the fifth band arrives while the work is under
    // way.
    QObject::connect(w.engine(), &ReportEngine::bandPrinted, &w, [&w, &stopWindowAbove](int count) {
        if (count == 5)
            if (auto *progress = w.findChild<TfrmVarnexDlgMsgWithStopButton *>()) {
                // windowHandle is null until a native window exists, so it is tested before its
                // transient parent is asked for.
                stopWindowAbove = progress->isWindow() && progress->isVisible() && progress->windowHandle()
                                  && progress->windowHandle()->transientParent() == w.windowHandle();
                progress->btnStop->click();
            }
    });
    w.show();
    // Waits for the loaded template and not for pages, as open does, since a preparation stopped
    // this early need not leave any.
    ASSERT_TRUE(waitFor([&] { return !w.tmrFormShow->isActive() && w.dxRibbon1->isEnabled() && w.report().bands.size() > 0; }));
    EXPECT_TRUE(stopWindowAbove);
    EXPECT_TRUE(w.engine()->wasStopped());
    // The Stop window has to be destroyed and not only hidden, as findChild finds hidden windows
    // too.
    EXPECT_EQ(w.findChild<TfrmVarnexDlgMsgWithStopButton *>(), nullptr);
    EXPECT_TRUE(w.dxRibbon1->isEnabled());
    EXPECT_TRUE(w.acnEditPreview->isEnabled());
}

// The windows on the screen, lowest first, as the program asks for them: a window shown or raised
// goes on top, a window hidden leaves the stack.
class WindowStack : public QObject {
public:
    // A filter on the application sees the events of every widget, so windows the program creates
    // by itself are noticed too. A QApplication must exist before an object of this class.
    WindowStack() { qApp->installEventFilter(this); }
    ~WindowStack() override { qApp->removeEventFilter(this); }
    // The window the user reaches at a point of the screen.
    QWidget *topAt(const QPoint &global) const
    {
        const QList<QWidget *> all = at(global);
        return all.isEmpty() ? nullptr : all.last();
    }
    // Every window at a point of the screen, lowest first.
    QList<QWidget *> at(const QPoint &global) const
    {
        QList<QWidget *> out;
        // An entry turns null when its window is deleted. Visibility and the frame are looked up
        // now, so a window moved since it was shown is judged by its present place.
        for (const QPointer<QWidget> &w : m_order)
            if (w && w->isVisible() && w->frameGeometry().contains(global))
                out << w.data();
        return out;
    }

protected:
    // Only watches: each path returns false, so the events reach their receivers as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->isWindow())
            return false;
        if (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange || event->type() == QEvent::Hide
            || event->type() == QEvent::Destroy) {
            // Removing first keeps a window in the list once and lets the append below move it to
            // the top.
            m_order.removeAll(widget);
            if (event->type() != QEvent::Hide && event->type() != QEvent::Destroy)
                m_order.append(widget);
        }
        return false;
    }

private:
    // Lowest window first, top window last. Guarded pointers, since the list does not own the
    // windows and they may be deleted at any time.
    QList<QPointer<QWidget>> m_order;
};

// The first preparation, which the window starts behind its loading window: from the moment it
// shows its Stop, that window is the top one where its button lies and no other busy window lies
// there, all along the work; a click there stops the preparation.
TEST_F(ReportWindowTest, TheFirstPreparationsStopIsOnTopAllAlongAndAClickStopsIt)
{
    // Declared before the window under test, so it sees the window's first show event and is
    // destroyed after it.
    WindowStack stack;
    TfrmVarnexMainReport w;
    w.engine()->setEventInterval(0);
    // Bands looked at and bands where all was right. Comparing the two at the end covers the whole
    // run and not just a single moment.
    int checked = 0, onTop = 0;
    QObject::connect(w.engine(), &ReportEngine::bandPrinted, &w, [&](int count) {
        auto *progress = w.findChild<TfrmVarnexDlgMsgWithStopButton *>();
        // A band without a Stop window is not counted, so the minimum at the end is what catches a
        // window that is shown late.
        if (!progress)
            return;
        // The middle of the button in screen coordinates, the form in which the stack compares
        // window frames.
        const QPoint button = progress->btnStop->mapToGlobal(progress->btnStop->rect().center());
        ++checked;
        QList<QWidget *> busy; // the busy windows there: the Stop window alone
        for (QWidget *window : stack.at(button))
            if (qobject_cast<TfrmVarnexDlgBusyBase *>(window))
                busy << window;
        // Being on top is not enough: a loading window below the Stop at this point would make the
        // list two long and fail the check.
        if (stack.topAt(button) == progress && busy == QList<QWidget *>{progress})
            ++onTop;
        // A real mouse click rather than a call of click, so the event goes the way of a user's
        // click on the button.
        if (count == 40)
            QTest::mouseClick(progress->btnStop, Qt::LeftButton);
    });
    w.show();
    ASSERT_TRUE(waitFor([&] { return !w.tmrFormShow->isActive() && w.dxRibbon1->isEnabled() && w.report().bands.size() > 0; }));
    // At least forty bands must have been seen with the Stop window present, which rules out a
    // pass with 0 equal to 0.
    EXPECT_GE(checked, 40);
    EXPECT_EQ(onTop, checked);
    EXPECT_TRUE(w.engine()->wasStopped());
    EXPECT_EQ(w.findChild<TfrmVarnexDlgLoading *>(), nullptr);
}

// A Stop asked while the items' keys are still read in the browser's order is seen during that
// read: the preparation ends before the first item, not after all the keys were read.
TEST_F(ReportWindowTest, AStopWhileTheKeysAreReadEndsBeforeTheFirstItem)
{
    addExtraItems();
    SqlReportDataSource source(*dm->ADConnection1);
    // No size of key parts is given here, in contrast to the tests that follow.
    ReportWindowSets::addTo(source, QString(), QStringLiteral(" ORDER BY COL.NAME, COL.ID"), {});
    const ReportTemplate t = namesTemplate();
    ReportEngine engine;
    engine.setDataSource(&source);
    // Asks for the stop as soon as the engine reports its start, before any row was printed.
    QObject::connect(&engine, &ReportEngine::progressStarted, &engine, &ReportEngine::stop);
    PreparedDocument document;
    EXPECT_FALSE(engine.prepare(t, &document));
    EXPECT_TRUE(engine.wasStopped());
    // Pages may have been begun, but none may hold an item.
    for (int i = 0; i < document.pageCount(); ++i)
        EXPECT_TRUE(document.page(i).items().isEmpty());
    // the same source prepares whole afterwards
    QObject::disconnect(&engine, &ReportEngine::progressStarted, &engine, &ReportEngine::stop);
    EXPECT_TRUE(engine.prepare(t, &document));
    // The second run must not be marked by the stop: all 3120 names, each in a band of its own,
    // fill well over fifty pages.
    EXPECT_GT(document.pageCount(), 50);
}

// A Stop while the rest of the keys is read ahead ends the preparation with the rows of the keys
// read first; the read given up ends beside, and the same source prepares whole at once after it.
TEST_F(ReportWindowTest, AStopWhileTheRestOfTheKeysIsReadAheadKeepsTheFirstRowsAndTheSourcePreparesAgain)
{
    addExtraItems();
    SqlReportDataSource source(*dm->ADConnection1);
    // The first part has forty keys. The stop at band 10 falls within it, so the rows printed so
    // far need nothing from the keys still being read.
    ReportWindowSets::addTo(source, QString(), QStringLiteral(" ORDER BY COL.NAME, COL.ID"), {}, 40);
    const ReportTemplate t = namesTemplate();
    ReportEngine engine;
    engine.setDataSource(&source);
    // The connection is kept so that it can be cut before the full runs, which would otherwise
    // stop at band 10 again.
    const auto stopAtTen = QObject::connect(&engine, &ReportEngine::bandPrinted, &engine, [&engine](int count) {
        if (count == 10)
            engine.stop();
    });
    PreparedDocument document;
    EXPECT_FALSE(engine.prepare(t, &document));
    EXPECT_TRUE(engine.wasStopped());
    QStringList names;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QList<ReportItem> pageItems = document.page(i).items();
        for (const ReportItem &item : pageItems)
            names << item.text;
    }
    // One text per band, so exactly ten names show that nothing was printed after the stop.
    EXPECT_EQ(names.size(), 10);
    QObject::disconnect(stopAtTen);
    // The first run follows directly on the read given up, the second on a complete run. Neither
    // may find leftovers in the source.
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(engine.prepare(t, &document));
        int printed = 0;
        for (int i = 0; i < document.pageCount(); ++i)
            printed += int(document.page(i).items().size());
        // 120 items of the fixture and 3000 extra ones; a part read twice or skipped would change
        // the sum.
        EXPECT_EQ(printed, 3120);
        EXPECT_EQ(document.page(0).items().first().text, names.first());
    }
}

// A first part of the keys that is slow to find (a file not in the cache) is waited for: the rest
// of the keys is read ahead beside the first rows, and no key statement is read whole before the
// first page.
TEST_F(ReportWindowTest, AFirstPartOfTheKeysSlowToFindIsWaitedForAndTheRestIsReadAheadBeforeTheFirstPage)
{
    addExtraItems();
    const QString order = QStringLiteral(" ORDER BY COL.NAME, COL.ID");
    SqlReportDataSource source(*dm->ADConnection1);
    ReportWindowSets::addTo(source, QString(), order, {}, 40);
    std::mutex mutex;
    std::condition_variable found;
    bool slowDiskDone = false;
    // Atomic because the function for the key parts sets it while the band handler reads it, and
    // the two may run on different threads.
    std::atomic<bool> restAsked{false};
    // Replaces the key parts that addTo set up with a function that delays the first part and
    // records the request for a later one. A null previous marks the first part.
    source.setKeyParts(QStringLiteral("frDBDataset"), [&](FbTransaction &tr, const SqlReportDataSource::KeyPart *previous) {
        if (!previous) {
            // reads of a slow disk, until the window has waited longer than half a second
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (;;) {
                {
                    // The lock sits in a block of its own, so it is free again during the read
                    // below and the timer's function can take it. The wait also ends early once
                    // the flag is set.
                    std::unique_lock<std::mutex> lock(mutex);
                    if (found.wait_for(lock, std::chrono::milliseconds(5), [&] { return slowDiskDone; }))
                        break;
                }
                // An upper limit of ten seconds, so that the test fails and does not hang if the
                // timer never gets to run.
                if (std::chrono::steady_clock::now() > deadline)
                    break;
                FbStatement read(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION"));
                read.execute();
                read.fetch();
            }
        } else {
            restAsked = true;
        }
        // Condition, order and size are the same as given to addTo, so apart from the delay the
        // keys are the usual ones.
        return ReportWindowSets::nextKeyPart(tr, QString(), order, 40, previous);
    });
    ReportEngine engine;
    engine.setDataSource(&source);
    bool restAskedBeforeTheFirstRow = false;
    QObject::connect(&engine, &ReportEngine::bandPrinted, &engine, [&](int count) {
        // Looks at the flag at the first band only; a request made later would be too late for the
        // claim.
        if (count == 1)
            restAskedBeforeTheFirstRow = restAsked;
    });
    // Fires only if the event loop turns while the first part is awaited. If it were blocked, the
    // flag would stay false until the loop's own limit, and the check after the preparation would
    // fail.
    QTimer::singleShot(800, &engine, [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        slowDiskDone = true;
        found.notify_all();
    });
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(namesTemplate(), &document)) << engine.errorString().toStdString();
    EXPECT_TRUE(slowDiskDone);
    EXPECT_TRUE(restAskedBeforeTheFirstRow);
    int printed = 0;
    for (int i = 0; i < document.pageCount(); ++i)
        printed += int(document.page(i).items().size());
    EXPECT_EQ(printed, 3120);
}

// "Inventory by Country" under three sorts of the browser: each country's group once (a name that
// differs only in its case a group of its own), the items of a group in the browser's order, and
// the same pages.
TEST_F(ReportWindowTest, AReportInGroupsPrintsEachGroupOnceWhateverTheBrowsersSort)
{
    // The remainders of the id spread the items evenly: Aruba, Northern Mariana Islands, ARUBA,
    // Chile and no country. With 80 items each of the five groups has 16.
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET COU_NAME = CASE MOD(ID, 5) WHEN 0 THEN 'Aruba' WHEN 1 THEN "
                        "'Northern Mariana Islands' WHEN 2 THEN 'ARUBA' WHEN 3 THEN 'Chile' ELSE NULL END"));
    const QString where = QStringLiteral(" WHERE COL.ID <= 80");
    ReportTemplate t;
    QString error;
    ASSERT_TRUE(t.load(vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports/Inventory by Country.fr3"), &error))
        << error.toStdString();
    const struct {
        // Three sorts that scatter the countries differently: by name, by country descending, and
        // by a sum. The report has to bring the groups together in each case.
        QStringList sort, descending;
    } sorts[] = {{{QStringLiteral("NAME")}, {}},
                 {{QStringLiteral("COU_NAME"), QStringLiteral("NAME")}, {QStringLiteral("COU_NAME")}},
                 {{QStringLiteral("SUM_QUANTITY_HAVE")}, {QStringLiteral("SUM_QUANTITY_HAVE")}}};
    QList<int> pages;
    for (const auto &sort : sorts) {
        SCOPED_TRACE(sort.sort.join(QLatin1Char(',')).toStdString());
        SqlReportDataSource source(*dm->ADConnection1);
        // Parts of five keys are smaller than a group of 16, so each group is spread over several
        // parts.
        ReportWindowSets::addTo(source, where, BuildCollectionSortOrder(sort.sort, sort.descending), {}, 5);
        ReportEngine engine;
        engine.setDataSource(&source);
        PreparedDocument document;
        ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
        pages << document.pageCount();
        QStringList totals;
        QStringList indexes; // of the items, as printed
        for (int p = 0; p < document.pageCount(); ++p) {
            const ReportPage page = document.page(p);
            for (const ReportItem &item : page.items()) {
                if (item.kind != ReportItem::Kind::Text)
                    continue;
                // Each group ends in one line beginning with Total. The other texts of interest
                // are the padded indexes: seven characters that read as a number above 0, so
                // 0000012 is kept as 12.
                if (item.text.startsWith(QLatin1String("Total ")))
                    totals << item.text;
                else if (item.text.size() == 7 && item.text.toInt() > 0)
                    indexes << QString::number(item.text.toInt());
            }
        }
        // The order of the groups is left open; what counts is that each total comes once. The
        // group without a country gives Total with nothing behind it.
        totals.sort();
        EXPECT_EQ(totals.join(QLatin1Char('|')).toStdString(),
                  "Total |Total ARUBA|Total Aruba|Total Chile|Total Northern Mariana Islands");
        // within a country, the browser's order
        const QStringList browser = browserOrder(where, sort.sort, sort.descending);
        // Each item must be printed once. A wrong number here would make the comparison of one
        // country's items meaningless.
        ASSERT_EQ(indexes.size(), browser.size());
        QStringList chile;
        for (int id : vxtest::integerColumn(*dm->ADConnection1, QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE ID <= 80 "
                                                                               "AND COU_NAME = 'Chile'")))
            chile << QString::number(id);
        // Both lists are filtered by the same ids and keep their own order, so comparing them
        // checks the order within the group alone.
        QStringList chileInBrowser, chilePrinted;
        for (const QString &id : browser)
            if (chile.contains(id))
                chileInBrowser << id;
        for (const QString &id : std::as_const(indexes))
            if (chile.contains(id))
                chilePrinted << id;
        // Ids 3, 8 and so on up to 78 are 16 items.
        EXPECT_EQ(chilePrinted.size(), 16);
        EXPECT_EQ(chilePrinted.join(QLatin1Char(',')).toStdString(), chileInBrowser.join(QLatin1Char(',')).toStdString());
    }
    // The sort may only rearrange items within their groups, so the page count must stay the same.
    EXPECT_EQ(pages.at(1), pages.at(0));
    EXPECT_EQ(pages.at(2), pages.at(0));
}

TEST_F(ReportWindowTest, EveryMatchingItemReachesTheExportInTheBrowsersOrder)
{
    vxtest::fillCollection(*dm->ADConnection1, {1380, 7, false}); // 1,500 items, more than a browser page
    // The export options are stored in the user's folder, which has to exist before the export
    // writes to it.
    ASSERT_TRUE(PrepareUserStuffPath(ctx.settings()));
    TfrmVarnexMainReport w;
    // Set before the window opens, as the first preparation already uses it. The condition is left
    // unset, so all items are printed.
    w.FsMainOrderBy = QStringLiteral(" ORDER BY COL.NAME DESC");
    open(w);
    const QString file = vxtest::tempPath(QStringLiteral("list.csv"));
    dialogs.expectExec([](QDialog *d) {
               // Changes an option, so that the check of the stored options has a value to find.
               d->findChild<QCheckBox *>(QStringLiteral("ForceQuotes"))->setChecked(true);
               qobject_cast<ExportOptionsDialog *>(d)->btnOK->click(); // every page
               return int(QDialog::Accepted);
           })
        .expectPath(Dialogs::Kind::SaveFile, file);
    w.acnExportCSV->trigger();
    // Both the options dialog and the save dialog must have been used; otherwise the file read
    // below would not exist.
    ASSERT_EQ(dialogs.pending(), 0);
    // the save window is an export's, not named after the report window
    EXPECT_EQ(dialogs.requests().last().kind, Dialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs.requests().last().text, QStringLiteral("Export"));
    // the format's options are kept in the user's folder for the next export
    EXPECT_TRUE(IniFile(Settings().UserStuffPath + QStringLiteral("ReportExport.ini")).readBool(QStringLiteral("CSV"), QStringLiteral("ForceQuotes")));
    const QStringList lines = QString::fromUtf8(vxtest::readFileBytes(file)).split(QLatin1Char('\n'));
    // one line a row: the zero-padded index first
    static const QRegularExpression row(QStringLiteral("^\"?\\d{7}\"?[;,]"));
    // Keeps only lines that begin with a seven-digit index and a separator, such as "0000012"; and
    // so passes over captions and page lines.
    QStringList rows;
    for (const QString &line : lines)
        if (row.match(line).hasMatch())
            rows << line;
    EXPECT_EQ(rows.size(), 1500);
    // The engine picks the greatest name by its own collation, the same one that sorts the report,
    // so the two cannot disagree on case or accents.
    const QString greatest = scalar(QStringLiteral("SELECT FIRST 1 NAME FROM BAN_COLLECTION ORDER BY NAME DESC")).toString();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.first().contains(greatest)) << rows.first().toStdString();
}

TEST_F(ReportWindowTest, ZoomStepsKeepThePlaceDownToThreeQuartersAndTheMouseGivesThePreviewTheKeys)
{
    // More items, so that the preview has more than two pages and the second one can be left and
    // returned to.
    vxtest::fillCollection(*dm->ADConnection1, {200, 9, false});
    TfrmVarnexMainReport w;
    open(w);
    ASSERT_GT(w.preparedDocument()->pageCount(), 2);
    w.acn100Percent->trigger();
    // Starts eighty units below the top of page index 1, a place that is easy to tell from the top
    // of the page.
    w.frxPreview->pageView()->goToPage(1, 80);
    w.acnZoomOut->trigger();
    EXPECT_DOUBLE_EQ(w.frxPreview->zoom(), 0.75);
    EXPECT_EQ(w.frxPreview->currentPage(), 1);
    // The step from 100 to 75 per cent keeps the offset; the next step to 50 per cent keeps the
    // page but goes to its top. A difference of 1 allows for rounding.
    EXPECT_NEAR(w.frxPreview->pageView()->offsetInPage(), 80, 1);
    w.acnZoomOut->trigger();
    EXPECT_DOUBLE_EQ(w.frxPreview->zoom(), 0.5);
    EXPECT_EQ(w.frxPreview->currentPage(), 1);
    EXPECT_NEAR(w.frxPreview->pageView()->offsetInPage(), 0, 1);

    // a mouse move anywhere gives the preview the keys; the wheel over the page bar scrolls it
    w.activateWindow();
    // A widget has the focus only in an active window, so the checks below would fail without this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Moves the focus away from the preview first, so that the mouse move is what brings it back.
    w.edtPageCount->setFocusPolicy(Qt::StrongFocus);
    w.edtPageCount->setFocus();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w.labPage->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.labPage, &move);
    EXPECT_TRUE(w.frxPreview->pageView()->hasFocus());
    QScrollBar *bar = w.frxPreview->pageView()->verticalScrollBar();
    const int before = bar->value();
    // An angle of -120 is one notch of the wheel towards the user, sent to the label and not to
    // the preview.
    QWheelEvent wheel(QPointF(5, 5), w.labPage->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.labPage, &wheel);
    // One notch moves the bar by exactly 120. The bar must have that much room left below, which
    // the pages after the current one provide.
    EXPECT_EQ(bar->value(), before + 120);
}
