#include "platform/report/PageRenderer.h"

#include "platform/image/ImageFormat.h"

#include <QFont>
#include <QHash>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPageSize>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx {

namespace {

// Texts are measured on a fine device and drawn as laid out there, scaled to the device at hand: a
// font's size and advances are rounded to the device's pixels, so a text laid out at the device's
// own resolution would take a few per cent more or less room and break its lines elsewhere.
constexpr double kMeasureDpi = 1200;
constexpr double kMeasurePpm = kMeasureDpi / 25.4;

// Wrapped text breaks at blanks and after hyphens. A word wider than the line (which the makers of
// values avoid by setting them smaller) is broken where it must be, so that it does not spill over
// the item's sides, and only that word: the others still break at blanks.
QTextOption::WrapMode wrapMode(const QFontMetricsF &metrics, const QString &text, double width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return QTextOption::WordWrap;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    for (const QString &word : words)
        if (metrics.horizontalAdvance(word) > width)
            return QTextOption::WrapAtWordBoundaryOrAnywhere;
    return QTextOption::WordWrap;
}

// A text as it is laid out wrapped. Left to itself a layout also breaks a line after a slash or
// another mark between two words ("EF/" over "XF", "UNC/" over "AU"), which splits one value of
// a field; there a word joiner holds the two together. Scripts written without blanks still break
// between their letters. A joiner takes no room, but a font without it takes it from another font,
// whose taller letters would make its line taller: it is laid out in a tiny size (see
// shrinkJoiners), and a painter is given the text itself with its lines ended where the joined
// text ends them (see PageRenderer::drawText), so that the letters drawn, and those a PDF's text
// holds, are the text's own.
struct JoinedText {
    QString text;                  // as laid out
    QList<qsizetype> joiners;      // where the joiners stand in it, in order
    QList<qsizetype> joinedBefore; // the index in the text given of the letter after each joiner

    // An index in the laid-out text as an index in the text given, and the other way round.
    qsizetype original(qsizetype laid) const
    {
        return laid - (std::lower_bound(joiners.cbegin(), joiners.cend(), laid) - joiners.cbegin());
    }
    qsizetype laid(qsizetype original) const
    {
        return original + (std::upper_bound(joinedBefore.cbegin(), joinedBefore.cend(), original) - joinedBefore.cbegin());
    }
};

char32_t codePointBefore(const QString &text, qsizetype at)
{
    const QChar c = text.at(at - 1);
    if (c.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), c);
    return c.unicode();
}

char32_t codePointAt(const QString &text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    return c.unicode();
}

bool isLetterLike(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// A line may end after a blank, a hyphen or dash, a soft hyphen or a zero-width space.
bool endsALine(char32_t c)
{
    return QChar::isSpace(c) || QChar::category(c) == QChar::Punctuation_Dash || c == 0x00AD || c == 0x200B;
}

void shrinkJoiners(QTextLayout &layout, const JoinedText &joined, qsizetype from, qsizetype to)
{
    QList<QTextLayout::FormatRange> tiny;
    QTextCharFormat format;
    format.setFontPointSize(0.1);
    for (auto j = std::lower_bound(joined.joiners.cbegin(), joined.joiners.cend(), from); j != joined.joiners.cend() && *j < to; ++j)
        tiny.append(QTextLayout::FormatRange{int(*j - from), 1, format});
    if (!tiny.isEmpty())
        layout.setFormats(tiny);
}

JoinedText joinedText(const QString &text)
{
    JoinedText joined{text, {}, {}};
    // only a mark other than a hyphen can give a break that is not wanted
    const bool marks = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return !c.isLetterOrNumber() && !c.isSpace() && !c.isMark() && c != QLatin1Char('-');
    });
    if (!marks)
        return joined;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    QString laid;
    qsizetype copied = 0;
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        const char32_t before = codePointBefore(text, at);
        if (endsALine(before) || (isLetterLike(before) && isLetterLike(codePointAt(text, at))))
            continue;
        if (laid.isEmpty())
            laid.reserve(text.size() + 8);
        laid += QStringView(text).mid(copied, at - copied);
        copied = at;
        joined.joiners << laid.size();
        joined.joinedBefore << at;
        laid += QChar(0x2060);
    }
    if (!joined.joiners.isEmpty()) {
        laid += QStringView(text).mid(copied);
        joined.text = laid;
    }
    return joined;
}

} // namespace

