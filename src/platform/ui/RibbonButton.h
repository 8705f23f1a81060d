#pragma once
// Commands of the ribbon: an item (a QAction that can be bound to another action at any time), the
// button that shows an item, the sub-menu button and the captioned combo.
#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QToolButton>

class QMenu;

namespace vx {

// One ribbon command. It takes caption, picture, hint, enabled, visible and checked state from the
// action it is bound to and triggers that action when the user chooses it. The bound action may
// belong to a form that is created after the ribbon, may be replaced at any time and may be
// destroyed first (the item is then disabled). Without a bound action the item is a command of its
// own: code connects to triggered().
class RibbonItem : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ text WRITE setText)
    Q_PROPERTY(bool down READ isDown WRITE setDown)
public:
    explicit RibbonItem(const QString &name, const QString &caption = QString(), QObject *parent = nullptr);

    // Binds the item to an action; nullptr removes the binding and enables the item.
    void bind(QAction *action);
    QAction *boundAction() const { return m_action; }

    // A check-style item keeps a down state of its own even when its action has none.
    void setCheckStyle(bool on);
    bool isCheckStyle() const { return m_checkStyle; }

    // An item with a caption of its own keeps it (and its tool tip) when bound to an action whose
    // text is written for another place.
    void setOwnCaption(bool on) { m_ownCaption = on; }

    // The down (pressed, latched) state; setting it makes the item a check-style item.
    void setDown(bool down);
    bool isDown() const { return isChecked(); }

signals:
    // The user chose the item; emitted before its bound action is triggered.
    void choosing();

private:
    void syncFromAction();
    void forwardTrigger();

    QPointer<QAction> m_action;
    QMetaObject::Connection m_changedConnection;
    QMetaObject::Connection m_destroyedConnection;
    bool m_checkStyle = false;
    bool m_ownCaption = false;
};

// A ribbon button: a large button (picture above the caption) or a small one (picture beside it).
// Its state lives in item(); the button shows that item, so caption, picture, enabled and down state
// are set on the item or through the helpers below.
class RibbonButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    enum class Size { Large, Small };

    RibbonButton(const QString &name, const QString &caption, Size size, QWidget *parent = nullptr);

    RibbonItem *item() const { return m_item; }
    Size buttonSize() const { return m_size; }

    void bind(QAction *action) { m_item->bind(action); }
    QAction *boundAction() const { return m_item->boundAction(); }

    void setCaption(const QString &caption) { m_item->setText(caption); }
    QString caption() const { return m_item->text(); }
    void setPicture(const QIcon &picture) { m_item->setIcon(picture); }
    QIcon picture() const { return m_item->icon(); }
    void setDown(bool down) { m_item->setDown(down); }
    bool isDown() const { return m_item->isDown(); }
    void setItemEnabled(bool enabled) { m_item->setEnabled(enabled); }

    QSize sizeHint() const override;

private:
    void followItem();

    RibbonItem *m_item;
    Size m_size;
    bool m_hiddenByItem = false;
};

// A button that opens a menu of ribbon items; its own caption and picture change at run time (the
// module menu shows the active module, the view menu the chosen view).
class RibbonSubMenu : public RibbonButton
{
    Q_OBJECT
public:
    RibbonSubMenu(const QString &name, const QString &caption, Size size, QWidget *parent = nullptr);

    // A menu entry, optionally bound to an action at once.
    RibbonItem *addItem(const QString &name, const QString &caption, QAction *action = nullptr);
    void addSeparator();
    QList<RibbonItem *> items() const;
    QMenu *popupMenu() const { return m_menu; }

private:
    QMenu *m_menu;
};

// A drop-down list with a caption in front of it ("Current:").
class RibbonCombo : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    RibbonCombo(const QString &name, const QString &caption, QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const;
    QLabel *captionLabel() const { return m_caption.data(); }

    void setVisible(bool visible) override;

private:
    QPointer<QLabel> m_caption;
};

} // namespace vx
