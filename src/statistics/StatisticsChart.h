#pragma once
// The diagram page of the statistics form: the counts of the groups as horizontal bars, columns, a
// line or a pie, one page of categories at a time.
//
// The chart holds every row of the last load but hands the chart component only the categories of
// the page in view, so a load with thousands of groups draws as fast as one with a few. A scroll
// bar beside the diagram (below it for columns, line and pie) moves the page one category at a
// time; "all" (0 categories per page) puts every category on one page.
#include "statistics/StatisticsQuery.h"

#include <QBrush>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class QAbstractSeries;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QScrollBar;
class QStackedWidget;

class StatisticsChart : public QWidget {
    Q_OBJECT
public:
    enum Diagram { Bar = 0, Column = 1, Line = 2, Pie = 3 };

    explicit StatisticsChart(QWidget *parent = nullptr);
    ~StatisticsChart() override;

    // The rows of a load; the page goes back to the first.
    void setRows(const QList<StatisticsRow> &rows);
    void clear();
    int categoryCount() const { return int(m_rows.size()); }

    // Categories by name, descending; by count, the largest first.
    void setOrderByCount(bool byCount);
    bool orderByCount() const { return m_byCount; }

    // Categories on one page; 0 puts them all on one.
    void setCategoriesPerPage(int count);
    int categoriesPerPage() const { return m_perPage; }
    int pageCount() const;

    void setDiagram(Diagram diagram);
    Diagram diagram() const { return m_diagram; }

    // The text of the one series.
    void setSeriesName(const QString &name);

    // The first category in view (in the order of the categories) and moving it by whole
    // categories; the move stops at either end.
    int firstCategory() const;
    void scrollBy(int categories);
    // The categories handed to the chart component now, in the order of the categories.
    QStringList shownCategories() const;

    // The names written beside the bars or below the columns and the line, in the order of the axis,
    // with where they stand in the chart (empty for a name left out for want of room).
    struct CategoryLabel {
        QString text;
        QRectF rect;
    };
    QList<CategoryLabel> categoryLabels() const;

    // The scroll bar in use: vertical for bars, horizontal otherwise.
    QScrollBar *activeScrollBar() const;
    QChartView *chartView() const { return m_view; }

protected:
    // a change of the layout direction (the language) mirrors the diagram
    void changeEvent(QEvent *event) override;

private:
    void sortRows();
    void updateScrollBars();
    void rebuild();
    void placeLabels();

    QList<StatisticsRow> m_rows;
    bool m_byCount = false;
    int m_perPage = 20;
    Diagram m_diagram = Bar;
    QString m_seriesName;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QWidget *m_plainPie = nullptr; // a pie of many slices
    QStackedWidget *m_pages = nullptr;
    QScrollBar *m_vertical = nullptr;
    QScrollBar *m_horizontal = nullptr;
    bool m_building = false;
    // the names of the categories, drawn by the chart itself and not by its axis, which would
    // write them over each other or drop the last one
    QStringList m_labelNames;
    QList<QGraphicsSimpleTextItem *> m_labels; // one a name, null until it is first written
    QFont m_labelFont;
    QBrush m_labelBrush;
    QAbstractSeries *m_series = nullptr;
    QMargins m_margins;
    bool m_placing = false;
};
