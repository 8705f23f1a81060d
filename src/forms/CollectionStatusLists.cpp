/*
 * Loads the collection's statuses from BAN_STATUS into in-memory lists and turns the user's ticks
 * on them into a filter. SetViewByStatusGrid fills the ticked list and adds the rows for all and
 * for undefined. A changed tick then starts a timer, whose handler settles the ticks through
 * ApplyTickRules and emits ticksApplied. ReadStatusTicks and TicksCaption read the same CHECKED
 * column as filter state and as text, so they give nothing until the list has been opened.
 * Throughout, the row for all and the other ticks exclude each other. SetStatusFilter separately
 * fills the filter panel's status combo.
 */
#include "forms/CollectionStatusLists.h"

#include "forms/CollectionTexts.h"
#include "core/AppContext.h"
#include "core/Services.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/ModuleContracts.h"
#include "data/CollectionQuery.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/CheckListCombo.h"

#include <QApplication>
#include <algorithm>
#include <QCursor>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

using vx::DataSet;

namespace {

// The parent owns the set, so the destructor has nothing to delete.
DataSet *makeSet(QObject *parent, const char *name)
{
    auto *set = new DataSet(parent);
    set->setObjectName(QLatin1String(name));
    return set;
}

// Closing first lets the same set be loaded again. The old rows go with it, local ticks included,
// so a caller that wants to keep them must collect them before this call.
void openStatusQuery(DataSet *set, const QString &sql)
{
    set->close();
    set->setConnection(DMVarnex().ADConnection1.get());
    set->setUpdateTable(QStringLiteral("BAN_STATUS"));
    set->setKeyFields({QStringLiteral("ID")});
    set->setSql(sql);
    set->open();
}

// A finished row from field values by name; fields not named stay null.
void appendNamedRow(DataSet *set, const QList<std::pair<const char *, QVariant>> &values)
{
    // The row needs one value per field of the open set, so it starts as all nulls and the named
    // values are put in by index. A name the query does not return is skipped.
    QVariantList row;
    for (int i = 0; i < set->fieldCount(); ++i)
        row << QVariant();
    for (const auto &v : values) {
        const int index = set->fieldIndex(QLatin1String(v.first));
        if (index >= 0)
            row[index] = v.second;
    }
    set->appendRow(row);
}

// Only 1 counts as ticked; a null converts to 0 and reads as unticked.
bool isTicked(const QVariant &v)
{
    return v.toInt() == 1;
}

// Leaves the set positioned on the changed row. Callers that care about the current row must put
// it back afterwards.
void setTick(DataSet &ds, int row, int value)
{
    ds.setPosition(row);
    ds.edit();
    ds.setValue(QStringLiteral("CHECKED"), value);
    ds.post();
}

} // namespace

CollectionStatusLists::CollectionStatusLists(QObject *parent) : QObject(parent)
{
    tabViewByStatusGroup = makeSet(this, "tabViewByStatusGroup");
    tabViewByStatusList = makeSet(this, "tabViewByStatusList");
    tabStatusGroup = makeSet(this, "tabStatusGroup");
    tabStatusList = makeSet(this, "tabStatusList");
    tabTemp = makeSet(this, "tabStatusTemp");
    // ticks and the shown names are local to the lists, never written
    tabStatusGroup->setFieldFlags(QStringLiteral("CHECKED"), vx::Calculated);
    tabStatusList->setFieldFlags(QStringLiteral("CHECKED"), vx::Calculated);
    tabViewByStatusGroup->setFieldFlags(QStringLiteral("CHECKED"), vx::Calculated);
    tabViewByStatusList->setFieldFlags({QStringLiteral("CHECKED"), QStringLiteral("NAME_SHOW"), QStringLiteral("REC_COUNT")}, vx::Calculated);

    tmrViewByListStatus = new QTimer(this);
    tmrViewByListStatus->setObjectName(QStringLiteral("tmrViewByListStatus"));
    tmrViewByListStatus->setInterval(1000);
    // Single-shot, and started anew by each tick: ticks at 0, 400 and 800 ms lead to one run at
    // about 1800 ms rather than three reloads.
    tmrViewByListStatus->setSingleShot(true);
    connect(tmrViewByListStatus, &QTimer::timeout, this,
            [this] { vx::runGuarded([this] { tmrViewByListStatusTimer(); }); });
}

