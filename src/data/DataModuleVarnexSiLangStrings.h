#pragma once
// The translatable texts that code uses (resource strings). Each has a name, which is its key in
// the translation file, and its English text. A new text is one more line in the list below.
#include <QObject>
#include <QString>

#define VX_SILANG_STRINGS(X)                                                                   \
    X(rsProductName, "Varnex")                                                                 \
    X(rsYearGroup, "2015")                                                                     \
    X(rsLoading, "Loading ...")                                                                \
    X(rsInvalidImage, "Invalid image")                                                         \
    X(rsOpeningDatabase, "Opening Database...")                                                \
    X(rsCheckingDatabase, "Checking Database...")                                              \
    X(rsCreatingDatabase, "Creating Database...")                                              \
    X(rsUpdatingDatabase, "Updating Database...")                                              \
    X(rsLoadingLookupData, "Loading Lookup Data...")                                           \
    X(rsTranslating, "Translating...")                                                         \
    X(rsCalculating, "Calculating...")                                                         \
    X(rsErrorAtApplyingData, "Error at Applying Data.")                                        \
    X(rsErrorAtPostingData, "Error at Posting Data.")                                          \
    X(rsErrorAtOpeningDatabase, "Error at Opening Database.")                                  \
    X(rsErrorMessage, "Error Message: ")                                                       \
    X(rsForm, "Form: ")                                                                        \
    X(rsDataSet, "DataSet: ")                                                                  \
    X(rsUpdateKind, "UpdateKind: ")                                                            \
    X(rsStatus, "Status")                                                                      \
    X(rsHave, "Have")                                                                          \
    X(rsWish, "Wish")                                                                          \
    X(rsTrade, "Trade")                                                                        \
    X(rsSell, "Sell")                                                                          \
    X(rsCouldNotCreateFile, "Could not create file")                                           \
    X(rsFile, "File")                                                                          \
    X(rsAlreadyExistsOverwrite, "already exists, do you want to overwrite it?")                \
    X(rsRecordsExportedTo, "Records exported to")                                              \
    X(rsExportingRecords, "Exporting Records...")                                              \
    X(rsCouldNotCreateFolder, "Could not create folder")                                       \
    X(rsExportingImages, "Exporting Images...")                                                \
    X(rsQuantities, "Quantities")                                                              \
    X(rsPurchases, "Purchases")                                                                \
    X(rsSales, "Sales")

namespace SiLang {
#define VX_SILANG_ID(name, english) name,
enum Id : int { VX_SILANG_STRINGS(VX_SILANG_ID) Count };
#undef VX_SILANG_ID
} // namespace SiLang

class TDMVarnexSiLangStrings : public QObject {
    Q_OBJECT
public:
    struct Entry {
        const char *Name;
        const char *English;
    };

    explicit TDMVarnexSiLangStrings(QObject *parent = nullptr);

    // Every resource string in the order of the list.
    static const Entry *Entries();
    static int EntryCount() { return SiLang::Count; }
    static QString Name(SiLang::Id id);
    static QString English(SiLang::Id id);
    // The text in the dispatcher's active language; English when the translation file has none.
    static QString Text(SiLang::Id id);
};

// A resource string in the active language.
QString RS(SiLang::Id id);

// The program's translation-strings module (raises std::logic_error when there is none).
TDMVarnexSiLangStrings &DMVarnexSiLangStrings();
