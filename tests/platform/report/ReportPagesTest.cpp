#include "platform/report/PageRenderer.h"
#include "platform/report/Paginator.h"
#include "platform/report/PreparedDocument.h"

#include "TestPictures.h"

#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vx;

namespace {

const ReportFont kFont{QStringLiteral("DejaVu Sans"), 9};

// A page like a list report's: rows of cells, a rule under each row, a picture every few rows.
ReportPage listPage(int number, const QByteArray &picture)
{
    ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
    for (int row = 0; row < 12; ++row) {
        const double y = 15 + row * 20;
        for (int cell = 0; cell < 4; ++cell) {
            ReportItem text = ReportItem::makeText(QRectF(10 + cell * 40, y, 40, 8),
                                                   QStringLiteral("p%1 r%2 c%3").arg(number).arg(row).arg(cell), kFont);
            text.bandRow = number * 100 + row;
            text.field = QStringLiteral("F%1").arg(cell);
            text.value = cell == 0 ? QVariant(row) : QVariant(QStringLiteral("v%1").arg(cell));
            text.frameSides = ReportItem::Bottom;
            page.addItem(text);
        }
        page.addItem(ReportItem::makeLine(QPointF(10, y + 9), QPointF(200, y + 9), 0.3, Qt::darkGray));
        if (row % 4 == 0)
            page.addItem(ReportItem::makePicture(QRectF(170, y, 25, 15), picture));
    }
    page.addItem(ReportItem::makeRectangle(QRectF(150, 270, 40, 10), QColor(200, 230, 255)));
    return page;
}

bool allWhite(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

class KeyedPictures : public ReportPictureProvider
{
public:
    QHash<QString, QByteArray> pictures;
    int asked = 0;
    QByteArray pictureBytes(const PictureKey &key) override
    {
        ++asked;
        return pictures.value(key.table + QLatin1Char('/') + key.rowKey.toString() + QLatin1Char('/') + key.column);
    }
};

} // namespace

TEST(PreparedDocumentTest, SpilledPagesReadBackAndDrawAsBefore)
{
    const QByteArray picture = vxtest::pictureBytes(vxtest::quadrantPicture(80, 48), "JPG");
    PreparedDocument inMemory;
    PreparedDocument spilled;
    spilled.setMemoryLimit(20000); // a few pages
    QList<int> counts;
    QObject::connect(&spilled, &PreparedDocument::pageAdded, [&counts](int n) { counts << n; });
    for (int i = 0; i < 30; ++i) {
        inMemory.appendPage(listPage(i, picture));
        spilled.appendPage(listPage(i, picture));
    }
    EXPECT_EQ(counts.size(), 30);
    EXPECT_EQ(counts.last(), 30);
    ASSERT_FALSE(inMemory.hasSpilled());
    ASSERT_TRUE(spilled.hasSpilled());
    EXPECT_LE(spilled.memoryUsed(), 20000);
    const QString spillFile = spilled.spillFileName();
    EXPECT_TRUE(QFileInfo::exists(spillFile));

    PageRenderer renderer;
    for (int index : {0, 15, 29}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(spilled.page(index), listPage(index, picture));
        const QImage before = renderer.renderImage(inMemory.page(index), 72);
        const QImage after = renderer.renderImage(spilled.page(index), 72);
        EXPECT_EQ(before, after);
        EXPECT_FALSE(allWhite(after, after.rect()));
    }
    // Read out of order, and a page replaced after it moved to the file.
    EXPECT_EQ(spilled.page(29).items().first().text, QStringLiteral("p29 r0 c0"));
    ReportPage changed = listPage(99, picture);
    spilled.replacePage(2, changed);
    EXPECT_EQ(spilled.page(2), changed);
    EXPECT_EQ(spilled.page(3), listPage(3, picture));
    EXPECT_EQ(spilled.pageSize(3), QSizeF(210, 297));

    spilled.clear();
    EXPECT_EQ(spilled.pageCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(spillFile));

    {
        auto closing = std::make_unique<PreparedDocument>();
        closing->setMemoryLimit(0);
        closing->appendPage(listPage(1, picture));
        ASSERT_TRUE(closing->hasSpilled());
        EXPECT_EQ(closing->memoryUsed(), 0);
        const QString file = closing->spillFileName();
        EXPECT_EQ(closing->page(0), listPage(1, picture));
        EXPECT_TRUE(QFileInfo::exists(file));
        closing.reset();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // Out of range: an empty page, never a crash.
    EXPECT_TRUE(spilled.page(5).items().isEmpty());
}

TEST(PreparedDocumentTest, APageKeepsEveryPartOfItsItemsAndIsTheBytesOfItsStream)
{
    ReportPage page(QSizeF(148, 210), true, QMarginsF(5, 6, 7, 8));
    ReportItem plain = ReportItem::makeText(QRectF(1, 2, 30, 5), QString(), kFont);
    ReportItem styled = ReportItem::makeText(QRectF(1.25, 2.5, 30, 5), QStringLiteral("Ünïcödé 🜁 text"),
                                             ReportFont{QStringLiteral("Serif"), 11.5, true, true, true},
                                             Qt::AlignRight | Qt::AlignVCenter, true);
    styled.textColor = QColor(10, 20, 30, 40);
    styled.fill = QColor(Qt::yellow);
    styled.frameSides = ReportItem::Left | ReportItem::Top;
    styled.frameWidth = 0.7;
    styled.frameColor = QColor(Qt::red);
    const QVariant values[] = {QVariant(), QVariant(QMetaType(QMetaType::QString)), QVariant(QString()), QVariant(QStringLiteral("x")),
                               QVariant(qint64(-5)), QVariant(2.5), QVariant(QDate(2024, 2, 29)),
                               QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 30))), QVariant(true)};
    int row = 0;
    for (const QVariant &v : values) {
        ReportItem item = styled;
        item.bandRow = row++;
        item.field = QStringLiteral("F");
        item.value = v;
        page.addItem(item);
    }
    ReportItem fieldOnly = plain;
    fieldOnly.field = QStringLiteral("ONLY");
    page.addItem(plain);
    page.addItem(fieldOnly);
    page.addItem(ReportItem::makeLine(QPointF(0, 1), QPointF(100, 1), 0.4, Qt::blue));
    page.addItem(ReportItem::makeRectangle(QRectF(3, 4, 5, 6), QColor(), ReportItem::AllSides));
    page.addItem(ReportItem::makePicture(QRectF(1, 1, 9, 9), QByteArray("\x89PNG bytes", 11)));
    ReportItem keyed = ReportItem::makePicture(QRectF(2, 2, 9, 9), PictureKey{QStringLiteral("T"), qint64(42), QStringLiteral("C")});
    keyed.keepAspectRatio = false;
    page.addItem(keyed);

    const QByteArray bytes = serializePage(page);
    QByteArray streamed;
    {
        QDataStream out(&streamed, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out.setByteOrder(QDataStream::ByteOrder(QSysInfo::ByteOrder));
        out << page;
    }
    EXPECT_EQ(bytes, streamed);
    ReportPage read;
    ASSERT_TRUE(deserializePage(bytes, &read));
    EXPECT_EQ(read, page);
    EXPECT_TRUE(read.items().at(0).value.isNull());
    EXPECT_FALSE(deserializePage(bytes.left(bytes.size() / 2), &read));
}

