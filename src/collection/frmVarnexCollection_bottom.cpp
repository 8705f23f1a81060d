// The bottom tabs of the browser: the other items of the current item's series, its quantities per
// condition, its purchases and sales.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "collection/CollectionHoldingEditors.h"
#include "collection/CollectionQuantityTable.h"
#include "core/BusyWindows.h"
#include "core/KvxSettings.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnex.h"
#include "forms/CollectionFilterPanel.h"
#include "forms/frmVarnexListPeople.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridFormat.h"
#include "platform/ui/GridView.h"
#include "platform/ui/SchemeColors.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using vx::DataSet;
using vx::GridColumn;
using vx::GridColumnKind;

namespace {

// The two key columns of the item's child tables: ID names the row itself, COL_ID the catalogue
// item it belongs to. holdingsLoaded compares COL_ID to tell whose rows are in memory.
const QString kId = QStringLiteral("ID");
const QString kColId = QStringLiteral("COL_ID");

vx::GridView *gridOver(QWidget *parent, const char *name, vx::DataSetModel *model, const QList<GridColumn> &columns)
{
    auto *grid = new vx::GridView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setColumns(columns);
    return grid;
}

// The column's name is the view name and the field joined, so "tvPurchased" and "PURCHASE_SUM"
// give "tvPurchasedPURCHASE_SUM". SetPurchaseSaleSums looks its footers up by that joined name, so
// renaming a view here means changing it there too.
GridColumn column(const char *view, const char *field, const char *caption, GridColumnKind kind = GridColumnKind::Text,
                  int width = 90)
{
    GridColumn c{QLatin1String(view) + QLatin1String(field), QLatin1String(field), QLatin1String(caption), width};
    c.kind = kind;
    return c;
}

// The purchase or sale columns, the quantity and the sum with a footer sum.
QList<GridColumn> holdingColumns(const char *view, const char *prefix, const char *person, const QString &moneyFormat)
{
    // The prefix becomes a byte array so that it can be joined with a literal: "SALE" gives
    // SALE_DATE, SALE_QUANTITY, SALE_VALUE and SALE_SUM. Each joined name is a temporary that
    // lives to the end of its statement, long enough for column() to read it.
    const QByteArray p(prefix);
    QList<GridColumn> cols;
    cols << column(view, QByteArray(p + "_DATE").constData(), "Date", GridColumnKind::Date);
    GridColumn quantity = column(view, QByteArray(p + "_QUANTITY").constData(), "Quantity", GridColumnKind::Number);
    quantity.summary = vx::GridSummaryKind::Sum;
    quantity.format = QStringLiteral(",0");
    GridColumn value = column(view, QByteArray(p + "_VALUE").constData(), "Value", GridColumnKind::Money);
    value.format = moneyFormat;
    GridColumn sum = column(view, QByteArray(p + "_SUM").constData(), "Sum", GridColumnKind::Money);
    sum.format = moneyFormat;
    // footerSum reads this footer for the side panels, so the summary is more than decoration:
    // without it the sums and averages there have no source.
    sum.summary = vx::GridSummaryKind::Sum;
    sum.summaryFormat = moneyFormat;
    cols << quantity << value << sum << column(view, "PEO_ID", person, GridColumnKind::Text, 150)
         << column(view, "NOTE", "Note", GridColumnKind::Text, 200);
    return cols;
}

// The quantity rows, the stored ones in green while empty rows are shown too.
class StoredRowsModel : public vx::DataSetModel {
public:
    // The highlight condition is a function because it can change while the model lives; it is
    // asked again for each background. The palette widget is held as a plain pointer and must live
    // as long as the model is painted.
    StoredRowsModel(DataSet *set, QObject *parent, std::function<bool()> highlight, QWidget *paletteOf)
        : vx::DataSetModel(set, parent), m_highlight(std::move(highlight)), m_paletteOf(paletteOf)
    {
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the background is answered here, and only while highlighting is on; other roles and
        // the plain display go to the base model.
        if (role == Qt::BackgroundRole && dataSet() && m_highlight()) {
            const int id = dataSet()->fieldIndex(kId);
            // A row with an ID has a stored record behind it; a null ID marks a condition the item
            // has no record for. The tests before it keep a missing ID field or a row index past
            // the end from being read.
            if (id >= 0 && index.row() < dataSet()->recordCount() && !dataSet()->valueAt(index.row(), id).isNull())
                return vx::storedRowBackground(m_paletteOf->palette());
            // An invalid variant leaves the cell with the view's own background.
            return QVariant();
        }
        return vx::DataSetModel::data(index, role);
    }

private:
    std::function<bool()> m_highlight;
    QWidget *m_paletteOf;
};

// The buttons of a tab's commands, one below the other.
QVBoxLayout *commandColumn(QWidget *parent, std::initializer_list<QAction *> actions)
{
    // The layout is made without a parent, so the caller has to insert it into a layout of the
    // tab, which then takes it over. The buttons belong to the given parent from the start.
    auto *column = new QVBoxLayout;
    for (QAction *a : actions) {
        auto *button = new QPushButton(a->text(), parent);
        // The first three letters of the action's name are replaced, so acnPurchaseAdd gives
        // btnPurchaseAdd. The actions therefore need their object names, with a three-letter
        // prefix, before this is called.
        button->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        QObject::connect(button, &QPushButton::clicked, a, &QAction::trigger);
        // the button is available while its command is
        button->setEnabled(a->isEnabled());
        // The button is the context of the connection, so the connection ends with the button and
        // the lambda cannot reach a deleted one.
        QObject::connect(a, &QAction::changed, button, [a, button] { button->setEnabled(a->isEnabled()); });
        column->addWidget(button);
    }
    column->addStretch(1);
    return column;
}

// A read-only sum of the side panels.
QLineEdit *sumEditor(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    // The property carries the full number beside the text, which is rounded by its format.
    // SetPurchaseSaleSums writes both together; code that needs the amount can read the property
    // without parsing the text.
    edit->setProperty("value", 0.0);
    return edit;
}

// The side panel of the purchases or sales tab: the sums and the averages per piece. Its groups and
// captions are named after the editors (with the tab's suffix), so that they are translated.
QWidget *sumsPanel(QWidget *parent, const std::array<QLineEdit *, 5> &editors, const char *suffix)
{
    // Adds the tab's suffix to an object name, so that the two panels do not share names: "labSUM"
    // stays as it is on the purchases tab and becomes "labSUM2" on the sales tab. It returns a
    // plain QWidget, hence the casts back to QGroupBox below.
    const auto named = [suffix](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name) + QLatin1String(suffix));
        return w;
    };
    const auto caption = [&](const QString &text, const char *name) { return named(new QLabel(text), name); };
    // the two groups side by side: the bottom panel is low
    auto *panel = new QWidget(parent);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *sums = static_cast<QGroupBox *>(named(new QGroupBox(QStringLiteral("Sums"), panel), "grpSums"));
    auto *sumsForm = new QFormLayout(sums);
    // The editors come in a fixed order: purchase sum, sale sum, difference, purchase average,
    // sale average. Adding a row makes the group box the parent of both the caption and the
    // editor, so the caption needs no parent of its own and the editor moves here from the tab.
    sumsForm->addRow(caption(QStringLiteral("Purchase Sum:"), "labPurchaseSUM"), editors[0]);
    sumsForm->addRow(caption(QStringLiteral("Sale Sum:"), "labSaleSUM"), editors[1]);
    sumsForm->addRow(caption(QStringLiteral("SUM:"), "labSUM"), editors[2]);
    auto *average = static_cast<QGroupBox *>(named(new QGroupBox(QStringLiteral("Average"), panel), "grpAverage"));
    auto *averageForm = new QFormLayout(average);
    averageForm->addRow(caption(QStringLiteral("Purchase Values:"), "labPurchaseAVG"), editors[3]);
    averageForm->addRow(caption(QStringLiteral("Sale Values:"), "labSaleAVG"), editors[4]);
    for (QGroupBox *group : {sums, average}) {
        group->layout()->setContentsMargins(4, 2, 4, 2);
        static_cast<QFormLayout *>(group->layout())->setVerticalSpacing(2);
        group->setAlignment(Qt::AlignLeft);
        layout->addWidget(group, 0, Qt::AlignTop);
    }
    for (QLineEdit *edit : editors)
        edit->setMinimumWidth(100);
    return panel;
}

} // namespace

