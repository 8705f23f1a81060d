/*
 * Creates the number, money, date and look-up editors, binds them to dataset fields, and holds the
 * person cell editor and the row-sum calculation. A whole-number editor switches between formatted
 * text and plain digits as focus moves; setDisplayText stores the formatted text and its number on
 * the editor, and editorNumber uses that pair to get the number back. bindNumber does the
 * switching for editors tied to a field, NumberDisplay for unbound ones. Keyed boxes share one
 * convention: entry 0 is blank and stands for no key, so fillKeyedList, bindKeyedList and the
 * person delegate must agree on it.
 */
#include "collection/CollectionHoldingEditors.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnexList.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DateField.h"
#include "platform/ui/GridFormat.h"
#include "platform/ui/MoneyEdit.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <cmath>

namespace CollectionHoldings {

namespace {

// Counts the sign too, so typed values run from -99999999 to 999999999 and fit the int that
// editorNumber parses into.
constexpr int kTypedLength = 9;
// The stored number is valid only while the editor's text still equals the stored text. Typing
// makes the two differ, so nothing has to clear these properties.
const char *const kShownText = "shownText";
const char *const kShownNumber = "shownNumber";

// Puts the display text of a number into an editor: the text may be longer than what can be typed
// (group separators, the currency), so the length limit does not cut it; editorNumber reads the
// number back from it.
void setDisplayText(QLineEdit *editor, const QVariant &number, const QString &text)
{
    // The limit must grow before setText, which cuts text to it: 123456789 with group separators
    // takes 11 characters. setText does not apply the validator, so separators and currency can be
    // shown.
    editor->setMaxLength(qMax(kTypedLength, int(text.size())));
    editor->setText(text);
    editor->setProperty(kShownText, text);
    editor->setProperty(kShownNumber, number);
}

QString editText(const QVariant &v)
{
    // Null becomes empty text, not "0", so an unset field stays distinct from a zero.
    if (!v.isValid() || v.isNull())
        return QString();
    return QString::number(v.toLongLong());
}

} // namespace

QLineEdit *wholeNumberEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(kTypedLength);
    edit->setAlignment(Qt::AlignRight);
    // The pattern lets a lone "-" and an empty text through, as steps on the way to a number;
    // editorNumber turns both into null.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), edit));
    return edit;
}

