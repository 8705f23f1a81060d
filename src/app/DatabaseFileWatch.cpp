/*
 * Compares the open file with the one at its path on each activation of the application, and keeps
 * the last reported path so that one replacement is told once.
 */
#include "app/DatabaseFileWatch.h"

#include "core/AppContext.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "platform/crash/Guard.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>

DatabaseFileWatch::DatabaseFileWatch(TDMVarnex &dm, QObject *parent) : QObject(parent), m_dm(dm)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, vx::guard([this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    check();
            }));
}

bool DatabaseFileWatch::check()
{
    const TADConnection &connection = *m_dm.ADConnection1;
    if (!connection.fileReplaced()) {
        // Forgotten once the path leads to the open file again, so a later replacement is told
        // anew.
        m_told.clear();
        return false;
    }
    if (m_told != connection.database()) {
        // Set before the warning, whose closing can activate the application and call check()
        // again.
        m_told = connection.database();
        vx::Dialogs::warning(vx::dialogParent(), vx::FbConnection::fileReplacedText(m_told));
    }
    return true;
}
