#pragma once
// A one-line text editor with buttons inside its right edge and a placeholder: while the text is
// empty the placeholder shows in grey (red, green and blue 158). The placeholder is never the
// editor's text, so code reading text() never mistakes it for something the user typed.
#include <QColor>
#include <QLineEdit>
#include <QList>

class QAction;

namespace vx {

class ButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class ButtonKind { Ellipsis, Search, Clear, Glyph, Calendar };

    explicit ButtonEdit(QWidget *parent = nullptr);

    // Adds a button at the right edge (after the existing ones) and returns its index.
    int addButton(ButtonKind kind, const QString &toolTip = QString());
    int buttonCount() const { return int(m_buttons.size()); }
    QAction *button(int index) const { return m_buttons.value(index); }
    void setButtonVisible(int index, bool visible);
    // Presses a button as the user would.
    void clickButton(int index);

    // The grey text shown while the editor is empty.
    void setPlaceholder(const QString &text);
    QString placeholder() const { return placeholderText(); }
    bool isPlaceholderShown() const { return text().isEmpty() && !placeholderText().isEmpty(); }
    static QColor placeholderColor() { return QColor(158, 158, 158); }

    // The colour of the typed text.
    void setTextColor(const QColor &color);
    QColor textColor() const;

signals:
    void buttonClicked(int index);
    void entered(); // took the focus
    void exited();  // lost the focus

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QList<QAction *> m_buttons;
};

} // namespace vx
