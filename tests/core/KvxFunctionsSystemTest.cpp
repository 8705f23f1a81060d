/*
 * Checks the helpers that deal with widgets, processes, files and the identity of the machine.
 * They run against real objects: live widgets, a forked child, the shell, and files in folders the
 * tests make. Widgets need no cleanup because each child has a parent on the stack. The deletion
 * test depends on its order: it first redirects the temporary folder, then builds the tree, then
 * tries the refused paths, and only afterwards deletes and switches the user folder through the
 * settings.
 */
#include "core/KvxFunctions.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(KvxForms, DisableAndEnableTouchOnlyDirectChildren)
{
    QWidget mainForm, form;
    auto *panel = new QWidget(&form);
    auto *inner = new QPushButton(QStringLiteral("Inner"), panel);
    auto *top = new QPushButton(QStringLiteral("Top"), &mainForm);
    auto *dialog = new QDialog(&form); // a window owned by the form stays usable
    DisableFormControls(&mainForm, &form);
    EXPECT_FALSE(top->isEnabled());
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_FALSE(inner->isEnabled()); // through its parent only
    // Qt sets this attribute only on a widget that was itself disabled. Its absence proves that
    // the button merely inherits the state of the panel, so enabling the panel alone brings it
    // back.
    EXPECT_FALSE(inner->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_TRUE(dialog->isEnabled());
    EnableFormControls(&mainForm, &form);
    EXPECT_TRUE(top->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    // Either form may be null; the other one is still handled.
    DisableFormControls(nullptr, nullptr);
    EnableFormControls(nullptr, &form);
    EXPECT_TRUE(panel->isEnabled());
}

TEST(KvxForms, CaptionsBecomeHints)
{
    QWidget form;
    auto *box = new QWidget(&form);
    // The two labels sit on both sides of the limit: a caption of 49 characters becomes the hint,
    // while one of 50 gets none and loses its old hint.
    auto *short49 = new QLabel(QString(49, QLatin1Char('x')), box);
    auto *long50 = new QLabel(QString(50, QLatin1Char('x')), box);
    long50->setToolTip(QStringLiteral("old"));
    auto *ok = new QPushButton(QStringLiteral("&OK"), box);
    auto *menuButton = new QPushButton(QStringLiteral("More"), box);
    menuButton->setMenu(new QMenu(menuButton));
    auto *blankCheck = new QCheckBox(QStringLiteral("  "), box);
    blankCheck->setToolTip(QStringLiteral("old"));
    auto *radio = new QRadioButton(QStringLiteral("Save && close"), box);

    SetLabelHints(&form);
    EXPECT_EQ(short49->toolTip(), short49->text());
    EXPECT_TRUE(long50->toolTip().isEmpty());
    EXPECT_TRUE(ok->toolTip().isEmpty()); // labels only

    // Mnemonic marks are resolved, so "&OK" gives "OK" and "&&" gives a single "&". The plain
    // button also stops taking the focus, but the one with a menu and the one with a blank caption
    // keep their focus policy.
    SetButtonHints(&form);
    EXPECT_EQ(ok->toolTip(), QStringLiteral("OK"));
    EXPECT_EQ(ok->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(menuButton->toolTip(), QStringLiteral("More"));
    EXPECT_NE(menuButton->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(blankCheck->toolTip().isEmpty());
    EXPECT_NE(blankCheck->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(radio->toolTip(), QStringLiteral("Save & close"));
}

namespace {
// IsDebuggerAttached in a child process, traced by this one or not: 1 true, 0 false, -1 failure.
int debuggerSeenByChild(bool traced)
{
    // The check runs in a child so that it can be traced without changing the state of the test
    // process. The child leaves through _exit, which skips the exit handlers and buffered output
    // it copied from the parent.
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // PTRACE_TRACEME makes the parent the tracer. If it fails, exit code 3 keeps that apart
        // from the answers 0 and 1, and the parent turns it into -1.
        if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(3);
        ::_exit(IsDebuggerAttached() ? 1 : 0);
    }
    int status = 0;
    // A child ended by a signal has no exit code, so it counts as a failure and not as "false".
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    const int code = WEXITSTATUS(status);
    return code <= 1 ? code : -1;
}
} // namespace

TEST(KvxSystem, DebuggerIsSeenThroughTheTracer)
{
    EXPECT_EQ(debuggerSeenByChild(false), 0);
    EXPECT_EQ(debuggerSeenByChild(true), 1);
}

TEST(KvxSystem, FileSize)
{
    const QString path = vxtest::tempPath(QStringLiteral("big.bin"));
    {
        // The inner block closes the file before its size is read. The size lies above 4294967296,
        // so a result cut to 32 bits would show, and the cast keeps the product from overflowing
        // int.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(5) * 1024 * 1024 * 1024)); // sparse
    }
    EXPECT_EQ(GetFileSize64(path), 5368709120LL);
    QFile::remove(path);
    // A missing file, an empty path and a folder all give -1, which keeps them apart from an empty
    // file.
    EXPECT_EQ(GetFileSize64(path), -1);
    EXPECT_EQ(GetFileSize64(QString()), -1);
    EXPECT_EQ(GetFileSize64(vxtest::testHome()), -1);
}

TEST(KvxSystem, DocumentsFolderIsAbsoluteAndMadeWhenMissing)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder is removed first, so that its existence afterwards can only come from the call.
    QDir(expected).removeRecursively();
    const QString docs = GetMyDocumentsFolder();
    EXPECT_TRUE(QDir::isAbsolutePath(docs));
    EXPECT_FALSE(docs.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QDir(docs).exists());
    EXPECT_EQ(docs, QDir::cleanPath(expected));
}

TEST(KvxSystem, ShellExecuteWait)
{
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    ASSERT_FALSE(sh.isEmpty());
    // The quoted part must reach the shell as one argument. If it were split at the blank, the
    // shell would run a bare "exit", take 3 as its $0, and return 0.
    EXPECT_EQ(ShellExecuteWait(nullptr, sh, QStringLiteral("-c \"exit 3\""), SEW_WAIT), 3);
    EXPECT_EQ(ShellExecuteWait(nullptr, QStringLiteral("sh"), QStringLiteral("-c \"exit 0\""), SEW_WAIT | SEW_HIDDEN), 0);
    // Without SEW_WAIT a program that starts gives 0; an empty name or a file that cannot be run
    // gives -1.
    EXPECT_EQ(ShellExecuteWait(nullptr, sh, QStringLiteral("-c true"), 0), 0);
    // The shell replaces $$ with its own process number and so kills itself. There is no exit code
    // then, and -1 is expected.
    EXPECT_EQ(ShellExecuteWait(nullptr, sh, QStringLiteral("-c \"kill -9 $$\""), SEW_WAIT), -1);
    EXPECT_EQ(ShellExecuteWait(nullptr, vxtest::tempPath(QStringLiteral("missing")), QString(), SEW_WAIT), -1);
    EXPECT_EQ(ShellExecuteWait(nullptr, QString(), QString(), 0), -1);
    const QString plain = vxtest::tempPath(QStringLiteral("plain.txt"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(ShellExecuteWait(nullptr, plain, QString(), 0), -1); // not a program
}

TEST(KvxSystem, DeleteDirectoryRefusesUnsafePaths)
{
    const QString home = vxtest::testHome();
    // a temporary folder of its own, so that the home folder of the test is not inside it
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QString tmp = home + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    qputenv("TMPDIR", QFile::encodeName(tmp));
    // The destructor puts the variable back even when an ASSERT leaves the test early. A null
    // array means it was not set before, which differs from set but empty.
    struct RestoreTmp {
        QByteArray saved;
        ~RestoreTmp() { saved.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", saved); }
    } restoreTmp{savedTmp};
    ASSERT_EQ(QDir::tempPath(), tmp);

    const QString user = GetMyDocumentsFolder() + QStringLiteral("/Varnex");
    const QString tree = user + QStringLiteral("/export-tmp");
    QDir().mkpath(tree + QStringLiteral("/sub"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    QFile(tree + QStringLiteral("/sub/a.txt")).open(QIODevice::WriteOnly);
    const QString keep = user + QStringLiteral("/keep");
    QDir().mkpath(keep);
    QFile(keep + QStringLiteral("/b.txt")).open(QIODevice::WriteOnly);
    const QString link = user + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(keep, link));
    // outside the user folder, though in the home folder
    const QString elsewhere = home + QStringLiteral("/photos");
    QDir().mkpath(elsewhere);
    // By its text this path lies below the user folder, but sub-link leads to the home folder, so
    // it really names the photos folder. A check on the text alone would let it through.
    const QString linkOut = user + QStringLiteral("/sub-link/photos");
    ASSERT_TRUE(QFile::link(home, user + QStringLiteral("/sub-link")));

    // Refused are blank and relative paths, system folders, the temporary, home, documents and
    // user folders themselves, and paths that only seem to lie inside the user folder.
    // "/usr/../etc" is one whose meaning shows only after it is resolved.
    const QString refused[] = {QString(), QStringLiteral("   "), QStringLiteral("relative/path"), QStringLiteral("/"),
                               QStringLiteral("/etc"), QStringLiteral("/usr/../etc"), tmp, home, QFileInfo(home).path(),
                               GetMyDocumentsFolder(), user, user + QStringLiteral("/"), elsewhere,
                               user + QStringLiteral("/../../photos"), linkOut};
    for (const QString &p : refused)
        EXPECT_FALSE(DeleteDirectory(p)) << p.toStdString();
    EXPECT_TRUE(QDir(QStringLiteral("/etc")).exists());
    EXPECT_TRUE(QDir(elsewhere).exists());

    EXPECT_TRUE(DeleteDirectory(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(DeleteDirectory(link)); // the link goes, the folder it points to stays
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(keep + QStringLiteral("/b.txt")));
    EXPECT_TRUE(DeleteDirectory(keep + QStringLiteral("/b.txt"))); // a single file
    EXPECT_FALSE(DeleteDirectory(keep + QStringLiteral("/b.txt")));

    // This folder is made below the redirected TMPDIR. The temporary folder itself was refused
    // above, but a folder inside it may go.
    QTemporaryDir inTemp;
    ASSERT_TRUE(inTemp.isValid());
    // DeleteDirectory has to do the removal here, not the destructor.
    inTemp.setAutoRemove(false);
    EXPECT_TRUE(DeleteDirectory(inTemp.path()));
    EXPECT_FALSE(QFileInfo::exists(inTemp.path()));

    // the user folder the settings name
    vx::AppContext context;
    const QString chosen = home + QStringLiteral("/chosen/Varnex/");
    // The context is not passed to DeleteDirectory, yet its setting must take effect: folders
    // below the chosen path may now go, while those below the former user folder are refused.
    context.settings().UserStuffPath = chosen;
    QDir().mkpath(chosen + QStringLiteral("Exports/x"));
    QDir().mkpath(user + QStringLiteral("/other"));
    EXPECT_FALSE(DeleteDirectory(user + QStringLiteral("/other")));
    EXPECT_FALSE(DeleteDirectory(chosen));
    EXPECT_TRUE(DeleteDirectory(chosen + QStringLiteral("Exports")));
}

TEST(KvxSystem, VersionAndIdentity)
{
    // Three numbers, an x and perhaps the word size, for example 5.15.0x64; a bare x at the end is
    // accepted too.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+x(32|64)?$")).match(GetOSVersion()).hasMatch())
        << GetOSVersion().toStdString();

    const QString folder = vxtest::tempPath(QStringLiteral("user"));
    // The value belongs to the folder, not the hardware: the same folder gives it again and
    // another folder gives a different one. No folder can be created under /proc, so the result
    // there is empty.
    const QString id = GetMotherBoardSerial(folder);
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_EQ(GetMotherBoardSerial(folder), id); // kept
    EXPECT_NE(GetMotherBoardSerial(vxtest::tempPath(QStringLiteral("other"))), id);
    EXPECT_TRUE(GetMotherBoardSerial(QStringLiteral("/proc/no-such-folder")).isEmpty());
    EXPECT_FALSE(GetMotherBoardSerial().isEmpty());

    EXPECT_FALSE(IsDarkSkin()); // no styles module
    EXPECT_FALSE(IsDarkSkin(QStringLiteral("office2010black"))); // exact names only
}
