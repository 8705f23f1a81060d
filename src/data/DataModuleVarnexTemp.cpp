/*
 * Builds the module's in-memory data sets and fills the caption lists among them from constant
 * tables in the code. Each table row pairs a text name with an English caption; the caption is
 * translated as the row is added, so a list holds finished text and has to be refilled to change
 * language. The list rows pass through AppendRow, which writes values by position and so relies on
 * the field order set up in CreateParameterSet. The set of search records gets no rows here: its
 * event handlers start new rows unticked and keep the count of ticked ones, which
 * ResetCheckedCount can rebuild from the rows themselves.
 */
#include "data/DataModuleVarnexTemp.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"

#include <iterator>
#include <stdexcept>

using vx::DataSet;
using vx::FieldDef;
using vx::FieldType;

namespace {

// A caption of the module's lists in the active language; the key is the module's text name.
QString Caption(const char *name, const char *english)
{
    // The text name is completed to a full key, so "rsParCountry" is looked up as
    // "siLangRT_DMVarnexTemp.rsParCountry". The English text goes along as the second argument.
    // Nothing is cached, so each call answers for the language active at that moment.
    return vx::translate(QStringLiteral("siLangRT_DMVarnexTemp.") + QLatin1String(name), QString::fromUtf8(english));
}

// The parameter sets create their caption index under this name and then select it by the same
// name, so both uses have to agree.
const QString kIndex1 = QStringLiteral("Index1");

} // namespace

// The sets are built and filled before the translator is connected, so a language switch finds
// them in place. With `this` as the connection's context, Qt drops the connection when the module
// goes. Without a current translator there is no connection, and the captions stay as first
// loaded.
TDMVarnexTemp::TDMVarnexTemp(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMVarnexTemp"));
    DataModuleCreate();
    // the export fields' captions (an exported file's column names) follow a language switch
    if (vx::Translator *translator = vx::Translator::current())
        connect(translator, &vx::Translator::activeLanguageChanged, this, [this] { InsertExportFieldParameters(); });
}

TDMVarnexTemp::~TDMVarnexTemp()
{
    // Runs while the module's own members still exist, which the search set's handlers need
    // because they capture `this`.
    DataModuleDestroy();
}

// Each set has to exist before its insert method runs, and all four export sets before
// InsertExportFieldParameters, which empties the four together. The pointers are simply
// overwritten here, so a second call needs DataModuleDestroy first; only the search set is reused
// when it already exists.
void TDMVarnexTemp::DataModuleCreate()
{
    FstCAPIImportRecordList = new QStringList;
    CreateImportBanknoteData();

    cdsImportBanknoteFields = CreateParameterSet(QStringLiteral("cdsImportBanknoteFields"), true);
    InsertImportBanknoteFields();
    cdsFilterParameters = CreateParameterSet(QStringLiteral("cdsFilterParameters"), false);
    InsertFilterParameters();
    cdsExportFieldParametersMain = CreateParameterSet(QStringLiteral("cdsExportFieldParametersMain"), false);
    cdsExportFieldParametersQuantites = CreateParameterSet(QStringLiteral("cdsExportFieldParametersQuantites"), false);
    cdsExportFieldParametersPurchase = CreateParameterSet(QStringLiteral("cdsExportFieldParametersPurchase"), false);
    cdsExportFieldParametersSales = CreateParameterSet(QStringLiteral("cdsExportFieldParametersSales"), false);
    InsertExportFieldParameters();
}

void TDMVarnexTemp::InsertExportFieldParameters()
{
    // Only the rows go; the set objects stay, so pointers to them remain good across a language
    // switch. Without this step each switch would add the whole list again beside the old
    // captions.
    for (DataSet *set : {cdsExportFieldParametersMain, cdsExportFieldParametersQuantites, cdsExportFieldParametersPurchase,
                         cdsExportFieldParametersSales})
        set->emptyDataSet();
    InsertExportFieldParametersMain();
    InsertExportFieldParametersQuantites();
    InsertExportFieldParametersPurchase();
    InsertExportFieldParametersSales();
}

