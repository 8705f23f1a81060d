/*
 * Prepares the lookup lists that the program shows or offers for choice, each a data set on the
 * main connection, most paired with a model for display. The SetDataSet methods each pair one set
 * with its SQL and options and pass them to setDataSet, which closes the set, configures it anew
 * and opens it on request. Single-column lists take a detour through setValueList, which builds
 * their SQL. SetDataSetApplicationStart runs the whole series once a database is connected, and
 * SetDataSetTagsDoDefault later reads again those usage lists that are open.
 */
#include "data/DataModuleVarnexList.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnex.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"

#include <stdexcept>

// Creates the sets without any SQL, so none can be opened usefully until its SetDataSet method has
// run. ADConnection1 of dm must already exist, because makeSet hands its pointer to each set. Sets
// and models become children of this object, and the tab and ds members are plain pointers to
// them.
TDMVarnexList::TDMVarnexList(TDMVarnex &dm, QObject *parent) : QObject(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("DMVarnexList"));
    tabCountry = makeSet("tabCountry", &dsCountry, "dsCountry");
    tabKeywords = makeSet("tabKeywords", &dsKeywords, "dsKeywords");
    tabPeople = makeSet("tabPeople", &dsPeople, "dsPeople");
    tabCountrySys = makeSet("tabCountrySys", &dsCountrySys, "dsCountrySys");
    tabKeywordsSys = makeSet("tabKeywordsSys", &dsKeywordsSys, "dsKeywordsSys");
    tabStatusSys = makeSet("tabStatusSys", &dsStatusSys, "dsStatusSys");
    tabCountryInColl = makeSet("tabCountryInColl", &dsCountryInColl, "dsCountryInColl");
    tabKeywordsInColl = makeSet("tabKeywordsInColl", &dsKeywordsInColl, "dsKeywordsInColl");
    tabPeopleInColl = makeSet("tabPeopleInColl", &dsPeopleInColl, "dsPeopleInColl");
    tabPeoplePurchaseFromInColl = makeSet("tabPeoplePurchaseFromInColl", &dsPeoplePurchaseFromInColl,
                                          "dsPeoplePurchaseFromInColl");
    tabPeopleSoldToInColl = makeSet("tabPeopleSoldToInColl", &dsPeopleSoldToInColl, "dsPeopleSoldToInColl");
    tabConditionInColl = makeSet("tabConditionInColl", &dsConditionInColl, "dsConditionInColl");
    tabAlbum = makeSet("tabAlbum", &dsAlbum, "dsAlbum");
    tabLocation1 = makeSet("tabLocation1", &dsLocation1, "dsLocation1");
    tabSeries = makeSet("tabSeries", &dsSeries, "dsSeries");
    tabDenomination = makeSet("tabDenomination", &dsDenomination, "dsDenomination");
    tabCurrency = makeSet("tabCurrency", &dsCurrency, "dsCurrency");
    tabSize = makeSet("tabSize", &dsSize, "dsSize");
    tabComposition = makeSet("tabComposition", &dsComposition, "dsComposition");
    tabPrinter = makeSet("tabPrinter", &dsPrinter, "dsPrinter");
    tabSignature = makeSet("tabSignature", &dsSignature, "dsSignature");
    tabGroup = makeSet("tabGroup", &dsGroup, "dsGroup");
    tabCustom3 = makeSet("tabCustom3", &dsCustom3, "dsCustom3");
    tabShape = makeSet("tabShape", &dsShape, "dsShape");
    tabCertifiedBy = makeSet("tabCertifiedBy", &dsCertifiedBy, "dsCertifiedBy");
    // The scratch sets pass null for the model, so makeSet creates only the set. Their key is
    // fixed below, while their SQL is left to whoever uses them.
    tabTemp = makeSet("tabTemp", nullptr, nullptr);
    tabTemp2 = makeSet("tabTemp2", nullptr, nullptr);
    for (vx::DataSet *set : {tabTemp, tabTemp2})
        set->setKeyFields({QStringLiteral("ID")});
    // the catalogue's system rows get their IDs from the generators when the refresh adds rows
    tabCountrySys->setKeyFields({QStringLiteral("ID")});
    // The same key and generator are given again by SetDataSetCountrySys; setting them here makes
    // them hold even before that method has run.
    tabCountrySys->setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COUNTRY_ID_GEN"));
    tabKeywordsSys->setKeyFields({QStringLiteral("ID")});
    tabKeywordsSys->setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_KEYWORDS_ID_GEN"));
}

