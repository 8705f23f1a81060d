/*
 * Moves the user's preferences between a TSettings object and section Main of General.ini, and
 * sets the names of the other INI files in the user folder. ManageUserSettingsFile drives the
 * work: it prepares the folders, opens the file, drops unknown keys before a load or a save, hands
 * over to Load, Save or SetDefaults, and, except after a reset, writes the file once at the end. A
 * preference is therefore spread over the key list, the load, the save and the defaults, and these
 * must agree. The omitted sort words have their own quoting format, written by
 * ComposeDelimitedText and read by ParseDelimitedText.
 */
#include "shell/UserSettings.h"

#include "collection/BrowserSettingsKeys.h"
#include "core/KvxSettings.h"
#include "exchange/frmVarnexImportDataFromWeb.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "shell/frmVarnexSettings.h"
#include "statistics/frmVarnexStatistics.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// The reads, the writes and the list given to keepOnly share this one name. If they differed, a
// section written by Save would be dropped as unknown on the next run.
const QString kMain = QStringLiteral("Main");

// An existing or newly made folder; empty when it can be neither.
QString EnsureFolder(const QString &Folder)
{
    // mkpath also makes missing parent folders. The path comes back exactly as it was given,
    // trailing slash included, so a file name can be appended to it directly.
    if (QFileInfo(Folder).isDir() || QDir().mkpath(Folder))
        return Folder;
    return QString();
}

// The keys of section Main: those the save writes, and those of the upgrade check.
const QStringList &MainKeys()
{
    // A key that Load or Save uses must also be listed here, otherwise keepOnly removes it before
    // Load can read it. CHECK_UPDATE_LAST, LAST_INSTALL_SEND and CHECK_UPDATE_LAST_NEW_FORMAT are
    // not written by Save; being listed is what lets them survive one.
    static const QStringList keys{
        QStringLiteral("APPLICATION_LANGUAGE"), QStringLiteral("FIRTS_RUN"), QStringLiteral("CURRENCY"),
        QStringLiteral("COLOR_SCHEME"), QStringLiteral("COLOR_SCHEME_NAME"), QStringLiteral("RIBBON_STYLE"),
        QStringLiteral("RIBBON_STYLE_NAME"), QStringLiteral("CHECK_UPDATE_LAST_NEW_FORMAT"), QStringLiteral("CHECK_UPDATE"),
        QStringLiteral("CHECK_UPDATE_LAST"), QStringLiteral("LAST_INSTALL_SEND"), QStringLiteral("SORT_NAME"),
        QStringLiteral("SORT_SERIES"), QStringLiteral("SORT_CATALOG"), QStringLiteral("SORT_OMIT_WORDS"),
        QStringLiteral("DATABASE_FOLDER"), QStringLiteral("BACKUP_FOLDER"), QStringLiteral("START_HOME"),
        QStringLiteral("START_MODULE"), QStringLiteral("CONFORMATION_DELETE"), QStringLiteral("CONFORMATION_CLOSE_APPLICATION"),
        QStringLiteral("CONFORMATION_EDITING_ONE_BY_ONE"), QStringLiteral("MAIN_DATASET_STATUS_EDIT"),
        QStringLiteral("MAIN_DATASET_DBLCLICK_TABLE_EDIT"), QStringLiteral("RENAME_CUSTOM1"), QStringLiteral("RENAME_CUSTOM2"),
        QStringLiteral("RENAME_CUSTOM3"), QStringLiteral("APP_POSITION_MAXIMIZED"), QStringLiteral("APP_POSITION_LEFT"),
        QStringLiteral("APP_POSITION_TOP"), QStringLiteral("APP_POSITION_HEIGHT"), QStringLiteral("APP_POSITION_WIDTH"),
        QStringLiteral("PIC_DLG_POSITION_LEFT"), QStringLiteral("PIC_DLG_POSITION_TOP"), QStringLiteral("PIC_DLG_POSITION_HEIGHT"),
        QStringLiteral("PIC_DLG_POSITION_WIDTH"), QStringLiteral("PIC_DLG_DOUBLE_POSITION_LEFT"),
        QStringLiteral("PIC_DLG_DOUBLE_POSITION_TOP"), QStringLiteral("PIC_DLG_DOUBLE_POSITION_HEIGHT"),
        QStringLiteral("PIC_DLG_DOUBLE_POSITION_WIDTH"), QStringLiteral("SUBMIT_NAME"), QStringLiteral("SUBMIT_EMAIL"),
        QStringLiteral("COLNECT_USERNAME"), QStringLiteral("AUCTIONS_CLOSE_AFTER_SEARCH")};
    return keys;
}

