#include "platform/report/GridPrinter.h"

#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridView.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSet>
#include <QPixmap>

#include <algorithm>

namespace vx {

namespace {

constexpr double MmPerPixel = 25.4 / 96.0; // grid widths are screen pixels at 96 dots an inch
constexpr double CellPadding = 0.5;        // above and below a cell's text
constexpr double CardGap = 3;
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

GridPrinter::GridPrinter(const GridView &grid, const GridPrintSettings &settings) : m_grid(grid), m_settings(settings) {}

QString GridPrinter::cellText(int row, int column)
{
    if (m_grid.column(column).kind == GridColumnKind::StatusIcons && m_statusText)
        return m_statusText->statusCellText(m_grid, row, column);
    return m_grid.cellText(row, column, true);
}

ReportItem GridPrinter::cellItem(const QRectF &rect, const QString &text, int column, int row) const
{
    const GridColumn &c = m_grid.column(column);
    const bool number = c.kind == GridColumnKind::Number || c.kind == GridColumnKind::Money;
    ReportItem item = ReportItem::makeText(rect, text, m_settings.font,
                                           (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, true);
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
    PageSetup setup;
    setup.paperSize = m_settings.paperSize;
    setup.landscape = m_settings.landscape;
    setup.margins = m_settings.margins;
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

double GridPrinter::columnNeed(int column)
{
    // What must stay on one line: a number, money value or date whole, a text word by word; the
    // caption word by word when captions are printed.
    const GridColumn &c = m_grid.column(column);
    if (c.kind == GridColumnKind::Picture)
        return 0;
    const bool whole = c.kind == GridColumnKind::Number || c.kind == GridColumnKind::Money
        || c.kind == GridColumnKind::Date;
    QSet<QString> pieces;
    for (int row = 0; row < m_grid.rowCount(); ++row) {
        const QString text = cellText(row, column);
        if (whole && !text.contains(QLatin1Char('\n')))
            pieces.insert(text);
        else
            for (const QString &word : wordsOf(text))
                pieces.insert(word);
    }
    double need = PageRenderer::widestTextWidth(m_settings.font, QStringList(pieces.begin(), pieces.end()));
    if (m_settings.columnHeaders)
        need = qMax(need, PageRenderer::widestTextWidth(boldOf(m_settings.font), wordsOf(c.caption)));
    return need;
}

QList<double> GridPrinter::shareWidth(const QList<double> &widths, QList<double> needs, double bodyWidth)
{
    const qsizetype n = widths.size();
    double needed = 0;
    for (double need : needs)
        needed += need;
    if (needed > bodyWidth) {
        // Not every column gets its room: those that need the least keep it, the widest needs
        // share the rest alike (only their longest words break).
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
    // The width in the columns' proportions, each column at least as wide as it needs.
    QList<bool> held(n, false);
    for (bool changed = true; changed;) {
        changed = false;
        double room = bodyWidth, free = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (held[i])
                room -= needs[i];
            else
                free += widths[i];
        }
        if (free <= 0)
            break;
        for (qsizetype i = 0; i < n; ++i)
            if (!held[i] && widths[i] * room / free < needs[i]) {
                held[i] = true;
                changed = true;
            }
        if (!changed) {
            QList<double> shared(n);
            for (qsizetype i = 0; i < n; ++i)
                shared[i] = held[i] ? needs[i] : widths[i] * room / free;
            return shared;
        }
    }
    return needs;
}

QList<GridPrinter::Column> GridPrinter::tableColumns(double bodyWidth)
{
    const QList<int> visible = m_grid.visibleColumns();
    QList<double> widths, needs;
    for (int c : visible) {
        widths << qMax(1, m_grid.column(c).width) * MmPerPixel;
        needs << columnNeed(c);
    }
    if (m_settings.autoWidth) {
        widths = shareWidth(widths, needs, bodyWidth);
    } else {
        for (qsizetype i = 0; i < widths.size(); ++i)
            widths[i] = qMax(widths[i], needs[i]);
    }
    QList<Column> columns;
    double left = 0;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (left >= bodyWidth - 0.01)
            break; // beyond the paper: not printed
        columns << Column{visible[i], left, qMin(widths[i], bodyWidth - left)};
        left += widths[i];
    }
    return columns;
}

BandOutput GridPrinter::tableRow(int row, const QList<Column> &columns)
{
    BandOutput band;
    bool hasPicture = false;
    QStringList texts;
    for (const Column &c : columns) {
        if (m_grid.column(c.index).kind == GridColumnKind::Picture) {
            hasPicture = true;
            texts << QString();
            continue;
        }
        const QString text = cellText(row, c.index);
        texts << text;
        band.height = qMax(band.height, PageRenderer::textHeight(m_settings.font, text, c.width, true));
    }
    band.height += 2 * CellPadding;
    if (hasPicture)
        band.height = qMax(band.height, qMax(8.0, m_grid.rowHeight() * MmPerPixel));
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        const QRectF rect(c.left, 0, c.width, band.height);
        if (m_grid.column(c.index).kind == GridColumnKind::Picture) {
            ReportItem frame = cellItem(rect, QString(), c.index, row);
            band.items << frame;
            const QRectF inner = rect.adjusted(CellPadding, CellPadding, -CellPadding, -CellPadding);
            const QByteArray bytes = pictureBytes(row, c.index, inner.size());
            if (!bytes.isEmpty())
                band.items << ReportItem::makePicture(inner, bytes);
            continue;
        }
        band.items << cellItem(rect, texts[i], c.index, row);
    }
    return band;
}

void GridPrinter::printTable(Paginator &paginator)
{
    const QList<Column> columns = tableColumns(paginator.bodyWidth());
    if (m_settings.columnHeaders) {
        BandOutput header;
        const ReportFont bold = boldOf(m_settings.font);
        for (const Column &c : columns)
            header.height = qMax(header.height, PageRenderer::textHeight(bold, m_grid.column(c.index).caption, c.width, true));
        header.height += 2 * CellPadding;
        for (const Column &c : columns) {
            ReportItem item = cellItem(QRectF(c.left, 0, c.width, header.height), m_grid.column(c.index).caption, c.index, -1);
            item.font = bold;
            item.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            item.fill = CaptionFill;
            header.items << item;
        }
        paginator.setPageHeader(header);
    }
    for (int row = 0; row < m_grid.rowCount(); ++row)
        paginator.addBand(tableRow(row, columns));

    if (m_settings.footers && m_grid.footerVisible()) {
        BandOutput footer;
        QStringList texts;
        for (const Column &c : columns) {
            texts << m_grid.footerText(c.index);
            footer.height = qMax(footer.height, PageRenderer::textHeight(m_settings.font, texts.last(), c.width, true));
        }
        footer.height += 2 * CellPadding;
        for (int i = 0; i < columns.size(); ++i) {
            ReportItem item = cellItem(QRectF(columns[i].left, 0, columns[i].width, footer.height), texts[i], columns[i].index, -1);
            item.font = boldOf(m_settings.font);
            item.fill = CaptionFill;
            footer.items << item;
        }
        paginator.addBand(footer);
    }
}

BandOutput GridPrinter::card(int row, double width)
{
    BandOutput band;
    const double lineHeight = PageRenderer::textHeight(m_settings.font, QString(), width, false);
    // the captions' room, widened to their longest word while it stays within half the card
    const double captionWidth =
        m_settings.columnHeaders ? qMin(width / 2, qMax(m_cardCaptionNeed, m_grid.cardCaptionWidth() * MmPerPixel)) : 0;
    const double valueWidth = width - captionWidth;
    double y = 0;
    for (int c : m_grid.visibleColumns()) {
        const GridColumn &column = m_grid.column(c);
        const bool spansRow = column.kind == GridColumnKind::StatusIcons && m_statusText;
        if (column.kind == GridColumnKind::Picture) {
            const double height = qMax(1, column.pictureLines) * (lineHeight + 2 * CellPadding);
            if (captionWidth > 0)
                band.items << ReportItem::makeText(QRectF(0, y, captionWidth, lineHeight + 2 * CellPadding), column.caption,
                                                   boldOf(m_settings.font), Qt::AlignLeft | Qt::AlignVCenter);
            const QRectF inner(captionWidth + CellPadding, y + CellPadding, valueWidth - 2 * CellPadding,
                               height - 2 * CellPadding);
            const QByteArray bytes = pictureBytes(row, c, inner.size());
            if (!bytes.isEmpty())
                band.items << ReportItem::makePicture(inner, bytes);
            y += height;
            continue;
        }
        const QString text = cellText(row, c);
        const double textLeft = spansRow ? 0 : captionWidth;
        const double height = qMax(lineHeight, PageRenderer::textHeight(m_settings.font, text, width - textLeft, true))
            + 2 * CellPadding;
        if (captionWidth > 0 && !spansRow)
            band.items << ReportItem::makeText(QRectF(0, y, captionWidth, height), column.caption, boldOf(m_settings.font),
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
        m_cardCaptionNeed = PageRenderer::widestTextWidth(boldOf(m_settings.font), words);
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
