// The test run's own rules: the reasons a test may skip for, and the line of skips that ends a run
// (scripts/skipped-tests.py, run by test.sh on ctest's report).
#include "ChildRun.h"
#include "ScanWait.h"
#include "SkipReasons.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

QStringList allowedReasons()
{
    QStringList lines = QString::fromUtf8(vxtest::readFileBytes(vxtest::sourceDir() + QStringLiteral("/tests/allowed-skips.txt")))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

// A report as ctest writes it: each test with what it printed, a skipped one marked so.
QByteArray report(const QList<std::pair<const char *, const char *>> &skipped, const QStringList &passed)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"(empty)\">\n";
    for (const auto &[name, reason] : skipped) {
        xml += QByteArray("<testcase name=\"") + name + "\" status=\"notrun\">"
               "<skipped message=\"SKIP_REGULAR_EXPRESSION_MATCHED\"/><system-out>[ RUN      ] " + name + "\n";
        if (reason)
            xml += QByteArray("/src/tests/x/SomeTest.cpp:12: Skipped\n") + reason + "\n\n";
        xml += QByteArray("[  SKIPPED ] ") + name + " (3 ms)\n</system-out></testcase>\n";
    }
    for (const QString &name : passed)
        xml += "<testcase name=\"" + name.toUtf8() + "\" status=\"run\"><system-out>[       OK ] " + name.toUtf8()
               + "\n</system-out></testcase>\n";
    return xml + "</testsuite>\n";
}

// The line scripts/skipped-tests.py prints for a report, and its exit code.
std::pair<QString, int> skippedTestsLine(const QByteArray &report, const QStringList &machineHas = {})
{
    const QString file = vxtest::tempPath(QStringLiteral("ctest-report.xml"));
    if (!vxtest::writeFileBytes(file, report))
        return {QStringLiteral("the report cannot be written"), -1};
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{vxtest::sourceDir() + QStringLiteral("/scripts/skipped-tests.py"), file,
                             vxtest::sourceDir() + QStringLiteral("/tests/allowed-skips.txt")}
                     + machineHas);
    if (!script.waitForFinished(60000))
        return {QStringLiteral("the script did not end"), -1};
    return {QString::fromUtf8(script.readAllStandardOutput() + script.readAllStandardError()).trimmed(), script.exitCode()};
}

// A part of this test program, run as a program of its own (in front of it the program that starts
// it, unshare say): its exit code and what it printed.
std::pair<int, QString> runChildTest(const char *test, const QStringList &before = {}, const QString &role = {},
                                     const QString &argument = {})
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VX_TEST_CHILD_ROLE"), role);
    env.insert(QStringLiteral("VX_TEST_CHILD_ARGUMENT"), argument);
    env.insert(QStringLiteral("TMPDIR"), vxtest::testHome());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments{QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=%1").arg(QLatin1String(test)),
                                QStringLiteral("--gtest_also_run_disabled_tests")};
    const QStringList command = before + arguments;
    program.start(command.first(), command.mid(1));
    if (!program.waitForFinished(120000) || program.exitStatus() != QProcess::NormalExit)
        return {-1, QStringLiteral("the child did not end by itself\n") + QString::fromUtf8(program.readAll())};
    return {program.exitCode(), QString::fromUtf8(program.readAll())};
}

} // namespace

TEST(TestRun, EveryReasonATestSkipsForIsOnTheAllowedList)
{
    const QStringList allowed = allowedReasons();
    ASSERT_FALSE(allowed.isEmpty());
    for (const char *reason : {vxtest::kNoWriteProtection, vxtest::kNoMountNamespace, vxtest::kPrinterInstalled,
                               vxtest::kScanHungInTheBackEnd}) {
        const QString text = QString::fromUtf8(reason);
        EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(), [&](const QString &a) { return text.startsWith(a); }))
            << reason;
    }
}

