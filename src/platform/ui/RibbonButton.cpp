/*
 * Lets one action stand in for another and shows it as a button, a menu entry or, for lists, a
 * combo with its label. Changes of a bound action flow into the item through syncFromAction(), and
 * a user's choice flows out through forwardTrigger(), which triggers the bound action and then
 * syncs again. A button uses its item as the default action and copies the item's visibility
 * itself. The sub-menu fills a menu with the same kind of item, and the combo keeps a separate
 * label in step with itself.
 */
#include "platform/ui/RibbonButton.h"

#include "platform/i18n/Translator.h"

#include <QLabel>
#include <QMenu>

namespace vx {

// ---------------------------------------------------------------------------------------- item

RibbonItem::RibbonItem(const QString &name, const QString &caption, QObject *parent)
    : QAction(caption, parent)
{
    setObjectName(name);
    connect(this, &QAction::triggered, this, &RibbonItem::forwardTrigger);
}

void RibbonItem::bind(QAction *action)
{
    // Bound to itself, the item would trigger itself again from forwardTrigger() without end.
    if (action == this)
        return;
    // The old connections go before the new action is stored, so an earlier action can no longer
    // change the item or disable it when destroyed.
    disconnect(m_changedConnection);
    disconnect(m_destroyedConnection);
    m_action = action;
    if (!action) {
        // Checkability falls back to the item's own check style; the caption and picture last
        // taken over stay.
        setCheckable(m_checkStyle);
        setEnabled(true);
        return;
    }
    m_changedConnection = connect(action, &QAction::changed, this, &RibbonItem::syncFromAction);
    // The form that owns the action may go first; its commands are then no longer available.
    m_destroyedConnection = connect(action, &QObject::destroyed, this, [this] {
        m_action = nullptr;
        setEnabled(false);
    });
    syncFromAction();
}

void RibbonItem::setCheckStyle(bool on)
{
    m_checkStyle = on;
    // Either side can ask for a checkable item, so switching the style off leaves it checkable
    // while its action is.
    setCheckable(on || (m_action && m_action->isCheckable()));
}

void RibbonItem::setDown(bool down)
{
    // Going through the check style, not plain setCheckable(), keeps the down state possible when
    // a later sync meets an action that is not checkable.
    if (!isCheckable())
        setCheckStyle(true);
    setChecked(down);
}

void RibbonItem::syncFromAction()
{
    if (!m_action)
        return;
    if (!m_ownCaption) {
        setText(m_action->text());
        setToolTip(m_action->toolTip());
    }
    // An action without a picture leaves the item the one it was given.
    if (!m_action->icon().isNull())
        setIcon(m_action->icon());
    setStatusTip(m_action->statusTip());
    setEnabled(m_action->isEnabled());
    setVisible(m_action->isVisible());
    setCheckable(m_checkStyle || m_action->isCheckable());
    // A plain action has no checked state to pass on, so a check-style item bound to one keeps its
    // own.
    if (m_action->isCheckable())
        setChecked(m_action->isChecked());
}

void RibbonItem::forwardTrigger()
{
    // Slots of choosing() and of the bound action may delete this item, so the guard is asked
    // before members are touched again. The action is read after choosing(), so a binding changed
    // there already counts.
    QPointer<RibbonItem> self(this);
    emit choosing();
    if (!self || !m_action)
        return;
    m_action->trigger();
    // A checked action of an exclusive group stays checked when triggered and reports no change, so
    // the item's own toggle is put right here.
    if (self)
        syncFromAction();
}

// -------------------------------------------------------------------------------------- button

RibbonButton::RibbonButton(const QString &name, const QString &caption, Size size, QWidget *parent)
    : QToolButton(parent)
    , m_item(new RibbonItem(name, caption, this))
    , m_size(size)
{
    setObjectName(name);
    setAutoRaise(true);
    // A click leaves the keyboard focus where it was, for instance in a field being edited.
    setFocusPolicy(Qt::NoFocus);
    if (size == Size::Large) {
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(32, 32));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(16, 16));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    setDefaultAction(m_item);
    connect(m_item, &QAction::changed, this, &RibbonButton::followItem);
    followItem();
}

// Raises the style's hint to a least size: a large button hinted at 40 x 60 becomes 48 x 66, one
// at 70 x 60 becomes 70 x 66. Small buttons have a least height of 22 and no least width.
QSize RibbonButton::sizeHint() const
{
    QSize s = QToolButton::sizeHint();
    if (m_size == Size::Large)
        s = QSize(qMax(s.width(), 48), qMax(s.height(), 66));
    else
        s.setHeight(qMax(s.height(), 22));
    return s;
}

void RibbonButton::followItem()
{
    // QToolButton follows its default action's text, picture and state but not its visibility. Only
    // a button that its item hid is shown again, so a button without a parent never pops up.
    if (!m_item->isVisible()) {
        m_hiddenByItem = true;
        setVisible(false);
    } else if (m_hiddenByItem) {
        m_hiddenByItem = false;
        setVisible(true);
    }
}

// ------------------------------------------------------------------------------------ sub-menu

RibbonSubMenu::RibbonSubMenu(const QString &name, const QString &caption, Size size, QWidget *parent)
    : RibbonButton(name, caption, size, parent)
    , m_menu(new QMenu(this))
{
    m_menu->setObjectName(name + QStringLiteral("Menu"));
    setMenu(m_menu);
    // The menu opens on the press, and in this mode Qt does not trigger the button's own action.
    setPopupMode(QToolButton::InstantPopup);
}

RibbonItem *RibbonSubMenu::addItem(const QString &name, const QString &caption, QAction *action)
{
    auto *entry = new RibbonItem(name, caption, m_menu);
    m_menu->addAction(entry);
    if (action)
        entry->bind(action);
    return entry;
}

void RibbonSubMenu::addSeparator()
{
    m_menu->addSeparator();
}

// Reads the entries back from the menu, so they come in menu order; separators are plain actions
// and drop out in the cast.
QList<RibbonItem *> RibbonSubMenu::items() const
{
    QList<RibbonItem *> result;
    for (QAction *a : m_menu->actions())
        if (auto *entry = qobject_cast<RibbonItem *>(a))
            result << entry;
    return result;
}

// --------------------------------------------------------------------------------------- combo

RibbonCombo::RibbonCombo(const QString &name, const QString &caption, QWidget *parent)
    : QComboBox(parent)
    , m_caption(new QLabel(caption, parent))
{
    // The label is a sibling of the combo under the same parent and may be destroyed first, which
    // is why it is held in a QPointer and tested before use.
    setObjectName(name);
    m_caption->setObjectName(name + QStringLiteral("Caption"));
    m_caption->setProperty(kNoTranslateProperty, true); // shows the combo's caption
    m_caption->setBuddy(this);
    // The caption goes wherever the combo goes.
    connect(this, &QObject::destroyed, m_caption, &QObject::deleteLater);
}

void RibbonCombo::setCaption(const QString &caption)
{
    if (m_caption)
        m_caption->setText(caption);
}

QString RibbonCombo::caption() const
{
    return m_caption ? m_caption->text() : QString();
}

// show() and hide() end up in this virtual method, so the label follows them too.
void RibbonCombo::setVisible(bool visible)
{
    QComboBox::setVisible(visible);
    if (m_caption)
        m_caption->setVisible(visible);
}

} // namespace vx
