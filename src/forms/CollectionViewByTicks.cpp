#include "forms/CollectionViewByTicks.h"

#include "forms/CollectionTexts.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/Services.h"
#include "data/CollectionQuery.h"
#include "data/CollectionSideCounts.h"
#include "data/CollectionStatements.h"
#include "data/DataModuleVarnex.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridColumn.h"

#include <QComboBox>
#include <QFont>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

using vx::DataSet;

namespace {

bool ticked(const QVariant &v)
{
    return v.toInt() == 1;
}

// The two fixed rows are told apart by their SORT, not by their ID: a value spelled like the
// translated "all" or "undefined" is an ordinary value.
constexpr int kAllSort = -10;
constexpr int kUndefinedSort = -9;

int sortOf(const DataSet &ds, int row)
{
    const int field = ds.fieldIndex(QStringLiteral("SORT"));
    return field < 0 ? 1 : ds.valueAt(row, field).toInt();
}

bool isAllRow(const DataSet &ds, int row)
{
    return sortOf(ds, row) == kAllSort;
}

bool isUndefinedRow(const DataSet &ds, int row)
{
    return sortOf(ds, row) == kUndefinedSort;
}

int allRow(const DataSet &ds)
{
    for (int r = 0; r < ds.recordCount(); ++r)
        if (isAllRow(ds, r))
            return r;
    return -1;
}

// A view-by list counted aside: its columns and rows as the list opens them, or failed.
struct AsideCount {
    QVector<vx::FieldDef> fields;
    QList<QVariantList> rows;
    bool failed = false;
};

} // namespace

CollectionViewByTicks::~CollectionViewByTicks()
{
    m_countThreads->waitForDone();
}

CollectionViewByTicks::CollectionViewByTicks(QObject *parent) : QObject(parent)
{
    // two counts at most: a newer one need not wait for the one it drops
    m_countThreads = new QThreadPool(this);
    m_countThreads->setMaxThreadCount(2);
    tabFilteredBy = new DataSet(this);
    tabFilteredBy->setObjectName(QStringLiteral("tabFilteredBy"));
    // the ticks live in memory only; nothing of the list is ever written
    tabFilteredBy->setFieldFlags(QStringLiteral("CHECKED"), vx::Calculated);
    tmrViewByList = new QTimer(this);
    tmrViewByList->setObjectName(QStringLiteral("tmrViewByList"));
    tmrViewByList->setInterval(1000);
    tmrViewByList->setSingleShot(true);
    connect(tmrViewByList, &QTimer::timeout, this, [this] { vx::runGuarded([this] { tmrViewByListTimer(); }); });
    AllText = CollectionTexts::All();
    UndefinedText = CollectionTexts::Undefined();
}

int CollectionViewByTicks::viewByIndexOf(const QComboBox *Combo)
{
    return Combo && !Combo->currentText().isEmpty() ? Combo->currentIndex() : -1;
}

void CollectionViewByTicks::tvViewByListCheckedPropertiesEditValueChanged()
{
    tmrViewByList->stop();
    tmrViewByList->start();
}

bool CollectionViewByTicks::ManageViewByListChecks()
{
    if (!tabFilteredBy || !tabFilteredBy->isActive() || tabFilteredBy->isEmpty())
        return false;
    DataSet &ds = *tabFilteredBy;
    if (ds.isEditing())
        ds.post();
    const int current = ds.position();
    const bool currentTicked = ticked(ds.value(QStringLiteral("CHECKED")));
    const bool isAll = isAllRow(ds, current);
    bool reload = false;
    {
        vx::ControlsDisabled disabled(ds);
        const auto setTick = [&ds](int row, int value) {
            ds.setPosition(row);
            ds.edit();
            ds.setValue(QStringLiteral("CHECKED"), value);
            ds.post();
        };
        const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
        if (isAll) {
            if (currentTicked) {
                for (int r = 0; r < ds.recordCount(); ++r)
                    if (!isAllRow(ds, r) && ticked(ds.valueAt(r, checkField))) {
                        setTick(r, 0);
                        reload = true;
                    }
            } else {
                setTick(ds.position(), 1); // "all" cannot be unticked directly
            }
        } else if (currentTicked) {
            if (const int r = allRow(ds); r >= 0 && ticked(ds.valueAt(r, checkField)))
                setTick(r, 0);
            reload = true;
        } else {
            bool other = false;
            for (int r = 0; r < ds.recordCount(); ++r)
                if (!isAllRow(ds, r) && ticked(ds.valueAt(r, checkField)))
                    other = true;
            if (const int all = allRow(ds); !other && all >= 0)
                setTick(all, 1);
            reload = true;
        }
    }
    ds.setPosition(current);
    return reload;
}

