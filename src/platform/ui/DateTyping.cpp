/*
 * Looks at the key presses of a QDateEdit before the editor does. The filter swallows a separator
 * that already stands before the cursor; other keys go on to the editor, if need be after its
 * blank date was replaced by today's.
 */
#include "platform/ui/DateTyping.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace vx {

namespace {

class DateTypingFilter : public QObject {
public:
    explicit DateTypingFilter(QDateEdit *editor) : QObject(editor), m_editor(editor) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_editor || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (m_editor->isReadOnly())
            return false;
        if (!m_editor->specialValueText().isEmpty() && m_editor->date() == m_editor->minimumDate()) {
            // The date is set before the key goes on, so the same key press then overwrites the
            // selected first part.
            m_editor->setDate(QDate::currentDate());
            m_editor->setSelectedSection(m_editor->sectionAt(0));
            return false;
        }
        if (text.at(0).isLetterOrNumber())
            return false;
        const QLineEdit *line = m_editor->findChild<QLineEdit *>();
        if (!line)
            return false;
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        // In "2020-05-17" with the month selected, at is 5 and the character before it is '-', so
        // a typed '-' is dropped.
        return at > 0 && at <= line->text().size() && line->text().at(at - 1) == text.at(0);
    }

private:
    QDateEdit *m_editor;
};

} // namespace

void installDateTyping(QDateEdit *editor)
{
    if (editor)
        editor->installEventFilter(new DateTypingFilter(editor));
}

} // namespace vx
