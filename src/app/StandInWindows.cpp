/*
 * A bare main window that shows the application title and comes to the front on request.
 */
#include "app/StandInWindows.h"

#include "app/VarnexStartUp.h"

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
    // Only when minimized: showNormal would also undo a maximized state.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}
