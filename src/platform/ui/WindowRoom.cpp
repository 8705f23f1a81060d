/*
 * Subtracts fixed allowances for a panel and the window frame from a screen's free area, and caps
 * a wanted window size to what remains.
 */
#include "platform/ui/WindowRoom.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vx {

namespace {

constexpr int kDesktopPanel = 32;
constexpr QSize kWindowFrame(8, 38);

} // namespace

QSize windowRoom(const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, 1280 x 800 stands in, giving 1272 x 730.
    const QSize free = screen ? screen->availableGeometry().size() : QSize(1280, 800);
    return free - QSize(0, kDesktopPanel) - kWindowFrame;
}

QSize sizeWithinScreen(const QSize &wanted, const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    return wanted.boundedTo(windowRoom(screen));
}

} // namespace vx
