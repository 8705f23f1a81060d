/*
 * Shows the current record of a data set as captioned rows, grouped in categories, with one editor
 * at a time placed over a value cell. Rows, their items and their editable flags lie in parallel
 * lists, and each item carries its index into them. Signals of the data set lead to refresh(),
 * which fills the value cells through textOf(). editRow() picks an editor by the row's kind,
 * commitEditor() writes its value to the data set, and closeEditor() returns the cell to plain
 * text. Focus leaving the grid also commits.
 */
#include "platform/ui/VerticalGrid.h"

#include "platform/crash/Guard.h"
#include "platform/ui/DateField.h"
#include "platform/ui/DateText.h"
#include "platform/ui/FreeTextList.h"
#include "platform/ui/GridFormat.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace vx {

namespace {

// Holds the row's index, in column 0. Categories have no such data, so an invalid value tells them
// from rows.
constexpr int kRowRole = Qt::UserRole + 1;

// The limits of a row's typed text.
void limitTyping(QLineEdit *line, const VerticalGridRow &row)
{
    // A combo that is not editable has no line edit and passes null here.
    if (!line)
        return;
    if (row.maxLength > 0)
        line->setMaxLength(row.maxLength);
    // The line edit is the validator's parent and deletes it with itself.
    if (!row.pattern.isEmpty())
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(row.pattern), line));
}

// Calls back on Return or Enter and swallows the key, so neither the editor nor a dialog's default
// button sees it. The editor is its parent, so the filter lasts as long as the editor does.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject *parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_onEnter;
};

// A row without buttons lends the buttons' column to its value, so that a long value (a country's
// full name) is not cut while the cell beside it stands empty. Both cells paint the value laid out
// over the two, each within its own bounds, so the row looks the same whichever is painted last.
class ValueDelegate : public QStyledItemDelegate {
public:
    explicit ValueDelegate(QTreeView *view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QModelIndex value = index.sibling(index.row(), 1);
        const QModelIndex buttons = index.sibling(index.row(), 2);
        // Painted the ordinary way: the caption, and rows where an editor or buttons occupy one of
        // the two cells.
        if (index.column() == 0 || !value.isValid() || !buttons.isValid() || m_view->indexWidget(value)
            || m_view->indexWidget(buttons)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QHeaderView *header = m_view->header();
        // The smaller position is the left edge even when the columns run from right to left.
        const int left = qMin(header->sectionViewportPosition(1), header->sectionViewportPosition(2));
        QStyleOptionViewItem whole = option;
        // With the value column at 120, 200 wide, and a buttons' column 30 wide, both cells lay
        // the text out over the same 230 pixels from 120 on.
        whole.rect = QRect(left, option.rect.top(), header->sectionSize(1) + header->sectionSize(2), option.rect.height());
        painter->save();
        // Clipping to the cell's own bounds lets each cell draw just its share of the common text.
        painter->setClipRect(option.rect, Qt::IntersectClip);
        QStyledItemDelegate::paint(painter, whole, value);
        painter->restore();
    }

private:
    QTreeView *m_view;
};

} // namespace

VerticalGrid::VerticalGrid(QWidget *parent) : QTreeWidget(parent)
{
    setItemDelegate(new ValueDelegate(this));
    setColumnCount(3);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view's built-in editing is off; editors come from editRow().
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header()->resizeSection(0, 120);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        // A double click on a category finds no index and is not reported.
        const QVariant index = item->data(0, kRowRole);
        if (index.isValid())
            emit rowDoubleClicked(m_rows.at(index.toInt()).name);
    });
    // The application's signal is used because the focus sits in child widgets such as the editor,
    // not just in the grid itself.
    connect(qApp, &QApplication::focusChanged, this, &VerticalGrid::focusChanged);
}

void VerticalGrid::addCategory(const QString &caption, const QString &name)
{
    // Rows added from now on go under this category, until the next one is added.
    m_category = new QTreeWidgetItem(this, {caption});
    QString key = name;
    // Without a name the key is built from the grid's name and the ASCII letters and digits of the
    // caption: grid "Info" with "Main data 1" gives "InfoCategoryMaindata1". If the grid is
    // unnamed too, the category is not registered and its caption cannot be reached by name.
    if (key.isEmpty() && !objectName().isEmpty()) {
        key = objectName() + QStringLiteral("Category");
        for (const QChar c : caption)
            if (c.isLetterOrNumber() && c.unicode() < 128)
                key += c;
    }
    if (!key.isEmpty())
        m_categories.append({key, m_category});
    QFont f = font();
    f.setBold(true);
    m_category->setFont(0, f);
    // Spanning and expanding are kept by the view, so the item has to be in the tree already.
    m_category->setFirstColumnSpanned(true);
    m_category->setExpanded(true);
}

