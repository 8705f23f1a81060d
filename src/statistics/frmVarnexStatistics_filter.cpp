// The statistics form's filter panel: its initial state, Clear Filter, the caption of the checked
// statuses and the colour of that caption.
#include "statistics/frmVarnexStatistics.h"

#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionStatusLists.h"
#include "forms/CollectionTexts.h"
#include "platform/dataset/DataSet.h"
#include "statistics/StatisticsChart.h"
#include "statistics/StatisticsTexts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>

void TfrmVarnexStatistics::InitFilterPanel()
{
    // The panel is reset first and the flag set beside it. The rest puts the view back to its
    // start: bar diagram, first tab, status box expanded. Nothing here loads counts.
    panFilter->InitFilterPanel();
    FMainFilterActive = false;
    ResetViewParameters();
    FChart->setSeriesName(StatisticsTexts::NumberOfBanknotes());
    ApplyDiagram(StatisticsChart::Bar);
    PC1->setCurrentIndex(0);
    // logical pixels: the screen's scale is applied by Qt
    gbViewByStatus->setMinimumHeight(StatusBoxCollapsed);
    // resize() is held to the maximum height, so the limit is lifted first; under a maximum of 21
    // the box could not grow to 215.
    gbViewByStatus->setMaximumHeight(QWIDGETSIZE_MAX);
    gbViewByStatus->resize(gbViewByStatus->width(), StatusBoxExpanded);
    gbViewByList->setFixedHeight(ViewByBoxHeight);
    // Called directly because a box that is already 215 high gets no resize event, and eventFilter
    // reacts to nothing else.
    gbViewByStatusResize();
}

void TfrmVarnexStatistics::ResetViewParameters()
{
    {
        // With the signals blocked no change slot runs, so the chart is given the matching values
        // by hand below.
        const QSignalBlocker sort(parSortBy);
        const QSignalBlocker items(parItemsPerPage);
        parSortBy->setCurrentIndex(0);
        parItemsPerPage->setCurrentIndex(2);
    }
    FChart->setOrderByCount(false);
    // Must agree with index 2 above: parItemsPerPagePropertiesChange takes index * 10, here 2 * 10
    // = 20.
    FChart->setCategoriesPerPage(20);
}

void TfrmVarnexStatistics::ClearFilterControls()
{
    FFilterString.clear();
    panFilter->ResetFilters();
    FMainFilterActive = panFilter->MainFilterActive();
}

void TfrmVarnexStatistics::ClearViewByStatusChecks()
{
    FStatusLists->ClearTicks();
}

void TfrmVarnexStatistics::SetStatusFilterCaption()
{
    // With the list closed there are no ticks to read, so caption and FQuickFilterActive keep
    // their last state.
    if (!FStatusLists->tabViewByStatusList->isActive())
        return;
    const QString caption = FStatusLists->TicksCaption(CollectionTexts::Status());
    QLabel *label = panFilter->labFilterCaption;
    label->setText(caption);
    label->setToolTip(caption);
    label->setVisible(!caption.isEmpty());
    // The caption doubles as the test for ticks: empty means none. acnClearFilterExecute relies on
    // this flag to decide whether a reload is needed.
    FQuickFilterActive = !caption.isEmpty();
    SetFilterCaptionColor();
}

void TfrmVarnexStatistics::SetFilterCaptionColor()
{
    panFilter->SetFilterCaptionColor();
}

void TfrmVarnexStatistics::acnAdvancedFilterExecute()
{
    panFilter->imgbtnFilterMouseDown();
}

void TfrmVarnexStatistics::acnClearFilterExecute()
{
    // Asked of the panel again, since the flag may date from the last load.
    FMainFilterActive = panFilter->SetMainFilterActive();
    if (!FMainFilterActive && !FQuickFilterActive) {
        ClearFilterControls();
        return;
    }
    // The ticks and the panel are cleared before the load because SetDataSetStatistics builds its
    // condition from both. The caption comes last and also follows a stopped reading, which simply
    // returns.
    Reload([this] {
        ClearViewByStatusChecks();
        ClearFilterControls();
        SetDataSetStatistics();
        SetStatusFilterCaption();
    });
}
