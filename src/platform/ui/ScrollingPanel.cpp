/*
 * Wraps a widget in a scroll area that reports sizes fit for a column. The size hints are computed
 * from the content plus the scroll bar's width, and an event filter on the content makes the
 * surrounding layout ask for them again.
 */
#include "platform/ui/ScrollingPanel.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace vx {

ScrollingPanel::ScrollingPanel(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(content->objectName() + QStringLiteral("Scroll"));
    setFrameShape(QFrame::NoFrame);
    // No sideways scrolling: the width has to come from the size hints below.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    // the window's background shows through
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
    // the column's width follows its texts (a language switch)
    content->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QSize ScrollingPanel::sizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    // A minimum size set by hand can exceed the hints, so the larger value counts in each
    // direction.
    const QSize wanted = content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize());
    // The bar's width is reserved even while it is hidden, so its appearing takes no room the
    // content needs.
    return QSize(wanted.width() + verticalScrollBar()->sizeHint().width(), wanted.height());
}

QSize ScrollingPanel::minimumSizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::minimumSizeHint();
    // as wide as the column at its narrowest, as low as a few of its lines
    const QSize least = content->minimumSizeHint().expandedTo(content->minimumSize());
    // Six text lines cap the least height, which lets a window become lower than the column.
    return QSize(least.width() + verticalScrollBar()->sizeHint().width(), std::min(least.height(), fontMetrics().height() * 6));
}

bool ScrollingPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The content posts this event when its layout changes; updateGeometry() passes the news on to
    // the layout around the panel.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vx
