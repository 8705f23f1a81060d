/*
 * Holds a date behind an editable text and keeps the two in step. Typed text is read by takeTyped
 * when editing finishes or before writeTo stores the date in a model; accepted and picked dates go
 * through setDate, the one place that changes m_date.
 */
#include "platform/ui/DateField.h"

#include "platform/ui/DateText.h"

#include <QAbstractItemModel>
#include <QApplication>

namespace vx {

DateField::DateField(QWidget *parent) : DateTextEdit(parent)
{
    setCalendarEnabled(true);
    setPlaceholder(QString()); // the dates it shows tell the form

    connect(this, &QLineEdit::editingFinished, this, [this] { takeTyped(); });
    connect(this, &DateTextEdit::picked, this, &DateField::setDate);
}

void DateField::setDate(const QDate &date)
{
    const QDate d = date.isValid() ? date : QDate();
    // Written even when the date is unchanged, so that another spelling of the same date gets the
    // standard form.
    setText(shortDateText(d));
    if (d == m_date)
        return;
    m_date = d;
    emit dateChanged(m_date);
}

bool DateField::takeTyped()
{
    const QString typed = text();
    if (typed == shortDateText(m_date))
        return true;
    if (typed.trimmed().isEmpty() && m_nullAllowed) {
        setDate(QDate());
        return true;
    }
    const QDate d = readDateText(typed);
    if (d.isValid()) {
        setDate(d);
        return true;
    }
    // The old date is put back before refused() is sent, so a further call finds matching text and
    // returns true.
    setText(shortDateText(m_date));
    QApplication::beep();
    emit refused(typed);
    return false;
}

void DateField::writeTo(QAbstractItemModel *model, const QModelIndex &index)
{
    // Text still being typed is taken first; refused text leaves the model untouched.
    if (!takeTyped())
        return;
    const QVariant was = index.data(Qt::EditRole);
    if (was.isNull() ? !m_date.isValid() : was.toDate() == m_date)
        return;
    model->setData(index, m_date.isValid() ? QVariant(m_date) : QVariant(), Qt::EditRole);
}

QString DateField::textFor(const QDate &date) const
{
    return shortDateText(date);
}

} // namespace vx