// Builds the contents of the four bottom tabs; no item's rows are read here, that is left to
// LoadVisibleBottomTab. The quantity and holdings actions are used directly by commandColumn and
// addAction, so they must exist before the quantities section is reached.
void TfrmVarnexCollection::CreateBottomPanels()
{
    CreateHoldingsCommands();
    DefineQuantityTable(*cdsQuantitesShow);
    // The quantity rows live in a table in memory, created empty here and kept in POS order by its
    // index. SetDataSetQuantites fills it and may create it anew with other text widths, and then
    // has to set the index again.
    cdsQuantitesShow->createDataSet();
    cdsQuantitesShow->addIndex({QStringLiteral("SortFields"), {QStringLiteral("POS")}});
    cdsQuantitesShow->setIndexName(QStringLiteral("SortFields"));

    // Linked series: the cards of the series and the labels of the focused one.
    auto *series = new QHBoxLayout(tsSeries);
    series->setContentsMargins(2, 2, 2, 2);
    FSeriesModel = new vx::DataSetModel(tabSeries, this);
    FSeriesModel->setReadOnly(true);
    tvSeries = gridOver(tsSeries, "tvSeries", FSeriesModel,
                        {column("tvSeries", "NAME", "Name", GridColumnKind::Text, 200),
                         column("tvSeries", "DENOMINATION", "Denomination"), column("tvSeries", "CURRENCY", "Currency"),
                         column("tvSeries", "CATALOG_NUMBER", "Catalog No.")});
    tvSeries->setViewKind(vx::GridView::ViewKind::Card);
    tvSeries->setCardWidth(220);
    series->addWidget(tvSeries, 3);
    auto *labels = new QFormLayout;
    // The addresses of the label members let one loop create the labels and store them. The
    // entries must stay in step with the captions below, as both lists are walked with the same
    // index.
    const std::pair<QLabel **, const char *> seriesLabels[] = {{&labName, "labName"},
                                                               {&labDenomination, "labDenomination"},
                                                               {&labCurrency, "labCurrency"},
                                                               {&labWorldPaperNo, "labWorldPaperNo"},
                                                               {&labCatalogNo, "labCatalogNo"}};
    const std::pair<const char *, const char *> captions[] = {{"labCaptionName", "Name:"},
                                                             {"labCaptionDenomination", "Denomination:"},
                                                             {"labCaptionCurrency", "Currency:"},
                                                             {"labCaptionWorldPaperNo", "World Paper M. No.:"},
                                                             {"labCaptionCatalogNo", "Catalog No.:"}};
    for (int i = 0; i < 5; ++i) {
        QLabel *label = *seriesLabels[i].first = new QLabel(tsSeries);
        label->setObjectName(QLatin1String(seriesLabels[i].second));
        auto *caption = new QLabel(QLatin1String(captions[i].second), tsSeries);
        caption->setObjectName(QLatin1String(captions[i].first));
        labels->addRow(caption, label);
    }
    acnGotoLinkedBanknote = new QAction(QStringLiteral("Go to Banknote"), this);
    acnGotoLinkedBanknote->setObjectName(QStringLiteral("acnGotoLinkedBanknote"));
    connect(acnGotoLinkedBanknote, &QAction::triggered, this, vx::guard([this] { acnGotoLinkedBanknoteExecute(); }));
    auto *go = new QPushButton(acnGotoLinkedBanknote->text(), tsSeries);
    go->setObjectName(QStringLiteral("btnGotoLinkedBanknote"));
    connect(go, &QPushButton::clicked, acnGotoLinkedBanknote, &QAction::trigger);
    labels->addRow(go);
    series->addLayout(labels, 1);
    // Moving to another card refreshes the labels through this handler. SetDataSetSeriesRecords
    // detaches it while it loads and then sets the labels once itself.
    tabSeries->afterScroll = [this](DataSet &) { SetSeriesLabels(false); };

    // Quantities per condition.
    auto *quantities = new QVBoxLayout(tsQuantites);
    quantities->setContentsMargins(2, 2, 2, 2);
    // The check box is created further down, so the lambda reads the member when a background is
    // asked for and not now. It has to exist before the grid is first painted.
    FQuantitesModel = new StoredRowsModel(cdsQuantitesShow, this, [this] { return !chkQuantitesHide->isChecked(); }, tsQuantites);
    FQuantitesModel->setReadOnly(true);
    QList<GridColumn> qcols;
    qcols << column("tvQuantites", "CONDITION", "Condition", GridColumnKind::Text, 120)
          << column("tvQuantites", "CERTIFIED_BY", "Certified By", GridColumnKind::Text, 110);
    for (const auto &[field, caption] : {std::pair{"QUANTITY_HAVE", "Have"}, std::pair{"QUANTITY_WISH", "Wish"},
                                         std::pair{"QUANTITY_TRADE", "Trade"}, std::pair{"QUANTITY_SELL", "Sell"}}) {
        GridColumn c = column("tvQuantites", field, caption, GridColumnKind::Number, 60);
        c.summary = vx::GridSummaryKind::Sum;
        c.format = QStringLiteral(",0");
        qcols << c;
    }
    for (const auto &[field, caption] : {std::pair{"VALUE_SELL", "Sell Value"}, std::pair{"VALUE_PRICE", "Price"},
                                         std::pair{"VALUE_ESTIMATE_VALUE", "Est. Value"}, std::pair{"VALUE_CATALOG", "Value"},
                                         std::pair{"VALUE_CATALOG_2", "Value 2"}}) {
        GridColumn c = column("tvQuantites", field, caption, GridColumnKind::Money, 80);
        c.format = FMoneyFormat;
        qcols << c;
    }
    qcols << column("tvQuantites", "LOCATION_ALBUM", "Album", GridColumnKind::Text, 110)
          << column("tvQuantites", "LOCATION_ALBUM_PAGE", "Album (Page)", GridColumnKind::Number, 60)
          << column("tvQuantites", "LOCATION1", "Location", GridColumnKind::Text, 110);
    dbgQuantites = gridOver(tsQuantites, "dbgQuantites", FQuantitesModel, qcols);
    dbgQuantites->setFooterVisible(true);
    auto *quantityRow = new QHBoxLayout;
    quantityRow->addWidget(dbgQuantites, 1);
    quantityRow->addLayout(commandColumn(tsQuantites, {acnQuantitesAdd, acnQuantitesEdit, acnQuantitesDelete, acnQuantitesCutomize}));
    quantities->addLayout(quantityRow, 1);
    chkQuantitesHide = new QCheckBox(QStringLiteral("Hide empty records"), tsQuantites);
    chkQuantitesHide->setObjectName(QStringLiteral("chkQuantitesHide"));
    connect(chkQuantitesHide, &QCheckBox::toggled, this, vx::guard([this] { SetQuantitesFilter(); }));
    chkQuantitesChangeStatuses = new QCheckBox(QStringLiteral("Change statuses depending on quantities"), tsQuantites);
    chkQuantitesChangeStatuses->setObjectName(QStringLiteral("chkQuantitesChangeStatuses"));
    connect(chkQuantitesChangeStatuses, &QCheckBox::toggled, this,
            vx::guard([this] { chkQuantitesChangeStatusesPropertiesEditValueChanged(); }));
    auto *options = new QHBoxLayout;
    options->addWidget(chkQuantitesHide);
    options->addWidget(chkQuantitesChangeStatuses);
    options->addStretch(1);
    // The options are built after the grid but inserted at position 0, which puts them above it.
    quantities->insertLayout(0, options);
    for (QAction *a : {acnQuantitesAdd, acnQuantitesEdit, acnQuantitesDelete, acnQuantitesCutomize})
        dbgQuantites->addAction(a);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    dbgQuantites->addAction(separator);
    dbgQuantites->addAction(acnQuantitesDefault);
    // With this policy the right-click menu is made of the grid's own actions in the order they
    // were added: the four commands, the separator, then the command for the default layout.
    dbgQuantites->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Purchases and sales with their footers.
    const QString moneyFormat = CurrencyDisplayFormat(Settings().Currency);
    FPurchasesModel = new vx::DataSetModel(tabPurchases, this);
    FPurchasesModel->setReadOnly(true);
    FSalesModel = new vx::DataSetModel(tabSales, this);
    FSalesModel->setReadOnly(true);
    // each tab: its grid, and beside it the sums of both tabs
    const auto holdingsTab = [](QWidget *tab, vx::GridView *grid, const char *suffix, const std::array<QLineEdit **, 5> &editors) {
        auto *layout = new QHBoxLayout(tab);
        layout->setContentsMargins(2, 2, 2, 2);
        grid->setFooterVisible(true);
        layout->addWidget(grid, 1);
        const char *names[] = {"dbePurchaseSUM", "dbeSaleSUM", "dbeSUM", "dbePurchaseAVG", "dbeSaleAVG"};
        std::array<QLineEdit *, 5> made{};
        for (int i = 0; i < 5; ++i)
            made[i] = *editors[i] = sumEditor(tab, QByteArray(names[i]).append(suffix).constData());
        layout->addWidget(sumsPanel(tab, made, suffix));
    };
    // Has to run after holdingsTab, which gives the tab the layout used here. That layout then
    // holds the grid at 0 and the sums at 1; inserting at 1 puts the buttons between them. The
    // fourth action gets no button and appears only in the context menu, below the separator.
    const auto commands = [this](QWidget *tab, vx::GridView *grid, const std::array<QAction *, 4> &actions) {
        auto *layout = static_cast<QHBoxLayout *>(tab->layout());
        layout->insertLayout(1, commandColumn(tab, {actions[0], actions[1], actions[2]}));
        for (int i = 0; i < 3; ++i)
            grid->addAction(actions[size_t(i)]);
        auto *separator = new QAction(grid);
        separator->setSeparator(true);
        grid->addAction(separator);
        grid->addAction(actions[3]);
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    };
    dbgPurchased = gridOver(tsPurchases, "dbgPurchased", FPurchasesModel,
                            holdingColumns("tvPurchased", "PURCHASE", "Purchased from", moneyFormat));
    holdingsTab(tsPurchases, dbgPurchased, "", {&dbePurchaseSUM, &dbeSaleSUM, &dbeSUM, &dbePurchaseAVG, &dbeSaleAVG});
    dbgSales = gridOver(tsSales, "dbgSales", FSalesModel, holdingColumns("tvSales", "SALE", "Sold to", moneyFormat));
    holdingsTab(tsSales, dbgSales, "2", {&dbePurchaseSUM2, &dbeSaleSUM2, &dbeSUM2, &dbePurchaseAVG2, &dbeSaleAVG2});
    commands(tsPurchases, dbgPurchased, {acnPurchaseAdd, acnPurchaseEdit, acnPurchaseDelete, acnPurchaseDefault});
    commands(tsSales, dbgSales, {acnSaleAdd, acnSaleEdit, acnSaleDelete, acnSalesDefault});
    // editing and deleting take a row of their tab: while its loaded list has none they are not
    // offered (a list not loaded yet is read by the command itself)
    CollectionHoldings::enableWhileRows(this, tabPurchases, {acnPurchaseEdit, acnPurchaseDelete}, true);
    CollectionHoldings::enableWhileRows(this, tabSales, {acnSaleEdit, acnSaleDelete}, true);
    // the person of a row is picked by name from the people list; each grid has a delegate of its
    // own, as a delegate's editor signals reach every view it serves
    for (vx::GridView *grid : {dbgPurchased, dbgSales})
        grid->tableView()->setItemDelegateForColumn(grid->columnIndex(QStringLiteral("PEO_ID")),
                                                    new CollectionHoldings::PersonCellDelegate(grid));
    // in-grid editing of one row, in each of the three grids
    for (vx::GridView *grid : {dbgQuantites, dbgPurchased, dbgSales}) {
        connect(grid, &vx::GridView::doubleClicked, this,
                vx::guard([this, grid](int row, int column) { StartBottomGridEdit(grid, row, column); }));
        // Choosing another row and moving the focus away both lead to LeaveBottomGridEdit. It is
        // thus also called when no row is being edited, and can be called more than once for the
        // same edit, so it must cope with both.
        connect(grid, &vx::GridView::selectionChanged, this, vx::guard([this, grid] { LeaveBottomGridEdit(grid); }));
        connect(grid, &vx::GridView::focusLeft, this, vx::guard([this, grid] { LeaveBottomGridEdit(grid); }));
    }
    connect(FPurchasesModel, &vx::DataSetModel::valueEdited, this, vx::guard([this] { PurchaseValueChange(); }));
    connect(FSalesModel, &vx::DataSetModel::valueEdited, this, vx::guard([this] { SaleValueChange(); }));
    connect(trmCalculateSum, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexCollection::trmCalculateSumTimer));
}