vx::MoneyEdit *moneyEdit(QWidget *parent, const char *name)
{
    auto *edit = new vx::MoneyEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

vx::DateField *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = new vx::DateField(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Tries three sources in order: the money editor's own value, the number stored with an unchanged
// display text, then the typed digits.
QVariant editorNumber(const QLineEdit *editor)
{
    if (const auto *money = qobject_cast<const vx::MoneyEdit *>(editor))
        return money->value();
    // A text such as "1,234" would fail in toInt, so its number comes from the property. The empty
    // check matters because an unset property also reads as an empty string and would match an
    // empty editor.
    if (!editor->text().isEmpty() && editor->text() == editor->property(kShownText).toString())
        return editor->property(kShownNumber);
    QString text = editor->text().trimmed();
    if (text.isEmpty() || text == QLatin1String("-"))
        return QVariant();
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? QVariant(v) : QVariant();
}

void bindNumber(vx::DataLink &link, QLineEdit *editor, const QString &field, bool whole, const QString &displayFormat)
{
    // A money editor formats itself, so it needs only the format and a plain binding. The rest of
    // the method serves whole numbers.
    if (auto *money = qobject_cast<vx::MoneyEdit *>(editor); money && !whole) {
        money->setDisplayFormat(displayFormat);
        link.bind(money, field);
        return;
    }
    // the display format while the editor has no focus, the plain number while typing
    auto show = [editor, displayFormat](const QVariant &v) {
        // Kept for FocusIn, which falls back on it when the text yields no number.
        editor->setProperty("fieldValue", v);
        if (!v.isValid() || v.isNull())
            editor->setText(QString());
        else if (editor->hasFocus())
            editor->setText(editText(v));
        else
            setDisplayText(editor, v, vx::formatNumber(v.toDouble(), displayFormat));
    };
    link.bind(editor, field, show, [editor]() -> QVariant { return editorNumber(editor); });
    // textEdited fires for user input but not for setText, so switching between display and plain
    // text does not report an edit.
    QObject::connect(editor, &QLineEdit::textEdited, &link, [&link, editor] { link.notifyEdited(editor); });
    // The number is read before the commit, so the display text set afterwards does not depend on
    // what the commit leaves in the editor.
    QObject::connect(editor, &QLineEdit::editingFinished, &link, [&link, editor, displayFormat] {
        const QVariant v = editorNumber(editor);
        link.commit();
        if (v.isValid())
            setDisplayText(editor, v, vx::formatNumber(v.toDouble(), displayFormat));
    });
    // typing starts from the plain number
    class FocusIn : public QObject {
    public:
        explicit FocusIn(QLineEdit *e) : QObject(e), m_edit(e) { e->installEventFilter(this); }
        bool eventFilter(QObject *, QEvent *ev) override
        {
            if (ev->type() == QEvent::FocusIn && !m_edit->isReadOnly()) {
                // Read before the limit shrinks: setMaxLength would cut a longer display text,
                // which would then no longer match its stored copy.
                const QString typed = editText(editorNumberOrField());
                m_edit->setMaxLength(kTypedLength);
                m_edit->setText(typed);
            }
            // Returning false lets the editor handle the focus event itself as well.
            return false;
        }

    private:
        QVariant editorNumberOrField() const
        {
            const QVariant typed = editorNumber(m_edit);
            return typed.isValid() ? typed : m_edit->property("fieldValue");
        }
        QLineEdit *m_edit;
    };
    // Not a leak: the filter is a child of the editor and is deleted with it.
    new FocusIn(editor);
}

NumberDisplay::NumberDisplay(QLineEdit *editor)
    : QObject(editor)
    , m_edit(editor)
{
    editor->installEventFilter(this);
}

void NumberDisplay::setFormat(const QString &displayFormat)
{
    m_format = displayFormat;
    display();
}

bool NumberDisplay::eventFilter(QObject *, QEvent *ev)
{
    if (ev->type() == QEvent::FocusIn && !m_edit->isReadOnly())
        typing();
    else if (ev->type() == QEvent::FocusOut)
        display();
    return false;
}

void NumberDisplay::display()
{
    const QVariant v = editorNumber(m_edit);
    // Without a format or a number the text stays as it is. Calling this on text already formatted
    // is harmless, since editorNumber returns the stored number and not the formatted digits.
    if (m_format.isEmpty() || !v.isValid() || v.isNull())
        return;
    // the editor's own text changes between display and typing; listeners see only what the user
    // typed
    const QSignalBlocker quiet(m_edit);
    setDisplayText(m_edit, v, vx::formatNumber(v.toDouble(), m_format));
}

void NumberDisplay::typing()
{
    // The number has to be taken before the limit drops to 9; "12,345,678" has 10 characters and
    // would lose its last digit.
    const QVariant v = editorNumber(m_edit);
    const QSignalBlocker quiet(m_edit);
    m_edit->setMaxLength(kTypedLength);
    if (v.isValid() && !v.isNull())
        m_edit->setText(editText(v));
}

void bindDate(vx::DataLink &link, vx::DateField *editor, const QString &field)
{
    link.bind(editor, field);
}

void fillKeyedList(QComboBox *box, vx::DataSet *list)
{
    // Saved before clear(), which drops the entries together with their keys.
    const QVariant shown = box->currentData();
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString(), QVariant());
    if (list && list->isActive()) {
        const int id = list->fieldIndex(QStringLiteral("ID"));
        const int name = list->fieldIndex(QStringLiteral("NAME"));
        for (int r = 0; id >= 0 && name >= 0 && r < list->recordCount(); ++r)
            box->addItem(list->valueAt(r, name).toString(), list->valueAt(r, id));
    }
    // A key that is no longer in the list gives -1 and falls back to the blank entry.
    const int at = shown.isValid() ? box->findData(shown) : 0;
    box->setCurrentIndex(qMax(0, at));
}

void bindKeyedList(vx::DataLink &link, QComboBox *box, const QString &field)
{
    link.bind(box, field,
              [box](const QVariant &v) {
                  const int at = v.isNull() || !v.isValid() ? 0 : box->findData(v);
                  box->setCurrentIndex(qMax(0, at));
              },
              [box]() -> QVariant {
                  const QVariant v = box->currentData();
                  return v.isValid() && !v.isNull() ? v : QVariant();
              });
    // activated comes from a user's pick only, so setCurrentIndex in the display function above
    // does not count as an edit.
    QObject::connect(box, &QComboBox::activated, &link, [&link, box] { link.notifyEdited(box); });
}

void enableWhileRows(QObject *context, vx::DataSet *set, const QList<QAction *> &commands, bool unloadedHasRows)
{
    // The lambda copies the action pointers, so the actions must live as long as context, whose
    // destruction ends the connections.
    const auto follow = [set, commands, unloadedHasRows] {
        const bool row = set->isActive() ? !set->isEmpty() : unloadedHasRows;
        for (QAction *a : commands)
            a->setEnabled(row);
    };
    for (auto signal : {&vx::DataSet::reset, &vx::DataSet::layoutChanged})
        QObject::connect(set, signal, context, follow);
    for (auto signal : {&vx::DataSet::rowInserted, &vx::DataSet::rowRemoved})
        QObject::connect(set, signal, context, follow);
    follow();
}

vx::DataSet *PeopleList()
{
    TDMVarnexList *lists = vx::AppContext::current().DMVarnexList;
    if (!lists || !lists->tabPeople)
        return nullptr;
    // Opened on first use; a null result is fine for fillKeyedList, which then offers just the
    // blank entry.
    if (!lists->tabPeople->isActive())
        lists->SetDataSetPeople(true);
    return lists->tabPeople;
}

QWidget *PersonCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("personBox"));
    box->setMaxVisibleItems(15);
    fillKeyedList(box, PeopleList());
    // a pick is the edit: the row does not wait for the box to lose the focus
    auto *self = const_cast<PersonCellDelegate *>(this);
    QObject::connect(box, &QComboBox::activated, self, [self, box] { emit self->commitData(box); });
    return box;
}

void PersonCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QVariant id = index.data(Qt::EditRole);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(vx::isNull(id) ? 0 : qMax(0, box->findData(id)));
}

void PersonCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // The blank entry carries an invalid variant while the model may hold a typed null; the check
    // below treats both as no person.
    const QVariant id = box->currentData();
    // an unchanged person is no edit of the row
    if (id == index.data(Qt::EditRole) || (vx::isNull(id) && vx::isNull(index.data(Qt::EditRole))))
        return;
    model->setData(index, vx::isNull(id) ? QVariant() : id, Qt::EditRole);
}

// Quantity 2.9 and value 10 give 20; quantity 0.5 is cut to 0, counts as 1 and gives 10; a value
// of -5 gives 0 whatever the quantity.
double RowSum(const QVariant &quantity, const QVariant &value)
{
    double q = 1;
    if (quantity.isValid() && !quantity.isNull() && std::trunc(quantity.toDouble()) != 0)
        q = std::trunc(quantity.toDouble());
    const double v = value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
    return v > 0 ? q * v : 0.0;
}

} // namespace CollectionHoldings