bool CollectionViewByTicks::SingleValued(int ViewByIndex)
{
    return (ViewByIndex >= 0 && ViewByIndex <= 4) || (ViewByIndex >= 6 && ViewByIndex <= 14);
}

std::optional<int> CollectionViewByTicks::TickedRowsCount(bool OtherConditions) const
{
    if (!tabFilteredBy || !tabFilteredBy->isActive())
        return std::nullopt;
    const int index = viewByIndex();
    if (OtherConditions || !SingleValued(index))
        return std::nullopt;
    const DataSet &ds = *tabFilteredBy;
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    const int countField = ds.fieldIndex(QStringLiteral("REC_COUNT"));
    qint64 sum = 0;
    bool any = false;
    for (int r = 0; r < ds.recordCount(); ++r) {
        if (!ticked(ds.valueAt(r, checkField)))
            continue;
        if (sortOf(ds, r) < 0)
            return std::nullopt;
        sum += ds.valueAt(r, countField).toLongLong();
        any = true;
    }
    if (!any || sum > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(sum);
}

void CollectionViewByTicks::tmrViewByListTimer()
{
    tmrViewByList->stop();
    if (!ManageViewByListChecks())
        return;
    {
        KvxBusyGuard busy(vx::dialogParent(), Form);
        emit ticksApplied(TickedRowsCount(false).value_or(-1));
    }
    if (FocusAfterReload && FocusAfterReload->isVisible() && FocusAfterReload->isEnabled())
        FocusAfterReload->setFocus();
}

void CollectionViewByTicks::ReadViewByTicks(CollectionFilterState &State) const
{
    State.viewByIndex = viewByIndex();
    State.viewByAllTicked = false;
    State.viewByUndefinedTicked = false;
    State.viewByValues.clear();
    if (!tabFilteredBy || !tabFilteredBy->isActive())
        return;
    const DataSet &ds = *tabFilteredBy;
    const int idField = ds.fieldIndex(QStringLiteral("ID"));
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    for (int r = 0; r < ds.recordCount(); ++r) {
        if (!ticked(ds.valueAt(r, checkField)))
            continue;
        if (isAllRow(ds, r)) {
            State.viewByAllTicked = true;
            State.viewByValues.clear();
            return;
        }
        if (isUndefinedRow(ds, r))
            State.viewByUndefinedTicked = true;
        else
            State.viewByValues << ds.valueAt(r, idField).toString().trimmed();
    }
}

// --- the list ----------------------------------------------------------------------------------------

QStringList CollectionViewByTicks::ViewByCaptions()
{
    return {QStringLiteral("Country"),     QStringLiteral("Series"),       QStringLiteral("Year of Issue"),
            QStringLiteral("First Year of Issue"), QStringLiteral("Last Year of Issue"), QStringLiteral("Keywords"),
            QStringLiteral("Denomination"), QStringLiteral("Currency"),    QStringLiteral("Composition"),
            QStringLiteral("Size"),        QStringLiteral("Shape"),        QStringLiteral("Printer"),
            QStringLiteral("Signature"),   QStringLiteral("Group"),        QStringLiteral("Custom 3"),
            QStringLiteral("Condition"),   QStringLiteral("Certified By"), QStringLiteral("Album"),
            QStringLiteral("Location"),    QStringLiteral("Purchased From"), QStringLiteral("Sold To "),
            QStringLiteral("People")};
}

namespace {

// The grouped-count statement of a view-by item; as one part of a count read side by side, without
// HAVING and with the count that decides whether a group is listed as the last column.
QString viewByText(int ViewByIndex, const QString &Where, bool Part)
{
    struct Item {
        QString id, counted, name, joins, groupBy, having;
    };
    static const QString plainColumns[] = {QStringLiteral("SERIES"),      QStringLiteral("ISSUED_YEAR"),
                                           QStringLiteral("FIRST_ISSUED_YEAR"), QStringLiteral("LAST_ISSUED_YEAR")};
    const auto plain = [](const QString &c) { return Item{c, c, c, {}, c, c}; };
    // a year is listed as text; ids stay wide enough for the translated "all" and "undefined" rows
    const auto year = [](const QString &c) {
        return Item{QStringLiteral("CAST(%1 AS VARCHAR(50))").arg(c), c, QStringLiteral("CAST(%1 AS VARCHAR(50))").arg(c), {}, c, c};
    };
    const auto holdings = [](const QString &c) {
        return Item{c, c, c,
                    QStringLiteral("  INNER JOIN (SELECT COL_ID, %1 FROM BAN_COLLECTION_QUANTITES GROUP BY COL_ID, %1) QUA ON (COL.ID = QUA.COL_ID) ").arg(c),
                    c, c};
    };
    const auto people = [](const QString &joins) {
        return Item{QStringLiteral("CAST(PEO.ID AS VARCHAR(50))"), QStringLiteral("PEO.NAME"), QStringLiteral("PEO.NAME"), joins,
                    QStringLiteral("PEO.ID, PEO.NAME"), QStringLiteral("PEO.NAME")};
    };
    const auto personJoin = [](const char *table, const char *alias) {
        return QStringLiteral("  INNER JOIN (SELECT COL_ID, PEO_ID FROM %1 GROUP BY COL_ID, PEO_ID) %2 ON (COL.ID = %2.COL_ID) "
                              "  INNER JOIN BAN_PEOPLE PEO ON (%2.PEO_ID = PEO.ID) ")
            .arg(QLatin1String(table), QLatin1String(alias));
    };
    Item item;
    switch (ViewByIndex) {
    case 0:
        item = {QStringLiteral("CAST(COU_ID AS VARCHAR(50))"), QStringLiteral("COU_ID"), QStringLiteral("COU_NAME"), {},
                QStringLiteral("  COU_ID,   COU_NAME "), QStringLiteral("COU_NAME")};
        break;
    case 1: item = plain(plainColumns[0]); break;
    case 2: item = year(plainColumns[1]); break;
    case 3: item = year(plainColumns[2]); break;
    case 4: item = year(plainColumns[3]); break;
    case 5:
        item = {QStringLiteral("CAST(KEW.ID AS VARCHAR(50))"), QStringLiteral("KEW.NAME"), QStringLiteral("KEW.NAME"),
                QStringLiteral("  INNER JOIN BAN_COL_KEY_LINK LIN ON (COL.ID = LIN.COL_ID)   INNER JOIN BAN_KEYWORDS KEW ON (LIN.KEY_ID = KEW.ID) "),
                QStringLiteral("KEW.ID, KEW.NAME"), QStringLiteral("KEW.NAME")};
        break;
    case 6:
        item = plain(QStringLiteral("DENOMINATION"));
        item.groupBy = QStringLiteral("DENOMINATION, DENOMINATION_SORT");
        break;
    case 7: item = plain(QStringLiteral("CURRENCY")); break;
    case 8: item = plain(QStringLiteral("COMPOSITION")); break;
    case 9: item = plain(QStringLiteral("SIZE")); break;
    case 10: item = plain(QStringLiteral("SHAPE")); break;
    case 11: item = plain(QStringLiteral("PRINTER")); break;
    case 12: item = plain(QStringLiteral("SIGNATURE")); break;
    case 13: item = plain(QStringLiteral("GROUP_NAME")); break;
    case 14: item = plain(QStringLiteral("CUSTOM3")); break;
    case 15: item = holdings(QStringLiteral("CONDITION")); break;
    case 16: item = holdings(QStringLiteral("CERTIFIED_BY")); break;
    case 17: item = holdings(QStringLiteral("LOCATION_ALBUM")); break;
    case 18: item = holdings(QStringLiteral("LOCATION1")); break;
    case 19: item = people(personJoin("BAN_COLLECTION_PURCHASES", "PUR")); break;
    case 20: item = people(personJoin("BAN_COLLECTION_SALES", "SAL")); break;
    case 21:
        item = people(QStringLiteral("  INNER JOIN (SELECT COL_ID, PEO_ID FROM (SELECT COL_ID, PEO_ID FROM BAN_COLLECTION_PURCHASES "
                                     "UNION SELECT COL_ID, PEO_ID FROM BAN_COLLECTION_SALES) GROUP BY COL_ID, PEO_ID) SAL "
                                     "ON (COL.ID = SAL.COL_ID)   INNER JOIN BAN_PEOPLE PEO ON (SAL.PEO_ID = PEO.ID) "));
        break;
    default:
        return {};
    }
    return QStringLiteral("SELECT   0 AS CHECKED,   1 AS SORT,   ") + item.id + QStringLiteral(" AS ID,   COUNT(") + item.counted +
           QStringLiteral(") AS REC_COUNT,   ") + item.name + QStringLiteral(" AS NAME") +
           (ViewByIndex == 6 ? QStringLiteral(",   DENOMINATION_SORT AS NAME_SORT") : QString()) +
           (Part ? QStringLiteral(",   COUNT(%1) AS LISTED").arg(item.having) : QString()) +
           QStringLiteral(" FROM   BAN_COLLECTION COL ") + item.joins + Where + QStringLiteral(" GROUP BY ") + item.groupBy +
           (Part ? QString() : QStringLiteral(" HAVING   COUNT(") + item.having + QStringLiteral(") > 0 "));
}

} // namespace

QString CollectionViewByTicks::ViewByStatement(int ViewByIndex, const QString &Where)
{
    return viewByText(ViewByIndex, Where, false);
}

bool CollectionViewByTicks::CountedSideBySide(int ViewByIndex)
{
    // the items whose groups come from the item row and the keyword links; the holding and people
    // items group a whole detail table first, which every part would repeat
    return ViewByIndex >= 0 && ViewByIndex <= 14;
}

void CollectionViewByTicks::OpenViewByList(vx::DataSet &List, vx::FbConnection &Connection, int ViewByIndex, const QString &Where,
                                           qint64 SideBySideFrom)
{
    List.setConnection(&Connection);
    if (!CountedSideBySide(ViewByIndex)) {
        List.setSql(ViewByStatement(ViewByIndex, Where));
        List.open();
        return;
    }
    const QList<QVariantList> rows = CollectionSql::groupedCounts(
        Connection,
        [&](const QString &range) { return viewByText(ViewByIndex, range.isEmpty() ? Where : CollectionSql::andCondition(Where, range), true); },
        3, SideBySideFrom);
    // the list's columns from the statement over no item, then the groups
    List.setSql(ViewByStatement(ViewByIndex, CollectionSql::andCondition(Where, QStringLiteral("COL.ID IS NULL"))));
    List.open();
    for (const QVariantList &row : rows)
        List.appendRow(row);
}

bool CollectionViewByTicks::SetDataSetFilteredBy(bool ALocate, const QString &Where)
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnex || !ctx.DMVarnex->ADConnection1 || !ctx.DMVarnex->ADConnection1->Connected())
        return true;
    ++m_countSerial; // a count still running aside is older than this one
    m_countPending = false;
    vx::FbConnection &connection = *ctx.DMVarnex->ADConnection1;
    const int index = qMax(viewByIndex(), 0);
    return rebuild(ALocate, index, [&](DataSet &ds) { OpenViewByList(ds, connection, index, Where); });
}