// --- loading ---------------------------------------------------------------------------------------------

void TfrmVarnexCollection::LoadVisibleBottomTab()
{
    // Data is read for the tab in front only, so the hidden tabs cost no queries while the user
    // moves through the items.
    QWidget *tab = PC2->currentWidget();
    if (tab == tsSeries) {
        SetDataSetSeriesRecords();
    } else if (tab == tsQuantites) {
        SetDataSetQuantites();
    } else if (tab == tsPurchases || tab == tsSales) {
        // Either holdings tab needs both sets, because each shows the sums of purchases and sales
        // and their difference. The sums come last, as they read the footers and rows of both.
        SetDataSetPurchases();
        SetDataSetSales();
        SetPurchaseSaleSums();
    }
}

// --- sums of the purchases and sales ----------------------------------------------------------------

namespace {

// A footer sum of a grid's column; 0 without rows.
double footerSum(const vx::GridView *grid, const QString &column)
{
    const int c = grid->columnIndex(column);
    return c < 0 ? 0.0 : grid->footerValue(c).toDouble();
}

// The quantity of the rows as their sums count it: a row without a quantity counts as 1.
double countedQuantity(const DataSet *set, const QString &field)
{
    // A closed set or an unknown field gives -1, which keeps the loop from running and returns 0.
    const int f = set->isActive() ? set->fieldIndex(field) : -1;
    double quantity = 0;
    for (int r = 0; f >= 0 && r < set->recordCount(); ++r)
        quantity += CollectionRecordRules::HoldingRowQuantity(set->valueAt(r, f));
    return quantity;
}

} // namespace

