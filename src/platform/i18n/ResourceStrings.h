#pragma once
// The translatable texts that code shows (resource strings), in one list that every layer reaches.
// Each has a name, which is its key in the translation file, and its English text, given once here
// and nowhere else. A new text is one more line of the list, kept in the order of names; code shows
// it with RS(SiLang::name).
#include <QString>

// clang-format off
#define VX_SILANG_STRINGS(X) \
    X(rsAlreadyExistsOverwrite, "already exists, do you want to overwrite it?") \
    X(rsCalculating, "Calculating...") \
    X(rsCheckingDatabase, "Checking Database...") \
    X(rsCouldNotCreateFile, "Could not create file") \
    X(rsCouldNotCreateFolder, "Could not create folder") \
    X(rsCreatingDatabase, "Creating Database...") \
    X(rsDataSet, "DataSet: ") \
    X(rsErrorAtApplyingData, "Error at Applying Data.") \
    X(rsErrorAtOpeningDatabase, "Error at Opening Database.") \
    X(rsErrorAtPostingData, "Error at Posting Data.") \
    X(rsErrorMessage, "Error Message: ") \
    X(rsExportingImages, "Exporting Images...") \
    X(rsExportingRecords, "Exporting Records...") \
    X(rsFile, "File") \
    X(rsForm, "Form: ") \
    X(rsHave, "Have") \
    X(rsInvalidImage, "Invalid image") \
    X(rsLoading, "Loading ...") \
    X(rsLoadingLookupData, "Loading Lookup Data...") \
    X(rsOpeningDatabase, "Opening Database...") \
    X(rsProductName, "Varnex") \
    X(rsPurchases, "Purchases") \
    X(rsQuantities, "Quantities") \
    X(rsRecordsExportedTo, "Records exported to") \
    X(rsSales, "Sales") \
    X(rsSell, "Sell") \
    X(rsStatus, "Status") \
    X(rsTrade, "Trade") \
    X(rsTranslating, "Translating...") \
    X(rsUpdateKind, "UpdateKind: ") \
    X(rsUpdatingDatabase, "Updating Database...") \
    X(rsWish, "Wish") \
    X(rsYearGroup, "2015")
// clang-format on

namespace SiLang {
#define VX_SILANG_ID(name, english) name,
enum Id : int { VX_SILANG_STRINGS(VX_SILANG_ID) Count };
#undef VX_SILANG_ID
} // namespace SiLang

namespace vx {

// The name (translation key) and the English text of a resource string; empty for an unknown id.
QString resourceStringName(SiLang::Id id);
QString resourceStringEnglish(SiLang::Id id);

} // namespace vx

// A resource string in the active language; its English text where the translation file has none
// or no translator exists.
QString RS(SiLang::Id id);
