#pragma once
// Framework helpers shared by every form and data module: text, number and date conversions,
// form helpers (hints, disabling controls around long work), data-set sorting and small system
// services. None of them keeps state and none throws on odd input: a conversion that can fail
// says so through its result.

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;
namespace vx {
class DataSet;
}

// ---------------------------------------------------------------------------------------------
// Text, number and date helpers
// ---------------------------------------------------------------------------------------------

// Value right-aligned in Width characters, every blank replaced by "0" ("07"; a wider number is
// never cut; -5 in width 3 gives "0-5").
QString ZeroPad(qint64 Value, int Width);

// The characters "0".."9" of Text in order; with FirstRunOnly only the first run of digits.
QString DigitsOnly(const QString &Text, bool FirstRunOnly = false);

// Not empty and every character one of "0123456789".
bool IsDigits(const QString &Text);
// Not empty and every character one of "0123456789,.".
bool IsNumberText(const QString &Text);

// Standard Base64 (RFC 4648, "+" "/", "=" padding); characters outside the alphabet are skipped.
QByteArray Base64DecodeToBytes(const QString &Text);
// The same, every decoded byte turned into the character with that code (0..255); no UTF-8
// decoding takes place here.
QString Base64DecodeToText(const QString &Text);

// Resolves the catalogue service's text escapes in one left-to-right pass and returns the trimmed
// result as UTF-8: "\uXXXX" becomes its character (a no-break space is dropped, a surrogate pair
// becomes one character), "\/" becomes "/", "\t" is dropped, "\\" becomes one backslash; a
// malformed escape stays as it is. Typographic quotes and a leading "'" or "~" become plain
// double quotes. A blank text gives an empty result. Nothing raises.
QByteArray JsonUnescape(const QByteArray &Utf8Bytes);
// Text overload for the output of Base64DecodeToText (one character per byte): such a text is
// taken byte for byte; any other text (wide characters, or bytes that are not UTF-8) is taken as
// the characters it holds.
QByteArray JsonUnescape(const QString &Text);

// Count -1: Text trimmed; otherwise the first Count characters trimmed (none when Count < 0).
QString TrimCopy(const QString &Text, int Count);

// "1000.00 bytes", "0.98 kb", "1.00 MB" ... "TB" with the user's decimal separator; a size that
// needs more than four steps of 1024 gives an empty text.
QString FormatByteSize(qint64 Size);

// Name without its first word when that word is one of OmitWords (case-insensitive) and the name
// has a blank after it; trimmed.
QString SortNameWithoutOmitWord(const QString &Name, const QStringList &OmitWords);

// "yyyy-mm-dd" (year unpadded) and "yyyymmdd"; an invalid date gives an empty text.
QString DateToIsoText(const QDate &Date);
QString DateToCompactText(const QDate &Date);

// The date 31 December 1899, returned by IsoTextToDate for a text that is not a date.
QDate NullIsoDate();
// Year from characters 1-4, month 6-7, day 9-10 (the separators are not checked); NullIsoDate()
// when a part is not a number or the date does not exist.
QDate IsoTextToDate(const QString &Text);

// Numeric sort value of a denomination as a text with "." as decimal separator: a number text is
// returned as it stands, "1/4" gives "0.25", a lone "½" "0.49", "1½" "1.49", "0.½" "0.5" (and
// "¼" likewise with "0.24", ".24", "25"); anything else, a zero denominator and a digit run too
// long for an integer give an empty text.
QString FractionTextToNumber(const QString &Text);

// Colour value laid out with red in the lowest byte, then green, then blue.
using KvxColor = quint32;
KvxColor ToKvxColor(const QColor &Color);
// (largest + smallest channel) / 2, rounded half to even, above 128.
bool IsLightColor(KvxColor Color);
bool IsLightColor(const QColor &Color);

// ---------------------------------------------------------------------------------------------
// Data-set helpers
// ---------------------------------------------------------------------------------------------