// Fills two sets supplied by the caller, the status groups and the statuses within them, from the
// one table BAN_STATUS, told apart by IS_GROUP. It takes its connection from DMVarnex() rather
// than m_dm, so it follows the current program context. Both sets are closed first, which drops
// whatever they showed before.
void TDMVarnexList::OpenStatusSets(vx::DataSet &Groups, vx::DataSet &List, bool GroupsInUseOnly)
{
    // One routine serves both sets, so they share table, key and index name and differ only in SQL
    // and sort order.
    const auto open = [](vx::DataSet &set, const QString &sql, const QStringList &order) {
        set.close();
        set.setConnection(DMVarnex().ADConnection1.get());
        set.setUpdateTable(QStringLiteral("BAN_STATUS"));
        set.setKeyFields({QStringLiteral("ID")});
        set.setSql(sql);
        set.open();
        // A set passed in a second time may still carry SortFields from the previous call, so the
        // old index goes before one of the same name is added.
        if (set.hasIndex(QStringLiteral("SortFields")))
            set.deleteIndex(QStringLiteral("SortFields"));
        // The index repeats the ORDER BY of the query, so the rows keep that order inside the set
        // too and not just as they arrive from the database.
        set.addIndex({QStringLiteral("SortFields"), order});
        set.setIndexName(QStringLiteral("SortFields"));
    };
    // With GroupsInUseOnly a group stays only if some status names it in GROUP_ID: given groups 1
    // and 2 and statuses that all have GROUP_ID 1, group 2 is left out. Without the flag both come
    // back. The closing parenthesis before ORDER BY already ends the token, so the missing blank
    // does no harm.
    open(Groups,
         QStringLiteral("SELECT    STAT.* FROM    BAN_STATUS AS STAT WHERE    (STAT.IS_GROUP = 1)")
             + (GroupsInUseOnly ? QStringLiteral(" AND    (STAT.ID IN (SELECT GROUP_ID FROM BAN_STATUS WHERE (IS_GROUP = 0) "
                                                 "GROUP BY BAN_STATUS.GROUP_ID)) ")
                                : QString())
             + QStringLiteral("ORDER BY    STAT.POS "),
         {QStringLiteral("POS")});
    open(List, QStringLiteral("SELECT    STAT.* FROM    BAN_STATUS AS STAT WHERE    (STAT.IS_GROUP = 0)ORDER BY    STAT.GROUP_ID, STAT.POS "),
         {QStringLiteral("GROUP_ID"), QStringLiteral("POS")});
    // Only List gets the CHECKED flag, and it is set after the open, once the set has its fields.
    List.setFieldFlags(QStringLiteral("CHECKED"), vx::Calculated);
}

TDMVarnexList::~TDMVarnexList()
{
    // The models go before the sets they show.
    for (QObject *child : children())
        if (qobject_cast<vx::DataSetModel *>(child))
            delete child;
}

// The source argument is the address of a ds member, so the model is stored straight into that
// member; with null, sourceName is not read either. The connection pointer is borrowed from m_dm,
// which keeps ownership.
vx::DataSet *TDMVarnexList::makeSet(const char *name, vx::DataSetModel **source, const char *sourceName)
{
    auto *set = new vx::DataSet(this);
    set->setObjectName(QLatin1String(name));
    set->setConnection(m_dm.ADConnection1.get());
    if (source) {
        *source = new vx::DataSetModel(set, this);
        (*source)->setObjectName(QLatin1String(sourceName));
    }
    return set;
}

// The common path of every SetDataSet method. Calling it on an open set is allowed: the set is
// closed, its SQL replaced, and with open false it stays closed but ready. The Tag is reset in
// both cases, so a list that was merely prepared also counts as changed.
void TDMVarnexList::setDataSet(vx::DataSet *set, const ListOptions &options, const QString &sql, bool open)
{
    // The guard lives until the method returns, so the controls stay detached through the closing,
    // the reconfiguring and the opening, and do not react to the steps between.
    vx::ControlsDisabled disabled(*set);
    set->close();
    set->setUpdateTable(options.updateTable);
    set->setKeyFields(options.keyFields);
    // An empty generator means "leave as is", not "remove": a generator set earlier, as in the
    // constructor, survives. The reconcile flag below works the same way, since false does not
    // clear a handler already assigned.
    if (!options.generator.isEmpty())
        set->setGenerator(QStringLiteral("ID"), options.generator);
    if (options.reconcile)
        set->onReconcileError = m_dm.ReconcileHandler();
    // The pointer is fetched again on each call, so the set uses the connection object that m_dm
    // holds now, not the one it held at construction.
    set->setConnection(m_dm.ADConnection1.get());
    // Values bound for the previous SQL must not carry over, for instance the PATTERN of an
    // earlier people filter. Callers therefore bind parameters after this method, not before.
    set->clearParams();
    set->setSql(sql);
    // the third digit marks a list read again since a check list last copied its values
    set->setProperty("Tag", 111);
    if (open)
        set->open();
}