void VerticalGrid::addRow(const VerticalGridRow &row)
{
    // Taken before the lists grow, this is the new row's place in all three. Later code uses one
    // index for the row, its flag and its item, so they must be extended together.
    const int index = int(m_rows.size());
    m_rows << row;
    // A row starts read-only until setRowEditable() allows editing.
    m_editable << false;
    auto *item = m_category ? new QTreeWidgetItem(m_category, {row.caption}) : new QTreeWidgetItem(this, {row.caption});
    item->setData(0, kRowRole, index);
    m_items << item;
    if (!row.buttons.isEmpty()) {
        auto *box = new QWidget(this);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(1);
        for (int b = 0; b < row.buttons.size(); ++b) {
            auto *button = new QToolButton(box);
            button->setObjectName(row.name + QStringLiteral("Button%1").arg(b));
            button->setText(row.buttons.at(b));
            button->setAutoRaise(true);
            // The name is copied into the lambda, since the row passed in may be gone when the
            // button is clicked. Buttons count from 0.
            connect(button, &QToolButton::clicked, this, [this, name = row.name, b] { emit buttonClicked(name, b); });
            h->addWidget(button);
        }
        setItemWidget(item, 2, box);
    }
    // A category that was collapsed in the meantime opens again.
    m_category ? m_category->setExpanded(true) : void();
    fitCaptionColumn();
    updateGeometry();
}

void VerticalGrid::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // The caption column's upper limit is a share of the viewport's width and changes with it.
    fitCaptionColumn();
}

void VerticalGrid::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QTreeWidget::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // The view repaints the changed cells, but a value can also be painted in the buttons' column,
    // so whole lines are repainted. The parent is passed along because row numbers count within a
    // category.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
        updateRow(r, topLeft.parent());
}

void VerticalGrid::updateRow(int row, const QModelIndex &parent)
{
    const QRect first = visualRect(model()->index(row, 0, parent));
    // A row inside a collapsed category has no valid rectangle and needs no repaint.
    if (first.isValid())
        viewport()->update(QRect(0, first.top(), viewport()->width(), first.height()));
}

void VerticalGrid::updateRow(QTreeWidgetItem *item)
{
    const QModelIndex index = indexFromItem(item);
    if (index.isValid())
        updateRow(index.row(), index.parent());
}

namespace {
constexpr int kLeastCaptionWidth = 120;
constexpr int kUsualValueChars = 20;
}

// Finds the width at which no row caption is cut. Categories are left out, as their captions span
// the columns.
int VerticalGrid::captionColumnWanted() const
{
    const QFontMetrics metrics(font());
    int widest = kLeastCaptionWidth;
    for (const QTreeWidgetItem *item : std::as_const(m_items)) {
        int depth = rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem *up = item->parent(); up; up = up->parent())
            ++depth;
        // A row inside a category stands at depth 2 with root decoration on: at an indentation of
        // 20 it needs its text width plus 40 and two average characters of margin.
        widest = qMax(widest, metrics.horizontalAdvance(item->text(0)) + depth * indentation() + 2 * metrics.averageCharWidth());
    }
    return widest;
}

QSize VerticalGrid::sizeHint() const
{
    // the caption column takes at most three fifths: the value column gets the other two, and room
    // for a usual value (a country's name, a catalogue number) whole
    const int caption = captionColumnWanted();
    // The added 1 makes up for integer division. A caption of 151 asks for 100 + 1 beside it, 252
    // in all, and three fifths of that is 151 again; 251 would give 150 and cut the caption. The
    // width of twenty characters takes over when it is larger.
    const int wanted = caption + qMax(caption * 2 / 3 + 1, kUsualValueChars * fontMetrics().averageCharWidth());
    const int chrome = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    return {qMax(QTreeWidget::sizeHint().width(), wanted + chrome), QTreeWidget::sizeHint().height()};
}

void VerticalGrid::fitCaptionColumn()
{
    // In a viewport of 400 a wanted 300 is cut to 240. The least width beats the share: at 180 the
    // limit would be 108, yet the column gets 120.
    header()->resizeSection(0, qMax(kLeastCaptionWidth, qMin(captionColumnWanted(), viewport()->width() * 3 / 5)));
}

int VerticalGrid::rowIndex(const QString &name) const
{
    // The first of several rows with the same name is found.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).name == name)
            return i;
    return -1;
}

