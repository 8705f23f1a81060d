#pragma once
// Ticks a row of the browser's view-by list as the user does, and lets the pause after the tick
// pass.
#include "collection/CollectionBrowserLists.h"
#include "collection/frmVarnexCollection.h"
#include "forms/CollectionViewByTicks.h"
#include "platform/dataset/DataSetModel.h"

#include <gtest/gtest.h>

inline void tickViewBy(TfrmVarnexCollection &form, const QString &name)
{
    CollectionBrowserLists *lists = form.FStatusLists;
    vx::DataSetModel *model = lists->dsFilteredBy;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 1).data().toString().startsWith(name + QStringLiteral("  ("))) {
            ASSERT_TRUE(model->setData(model->index(r, 0), Qt::Checked, Qt::CheckStateRole));
            lists->viewByTicks->tmrViewByListTimer();
            return;
        }
    FAIL() << "no view-by row " << name.toStdString();
}
