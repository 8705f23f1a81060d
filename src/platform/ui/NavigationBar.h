#pragma once
// The navigation bar beside a window's pages: captioned groups, one active at a time, whose control
// area hosts another widget (a module form's navigation panel); group buttons at the bottom; a
// collapsed mode that shrinks the bar to a narrow strip; items that stand for minimised forms.
#include <QIcon>
#include <QToolButton>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vx {

class NavigationBar;

// One group of the bar. control() is the area that receives the hosted widget; its layout makes a
// widget added there fill the area.
class NavigationGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon);

    QWidget *control() const { return m_control; }
    int index() const;
    NavigationBar *bar() const { return m_bar; }
    QToolButton *headerButton() const { return m_button; }

private:
    friend class NavigationBar;
    NavigationGroup(NavigationBar *bar, const QString &name, const QString &caption, QWidget *control, QToolButton *button);

    NavigationBar *m_bar;
    QString m_caption;
    QIcon m_icon;
    QWidget *m_control;
    QToolButton *m_button;
};

// An entry of the bar that stands for a minimised form; clicking it emits clicked(). The bar owns it
// until it is deleted or removed.
class NavigationItem : public QToolButton
{
    Q_OBJECT
public:
    NavigationItem(const QString &caption, const QString &hint, const QIcon &icon, QWidget *parent = nullptr);
};

class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    explicit NavigationBar(const QString &name = QStringLiteral("NavBar"), QWidget *parent = nullptr);

    // A group whose control area carries the given object name.
    NavigationGroup *addGroup(const QString &name, const QString &caption, const QString &controlName = QString());
    QList<NavigationGroup *> groups() const { return m_groups; }
    NavigationGroup *group(int index) const { return m_groups.value(index); }
    int groupCount() const { return int(m_groups.size()); }

    // -1 when the bar has no groups. Setting an index out of range is ignored; a change emits
    // activeGroupChanged().
    int activeGroupIndex() const { return m_active; }
    void setActiveGroupIndex(int index);
    NavigationGroup *activeGroup() const { return group(m_active); }
    void setActiveGroup(NavigationGroup *group);

    // Collapsed: a narrow strip of group buttons; the group areas are hidden until expanded again.
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    bool isCollapsible() const { return m_collapsible; }
    void setCollapsible(bool collapsible);
    int collapsedWidth() const { return 50; }

    NavigationItem *addItem(const QString &caption, const QString &hint = QString(), const QIcon &icon = QIcon());
    // Takes the item out of the bar; the caller frees it then (deleteLater() when inside its click).
    void removeItem(NavigationItem *item);
    QList<NavigationItem *> items() const;

    // Look: the colour scheme name's ending (Blue, Silver, Black) picks the colours.
    void setColorSchemeName(const QString &name);
    QString colorSchemeName() const { return m_colorSchemeName; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void activeGroupChanged(int index);
    void collapsedChanged(bool collapsed);
    void itemClicked(vx::NavigationItem *item);

private:
    friend class NavigationGroup;
    void updateItemsVisibility();
    void applyLook();
    void updateHeader();
    void updateButtonTexts();

    QList<NavigationGroup *> m_groups;
    int m_active = -1;
    bool m_collapsed = false;
    bool m_collapsible = true;
    int m_expandedWidth = 0;
    QToolButton *m_collapseButton;
    QWidget *m_header;
    QLabel *m_headerCaption;
    QWidget *m_fill;
    QStackedWidget *m_stack;
    QWidget *m_itemArea;
    QVBoxLayout *m_itemLayout;
    QWidget *m_buttonArea;
    QVBoxLayout *m_buttonLayout;
    QButtonGroup *m_buttons;
    QString m_colorSchemeName = QStringLiteral("Office2010Blue");
};

} // namespace vx
