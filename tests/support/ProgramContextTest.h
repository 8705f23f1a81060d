#pragma once
// The program's context for a test: its own settings, the main data module and a dialog responder
// that fails the test on any window it did not expect; on request a fresh copy of the template
// database opened on the main data module, and the other global objects. Everything is freed with
// the test.
#include "TestSupport.h"

#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/io/WriteFailures.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <gtest/gtest.h>

class ProgramContextTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // a failed write that an earlier test of the process left untold is not this test's
        vx::WriteFailures::take();
        dm = ctx.own(new TDMVarnex);
        ctx.DMVarnex = dm;
    }
    void TearDown() override
    {
        if (dm && ctx.DMVarnex == dm) { // a test may have freed the objects already
            dm->ADConnection1->Close();
            dm->ADConnection2->Close();
        }
    }

    // Opens a fresh copy of the template database (in the test's home, named fileName) on the
    // main data module; its path is kept in path.
    bool openTemplateCopy(const QString &fileName = QStringLiteral("collection.fdb"))
    {
        path = vxtest::copyTemplateDatabase(fileName);
        return dm->SetConnection(path);
    }
    // The list of known databases in the user folder, starting empty.
    void useEmptyDatabaseList()
    {
        TSettings &s = ctx.settings();
        ASSERT_TRUE(PrepareUserStuffPath(s));
        s.IniDatabaseUserSettings = s.UserStuffPath + QStringLiteral("Database.ini");
        QFile::remove(s.IniDatabaseUserSettings);
    }
    // The other global objects, made on request.
    TDMKovalt *makeKovalt()
    {
        ctx.DMKovalt = ctx.own(new TDMKovalt);
        return ctx.DMKovalt;
    }
    TDMVarnexList *makeListModule()
    {
        ctx.DMVarnexList = list = ctx.own(new TDMVarnexList(*dm));
        return list;
    }
    TDMVarnexTemp *makeTempModule()
    {
        ctx.DMVarnexTemp = temp = ctx.own(new TDMVarnexTemp);
        return temp;
    }
    // What the browser's parts use: the lookup lists, the scratch module and pages of 1,000 items;
    // the template needs no upgrade.
    void makeCollectionModules()
    {
        ctx.settings().PageSize = 1000;
        dm->OnUpgradeDatabase = [] {};
        makeListModule();
        makeTempModule();
    }

    // A statement committed at once, and one value read, on the main connection.
    void exec(const QString &sql)
    {
        vx::FbTransaction tr(*dm->ADConnection1);
        vx::FbStatement::exec(tr, sql);
        tr.commit();
    }
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        vx::FbTransaction tr(*dm->ADConnection1, vx::FbTransaction::Mode::ReadOnly);
        return vx::FbStatement::scalar(tr, sql, params);
    }
    // The number a table's generator (its name followed by _ID_GEN) last gave.
    qint64 generatorOf(const QString &table)
    {
        return scalar(QStringLiteral("SELECT GEN_ID(%1_ID_GEN, 0) FROM RDB$DATABASE").arg(table)).toLongLong();
    }
    // Every number the table's generator gave since it stood at before is the ID of a row: a run
    // that drew them left no gap.
    void expectNoGapSince(const QString &table, qint64 before)
    {
        const qint64 drawn = generatorOf(table) - before;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID > ?").arg(table), {before}).toLongLong(), drawn) << qPrintable(table);
    }

    vx::AppContext ctx;
    vx::QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    TDMVarnex *dm = nullptr;
    TDMVarnexList *list = nullptr;
    TDMVarnexTemp *temp = nullptr;
    QString path;
};
