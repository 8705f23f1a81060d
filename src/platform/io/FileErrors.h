#pragma once
// What the user is told when the file system refuses a write: one text per kind of failure, in the
// program's language, for every writer of the program.

#include <QString>

namespace vx {

// Why a file operation failed, from the system's error code (errno), in the program's language:
// one text each for a full disk (or quota), a read-only disk, missing permission, a folder under
// the name, a name too long and a missing file or folder; the error's number for anything else
// (the system's own texts are English). Empty for 0.
QString fileErrorText(int systemError);

// The one message that a file could not be written: the file as the user knows it (never a
// temporary name) and the reason (fileErrorText()).
QString fileWriteFailedText(const QString &file, const QString &reason);

// Whether the system's error code means that the file system refused a write (full, read-only,
// no permission, failing device), as against a fault of the data written.
bool isFileSystemError(int systemError);

// Whether the system's error code means a full disk (or a full quota).
bool isDiskFull(int systemError);

// A text that names a file by its temporary path (an engine's message about the copy or the
// temporary file it wrote) with that path, in either spelling, replaced by the one the user knows.
QString withPathShownAs(QString text, const QString &temporaryPath, const QString &shownPath);

} // namespace vx
