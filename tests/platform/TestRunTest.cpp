// The test run's own rules: the reasons a test may skip for, and the line of skips that ends a run
// (scripts/skipped-tests.py, run by test.sh on ctest's report).
#include "ChildRun.h"
#include "ScanWait.h"
#include "SkipReasons.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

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
         report({{"A.Mounts", vxtest::kNoMountNamespace}, {"B.Scans", hang.constData()}}, {QStringLiteral("A.Runs")}),
         QStringLiteral("Skipped tests: A.Mounts (this machine mounts no file system for a test); B.Scans (%1)")
             .arg(QString::fromUtf8(hang)),
         0},
        {"other reasons",
         report({{"A.Prints", vxtest::kPrinterInstalled}, {"B.Waits", "the window did not open"}, {"C.Quiet", nullptr}}, {}),
         QStringLiteral("Skipped tests: A.Prints (a printer is installed); B.Waits (the window did not open); "
                        "C.Quiet (no reason given). Not a condition of the machine, so a failure: B.Waits, C.Quiet"),
         1},
        {"no report", QByteArray("<testsuite"), QStringLiteral("Skipped tests: unknown, the test report cannot be read"), 1},
        {"a condition the machine was found to have",
         report({{"A.Mounts", vxtest::kNoMountNamespace}, {"B.Writes", vxtest::kNoWriteProtection}}, {}),
         QStringLiteral("Skipped tests: A.Mounts (this machine mounts no file system for a test); B.Writes (%1). "
                        "The machine does what these say it cannot (test.sh checked it itself), so the test support's "
                        "own check is wrong and they fail: A.Mounts")
             .arg(QString::fromUtf8(vxtest::kNoWriteProtection)),
         1, {QStringLiteral("--machine-has"), QString::fromUtf8(vxtest::kNoMountNamespace)}},
    };
    const QString file = vxtest::tempPath(QStringLiteral("ctest-report.xml"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vxtest::writeFileBytes(file, c.report));
        QProcess script;
        script.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{vxtest::sourceDir() + QStringLiteral("/scripts/skipped-tests.py"), file,
                                 vxtest::sourceDir() + QStringLiteral("/tests/allowed-skips.txt")}
                         + c.machineHas);
        ASSERT_TRUE(script.waitForFinished(60000));
        const QString output = QString::fromUtf8(script.readAllStandardOutput()).trimmed();
        EXPECT_TRUE(output.startsWith(c.line)) << output.toStdString();
        EXPECT_EQ(output.count(QLatin1Char('\n')), 0) << output.toStdString();
        EXPECT_EQ(script.exitCode(), c.exitCode) << script.readAllStandardError().toStdString();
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

TEST(TestRun, ATestProgramTellsASkipByItsExitCodeAndAFailureIsNeverOne)
{
    const struct {
        const char *test;
        int exitCode;
    } cases[] = {
        {"TestRunChild.DISABLED_Skips", vxtest::kSkippedExitCode},
        {"TestRunChild.DISABLED_FailsWithASkipMarkInItsMessage", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.test);
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=%1").arg(QLatin1String(c.test)), QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode) << program.readAll().toStdString();
    }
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