TEST(PaginatorTest, BandsFlowOverPagesBetweenHeaderAndFooterWithPageNumbers)
{
    PreparedDocument document;
    PageSetup setup;
    setup.margins = QMarginsF(10, 10, 10, 10); // body 277 mm high
    Paginator paginator(&document, setup);
    BandOutput header;
    header.height = 10;
    header.items << ReportItem::makeText(QRectF(0, 0, 100, 10), QStringLiteral("Header"), kFont);
    BandOutput footer;
    footer.height = 7;
    footer.items << ReportItem::makeText(QRectF(0, 0, 100, 7),
                                         QStringLiteral("Page %1 of %2").arg(Paginator::PageNumberMark, Paginator::TotalPagesMark),
                                         kFont);
    paginator.setPageHeader(header);
    paginator.setPageFooter(footer);
    EXPECT_DOUBLE_EQ(paginator.remainingHeight(), 260);

    // 26 bands of 10 mm fit on a page (260 mm between header and footer); 60 make three pages.
    for (int i = 0; i < 60; ++i) {
        BandOutput band;
        band.height = 10;
        band.items << ReportItem::makeText(QRectF(0, 0, 50, 10), QStringLiteral("row %1").arg(i), kFont);
        paginator.addBand(band);
    }
    // A band taller than a page gets a page of its own, cut at the footer.
    BandOutput tall;
    tall.height = 400;
    tall.items << ReportItem::makeText(QRectF(0, 0, 50, 10), QStringLiteral("tall top"), kFont)
               << ReportItem::makeText(QRectF(0, 300, 50, 10), QStringLiteral("tall hidden"), kFont);
    paginator.addBand(tall);
    EXPECT_EQ(paginator.finish(), 4);
    ASSERT_EQ(document.pageCount(), 4);

    auto texts = [&document](int index) {
        QStringList t;
        const ReportPage page = document.page(index);
        for (const ReportItem &item : page.items())
            t << item.text;
        return t;
    };
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const QStringList t = texts(p);
        EXPECT_EQ(t.first(), QStringLiteral("Header"));
        EXPECT_EQ(t.last(), QStringLiteral("Page %1 of 4").arg(p + 1));
    }
    EXPECT_TRUE(texts(0).contains(QStringLiteral("row 25")));
    EXPECT_FALSE(texts(0).contains(QStringLiteral("row 26")));
    EXPECT_TRUE(texts(1).contains(QStringLiteral("row 26")));
    EXPECT_TRUE(texts(2).contains(QStringLiteral("row 59")));
    EXPECT_TRUE(texts(3).contains(QStringLiteral("tall top")));
    EXPECT_FALSE(texts(3).contains(QStringLiteral("tall hidden")));

    // Placement: first band right below the header, in page millimetres.
    const ReportPage first = document.page(0);
    EXPECT_EQ(first.items().at(1).rect, QRectF(10, 20, 50, 10));
    EXPECT_EQ(first.items().last().rect, QRectF(10, 280, 100, 7));
}