CollectionStatusLists::~CollectionStatusLists() = default;

// A name of 13 characters stays whole. One of 14 is cut with a length of 10 and gets three dots,
// which matches the same limit of 13.
QString CollectionStatusLists::StatusShortText(const QString &name)
{
    return name.size() <= 13 ? name : TrimCopy(name, 10) + QStringLiteral("...");
}

void CollectionStatusLists::SetStatusGrid()
{
    KvxWaitCursor hourglass;
    vx::ControlsDisabled d1(*tabStatusGroup);
    vx::ControlsDisabled d2(*tabStatusList);
    TDMVarnexList::OpenStatusSets(*tabStatusGroup, *tabStatusList, false);
    // the panel adds groups and statuses: their keys come on insert
    for (DataSet *set : {tabStatusGroup, tabStatusList}) {
        // Groups and statuses are rows of the one table BAN_STATUS, told apart by IS_GROUP, so
        // both sets must draw their keys from the same generator or their IDs could collide.
        set->setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_STATUS_ID_GEN"));
        set->onReconcileError = DMVarnex().ReconcileHandler();
    }
}

// Reloads the groups and statuses in use. With ALocate the ticks and the current row are carried
// over by ID; without it only the row for all is ticked. False means that statuses were ticked
// before and none of them came back, so the list has fallen back to all.
bool CollectionStatusLists::SetViewByStatusGrid(bool ALocate)
{
    KvxWaitCursor hourglass;
    bool result = true;
    {
        // The inner block ends before listChanged, so the lists are complete and their controls
        // released when others hear of the reload.
        vx::ControlsDisabled d1(*tabViewByStatusGroup);
        vx::ControlsDisabled d2(*tabViewByStatusList);
        QList<int> kept;
        QVariant currentId;
        DataSet &list = *tabViewByStatusList;
        // Must run before the queries below, which close the set and drop its ticks. The row for
        // all is left out because it is added again already ticked; the undefined row is kept like
        // a normal status.
        if (ALocate && list.isActive()) {
            currentId = list.value(QStringLiteral("ID"));
            const int idField = list.fieldIndex(QStringLiteral("ID"));
            const int checkField = list.fieldIndex(QStringLiteral("CHECKED"));
            for (int r = 0; r < list.recordCount(); ++r)
                if (isTicked(list.valueAt(r, checkField)) && list.valueAt(r, idField).toInt() != AllId)
                    kept << list.valueAt(r, idField).toInt();
        }

        // the statuses in use come from the small status table, each tested on the link table's
        // index for one link
        openStatusQuery(tabViewByStatusGroup,
                        QStringLiteral("SELECT    STAT.* FROM    BAN_STATUS AS STAT WHERE    (STAT.IS_GROUP = 1) AND    "
                                       "EXISTS (SELECT 1 FROM BAN_STATUS S WHERE S.IS_GROUP = 0 AND S.GROUP_ID = STAT.ID AND "
                                       "EXISTS (SELECT 1 FROM BAN_COL_STA_LINK L WHERE L.STA_ID = S.ID)) ORDER BY    STAT.POS "));
        // The parent group of the two fixed rows added below, which carry GROUP_ID 0.
        appendNamedRow(tabViewByStatusGroup, {{"ID", 0}, {"NAME", CollectionTexts::System()}, {"POS", 0}});

        // each status's links counted on the link table's index; the shown text is made here
        openStatusQuery(tabViewByStatusList,
                        QStringLiteral("SELECT    STAT.ID, STAT.NAME, STAT.GROUP_ID, STAT.POS, STAT.CHECKED, "
                                       "(SELECT COUNT(LNK.ID) FROM BAN_COL_STA_LINK LNK WHERE LNK.STA_ID = STAT.ID) AS REC_COUNT, "
                                       "CAST(NULL AS VARCHAR(1000)) AS NAME_SHOW FROM    BAN_STATUS AS STAT WHERE    (STAT.IS_GROUP = 0) AND "
                                       "EXISTS (SELECT 1 FROM BAN_COL_STA_LINK L WHERE L.STA_ID = STAT.ID) ORDER BY    STAT.GROUP_ID, STAT.POS "));
        // Runs before the two fixed rows are added, so that their shown names get no count.
        for (int r = 0; r < list.recordCount(); ++r)
            setLinkCount(r, list.valueAt(r, list.fieldIndex(QStringLiteral("REC_COUNT"))).toLongLong());
        appendNamedRow(&list, {{"ID", AllId},
                               {"GROUP_ID", 0},
                               {"NAME", CollectionTexts::All()},
                               {"NAME_SHOW", CollectionTexts::All()},
                               {"POS", 1},
                               {"CHECKED", 1}});
        appendNamedRow(&list, {{"ID", UndefinedId},
                               {"GROUP_ID", 0},
                               {"NAME", CollectionTexts::Undefined()},
                               {"NAME_SHOW", CollectionTexts::Undefined()},
                               {"POS", 2},
                               {"CHECKED", 0}});

        // With 5 and 9 ticked before and only 9 still in use, 9 is ticked, all is unticked and the
        // result is true. With neither left, all stays ticked and the result is false. If nothing
        // but all was ticked, the result stays true.
        if (ALocate) {
            bool any = false;
            for (int id : kept)
                if (list.locate(QStringLiteral("ID"), id)) {
                    setTick(list, list.position(), 1);
                    any = true;
                }
            if (any && list.locate(QStringLiteral("ID"), AllId))
                setTick(list, list.position(), 0);
            if (!any && !kept.isEmpty())
                result = false;
            // The former current row may have gone out of use, or the list may not have been open
            // before; the first row then becomes current.
            if (currentId.isNull() || !list.locate(QStringLiteral("ID"), currentId))
                list.first();
        } else {
            list.first();
        }
    }
    listChanged();
    return result;
}