// The longest value each text key may hold, from what the value is used for; a file edited by hand
// or damaged may hold anything. Texts the user only reads (the currency symbol, the custom-field
// captions, the submitter's name) are cut to their length, as the settings window cuts them;
// values that are used as they stand (folders, an e-mail address, an account name, a date, a look's
// name) are taken whole or not at all: a cut one would name something else.
constexpr int kFolderLength = 4096;       // the longest path the system opens
constexpr int kLookNameLength = 50;       // colour scheme and ribbon style names
constexpr int kDateLength = 10;           // yyyy-mm-dd
constexpr int kSubmitNameLength = 100;    // the submitter's name on an item submission
constexpr int kEMailLength = 254;         // the longest e-mail address there is
constexpr int kAccountNameLength = 100;   // the collectors' service account name

// The omitted words of the settings file: words longer than the settings window takes can match no
// name's start and are dropped, and the list keeps its first words up to the count.
QStringList BoundSortOmitWords(const QStringList &Words)
{
    // The count is tested before each word and only kept words count. With 3 overlong words among
    // 250, the result is the first 200 of the other 247.
    QStringList kept;
    for (const QString &w : Words) {
        if (kept.size() == kSortOmitWordCount)
            break;
        if (w.size() <= kSortOmitWordLength)
            kept << w;
    }
    return kept;
}

// Resets the settings in memory only; the INI file is const here because just the update period is
// read from it. Fields that are not set below, such as FirstRun, the two dates and the main
// window's position, keep their present values. A new preference needs the same default here and
// in Load.
void SetDefaults(TSettings &s, const vx::IniFile &ini, const QString &OpenDatabaseFolder)
{
    s.ApplicationLanguage = 1;
    s.Currency = QStringLiteral("$");
    s.ColorScheme = 1;
    s.ColorSchemeName = QStringLiteral("Office2010Blue");
    s.RibbonStyle = 2;
    s.RibbonStyleName = QStringLiteral("2010");
    // A stored update period stays; without one the default is every 7 days.
    s.CheckUpdate = ini.readInteger(kMain, QStringLiteral("CHECK_UPDATE"), 2);
    s.SortName = false;
    s.SortSeries = false;
    s.SortCatalogNoAsInteger = true;
    // The factory list goes through the same parser as a stored one, so both ways give words in
    // the same form.
    s.SortOmitWord = ParseDelimitedText(DefaultSortOmitWordsText());
    // Both folders fall back to the folder of the open database, as they do in Load when the file
    // has no usable value.
    s.DatabaseFolder = OpenDatabaseFolder;
    s.BackupFolder = OpenDatabaseFolder;
    s.StartHomeModule = false;
    s.StartModule = 1;
    s.ConformationDelete = true;
    s.ConformationCloseApplication = false;
    s.ConformationEditingOneByOne = true;
    s.MainDataStatusEdit = true;
    s.MainDataSetDblClickTableEdit = true;
    s.RenameCustom1.clear();
    s.RenameCustom2.clear();
    s.RenameCustom3.clear();
    s.PictureDialogPositionLeft = s.PictureDialogPositionTop = 0;
    s.PictureDialogPositionHeight = s.PictureDialogPositionWidth = 0;
    s.PictureDialogDoublePositionLeft = s.PictureDialogDoublePositionTop = 0;
    s.PictureDialogDoublePositionHeight = s.PictureDialogDoublePositionWidth = 0;
    s.SubmitName.clear();
    s.SubmitEMail.clear();
    s.ColnectUsername.clear();
    s.AuctionsCloseAfterSearch = false;
}

