/*
 * Checks the data module that holds the program's date format, colour schemes, image lists, grid
 * styles and translator. Most tests build a module of their own with a path to a translation file,
 * which may be absent. Building it and choosing a skin change the style and palette of the whole
 * application, and its translator becomes the current one, so tests that touch such shared state
 * put it back or keep the module in a narrow scope. Tables of expected values pin the image
 * indexes and colours that other code relies on.
 */
#include "core/DataModuleKovalt.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "platform/i18n/Translator.h"
#include "TestSupport.h"
#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/SchemeColors.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QStyleOption>
#include <QStyle>
#include <QProxyStyle>
#include <gtest/gtest.h>

TEST(DataModuleKovalt, DateFormatIgnoresTheUsersRegionalSettings)
{
    // A default-built QLocale copies the default of this moment, so it can be put back later. The
    // module is built while German is the default, whose dates use dots, to show that its format
    // does not come from there.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TDMKovalt dm(nullptr, vxtest::tempPath(QStringLiteral("none.sil")));
    QLocale::setDefault(saved);

    EXPECT_EQ(dm.DateFormat.DateSeparator, QLatin1Char('-'));
    EXPECT_EQ(dm.DateFormat.ShortDateFormat, QStringLiteral("yyyy-mm-dd"));
    // An invalid QDate stands for text that must be refused. One-digit months and days, a leading
    // space and a time after the date are accepted; a day that does not exist, a fourth part and a
    // five-digit year are not.
    struct { const char *text; QDate want; } cases[] = {
        {"2015-03-07", QDate(2015, 3, 7)},
        {"2015-3-7", QDate(2015, 3, 7)},
        {" 2015-03-07 12:30:00", QDate(2015, 3, 7)},
        {"07.03.2015", QDate()},
        {"2015-02-30", QDate()},
        {"", QDate()},
        {"abc", QDate()},
        {"2015-03-07-01", QDate()},
        {"99999-01-01", QDate()},
    };
    for (const auto &c : cases) {
        // Starts as true, so a refused text passes only if StrToDate sets the flag to false
        // itself.
        bool ok = true;
        EXPECT_EQ(dm.DateFormat.StrToDate(QString::fromUtf8(c.text), &ok), c.want) << c.text;
        EXPECT_EQ(ok, c.want.isValid()) << c.text;
    }
    EXPECT_EQ(dm.DateFormat.DateToStr(QDate(2015, 3, 7)), QStringLiteral("2015-03-07"));
}

TEST(DataModuleKovalt, SkinsAreFusionWithOnePalettePerScheme)
{
    vx::AppContext context;
    auto *dm = context.own(new TDMKovalt(nullptr, vxtest::tempPath(QStringLiteral("none.sil"))));
    // IsDarkSkin() takes no module as an argument, so the module is made known through the context
    // before the first call. The context owns it through own(); this member is a second pointer to
    // the same object.
    context.DMKovalt = dm;

    EXPECT_EQ(dm->SkinName(), QStringLiteral("Office2010Blue"));
    EXPECT_FALSE(IsDarkSkin());
    // baseStyle() exists only on a proxy style. The cast gives null for any other style, and the
    // test then stops before using it.
    auto *style = qobject_cast<QProxyStyle *>(QApplication::style()); // Fusion with the program's text rules
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));

    const QStringList names = TDMKovalt::ColorSchemeNames();
    ASSERT_EQ(names.size(), 6);
    // A set drops duplicates, so it reaches six entries only if each of the six schemes has a
    // window colour of its own.
    QSet<QRgb> windows;
    for (const QString &name : names) {
        dm->SetSkinName(name);
        EXPECT_EQ(dm->SkinName(), name);
        EXPECT_EQ(IsDarkSkin(), name == QLatin1String("Office2010Black") || name == QLatin1String("Office2007Black")) << name.toStdString();
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), TDMKovalt::SchemePalette(name).color(QPalette::Window));
        windows.insert(TDMKovalt::SchemePalette(name).color(QPalette::Window).rgb());
        // text stays readable on every scheme
        EXPECT_NE(IsLightColor(TDMKovalt::SchemePalette(name).color(QPalette::Base)),
                  IsLightColor(TDMKovalt::SchemePalette(name).color(QPalette::Text)))
            << name.toStdString();
    }
    EXPECT_EQ(windows.size(), 6);
    // An unknown name raises no error and does not lead back to the Office2010Blue of the start.
    dm->SetSkinName(QStringLiteral("NoSuchSkin"));
    EXPECT_EQ(dm->SkinName(), QStringLiteral("Office2010Black"));
    // The palette belongs to the whole application and outlives this test's module, so the
    // starting skin is set again for whatever runs next.
    dm->SetSkinName(QStringLiteral("Office2010Blue"));
}