void TDMVarnexTemp::DataModuleDestroy()
{
    delete FstCAPIImportRecordList;
    FstCAPIImportRecordList = nullptr;
    // The list holds the addresses of the member pointers, not their values, so that each member
    // can be nulled after its set is deleted. A repeated call then deletes null pointers, which
    // does nothing. Deleting a child here also takes it off its QObject parent, so the parent does
    // not delete it again.
    for (DataSet **set : {&cdsImportBanknoteData, &cdsImportBanknoteFields, &cdsFilterParameters,
                          &cdsExportFieldParametersMain, &cdsExportFieldParametersQuantites,
                          &cdsExportFieldParametersPurchase, &cdsExportFieldParametersSales}) {
        delete *set;
        *set = nullptr;
    }
    // This is a second name for cdsImportBanknoteData, deleted above, so it is cleared and not
    // deleted.
    dsImportBanknoteData = nullptr;
}

// Makes an empty set of one of two shapes: caption and two-character number when WithFieldIndex is
// true, otherwise caption, field name and type. AppendRow fills fields by position, so a change of
// their order here must be matched in the Add methods.
DataSet *TDMVarnexTemp::CreateParameterSet(const QString &Name, bool WithFieldIndex)
{
    auto *set = new DataSet(this);
    set->setObjectName(Name);
    set->addField(FieldDef(QStringLiteral("ParameterName"), FieldType::String, 50));
    if (WithFieldIndex) {
        set->addField(FieldDef(QStringLiteral("ParameterFieldIndex"), FieldType::String, 2));
    } else {
        set->addField(FieldDef(QStringLiteral("ParameterFieldName"), FieldType::String, 50));
        set->addField(FieldDef(QStringLiteral("ParameterType"), FieldType::Integer));
    }
    set->createDataSet();
    vx::IndexDef index;
    index.name = kIndex1;
    index.fields = QStringList{QStringLiteral("ParameterName")};
    set->addIndex(index);
    // Selecting the index makes the set read in caption order, so a row's place in the list says
    // nothing about its place in the source table.
    set->setIndexName(kIndex1);
    return set;
}

void TDMVarnexTemp::CreateImportBanknoteData()
{
    // On a repeated call the same object is emptied of its fields and built anew, so views bound
    // to it keep a valid pointer. The close comes first and still runs the beforeClose handler
    // left from the earlier build.
    if (cdsImportBanknoteData) {
        cdsImportBanknoteData->close();
        cdsImportBanknoteData->clearFields();
    } else {
        cdsImportBanknoteData = new DataSet(this);
        cdsImportBanknoteData->setObjectName(QStringLiteral("cdsImportBanknoteData"));
        dsImportBanknoteData = cdsImportBanknoteData;
    }
    DataSet &ds = *cdsImportBanknoteData;
    // Text fields are declared with a length and the other types without one, hence two helpers.
    // Both append, so the order of the calls below is the field order of the set.
    const auto S = [&ds](const char *name, int size) {
        ds.addField(FieldDef(QString::fromLatin1(name), FieldType::String, size));
    };
    const auto F = [&ds](const char *name, FieldType type) { ds.addField(FieldDef(QString::fromLatin1(name), type)); };
    F("CHECKED", FieldType::Boolean);
    S("ID", 40);
    S("UNIQUE_NUMBER", 9);
    S("NAME", 200);
    S("NAME_SORT", 200);
    S("NAME_YEAR", 250);
    S("COU_UNIQUE_NUMBER", 40);
    F("COU_ID", FieldType::Integer);
    S("COU_NAME", 150);
    S("SERIES", 200);
    S("SERIES_SORT", 200);
    S("CATALOG_CODES", 200);
    S("WORLD_PAPER_MONEY_NUMBER", 100);
    F("WORLD_PAPER_MONEY_NUMBER_K", FieldType::Integer);
    S("FIRST_ISSUED_DATE", 15);
    S("FIRST_ISSUED_DATE_SHOW", 15);
    S("FIRST_ISSUED_YEAR", 4);
    S("LAST_ISSUED_DATE", 15);
    S("LAST_ISSUED_DATE_SHOW", 15);
    S("LAST_ISSUED_YEAR", 4);
    F("MINTAGE", FieldType::BigInt);
    S("DENOMINATION", 150);
    F("DENOMINATION_SORT", FieldType::Double);
    S("DENOMINATION_SHOW", 200);
    S("CURRENCY", 150);
    S("SIZE", 50);
    S("COMPOSITION", 150);
    S("PRINTER", 500);
    S("DESCRIPTION", 4000);
    F("IN_COLLECTION", FieldType::Integer);
    F("IMAGE_FRONT_EXISTS", FieldType::Boolean);
    F("IMAGE_BACK_EXISTS", FieldType::Boolean);
    S("IMAGE_FRONT_URL", 500);
    S("IMAGE_BACK_URL", 500);
    F("IMAGE_FRONT_SMALL", FieldType::Blob);
    F("IMAGE_FRONT_LARGE", FieldType::Blob);
    F("IMAGE_BACK_SMALL", FieldType::Blob);
    F("IMAGE_BACK_LARGE", FieldType::Blob);
    S("KEYWORDS_ID", 200);
    S("KEYWORDS", 4000);
    S("NAME_EN", 200);
    ds.createDataSet();
    // Assigning replaces the handler of an earlier build, so a rebuilt set does not run one twice.
    // They capture the module, which owns the set.
    ds.afterInsert = [this](DataSet &d) { cdsImportBanknoteDataAfterInsert(d); };
    ds.afterPost = [this](DataSet &d) { cdsImportBanknoteDataAfterPost(d); };
    ds.beforeClose = [this](DataSet &d) { cdsImportBanknoteDataBeforeClose(d); };
}