// Fills the settings from the file, key by key, with a default for each missing one. It can also
// change the file in memory, through the one-time reset of the last-check date, so the caller has
// to write the file after a load too.
void Load(TSettings &s, vx::IniFile &ini, const QString &OpenDatabaseFolder)
{
    // Short readers bound to section Main. The keys pass through QLatin1String, so they have to be
    // plain Latin-1 literals.
    const auto I = [&](const char *key, int def) { return ini.readInteger(kMain, QLatin1String(key), def); };
    const auto B = [&](const char *key, bool def) { return ini.readBool(kMain, QLatin1String(key), def); };
    const auto S = [&](const char *key, const QString &def = QString()) {
        return ini.readString(kMain, QLatin1String(key), def);
    };
    // Cut keeps the start of a text that is too long, while Whole replaces such a text by the
    // default. With a limit of 10, a stored date of 11 characters becomes an empty string instead
    // of its first 10 characters. The default itself is not measured.
    const auto Cut = [&](const char *key, int length, const QString &def = QString()) { return S(key, def).left(length); };
    const auto Whole = [&](const char *key, int length, const QString &def = QString()) {
        const QString value = S(key, def);
        return value.size() > length ? def : value;
    };

    // -1 marks a language that has not been set yet. Any other value was set before the load and
    // wins over the file; the next save then stores it.
    if (s.ApplicationLanguage == -1)
        s.ApplicationLanguage = I("APPLICATION_LANGUAGE", 1);
    // The translator is switched even when the language did not come from the file, so the active
    // language and the setting agree after a load. Without a translator this step is skipped.
    if (vx::Translator *dispatcher = vx::Translator::current())
        dispatcher->setActiveLanguage(s.ApplicationLanguage);

    // A file without this key counts as a first run, and Save stores false. The spelling of the
    // key must stay the same here, in Save and in MainKeys: under a new name, existing files would
    // count as a first run again.
    s.FirstRun = B("FIRTS_RUN", true);
    s.Currency = Cut("CURRENCY", TfrmVarnexSettings::CurrencyLength, QStringLiteral("$"));
    s.ColorScheme = I("COLOR_SCHEME", 1);
    s.ColorSchemeName = Whole("COLOR_SCHEME_NAME", kLookNameLength, QStringLiteral("Office2010Blue"));
    s.RibbonStyle = I("RIBBON_STYLE", 2);
    s.RibbonStyleName = Whole("RIBBON_STYLE_NAME", kLookNameLength, QStringLiteral("2010"));
    // A file from an older edition loses its last-check date once, so the next start checks.
    if (I("CHECK_UPDATE_LAST_NEW_FORMAT", 1) == 1) {
        // A missing marker reads as 1, so a file that lacks it is treated like an old one. The
        // date is blanked before it is read further down, so this run already sees it as empty.
        ini.writeString(kMain, QStringLiteral("CHECK_UPDATE_LAST"), QString());
        // With the marker at 0, later loads leave the stored date alone.
        ini.writeInteger(kMain, QStringLiteral("CHECK_UPDATE_LAST_NEW_FORMAT"), 0);
    }
    s.CheckUpdate = I("CHECK_UPDATE", 1);
    s.LastCheckUpdate = Whole("CHECK_UPDATE_LAST", kDateLength);
    s.LastInstallSend = Whole("LAST_INSTALL_SEND", kDateLength);
    s.SortName = B("SORT_NAME", false);
    s.SortSeries = B("SORT_SERIES", false);
    s.SortCatalogNoAsInteger = B("SORT_CATALOG", true);
    // The bounds are applied after parsing, because they concern single words and their number,
    // not the length of the stored text.
    s.SortOmitWord = BoundSortOmitWords(ParseDelimitedText(S("SORT_OMIT_WORDS", DefaultSortOmitWordsText())));
    // A folder that is too long is replaced by the folder of the open database. Whether the folder
    // exists is not tested here.
    s.DatabaseFolder = Whole("DATABASE_FOLDER", kFolderLength, OpenDatabaseFolder);
    s.BackupFolder = Whole("BACKUP_FOLDER", kFolderLength, OpenDatabaseFolder);
    s.StartHomeModule = B("START_HOME", false);
    s.StartModule = I("START_MODULE", 1);
    s.ConformationDelete = B("CONFORMATION_DELETE", true);
    s.ConformationCloseApplication = B("CONFORMATION_CLOSE_APPLICATION", false);
    s.ConformationEditingOneByOne = B("CONFORMATION_EDITING_ONE_BY_ONE", true);
    s.MainDataStatusEdit = B("MAIN_DATASET_STATUS_EDIT", true);
    s.MainDataSetDblClickTableEdit = B("MAIN_DATASET_DBLCLICK_TABLE_EDIT", true);
    s.RenameCustom1 = Cut("RENAME_CUSTOM1", TfrmVarnexSettings::CustomNameLength);
    s.RenameCustom2 = Cut("RENAME_CUSTOM2", TfrmVarnexSettings::CustomNameLength);
    s.RenameCustom3 = Cut("RENAME_CUSTOM3", TfrmVarnexSettings::CustomNameLength);
    s.AppPositionMaximized = B("APP_POSITION_MAXIMIZED", false);
    s.AppPositionLeft = I("APP_POSITION_LEFT", 0);
    s.AppPositionTop = I("APP_POSITION_TOP", 0);
    s.AppPositionHeight = I("APP_POSITION_HEIGHT", 0);
    s.AppPositionWidth = I("APP_POSITION_WIDTH", 0);
    s.PictureDialogPositionLeft = I("PIC_DLG_POSITION_LEFT", 0);
    s.PictureDialogPositionTop = I("PIC_DLG_POSITION_TOP", 0);
    s.PictureDialogPositionHeight = I("PIC_DLG_POSITION_HEIGHT", 0);
    s.PictureDialogPositionWidth = I("PIC_DLG_POSITION_WIDTH", 0);
    s.PictureDialogDoublePositionLeft = I("PIC_DLG_DOUBLE_POSITION_LEFT", 0);
    s.PictureDialogDoublePositionTop = I("PIC_DLG_DOUBLE_POSITION_TOP", 0);
    s.PictureDialogDoublePositionHeight = I("PIC_DLG_DOUBLE_POSITION_HEIGHT", 0);
    s.PictureDialogDoublePositionWidth = I("PIC_DLG_DOUBLE_POSITION_WIDTH", 0);
    s.SubmitName = Cut("SUBMIT_NAME", kSubmitNameLength);
    s.SubmitEMail = Whole("SUBMIT_EMAIL", kEMailLength);
    s.ColnectUsername = Whole("COLNECT_USERNAME", kAccountNameLength);
    s.AuctionsCloseAfterSearch = B("AUCTIONS_CLOSE_AFTER_SEARCH", false);
}

