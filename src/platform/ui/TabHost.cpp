/*
 * Pairs a stack of pages with a tab bar, where tab and page share the same index. The stack
 * decides which page is active: a tab click is passed to it, and its change signal moves the tab
 * bar and is then announced to the owner. Pages are added to both sides in addPage(), and the
 * stack's removal signal takes the tab away. updateTabRow() brings tab visibility in line with the
 * pages after each such change.
 */
#include "platform/ui/TabHost.h"

#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace vx {

// ---------------------------------------------------------------------------------------- page

TabSheet::TabSheet(TabHost *host, const QString &name, const QString &caption)
    : QWidget(nullptr)
    , m_host(host)
    , m_caption(caption)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(name);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void TabSheet::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // A page no longer in the stack has index -1; it still stores and announces its caption but
    // has no tab to change.
    const int index = pageIndex();
    if (index >= 0)
        m_host->m_tabBar->setTabText(index, caption);
    emit captionChanged(caption);
}

void TabSheet::setTabVisible(bool visible)
{
    if (visible == m_tabVisible)
        return;
    m_tabVisible = visible;
    // The whole row is worked out again, since this page may be the first or last one with a
    // visible tab.
    m_host->updateTabRow();
}

QWidget *TabSheet::content() const
{
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget *w = m_layout->itemAt(i)->widget())
            return w;
    return nullptr;
}

void TabSheet::setContent(QWidget *widget)
{
    if (!widget || widget == content())
        return;
    // setParent() hides the widget, hence the show() once it is in the layout.
    widget->setParent(this);
    m_layout->addWidget(widget);
    widget->show();
}

int TabSheet::pageIndex() const
{
    return m_host->indexOf(this);
}

// ---------------------------------------------------------------------------------------- host

TabHost::TabHost(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_tabBar(new QTabBar(this))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(name);
    m_tabBar->setObjectName(QStringLiteral("tabHostTabBar"));
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(false);
    // Hidden until updateTabRow() finds a page whose tab is visible.
    m_tabBar->hide();
    m_stack->setObjectName(QStringLiteral("tabHostPages"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_stack, 1);

    // The tab row follows the pages: a click there activates a page, a page that goes (closed
    // or deleted by its owner) takes its tab with it.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        // The tab bar reports -1 when no tab is current.
        if (index >= 0 && index < m_stack->count())
            m_stack->setCurrentIndex(index);
    });
    connect(m_tabBar, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (TabSheet *sheet = page(index))
            emit closeRequested(sheet);
    });
    connect(m_stack, &QStackedWidget::currentChanged, this, [this](int index) {
        {
            // Without the block the bar would report the change back to the stack. The inner scope
            // ends it before the owner's slots run.
            const QSignalBlocker block(m_tabBar);
            m_tabBar->setCurrentIndex(index);
        }
        emit currentChanged(index);
    });
    connect(m_stack, &QStackedWidget::widgetRemoved, this, [this](int index) {
        // Removing the tab at the same index keeps tabs and pages paired.
        m_tabBar->removeTab(index);
        updateTabRow();
    });
}

TabSheet *TabHost::addPage(const QString &caption, QWidget *content, const QString &name)
{
    auto *sheet = new TabSheet(this, name, caption);
    {
        // The first tab becomes current at once, before its page is in the stack, so the bar is
        // kept quiet. The tab has to come first: adding the first page makes it current, and the
        // handler for that selects the tab.
        const QSignalBlocker block(m_tabBar);
        m_tabBar->addTab(caption);
    }
    m_stack->addWidget(sheet);
    if (content)
        sheet->setContent(content);
    updateTabRow();
    return sheet;
}

int TabHost::pageCount() const
{
    return m_stack->count();
}

TabSheet *TabHost::page(int index) const
{
    // An index out of range gives a null widget, and the cast passes the null on.
    return qobject_cast<TabSheet *>(m_stack->widget(index));
}

int TabHost::indexOf(const TabSheet *sheet) const
{
    return sheet ? m_stack->indexOf(const_cast<TabSheet *>(sheet)) : -1;
}

TabSheet *TabHost::activePage() const
{
    return qobject_cast<TabSheet *>(m_stack->currentWidget());
}

int TabHost::activePageIndex() const
{
    return m_stack->currentIndex();
}

void TabHost::setActivePage(TabSheet *sheet)
{
    // A null page or one of another host has index -1 and is ignored. The tab follows through the
    // stack's signal.
    const int index = indexOf(sheet);
    if (index >= 0)
        m_stack->setCurrentIndex(index);
}

void TabHost::setActivePageIndex(int index)
{
    if (index >= 0 && index < m_stack->count())
        m_stack->setCurrentIndex(index);
}

TabSheet *TabHost::pageOf(const QWidget *widget) const
{
    // Climbs from the widget through its parents. A page of another host nested inside this one is
    // passed over, and the climb goes on to the page of this host around it.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        auto *sheet = qobject_cast<TabSheet *>(const_cast<QWidget *>(w));
        if (sheet && sheet->host() == this && indexOf(sheet) >= 0)
            return sheet;
    }
    return nullptr;
}

bool TabHost::activateWidget(const QWidget *widget)
{
    TabSheet *sheet = pageOf(widget);
    if (!sheet)
        return false;
    setActivePage(sheet);
    return true;
}

void TabHost::closePage(TabSheet *sheet)
{
    // A page already taken out is left alone, so a second call does not repeat the steps below.
    if (indexOf(sheet) < 0)
        return;
    // removeWidget() neither deletes the page nor changes its parent, so both follow here.
    // Deletion waits for the event loop because the call may come from a slot of the page or its
    // content.
    m_stack->removeWidget(sheet);
    sheet->hide();
    sheet->setParent(nullptr);
    sheet->deleteLater();
}

void TabHost::setTabsClosable(bool closable)
{
    m_tabBar->setTabsClosable(closable);
}

// Needs one tab for each page, so it runs after both sides have been changed. The row shows as
// soon as one tab is visible; a page without a visible tab can still be activated by code.
void TabHost::updateTabRow()
{
    bool any = false;
    for (int i = 0; i < m_stack->count(); ++i) {
        const bool visible = page(i)->isTabVisible();
        m_tabBar->setTabVisible(i, visible);
        any = any || visible;
    }
    m_tabBar->setVisible(any);
}

} // namespace vx
