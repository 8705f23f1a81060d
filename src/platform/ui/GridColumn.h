#pragma once
// Column descriptors of vx::GridView, and the item-model roles the grid reads.
//
// One descriptor describes one column of a table view or one row of a card view: the model field it
// shows, its caption, width, visibility, display format and kind, and its footer summary. The same
// descriptors serve the grid's layout text, the column chooser, the footer, exports and printing.
//
// What the grid expects of a model (any QAbstractItemModel, flat rows):
//  - headerData(section, Qt::Horizontal, vx::GridFieldNameRole): the field name of a model column
//    (for example "NAME"); when a model gives nothing for that role, the header's Qt::DisplayRole text
//    is taken as the field name. Field names are matched case-insensitively.
//  - data(index, vx::GridRawValueRole): the cell's typed value (int, qlonglong, double, QString,
//    QDate, QDateTime, bool; an invalid or null QVariant for a null value). Models without that role
//    are read through Qt::EditRole.
//  - data(index, Qt::DisplayRole): the text of text columns (so a model can show a lookup text
//    in place of a stored key); number, money and date columns format the raw value themselves.
//  - data(index, Qt::DecorationRole): an icon beside a text cell; a picture column of a grid without
//    a picture provider draws a QPixmap or QImage given for this role.
//  - Optional cursor: a model that declares the signal currentRowChanged(int) is followed by the
//    grid's current row, and a model with a slot or invokable setCurrentRow(int) is told when the
//    user moves the grid's current row (one cursor shared by every view of the model); an invokable
//    int currentRow() gives the grid its current row when the model or the columns are set.

#include <QColor>
#include <QString>
#include <Qt>

namespace vx {

enum GridRole {
    GridFieldNameRole = Qt::UserRole + 0x4701, // horizontal header: field name of a model column
    GridRawValueRole = Qt::UserRole + 0x4702,  // cell: the typed value
};

enum class GridColumnKind {
    Text,        // the model's display text
    Number,      // a number, display format e.g. ",0;-,0"
    Money,       // a number with currency, display format e.g. ",0.00## €;-,0.00## €"
    Date,        // a QDate/QDateTime, display format in Qt's notation (none: the language's short form, the year in full)
    Picture,     // a picture asked for lazily from the grid's picture provider
    StatusIcons, // a comma list of status keys drawn as icons; as text while exporting or printing
    Check,       // a Boolean drawn as a check box
};

enum class GridSummaryKind { None, Sum, Count, Average, Min, Max };

enum class GridSortMark { None, Ascending, Descending };

struct GridColumn
{
    QString name;    // component name, unique in its view (e.g. "tvListDetailsNAME"); the layout key
    QString field;   // model field shown (e.g. "NAME")
    QString caption; // header caption (table) or row caption (card)
    int width = 100; // pixels; in a card view the width of a picture row
    bool visible = true;
    GridColumnKind kind = GridColumnKind::Text;
    // Display format. Numbers and money: sections "positive;negative;zero" with '0' and '#' digits,
    // ',' for thousands separators, '.' for the decimal point and any other text (or text in quotes)
    // shown as it stands; an empty format shows the plain number. Dates: Qt's date-time notation.
    QString format{};
    GridSummaryKind summary = GridSummaryKind::None;
    QString summaryFormat{}; // footer format; empty: the column's own format (count: ",0")
    int band = -1;         // index of the band in a banded table; -1 for none
    GridSortMark sortMark = GridSortMark::None; // drawn in the header; the owner sorts
    QColor background{};   // content background (e.g. the sort-column style); invalid: none
    int pictureLines = 4;  // card view: lines taken by a picture row
    // Field whose value gives the cell's text while exporting or printing (status names for a
    // status column); empty: the column's own field.
    QString textField{};
    // Check columns: a value below zero is drawn greyed, as undetermined (neither ticked nor not).
    bool undeterminedBelowZero = false;
    // The caption is the user's own (a renamed custom field): the translator leaves it alone.
    bool userCaption = false;

    // The layout key: the name, else the field.
    QString key() const { return name.isEmpty() ? field : name; }
};

struct GridBand
{
    QString name;
    QString caption;
    bool visible = true;
};

} // namespace vx
