#include "platform/report/ReportTemplate.h"

#include "TestPictures.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

namespace {

QString shippedFolder()
{
    return vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports");
}

// A template that uses every element and attribute of the format at a value other than its default.
ReportTemplate everyFeature()
{
    ReportTemplate t;
    t.page.paperCode = 0;
    t.page.paperSize = QSizeF(148, 210);
    t.page.landscape = true;
    t.page.margins = QMarginsF(5, 6, 7, 8.5);

    ReportBand group;
    group.kind = ReportBand::Kind::GroupHeader;
    group.name = QStringLiteral("Country");
    group.height = 8.25;
    group.condition = QStringLiteral("[frDBDataset.\"COU_NAME\"]");
    group.startNewPage = true;
    group.keepTogether = true;
    group.printIfDetailEmpty = false;
    group.canGrow = true;
    group.visibility.matchAll = false;
    group.visibility.tests = {{QStringLiteral("[frDBDataset.\"ID\"]"), ReportTest::Op::Greater, QStringLiteral("3")},
                              {QStringLiteral("[frDBDataset.\"NOTE\"]"), ReportTest::Op::NotEmpty, QString()}};

    ReportObject text;
    text.rect = QRectF(1, 2, 30.5, 5);
    text.text = QStringLiteral("Name: [frDBDataset.\"NAME\"] <&> \"quoted\"\nsecond line\tتاريخ 中文");
    text.font = ReportFont{QStringLiteral("Times New Roman"), 11.5, true, true, true};
    text.alignment = Qt::AlignRight | Qt::AlignVCenter;
    text.wordWrap = true;
    text.grow = true;
    text.textColor = QColor(10, 20, 30);
    text.format = ReportFormat{ReportFormat::Kind::Currency, 3, false, QString(), QStringLiteral("€")};
    text.frameSides = ReportItem::Left | ReportItem::Bottom;
    text.frameWidth = 0.5;
    text.frameColor = QColor(200, 0, 0);
    text.fill = QColor(240, 240, 200);
    text.visibility.tests = {{QStringLiteral("[frDBDataset.\"NAME\"]"), ReportTest::Op::Empty, QString()}};
    group.objects.append(text);

    ReportObject date;
    date.rect = QRectF(40, 0, 20, 5);
    date.text = QStringLiteral("[Date]");
    date.format = ReportFormat{ReportFormat::Kind::Date, 2, true, QStringLiteral("dd.MM.yyyy"), QString()};
    group.objects.append(date);

    ReportObject bound;
    bound.kind = ReportObject::Kind::Picture;
    bound.rect = QRectF(0, 0, 40, 30);
    bound.dataSet = QStringLiteral("frDBDataset");
    bound.field = QStringLiteral("IMAGE_FRONT_SMALL");
    bound.keepAspectRatio = false;
    group.objects.append(bound);

    ReportObject embedded;
    embedded.kind = ReportObject::Kind::Picture;
    embedded.rect = QRectF(50, 0, 10, 10);
    embedded.png = vxtest::pictureBytes(vxtest::quadrantPicture(8, 8), "PNG");
    group.objects.append(embedded);

    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    line.rect = QRectF(QPointF(0, 7), QPointF(120, 7));
    line.frameWidth = 0.7;
    line.frameColor = QColor(0, 0, 255);
    group.objects.append(line);

    ReportObject box;
    box.kind = ReportObject::Kind::Rectangle;
    box.rect = QRectF(70, 0, 10, 5);
    box.frameSides = ReportItem::AllSides;
    box.fill = QColor(0, 128, 0, 100);
    group.objects.append(box);
    t.bands.append(group);

    ReportBand data;
    data.kind = ReportBand::Kind::DetailData;
    data.dataSet = QStringLiteral("frDBDatasetQunatities");
    data.height = 5;
    t.bands.append(data);
    return t;
}

} // namespace

TEST(ReportTemplate, EveryFeatureAndEveryShippedTemplateSurviveSaveAndLoad)
{
    const ReportTemplate rich = everyFeature();
    const QString file = vxtest::tempPath(QStringLiteral("rich.fr3"));
    QString error;
    ASSERT_TRUE(rich.save(file, &error)) << error.toStdString();
    ReportTemplate back;
    ASSERT_TRUE(back.load(file, &error)) << error.toStdString();
    EXPECT_EQ(back, rich);

    const QStringList shipped = QDir(shippedFolder()).entryList({QStringLiteral("*.fr3")}, QDir::Files);
    ASSERT_GE(shipped.size(), 8);
    for (const QString &name : shipped) {
        SCOPED_TRACE(name.toStdString());
        ReportTemplate first;
        ASSERT_TRUE(first.load(shippedFolder() + QLatin1Char('/') + name, &error)) << error.toStdString();
        EXPECT_FALSE(first.isEmpty());
        ReportTemplate second;
        ASSERT_TRUE(second.loadFromData(first.toXml(), &error)) << error.toStdString();
        EXPECT_EQ(second, first);
    }
}

