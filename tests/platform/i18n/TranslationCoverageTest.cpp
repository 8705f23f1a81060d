// Every translatable text of the program (the window keys and the resource strings, as the key
// listing tool finds them) has a German text in the shipped translation file.
#include "TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

TEST(TranslationCoverage, EveryKeyHasGerman)
{
    const QString tool = vxtest::binDir() + QStringLiteral("/../tools/vx_translation_keys");
    ASSERT_TRUE(QFileInfo(tool).isExecutable()) << "build the key listing tool first: " << tool.toStdString();
    const QString file = vxtest::sourceDir() + QStringLiteral("/resources/Varnex.sil");
    QProcess p;
    p.start(tool, {QStringLiteral("--check"), file});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" 0 without German"))) << out.toStdString();
}
