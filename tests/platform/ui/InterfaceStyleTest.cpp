#include "platform/ui/InterfaceStyle.h"

#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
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

// A Latin name too long for a list box in a right-to-left window shows its start and ends in an
// ellipsis, as the box's list shows it, instead of losing its start at the box's left edge.
TEST(InterfaceStyle, ALongLatinNameInARightToLeftListBoxKeepsItsStart)
{
    vx::InterfaceStyle ours;
    const auto shot = [&ours](const QString &text, QString *fitting) {
        QComboBox box;
        box.setStyle(&ours);
        box.setLayoutDirection(Qt::RightToLeft);
        box.addItem(text);
        box.resize(120, 26);
        box.show();
        if (fitting) {
            QStyleOptionComboBox option;
            option.initFrom(&box);
            option.rect = box.rect();
            const int room = ours.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box).width() - 2;
            *fitting = box.fontMetrics().elidedText(text, Qt::ElideRight, room);
        }
        return box.grab().toImage();
    };
    QString elided;
    const QImage whole = shot(QStringLiteral("Bosnia and Herzegovina Federation"), &elided);
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    EXPECT_EQ(whole, shot(elided, nullptr));
}

// The list of a combo box is drawn as a menu: there too a Latin text in a right-to-left window keeps
// its trailing mark at its end ("Notes.fdb - '/home/me/Notes.fdb'" keeps its closing quote last).
TEST(InterfaceStyle, AMenuEntryInARightToLeftWindowKeepsItsTrailingMark)
{
    vx::InterfaceStyle ours;
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    QStyleOptionMenuItem option;
    option.initFrom(&window);
    option.direction = Qt::RightToLeft;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = QStringLiteral("Catalog No.");
    option.rect = QRect(0, 0, 200, 24);
    option.palette.setColor(QPalette::Window, Qt::white);
    option.palette.setColor(QPalette::Button, Qt::white);
    option.palette.setColor(QPalette::WindowText, Qt::black);
    option.palette.setColor(QPalette::Text, Qt::black);
    option.palette.setColor(QPalette::ButtonText, Qt::black);
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setLayoutDirection(Qt::RightToLeft);
        ours.drawControl(QStyle::CE_MenuItem, &option, &painter, &window);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // the right-most column of ink is the low point alone
    for (int y = ink.top(); y < ink.top() + ink.height() * 2 / 3; ++y)
        EXPECT_GE(qGray(image.pixel(ink.right(), y)), 128) << y;
}

// A plain line editor in a right-to-left window runs a Latin text from left to right, as the style
// draws the other texts ("VF+" does not become "+VF"); other texts and other windows keep the
// window's direction, and an editor of the program's own kinds keeps its own.
TEST(InterfaceStyle, APlainLineEditorRunsALatinTextFromLeftToRight)
{
    vx::InterfaceStyle ours;
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto *edit = new QLineEdit(&window);
    edit->setStyle(&ours);
    window.show();
    const struct {
        QString text;
        Qt::LayoutDirection direction;
    } cases[] = {
        {QStringLiteral("VF+"), Qt::LeftToRight},
        {QString::fromUtf8("\u062c\u064a\u062f \u062c\u062f\u064b\u0627"), Qt::RightToLeft},
        {QStringLiteral("12.50"), Qt::RightToLeft},
        {QStringLiteral("Very Fine (VF+)"), Qt::LeftToRight},
        {QString(), Qt::RightToLeft},
    };
    for (const auto &c : cases) {
        edit->setText(c.text);
        EXPECT_EQ(edit->layoutDirection(), c.direction) << c.text.toStdString();
    }
    // the window turned: its direction, and a Latin text again from left to right when it turns back
    edit->setText(QStringLiteral("VF+"));
    window.setLayoutDirection(Qt::LeftToRight);
    edit->setText(QString::fromUtf8("\u062c\u064a\u062f"));
    EXPECT_EQ(edit->layoutDirection(), Qt::LeftToRight);
    window.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(edit->layoutDirection(), Qt::RightToLeft);
    edit->setText(QStringLiteral("VF+"));
    window.setLayoutDirection(Qt::LeftToRight);
    window.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(edit->layoutDirection(), Qt::LeftToRight);
}
