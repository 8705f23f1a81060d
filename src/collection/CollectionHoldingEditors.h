#pragma once
// Editors of the holdings dialogs and the row-sum rule of purchases and sales.
//
// Number editors show their field in its display format and accept only what the field can take:
// whole numbers (at most 9 characters, a sign allowed) in line editors, money values in the
// program's money editor (vx::MoneyEdit). An empty editor writes a null value. A date editor is
// empty for a null date.
#include <QList>
#include <QObject>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>

#include "platform/ui/MoneyEdit.h"

class QAction;
class QComboBox;
class QLineEdit;
class QWidget;

namespace vx {
class DataLink;
class DateField;
class DataSet;
} // namespace vx

namespace CollectionHoldings {

QLineEdit *wholeNumberEdit(QWidget *parent, const char *name);
vx::MoneyEdit *moneyEdit(QWidget *parent, const char *name);
// A date editor of the program's dates (typed in the language's short form or as yyyy-mm-dd,
// empty for no date).
vx::DateField *dateEdit(QWidget *parent, const char *name);

// Binds a number editor of the kinds above; displayFormat shows the value while the editor has no
// focus (e.g. ",0;-,0", or the money format with its currency).
void bindNumber(vx::DataLink &link, QLineEdit *editor, const QString &field, bool whole, const QString &displayFormat);
void bindDate(vx::DataLink &link, vx::DateField *editor, const QString &field);
// A look-up box keyed by the ID column of a list (showing its NAME): writes the ID, null for none.
void bindKeyedList(vx::DataLink &link, QComboBox *box, const QString &field);
// Fills a keyed box from a list set (ID, NAME), keeping the shown key.
void fillKeyedList(QComboBox *box, vx::DataSet *list);

// Keeps the commands that take a row of a list (edit, delete) enabled while the list has one; a
// list not loaded yet counts as having rows when unloadedHasRows (its command reads it first).
void enableWhileRows(QObject *context, vx::DataSet *set, const QList<QAction *> &commands, bool unloadedHasRows);

// The shared people list (ID, NAME), opened when it is not; null without the list module.
vx::DataSet *PeopleList();

// The in-grid editor of a person column (PEO_ID): a box of the people list by name, a blank entry
// for no person; the picked person's ID is written at once.
class PersonCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// The number a number editor holds now (its text as typed, or the number its display text shows);
// null when it is blank or no number.
QVariant editorNumber(const QLineEdit *editor);

// For a whole-number editor bound to no field: shows its number in a display format while it has
// no focus and as the plain number while the user types; the display itself is no edit (textChanged
// is not sent for it). The editor owns it; its owner keeps the pointer to change the format. (The
// money editor does the same of itself.)
class NumberDisplay : public QObject
{
public:
    explicit NumberDisplay(QLineEdit *editor);
    // Applies the format at once (and again whenever the editor loses focus).
    void setFormat(const QString &displayFormat);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void display();
    void typing();

    QLineEdit *m_edit;
    QString m_format;
};

// The row sum of a purchase or sale: value × quantity when the value is above 0 (a quantity that
// is empty or 0 counts as 1, a fraction is cut to a whole number), else 0.
double RowSum(const QVariant &quantity, const QVariant &value);

} // namespace CollectionHoldings
