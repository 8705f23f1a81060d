#pragma once
// File helpers of the HTML and picture exports: the destination folder, the picture file names,
// whole-file writes and the texts put into an HTML page.
#include <QByteArray>
#include <QString>

// The destination as typed, trimmed, with a final "/" (empty stays empty).
QString exportFolderText(const QString &typed);
// Creates the folder when it is missing (one level: the parent must exist). False when the path
// names a file or the folder cannot be made.
bool makeExportFolder(const QString &folder);
// The file name stem of an item's pictures: its identifier with leading zeros to seven digits;
// longer identifiers keep every digit.
QString exportPictureStem(qint64 id);
// Writes the file whole: into a temporary file beside it, renamed over the name when complete (an
// empty file under a name not yet taken is made in place). False when it cannot be written (an
// earlier file then stays as it was), with the system's error code in *systemError when given.
bool writeWholeFile(const QString &path, const QByteArray &bytes, int *systemError = nullptr);
// "Could not create file: 'path'", followed by the reason on a line of its own when there is one.
QString couldNotCreateFileText(const QString &path, const QString &reason = QString());
// The text with &, <, > and " replaced by their HTML entities.
QString htmlEscaped(const QString &text);
// A file path as an image source: blank, #, %, ?, ", <, > and & percent-encoded, other characters
// as they are.
QString htmlFileSource(const QString &path);