TEST(PageRendererTest, BadItemsDrawNothingAndPicturesResolveThroughTheProvider)
{
    KeyedPictures provider;
    provider.pictures.insert(QStringLiteral("BAN_COLLECTION/7/IMAGE"),
                             vxtest::pictureBytes(vxtest::quadrantPicture(40, 40), "PNG"));
    PageRenderer renderer(&provider);
    const double dpi = 25.4 * 4; // four pixels a millimetre

    ReportPage page(QSizeF(100, 100), false, QMarginsF());
    page.addItem(ReportItem::makeText(QRectF(5, 5, 40, 10), QStringLiteral("no font"), ReportFont{QString(), 10}));
    page.addItem(ReportItem::makeText(QRectF(5, 20, 0, 0), QStringLiteral("no room"), kFont));
    page.addItem(ReportItem::makePicture(QRectF(5, 40, 20, 20), PictureKey{QStringLiteral("BAN_COLLECTION"), 8, QStringLiteral("IMAGE")}));
    EXPECT_TRUE(allWhite(renderer.renderImage(page, dpi), QRect(0, 0, 400, 400)));
    EXPECT_EQ(provider.asked, 1);

    ReportPage pictures(QSizeF(100, 100), false, QMarginsF());
    pictures.addItem(ReportItem::makePicture(QRectF(10, 10, 20, 20), PictureKey{QStringLiteral("BAN_COLLECTION"), 7, QStringLiteral("IMAGE")}));
    pictures.addItem(ReportItem::makePicture(QRectF(50, 50, 20, 20), QByteArray("not a picture at all")));
    const QImage image = renderer.renderImage(pictures, dpi);
    EXPECT_TRUE(vxtest::colourNear(image.pixel(50, 50), Qt::red));    // top left quadrant of the keyed picture
    EXPECT_TRUE(vxtest::colourNear(image.pixel(110, 50), Qt::green));
    EXPECT_TRUE(vxtest::colourNear(image.pixel(50, 110), Qt::blue));
    // The undecodable one: an empty frame.
    EXPECT_NE(image.pixel(200, 240), qRgb(255, 255, 255));
    EXPECT_TRUE(allWhite(image, QRect(210, 210, 60, 60)));

    // A text draws in its rectangle only, at the same place at any resolution.
    ReportPage text(QSizeF(100, 100), false, QMarginsF());
    text.addItem(ReportItem::makeText(QRectF(20, 20, 60, 10), QStringLiteral("WWWWWWWW"), ReportFont{kFont.family, 14}));
    for (double d : {96.0, 300.0}) {
        const QImage img = renderer.renderImage(text, d);
        const double ppm = d / 25.4;
        EXPECT_TRUE(allWhite(img, QRect(0, 0, img.width(), int(19 * ppm))));
        EXPECT_FALSE(allWhite(img, QRect(int(20 * ppm), int(20 * ppm), int(60 * ppm), int(10 * ppm))));
    }
}

