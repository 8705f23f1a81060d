/*
 * Builds a navigation pane: a header with a collapse button, a stack showing the active group's
 * control, a list of clickable items and a column of group buttons. addGroup() creates a page, a
 * button and a group at the same position; clicks on a group button and calls from code both go
 * through setActiveGroupIndex(), which switches the page and reports the change. Collapsing swaps
 * the stack for a filler and trades width with a splitter neighbour. The update functions
 * recompute texts from m_active, m_collapsed and the groups, so they have to run after that state
 * has changed.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/RibbonScheme.h"
#include "platform/i18n/Translator.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vx {

// --------------------------------------------------------------------------------------- group

NavigationGroup::NavigationGroup(NavigationBar *bar, const QString &name, const QString &caption, QWidget *control,
                                 QToolButton *button)
    : QObject(bar)
    , m_bar(bar)
    , m_caption(caption)
    , m_control(control)
    , m_button(button)
{
    setObjectName(name);
}

// The caption shows on the group's button and, while the group is active, in the bar's header, so
// both are refreshed.
void NavigationGroup::setCaption(const QString &caption)
{
    m_caption = caption;
    m_bar->updateButtonTexts();
    m_bar->updateHeader();
}

void NavigationGroup::setIcon(const QIcon &icon)
{
    m_icon = icon;
    m_button->setIcon(icon);
    // While the bar is collapsed, the button's text depends on whether there is an icon, so a new
    // icon has to replace the single letter shown until then.
    m_bar->updateButtonTexts();
}

int NavigationGroup::index() const
{
    // The list holds non-const pointers, hence the cast; the group is not changed. A group that is
    // not in the list gives -1.
    return int(m_bar->groups().indexOf(const_cast<NavigationGroup *>(this)));
}

// ---------------------------------------------------------------------------------------- item

NavigationItem::NavigationItem(const QString &caption, const QString &hint, const QIcon &icon, QWidget *parent)
    : QToolButton(parent)
{
    setText(caption);
    setToolTip(hint);
    setIcon(icon);
    setAutoRaise(true);
    // A click leaves the keyboard focus in the panel where the user was working.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// ----------------------------------------------------------------------------------------- bar

NavigationBar::NavigationBar(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_collapseButton(new QToolButton(this))
    , m_header(new QWidget(this))
    , m_headerCaption(new QLabel(m_header))
    , m_fill(new QWidget(this))
    , m_stack(new QStackedWidget(this))
    , m_itemArea(new QWidget(this))
    , m_itemLayout(new QVBoxLayout(m_itemArea))
    , m_buttonArea(new QWidget(this))
    , m_buttonLayout(new QVBoxLayout(m_buttonArea))
    , m_buttons(new QButtonGroup(this))
{
    setObjectName(name);
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The minimum is the collapsed width in both states; setCollapsed(true) lowers the maximum to
    // the same value, which fixes the width.
    setMinimumWidth(collapsedWidth());

    m_header->setObjectName(QStringLiteral("navigationHeader"));
    m_headerCaption->setObjectName(QStringLiteral("navigationCaption"));
    m_headerCaption->setProperty(kNoTranslateProperty, true); // shows the active group's caption
    m_collapseButton->setObjectName(QStringLiteral("collapseButton"));
    m_collapseButton->setAutoRaise(true);
    m_collapseButton->setFocusPolicy(Qt::NoFocus);
    connect(m_collapseButton, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(6, 2, 2, 2);
    headerLayout->addWidget(m_headerCaption, 1);
    headerLayout->addWidget(m_collapseButton);

    m_stack->setObjectName(QStringLiteral("navigationGroups"));
    m_fill->setObjectName(QStringLiteral("navigationFill"));
    m_fill->setAttribute(Qt::WA_StyledBackground);
    m_fill->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_fill->hide();

    m_itemArea->setObjectName(QStringLiteral("navigationItems"));
    m_itemLayout->setContentsMargins(2, 2, 2, 2);
    m_itemLayout->setSpacing(1);
    // An item's owner may delete it without calling removeItem(); the filter learns of that from
    // the area's child events.
    m_itemArea->installEventFilter(this);
    m_itemArea->hide();

    m_buttonArea->setObjectName(QStringLiteral("navigationButtons"));
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(0);
    m_buttons->setExclusive(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_stack, 1);
    // The filler has the same stretch as the stack and is visible only while the stack is hidden,
    // so the items and buttons stay at the bottom in both states.
    layout->addWidget(m_fill, 1);
    layout->addWidget(m_itemArea);
    layout->addWidget(m_buttonArea);

    updateHeader();
    applyLook();
}

// One index serves the group list, the stack page and the button id: the third group gets 2 in all
// three. Adding a page or a list entry anywhere else would break setActiveGroupIndex(). The name
// "stock" gives "stockButton" and, unless controlName is set, "stockControl".
NavigationGroup *NavigationBar::addGroup(const QString &name, const QString &caption, const QString &controlName)
{
    auto *control = new QWidget(m_stack);
    control->setObjectName(controlName.isEmpty() ? name + QStringLiteral("Control") : controlName);
    auto *controlLayout = new QVBoxLayout(control);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout->setSpacing(0);
    m_stack->addWidget(control);

    auto *button = new QToolButton(m_buttonArea);
    button->setObjectName(name + QStringLiteral("Button"));
    button->setProperty(kNoTranslateProperty, true); // shows the group's caption
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(30);
    m_buttonLayout->addWidget(button);

    auto *group = new NavigationGroup(this, name, caption, control, button);
    m_groups << group;
    m_buttons->addButton(button, int(m_groups.size() - 1));
    // clicked comes from a click but not from setChecked(), so checking the button in
    // setActiveGroupIndex() does not lead back here.
    connect(button, &QToolButton::clicked, this, [this, group] { setActiveGroup(group); });
    if (m_active < 0) {
        // The first group is the active one from the start; that is no change to report.
        m_active = 0;
        button->setChecked(true);
        m_stack->setCurrentIndex(0);
    }
    updateButtonTexts();
    updateHeader();
    return group;
}

// An index out of range or that of the active group is ignored without a signal. The state, page,
// button and header are all switched before the signal, so its receivers see the new group.
void NavigationBar::setActiveGroupIndex(int index)
{
    if (index < 0 || index >= m_groups.size() || index == m_active)
        return;
    m_active = index;
    m_stack->setCurrentIndex(index);
    m_groups[index]->headerButton()->setChecked(true);
    updateHeader();
    emit activeGroupChanged(index);
}

void NavigationBar::setActiveGroup(NavigationGroup *group)
{
    // A null group or one of another bar is not found; the resulting -1 is ignored by
    // setActiveGroupIndex().
    setActiveGroupIndex(int(m_groups.indexOf(group)));
}

void NavigationBar::setCollapsed(bool collapsed)
{
    // Only collapsing is refused on a bar that is not collapsible; expanding has to pass, as
    // setCollapsible(false) relies on it.
    if (collapsed == m_collapsed || (collapsed && !m_collapsible))
        return;
    m_collapsed = collapsed;
    auto *splitter = qobject_cast<QSplitter *>(parentWidget());
    // In a splitter the neighbouring pane takes the width the bar gives up and gives it back, so
    // no empty band stays beside a collapsed bar.
    const auto moveWidth = [this, splitter](int wanted) {
        QList<int> sizes = splitter->sizes();
        const int at = splitter->indexOf(this);
        // The pane after the bar gives or takes the width; when the bar is the last pane, the one
        // before it does.
        const int other = at + 1 < sizes.size() ? at + 1 : at - 1;
        // The sum of the sizes stays the same: 220 and 780 with 40 wanted give a delta of -180,
        // hence 40 and 960. When growing, the delta is capped at the neighbour's size, so that
        // size cannot fall below zero.
        const int delta = qMin(wanted - sizes[at], sizes[other]);
        sizes[at] += delta;
        sizes[other] -= delta;
        splitter->setSizes(sizes);
    };
    // moveWidth() uses the splitter unchecked and needs a second pane, so it is called only when
    // this holds.
    const bool inSplitter = splitter && splitter->count() > 1;
    if (collapsed) {
        // The width has to be saved before the maximum is lowered, which can shrink the bar at
        // once.
        m_expandedWidth = width();
        setMaximumWidth(collapsedWidth());
        if (inSplitter)
            moveWidth(collapsedWidth());
    } else {
        // The limit is lifted first; otherwise the bar could not grow beyond its collapsed width.
        setMaximumWidth(QWIDGETSIZE_MAX);
        // sizeHint() reads m_collapsed, already false here, and so gives at least 220: a bar that
        // was 180 wide when collapsed comes back at 220, one that was 300 at 300.
        const int wanted = qMax(m_expandedWidth, sizeHint().width());
        if (inSplitter)
            moveWidth(wanted);
        else
            resize(wanted, height());
    }
    m_stack->setVisible(!collapsed);
    m_fill->setVisible(collapsed);
    m_headerCaption->setVisible(!collapsed);
    for (NavigationItem *item : items())
        item->setToolButtonStyle(collapsed ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    updateButtonTexts();
    updateHeader();
    // sizeHint() now gives another width, which a surrounding layout has to ask for again.
    updateGeometry();
    emit collapsedChanged(collapsed);
}

void NavigationBar::setCollapsible(bool collapsible)
{
    m_collapsible = collapsible;
    m_collapseButton->setVisible(collapsible);
    // Without its button a collapsed bar could not be expanded by the user, so it is expanded
    // here.
    if (!collapsible)
        setCollapsed(false);
}

NavigationItem *NavigationBar::addItem(const QString &caption, const QString &hint, const QIcon &icon)
{
    // Being a child of m_itemArea is what makes the item count in items(); no separate list is
    // kept.
    auto *item = new NavigationItem(caption, hint.isEmpty() ? caption : hint, icon, m_itemArea);
    if (m_collapsed)
        item->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_itemLayout->addWidget(item);
    connect(item, &QToolButton::clicked, this, [this, item] { emit itemClicked(item); });
    updateItemsVisibility();
    return item;
}

void NavigationBar::removeItem(NavigationItem *item)
{
    // An item of another bar, or one already removed, has a different parent and is left alone.
    if (!item || item->parentWidget() != m_itemArea)
        return;
    // The caller frees the item; it may be inside its own click handler, so it is only taken out
    // of the bar here.
    m_itemLayout->removeWidget(item);
    item->hide();
    // Without a parent the item no longer goes with the bar; from here on the caller has to free
    // it.
    item->setParent(nullptr);
    // This also cuts the click connection made in addItem(), so a removed item no longer triggers
    // itemClicked.
    disconnect(item, nullptr, this, nullptr);
    updateItemsVisibility();
}

QList<NavigationItem *> NavigationBar::items() const
{
    // Reading the children each time means that a deleted item leaves no dangling pointer behind.
    return m_itemArea->findChildren<NavigationItem *>(QString(), Qt::FindDirectChildrenOnly);
}

void NavigationBar::setColorSchemeName(const QString &name)
{
    m_colorSchemeName = name;
    applyLook();
}

QSize NavigationBar::sizeHint() const
{
    return m_collapsed ? QSize(collapsedWidth(), 400) : QSize(qMax(220, m_expandedWidth), 400);
}

QSize NavigationBar::minimumSizeHint() const
{
    return QSize(collapsedWidth(), 100);
}

bool NavigationBar::eventFilter(QObject *watched, QEvent *event)
{
    // An item deleted by its owner leaves the list; the item area hides when it is empty.
    if (watched == m_itemArea && event->type() == QEvent::ChildRemoved)
        updateItemsVisibility();
    // The event is only observed and goes on to normal handling.
    return QWidget::eventFilter(watched, event);
}

void NavigationBar::updateItemsVisibility()
{
    m_itemArea->setVisible(!items().isEmpty());
}

void NavigationBar::updateHeader()
{
    const NavigationGroup *group = activeGroup();
    m_headerCaption->setText(group ? group->caption() : QString());
    // The sign and the tool tip tell what a click will do, not the present state.
    m_collapseButton->setText(m_collapsed ? QStringLiteral("\u00BB") : QStringLiteral("\u00AB"));
    m_collapseButton->setToolTip(m_collapsed ? tr("Expand the navigation pane") : tr("Collapse the navigation pane"));
}

void NavigationBar::updateButtonTexts()
{
    for (NavigationGroup *group : m_groups) {
        QToolButton *button = group->headerButton();
        button->setToolTip(group->caption());
        if (m_collapsed) {
            // Qt draws the text in this style when the icon is null, which is how the letter
            // appears: "Stock" shows "S". The tool tip keeps the full caption readable.
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // Without a picture the first letter stands for the group.
            button->setText(group->icon().isNull() ? group->caption().left(1) : group->caption());
        } else {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setText(group->caption());
        }
    }
}

void NavigationBar::applyLook()
{
    // The group areas keep the window's palette: the panels they host are drawn in it.
    const RibbonSchemeColours c = ribbonSchemeColours(m_colorSchemeName);
    // The # selectors match the object names set in the constructor, so both must change together,
    // and "--" stands for "::" in a class selector. The hover rule follows the checked one with
    // equal weight, so a checked button under the mouse takes the hover colour.
    setStyleSheet(QStringLiteral(
        "vx--NavigationBar { background: palette(base); border: 1px solid %5; }"
        "#navigationHeader { background: %1; border-bottom: 1px solid %5; }"
        "#navigationCaption { color: %2; font-weight: bold; }"
        "#collapseButton { color: %2; border: none; }"
        "#navigationGroups { background: palette(base); }"
        "#navigationFill { background: %3; }"
        "#navigationButtons QToolButton { background: %3; color: %4; border: none; border-top: 1px solid %5;"
        "  text-align: left; padding: 4px 8px; font-weight: bold; }"
        "#navigationButtons QToolButton:checked { background: %6; }"
        "#navigationButtons QToolButton:hover { background: %7; }"
        "#navigationItems { background: %3; border-top: 1px solid %5; }"
        "#navigationItems QToolButton { color: %4; border: none; text-align: left; }"
        "#navigationItems QToolButton:hover { background: %7; }")
        .arg(QLatin1String(c.tabRow), QLatin1String(c.text), QLatin1String(c.page), QLatin1String(c.text),
             QLatin1String(c.border), QLatin1String(c.down), QLatin1String(c.hover)));
}

} // namespace vx