TEST(TestRun, TheLastLineNamesEverySkipWithItsReasonAndASkipForAnyOtherReasonFailsTheRun)
{
    const QByteArray hang = QByteArray(vxtest::kScanHungInTheBackEnd) + " in sane_read (for 60000 ms): its reader thread";
    const struct {
        const char *name;
        QByteArray report;
        QString line;
        int exitCode;
        QStringList machineHas = {};
    } cases[] = {
        {"nothing skipped", report({}, {QStringLiteral("A.Runs")}), QStringLiteral("Skipped tests: none"), 0},
        {"conditions of the machine",
         report({{"A.Mounts", vxtest::kNoMountNamespace}, {"B.Scans", hang.constData()}, {"C.Writes", vxtest::kNoWriteProtection}},
                {QStringLiteral("A.Runs")}),
         QStringLiteral("Skipped tests: A.Mounts (this machine mounts no file system for a test); B.Scans (%1); C.Writes (%2)")
             .arg(QString::fromUtf8(hang), QString::fromUtf8(vxtest::kNoWriteProtection)),
         0},
        {"other reasons",
         report({{"A.Prints", vxtest::kPrinterInstalled}, {"B.Waits", "the window did not open"}, {"C.Quiet", nullptr}}, {}),
         QStringLiteral("Skipped tests: A.Prints (a printer is installed); B.Waits (the window did not open); "
                        "C.Quiet (no reason given). Not a condition of the machine, so a failure: B.Waits, C.Quiet"),
         1},
        {"no report", QByteArray("<testsuite"), QStringLiteral("Skipped tests: unknown, the test report cannot be read"), 1},
        {"no test run (a selection that matches none)", report({}, {}),
         QStringLiteral("Skipped tests: none. No test ran: the selection matches no test, so the run fails"), 1},
        {"conditions the machine was found to have",
         report({{"A.Mounts", vxtest::kNoMountNamespace}, {"B.Writes", vxtest::kNoWriteProtection}}, {}),
         QStringLiteral("Skipped tests: A.Mounts (this machine mounts no file system for a test); B.Writes (%1). "
                        "The machine does what these say it cannot (test.sh checked it itself), so the test support's "
                        "own check is wrong and they fail: A.Mounts, B.Writes")
             .arg(QString::fromUtf8(vxtest::kNoWriteProtection)),
         1,
         {QStringLiteral("--machine-has"), QString::fromUtf8(vxtest::kNoMountNamespace), QStringLiteral("--machine-has"),
          QString::fromUtf8(vxtest::kNoWriteProtection)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [output, exitCode] = skippedTestsLine(c.report, c.machineHas);
        EXPECT_TRUE(output.startsWith(c.line)) << output.toStdString();
        EXPECT_EQ(output.count(QLatin1Char('\n')), 0) << output.toStdString();
        EXPECT_EQ(exitCode, c.exitCode) << output.toStdString();
    }
}

// The reason of the skips the tests below plant in processes of their own: no condition of the
// machine, so that such a skip could never pass for one.
const char *const kPlantedSkip = "a skip planted by a test of the test run";

// Test parts that the tests below run in a process of their own; never run by themselves.
TEST(TestRunChild, DISABLED_Skips)
{
    GTEST_SKIP() << kPlantedSkip;
}

TEST(TestRunChild, DISABLED_FailsWithASkipMarkInItsMessage)
{
    FAIL() << "\n[  SKIPPED ] TestRunChild.SomethingElse (1 ms)";
}

// Ends the program inside the test: by the call its role names, with its argument as the code.
TEST(TestRunChild, DISABLED_EndsTheProgram)
{
    const QString call = vxtest::childRole();
    const int code = vxtest::childArgument().toInt();
    if (call == QLatin1String("_exit"))
        ::_exit(code);
    if (call == QLatin1String("quick_exit"))
        std::quick_exit(code);
    std::exit(code);
}

TEST(TestRun, ATestProgramTellsASkipByItsExitCodeAndAFailureOrAnEndInsideATestIsNeverOne)
{
    const QString ended = QStringLiteral("[  FAILED  ] TestRunChild.DISABLED_EndsTheProgram started and never ended: "
                                         "the program ended inside it by ");
    const struct {
        const char *test;
        const char *role;
        const char *argument;
        int exitCode;
        QString says;
    } cases[] = {
        {"TestRunChild.DISABLED_Skips", "", "", vxtest::kSkippedExitCode, QString::fromUtf8(kPlantedSkip)},
        {"TestRunChild.DISABLED_FailsWithASkipMarkInItsMessage", "", "", 1, QStringLiteral("[  FAILED  ] TestRunChild.")},
        // an end inside a test, whatever its code: a pass's, a skip's, by any call
        {"TestRunChild.DISABLED_EndsTheProgram", "exit", "0", 1, ended + QStringLiteral("exit(0)\n")},
        {"TestRunChild.DISABLED_EndsTheProgram", "exit", "77", 1, ended + QStringLiteral("exit(77)\n")},
        {"TestRunChild.DISABLED_EndsTheProgram", "_exit", "0", 1, ended + QStringLiteral("_exit(0)\n")},
        {"TestRunChild.DISABLED_EndsTheProgram", "quick_exit", "0", 1, ended + QStringLiteral("quick_exit()\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.test) + " " + c.role + " " + c.argument);
        const auto [exitCode, output] = runChildTest(c.test, {}, QString::fromLatin1(c.role), QString::fromLatin1(c.argument));
        EXPECT_EQ(exitCode, c.exitCode) << output.toStdString();
        EXPECT_TRUE(output.contains(c.says)) << output.toStdString();
    }
}

// Relies on a read-only folder.
TEST(TestRunChild, DISABLED_WritesNothingIntoAReadOnlyFolder)
{
    const QString folder = vxtest::tempPath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const vxtest::WriteProtection guard(folder);
    if (!guard.active())
        GTEST_SKIP() << vxtest::kNoWriteProtection;
    EXPECT_FALSE(vxtest::writeFileBytes(folder + QStringLiteral("/x"), "x"));
}

// A test that needs a read-only file or folder relies on the protection only where a write was
// refused: where it is not (the super-user of a user namespace, as in a run under `unshare -U -r`,
// who may not set the immutable attribute and whom permission bits do not hold), the test skips
// for the listed reason, and the run's last line names it.
TEST(TestRun, AMachineThatCannotMakeAFolderReadOnlySkipsTheTestsThatNeedOneAndTheRunNamesThem)
{
    const QString file = vxtest::tempPath(QStringLiteral("plain"));
    const QString folder = vxtest::tempPath(QStringLiteral("folder"));
    ASSERT_TRUE(vxtest::writeFileBytes(file, "before"));
    ASSERT_TRUE(QDir().mkpath(folder));
    bool protects = false;
    for (const QString &path : {file, folder}) {
        SCOPED_TRACE(path.toStdString());
        const QFileDevice::Permissions permissions = QFile::permissions(path);
        {
            const vxtest::WriteProtection guard(path);
            if (path == folder)
                protects = guard.active();
            const QString written = path == file ? file : folder + QStringLiteral("/new");
            EXPECT_EQ(vxtest::writeFileBytes(written, "during"), !guard.active());
        }
        EXPECT_EQ(QFile::permissions(path), permissions);
        EXPECT_TRUE(vxtest::writeFileBytes(path == file ? file : folder + QStringLiteral("/after"), "after"));
    }

    // here, the test runs where the protection takes, and skips where it does not
    const auto [here, hereOutput] = runChildTest("TestRunChild.DISABLED_WritesNothingIntoAReadOnlyFolder");
    EXPECT_EQ(here, protects ? 0 : vxtest::kSkippedExitCode) << hereOutput.toStdString();

    if (!vxtest::ChildRun::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    const auto [inNamespace, output] = runChildTest("TestRunChild.DISABLED_WritesNothingIntoAReadOnlyFolder", {QStringLiteral("unshare"), QStringLiteral("-r")});
    ASSERT_EQ(inNamespace, vxtest::kSkippedExitCode) << output.toStdString();
    const QByteArray report = "<testsuite><testcase name=\"TestRunChild.WritesNothingIntoAReadOnlyFolder\" status=\"notrun\">"
                              "<skipped/><system-out>" + output.toHtmlEscaped().toUtf8() + "</system-out></testcase></testsuite>";
    const auto [line, exitCode] = skippedTestsLine(report);
    EXPECT_EQ(line, QStringLiteral("Skipped tests: TestRunChild.WritesNothingIntoAReadOnlyFolder (%1)")
                        .arg(QString::fromUtf8(vxtest::kNoWriteProtection)));
    EXPECT_EQ(exitCode, 0);
}

TEST(TestRun, AChildPartThatSkipsOrNeverRunsFailsItsTestAndNoSkipMarkOfTheChildReachesTheMessage)
{
    const QString role = vxtest::childRole();
    if (role == QLatin1String("skips"))
        GTEST_SKIP() << kPlantedSkip;
    if (!role.isEmpty()) {
        // started as "the child's part": it takes the parent's part and would start a child of its own
        vxtest::ChildRun grandchild(QStringLiteral("skips"));
        grandchild.start();
        EXPECT_TRUE(grandchild.passed());
        return;
    }
    const struct {
        const char *role;
        const char *says;
    } cases[] = {
        {"skips", "the child test skipped its part"},
        {"the child's part", "the child test failed (exit code 1)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        vxtest::ChildRun child(QString::fromLatin1(c.role));
        child.start();
        const ::testing::AssertionResult result = child.passed();
        ASSERT_FALSE(result);
        const QString message = QString::fromUtf8(result.message());
        EXPECT_TRUE(message.startsWith(QLatin1String(c.says))) << result.message();
        for (const QString &line : message.split(QLatin1Char('\n')))
            EXPECT_FALSE(line.startsWith(QLatin1String("[  SKIPPED ]")) || line.startsWith(QLatin1String("[  FAILED  ]")))
                << line.toStdString();
    }
}
