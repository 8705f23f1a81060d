#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

namespace vx {
class Translator;
}

namespace vxtest {

// The private home folder of this test process.
QString testHome();
void setTestHome(const QString &path);

// A path in the test home (nothing is created there). The home lives as long as the test process:
// a test that runs after another in one process finds what that one left under the same name.
QString tempPath(const QString &fileName);
// An empty folder of that name in the test home: whatever an earlier test of the process left
// under it is removed first.
QString emptyFolder(const QString &name);

// Copies the template database (made once per test run by the program's own creation code) to a
// new file in the test home and returns its path.
QString copyTemplateDatabase(const QString &fileName = QStringLiteral("collection.fdb"));

// Folder of the source tree, for test data.
QString sourceDir();

// Whole content of a file (empty when it cannot be read), and a file written with the bytes
// (false when it cannot be written).
QByteArray readFileBytes(const QString &path);
bool writeFileBytes(const QString &path, const QByteArray &bytes);

// Runs a Python script with the system's interpreter (where Debian's python3 modules are) and
// returns what it printed, errors included.
QString runPython(const QString &script, const QStringList &arguments);

// Folder of the built program, where the shipped files (Resource/ ...) stand beside it.
QString binDir();

// Another program with a database file open: the engine's command-line tool, started by the
// constructor, which waits until the file is held (held() tells). It lets go in end() or when
// the object goes.
class OtherProgramHolding {
public:
    explicit OtherProgramHolding(const QString &path);
    ~OtherProgramHolding();
    OtherProgramHolding(const OtherProgramHolding &) = delete;
    OtherProgramHolding &operator=(const OtherProgramHolding &) = delete;
    bool held() const { return m_held; }
    // Ends the other program; true when it ended.
    bool end();

private:
    std::unique_ptr<QProcess> m_process;
    bool m_held = false;
};

// The shipped translation file in a language while the object lives, through the program's
// translator (one of its own when there is none); English again when it goes.
class ShippedTexts {
public:
    explicit ShippedTexts(int language);
    ~ShippedTexts();
    ShippedTexts(const ShippedTexts &) = delete;
    ShippedTexts &operator=(const ShippedTexts &) = delete;
    bool loaded() const { return m_loaded; }
    vx::Translator &translator() const { return *m_translator; }

private:
    std::unique_ptr<vx::Translator> m_own;
    vx::Translator *m_translator = nullptr;
    bool m_loaded = false;
};

} // namespace vxtest
