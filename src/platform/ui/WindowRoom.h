#pragma once
// The room a window has on the screen, and a window's first size kept within it, so that no window
// opens taller or wider than a small screen.
#include <QSize>

class QScreen;
class QWidget;

namespace vx {

// The room a top-level window has on a screen (the primary one when none is given): the screen's
// free area, less a desktop panel (not every desktop leaves its panels out of the free area) and
// less the frame and title bar that the window manager puts around the window.
QSize windowRoom(const QScreen *screen = nullptr);

// The size a window asks for at first, made no larger than the room on its screen.
QSize sizeWithinScreen(const QSize &wanted, const QWidget *window = nullptr);

} // namespace vx
