#pragma once
// The ribbon: tabs of captioned groups of commands above a window's content, with an application
// button that opens the backstage view, a quick-access toolbar and a help button. A dialog uses the
// same widget with one tab and neither application button nor quick-access toolbar.
#include "platform/ui/RibbonButton.h"

#include <QFrame>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class QStackedWidget;
class QTabBar;
class QToolBar;

namespace vx {

class Ribbon;
class RibbonBackstageView;

// A captioned group of commands on a tab. Large commands take a column of their own; small ones are
// stacked three to a column. When its tab is too narrow for every group, a group of buttons folds into
// one button that opens its commands as a menu.
class RibbonGroup : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    RibbonGroup(const QString &name, const QString &caption, QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const;

    RibbonButton *addLargeButton(const QString &name, const QString &caption, QAction *action = nullptr);
    RibbonButton *addSmallButton(const QString &name, const QString &caption, QAction *action = nullptr);
    // A small button with a down state of its own (also when its action is not checkable).
    RibbonButton *addCheckButton(const QString &name, const QString &caption, QAction *action = nullptr);
    RibbonSubMenu *addSubMenu(const QString &name, const QString &caption, bool large = true);
    RibbonCombo *addCombo(const QString &name, const QString &caption, int width = 150);
    // Any other widget, in a column of its own (large) or as one small row.
    void addWidget(QWidget *widget, bool large = false);
    void addSeparator();

    // Folding: only groups made of buttons and sub-menus can fold; the width is the unfolded one.
    bool canCollapse() const;
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    int expandedWidth() const;
    int collapsedWidth() const;
    QToolButton *collapsedButton() const { return m_collapsedButton; }

private:
    void fillCollapsedMenu();
    void addLarge(QWidget *widget);
    void addSmall(QWidget *widget);

    QLabel *m_caption;
    QWidget *m_body;
    QHBoxLayout *m_columns;
    QToolButton *m_collapsedButton;
    QMenu *m_collapsedMenu;
    bool m_collapsed = false;
    QBoxLayout *m_smallColumn = nullptr;
    int m_smallRows = 0;
};

// One tab of the ribbon: a row of groups.
class RibbonTab : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    RibbonTab(const QString &name, const QString &caption, Ribbon *ribbon);

    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }

    RibbonGroup *addGroup(const QString &name, const QString &caption);
    QList<RibbonGroup *> groups() const;

    // Whether the tab is offered in the ribbon's tab row.
    void setTabVisible(bool visible);
    bool isTabVisible() const;
    // Makes this the ribbon's active tab; false when the tab is hidden.
    bool activate();

    // As narrow as the tab is with every group that can fold folded, so that the ribbon never
    // makes its window wider than the screen.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Folds the widest groups until the rest fit the tab's width, unfolds them when there is room.
    void fitGroups();

    Ribbon *m_ribbon;
    QString m_caption;
    QHBoxLayout *m_groups;
    bool m_fitting = false;
};

class Ribbon : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Office2007, Office2010 };

    explicit Ribbon(const QString &name = QStringLiteral("Ribbon"), QWidget *parent = nullptr);

    RibbonTab *addTab(const QString &name, const QString &caption);
    QList<RibbonTab *> tabs() const { return m_tabs; }
    RibbonTab *tab(const QString &name) const;

    void setTabVisible(RibbonTab *tab, bool visible);
    bool isTabVisible(const RibbonTab *tab) const;
    // A hidden tab cannot become active: false, and the active tab stays.
    bool setActiveTab(RibbonTab *tab);
    RibbonTab *activeTab() const;

    // The application button is shown while a backstage view is set; it opens the view.
    QToolButton *applicationButton() const { return m_applicationButton; }
    void setBackstageView(RibbonBackstageView *view);
    RibbonBackstageView *backstageView() const;

    // Quick-access toolbar: small picture buttons above the tabs, shown while it has buttons.
    RibbonButton *addQuickAccessButton(const QString &name, const QString &caption, QAction *action = nullptr);
    QWidget *quickAccessToolbar() const { return m_quickAccess; }

    QToolButton *helpButton() const { return m_helpButton; }
    void setHelpButtonVisible(bool visible);

    // Look: a colour scheme name such as "Office2010Blue" (its ending Blue, Silver or Black picks the
    // colours) and the 2007 or 2010 style of the tab row and application button.
    void setColorSchemeName(const QString &name);
    QString colorSchemeName() const { return m_colorSchemeName; }
    void setRibbonStyle(Style style);
    Style ribbonStyle() const { return m_style; }
    // Both from the user's settings: the 2010 style when the style name is "2010", else 2007.
    void setLook(const QString &colorSchemeName, const QString &ribbonStyleName);

signals:
    void activeTabChanged(vx::RibbonTab *tab);
    void helpButtonClicked();

private:
    friend class RibbonTab;
    void tabCaptionChanged(RibbonTab *tab);
    void onCurrentChanged(int index);
    void applyLook();

    QList<RibbonTab *> m_tabs;
    QWidget *m_quickAccess;
    QHBoxLayout *m_quickAccessLayout;
    QToolButton *m_applicationButton;
    QString m_applicationText; // its caption in the 2010 look, as translated; the 2007 look shows none
    QTabBar *m_tabBar;
    QToolButton *m_helpButton;
    QStackedWidget *m_pages;
    QPointer<RibbonBackstageView> m_backstage;
    QString m_colorSchemeName = QStringLiteral("Office2010Blue");
    Style m_style = Style::Office2010;
};

} // namespace vx
