#pragma once
// Windows that do not fit a screen: the size a window opens at, and the least size it can be given
// (a maximised window is given the screen's free area), each against the room the screen leaves.
#include <QList>
#include <QSize>
#include <QString>

class QWidget;

struct TooLargeWindow {
    QString what; // "opens at" or "needs at least"
    QSize size;
};

// What of the window (made, not shown) goes beyond the room.
QList<TooLargeWindow> tooLarge(QWidget *window, const QSize &room);