TEST(PageRendererTest, AWrappedWordWiderThanItsItemBreaksInsideTheItem)
{
    // as a narrow grid column's caption: the word is broken over lines instead of running into the
    // next cell, and the height measured for the item counts those lines
    const ReportFont font{kFont.family, 10};
    const QString word = QStringLiteral("Denomination");
    const double oneLine = PageRenderer::textHeight(font, QStringLiteral("D"), 12, true);
    const double height = PageRenderer::textHeight(font, word, 12, true);
    EXPECT_GT(height, 1.5 * oneLine);
    EXPECT_DOUBLE_EQ(PageRenderer::textHeight(font, QStringLiteral("Two words"), 60, true), oneLine);

    ReportPage page(QSizeF(100, 100), false, QMarginsF());
    page.addItem(ReportItem::makeText(QRectF(20, 20, 12, height), word, font, Qt::AlignLeft | Qt::AlignTop, true));
    PageRenderer renderer;
    const double dpi = 25.4 * 8;
    const QImage image = renderer.renderImage(page, dpi);
    const double ppm = dpi / 25.4;
    EXPECT_FALSE(allWhite(image, QRect(int(20 * ppm), int(20 * ppm), int(12 * ppm), int(height * ppm))));
    EXPECT_TRUE(allWhite(image, QRect(int(32 * ppm) + 1, 0, image.width() - int(32 * ppm) - 1, image.height())));
    EXPECT_TRUE(allWhite(image, QRect(0, int((20 + height) * ppm) + 2, image.width(), image.height() - int((20 + height) * ppm) - 2)));
}

