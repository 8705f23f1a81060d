#include "platform/ui/InterfaceStyle.h"

#include "platform/ui/SchemeColors.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabWidget>

#include <algorithm>
#include <array>

namespace vx {

namespace {

// Unicode's left-to-right isolate and the end of an isolate.
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kPopDirectionalIsolate(0x2069);

bool rightToLeft(const QStyleOption *option)
{
    return option ? option->direction == Qt::RightToLeft : QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

} // namespace

QString isolatedLeftToRight(const QString &text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return kLeftToRightIsolate + text + kPopDirectionalIsolate;
        case QChar::DirR:
        case QChar::DirAL:
            return text;
        default:
            break;
        }
    }
    return text; // digits and signs only: the bidirectional rules order them well
}

namespace {

// A copy of an option of the kind Option (its most derived kind where the option is one) with one of
// its texts isolated; null when the option is of another kind.
template <typename Option, typename Base>
const QStyleOption *isolatedCopy(const QStyleOption *option, Option &copy, QString Base::*text)
{
    if (const auto *typed = qstyleoption_cast<const Option *>(option))
        copy = *typed;
    else if (const auto *base = qstyleoption_cast<const Base *>(option))
        static_cast<Base &>(copy) = *base;
    else
        return nullptr;
    copy.*text = isolatedLeftToRight(copy.*text);
    return &copy;
}

} // namespace

InterfaceStyle::InterfaceStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

namespace {

// The contrast that makes a box's border stand out from its fill and from what surrounds it.
constexpr double kBorderContrast = 3.0;

// wanted, or the nearest colour towards white or black that stands out from every one of colours.
QColor readableOnAll(const QColor &wanted, const QList<QColor> &colours)
{
    const auto contrastTo = [&](const QColor &c) {
        double least = 21;
        for (const QColor &other : colours)
            least = std::min(least, contrastRatio(c, other));
        return least;
    };
    if (contrastTo(wanted) >= kBorderContrast)
        return wanted;
    // the end the backgrounds are darker than first
    double towardsWhite = 0, towardsBlack = 0;
    for (const QColor &other : colours) {
        towardsWhite += contrastRatio(QColor(Qt::white), other);
        towardsBlack += contrastRatio(QColor(Qt::black), other);
    }
    QColor best = wanted;
    for (const QColor &end : towardsWhite >= towardsBlack ? std::array{QColor(Qt::white), QColor(Qt::black)}
                                                          : std::array{QColor(Qt::black), QColor(Qt::white)})
        for (int step = 1; step <= 20; ++step) {
            const QColor c = blend(wanted, end, step / 20.0);
            if (contrastTo(c) >= kBorderContrast)
                return c;
            if (contrastTo(c) > contrastTo(best))
                best = c;
        }
    return best; // no grey stands out from them all: the one that stands out most
}

// The colour Fusion fills the pane of a tab widget with: the button colour, lightened the more the
// darker it is, a little less saturated, and lightened again.
QColor tabPaneColour(const QPalette &palette)
{
    QColor button = palette.button().color();
    button = button.lighter(100 + std::max(1, (180 - qGray(button.rgb())) / 6));
    button.setHsv(button.hue(), int(button.saturation() * 0.75), button.value());
    return button.lighter(104);
}

// The colours around a check box: the window's, the pane of a tab widget it lies in, the rows of
// the item view it is drawn in.
QList<QColor> surroundings(const QStyleOption *option, const QWidget *widget)
{
    const QPalette &palette = option->palette;
    QList<QColor> out{palette.window().color()};
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(w))
            out << palette.base().color() << palette.alternateBase().color();
        if (const auto *tabs = qobject_cast<const QTabWidget *>(w); tabs && !tabs->documentMode()) {
            out << tabPaneColour(palette);
            break;
        }
        if (w->isWindow())
            break;
    }
    return out;
}

} // namespace

void InterfaceStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Fusion draws the border in the window colour darkened a little, which on a dark scheme's fill
    // and panels is all but the fill or the panel itself; the border is drawn again, over the same
    // line, as far from the fill and from what surrounds the box (the window or panel it sits on) as
    // it needs to be seen. (An item view's check is drawn as a check box.)
    if (element != PE_IndicatorCheckBox || !painter || !qstyleoption_cast<const QStyleOptionButton *>(option))
        return;
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
        return; // the focus colour marks it
    const QColor fill = option->palette.base().color();
    const QColor fusionBorder = option->palette.window().color().darker(140).lighter(110);
    QList<QColor> backgrounds = surroundings(option, widget);
    backgrounds.prepend(fill);
    const QColor border = readableOnAll(fusionBorder, backgrounds);
    if (border == fusionBorder)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(0.5, 0.5);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(border));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void InterfaceStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (rightToLeft(option)) {
        QStyleOptionViewItem item;
        QStyleOptionHeaderV2 header;
        QStyleOptionComboBox combo;
        const QStyleOption *isolated = nullptr;
        QStyleOptionMenuItem menuItem;
        if (element == CE_ItemViewItem) {
            isolated = isolatedCopy(option, item, &QStyleOptionViewItem::text);
            // a Latin text too long for its cell keeps its start and ends in an ellipsis: elided as
            // it reads, not as the cell runs
            const auto *given = qstyleoption_cast<const QStyleOptionViewItem *>(option);
            if (isolated && given && item.text != given->text && given->textElideMode != Qt::ElideNone
                && !(given->features & QStyleOptionViewItem::WrapText) && !given->text.contains(QLatin1Char('\n'))) {
                const int margin = pixelMetric(PM_FocusFrameHMargin, given, widget) + 1;
                const int room = subElementRect(SE_ItemViewItemText, given, widget).width() - 2 * margin;
                const QFontMetrics metrics(given->font);
                if (metrics.horizontalAdvance(given->text) > room) {
                    item.text = isolatedLeftToRight(metrics.elidedText(given->text, Qt::ElideRight, room));
                    item.textElideMode = Qt::ElideNone;
                }
            }
        } else if (element == CE_MenuItem) {
            // a menu's entry (the lists of combo boxes are drawn as menus): its text before the
            // shortcut after a tab
            if (const auto *given = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                menuItem = *given;
                const qsizetype tab = menuItem.text.indexOf(QLatin1Char('\t'));
                menuItem.text = isolatedLeftToRight(menuItem.text.left(tab < 0 ? menuItem.text.size() : tab))
                                + (tab < 0 ? QString() : menuItem.text.mid(tab));
                isolated = &menuItem;
            }
        } else if (element == CE_HeaderLabel)
            isolated = isolatedCopy(option, header, &QStyleOptionHeader::text);
        else if (element == CE_ComboBoxLabel) {
            isolated = isolatedCopy(option, combo, &QStyleOptionComboBox::currentText);
            // a Latin name too long for the box keeps its start and ends in an ellipsis, as in the
            // box's list, instead of losing its start at the left edge
            const auto *given = qstyleoption_cast<const QStyleOptionComboBox *>(option);
            if (isolated && given && !given->editable && combo.currentText != given->currentText) {
                const int room = subControlRect(CC_ComboBox, &combo, SC_ComboBoxEditField, widget).width() - 2;
                if (option->fontMetrics.horizontalAdvance(given->currentText) > room)
                    combo.currentText = isolatedLeftToRight(option->fontMetrics.elidedText(given->currentText, Qt::ElideRight, room));
            }
        }
        if (isolated) {
            QProxyStyle::drawControl(element, isolated, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

namespace {

constexpr char kOwnDirection[] = "_vx_textDirection"; // the editor's direction is the style's choice

// The direction of a line editor's text: left to right for a Latin text in a right-to-left
// window, the window's otherwise.
void followTextDirection(QLineEdit *edit)
{
    const QWidget *parent = edit->parentWidget();
    const bool rightToLeftWindow = (parent ? parent->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    const QString text = edit->text();
    const bool latin = isolatedLeftToRight(text) != text;
    if (rightToLeftWindow && latin) {
        if (edit->layoutDirection() != Qt::LeftToRight) {
            edit->setProperty(kOwnDirection, true);
            edit->setLayoutDirection(Qt::LeftToRight);
        }
    } else if (edit->property(kOwnDirection).toBool()) {
        edit->setProperty(kOwnDirection, false);
        edit->unsetLayoutDirection();
    }
}

// Follows a change of the window's direction (an inherited direction arrives as this event).
class TextDirectionFollower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::ParentChange)
            followTextDirection(static_cast<QLineEdit *>(watched));
        return false;
    }
};

} // namespace

void InterfaceStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    auto *edit = qobject_cast<QLineEdit *>(widget);
    // only plain editors: those of the program's own kinds lay out their buttons by their direction
    if (!edit || edit->metaObject() != &QLineEdit::staticMetaObject || edit->property(kOwnDirection).isValid()
        || edit->testAttribute(Qt::WA_SetLayoutDirection))
        return;
    edit->setProperty(kOwnDirection, false);
    edit->installEventFilter(new TextDirectionFollower(edit));
    connect(edit, &QLineEdit::textChanged, edit, [edit] { followTextDirection(edit); });
    followTextDirection(edit);
}

void InterfaceStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal, bool enabled,
                                  const QString &text, QPalette::ColorRole textRole) const
{
    const bool rtl = painter ? painter->layoutDirection() == Qt::RightToLeft
                             : QGuiApplication::layoutDirection() == Qt::RightToLeft;
    QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, rtl ? isolatedLeftToRight(text) : text, textRole);
}

} // namespace vx
