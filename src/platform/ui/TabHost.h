#pragma once
// The page control of the main window: one page (tab sheet) per hosted form, a tab row that shows
// only the pages whose tab header is visible, activation by page or by hosted widget.
#include <QWidget>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace vx {

class TabHost;

class TabSheet : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // A number the owner keeps with the page.
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

    // Whether the page has a header in the tab row.
    bool isTabVisible() const { return m_tabVisible; }
    void setTabVisible(bool visible);

    // The widget the page hosts, filling it.
    QWidget *content() const;
    void setContent(QWidget *widget);

    TabHost *host() const { return m_host; }
    int pageIndex() const;

signals:
    void captionChanged(const QString &caption);

private:
    friend class TabHost;
    TabSheet(TabHost *host, const QString &name, const QString &caption);

    TabHost *m_host;
    QString m_caption;
    qint64 m_tag = 0;
    bool m_tabVisible = true;
    QVBoxLayout *m_layout;
};

class TabHost : public QWidget
{
    Q_OBJECT
public:
    explicit TabHost(const QString &name = QStringLiteral("pcForms"), QWidget *parent = nullptr);

    // A new page at the end; it becomes active when it is the first one.
    TabSheet *addPage(const QString &caption, QWidget *content = nullptr, const QString &name = QString());
    int pageCount() const;
    TabSheet *page(int index) const;
    int indexOf(const TabSheet *sheet) const;

    TabSheet *activePage() const;
    int activePageIndex() const;
    void setActivePage(TabSheet *sheet);
    void setActivePageIndex(int index);

    // The page that holds the widget (the widget itself or one of its ancestors is the page's
    // content), or nullptr.
    TabSheet *pageOf(const QWidget *widget) const;
    // Activates the page that holds the widget; false when no page does.
    bool activateWidget(const QWidget *widget);

    // Removes the page; the page and what it hosts are deleted. Pages deleted by their owner leave
    // the host the same way.
    void closePage(TabSheet *sheet);

    // Close buttons on the tab headers; a click asks the owner through closeRequested().
    void setTabsClosable(bool closable);
    QTabBar *tabBar() const { return m_tabBar; }

signals:
    void currentChanged(int index);
    void closeRequested(vx::TabSheet *sheet);

private:
    friend class TabSheet;
    void updateTabRow();

    QTabBar *m_tabBar;
    QStackedWidget *m_stack;
};

} // namespace vx