// Writes the preferences into the INI object; the caller's updateFile brings them to disk. The
// position, size and state of the main window and the start module come from w, not from s, so the
// fields of the same name in s are not stored. A caller that omits the window values stores a zero
// position and size and group 1.
void Save(const TSettings &s, vx::IniFile &ini, const TUserSettingsWindowValues &w)
{
    const auto I = [&](const char *key, int v) { ini.writeInteger(kMain, QLatin1String(key), v); };
    const auto B = [&](const char *key, bool v) { ini.writeBool(kMain, QLatin1String(key), v); };
    const auto S = [&](const char *key, const QString &v) { ini.writeString(kMain, QLatin1String(key), v); };

    I("APPLICATION_LANGUAGE", s.ApplicationLanguage);
    S("CURRENCY", s.Currency);
    // Any save ends the first-run state, whatever s.FirstRun holds.
    B("FIRTS_RUN", false);
    I("COLOR_SCHEME", s.ColorScheme);
    S("COLOR_SCHEME_NAME", s.ColorSchemeName);
    I("RIBBON_STYLE", s.RibbonStyle);
    S("RIBBON_STYLE_NAME", s.RibbonStyleName);
    I("CHECK_UPDATE", s.CheckUpdate);
    B("SORT_NAME", s.SortName);
    B("SORT_SERIES", s.SortSeries);
    B("SORT_CATALOG", s.SortCatalogNoAsInteger);
    // SortOmitWord is optional; when it is not set, it is stored like an empty list.
    S("SORT_OMIT_WORDS", ComposeDelimitedText(s.SortOmitWord.value_or(QStringList())));
    S("DATABASE_FOLDER", s.DatabaseFolder);
    S("BACKUP_FOLDER", s.BackupFolder);
    B("START_HOME", s.StartHomeModule);
    // The group open at the moment of saving becomes the module for the next start.
    I("START_MODULE", w.ActiveGroup);
    B("CONFORMATION_DELETE", s.ConformationDelete);
    B("CONFORMATION_CLOSE_APPLICATION", s.ConformationCloseApplication);
    B("CONFORMATION_EDITING_ONE_BY_ONE", s.ConformationEditingOneByOne);
    B("MAIN_DATASET_STATUS_EDIT", s.MainDataStatusEdit);
    B("MAIN_DATASET_DBLCLICK_TABLE_EDIT", s.MainDataSetDblClickTableEdit);
    S("RENAME_CUSTOM1", s.RenameCustom1);
    S("RENAME_CUSTOM2", s.RenameCustom2);
    S("RENAME_CUSTOM3", s.RenameCustom3);
    B("APP_POSITION_MAXIMIZED", w.Maximized);
    I("APP_POSITION_LEFT", w.Left);
    I("APP_POSITION_TOP", w.Top);
    I("APP_POSITION_HEIGHT", w.ClientHeight);
    I("APP_POSITION_WIDTH", w.ClientWidth);
    I("PIC_DLG_POSITION_LEFT", s.PictureDialogPositionLeft);
    I("PIC_DLG_POSITION_TOP", s.PictureDialogPositionTop);
    I("PIC_DLG_POSITION_HEIGHT", s.PictureDialogPositionHeight);
    I("PIC_DLG_POSITION_WIDTH", s.PictureDialogPositionWidth);
    I("PIC_DLG_DOUBLE_POSITION_LEFT", s.PictureDialogDoublePositionLeft);
    I("PIC_DLG_DOUBLE_POSITION_TOP", s.PictureDialogDoublePositionTop);
    I("PIC_DLG_DOUBLE_POSITION_HEIGHT", s.PictureDialogDoublePositionHeight);
    I("PIC_DLG_DOUBLE_POSITION_WIDTH", s.PictureDialogDoublePositionWidth);
    S("SUBMIT_NAME", s.SubmitName);
    S("SUBMIT_EMAIL", s.SubmitEMail);
    S("COLNECT_USERNAME", s.ColnectUsername);
    B("AUCTIONS_CLOSE_AFTER_SEARCH", s.AuctionsCloseAfterSearch);
}

} // namespace

