/*
 * Turns a table of command groups into actions and large buttons on one ribbon tab, handing each
 * action back through the caller's pointer.
 */
#include "forms/ListWindowRibbon.h"

#include "platform/crash/Guard.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Ribbon.h"

#include <QAction>

vx::Ribbon *makeListRibbon(QWidget *window, const QList<ListCommandGroup> &groups)
{
    auto *ribbon = new vx::Ribbon(QStringLiteral("dxRibbon1"), window);
    vx::RibbonTab *tab = ribbon->addTab(QStringLiteral("rtEdit"), QStringLiteral("Edit"));
    for (const ListCommandGroup &g : groups) {
        vx::RibbonGroup *group = tab->addGroup(QLatin1String(g.name), g.caption);
        for (const ListCommand &c : g.commands) {
            const QString name = QLatin1String(c.name);
            // The window owns the action, so the pointer stored through c.action, which must not
            // be null, lasts as long as the window.
            auto *action = new QAction(c.caption, window);
            action->setObjectName(name);
            action->setIcon(vx::commandIcon(name));
            QObject::connect(action, &QAction::triggered, window, vx::guard(c.handler));
            *c.action = action;
            // Dropping the first three characters turns "acnAdd" into "btnAdd".
            group->addLargeButton(QStringLiteral("btn") + name.mid(3), c.caption, action);
        }
    }
    return ribbon;
}