// The statistics form is reloaded only if ReloadsStatisticsList is set and both the host and the
// form exist. The signal goes out in either case, after that reload.
void CollectionStatusLists::listChanged()
{
    if (vx::IModuleHost *host = ReloadsStatisticsList ? vx::ModuleHost() : nullptr)
        if (vx::IStatisticsForm *statistics = host->StatisticsForm())
            statistics->SetViewByStatusGrid(true);
    emit viewByStatusListReloaded();
}

// Stores the count and rebuilds the shown name from NAME, not from the old NAME_SHOW, so repeated
// calls do not pile up counts. Moves the current row to the given one.
void CollectionStatusLists::setLinkCount(int row, qint64 count)
{
    DataSet &list = *tabViewByStatusList;
    const QString name = list.valueAt(row, list.fieldIndex(QStringLiteral("NAME"))).toString();
    const QString shown = QString::number(count);
    list.setPosition(row);
    list.edit();
    list.setValue(QStringLiteral("REC_COUNT"), count);
    // A status "Sold" with 12 links shows as "Sold (12)", or as "Sold ... 12" in language 11 when
    // CountInParentheses is off.
    list.setValue(QStringLiteral("NAME_SHOW"), !CountInParentheses && vx::activeLanguage() == 11
                                                   ? name + QStringLiteral(" ... ") + shown
                                                   : name + QStringLiteral(" (") + shown + QLatin1Char(')'));
    list.post();
}

// Adjusts one status's count in place, sparing the queries; added may be negative. False means the
// list was left untouched and cannot show the change without a reload. A change of 0 is true even
// while the list is closed.
bool CollectionStatusLists::AddViewByStatusLinks(int statusId, qint64 added)
{
    DataSet &list = *tabViewByStatusList;
    if (added == 0)
        return true;
    if (!list.isActive() || statusId == AllId || statusId == UndefinedId)
        return false;
    const int idField = list.fieldIndex(QStringLiteral("ID"));
    const int countField = list.fieldIndex(QStringLiteral("REC_COUNT"));
    int row = -1;
    for (int r = 0; r < list.recordCount() && row < 0; ++r)
        if (list.valueAt(r, idField).toInt() == statusId)
            row = r;
    // a status that comes into use or goes out of use changes the rows of the list
    const qint64 count = row < 0 ? 0 : list.valueAt(row, countField).toLongLong() + added;
    // A count of 3 with -1 added becomes 2 and is shown. With -3 it becomes 0, and the status no
    // longer belongs in a list of statuses in use. A status without a row also ends here with 0.
    if (count <= 0)
        return false;
    {
        vx::ControlsDisabled off(list);
        // setLinkCount moves the current row, so the user's row is remembered and restored.
        const int current = list.position();
        setLinkCount(row, count);
        list.setPosition(current);
    }
    listChanged();
    return true;
}

