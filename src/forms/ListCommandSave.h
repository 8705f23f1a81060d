#pragma once
class QWidget;

namespace vx {
class DataSet;
}

// The save of the list windows that write every command at once: the set's cached changes in a
// transaction of their own, committed; the window stays open and the set is not read again. When
// the save fails it is rolled back and reported, and the set drops its pending edit and its cached
// changes, so it shows the database's state again. True when saved.
bool saveListCommand(QWidget *form, vx::DataSet &set);
