#include "platform/report/GridPrinter.h"

#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridView.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vx {

namespace {

constexpr double MmPerPixel = 25.4 / 96.0; // grid widths are screen pixels at 96 dots an inch
constexpr double CellPadding = 0.5;        // above and below a cell's text
constexpr double CardGap = 3;
constexpr double Hair = 1e-9;
// A caption whose longest word is wider than its column is set smaller, down to this share of the
// font's size, before the word breaks.
constexpr double SmallestCaption = 0.75;
// A table whose columns' values and words do not fit the page is printed in smaller type, in
// steps of a quarter point down to 6 points, before a word breaks.
constexpr double SmallestType = 6;
constexpr double TypeStep = 0.25;
const QColor GridLineColour(160, 160, 160);
const QColor CaptionFill(230, 230, 230);

// The words of a text: what wrapping must not break.
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

ReportFont boldOf(ReportFont font)
{
    font.bold = true;
    return font;
}

} // namespace

GridPrinter::GridPrinter(const GridView &grid, const GridPrintSettings &settings)
    : m_grid(grid), m_settings(settings), m_font(settings.font)
{
}

QString GridPrinter::cellText(int row, int column)
{
    if (m_grid.column(column).kind == GridColumnKind::StatusIcons && m_statusText)
        return m_statusText->statusCellText(m_grid, row, column);
    return m_grid.cellText(row, column, true);
}

