#pragma once
// The stored layout of a grid view as INI text.
//
// A layout is one section named after the view, so one file holds the layouts of many views:
//
//   [tvListDetails]
//   Layout=1
//   Columns=2
//   Column0.Name=tvListDetailsNAME      (columns in display order)
//   Column0.Width=180
//   Column0.Visible=1
//   Column0.Sort=1                      (0 none, 1 ascending, 2 descending)
//   Column0.Band=0                      (-1 for none)
//   Column0.Summary=1                   (GridSummaryKind: 0 none, 1 sum, 2 count, 3 average, 4 min, 5 max)
//   ...
//   Bands=1
//   Band0.Name=bandHave
//   Band0.Visible=1
//
// Captions are not stored: they belong to the program's design and its language.

#include "platform/ui/GridColumn.h"

#include <QList>
#include <QString>

#include <optional>

namespace vx {

struct GridLayoutColumn
{
    QString name;
    int width = 0;
    bool visible = true;
    GridSortMark sortMark = GridSortMark::None;
    int band = -1;
    GridSummaryKind summary = GridSummaryKind::None;
};

struct GridLayoutBand
{
    QString name;
    bool visible = true;
};

struct GridLayout
{
    QList<GridLayoutColumn> columns; // display order
    QList<GridLayoutBand> bands;
};

// The section text of a layout (ends with a line break).
QString gridLayoutToText(const QString &section, const GridLayout &layout);

// Reads the layout of one section from an INI text. Returns nothing when the text holds no such
// section or when the section is damaged (error says why).
std::optional<GridLayout> gridLayoutFromText(const QString &text, const QString &section,
                                             QString *error = nullptr);

// The INI text with the named section replaced by sectionText (appended when it was not there).
QString replaceIniSection(const QString &text, const QString &section, const QString &sectionText);

} // namespace vx
