#pragma once
// The collection browser as the program builds it, on a collection file, for the benchmarks.
#include "collection/frmVarnexCollection.h"
#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "platform/db/FbConnection.h"

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace vxbench {

inline void settle(int rounds = 4)
{
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents();
}

struct Browser {
    vx::AppContext ctx;
    QTemporaryDir dir;
    std::unique_ptr<TfrmVarnexCollection> form;

    // The program's context on the database with fresh settings files; no window yet.
    Browser(const QString &database, int pageSize)
    {
        TSettings &s = ctx.settings();
        s.PageSize = pageSize;
        s.Currency = QStringLiteral("EUR");
        s.IniGeneralUserSettings = dir.filePath(QStringLiteral("General.ini"));
        s.IniGridUserSettings = dir.filePath(QStringLiteral("GridCustom.ini"));
        s.IniGridUserSettingsDefault = dir.filePath(QStringLiteral("GridDefault.ini"));
        ctx.DMKovalt = ctx.own(new TDMKovalt);
        ctx.DMVarnex = ctx.own(new TDMVarnex);
        if (!ctx.DMVarnex->SetConnection(database))
            throw std::runtime_error("cannot open the collection");
    }
    // The launch: the window made, shown at size and loaded as on its first showing.
    void launch(QSize size, bool maximized = false)
    {
        form = std::make_unique<TfrmVarnexCollection>();
        if (maximized)
            form->setWindowState(Qt::WindowMaximized);
        form->resize(size);
        form->show();
        form->tmrFormShowTimer();
        settle();
    }
    ~Browser()
    {
        form.reset();
        ctx.DMVarnex->ADConnection1->Close();
        ctx.DMVarnex->ADConnection2->Close();
    }
};

} // namespace vxbench