ReportItem GridPrinter::cellItem(const QRectF &rect, const QString &text, int column, int row, bool wrap) const
{
    const GridColumn &c = m_grid.column(column);
    const bool number = c.kind == GridColumnKind::Number || c.kind == GridColumnKind::Money;
    ReportItem item = ReportItem::makeText(rect, text, m_font,
                                           (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, wrap);
    item.frameSides = ReportItem::AllSides;
    item.frameWidth = 0.1;
    item.frameColor = GridLineColour;
    item.fill = c.background; // the sorted column's shade, as on screen
    if (row >= 0) {
        item.bandRow = row;
        item.field = c.field;
        item.value = m_grid.columnModel()->rawValue(row, column);
    }
    return item;
}

QByteArray GridPrinter::pictureBytes(int row, int column, const QSizeF &sizeMm) const
{
    const QPixmap pixmap = m_grid.picture(row, column, (sizeMm / MmPerPixel).toSize());
    if (pixmap.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.toImage().save(&buffer, "PNG");
    return bytes;
}

int GridPrinter::print(PreparedDocument *document)
{
    document->clear();
    m_font = m_settings.font;
    const PageSetup setup = pageSetup();
    Paginator paginator(document, setup);

    const QSizeF paper = setup.makePage().size();
    const double lineHeight = PageRenderer::textHeight(m_settings.font, QString(), 10, false);
    const double bodyLeft = m_settings.margins.left();
    const double bodyWidth = paginator.bodyWidth();
    QList<ReportItem> overlay;
    if (!m_settings.caption.isEmpty())
        overlay << ReportItem::makeText(QRectF(bodyLeft, m_settings.headerMargin, bodyWidth, lineHeight + 1),
                                        m_settings.caption, boldOf(m_settings.font), Qt::AlignHCenter | Qt::AlignTop);
    if (m_settings.pageNumbers)
        overlay << ReportItem::makeText(QRectF(bodyLeft, paper.height() - m_settings.footerMargin - lineHeight - 1,
                                               bodyWidth, lineHeight + 1),
                                        Paginator::PageNumberMark, m_settings.font, Qt::AlignRight | Qt::AlignBottom);
    paginator.setPageOverlay(overlay);

    if (m_grid.viewKind() == GridView::ViewKind::Card)
        printCards(paginator);
    else
        printTable(paginator);
    return paginator.finish();
}

PageSetup GridPrinter::pageSetup() const
{
    PageSetup setup;
    setup.paperSize = m_settings.paperSize;
    setup.landscape = m_settings.landscape;
    setup.margins = m_settings.margins;
    return setup;
}

GridPrinter::Measure GridPrinter::measure(int column)
{
    const GridColumn &c = m_grid.column(column);
    Measure m;
    m.screen = qMax(1, c.width) * MmPerPixel;
    if (c.kind == GridColumnKind::Picture) {
        m.picture = true;
        m.need = m.screen;
        return m;
    }
    m.whole = c.kind == GridColumnKind::Number || c.kind == GridColumnKind::Money || c.kind == GridColumnKind::Date;
    // Each distinct line and word is measured once: a column repeats most of its texts.
    QStringList cells;
    cells.reserve(m_grid.rowCount());
    QHash<QString, double> widths;
    for (int row = 0; row < m_grid.rowCount(); ++row) {
        cells << cellText(row, column);
        for (const QString &line : cells.last().split(QLatin1Char('\n'))) {
            widths.insert(line, 0);
            if (!m.whole)
                for (const QString &word : wordsOf(line))
                    widths.insert(word, 0);
        }
    }
    const QStringList pieces = widths.keys();
    const QList<double> measured = PageRenderer::textWidths(m_font, pieces);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        widths[pieces[i]] = measured[i];
    m.lines.reserve(cells.size());
    for (const QString &text : std::as_const(cells)) {
        double widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            widest = qMax(widest, widths.value(line));
            if (m.whole)
                m.need = qMax(m.need, widths.value(line));
            else
                for (const QString &word : wordsOf(line))
                    m.word = qMax(m.word, widths.value(word));
        }
        m.lines << widest;
    }
    const ReportFont bold = boldOf(m_font);
    if (m_settings.columnHeaders) {
        const QStringList words = wordsOf(c.caption);
        m.captionWord = PageRenderer::widestTextWidth(bold, words);
        m.captionWordSmall = PageRenderer::widestTextWidth(captionFont(SmallestCaption), words);
        m.caption = PageRenderer::widestTextWidth(bold, {c.caption});
        m.captionText = c.caption;
    }
    if (m_settings.footers && m_grid.footerVisible())
        m.need = qMax(m.need, PageRenderer::widestTextWidth(bold, {m_grid.footerText(column)}));
    return m;
}

ReportFont GridPrinter::captionFont(double scale) const
{
    ReportFont font = boldOf(m_font);
    font.pointSize *= scale;
    return font;
}

ReportFont GridPrinter::captionFontFor(const QString &caption, double width) const
{
    // half a point smaller at a time, until the caption's longest word fits
    const QStringList words = wordsOf(caption);
    const double full = m_font.pointSize;
    for (double points = full; points > full * SmallestCaption; points -= 0.5) {
        const ReportFont font = captionFont(points / full);
        if (PageRenderer::widestTextWidth(font, words) <= width + 1e-6)
            return font;
    }
    return captionFont(SmallestCaption);
}

QList<double> GridPrinter::squeeze(QList<double> needs, double bodyWidth)
{
    // Not every column gets its room: those that need the least keep it, the widest needs share
    // the rest alike (only their longest words break).
    const qsizetype n = needs.size();
    QList<double> sorted = needs;
    std::sort(sorted.begin(), sorted.end());
    double left = bodyWidth;
    double cap = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double share = left / double(n - i);
        if (sorted[i] > share) {
            cap = share;
            break;
        }
        left -= sorted[i];
        cap = sorted[i];
    }
    for (double &need : needs)
        need = qMin(need, cap);
    return needs;
}

