/*
 * Turns the placed texts of report pages into a grid of columns and rows. build() derives the
 * columns from the left edges summarised for the chosen pages, with a width, the largest character
 * and byte counts and a prevailing field for each. rows() then sorts one page's text items into
 * cells, using columnOf() to find the column of an item's left edge. The column lists are filled
 * in step, so one index serves them all, and rows() only reads them.
 */
#include "platform/report/LayoutGrid.h"

#include "platform/report/PreparedDocument.h"
#include "platform/ui/GridFormat.h"

#include <QDate>
#include <QHash>
#include <QMap>

#include <algorithm>

namespace vx {

namespace {

// Left edges closer than this make one column.
constexpr double SnapMm = 1.5;
// Lines of one band closer than this in height make one row.
constexpr double RowMm = 1.5;

struct EdgeStats
{
    double right = 0;
    int chars = 0;
    int bytes = 0;
    QHash<QString, int> fields;
};

} // namespace

// Replaces "\r\n" first, so that a Windows line break gives one space and not two: "a\r\nb"
// becomes "a b". Runs of breaks or tabs are not collapsed.
QString singleLine(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : out)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return out;
}

LayoutGrid LayoutGrid::build(const PreparedDocument &document, const QList<int> &pages)
{
    // From the pages' summaries, which the document made when it stored them.
    QMap<int, EdgeStats> edges; // by left edge in tenths of a millimetre
    for (int index : pages) {
        for (const PreparedDocument::TextEdge &edge : document.textEdges(index)) {
            EdgeStats &s = edges[edge.left];
            s.right = qMax(s.right, edge.right);
            s.chars = qMax(s.chars, edge.characters);
            s.bytes = qMax(s.bytes, edge.bytes);
            for (const auto &field : edge.fields)
                s.fields[document.summaryName(field.first)] += field.second;
        }
    }
    LayoutGrid grid;
    QList<QHash<QString, int>> fields;
    double clusterStart = -1e9;
    for (auto it = edges.cbegin(); it != edges.cend(); ++it) {
        const double left = it.key() / 10.0;
        const EdgeStats &s = it.value();
        // The map yields edges from left to right, and each is compared with the column's first
        // edge, not the previous one, so a column cannot creep across the page. Edges at 10.0,
        // 11.4 and 11.6 give columns at 10.0 and 11.6.
        if (left - clusterStart > SnapMm) {
            clusterStart = left;
            grid.m_lefts << left;
            grid.m_widths << 0;
            grid.m_maxChars << 0;
            grid.m_maxBytes << 0;
            fields << QHash<QString, int>();
        }
        const int c = int(grid.m_lefts.size()) - 1;
        grid.m_widths[c] = qMax(grid.m_widths[c], s.right - grid.m_lefts[c]);
        grid.m_maxChars[c] = qMax(grid.m_maxChars[c], s.chars);
        grid.m_maxBytes[c] = qMax(grid.m_maxBytes[c], s.bytes);
        for (auto f = s.fields.cbegin(); f != s.fields.cend(); ++f)
            fields[c][f.key()] += f.value();
    }
    for (int c = 0; c < grid.m_lefts.size(); ++c) {
        // A column reaches to the start of the next; only the last keeps the width measured from
        // its texts.
        if (c + 1 < grid.m_lefts.size())
            grid.m_widths[c] = grid.m_lefts[c + 1] - grid.m_lefts[c];
        QString best;
        int count = 0;
        // On equal counts the smaller name wins, because the hash's iteration order is not fixed
        // and the result must not depend on it.
        for (auto f = fields[c].cbegin(); f != fields[c].cend(); ++f)
            if (f.value() > count || (f.value() == count && f.key() < best)) {
                best = f.key();
                count = f.value();
            }
        grid.m_fields << best;
    }
    return grid;
}

int LayoutGrid::columnOf(double left) const
{
    // Half the snap distance is allowed to the left of a column: with columns at 10 and 40, an
    // item at 39.5 belongs to the second. Anything further left than the first column falls into
    // column 0, which is also the result when there are no columns.
    const auto it = std::upper_bound(m_lefts.cbegin(), m_lefts.cend(), left + SnapMm / 2);
    return qMax(0, int(it - m_lefts.cbegin()) - 1);
}

QList<LayoutRow> LayoutGrid::rows(const ReportPage &page, QList<double> *tops) const
{
    QList<const ReportItem *> items;
    for (const ReportItem &item : page.items())
        if (item.kind == ReportItem::Kind::Text && !item.text.isEmpty())
            items << &item;
    std::stable_sort(items.begin(), items.end(), [](const ReportItem *a, const ReportItem *b) {
        if (qAbs(a->rect.top() - b->rect.top()) > 1e-6)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QList<LayoutRow> rows;
    int rowBand = -2;
    double rowTop = -1e9;
    for (const ReportItem *item : std::as_const(items)) {
        // The height is measured from the row's first item, so small offsets do not add up. A
        // change of bandRow starts a row even at the same height.
        if (rows.isEmpty() || item->bandRow != rowBand || item->rect.top() - rowTop > RowMm) {
            rows.append(LayoutRow(columnCount()));
            rowBand = item->bandRow;
            rowTop = item->rect.top();
            if (tops)
                tops->append(rowTop);
        }
        // Without columns the rows and their tops are still recorded, but there is no cell to
        // fill.
        if (columnCount() == 0)
            continue;
        LayoutCell &cell = rows.last()[columnOf(item->rect.left())];
        if (!cell.isEmpty()) {
            // Two items in one cell: their texts side by side.
            cell.text += QLatin1Char(' ') + item->text;
            // Joined texts are no longer one number or date; bold and alignment stay those of the
            // first item.
            cell.type = LayoutCell::Type::Text;
            cell.value = cell.text;
            continue;
        }
        cell.text = item->text;
        cell.bold = item->font.bold;
        cell.alignment = item->alignment & Qt::AlignHorizontal_Mask;
        const QVariant &v = item->value;
        // A string value stays text even if it reads as a number.
        if (v.isValid() && !v.isNull() && isNumericValue(v) && v.typeId() != QMetaType::QString) {
            cell.type = LayoutCell::Type::Number;
            cell.value = v.toDouble();
        } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
            cell.type = LayoutCell::Type::Date;
            // The time of day is dropped from the value; cell.text keeps the item's wording.
            cell.value = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        } else {
            cell.type = LayoutCell::Type::Text;
            cell.value = item->text;
        }
    }
    return rows;
}

} // namespace vx
