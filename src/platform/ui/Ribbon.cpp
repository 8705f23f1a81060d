/*
 * Builds a ribbon: a row of tabs over stacked pages, each page a row of groups that hold large
 * buttons and columns of small ones. The tab bar keeps the current index and its change signal
 * switches the page, so the tab list, the tab bar and the page stack must stay in the same order.
 * A page refits its groups whenever it is resized or its layout asks, folding the widest into menu
 * buttons until the rest fit. Tabs pass visibility and activation on to the ribbon. A change of
 * scheme, style or backstage view rebuilds the style sheets in applyLook().
 */
#include "platform/ui/Ribbon.h"

#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonScheme.h"
#include "platform/i18n/Translator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSet>
#include <QToolButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace vx {

namespace {

constexpr int kSmallRowsPerColumn = 3;
constexpr int kPageHeight = 96;

} // namespace

// --------------------------------------------------------------------------------------- group

RibbonGroup::RibbonGroup(const QString &name, const QString &caption, QWidget *parent)
    : QFrame(parent)
    , m_caption(new QLabel(caption, this))
    , m_body(new QWidget(this))
    , m_columns(new QHBoxLayout(m_body))
    , m_collapsedButton(new QToolButton(this))
    , m_collapsedMenu(new QMenu(m_collapsedButton))
{
    setObjectName(name);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 1);
    outer->setSpacing(1);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(2);
    outer->addWidget(m_body, 1);
    m_collapsedButton->setObjectName(name + QStringLiteral("Folded"));
    m_collapsedButton->setProperty(kNoTranslateProperty, true); // shows the group's caption
    m_collapsedButton->setText(caption);
    m_collapsedButton->setAutoRaise(true);
    m_collapsedButton->setFocusPolicy(Qt::NoFocus);
    m_collapsedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_collapsedButton->setIconSize(QSize(32, 32));
    // The folded button and m_body share the same place in the layout; setCollapsed() shows one
    // and hides the other, while the caption below stays.
    m_collapsedButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_collapsedButton->setPopupMode(QToolButton::InstantPopup);
    m_collapsedButton->setMenu(m_collapsedMenu);
    m_collapsedButton->hide();
    // Filling the menu only when it opens lets it reflect which commands are hidden or disabled at
    // that moment.
    connect(m_collapsedMenu, &QMenu::aboutToShow, this, &RibbonGroup::fillCollapsedMenu);
    outer->addWidget(m_collapsedButton, 1, Qt::AlignHCenter);
    // The style sheet in applyLook() selects the caption by this name.
    m_caption->setObjectName(QStringLiteral("groupCaption"));
    m_caption->setProperty(kNoTranslateProperty, true); // shows the group's caption
    m_caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_caption);
}

void RibbonGroup::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_collapsedButton->setText(caption);
}

bool RibbonGroup::canCollapse() const
{
    // A group folds only if each direct child of the body is a button or a separator, since a menu
    // made from actions cannot carry a combo or another widget. Separators are known by the object
    // name addSeparator() gives them. A group without children counts as foldable.
    for (QWidget *w : m_body->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!qobject_cast<RibbonButton *>(w) && !(qobject_cast<QFrame *>(w) && w->objectName() == QLatin1String("groupSeparator")))
            return false;
    return true;
}

int RibbonGroup::expandedWidth() const
{
    const QMargins m = layout()->contentsMargins();
    // The body's size hint comes from its layout, so the unfolded width can be asked for while the
    // group is folded; fitGroups() relies on that.
    return qMax(m_body->sizeHint().width(), m_caption->sizeHint().width()) + m.left() + m.right() + 2 * frameWidth();
}

int RibbonGroup::collapsedWidth() const
{
    const QMargins m = layout()->contentsMargins();
    return qMax(m_collapsedButton->sizeHint().width(), m_caption->sizeHint().width()) + m.left() + m.right() + 2 * frameWidth();
}