void CollectionStatusLists::SetStatusFilter()
{
    KvxWaitCursor hourglass;
    vx::ControlsDisabled disabled(*tabTemp);
    QVariantList checked;
    // Checks are carried over only while the combo shows a text; with a blank text the refilled
    // list starts unchecked. They are read here because clear() below removes the items.
    if (dbeFilterParStatus && !dbeFilterParStatus->text().trimmed().isEmpty())
        checked = dbeFilterParStatus->checkedTags();
    tabTemp->close();
    tabTemp->setConnection(DMVarnex().ADConnection1.get());
    tabTemp->setUpdateTable(QStringLiteral("BAN_STATUS"));
    tabTemp->setKeyFields({QStringLiteral("ID")});
    // the statuses in use, each tested on the link table's index for one link
    tabTemp->setSql(QStringLiteral(
        "SELECT   S.NAME,   S.ID FROM   BAN_STATUS G   INNER JOIN BAN_STATUS S ON (G.ID = S.GROUP_ID) WHERE G.IS_GROUP = 1 AND "
        "EXISTS (SELECT 1 FROM BAN_COL_STA_LINK LNK WHERE LNK.STA_ID = S.ID) ORDER BY   G.POS, S.POS "));
    tabTemp->open();
    // Without a combo the query result in tabTemp is still loaded.
    if (!dbeFilterParStatus)
        return;
    {
        // Keeps listeners from reacting to the half-filled list. The block must end before
        // changed() is emitted below, since a blocked object's signals are dropped; listeners thus
        // hear of the refill once.
        const QSignalBlocker block(dbeFilterParStatus);
        dbeFilterParStatus->clear();
        const int nameField = tabTemp->fieldIndex(QStringLiteral("NAME"));
        const int idField = tabTemp->fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < tabTemp->recordCount(); ++r) {
            const QString name = tabTemp->valueAt(r, nameField).toString();
            dbeFilterParStatus->addItem(name, tabTemp->valueAt(r, idField).toInt(), StatusShortText(name));
        }
        dbeFilterParStatus->setCheckedTags(checked);
    }
    emit dbeFilterParStatus->changed();
}

// Applies nothing itself; it only restarts the countdown, and the timer handler does the work.
void CollectionStatusLists::tvViewByStatusListCHECKEDPropertiesEditValueChanged()
{
    tmrViewByListStatus->stop();
    tmrViewByListStatus->start();
}

// Works on a plain copy of the rows, where currentId is the row the user just changed. Afterwards
// either all is ticked alone or only other rows are. Returns whether the filter's result must be
// loaded again.
bool CollectionStatusLists::ApplyTickRules(QList<Tick> &rows, int currentId)
{
    bool currentTicked = false;
    for (const Tick &t : rows)
        if (t.id == currentId)
            currentTicked = t.ticked;
    bool reload = false;
    // The row for all cannot be unticked by itself: it is set back to ticked whatever the user
    // did. A reload is due only if another tick was removed, so clicking it while it stands alone
    // returns false.
    if (currentId == AllId) {
        for (Tick &t : rows) {
            if (t.id == AllId) {
                t.ticked = true;
            } else if (t.ticked) {
                t.ticked = false;
                reload = true;
            }
        }
        return reload;
    }
    // Ticking a status adds it to those already ticked and only switches all off.
    if (currentTicked) {
        for (Tick &t : rows)
            if (t.id == AllId)
                t.ticked = false;
        return true;
    }
    // After an untick, all comes back once no tick is left: with 5 and 9 ticked, removing 9 leaves
    // 5, and removing 5 as well ticks all.
    const bool any = std::any_of(rows.cbegin(), rows.cend(), [](const Tick &t) { return t.ticked; });
    if (!any)
        for (Tick &t : rows)
            if (t.id == AllId)
                t.ticked = true;
    return true;
}