void TDMVarnexTemp::cdsImportBanknoteDataAfterInsert(DataSet &DataSet)
{
    // Gives a new row a definite unticked state from the start, before whoever inserts it sets the
    // other fields.
    DataSet.setValue(QStringLiteral("CHECKED"), false);
}

void TDMVarnexTemp::cdsImportBanknoteDataAfterPost(DataSet &DataSet)
{
    // the count follows the tick's change, not every post: an edited description of a ticked row
    // is no second tick
    const quint64 row = DataSet.bookmark().row;
    // The set of row numbers makes repeated posts harmless. With rows 3 and 7 ticked the count is
    // 2; posting row 3 again leaves 2, and posting it unticked gives 1. Removing a row that was
    // never ticked changes nothing.
    if (DataSet.value(QStringLiteral("CHECKED")).toBool())
        m_checkedRows.insert(row);
    else
        m_checkedRows.remove(row);
    FCheckedCount = int(m_checkedRows.size());
}

void TDMVarnexTemp::ResetCheckedCount()
{
    // The rows that are ticked: none for the rows of a new search, those still ticked for rows
    // offered again after a merge that failed.
    m_checkedRows.clear();
    DataSet *rows = cdsImportBanknoteData;
    // With no set, or with one that is not open, the scan is skipped and the count ends at 0.
    if (rows && rows->isActive()) {
        // every row counts, also one a filter hides
        const bool filtered = rows->isFiltered();
        if (filtered)
            rows->setFiltered(false);
        // The column is looked up once for the whole scan. A negative index, meaning that there is
        // no such field, ends the loop before its first pass.
        const int checked = rows->fieldIndex(QStringLiteral("CHECKED"));
        // Rows are read by position, but remembered by their bookmark's row number, the same key
        // cdsImportBanknoteDataAfterPost uses. A later untick therefore finds the entry made here.
        for (int r = 0; checked >= 0 && r < rows->recordCount(); ++r)
            if (rows->valueAt(r, checked).toBool())
                m_checkedRows.insert(rows->bookmarkAt(r).row);
        // The filter comes back only if it was on before, so the caller's view of the rows is
        // unchanged.
        if (filtered)
            rows->setFiltered(true);
    }
    FCheckedCount = int(m_checkedRows.size());
}

void TDMVarnexTemp::cdsImportBanknoteDataBeforeClose(DataSet &DataSet)
{
    // Runs while the set is still open. When CreateImportBanknoteData rebuilds the set, this comes
    // before the fields are cleared.
    ClearDataSetSort(&DataSet);
}

