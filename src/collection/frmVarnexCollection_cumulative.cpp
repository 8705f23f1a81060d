// The bottom tab of the sums over every item of the filter: grouped by a chosen field, and in total.


// The sums are costly on a large collection, so they are computed only while the tab is in view and
// closed otherwise; the next showing computes them again.
#include "collection/frmVarnexCollection.h"

#include "platform/ui/EventHook.h"

#include "core/BusyWindows.h"
#include "core/Services.h"
#include "data/CollectionCumulative.h"
#include "data/DataModuleVarnex.h"
#include "forms/CollectionFilterPanel.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"
#include "platform/ui/VerticalGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using vx::DataSet;
using vx::GridColumn;
using vx::GridColumnKind;

namespace {

struct SumCaption {
    const char *field;
    const char *caption;
    bool quantity;
};

const SumCaption kSums[] = {
    {"SUM_QUANTITY_HAVE", "Have Qty.", true},   {"SUM_QUANTITY_WISH", "Wish Qty.", true},
    {"SUM_QUANTITY_TRADE", "Trade Qty.", true}, {"SUM_QUANTITY_SELL", "Sell Qty.", true},
    {"SUM_VALUE_SELL", "Sell Value", false},    {"SUM_VALUE_PRICE", "Price", false},
    {"SUM_VALUE_ESTIMATE_VALUE", "Est.Value", false}, {"SUM_VALUE_CATALOG", "Catalog Value", false},
    {"SUM_VALUE_CATALOG_2", "Catalog Value 2", false}, {"SUM_PURCHASE_SUM", "Purchase", false},
    {"SUM_SALE_SUM", "Sale", false},
};

} // namespace

void TfrmVarnexCollection::CreateCumulativePanel()
{
    tabCumulative = new DataSet(this);
    tabCumulative->setObjectName(QStringLiteral("tabCumulative"));
    tabCumulativeTotal = new DataSet(this);
    tabCumulativeTotal->setObjectName(QStringLiteral("tabCumulativeTotal"));

    auto *layout = new QHBoxLayout(tsCumulative);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *left = new QVBoxLayout;
    cbCumulativeBy = new QComboBox(tsCumulative);
    cbCumulativeBy->setObjectName(QStringLiteral("cbCumulativeBy"));
    cbCumulativeBy->addItems(CollectionCumulative::groupingCaptions());
    cbCumulativeBy->setCurrentIndex(0);
    auto *by = new QHBoxLayout;
    by->addWidget(cbCumulativeBy);
    by->addStretch(1);
    left->addLayout(by);

    FCumulativeModel = new vx::DataSetModel(tabCumulative, this);
    FCumulativeModel->setReadOnly(true);
    QList<GridColumn> columns;
    GridColumn name{QStringLiteral("tvCumulativeNAME"), QStringLiteral("NAME"), QStringLiteral("Name"), 200};
    columns << name;
    for (const SumCaption &s : kSums) {
        GridColumn c{QStringLiteral("tvCumulative") + QLatin1String(s.field), QLatin1String(s.field), QLatin1String(s.caption), 90};
        c.kind = s.quantity ? GridColumnKind::Number : GridColumnKind::Money;
        c.format = s.quantity ? QStringLiteral(",0") : FMoneyFormat;
        c.summary = vx::GridSummaryKind::Sum;
        columns << c;
    }
    dbgCumulative = new vx::GridView(tsCumulative);
    dbgCumulative->setObjectName(QStringLiteral("dbgCumulative"));
    dbgCumulative->setModel(FCumulativeModel);
    dbgCumulative->setColumns(columns);
    dbgCumulative->setFooterVisible(true);
    // totals are shown whole: a column grows to the widest of them
    dbgCumulative->setProperty("vxWholeNumbers", true);
    left->addWidget(dbgCumulative, 1);
    layout->addLayout(left, 3);

    // The totals: quantities, values, purchase and sale.
    panCumulativeTotal = new QFrame(tsCumulative);
    panCumulativeTotal->setObjectName(QStringLiteral("panCumulativeTotal"));
    panCumulativeTotal->setMinimumWidth(260);
    vgCumulativeTotal = new vx::VerticalGrid(panCumulativeTotal);
    vgCumulativeTotal->setObjectName(QStringLiteral("vgCumulativeTotal"));
    // the counts grouped; the values as the totals row of the grid shows them (SetCurrencyFormat)
    const auto addRow = [this](const char *field, const char *caption) {
        vx::VerticalGridRow row;
        row.name = QStringLiteral("vgCumulativeTotal") + QLatin1String(field);
        row.caption = QLatin1String(caption);
        row.field = QLatin1String(field);
        row.neverEditable = true;
        if (row.field.startsWith(QLatin1String("SUM_QUANTITY_")))
            row.format = QStringLiteral(",0");
        vgCumulativeTotal->addRow(row);
    };
    vgCumulativeTotal->addCategory(QStringLiteral("Quantities"));
    for (int i = 0; i < 4; ++i)
        addRow(kSums[i].field, kSums[i].caption);
    vgCumulativeTotal->addCategory(QStringLiteral("Values"));
    for (int i = 4; i < 9; ++i)
        addRow(kSums[i].field, kSums[i].caption);
    vgCumulativeTotal->addCategory(QStringLiteral("Purchase / Sale"));
    addRow("SUM_PURCHASE_SUM", "Purchase");
    addRow("SUM_SALE_SUM", "Sale");
    addRow("SUM_SALE_PURCHASE_SUM", "Sale - Purchase");
    vgCumulativeTotal->setDataSet(tabCumulativeTotal);
    layout->addWidget(panCumulativeTotal, 1);
    // the totals grid stays fitted to its panel
    new vx::EventHook(panCumulativeTotal, QEvent::Resize, [this] { SetCumulativeTotalSize(); });

    connect(tmrCumulative, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexCollection::tmrCumulativeTimer));
    connect(cbCumulativeBy, &QComboBox::currentIndexChanged, this,
            vx::guard([this] { cbCumulativeByPropertiesChange(); }));
    connect(cbCumulativeBy->model(), &QAbstractItemModel::dataChanged, this, [this] {
        if (dbgCumulative->column(0).userCaption)
            setCumulativeGroupCaption();
    });
}