QTreeWidgetItem *VerticalGrid::categoryItem(const QString &caption) const
{
    // Rows added before the first category are top-level items too; the row index they carry rules
    // them out.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(0) == caption && !topLevelItem(i)->data(0, kRowRole).isValid())
            return topLevelItem(i);
    return nullptr;
}

QStringList VerticalGrid::captionNames() const
{
    QStringList names;
    for (const auto &category : m_categories)
        names << category.first;
    // Unnamed rows and those marked by setUserCaption() are left out.
    for (const VerticalGridRow &row : m_rows)
        if (!row.name.isEmpty() && !row.userCaption)
            names << row.name;
    return names;
}

QString VerticalGrid::caption(const QString &name) const
{
    for (const auto &category : m_categories)
        if (category.first == name)
            return category.second->text(0);
    const int index = rowIndex(name);
    return index < 0 ? QString() : m_rows.at(index).caption;
}

void VerticalGrid::setCaption(const QString &name, const QString &caption)
{
    // Categories are searched before rows, here and in caption(), so a category hides a row of the
    // same name.
    for (const auto &category : m_categories)
        if (category.first == name) {
            category.second->setText(0, caption);
            return;
        }
    const int index = rowIndex(name);
    if (index < 0)
        return;
    // The caption is stored twice, in the row for caption() and in the item for display and
    // measuring, and both must change together.
    m_rows[index].caption = caption;
    if (QTreeWidgetItem *item = itemOf(index))
        item->setText(0, caption);
    fitCaptionColumn();
    updateGeometry();
}

void VerticalGrid::setUserCaption(const QString &name, const QString &caption)
{
    const int index = rowIndex(name);
    if (index < 0)
        return;
    setCaption(name, caption);
    // The mark takes the row out of captionNames().
    m_rows[index].userCaption = true;
}

void VerticalGrid::setProgramCaption(const QString &name, const QString &caption)
{
    setUserCaption(name, caption);
    // setUserCaption() has just set the mark; clearing it puts the row back among captionNames().
    if (const int index = rowIndex(name); index >= 0)
        m_rows[index].userCaption = false;
}

QTreeWidgetItem *VerticalGrid::itemOf(int index) const
{
    // Accepts the -1 of rowIndex(), so callers can pass its result on unchecked.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

void VerticalGrid::setDataSet(DataSet *dataSet)
{
    // The former data set must stop refreshing the grid before another takes its place.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &DataSet::reset, this, &VerticalGrid::refresh);
        connect(dataSet, &DataSet::currentChanged, this, &VerticalGrid::refresh);
        connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
            // A change in a record other than the current one is not shown here.
            if (m_dataSet && row == m_dataSet->position())
                refresh();
        });
        // The grid does not own the data set, which may be destroyed first; the methods test the
        // pointer before reading through it.
        connect(dataSet, &QObject::destroyed, this, [this] { m_dataSet = nullptr; });
    }
    refresh();
}

// Works out the shown text from the most specific source to the most general: display field,
// lookup, number format, then the value's own type.
QString VerticalGrid::textOf(int index) const
{
    const VerticalGridRow &row = m_rows.at(index);
    // Without an open data set, a record or the field, the row is blank.
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty() || !m_dataSet->hasField(row.field))
        return QString();
    // A display field replaces the value outright; neither lookup nor format is applied to it.
    if (!row.displayField.isEmpty() && m_dataSet->hasField(row.displayField))
        return m_dataSet->value(row.displayField).toString();
    const QVariant value = m_dataSet->value(row.field);
    if (value.isNull())
        return QString();
    // A key missing from the lookup list shows as blank. If the list is not open, the key itself
    // is shown by the cases below.
    if (row.kind == VerticalGridRow::Kind::Lookup && row.lookup.isValid() && row.lookup.dataSet->isActive()) {
        const QVariant shown = row.lookup.dataSet->lookup(row.lookup.keyField, {value}, row.lookup.resultField);
        return shown.isNull() ? QString() : shown.toString();
    }
    if (!row.format.isEmpty() && isNumericValue(value))
        return formatNumber(value.toDouble(), row.format);
    // Reached without a format: 3.5 appears with two decimals, as 3.50 or 3,50 depending on the
    // locale.
    if (value.typeId() == QMetaType::Double)
        return QLocale().toString(value.toDouble(), 'f', 2);
    if (value.typeId() == QMetaType::QDate)
        return shortDateText(value.toDate()); // as its editor shows it, the year in full
    QString text = value.toString();
    // The cell shows a memo on one line, so its line breaks become blanks.
    if (row.kind == VerticalGridRow::Kind::Memo)
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void VerticalGrid::refresh()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString text = textOf(i);
        m_items.at(i)->setText(1, text);
        // The tool tip gives the full text where the cell cuts it off.
        m_items.at(i)->setToolTip(1, text);
    }
}

