#pragma once
// Hands a file or an address to the program the desktop opens it with.
#include <QUrl>

class QWidget;

namespace vx {

// Opens url with the desktop's program for it (QDesktopServices::openUrl). When no program takes
// it (none is set up for the kind of file, or no desktop is running), says so in a warning over
// parent instead of doing nothing. True when the url was handed on.
bool openWithDesktop(QWidget *parent, const QUrl &url);

} // namespace vx
