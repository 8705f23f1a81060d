#pragma once
// A field holding one date, or none where that is allowed: typed in the short date form of the
// program's language or as yyyy-mm-dd, or picked from its calendar, and shown in the language's
// form. What is typed is read when the field is left (or Enter is pressed): a date it gives becomes
// the field's date; an empty text clears the date where none is allowed; anything else is refused
// on the spot, the field showing its date as before. The field never makes up a date.
#include "platform/ui/DateTextEdit.h"

class QAbstractItemModel;
class QModelIndex;

namespace vx {

class DateField : public DateTextEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // The date held (invalid: none).
    QDate date() const { return m_date; }
    void setDate(const QDate &date);

    // Off: an empty text is refused like one that is no date.
    void setNullAllowed(bool allowed) { m_nullAllowed = allowed; }
    bool isNullAllowed() const { return m_nullAllowed; }

    // Reads the typed text as the field does when it is left; false when it was refused.
    bool takeTyped();

    // As the editor of a grid cell (a date or null): writes the typed date into the cell, or nothing
    // when the text is refused or the date is the cell's own.
    void writeTo(QAbstractItemModel *model, const QModelIndex &index);

signals:
    // The date held changed (also when set by code, as the text of an editor does).
    void dateChanged(const QDate &date);
    // A typed text was refused; the field shows its date again.
    void refused(const QString &typed);

protected:
    QString textFor(const QDate &date) const override;

private:
    QDate m_date;
    bool m_nullAllowed = true;
};

} // namespace vx