QList<double> GridPrinter::neededWidths(const QList<Measure> &measures, double bodyWidth) const
{
    const qsizetype n = measures.size();
    // Room first for what must not break (numbers, money values, dates), then for the words of the
    // texts and the captions' longest words whole (no column narrower than its caption's words), or
    // where the body does not hold those, half of them (a caption's word breaks once at most); when
    // one of these is more than the body holds, the widest of its pieces are broken, words before
    // values.
    const double padding = PageRenderer::widestTextWidth(m_font, {QString()});
    QList<double> values, texts, halves;
    double valuesNeed = 0, textsNeed = 0, halvesNeed = 0;
    for (const Measure &m : measures) {
        // half a caption's word, and a letter's room for where it breaks
        const double halfWord = m.captionWordSmall > padding ? (m.captionWordSmall - padding) / 2 + padding + 0.6 : 0;
        values << m.need;
        texts << qMax(m.need, qMax(m.word, m.captionWordSmall));
        halves << qMax(m.need, qMax(m.word, qMin(halfWord, m.captionWordSmall)));
        valuesNeed += values.last();
        textsNeed += texts.last();
        halvesNeed += halves.last();
    }
    if (textsNeed > bodyWidth + Hair) {
        texts = halves;
        textsNeed = halvesNeed;
    }
    if (valuesNeed > bodyWidth + Hair)
        return squeeze(values, bodyWidth);
    if (textsNeed > bodyWidth + Hair) {
        QList<double> extra;
        for (qsizetype c = 0; c < n; ++c)
            extra << texts[c] - values[c];
        extra = squeeze(extra, bodyWidth - valuesNeed);
        for (qsizetype c = 0; c < n; ++c)
            values[c] += extra[c];
        return values;
    }
    return shareRoom(measures, texts, bodyWidth);
}

bool GridPrinter::breaksAWord(const QList<Measure> &measures, const QList<double> &widths)
{
    // too narrow for a value, a word of its texts or its caption's longest word at the smallest
    // size a caption is set in
    for (qsizetype c = 0; c < measures.size(); ++c) {
        const Measure &m = measures[c];
        if (!m.picture && widths[c] + 1e-6 < qMax(m.need, qMax(m.word, m.captionWordSmall)))
            return true;
    }
    return false;
}

double GridPrinter::typeSizeFitting(const QList<Measure> &measures, double bodyWidth) const
{
    // A text's width grows with its type's size, less the item's padding: the sizes on the way are
    // reckoned from the measures at full size.
    const double full = m_font.pointSize;
    const double smallest = qMin(full, SmallestType);
    const double padding = PageRenderer::widestTextWidth(m_font, {QString()});
    const auto scaled = [padding](double width, double ratio) {
        return width > padding ? (width - padding) * ratio + padding : width;
    };
    for (double size = full - TypeStep; size > smallest - Hair; size -= TypeStep) {
        const double ratio = size / full;
        QList<Measure> smaller = measures;
        for (Measure &m : smaller) {
            if (m.picture)
                continue;
            for (double *width : {&m.need, &m.word, &m.captionWord, &m.captionWordSmall, &m.caption})
                *width = scaled(*width, ratio);
            for (double &line : m.lines)
                line = scaled(line, ratio);
        }
        if (!breaksAWord(smaller, neededWidths(smaller, bodyWidth)))
            return size;
    }
    return smallest;
}

QList<double> GridPrinter::fitWidths(const QList<Measure> &measures, QList<double> widths, double bodyWidth) const
{
    const qsizetype n = measures.size();
    double room = bodyWidth;
    for (double width : std::as_const(widths))
        room -= width;
    if (m_settings.columnHeaders && room > Hair)
        fitCaptions(measures, widths, room);

    // The rest in the columns' proportions on screen.
    double screen = 0;
    for (const Measure &m : measures)
        screen += m.screen;
    if (room > Hair && screen > 0)
        for (qsizetype c = 0; c < n; ++c)
            widths[c] += room * measures[c].screen / screen;
    return widths;
}

