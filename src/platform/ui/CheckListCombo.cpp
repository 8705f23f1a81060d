/*
 * Keeps the checked state of a list of items in m_items and mirrors it in a drop-down list widget
 * and a read-only edit. Row n of the list is item n, so both must grow and empty together. Changes
 * by code go through setChecked, which updates the list; ticks by the user come back through
 * listItemChanged. Both ways end in updateText and changed(). m_syncing is set while code touches
 * the list, so that its itemChanged signal is not taken for a tick by the user.
 */
#include "platform/ui/CheckListCombo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

CheckListCombo::CheckListCombo(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setReadOnly(true);
    m_edit->setFrame(false);
    // Focus given to the edit goes to the combo, so keys arrive in keyPressEvent.
    m_edit->setFocusProxy(this);
    m_edit->installEventFilter(this);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("dropDown"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] { isPopupVisible() ? hidePopup() : showPopup(); });

    // The Popup flag makes this child a window of its own that closes on a press outside it; the
    // combo still owns and deletes it.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(m_popup);
    m_list->setObjectName(QStringLiteral("list"));
    popupLayout->addWidget(m_list);
    connect(m_list, &QListWidget::itemChanged, this, &CheckListCombo::listItemChanged);
}

CheckListCombo::~CheckListCombo() = default;

int CheckListCombo::addItem(const QString &description, const QVariant &tag, const QString &shortDescription)
{
    Item item;
    item.description = description;
    item.shortDescription = shortDescription.isEmpty() ? description : shortDescription;
    item.tag = tag;
    m_items.append(item);
    // Setting the flags and the check state makes the list emit itemChanged, which must not reach
    // the handler as a change.
    m_syncing = true;
    auto *li = new QListWidgetItem(description, m_list);
    li->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    li->setCheckState(Qt::Unchecked);
    m_syncing = false;
    return int(m_items.size()) - 1;
}

void CheckListCombo::clear()
{
    // Read before the items go, since afterwards there is nothing left to tell whether changed()
    // is due.
    const bool hadChecks = !checkedIndexes().isEmpty();
    m_items.clear();
    m_syncing = true;
    m_list->clear();
    m_syncing = false;
    updateText();
    if (hadChecks)
        emit changed();
}

QString CheckListCombo::description(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).description : QString();
}

QString CheckListCombo::shortDescription(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).shortDescription : QString();
}

QVariant CheckListCombo::tag(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).tag : QVariant();
}

int CheckListCombo::indexOfTag(const QVariant &tag) const
{
    // Tags match when equal or when their texts are equal, so the number 5 finds an item tagged
    // "5". With duplicate tags the first item wins.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).tag == tag || m_items.at(i).tag.toString() == tag.toString())
            return i;
    return -1;
}

bool CheckListCombo::isChecked(int index) const
{
    return index >= 0 && index < m_items.size() && m_items.at(index).checked;
}

void CheckListCombo::setChecked(int index, bool checked)
{
    // Besides guarding the index, this stops a call that changes nothing from emitting changed().
    if (index < 0 || index >= m_items.size() || m_items.at(index).checked == checked)
        return;
    m_items[index].checked = checked;
    m_syncing = true;
    m_list->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_syncing = false;
    updateText();
    emit changed();
}

// Makes the checks equal to the given tags: items not named are unchecked, and tags without an
// item are ignored. changed() comes once for each item that flips, while later items still have
// their old state. With item 1 checked, passing tags 2 and 3 emits it three times.
void CheckListCombo::setCheckedTags(const QVariantList &tags)
{
    for (int i = 0; i < m_items.size(); ++i) {
        bool found = false;
        for (const QVariant &t : tags)
            if (t == m_items.at(i).tag || t.toString() == m_items.at(i).tag.toString())
                found = true;
        setChecked(i, found);
    }
}

void CheckListCombo::clearChecks()
{
    for (int i = 0; i < m_items.size(); ++i)
        setChecked(i, false);
}

QVariantList CheckListCombo::checkedTags() const
{
    QVariantList out;
    for (const Item &item : m_items)
        if (item.checked)
            out << item.tag;
    return out;
}

QList<int> CheckListCombo::checkedIndexes() const
{
    QList<int> out;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).checked)
            out << i;
    return out;
}

QString CheckListCombo::text() const
{
    return m_edit->text();
}

void CheckListCombo::setDelimiter(const QString &delimiter)
{
    m_delimiter = delimiter;
    updateText();
}

void CheckListCombo::showPopup()
{
    // Must come before the measuring below, because a handler may add items and so change the rows
    // and the width.
    emit aboutToShowPopup();
    // No items still give one row, and 30 items give 12 rows with the rest reached by scrolling.
    const int rows = qBound(1, int(m_items.size()), 12);
    // An empty list has a row hint of -1, so the font height keeps the popup usable. Three rows of
    // 20 pixels give a height of 66.
    const int rowHeight = qMax(m_list->sizeHintForRow(0), fontMetrics().height() + 4);
    m_popup->resize(qMax(width(), m_list->sizeHintForColumn(0) + 40), rows * rowHeight + 6);
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_list->setFocus();
}

void CheckListCombo::hidePopup()
{
    m_popup->hide();
}

bool CheckListCombo::isPopupVisible() const
{
    return m_popup->isVisible();
}

QSize CheckListCombo::sizeHint() const
{
    // The 2 covers the layout's one-pixel margins above and below the edit.
    return QSize(150, m_edit->sizeHint().height() + 2);
}

bool CheckListCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::MouseButtonPress) {
        // The event's position is relative to the edit, not the combo; that does no harm as
        // mousePressEvent reads only the button. Returning true keeps the edit from handling the
        // press itself.
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CheckListCombo::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) || event->key() == Qt::Key_F4) {
        showPopup();
        return;
    }
    // Without items these keys go to the base class like any other key.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !m_items.isEmpty()) {
        clearChecks();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CheckListCombo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        isPopupVisible() ? hidePopup() : showPopup();
        return;
    }
    QFrame::mousePressEvent(event);
}

void CheckListCombo::updateText()
{
    QStringList parts;
    for (const Item &item : m_items)
        if (item.checked)
            parts << item.shortDescription;
    m_edit->setText(parts.join(m_delimiter));
    // Shows the start of a text too long for the edit, where setText would leave the cursor at the
    // end.
    m_edit->setCursorPosition(0);
}

void CheckListCombo::listItemChanged(QListWidgetItem *item)
{
    if (m_syncing)
        return;
    // A row without an entry in m_items is ignored.
    const int index = m_list->row(item);
    if (index < 0 || index >= m_items.size())
        return;
    const bool checked = item->checkState() == Qt::Checked;
    // itemChanged also fires for changes other than the check state, and those must not emit
    // changed().
    if (m_items.at(index).checked == checked)
        return;
    // The list already shows the new state, so only the item and the text are brought into line.
    m_items[index].checked = checked;
    updateText();
    emit changed();
}

} // namespace vx