QPageLayout paperLayout(const QSizeF &laid)
{
    const bool landscape = laid.width() > laid.height();
    const QPageSize paper(landscape ? laid.transposed() : laid, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

PageRenderer::PageRenderer(ReportPictureProvider *pictures) : m_pictures(pictures) {}

double PageRenderer::pixelsPerMm(const QPainter *painter, double zoom)
{
    const QPaintDevice *device = painter ? painter->device() : nullptr;
    const double dpi = device ? device->logicalDpiX() : 96.0;
    return dpi / 25.4 * zoom;
}

void PageRenderer::render(QPainter *painter, const ReportPage &page, const QPointF &origin, double ppm) const
{
    if (!painter || ppm <= 0)
        return;
    if (m_pictures) {
        QList<PictureKey> keys;
        for (const ReportItem &item : page.items())
            if (item.kind == ReportItem::Kind::Picture && item.pictureBytes.isEmpty() && !item.pictureKey.isNull())
                keys.append(item.pictureKey);
        if (!keys.isEmpty())
            m_pictures->preparePictures(keys);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const ReportItem &item : page.items()) {
        const QRectF r(origin + item.rect.topLeft() * ppm, item.rect.size() * ppm);
        switch (item.kind) {
        case ReportItem::Kind::Line: {
            QPen pen(item.frameColor, qMax(0.0, item.frameWidth * ppm));
            pen.setCapStyle(Qt::FlatCap);
            painter->setPen(pen);
            painter->drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ReportItem::Kind::Rectangle:
            if (r.width() <= 0 || r.height() <= 0)
                break;
            if (item.fill.isValid())
                painter->fillRect(r, item.fill);
            drawFrame(painter, item, r, ppm);
            break;
        case ReportItem::Kind::Text:
            if (r.width() <= 0 || r.height() <= 0)
                break;
            if (item.fill.isValid())
                painter->fillRect(r, item.fill);
            drawText(painter, item, r, ppm);
            drawFrame(painter, item, r, ppm);
            break;
        case ReportItem::Kind::Picture:
            if (r.width() <= 0 || r.height() <= 0)
                break;
            drawPicture(painter, item, r, ppm);
            break;
        }
    }
    painter->restore();
}

void PageRenderer::drawText(QPainter *p, const ReportItem &item, const QRectF &r, double ppm) const
{
    if (item.text.isEmpty() || item.font.family.isEmpty() || item.font.pointSize <= 0)
        return;
    // Pages repeat one font over many items: it is made once for a run of them. It has the size in
    // pixels that texts are measured in, and the painter scales it to the page.
    const double dpi = p->device() ? p->device()->logicalDpiY() : 96.0;
    if (!(m_lastFont == item.font) || m_lastFontDpi != dpi) {
        m_lastFont = item.font;
        m_lastFontDpi = dpi;
        m_lastDeviceFont = deviceFont(item.font, dpi, kMeasurePpm);
    }
    if (p->font() != m_lastDeviceFont)
        p->setFont(m_lastDeviceFont);
    p->setPen(item.textColor);
    int flags = int(item.alignment);
    // A little room inside the frame, as a cell has.
    const double pad = qMin(TextPadding * ppm, r.width() / 4);
    const QRectF inner = r.adjusted(pad, 0, -pad, 0);
    const double scale = ppm / kMeasurePpm;
    const QRectF laid(0, 0, inner.width() / scale, inner.height() / scale);
    const QTextOption::WrapMode wrap = item.wordWrap ? wrapMode(QFontMetricsF(m_lastDeviceFont, p->device()), item.text, laid.width())
                                                     : QTextOption::NoWrap;
    if (wrap == QTextOption::WordWrap)
        flags |= Qt::TextWordWrap;
    // A text is laid out in the direction its first letters are written in (an Arabic name keeps its
    // closing parenthesis at its end, on the left); the field's alignment stays where the template
    // put it.
    const Qt::LayoutDirection direction = item.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (p->layoutDirection() != direction)
        p->setLayoutDirection(direction);
    const QTransform before = p->worldTransform();
    p->translate(inner.topLeft());
    p->scale(scale, scale);
    // lines that would break after a mark between words: ended where the joined text ends them
    QString text = item.text;
    if (item.wordWrap && !joinedText(item.text).joiners.isEmpty()) {
        const QStringList lines = textLines(item.font, item.text, item.rect.width(), true);
        text.clear();
        for (qsizetype k = 0; k < lines.size(); ++k) {
            text += lines.at(k);
            if (k + 1 < lines.size() && !lines.at(k).endsWith(QLatin1Char('\n')))
                text += QChar::LineSeparator;
        }
    }
    if (wrap == QTextOption::WrapAtWordBoundaryOrAnywhere) {
        // a mode the painter's flags cannot name
        QTextOption option(Qt::Alignment(flags) | Qt::AlignAbsolute);
        option.setWrapMode(wrap);
        option.setTextDirection(direction);
        p->drawText(laid, text, option);
    } else {
        p->drawText(laid, flags | Qt::AlignAbsolute, text);
    }
    p->setWorldTransform(before);
}

QFont PageRenderer::deviceFont(const ReportFont &f, double dpi, double ppm)
{
    // A point is 1/72 inch whatever the device; the font is sized in the device's own points so
    // that it takes the same share of the page on a screen at any zoom, a printer and a PDF.
    const double pixels = f.pointSize * 25.4 / 72.0 * ppm;
    QFont font(f.family);
    font.setPointSizeF(qMax(0.1, pixels * 72.0 / dpi));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

const QImage &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QFontMetricsF measuringMetrics(const ReportFont &f)
{
    // A band's texts measure a few fonts over and over: the last ones are kept, for each thread.
    struct Measured {
        ReportFont font;
        QFontMetricsF metrics;
    };
    thread_local std::vector<Measured> measured;
    for (const Measured &m : measured)
        if (m.font == f)
            return m.metrics;
    const QFontMetricsF metrics(PageRenderer::deviceFont(f, kMeasureDpi, kMeasurePpm), &measuringDevice());
    if (measured.size() >= 8)
        measured.erase(measured.begin());
    measured.push_back(Measured{f, metrics});
    return metrics;
}

// Widths of single letters of a font, kept for each thread: the width of a text of Latin letters is
// reckoned from them within a few per cent (the pairs a font kerns aside), without laying it out.
struct LetterWidths {
    ReportFont font;
    QFontMetricsF metrics;
    QHash<char16_t, double> widths;
};

// The sum of a text's letters' widths in measuring pixels; -1 for a text with letters whose shapes
// depend on their neighbours (other scripts, combining marks) or control characters.
double letterWidthSum(const ReportFont &f, QStringView text)
{
    thread_local std::vector<LetterWidths> fonts;
    LetterWidths *letters = nullptr;
    for (LetterWidths &l : fonts)
        if (l.font == f)
            letters = &l;
    if (!letters) {
        if (fonts.size() >= 8)
            fonts.erase(fonts.begin());
        fonts.push_back(LetterWidths{f, measuringMetrics(f), {}});
        letters = &fonts.back();
    }
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x0250)
            return -1;
        auto it = letters->widths.constFind(u);
        if (it == letters->widths.cend())
            it = letters->widths.insert(u, letters->metrics.horizontalAdvance(c));
        sum += it.value();
    }
    return sum;
}

// Whether a text stands on one line of a text item of this width, reckoned from its letters where
// that is sure by a margin wider than what kerning changes: 1 it does, 0 it does not, -1 not sure.
int quickOnOneLine(const ReportFont &f, QStringView text, double itemWidth)
{
    const double sum = letterWidthSum(f, text);
    const double room = (itemWidth - 2 * PageRenderer::TextPadding - 0.05) * kMeasurePpm;
    if (sum < 0)
        return -1;
    return sum * 1.05 <= room ? 1 : sum * 0.95 > room ? 0 : -1;
}

// The lines a text of Latin letters, digits, blanks and a few marks takes wrapped at its blanks in a
// line of this width (measuring pixels), reckoned from its letters' widths; 0 when that is not sure
// (the count differs at a few per cent more or less width, a word is wider than the line, or the
// text holds a character the line may also break at or that changes its neighbours).
int quickLineCount(const ReportFont &f, QStringView text, double lineWidth)
{
    static const QString marks = QStringLiteral(".,()&'\u2019:;#+");
    QList<double> words;  // widths of the words
    QList<double> blanks; // widths of the blanks before each word
    double blank = 0;
    qsizetype start = -1;
    const double blankWidth = letterWidthSum(f, u" ");
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(u' ');
        const bool isBlank = c == QLatin1Char(' ');
        // a dash between blanks (as between two years) is a word of its own
        const bool lonelyDash = c == QLatin1Char('-') && (i == 0 || text.at(i - 1) == QLatin1Char(' '))
                                && (i + 1 >= text.size() || text.at(i + 1) == QLatin1Char(' '));
        if (!isBlank && !c.isLetterOrNumber() && !marks.contains(c) && !lonelyDash)
            return 0;
        if (isBlank && start >= 0) {
            const double width = letterWidthSum(f, text.mid(start, i - start));
            if (width < 0)
                return 0;
            words << width;
            start = -1;
        }
        if (isBlank)
            blank += blankWidth;
        else if (start < 0) {
            blanks << blank;
            blank = 0;
            start = i;
        }
    }
    if (words.isEmpty() || blankWidth < 0)
        return 0;
    const auto count = [&](double scale) {
        int lines = 1;
        double used = -1;
        for (qsizetype w = 0; w < words.size(); ++w) {
            const double word = words.at(w) * scale;
            if (word > lineWidth)
                return 0;
            if (used < 0) {
                used = word;
            } else if (used + blanks.at(w) * scale + word <= lineWidth) {
                used += blanks.at(w) * scale + word;
            } else {
                ++lines;
                used = word;
            }
        }
        return lines;
    };
    const int fewest = count(0.95);
    return fewest == count(1.05) ? fewest : 0;
}

// The lines of a text as textHeight measures it: each line below the one before with the font's
// leading between them and on a whole device pixel, as tall as its glyphs' ascent and descent;
// wrapped at words, and once a word is wider than a line, that word where it must be. The text is
// laid out a piece at a time, so the work grows with the lines asked for, not with the text.
class LineLayout
{
public:
    struct Line {
        qsizetype start = 0;  // in the text
        qsizetype end = 0;    // where the next line starts
        double bottom = 0;    // device pixels below the top of the first line
        bool tooWide = false; // wrapped at words, it holds a word wider than a line
    };

    LineLayout(const QString &text, const ReportFont &font, double lineWidth)
        : m_joined(joinedText(text)), m_text(m_joined.text), m_font(PageRenderer::deviceFont(font, kMeasureDpi, kMeasurePpm)),
          m_metrics(m_font, &measuringDevice()), m_lineWidth(lineWidth)
    {
    }

    double leading() const { return m_metrics.leading(); }
    void setMode(QTextOption::WrapMode mode) { m_mode = mode; }
    // The lines from `from` on, below a line whose bottom is `bottom` (-leading() for none), as if
    // the text ended at `end` (-1: at its end).
    void restart(qsizetype from, double bottom, qsizetype end = -1)
    {
        m_from = m_joined.laid(from);
        m_bottom = bottom;
        m_end = end < 0 ? m_text.size() : m_joined.laid(end);
        m_lines.clear();
        m_next = 0;
    }
    bool next(Line *line)
    {
        if (m_next >= m_lines.size() && !layPiece())
            return false;
        *line = m_lines.at(m_next++);
        line->start = m_joined.original(line->start);
        line->end = m_joined.original(line->end);
        return true;
    }

private:
    // The lines of the next piece of the text. A line near a piece's end may end otherwise in the
    // whole text, so the last two lines of a piece are laid again with the next one; a piece that
    // holds no more than that is taken twice as long, unless its first line is a word too wide
    // for a line, which ends the wrapping at words.
    bool layPiece()
    {
        m_lines.clear();
        m_next = 0;
        if (m_from >= m_end)
            return false;
        for (qsizetype piece = 8192;; piece *= 2) {
            const qsizetype to = qMin(m_end, m_from + piece);
            // as a painter lays out a text: a line feed ends a line, other control blanks are blanks
            QString laid = m_text.mid(m_from, to - m_from);
            for (QChar &c : laid) {
                if (c == QLatin1Char('\n'))
                    c = QChar::LineSeparator;
                else if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                    c = QLatin1Char(' ');
            }
            QTextLayout layout(laid, m_font, &measuringDevice());
            shrinkJoiners(layout, m_joined, m_from, to);
            QTextOption option;
            option.setWrapMode(m_mode);
            option.setTextDirection(Qt::LeftToRight);
            layout.setTextOption(option);
            layout.beginLayout();
            QList<Line> lines;
            double bottom = m_bottom;
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                l.setLineWidth(m_lineWidth);
                bottom = std::ceil(bottom + leading()) + l.ascent() + l.descent();
                Line line;
                line.start = m_from + l.textStart();
                line.end = to;
                line.bottom = bottom;
                line.tooWide = m_mode == QTextOption::WordWrap && l.naturalTextWidth() > m_lineWidth
                               && hasWordWiderThanLine(QStringView(m_text).mid(line.start, l.textLength()));
                if (!lines.isEmpty())
                    lines.last().end = line.start;
                lines.append(line);
            }
            layout.endLayout();
            if (to < m_end) {
                if (lines.size() > 2)
                    lines.resize(lines.size() - 2);
                else if (!lines.isEmpty() && lines.first().tooWide)
                    lines.resize(1);
                else
                    continue;
            }
            if (lines.isEmpty())
                return false;
            m_lines = std::move(lines);
            m_from = m_lines.last().end;
            m_bottom = m_lines.last().bottom;
            return true;
        }
    }
    // As wrapMode judges it: a word between blanks wider than a line.
    bool hasWordWiderThanLine(QStringView text) const
    {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QStringView word : text.split(blanks, Qt::SkipEmptyParts))
            if (m_metrics.horizontalAdvance(word.toString()) > m_lineWidth)
                return true;
        return false;
    }

    const JoinedText m_joined;
    const QString &m_text; // as laid out; the lines' ends are told in the text given
    const QFont m_font;
    const QFontMetricsF m_metrics;
    const double m_lineWidth;
    QTextOption::WrapMode m_mode = QTextOption::WordWrap;
    qsizetype m_from = 0;
    qsizetype m_end = 0;
    double m_bottom = 0;
    QList<Line> m_lines;
    qsizetype m_next = 0;
};

} // namespace

