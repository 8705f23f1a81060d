#pragma once
// A vertical grid: one record shown as rows of caption and value under category headers, bound to
// the current row of a DataSet. Every row is read-only until its owner makes it editable; an
// editable row opens its editor (a line, a date, a list of values or of look-up keys) on request and
// writes what the user chose into the data set's current row (putting it into edit state). Rows may
// carry extra buttons beside the value; a press is reported with the button's index.
#include "platform/dataset/DataSet.h"

#include <QStringList>
#include <QTreeWidget>

#include <functional>

class QTreeWidgetItem;

namespace vx {

struct VerticalGridRow {
    enum class Kind { Text, Memo, Lookup, ValueList, Link, Date };
    QString name;    // identifies the row (objectName style)
    QString caption;
    QString field;
    Kind kind = Kind::Text;
    FieldLookup lookup;              // Lookup: the keys and the texts shown for them
    QString displayField;            // Lookup: the field of the row that holds the text shown
    std::function<QStringList()> values; // ValueList: the values offered (the value is its own key)
    QStringList buttons;             // captions of the extra buttons, index 0 first
    bool neverEditable = false;
    int maxLength = 0;               // typed text: at most this many characters (0: no limit)
    QString pattern;                 // typed text: only what matches this expression (empty: anything)
    QString format;                  // a number's display format (as a grid column's); the editor
                                     // shows the plain number
    bool userCaption = false;        // the caption is the user's own: the translator leaves it alone
};

class VerticalGrid : public QTreeWidget {
    Q_OBJECT
public:
    explicit VerticalGrid(QWidget *parent = nullptr);
    ~VerticalGrid() override;

    // A category header. Its name keys its caption for the translator; without one it is the grid's
    // name, "Category" and the letters and digits of the caption ("vgDetailsCategorySizeShape").
    void addCategory(const QString &caption, const QString &name = QString());
    // Adds a row under the last category.
    void addRow(const VerticalGridRow &row);
    int rowCount() const { return int(m_rows.size()); }
    const VerticalGridRow &row(int index) const { return m_rows.at(index); }
    int rowIndex(const QString &name) const;
    // The category header item of a caption (for tests and the translator); null when none.
    QTreeWidgetItem *categoryItem(const QString &caption) const;
    // The names of the rows and categories whose captions the program gives (the translator's
    // parts), and the caption of a row or category by name.
    QStringList captionNames() const;
    QString caption(const QString &name) const;
    void setCaption(const QString &name, const QString &caption);
    // A row caption the user chose (a renamed field): shown as it stands, never translated.
    void setUserCaption(const QString &name, const QString &caption);
    // Gives a row a caption of the program back (its English text; translating the grid puts in
    // the active language's text).
    void setProgramCaption(const QString &name, const QString &caption);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }
    // Reads the current row again.
    void refresh();
    QString displayText(const QString &name) const;

    // A number row's display format (as a grid column's); the row is shown again in it.
    void setRowFormat(const QString &name, const QString &format);

    // Read-only is the rest state; a row marked neverEditable never leaves it.
    void setRowEditable(const QString &name, bool editable);
    bool isRowEditable(const QString &name) const;
    void setAllReadOnly();
    // The row of the focused item; empty on a category or nothing.
    QString focusedRowName() const;
    void setFocusedRow(const QString &name);
    // Opens the editor of an editable row; false when the row is read-only.
    bool editRow(const QString &name);
    // The open editor (null when none) and writing its value into the current row.
    QWidget *activeEditor() const { return m_editor; }
    void commitEditor();
    // Closes the open editor without writing its value.
    void closeEditor();
    void pressButton(const QString &name, int index) { emit buttonClicked(name, index); }

    // The width of the caption column that shows every row caption whole (at least 120 pixels).
    int captionColumnWanted() const;
    // Wide enough for every caption whole and a value beside it: a layout or splitter that follows
    // the hint shows the captions of any language uncut.
    QSize sizeHint() const override;

signals:
    void rowDoubleClicked(const QString &name);
    void buttonClicked(const QString &name, int index);
    // Enter in an editor (after its value was written).
    void enterPressed();
    // An editor wrote a new value into the current row; shownText is what the editor showed.
    void valueCommitted(const QString &name, const QString &shownText);
    // The focus left the grid and its editors.
    void exited();
    // An editor is about to show (look-up and value lists: their drop-down is filled).
    void editing(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A value may be drawn over the buttons' column as well: a change of any cell draws its whole
    // row again, so that nothing of the value before stays beside the new one.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    // The caption column takes the widest row caption, at least 120 pixels and at most three fifths
    // of the grid: captions are cut only where the grid is too narrow for them.
    void fitCaptionColumn();
    QTreeWidgetItem *itemOf(int index) const;
    void updateRow(int row, const QModelIndex &parent);
    void updateRow(QTreeWidgetItem *item);
    QString textOf(int index) const;
    void focusChanged(QWidget *old, QWidget *now);
    bool owns(QWidget *w) const;

    QList<VerticalGridRow> m_rows;
    QList<QTreeWidgetItem *> m_items;
    QList<bool> m_editable;
    QTreeWidgetItem *m_category = nullptr;
    QList<QPair<QString, QTreeWidgetItem *>> m_categories; // the named ones
    DataSet *m_dataSet = nullptr;
    QWidget *m_editor = nullptr;
    int m_editedRow = -1;
};

} // namespace vx
