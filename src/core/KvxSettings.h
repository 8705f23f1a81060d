#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The program's identity, folders and file names, the user's preferences and a few run-time flags.
// There is one object, Settings(), made with the program's context before everything else and freed
// after everything else. Every value is a plain field: reading and writing it has no side effects.
// A new object has every number 0, every text empty, every flag false and SortOmitWord unset.
// Folder values end with a '/'.
class TSettings {
public:
    // Identity and run-time values
    QString ApplicationID;      // product number sent to the maker's server
    QString AppVersion;         // numeric version compared by the upgrade check
    QString AppGroup;           // year group of the edition; part of the grid-layout file names
    QString AppVersionShow;     // version text shown to the user
    QString OSVersion;          // operating-system version text (query value p3)
    QString MotherBoardSerial;  // machine identity text (query value p2)
    QString ClientID;           // the second client identity text (query value p1); fixed for the run
    int ApplicationLanguage = 0; // 1-based language number; -1 until chosen
    bool IsDebugged = false;    // a debugger was attached at start
    int PageSize = 0;           // rows the collection browser fetches per page
    QString ApplicationPath;    // the program's folder
    bool ShowValuesFieldColor = false; // colouring of value columns in the collection grid; not stored

    // Folders and files
    QString UserStuffPath;      // the user folder: documents folder + "Varnex/"
    QString UserReporsPath;     // UserStuffPath + "Reports/"
    QString UserExportsPath;    // UserStuffPath + "Exports/"
    QString IniGeneralUserSettings;     // UserStuffPath + "General.ini"
    QString IniGridUserSettings;        // UserStuffPath + "GridCustom_" + AppGroup + ".ini"
    QString IniGridUserSettingsDefault; // UserStuffPath + "GridDefault_" + AppGroup + ".ini"
    QString IniDatabaseUserSettings;    // UserStuffPath + "Database.ini"
    QString IniExportTXTUserSettings;   // UserStuffPath + "ExportTXT.ini"
    QString IniExportHTMLUserSettings;  // UserStuffPath + "ExportHTML.ini"

    // User preferences (loaded from and saved to the general settings file by the main window)
    bool FirstRun = false;
    QString Currency;
    int ColorScheme = 0;
    QString ColorSchemeName;
    int RibbonStyle = 0;
    QString RibbonStyleName;
    int CheckUpdate = 0;        // 1 daily, 2 every 7 days, 3 every 30 days, 4 never
    QString LastCheckUpdate;    // yyyy-mm-dd
    QString LastInstallSend;    // yyyy-mm-dd
    bool SortName = false;
    bool SortSeries = false;
    bool SortCatalogNoAsInteger = false;
    std::optional<QStringList> SortOmitWord; // made by the first load of the user settings; delimiter ';'
    QString DatabaseFolder;
    QString BackupFolder;
    bool StartHomeModule = false;
    int StartModule = 0;        // 0 Home, 1 Collection, 2 Statistics
    bool ConformationDelete = false;
    bool ConformationCloseApplication = false;
    bool ConformationEditingOneByOne = false;
    bool MainDataStatusEdit = false;
    bool MainDataSetDblClickTableEdit = false;
    QString RenameCustom1;
    QString RenameCustom2;
    QString RenameCustom3;
    bool AppPositionMaximized = false;
    int AppPositionLeft = 0;
    int AppPositionTop = 0;
    int AppPositionHeight = 0;
    int AppPositionWidth = 0;
    int PictureDialogPositionLeft = 0;
    int PictureDialogPositionTop = 0;
    int PictureDialogPositionHeight = 0;
    int PictureDialogPositionWidth = 0;
    int PictureDialogDoublePositionLeft = 0;
    int PictureDialogDoublePositionTop = 0;
    int PictureDialogDoublePositionHeight = 0;
    int PictureDialogDoublePositionWidth = 0;
    QString SubmitName;
    QString SubmitEMail;
    QString ColnectUsername;
    bool AuctionsCloseAfterSearch = false;
};

// The settings object of the current program context.
TSettings &Settings();

// Language numbers of the translation dispatcher.
enum TApplicationLanguage {
    langEnglish = 1,
    langSlovenian = 2,
    langSpanish = 3,
    langPortuguese = 4,
    langFrench = 5,
    langCroatian = 6,
    langSerbian = 7,
    langItalian = 8,
    langPolish = 9,
    langGerman = 10,
    langArabic = 11,
    langChinese = 12,
};

// The user folder (documents folder + "Varnex/") as the first connection and the loading of the
// user settings make it: when UserStuffPath is empty it is set and the folder is created; when it
// cannot be created UserStuffPath is emptied again. Returns whether UserStuffPath is set.
bool PrepareUserStuffPath(TSettings &settings);
// The documents folder the user folder lives in (GetMyDocumentsFolder), with a trailing '/'.
QString UserDocumentsFolder();
