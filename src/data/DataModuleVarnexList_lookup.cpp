// The catalogue's countries and keywords: their refresh from the catalogue service and the switch
// of their names, the system statuses and the items' country names to another language.
#include "data/DataModuleVarnexList.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/KvxWebService.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/SaveUpdates.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QVector>

namespace {

const QString ID = QStringLiteral("ID");
const QString NAME = QStringLiteral("NAME");
const QString NAME_EN = QStringLiteral("NAME_EN");
const QString SYS = QStringLiteral("SYS");
const QString UNIQUE_NUMBER = QStringLiteral("UNIQUE_NUMBER");
const QString LANGUAGE = QStringLiteral("LANGUAGE");
const QString ENGLISH = QStringLiteral("en");

struct LookupRecord {
    int number = 0;
    QString name;
};

struct LookupAnswer {
    QVector<LookupRecord> countries;
    QVector<LookupRecord> keywords;
};

// Records of one part of the answer: the catalogue number (digits) and the name. Records with
// fewer than two fields or without a number are skipped.
QVector<LookupRecord> lookupRecords(const QString &part)
{
    QStringList records;
    ParseRecordList(part, records);
    QVector<LookupRecord> out;
    for (const QString &record : records) {
        QStringList fields;
        ParseFieldList(record, fields);
        if (fields.size() < 2)
            continue;
        bool isNumber = false;
        const int number = Base64DecodeToText(fields.at(0)).trimmed().toInt(&isNumber);
        if (!isNumber)
            continue;
        out.append({number, CatalogueFieldText(fields.at(1))});
    }
    return out;
}

// The lookup list of one language: the countries up to the first "|", the keywords from there on
// (the whole answer when it has no "|"). An answer without a single record is no answer.
LookupAnswer fetchLookupList(const QString &language)
{
    const QString answer =
        HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteLookupList.php?p1=") + QueryValue(language)));
    LookupAnswer out;
    const int bar = answer.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        out.keywords = lookupRecords(answer);
    } else {
        out.countries = lookupRecords(answer.left(bar + 1));
        out.keywords = lookupRecords(answer.mid(bar));
    }
    if (out.countries.isEmpty() && out.keywords.isEmpty())
        throw EError(RS(SiLang::rsLookupListUnreadable));
    return out;
}

// The English names into the system rows: changed names are taken, unknown numbers added as system
// rows. True when a row changed.
bool mergeEnglishNames(vx::DataSet &sys, const QVector<LookupRecord> &records, bool lookupIsEnglish)
{
    bool changed = false;
    for (const LookupRecord &r : records) {
        if (sys.locate(UNIQUE_NUMBER, r.number)) {
            if (sys.value(NAME_EN).toString() == r.name)
                continue;
            sys.edit();
            sys.setValue(NAME_EN, r.name);
            if (lookupIsEnglish)
                sys.setValue(NAME, r.name);
        } else {
            sys.append();
            sys.setValue(UNIQUE_NUMBER, r.number);
            sys.setValue(NAME, r.name);
            sys.setValue(NAME_EN, r.name);
        }
        sys.setValue(SYS, 1);
        sys.post();
        changed = true;
    }
    return changed;
}

// The names in the lookup language into the system rows and into the stored translations.
bool mergeTranslatedNames(vx::DataSet &sys, vx::DataSet &translations, const QVector<LookupRecord> &records,
                          const QString &language)
{
    bool changed = false;
    for (const LookupRecord &r : records) {
        if (sys.locate(UNIQUE_NUMBER, r.number) && sys.value(NAME).toString() != r.name) {
            sys.edit();
            sys.setValue(NAME, r.name);
            sys.setValue(SYS, 1);
            sys.post();
            changed = true;
        }
        if (translations.locate(UNIQUE_NUMBER, r.number)) {
            if (translations.value(NAME).toString() == r.name)
                continue;
            translations.edit();
        } else {
            translations.append();
            translations.setValue(UNIQUE_NUMBER, r.number);
            translations.setValue(LANGUAGE, language);
        }
        translations.setValue(NAME, r.name);
        translations.post();
        changed = true;
    }
    return changed;
}

