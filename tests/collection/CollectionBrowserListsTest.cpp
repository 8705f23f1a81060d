/*
 * Builds a small collection in a template database copy, opens the browser form on it and checks
 * that status filtering, new-item rules and view-by counts agree with the rows stored. Setup
 * commits three items before the form exists, and each test then drives the form's models and
 * calls its timer handlers directly instead of waiting for them. Expected numbers follow from the
 * fixture: items 101 and 102 carry the status shown as "Have", and item 103 has none. The view-by
 * tests first move all items into one country, so a single count tells which filter was last
 * applied to that list.
 */
#include "ProgramContextTest.h"
#include "BrowserTestSettings.h"
#include "TestSupport.h"

#include "forms/CollectionStatusLists.h"
#include "forms/CollectionViewByTicks.h"
#include "collection/CollectionBrowserLists.h"
#include "collection/frmVarnexCollection.h"
#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/CheckListCombo.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vx;

namespace {

struct CollectionBrowserListsTest : ProgramContextTest {
    std::unique_ptr<TfrmVarnexCollection> form;
    // Borrowed from the form, so it must not be used once the form is reset.
    CollectionBrowserLists *lists = nullptr;

    void SetUp() override
    {
        ProgramContextTest::SetUp();
        useFreshBrowserSettings(ctx.settings());
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
        FbTransaction tr(*ctx.DMVarnex->ADConnection1);
        // The status id is looked up because the link rows below need whatever key the template
        // gave it.
        const QVariant have = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS_INDEX = 1 AND IS_GROUP = 0"));
        // keys above those the generator hands out next
        for (int id = 101; id <= 103; ++id)
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\") VALUES (?, 'Item')"), {id});
        // Item 103 is left without a link, so ticking "Have" must bring the page from 3 down to 2.
        for (int id = 101; id <= 102; ++id)
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), {id, have});
        // The stored total is written by hand to match the three rows inserted directly above.
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_STATISTICS SET REC_COUNT = 3"));
        // The commit comes before the form is created, because another transaction would not see
        // uncommitted rows.
        tr.commit();

        form = std::make_unique<TfrmVarnexCollection>();
        lists = form->FStatusLists;
        form->resize(1200, 800);
        form->show();
        form->tmrFormShowTimer();
        QApplication::processEvents();
    }
    // Every item in one country, and the browser's lists loaded again.
    void putEveryItemInTestland()
    {
        {
            // The inner block ends this transaction before the form reloads its lists.
            FbTransaction tr(*ctx.DMVarnex->ADConnection1);
            FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = (SELECT MIN(ID) FROM BAN_COUNTRY), COU_NAME = 'Testland'"));
            tr.commit();
        }
        form->tmrFormShowTimer();
        QApplication::processEvents();
    }
    // The country's count in the view-by list (-1 not listed).
    int testlandCount()
    {
        // The lookup moves this dataset's current row; -1 keeps "not listed" apart from a listed
        // country with a count of 0.
        DataSet &viewBy = *lists->viewByTicks->tabFilteredBy;
        return viewBy.locate(QStringLiteral("NAME"), QStringLiteral("Testland")) ? viewBy.value(QStringLiteral("REC_COUNT")).toInt() : -1;
    }
    void TearDown() override
    {
        // The form goes first, while what the base class set up is still in place.
        form.reset();
        ProgramContextTest::TearDown();
    }
};

} // namespace

TEST_F(CollectionBrowserListsTest, StatusTicksInTheNavigationPanelFilterThePage)
{
    EXPECT_EQ(form->FRecCount, 3);
    DataSetModel *model = lists->dsViewByStatusList;
    ASSERT_EQ(model->rowCount(), 3); // Have, all, undefined
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Have (2)"));
    EXPECT_EQ(lists->statusLists->dbeFilterParStatus->count(), 1);

    // the user's tick starts the pause; the reload counts within the ticked status
    ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(lists->statusLists->tmrViewByListStatus->isActive());
    // Calling the handler directly stands in for the end of the pause, so the test does not depend
    // on timing.
    lists->statusLists->tmrViewByListStatusTimer();
    EXPECT_FALSE(lists->statusLists->tmrViewByListStatus->isActive()); // its own changes restart nothing
    EXPECT_EQ(form->FRecCount, 2);
    EXPECT_EQ(form->tabCollectionList->recordCount(), 2);

    ASSERT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole)); // all again
    lists->statusLists->tmrViewByListStatusTimer();
    EXPECT_EQ(form->FRecCount, 3);
}

