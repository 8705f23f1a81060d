#include "statistics/StatisticsChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHorizontalBarSeries>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QScopeGuard>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSignalBlocker>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Above this many slices on one page their names no longer fit in the pie's legend: the pie leaves
// them out (the table lists them all). Bars, columns and the line always write names, every second
// (third, ...) one where they are too close.
constexpr int kMostLabels = 60;

// The step between the marks of a count axis reaching top: a whole number of 1, 2 or 5 times a
// power of ten, giving at most five steps (counts have no fractions to mark).
double wholeStep(double top)
{
    for (double power = 1;; power *= 10)
        for (double factor : {1.0, 2.0, 5.0})
            if (top <= 5 * factor * power)
                return factor * power;
}

QColor sliceColor(int index)
{
    return QColor::fromHsv((index * 37) % 360, 160, 220);
}

// A pie of more slices than can be told apart, drawn directly: the chart component makes
// several graphics items a slice, which takes seconds for thousands of them.
class PlainPie : public QWidget {
public:
    explicit PlainPie(QWidget *parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
    void setValues(QList<double> values)
    {
        m_values = std::move(values);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        double total = 0;
        for (double v : m_values)
            total += v;
        if (total <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const int side = qMax(10, qMin(width(), height()) - 40);
        const QRect circle((width() - side) / 2, (height() - side) / 2, side, side);
        // a sixteenth of a degree is the painter's unit; slices start at twelve o'clock, clockwise
        double start = 90 * 16;
        for (int i = 0; i < m_values.size(); ++i) {
            const double span = -m_values[i] / total * 360 * 16;
            painter.setBrush(sliceColor(i));
            painter.drawPie(circle, qRound(start), qMin(-1, qRound(span)));
            start += span;
        }
    }

private:
    QList<double> m_values;
};

} // namespace

StatisticsChart::StatisticsChart(QWidget *parent) : QWidget(parent)
{
    m_chart = new QChart;
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_margins = m_chart->margins();
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_plainPie = new PlainPie(this);
    m_plainPie->setObjectName(QStringLiteral("plainPie"));
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_view);
    m_pages->addWidget(m_plainPie);
    m_vertical = new QScrollBar(Qt::Vertical, this);
    m_vertical->setObjectName(QStringLiteral("sbCategoriesVertical"));
    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    m_horizontal->setObjectName(QStringLiteral("sbCategoriesHorizontal"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pages, 0, 0);
    layout->addWidget(m_vertical, 0, 1);
    layout->addWidget(m_horizontal, 1, 0);
    for (QScrollBar *bar : {m_vertical, m_horizontal})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_building)
                rebuild();
        });
    updateScrollBars();
}

StatisticsChart::~StatisticsChart() = default;

void StatisticsChart::setRows(const QList<StatisticsRow> &rows)
{
    m_rows = rows;
    sortRows();
    m_building = true;
    m_vertical->setValue(0);
    m_horizontal->setValue(0);
    m_building = false;
    updateScrollBars();
    rebuild();
}

void StatisticsChart::clear()
{
    setRows({});
}

void StatisticsChart::sortRows()
{
    if (m_byCount)
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const StatisticsRow &a, const StatisticsRow &b) {
            if (a.count != b.count)
                return a.count > b.count;
            return QString::localeAwareCompare(a.name, b.name) > 0;
        });
    else
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const StatisticsRow &a, const StatisticsRow &b) {
            return QString::localeAwareCompare(a.name, b.name) > 0;
        });
}

void StatisticsChart::setOrderByCount(bool byCount)
{
    if (m_byCount == byCount)
        return;
    m_byCount = byCount;
    sortRows();
    rebuild();
}

void StatisticsChart::setCategoriesPerPage(int count)
{
    m_perPage = qMax(0, count);
    updateScrollBars();
    rebuild();
}

int StatisticsChart::pageCount() const
{
    if (m_rows.isEmpty())
        return 0;
    if (m_perPage <= 0)
        return 1;
    return int((m_rows.size() + m_perPage - 1) / m_perPage);
}

void StatisticsChart::setDiagram(Diagram diagram)
{
    if (m_diagram == diagram)
        return;
    // the page in view stays in view on the other scroll bar
    const int first = firstCategory();
    m_diagram = diagram;
    updateScrollBars();
    m_building = true;
    activeScrollBar()->setValue(first);
    m_building = false;
    rebuild();
}

void StatisticsChart::setSeriesName(const QString &name)
{
    if (m_seriesName == name)
        return;
    m_seriesName = name;
    rebuild();
}

QScrollBar *StatisticsChart::activeScrollBar() const
{
    return m_diagram == Bar ? m_vertical : m_horizontal;
}

int StatisticsChart::firstCategory() const
{
    return activeScrollBar()->value();
}

void StatisticsChart::scrollBy(int categories)
{
    QScrollBar *bar = activeScrollBar();
    bar->setValue(bar->value() + categories);
}