namespace {
// Appends one row with the set's controls disabled, enabling them again also when a step raises.
void AppendRow(DataSet &Set, const QVariantList &Values)
{
    vx::ControlsDisabled off(Set);
    Set.append();
    try {
        // Value 0 goes to the first field, value 1 to the second and so on; the list must not be
        // longer than the set's fields.
        for (int i = 0; i < Values.size(); ++i)
            Set.setValue(i, Values.at(i));
        Set.post();
    } catch (...) {
        // Drops the half-filled row, so that a failed append leaves no partial entry, and then
        // passes the same exception on to the caller.
        Set.cancel();
        throw;
    }
}
} // namespace

void TDMVarnexTemp::AddFilterParameter(const QString &Caption, const QString &FieldName, int Type)
{
    // The three values follow the field order of CreateParameterSet: ParameterName,
    // ParameterFieldName, ParameterType.
    AppendRow(*cdsFilterParameters, {Caption, FieldName, Type});
}

void TDMVarnexTemp::AddImportBanknoteField(const QString &Caption, const QString &FieldIndex)
{
    AppendRow(*cdsImportBanknoteFields, {Caption, FieldIndex});
}

// The type comes before the field name in the arguments but after it in the row, so the two are
// swapped on the way to AppendRow.
void TDMVarnexTemp::AddFieldParameter(DataSet *Set, const QString &Caption, int Type, const QString &FieldName)
{
    AppendRow(*Set, {Caption, FieldName, Type});
}

namespace {

// Name serves twice: it completes the translation key of the caption, and it is the
// language-independent key that FilterParameterKey returns. Field and Type are stored in the set
// unchanged.
struct FilterParameterRow {
    const char *Name;
    const char *English;
    const char *Field;
    int Type;
};

// The rows of type 3 and 4, and Condition, carry no field name, so a reader of the set has to
// expect an empty ParameterFieldName. The order here does not reach the user, since the set is
// sorted by caption, but it decides which row the caption search meets first.
const FilterParameterRow kFilterParameterRows[] = {
    {"rsParName", "Name", "COL.NAME", 1},
    {"rsParCountry", "Country", "COU_NAME", 2},
    {"rsParSeries", "Series", "COL.SERIES", 1},
    {"rsParMintage", "Mintage", "COL.MINTAGE", 1},
    {"rsParDenomination", "Denomination", "COL.DENOMINATION", 2},
    {"rsParCurrency", "Currency", "COL.CURRENCY", 2},
    {"rsParSize", "Size", "COL.SIZE", 2},
    {"rsParShape", "Shape", "COL.SHAPE", 2},
    {"rsParComposition", "Composition", "COL.COMPOSITION", 2},
    {"rsParPrinter", "Printer", "COL.PRINTER", 2},
    {"rsParSignature", "Signature", "COL.SIGNATURE", 2},
    {"rsParWorldPaperMoneyNo", "World Paper Money No.", "COL.WORLD_PAPER_MONEY_NUMBER", 1},
    {"rsParCatalogNo", "Catalog No.", "COL.CATALOG_NUMBER", 1},
    {"rsParGroup", "Group", "COL.GROUP_NAME", 2},
    {"rsParCustom1", "Custom 1", "COL.CUSTOM1", 1},
    {"rsParCustom2", "Custom 2", "COL.CUSTOM2", 1},
    {"rsParCustom3", "Custom 3", "COL.CUSTOM3", 2},
    {"rsParCertifiedBy", "Certified By", "", 4},
    {"rsParAlbum", "Album", "", 4},
    {"rsParLocation", "Location", "", 4},
    {"rsParPurchaseDate", "Purchase Date", "", 3},
    {"rsParPurchasedFrom", "Purchased From", "", 4},
    {"rsParSaleDate", "Sale Date", "", 3},
    {"rsParSoldTo", "Sold To", "", 4},
    {"rsParPeople", "People", "", 4},
    {"rsParKeyword", "Keyword", "", 4},
    {"rsParCondition", "Condition", "", 2},
    {"rsParDescription", "Description", "COL.DESCRIPTION", 1},
    {"rsParNote", "Note", "COL.NOTE", 1},
};

} // namespace