bool CollectionStatusLists::ManageViewByStatusChecks()
{
    DataSet &ds = *tabViewByStatusList;
    if (!ds.isActive() || ds.isEmpty())
        return false;
    // A pending edit is posted first, because setTick below moves between rows and starts edits of
    // its own.
    if (ds.isEditing())
        ds.post();
    // The current row is taken to be the one just changed, and which rule applies depends on it.
    const int currentId = ds.value(QStringLiteral("ID")).toInt();
    bool reload = false;
    {
        vx::ControlsDisabled disabled(ds);
        const int idField = ds.fieldIndex(QStringLiteral("ID"));
        const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
        QList<Tick> rows;
        for (int r = 0; r < ds.recordCount(); ++r)
            rows << Tick{ds.valueAt(r, idField).toInt(), isTicked(ds.valueAt(r, checkField))};
        reload = ApplyTickRules(rows, currentId);
        // Row r of the copy stands for row r of the set, so the order must not change between the
        // two loops. Only rows that differ are written.
        for (int r = 0; r < ds.recordCount(); ++r)
            if (rows[r].ticked != isTicked(ds.valueAt(r, checkField)))
                setTick(ds, r, rows[r].ticked ? 1 : 0);
    }
    // Writing ticks moved the current row. It is put back by ID, as the next run again takes the
    // current row for the changed one.
    ds.locate(QStringLiteral("ID"), currentId);
    return reload;
}

void CollectionStatusLists::tmrViewByListStatusTimer()
{
    tmrViewByListStatus->stop();
    // The ticks select the same as before, so there is no reload and the focus stays where it is.
    if (!ManageViewByStatusChecks())
        return;
    {
        // The guard covers the reload done by the signal's receivers and ends with the block,
        // before the focus is moved.
        KvxBusyGuard busy(vx::dialogParent(), Form);
        emit ticksApplied();
    }
    if (FocusAfterReload && FocusAfterReload->isVisible() && FocusAfterReload->isEnabled())
        FocusAfterReload->setFocus();
}

void CollectionStatusLists::ReadStatusTicks(CollectionFilterState &State) const
{
    // Reset first, so a closed list yields no ticks at all instead of values from an earlier read.
    State.statusAllTicked = false;
    State.statusUndefinedTicked = false;
    State.statusIds.clear();
    const DataSet &ds = *tabViewByStatusList;
    if (!ds.isActive())
        return;
    const int idField = ds.fieldIndex(QStringLiteral("ID"));
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    for (int r = 0; r < ds.recordCount(); ++r) {
        if (!isTicked(ds.valueAt(r, checkField)))
            continue;
        const int id = ds.valueAt(r, idField).toInt();
        // All outweighs single ticks. Its row comes after the statuses, so IDs gathered on the way
        // are dropped: with 5 and all ticked, statusIds ends up empty.
        if (id == AllId) {
            State.statusAllTicked = true;
            State.statusIds.clear();
            return;
        }
        if (id == UndefinedId)
            State.statusUndefinedTicked = true;
        else
            State.statusIds << id;
    }
}

// With the prefix "Status" and the ticks "Sold" and "Wanted" the result is "Status: Sold, Wanted".
// It is empty when the list is closed, when nothing is ticked or when all is ticked, since then no
// status narrows the view.
QString CollectionStatusLists::TicksCaption(const QString &Prefix) const
{
    const DataSet &ds = *tabViewByStatusList;
    if (!ds.isActive())
        return {};
    const int idField = ds.fieldIndex(QStringLiteral("ID"));
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    const int nameField = ds.fieldIndex(QStringLiteral("NAME"));
    QStringList names;
    for (int r = 0; r < ds.recordCount(); ++r) {
        if (!isTicked(ds.valueAt(r, checkField)))
            continue;
        const int id = ds.valueAt(r, idField).toInt();
        if (id == AllId)
            return {};
        // Uses NAME rather than NAME_SHOW, which would bring the link counts into the caption.
        names << (id == UndefinedId ? CollectionTexts::Undefined() : ds.valueAt(r, nameField).toString());
    }
    return names.isEmpty() ? QString() : Prefix + QStringLiteral(": ") + names.join(QStringLiteral(", "));
}

// Returns to the state after a fresh load, with all ticked alone. It neither starts the timer nor
// emits ticksApplied itself.
void CollectionStatusLists::ClearTicks()
{
    DataSet &ds = *tabViewByStatusList;
    if (!ds.isActive())
        return;
    vx::ControlsDisabled disabled(ds);
    const int idField = ds.fieldIndex(QStringLiteral("ID"));
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    for (int r = 0; r < ds.recordCount(); ++r) {
        const int want = ds.valueAt(r, idField).toInt() == AllId ? 1 : 0;
        // Rows that already hold the wanted value are not written; a null tick reads as 0 and is
        // left as it is.
        if (ds.valueAt(r, checkField).toInt() != want)
            setTick(ds, r, want);
    }
}
