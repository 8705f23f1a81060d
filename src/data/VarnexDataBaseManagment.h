#pragma once
// Database management: the program's resource data files (the six-bit text code, the catalogue's
// countries and keywords in DatabaseInfo.dat, the sample items in SampleData.dat), the creation of
// a new collection database, the list of known databases (Database.ini) and the opening of a file.
// Nothing here shows a window of its own: questions go through vx::Dialogs and the dialogs of the
// program's own (the missing-file dialog) through TDatabaseDialogs, which app/ fills in.

#include "core/Services.h"
#include "data/DatabaseSchema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace vx {
class FbConnection;
}

// ---------------------------------------------------------------------------------------------
// The six-bit text code of the resource files
// ---------------------------------------------------------------------------------------------

// The 64 symbols of the code, symbol i standing for the six-bit value i.
extern const char ResourceTextAlphabet[65];

// Each character (code 0-255) as 8 bits, most significant bit first, written as six-bit symbols;
// the last symbol holds the remaining 2 or 4 bits left-aligned. No padding: 1 character gives 2
// symbols, 2 give 3, 3 give 4. A character above code 255 raises std::invalid_argument (such
// text travels JSON-escaped as \uXXXX).
QString EncodeResourceText(const QString &Text);
// The reverse; the first character outside the alphabet ends the text and leftover bits are
// dropped. Never fails: undecodable input gives a shorter text. Each decoded byte becomes the
// character of that code (0-255).
QString DecodeResourceText(const QString &Text);

// ---------------------------------------------------------------------------------------------
// DatabaseInfo.dat
// ---------------------------------------------------------------------------------------------

// Sections of DatabaseInfo.dat, announced by a line of their name.
enum TDatabaseInfoSection {
    disNone = -1,
    disCountry = 1,         // "COUNTRY": number|name
    disKeywords = 2,        // "KEYWORDS": number|name
    disCountryLanguage = 3, // "COUNTRY_LANGUAGE": language|number|name
    disKeywordsLanguage = 4 // "KEYWORDS_LANGUAGE": language|number|name
};

// 1-4 for the four section lines (trimmed, exact case), -1 for any other line.
int DatabaseInfoSection(const QString &Line);

// One data line of a section, its fields unescaped and trimmed.
struct TDatabaseInfoRow {
    int Section = disNone;
    int Number = 0;     // the catalogue number
    QString Name;       // the name (English in sections 1 and 2)
    QString Language;   // two-letter language code (sections 3 and 4)
};

// Splits a decoded data line at '|'. A line that lacks a field, or whose number is not an
// integer, raises std::invalid_argument naming the line; so does a section outside 1-4.
TDatabaseInfoRow ParseDatabaseInfoLine(const QString &Line, int Section);

// The INSERT statement for one data line, its texts as quoted SQL literals.
QString DatabaseInfoInsertSql(const QString &Line, int Section);

// Resource/DatabaseInfo.dat and Resource/SampleData.dat beside the program.
QString DatabaseInfoFileName();
QString SampleDataFileName();

// False when FileName is there; otherwise shows the information box naming it ("Does not exist.",
// "Reinstalling the application may fix this problem.") and returns true.
bool ResourceFileMissing(const QString &FileName);

// Which sections LoadDatabaseInfo writes.
enum class TDatabaseInfoParts {
    All,          // countries, keywords and their names per language
    LanguagesOnly // only the names per language (sections 3 and 4)
};

// Reads DatabaseInfo.dat (six-bit coded lines; lines before the first section line are ignored)
// and inserts its rows through one prepared statement per table in one transaction on
// Connection, which is committed at the end. A file that cannot be read, one without any section
// line (another program's file), a malformed line or a failed insert raises (std::runtime_error, std::invalid_argument or vx::FbError) and leaves the
// database as it was. Returns the number of rows inserted.
int LoadDatabaseInfo(vx::FbConnection &Connection, const QString &FileName,
                     TDatabaseInfoParts Parts = TDatabaseInfoParts::All);

// ---------------------------------------------------------------------------------------------
// SampleData.dat and the creation of a new database
// ---------------------------------------------------------------------------------------------

// The fields of the usable records of a sample-data file: each record's lines joined until a line
// that is exactly "-----", split at ';'; records of fewer than 20 fields and text after the last
// "-----" are left out. A missing file gives no records.
QVector<QStringList> ReadSampleDataRecords(const QString &FileName);

// Inserts the sample items of FileName (with their keyword and status links and pictures) through
// cached-update data sets on Connection, applied in one transaction that is committed at the end,
// and sets COUNTRY_COUNT of the statistics row to 8. Nothing happens when the file is missing. A
// failed row raises EError and leaves the database as it was.
void ImportSampleData(vx::FbConnection &Connection, const QString &FileName = SampleDataFileName());

// The database folder offered by default ("Varnex Database" in the home folder, with a trailing
// '/'), its default file, and the filter of the file pickers.
QString DefaultDatabaseFolder();
QString DefaultDatabaseFile();
QString DatabaseFileFilter();
// Path with the extension of its file name (the text from the last '.') replaced by ".fdb".
QString WithDatabaseExtension(const QString &Path);