void StatisticsChart::updateScrollBars()
{
    const int count = int(m_rows.size());
    const int page = m_perPage <= 0 ? count : m_perPage;
    const int last = qMax(0, count - page);
    m_building = true;
    for (QScrollBar *bar : {m_vertical, m_horizontal}) {
        bar->setRange(0, last);
        bar->setPageStep(qMax(1, page));
        bar->setSingleStep(1);
    }
    m_building = false;
    m_vertical->setVisible(m_diagram == Bar && last > 0);
    m_horizontal->setVisible(m_diagram != Bar && last > 0);
}

QStringList StatisticsChart::shownCategories() const
{
    QStringList names;
    const int first = firstCategory();
    const int count = int(m_rows.size());
    const int end = m_perPage <= 0 ? count : qMin(count, first + m_perPage);
    for (int i = m_perPage <= 0 ? 0 : first; i < end; ++i)
        names << m_rows.at(i).name;
    return names;
}

void StatisticsChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

void StatisticsChart::rebuild()
{
    qDeleteAll(m_labels);
    m_labels.clear();
    m_labelNames.clear();
    m_series = nullptr;
    m_chart->setMargins(m_margins);
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    const int first = m_perPage <= 0 ? 0 : firstCategory();
    const int count = int(m_rows.size());
    const int end = m_perPage <= 0 ? count : qMin(count, first + m_perPage);
    if (first >= end) {
        m_chart->legend()->hide();
        return;
    }
    const bool legend = end - first <= kMostLabels;

    m_pages->setCurrentWidget(m_view);
    if (m_diagram == Pie && !legend) {
        QList<double> values;
        values.reserve(end - first);
        for (int i = first; i < end; ++i)
            values << double(m_rows.at(i).count);
        static_cast<PlainPie *>(m_plainPie)->setValues(values);
        m_chart->legend()->hide();
        m_pages->setCurrentWidget(m_plainPie);
        return;
    }
    if (m_diagram == Pie) {
        auto *series = new QPieSeries;
        series->setName(m_seriesName);
        // the slices in one go: one by one, every slice lays out all those before it again
        QList<QPieSlice *> slices;
        slices.reserve(end - first);
        for (int i = first; i < end; ++i) {
            auto *slice = new QPieSlice(m_rows.at(i).name, double(m_rows.at(i).count));
            // hues far apart, as in the plain pie: neighbours and their legend entries are told apart
            slice->setColor(sliceColor(i - first));
            slice->setBorderColor(Qt::white);
            slices << slice;
        }
        series->append(slices);
        m_chart->addSeries(series);
        QLegend *slicesLegend = m_chart->legend();
        slicesLegend->setVisible(legend);
        slicesLegend->setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
        slicesLegend->setBackgroundVisible(false);
        slicesLegend->setShowToolTips(true);
        return;
    }

    // Bars run from the bottom up: they take the page last first, so that the page reads from the
    // top like the list and the scroll bar's top is its start. Columns and the line run from the left,
    // or from the right in a right-to-left (Arabic) window: an axis of names cannot be reversed, so
    // its names are put in the other order.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    QList<int> order;
    order.reserve(end - first);
    for (int i = first; i < end; ++i)
        order << i;
    if (m_diagram == Bar || mirrored)
        std::reverse(order.begin(), order.end());
    QStringList categories;
    categories.reserve(end - first);
    qint64 highest = 0;
    for (int i : order) {
        categories << m_rows.at(i).name;
        highest = qMax(highest, m_rows.at(i).count);
    }
    auto *categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    categoryAxis->setLabelsVisible(false);
    categoryAxis->setGridLineVisible(false);
    auto *valueAxis = new QValueAxis;
    valueAxis->setLabelFormat(QStringLiteral("%.0f"));
    const double step = wholeStep(double(qMax<qint64>(1, highest)));
    valueAxis->setRange(0, std::ceil(double(qMax<qint64>(1, highest)) / step) * step);
    valueAxis->setTickType(QValueAxis::TicksDynamic);
    valueAxis->setTickAnchor(0);
    valueAxis->setTickInterval(step);
    m_chart->legend()->hide();

    QAbstractSeries *series = nullptr;
    if (m_diagram == Line) {
        auto *line = new QLineSeries;
        QList<QPointF> points;
        points.reserve(end - first);
        for (int i : order)
            points << QPointF(points.size(), double(m_rows.at(i).count));
        line->replace(points);
        QPen pen = line->pen();
        pen.setWidth(3);
        line->setPen(pen);
        series = line;
    } else {
        auto *set = new QBarSet(m_seriesName);
        QList<qreal> values;
        values.reserve(end - first);
        for (int i : order)
            values << double(m_rows.at(i).count);
        set->append(values);
        QAbstractBarSeries *bars = m_diagram == Bar ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                                    : static_cast<QAbstractBarSeries *>(new QBarSeries);
        bars->append(set);
        series = bars;
    }
    series->setName(m_seriesName);
    m_chart->addSeries(series);
    const bool across = m_diagram == Bar;
    // from right to left (Arabic) the diagram is mirrored: bars grow leftwards from an axis of names
    // on the right, columns and the line start on the right with the values' axis there
    const Qt::Alignment start = mirrored ? Qt::AlignRight : Qt::AlignLeft;
    if (across)
        valueAxis->setReverse(mirrored);
    m_chart->addAxis(categoryAxis, across ? start : Qt::AlignBottom);
    m_chart->addAxis(valueAxis, across ? Qt::AlignBottom : start);
    series->attachAxis(categoryAxis);
    series->attachAxis(valueAxis);
    m_series = series;
    m_labelNames = categories;
    m_labelFont = categoryAxis->labelsFont();
    m_labelBrush = categoryAxis->labelsBrush();
    // the text items are made as names are written: with thousands of categories on a page only a
    // few hundred of them are
    m_labels = QList<QGraphicsSimpleTextItem *>(categories.size(), nullptr);
    placeLabels();
}

