#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class TDMVarnex;

namespace vx {
class DataSet;
class DataSetModel;
} // namespace vx

// The lookup lists: the reference lists the list editors edit (countries, keywords, people), the
// catalogue's system rows (countries, keywords, statuses), the lists of what the collection uses
// and the distinct values that feed drop-down editors and quick filters. Every list runs on the
// main connection of the main data module and is rebuilt by its own SetDataSet routine; AOpen
// reads it at once, otherwise it is only prepared (left closed).
class TDMVarnexList : public QObject {
    Q_OBJECT
public:
    explicit TDMVarnexList(TDMVarnex &dm, QObject *parent = nullptr); // DataModuleCreate: nothing more
    ~TDMVarnexList() override;

    // Reference lists (cached updates, applied by the list editors)
    vx::DataSet *tabCountry = nullptr;
    vx::DataSet *tabKeywords = nullptr;
    vx::DataSet *tabPeople = nullptr;
    // Catalogue system rows
    vx::DataSet *tabCountrySys = nullptr;
    vx::DataSet *tabKeywordsSys = nullptr;
    vx::DataSet *tabStatusSys = nullptr;
    // What the collection uses
    vx::DataSet *tabCountryInColl = nullptr;
    vx::DataSet *tabKeywordsInColl = nullptr;
    vx::DataSet *tabPeopleInColl = nullptr;
    vx::DataSet *tabPeoplePurchaseFromInColl = nullptr;
    vx::DataSet *tabPeopleSoldToInColl = nullptr;
    vx::DataSet *tabConditionInColl = nullptr;
    // Distinct values of one column
    vx::DataSet *tabAlbum = nullptr;
    vx::DataSet *tabLocation1 = nullptr;
    vx::DataSet *tabSeries = nullptr;
    vx::DataSet *tabDenomination = nullptr;
    vx::DataSet *tabCurrency = nullptr;
    vx::DataSet *tabSize = nullptr;
    vx::DataSet *tabComposition = nullptr;
    vx::DataSet *tabPrinter = nullptr;
    vx::DataSet *tabSignature = nullptr;
    vx::DataSet *tabGroup = nullptr;
    vx::DataSet *tabCustom3 = nullptr;
    vx::DataSet *tabShape = nullptr;
    vx::DataSet *tabCertifiedBy = nullptr;
    // Scratch queries of the lookup refresh
    vx::DataSet *tabTemp = nullptr;
    vx::DataSet *tabTemp2 = nullptr;

    // The data sources the editors and views bind to, one per list
    vx::DataSetModel *dsCountry = nullptr;
    vx::DataSetModel *dsKeywords = nullptr;
    vx::DataSetModel *dsPeople = nullptr;
    vx::DataSetModel *dsCountrySys = nullptr;
    vx::DataSetModel *dsKeywordsSys = nullptr;
    vx::DataSetModel *dsStatusSys = nullptr;
    vx::DataSetModel *dsCountryInColl = nullptr;
    vx::DataSetModel *dsKeywordsInColl = nullptr;
    vx::DataSetModel *dsPeopleInColl = nullptr;
    vx::DataSetModel *dsPeoplePurchaseFromInColl = nullptr;
    vx::DataSetModel *dsPeopleSoldToInColl = nullptr;
    vx::DataSetModel *dsConditionInColl = nullptr;
    vx::DataSetModel *dsAlbum = nullptr;
    vx::DataSetModel *dsLocation1 = nullptr;
    vx::DataSetModel *dsSeries = nullptr;
    vx::DataSetModel *dsDenomination = nullptr;
    vx::DataSetModel *dsCurrency = nullptr;
    vx::DataSetModel *dsSize = nullptr;
    vx::DataSetModel *dsComposition = nullptr;
    vx::DataSetModel *dsPrinter = nullptr;
    vx::DataSetModel *dsSignature = nullptr;
    vx::DataSetModel *dsGroup = nullptr;
    vx::DataSetModel *dsCustom3 = nullptr;
    vx::DataSetModel *dsShape = nullptr;
    vx::DataSetModel *dsCertifiedBy = nullptr;

