#pragma once
// A program context with the main data module, the lookup lists and the scratch module on a fresh
// copy of the template database, for the tests of the filter panel, the status lists and the
// browser's record events.
#include "TestSupport.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

class CollectionDatabaseTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ctx.settings().PageSize = 1000;
        dm = ctx.own(new TDMVarnex);
        ctx.DMVarnex = dm;
        dm->OnUpgradeDatabase = [] {};
        list = ctx.own(new TDMVarnexList(*dm));
        ctx.DMVarnexList = list;
        temp = ctx.own(new TDMVarnexTemp);
        ctx.DMVarnexTemp = temp;
        path = vxtest::copyTemplateDatabase();
    }
    void TearDown() override
    {
        dm->ADConnection1->Close();
        dm->ADConnection2->Close();
    }
    void connect() { ASSERT_TRUE(dm->SetConnection(path)); }
    void exec(const QString &sql)
    {
        vx::FbTransaction tr(*dm->ADConnection1);
        vx::FbStatement::exec(tr, sql);
        tr.commit();
    }
    QVariant scalar(const QString &sql)
    {
        vx::FbTransaction tr(*dm->ADConnection1, vx::FbTransaction::Mode::ReadOnly);
        return vx::FbStatement::scalar(tr, sql);
    }

    vx::AppContext ctx;
    vx::QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    TDMVarnex *dm = nullptr;
    TDMVarnexList *list = nullptr;
    TDMVarnexTemp *temp = nullptr;
    QString path;
};