// An unticked check box shows on every colour scheme: its border stands out at a contrast of at
// least 3:1 all around from its fill and from what surrounds it, as a box in a window, as a box on a
// panel of another colour and as the check of a list's row (the navigation lists, the column
// chooser, the status lists).
TEST(DataModuleKovalt, EverySchemeShowsTheBorderOfAnUntickedCheckBox)
{
    vx::InterfaceStyle style;
    // The box covers pixels 3 to 15 both ways in an image of 20 by 20, which leaves a margin of
    // the surrounding colour on all sides.
    const QRect box(3, 3, 13, 13);
    for (const QString &name : TDMKovalt::ColorSchemeNames()) {
        const QPalette scheme = TDMKovalt::SchemePalette(name);
        QPalette panel = scheme; // a panel of the dark schemes' grey
        panel.setColor(QPalette::Window, QColor(97, 97, 97));
        // The table below keeps pointers to these options, so they have to live as long as it
        // does. Each case has its own option, since rectangle, palette and state are written into
        // it.
        QStyleOptionButton button, onPanel;
        QStyleOptionViewItem item;
        item.features = QStyleOptionViewItem::HasCheckIndicator;
        item.checkState = Qt::Unchecked;
        const struct {
            const char *where;
            QStyle::PrimitiveElement element;
            QStyleOption *option;
            QPalette palette;
            QColor around;
        } checks[] = {
            {" box", QStyle::PE_IndicatorCheckBox, &button, scheme, scheme.color(QPalette::Window)},
            {" box on a panel", QStyle::PE_IndicatorCheckBox, &onPanel, panel, panel.color(QPalette::Window)},
            {" list", QStyle::PE_IndicatorItemViewItemCheck, &item, scheme, scheme.color(QPalette::Base)}};
        for (const auto &c : checks) {
            SCOPED_TRACE(name.toStdString() + c.where);
            c.option->rect = box;
            c.option->palette = c.palette;
            c.option->state = QStyle::State_Enabled | QStyle::State_Off;
            QImage image(20, 20, QImage::Format_RGB32);
            // The surroundings are painted first, so a border pixel that the style leaves out
            // keeps this colour, gives a contrast of 1 and fails the check.
            image.fill(c.around);
            QPainter painter(&image);
            style.drawPrimitive(c.element, c.option, &painter);
            painter.end();
            // Taken from the scheme for the panel case as well, because the panel palette changes
            // only the window colour and not the base.
            const QColor fill = scheme.color(QPalette::Base);
            // 21 is the highest contrast there can be, black on white, so the first measured pixel
            // can only lower it or leave it.
            double least = 21;
            // Walks all four edges at once, which works because the box is square and starts at 3
            // both ways. i runs from 5 to 13, leaving out two pixels at each end where rounded
            // corners may blend into the background. The weakest of these pixels decides, so a
            // single gap in the border is enough to fail.
            for (int i = box.top() + 2; i <= box.bottom() - 2; ++i)
                for (const QPoint at : {QPoint(box.left(), i), QPoint(box.right(), i), QPoint(i, box.top()), QPoint(i, box.bottom())})
                    least = std::min({least, vx::contrastRatio(image.pixelColor(at), fill), vx::contrastRatio(image.pixelColor(at), c.around)});
            EXPECT_GE(least, 3.0);
            EXPECT_EQ(image.pixelColor(box.center()), fill) << "the box is filled with the list's base";
        }
    }
}

TEST(DataModuleKovalt, ImageListsKeepTheirSizesAndIndexes)
{
    TDMKovalt dm(nullptr, vxtest::tempPath(QStringLiteral("none.sil")));
    // the command icons come from the icon theme, and only the places the program uses have one
    struct { const TKvxImageList *list; int count; int side; int first, last; } lists[] = {
        {&dm.MainImageList, 257, 32, 1, 88}, {&dm.ImageList16, 9, 16, 1, 3},
        {&dm.ImageListStatus32, 72, 32, 0, 71}, {&dm.ImageListFlags16, 9, 16, 0, 8},
    };
    for (const auto &l : lists) {
        EXPECT_EQ(l.list->Count(), l.count) << l.list->Name().toStdString();
        EXPECT_EQ(l.list->Image(l.first).size(), QSize(l.side, l.side));
        EXPECT_EQ(l.list->Image(l.last).size(), QSize(l.side, l.side));
        EXPECT_TRUE(l.list->Image(l.count).isNull());
        EXPECT_TRUE(l.list->Image(-1).isNull());
    }
    EXPECT_EQ(dm.MainImageList.Icon(1).name(), QStringLiteral("go-home"));
    EXPECT_TRUE(dm.MainImageList.Icon(0).isNull()) << "no picture where the program shows none";
    // lit and unlit status icons differ, and so do the language sets
    const QImage haveUnlit = dm.ImageListStatus32.Image(0).toImage();
    EXPECT_NE(haveUnlit, dm.ImageListStatus32.Image(4).toImage());
    // The status list is made of sets of 8 pictures, so 72 pictures are nine sets starting at 0,
    // 8, 16 and so on up to 64. Index 32 + 5 is thus the same status as 5 in the set that language
    // 10 uses.
    EXPECT_NE(dm.ImageListStatus32.Image(5).toImage(), dm.ImageListStatus32.Image(32 + 5).toImage()); // Wish / Suche
    // the first set, shown by the plain table in every language, is the program's own symbols: four
    // different pictures, none of them the English initials of the spare set
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(dm.ImageListStatus32.Image(i).toImage(), dm.ImageListStatus32.Image(64 + i).toImage());
        // Starting at i + 1 compares each pair within the set once, 28 pairs for 8 pictures.
        for (int j = i + 1; j < 8; ++j)
            EXPECT_NE(dm.ImageListStatus32.Image(i).toImage(), dm.ImageListStatus32.Image(j).toImage());
    }
    EXPECT_NE(dm.ImageListFlags16.Image(1).toImage(), dm.ImageListFlags16.Image(2).toImage());

    // The status value is the index of a set's first picture, so language 10 uses pictures 32 to
    // 39. Flags are numbered on their own: language 11 shares status set 0 with language 1 but has
    // flag 7. A language without an entry, such as -1, falls back to 0 for both.
    struct { int language; int statusSet; int flag; } languages[] = {
        {1, 0, 0}, {2, 16, 4}, {3, 56, 5}, {4, 48, 6}, {5, 24, 2}, {6, 0, 0},
        {8, 8, 3}, {10, 32, 1}, {11, 0, 7}, {12, 40, 8}, {-1, 0, 0},
    };
    for (const auto &l : languages) {
        EXPECT_EQ(TDMKovalt::StatusImageSetStart(l.language), l.statusSet) << l.language;
        EXPECT_EQ(TDMKovalt::FlagImageIndex(l.language), l.flag) << l.language;
    }
}