QString VerticalGrid::displayText(const QString &name) const
{
    const int index = rowIndex(name);
    // Read from the cell, so it is the text as last refreshed, not a fresh look at the data set.
    return index < 0 ? QString() : m_items.at(index)->text(1);
}

void VerticalGrid::setRowFormat(const QString &name, const QString &format)
{
    const int index = rowIndex(name);
    if (index < 0)
        return;
    m_rows[index].format = format;
    const QString text = textOf(index);
    m_items.at(index)->setText(1, text);
    m_items.at(index)->setToolTip(1, text);
}

void VerticalGrid::setRowEditable(const QString &name, bool editable)
{
    const int index = rowIndex(name);
    // A row marked neverEditable refuses to be switched on but can still be switched off.
    if (index < 0 || (editable && m_rows.at(index).neverEditable))
        return;
    m_editable[index] = editable;
    // What was typed but not committed is dropped with the editor.
    if (!editable && index == m_editedRow)
        closeEditor();
}

bool VerticalGrid::isRowEditable(const QString &name) const
{
    const int index = rowIndex(name);
    return index >= 0 && m_editable.at(index);
}

void VerticalGrid::setAllReadOnly()
{
    for (bool &e : m_editable)
        e = false;
    closeEditor();
}

QString VerticalGrid::focusedRowName() const
{
    const QTreeWidgetItem *item = currentItem();
    // No current item, or a category, gives an empty name.
    const QVariant index = item ? item->data(0, kRowRole) : QVariant();
    return index.isValid() ? m_rows.at(index.toInt()).name : QString();
}

void VerticalGrid::setFocusedRow(const QString &name)
{
    if (QTreeWidgetItem *item = itemOf(rowIndex(name)))
        setCurrentItem(item);
}