double PageRenderer::widestTextWidth(const ReportFont &f, const QStringList &texts)
{
    if (texts.isEmpty())
        return 0;
    const QFontMetricsF metrics = measuringMetrics(f);
    double widest = 0;
    for (const QString &text : texts)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    // a hair more, so that the same text laid out again is sure to fit its line
    return widest / kMeasurePpm + 2 * TextPadding + 0.05;
}

QList<double> PageRenderer::textWidths(const ReportFont &f, const QStringList &texts)
{
    QList<double> widths;
    widths.reserve(texts.size());
    if (texts.isEmpty())
        return widths;
    const QFontMetricsF metrics = measuringMetrics(f);
    for (const QString &text : texts)
        widths << metrics.horizontalAdvance(text) / kMeasurePpm + 2 * TextPadding + 0.05;
    return widths;
}

QStringList PageRenderer::textLines(const ReportFont &f, const QString &text, double itemWidth, bool wordWrap)
{
    // laid out as a painter draws a text in a rectangle with the flags the item is drawn with
    const double width = qMax(0.0, itemWidth - 2 * TextPadding) * kMeasurePpm;
    QTextOption option;
    option.setWrapMode(wordWrap ? wrapMode(measuringMetrics(f), text, width) : QTextOption::ManualWrap);
    const JoinedText joined = wordWrap ? joinedText(text) : JoinedText{text, {}, {}};
    QString laid = joined.text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, deviceFont(f, kMeasureDpi, kMeasurePpm), &measuringDevice());
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const qsizetype start = joined.original(line.textStart());
        lines << text.mid(start, joined.original(line.textStart() + line.textLength()) - start);
    }
    layout.endLayout();
    return lines;
}