// The shape every distinct-value list shares: one column, neither null nor empty, grouped.
void TDMVarnexList::setValueList(vx::DataSet *set, const QString &column, const QString &table, bool open,
                                 const QString &tail, bool reconcile)
{
    // No update table or generator is given, and the listed column itself serves as the key.
    ListOptions o;
    o.keyFields = {column};
    o.reconcile = reconcile;
    // For SERIES in BAN_COLLECTION this gives SELECT SERIES FROM BAN_COLLECTION WHERE NOT(SERIES
    // IS NULL) AND (SERIES <> '') GROUP BY SERIES. The tail is appended after arg has run and
    // directly follows GROUP BY, so it has to start with the column and may go on with further
    // grouping or an ORDER BY.
    const QString sql = QStringLiteral("SELECT    %1 FROM    %2 WHERE    NOT(%1 IS NULL) AND    (%1 <> '') GROUP BY    ")
                            .arg(column, table)
                        + tail;
    setDataSet(set, o, sql, open);
}

namespace {

const QString ID = QStringLiteral("ID");

} // namespace

void TDMVarnexList::SetDataSetCountry(bool AOpen)
{
    // The braces hold, in order, update table, key fields, generator and whether failed rows go to
    // the handler of the main data module. The editable lists fill in all four.
    setDataSet(tabCountry, {QStringLiteral("BAN_COUNTRY"), {ID}, QStringLiteral("BAN_COUNTRY_ID_GEN"), true},
               QStringLiteral("SELECT   * FROM   BAN_COUNTRY ORDER BY   NAME "), AOpen);
}

void TDMVarnexList::SetDataSetKeywords(bool AOpen)
{
    setDataSet(tabKeywords, {QStringLiteral("BAN_KEYWORDS"), {ID}, QStringLiteral("BAN_KEYWORDS_ID_GEN"), true},
               QStringLiteral("SELECT   * FROM   BAN_KEYWORDS ORDER BY   NAME "), AOpen);
}

// Narrows the people to those with the filter text in at least one of five columns, ignoring case
// through UNICODE_CI. A column that is null simply does not match, and the others can still bring
// the row in.
void TDMVarnexList::SetDataSetPeople(bool AOpen, const QString &AFilterString)
{
    // The pattern is a bound value, so quotes and other characters in it are matched as they stand.
    // Leading blanks of the filter are dropped, trailing ones belong to the text searched for.
    QString filter = AFilterString;
    // The filter "  ann " becomes "ann " and is later bound as "%ann %". A filter of blanks alone
    // ends up empty, so no WHERE is added and everybody is listed.
    while (!filter.isEmpty() && filter.front().isSpace())
        filter.remove(0, 1);
    QString where;
    if (!filter.isEmpty())
        where = QStringLiteral("  WHERE      ((NAME COLLATE UNICODE_CI LIKE :PATTERN) OR "
                               "    (ADDRESS COLLATE UNICODE_CI LIKE :PATTERN) OR "
                               "    (PHONE COLLATE UNICODE_CI LIKE :PATTERN) OR "
                               "    (EMAIL COLLATE UNICODE_CI LIKE :PATTERN) OR "
                               "    (NOTE COLLATE UNICODE_CI LIKE :PATTERN)) ");
    // The set is prepared with open false even when AOpen is true, because PATTERN can be bound
    // only after setDataSet has cleared the parameters and stored the SQL, and must be bound
    // before the query runs.
    setDataSet(tabPeople, {QStringLiteral("BAN_PEOPLE"), {ID}, QStringLiteral("BAN_PEOPLE_ID_GEN"), true},
               QStringLiteral("SELECT   * FROM   BAN_PEOPLE ") + where + QStringLiteral("ORDER BY ") + QStringLiteral("  NAME "),
               false);
    // This is the same test that added the WHERE clause, so the parameter is set exactly when the
    // SQL contains it.
    if (!filter.isEmpty())
        tabPeople->setParam(QStringLiteral("PATTERN"), QLatin1Char('%') + filter + QLatin1Char('%'));
    if (AOpen) {
        // The guard inside setDataSet ended with that call, so the delayed opening needs its own.
        vx::ControlsDisabled disabled(*tabPeople);
        tabPeople->open();
    }
}

