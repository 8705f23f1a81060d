#pragma once
// Bringing the stored sort keys of names and series in line with a changed list of omitted words.

#include <QStringList>

namespace vx {
class FbConnection;
}

// Recomputes NAME_SORT and SERIES_SORT of every item whose name or series begins with one of
// ChangedWords and a blank (compared as the columns compare, without regard to case), each key by
// the rule every save uses, from the whole list OmitWords. Only keys that differ are written; all
// in one transaction, rolled back when a statement fails (the error goes to the caller). Returns
// the items written.
int UpdateSortKeys(vx::FbConnection &Connection, const QStringList &ChangedWords, const QStringList &OmitWords);