QString PageRenderer::textBound(const ReportFont &f, const QString &text, double itemWidth, bool wordWrap, double height)
{
    if (text.size() <= LongestValue)
        return text;
    const QFontMetricsF metrics = measuringMetrics(f);
    const double ppm = kMeasurePpm;
    const qsizetype lines = qsizetype(qMax(0.0, height) * ppm / qMax(1.0, metrics.lineSpacing())) + 1;
    double narrowest = metrics.averageCharWidth();
    for (const QChar c : QStringLiteral(" .,:;'!|ijl1"))
        narrowest = qMin(narrowest, metrics.horizontalAdvance(c));
    // a line holds at most this many characters; wider than the item's width nothing is seen
    const qsizetype perLine = qsizetype(qMax(0.0, itemWidth) * ppm / qMax(narrowest, 1.0)) + 1;
    if (wordWrap) {
        const qsizetype most = lines * (perLine + 1);
        return text.size() <= most ? text : text.left(most);
    }
    // unwrapped: the first lines, each no longer than can be seen
    QString out;
    qsizetype from = 0;
    for (qsizetype line = 0; line < lines && from <= text.size(); ++line) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        if (line > 0)
            out += QLatin1Char('\n');
        out += QStringView(text).mid(from, qMin(end - from, perLine));
        from = end + 1;
    }
    return out.size() == text.size() ? text : out;
}