bool CollectionViewByTicks::CountAside(const QString &Where, qint64 AsideFrom)
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnex || !ctx.DMVarnex->ADConnection1 || !ctx.DMVarnex->ADConnection1->Connected())
        return false;
    vx::FbConnection &connection = *ctx.DMVarnex->ADConnection1;
    qint64 items = 0;
    {
        vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
        items = vx::FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toLongLong();
    }
    if (items < AsideFrom) {
        emit listCounted(SetDataSetFilteredBy(true, Where));
        return false;
    }
    const quint64 serial = ++m_countSerial;
    m_countPending = true;
    const int index = qMax(viewByIndex(), 0);
    const QString database = connection.database();
    auto *watcher = new QFutureWatcher<AsideCount>(this);
    connect(watcher, &QFutureWatcher<AsideCount>::finished, this, [this, watcher, serial, index, Where, database] {
        watcher->deleteLater();
        if (serial != m_countSerial)
            return; // a newer rebuild was asked for
        m_countPending = false;
        vx::runGuarded([&] {
            const AsideCount count = watcher->result();
            // the count comes back later: the program's objects may be gone by then (it is dropped)
            vx::AppContext *ctx = vx::AppContext::currentOrNull();
            if (!ctx || !ctx->DMVarnex || !ctx->DMVarnex->ADConnection1 || !ctx->DMVarnex->ADConnection1->Connected()
                || ctx->DMVarnex->ADConnection1->database() != database)
                return; // another collection was opened meanwhile
            bool result = true;
            if (count.failed)
                result = SetDataSetFilteredBy(true, Where);
            else
                result = rebuild(true, index, [&](DataSet &ds) {
                    ds.setSql(ViewByStatement(index, Where));
                    ds.clearFields();
                    for (const vx::FieldDef &f : count.fields)
                        ds.addField(f);
                    ds.createDataSet();
                    for (const QVariantList &row : count.rows)
                        ds.appendRow(row);
                });
            emit listCounted(result);
        });
    });
    watcher->setFuture(QtConcurrent::run(m_countThreads, [database, index, Where] {
        AsideCount out;
        try {
            vx::FbConnection attachment(database);
            attachment.open();
            DataSet list;
            OpenViewByList(list, attachment, index, Where);
            for (int i = 0; i < list.fieldCount(); ++i)
                out.fields << list.fieldDef(i);
            for (int r = 0; r < list.recordCount(); ++r) {
                QVariantList row;
                for (int c = 0; c < list.fieldCount(); ++c)
                    row << list.valueAt(r, c);
                out.rows << row;
            }
        } catch (const std::exception &) {
            out.failed = true;
        }
        return out;
    }));
    return true;
}

