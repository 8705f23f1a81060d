#pragma once
// Writing a file whole or not at all, for writers that need a file name of their own (a PDF or
// image writer, the database engine's backup, a download) and so cannot go through QSaveFile.
//
// The writer writes to temporaryPath(), a new file beside the target (same folder, so the final
// rename never crosses file systems), or through device(), which checks every write. commit() puts
// it in the target's place in one rename: until that rename has succeeded, a file of the target's
// name stays as it was. A replacement that is not committed (cancelled, failed, destroyed) removes
// its temporary file and leaves the target alone.
//
// Temporary files are named "." + the target's name + "." + the mark of the process that writes
// them (platform/io/RunTemporaries.h), beside the target. Every new replacement first removes the
// temporary files in its folder whose writer no longer runs (a killed run's leftovers, whatever
// target they were for), and never the file of a program that is still writing. Temporary names of
// the program's earlier versions ("." + name + "." + six letters) go with the next replacement of
// the same target when no program holds them. A file moved aside under the target's name (by an
// earlier version: "." + name + "." + six letters + ".old." + six letters; by this one: see
// keptAsideName()) may be the only copy of the target: no sweep removes it, it goes only once a new
// file took the target's place, and putBackAside() puts it back when the target's name is missing.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vx {

class OutputFile;

// A temporary file beside a path (see above). The kind, when given, names the use between the
// path's name and the mark (".collection.fdb.restore.vx…"), so the temporary files of different
// uses of one path are told apart.
class HeldTemporaryFile
{
public:
    explicit HeldTemporaryFile(const QString &besidePath, const QString &kind = QString());
    ~HeldTemporaryFile();
    HeldTemporaryFile(const HeldTemporaryFile &) = delete;
    HeldTemporaryFile &operator=(const HeldTemporaryFile &) = delete;

    // False when no file could be made (missing or read-only folder); errorString() says why.
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // Forces what was written to the disk; false (errorString() set) when the system reports a
    // failed write.
    bool sync();
    // Lets go of the file without removing it (it was renamed into use).
    void release();
    // Removes the file and lets go of it.
    void remove();

    // Removes from folder the temporary files whose writer no longer runs: every marked one,
    // whatever its target, and those of earlier versions for targets whose names match the regular
    // expression targets (a whole name, e.g. ".+\\.fbk") when no program holds them.
    static void removeLeftovers(const QString &folder, const QString &targets);

private:
    QString m_path;
    QString m_error;
};

// Forces a written file to the disk; false, with *error saying why, when the system reports a
// failed write.
bool syncFile(const QString &path, QString *error);
// Forces everything written to the file system that holds path to the disk, in one call for a
// writer of many files; false, with *error saying why, when the system reports a failed write.
bool syncFileSystemOf(const QString &path, QString *error);

// A new name beside path under which a run keeps path's file while another file takes path's name
// (where the file system cannot swap two names in one step): "." + name + "." + the run's mark +
// ".kept". It names its run, so that no other program takes it while that runs, and no sweep of
// temporary files ever matches it. Empty when no such name can be had.
QString keptAsideName(const QString &path);
// The files that stand aside for path: kept ones of runs that are gone and earlier versions'
// ".old." ones, the latest first.
QStringList asideFiles(const QString &path);
// When path's name is missing, puts the latest file that stands aside for it and that accepts()
// takes (any when not given) back under it; true when one was put back.
bool putBackAside(const QString &path, const std::function<bool(const QString &aside)> &accepts = {});
// Removes the files that stand aside for path (once a file of its own holds the name).
void removeAside(const QString &path);
// Earlier versions moved an HTML page's pictures folder aside (".list_files.old.<mark>") while
// they put a new one in its place, then the page: one killed before its page took the name left
// the earlier page under it without its pictures. Such a folder goes back under its name in folder
// (in place of the killed export's pictures) when its run's page never took the name; one whose
// page did is of no use and is left to the sweep. Every sweep of a folder's temporaries calls
// this first, since the folder aside carries a run's mark like any temporary.
void restoreEarlierPictureFolders(const QString &folder);

// A written file and the target whose place it takes.
struct FilePlacement {
    QString from;
    QString target;
};

