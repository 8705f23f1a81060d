#include "WindowFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

bool beyond(const QSize &size, const QSize &room)
{
    return size.width() > room.width() || size.height() > room.height();
}

} // namespace

QList<TooLargeWindow> tooLarge(QWidget *window, const QSize &room)
{
    QLayout *layout = window->layout();
    if (layout) {
        layout->invalidate();
        layout->activate();
    }
    // the least size: what the layout needs (at the width the window can have, for texts that wrap)
    QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    // the size its maker gave it (the room, when it is maximised), or else the size it asks for, of
    // which a window takes at most two thirds of the screen
    QSize given = window->size();
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        given = room;
    else if (!window->testAttribute(Qt::WA_Resized)) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        given = screen ? window->sizeHint().boundedTo(screen->availableGeometry().size() * 2 / 3) : window->sizeHint();
    }
    const QSize opening = given.expandedTo(least);
    if (layout && layout->hasHeightForWidth())
        least.setHeight(std::max(least.height(), layout->minimumHeightForWidth(std::min(opening.width(), room.width()))));
    QList<TooLargeWindow> out;
    if (beyond(least, room))
        out.append({QStringLiteral("needs at least"), least});
    else if (beyond(opening, room))
        out.append({QStringLiteral("opens at"), opening});
    return out;
}