bool CollectionViewByTicks::rebuild(bool ALocate, int Index, const std::function<void(vx::DataSet &)> &Fill)
{
    AllText = CollectionTexts::All();
    UndefinedText = CollectionTexts::Undefined();
    DataSet &ds = *tabFilteredBy;
    QStringList kept;
    bool keptUndefined = false;
    QVariant currentId;
    int currentSort = 1;
    bool result = true;
    vx::ControlsDisabled disabled(ds);
    if (ALocate && ds.isActive()) {
        currentId = ds.value(QStringLiteral("ID"));
        if (!ds.isEmpty())
            currentSort = sortOf(ds, ds.position());
        const int idField = ds.fieldIndex(QStringLiteral("ID"));
        const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
        for (int r = 0; r < ds.recordCount(); ++r) {
            if (!ticked(ds.valueAt(r, checkField)) || isAllRow(ds, r))
                continue;
            if (isUndefinedRow(ds, r))
                keptUndefined = true; // carried over like a value, whatever the language calls it
            else
                kept << ds.valueAt(r, idField).toString().trimmed();
        }
    }
    const int index = Index;
    m_listedIndex = index;
    ds.close();
    if (ds.hasIndex(QStringLiteral("SortFields")))
        ds.deleteIndex(QStringLiteral("SortFields"));
    ds.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
    ds.setKeyFields({QStringLiteral("ID")});
    Fill(ds);
    m_valueRows = ds.recordCount();

    const auto appendFixed = [&ds](int sort, const QString &id, const QString &name, int checked) {
        QVariantList row;
        for (int i = 0; i < ds.fieldCount(); ++i)
            row << QVariant();
        row[ds.fieldIndex(QStringLiteral("CHECKED"))] = checked;
        row[ds.fieldIndex(QStringLiteral("SORT"))] = sort;
        row[ds.fieldIndex(QStringLiteral("ID"))] = id;
        row[ds.fieldIndex(QStringLiteral("REC_COUNT"))] = 0;
        row[ds.fieldIndex(QStringLiteral("NAME"))] = name;
        ds.appendRow(row);
    };
    appendFixed(-10, AllText, QLatin1Char('(') + AllText + QLatin1Char(')'), 1);
    appendFixed(-9, UndefinedText, QLatin1Char('(') + UndefinedText + QLatin1Char(')'), 0);
    vx::IndexDef order;
    order.name = QStringLiteral("SortFields");
    order.fields = {QStringLiteral("SORT"), index == 6 ? QStringLiteral("NAME_SORT") : QStringLiteral("NAME")};
    ds.addIndex(order);
    ds.setIndexName(order.name);

    const auto setTick = [&ds](int value) {
        ds.edit();
        ds.setValue(QStringLiteral("CHECKED"), value);
        ds.post();
    };
    // a row of the list by its kind (SORT) and ID
    const auto seek = [&ds](int sort, const QVariant &id) {
        const int idField = ds.fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < ds.recordCount(); ++r)
            if (sortOf(ds, r) == sort && (sort < 0 || ds.valueAt(r, idField).toString().trimmed() == id.toString().trimmed())) {
                ds.setPosition(r);
                return true;
            }
        return false;
    };
    if (ALocate) {
        bool any = false;
        for (const QString &id : kept)
            if (seek(1, id)) {
                setTick(1);
                any = true;
            }
        if (keptUndefined && seek(kUndefinedSort, QVariant())) {
            setTick(1);
            any = true;
        }
        if (any && seek(kAllSort, QVariant()))
            setTick(0);
        if (!any && (!kept.isEmpty() || keptUndefined))
            result = false;
        if (currentId.isNull() || !seek(currentSort, currentId))
            ds.first();
    } else {
        ds.first();
    }
    return result;
}

