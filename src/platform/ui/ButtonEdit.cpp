/*
 * Puts clickable icons at the right edge of a line edit as trailing actions and reports presses by
 * index. addButton gives each action its position in m_buttons, and buttonClicked,
 * setButtonVisible and clickButton all use that number. Typed text and placeholder have separate
 * palette roles, so recolouring one leaves the other alone.
 */
#include "platform/ui/ButtonEdit.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

namespace vx {

namespace {

// A sheet of a calendar: a bar on top and a grid of days, in the text colour.
QIcon calendarIcon(const QWidget *widget)
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("view-calendar"));
    if (!themed.isNull())
        return themed;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor ink = widget->palette().color(QPalette::WindowText);
    p.setPen(ink);
    p.drawRect(1, 2, 13, 12);
    // The one-pixel pen makes the outline reach x 14, one more than the width of 13 suggests, so
    // the bar is 14 wide to meet it.
    p.fillRect(1, 2, 14, 3, ink);
    // Two rows (y 7 and 10) of four days (x 3, 6, 9 and 12), all inside the outline.
    for (int y = 7; y <= 12; y += 3)
        for (int x = 3; x <= 12; x += 3)
            p.fillRect(x, y, 2, 2, ink);
    return QIcon(pm);
}

QIcon buttonIcon(ButtonEdit::ButtonKind kind, const QWidget *widget)
{
    QStyle *style = widget->style();
    switch (kind) {
    case ButtonEdit::ButtonKind::Search:
        return style->standardIcon(QStyle::SP_FileDialogContentsView, nullptr, widget);
    case ButtonEdit::ButtonKind::Clear:
        return style->standardIcon(QStyle::SP_LineEditClearButton, nullptr, widget);
    case ButtonEdit::ButtonKind::Glyph:
        return style->standardIcon(QStyle::SP_ArrowRight, nullptr, widget);
    case ButtonEdit::ButtonKind::Calendar:
        return calendarIcon(widget);
    case ButtonEdit::ButtonKind::Ellipsis:
        break;
    }
    // three dots
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(widget->palette().color(QPalette::WindowText));
    // The centres fall at x 3.5, 8 and 12.5, so the dots are centred in the 16 pixels.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(3.5 + i * 4.5, 11.5), 1.3, 1.3);
    return QIcon(pm);
}

} // namespace

ButtonEdit::ButtonEdit(QWidget *parent) : QLineEdit(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, placeholderColor());
    setPalette(pal);
}

int ButtonEdit::addButton(ButtonKind kind, const QString &toolTip)
{
    QAction *action = addAction(buttonIcon(kind, this), QLineEdit::TrailingPosition);
    action->setToolTip(toolTip);
    const int index = int(m_buttons.size());
    action->setObjectName(QStringLiteral("button%1").arg(index));
    m_buttons.append(action);
    // The index is captured by value, so it holds as long as buttons are only appended to
    // m_buttons.
    connect(action, &QAction::triggered, this, [this, index] { emit buttonClicked(index); });
    return index;
}

void ButtonEdit::setButtonVisible(int index, bool visible)
{
    // value() gives null for an index out of range, so such a call does nothing.
    if (QAction *a = m_buttons.value(index))
        a->setVisible(visible);
}

void ButtonEdit::clickButton(int index)
{
    // The action does not know whether the editor is enabled, so that is tested here too.
    if (QAction *a = m_buttons.value(index); a && a->isVisible() && a->isEnabled() && isEnabled())
        a->trigger();
}

void ButtonEdit::setPlaceholder(const QString &text)
{
    setPlaceholderText(text);
}

void ButtonEdit::setTextColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

QColor ButtonEdit::textColor() const
{
    return palette().color(QPalette::Text);
}

void ButtonEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit entered();
}

void ButtonEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class may emit editingFinished here, so its handlers run before those of exited().
    QLineEdit::focusOutEvent(event);
    emit exited();
}

} // namespace vx