QString DefaultSortOmitWordsText()
{
    return QStringLiteral("the;a;an;de;het;een;die;der;das;des;dem;ein;eines;einer;einen;la;le;les;un;une;el;las;los;"
                          "las;un;una;unos;unas;o;a;os;as;um;uma;uns;umas;en;et;il;lo;uno;gli");
}

// Splits a text into words in one pass, with i moving only forward. For example a;"b c"; gives
// three words: a, then b c without its quotes, then an empty one for the delimiter at the end. Two
// delimiters in a row give an empty word between them, and an empty text gives an empty list.
QStringList ParseDelimitedText(const QString &Text, QChar Delimiter)
{
    const QChar quote = QLatin1Char('"');
    // Codes 1 to 32 count as blanks, so tabs and line breaks separate words just as a space does.
    // Code 0 is taken as part of a word.
    const auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    QStringList words;
    int i = 0;
    const int n = int(Text.size());
    while (i < n && blank(Text[i]))
        ++i;
    // Each round starts on a character that is not blank. It consumes a word, a delimiter or both,
    // so the loop comes to an end even when the word is empty.
    while (i < n) {
        QString word;
        if (Text[i] == quote) {
            // a quoted word: up to the closing quote, a doubled quote standing for one
            ++i;
            while (i < n) {
                if (Text[i] == quote) {
                    // The text "a""b" inside the quotes therefore reads as a"b. Both quotes are
                    // skipped together, otherwise the second one would end the word.
                    if (i + 1 < n && Text[i + 1] == quote) {
                        word += quote;
                        i += 2;
                        continue;
                    }
                    // Steps over the closing quote. When there is none, the word runs to the end
                    // of the text.
                    ++i;
                    break;
                }
                word += Text[i++];
            }
        } else {
            // An unquoted word ends at a blank or at the delimiter. If the delimiter stands right
            // here, the word is empty, which is how a;;b yields its empty middle word.
            const int start = i;
            while (i < n && !blank(Text[i]) && Text[i] != Delimiter)
                ++i;
            word = Text.mid(start, i - start);
        }
        words << word;
        while (i < n && blank(Text[i]))
            ++i;
        // At most one delimiter is taken per word; a further one belongs to the next, empty word.
        // Blanks alone are enough to separate, so a b gives two words without any delimiter.
        if (i < n && Text[i] == Delimiter) {
            if (i + 1 == n)
                words << QString(); // a delimiter at the very end stands for an empty last word
            // Skips the delimiter first and then any blanks behind it, so that the next round
            // starts on a word.
            do
                ++i;
            while (i < n && blank(Text[i]));
        }
    }
    return words;
}

