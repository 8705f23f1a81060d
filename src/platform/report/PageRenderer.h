#pragma once
// The one renderer of pages: the preview, printers, PDF writers and page pictures all draw through
// it, so a page looks the same wherever it goes.

#include "platform/report/ReportPage.h"

#include <QCache>
#include <QFont>
#include <QImage>
#include <QPageLayout>

#include <functional>

class QPainter;

namespace vx {

// Resolves the picture keys of page items when a page is drawn. Returns the encoded bytes, or empty
// bytes when there is no such picture (the item then draws nothing).
class ReportPictureProvider
{
public:
    virtual ~ReportPictureProvider() = default;
    virtual QByteArray pictureBytes(const PictureKey &key) = 0;
    // Told the keys of a page before its pictures are asked for, so they can be fetched together.
    virtual void preparePictures(const QList<PictureKey> &keys) { Q_UNUSED(keys); }
};

// The paper of a page for a printer or PDF writer: its sheet as laid (landscape when wider than
// high), without margins (the page's items carry them).
QPageLayout paperLayout(const QSizeF &laidSizeMm);

class PageRenderer
{
public:
    explicit PageRenderer(ReportPictureProvider *pictures = nullptr);

    void setPictureProvider(ReportPictureProvider *pictures) { m_pictures = pictures; }
    ReportPictureProvider *pictureProvider() const { return m_pictures; }

    // Draws the page with its top-left paper corner at origin (device pixels of the painter), at
    // pixelsPerMm device pixels per millimetre. The paper itself is not filled.
    void render(QPainter *painter, const ReportPage &page, const QPointF &origin, double pixelsPerMm) const;

    // The whole page as a picture of the given resolution on white paper.
    QImage renderImage(const ReportPage &page, double dotsPerInch,
                       QImage::Format format = QImage::Format_RGB32) const;

    // Device pixels per millimetre of a painter's device at a zoom factor (1 = natural size).
    static double pixelsPerMm(const QPainter *painter, double zoom = 1.0);

    // Room a text item leaves between its rectangle's sides and the text, in millimetres.
    static constexpr double TextPadding = 0.5;
    // Height in millimetres that a text takes in a text item of this width (padding included in
    // the width, not in the height), wrapped at words when asked. Texts are drawn as they are laid
    // out here, scaled to the device, so this holds on every device.
    static double textHeight(const ReportFont &font, const QString &text, double itemWidth, bool wordWrap);
    // Width in millimetres of the text item that holds the widest of these texts on one line
    // (padding included); 0 for none.
    static double widestTextWidth(const ReportFont &font, const QStringList &texts);
    // Widths in millimetres of the text items that hold each of these texts on one line.
    static QList<double> textWidths(const ReportFont &font, const QStringList &texts);
    // The lines a text item of this width draws a text on, each with the blanks it ends in.
    static QStringList textLines(const ReportFont &font, const QString &text, double itemWidth, bool wordWrap);
    // A text cut, without measuring it, to no more than a text item of this width can show in
    // this height even in the font's narrowest characters: a long text costs no more to lay out
    // than what can be seen of it. A text that short already comes back as it is.
    static QString textBound(const ReportFont &font, const QString &text, double itemWidth, bool wordWrap, double height);
    // What of a text a text item of this width shows within maxHeight millimetres.
    struct TextFit {
        QString text;       // the longest start that fits (the text as textBound gives it when all fits)
        double height = 0;  // millimetres it takes when all fits
        bool cut = false;   // it did not all fit
        bool stopped = false;
    };
    // The text is laid out a line at a time until the room is full, so a long text costs what fits
    // of it, not its length. stopAsked, when given, is asked between pieces of the work; true ends
    // it at once (stopped, with the start that fits of what was laid out by then).
    static TextFit textFitting(const ReportFont &font, const QString &text, double itemWidth, bool wordWrap, double maxHeight,
                               const std::function<bool()> &stopAsked = {});
    // Whether a text stands whole on one line of a text item of this size at its font's size (the
    // usual value, which then needs no fitting).
    static bool standsOnOneLine(const ReportFont &font, const QString &text, double itemWidth, double itemHeight);
    // The most characters a value has; a longer text is a note, which keeps its size.
    static constexpr qsizetype LongestValue = 256;
    // The smallest type a value is set in to stand whole, and the steps on the way down to it.
    static constexpr double SmallestTypeSize = 6;
    static constexpr double TypeSizeStep = 0.25;
    // The smallest type a single word is set in that does not stand whole at SmallestTypeSize.
    static constexpr double SmallestWordSize = 1;
    // The largest type size, from the font's own down to SmallestTypeSize (or the font's size when
    // smaller), at which a text item of this width shows the text without cutting it: every line
    // on one line unwrapped, every word on a line of its own width wrapped. A word (a wrapped
    // text's, or an unwrapped line without blanks) that does not stand whole at the smallest size
    // is set smaller still, down to SmallestWordSize, and never broken; an unwrapped line of
    // several words is cut at the smallest size. A text too long to be a value keeps its size.
    static double fittingTypeSize(const ReportFont &font, const QString &text, double itemWidth, bool wordWrap);
    // The font of a text item for a device of this resolution drawn at ppm pixels a millimetre.
    static QFont deviceFont(const ReportFont &font, double deviceDpi, double ppm);

private:
    // The largest size in quarter points from the font's own down to smallest at which each of the
    // pieces stands on one line of the width; smallest when none does.
    static double sizeFitting(const ReportFont &font, const QStringList &pieces, double itemWidth, double smallest);
    void drawText(QPainter *p, const ReportItem &item, const QRectF &r, double ppm) const;
    void drawFrame(QPainter *p, const ReportItem &item, const QRectF &r, double ppm) const;
    void drawPicture(QPainter *p, const ReportItem &item, const QRectF &r, double ppm) const;
    QImage decodedPicture(const QByteArray &bytes, const QSize &target) const;

    ReportPictureProvider *m_pictures = nullptr;
    // Decoded pictures by bytes and size: pages repeat pictures (logos, the same item on a page
    // picture and in a PDF), and a PDF writer stores an image drawn twice once.
    mutable QCache<QString, QImage> m_decoded{64 * 1024 * 1024};
    mutable ReportFont m_lastFont;
    mutable double m_lastFontDpi = 0;
    mutable QFont m_lastDeviceFont;
};

} // namespace vx
