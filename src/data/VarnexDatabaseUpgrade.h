#pragma once
// Bringing database files of earlier editions up to the current schema, and the user's repair
// command that adds what a file lacks.

#include <QString>
#include <QStringList>

class TDMVarnex;

namespace vx {
class FbConnection;
}

// Runs the numbered upgrade steps 101 to 105 on the file open on the main connection, one after
// the other, each from the version the file has. A step makes only the changes the file still
// lacks, so a step that stopped half-way can run again; its version is written only when every
// change of the step succeeded. A step that fails, or a version that does not rise after a step,
// stops the upgrade with EError naming the step. Without an open main connection, or at the
// current version, nothing is changed. Afterwards index statistics that are stale are recomputed.
void UpgradeDatabase(TDMVarnex &dm);
// The same with the catalogue file that step 105 reads its names per language from (the shipped
// DatabaseInfo.dat above). When that file is missing, the step tells the user and stops: the file
// keeps version 104 with the step's new tables and columns, and the step runs again later.
void UpgradeDatabase(TDMVarnex &dm, const QString &InfoFile);
void UpgradeDatabase(); // on DMVarnex()

// The refusal of a file made by a newer edition of the program: its path and version, and the
// version this program knows. Such a file is neither opened nor changed.
QString DatabaseTooNewText(const QString &path, int version);

// Adds every table of the current schema a file lacks (whole: columns, key, indexes, generator,
// triggers and its start rows) and every column an existing table lacks (with the current
// type), then sets the version to the current one. A change the engine refuses is reported
// through EError after the others were made; the version is then left as it was. A file of a
// newer version is refused with EError before anything is changed; its version is never lowered.
void CheckDatabase(TDMVarnex &dm);
void CheckDatabase(); // on DMVarnex()

// The holdings condition name an old condition text becomes: the six names of earlier editions
// get their new names (compared after trimming, exact case); any other text is kept, trimmed.
QString UpgradedConditionName(const QString &oldName);

// Recomputes the statistics of every index whose selectivity is zero on a table that holds rows
// (an index made while its table was empty). Returns the number of indexes recomputed.
int RefreshStaleIndexStatistics(vx::FbConnection &connection);
// Recomputes the statistics of every index of the tables, after a bulk write has changed how
// their values spread.
void RefreshIndexStatistics(vx::FbConnection &connection, const QStringList &tables);

// Deletes the grid layout file of the earlier edition (GridCustom2015.ini in the user's Varnex
// documents folder), whose layouts name item columns the upgrade changes.
void RemoveOldGridLayoutFile();