// Applies the cached changes of the sets in one transaction. A failure rolls back, throws the
// changes away (the next refresh fetches them again) and gives the error's text.
QString applyTogether(TDMVarnex &dm, const QList<vx::DataSet *> &sets)
{
    vx::UpdateSaver saver(*dm.ADConnection1);
    saver.before([&dm] { dm.FReconcileErrors.clear(); });
    for (vx::DataSet *set : sets)
        saver.add(*set);
    const vx::SaveResult result = saver.save();
    if (result.saved)
        return QString();
    for (vx::DataSet *set : sets)
        set->cancelUpdates();
    return dm.ApplyErrorText(QString(), result.message);
}

// The cached changes of one set applied in a transaction of their own; a failure raises.
void applyOrRaise(TDMVarnex &dm, vx::DataSet &set)
{
    const QString failure = applyTogether(dm, {&set});
    if (!failure.isEmpty())
        throw EError(failure);
}

// NAME of the current row, changed only when it differs (an unchanged row is not written); answers
// whether it changed.
bool renameCurrentRow(vx::DataSet &set, const QString &name)
{
    if (set.value(NAME).toString() == name)
        return false;
    set.edit();
    set.setValue(NAME, name);
    set.post();
    return true;
}

// Gives the items of every country whose COU_NAME differs from the country's NAME that name: one
// read of the items finds the countries, then one update per country goes through the COU_ID index and
// rewrites only the rows that differ.
void rewriteItemCountryNames(vx::FbTransaction &tr, vx::IBusyWindow *busy)
{
    QVector<QPair<int, QVariant>> countries;
    {
        // the items are read once in storage order against the countries held in memory (a hash
        // join); walking the items country by country through the COU_ID index reads the same
        // pages many times over
        vx::FbStatement read(tr, QStringLiteral("SELECT DISTINCT COU.ID, COU.\"NAME\" FROM BAN_COLLECTION COL "
                                                "INNER JOIN BAN_COUNTRY COU ON (COU.ID + 0 = COL.COU_ID + 0) "
                                                "WHERE COL.COU_NAME IS DISTINCT FROM COU.\"NAME\""));
        read.execute();
        while (read.fetch())
            countries.append({read.value(0).toInt(), read.value(1)});
    }
    if (countries.isEmpty())
        return;
    if (busy) {
        busy->setProgressMaximum(int(countries.size()));
        busy->setProgressPosition(0);
        busy->setProgressVisible(true);
    }
    vx::FbStatement update(tr, QStringLiteral("UPDATE BAN_COLLECTION SET COU_NAME = :NAME "
                                              "WHERE COU_ID = :ID AND COU_NAME IS DISTINCT FROM :NAME"));
    for (int i = 0; i < countries.size(); ++i) {
        update.bind(QStringLiteral("NAME"), countries.at(i).second);
        update.bind(QStringLiteral("ID"), countries.at(i).first);
        update.execute();
        if (busy) {
            busy->setProgressPosition(i + 1);
            busy->refresh();
        }
    }
}

} // namespace

void TDMVarnexList::openLanguageTable(vx::DataSet *set, const QString &languageTable, const QString &language)
{
    setDataSet(set, {languageTable, {ID}, languageTable + QStringLiteral("_ID_GEN"), true},
               QStringLiteral("SELECT   * FROM   %1  WHERE   (LANGUAGE = :LANGUAGE) ").arg(languageTable), false);
    set->setParam(LANGUAGE, language);
    set->open();
}

