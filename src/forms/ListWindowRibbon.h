#pragma once
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QWidget;

namespace vx {
class Ribbon;
}

// A command of a list window: an action of the window (name "acnX") shown as the large ribbon
// button "btnX".
struct ListCommand {
    QAction **action;
    const char *name;
    QString caption;
    std::function<void()> handler; // run guarded
};

struct ListCommandGroup {
    const char *name;
    QString caption;
    QList<ListCommand> commands;
};

// The ribbon of a list window, "dxRibbon1", with one tab "Edit" that holds the groups of commands.
vx::Ribbon *makeListRibbon(QWidget *window, const QList<ListCommandGroup> &groups);
