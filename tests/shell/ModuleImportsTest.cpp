#include "ProgramContextTest.h"
#include "TestSupport.h"

#include "collection/frmVarnexCollection.h"
#include "data/DataModuleVarnex.h"
#include "exchange/frmVarnexImportDataFromDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RibbonButton.h"
#include "shell/frmVarnexMain.h"
#include "statistics/frmVarnexStatistics.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The main window with the real browser and statistics form over a database of one item.
struct ModuleImportsTest : ProgramContextTest {
    TfrmVarnexMainParts parts;
    TfrmVarnexMain *w = nullptr;
    int resultsOpened = 0;

    void SetUp() override
    {
        ProgramContextTest::SetUp();
        parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.DesktopGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.ShowWelcome = [](QWidget *) {};
        parts.OpenCAPISearchResults = [this] { ++resultsOpened; };
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
        makeCollectionModules();
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, COU_ID, COU_NAME) VALUES ('Held', 'Held', 1, 'Andorra')"));
        w = ctx.own(new TfrmVarnexMain(parts));
        w->show();
        ASSERT_TRUE(waitUntil([this] { return !w->tmrOnShow->isActive(); }));
    }

    static bool waitUntil(const std::function<bool()> &done, int ms = 20000)
    {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // The module's form, shown and loaded once.
    TfrmVarnexCollection *showBrowser()
    {
        w->acnModuleCollection->trigger();
        auto *f = qobject_cast<TfrmVarnexCollection *>(w->FfrmVarnexCollection.data());
        EXPECT_TRUE(f && waitUntil([f] { return f->FFormShow; }));
        return f;
    }
    TfrmVarnexStatistics *showStatistics()
    {
        w->acnModuleStatistics->trigger();
        auto *s = qobject_cast<TfrmVarnexStatistics *>(w->FfrmVarnexStatistics.data());
        EXPECT_TRUE(s && waitUntil([s] { return s->FFormShow; }));
        return s;
    }
    // The items the statistics form counts (by country: every item here has one).
    static int counted(TfrmVarnexStatistics *s)
    {
        int sum = 0;
        for (int row = 0; row < s->tabStatistics->recordCount(); ++row)
            sum += s->tabStatistics->valueAt(row, s->tabStatistics->fieldIndex(QStringLiteral("REC_COUNT"))).toInt();
        return sum;
    }
};

} // namespace

// While a catalogue download runs, the commands that write items open nothing: a hidden download
// comes into view instead, a download in view stays as it is.
TEST_F(ModuleImportsTest, WhileADownloadRunsTheImportsBringItIntoViewInsteadOfOpening)
{
    TfrmVarnexCollection *f = showBrowser();
    ASSERT_NE(f, nullptr);
    const qsizetype asked = dialogs.requests().size();
    // without a download window: the panel's button opens the results
    for (QAction *command : {f->acnImportDataFromTXT, f->acnImportDataFromDatabase, f->acnImportFromColnectAccount,
                             f->acnUpdateRecordsWeb}) {
        SCOPED_TRACE(command->objectName().toStdString());
        w->panCAPIProgress->show();
        command->trigger();
        EXPECT_TRUE(w->panCAPIProgress->isHidden());
    }
    EXPECT_EQ(resultsOpened, 4);
    // a hidden download window is shown again; once in view, nothing happens at all
    auto *download = new QWidget; // freed by the main window
    w->FfrmVarnexDlgDownload = download;
    w->btnImportDataFromTXT->trigger();
    EXPECT_TRUE(download->isVisible());
    w->btnImportDataFromTXT->trigger();
    EXPECT_TRUE(download->isVisible());
    EXPECT_EQ(resultsOpened, 4);
    EXPECT_EQ(dialogs.requests().size(), asked) << "no window and no message";
}

// A database import points both connections elsewhere and back: the browser reloads at once, the
// statistics form, open in its page meanwhile, reads nothing until it is shown again.
TEST_F(ModuleImportsTest, AfterADatabaseImportEachOpenModuleReadsTheNewItemsWhenShown)
{
    const QString source = vxtest::copyTemplateDatabase(QStringLiteral("source.fdb"));
    {
        vx::FbConnection db(source);
        db.open();
        vx::FbTransaction tr(db);
        for (int i = 0; i < 4; ++i)
            vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, COU_ID, COU_NAME) VALUES (?, 1, 'Andorra')"),
                                  {QStringLiteral("Imported %1").arg(i)});
        tr.commit();
    }
    TfrmVarnexStatistics *statistics = showStatistics();
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(counted(statistics), 1);
    TfrmVarnexCollection *f = showBrowser();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FRecCount, 1);

    const int loads = statistics->FLoadCount;
    bool managing = false;
    dialogs.expectExec([&](QDialog *d) {
        auto *wizard = qobject_cast<TfrmVarnexImportDataFromDatabase *>(d);
        EXPECT_NE(wizard, nullptr);
        if (!wizard)
            return int(QDialog::Rejected);
        managing = w->DatabaseManage();
        wizard->dbeDestinationFile->setText(source);
        wizard->btnNext->click();
        EXPECT_EQ(wizard->FiRecInsertCount, 4);
        return int(QDialog::Rejected);
    });
    w->btnImportDataFromDatabase->trigger();
    EXPECT_TRUE(managing);
    EXPECT_FALSE(w->DatabaseManage());
    EXPECT_EQ(f->FRecCount, 5);
    EXPECT_EQ(f->tabCollectionList->recordCount(), 5);
    EXPECT_EQ(statistics->FLoadCount, loads) << "the statistics form reads nothing while it is not shown";

    showStatistics();
    EXPECT_EQ(statistics->FLoadCount, loads + 1);
    EXPECT_EQ(counted(statistics), 5);
}