// Puts each file in its target's place, in order, each with one rename over the old file, so that
// every target's name holds a whole file at every moment, the old one or the new one. A second
// name (a hard link, a marked temporary beside the target) keeps each old file meanwhile: when a
// step fails, the targets already placed get their old files back, so either all targets are new
// or all are as they were (on a file system without hard links, those placed before the failure
// stay new). Once all are placed, the files that stood aside for them go. False with *error saying
// why when a step failed.
bool placeFiles(const QList<FilePlacement> &files, QString *error);

// Puts the whole file from in target's place with one rename; the file that stood under target
// (if any) is kept under keepAs (a name no file has), so that target's name holds the earlier whole
// file or the new one at every moment and no step loses either: the earlier file gets its second
// name first (a hard link), or, where the file system has none, the two names are swapped in one
// step before the earlier file moves on to keepAs. False with *error saying why (in the program's
// language), from and target then as they were.
bool placeKeepingEarlier(const QString &from, const QString &target, const QString &keepAs, QString *error);

// Writes bytes under path, for a writer of many small files (an export's pictures): a marked
// temporary file beside it, renamed over path once every byte is written, not forced to the disk
// file by file (that made a large export wait on the disk for every picture). An empty file (a
// missing picture) is whole the moment it exists: under a name not yet taken it is made in place.
// False when it cannot be written (an earlier file then stays as it was), with the system's error
// code in *systemError when given.
bool writeFileQuickly(const QString &path, const QByteArray &bytes, int *systemError = nullptr);
// Removes from folder what killed writers of writeFileQuickly() left: the marked temporary files
// of runs that are gone, and the ".part" files of earlier versions' picture writers (hidden, named
// after a picture: "." + digits + ... + ".part"). Called once when such a writer starts.
void removeQuickLeftovers(const QString &folder);

// Writes bytes as the whole new content of path through a FileReplacement: true, or false with
// *error saying why (in the program's language) and path as it was. The folder must exist.
bool replaceFileContents(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Removes what an earlier version's safe writes of path left when killed before their rename: a
// file of path's name + "." + six letters and digits, at least one of them a capital or a digit
// (so that a name like "General.ini.backup" stays). Only for the program's own files, which no
// other program writes.
void removeEarlierSaveLeftovers(const QString &path);

// The steps that give a file its name (each rename, and each second name made for an earlier file)
// of the writers here, counted in the process from 1 since the observer was set. An observer is told
// of each just before it (done false) and just after it (done true): a test stops a writer there to
// see what a run killed at that moment leaves. Without one, a step costs one test of a pointer.
namespace NamingSteps {
using Observer = void (*)(int step, bool done);
// Sets the observer (none: nullptr) and starts the count again.
void setObserver(Observer observer);
} // namespace NamingSteps

class FileReplacement
{
public:
    explicit FileReplacement(const QString &targetPath);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // False when no temporary file could be made beside the target (missing or read-only folder);
    // errorString() says why.
    bool isValid() const { return m_temporary && m_temporary->isValid(); }
    QString targetPath() const { return m_target; }
    QString temporaryPath() const;
    // The temporary file opened for writing, made at the first call; null when not valid. Every
    // write through it is checked, and commit() refuses when one failed.
    OutputFile *device();

    // Replaces the target by the temporary file once every write through device() succeeded and
    // the file is on the disk; the files that stood aside for the target go then. False, with the target unchanged, the temporary file removed and
    // errorString() saying why (a full disk in the program's language), when any of that failed.
    bool commit();
    // Replaces several targets in their order, as placeFiles() does, once every file is written
    // whole and on the disk.
    static bool commitAll(const QList<FileReplacement *> &files, QString *error);
    // Replaces the target as commit() does, together with files written whole beforehand (the
    // pictures a page shows), which take their names first: as placeFiles() does, either all take
    // their names or the targets stay as they were.
    bool commitWith(const QList<FilePlacement> &written);
    // Removes the temporary file; the target stays as it was.
    void discard();

    QString errorString() const { return m_error; }

private:
    // Closes the device and forces the file to the disk; false with m_error set when a write failed.
    bool finishWriting();

    QString m_target;
    std::unique_ptr<HeldTemporaryFile> m_temporary;
    std::unique_ptr<OutputFile> m_device;
    QString m_error;
};

} // namespace vx