QStringList CollectionViewByTicks::GroupColumns(int ViewByIndex)
{
    static const char *const plain[] = {"SERIES", "ISSUED_YEAR", "FIRST_ISSUED_YEAR", "LAST_ISSUED_YEAR", nullptr,
                                        "DENOMINATION", "CURRENCY", "COMPOSITION", "SIZE", "SHAPE", "PRINTER", "SIGNATURE",
                                        "GROUP_NAME", "CUSTOM3"};
    if (ViewByIndex == 0)
        return {QStringLiteral("COU_ID"), QStringLiteral("COU_NAME")};
    if (ViewByIndex == 6)
        return {QStringLiteral("DENOMINATION"), QStringLiteral("DENOMINATION_SORT")};
    if (!SingleValued(ViewByIndex))
        return {};
    return {QLatin1String(plain[ViewByIndex - 1])};
}

namespace {

// Whether two group texts are one group for the engine, which compares them without regard to
// case and to trailing blanks under its own collation. Only identical texts, and texts of plain
// printable ASCII, can be told apart here; two texts that differ in case or trailing blanks alone
// are one group whose shown spelling only the engine knows.
enum class Same { Yes, No, Unknown };

bool printableAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

Same sameText(const QVariant &a, const QVariant &b)
{
    if (vx::isNull(a) || vx::isNull(b))
        return vx::isNull(a) && vx::isNull(b) ? Same::Yes : Same::No;
    QString x = a.toString(), y = b.toString();
    if (x == y)
        return Same::Yes;
    if (!printableAscii(x) || !printableAscii(y))
        return Same::Unknown;
    while (x.endsWith(u' '))
        x.chop(1);
    while (y.endsWith(u' '))
        y.chop(1);
    return x.compare(y, Qt::CaseInsensitive) == 0 ? Same::Unknown : Same::No;
}

Same sameNumber(const QVariant &a, const QVariant &b)
{
    if (vx::isNull(a) || vx::isNull(b))
        return vx::isNull(a) && vx::isNull(b) ? Same::Yes : Same::No;
    return a.toDouble() == b.toDouble() ? Same::Yes : Same::No;
}

Same both(Same a, Same b)
{
    if (a == Same::No || b == Same::No)
        return Same::No;
    return a == Same::Yes && b == Same::Yes ? Same::Yes : Same::Unknown;
}

// An item's group as the list shows it: the ID and NAME texts and, for denominations, NAME_SORT.
struct Group {
    QVariant id;
    QVariant name;
    QVariant sort;
    bool listed = false;  // the list has a row for it
    bool counted = false; // the row's count counts the item
};

Group groupOf(int ViewByIndex, const QVariantList &v)
{
    Group g;
    if (v.isEmpty())
        return g;
    const auto text = [](const QVariant &x) { return vx::isNull(x) ? QVariant() : QVariant(x.toString()); };
    if (ViewByIndex == 0) {
        // grouped by the country and its name: listed by the name, counted by the country
        g.id = vx::isNull(v.value(0)) ? QVariant() : QVariant(QString::number(v.value(0).toLongLong()));
        g.name = text(v.value(1));
        g.listed = !vx::isNull(g.name);
        g.counted = !vx::isNull(g.id);
        return g;
    }
    const bool year = ViewByIndex >= 2 && ViewByIndex <= 4;
    g.id = year && !vx::isNull(v.value(0)) ? QVariant(QString::number(v.value(0).toLongLong())) : text(v.value(0));
    g.name = g.id;
    if (ViewByIndex == 6)
        g.sort = vx::isNull(v.value(1)) ? QVariant() : QVariant(v.value(1).toDouble());
    g.listed = g.counted = !vx::isNull(g.id);
    return g;
}

} // namespace