void TDMVarnexList::CAPIUpdateLookupData(bool AForcedUpdate)
{
    vx::DataSet &info = *m_dm.tabDatabaseInfo;
    if (!m_dm.ADConnection1->Connected() || !info.isActive() || info.isEmpty())
        return;
    // Due once a calendar day; asked before the network is, so an opening on a day already
    // refreshed costs no request at all.
    const QDate lastUpdate = info.value(QStringLiteral("LOOKUP_LAST_UPDATE")).toDate();
    if (!AForcedUpdate && lastUpdate.isValid() && lastUpdate >= QDate::currentDate())
        return;
    if (!IsInternetConnection())
        return;

    QString language = info.value(QStringLiteral("COLNECT_LOOKUP_LANGUAGE")).toString().trimmed();
    if (language.isEmpty())
        language = ENGLISH;
    const bool lookupIsEnglish = language == ENGLISH;

    // Both answers first: a failed request leaves every list as it was.
    const LookupAnswer english = fetchLookupList(LanguageCode(1));
    const LookupAnswer translated = lookupIsEnglish ? LookupAnswer() : fetchLookupList(language);

    // The system rows as stored now, not as they were when the lists were last read.
    SetDataSetCountrySys(true);
    SetDataSetKeywordsSys(true);
    vx::ControlsDisabled countriesDisabled(*tabCountrySys);
    vx::ControlsDisabled keywordsDisabled(*tabKeywordsSys);

    bool countriesChanged = mergeEnglishNames(*tabCountrySys, english.countries, lookupIsEnglish);
    bool keywordsChanged = mergeEnglishNames(*tabKeywordsSys, english.keywords, lookupIsEnglish);
    QList<vx::DataSet *> countrySets{tabCountrySys}, keywordSets{tabKeywordsSys};
    if (!lookupIsEnglish) {
        openLanguageTable(tabTemp, QStringLiteral("BAN_COUNTRY_LANGUAGE"), language);
        openLanguageTable(tabTemp2, QStringLiteral("BAN_KEYWORDS_LANGUAGE"), language);
        countriesChanged = mergeTranslatedNames(*tabCountrySys, *tabTemp, translated.countries, language) || countriesChanged;
        keywordsChanged = mergeTranslatedNames(*tabKeywordsSys, *tabTemp2, translated.keywords, language) || keywordsChanged;
        countrySets << tabTemp;
        keywordSets << tabTemp2;
    }

    QStringList failures;
    if (countriesChanged) {
        const QString failure = applyTogether(m_dm, countrySets);
        if (failure.isEmpty()) {
            SetDataSetCountry(true);
            UpdateCountryInCollection();
        } else {
            failures << failure;
        }
    }
    if (keywordsChanged) {
        const QString failure = applyTogether(m_dm, keywordSets);
        if (failure.isEmpty())
            SetDataSetKeywords(true);
        else
            failures << failure;
    }
    if (!failures.isEmpty()) {
        SetDataSetCountrySys(true);
        SetDataSetKeywordsSys(true);
        throw EError(failures.join(QStringLiteral("\r\n")));
    }
    m_dm.InsertLookupLastUpdate();
}

void TDMVarnexList::UpdateCountryInCollection()
{
    try {
        vx::FbTransaction tr(*m_dm.ADConnection1);
        rewriteItemCountryNames(tr, nullptr);
        tr.commit();
    } catch (const std::exception &e) {
        // rolled back with the transaction; the next refresh tries again
        qWarning().noquote() << "The country names of the items could not be updated:" << e.what();
    }
}

void TDMVarnexList::UpdateLanguage()
{
    UpdateStatusLanguage();
    UpdateCountryLanguage();
    UpdateKeywordsLanguage();
    UpdateMainTableLanguage();
}

void TDMVarnexList::UpdateStatusLanguage()
{
    try {
        setDataSet(tabTemp, {QStringLiteral("BAN_STATUS"), {ID}, QString(), true},
                   QStringLiteral("SELECT   * FROM   BAN_STATUS  WHERE   (SYS = 1) "), true);
        const DatabaseSchema::StatusNames names = activeStatusNames();
        const QStringList byIndex{names.group, names.have, names.wish, names.trade, names.sell};
        for (tabTemp->first(); !tabTemp->eof(); tabTemp->next()) {
            const QVariant index = tabTemp->value(QStringLiteral("SYS_INDEX"));
            if (index.isNull() || index.toInt() < 0 || index.toInt() >= byIndex.size())
                continue;
            renameCurrentRow(*tabTemp, byIndex.at(index.toInt()));
        }
        applyOrRaise(m_dm, *tabTemp);
    } catch (...) {
        SetDataSetStatusSys(true);
        throw;
    }
    SetDataSetStatusSys(true);
}

