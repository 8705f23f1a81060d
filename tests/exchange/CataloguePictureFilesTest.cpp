#include "exchange/CataloguePictureFiles.h"

#include "data/DataModuleVarnexTemp.h"
#include "platform/dataset/DataSet.h"

#include "ChildRun.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <gtest/gtest.h>
#include <unistd.h>

// The scratch set keeps a reference per picture and gives the bytes when read; emptying the
// files removes them from disk.
TEST(CataloguePictureFilesTest, TheScratchSetReadsPicturesFromTheirFiles)
{
    TDMVarnexTemp dm;
    vx::DataSet &set = *dm.cdsImportBanknoteData;
    CataloguePictureFiles files;
    CataloguePictureFiles::attach(set);
    const QByteArray jpeg("\xff\xd8\xff\xe0 picture bytes \x00\x01", 21);

    set.append();
    set.setValue(QStringLiteral("IMAGE_FRONT_LARGE"), files.store(jpeg));
    set.setValue(QStringLiteral("IMAGE_BACK_LARGE"), jpeg); // bytes set directly stay bytes
    set.setValue(QStringLiteral("IMAGE_FRONT_SMALL"), files.store(QByteArray()));
    set.post();
    EXPECT_EQ(set.value(QStringLiteral("IMAGE_FRONT_LARGE")).toByteArray(), jpeg);
    EXPECT_EQ(set.value(QStringLiteral("IMAGE_BACK_LARGE")).toByteArray(), jpeg);
    EXPECT_TRUE(set.value(QStringLiteral("IMAGE_FRONT_SMALL")).isNull());
    EXPECT_EQ(files.fileCount(), 1);

    const QString folder = files.folder();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    files.clear();
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(files.fileCount(), 0);
    EXPECT_TRUE(set.value(QStringLiteral("IMAGE_FRONT_LARGE")).toByteArray().isEmpty());
}

// A search killed while it holds pictures leaves their folder in the temporary folder; the next
// search's folder takes its place.
TEST(CataloguePictureFilesTest, TheNextSearchRemovesTheFolderOfAKilledOne)
{
    if (vxtest::childRole() == QLatin1String("search")) {
        CataloguePictureFiles files;
        files.store("picture bytes");
        QSaveFile sign(vxtest::childArgument());
        sign.open(QIODevice::WriteOnly);
        sign.commit();
        ::pause(); // until the test kills this process
        return;
    }
    // the child's temporary folder (see ChildRun) is this test's too
    qputenv("TMPDIR", QFile::encodeName(vxtest::testHome()));
    const auto searchFolders = [] { return QDir(QDir::tempPath()).entryList({QStringLiteral("varnex-search-*")}, QDir::Dirs); };
    const QString sign = vxtest::tempPath(QStringLiteral("search.sign"));
    {
        vxtest::ChildRun child(QStringLiteral("search"), sign);
        child.start();
        ASSERT_TRUE(child.waitForFile(sign));
        child.kill();
    }
    ASSERT_EQ(searchFolders().size(), 1);
    CataloguePictureFiles files;
    EXPECT_EQ(searchFolders(), QStringList{QFileInfo(files.folder()).fileName()});
}