PageRenderer::TextFit PageRenderer::textFitting(const ReportFont &f, const QString &text, double itemWidth, bool wordWrap,
                                                double maxHeight, const std::function<bool()> &stopAsked)
{
    const QString bounded = textBound(f, text, itemWidth, wordWrap, maxHeight);
    TextFit fit;
    fit.text = bounded;
    if (bounded.isEmpty()) {
        fit.height = textHeight(f, bounded, itemWidth, wordWrap);
        return fit;
    }
    const double ppm = kMeasurePpm;
    const auto fits = [ppm, maxHeight](double bottom) { return bottom / ppm <= maxHeight + 1e-9; };
    // A short wrapped value whose lines are sure from its letters' widths takes their height, as a
    // layout would give it: each line below the one before with the leading between them, on a
    // whole pixel.
    if (wordWrap && bounded.size() <= LongestValue) {
        if (const int lines = quickLineCount(f, bounded, qMax(0.0, itemWidth - 2 * TextPadding) * ppm)) {
            const QFontMetricsF metrics = measuringMetrics(f);
            double bottom = -metrics.leading();
            for (int line = 0; line < lines; ++line)
                bottom = std::ceil(bottom + metrics.leading()) + metrics.ascent() + metrics.descent();
            if (fits(bottom)) {
                fit.height = bottom / ppm;
                return fit;
            }
        }
    }
    const auto stopped = [&stopAsked] { return stopAsked && stopAsked(); };
    // laid out as textHeight lays it out, wrapped at words until a word wider than a line is seen
    // among the lines that fit
    LineLayout lines(bounded, f, wordWrap ? qMax(0.0, itemWidth - 2 * TextPadding) * ppm : double(0x01000000));
    LineLayout::Line line, last, beforeLast;
    int fitting = 0;
    bool over = false;
    for (bool again = true; again;) {
        again = over = false;
        fitting = 0;
        lines.restart(0, -lines.leading());
        while (lines.next(&line)) {
            if (stopped()) {
                fit.stopped = fit.cut = true;
                fit.text = bounded.left(fitting > 0 ? last.end : 0);
                return fit;
            }
            if (!fits(line.bottom)) {
                over = true;
                break;
            }
            if (line.tooWide) {
                lines.setMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                again = true;
                break;
            }
            beforeLast = last;
            last = line;
            ++fitting;
        }
    }
    if (!over) {
        fit.height = last.bottom / ppm;
        return fit;
    }
    fit.cut = true;
    if (fitting == 0) {
        fit.text.clear();
        return fit;
    }
    // The longest start that fits ends in the last line that fits or in the first word of the line
    // after it, which may end the last line when cut: the last line laid out again on its own, cut
    // at each length tried.
    const double above = fitting > 1 ? beforeLast.bottom : -lines.leading();
    qsizetype fitsUpTo = last.start, fitsNotUpTo = line.end;
    while (fitsNotUpTo - fitsUpTo > 1) {
        if (stopped()) {
            fit.stopped = true;
            break;
        }
        const qsizetype middle = (fitsUpTo + fitsNotUpTo) / 2;
        lines.restart(last.start, above, middle);
        double bottom = above;
        while (lines.next(&line))
            bottom = line.bottom;
        (fits(bottom) ? fitsUpTo : fitsNotUpTo) = middle;
    }
    fit.text = bounded.left(fitsUpTo);
    return fit;
}