bool TDMVarnexList::updateListLanguage(const QString &table, const QString &languageTable, ListRoutine list,
                                       ListRoutine sysList, vx::DataSet *inCollection, ListRoutine inCollectionList)
{
    const bool inCollectionShown = inCollection->isActive();
    bool renamed = false;
    // the lists show the names as they are afterwards, also after a failure
    const auto readAgain = [&] {
        (this->*list)(true);
        (this->*sysList)(true);
        (this->*inCollectionList)(inCollectionShown);
    };
    try {
        setDataSet(tabTemp, {table, {ID}, QString(), true}, QStringLiteral("SELECT   * FROM   %1  WHERE   (SYS = 1) ").arg(table), true);
        openLanguageTable(tabTemp2, languageTable, LanguageCode(Settings().ApplicationLanguage));
        QHash<int, QString> stored;
        for (tabTemp2->first(); !tabTemp2->eof(); tabTemp2->next()) {
            const QVariant number = tabTemp2->value(UNIQUE_NUMBER);
            if (!number.isNull())
                stored.insert(number.toInt(), tabTemp2->value(NAME).toString());
        }
        for (tabTemp->first(); !tabTemp->eof(); tabTemp->next()) {
            const QVariant number = tabTemp->value(UNIQUE_NUMBER);
            QString name = tabTemp->value(NAME_EN).toString();
            if (!number.isNull() && stored.contains(number.toInt()))
                name = stored.value(number.toInt());
            // a row without an English name keeps the name it has
            if (!name.isEmpty() && renameCurrentRow(*tabTemp, name))
                renamed = true;
        }
        applyOrRaise(m_dm, *tabTemp);
    } catch (...) {
        readAgain();
        throw;
    }
    readAgain();
    return renamed;
}

void TDMVarnexList::UpdateCountryLanguage()
{
    // until the step has gone through, the items are taken to need their names again
    m_countryNamesChanged = true;
    m_countryNamesChanged = updateListLanguage(QStringLiteral("BAN_COUNTRY"), QStringLiteral("BAN_COUNTRY_LANGUAGE"), &TDMVarnexList::SetDataSetCountry,
                       &TDMVarnexList::SetDataSetCountrySys, tabCountryInColl, &TDMVarnexList::SetDataSetCountryInColl);
}

void TDMVarnexList::UpdateKeywordsLanguage()
{
    updateListLanguage(QStringLiteral("BAN_KEYWORDS"), QStringLiteral("BAN_KEYWORDS_LANGUAGE"), &TDMVarnexList::SetDataSetKeywords,
                       &TDMVarnexList::SetDataSetKeywordsSys, tabKeywordsInColl, &TDMVarnexList::SetDataSetKeywordsInColl);
}

void TDMVarnexList::UpdateMainTableLanguage()
{
    const QString language = LanguageCode(Settings().ApplicationLanguage).trimmed();
    // The items and the stored lookup language are written in one transaction, so a database that
    // already holds this language and whose countries kept their names has every item named: reading
    // all the items again would find nothing to write.
    if (!m_countryNamesChanged) {
        vx::FbTransaction tr(*m_dm.ADConnection1, vx::FbTransaction::Mode::ReadOnly);
        const QVariant stored = vx::FbStatement::scalar(tr, QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE"));
        if (!stored.isNull() && stored.toString().trimmed() == language)
            return;
    }
    try {
        std::unique_ptr<vx::IBusyWindow> busy =
            vx::AppContext::current().busy().show(vx::IBusyService::Kind::Progress, RS(SiLang::rsTranslating));
        vx::FbTransaction tr(*m_dm.ADConnection1);
        rewriteItemCountryNames(tr, busy.get());
        vx::FbStatement::exec(tr, QStringLiteral("UPDATE COM_DATABASE SET COLNECT_LOOKUP_LANGUAGE = ?"),
                              {language});
        tr.commit();
    } catch (...) {
        m_dm.SetDataSetDatabaseInfo();
        throw;
    }
    m_dm.SetDataSetDatabaseInfo();
}
