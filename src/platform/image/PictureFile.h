#pragma once
#include <QByteArray>
#include <QString>

namespace vx {

// Reads the whole of a picture file the user named. Only a regular file is read (also through a
// link): a FIFO, a device, a socket or a folder is refused without waiting on it, and so is a file
// larger than maxBytes. Returns false and puts a message naming the file into *error.
bool readPictureFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error);

} // namespace vx