// Each name stands at its bar, column or point. Names down the side of the bars, and names below the
// columns that are wider than a column, are cut to a third of the chart with an ellipsis; such names
// below the columns are turned to read upwards. Where a column or bar is narrower than one line of
// text, only every second (third, ...) name is written, so that no two names ever overlap.
void StatisticsChart::placeLabels()
{
    const int n = int(m_labels.size());
    if (n == 0 || !m_series || m_placing)
        return;
    m_placing = true;
    const auto placed = qScopeGuard([this] { m_placing = false; });
    const QFontMetricsF metrics(m_labelFont);
    const qreal line = metrics.height();
    constexpr qreal gap = 4;
    const bool across = m_diagram == Bar; // the names down the side
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    qreal widest = 0;
    for (const QString &name : std::as_const(m_labelNames))
        widest = qMax(widest, metrics.horizontalAdvance(name));

    QRectF plot;
    bool turned = false;
    qreal extent = 0;
    qreal slot = 0;
    int every = 1;
    // the room the names take outside the plot area changes the plot area: a second pass places them
    for (int pass = 0; pass < 2; ++pass) {
        plot = m_chart->plotArea();
        if (plot.isEmpty())
            return;
        slot = (across ? plot.height() : plot.width()) / n;
        turned = !across && widest + gap > slot;
        extent = across ? qMin(widest, m_chart->size().width() / 3)
                        : turned ? qMin(widest, m_chart->size().height() / 3) : line;
        every = across || turned ? qMax(1, int(std::ceil((line + 1) / slot))) : 1;
        QMargins wanted = m_margins;
        const int room = int(std::ceil(extent + gap));
        if (!across)
            wanted.setBottom(wanted.bottom() + room);
        else if (mirrored)
            wanted.setRight(wanted.right() + room);
        else
            wanted.setLeft(wanted.left() + room);
        if (m_chart->margins() == wanted)
            break;
        m_chart->setMargins(wanted);
        if (QGraphicsLayout *layout = m_chart->layout())
            layout->activate();
    }

    // names read across below the columns have the width of a column (which is wider than any of
    // them); the others have the room set aside beside or below the diagram
    const qreal length = across || turned ? extent : slot - gap;
    for (int i = 0; i < n; ++i) {
        QGraphicsSimpleTextItem *label = m_labels.at(i);
        // the last name is always written; the ones skipped are counted from it backwards
        if ((n - 1 - i) % every != 0) {
            if (label)
                label->hide();
            continue;
        }
        if (!label) {
            label = new QGraphicsSimpleTextItem(m_chart);
            label->setFont(m_labelFont);
            label->setBrush(m_labelBrush);
            m_labels[i] = label;
        }
        const QString text = metrics.elidedText(m_labelNames.at(i), Qt::ElideRight, length + 0.5);
        const qreal width = metrics.horizontalAdvance(text);
        const QPointF at = m_chart->mapToPosition(across ? QPointF(0, i) : QPointF(i, 0), m_series);
        label->setText(text);
        if (across) {
            label->setRotation(0);
            label->setPos(mirrored ? plot.right() + gap : plot.left() - gap - width, at.y() - line / 2);
        } else if (!turned) {
            label->setRotation(0);
            label->setPos(qBound(0.0, at.x() - width / 2, m_chart->size().width() - width), plot.bottom() + gap);
        } else {
            // turned a quarter to the left: the text reads upwards and ends just below the plot
            label->setRotation(-90);
            label->setPos(at.x() - line / 2, plot.bottom() + gap + width);
        }
        label->show();
    }
}

QList<StatisticsChart::CategoryLabel> StatisticsChart::categoryLabels() const
{
    QList<CategoryLabel> out;
    for (const QGraphicsSimpleTextItem *label : m_labels) {
        if (label && label->isVisible())
            out << CategoryLabel{label->text(), label->mapRectToParent(label->boundingRect())};
        else
            out << CategoryLabel{};
    }
    return out;
}