bool PageRenderer::standsOnOneLine(const ReportFont &f, const QString &text, double itemWidth, double itemHeight)
{
    if (text.size() > LongestValue)
        return false;
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    const QFontMetricsF metrics = measuringMetrics(f);
    // room to spare in height for letters of another script, which may come from a taller font
    if (metrics.height() / kMeasurePpm * 1.25 > itemHeight)
        return false;
    const int quick = quickOnOneLine(f, text, itemWidth);
    return quick >= 0 ? quick == 1 : widestTextWidth(f, {text}) <= itemWidth;
}

double PageRenderer::fittingTypeSize(const ReportFont &f, const QString &text, double itemWidth, bool wordWrap)
{
    if (text.isEmpty() || text.size() > LongestValue)
        return f.pointSize;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList pieces = wordWrap ? text.split(blanks, Qt::SkipEmptyParts) : text.split(QLatin1Char('\n'));
    // pieces sure to fit at the full size fit at every smaller one: only the others are measured
    pieces.removeIf([&](const QString &piece) { return quickOnOneLine(f, piece, itemWidth) == 1; });
    if (pieces.isEmpty())
        return f.pointSize;
    const double smallest = qMin(f.pointSize, SmallestTypeSize);
    const double size = sizeFitting(f, pieces, itemWidth, smallest);
    if (size > smallest)
        return size;
    // What does not stand whole even in the smallest type: a word is set smaller still rather than
    // broken (a number would lose digits); a line of several words unwrapped is cut.
    ReportFont atSmallest = f;
    atSmallest.pointSize = smallest;
    QStringList words;
    for (const QString &piece : std::as_const(pieces))
        if (!piece.contains(blanks) && widestTextWidth(atSmallest, {piece}) > itemWidth)
            words << piece;
    return words.isEmpty() ? smallest : sizeFitting(atSmallest, words, itemWidth, qMin(smallest, SmallestWordSize));
}

