#pragma once
// The program's own pictures of the shell windows, drawn at the size they are shown: the start
// picture, the welcome picture with the module buttons marked, and the two pin pictures of the home
// page's navigation panel.
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// A banknote-like picture with the title and the year group.
QImage StartPicture(const QSize &Size, const QString &Title, const QString &YearGroup);
// A small sketch of the main window whose module buttons (Home, Collection, Statistics) are
// ringed; the three captions are drawn on the buttons.
QImage WelcomePicture(const QSize &Size, const QString &Home, const QString &Collection, const QString &Statistics);
// Pin pictures: Pinned for the expanded navigation pane, else the collapsed one.
QPixmap PinPicture(bool Pinned);