    void SetDataSetCountry(bool AOpen);
    void SetDataSetKeywords(bool AOpen);
    // AFilterString: matched case-insensitively anywhere in the name, address, phone, e-mail or
    // note; blank gives every person.
    void SetDataSetPeople(bool AOpen, const QString &AFilterString = QString());
    void SetDataSetCountrySys(bool AOpen);
    void SetDataSetKeywordsSys(bool AOpen);
    void SetDataSetStatusSys(bool AOpen);
    void SetDataSetCountryInColl(bool AOpen);
    void SetDataSetKeywordsInColl(bool AOpen);
    void SetDataSetPeopleInColl(bool AOpen);
    void SetDataSetPeoplePurchaseFromInColl(bool AOpen);
    void SetDataSetPeopleSoldToInColl(bool AOpen);
    void SetDataSetConditionInColl(bool AOpen);
    void SetDataSetAlbum(bool AOpen);
    void SetDataSetLocation1(bool AOpen);
    void SetDataSetSeries(bool AOpen);
    void SetDataSetDenomination(bool AOpen);
    void SetDataSetCurrency(bool AOpen);
    void SetDataSetSize(bool AOpen);
    void SetDataSetComposition(bool AOpen);
    void SetDataSetPrinter(bool AOpen);
    void SetDataSetSignature(bool AOpen);
    void SetDataSetGroupName(bool AOpen);
    void SetDataSetCustom3(bool AOpen);
    void SetDataSetShape(bool AOpen);
    void SetDataSetCertifiedBy(bool AOpen);

    // Opens a window's pair of status sets on the main data module's connection: Groups with the status groups
    // (with GroupsInUseOnly only those that hold statuses), List with every status and its CHECKED
    // column free for the window's ticks; each in the order of its index "SortFields" (POS;
    // GROUP_ID, POS).
    static void OpenStatusSets(vx::DataSet &Groups, vx::DataSet &List, bool GroupsInUseOnly);

    // After a database was opened: opens the reference and system lists and prepares every other
    // list closed. Without an open main connection no list is touched.
    void SetDataSetApplicationStart();
    // Reads again every in-collection and value list that is open; closed lists stay closed.
    void SetDataSetTagsDoDefault();

    // Brings the catalogue's countries and keywords (the system rows) up to the catalogue
    // service's lists, in English and in the database's lookup language. Without AForcedUpdate
    // it asks the service at most once a calendar day per database (LOOKUP_LAST_UPDATE). The
    // countries are written in one transaction, the keywords in another, and the date only after
    // both committed. A failed request or an answer without a record raises before anything is
    // written; a failed write rolls back its list and raises EError. Either way the date stays, so
    // the next call asks again. Does nothing while the service cannot be reached.
    void CAPIUpdateLookupData(bool AForcedUpdate);
    // Gives every item whose COU_NAME differs from its country's NAME (NULL included) that name.
    // One transaction; a failure is rolled back and logged.
    void UpdateCountryInCollection();
    // After a language change or an opening: the system statuses get the names of the active
    // language, the system countries and keywords their stored names in the settings' language
    // (English where none is stored), the items their countries' names, and the database the new
    // lookup language.
    void UpdateLanguage();

private:
    void UpdateStatusLanguage();
    void UpdateCountryLanguage();
    void UpdateKeywordsLanguage();
    void UpdateMainTableLanguage();
    // The system rows of a catalogue list (BAN_COUNTRY or BAN_KEYWORDS) named in the settings'
    // language: the translation stored in the language table, else the English name. The list, the
    // system list and (when it was open) the in-collection list are read again.
    using ListRoutine = void (TDMVarnexList::*)(bool);
    // Answers whether a row got another name.
    bool updateListLanguage(const QString &table, const QString &languageTable, ListRoutine list, ListRoutine sysList,
                            vx::DataSet *inCollection, ListRoutine inCollectionList);
    // Set by the country step of a language update: some system country got another name.
    bool m_countryNamesChanged = true;
    // Opens set on the stored names of one language of a language table, ready for cached changes.
    void openLanguageTable(vx::DataSet *set, const QString &languageTable, const QString &language);

    struct ListOptions {
        QString updateTable;
        QStringList keyFields;
        QString generator; // filled into ID when a row is inserted
        bool reconcile = false;
    };
    void setDataSet(vx::DataSet *set, const ListOptions &options, const QString &sql, bool open);
    void setValueList(vx::DataSet *set, const QString &column, const QString &table, bool open,
                      const QString &tail, bool reconcile = false);
    vx::DataSet *makeSet(const char *name, vx::DataSetModel **source, const char *sourceName);

    TDMVarnex &m_dm;
};

// The lookup-list module of the current program context.
TDMVarnexList &DMVarnexList();