void TDMVarnexList::SetDataSetCountrySys(bool AOpen)
{
    // Reads the table of tabCountry again, limited to the rows with SYS = 1, into a set of its
    // own. No reconcile handler is attached here.
    setDataSet(tabCountrySys, {QStringLiteral("BAN_COUNTRY"), {ID}, QStringLiteral("BAN_COUNTRY_ID_GEN"), false},
               QStringLiteral("SELECT   * FROM   BAN_COUNTRY WHERE   SYS = 1 ORDER BY   NAME "), AOpen);
}

void TDMVarnexList::SetDataSetKeywordsSys(bool AOpen)
{
    setDataSet(tabKeywordsSys, {QStringLiteral("BAN_KEYWORDS"), {ID}, QStringLiteral("BAN_KEYWORDS_ID_GEN"), false},
               QStringLiteral("SELECT   * FROM   BAN_KEYWORDS WHERE   SYS = 1 ORDER BY   NAME "), AOpen);
}

void TDMVarnexList::SetDataSetStatusSys(bool AOpen)
{
    // With an empty generator, setDataSet sets none, so new rows get no ID through this
    // configuration, unlike the country and keyword system rows.
    setDataSet(tabStatusSys, {QStringLiteral("BAN_STATUS"), {ID}, QString(), false},
               QStringLiteral("SELECT   * FROM   BAN_STATUS WHERE   SYS = 1 ORDER BY   ID "), AOpen);
}

void TDMVarnexList::SetDataSetCountryInColl(bool AOpen)
{
    // IN only tests membership, so a country used by fifty collection rows is still listed once,
    // and one that no row uses is left out.
    setDataSet(tabCountryInColl, {QStringLiteral("BAN_COUNTRY"), {ID}, QString(), false},
               QStringLiteral("SELECT   * FROM   BAN_COUNTRY WHERE   (ID IN (SELECT COU_ID FROM BAN_COLLECTION)) ORDER BY   NAME "),
               AOpen);
}

void TDMVarnexList::SetDataSetKeywordsInColl(bool AOpen)
{
    // Keywords reach the collection through the link table BAN_COL_KEY_LINK, so use is judged by
    // its KEY_ID and not by a column of BAN_COLLECTION.
    setDataSet(tabKeywordsInColl, {QStringLiteral("BAN_KEYWORDS"), {ID}, QString(), false},
               QStringLiteral("SELECT   * FROM   BAN_KEYWORDS WHERE   ID IN (SELECT KEY_ID FROM BAN_COL_KEY_LINK) ORDER BY   NAME "),
               AOpen);
}

void TDMVarnexList::SetDataSetPeopleInColl(bool AOpen)
{
    // Covers both sides of a trade. Somebody found among the purchases and the sales appears once,
    // since the OR filters rows of BAN_PEOPLE and joins nothing. The two methods that follow each
    // apply one half of this condition.
    setDataSet(tabPeopleInColl, {QStringLiteral("BAN_PEOPLE"), {ID}, QString(), false},
               QStringLiteral("SELECT   * FROM   BAN_PEOPLE WHERE   (ID IN (SELECT PEO_ID FROM BAN_COLLECTION_PURCHASES)) OR   "
                              "(ID IN (SELECT PEO_ID FROM BAN_COLLECTION_SALES)) ORDER BY   NAME "),
               AOpen);
}

void TDMVarnexList::SetDataSetPeoplePurchaseFromInColl(bool AOpen)
{
    setDataSet(tabPeoplePurchaseFromInColl, {QStringLiteral("BAN_PEOPLE"), {ID}, QString(), false},
               QStringLiteral("SELECT   * FROM   BAN_PEOPLE WHERE   (ID IN (SELECT PEO_ID FROM BAN_COLLECTION_PURCHASES)) "
                              "ORDER BY   NAME "),
               AOpen);
}

