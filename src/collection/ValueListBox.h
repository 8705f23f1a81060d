#pragma once
// The free-text look-up boxes of the multi-edit dialogs: an editable drop-down over the distinct
// values of one column, filled from its value list of the lookup-list module on first use.
#include <QString>

class QComboBox;
class QWidget;
class TDMVarnexList;

namespace vx {
class DataSet;
}

struct ValueListSource {
    const char *box; // the box's name
    vx::DataSet *TDMVarnexList::*set;
    void (TDMVarnexList::*open)(bool);
    const char *column;
};

// An editable box that takes free text of at most limit characters.
QComboBox *freeTextListBox(QWidget *parent, const char *name, int limit);
// Fills the box from its list once (the list opened when it is closed), keeping the typed text.
void fillValueListBox(QComboBox *box, const ValueListSource &source);