void TDMVarnexTemp::InsertFilterParameters()
{
    // Makes the method repeatable: a call after a language change replaces the captions and does
    // not add to them. The constructor's language connection refreshes the export lists only, so
    // this list needs its own call.
    cdsFilterParameters->emptyDataSet();
    for (const FilterParameterRow &r : kFilterParameterRows)
        AddFilterParameter(Caption(r.Name, r.English), QString::fromLatin1(r.Field), r.Type);
}

QString TDMVarnexTemp::FilterParameterKey(const QString &Caption)
{
    // Each caption is translated again for the comparison, so the text must come from the language
    // active now; one kept from before a switch may find nothing. Should two rows share a
    // translation, the first in the table wins. The parameter hides the helper of the same name,
    // hence the `::`.
    for (const FilterParameterRow &r : kFilterParameterRows)
        if (::Caption(r.Name, r.English) == Caption)
            return QLatin1String(r.Name);
    return QString();
}

QString TDMVarnexTemp::FilterParameterCaption(const QString &Key)
{
    // The key is compared exactly, case included. With FilterParameterKey this lets a choice be
    // carried over a language switch: take the key before it, and the new caption after it.
    for (const FilterParameterRow &r : kFilterParameterRows)
        if (Key == QLatin1String(r.Name))
            return ::Caption(r.Name, r.English);
    return QString();
}

namespace {

// The catalogue fields of the field pickers, numbered from "01" in this order.
const char *const kImportBanknoteFieldRows[][2] = {
    {"rsImpName", "Name"},
    {"rsImpCountry", "Country"},
    {"rsImpSeries", "Series"},
    {"rsImpWorldPaperMoneyNo", "World Paper Money No."},
    {"rsImpYearOfIssue", "Year of Issue"},
    {"rsImpDateOfIssue", "Date of Issue"},
    {"rsImpLastYearOfIssue", "Last Year of Issue"},
    {"rsImpLastDateOfIssue", "Last Date of Issue"},
    {"rsImpDenomination", "Denomination"},
    {"rsImpCurrency", "Currency"},
    {"rsImpSize", "Size"},
    {"rsImpMintage", "Mintage"},
    {"rsImpKeyword", "Keyword"},
    {"rsImpComposition", "Composition"},
    {"rsImpPrinter", "Printer"},
};

} // namespace

// Numbers the rows from 1 in table order and pads to two digits, so Name gets "01" and Printer
// "15". The sorted set shows them in another order, which is why the number and not the position
// identifies a field. Nothing is emptied first, so the set is expected to be empty.
void TDMVarnexTemp::InsertImportBanknoteFields()
{
    int number = 0;
    for (const auto &r : kImportBanknoteFieldRows)
        AddImportBanknoteField(Caption(r[0], r[1]), ZeroPad(++number, 2));
}

QString TDMVarnexTemp::ImportBanknoteFieldCaption(const QString &FieldIndex)
{
    bool ok = false;
    const int number = FieldIndex.toInt(&ok);
    // The length check refuses forms such as "1" or "001", which would convert to a valid number
    // but are never stored in the set. The range check guards the array access below: "00" and
    // "16" both give an empty caption.
    if (!ok || FieldIndex.size() != 2 || number < 1 || number > int(std::size(kImportBanknoteFieldRows)))
        return QString();
    // Numbers start at 1 and the array at 0, so "05" reads element 4, Year of Issue. Inserting a
    // row in the middle of the table would shift the number of each field after it.
    const auto &r = kImportBanknoteFieldRows[number - 1];
    return ::Caption(r[0], r[1]);
}

namespace {
// One entry of an export list. Field is the name stored beside the caption, and the two need not
// resemble each other: Country stands for COU_ID, for example.
struct ExportRow {
    const char *Name;
    const char *English;
    const char *Field;
    int Type;
};
} // namespace

// The rows are taken as variable arguments because the preprocessor splits at commas inside braces
// too. Each use gets its own static table, built once, while the captions are translated on every
// run, which is what makes a refill after a language switch work. It calls AddFieldParameter
// unqualified, so it is usable only inside the class's methods.
#define VX_EXPORT_ROWS(set, ...)                                                                   \
    do {                                                                                           \
        static const ExportRow rows[] = {__VA_ARGS__};                                             \
        for (const ExportRow &r : rows)                                                            \
            AddFieldParameter(set, Caption(r.Name, r.English), r.Type, QString::fromLatin1(r.Field)); \
    } while (0)