void RibbonGroup::setCollapsed(bool collapsed)
{
    // fitGroups() calls this for every group on each pass; leaving early keeps an unchanged group
    // from causing more layout work.
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    if (collapsed) {
        // the first visible command's picture stands for the group
        for (QWidget *w : m_body->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (auto *b = qobject_cast<RibbonButton *>(w); b && !b->isHidden() && !b->icon().isNull()) {
                m_collapsedButton->setIcon(b->icon());
                break;
            }
    }
    m_body->setVisible(!collapsed);
    m_collapsedButton->setVisible(collapsed);
}

void RibbonGroup::fillCollapsedMenu()
{
    // the commands in their order on the ribbon, as they stand now
    m_collapsedMenu->clear();
    QList<RibbonButton *> buttons;
    // Walks the layout rather than the child widgets: an entry is a widget (a large button or a
    // separator) or a nested column of small ones.
    for (int i = 0; i < m_columns->count(); ++i) {
        QLayoutItem *item = m_columns->itemAt(i);
        if (QWidget *w = item->widget()) {
            if (auto *b = qobject_cast<RibbonButton *>(w))
                buttons << b;
            else
                buttons << nullptr; // a separator
        } else if (QLayout *column = item->layout()) {
            // The stretch at the end of a column has no widget, and the cast then gives null, so
            // it is passed over.
            for (int j = 0; j < column->count(); ++j)
                if (auto *b = qobject_cast<RibbonButton *>(column->itemAt(j)->widget()))
                    buttons << b;
        }
    }
    for (RibbonButton *b : std::as_const(buttons)) {
        if (!b) {
            // QMenu merges neighbouring separators by default, so a section whose commands are all
            // hidden leaves no double line.
            m_collapsedMenu->addSeparator();
        } else if (b->isHidden()) {
            continue;
        } else if (auto *sub = qobject_cast<RibbonSubMenu *>(b)) {
            // The submenu lists the same actions as the button's own popup, so their checked and
            // enabled states agree; the entry itself takes its enabled state from the button.
            QMenu *menu = m_collapsedMenu->addMenu(b->icon(), b->text());
            menu->setEnabled(b->isEnabled());
            menu->addActions(sub->popupMenu()->actions());
        } else {
            // The button's own item goes into the menu, so choosing it here or on the ribbon is
            // the same command.
            m_collapsedMenu->addAction(b->item());
        }
    }
}

QString RibbonGroup::caption() const
{
    return m_caption->text();
}

RibbonButton *RibbonGroup::addLargeButton(const QString &name, const QString &caption, QAction *action)
{
    auto *button = new RibbonButton(name, caption, RibbonButton::Size::Large, this);
    if (action)
        button->bind(action);
    addLarge(button);
    return button;
}

RibbonButton *RibbonGroup::addSmallButton(const QString &name, const QString &caption, QAction *action)
{
    auto *button = new RibbonButton(name, caption, RibbonButton::Size::Small, this);
    if (action)
        button->bind(action);
    addSmall(button);
    return button;
}

RibbonButton *RibbonGroup::addCheckButton(const QString &name, const QString &caption, QAction *action)
{
    RibbonButton *button = addSmallButton(name, caption, action);
    button->item()->setCheckStyle(true);
    return button;
}

RibbonSubMenu *RibbonGroup::addSubMenu(const QString &name, const QString &caption, bool large)
{
    // The flag decides both the button's size and its place: large ones take the full height,
    // small ones a row in a column.
    auto *menu = new RibbonSubMenu(name, caption, large ? RibbonButton::Size::Large : RibbonButton::Size::Small, this);
    if (large)
        addLarge(menu);
    else
        addSmall(menu);
    return menu;
}

RibbonCombo *RibbonGroup::addCombo(const QString &name, const QString &caption, int width)
{
    // The label and the combo share one row widget, so together they take a single small row. That
    // row is not a RibbonButton, so canCollapse() is false for a group with a combo.
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *combo = new RibbonCombo(name, caption, row);
    combo->setFixedWidth(width);
    layout->addWidget(combo->captionLabel());
    layout->addWidget(combo);
    addSmall(row);
    return combo;
}

void RibbonGroup::addWidget(QWidget *widget, bool large)
{
    // The widget is moved into the body; unless it is a RibbonButton, it keeps the group from
    // folding.
    if (large)
        addLarge(widget);
    else
        addSmall(widget);
}

void RibbonGroup::addSeparator()
{
    auto *line = new QFrame(m_body);
    line->setObjectName(QStringLiteral("groupSeparator"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_columns->addWidget(line);
    // Ending the column makes the next small widget start a new one to the right of the line
    // instead of filling up the column before it.
    m_smallColumn = nullptr;
}

void RibbonGroup::addLarge(QWidget *widget)
{
    // Creators make the button a child of the group; it has to be a direct child of the body,
    // where canCollapse() and setCollapsed() look for it.
    widget->setParent(m_body);
    m_columns->addWidget(widget);
    // As after a separator, small widgets that follow must not go back into a column left of this
    // one.
    m_smallColumn = nullptr;
}

void RibbonGroup::addSmall(QWidget *widget)
{
    // A fourth small widget in a row starts a second column. m_smallRows counts only while a
    // column is open, and is set to 0 with each new one.
    if (!m_smallColumn || m_smallRows == kSmallRowsPerColumn) {
        m_smallColumn = new QVBoxLayout;
        m_smallColumn->setSpacing(1);
        m_smallColumn->addStretch(1);
        m_columns->addLayout(m_smallColumn);
        m_smallRows = 0;
    }
    widget->setParent(m_body);
    // The index puts the widget after the earlier rows and before the stretch, which stays last
    // and keeps the rows at the top.
    m_smallColumn->insertWidget(m_smallRows++, widget);
}

// ----------------------------------------------------------------------------------------- tab

RibbonTab::RibbonTab(const QString &name, const QString &caption, Ribbon *ribbon)
    : QWidget(nullptr)
    , m_ribbon(ribbon)
    , m_caption(caption)
    , m_groups(new QHBoxLayout(this))
{
    setObjectName(name);
    m_groups->setContentsMargins(2, 2, 2, 2);
    m_groups->setSpacing(2);
    // Stays the last entry: addGroup() inserts before it, so the groups are packed to the left and
    // spare room gathers at the right.
    m_groups->addStretch(1);
}

void RibbonTab::setCaption(const QString &caption)
{
    // Stored before the ribbon is told, because the ribbon reads the caption back from the tab.
    m_caption = caption;
    m_ribbon->tabCaptionChanged(this);
}

RibbonGroup *RibbonTab::addGroup(const QString &name, const QString &caption)
{
    auto *group = new RibbonGroup(name, caption, this);
    m_groups->insertWidget(m_groups->count() - 1, group);
    return group;
}

bool RibbonTab::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    // A layout request arrives when a child's size or visibility changes, for example when a
    // command is shown, and the groups may need folding or unfolding without any resize.
    if (event->type() == QEvent::LayoutRequest)
        fitGroups();
    return done;
}

void RibbonTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitGroups();
}

void RibbonTab::fitGroups()
{
    // Folding shows and hides children, which can lead to layout events that come back here; the
    // flag stops such a nested pass.
    if (m_fitting)
        return;
    m_fitting = true;
    const QList<RibbonGroup *> all = groups();
    const QMargins m = m_groups->contentsMargins();
    const int room = width() - m.left() - m.right();
    int needed = 0;
    int shown = 0;
    QList<std::pair<int, RibbonGroup *>> foldable; // unfolded width and group
    for (RibbonGroup *g : all) {
        if (g->isHidden() && !g->isCollapsed())
            continue;
        // The unfolded width is counted even for a group that is folded now, so the outcome
        // depends on the room and the contents, not on the previous state, and does not flip back
        // and forth.
        const int width = g->expandedWidth();
        needed += width;
        ++shown;
        if (g->canCollapse())
            foldable.append({width, g});
    }
    // One gap fewer than there are groups: three groups have two gaps.
    needed += qMax(0, shown - 1) * m_groups->spacing();
    // the widest groups fold first: they give back the most room
    std::stable_sort(foldable.begin(), foldable.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QSet<RibbonGroup *> fold;
    // With groups of 300, 200 and 150, a spacing of 2 and room for 500, needed is 654. Folding the
    // widest to 60 brings it to 414, so the loop stops and the other two stay open. Groups of
    // equal width fold in their order on the ribbon, as the sort is stable.
    for (const auto &[width, g] : std::as_const(foldable)) {
        if (needed <= room)
            break;
        fold << g;
        needed -= width - g->collapsedWidth();
    }
    // Groups not chosen are unfolded again, which is how they return when the page grows.
    for (RibbonGroup *g : all)
        g->setCollapsed(fold.contains(g));
    m_fitting = false;
}

QSize RibbonTab::minimumSizeHint() const
{
    // The layout's minimum reflects the groups as they stand now. Used alone, it would keep the
    // window from becoming narrow enough for fitGroups() to fold anything, so the width is worked
    // out with each foldable group folded.
    const QSize laidOut = QWidget::minimumSizeHint();
    const QMargins m = m_groups->contentsMargins();
    int width = m.left() + m.right();
    int shown = 0;
    for (const RibbonGroup *g : groups()) {
        if (g->isHidden() && !g->isCollapsed())
            continue;
        width += g->canCollapse() ? g->collapsedWidth() : g->minimumSizeHint().width();
        ++shown;
    }
    width += qMax(0, shown - 1) * m_groups->spacing();
    // The layout's width still applies where it is the smaller one; the height is the layout's in
    // either case.
    return QSize(qMin(width, laidOut.width()), laidOut.height());
}

QList<RibbonGroup *> RibbonTab::groups() const
{
    return findChildren<RibbonGroup *>(QString(), Qt::FindDirectChildrenOnly);
}

void RibbonTab::setTabVisible(bool visible)
{
    m_ribbon->setTabVisible(this, visible);
}

bool RibbonTab::isTabVisible() const
{
    return m_ribbon->isTabVisible(this);
}

bool RibbonTab::activate()
{
    return m_ribbon->setActiveTab(this);
}

// -------------------------------------------------------------------------------------- ribbon

Ribbon::Ribbon(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_quickAccess(new QWidget(this))
    , m_quickAccessLayout(new QHBoxLayout(m_quickAccess))
    , m_applicationButton(new QToolButton(this))
    , m_tabBar(new QTabBar(this))
    , m_helpButton(new QToolButton(this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(name);
    // A plain QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_quickAccess->setObjectName(QStringLiteral("quickAccessToolbar"));
    m_quickAccessLayout->setContentsMargins(4, 1, 4, 1);
    m_quickAccessLayout->setSpacing(1);
    m_quickAccessLayout->addStretch(1);
    // Hidden until addQuickAccessButton() adds the first button, so an empty row takes no height.
    m_quickAccess->hide();

    m_applicationButton->setObjectName(QStringLiteral("applicationButton"));
    m_applicationButton->setText(tr("File"));
    m_applicationButton->setFocusPolicy(Qt::NoFocus);
    // Shown by setBackstageView() only while there is a view to open.
    m_applicationButton->hide();
    connect(m_applicationButton, &QToolButton::clicked, this, [this] {
        if (m_backstage)
            m_backstage->openView(window());
    });

    m_tabBar->setObjectName(QStringLiteral("ribbonTabBar"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    // Connected before there are tabs, so the change signalled for the first one is already
    // handled.
    connect(m_tabBar, &QTabBar::currentChanged, this, &Ribbon::onCurrentChanged);

    m_helpButton->setObjectName(QStringLiteral("helpButton"));
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setToolTip(tr("Help"));
    m_helpButton->setAutoRaise(true);
    m_helpButton->setFocusPolicy(Qt::NoFocus);
    connect(m_helpButton, &QToolButton::clicked, this, &Ribbon::helpButtonClicked);

    m_pages->setObjectName(QStringLiteral("ribbonPages"));
    // One height for every page, so changing tabs does not move what lies below the ribbon.
    m_pages->setFixedHeight(kPageHeight);

    auto *tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("ribbonTabRow"));
    auto *rowLayout = new QHBoxLayout(tabRow);
    rowLayout->setContentsMargins(2, 0, 4, 0);
    rowLayout->setSpacing(2);
    rowLayout->addWidget(m_applicationButton);
    rowLayout->addWidget(m_tabBar, 0, Qt::AlignBottom);
    rowLayout->addStretch(1);
    rowLayout->addWidget(m_helpButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_quickAccess);
    layout->addWidget(tabRow);
    layout->addWidget(m_pages);

    applyLook();
}

RibbonTab *Ribbon::addTab(const QString &name, const QString &caption)
{
    auto *tab = new RibbonTab(name, caption, this);
    // The tab bar comes last: its first tab becomes current at once and signals that, and
    // onCurrentChanged() then needs the tab in m_tabs and its page in the stack. Adding to all
    // three here keeps their indices equal.
    m_tabs << tab;
    m_pages->addWidget(tab);
    m_tabBar->addTab(caption);
    return tab;
}

RibbonTab *Ribbon::tab(const QString &name) const
{
    for (RibbonTab *t : m_tabs)
        if (t->objectName() == name)
            return t;
    return nullptr;
}

// Besides hiding or showing, this keeps a visible tab active. When a tab appears while none is
// active, the tab bar may already hold its index; setCurrentIndex() would then signal nothing, so
// onCurrentChanged() is called directly to switch the page and notify.
void Ribbon::setTabVisible(RibbonTab *tab, bool visible)
{
    const int index = m_tabs.indexOf(tab);
    if (index < 0 || m_tabBar->isTabVisible(index) == visible)
        return;
    // Read before the tab is hidden, because the tab bar may move its current index when that tab
    // goes.
    const bool wasActive = index == m_tabBar->currentIndex();
    m_tabBar->setTabVisible(index, visible);
    m_tabBar->updateGeometry();
    if (!visible && wasActive) {
        // The active tab went away: the nearest visible tab takes its place.
        for (int step = 1; step < m_tabs.size(); ++step) {
            // Looks outwards, right before left at the same distance: from index 2 of five tabs
            // the order is 3, 1, 4, 0. Indices beyond either end are skipped.
            for (int candidate : {index + step, index - step}) {
                if (candidate >= 0 && candidate < m_tabs.size() && m_tabBar->isTabVisible(candidate)) {
                    m_tabBar->setCurrentIndex(candidate);
                    return;
                }
            }
        }
        // No visible tab is left, so listeners receive a null tab and must expect one.
        emit activeTabChanged(nullptr);
    } else if (visible && !activeTab()) {
        // No tab was active: the one that appears becomes active.
        if (m_tabBar->currentIndex() == index)
            onCurrentChanged(index);
        else
            m_tabBar->setCurrentIndex(index);
    }
}

bool Ribbon::isTabVisible(const RibbonTab *tab) const
{
    // The list holds non-const pointers; the cast serves the lookup only. A tab of another ribbon
    // is not found and counts as not visible.
    const int index = m_tabs.indexOf(const_cast<RibbonTab *>(tab));
    return index >= 0 && m_tabBar->isTabVisible(index);
}

bool Ribbon::setActiveTab(RibbonTab *tab)
{
    const int index = m_tabs.indexOf(tab);
    // A hidden or foreign tab is refused and the active tab stays as it is.
    if (index < 0 || !m_tabBar->isTabVisible(index))
        return false;
    m_tabBar->setCurrentIndex(index);
    return true;
}

RibbonTab *Ribbon::activeTab() const
{
    const int index = m_tabBar->currentIndex();
    // The tab bar can still hold the index of a hidden tab; that counts as no active tab.
    if (index < 0 || !m_tabBar->isTabVisible(index))
        return nullptr;
    return m_tabs.value(index);
}

RibbonBackstageView *Ribbon::backstageView() const { return m_backstage; }

void Ribbon::setBackstageView(RibbonBackstageView *view)
{
    m_backstage = view;
    // A view without a parent becomes a child of the ribbon and is deleted with it; hiding it
    // explicitly keeps it from appearing when the ribbon is shown. A view that has a parent stays
    // with that parent.
    if (view && !view->parentWidget()) {
        view->setParent(this);
        view->hide();
    }
    m_applicationButton->setVisible(view != nullptr);
    // The new view needs the current colours, which applyLook() gives to the view set at the time.
    applyLook();
}

RibbonButton *Ribbon::addQuickAccessButton(const QString &name, const QString &caption, QAction *action)
{
    auto *button = new RibbonButton(name, caption, RibbonButton::Size::Small, m_quickAccess);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (action)
        button->bind(action);
    m_quickAccessLayout->insertWidget(m_quickAccessLayout->count() - 1, button);
    m_quickAccess->show();
    return button;
}

void Ribbon::setHelpButtonVisible(bool visible)
{
    m_helpButton->setVisible(visible);
}

void Ribbon::setColorSchemeName(const QString &name)
{
    m_colorSchemeName = name;
    applyLook();
}

void Ribbon::setRibbonStyle(Style style)
{
    m_style = style;
    applyLook();
}

void Ribbon::setLook(const QString &colorSchemeName, const QString &ribbonStyleName)
{
    m_colorSchemeName = colorSchemeName;
    // Any name other than "2010" selects the 2007 style. Both values are set before applyLook(),
    // so the sheet is rebuilt once, not twice.
    m_style = ribbonStyleName == QLatin1String("2010") ? Style::Office2010 : Style::Office2007;
    applyLook();
}

void Ribbon::tabCaptionChanged(RibbonTab *tab)
{
    const int index = m_tabs.indexOf(tab);
    if (index >= 0) {
        m_tabBar->setTabText(index, tab->caption());
        // The new text changes the width of the tab, so the row has to be laid out again.
        m_tabBar->updateGeometry();
    }
}

void Ribbon::onCurrentChanged(int index)
{
    // The tab bar reports -1 when it has no current tab; the page in front then stays.
    if (index < 0 || index >= m_tabs.size())
        return;
    m_pages->setCurrentIndex(index);
    // activeTab() is asked instead of taking the tab at the index, so listeners get null if that
    // tab is hidden.
    emit activeTabChanged(activeTab());
}

void Ribbon::applyLook()
{
    const RibbonSchemeColours c = ribbonSchemeColours(m_colorSchemeName);
    const bool style2007 = m_style == Style::Office2007;
    // Style sheets write the :: of a namespace as two dashes, hence vx--Ribbon. Each later arg()
    // call fills the lowest numbers still open, so the order of the calls matters: nine colours
    // for %1 to %9, then %10 and %11, then the radii %12 and %13. The last rule is left without
    // its closing brace, which the style-dependent ending appended below supplies.
    QString sheet = QStringLiteral(
        "vx--Ribbon { background: %1; }"
        "vx--Ribbon QLabel, vx--Ribbon QToolButton { color: %6; }"
        "#ribbonPages { background: %2; border-top: 1px solid %5; border-bottom: 1px solid %5; }"
        "vx--RibbonTab { background: %2; }"
        "vx--RibbonGroup { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:1 %4);"
        "  border: 1px solid %5; border-radius: %12px; }"
        "vx--RibbonGroup QLabel#groupCaption { color: %7; }"
        "vx--RibbonGroup QToolButton { border: 1px solid transparent; border-radius: 2px; padding: 1px; }"
        "vx--RibbonGroup QToolButton:hover, #quickAccessToolbar QToolButton:hover, #helpButton:hover"
        "  { background: %10; border: 1px solid #e3b64b; }"
        "#helpButton { font-weight: bold; border: 1px solid transparent; padding: 0px 5px; }"
        "vx--RibbonGroup QToolButton:checked, vx--RibbonGroup QToolButton:pressed,"
        "  #quickAccessToolbar QToolButton:checked { background: %11; border: 1px solid #c2913a; }"
        "vx--RibbonGroup QToolButton:disabled { color: #8c8c8c; }"
        "#quickAccessToolbar QToolButton { border: 1px solid transparent; }"
        "QTabBar#ribbonTabBar::tab { background: transparent; color: %6; padding: 4px 14px;"
        "  border: 1px solid transparent; border-bottom: none; margin-right: 1px;"
        "  border-top-left-radius: %13px; border-top-right-radius: %13px; }"
        "QTabBar#ribbonTabBar::tab:selected { background: %2; border-color: %5; }"
        "QTabBar#ribbonTabBar::tab:hover:!selected { border-color: %5; }"
        "QToolButton#applicationButton { color: %9; font-weight: bold; background: %8; border: 1px solid %5;")
        .arg(QLatin1String(c.tabRow), QLatin1String(c.page), QLatin1String(c.groupTop), QLatin1String(c.groupBottom),
             QLatin1String(c.border), QLatin1String(c.text), QLatin1String(c.caption), QLatin1String(c.accent),
             QLatin1String(c.accentText))
        .arg(QLatin1String(c.hover), QLatin1String(c.down))
        .arg(style2007 ? 3 : 0)
        .arg(style2007 ? 4 : 1);
    // The 2007 look has a round application button, the 2010 look a coloured "File" tab.
    sheet += style2007 ? QStringLiteral(" border-radius: 13px; min-width: 26px; max-width: 26px; min-height: 26px; max-height: 26px; }")
                       : QStringLiteral(" padding: 3px 14px; border-top-left-radius: 2px; border-top-right-radius: 2px; }");
    setStyleSheet(sheet);
    // The caption is kept over a change of look: it may be translated meanwhile.
    const QString dot = QStringLiteral("\u25CF");
    const QString shown = m_applicationButton->text();
    if (!shown.isEmpty() && shown != dot)
        m_applicationText = shown;
    if (m_applicationText.isEmpty())
        m_applicationText = tr("File");
    // The 2007 button shows its icon alone if it has one, otherwise the dot.
    m_applicationButton->setText(!style2007 ? m_applicationText : m_applicationButton->icon().isNull() ? dot : QString());

    // The view may have a parent outside the ribbon, where the ribbon's sheet does not reach, so
    // it gets a sheet of its own.
    if (m_backstage) {
        // the pages in the colours of the scheme's lists (white on a light scheme), their texts in
        // the list's text colour, so that they read on a dark scheme too
        m_backstage->setStyleSheet(QStringLiteral(
            "vx--RibbonBackstageView { background: palette(base); }"
            "vx--RibbonBackstagePage QLabel, vx--RibbonBackstagePage QToolButton { color: palette(text); }"
            "#backstageLeft { background: %1; }"
            "#backstageLeft QToolButton { color: %2; border: none; padding: 6px 12px; text-align: left; }"
            "#backstageLeft QToolButton:checked { background: %3; color: %4; }"
            "#backstageLeft QToolButton:hover { background: %5; color: %6; }"
            "vx--RibbonBackstagePage QLabel#backstagePageTitle { color: %6; font-size: 16pt; }"
            "vx--RibbonBackstagePage QToolButton { border: 1px solid transparent; padding: 4px; }"
            "vx--RibbonBackstagePage QToolButton:hover { background: %7; border: 1px solid #e3b64b; }")
            .arg(QLatin1String(c.accent), QLatin1String(c.accentText), QLatin1String(c.backstageLeft),
                 QLatin1String(c.text), QLatin1String(c.hover), QLatin1String(c.text), QLatin1String(c.hover)));
    }
}

} // namespace vx
