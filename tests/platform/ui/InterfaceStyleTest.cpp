#include "platform/ui/InterfaceStyle.h"

#include <QImage>
#include <QListWidget>
#include <QStyleFactory>
#include <gtest/gtest.h>

using vx::isolatedLeftToRight;

TEST(InterfaceStyle, LatinTextsAreIsolatedOthersStayAsTheyAre)
{
    const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
    struct Case {
        QString text;
        bool isolated;
    };
    const Case cases[] = {
        {QStringLiteral("Catalog No."), true},                         // trailing point stays at the end
        {QStringLiteral("'Shots.fdb' - /home/x/Shots.fdb"), true},
        {QStringLiteral("(12) Five Pounds"), true},                    // the first letter decides
        {QString::fromUtf8("رقم الكتالوج"), false},
        {QString::fromUtf8("«%1» ليس رقمًا"), false},
        {QString::fromUtf8("全部"), true},                             // Han letters run left to right
        {QStringLiteral("2015-03-07"), false},                         // numbers order themselves
        {QStringLiteral("1,234.50 $"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isolatedLeftToRight(c.text), c.isolated ? lri + c.text + pdi : c.text) << c.text.toStdString();
}

TEST(InterfaceStyle, ALatinCellInARightToLeftWindowKeepsItsTrailingPoint)
{
    // Drawn as right-to-left text, "Catalog No." shows its point before the word; the style keeps
    // it at the end, as in a left-to-right window.
    const auto glyphs = [](Qt::LayoutDirection direction, QStyle *style) {
        QListWidget list;
        if (style)
            list.setStyle(style);
        list.setLayoutDirection(direction);
        list.setFrameShape(QFrame::NoFrame);
        list.addItem(QStringLiteral("Catalog No."));
        list.resize(240, 40);
        list.show();
        list.doItemsLayout();
        const QImage image = list.viewport()->grab().toImage();
        // the part of the picture that holds ink
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        return image.copy(ink);
    };
    // the point ends the text: the right-most column of ink is the low dot alone
    const auto pointAtEnd = [](const QImage &ink) {
        if (ink.isNull())
            return false;
        for (int y = 0; y < ink.height() * 2 / 3; ++y)
            if (qGray(ink.pixel(ink.width() - 1, y)) < 128)
                return false;
        return true;
    };
    auto *plain = QStyleFactory::create(QStringLiteral("Fusion"));
    vx::InterfaceStyle ours;
    EXPECT_TRUE(pointAtEnd(glyphs(Qt::LeftToRight, plain)));
    EXPECT_FALSE(pointAtEnd(glyphs(Qt::RightToLeft, plain))) << "without the style the point moves";
    EXPECT_TRUE(pointAtEnd(glyphs(Qt::RightToLeft, &ours)));
    EXPECT_TRUE(pointAtEnd(glyphs(Qt::LeftToRight, &ours)));
    delete plain;
}