// The reverse of ParseDelimitedText for the same delimiter. The word b "c" is written as "b
// ""c""", and words without special characters stay bare.
QString ComposeDelimitedText(const QStringList &Words, QChar Delimiter)
{
    const QChar quote = QLatin1Char('"');
    // A list with one empty word would otherwise join to an empty text, which is read back as a
    // list without words. Within longer lists the delimiters already mark the empty words: a and
    // an empty word give a; and come back as two words.
    if (Words.size() == 1 && Words.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList out;
    for (const QString &w : Words) {
        // The test takes in code 0 as well as the blanks that the parser splits at.
        const bool needsQuotes = std::any_of(w.begin(), w.end(), [&](QChar c) {
            return c.unicode() <= ' ' || c == quote || c == Delimiter;
        });
        if (needsQuotes) {
            QString q = w;
            q.replace(quote, QStringLiteral("\"\""));
            out << quote + q + quote;
        } else {
            out << w;
        }
    }
    return out.join(Delimiter);
}

QList<std::pair<QString, QStringList>> GeneralIniKeys()
{
    // keepOnly works from this list, so a window that stores a new value in General.ini has to add
    // its key to its own list, or the value is gone after the next load or save.
    return {{kMain, MainKeys()},
            {QStringLiteral("Collection"), browserSettingsKeys()},
            {QStringLiteral("Statistics"), TfrmVarnexStatistics::userSettingsKeys()},
            {QStringLiteral("ImportDataFromWeb"), TfrmVarnexImportDataFromWeb::userSettingsKeys()}};
}

int StoredApplicationLanguage(TSettings &Settings)
{
    // Without a user folder there is no file to ask, so the start goes on in English.
    if (!PrepareUserStuffPath(Settings))
        return langEnglish;
    // The object is const, so only reading calls are possible here. The language is returned and
    // not put into Settings, which leaves Load free to decide on it later.
    const vx::IniFile ini(Settings.UserStuffPath + QStringLiteral("General.ini"));
    return ini.readInteger(kMain, QStringLiteral("APPLICATION_LANGUAGE"), langEnglish);
}

bool ManageUserSettingsFile(TSettings &Settings, TUserSettingsAction Action, const QString &OpenDatabaseFolder,
                            const TUserSettingsWindowValues &Window)
{
    // The result is not needed: an empty UserStuffPath tells the same, and it is tested only after
    // the sub-folder paths have been set, so that these do not keep old values on failure.
    PrepareUserStuffPath(Settings);
    // The sub-folders follow the user folder (empty when it cannot be made).
    Settings.UserReporsPath = Settings.UserStuffPath.isEmpty() ? QString() : EnsureFolder(Settings.UserStuffPath + QStringLiteral("Reports/"));
    // UserStuffPath is expected to end with a slash, since names are appended to it as they are.
    Settings.UserExportsPath = Settings.UserStuffPath.isEmpty() ? QString() : EnsureFolder(Settings.UserStuffPath + QStringLiteral("Exports/"));
    if (Settings.UserStuffPath.isEmpty())
        return false;

    const QString folder = Settings.UserStuffPath;
    // Only names are set from here on; the files themselves are not created. The two grid files
    // carry the AppGroup in their names, so each group has its own, while the general and export
    // files are shared.
    Settings.IniGeneralUserSettings = folder + QStringLiteral("General.ini");
    Settings.IniGridUserSettings = folder + QStringLiteral("GridCustom_") + Settings.AppGroup + QStringLiteral(".ini");
    Settings.IniGridUserSettingsDefault = folder + QStringLiteral("GridDefault_") + Settings.AppGroup + QStringLiteral(".ini");
    Settings.IniExportTXTUserSettings = folder + QStringLiteral("ExportTXT.ini");
    Settings.IniExportHTMLUserSettings = folder + QStringLiteral("ExportHTML.ini");

    vx::IniFile ini(Settings.IniGeneralUserSettings);
    // The many single writes are collected in memory and go to disk together in updateFile.
    ini.setAutoFlush(false);
    // Only what the program knows stays in the file; anything else would pile up run after run.
    if (Action != gaDefault)
        ini.keepOnly(GeneralIniKeys());
    switch (Action) {
    case gaLoad:
        Load(Settings, ini, OpenDatabaseFolder);
        break;
    case gaSave:
        Save(Settings, ini, Window);
        break;
    case gaDefault:
        // The defaults are left in memory and updateFile is skipped, so the stored values stay as
        // they are until the next gaSave.
        SetDefaults(Settings, ini, OpenDatabaseFolder);
        return true;
    }
    // A load comes through here too, since dropping unknown keys and resetting the date may have
    // changed the file. After a load, false therefore means that only the writing failed: the
    // settings are filled and usable.
    if (!ini.updateFile()) {
        qWarning().noquote() << "The settings file cannot be written:" << Settings.IniGeneralUserSettings;
        return false;
    }
    return true;
}