QList<double> GridPrinter::shareRoom(const QList<Measure> &measures, const QList<double> &needs, double bodyWidth) const
{
    // Each column is as wide as the widest of its pieces that keep their room: a row's line (the
    // row then stands on one line), its caption's longest word at full size and at the smallest
    // size. While the columns are too wide together, the widest pieces of some column give up
    // their room, where that gains the most room for what is given up: a row counts one, a caption
    // set smaller ten, a caption's word broken a hundred.
    constexpr int SmallerCaption = 10;
    constexpr int BrokenCaption = 100;
    struct Piece {
        double width;
        int row;    // -1: a caption word
        int weight;
        bool broken = false; // a caption word that gave up its room
    };
    const qsizetype n = measures.size();
    const int rows = m_grid.rowCount();
    QList<QList<Piece>> pieces(n); // per column, widest first
    for (qsizetype c = 0; c < n; ++c) {
        const Measure &m = measures[c];
        if (m.picture)
            continue;
        QList<Piece> &list = pieces[c];
        list.reserve(rows + 2);
        for (int r = 0; r < rows; ++r)
            if (m.lines[r] > needs[c] + Hair)
                list.append({m.lines[r], r, 1});
        if (m.captionWord > needs[c] + Hair)
            list.append({m.captionWord, -1, SmallerCaption});
        if (m.captionWordSmall > needs[c] + Hair)
            list.append({m.captionWordSmall, -1, BrokenCaption});
        std::stable_sort(list.begin(), list.end(), [](const Piece &a, const Piece &b) { return a.width > b.width; });
    }
    QList<bool> wrapped(rows, false);
    QList<qsizetype> top(n, 0); // per column: its widest piece that keeps its room
    const auto kept = [&](const Piece &piece) { return piece.row < 0 ? !piece.broken : !wrapped[piece.row]; };
    QList<double> widths(n);
    const auto sumWidths = [&] {
        double total = 0;
        for (qsizetype c = 0; c < n; ++c) {
            const QList<Piece> &list = pieces[c];
            while (top[c] < list.size() && !kept(list[top[c]]))
                ++top[c];
            widths[c] = top[c] < list.size() ? list[top[c]].width : needs[c];
            total += widths[c];
        }
        return total;
    };
    for (double total = sumWidths(); total > bodyWidth + Hair; total = sumWidths()) {
        // per column, the run of its widest pieces whose giving up gains the most room for what is
        // given up (no more room counted than is missing)
        const double missing = total - bodyWidth;
        qsizetype best = -1;
        double bestGain = 0, bestWidth = 0;
        for (qsizetype c = 0; c < n; ++c) {
            const QList<Piece> &list = pieces[c];
            int weight = 0;
            for (qsizetype i = top[c]; i < list.size(); ++i) {
                if (!kept(list[i]))
                    continue;
                weight += list[i].weight;
                qsizetype next = i + 1;
                while (next < list.size() && !kept(list[next]))
                    ++next;
                const double narrower = next < list.size() ? list[next].width : needs[c];
                if (narrower >= list[i].width - Hair)
                    continue; // pieces of one width go together
                const double gain = qMin(widths[c] - narrower, missing) / weight;
                if (gain > bestGain) {
                    bestGain = gain;
                    best = c;
                    bestWidth = narrower;
                }
            }
        }
        if (best < 0)
            break;
        QList<Piece> &list = pieces[best];
        for (qsizetype i = top[best]; i < list.size() && list[i].width > bestWidth + Hair; ++i) {
            if (list[i].row >= 0)
                wrapped[list[i].row] = true;
            else
                list[i].broken = true;
        }
    }
    double room = bodyWidth;
    for (double width : std::as_const(widths))
        room -= width;

    // What the last steps gave up more than they had to comes back: rows that the room left can
    // put on one line again, those that cost least first; then the captions' words, whole and at
    // full size.
    const auto cost = [&](int r) {
        double more = 0;
        for (qsizetype c = 0; c < n; ++c)
            if (!measures[c].picture)
                more += qMax(0.0, measures[c].lines[r] - widths[c]);
        return more;
    };
    QList<QPair<double, int>> comeback;
    for (int r = 0; r < rows; ++r)
        if (wrapped[r])
            comeback.append({cost(r), r});
    std::stable_sort(comeback.begin(), comeback.end(),
                     [](const QPair<double, int> &a, const QPair<double, int> &b) { return a.first < b.first; });
    for (const auto &[first, r] : std::as_const(comeback)) {
        if (first > room)
            break;
        const double more = cost(r);
        if (more > room)
            continue;
        for (qsizetype c = 0; c < n; ++c)
            if (!measures[c].picture)
                widths[c] = qMax(widths[c], measures[c].lines[r]);
        room -= more;
    }
    for (const bool small : {true, false}) {
        QList<QPair<double, qsizetype>> wider;
        for (qsizetype c = 0; c < n; ++c) {
            const double word = small ? measures[c].captionWordSmall : measures[c].captionWord;
            if (word > widths[c] + Hair)
                wider.append({word - widths[c], c});
        }
        std::stable_sort(wider.begin(), wider.end(),
                         [](const QPair<double, qsizetype> &a, const QPair<double, qsizetype> &b) { return a.first < b.first; });
        for (const auto &[more, c] : std::as_const(wider)) {
            if (more > room)
                break;
            widths[c] += more;
            room -= more;
        }
    }
    return widths;
}

