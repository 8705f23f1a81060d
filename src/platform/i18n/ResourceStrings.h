/*
 * Keeps ids, keys and English texts in step by writing them down once and expanding them as
 * needed. VX_SILANG_STRINGS calls the macro it is given once per line; here that yields the enum
 * SiLang::Id, and the same expansion can yield a table in the same order, so that an id is an
 * index into it. Code passes an id to RS() and gets the text to show. The list is one macro, so
 * each line except the last must end in a backslash, and a "//" comment inside it would swallow
 * the lines after it.
 */
#pragma once
// The translatable texts that code shows (resource strings), in one list that every layer reaches.
// Each has a name, which is its key in the translation file, and its English text, given once here
// and nowhere else. A new text is one more line of the list, kept in the order of names; code shows
// it with RS(SiLang::name).
#include <QString>

// clang-format off
#define VX_SILANG_STRINGS(X) \
    X(rsAddGroup, "Add Group") \
    X(rsAddSampleData, "Add sample data to the new database?") \
    X(rsAddStatus, "Add Status") \
    X(rsAddToGroup, "Add to Group") \
    X(rsAll, "all") \
    X(rsAlreadyExists, "already exists.") \
    X(rsAlreadyExistsOverwrite, "already exists, do you want to overwrite it?") \
    X(rsAnd, "and") \
    X(rsBackup, "Backup") \
    X(rsBackupChecksumUnreadable, "The checksum file %1 of the backup cannot be read. Nothing was restored.") \
    X(rsBackupCreated, "Backup successfully created.") \
    X(rsBackupDamaged, "The backup file %1 is damaged: it does not match its checksum file %2. Nothing was restored.") \
    X(rsBackupFailed, "The backup could not be created. An earlier backup file stays as it was.") \
    X(rsBackupFileNotExists, "The specified file does not exist.") \
    X(rsBackupFolderMissing, "The specified directory does not exist. Create?") \
    X(rsBackupFolderNotCreated, "Cannot create specified directory.") \
    X(rsBackupIncomplete, "The backup file was not written completely.") \
    X(rsBackupNoDatabaseOpen, "No database is open.") \
    X(rsBackupNoTargetFolder, "Please enter the directory for the backup.") \
    X(rsBackupNotChecked, "The backup file %1 has no checksum file beside it, so it cannot be checked for damage. It is restored as it is.") \
    X(rsBackupNotCreated, "The backup could not be created.") \
    X(rsCalculating, "Calculating...") \
    X(rsCancelAllChanges, "Are you sure that you want to cancel all changes?") \
    X(rsCancelImportQuestion, "Are you sure that you want to cancel the import?") \
    X(rsCannotDeleteSystemStatuses, "You cannot delete system statuses.") \
    X(rsCannotEditSystemReports, "You cannot edit system reports.") \
    X(rsCannotEditSystemStatuses, "You cannot edit system statuses.") \
    X(rsCanNotImportSameDatabase, "You can not import the same database.") \
    X(rsCannotManageWhileDownloading, "You cannot manage the database while downloading banknote information.") \
    X(rsCannotRemoveOpened, "You cannot remove an opened database.") \
    X(rsCannotRemoveSystemRecords, "You cannot remove system records.") \
    X(rsCannotRenameSystemRecords, "You cannot rename system records.") \
    X(rsCannotReplace, "The file cannot be replaced!") \
    X(rsCatalogueAnswerUnreadable, "The catalogue's answer could not be read.") \
    X(rsCatalogueDownloadFailed, "The download could not be completed.") \
    X(rsChecked, "Checked") \
    X(rsCheckFailed, "The database check could not make every change:") \
    X(rsCheckingDatabase, "Checking Database...") \
    X(rsCheckingRecords, "Checking Records...") \
    X(rsChooseDate, "Choose a date") \
    X(rsCloseApplication, "Are you sure that you want to close") \
    X(rsCollectorNotFound, "Collector not found on Colnect. You might have entered a wrong name or the account has been deactivated.") \
    X(rsColnectCollection, "Collection") \
    X(rsColnectPrivateData, "In your Colnect account some data are marked as private and can not be imported.") \
    X(rsColnectRecordsInserted, "records inserted") \
    X(rsColnectSell, "Sell") \
    X(rsColnectSwap, "Swap") \
    X(rsColnectUnavailable, "Colnect's server is temporarily unavailable.") \
    X(rsColnectWish, "Wish") \
    X(rsColumn, "Column") \
    X(rsCompressingData, "Compressing Data...") \
    X(rsConnectionInterrupted, "Connection to the server has been interrupted.") \
    X(rsCouldNotCreateFile, "Could not create file") \
    X(rsCouldNotCreateFolder, "Could not create folder") \
    X(rsCountries, "Countries") \
    X(rsCountryIsDefaultValue, "This country is the default country of new items (Default Values) and cannot be removed.") \
    X(rsCreateNewDatabase, "Create New Database") \
    X(rsCreatingDatabase, "Creating Database...") \
    X(rsDataAlreadyExists, "Data Already Exists.") \
    X(rsDatabaseBackup, "Database Backup") \
    X(rsDatabaseChecked, "Database successfully checked.") \
    X(rsDatabaseCreated, "Database successfully created.") \
    X(rsDatabaseFileReplaced, "The database file %1 was deleted, moved or replaced while the program had it open. Nothing can be saved into it: put the file back, or open the database again from where it is now.") \
    X(rsDatabaseIsOpen, "It is the database that is open now.") \
    X(rsDatabaseNotExists, "Database doesn't exists") \
    X(rsDatabaseOpened, "Database successfully opened.") \
    X(rsDatabaseRemoved, "Database successfully removed.") \
    X(rsDatabaseRestore, "Database Restore") \
    X(rsDatabaseRestored, "Database successfully restored.") \
    X(rsDatabaseTooNew, "The database %1 has version %2, made by a newer edition of the program. This program knows versions up to %3 and leaves the file as it is.") \
    X(rsDataSet, "DataSet: ") \
    X(rsDatePlaceholder, "yyyy-mm-dd") \
    X(rsDefaultValuesSkipped, "These default values do not fit their columns and were not used:") \
    X(rsDeleteSelectedGroup, "Are you sure that you want to delete the selected group?") \
    X(rsDeleteSelectedRecord, "Are you sure that you want to delete the selected record?") \
    X(rsDeleteSelectedStatus, "Are you sure that you want to delete the selected status?") \
    X(rsDeletingTemporaryFiles, "Deleting Temporary Files...") \
    X(rsDesignerAddBand, "Add Band") \
    X(rsDesignerAddLine, "Line") \
    X(rsDesignerAddPicture, "Picture") \
    X(rsDesignerAddRectangle, "Rectangle") \
    X(rsDesignerAddTest, "Add Test") \
    X(rsDesignerAddText, "Text") \
    X(rsDesignerAlignBottom, "Bottom") \
    X(rsDesignerAlignCenter, "Centre") \
    X(rsDesignerAlignJustify, "Justify") \
    X(rsDesignerAlignLeft, "Left") \
    X(rsDesignerAlignment, "Alignment:") \
    X(rsDesignerAlignMiddle, "Middle") \
    X(rsDesignerAlignRight, "Right") \
    X(rsDesignerAlignTop, "Top") \
    X(rsDesignerBadAggregate, "%1 needs a field such as Set.\"FIELD\".") \
    X(rsDesignerBandColumnHeader, "Column Header") \
    X(rsDesignerBandDataSet, "Data set:") \
    X(rsDesignerBandDetailData, "Detail Data") \
    X(rsDesignerBandGroupFooter, "Group Footer") \
    X(rsDesignerBandGroupHeader, "Group Header") \
    X(rsDesignerBandHeight, "Height:") \
    X(rsDesignerBandKind, "Band:") \
    X(rsDesignerBandMasterData, "Master Data") \
    X(rsDesignerBandPageFooter, "Page Footer") \
    X(rsDesignerBandPageHeader, "Page Header") \
    X(rsDesignerBandReportTitle, "Report Title") \
    X(rsDesignerBandSummary, "Summary") \
    X(rsDesignerBandTooHigh, "A band can be from 0 to %1 mm high.") \
    X(rsDesignerBandTooLow, "The band holds objects down to %1 mm; move them up before making it lower.") \
    X(rsDesignerBold, "bold") \
    X(rsDesignerColourChoose, "Colour...") \
    X(rsDesignerCopy, "Copy") \
    X(rsDesignerCut, "Cut") \
    X(rsDesignerData, "Data") \
    X(rsDesignerDecimals, "Decimals:") \
    X(rsDesignerDelete, "Delete") \
    X(rsDesignerDesignTab, "Design") \
    X(rsDesignerEmbeddedPicture, "(a picture of its own)") \
    X(rsDesignerFill, "Fill:") \
    X(rsDesignerFillChoose, "Colour...") \
    X(rsDesignerFillNone, "No Fill") \
    X(rsDesignerFilter, "Report templates (*.%1)") \
    X(rsDesignerFont, "Font:") \
    X(rsDesignerFontSize, "A font size must be from %1 to %2 points.") \
    X(rsDesignerFormat, "Display format:") \
    X(rsDesignerFormatCurrency, "Currency") \
    X(rsDesignerFormatDate, "Date") \
    X(rsDesignerFormatGeneral, "General") \
    X(rsDesignerFormatNumber, "Number") \
    X(rsDesignerFrame, "Frame:") \
    X(rsDesignerFrameBottom, "Bottom") \
    X(rsDesignerFrameLeft, "Left") \
    X(rsDesignerFrameRight, "Right") \
    X(rsDesignerFrameTop, "Top") \
    X(rsDesignerFrameWidth, "Frame width:") \
    X(rsDesignerGroupCondition, "Group by:") \
    X(rsDesignerGrow, "Grow to show the whole text") \
    X(rsDesignerInsertField, "Field") \
    X(rsDesignerItalic, "italic") \
    X(rsDesignerKeepAspect, "Keep aspect ratio") \
    X(rsDesignerKeepTogether, "Keep together with its details") \
    X(rsDesignerLandscape, "Landscape") \
    X(rsDesignerLineColour, "Colour:") \
    X(rsDesignerLineWidth, "Width:") \
    X(rsDesignerMarginBottom, "Bottom margin:") \
    X(rsDesignerMarginLeft, "Left margin:") \
    X(rsDesignerMarginRight, "Right margin:") \
    X(rsDesignerMarginsTooWide, "A margin must be less than half the paper.") \
    X(rsDesignerMarginTop, "Top margin:") \
    X(rsDesignerMatchAll, "when all tests hold") \
    X(rsDesignerMatchAny, "when one test holds") \
    X(rsDesignerNew, "New") \
    X(rsDesignerNoBand, "Add a band first.") \
    X(rsDesignerNothingSelected, "Select an object or a band to see its properties.") \
    X(rsDesignerOpEmpty, "is empty") \
    X(rsDesignerOpen, "Open...") \
    X(rsDesignerOpenCaption, "Open Report") \
    X(rsDesignerOpNotEmpty, "is not empty") \
    X(rsDesignerOrientation, "Orientation:") \
    X(rsDesignerOwnPaper, "Own size") \
    X(rsDesignerPages, "%1 pages") \
    X(rsDesignerPageSetup, "Page Setup") \
    X(rsDesignerPageSetupAction, "Page Setup...") \
    X(rsDesignerPaper, "Paper:") \
    X(rsDesignerPaperHeight, "Height:") \
    X(rsDesignerPaperSize, "The paper must be from 20 to 2000 mm wide and high.") \
    X(rsDesignerPaperWidth, "Width:") \
    X(rsDesignerPaste, "Paste") \
    X(rsDesignerPattern, "Date pattern:") \
    X(rsDesignerPictureField, "Picture field:") \
    X(rsDesignerPictureFile, "Picture File...") \
    X(rsDesignerPictureFileCaption, "Picture File") \
    X(rsDesignerPictureFilter, "Pictures (*.png *.jpg *.jpeg *.bmp *.gif)") \
    X(rsDesignerPictureUnreadable, "The picture \"%1\" cannot be read.") \
    X(rsDesignerPortrait, "Portrait") \
    X(rsDesignerPreparing, "Preparing the report ... %1 rows") \
    X(rsDesignerPrintIfDetailEmpty, "Print even without detail rows") \
    X(rsDesignerPreview, "Preview") \
    X(rsDesignerPreviewTab, "Preview") \
    X(rsDesignerRedo, "Redo") \
    X(rsDesignerRemoveTest, "Remove Test") \
    X(rsDesignerSave, "Save") \
    X(rsDesignerSaveAs, "Save As...") \
    X(rsDesignerSaveAsCaption, "Save Report As") \
    X(rsDesignerSaveChanges, "The report has been changed. Save the changes?") \
    X(rsDesignerSaved, "Saved in \"%1\".") \
    X(rsDesignerSnap, "Snap to Grid") \
    X(rsDesignerStartNewPage, "Start a new page") \
    X(rsDesignerStop, "Stop") \
    X(rsDesignerStopped, "Stopped after %1 pages.") \
    X(rsDesignerSymbol, "Currency symbol:") \
    X(rsDesignerTestField, "Field") \
    X(rsDesignerTestOp, "Test") \
    X(rsDesignerTestValue, "Value") \
    X(rsDesignerText, "Text:") \
    X(rsDesignerThousands, "Thousands separator") \
    X(rsDesignerTitle, "Report Designer - %1") \
    X(rsDesignerUnbalanced, "A bracket is not closed or not opened: %1") \
    X(rsDesignerUnderline, "underlined") \
    X(rsDesignerUndo, "Undo") \
    X(rsDesignerUndoAddBand, "Add Band") \
    X(rsDesignerUndoAddObject, "Add Object") \
    X(rsDesignerUndoAlignment, "Alignment") \
    X(rsDesignerUndoBandDataSet, "Data Set") \
    X(rsDesignerUndoBandHeight, "Band Height") \
    X(rsDesignerUndoBandKind, "Band Kind") \
    X(rsDesignerUndoColour, "Colour") \
    X(rsDesignerUndoDelete, "Delete") \
    X(rsDesignerUndoFill, "Fill") \
    X(rsDesignerUndoFont, "Font") \
    X(rsDesignerUndoFormat, "Display Format") \
    X(rsDesignerUndoFrame, "Frame") \
    X(rsDesignerUndoGroup, "Group") \
    X(rsDesignerUndoGrow, "Grow") \
    X(rsDesignerUndoKeepAspect, "Keep Aspect Ratio") \
    X(rsDesignerUndoKeepTogether, "Keep Together") \
    X(rsDesignerUndoLineWidth, "Width") \
    X(rsDesignerUndoMove, "Move") \
    X(rsDesignerUndoPage, "Page Setup") \
    X(rsDesignerUndoPaste, "Paste") \
    X(rsDesignerUndoPicture, "Picture") \
    X(rsDesignerUndoPrintIfDetailEmpty, "Print Without Details") \
    X(rsDesignerUndoResize, "Resize") \
    X(rsDesignerUndoStartNewPage, "Start New Page") \
    X(rsDesignerUndoText, "Text") \
    X(rsDesignerUndoVisibility, "Visibility") \
    X(rsDesignerUndoWordWrap, "Word Wrap") \
    X(rsDesignerUnknownField, "The data set \"%1\" has no field \"%2\".") \
    X(rsDesignerUnknownSet, "There is no data set \"%1\".") \
    X(rsDesignerUntitled, "New Report") \
    X(rsDesignerVisible, "Printed:") \
    X(rsDesignerWordWrap, "Word wrap") \
    X(rsDesignerZoom, "Zoom: %1 %") \
    X(rsDesignerZoomIn, "Zoom In") \
    X(rsDesignerZoomOut, "Zoom Out") \
    X(rsDiskFull, "The disk is full.") \
    X(rsDiskReadOnly, "The disk is write-protected.") \
    X(rsDoesNotExist, "Does not exist.") \
    X(rsDownloaded, "Downloaded") \
    X(rsDownloadFinished, "Download Finished") \
    X(rsDownloading, "Downloading") \
    X(rsEditGroup, "Edit Group") \
    X(rsEditingQuantities, "Editing Quantities...") \
    X(rsEditingRecords, "Editing Records...") \
    X(rsEditStatus, "Edit Status") \
    X(rsEndStopped, "The system asked the program to end, but a window could not be closed; its changes are kept there. Correct them and save, or cancel them, then close the program.") \
    X(rsErrorAtApplyingData, "Error at Applying Data.") \
    X(rsErrorAtOpeningDatabase, "Error at Opening Database.") \
    X(rsErrorAtPostingData, "Error at Posting Data.") \
    X(rsErrorMessage, "Error Message: ") \
    X(rsExportCancel, "Cancel") \
    X(rsExportFileFailed, "The file \"%1\" could not be written.\n%2") \
    X(rsExportFilterBmp, "BMP image (*.bmp)") \
    X(rsExportFilterBmpFiles, "BMP Files (*.bmp)") \
    X(rsExportFilterCsv, "CSV file (*.csv)") \
    X(rsExportFilterDbf, "dBase file (*.dbf)") \
    X(rsExportFilterGif, "GIF file (*.gif)") \
    X(rsExportFilterHtml, "HTML file (*.html)") \
    X(rsExportFilterHtmlFile, "HTML file (*.html)") \
    X(rsExportFilterJpeg, "JPEG image (*.jpg)") \
    X(rsExportFilterJpegFiles, "JPEG Files (*.jpg)") \
    X(rsExportFilterOds, "OpenDocument spreadsheet (*.ods)") \
    X(rsExportFilterOdt, "OpenDocument text (*.odt)") \
    X(rsExportFilterPdf, "PDF file (*.pdf)") \
    X(rsExportFilterRtf, "RTF file (*.rtf)") \
    X(rsExportFilterText, "Text file (*.txt)") \
    X(rsExportFilterXls, "Excel 97/2000/XP file (*.xls)") \
    X(rsExportFilterXlsx, "Excel Workbook (*.xlsx)") \
    X(rsExportFilterXml, "XML spreadsheet (*.xml)") \
    X(rsExportFilterXmlDocument, "XML Document (*.xml)") \
    X(rsExportFolderBusy, "The folder \"%1\" cannot be replaced.") \
    X(rsExportingImages, "Exporting Images...") \
    X(rsExportingRecords, "Exporting Records...") \
    X(rsExportNothing, "There is nothing to export.") \
    X(rsExportOpenAfter, "Open after export") \
    X(rsExportOptionDeleteEmptyColumns, "Delete empty columns") \
    X(rsExportOptionEmpty, "Enter a value for \"%1\".") \
    X(rsExportOptionEmptyLines, "Empty lines") \
    X(rsExportOptionFixedWidth, "Fixed width") \
    X(rsExportOptionForceQuotes, "Force quotes") \
    X(rsExportOptionFrames, "Frames") \
    X(rsExportOptionPictures, "Pictures (PNG)") \
    X(rsExportOptions, "Options") \
    X(rsExportOptionsNotSaved, "The export options could not be saved in the file \"%1\". They are used for this export only.") \
    X(rsExportOptionSeparator, "Separator") \
    X(rsExportPagePicturesExist, "Some of the page pictures \"%1\" exist already. Do you want to overwrite them?") \
    X(rsExportPageRange, "Page range") \
    X(rsExportPagesMissing, "Enter the pages to export, for example 1-3,5.") \
    X(rsExportPagesNoRange, "\"%1\" is not a page or a range of pages.") \
    X(rsExportPagesOutside, "The document has pages 1 to %1 only; \"%2\" lies outside.") \
    X(rsExportPdfFailed, "The PDF file cannot be written.") \
    X(rsExportProgress, "Exporting pages...") \
    X(rsExportRangeAll, "All") \
    X(rsExportRangeCurrent, "Current page") \
    X(rsExportRangeHint, "Enter page numbers and/or page ranges, separated by commas. For example: 1,3,5-12") \
    X(rsExportRangePages, "Pages:") \
    X(rsExportSettingsExist, "already exists. Replace it?") \
    X(rsExportSuccessfullyCompleted, "Export successfully completed.") \
    X(rsExportTitle, "Export") \
    X(rsFile, "File") \
    X(rsFileNotADatabase, "The file %1 is not a database of the program, or it is damaged.") \
    X(rsFileNotReadable, "The file could not be read: %1") \
    X(rsFilterActive, "(Filter Active)") \
    X(rsFilterAddCondition, "Add Condition") \
    X(rsFilterAddGroup, "Add Group") \
    X(rsFilterAnd, "and") \
    X(rsFilterBeginsWith, "begins with") \
    X(rsFilterBetween, "is between") \
    X(rsFilterContains, "contains") \
    X(rsFilterEndsWith, "ends with") \
    X(rsFilterEquals, "equals") \
    X(rsFilterGreater, "is greater than") \
    X(rsFilterGreaterOrEqual, "is greater than or equal to") \
    X(rsFilterGroupAnd, "AND") \
    X(rsFilterGroupNot, "NOT") \
    X(rsFilterGroupOr, "OR") \
    X(rsFilterInList, "is any of") \
    X(rsFilterIsEmpty, "is empty") \
    X(rsFilterIsNotEmpty, "is not empty") \
    X(rsFilterLess, "is less than") \
    X(rsFilterLessOrEqual, "is less than or equal to") \
    X(rsFilterLike, "is like") \
    X(rsFilterListHint, "Values separated by \";\"") \
    X(rsFilterListSize, "Give between 1 and 1000 values for %1.") \
    X(rsFilterNoDate, "\"%1\" is no date yyyy-mm-dd (%2).") \
    X(rsFilterNoNumber, "\"%1\" is no number (%2).") \
    X(rsFilterNot, "not") \
    X(rsFilterNotBeginsWith, "does not begin with") \
    X(rsFilterNotBetween, "is not between") \
    X(rsFilterNotContains, "does not contain") \
    X(rsFilterNotDate, "\"%1\" is not a date: enter it as yyyy-mm-dd.") \
    X(rsFilterNotEndsWith, "does not end with") \
    X(rsFilterNotEquals, "does not equal") \
    X(rsFilterNotInList, "is none of") \
    X(rsFilterNotLike, "is not like") \
    X(rsFilterNotQuantity, "\"%1\" is not a quantity: enter a whole number.") \
    X(rsFilterNotValue, "\"%1\" is not a value: enter a number such as 12.5 or 12,5.") \
    X(rsFilterNotYear, "\"%1\" is not a year: enter a whole number of at most four digits.") \
    X(rsFilterOperatorNotForField, "\"%1\" cannot be used with %2.") \
    X(rsFilterOr, "or") \
    X(rsFilterRecords, "Filter Records") \
    X(rsFilterRemove, "Remove") \
    X(rsFilterTextTooLong, "The filter text of %1 is too long (at most %2 characters).") \
    X(rsFilterUnknownField, "The filter names a field that is not offered.") \
    X(rsFolderNotWritable, "The database cannot be created in this folder: it cannot be written.") \
    X(rsForm, "Form: ") \
    X(rsFrom, "from") \
    X(rsGroupName, "Group Name") \
    X(rsHave, "Have") \
    X(rsHelpFileMissing, "The help file %1 does not exist. Reinstalling the application may fix this problem.") \
    X(rsHour, "Hour") \
    X(rsHours, "Hours") \
    X(rsImportCopyFailed, "The file %1 could not be copied for reading.") \
    X(rsImportFailed, "Import failed") \
    X(rsImportFinishedWithErrors, "Import finished with errors") \
    X(rsImportingCancelled, "Importing Cancelled") \
    X(rsImportingRecordsStep, "Importing Records...") \
    X(rsImportingUsersData, "Importing user's data") \
    X(rsImportNoRoomForCopy, "There is not enough room in the temporary folder %1 for a copy of the file %2.") \
    X(rsImportNotUpgraded, "The file %1 could not be brought to the current version and was not read.") \
    X(rsImportStoppedFileSystem, "The import was stopped because the database file cannot be written. %1\nItems stored: %2") \
    X(rsImportSuccessfullyFinished, "Import successfully finished") \
    X(rsImportTextFileFilter, "Text File (*.txt *.csv)") \
    X(rsInsertGroup, "Insert Group") \
    X(rsInsertingRecords, "Inserting Records...") \
    X(rsInsertingSampleData, "Inserting Sample Data") \
    X(rsInsertIntoGroup, "Insert into Group") \
    X(rsInsertStatus, "Insert Status") \
    X(rsInstallerNameRefused, "The installer's file name \"%1\" is not a plain file name; nothing is downloaded.") \
    X(rsInstallerNotSecure, "The installer is downloaded only over a secure connection (https); nothing is downloaded.") \
    X(rsInstallerSaved, "The installer was saved as %1.\nClose Varnex and install it with your system's package tool, for example: sudo apt install ./%2") \
    X(rsInvalidDate, "The date is not valid.") \
    X(rsInvalidImage, "Invalid image") \
    X(rsLastRunCrashed, "The program ended unexpectedly the last time it ran. A report was saved in the file:\n%1") \
    X(rsListedDatabaseMissing, "Your database is missing") \
    X(rsListedDatabaseMissingWhere, "The database %1 is no longer in the folder %2, where it was last opened. If it was moved or renamed, or its drive is not connected, open it from where it is now; or restore it from a backup. A new database starts an empty collection.") \
    X(rsLoading, "Loading ...") \
    X(rsLoadingLookupData, "Loading Lookup Data...") \
    X(rsLookupListUnreadable, "The catalogue service sent no readable list of countries and keywords.") \
    X(rsMarkedAsPrivate, "Marked as private") \
    X(rsMinute, "Minute") \
    X(rsMinutes, "Minutes") \
    X(rsModuleCollection, "Collection") \
    X(rsModuleHome, "Home") \
    X(rsModuleStatistics, "Statistics") \
    X(rsMoneyTooLarge, "\"%1\" is larger than any amount the field can hold.") \
    X(rsMoneyTooManyDecimals, "\"%1\" has more than four decimals. Type at most four, e.g. %2.") \
    X(rsMoneyUnreadable, "\"%1\" is not an amount. Type digits with the decimal mark of the language, e.g. %2, and a currency sign before or after them where you like.") \
    X(rsNarrowDownSearch, "Please narrow down search parameters.") \
    X(rsNever, "Never") \
    X(rsNewCountries, "Countries added (%1): %2") \
    X(rsNewerVersionAvailable, "A newer version is available") \
    X(rsNewerVersionQuestion, "A newer version of Varnex is available, would you like more information?") \
    X(rsNoLockFolder, "The database engine needs a folder with a few megabytes of free room for its lock files, and none of these can be used:\n%1\nFree some room on one of these drives and start the program again.") \
    X(rsNoNewerVersion, "No newer version available") \
    X(rsNoProgramOpens, "No program on this computer opens %1.") \
    X(rsNoRecordsForImport, "No records for import.") \
    X(rsNoRecordsInThisGroup, "<No records in this group>") \
    X(rsNoRecordsSelected, "No Records Selected.") \
    X(rsNoRecordsToSubmit, "No records to submit!") \
    X(rsNoSuchColumn, "no such column") \
    X(rsNotACollectionBackup, "The file %1 holds no backup of a collection database.") \
    X(rsNotACollectionDatabase, "The file %1 is not a collection database. It was left as it is.") \
    X(rsNotATextFile, "The file is not a text file.") \
    X(rsNumberOfBanknotes, "Number of Banknotes") \
    X(rsOf, "of") \
    X(rsOpenDatabase, "Open Database") \
    X(rsOpenInAnotherProgram, "The database %1 is open in another program. Close it there, then open it here again.") \
    X(rsOpeningDatabase, "Opening Database...") \
    X(rsOpenNewDatabase, "Do you want to open a new database?") \
    X(rsOpenSearchResult, "Open Search Result") \
    X(rsPathNotValid, "The specified path is not valid.") \
    X(rsPleaseDoNotLeaveFieldEmpty, "Please do not leave the field empty.") \
    X(rsPreparingGrid, "Preparing Grid...") \
    X(rsPreviewClose, "Close Print Preview") \
    X(rsPreviewExport, "Export") \
    X(rsPreviewExportBmp, "BMP image...") \
    X(rsPreviewExportGif, "GIF file...") \
    X(rsPreviewExportJpeg, "JPEG image...") \
    X(rsPreviewExportPdf, "PDF file...") \
    X(rsPreviewFirstPage, "First Page") \
    X(rsPreviewLastPage, "Last Page") \
    X(rsPreviewNextPage, "Next Page") \
    X(rsPreviewPageOf, "Page: %1 of %2 Pages") \
    X(rsPreviewPageWidth, "Page Width") \
    X(rsPreviewPrint, "Print") \
    X(rsPreviewPrintDialog, "Print Dialog") \
    X(rsPreviewPriorPage, "Previous Page") \
    X(rsPreviewThumbnails, "Thumbnails") \
    X(rsPreviewTitle, "Print Preview") \
    X(rsPreviewWholePage, "Whole Page") \
    X(rsPreviewZoomIn, "Zoom In") \
    X(rsPreviewZoomOut, "Zoom Out") \
    X(rsPrintCannotPrint, "The printer cannot print. Check that it is ready and try again.") \
    X(rsPrintNoPrinter, "No printer is installed. Install a printer to print.") \
    X(rsProductName, "Varnex") \
    X(rsPurchases, "Purchases") \
    X(rsQuantities, "Quantities") \
    X(rsQuotedValueNotClosed, "Line %1: a quoted value is not closed.") \
    X(rsRecords, "records") \
    X(rsRecordsDownloaded, "Records Downloaded") \
    X(rsRecordsExportedTo, "Records exported to") \
    X(rsRecordsFound, "records found") \
    X(rsRecordsInserted, "Records inserted") \
    X(rsRecordsUpdate, "Database Update - Records Update") \
    X(rsRecordsUpdated, "Records updated") \
    X(rsReinstall, "Reinstalling the application may fix this problem.") \
    X(rsRemainingTimeAbout, "Remaining Time: About") \
    X(rsRemainingTimeCalculating, "Remaining Time: Calculating...") \
    X(rsReplaceIt, "Do you want to replace it?") \
    X(rsReportBandTooTall, "The band \"%1\" is taller than the page and is cut at the page's end.") \
    X(rsReportNoDataSet, "There is no data set \"%1\".") \
    X(rsReportNoFile, "(no file)") \
    X(rsReportNoPictureField, "The field [%1.\"%2\"] holds no pictures.") \
    X(rsReportNotDetail, "The data set \"%1\" is no detail of the main data set.") \
    X(rsReportNoTemporaryFile, "No temporary file for report data can be made: %1") \
    X(rsReportNotFound, "The report template \"%1\" was not found.") \
    X(rsReportNotOpened, "The report template \"%1\" cannot be opened in the designer.") \
    X(rsReportTemplateBadPicture, "the picture data is damaged") \
    X(rsReportTemplateForeign, "this is not a report template of this program") \
    X(rsReportTemplateLine, "line %1: %2") \
    X(rsReportTemplateNegativeBand, "a band cannot be less than nothing high") \
    X(rsReportTemplateNoPage, "the page setup is missing") \
    X(rsReportTemplateNoRoom, "the page leaves no room inside its margins") \
    X(rsReportTemplateNotColour, "\"%1\" is not a colour") \
    X(rsReportTemplateNotFlag, "\"%1\" is neither true nor false") \
    X(rsReportTemplateNotInteger, "\"%1\" is not a whole number") \
    X(rsReportTemplateNotNumber, "\"%1\" is not a number") \
    X(rsReportTemplateOutOfRange, "\"%1\" is %2 and must lie between %3 and %4") \
    X(rsReportTemplateRefused, "\"%1\" is not a report template that can be opened (%2).") \
    X(rsReportTemplateUnexpected, "unexpected element <%1>") \
    X(rsReportTemplateUnknownBand, "unknown band kind \"%1\"") \
    X(rsReportTemplateUnknownMatch, "unknown match \"%1\"") \
    X(rsReportTemplateUnknownOrientation, "unknown orientation \"%1\"") \
    X(rsReportTemplateUnknownSide, "unknown frame side \"%1\"") \
    X(rsReportTemplateUnknownValue, "unknown %1 \"%2\"") \
    X(rsReportTemplateUnreadable, "The report template \"%1\" cannot be read: %2") \
    X(rsReportTemplateUnwritable, "The report template \"%1\" cannot be written: %2") \
    X(rsReportTemplateVersion, "template version \"%1\" is not known") \
    X(rsReportTemporaryUnwritable, "The temporary file for report data cannot be written.") \
    X(rsReportUnknownBandSet, "The band \"%1\" is bound to the data set \"%2\", which the data does not have.") \
    X(rsReportUnknownCountSet, "The report counts the rows of \"%1\", which the data does not have; it prints empty.") \
    X(rsReportUnknownField, "The report names [%1.\"%2\"], which the data does not have; it prints empty.") \
    X(rsReportUnreadableExpression, "The report holds [%1], which cannot be read; it prints empty.") \
    X(rsRestore, "Restore") \
    X(rsRestoreDatabaseInUse, "The database is still in use by another window of the program.") \
    X(rsRestoreFailed, "The backup could not be restored. The open database stays as it was.") \
    X(rsRestoreOverwrites, "Restoring a backup by overwriting the current database.") \
    X(rsResults, "results.") \
    X(rsResume, "Resume") \
    X(rsSales, "Sales") \
    X(rsSavingRecords, "Saving Records...") \
    X(rsSearchLimitedTo, "Search limited to") \
    X(rsSearchRecords, "Search Records") \
    X(rsSearchTextTooLong, "The search text is too long (at most %1 characters).") \
    X(rsSecond, "Second") \
    X(rsSeconds, "Seconds") \
    X(rsSelectCountryFirst, "Please select country first.") \
    X(rsSelected, "Selected") \
    X(rsSelectedRecords, "selected records") \
    X(rsSelectYearsFirst, "Please select at least one year.") \
    X(rsSell, "Sell") \
    X(rsServerUnavailable, "Server unavailable. Please check your internet connection.") \
    X(rsShowing, "Showing") \
    X(rsShowProgress, "Show Progress") \
    X(rsSlogan, "Every note in its place.") \
    X(rsSortOmitWordsFull, "The list holds at most %1 words. Remove a word to add another.") \
    X(rsSourceField, "Source Field") \
    X(rsSpecifiedFileDoesNotExist, "The specified file does not exist.") \
    X(rsStartingTip1, "Varnex has three main windows: Home, Collection and Statistic.") \
    X(rsStartingTip2, "To navigate through them use the buttons as marked in the picture below.") \
    X(rsStatus, "Status") \
    X(rsStatusName, "Status Name") \
    X(rsStep, "Step") \
    X(rsStepFailed, "The database could not be brought to version %1.") \
    X(rsSubmittedNotMarked, "The items were submitted, but they could not be marked as submitted.") \
    X(rsSubmittingCancelled, "Submitting cancelled.") \
    X(rsSubmittingCompleted, "Submitting successfully completed.") \
    X(rsSubmittingFailed, "Submitting failed.") \
    X(rsSureToProceed, "Are you sure that you want to proceed?") \
    X(rsSystem, "System") \
    X(rsTargetField, "Target Field") \
    X(rsTrade, "Trade") \
    X(rsTranslating, "Translating...") \
    X(rsTryOtherName, "Try with a different database name.") \
    X(rsUncheckingRecords, "Unchecking Records...") \
    X(rsUndefined, "undefined") \
    X(rsUnknown, "Unknown") \
    X(rsUnreadableValue, "Line %1, column %2 (%3): %4") \
    X(rsUnreadableValues, "%1 values could not be read and were left empty:") \
    X(rsUpd120Days, "120 days") \
    X(rsUpd15Days, "15 days") \
    X(rsUpd1Year, "1 Year") \
    X(rsUpd2Years, "2 Years") \
    X(rsUpd30Days, "30 days") \
    X(rsUpd5Days, "5 days") \
    X(rsUpd60Days, "60 days") \
    X(rsUpd90Days, "90 days") \
    X(rsUpdAllRecords, "All records") \
    X(rsUpdateKind, "UpdateKind: ") \
    X(rsUpdatingDatabase, "Updating Database...") \
    X(rsUpdatingRecords, "Updating Records...") \
    X(rsUpdCancelled, "Update Cancelled") \
    X(rsUpdConfirmCancel, "Are you sure that you want to cancel the update?") \
    X(rsUpdFinished, "Update successfully finished") \
    X(rsUpdFinishedWithErrors, "Update finished, but some records could not be stored") \
    X(rsUpdLastUpdate, "Last update") \
    X(rsUpdNever, "Never") \
    X(rsUpdNoRecordsForUpdate, "No records for update.") \
    X(rsUpdRecordsForUpdateFound, "Records for update found") \
    X(rsUpdRecordsUpdated, "Records updated") \
    X(rsUpdSearchingCancelled, "Searching Cancelled") \
    X(rsUpdSearchingFinished, "Searching successfully finished") \
    X(rsUploadingData, "Uploading Data...") \
    X(rsVersionStuck, "The database stays at version %1 after the upgrade to version %2.") \
    X(rsWebLinkRefused, "\"%1\" is not opened: only http, https, ftp and mailto addresses without attachments are opened.") \
    X(rsWelcomeTo, "Welcome to") \
    X(rsWish, "Wish") \
    X(rsWizardCancel, "Cancel") \
    X(rsWizardClose, "Close") \
    X(rsWordExists, "This word already exists.") \
    X(rsWriteNotPermitted, "You have no permission to write there.") \
    X(rsYearGroup, "2015") \
    X(rsYouHave, "You have")
