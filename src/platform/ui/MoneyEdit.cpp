#include "platform/ui/MoneyEdit.h"

#include "platform/ui/GridFormat.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolTip>

namespace vx {

namespace {

bool isNone(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The currency a display format shows: its text beside the digits (",0.00## Kč" shows "Kč").
QString currencyOf(const QString &format)
{
    QString text = format.section(QLatin1Char(';'), 0, 0);
    static const QRegularExpression digits(QStringLiteral("[0#,.\"']"));
    return text.remove(digits).trimmed();
}

bool sameNumber(const QVariant &a, const QVariant &b)
{
    if (isNone(a) || isNone(b))
        return isNone(a) == isNone(b);
    return a.toDouble() == b.toDouble();
}

} // namespace

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // text put in by code is read as typed text; the field's own display blocks this
    connect(this, &QLineEdit::textChanged, this, [this] { m_typed = true; });
    // Enter and leaving the field read the text before anyone else hears of it
    connect(this, &QLineEdit::editingFinished, this, [this] { takeTyped(); });
}

QVariant MoneyEdit::value() const
{
    if (!m_typed)
        return m_value;
    const MoneyReading r = parser().read(text());
    return r.isRefused() ? m_value : read(r);
}

void MoneyEdit::setValue(const QVariant &value)
{
    m_value = isNone(value) ? QVariant() : value;
    m_typed = false;
    m_typedValue = false;
    m_refusal.clear();
    showValue(hasFocus() && !isReadOnly());
}

void MoneyEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    if (!m_typed)
        showValue(hasFocus() && !isReadOnly());
}

MoneyParser MoneyEdit::parser() const
{
    MoneyParser p(locale());
    p.setCurrency(currencyOf(m_format));
    return p;
}

QVariant MoneyEdit::read(const MoneyReading &reading) const
{
    if (!reading.isNumber())
        return QVariant();
    return m_single ? MoneyParser::keptInSingle(reading.value) : reading.value;
}

bool MoneyEdit::takeTyped()
{
    if (!m_typed)
        return true;
    const QString typed = text();
    const MoneyReading r = parser().read(typed);
    m_typed = false;
    if (r.isRefused()) {
        m_refusal = r.message;
        showValue(hasFocus() && !isReadOnly());
        QApplication::beep();
        QToolTip::showText(mapToGlobal(rect().bottomLeft()), m_refusal, nullptr, QRect(), 10000);
        emit refused(typed, m_refusal);
        return false;
    }
    m_refusal.clear();
    m_value = read(r);
    m_typedValue = true;
    // the number kept is shown at once, also where the column cannot hold what was typed
    showValue(hasFocus() && !isReadOnly());
    emit valueTyped(m_value);
    return true;
}

void MoneyEdit::writeTo(QAbstractItemModel *model, const QModelIndex &index)
{
    if (!takeTyped() || !m_typedValue)
        return;
    if (sameNumber(index.data(Qt::EditRole), m_value))
        return;
    model->setData(index, m_value, Qt::EditRole);
}

void MoneyEdit::showValue(bool typing)
{
    QString shown;
    if (!isNone(m_value)) {
        const double v = m_value.toDouble();
        shown = typing || m_format.isEmpty() ? MoneyParser::editText(v, locale()) : formatNumber(v, m_format, locale());
    }
    if (shown == text())
        return;
    // the field's own change between display and typing is no edit
    const QSignalBlocker quiet(this);
    setText(shown);
}

void MoneyEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (isReadOnly() || m_typed)
        return;
    const QString before = text();
    showValue(true);
    if (text() != before && event->reason() != Qt::MouseFocusReason)
        selectAll();
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    takeTyped();
    showValue(false);
}

void MoneyEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_typed && !takeTyped()) {
        event->accept(); // refused: Enter does not go on to the dialog's default button
        return;
    }
    QLineEdit::keyPressEvent(event);
}

MoneyEdit *MoneyCellDelegate::createMoneyEditor(QWidget *parent)
{
    auto *edit = new MoneyEdit(parent);
    edit->setFrame(false);
    return edit;
}

void MoneyCellDelegate::setMoneyEditorData(MoneyEdit *editor, const QModelIndex &index)
{
    // a refreshed row does not drop what is being typed
    if (!editor->isTyped())
        editor->setValue(index.data(Qt::EditRole));
}

QWidget *MoneyCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return createMoneyEditor(parent);
}

void MoneyCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *money = qobject_cast<MoneyEdit *>(editor))
        setMoneyEditorData(money, index);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void MoneyCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *money = qobject_cast<MoneyEdit *>(editor))
        money->writeTo(model, index);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace vx