// Fills the same five numbers into the panels of both tabs. With purchases of 2 pieces for 20 and
// one row without a quantity for 5, the sum is 25, the quantity 3 and the average 8.33. Sales of 2
// pieces for 40 give an average of 20, and the difference is 40 - 25 = 15, positive when more came
// in than was spent.
void TfrmVarnexCollection::SetPurchaseSaleSums()
{
    const double purchaseSum = footerSum(dbgPurchased, QStringLiteral("tvPurchasedPURCHASE_SUM"));
    const double purchaseQuantity = countedQuantity(tabPurchases, QStringLiteral("PURCHASE_QUANTITY"));
    const double saleSum = footerSum(dbgSales, QStringLiteral("tvSalesSALE_SUM"));
    const double saleQuantity = countedQuantity(tabSales, QStringLiteral("SALE_QUANTITY"));
    // The averages divide by the counted quantity and not by the number of rows; a quantity of
    // zero or less gives 0 instead of a division by zero.
    const double values[5] = {purchaseSum, saleSum, saleSum - purchaseSum,
                              purchaseQuantity <= 0 ? 0.0 : purchaseSum / purchaseQuantity,
                              saleQuantity <= 0 ? 0.0 : saleSum / saleQuantity};
    QLineEdit *const panels[2][5] = {{dbePurchaseSUM, dbeSaleSUM, dbeSUM, dbePurchaseAVG, dbeSaleAVG},
                                     {dbePurchaseSUM2, dbeSaleSUM2, dbeSUM2, dbePurchaseAVG2, dbeSaleAVG2}};
    for (const auto &panel : panels)
        for (int i = 0; i < 5; ++i) {
            panel[i]->setProperty("value", values[i]);
            panel[i]->setText(vx::formatNumber(values[i], FMoneyFormat));
        }
}

