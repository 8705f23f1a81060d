// Every translatable text of the program (the window keys, the resource strings and the texts that
// code translates under a literal key, as the key listing tool finds them) has a text in each of the
// twelve languages in the shipped translation file, and every resource string is declared once, in
// its list.
#include "TestSupport.h"
#include "platform/i18n/TranslationFile.h"
#include "platform/i18n/Translator.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString keyTool() { return vxtest::binDir() + QStringLiteral("/../tools/vx_translation_keys"); }

// Runs the key listing tool; its exit code and everything it wrote. platform: the tool's platform
// (the test's own when empty).
std::pair<int, QString> runKeyTool(const QStringList &args, const QByteArray &platform = QByteArray())
{
    QProcess p;
    if (!platform.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        p.setProcessEnvironment(environment);
    }
    p.start(keyTool(), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, QString()};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

} // namespace

TEST(TranslationCoverage, TextsThatCodeTranslatesUnderALiteralKeyAreListedAndChecked)
{
    ASSERT_TRUE(QFileInfo(keyTool()).isExecutable()) << "build the key listing tool first";
    const QString sources = vxtest::tempPath(QStringLiteral("src"));
    QDir().mkpath(sources + QStringLiteral("/sub"));
    ASSERT_TRUE(vxtest::writeFileBytes(sources + QStringLiteral("/sub/Form.cpp"), R"(
QString a() { return vx::translate(QStringLiteral("rsFixtureKey"),
                                   QStringLiteral("Two \"parts\" "
                                                  "joined")); }
QString b(const QString &n) { return vx::translate(QStringLiteral("pre.") + n, QStringLiteral("computed")); }
QString c() { return mytranslate(QStringLiteral("rsOtherFunction"), QStringLiteral("x")); }
QString d(const QString &e) { return translate(QStringLiteral("rsEnglishFromCode"), e); }
QString e() { return vx::translate(QStringLiteral("rsLoading"), QStringLiteral("Loading now")); }
QString f() { return vx::translate(QStringLiteral("frmForm.rsOwnText"), QStringLiteral("Own")); }
)"));
    // a file's own helper that puts the form before the key, and keys joined from the file's constants
    ASSERT_TRUE(vxtest::writeFileBytes(sources + QStringLiteral("/sub/Helper.cpp"), R"(
const QString kForm = QStringLiteral("frmHelper");
QString text(const char *key, const char *english)
{
    return vx::translate(kForm + QLatin1Char('.') + QString::fromLatin1(key), QString::fromLatin1(english));
}
QString g() { return text("rsAskedOnSave", "Do you want to " "save?"); }
QString h() { return vx::translate(kForm + QStringLiteral(".rsJoined"), QStringLiteral("Joined")); }
QString i(const char *k) { return text(k, "run time") + other.text("rsNotOurs", "x"); }
)"));
    const auto [listed, list] = runKeyTool({QStringLiteral("--sources"), sources});
    EXPECT_EQ(listed, 0);
    EXPECT_TRUE(list.contains(QStringLiteral("\nrsFixtureKey\tTwo \"parts\" joined\n"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("\nrsEnglishFromCode\t\n"))) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("pre.")));
    EXPECT_FALSE(list.contains(QStringLiteral("rsOtherFunction")));
    EXPECT_TRUE(list.contains(QStringLiteral("\nfrmHelper.rsAskedOnSave\tDo you want to save?\n"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("\nfrmHelper.rsJoined\tJoined\n"))) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("run time")));
    EXPECT_FALSE(list.contains(QStringLiteral("rsNotOurs")));
    EXPECT_TRUE(list.contains(QStringLiteral("\nrsLoading\tLoading ...\n"))); // the resource strings too

    // a translation file with every language for one of them, and all but Arabic for another, names
    // the languages each of the others misses and fails
    const QString file = vxtest::tempPath(QStringLiteral("Part.sil"));
    ASSERT_TRUE(vxtest::writeFileBytes(file, "rsFixtureKey\tTwo\tDva\tDos\tDois\tDeux\tDva\tДва\tDue\tDwa\tZwei\tاثنان\t二\n"
                                             "rsLoading\tLoading ...\ta\tb\tc\td\te\tf\tg\th\tWird geladen ...\t\tk\n"));
    const auto [checked, report] = runKeyTool({QStringLiteral("--sources"), sources, QStringLiteral("--check"), file});
    EXPECT_EQ(checked, 1);
    EXPECT_FALSE(report.contains(QStringLiteral(": rsFixtureKey\t"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\nno Arabic: rsLoading\t"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\nno English, Slovenian, Spanish, Portuguese, French, Croatian, Serbian, Italian, "
                                               "Polish, German, Arabic, Chinese (Traditional): rsEnglishFromCode\t")))
        << report.toStdString();

    // resource strings belong in their list, each with one English text; a form's own texts do not
    EXPECT_TRUE(report.contains(QStringLiteral("declared beside its use: rsFixtureKey\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("declared beside its use: rsEnglishFromCode\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("two English texts: rsLoading\tLoading ...\tLoading now\n"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("frmForm.rsOwnText\n"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("rsOtherFunction"))) << report.toStdString();
}

TEST(TranslationCoverage, EveryKeyHasATextInEveryLanguage)
{
    const QString tool = keyTool();
    ASSERT_TRUE(QFileInfo(tool).isExecutable()) << "build the key listing tool first: " << tool.toStdString();
    const QString file = vxtest::sourceDir() + QStringLiteral("/resources/Varnex.sil");
    QProcess p;
    p.start(tool, {QStringLiteral("--sources"), vxtest::sourceDir() + QStringLiteral("/src"), QStringLiteral("--check"), file});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" 0 without a text in every language"))) << out.toStdString();
}

