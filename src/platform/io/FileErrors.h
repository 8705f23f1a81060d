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

} // namespace vx
