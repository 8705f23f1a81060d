/*
 * Keeps the ticks of the view-by list consistent and turns them into a page load. When the timer
 * fires after a tick, the "all" row is settled against the values, the page's count is derived
 * from the ticked rows where possible, and callbacks load the page and set the caption. The
 * special rows are recognised by their ID text, so the rows must carry exactly AllText and
 * UndefinedText.
 */
#include "collection/CollectionFilterPanelViewBy.h"

#include "collection/CollectionFilterPanelTexts.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/Services.h"
#include "data/CollectionQuery.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QTimer>
#include <QWidget>

using vx::DataSet;

namespace {

// Null and non-numeric values convert to 0 and so count as not ticked.
bool ticked(const QVariant &v)
{
    return v.toInt() == 1;
}

// Null while there is no context or no main window yet.
QWidget *mainWidget()
{
    vx::AppContext *ctx = vx::AppContext::currentOrNull();
    return ctx && ctx->hasMainWindow() ? ctx->mainWindow().widget() : nullptr;
}

} // namespace

CollectionViewByTicks::CollectionViewByTicks(QObject *parent) : QObject(parent)
{
    tmrViewByList = new QTimer(this);
    tmrViewByList->setObjectName(QStringLiteral("tmrViewByList"));
    tmrViewByList->setInterval(1000);
    tmrViewByList->setSingleShot(true);
    connect(tmrViewByList, &QTimer::timeout, this, [this] { vx::runGuarded([this] { tmrViewByListTimer(); }); });
    AllText = CollectionTexts::All();
    UndefinedText = CollectionTexts::Undefined();
}

// Ticks at 0, 400 and 900 ms lead to one timeout, about 1900 ms after the first, so a series of
// ticks costs a single page load.
void CollectionViewByTicks::tvViewByListCheckedPropertiesEditValueChanged()
{
    tmrViewByList->stop();
    tmrViewByList->start();
}

// Takes the current row as the one just changed and returns whether the page must be loaded.
// Ticking "all" clears the values, ticking a value clears "all", and clearing the last value ticks
// "all" again.
bool CollectionViewByTicks::ManageViewByListChecks()
{
    if (!tabFilteredBy || !tabFilteredBy->isActive() || tabFilteredBy->isEmpty())
        return false;
    DataSet &ds = *tabFilteredBy;
    // An open edit is posted first, so that setTick does not move away from a row still being
    // edited.
    if (ds.isEditing())
        ds.post();
    const QVariant currentId = ds.value(QStringLiteral("ID"));
    const bool currentTicked = ticked(ds.value(QStringLiteral("CHECKED")));
    const bool isAll = currentId.toString().trimmed() == AllText;
    bool reload = false;
    {
        vx::ControlsDisabled disabled(ds);
        const auto setTick = [&ds](int row, int value) {
            ds.setPosition(row);
            ds.edit();
            ds.setValue(QStringLiteral("CHECKED"), value);
            ds.post();
        };
        const int idField = ds.fieldIndex(QStringLiteral("ID"));
        const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
        if (isAll) {
            // Ticking "all" asks for a page only if a value was ticked before; otherwise the page
            // already holds everything.
            if (currentTicked) {
                for (int r = 0; r < ds.recordCount(); ++r)
                    if (ds.valueAt(r, idField).toString().trimmed() != AllText && ticked(ds.valueAt(r, checkField))) {
                        setTick(r, 0);
                        reload = true;
                    }
            } else {
                setTick(ds.position(), 1); // "all" cannot be unticked directly
            }
        } else if (currentTicked) {
            for (int r = 0; r < ds.recordCount(); ++r)
                if (ds.valueAt(r, idField).toString().trimmed() == AllText) {
                    if (ticked(ds.valueAt(r, checkField)))
                        setTick(r, 0);
                    // Set even if "all" was already clear: adding Italy to a ticked Austria
                    // changes the page too.
                    reload = true;
                    break;
                }
        } else {
            bool other = false;
            int allRow = -1;
            for (int r = 0; r < ds.recordCount(); ++r) {
                if (ds.valueAt(r, idField).toString().trimmed() == AllText)
                    allRow = r;
                else if (ticked(ds.valueAt(r, checkField)))
                    other = true;
            }
            if (!other && allRow >= 0)
                setTick(allRow, 1);
            reload = true;
        }
    }
    // setTick leaves the position on the row it changed last; this goes back to the user's row.
    ds.locate(QStringLiteral("ID"), currentId);
    return reload;
}

// True for 0 to 4 and 6 to 14. Rows are added up for these alone, since an item listed under
// several values would be counted more than once.
bool CollectionViewByTicks::SingleValued(int ViewByIndex)
{
    return (ViewByIndex >= 0 && ViewByIndex <= 4) || (ViewByIndex >= 6 && ViewByIndex <= 14);
}

// Ticked rows of 12 and 30 give 42. Nothing is returned when other conditions apply, when no row
// is ticked, or when "all" or "undefined" is among the ticked ones.
std::optional<int> CollectionViewByTicks::TickedRowsCount(bool OtherConditions) const
{
    if (!tabFilteredBy || !tabFilteredBy->isActive())
        return std::nullopt;
    const int index = GetViewByIndex ? GetViewByIndex() : -1;
    if (OtherConditions || !SingleValued(index))
        return std::nullopt;
    const DataSet &ds = *tabFilteredBy;
    const int idField = ds.fieldIndex(QStringLiteral("ID"));
    const int checkField = ds.fieldIndex(QStringLiteral("CHECKED"));
    const int countField = ds.fieldIndex(QStringLiteral("REC_COUNT"));
    qint64 sum = 0;
    bool any = false;
    for (int r = 0; r < ds.recordCount(); ++r) {
        if (!ticked(ds.valueAt(r, checkField)))
            continue;
        const QString id = ds.valueAt(r, idField).toString().trimmed();
        if (id == AllText || id == UndefinedText)
            return std::nullopt;
        sum += ds.valueAt(r, countField).toLongLong();
        any = true;
    }
    // The sum is kept in 64 bits so that this test sees its true size before it is narrowed to
    // int.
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
        KvxBusyGuard busy(mainWidget(), Form);
        // Without the callback other conditions are assumed, which leads to a recount.
        const std::optional<int> count = TickedRowsCount(OtherConditionsSet ? OtherConditionsSet() : true);
        if (SetDataSetMain)
            SetDataSetMain(!count.has_value(), count.value_or(-1));
        if (SetFilterCaption)
            SetFilterCaption();
    }
    // Stands outside the block, so the busy guard has ended before the focus moves.
    if (FocusAfterReload && FocusAfterReload->isVisible() && FocusAfterReload->isEnabled())
        FocusAfterReload->setFocus();
}

// The view-by fields are reset before the list is checked, so a closed list leaves no earlier
// ticks in State. A ticked "all" discards the values gathered so far and ends the reading.
void CollectionViewByTicks::ReadViewByTicks(CollectionFilterState &State) const
{
    State.viewByIndex = GetViewByIndex ? GetViewByIndex() : -1;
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
        const QString id = ds.valueAt(r, idField).toString().trimmed();
        if (id == AllText) {
            State.viewByAllTicked = true;
            State.viewByValues.clear();
            return;
        }
        if (id == UndefinedText)
            State.viewByUndefinedTicked = true;
        else
            State.viewByValues << id;
    }
}