bool TfrmVarnexCollection::CumulativeTabShown() const
{
    return PC2 && PC2->currentWidget() == tsCumulative && !panBottomDetail->isHidden() && !FBottomCollapsed;
}

void TfrmVarnexCollection::SetDataSetCumulative()
{
    if (!CurrentDetailId().isValid()) {
        tabCumulative->close();
        return;
    }
    if (cbCumulativeBy->currentIndex() < 0) {
        const QSignalBlocker detached(cbCumulativeBy);
        cbCumulativeBy->setCurrentIndex(0);
    }
    KvxWaitCursor hourglass;
    vx::ControlsDisabled off(*tabCumulative);
    tabCumulative->close();
    tabCumulative->setConnection(DMVarnex().ADConnection1.get());
    // the condition of the last recount: what the page shows, never text typed since
    tabCumulative->setSql(CollectionCumulative::groupedStatement(cbCumulativeBy->currentIndex(), GetMainFormFilter()));
    ++FCumulativeStatements;
    tabCumulative->open();
    setCumulativeGroupCaption();
}

void TfrmVarnexCollection::setCumulativeGroupCaption()
{
    // the grouping column is captioned with the grouping's name as the list shows it; it follows the
    // list's texts (a language switch, a renamed custom field), not the translator
    GridColumn c = dbgCumulative->column(0);
    c.caption = cbCumulativeBy->currentText();
    c.userCaption = true;
    dbgCumulative->setColumn(0, c);
}

void TfrmVarnexCollection::SetDataSetCumulativeTotal()
{
    if (!CurrentDetailId().isValid()) {
        tabCumulativeTotal->close();
        vgCumulativeTotal->refresh();
        return;
    }
    KvxWaitCursor hourglass;
    vx::ControlsDisabled off(*tabCumulativeTotal);
    tabCumulativeTotal->close();
    tabCumulativeTotal->setConnection(DMVarnex().ADConnection1.get());
    tabCumulativeTotal->setSql(CollectionCumulative::totalStatement(GetMainFormFilter()));
    ++FCumulativeStatements;
    tabCumulativeTotal->open();
    vgCumulativeTotal->refresh();
}

void TfrmVarnexCollection::LoadCumulative(bool ATotals)
{
    KvxBusyGuard busy(vx::dialogParent(), this, vx::IBusyService::Kind::Message,
                      RS(SiLang::rsCalculating), this);
    SetDataSetCumulative();
    if (ATotals)
        SetDataSetCumulativeTotal();
}

void TfrmVarnexCollection::ManageCumulativeDataSet()
{
    if (!tabCumulative)
        return;
    struct Finally {
        TfrmVarnexCollection *f;
        ~Finally() { f->FFilterPanel->SetFilterActiveLabel(); }
    } finally{this};
    if (!CumulativeTabShown()) {
        // computed afresh when the tab is next shown
        tmrCumulative->stop();
        tabCumulative->close();
        tabCumulativeTotal->close();
        vgCumulativeTotal->refresh();
        return;
    }
    tmrCumulative->stop();
    LoadCumulative(true);
}

void TfrmVarnexCollection::tmrCumulativeTimer()
{
    tmrCumulative->stop();
    if (!CumulativeTabShown())
        return;
    LoadCumulative(true);
}

void TfrmVarnexCollection::cbCumulativeByPropertiesChange()
{
    // the totals do not depend on the grouping
    if (CumulativeTabShown())
        LoadCumulative(false);
    else
        tabCumulative->close();
}

void TfrmVarnexCollection::SetCumulativeTotalSize()
{
    if (!vgCumulativeTotal || FBottomCollapsed)
        return;
    // The grid's top and left borders lie outside the panel, its right edge 3 pixels inside and
    // its bottom border on the panel's last pixel but one. The grid has no row indicator to hide:
    // its left side holds the categories' arrows, so only its border goes past the panel's left.
    const int border = vgCumulativeTotal->frameWidth();
    const QSize panel = panCumulativeTotal->size();
    vgCumulativeTotal->setGeometry(-border, -1, panel.width() - 3 + border, panel.height() - 1);
}
