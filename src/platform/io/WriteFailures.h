#pragma once
// The files of the program's own (settings, layouts, lists) that could not be written, kept until
// the user is told. A writer notes its failure here and goes on; the program tells the user once,
// at a point where a message fits (the settings window closes, the main window closes), with every
// file noted since, each named as the user knows it and with its reason.

#include <QString>
#include <QStringList>

class QWidget;

namespace vx {

namespace WriteFailures {

// Notes that file could not be written, and why (fileErrorText()). A file noted again keeps its
// place and takes the latest reason.
void note(const QString &file, const QString &reason);
// Whether anything was noted and not told yet.
bool pending();
// The messages of the files noted so far (fileWriteFailedText()), which then count as told.
QStringList take();
// Tells the user of the files noted so far in one error message; false when there were none.
bool tell(QWidget *parent);

} // namespace WriteFailures

} // namespace vx
