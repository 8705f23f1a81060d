#pragma once
// A date typed or picked from a calendar: a one-line editor whose calendar button (or Alt+Down, or
// F4) opens a month sheet below it; the day chosen there is written into the editor (as
// "yyyy-mm-dd" here; DateField writes the language's form). The text stays free to type, so it may
// hold anything until it is read.
#include "platform/ui/ButtonEdit.h"

#include <QDate>
#include <QPointer>

class QCalendarWidget;
class QFrame;

namespace vx {

class DateTextEdit : public ButtonEdit {
    Q_OBJECT
public:
    explicit DateTextEdit(QWidget *parent = nullptr);

    // Off: a plain text editor (no button, no calendar, no placeholder).
    void setCalendarEnabled(bool on);
    bool isCalendarEnabled() const { return m_calendarEnabled; }

    // Opens the calendar on the typed date (today when the text is no date).
    void showCalendar();
    // The open calendar, or null.
    QCalendarWidget *calendar() const;

    // The typed text as a date, in the language's short form or as yyyy-mm-dd (invalid when it is
    // none); a date as "yyyy-mm-dd".
    static QDate dateOf(const QString &text);
    static QString textOf(const QDate &date);

signals:
    // A day was picked in the calendar (and written into the editor).
    void picked(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The text a picked day is written as.
    virtual QString textFor(const QDate &date) const { return textOf(date); }

private:
    void pick(const QDate &date);

    bool m_calendarEnabled = false;
    int m_button = -1;
    QPointer<QFrame> m_popup;
};

} // namespace vx