// Makes a whole new database at File: schema and start rows, the catalogue's countries and
// keywords from InfoFile and, when WithSampleData, the sample items of SampleFile. The file is
// made under a temporary name beside File and takes File's name in one step only when every step
// succeeded; on any error nothing is left behind and the error is raised (an FbFileError, in the
// user's words and naming File, when the file system refused). File must not exist, unless
// KeepEarlierAs names where the file that stands there is kept once the new one took its name:
// until then File holds the earlier whole file, so a creation killed at any moment leaves it.
void MakeNewDatabaseFile(const QString &File, bool WithSampleData, const QString &InfoFile = DatabaseInfoFileName(),
                         const QString &SampleFile = SampleDataFileName(),
                         const DatabaseSchema::StatusNames &Names = DatabaseSchema::StatusNames(),
                         const QString &KeepEarlierAs = QString());

// Creates a new collection database at Path (its extension made ".fdb"), or at a file chosen in a
// save dialog when Path is blank, and adds it to the database list (not as the current one). True
// when the file was made; false, after a message, when the resource file is missing, the path is
// not valid or cannot be written, the file system refuses (a full disk), or the user keeps an
// existing file. An existing file is replaced only when the user agrees and never when it is the
// open database: it keeps its name until the new file is whole, which then takes the name in one
// step, the earlier one kept under a backup name beside it. A creation that fails otherwise
// leaves nothing behind, the list unchanged and raises its error to the caller. Neither connection of the
// main data module is touched. CreatedFile receives the path of the new file.
// Resources names the data files to read (the shipped ones by default).
struct TDatabaseResources {
    QString InfoFile = DatabaseInfoFileName();
    QString SampleFile = SampleDataFileName();
};
bool CreateNewDatabase(const QString &Path, bool WithSampleData, QString *CreatedFile = nullptr,
                       const TDatabaseResources &Resources = TDatabaseResources());

// The names of the system statuses in the language that is active now: those of a new file, and
// those a language change gives an existing one.
DatabaseSchema::StatusNames activeStatusNames();

// The backup name an existing file is renamed to when a new database replaces it: the file's
// path with ".bak", or ".bak2", ".bak3" ... when that name is taken.
QString ReplacedDatabaseBackupName(const QString &File);

// ---------------------------------------------------------------------------------------------
// The database list (Database.ini in the user folder) and opening a file
// ---------------------------------------------------------------------------------------------

// The form in which paths are kept and compared: the canonical path of an existing file (links
// resolved), otherwise the absolute clean path. Comparison is exact (file names differ by case).
QString DatabasePathKey(const QString &Path);
bool SameDatabasePath(const QString &A, const QString &B);

// One entry of a database combo: the text shown and the path it stands for. The path is the
// item's data; it is never read back from the text.
struct TDatabaseListItem {
    QString Text;
    QString Path;
};

// "Notes.fdb - '/home/me/Notes.fdb'": the file name, " - " and the path between single quotes.
QString DatabaseListItemText(const QString &Path);

// The routines below do nothing (and return false) when Settings().IniDatabaseUserSettings is
// empty. Numbered sections Database1, Database2, ... are read up to the first one without a
// DatabaseName value.

// The current database the list names (DatabaseMain), trimmed; empty when there is none.
QString ListedCurrentDatabase();
// Adds Path to the first free numbered section unless an entry names the same file; with MakeMain
// also makes it the current database (DatabaseMain). False when the file could not be written.
bool RegisterDatabase(const QString &Path, bool MakeMain);
// Appends the current database, then every numbered entry, skipping blank values and files
// already in List.
void FillDatabaseList(QList<TDatabaseListItem> &List);
// Removes the entry of Path and moves the later ones up; refuses the current database with a
// message. True when an entry was removed.
bool RemoveDatabaseFromList(const QString &Path);
// Makes the list point at NewPath instead of OldPath; when NewPath is listed already, OldPath's
// entry is removed instead.
void ReplaceDatabaseInList(const QString &OldPath, const QString &NewPath);

// Answers of the missing-file dialog.
enum TDatabaseNotExistsAnswer { dneSearch = 0, dneRemove = 1, dneCancel = 2 };

// What opening a file asks of the windows above the data layer: the dialog contract of the current
// program context (vx::AppContext::databaseDialogs()). An empty member is skipped (no missing-file
// dialog: the missing file is reported in a warning box and nothing else happens).
using TDatabaseDialogs = vx::DatabaseDialogService;
TDatabaseDialogs &DatabaseDialogs();

// Opens Path (or a file chosen in an open dialog when Path is blank) on both connections of the
// main data module, prepares the lookup lists of the lookup-list module (when there is one) and
// makes it the current database of the list. A missing file brings the
// missing-file dialog (search for it, remove it from the list, or cancel). True only when that
// very file is open afterwards; on failure the connections are back on the database open before
// and the list is unchanged.
bool OpenDatabaseFile(const QString &Path);