// Re-sorts an open query or in-memory set by an index "SortFields" over Fields (those in
// DescFields descending), keeping the current row. The current index goes first; empty lists only
// remove it. On a query, NewSortFirst together with Force puts the column NEW_SORT before the
// fields (an in-memory set ignores it). With CaseInsensitive, texts compare without case. An
// unknown field raises the data set's error after the position and the controls are restored.
void SortDataSet(vx::DataSet *DataSet, const QStringList &Fields, const QStringList &DescFields,
                 bool NewSortFirst = false, bool Force = false, bool CaseInsensitive = false);
// Removes the current sort index of an open set; the rows return to their natural order.
void ClearDataSetSort(vx::DataSet *DataSet);
// The current row is new, or one of its written fields differs from the stored value
// (RECORD_LAST_EDIT, STATUS_NAME, STATUS_ID and blobs aside).
bool RecordChanged(const vx::DataSet &Query);

// ---------------------------------------------------------------------------------------------
// Form helpers
// ---------------------------------------------------------------------------------------------

// Enabled false (true) on every direct child control of each given form (either may be null);
// the controls inside them keep their own state. Windows parented to a form are left alone.
void DisableFormControls(QWidget *RibbonForm, QWidget *Form);
void EnableFormControls(QWidget *RibbonForm, QWidget *Form);

// Every plain label in the tree gets its text as tool tip when it has fewer than 50 characters;
// longer texts get none.
void SetLabelHints(QWidget *Control);
// Every push button, radio button and check box in the tree gets its caption (without the
// mnemonic "&") as tool tip when the caption is not blank, otherwise none; push buttons without a
// drop-down menu also leave the tab order and take no focus.
void SetButtonHints(QWidget *Control);

// The key is held down now.
bool IsCtrlDown();
bool IsShiftDown();

// ---------------------------------------------------------------------------------------------
// System helpers
// ---------------------------------------------------------------------------------------------

// A debugger (tracer) is attached to this process.
bool IsDebuggerAttached();
// The file's size in bytes, or -1 when it cannot be read.
qint64 GetFileSize64(const QString &FileName);
// The user's documents folder as an absolute path without trailing separator; created when it
// is missing. Falls back to "Documents" in the home folder when the system names none.
QString GetMyDocumentsFolder();
// True for the black colour schemes "Office2010Black" and "Office2007Black".
bool IsDarkSkin(const QString &SkinName);
// The same for the shared skin of the styles module (false when there is none).
bool IsDarkSkin();

// Flag bits of ShellExecuteWait.
enum : int {
    SEW_HIDDEN = 1,   // no visible window (no effect for programs without one)
    SEW_WAIT = 2,     // wait for the end and return the exit code
    SEW_ELEVATED = 4, // run with administrator rights (through pkexec)
};
// Runs a program with parameters (split like a command line). Without SEW_WAIT: 0 when it
// started, -1 when it cannot be started. With SEW_WAIT: blocks until it ends and returns its exit
// code, or -1 when it could not be started or crashed. Wnd is accepted for symmetry and not used.
int ShellExecuteWait(QWidget *Wnd, const QString &FileName, const QString &Params, int Flags);

// Deletes a folder tree (or a single file) silently and for good. Refuses (returns false) an
// empty, relative or root path and any path that is not inside the user folder (the settings'
// UserStuffPath, or the documents folder and "Varnex" before it is set) or the system's temporary
// folder, those two folders, the home folder and every folder holding one of them included; a
// symbolic link is removed itself, never followed.
bool DeleteDirectory(const QString &Path);

// "major.minor.patch" of the running kernel, "x" and "64" or "32" for the processor architecture
// (nothing after "x" for another one): "6.1.0x64".
QString GetOSVersion();

// The machine identity sent to the maker's server: a random UUID made at the first call and kept
// in the file "MachineId" of Folder (default: the program's folder "Varnex" in the documents
// folder). Empty on any error.
QString GetMotherBoardSerial(const QString &Folder = QString());