// Adds rows without emptying the set; InsertExportFieldParameters does that beforehand. The same
// holds for the three methods after it, so calling one of them alone would double its list.
void TDMVarnexTemp::InsertExportFieldParametersMain()
{
    VX_EXPORT_ROWS(cdsExportFieldParametersMain,
                   {"rsExpName", "Name", "NAME", 1},
                   {"rsExpNameYear", "Name & Year", "NAME_YEAR", 1},
                   {"rsExpCountry", "Country", "COU_ID", 1},
                   {"rsExpSeries", "Series", "SERIES", 1},
                   {"rsExpYearOfIssue", "Year of Issue", "ISSUED_YEAR", 1},
                   {"rsExpDenomination", "Denomination", "DENOMINATION", 1},
                   {"rsExpCurrency", "Currency", "CURRENCY", 1},
                   {"rsExpStatus", "Status", "STATUS_NAME", 1},
                   {"rsExpMintage", "Mintage", "MINTAGE", 1},
                   {"rsExpWorldPaperMoneyNo", "World Paper Money No.", "WORLD_PAPER_MONEY_NUMBER", 1},
                   {"rsExpCatalogNo", "Catalog No.", "CATALOG_NUMBER", 1},
                   {"rsExpFirstYearOfIssue", "First Year of Issue", "FIRST_ISSUED_YEAR", 1},
                   {"rsExpFirstDateOfIssue", "First Date of Issue", "FIRST_ISSUED_DATE", 0},
                   {"rsExpLastYearOfIssue", "Last Year of Issue", "LAST_ISSUED_YEAR", 1},
                   {"rsExpLastDateOfIssue", "Last Date of Issue", "LAST_ISSUED_DATE", 0},
                   {"rsExpSize", "Size", "SIZE", 1},
                   {"rsExpShape", "Shape", "SHAPE", 0},
                   {"rsExpComposition", "Composition", "COMPOSITION", 2},
                   {"rsExpPrinter", "Printer", "PRINTER", 2},
                   {"rsExpSignature", "Signature", "SIGNATURE", 2},
                   {"rsExpCustomIndex", "Custom Index", "INDEX_CUSTOM", 0},
                   {"rsExpAutoIndex", "Auto Index", "INDEX_AUTO_SHOW", 0},
                   {"rsExpGroup", "Group", "GROUP_NAME", 0},
                   {"rsExpCustom1", "Custom 1", "CUSTOM1", 0},
                   {"rsExpCustom2", "Custom 2", "CUSTOM2", 0},
                   {"rsExpCustom3", "Custom 3", "CUSTOM3", 0},
                   {"rsExpDescription", "Description", "DESCRIPTION", 0},
                   {"rsExpNote", "Note", "NOTE", 0},
                   {"rsExpRecordAdded", "Record Added", "RECORD_ADDED", 0},
                   {"rsExpRecordLastEdit", "Record Last Edit", "RECORD_LAST_EDIT", 0},
                   {"rsExpWebLink1", "Web Link 1", "WEB_LINK1", 0},
                   {"rsExpWebLink2", "Web Link 2", "WEB_LINK2", 0},
                   {"rsExpKeywords", "Keywords", "KEYWORDS", 4},
                   {"rsExpSumQuantityHave", "Have Qty. (SUM)", "SUM_QUANTITY_HAVE", 1},
                   {"rsExpSumQuantityWish", "Wish Qty. (SUM)", "SUM_QUANTITY_WISH", 1},
                   {"rsExpSumQuantityTrade", "Trade Qty. (SUM)", "SUM_QUANTITY_TRADE", 1},
                   {"rsExpSumQuantitySell", "Sell Qty. (SUM)", "SUM_QUANTITY_SELL", 1},
                   {"rsExpSumValueSell", "Sell Val. (SUM)", "SUM_VALUE_SELL", 1},
                   {"rsExpSumValuePrice", "Price (SUM)", "SUM_VALUE_PRICE", 1},
                   {"rsExpSumValueEstimate", "Est. Val. (SUM)", "SUM_VALUE_ESTIMATE_VALUE", 1},
                   {"rsExpSumValueCatalog", "Catalog Val. (SUM)", "SUM_VALUE_CATALOG", 1},
                   {"rsExpSumValueCatalog2", "Catalog Val. 2 (SUM)", "SUM_VALUE_CATALOG_2", 1},
                   {"rsExpSumPurchaseSum", "Purchase Price (SUM)", "SUM_PURCHASE_SUM", 1},
                   {"rsExpSumSaleSum", "Sold Price (SUM)", "SUM_SALE_SUM", 1});
}