// clang-format on

namespace SiLang {
// Takes the name and drops the English text. The comma at the end of each expansion lets Count
// follow the last name directly, as in "rsYouHave, Count". The macro is undefined right after the
// enum, so it does not spread into the code that includes the header.
#define VX_SILANG_ID(name, english) name,
// Values run from 0 in the order of the list: rsAddGroup is 0, rsAddSampleData 1, rsAddStatus 2,
// and Count, after the last string, equals their number. A line inserted in the middle raises each
// id after it, so a stored number would then mean another string; the name is what stays the same.
// Two lines with the same name do not compile, while two names may share an English text, as
// rsDesignerPreview and rsDesignerPreviewTab do. The fixed type int allows values outside the list
// to be held, so a function taking an Id has to check the range.
enum Id : int { VX_SILANG_STRINGS(VX_SILANG_ID) Count };
#undef VX_SILANG_ID
} // namespace SiLang

namespace vx {

// The name (translation key) and the English text of a resource string; empty for an unknown id.
QString resourceStringName(SiLang::Id id);
// Gives the text as it stands in the list, whatever language is active: rsRecords gives "records".
// Placeholders such as %1 are still in it and are for the caller to fill. SiLang::Count is an
// unknown id too and gives an empty string.
QString resourceStringEnglish(SiLang::Id id);

} // namespace vx

// A resource string in the active language; its English text where the translation file has none
// or no translator exists.
QString RS(SiLang::Id id);