void TDMVarnexList::SetDataSetPeopleSoldToInColl(bool AOpen)
{
    setDataSet(tabPeopleSoldToInColl, {QStringLiteral("BAN_PEOPLE"), {ID}, QString(), false},
               QStringLiteral("SELECT   * FROM   BAN_PEOPLE WHERE   (ID IN (SELECT PEO_ID FROM BAN_COLLECTION_SALES)) "
                              "ORDER BY   NAME "),
               AOpen);
}

void TDMVarnexList::SetDataSetConditionInColl(bool AOpen)
{
    // The SQL has the shape that setValueList builds, but this list calls setDataSet directly and
    // so also names an update table, which setValueList leaves empty.
    setDataSet(tabConditionInColl, {QStringLiteral("BAN_COLLECTION_QUANTITES"), {QStringLiteral("CONDITION")}, QString(), false},
               QStringLiteral("SELECT    CONDITION FROM    BAN_COLLECTION_QUANTITES WHERE    NOT(CONDITION IS NULL) AND    "
                              "(CONDITION <> '') GROUP BY    CONDITION "),
               AOpen);
}

namespace {
// Value lists read from one of these two tables, depending on where the column is stored: album,
// location and certifier come from HOLDINGS, the rest from COLLECTION. SetDataSetConditionInColl
// spells out the HOLDINGS name itself, so a change has to be made there as well.
const QString COLLECTION = QStringLiteral("BAN_COLLECTION");
const QString HOLDINGS = QStringLiteral("BAN_COLLECTION_QUANTITES");
} // namespace

void TDMVarnexList::SetDataSetAlbum(bool AOpen)
{
    setValueList(tabAlbum, QStringLiteral("LOCATION_ALBUM"), HOLDINGS, AOpen, QStringLiteral("LOCATION_ALBUM "));
}

void TDMVarnexList::SetDataSetLocation1(bool AOpen)
{
    setValueList(tabLocation1, QStringLiteral("LOCATION1"), HOLDINGS, AOpen, QStringLiteral("LOCATION1 "));
}

void TDMVarnexList::SetDataSetSeries(bool AOpen)
{
    setValueList(tabSeries, QStringLiteral("SERIES"), COLLECTION, AOpen, QStringLiteral("SERIES "));
}

void TDMVarnexList::SetDataSetDenomination(bool AOpen)
{
    // DENOMINATION_SORT has to be part of the grouping, because a grouped query can sort only by
    // grouped columns or aggregates. The result has one row per pair of denomination and sort
    // value, although only the denomination is selected.
    setValueList(tabDenomination, QStringLiteral("DENOMINATION"), COLLECTION, AOpen,
                 QStringLiteral("DENOMINATION, DENOMINATION_SORT ORDER BY    DENOMINATION_SORT "));
}

void TDMVarnexList::SetDataSetCurrency(bool AOpen)
{
    setValueList(tabCurrency, QStringLiteral("CURRENCY"), COLLECTION, AOpen, QStringLiteral("CURRENCY "));
}

void TDMVarnexList::SetDataSetSize(bool AOpen)
{
    setValueList(tabSize, QStringLiteral("SIZE"), COLLECTION, AOpen, QStringLiteral("SIZE "));
}

void TDMVarnexList::SetDataSetComposition(bool AOpen)
{
    setValueList(tabComposition, QStringLiteral("COMPOSITION"), COLLECTION, AOpen, QStringLiteral("COMPOSITION "));
}

void TDMVarnexList::SetDataSetPrinter(bool AOpen)
{
    setValueList(tabPrinter, QStringLiteral("PRINTER"), COLLECTION, AOpen, QStringLiteral("PRINTER "));
}

void TDMVarnexList::SetDataSetSignature(bool AOpen)
{
    setValueList(tabSignature, QStringLiteral("SIGNATURE"), COLLECTION, AOpen, QStringLiteral("SIGNATURE "));
}

void TDMVarnexList::SetDataSetGroupName(bool AOpen)
{
    setValueList(tabGroup, QStringLiteral("GROUP_NAME"), COLLECTION, AOpen, QStringLiteral("GROUP_NAME "));
}

void TDMVarnexList::SetDataSetCustom3(bool AOpen)
{
    setValueList(tabCustom3, QStringLiteral("CUSTOM3"), COLLECTION, AOpen, QStringLiteral("CUSTOM3 "));
}