void TDMVarnexTemp::InsertExportFieldParametersQuantites()
{
    // The caption Type here stands for the CERTIFIED_BY field; it has nothing to do with the
    // ParameterType number at the end of each row.
    VX_EXPORT_ROWS(cdsExportFieldParametersQuantites,
                   {"rsExpCondition", "Condition", "CONDITION", 1},
                   {"rsExpType", "Type", "CERTIFIED_BY", 1},
                   {"rsExpHaveQuantity", "Have - Quantity", "QUANTITY_HAVE", 1},
                   {"rsExpWishQuantity", "Wish - Quantity", "QUANTITY_WISH", 1},
                   {"rsExpTradeQuantity", "Trade - Quantity", "QUANTITY_TRADE", 1},
                   {"rsExpSellQuantity", "Sell - Quantity", "QUANTITY_SELL", 1},
                   {"rsExpSellingValue", "Selling Value", "VALUE_SELL", 1},
                   {"rsExpCatalogValue", "Catalog Value", "VALUE_CATALOG", 0},
                   {"rsExpCatalogValue2", "Catalog Value 2", "VALUE_CATALOG_2", 0},
                   {"rsExpAlbum", "Album", "LOCATION_ALBUM", 0},
                   {"rsExpAlbumPage", "Album Page", "LOCATION_ALBUM_PAGE", 0},
                   {"rsExpLocation", "Location", "LOCATION1", 0});
}

void TDMVarnexTemp::InsertExportFieldParametersPurchase()
{
    // PEO_NAME appears here under Purchased From and in the sales list under Sold To. The field
    // name alone therefore does not tell which is meant; the list it came from has to be known as
    // well.
    VX_EXPORT_ROWS(cdsExportFieldParametersPurchase,
                   {"rsExpPurchaseDate", "Purchase Date", "PURCHASE_DATE", 0},
                   {"rsExpPurchaseValue", "Purchase Value", "PURCHASE_VALUE", 0},
                   {"rsExpPurchaseQuantity", "Purchase Quantity", "PURCHASE_QUANTITY", 0},
                   {"rsExpPurchaseSum", "Purchase Sum", "PURCHASE_SUM", 0},
                   {"rsExpPurchasedFrom", "Purchased From", "PEO_NAME", 0},
                   {"rsExpNone", "None", "NOTE", 0});
}

void TDMVarnexTemp::InsertExportFieldParametersSales()
{
    // Selling Value has its own text name here, rsExpSellingValueSale, apart from
    // rsExpSellingValue in the quantities list. The English is the same, but the fields are
    // SALE_VALUE and VALUE_SELL, and the two captions can be translated separately.
    VX_EXPORT_ROWS(cdsExportFieldParametersSales,
                   {"rsExpSellingDate", "Selling Date", "SALE_DATE", 0},
                   {"rsExpSellingValueSale", "Selling Value", "SALE_VALUE", 0},
                   {"rsExpSellingQuantity", "Selling Quantity", "SALE_QUANTITY", 0},
                   {"rsExpSellingSum", "Selling Sum", "SALE_SUM", 0},
                   {"rsExpSoldTo", "Sold To", "PEO_NAME", 0},
                   {"rsExpNone", "None", "NOTE", 0});
}

#undef VX_EXPORT_ROWS

TDMVarnexTemp &DMVarnexTemp()
{
    vx::AppContext &ctx = vx::AppContext::current();
    // The exception spares callers a null check, since a returned reference always has a module
    // behind it. Code that may run without the module should test the context's member itself.
    if (!ctx.DMVarnexTemp)
        throw std::logic_error("The scratch data module does not exist.");
    return *ctx.DMVarnexTemp;
}
