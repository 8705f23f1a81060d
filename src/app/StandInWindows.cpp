#include "app/StandInWindows.h"

#include "app/VarnexStartUp.h"
#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QLabel>

StandInMainWindow::StandInMainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmVarnexMain"));
    setWindowTitle(ApplicationTitleText());
    setCentralWidget(new QLabel(ApplicationTitleText(), this));
    resize(1024, 700);
}

void StandInMainWindow::restoreAndRaise()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

std::optional<int> RunStandInStartDialog(vx::AppContext &ctx)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Varnex Database/");
    for (;;) {
        const QString path = vx::Dialogs::openFile(nullptr, QStringLiteral("Open Existing Database"), folder,
                                                   QStringLiteral("Varnex Database (*.fdb)"));
        if (path.isEmpty())
            return std::nullopt;
        if (ctx.DMVarnex->SetConnection(path))
            return int(langEnglish);
    }
}