TEST_F(CollectionBrowserListsTest, NewItemOnThePageGetsItsRulesOnce)
{
    DataSet *page = form->tabCollectionList;
    page->append();
    EXPECT_FALSE(page->value(QStringLiteral("UNIQUE_GUID")).toString().isEmpty());
    page->setValue(QStringLiteral("NAME"), QStringLiteral("peso"));
    ASSERT_TRUE(ctx.DMVarnex->SaveCachedUpdates(QStringLiteral("frmVarnexCollection"), {page}, {}, nullptr, false));
    FbTransaction tr(*ctx.DMVarnex->ADConnection1, FbTransaction::Mode::ReadOnly);
    // Searching for 'Peso' also checks the name itself: had it been stored as typed, 'peso', no
    // row would match.
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT NAME_SORT FROM BAN_COLLECTION WHERE \"NAME\" = 'Peso'")).toString(),
              QStringLiteral("Peso"));
}

TEST_F(CollectionBrowserListsTest, AViewByListNobodySeesIsCountedWhenItShows)
{
    putEveryItemInTestland();
    const auto testland = [this] { return testlandCount(); };
    EXPECT_EQ(testland(), 3);

    // the main window's navigation panel holds the lists and is collapsed: a status tick narrows the
    // page, the list is left for later
    QWidget navigation;
    // The new parent has not been shown, so the panel is not visible. Qt also hides a widget when
    // its parent changes, which is why the panel needs its own show() later.
    form->pnlNavBar->setParent(&navigation);
    DataSetModel *model = lists->dsViewByStatusList;
    ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole)); // Have
    lists->statusLists->tmrViewByListStatusTimer();
    EXPECT_EQ(form->FRecCount, 2);
    EXPECT_EQ(testland(), 3);

    // the panel opens: the list is counted within the tick
    navigation.show();
    form->pnlNavBar->show();
    QApplication::processEvents();
    EXPECT_EQ(testland(), 2);
    EXPECT_EQ(form->FRecCount, 2);
    // The local widget would delete the panel as its child at the end of the test, so the panel
    // goes back to the form first.
    form->pnlNavBar->setParent(form.get());
}

TEST_F(CollectionBrowserListsTest, AViewByListCountedAsideFillsInLaterAndOnlyTheNewestCountStands)
{
    putEveryItemInTestland();
    CollectionViewByTicks *ticks = lists->viewByTicks;
    const auto testland = [this] { return testlandCount(); };
    ASSERT_EQ(testland(), 3);
    // Runs the event loop for about 300 ms even when nothing is pending, so that a dropped count
    // arriving late would still be noticed. After that it stops as soon as no count is pending, or
    // at the limit given.
    const auto settleCounts = [ticks](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && (ticks->CountPending() || t.elapsed() < 300))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    QSignalSpy counted(ticks, &CollectionViewByTicks::listCounted);

    // two counts in a row: the list keeps its counts until the newer one arrives; the older is dropped
    EXPECT_TRUE(ticks->CountAside(QStringLiteral(" WHERE COL.ID <> 103"), 0));
    EXPECT_TRUE(ticks->CountPending());
    EXPECT_EQ(testland(), 3);
    EXPECT_TRUE(ticks->CountAside(QStringLiteral(" WHERE COL.ID = 103"), 0));
    settleCounts(10000);
    EXPECT_FALSE(ticks->CountPending());
    // Only item 103 passes the newer filter, giving 1; the older filter would have left 101 and
    // 102, giving 2.
    EXPECT_EQ(testland(), 1);
    ASSERT_EQ(counted.count(), 1);
    EXPECT_TRUE(counted.first().first().toBool());

    // a rebuild at once drops a count still running aside
    EXPECT_TRUE(ticks->CountAside(QStringLiteral(" WHERE COL.ID = 103"), 0));
    ticks->SetDataSetFilteredBy(true, QStringLiteral(" WHERE COL.ID <> 101"));
    EXPECT_FALSE(ticks->CountPending());
    settleCounts(1000);
    // Leaving out item 101 gives 2, while the dropped count would have put 1 here. The signal
    // total stays at 1, so neither the rebuild nor the dropped count announced itself.
    EXPECT_EQ(testland(), 2);
    EXPECT_EQ(counted.count(), 1);

    // a small collection is counted at once
    EXPECT_FALSE(ticks->CountAside(QString()));
    EXPECT_EQ(testland(), 3);
    // Counting at once through CountAside does emit the signal, unlike the direct rebuild above.
    EXPECT_EQ(counted.count(), 2);
}
