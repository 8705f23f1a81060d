// The page load of the browser, the status-bar counts and the paging timer.
#include "collection/frmVarnexCollection.h"

#include "data/CollectionSortLists.h"

#include "forms/CollectionFilterPanel.h"
#include "collection/CollectionBrowserLists.h"
#include "collection/CollectionGridModel.h"
#include "collection/CollectionGridPictures.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

namespace {

int PageSizeSetting()
{
    return Settings().PageSize > 0 ? Settings().PageSize : 1000;
}

} // namespace

bool TfrmVarnexCollection::ReadFilterState(CollectionFilterState &state) const
{
    state.viewByIndex = GetViewByIndex();
    if (!FFilterPanel->ReadFilterStateOrWarn(state))
        return false;
    FStatusLists->readTicks(state);
    state.filterBuilderEnabled = chkFilterBuilderEnabled->isChecked();
    state.filterBuilderText = FFilterBuilderText;
    state.sortFields = FSortFields;
    state.sortDescFields = FSortDescFields;
    return true;
}

QString TfrmVarnexCollection::GetMainFormFilter() const
{
    return FQuery ? FQuery->where() : QString();
}

QString TfrmVarnexCollection::GetMainFormSortOrder() const
{
    return FQuery ? FQuery->orderBy() : QString();
}

void TfrmVarnexCollection::SetDataSetMain(bool ARecount, int ARecCount)
{
    // the cumulative sums follow every reopening of the page
    if (LoadPage(ARecount, ARecCount))
        ManageCumulativeDataSet();
}

bool TfrmVarnexCollection::LoadPage(bool ARecount, int ARecCount)
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!FQuery || !ctx.DMVarnex || !ctx.DMVarnex->ADConnection1 || !ctx.DMVarnex->ADConnection1->Connected())
        return false;
    FInProgress = true;
    for (int v = 0; v < 4; ++v)
        GridView(v)->beginUpdate();
    MngGridEvents(false);
    tabCollectionList->disableControls();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Finally {
        TfrmVarnexCollection *f;
        ~Finally()
        {
            f->MngGridEvents(true);
            f->tabCollectionList->enableControls();
            for (int v = 0; v < 4; ++v)
                f->GridView(v)->endUpdate();
            f->FInProgress = false;
            QApplication::restoreOverrideCursor();
        }
    } finally{this};

    // A new condition is built for a recount and for a count the caller knows (the view-by ticks).
    // Input that cannot be a filter was refused with a message: the page stays as it is.
    CollectionFilterState state;
    const bool newCondition = ARecount || ARecCount != -1;
    if (newCondition && !ReadFilterState(state))
        return false;
    // Pictures are cached by item: those of another database must not stand in for this one's.
    if (otherDatabaseLoaded())
        FPictures->clear();
    FPageRange.start = dbeParItemsFrom->value();
    FPageRange.end = dbeParItemsTo->value();
    FQuery->load(*tabCollectionList, ARecount, ARecCount, state, FPageRange, PageSizeSetting());
    // Rows edited or added later keep the page's order: the same keys, texts without case as the
    // engine compares them, ties by identifier.
    QStringList sortKeys = FQuery->sortFields();
    if (!sortKeys.isEmpty() && !sortKeys.contains(QStringLiteral("ID")))
        sortKeys << QStringLiteral("ID");
    SortDataSet(tabCollectionList, sortKeys, FQuery->sortDescFields(), false, true, true);
    dbeParItemsFrom->setValue(FPageRange.start);
    dbeParItemsTo->setValue(FPageRange.end);
    FRecCount = FQuery->recCount();
    FRecCountView = FQuery->recCountView();
    labItemsCount->setText(RS(SiLang::rsOf) + u' ' + QString::number(FRecCount));
    labItemsCount->setVisible(true);
    FDatabaseName = CurrentDatabaseName();
    if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMVarnex)
        m_databaseOpening = ctx.DMVarnex->openingSerial();
    // the sort marks follow the order in force
    SetSortFieldsStyle(FQuery->sortFields());
    // the panel's highlight tells whether the condition now in force holds a filter of the panel
    if (newCondition) {
        FMainFilterActive = FFilterPanel->SetMainFilterActive();
        FFilterPanel->SetFilterActiveLabel();
        FFilterPanel->SetFilterCaptionColor();
    }
    return true;
}

void TfrmVarnexCollection::SetNumberOfRecordsCaption(bool AVisible)
{
    const bool shown = tabCollectionList->isActive() && AVisible && ActiveGridView();
    const int selected = shown ? SelectedRecordCount() : 0;
    // the words agree with the count they follow
    const CollectionStatusWords words{RS(SiLang::rsShowing),
                                      RS(SiLang::rsOf),
                                      RSCount(SiLang::rsRecords, FRecCount),
                                      RSCount(SiLang::rsSelectedRecords, selected)};
    const CollectionStatusTexts texts = CollectionStatusBarTexts(FRecCount, FRecCountView, selected, shown, words);
    if (FModuleFrame) {
        FModuleFrame->setStatusPanelText(0, texts.panel0);
        FModuleFrame->setStatusPanelText(1, texts.panel1);
    }
    labItemsCount->setText(texts.itemsCount);
    labItemsCount->setVisible(texts.itemsCountVisible);
}

void TfrmVarnexCollection::MovePage(int ADirection)
{
    const int from = dbeParItemsFrom->value();
    const int to = dbeParItemsTo->value();
    const auto [newFrom, newTo] = ADirection > 0 ? NextPageWindow(from, to, PageSizeSetting(), FRecCount)
                                                 : PriorPageWindow(from, to, PageSizeSetting(), FRecCount);
    if (newFrom == from && newTo == to)
        return; // the window stays: nothing to load
    dbeParItemsFrom->setValue(newFrom);
    dbeParItemsTo->setValue(newTo);
    tmrPaging->stop();
    tmrPaging->start();
}

void TfrmVarnexCollection::SortByColumn(vx::GridView *AView, int AColumn, bool AAddToSort)
{
    if (!AView || AColumn < 0 || AColumn >= AView->columnCount())
        return;
    const CollectionSortFlags flags = CollectionSortFlagsOfSettings();
    const QString key = CollectionSortKey(AView->column(AColumn).field, flags);
    if (key.isEmpty())
        return; // pictures and statuses sort nothing
    ApplySortClick(FSortFields, FSortAscFields, FSortDescFields, key, AAddToSort);
    ResortPage();
}

void TfrmVarnexCollection::tmrPagingTimer()
{
    tmrPaging->stop();
    if (FInProgress)
        return;
    {
        KvxBusyGuard busy(vx::dialogParent(), this);
        SetDataSetMain(false, -1);
        if (tabCollectionList->isActive())
            tabCollectionList->first();
    }
    SetNumberOfRecordsCaption(true);
    FocusGrid();
}