void TDMVarnexList::SetDataSetShape(bool AOpen)
{
    // The final true asks setDataSet to attach the reconcile handler; SetDataSetCertifiedBy does
    // the same.
    setValueList(tabShape, QStringLiteral("SHAPE"), COLLECTION, AOpen, QStringLiteral("SHAPE"), true);
}

void TDMVarnexList::SetDataSetCertifiedBy(bool AOpen)
{
    setValueList(tabCertifiedBy, QStringLiteral("CERTIFIED_BY"), HOLDINGS, AOpen, QStringLiteral("CERTIFIED_BY"), true);
}

// Does nothing without a connection, leaving the sets as they were. The main and system lists are
// read at once, while the lists drawn from the collection are only given their SQL, which spares
// their queries until they are needed. Running it again closes any of those that had been opened.
void TDMVarnexList::SetDataSetApplicationStart()
{
    if (!m_dm.ADConnection1->Connected())
        return;
    SetDataSetCountry(true);
    SetDataSetKeywords(true);
    SetDataSetPeople(true);
    SetDataSetCountrySys(true);
    SetDataSetKeywordsSys(true);
    SetDataSetStatusSys(true);

    SetDataSetCountryInColl(false);
    SetDataSetKeywordsInColl(false);
    SetDataSetPeopleInColl(false);
    SetDataSetPeoplePurchaseFromInColl(false);
    SetDataSetPeopleSoldToInColl(false);
    SetDataSetConditionInColl(false);
    SetDataSetAlbum(false);
    SetDataSetLocation1(false);
    SetDataSetSeries(false);
    SetDataSetDenomination(false);
    SetDataSetCurrency(false);
    SetDataSetGroupName(false);
    SetDataSetSize(false);
    SetDataSetCustom3(false);
    SetDataSetShape(false);
    SetDataSetCertifiedBy(false);
    SetDataSetComposition(false);
    SetDataSetPrinter(false);
    SetDataSetSignature(false);
}

// Brings the open usage lists up to date, for example after the collection has changed. Each pairs
// with its own routine, so SQL and options are defined in one place, and the routine also resets
// the Tag to 111. The main, system and scratch sets do not take part. A new usage list needs an
// entry here and a call in SetDataSetApplicationStart.
void TDMVarnexList::SetDataSetTagsDoDefault()
{
    using Routine = void (TDMVarnexList::*)(bool);
    const QVector<QPair<vx::DataSet *, Routine>> lists = {
        {tabCountryInColl, &TDMVarnexList::SetDataSetCountryInColl},
        {tabKeywordsInColl, &TDMVarnexList::SetDataSetKeywordsInColl},
        {tabPeoplePurchaseFromInColl, &TDMVarnexList::SetDataSetPeoplePurchaseFromInColl},
        {tabPeopleSoldToInColl, &TDMVarnexList::SetDataSetPeopleSoldToInColl},
        {tabPeopleInColl, &TDMVarnexList::SetDataSetPeopleInColl},
        {tabConditionInColl, &TDMVarnexList::SetDataSetConditionInColl},
        {tabAlbum, &TDMVarnexList::SetDataSetAlbum},
        {tabLocation1, &TDMVarnexList::SetDataSetLocation1},
        {tabSeries, &TDMVarnexList::SetDataSetSeries},
        {tabDenomination, &TDMVarnexList::SetDataSetDenomination},
        {tabCurrency, &TDMVarnexList::SetDataSetCurrency},
        {tabGroup, &TDMVarnexList::SetDataSetGroupName},
        {tabSize, &TDMVarnexList::SetDataSetSize},
        {tabCustom3, &TDMVarnexList::SetDataSetCustom3},
        {tabShape, &TDMVarnexList::SetDataSetShape},
        {tabComposition, &TDMVarnexList::SetDataSetComposition},
        {tabPrinter, &TDMVarnexList::SetDataSetPrinter},
        {tabSignature, &TDMVarnexList::SetDataSetSignature},
        {tabCertifiedBy, &TDMVarnexList::SetDataSetCertifiedBy},
    };
    // Closed lists are skipped and read current data anyway when they are next opened. Each
    // routine touches only its own set, so the order of the table has no effect.
    for (const auto &list : lists)
        if (list.first->isActive())
            (this->*list.second)(true);
}

// Looks up the current context on every call, so the result follows a change of context. When the
// module has not been created, the caller gets a logic_error instead of a null dereference.
TDMVarnexList &DMVarnexList()
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnexList)
        throw std::logic_error("The lookup-list module does not exist.");
    return *ctx.DMVarnexList;
}
