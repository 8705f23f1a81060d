#pragma once
#include <QProxyStyle>

namespace vx {

// In a window laid out from right to left, a text that begins with Latin letters (names, catalogue
// numbers, paths, English words that have no translation) is drawn as a unit from left to right, so
// that its trailing punctuation stays at its end; other texts are drawn as they are.
QString isolatedLeftToRight(const QString &text);

// The program's style: Fusion, drawing the texts of item views, headers, combo boxes, menus (a combo
// box's list among them) and labels with isolatedLeftToRight() while the layout runs from right to
// left (a Latin text too long for its place keeps its start and ends in an ellipsis), and the border
// of a check box (in a window, on a tab page or in an item view) at a contrast of at least 3:1 to the
// box's fill and to what surrounds it, so that an unticked box shows on every colour scheme.
class InterfaceStyle : public QProxyStyle
{
    Q_OBJECT
public:
    InterfaceStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    // A plain line editor (an editable list's line among them) in a window laid out from right to
    // left runs a text that begins with Latin letters from left to right, as the other texts are
    // drawn ("VF+" stays "VF+"); an editor whose direction code has set keeps it.
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};

} // namespace vx