TEST(DataModuleKovalt, StylesAndStyleSheets)
{
    TDMKovalt dm(nullptr, vxtest::tempPath(QStringLiteral("none.sil")));
    struct { const char *name; QColor colour; } styles[] = {
        {"scWhite", QColor(255, 255, 255)}, {"csRowInactive", QColor(242, 242, 242)}, {"csRowIncSearch", QColor(254, 177, 101)},
        {"csRed", QColor(255, 151, 151)}, {"csGreen", QColor(187, 242, 181)}, {"scColumnQtyWish", QColor(255, 128, 64)},
        {"scColumnQtyTrade", QColor(0, 128, 255)}, {"scColumnValueSaleSum", QColor(128, 128, 255)},
    };
    for (const auto &s : styles) {
        const TKvxStyle *style = dm.Style(QLatin1String(s.name));
        ASSERT_NE(style, nullptr) << s.name;
        EXPECT_EQ(style->Color, s.colour) << s.name;
    }
    EXPECT_EQ(dm.Style(QStringLiteral("nothing")), nullptr);
    // An invalid colour marks a style that sets none, which differs from black or white.
    EXPECT_FALSE(dm.csRowNone.Color.isValid());
    EXPECT_TRUE(dm.scBlackBold.Font.bold());
    // rgb() carries the alpha value in its top byte, so the mask leaves only red, green and blue:
    // 0xF2F2F2 is (242, 242, 242).
    EXPECT_EQ(dm.csRowSortField.Color.rgb() & 0xFFFFFF, 0xF2F2F2u);
    // The view presets point to the module's own style members and hold no copies. A changed style
    // therefore shows in each preset that uses it, and the pointers are good only while the module
    // lives.
    EXPECT_EQ(dm.dbgCardView.CaptionRow, &dm.csRowSortField);
    EXPECT_EQ(dm.dbgBandTableView.BandHeader, &dm.scWhite);
    EXPECT_EQ(dm.dbgTableView.Inactive, &dm.csRowInactive);
}

TEST(DataModuleKovalt, TranslationFileIsOptional)
{
    {
        // The block ends this module before the second one is built, so two translators never
        // compete to be the current one.
        TDMKovalt dm(nullptr, vxtest::tempPath(QStringLiteral("missing.sil")));
        ASSERT_NE(dm.siLangDispatcher, nullptr);
        EXPECT_EQ(vx::Translator::current(), dm.siLangDispatcher);
        EXPECT_EQ(dm.siLangDispatcher->activeLanguage(), 1);
        EXPECT_TRUE(dm.siLangDispatcher->fileName().isEmpty());
        dm.siLangDispatcher->setActiveLanguage(10); // no visible effect without a file
        // Without an entry the text passed as the second argument comes back, so callers always
        // hand over the built-in wording.
        EXPECT_EQ(vx::translate(QStringLiteral("rsHave"), QStringLiteral("Have")), QStringLiteral("Have"));
    }
    const QString path = vxtest::tempPath(QStringLiteral("Varnex.sil"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The key comes first, then one column per language number. The nine tabs after "Have" in
    // column 1 lead to column 10, which is the language chosen below; empty columns have to keep
    // their tabs or the text would land under another number.
    f.write("rsHave\tHave\t\t\t\t\t\t\t\t\tHabe\n");
    // Closing writes the buffered line to disk; the module built next reads the file by its path.
    f.close();
    TDMKovalt dm(nullptr, path);
    EXPECT_EQ(dm.siLangDispatcher->fileName(), path);
    dm.siLangDispatcher->setActiveLanguage(10);
    EXPECT_EQ(vx::translate(QStringLiteral("rsHave"), QStringLiteral("Have")), QStringLiteral("Habe"));
}