std::optional<bool> CollectionViewByTicks::MoveItems(const QList<MovedItem> &Items, const std::function<QSet<qint64>()> &Counted)
{
    const int index = qMax(viewByIndex(), 0);
    // a count still aside may not hold the items' new values: the caller counts again
    if (m_countPending || !tabFilteredBy || !tabFilteredBy->isActive() || index != m_listedIndex || GroupColumns(index).isEmpty())
        return std::nullopt;
    DataSet &ds = *tabFilteredBy;
    if (ds.isEditing())
        return std::nullopt;
    const int idField = ds.fieldIndex(QStringLiteral("ID"));
    const int nameField = ds.fieldIndex(QStringLiteral("NAME"));
    const int countField = ds.fieldIndex(QStringLiteral("REC_COUNT"));
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    const int sortField = ds.fieldIndex(QStringLiteral("SORT"));
    const int nameSortField = ds.fieldIndex(QStringLiteral("NAME_SORT"));
    if (idField < 0 || nameField < 0 || countField < 0 || checkField < 0 || sortField < 0)
        return std::nullopt;

    // the list's rows as values, the value rows with the counts they will have
    QList<QVariantList> rows;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QVariantList row;
        for (int f = 0; f < ds.fieldCount(); ++f)
            row << ds.valueAt(r, f);
        rows << row;
    }
    QSet<int> touched;
    // the value row of a group; -1 none; none at all when only the engine can tell
    const auto rowOf = [&](const Group &g) -> std::optional<int> {
        int found = -1;
        for (int r = 0; r < rows.size(); ++r) {
            if (rows[r][sortField].toInt() != 1)
                continue;
            Same same = both(sameText(rows[r][idField], g.id), sameText(rows[r][nameField], g.name));
            if (index == 6 && nameSortField >= 0)
                same = both(same, sameNumber(rows[r][nameSortField], g.sort));
            if (same == Same::Unknown || (same == Same::Yes && found >= 0))
                return std::nullopt;
            if (same == Same::Yes)
                found = r;
        }
        return found;
    };
    struct Move {
        qint64 id;
        Group before, after;
    };
    QList<Move> moves;
    for (const MovedItem &item : Items) {
        Move move{item.id, groupOf(index, item.before), groupOf(index, item.after)};
        // a listed group whose count counts none of its items cannot tell when it is empty
        if ((move.before.listed && !move.before.counted) || (move.after.listed && !move.after.counted))
            return std::nullopt;
        const Same stays = both(both(sameText(move.before.id, move.after.id), sameText(move.before.name, move.after.name)),
                                sameNumber(move.before.sort, move.after.sort));
        if (stays != Same::Yes)
            moves << move;
    }
    // only the items the list's condition holds are counted in it
    const QSet<qint64> counted = !moves.isEmpty() && Counted ? Counted() : QSet<qint64>();
    for (const Move &move : moves) {
        if (Counted && !counted.contains(move.id))
            continue;
        if (move.before.listed) {
            const std::optional<int> r = rowOf(move.before);
            if (!r || *r < 0 || rows[*r][countField].toLongLong() < 1)
                return std::nullopt;
            rows[*r][countField] = rows[*r][countField].toLongLong() - 1;
            touched.insert(*r);
        }
        if (!move.after.listed)
            continue;
        const std::optional<int> r = rowOf(move.after);
        if (!r)
            return std::nullopt;
        if (*r >= 0) {
            rows[*r][countField] = rows[*r][countField].toLongLong() + 1;
            touched.insert(*r);
            continue;
        }
        QVariantList row;
        for (int f = 0; f < ds.fieldCount(); ++f)
            row << QVariant();
        row[checkField] = 0;
        row[sortField] = 1;
        row[idField] = move.after.id;
        row[countField] = 1;
        row[nameField] = move.after.name;
        if (nameSortField >= 0)
            row[nameSortField] = move.after.sort;
        touched.insert(int(rows.size()));
        rows << row;
    }

    // the groups left without items go, with their ticks
    const auto isTicked = [&](const QVariantList &row) { return ticked(row[checkField]); };
    bool tickedBefore = false, tickedAfter = false;
    for (const QVariantList &row : rows)
        if (row[sortField].toInt() != kAllSort && isTicked(row))
            tickedBefore = true;
    QList<QVariantList> kept;
    for (int r = 0; r < rows.size(); ++r) {
        if (touched.contains(r) && rows[r][sortField].toInt() == 1 && rows[r][countField].toLongLong() == 0)
            continue;
        kept << rows[r];
        if (rows[r][sortField].toInt() != kAllSort && isTicked(rows[r]))
            tickedAfter = true;
    }
    const bool result = !tickedBefore || tickedAfter;
    if (!result)
        for (QVariantList &row : kept)
            if (row[sortField].toInt() == kAllSort)
                row[checkField] = 1;
    if (touched.isEmpty() && result)
        return true;

    const QVariant currentId = ds.isEmpty() ? QVariant() : ds.value(QStringLiteral("ID"));
    const int currentSort = ds.isEmpty() ? 1 : sortOf(ds, ds.position());
    vx::ControlsDisabled disabled(ds);
    ds.emptyDataSet();
    for (const QVariantList &row : kept)
        ds.appendRow(row);
    m_valueRows = 0;
    for (const QVariantList &row : kept)
        m_valueRows += row[sortField].toInt() == 1 ? 1 : 0;
    bool placed = false;
    for (int r = 0; r < ds.recordCount() && !placed; ++r)
        if (sortOf(ds, r) == currentSort && (currentSort < 0 || ds.valueAt(r, idField).toString() == currentId.toString()))
            placed = ds.setPosition(r);
    if (!placed)
        ds.first();
    return result;
}