double PageRenderer::sizeFitting(const ReportFont &f, const QStringList &pieces, double itemWidth, double smallest)
{
    if (f.pointSize <= smallest)
        return f.pointSize;
    const double widest = widestTextWidth(f, pieces);
    if (widest <= itemWidth)
        return f.pointSize;
    // A text's width grows with its type's size, less the item's padding: the size is reckoned from
    // the width at full size, then set a step smaller while the text still does not fit.
    const double padding = widestTextWidth(f, {QString()});
    const double ratio = widest > padding ? qMax(0.0, itemWidth - padding) / (widest - padding) : 1.0;
    double size = std::floor(f.pointSize * ratio / TypeSizeStep) * TypeSizeStep;
    size = qBound(smallest, size, f.pointSize - TypeSizeStep);
    for (ReportFont smaller = f; size > smallest; size -= TypeSizeStep) {
        smaller.pointSize = size;
        if (widestTextWidth(smaller, pieces) <= itemWidth)
            break;
    }
    return qMax(size, smallest);
}

double PageRenderer::textHeight(const ReportFont &f, const QString &text, double itemWidth, bool wordWrap)
{
    const double ppm = kMeasurePpm;
    const QFontMetricsF metrics = measuringMetrics(f);
    if (text.isEmpty())
        return metrics.height() / ppm;
    const double width = qMax(0.0, itemWidth - 2 * TextPadding) * ppm;
    const QTextOption::WrapMode wrap = wordWrap ? wrapMode(metrics, text, width) : QTextOption::NoWrap;
    if (wrap == QTextOption::WrapAtWordBoundaryOrAnywhere || (wordWrap && !joinedText(text).joiners.isEmpty())) {
        // laid out as the painter lays it out, line by line
        LineLayout lines(text, f, width);
        lines.setMode(wrap);
        lines.restart(0, -lines.leading());
        LineLayout::Line line;
        double bottom = 0;
        while (lines.next(&line))
            bottom = line.bottom;
        return bottom / ppm;
    }
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap == QTextOption::WordWrap ? int(Qt::TextWordWrap) : 0);
    return metrics.boundingRect(QRectF(0, 0, width, 1e7), flags, text).height() / ppm;
}