int GridPrinter::captionLines(const QString &caption, double width) const
{
    const double line = PageRenderer::textHeight(boldOf(m_font), QString(), 10, false);
    return qRound(PageRenderer::textHeight(captionFontFor(caption, width), caption, width, true) / line);
}

void GridPrinter::fitCaptions(const QList<Measure> &measures, QList<double> &widths, double &room) const
{
    const auto linesAt = [&](qsizetype c, double width) { return captionLines(measures[c].captionText, width); };
    int most = 1;
    for (qsizetype c = 0; c < measures.size(); ++c)
        if (!measures[c].picture && !measures[c].captionText.isEmpty())
            most = qMax(most, linesAt(c, widths[c]));
    // Line by line, while the room holds all the captions on one line fewer.
    for (int lines = most - 1; lines >= 1; --lines) {
        QList<double> wider = widths;
        double cost = 0;
        for (qsizetype c = 0; c < measures.size() && cost <= room; ++c) {
            if (measures[c].picture || measures[c].captionText.isEmpty() || linesAt(c, widths[c]) <= lines)
                continue;
            double narrow = widths[c], wide = qMax(widths[c], measures[c].caption);
            for (int step = 0; step < 12 && wide - narrow > 0.05; ++step) {
                const double middle = (narrow + wide) / 2;
                (linesAt(c, middle) <= lines ? wide : narrow) = middle;
            }
            wider[c] = wide;
            cost += wide - widths[c];
        }
        if (cost > room)
            return;
        widths = wider;
        room -= cost;
    }
}

QList<GridPrinter::Column> GridPrinter::tableColumns(double bodyWidth)
{
    const QList<int> visible = m_grid.visibleColumns();
    const auto measureAll = [&] {
        QList<Measure> measures;
        for (int c : visible)
            measures << measure(c);
        return measures;
    };
    QList<Measure> measures = measureAll();
    QList<double> widths;
    if (m_settings.autoWidth) {
        widths = neededWidths(measures, bodyWidth);
        // Where the columns' values and words do not all fit the body, the whole table's type is
        // set smaller, just enough for them, before a word breaks: at the size reckoned, measured
        // again, a step smaller while a word still breaks.
        const double smallest = qMin(m_font.pointSize, SmallestType);
        if (breaksAWord(measures, widths) && smallest < m_font.pointSize) {
            for (double size = typeSizeFitting(measures, bodyWidth);; size -= TypeStep) {
                m_font.pointSize = size;
                measures = measureAll();
                widths = neededWidths(measures, bodyWidth);
                if (!breaksAWord(measures, widths) || size - TypeStep < smallest - Hair)
                    break;
            }
        }
        widths = fitWidths(measures, widths, bodyWidth);
    } else {
        for (const Measure &m : std::as_const(measures))
            widths << qMax(m.screen, qMax(m.need, qMax(m.word, m.captionWord)));
    }
    QList<Column> columns;
    double left = 0;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (left >= bodyWidth - 0.01)
            break; // beyond the paper: not printed
        const double width = qMin(widths[i], bodyWidth - left);
        // a number, money value or date stays on one line where its column holds the widest
        columns << Column{visible[i], left, width, !(measures[i].whole && width >= measures[i].need - 1e-6)};
        left += widths[i];
    }
    return columns;
}

