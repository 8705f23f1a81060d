#pragma once
// The backstage view that the ribbon's application button opens: a column of page tabs and
// commands on the left, the chosen page on the right, covering the window until it is closed.
#include "platform/ui/RibbonButton.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vx {

class RibbonBackstagePage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    RibbonBackstagePage(const QString &name, const QString &caption, QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }

    // A command of the page (picture beside its caption), bound to an action.
    RibbonButton *addButton(const QString &name, const QString &caption, QAction *action = nullptr);
    // Any other widget, below what the page already holds.
    void addWidget(QWidget *widget);
    QVBoxLayout *contentLayout() const { return m_content; }

signals:
    void captionChanged(const QString &caption);

private:
    QString m_caption;
    QLabel *m_title;
    QVBoxLayout *m_content;
};

class RibbonBackstageView : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonBackstageView(const QString &name = QStringLiteral("BackstageView"), QWidget *parent = nullptr);

    RibbonBackstagePage *addPage(const QString &name, const QString &caption);
    QList<RibbonBackstagePage *> pages() const { return m_pages; }

    // A command in the left column after the pages ("Settings", "Exit"): choosing it closes the view
    // first, then triggers its action.
    RibbonButton *addButton(const QString &name, const QString &caption, QAction *action = nullptr);

    void setActivePage(RibbonBackstagePage *page);
    RibbonBackstagePage *activePage() const;

    // Shows the view over the whole of the host window (the ribbon's window) until closeView().
    void openView(QWidget *host);
    void closeView();
    bool isOpen() const { return m_open; }

signals:
    void opened();
    void closed();
    void activePageChanged(vx::RibbonBackstagePage *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *m_left;
    int m_commandsAt;
    QButtonGroup *m_tabs;
    QStackedWidget *m_stack;
    QList<RibbonBackstagePage *> m_pages;
    QPointer<QWidget> m_host;
    bool m_open = false;
};

} // namespace vx