void PageRenderer::drawFrame(QPainter *p, const ReportItem &item, const QRectF &r, double ppm) const
{
    const quint8 sides = item.frameSides;
    if (sides == ReportItem::NoSide)
        return;
    QPen pen(item.frameColor, qMax(0.0, item.frameWidth * ppm));
    pen.setCapStyle(Qt::SquareCap);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    if (sides == ReportItem::AllSides) {
        p->drawRect(r);
        return;
    }
    if (sides & ReportItem::Left)
        p->drawLine(r.topLeft(), r.bottomLeft());
    if (sides & ReportItem::Top)
        p->drawLine(r.topLeft(), r.topRight());
    if (sides & ReportItem::Right)
        p->drawLine(r.topRight(), r.bottomRight());
    if (sides & ReportItem::Bottom)
        p->drawLine(r.bottomLeft(), r.bottomRight());
}

QImage PageRenderer::decodedPicture(const QByteArray &bytes, const QSize &target) const
{
    const QString key = QStringLiteral("%1/%2/%3x%4")
                            .arg(qHash(bytes, 7))
                            .arg(bytes.size())
                            .arg(target.width())
                            .arg(target.height());
    if (const QImage *cached = m_decoded.object(key))
        return *cached;
    QImage image = decodeImage(bytes, nullptr, target);
    if (image.isNull())
        return image;
    auto *copy = new QImage(image);
    m_decoded.insert(key, copy, qMax<qsizetype>(1, image.sizeInBytes()));
    return image;
}

void PageRenderer::drawPicture(QPainter *p, const ReportItem &item, const QRectF &r, double ppm) const
{
    QByteArray bytes = item.pictureBytes;
    if (bytes.isEmpty() && !item.pictureKey.isNull() && m_pictures)
        bytes = m_pictures->pictureBytes(item.pictureKey);
    if (bytes.isEmpty())
        return; // no picture: nothing at all

    if (item.fill.isValid())
        p->fillRect(r, item.fill);
    const QImage image = decodedPicture(bytes, r.size().toSize());
    if (image.isNull()) {
        // Bytes that are no picture: the empty frame shows where it belongs.
        ReportItem frame = item;
        frame.frameSides = ReportItem::AllSides;
        drawFrame(p, frame, r, ppm);
        return;
    }
    QRectF target = r;
    if (item.keepAspectRatio) {
        const QSizeF fitted = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(r.center().x() - fitted.width() / 2, r.center().y() - fitted.height() / 2), fitted);
    }
    p->drawImage(target, image);
    drawFrame(p, item, r, ppm);
}

QImage PageRenderer::renderImage(const ReportPage &page, double dpi, QImage::Format format) const
{
    const double ppm = dpi / 25.4;
    const QSize size = (page.size() * ppm).toSize();
    QImage image(size.expandedTo(QSize(1, 1)), format);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    render(&painter, page, QPointF(0, 0), ppm);
    painter.end();
    return image;
}

} // namespace vx