void TfrmVarnexCollection::trmCalculateSumTimer()
{
    // Stopping first makes each start of the timer lead to a single calculation, whatever its
    // interval.
    trmCalculateSum->stop();
    SetPurchaseSaleSums();
}

void TfrmVarnexCollection::PeopleButtonClick(int AButtonIndex)
{
    // Only the button with index 1 opens the people list; the other buttons of the editor are left
    // to their own handling.
    if (AButtonIndex != 1)
        return;
    TfrmVarnexListPeople window(this);
    vx::Dialogs::exec(&window);
}

void TfrmVarnexCollection::SetSeriesLabels(bool AClear)
{
    // The labels and the fields below are paired by position, so a change in one list needs the
    // same change in the other.
    QLabel *labels[] = {labName, labDenomination, labCurrency, labWorldPaperNo, labCatalogNo};
    const char *fields[] = {"NAME", "DENOMINATION", "CURRENCY", "WORLD_PAPER_MONEY_NUMBER", "CATALOG_NUMBER"};
    const auto clear = [&labels] {
        for (QLabel *l : labels)
            l->clear();
    };
    // AClear is tested first, so a caller can blank the labels whatever the set holds. A closed or
    // empty set has no current row to read and blanks them as well.
    if (AClear || !tabSeries->isActive() || tabSeries->isEmpty()) {
        clear();
        return;
    }
    try {
        for (int i = 0; i < 5; ++i)
            labels[i]->setText(tabSeries->value(QLatin1String(fields[i])).toString());
    } catch (const std::exception &) {
        clear(); // a label never passes an error on
    }
}