bool VerticalGrid::editRow(const QString &name)
{
    const int index = rowIndex(name);
    // Editing needs an editable row and a current record in an open data set; otherwise nothing
    // changes and the caller gets false.
    if (index < 0 || !m_editable.at(index) || !m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return false;
    closeEditor();
    // This is a reference into m_rows, so a slot of editing() must not add rows. The value is read
    // after that signal and includes whatever a slot changed in the record.
    const VerticalGridRow &row = m_rows.at(index);
    emit editing(name);
    const QVariant value = m_dataSet->value(row.field);
    QWidget *editor = nullptr;
    if (row.kind == VerticalGridRow::Kind::Lookup || row.kind == VerticalGridRow::Kind::ValueList) {
        auto *combo = new QComboBox(this);
        combo->setMaxVisibleItems(15);
        // The blank first entry stands for null: choosing it clears the field, and a null value
        // starts on it.
        combo->addItem(QString(), QVariant());
        if (row.kind == VerticalGridRow::Kind::Lookup && row.lookup.isValid() && row.lookup.dataSet->isActive()) {
            DataSet *list = row.lookup.dataSet;
            const int key = list->fieldIndex(row.lookup.keyField);
            const int shown = list->fieldIndex(row.lookup.resultField);
            // If the key or result field is missing from the list, the loop does not run and the
            // blank entry remains alone.
            for (int r = 0; key >= 0 && shown >= 0 && r < list->recordCount(); ++r)
                combo->addItem(list->valueAt(r, shown).toString(), list->valueAt(r, key));
        } else if (row.values) {
            makeFreeTextList(combo);
            for (const QString &v : row.values())
                combo->addItem(v, v);
        }
        int at = value.isNull() ? 0 : combo->findData(value);
        // A stored value outside the list is appended so that it can be shown. With blank, A and B
        // present, a stored C becomes index 3. An unknown lookup key is not added and falls back
        // to the blank entry.
        if (at < 0 && row.kind == VerticalGridRow::Kind::ValueList) {
            combo->addItem(value.toString(), value);
            at = combo->count() - 1;
        }
        combo->setCurrentIndex(qMax(0, at));
        limitTyping(combo->lineEdit(), row);
        // activated() comes from the user's choice and not from setCurrentIndex() above, so
        // opening the editor commits nothing.
        connect(combo, &QComboBox::activated, this, [this] { commitEditor(); });
        editor = combo;
    } else if (row.kind == VerticalGridRow::Kind::Date) {
        auto *date = new DateField(this);
        date->setDate(value.toDate());
        connect(date, &QLineEdit::editingFinished, this, [this] { commitEditor(); });
        editor = date;
    } else {
        auto *line = new QLineEdit(value.toString(), this);
        limitTyping(line, row);
        connect(line, &QLineEdit::editingFinished, this, [this] { commitEditor(); });
        editor = line;
    }
    editor->setObjectName(name + QStringLiteral("Editor"));
    // The commit comes first, so slots of enterPressed() find the new value in the data set if it
    // was accepted.
    editor->installEventFilter(new EnterFilter(editor, [this] {
        commitEditor();
        emit enterPressed();
    }));
    // commitEditor() does nothing until both members are set, so they are stored before the editor
    // is shown and focused.
    m_editor = editor;
    m_editedRow = index;
    setCurrentItem(m_items.at(index));
    // From here on the view owns the editor.
    setItemWidget(m_items.at(index), 1, editor);
    updateRow(m_items.at(index)); // the value no longer runs on beside the editor
    editor->setFocus();
    return true;
}

// Runs on Enter, on a choice in the combo, when an editor finishes and when the focus leaves the
// grid, so it can be called more than once for one change. The comparison with the old value makes
// the repeats harmless.
void VerticalGrid::commitEditor()
{
    if (!m_editor || m_editedRow < 0 || !m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return;
    const VerticalGridRow &row = m_rows.at(m_editedRow);
    QVariant value;
    QString shown;
    // Tested before QLineEdit: DateField has that class's signals, and the plain branch would
    // store its text instead of a date.
    if (auto *date = qobject_cast<DateField *>(m_editor)) {
        if (!date->takeTyped())
            return; // refused: the row keeps its date
        value = date->date().isValid() ? QVariant(date->date()) : QVariant();
        shown = date->text();
    } else if (auto *combo = qobject_cast<QComboBox *>(m_editor)) {
        shown = combo->currentText();
        // A value list stores the text itself, which may have been typed; a lookup stores the key
        // behind the chosen entry. An empty result becomes null.
        value = row.kind == VerticalGridRow::Kind::ValueList ? QVariant(combo->currentText()) : combo->currentData();
        if (value.toString().isEmpty())
            value = QVariant();
    } else if (auto *line = qobject_cast<QLineEdit *>(m_editor)) {
        value = line->text().isEmpty() ? QVariant() : QVariant(line->text());
        shown = line->text();
    }
    const QVariant old = m_dataSet->value(row.field);
    // Compared as text, so a number 5 and a typed "5" count as equal. Two nulls are equal as well,
    // and an untouched row does not put the data set into edit mode.
    if (old.isNull() == value.isNull() && (value.isNull() || old.toString() == value.toString()))
        return;
    try {
        // A record already being edited is carried on with. The change is not posted here.
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
        m_dataSet->setValue(row.field, value);
    } catch (...) {
        // a value the field cannot take is refused with its reason; the row keeps what it had
        reportException(std::current_exception(), this);
        // The editor stays open with the refused input, and valueCommitted() is not emitted.
        return;
    }
    emit valueCommitted(row.name, shown);
}

void VerticalGrid::closeEditor()
{
    if (!m_editor)
        return;
    // Both members are cleared before hide(), because hiding moves the focus and can call
    // commitEditor(), which then finds no editor and returns.
    QWidget *editor = std::exchange(m_editor, nullptr);
    const int index = std::exchange(m_editedRow, -1);
    // gone from view at once; the view deletes it when control is back in the event loop
    editor->hide();
    removeItemWidget(m_items.at(index), 1);
    // Fills the cell from the data set, so the text is what was stored, not what was typed.
    refresh();
    updateRow(m_items.at(index)); // the value runs on over the buttons' column again
}

bool VerticalGrid::owns(QWidget *w) const
{
    // The grid itself counts, as does a popup whose parents lead back to it; null does not.
    for (; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

VerticalGrid::~VerticalGrid()
{
    // ~QWidget hands the focus on, which would call focusChanged on a grid already torn down and
    // commit its editor into a gone row
    disconnect(qApp, &QApplication::focusChanged, this, &VerticalGrid::focusChanged);
}

void VerticalGrid::focusChanged(QWidget *old, QWidget *now)
{
    // Moves between an editor and the grid's buttons stay inside and are ignored. When the
    // application loses the focus, the new widget is null and counts as outside.
    if (owns(old) && !owns(now)) {
        // Committing first means that slots of exited() see the record with the accepted value.
        commitEditor();
        emit exited();
    }
}

} // namespace vx