QString CollectionViewByTicks::TicksCaption(const QString &ItemCaption) const
{
    if (!tabFilteredBy || !tabFilteredBy->isActive())
        return {};
    const DataSet &ds = *tabFilteredBy;
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    const int nameField = ds.fieldIndex(QStringLiteral("NAME"));
    QStringList names;
    for (int r = 0; r < ds.recordCount(); ++r) {
        if (!ticked(ds.valueAt(r, checkField)))
            continue;
        if (isAllRow(ds, r))
            return {};
        names << (isUndefinedRow(ds, r) ? CollectionTexts::Undefined() : ds.valueAt(r, nameField).toString());
    }
    return names.isEmpty() ? QString() : ItemCaption.trimmed() + QStringLiteral(": ") + names.join(QStringLiteral(", "));
}

void CollectionViewByTicks::ClearTicks()
{
    if (!tabFilteredBy || !tabFilteredBy->isActive())
        return;
    DataSet &ds = *tabFilteredBy;
    vx::ControlsDisabled disabled(ds);
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    for (int r = 0; r < ds.recordCount(); ++r) {
        const int want = isAllRow(ds, r) ? 1 : 0;
        if (ds.valueAt(r, checkField).toInt() != want) {
            ds.setPosition(r);
            ds.edit();
            ds.setValue(QStringLiteral("CHECKED"), want);
            ds.post();
        }
    }
}

