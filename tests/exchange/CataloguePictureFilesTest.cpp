#include "exchange/CataloguePictureFiles.h"

#include "data/DataModuleVarnexTemp.h"
#include "platform/dataset/DataSet.h"

#include <QDir>

#include <gtest/gtest.h>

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
