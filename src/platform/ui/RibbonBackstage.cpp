/*
 * Builds a full-cover view with a column of tabs and commands on the left and a stack of pages on
 * the right. Each page added gets a tab, and both share one index across the page list, the button
 * group and the stack, so a tab click resolves to a page through setActivePage. Opening lays the
 * view over a host widget and watches that host through an event filter to follow its size. The
 * back button, a command in the left column and Escape all end in closeView, which undoes the
 * watching.
 */
#include "platform/ui/RibbonBackstage.h"

#include "platform/i18n/Translator.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace vx {

// ---------------------------------------------------------------------------------------- page

RibbonBackstagePage::RibbonBackstagePage(const QString &name, const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption)
    , m_title(new QLabel(caption, this))
    , m_content(new QVBoxLayout)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    m_title->setObjectName(QStringLiteral("backstagePageTitle"));
    m_title->setProperty(kNoTranslateProperty, true); // shows the page's caption
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(m_title);
    m_content->setSpacing(4);
    layout->addLayout(m_content);
    // The stretch sits after the content layout, so buttons and widgets added later still gather
    // at the top.
    layout->addStretch(1);
}

// An unchanged caption stops here without a signal. Otherwise the signal carries the new text to
// the page's tab, connected in addPage.
void RibbonBackstagePage::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_title->setText(caption);
    emit captionChanged(caption);
}

RibbonButton *RibbonBackstagePage::addButton(const QString &name, const QString &caption, QAction *action)
{
    auto *button = new RibbonButton(name, caption, RibbonButton::Size::Large, this);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setMinimumWidth(220);
    button->setFixedHeight(44); // picture beside the caption: no room for a caption below
    if (action)
        button->bind(action);
    m_content->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

// The widget becomes a child of the page through the layout, so the page deletes it.
void RibbonBackstagePage::addWidget(QWidget *widget)
{
    m_content->addWidget(widget);
}

// ---------------------------------------------------------------------------------------- view

RibbonBackstageView::RibbonBackstageView(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QButtonGroup(this))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    m_tabs->setExclusive(true);

    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("backstageLeft"));
    left->setAttribute(Qt::WA_StyledBackground);
    left->setFixedWidth(180);
    m_left = new QVBoxLayout(left);
    m_left->setContentsMargins(0, 8, 0, 8);
    m_left->setSpacing(2);

    auto *back = new QToolButton(left);
    back->setObjectName(QStringLiteral("backstageBack"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setToolTip(tr("Back"));
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QToolButton::clicked, this, &RibbonBackstageView::closeView);
    m_left->addWidget(back, 0, Qt::AlignLeft);
    // Index 1, just after the back button: the slot for the first page tab. It moves on with each
    // page, while commands go in before the final stretch. With one page and one command present
    // it is 2, so a second page's tab still lands above the command.
    m_commandsAt = m_left->count();
    m_left->addStretch(1);

    m_stack->setObjectName(QStringLiteral("backstagePages"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(left);
    layout->addWidget(m_stack, 1);
    // Hidden explicitly, so that showing the parent does not show the view with it.
    hide();
}

RibbonBackstagePage *RibbonBackstageView::addPage(const QString &name, const QString &caption)
{
    auto *page = new RibbonBackstagePage(name, caption, m_stack);
    m_stack->addWidget(page);
    m_pages << page;

    auto *tab = new QToolButton(m_left->parentWidget());
    tab->setObjectName(name + QStringLiteral("Tab"));
    tab->setProperty(kNoTranslateProperty, true); // shows the page's caption
    tab->setText(caption);
    tab->setCheckable(true);
    tab->setFocusPolicy(Qt::NoFocus);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button id is the page's position in m_pages, which setActivePage relies on to find the
    // tab.
    m_tabs->addButton(tab, int(m_pages.size() - 1));
    // Page tabs come before the commands that follow the pages.
    m_left->insertWidget(m_commandsAt++, tab);
    connect(page, &RibbonBackstagePage::captionChanged, tab, &QToolButton::setText);
    connect(tab, &QToolButton::clicked, this, [this, page] { setActivePage(page); });
    // The stack already shows the first widget it receives, so this call only checks the tab and
    // emits no activePageChanged.
    if (m_pages.size() == 1)
        setActivePage(page);
    return page;
}

RibbonButton *RibbonBackstageView::addButton(const QString &name, const QString &caption, QAction *action)
{
    auto *button = new RibbonButton(name, caption, RibbonButton::Size::Small, m_left->parentWidget());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (action)
        button->bind(action);
    connect(button->item(), &RibbonItem::choosing, this, &RibbonBackstageView::closeView);
    m_left->insertWidget(m_left->count() - 1, button);
    return button;
}

// Ignores a page that isn't in this view. The tab is checked before the early return, so it
// matches even when the page is already showing. Checking it from code emits no clicked signal, so
// this does not call itself again.
void RibbonBackstageView::setActivePage(RibbonBackstagePage *page)
{
    const int index = m_pages.indexOf(page);
    if (index < 0)
        return;
    if (QAbstractButton *tab = m_tabs->button(index))
        tab->setChecked(true);
    if (m_stack->currentIndex() == index && m_stack->currentWidget() == page)
        return;
    m_stack->setCurrentIndex(index);
    emit activePageChanged(page);
}

RibbonBackstagePage *RibbonBackstageView::activePage() const
{
    return qobject_cast<RibbonBackstagePage *>(m_stack->currentWidget());
}

void RibbonBackstageView::openView(QWidget *host)
{
    if (!host)
        return;
    if (m_host && m_host != host)
        m_host->removeEventFilter(this);
    m_host = host;
    // Reparenting hides the widget and changes what its geometry is relative to, so it has to come
    // before setGeometry and show.
    if (parentWidget() != host)
        setParent(host);
    // Installing the same filter again does not duplicate it, so opening twice on one host is
    // harmless.
    host->installEventFilter(this);
    setGeometry(host->rect());
    raise();
    show();
    // Escape reaches keyPressEvent only through keyboard focus; the tabs and back button take
    // none, so clicking them leaves it here.
    setFocus(Qt::OtherFocusReason);
    if (!m_open) {
        m_open = true;
        emit opened();
    }
}

void RibbonBackstageView::closeView()
{
    if (!m_open)
        return;
    // Cleared before hiding and signalling, so a nested closeView returns at once and a slot on
    // closed can open the view again.
    m_open = false;
    hide();
    if (m_host)
        m_host->removeEventFilter(this);
    emit closed();
}

bool RibbonBackstageView::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes the view; the base call lets the host still handle its own event.
    if (watched == m_host && event->type() == QEvent::Resize)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}

void RibbonBackstageView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeView();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vx