TEST(PageRendererTest, TheLinesOfATextAreThoseItIsMeasuredAndDrawnOn)
{
    // at blanks while every word fits, inside a word only where it does not; as many lines as its
    // height counts
    const ReportFont font{kFont.family, 8};
    const double line = PageRenderer::textHeight(font, QString(), 10, false);
    const auto wordWidth = [&](const QString &text) { return PageRenderer::widestTextWidth(font, text.split(QLatin1Char(' '))); };
    struct Case {
        QString text;
        double width;
        bool wordWrap;
        QStringList lines; // empty: broken inside a word
    };
    const QList<Case> cases = {
        {QStringLiteral("Automatischer Index"), wordWidth(QStringLiteral("Automatischer Index")), true,
         {QStringLiteral("Automatischer "), QStringLiteral("Index")}},
        {QStringLiteral("Ungarn 5 (1931)"), PageRenderer::widestTextWidth(font, {QStringLiteral("Ungarn 5 (1931)")}), true,
         {QStringLiteral("Ungarn 5 (1931)")}},
        {QStringLiteral("Ungarn 5 (1931)"), 5, false, {QStringLiteral("Ungarn 5 (1931)")}},
        {QStringLiteral("two\nlines"), 100, false, {QStringLiteral("two\n"), QStringLiteral("lines")}},
        {QStringLiteral("Verkaufssumme"), wordWidth(QStringLiteral("Verkaufssumme")) - 1, true, {}},
        // a slash or another mark between two words holds them together; a hyphen or dash does not
        {QStringLiteral("Extremely Fine (EF/XF)"), wordWidth(QStringLiteral("Extremely Fine (EF/XF)")), true,
         {QStringLiteral("Extremely "), QStringLiteral("Fine "), QStringLiteral("(EF/XF)")}},
        {QStringLiteral("Fine UNC/AU"), wordWidth(QStringLiteral("Fine UNC/AU")), true, {QStringLiteral("Fine "), QStringLiteral("UNC/AU")}},
        {QStringLiteral("Sehr schön/Vorzüglich"), wordWidth(QStringLiteral("Sehr schön/Vorzüglich")), true,
         {QStringLiteral("Sehr "), QStringLiteral("schön/Vorzüglich")}},
        {QStringLiteral("Fach (oben)(links)"), wordWidth(QStringLiteral("Fach (oben)(links)")), true,
         {QStringLiteral("Fach "), QStringLiteral("(oben)(links)")}},
        {QStringLiteral("Mauritius-Rupie-Sonderausgabe"), wordWidth(QStringLiteral("Sonderausgabe")), true,
         {QStringLiteral("Mauritius-"), QStringLiteral("Rupie-"), QStringLiteral("Sonderausgabe")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QStringList lines = PageRenderer::textLines(font, c.text, c.width, c.wordWrap);
        EXPECT_EQ(lines.join(QString()), c.text);
        EXPECT_EQ(lines.size(), qRound(PageRenderer::textHeight(font, c.text, c.width, c.wordWrap) / line));
        if (c.lines.isEmpty()) {
            ASSERT_GE(lines.size(), 2);
            EXPECT_FALSE(lines.first().back().isSpace());
        } else {
            EXPECT_EQ(lines, c.lines);
        }
    }
}

// A word wider than its line is broken where it must be, and only that word: the words around it
// still break at blanks, whole, as measured and as drawn.
TEST(PageRendererTest, OnlyAWordWiderThanItsLineIsBrokenTheOthersBreakAtBlanks)
{
    const ReportFont font{kFont.family, 8};
    const QStringList words = {QStringLiteral("Einzahlung"), QStringLiteral("eines"), QStringLiteral("Kontos"), QStringLiteral("Colon")};
    const QString number = QStringLiteral("100000000000000000000");
    const QString text = words.mid(0, 3).join(QLatin1Char(' ')) + QLatin1Char(' ') + number + QLatin1Char(' ') + words.last();
    const double width = PageRenderer::widestTextWidth(font, words) + 0.5;
    ASSERT_GT(PageRenderer::widestTextWidth(font, {number}), width);
    const QStringList lines = PageRenderer::textLines(font, text, width, true);
    EXPECT_EQ(lines.join(QString()), text);
    for (const QString &word : words) {
        bool whole = false;
        for (const QString &line : lines)
            whole = whole || line.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(word);
        EXPECT_TRUE(whole) << word.toStdString() << " in " << lines.join(QLatin1Char('|')).toStdString();
    }
    const double line = PageRenderer::textHeight(font, QString(), 10, false);
    EXPECT_EQ(lines.size(), qRound(PageRenderer::textHeight(font, text, width, true) / line));
    const double height = PageRenderer::textHeight(font, text, width, true);
    EXPECT_NEAR(PageRenderer::textFitting(font, text, width, true, 100).height, height, 0.02);
    // drawn on those lines: ink on the last, none beyond the item's side or below it
    ReportPage page(QSizeF(100, 60), false, QMarginsF());
    page.addItem(ReportItem::makeText(QRectF(10, 10, width, height), text, font, Qt::AlignLeft | Qt::AlignTop, true));
    const double dpi = 200;
    const double ppm = dpi / 25.4;
    const QImage image = PageRenderer().renderImage(page, dpi);
    const int bottom = int(std::ceil((10 + height) * ppm)) + 1;
    const int right = int(std::ceil((10 + width) * ppm)) + 1;
    EXPECT_FALSE(allWhite(image, QRect(0, int((10 + (double(lines.size()) - 0.7) * line) * ppm), right, int(0.4 * line * ppm))));
    EXPECT_TRUE(allWhite(image, QRect(0, bottom, image.width(), image.height() - bottom)));
    EXPECT_TRUE(allWhite(image, QRect(right, 0, image.width() - right, image.height())));
}

// A slash or parenthesis held to the word after it leaves the value's lines as tall as its font's and
// where they were: measured, fitted and drawn as the same value with letters in place of its marks
// (a font without the means of holding them together must not lend its taller lines).
TEST(PageRendererTest, MarksHeldBetweenWordsLeaveTheLinesAsTallAndWhereTheyWere)
{
    const ReportFont font{QStringLiteral("Arial"), 9};
    const double dpi = 200;
    const double ppm = dpi / 25.4;
    // the rows of ink left of the given width in an item at the page's top left corner
    const auto inkRows = [&](const QString &text, double width, double left) {
        ReportPage page(QSizeF(100, 40), false, QMarginsF());
        page.addItem(ReportItem::makeText(QRectF(0, 0, width, 30), text, font, Qt::AlignLeft | Qt::AlignTop, true));
        const QImage image = PageRenderer().renderImage(page, dpi);
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (!allWhite(image, QRect(0, y, int(left * ppm), 1)))
                rows << y;
        return rows;
    };
    const struct {
        QString text, plain;
        double width;
    } cases[] = {
        {QStringLiteral("UNC/AU"), QStringLiteral("UNClAU"), 40},
        {QStringLiteral("Uncirculated UNC/AU"), QStringLiteral("Uncirculated UNClAU"),
         PageRenderer::widestTextWidth(font, {QStringLiteral("Uncirculated")}) + 2},
        {QStringLiteral("Fine (EF/XF) Vorzüglich/Stempelglanz"), QStringLiteral("Fine lEFlXFl VorzüglichlStempelglanz"),
         PageRenderer::widestTextWidth(font, {QStringLiteral("Vorzüglich/Stempelglanz")}) + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_EQ(PageRenderer::textLines(font, c.text, c.width, true).size(), PageRenderer::textLines(font, c.plain, c.width, true).size());
        const double height = PageRenderer::textHeight(font, c.plain, c.width, true);
        EXPECT_NEAR(PageRenderer::textHeight(font, c.text, c.width, true), height, 1e-6);
        EXPECT_NEAR(PageRenderer::textFitting(font, c.text, c.width, true, 100).height, height, 1e-6);
        // the first letters of every line, whose ink is the same in both
        EXPECT_EQ(inkRows(c.text, c.width, 2.5), inkRows(c.plain, c.width, 2.5));
    }
}

TEST(PageRendererTest, TextsBreakTheirLinesWhereTheyWereMeasuredAtEveryResolution)
{
    // Items cut to the size measured for their texts, as a printed grid's cells are: on a screen,
    // a page picture or a printer each text is drawn whole on the lines it was measured on, none
    // lost or drawn below the item and no word broken at its side.
    const ReportFont font{QStringLiteral("Segoe UI"), 8};
    const double line = PageRenderer::textHeight(font, QString(), 10, false);
    const QStringList texts = {QStringLiteral("Automatischer Index"), QStringLiteral("1.576,82 €"),
                               QStringLiteral("Ungarn 5 (1931)"), QStringLiteral("World Paper Money No.")};
    for (const double dpi : {72.0, 96.0, 110.0, 150.0, 200.0, 300.0}) {
        for (const QString &text : texts) {
            for (const bool oneLine : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1 dpi, %2, %3").arg(dpi).arg(text).arg(oneLine).toStdString());
                // on one line in just its width; or in the width of its longest word, on several
                const double width = oneLine ? PageRenderer::widestTextWidth(font, {text})
                                             : PageRenderer::widestTextWidth(font, text.split(QLatin1Char(' ')));
                const double height = PageRenderer::textHeight(font, text, width, true);
                const int lines = qRound(height / line);
                ASSERT_EQ(lines == 1, oneLine);
                ReportPage page(QSizeF(100, 40), false, QMarginsF());
                page.addItem(ReportItem::makeText(QRectF(10, 10, width, height), text, font, Qt::AlignLeft | Qt::AlignTop, true));
                const QImage image = PageRenderer().renderImage(page, dpi);
                const double ppm = dpi / 25.4;
                const int bottom = int(std::ceil((10 + height) * ppm)) + 1;
                const int right = int(std::ceil((10 + width) * ppm)) + 1;
                for (int k = 0; k < lines; ++k) // ink on every line measured
                    EXPECT_FALSE(allWhite(image, QRect(0, int((10 + (k + 0.3) * line) * ppm), right, int(0.4 * line * ppm)))) << k;
                if (oneLine) { // the last word too
                    EXPECT_FALSE(allWhite(image, QRect(int((10 + width * 0.75) * ppm), 0, right - int((10 + width * 0.75) * ppm), bottom)));
                }
                EXPECT_TRUE(allWhite(image, QRect(0, bottom, image.width(), image.height() - bottom))) << "a line below the item";
                EXPECT_TRUE(allWhite(image, QRect(right, 0, image.width() - right, image.height()))) << "text beyond its side";
            }
        }
    }
}

// A text fitted to a room keeps its longest start that the room shows, as textHeight measures it:
// one character more would not fit. Texts longer than a piece of the work, line feeds where the
// room ends, blanks that start a line, other scripts, unwrapped lines and a word wider than its
// item all end there; a text that fits is kept whole with its own height.
TEST(PageRendererTest, AFittedTextKeepsTheLongestStartItsRoomShows)
{
    const auto repeated = [](const std::function<QString(int)> &piece, qsizetype size) {
        QString text;
        for (int i = 0; text.size() < size; ++i)
            text += piece(i);
        return text;
    };
    const struct {
        const char *name;
        QString text;
        double pointSize, width, height;
        bool wrap;
    } cases[] = {
        {"words over many pieces", repeated([](int i) { return QStringLiteral("word%1 ").arg(i * 7919 % 100000); }, 400000), 1, 190, 200, true},
        {"line feeds", repeated([](int i) { return QStringLiteral("line %1\n").arg(i * 37 % 1000); }, 3000), 6, 94, 39, true},
        {"blanks that start lines", repeated([](int i) { return QStringLiteral("x%1  \n\n  ").arg(i % 100); }, 600), 15, 11, 29, true},
        {"CJK", repeated([](int i) { return QString(QChar(0x4E00 + i * 13 % 2000)); }, 200000), 2, 150, 120, true},
        {"Arabic", repeated([](int i) { return QStringLiteral("مرحبا بالعالم %1 ").arg(i % 100); }, 60000), 4, 120, 80, true},
        {"unwrapped lines", repeated([](int i) { return QStringLiteral("row %1 of a long unwrapped list\n").arg(i); }, 20000), 3, 50, 60, false},
        {"a word wider than the item", QStringLiteral("short words ") + QString(3000, QLatin1Char('w')) + repeated([](int i) { return QStringLiteral("w%1 ").arg(i); }, 20000), 5, 40, 50, true},
        {"a text that fits", QStringLiteral("two lines\nof text"), 10, 60, 30, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ReportFont font{kFont.family, c.pointSize};
        const PageRenderer::TextFit fit = PageRenderer::textFitting(font, c.text, c.width, c.wrap, c.height);
        EXPECT_FALSE(fit.stopped);
        ASSERT_TRUE(c.text.startsWith(fit.text) || !c.wrap);
        const QString bounded = PageRenderer::textBound(font, c.text, c.width, c.wrap, c.height);
        ASSERT_TRUE(bounded.startsWith(fit.text));
        const double height = PageRenderer::textHeight(font, fit.text, c.width, c.wrap);
        if (!fit.cut) {
            EXPECT_EQ(fit.text, c.text);
            EXPECT_DOUBLE_EQ(fit.height, height);
            continue;
        }
        EXPECT_GT(fit.text.size(), 0);
        EXPECT_LE(height, c.height + 1e-9);
        EXPECT_GT(PageRenderer::textHeight(font, bounded.left(fit.text.size() + 1), c.width, c.wrap), c.height + 1e-9);
    }
}