// Shows the items that share the current item's country and series. It runs whenever the tab needs
// its data, so it first checks whether the loaded rows still fit and queries only if they do not.
void TfrmVarnexCollection::SetDataSetSeriesRecords()
{
    const QVariant id = CurrentDetailId();
    if (!id.isValid()) {
        tabSeries->close();
        SetSeriesLabels(true);
        return;
    }
    const QVariant country = tabCollectionList->value(QStringLiteral("COU_ID"));
    const QString seriesText = tabCollectionList->value(QStringLiteral("SERIES")).toString();
    // Both parts are needed to name a series, since the same series text can occur in several
    // countries. Without a country or a series text the item is shown alone, found by its ID.
    const bool bySeries = !country.isNull() && !seriesText.isEmpty();
    if (tabSeries->isActive()) {
        // loaded already: the item is among the rows, with its country and series
        const int idField = tabSeries->fieldIndex(kId);
        // Moving from one item of a series to another finds it here and keeps the cards as they
        // are, without a query. Country and series are compared too: if the item was given another
        // series since the load, its old row no longer matches and the rows are read again.
        for (int r = 0; r < tabSeries->recordCount(); ++r)
            if (tabSeries->valueAt(r, idField).toLongLong() == id.toLongLong()
                && tabSeries->valueAt(r, tabSeries->fieldIndex(QStringLiteral("COU_ID"))) == country
                && tabSeries->valueAt(r, tabSeries->fieldIndex(QStringLiteral("SERIES"))).toString() == seriesText)
                return;
    }
    KvxWaitCursor hourglass;
    vx::ControlsDisabled off(*tabSeries);
    {
        // The block bounds the detachment: opening the set and going to its first row would
        // otherwise update the labels along the way. The handler is back when the block ends,
        // before the labels are set below.
        vx::HandlerDetach detach(tabSeries->afterScroll);
        tabSeries->setUpdateTable(QStringLiteral("BAN_COLLECTION"));
        tabSeries->setKeyFields({kId});
        const QString columns = QStringLiteral("ID, UNIQUE_NUMBER, COU_ID, SERIES, NAME, DENOMINATION, DENOMINATION_SORT, "
                                               "CURRENCY, WORLD_PAPER_MONEY_NUMBER, CATALOG_NUMBER");
        if (bySeries) {
            // The query has two parameters, while OpenDetailQuery is given a single one, so the
            // set is closed, prepared and opened by hand, and the statement is counted here. The
            // texts are bound as parameters; only the fixed column list is put into the SQL.
            tabSeries->close();
            tabSeries->setConnection(DMVarnex().ADConnection1.get());
            tabSeries->setSql(QStringLiteral("SELECT %1 FROM BAN_COLLECTION WHERE (SERIES = ?) AND (COU_ID = ?) "
                                             "ORDER BY DENOMINATION_SORT")
                                  .arg(columns));
            tabSeries->setParams({seriesText, country});
            ++FDetailStatements;
            tabSeries->open();
        } else {
            OpenDetailQuery(tabSeries, QStringLiteral("SELECT %1 FROM BAN_COLLECTION WHERE (ID = ?)").arg(columns), id);
        }
        tabSeries->first();
    }
    SetSeriesLabels(false);
}