BandOutput GridPrinter::tableRow(int row, const QList<Column> &columns)
{
    BandOutput band;
    // A row takes a picture's height only when it has a picture: an empty picture cell is as high
    // as the row's texts. The pictures are asked for at the size a picture row gives them.
    const double pictureHeight = qMax(8.0, m_grid.rowHeight() * MmPerPixel);
    bool hasPicture = false;
    QStringList texts;
    QList<QByteArray> pictures;
    for (const Column &c : columns) {
        if (m_grid.column(c.index).kind == GridColumnKind::Picture) {
            const QSizeF inner(qMax(0.0, c.width - 2 * CellPadding), pictureHeight - 2 * CellPadding);
            pictures << pictureBytes(row, c.index, inner);
            hasPicture = hasPicture || !pictures.last().isEmpty();
            texts << QString();
            continue;
        }
        pictures << QByteArray();
        const QString text = cellText(row, c.index);
        texts << text;
        band.height = qMax(band.height, PageRenderer::textHeight(m_font, text, c.width, c.wrap));
    }
    if (band.height <= 0) // only picture columns: an empty row is one line high
        band.height = PageRenderer::textHeight(m_font, QString(), 10, false);
    band.height += 2 * CellPadding;
    if (hasPicture)
        band.height = qMax(band.height, pictureHeight);
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        const QRectF rect(c.left, 0, c.width, band.height);
        if (m_grid.column(c.index).kind == GridColumnKind::Picture) {
            band.items << cellItem(rect, QString(), c.index, row);
            if (!pictures.at(i).isEmpty())
                band.items << ReportItem::makePicture(rect.adjusted(CellPadding, CellPadding, -CellPadding, -CellPadding), pictures.at(i));
            continue;
        }
        band.items << cellItem(rect, texts[i], c.index, row, c.wrap);
    }
    return band;
}

void GridPrinter::printTable(Paginator &paginator)
{
    const QList<Column> columns = tableColumns(paginator.bodyWidth());
    if (m_settings.columnHeaders) {
        // the captions in one size: the largest in which every caption's words fit their columns
        ReportFont font = boldOf(m_font);
        for (const Column &c : columns)
            if (m_grid.column(c.index).kind != GridColumnKind::Picture)
                font.pointSize = qMin(font.pointSize, captionFontFor(m_grid.column(c.index).caption, c.width).pointSize);
        BandOutput header;
        for (const Column &c : columns)
            header.height = qMax(header.height, PageRenderer::textHeight(font, m_grid.column(c.index).caption, c.width, true));
        header.height += 2 * CellPadding;
        for (const Column &c : columns) {
            ReportItem item = cellItem(QRectF(c.left, 0, c.width, header.height), m_grid.column(c.index).caption, c.index, -1);
            item.font = font;
            item.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            item.fill = CaptionFill;
            header.items << item;
        }
        paginator.setPageHeader(header);
    }
    for (int row = 0; row < m_grid.rowCount(); ++row)
        paginator.addBand(tableRow(row, columns));

    if (m_settings.footers && m_grid.footerVisible()) {
        // the sums in bold, as wide as their columns were made for them
        const ReportFont bold = boldOf(m_font);
        BandOutput footer;
        QStringList texts;
        for (const Column &c : columns) {
            texts << m_grid.footerText(c.index);
            footer.height = qMax(footer.height, PageRenderer::textHeight(bold, texts.last(), c.width, c.wrap));
        }
        footer.height += 2 * CellPadding;
        for (int i = 0; i < columns.size(); ++i) {
            ReportItem item = cellItem(QRectF(columns[i].left, 0, columns[i].width, footer.height), texts[i],
                                       columns[i].index, -1, columns[i].wrap);
            item.font = bold;
            item.fill = CaptionFill;
            footer.items << item;
        }
        paginator.addBand(footer);
    }
}

