/*
 * Adds a calendar button and a popup month sheet to a one-line editor. The button, Alt+Down and F4
 * lead to showCalendar, which reads the typed text to find the day to select; a chosen day goes to
 * pick, which writes it, closes the popup and emits picked. The calendar starts switched off, so
 * setCalendarEnabled(true) must come first.
 */
#include "platform/ui/DateTextEdit.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DateText.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace vx {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

DateTextEdit::DateTextEdit(QWidget *parent) : ButtonEdit(parent)
{
    m_button = addButton(ButtonKind::Calendar, RS(SiLang::rsChooseDate));
    setButtonVisible(m_button, false);
    connect(this, &ButtonEdit::buttonClicked, this, [this](int index) {
        if (index == m_button)
            showCalendar();
    });
}

void DateTextEdit::setCalendarEnabled(bool on)
{
    m_calendarEnabled = on;
    setButtonVisible(m_button, on);
    setPlaceholder(on ? RS(SiLang::rsDatePlaceholder) : QString());
    // A sheet left open could still write a day into what is now a plain text editor.
    if (!on && m_popup)
        m_popup->close();
}

QDate DateTextEdit::dateOf(const QString &text)
{
    return readDateText(text);
}

QString DateTextEdit::textOf(const QDate &date)
{
    return date.toString(kDateFormat);
}

QCalendarWidget *DateTextEdit::calendar() const
{
    // A closed popup is deleted a little later, so the pointer alone does not tell that it is
    // open.
    return m_popup && m_popup->isVisible() ? m_popup->findChild<QCalendarWidget *>() : nullptr;
}

void DateTextEdit::showCalendar()
{
    if (!m_calendarEnabled || !isEnabled() || isReadOnly())
        return;
    // WA_DeleteOnClose deletes the popup after closing and the QPointer then turns null, so the
    // next opening builds a new sheet.
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        m_popup->setAttribute(Qt::WA_DeleteOnClose);
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        auto *sheet = new QCalendarWidget(m_popup);
        sheet->setObjectName(QStringLiteral("calendar"));
        sheet->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        sheet->setGridVisible(true);
        layout->addWidget(sheet);
        // a click on a day, or Enter on it, takes the day
        connect(sheet, &QCalendarWidget::clicked, this, &DateTextEdit::pick);
        connect(sheet, &QCalendarWidget::activated, this, &DateTextEdit::pick);
    }
    auto *sheet = m_popup->findChild<QCalendarWidget *>();
    const QDate typed = dateOf(text());
    sheet->setSelectedDate(typed.isValid() ? typed : QDate::currentDate());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    sheet->setFocus();
}

void DateTextEdit::pick(const QDate &date)
{
    if (!date.isValid())
        return;
    // The text is written before picked is emitted, so listeners find the new day in the editor.
    setText(textFor(date));
    if (m_popup)
        m_popup->close();
    setFocus();
    emit picked(date);
}

void DateTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_calendarEnabled && ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) || event->key() == Qt::Key_F4)) {
        showCalendar();
        // The key ends here even when showCalendar declines, as in a read-only editor.
        return;
    }
    ButtonEdit::keyPressEvent(event);
}

} // namespace vx