// A question or an exclamation ends on its last word in English (the code's texts) and in German:
// no blank stands before its mark. (French keeps the blank its typography asks for.)
TEST(TranslationCoverage, NoBlankStandsBeforeAQuestionOrExclamationMark)
{
    const QString tool = keyTool();
    ASSERT_TRUE(QFileInfo(tool).isExecutable()) << "build the key listing tool first: " << tool.toStdString();
    QProcess p;
    p.start(tool, {QStringLiteral("--sources"), vxtest::sourceDir() + QStringLiteral("/src")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 1000);
    vx::TranslationFile file;
    ASSERT_TRUE(file.load(vxtest::sourceDir() + QStringLiteral("/resources/Varnex.sil")));
    const QRegularExpression blankBeforeMark(QStringLiteral("\\S\\s+[?!](\\s|$)"));
    QStringList found;
    for (const QString &line : lines) {
        const QString key = line.section(u'\t', 0, 0);
        for (const QString &text : {vx::TranslationFile::unescape(line.section(u'\t', 1)), file.text(key, vx::kLanguageGerman)})
            if (text.contains(blankBeforeMark))
                found << key + QStringLiteral(": ") + text;
    }
    EXPECT_EQ(found, QStringList());
}

TEST(TranslationCoverage, CaptionsFitTheirControlsInEveryLanguage)
{
    ASSERT_TRUE(QFileInfo(keyTool()).isExecutable()) << "build the key listing tool first";
    // a caption too long for the label of the busy window, in one language, is found and named
    const QString longer = vxtest::tempPath(QStringLiteral("Longer.sil"));
    ASSERT_TRUE(vxtest::writeFileBytes(longer, "frmVarnexDlgLoading.labLoading.Caption\tLoading ...\t\t\t\t\t\t\t\t"
                                               "Wird geladen, bitte warten Sie, bis alle Daten vollständig gelesen sind ...\n"));
    const auto [cutCode, cutReport] = runKeyTool({QStringLiteral("--fit"), longer});
    EXPECT_EQ(cutCode, 1) << cutReport.toStdString();
    EXPECT_TRUE(cutReport.contains(QStringLiteral("cut: Polish\tfrmVarnexDlgLoading.labLoading\t"))) << cutReport.toStdString();

    const auto [code, report] = runKeyTool({QStringLiteral("--fit"), vxtest::sourceDir() + QStringLiteral("/resources/Varnex.sil")});
    EXPECT_EQ(code, 0) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\n0 captions cut\n")) || report.startsWith(QStringLiteral("0 captions cut\n")))
        << report.toStdString();
}

// Every window opens within a screen of 1280x800 (less a desktop panel and the window's frame), and
// can be made that small, in every language and back in English after the others: the main window
// with its module pages maximised, and long option pages scrolling.
TEST(TranslationCoverage, EveryWindowFitsASmallScreenInEveryLanguage)
{
    ASSERT_TRUE(QFileInfo(keyTool()).isExecutable()) << "build the key listing tool first";
    const QString screens = vxtest::tempPath(QStringLiteral("small-screen.json"));
    ASSERT_TRUE(vxtest::writeFileBytes(screens, R"({"screens":[{"name":"small","x":0,"y":0,"width":1280,"height":800,)"
                                                R"("logicalDpi":96,"logicalDpiX":96,"logicalDpiY":96}]})"));
    const QByteArray platform = "offscreen:configfile=" + QFile::encodeName(screens);
    // a window that a long text in one language makes too wide is found and named
    const QString wider = vxtest::tempPath(QStringLiteral("Wider.sil"));
    ASSERT_TRUE(vxtest::writeFileBytes(wider, "frmVarnexListStatusAddGroup.labName.Caption\tGroup Name:\t\t\t\t\t\t\t\t"
                                              + QByteArray("Name der Gruppe ").repeated(100) + "\n"));
    const auto [wideCode, wideReport] = runKeyTool({QStringLiteral("--screen"), wider, QStringLiteral("frmVarnexListStatusAddGroup")}, platform);
    EXPECT_EQ(wideCode, 1) << wideReport.toStdString();
    EXPECT_TRUE(wideReport.startsWith(QStringLiteral("too large: Polish\tfrmVarnexListStatusAddGroup\tneeds at least ")))
        << wideReport.toStdString();

    const auto [code, report] = runKeyTool({QStringLiteral("--screen"), vxtest::sourceDir() + QStringLiteral("/resources/Varnex.sil")},
                                           platform);
    EXPECT_EQ(code, 0) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("0 windows too large for 1272x730\n"))) << report.toStdString();
}