BandOutput GridPrinter::card(int row, double width)
{
    BandOutput band;
    const double lineHeight = PageRenderer::textHeight(m_font, QString(), width, false);
    // the captions' room, widened to their longest word while it stays within half the card
    const double captionWidth =
        m_settings.columnHeaders ? qMin(width / 2, qMax(m_cardCaptionNeed, m_grid.cardCaptionWidth() * MmPerPixel)) : 0;
    const double valueWidth = width - captionWidth;
    double y = 0;
    for (int c : m_grid.visibleColumns()) {
        const GridColumn &column = m_grid.column(c);
        const bool spansRow = column.kind == GridColumnKind::StatusIcons && m_statusText;
        if (column.kind == GridColumnKind::Picture) {
            // the picture's lines when there is a picture, else the one line of its caption
            const double height = qMax(1, column.pictureLines) * (lineHeight + 2 * CellPadding);
            if (captionWidth > 0)
                band.items << ReportItem::makeText(QRectF(0, y, captionWidth, lineHeight + 2 * CellPadding), column.caption,
                                                   boldOf(m_font), Qt::AlignLeft | Qt::AlignVCenter);
            const QRectF inner(captionWidth + CellPadding, y + CellPadding, valueWidth - 2 * CellPadding,
                               height - 2 * CellPadding);
            const QByteArray bytes = pictureBytes(row, c, inner.size());
            if (!bytes.isEmpty())
                band.items << ReportItem::makePicture(inner, bytes);
            y += bytes.isEmpty() ? lineHeight + 2 * CellPadding : height;
            continue;
        }
        const QString text = cellText(row, c);
        const double textLeft = spansRow ? 0 : captionWidth;
        // the row holds its value and its caption, each on as many lines as it wraps to
        double height = qMax(lineHeight, PageRenderer::textHeight(m_font, text, width - textLeft, true));
        if (captionWidth > 0 && !spansRow)
            height = qMax(height, PageRenderer::textHeight(boldOf(m_font), column.caption, captionWidth, true));
        height += 2 * CellPadding;
        if (captionWidth > 0 && !spansRow)
            band.items << ReportItem::makeText(QRectF(0, y, captionWidth, height), column.caption, boldOf(m_font),
                                               Qt::AlignLeft | Qt::AlignVCenter, true);
        ReportItem value = cellItem(QRectF(textLeft, y, width - textLeft, height), text, c, row);
        value.frameSides = ReportItem::NoSide;
        value.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        band.items << value;
        y += height;
    }
    band.height = y;
    if (m_grid.cardBorders()) {
        ReportItem border = ReportItem::makeRectangle(QRectF(0, 0, width, y), QColor(), ReportItem::AllSides);
        border.frameColor = GridLineColour;
        border.frameWidth = 0.2;
        band.items << border;
    }
    return band;
}

void GridPrinter::printCards(Paginator &paginator)
{
    m_cardCaptionNeed = 0;
    if (m_grid.cardCaptionWidth() > 0) {
        QStringList words;
        for (int c : m_grid.visibleColumns())
            words << wordsOf(m_grid.column(c).caption);
        m_cardCaptionNeed = PageRenderer::widestTextWidth(boldOf(m_font), words);
    }
    const double bodyWidth = paginator.bodyWidth();
    const double width = qMin(bodyWidth, qMax(20.0, m_grid.cardWidth() * MmPerPixel));
    const int perLine = qMax(1, int((bodyWidth + CardGap) / (width + CardGap)));
    for (int first = 0; first < m_grid.rowCount(); first += perLine) {
        BandOutput line;
        for (int k = 0; k < perLine && first + k < m_grid.rowCount(); ++k) {
            const BandOutput one = card(first + k, width);
            const double left = k * (width + CardGap);
            for (ReportItem item : one.items) {
                item.rect.translate(left, 0);
                line.items << item;
            }
            line.height = qMax(line.height, one.height);
        }
        line.height += CardGap;
        paginator.addBand(line);
    }
}

} // namespace vx
