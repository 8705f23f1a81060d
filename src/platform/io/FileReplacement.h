#pragma once
// Writing a file whole or not at all, for writers that need a file name of their own (a PDF or
// image writer, the database engine's backup, a download) and so cannot go through QSaveFile.
//
// The writer writes to temporaryPath(), a new file beside the target (same folder, so the final
// rename never crosses file systems). commit() puts it in the target's place in one rename: until
// that rename has succeeded, a file of the target's name stays as it was. A replacement that is not
// committed (cancelled, failed, destroyed) removes its temporary file and leaves the target alone.

#include <QList>
#include <QString>

namespace vx {

class FileReplacement
{
public:
    explicit FileReplacement(const QString &targetPath);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // False when no temporary file could be made beside the target (missing or read-only folder);
    // errorString() says why.
    bool isValid() const { return !m_temporary.isEmpty(); }
    QString targetPath() const { return m_target; }
    QString temporaryPath() const { return m_temporary; }

    // Replaces the target by the temporary file. False, with the target unchanged and the
    // temporary file removed, when the rename fails.
    bool commit();
    // Replaces several targets as one: every old file is first moved aside, then every new file
    // put in place; when any step fails, what was done is undone, so either all targets are new or
    // all are as they were. The moved-aside files are removed at the end.
    static bool commitAll(const QList<FileReplacement *> &files, QString *error);
    // Removes the temporary file; the target stays as it was.
    void discard();

    QString errorString() const { return m_error; }

private:
    QString m_target;
    QString m_temporary;
    QString m_error;
};

} // namespace vx