bool CollectionViewByTicks::Narrowing() const
{
    if (!tabFilteredBy || !tabFilteredBy->isActive())
        return false;
    const DataSet &ds = *tabFilteredBy;
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    const int all = allRow(ds);
    return all < 0 || !ticked(ds.valueAt(all, checkField));
}

namespace {

// The name column shows "name  (count)" (" ... " in the Arabic texts); the fixed rows their name.
class ViewByListModel : public vx::DataSetModel {
public:
    using vx::DataSetModel::DataSetModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        QVariant v = vx::DataSetModel::data(index, role);
        if (!index.isValid() || !dataSet())
            return v;
        const DataSet &ds = *dataSet();
        if (role == Qt::FontRole && index.row() < ds.recordCount() && sortOf(ds, index.row()) < 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role != Qt::DisplayRole)
            return v;
        if (headerData(index.column(), Qt::Horizontal, vx::GridFieldNameRole).toString() != QLatin1String("NAME"))
            return v;
        const qint64 count = ds.valueAt(index.row(), ds.fieldIndex(QStringLiteral("REC_COUNT"))).toLongLong();
        if (count <= 0)
            return v;
        return v.toString() + (vx::activeLanguage() == 11 ? QStringLiteral(" ... ") : QStringLiteral("  (")) +
               QString::number(count) + (vx::activeLanguage() == 11 ? QString() : QStringLiteral(")"));
    }
};

} // namespace

vx::DataSetModel *MakeViewByListModel(vx::DataSet *List, QObject *Parent)
{
    auto *model = new ViewByListModel(List, Parent);
    model->setColumns({QStringLiteral("CHECKED"), QStringLiteral("NAME")});
    return model;
}