void TfrmVarnexCollection::SetDataSetQuantites()
{
    const QVariant id = CurrentDetailId();
    if (!id.isValid()) {
        // The table in memory is emptied but stays open, so its fields and index remain ready for
        // the next item. The stored rows come from a query and can simply be closed.
        if (cdsQuantitesShow->isActive())
            cdsQuantitesShow->emptyDataSet();
        tabQuantites->close();
        return;
    }
    vx::ControlsDisabled offShow(*cdsQuantitesShow);
    vx::ControlsDisabled offStored(*tabQuantites);
    // The rows written below are loaded, not entered by the user, so the handler for posted rows
    // must stay silent until the method returns.
    vx::HandlerDetach noAfter(cdsQuantitesShow->afterPost);
    tabTemp->setUpdateTable(QStringLiteral("BAN_QUANTITES"));
    tabTemp->setKeyFields({kId});
    tabTemp->setGenerator(kId, QStringLiteral("BAN_QUANTITES_ID_GEN"));
    // The list of conditions is not tied to an item, hence the query without a parameter. It is
    // combined with the item's stored rows in FillQuantityTable, so a condition without a stored
    // row can be shown too.
    OpenDetailQuery(tabTemp, QStringLiteral("SELECT * FROM BAN_QUANTITES ORDER BY POS"), QVariant());
    tabQuantites->setUpdateTable(QStringLiteral("BAN_COLLECTION_QUANTITES"));
    tabQuantites->setKeyFields({kId});
    tabQuantites->setGenerator(kId, QStringLiteral("BAN_COLLECTION_QUANTITES_ID_GEN"));
    OpenDetailQuery(tabQuantites, QStringLiteral("SELECT * FROM BAN_COLLECTION_QUANTITES WHERE (COL_ID = ?) ORDER BY ID"), id);
    // the texts as wide as the stored columns: a stored text is shown and saved back whole
    const int album = cdsQuantitesShow->fieldIndex(QStringLiteral("LOCATION_ALBUM"));
    const int storedAlbum = tabQuantites->fieldIndex(QStringLiteral("LOCATION_ALBUM"));
    // A field's size is fixed once the table is created, so a different width means closing,
    // defining and creating it again, this time with the stored set as the model. When the sizes
    // agree the table is kept and only its rows are replaced.
    if (storedAlbum >= 0 && cdsQuantitesShow->fieldDef(album).size != tabQuantites->fieldDef(storedAlbum).size) {
        cdsQuantitesShow->close();
        DefineQuantityTable(*cdsQuantitesShow, tabQuantites);
        cdsQuantitesShow->createDataSet();
        // The index may have outlived the new definition, so it is added only if it is missing. It
        // is selected in either case.
        if (!cdsQuantitesShow->hasIndex(QStringLiteral("SortFields")))
            cdsQuantitesShow->addIndex({QStringLiteral("SortFields"), {QStringLiteral("POS")}});
        cdsQuantitesShow->setIndexName(QStringLiteral("SortFields"));
    }
    FillQuantityTable(*cdsQuantitesShow, *tabTemp, *tabQuantites);
    tabTemp->close();
    // The filter follows the check box and is applied once the rows are in place; going to the
    // first row comes after it, so that the cursor lands on a row that is shown.
    SetQuantitesFilter();
    cdsQuantitesShow->first();
}

