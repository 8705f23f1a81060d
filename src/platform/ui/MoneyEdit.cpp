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
    if (isRefused()) {
        m_refusal.clear();
        mark(false);
    }
    showValue(hasFocus() && !isReadOnly());
}

void MoneyEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    if (!m_typed && !isRefused())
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
        return !isRefused();
    const QString typed = text();
    const MoneyReading r = parser().read(typed);
    m_typed = false;
    if (r.isRefused()) {
        // the text stays for the user to correct; nothing is taken from it
        m_refusal = r.message;
        mark(true);
        showRefusal();
        emit refused(typed, m_refusal);
        return false;
    }
    if (isRefused()) {
        m_refusal.clear();
        mark(false);
    }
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

MoneyEdit *MoneyEdit::firstRefused(const QWidget *form)
{
    for (MoneyEdit *edit : form->findChildren<MoneyEdit *>())
        if (!edit->isReadOnly() && !edit->takeTyped())
            return edit;
    return nullptr;
}

void MoneyEdit::showRefusal()
{
    QApplication::beep();
    QToolTip::showText(mapToGlobal(rect().bottomLeft()), m_refusal, nullptr, QRect(), 10000);
}

void MoneyEdit::mark(bool refused)
{
    setToolTip(refused ? m_refusal : QString());
    if (refused == property("refused").toBool())
        return;
    setProperty("refused", refused);
    if (!refused) {
        setPalette(m_unmarked);
        return;
    }
    // a palette of its own is kept; an inherited one goes on following the colour scheme
    m_unmarked = testAttribute(Qt::WA_SetPalette) ? palette() : QPalette();
    QPalette p = m_unmarked;
    // a red that stands out from the field's own background, light or dark
    const bool darkField = palette().color(QPalette::Base).lightness() < 128;
    p.setColor(QPalette::Text, darkField ? QColor(255, 150, 150) : QColor(176, 0, 32));
    setPalette(p);
}

void MoneyEdit::showValue(bool typing)
{
    if (isRefused())
        return; // the refused text stays until it is corrected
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
    if (isReadOnly() || m_typed || isRefused())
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
    const bool typed = m_typed;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isReadOnly() && !takeTyped()) {
        // refused: Enter does not go on to the dialog's default button
        if (!typed)
            showRefusal(); // the text refused before is refused again
        event->accept();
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

bool MoneyCellDelegate::holdsRefused(QObject *editor, QEvent *event)
{
    auto *money = qobject_cast<MoneyEdit *>(editor);
    if (!money || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return false;
    const bool typed = money->m_typed;
    if (money->takeTyped())
        return false;
    if (!typed)
        money->showRefusal(); // a key again on the text refused before
    return true;
}

bool MoneyCellDelegate::eventFilter(QObject *editor, QEvent *event)
{
    return holdsRefused(editor, event) || QStyledItemDelegate::eventFilter(editor, event);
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