TEST(ReportTemplate, ForeignOrDamagedFilesAreRefusedNamingTheFileAndKeepWhatWasLoaded)
{
    const QByteArray good = everyFeature().toXml();
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"another program's root", QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"6\"><TfrxReportPage/></TfrxReport>")},
        {"binary", vxtest::pictureBytes(vxtest::quadrantPicture(16, 16), "PNG")},
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"mismatched tags", QByteArray("<VarnexReport version=\"1\"><Page/><Band kind=\"Summary\"></Page></VarnexReport>")},
        {"later version", QByteArray("<VarnexReport version=\"2\"><Page/></VarnexReport>")},
        {"no page", QByteArray("<VarnexReport version=\"1\"><Band kind=\"Summary\"/></VarnexReport>")},
        {"unknown band", QByteArray("<VarnexReport version=\"1\"><Page/><Band kind=\"Script\"/></VarnexReport>")},
        {"unknown object", QByteArray("<VarnexReport version=\"1\"><Page/><Band kind=\"Summary\"><Script/></Band></VarnexReport>")},
        {"bad number", QByteArray("<VarnexReport version=\"1\"><Page/><Band kind=\"Summary\" height=\"ten\"/></VarnexReport>")},
        {"margins eat the page", QByteArray("<VarnexReport version=\"1\"><Page marginLeft=\"150\" marginRight=\"70\"/></VarnexReport>")},
        {"damaged picture", QByteArray("<VarnexReport version=\"1\"><Page/><Band kind=\"Summary\"><Picture png=\"@@@\"/></Band></VarnexReport>")},
        {"text after the root", good + QByteArray("<VarnexReport version=\"1\"><Page/></VarnexReport>")},
    };
    const ReportTemplate loaded = everyFeature();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = vxtest::tempPath(QStringLiteral("foreign %1.fr3").arg(QLatin1String(c.what)));
        ASSERT_TRUE(vxtest::writeFileBytes(file, c.bytes));
        ReportTemplate t = loaded;
        QString error;
        EXPECT_FALSE(t.load(file, &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
        EXPECT_EQ(t, loaded);
    }
    QString error;
    ReportTemplate t;
    EXPECT_FALSE(t.load(vxtest::tempPath(QStringLiteral("missing.fr3")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.fr3")));
}

// Sizes no page or object has are refused when the file is read, naming the attribute; the sizes at
// the bounds are read.
TEST(ReportTemplate, AbsurdSizesAreRefusedWithTheAttributeNamed)
{
    const auto file = [](const char *page, const char *band, const char *object) {
        return QByteArray("<VarnexReport version=\"1\"><Page ") + page + "/><Band kind=\"Summary\" " + band + ">" + object
               + "</Band></VarnexReport>";
    };
    const struct {
        const char *attribute;
        QByteArray bytes;
    } refused[] = {
        {"width", file("width=\"1e9\"", "", "")},
        {"height", file("height=\"1e-300\"", "", "")},
        {"width", file("width=\"19.9\"", "", "")},
        {"marginTop", file("marginTop=\"-1\"", "", "")},
        {"height", file("", "height=\"1e9\"", "")},
        {"width", file("", "", "<Text width=\"1e9\"/>")},
        {"left", file("", "", "<Rectangle left=\"-3000\"/>")},
        {"height", file("", "", "<Picture height=\"-5\"/>")},
        {"size", file("", "", "<Text size=\"1e9\"/>")},
        {"size", file("", "", "<Text size=\"0\"/>")},
        {"frameWidth", file("", "", "<Text frameWidth=\"1e300\"/>")},
        {"x2", file("", "", "<Line x2=\"2001\"/>")},
        {"width", file("", "", "<Line width=\"-1\"/>")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.bytes.toStdString());
        ReportTemplate t;
        QString error;
        EXPECT_FALSE(t.loadFromData(c.bytes, &error));
        EXPECT_TRUE(error.contains(QLatin1Char('"') + QLatin1String(c.attribute) + QLatin1Char('"'))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("must lie between"))) << error.toStdString();
    }
    ReportTemplate t;
    QString error;
    EXPECT_TRUE(t.loadFromData(file("width=\"20\" height=\"2000\" marginLeft=\"0\" marginRight=\"0\" marginTop=\"0\" marginBottom=\"0\"",
                                    "height=\"2000\"",
                                    "<Text left=\"-2000\" width=\"2000\" size=\"1\"/><Line x1=\"-2000\" x2=\"2000\"/>"),
                               &error))
        << error.toStdString();
    EXPECT_EQ(t.page.paperSize, QSizeF(20, 2000));
}

TEST(ReportTemplate, LoadsFromAReadOnlyFolder)
{
    const QString folder = vxtest::tempPath(QStringLiteral("readonly"));
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(shippedFolder() + QStringLiteral("/Banknote List.fr3"), folder + QStringLiteral("/list.fr3")));
    vxtest::WriteProtection protect(folder);
    if (!protect.active())
        GTEST_SKIP() << vxtest::kNoWriteProtection;
    ReportTemplate t;
    QString error;
    EXPECT_TRUE(t.load(folder + QStringLiteral("/list.fr3"), &error)) << error.toStdString();
    EXPECT_FALSE(t.bandsOf(ReportBand::Kind::MasterData).isEmpty());
}