namespace {

// Reads the purchases or sales of an item unless they are shown already.
bool holdingsLoaded(DataSet *set, const QVariant &id)
{
    // The current row's COL_ID, compared as text, tells whose rows are loaded. An open set without
    // rows has no COL_ID to compare, so an item without purchases or sales is queried again on
    // each call.
    return set->isActive() && !set->isEmpty() && set->value(kColId).toString() == id.toString();
}

} // namespace

void TfrmVarnexCollection::SetDataSetPurchases()
{
    LoadHoldings(tabPurchases, "BAN_COLLECTION_PURCHASES");
}

void TfrmVarnexCollection::SetDataSetSales()
{
    LoadHoldings(tabSales, "BAN_COLLECTION_SALES");
}

// Loads one of the two holdings sets for the current item. Rows already loaded for that item are
// kept as they are, cursor included; without a current item the set is closed, so the previous
// item's rows do not stay on screen.
void TfrmVarnexCollection::LoadHoldings(DataSet *ADataSet, const char *ATable)
{
    const QVariant id = CurrentDetailId();
    if (!id.isValid()) {
        ADataSet->close();
        return;
    }
    if (holdingsLoaded(ADataSet, id))
        return;
    KvxWaitCursor hourglass;
    vx::ControlsDisabled off(*ADataSet);
    const QString table = QLatin1String(ATable);
    ADataSet->setUpdateTable(table);
    ADataSet->setKeyFields({kId});
    // The generator's name follows from the table's: BAN_COLLECTION_SALES gives
    // BAN_COLLECTION_SALES_ID_GEN. A table passed to this method must have a generator named that
    // way for its new rows.
    ADataSet->setGenerator(kId, table + QStringLiteral("_ID_GEN"));
    ADataSet->onReconcileError = DMVarnex().ReconcileHandler();
    // the table is one of the two holdings tables named by the callers
    OpenDetailQuery(ADataSet, QStringLiteral("SELECT * FROM %1 WHERE (COL_ID = ?)").arg(table), id);
}

// --- going to an item of the series ------------------------------------------------------------------

void TfrmVarnexCollection::acnGotoLinkedBanknoteExecute()
{
    if (!tabSeries->isActive() || tabSeries->isEmpty())
        return;
    const QVariant target = tabSeries->value(kId);
    // The item is already the current one, so there is nowhere to go and the filters are left
    // alone.
    if (target.isNull() || target.toLongLong() == CurrentDetailId().toLongLong())
        return;
    // An item on the loaded page is reached by moving the cursor, which keeps the user's filters.
    // Only if that fails are they given up below.
    if (tabCollectionList->locate(kId, target))
        return;
    // Not on the page: every filter off, a search for the series, then the item.
    const QString series = tabSeries->value(QStringLiteral("SERIES")).toString();
    FFilterPanel->ResetFilters();
    FStatusLists->clearTicks();
    // The search text is set after the reset, which would otherwise clear it again. It goes into
    // both the panel's filter and its edit box, so that the user sees what the page is now limited
    // to.
    FFilterPanel->FFilterString = series;
    FFilterPanel->dbeFilterString->setText(series);
    ReloadPage();
    FStatusLists->SetFilterCaption();
    tabCollectionList->locate(kId, target);
}
