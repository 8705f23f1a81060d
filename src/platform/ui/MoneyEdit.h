#pragma once
// The editor of every amount of money: a field of a form and the editor of a money cell.
//
// It holds a number or none. While it has no focus it shows the number in its display format
// (e.g. ",0.00## €"); while the user types, the plain number ("1957,31"). Typed text is read by
// MoneyParser when the field is left or Enter is pressed. A number it gives becomes the field's
// number, narrowed at once to what a single-precision column keeps (16777217 shows 16777216); an
// empty text clears it; anything else is refused on the spot with a message that says why. A
// refused text stays in the field, marked, until the user corrects it or the field is given a
// number: Enter does not go on while it stands, a bound form does not write it (DataLink raises the
// refusal, so OK stays open), and a grid cell keeps its stored number. A field that is opened and
// left without typing keeps its number bit for bit (0.125 stays 0.125 though two decimals are
// shown).
#include "platform/ui/MoneyParser.h"

#include <QLineEdit>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QVariant>

class QAbstractItemModel;
class QModelIndex;

namespace vx {

class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

    // The number held (null for none); with typed text not yet read, what it reads as. A refused
    // text gives the number held: callers that write check takeTyped() first.
    QVariant value() const;
    // Sets the number held and shows it; the typed text (and a refusal) is dropped.
    void setValue(const QVariant &value);

    // Shown while the field has no focus; empty: the plain number.
    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return m_format; }

    // On (the default): typed numbers are narrowed to what a single-precision column keeps.
    void setSinglePrecision(bool on) { m_single = on; }

    // Whether text was typed since the number was set (a refused text counts).
    bool isTyped() const { return m_typed || m_typedValue || isRefused(); }

    // Reads the typed text as the field does when it is left; false when it was refused, and again
    // while the refused text stands.
    bool takeTyped();
    // Why the typed text the field shows was refused; empty when there is none.
    QString refusal() const { return m_refusal; }
    bool isRefused() const { return !m_refusal.isEmpty(); }
    // The first field below form that shows a refused text (each one read first), or none.
    static MoneyEdit *firstRefused(const QWidget *form);

    // As the editor of a grid cell: writes the number read into the cell; nothing when nothing was
    // typed, the text was refused, or the number is the cell's own.
    void writeTo(QAbstractItemModel *model, const QModelIndex &index);

signals:
    // A typed text was read into the field's number (also when it gives the number held).
    void valueTyped(const QVariant &value);
    // A typed text was refused; the field goes on showing it, marked, with the message.
    void refused(const QString &typed, const QString &message);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class MoneyCellDelegate;
    MoneyParser parser() const;
    QVariant read(const MoneyReading &reading) const;
    void showValue(bool typing);
    void showRefusal();
    void mark(bool refused);

    QVariant m_value;
    QString m_format;
    QString m_refusal;
    QPalette m_unmarked; // the palette set before the refusal was marked (none: inherited)
    bool m_typed = false;      // text typed and not read yet
    bool m_typedValue = false; // the number held was read from typed text
    bool m_single = true;
};

// The editor of the money columns of an item view: a MoneyEdit without frame showing the plain
// number, whose text is selected so that typing replaces it. Enter and Tab do not end an edit
// whose text is refused; leaving the cell otherwise (Escape, a click elsewhere) keeps the cell's
// number.
class MoneyCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The same for delegates that edit money columns among others.
    static MoneyEdit *createMoneyEditor(QWidget *parent);
    static void setMoneyEditorData(MoneyEdit *editor, const QModelIndex &index);
    // For their eventFilter: true when the event is a key that would end the edit of a money
    // editor whose text is refused (the key is then taken, and the editor stays open).
    static bool holdsRefused(QObject *editor, QEvent *event);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;
};

} // namespace vx
