#pragma once
// The temporary files and folders of a run (a backup, a restore, an import, an export), and the
// sweep that removes those that a killed run left behind.
//
// Every such name ends in the mark of the process that made it and a random part:
//   "vx" + a tag of the machine + "-" + process id + "-" + the process's start + "-" + six letters
//   and digits, for example ".collection.fbk.vx3fa2-4711-5230042-AbC123".
// What comes before the mark (the prefix) names the kind. The mark says whether the maker still
// runs: a process of that id that started at that moment (in clock ticks after boot, which no
// later process of the same id shares). A name whose maker is gone is a leftover, which the next
// run of its kind removes; a name of a running maker is never touched. The tag stands for the
// machine and its process namespace: a name made by a program that this one cannot look up (on
// another machine sharing the folder, or in a container) is left alone, and so is one that belongs
// to another user (whose processes the system may hide).
//
// Nothing is held open for a temporary, so a run may make any number of them.

#include <QString>

class QRegularExpression;

namespace vx {

namespace RunTemporaries {

// The mark of this process, without the random part ("vx3fa2-4711-5230042").
QString processMark();

// A new, empty file or folder in folder named prefix + mark + random part. Its path, or empty with
// *error saying why (in the program's language) when it cannot be made.
QString makeFile(const QString &folder, const QString &prefix, QString *error = nullptr);
QString makeFolder(const QString &folder, const QString &prefix, QString *error = nullptr);
// A name of the same form that no file has now (for a link to be made under it); empty when none
// can be had there.
QString unusedName(const QString &folder, const QString &prefix);

// The prefix of a marked name (empty when the name carries no mark).
QString prefixOf(const QString &name);
// Whether the maker of a marked name runs now, or cannot be looked up from here.
bool makerRuns(const QString &name);

// Removes from folder every marked file and folder whose prefix matches kind and whose maker no
// longer runs. Returns how many it removed.
int removeLeftovers(const QString &folder, const QRegularExpression &kind);

} // namespace RunTemporaries

// A marked folder (see above) that goes with its contents when the object goes, unless it was
// kept. Made in folder; a leftover of the same prefix there goes first.
class TemporaryFolder
{
public:
    TemporaryFolder(const QString &folder, const QString &prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const;
    QString errorString() const { return m_error; }
    // The folder stays when the object goes (it was renamed into use).
    void keep() { m_path.clear(); }

private:
    QString m_path;
    QString m_error;
};

} // namespace vx
