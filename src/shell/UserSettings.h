#pragma once
// The user's preferences on disk: the user folder under the documents folder, the names of the
// user's INI files, and section "Main" of General.ini, loaded at start, saved when the main window
// ends and when the settings window applies, reset to defaults by the settings window.
#include "core/KvxTypes.h"

#include <QString>
#include <QStringList>

class TSettings;

// What a save takes from the main window itself at that moment.
struct TUserSettingsWindowValues {
    bool Maximized = false;
    int Left = 0;
    int Top = 0;
    int ClientHeight = 0;
    int ClientWidth = 0;
    int ActiveGroup = 1; // the navigation bar's active group index
};

// Sets the user folder (when not set yet), its Reports/ and Exports/ folders and the INI file
// names, then loads, saves or resets section "Main" of General.ini. openDatabaseFolder is the
// folder of the open database (default of the database and backup folders). Without a user folder
// nothing is read or written and false is returned. A save that cannot reach the disk returns
// false too (the settings stay in memory).
bool ManageUserSettingsFile(TSettings &Settings, TUserSettingsAction Action, const QString &OpenDatabaseFolder,
                            const TUserSettingsWindowValues &Window = TUserSettingsWindowValues());

// The language stored in General.ini (APPLICATION_LANGUAGE, 1 when there is none), read without
// changing the file or the settings; for the start, whose messages come before the user settings
// are loaded. Sets the user folder when it is not set yet.
int StoredApplicationLanguage(TSettings &Settings);

// The sections of General.ini with the keys the program keeps in each.
QList<std::pair<QString, QStringList>> GeneralIniKeys();

// Words dropped from the start of names and series for their sort keys (the factory list).
QString DefaultSortOmitWordsText();
// The longest omitted word and the most words the list keeps: the settings window takes no more,
// and a settings file's list is cut to them when it is read.
constexpr int kSortOmitWordLength = 50;
constexpr int kSortOmitWordCount = 200;

// ";"-delimited word lists as the settings file keeps them: a blank also separates words and double
// quotes group a word (a doubled quote inside stands for one); composing quotes every word that holds
// a blank, a quote or the delimiter, so such a word is read back unchanged.
QStringList ParseDelimitedText(const QString &Text, QChar Delimiter = QLatin1Char(';'));
QString ComposeDelimitedText(const QStringList &Words, QChar Delimiter = QLatin1Char(';'));
