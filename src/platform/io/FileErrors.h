#pragma once
// What the user is told when the file system refuses a write: one text per kind of failure, in the
// program's language, for every writer of the program.

#include <QString>

namespace vx {

// Why a file operation failed, from the system's error code (errno): "The disk is full." for a
// full disk or quota, a text of its own for missing permission and for a read-only disk, the
// system's own reason for anything else. Empty for 0.
QString fileErrorText(int systemError);

// Whether the system's error code means that the file system refused a write (full, read-only,
// no permission, failing device), as against a fault of the data written.
bool isFileSystemError(int systemError);

// Whether the system's error code means a full disk (or a full quota).
bool isDiskFull(int systemError);

// A text that names a file by its temporary path (an engine's message about the copy or the
// temporary file it wrote) with that path, in either spelling, replaced by the one the user knows.
QString withPathShownAs(QString text, const QString &temporaryPath, const QString &shownPath);

} // namespace vx
