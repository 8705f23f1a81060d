// The statistics form's counts: the grouped load, the status list and the status check list with
// their checks, the diagram actions, the view parameters and the mouse wheel over the diagram.
#include "statistics/frmVarnexStatistics.h"

#include "core/AppContext.h"
#include "core/BesideRun.h"
#include "core/Services.h"
#include "data/CollectionCondition.h"
#include "data/DataModuleVarnex.h"
#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionStatusLists.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridView.h"
#include "platform/ui/RibbonButton.h"
#include "statistics/StatisticsChart.h"
#include "statistics/StatisticsQuery.h"
#include "statistics/StatisticsStatusTree.h"
#include "statistics/StatisticsTexts.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

bool TfrmVarnexStatistics::GetMainFormFilter(QString &ACondition) const
{
    CollectionFilterState state;
    FStatusLists->ReadStatusTicks(state);
    if (!panFilter->ReadFilterStateOrWarn(state))
        return false;
    ACondition = BuildStatisticsCondition(state);
    return true;
}

void TfrmVarnexStatistics::SetDataSetStatistics()
{
    if (!MainConnected())
        return;
    QString condition;
    if (!GetMainFormFilter(condition))
        return; // the user was told what cannot be a filter; the counts on screen stay
    FMainFilterActive = panFilter->SetMainFilterActive();
    if (cbViewBy->currentIndex() < 0) {
        const QSignalBlocker block(cbViewBy);
        cbViewBy->setCurrentIndex(StatisticsQuery::Country);
    }
    ++FLoadCount;
    // A refused statement leaves nothing of a half load: the set stays closed and the diagram
    // empty, so that the next activation loads again.
    tabStatistics->close();
    FChart->clear();
    QList<StatisticsRow> rows;
    if (!ReadStatisticsRows(cbViewBy->currentIndex(), condition, rows))
        return; // stopped: as after a refused statement, the next activation loads again
    {
        vx::ControlsDisabled disabled(*tabStatistics);
        tabStatistics->createDataSet();
        for (const StatisticsRow &row : rows)
            tabStatistics->appendRow({row.id, row.count, row.name});
        tabStatistics->setIndexName(QStringLiteral("ByName"));
        tabStatistics->first();
    }
    FChart->setSeriesName(StatisticsTexts::NumberOfBanknotes());
    FChart->setOrderByCount(parSortBy->currentIndex() == 1);
    FChart->setRows(rows);
    FDatabaseName = DMVarnex().FDatabaseName;
    m_databaseOpening = DMVarnex().openingSerial();
    SetFilterCaptionColor();
    tvStatisticsTable->setCurrentRow(0);
}

bool TfrmVarnexStatistics::ReadStatisticsRows(int AViewBy, const QString &ACondition, QList<StatisticsRow> &ARows)
{
    vx::FbConnection &db = *DMVarnex().ADConnection1;
    db.ensureOpen();
    const auto rows = std::make_shared<QList<StatisticsRow>>();
    auto *run = new BesideRun(db.database(), [rows, AViewBy, ACondition](vx::FbConnection &c, const std::atomic<bool> &) {
        *rows = StatisticsQuery::Rows(c, AViewBy, ACondition);
    }, this);
    // the window answers meanwhile; its Stop is looked at every few hundredths of a second, and a
    // Stop pressed counts even when the reading ends at the same moment
    const auto stopAsked = [this] { return FReloadWindow && FReloadWindow->stopAsked(); };
    QEventLoop loop;
    connect(run, &BesideRun::ended, &loop, &QEventLoop::quit);
    QTimer stop;
    stop.setInterval(20);
    connect(&stop, &QTimer::timeout, &loop, [&] {
        if (stopAsked())
            loop.quit();
    });
    stop.start();
    if (!run->isDone() && !stopAsked())
        loop.exec();
    if (stopAsked()) {
        run->abandon(); // its statement is cancelled; what is read side by side ends on its own
        return false;
    }
    const std::exception_ptr failure = run->failure();
    delete run; // its thread has ended
    if (failure)
        std::rethrow_exception(failure);
    ARows = *rows;
    return true;
}

void TfrmVarnexStatistics::SetViewByStatusGrid(bool ALocate)
{
    if (!MainConnected())
        return;
    FStatusLists->SetViewByStatusGrid(ALocate);
    dbgViewByStatus->expandAll();
    const QModelIndex current = dsViewByStatus->indexOfStatusRow(FStatusLists->tabViewByStatusList->position());
    if (current.isValid())
        dbgViewByStatus->setCurrentIndex(current);
}

void TfrmVarnexStatistics::SetStatusFilter()
{
    if (MainConnected())
        FStatusLists->SetStatusFilter();
}

void TfrmVarnexStatistics::tmrViewByListStatusTimer()
{
    FStatusLists->tmrViewByListStatusTimer();
}

// --- diagrams ----------------------------------------------------------------------------------------

int TfrmVarnexStatistics::ActiveDiagram() const
{
    return FChart->diagram();
}

void TfrmVarnexStatistics::ApplyDiagram(int ADiagram)
{
    FChart->setDiagram(StatisticsChart::Diagram(ADiagram));
    SetViewButtons();
}

void TfrmVarnexStatistics::acnViewBarExecute() { ApplyDiagram(StatisticsChart::Bar); }
void TfrmVarnexStatistics::acnViewColumnExecute() { ApplyDiagram(StatisticsChart::Column); }
void TfrmVarnexStatistics::acnViewLineExecute() { ApplyDiagram(StatisticsChart::Line); }
void TfrmVarnexStatistics::acnViewPieExecute() { ApplyDiagram(StatisticsChart::Pie); }

void TfrmVarnexStatistics::SetViewButtons()
{
    using B = vx::StatisticsRibbonButton;
    const std::pair<B, QAction *> buttons[] = {{B::btnStatisticsViewBar, acnViewBar},
                                               {B::btnStatisticsViewColumn, acnViewColumn},
                                               {B::btnStatisticsViewLine, acnViewLine},
                                               {B::btnStatisticsViewPie, acnViewPie}};
    for (int i = 0; i < 4; ++i) {
        const bool down = ActiveDiagram() == i;
        buttons[i].second->setChecked(down);
        if (vx::RibbonItem *item = RibbonItem(buttons[i].first))
            item->setDown(down);
    }
}

// --- view parameters -------------------------------------------------------------------------------

void TfrmVarnexStatistics::parSortByPropertiesChange()
{
    if (!tabStatistics->isActive())
        return;
    FChart->setOrderByCount(parSortBy->currentIndex() == 1);
    if (FFormShow)
        focusNextChild();
}

void TfrmVarnexStatistics::parItemsPerPagePropertiesChange()
{
    const int index = parItemsPerPage->currentIndex();
    FChart->setCategoriesPerPage(index <= 0 ? 0 : index * 10);
    if (FFormShow)
        focusNextChild();
}

// --- the mouse wheel ----------------------------------------------------------------------------------

bool TfrmVarnexStatistics::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched == FChart->chartView()->viewport()) {
        // away from the user moves back, towards the user on, one category a notch; the event
        // goes on to the diagram
        const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
        const int step = delta.y() != 0 ? delta.y() : delta.x();
        if (step != 0)
            FChart->scrollBy(step > 0 ? -1 : 1);
    } else if (watched == gbViewByStatus && event->type() == QEvent::Resize) {
        gbViewByStatusResize();
    }
    return TKvxTDIChildForm::eventFilter(watched, event);
}
