// The browser's components, creation and destruction, first load, activation, home-page requests,
// currency format, custom-field captions and grid events.
#include "collection/frmVarnexCollection.h"
#include "platform/ui/InterfaceFont.h"

#include "forms/CollectionFilterPanel.h"
#include "forms/KeptChoices.h"
#include "collection/CollectionGridColumns.h"
#include "collection/CollectionGridModel.h"
#include "collection/CollectionGridPictures.h"
#include "collection/CollectionBrowserLists.h"
#include "forms/StatusListCommands.h"
#include "forms/CollectionStatusLists.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/image/Jpeg.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/EventHook.h"
#include "platform/ui/GridView.h"
#include "platform/ui/VerticalGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The placeholder picture of items without a picture (175 x 175 pixels, JPEG).
QByteArray NoPictureJpeg()
{
    // Draws a light grey square with a darker frame and two diagonals. Format_RGB32 has no alpha
    // channel, which suits JPEG, a format without transparency.
    QImage image(175, 175, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter p(&image);
    p.setPen(QPen(QColor(190, 190, 190), 2));
    // The image rectangle spans 0 to 174, so the adjusted one runs from 8 to 165 and is 158 wide.
    // A pen outline is drawn at x + width, 8 + 158 = 166, which is where the diagonals below end
    // too.
    p.drawRect(image.rect().adjusted(8, 8, -9, -9));
    p.drawLine(8, 8, 166, 166);
    p.drawLine(166, 8, 8, 166);
    // Painting has to be finished before the encoder reads the image.
    p.end();
    return vx::Jpeg::encode(image, 85);
}

// Makes a stopped timer that fires once per start and belongs to the owner. Starting it again
// while it runs begins the interval anew, so a burst of starts ends in one timeout.
QTimer *MakeTimer(QObject *owner, const char *name, int interval)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    t->setSingleShot(true);
    return t;
}

} // namespace

// The order of the steps matters. The components come first because the later steps build on them,
// and FormCreate comes last because it reads the status lists, the detail panels and the filter
// panel while it applies formats, captions and stored settings.
TfrmVarnexCollection::TfrmVarnexCollection(QWidget *parent) : TKvxTDIChildForm(parent)
{
    setObjectName(QStringLiteral("frmVarnexCollection"));
    setWindowTitle(QStringLiteral("Collections"));
    CreateComponents();
    CreateTimers();
    CreateViewActions();
    FStatusLists = new CollectionBrowserLists(*this);
    // The lists do not load the page themselves: they ask for it, and both arguments go unchanged
    // to SetDataSetMain.
    connect(FStatusLists, &CollectionBrowserLists::pageReloadRequested, this,
            vx::guard([this](bool ARecount, int ARecCount) { SetDataSetMain(ARecount, ARecCount); }));
    CreateDetailPanels();
    CreatePanelButtons();
    CreateFilterCommands();
    CreateRecordCommands();
    CreateExchangeCommands();
    CreateReportCommands();
    CreateStatusCommands();
    CreateHandoffCommands();
    CreateMultiEditCommands();
    CreateKeywordCommands();
    CreateGridMenu();
    CreateDebugTab();
    // The braced list of a range-for deduces its type only when the member pointers in it share
    // one type, so signals with another signature need a loop of their own.
    for (auto signal : {&vx::DataSet::reset, &vx::DataSet::layoutChanged})
        connect(tabCollectionList, signal, this, &TfrmVarnexCollection::updateItemCommands);
    for (auto signal : {&vx::DataSet::rowInserted, &vx::DataSet::rowRemoved})
        connect(tabCollectionList, signal, this, &TfrmVarnexCollection::updateItemCommands);
    // No signal has arrived from the page yet, so the commands get their first enabled state here.
    updateItemCommands();
    OnShow = vx::guard(this, &TfrmVarnexCollection::FormShow);
    vx::translateForm(this);
    // Runs after the translation so that the custom-field names, which are the user's own words,
    // are set on controls already in the language shown.
    FormCreate();
}

TfrmVarnexCollection::~TfrmVarnexCollection()
{
    // The settings are written here, in the derived destructor, because the child widgets are
    // deleted only later by the base class. The grids and splitters whose state is saved still
    // exist at this point.
    vx::runGuarded([this] { FormDestroy(); });
    // Members such as FQuery are destroyed before the base class deletes the child widgets. A
    // signal sent by a dying child must therefore no longer reach a slot of this class.
    vx::cutChildConnections(this);
}

void TfrmVarnexCollection::CreateComponents()
{
    QFont f;
    f.setFamilies(vx::interfaceFontFamilies());
    f.setPointSize(8);
    setFont(f);

    tabCollectionList = new vx::DataSet(this);
    tabCollectionList->setObjectName(QStringLiteral("tabCollectionList"));
    // All four views show this one model over the page's data set, so switching the view needs no
    // new query.
    dsCollectionList = new CollectionGridModel(tabCollectionList, this);
    dsCollectionList->setObjectName(QStringLiteral("dsCollectionList"));
    dsCollectionList->setReadOnly(true);
    FPictures = new CollectionGridPictures(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The filter panel with the page range.
    FFilterPanel = new CollectionFilterPanel(this);
    // This member and the four after it are aliases of controls that belong to the filter panel.
    // They must not be deleted or placed in another layout here.
    panFilter = FFilterPanel;
    dbeParItemsFrom = FFilterPanel->dbeParItemsFrom;
    dbeParItemsTo = FFilterPanel->dbeParItemsTo;
    labItemsCount = FFilterPanel->labItemsCount;
    chkFilterBuilderEnabled = FFilterPanel->chkFilterBuilderEnabled;
    // MovePage changes the range and restarts tmrPaging, so clicks less than 500 ms apart lead to
    // one page load instead of one each.
    connect(FFilterPanel->btnItemsPrior, &QPushButton::clicked, this, vx::guard([this] { MovePage(-1); }));
    connect(FFilterPanel->btnItemsNext, &QPushButton::clicked, this, vx::guard([this] { MovePage(1); }));
    connect(FFilterPanel, &CollectionFilterPanel::searchRequested, this, vx::guard([this] { ReloadPage(); }));
    // Clearing filters that had no effect leaves the same items on the page, so the reload is
    // skipped.
    connect(FFilterPanel, &CollectionFilterPanel::filtersCleared, this, vx::guard([this](bool WasActive) {
                if (WasActive)
                    ReloadPage();
            }));
    layout->addWidget(panFilter);

    // Two nested splitters: the outer one holds the inner one and the right panel, the inner one
    // holds the grid stack and the bottom panel. A widget created with a splitter as parent is
    // added to it at once, so the order of creation decides its index, and fitDetailsPanel relies
    // on the right panel being index 1.
    splRightDetail = new QSplitter(Qt::Horizontal, this);
    splRightDetail->setObjectName(QStringLiteral("splRightDetail"));
    splRightDetail->setChildrenCollapsible(false);
    splBottomDetail = new QSplitter(Qt::Vertical, splRightDetail);
    splBottomDetail->setObjectName(QStringLiteral("splBottomDetail"));
    splBottomDetail->setChildrenCollapsible(false);
    dbgList = new QStackedWidget(splBottomDetail);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    panBottomDetail = new QFrame(splBottomDetail);
    panBottomDetail->setObjectName(QStringLiteral("panBottomDetail"));
    panBottomDetail->setFrameShape(QFrame::StyledPanel);
    panBottomDetail->setMinimumHeight(26);
    panRightDetail = new QFrame(splRightDetail);
    panRightDetail->setObjectName(QStringLiteral("panRightDetail"));
    panRightDetail->setFrameShape(QFrame::StyledPanel);
    panRightDetail->setMinimumWidth(120);
    // Only index 0 gets a stretch factor, here and in the outer splitter below, so extra window
    // space goes to the grid while the detail panels keep their size.
    splBottomDetail->setStretchFactor(0, 1);
    splBottomDetail->setSizes({600, 192});
    splRightDetail->setStretchFactor(0, 1);
    splRightDetail->setSizes({1200, 320});
    layout->addWidget(splRightDetail, 1);

    CreateViews();

    // The navigation panel lives with the form until the main window moves it into its group.
    pnlNavBar = new QWidget(this);
    pnlNavBar->setObjectName(QStringLiteral("pnlNavBar"));
    pnlNavBar->setProperty("Tag", int(vx::ModuleCollection));
    pnlNavBar->setMinimumHeight(120);
    // The panel is a child of the form but is in none of its layouts. Without the hide it would
    // appear on top of the other controls when the form is shown.
    pnlNavBar->hide();
    // The layout installs itself on the panel, which then owns it, so no pointer is kept.
    new QVBoxLayout(pnlNavBar);
}

// Creates the timers as idle single shots. Only the first load, the home-page requests and the
// paging are connected here.
void TfrmVarnexCollection::CreateTimers()
{
    tmrFormShow = MakeTimer(this, "tmrFormShow", 10);
    tmrExecuteExternalCall = MakeTimer(this, "tmrExecuteExternalCall", 1);
    tmrPaging = MakeTimer(this, "tmrPaging", 500);
    // tmrViewByList and tmrViewByListStatus belong to the navigation lists (CollectionBrowserLists)
    tmrStatusListCheck = MakeTimer(this, "tmrStatusListCheck", 1);
    tmrDetails = MakeTimer(this, "tmrDetails", 100);
    tmrDetailsCountryValidate = MakeTimer(this, "tmrDetailsCountryValidate", 1);
    tmrDetailsKeyDown = MakeTimer(this, "tmrDetailsKeyDown", 1);
    // The object name repeats the member's spelling, trm and not tmr, so a lookup by name has to
    // use it as well.
    trmCalculateSum = MakeTimer(this, "trmCalculateSum", 1);
    tmrCumulative = MakeTimer(this, "tmrCumulative", 10);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexCollection::tmrFormShowTimer));
    connect(tmrExecuteExternalCall, &QTimer::timeout, this,
            vx::guard(this, &TfrmVarnexCollection::tmrExecuteExternalCallTimer));
    connect(tmrPaging, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexCollection::tmrPagingTimer));
}

// --- creation and destruction ------------------------------------------------------------------------

void TfrmVarnexCollection::FormCreate()
{
    MngGridEvents(false);
    FNavBarControl = pnlNavBar;
    FFilterPanel->InitFilterPanel();
    // Field initialisation
    FMainFilterActive = false;
    FQuickFilterActive = false;
    FRecCount = 0;
    FRecCountView = 0;
    FFilterString.clear();
    FFilterBuilderText.clear();
    FDatabaseName.clear();
    // Together with the empty database name this stands for "no page loaded yet". As soon as a
    // database is open, otherDatabaseLoaded() sees a difference.
    m_databaseOpening = -1;
    FFormShow = false;
    FMultiInsert = false;
    FDeleted = false;
    FbExport = false;
    FSortFields.clear();
    FSortAscFields.clear();
    FSortDescFields.clear();
    // The placeholder is kept as JPEG bytes here, while the picture cache receives the decoded
    // image.
    FMSNoPicture = NoPictureJpeg();
    FPictures->setNoPicture(QImage::fromData(FMSNoPicture, "JPG"));
    // A page size of zero or less falls back to 1000, so the first range is never empty: a setting
    // of 0 gives the range 0 to 1000, a setting of 250 gives 0 to 250.
    const int pageSize = Settings().PageSize > 0 ? Settings().PageSize : 1000;
    FPageRange = CollectionPageRange{0, pageSize};

    if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMVarnex)
        FQuery = std::make_unique<CollectionQuery>(*ctx.DMVarnex->ADConnection1);
    // Without a data module FQuery stays null and the pictures get no connection. DMVarnex() is
    // called only when FQuery exists, which means the module was there a moment ago.
    FPictures->setConnection(FQuery ? static_cast<vx::FbConnection *>(DMVarnex().ADConnection1.get()) : nullptr);

    SetCurrencyFormat();
    SetCustomFieldName();
    SetStatusImages();
    // Action 1 reads the stored settings and action 0, used by SaveUserSettings, writes them.
    ManageUserSettings(1);
    // Mode 1 first records the views as they stand as the factory layout and then applies the
    // user's. Anything that belongs to the defaults, such as the formats and captions above, has
    // to be set before this call.
    ManageGridLayouts(1, 0);
    SetSortFieldsStyle(FSortFields);
    SetButtons(-1);
}

void TfrmVarnexCollection::FormDestroy()
{
    MngGridEvents(false);
    SaveUserSettings();
}

void TfrmVarnexCollection::SaveUserSettings()
{
    if (FUserSettingsSaved)
        return;
    // Set before the writing, so when one of the two calls below throws, the later call from
    // FormDestroy does not try again.
    FUserSettingsSaved = true;
    ManageGridLayouts(0, 0);
    ManageUserSettings(0);
}

// Only starts the timer for the first load, so the show event returns before the database is read.
void TfrmVarnexCollection::FormShow()
{
    tmrFormShow->stop();
    tmrFormShow->start();
    SetButtonHints(this);
    fitDetailsPanel();
}

// Example with splitter sizes 1200 and 320, hence 1520 of room, and 20 pixels around the grid: a
// grid asking for 400 gives 420 and the sizes become 1100 and 420. One asking for 300 gives 320,
// which is no gain, so nothing changes. One asking for 900 is cut to 760.
void TfrmVarnexCollection::fitDetailsPanel()
{
    const QList<int> sizes = splRightDetail->sizes();
    // Without exactly two panes, a shown right panel and a laid-out grid, the widths below would
    // mean nothing.
    if (sizes.size() != 2 || panRightDetail->isHidden() || vgDetails->width() <= 0)
        return;
    const int around = qMax(0, panRightDetail->width() - vgDetails->width());
    const int room = sizes.at(0) + sizes.at(1);
    const int side = qMin(vgDetails->sizeHint().width() + around, room / 2);
    if (side > sizes.at(1))
        splRightDetail->setSizes({room - side, side});
}

QString TfrmVarnexCollection::CurrentDatabaseName()
{
    const TDMVarnex *dm = vx::AppContext::current().DMVarnex;
    return dm ? dm->FDatabaseName : QString();
}

// Comparing the name alone would miss a file reopened under the same name, so the opening serial
// is compared too. Without a data module the current values are an empty name and -1, equal to the
// start values, so a form that never loaded a page reports no change.
bool TfrmVarnexCollection::otherDatabaseLoaded() const
{
    vx::AppContext &ctx = vx::AppContext::current();
    const int opening = ctx.DMVarnex ? ctx.DMVarnex->openingSerial() : -1;
    return FDatabaseName != CurrentDatabaseName() || m_databaseOpening != opening;
}

void TfrmVarnexCollection::ReloadAll(bool AResetFilters)
{
    // Started without a database (the listed file did not open): there is nothing to load, and
    // the opening has told the user why.
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnex || !ctx.DMVarnex->ADConnection1->Connected())
        return;
    if (AResetFilters)
        FFilterPanel->ResetFilters(); // also the page range
    FStatusLists->reloadStatusLists();
    // The page load is handed over as a callback, so the view-by list decides at which point of
    // its own rebuilding the page is read.
    FStatusLists->reloadViewByAround([this] { SetDataSetMain(true, -1); });
    FStatusLists->SetFilterCaption();
}

int TfrmVarnexCollection::GetViewByIndex() const
{
    return FStatusLists->viewByIndex();
}

void TfrmVarnexCollection::ReloadPage()
{
    KvxBusyGuard busy(vx::dialogParent(), this);
    SetDataSetMain(true, -1);
    SetNumberOfRecordsCaption(true);
}

// First load after the form is shown. FormActivate does nothing until FFormShow is set, so an
// activation during this load cannot start a second one.
void TfrmVarnexCollection::tmrFormShowTimer()
{
    tmrFormShow->stop();
    struct Finally {
        TfrmVarnexCollection *f;
        // Set in a destructor so that it also happens when the load throws. Otherwise the form
        // would ignore every later activation.
        ~Finally() { f->FFormShow = true; }
    } finally{this};
    {
        KvxBusyGuard busy(vx::dialogParent(), this);
        ReloadAll(false);
        // Waiting events are handled while the busy guard still holds. An activation among them
        // returns early because FFormShow is still false.
        QCoreApplication::processEvents();
    }
    tmrExecuteExternalCall->stop();
    tmrExecuteExternalCall->start();
}

// Reloads when the page is closed although a database is connected, when the database changed, or
// when the caller insists. Otherwise the page stays as it is and only the requests and the record
// count are brought up to date.
void TfrmVarnexCollection::FormActivate(bool AForceRefresh)
{
    SetStatusIconsClickable(); // the setting may have changed meanwhile
    if (!FFormShow)
        return;
    vx::AppContext &ctx = vx::AppContext::current();
    const bool connected = ctx.DMVarnex && ctx.DMVarnex->ADConnection1 && ctx.DMVarnex->ADConnection1->Connected();
    const bool otherDatabase = otherDatabaseLoaded();
    if ((!tabCollectionList->isActive() && connected) || otherDatabase || AForceRefresh) {
        KvxBusyGuard busy(vx::dialogParent(), this);
        // Filters are reset only for another database, whose values they may not match. A forced
        // refresh of the same one keeps the user's filters and page range.
        ReloadAll(otherDatabase);
    }
    // Started with or without a reload, because the home page may have left a request before
    // switching to this form.
    tmrExecuteExternalCall->stop();
    tmrExecuteExternalCall->start();
    SetNumberOfRecordsCaption(true);
}

void TfrmVarnexCollection::tmrExecuteExternalCallTimer()
{
    tmrExecuteExternalCall->stop();
    // The home page's requests live in the module host: one is served, all three are cleared. The
    // search opens the filter panel, add single runs acnAddSingle, add automatic is handed on with
    // addWebSearchRequested().
    vx::IModuleHost *host = vx::ModuleHost();
    if (!host)
        return;
    const bool search = host->bCollectionAdvancedSearch;
    const bool single = host->bCollectionAddSingel;
    const bool automatic = host->bCollectionAddAutomatic;
    // Cleared before anything is served: a command below may run its own event loop, and a timer
    // firing in it must not find the same request again. When several are set, search wins over
    // single and single over automatic, and the others are dropped.
    host->bCollectionAdvancedSearch = host->bCollectionAddSingel = host->bCollectionAddAutomatic = false;
    if (search) {
        if (!FFilterPanel->IsOpened())
            FFilterPanel->SetOpened(true);
        SetRibbonButtonDown(vx::CollectionRibbonButton::btnCollectionAdvancedSearch, true);
        // The box can be disabled or out of view even with the panel open, and the focus is then
        // left where it was.
        if (QWidget *box = FFilterPanel->dbeFilterString; box->isEnabled() && box->isVisible())
            box->setFocus();
    } else if (single) {
        acnAddSingle->trigger();
    } else if (automatic) {
        emit addWebSearchRequested();
    }
}

// The change signals are held and the choices remembered first, then the texts and option lists
// are rebuilt, and only then are the choices put back. Restoring earlier would be undone by
// SetFilterOptions.
void TfrmVarnexCollection::KeepChoicesAroundLanguageReload(const std::function<void()> &Reload)
{
    KeptChoices kept;
    holdChoices(kept);
    for (QComboBox *c : {FFilterPanel->cbParFilterYear, FFilterPanel->cbParFilterDate1, FFilterPanel->cbParFilterDate2,
                         FFilterPanel->cbFilterParValue1, FFilterPanel->cbFilterParValue2, FFilterPanel->cbFilterParQuantity1})
        kept.remember(c);
    // These labels show text computed at run time, which a reload of the form's texts could
    // replace.
    for (QLabel *l : {dblNameYear, FFilterPanel->labFilterCaption, FFilterPanel->labItemsCount})
        kept.remember(l);
    Reload();
    SetFilterOptions();
    kept.restore();
    FFilterPanel->SetFilterComboHints();
}

// The same sequence as for a language reload, with the new captions in place of the reload. Only
// the lists that contain custom fields need holding.
void TfrmVarnexCollection::CustomFieldsRenamed()
{
    KeptChoices kept;
    holdChoices(kept);
    SetCustomFieldName();
    SetFilterOptions();
    kept.restore();
    FFilterPanel->SetFilterComboHints();
}

void TfrmVarnexCollection::holdChoices(KeptChoices &kept)
{
    kept.hold(FStatusLists->cbViewBy, true);
    kept.hold(cbCumulativeBy, true);
    // the quick filters keep their fields by themselves, whatever order the new captions take
    for (QComboBox *quick : FFilterPanel->cbParFilter)
        kept.hold(quick);
}

void TfrmVarnexCollection::LanguageChanged()
{
    KvxBusyGuard busy(vx::dialogParent(), this);
    // The icons and the panel width depend on the language alone, so they are updated even without
    // an open database.
    SetStatusImages();
    fitDetailsPanel();
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnex || !ctx.DMVarnex->ADConnection1->Connected())
        return;
    // the lists' fixed rows and the statuses' names come in the new language; the page is read
    // again and stays on its item
    const QVariant current =
        tabCollectionList->isActive() && !tabCollectionList->isEmpty() ? tabCollectionList->value(QStringLiteral("ID")) : QVariant();
    FFilterPanel->ResetFilters();
    FStatusLists->SetDataSetFilteredBy(true);
    FStatusLists->statusLists->SetViewByStatusGrid(true);
    SetDataSetMain(true, -1);
    // The value is invalid when the page was closed or empty before the reload, and there is no
    // item to return to.
    if (current.isValid() && tabCollectionList->isActive())
        tabCollectionList->locate(QStringLiteral("ID"), current);
    // The status grid is rebuilt after the cursor is back on its item, because SetStatusDetails
    // then ticks the statuses of the current row.
    FStatusLists->statusLists->SetStatusGrid();
    SetStatusDetails();
    FStatusLists->statusLists->SetStatusFilter();
    FStatusLists->SetFilterCaption();
}

// --- settings hooks -------------------------------------------------------------------------------

QString TfrmVarnexCollection::CurrencyDisplayFormat(const QString &Currency)
{
    // Builds a positive and a negative section, each ending in the currency. With EUR the result
    // is ",0.00## EUR;-,0.00## EUR".
    return QStringLiteral(",0.00## ") + Currency + QStringLiteral(";-,0.00## ") + Currency;
}

QString TfrmVarnexCollection::CurrencyEditFormat()
{
    // The same number pattern without the currency, so the text being edited holds only the
    // number.
    return QStringLiteral(",0.00##;-,0.00##");
}

void TfrmVarnexCollection::SetCurrencyFormat()
{
    // every money value and sum in the cells' format: values, footers, totals and the details alike
    FMoneyFormat = CurrencyDisplayFormat(Settings().Currency);
    for (int v = 0; v < 4; ++v)
        ChangeColumnsOfKind(v, vx::GridColumnKind::Money, [this](vx::GridColumn &col) {
            col.format = FMoneyFormat;
            col.summaryFormat = FMoneyFormat;
        });
    // the holdings and the cumulative sums
    for (vx::GridView *grid : {dbgQuantites, dbgPurchased, dbgSales, dbgCumulative}) {
        // A grid that has not been created is skipped.
        if (!grid)
            continue;
        for (int c = 0; c < grid->columnCount(); ++c) {
            vx::GridColumn col = grid->column(c);
            if (col.kind != vx::GridColumnKind::Money)
                continue;
            col.format = FMoneyFormat;
            // Unlike in the page views, the footer format is set only for columns that have a
            // footer sum.
            if (col.summary != vx::GridSummaryKind::None)
                col.summaryFormat = FMoneyFormat;
            // The column was read as a copy, so the change takes effect only when it is written
            // back.
            grid->setColumn(c, col);
        }
    }
    if (vgCumulativeTotal)
        for (int r = 0; r < vgCumulativeTotal->rowCount(); ++r)
            if (!vgCumulativeTotal->row(r).field.startsWith(QLatin1String("SUM_QUANTITY_")))
                vgCumulativeTotal->setRowFormat(vgCumulativeTotal->row(r).name, FMoneyFormat);
    if (vgDetails)
        for (int r = 0; r < vgDetails->rowCount(); ++r)
            if (IsDetailsMoneyRow(vgDetails->row(r).field))
                vgDetails->setRowFormat(vgDetails->row(r).name, FMoneyFormat);
}

QString TfrmVarnexCollection::CustomCaption(int n) const
{
    // The number starts at 1 while the array starts at 0. Anything outside 1 to 3, such as 0 or 4,
    // gives an empty text.
    return n >= 1 && n <= 3 ? FCustomCaptions[size_t(n - 1)] : QString();
}

// Applies each name to the four views, the details grid and the choice lists. Example: field 2
// named "Shelf" and then cleared. The stored caption "Shelf" differs from "Custom 2", so the
// built-in caption is put back everywhere and translated.
void TfrmVarnexCollection::SetCustomFieldName()
{
    const QString names[3] = {Settings().RenameCustom1, Settings().RenameCustom2, Settings().RenameCustom3};
    for (int n = 1; n <= 3; ++n) {
        const QString name = names[n - 1].trimmed();
        // a blank name gives the field its built-in caption back, in the language shown
        const QString builtIn = QStringLiteral("Custom %1").arg(n);
        const bool user = !name.isEmpty();
        const QString caption = user ? name : builtIn;
        // Has to be worked out before the stored caption is overwritten in the next line. On the
        // first call the stored text is empty, which counts as no user name.
        const bool wasUser = !FCustomCaptions[size_t(n - 1)].isEmpty() && FCustomCaptions[size_t(n - 1)] != builtIn;
        FCustomCaptions[size_t(n - 1)] = caption;
        // The controls already show the built-in caption, so there is nothing to put back.
        if (!user && !wasUser)
            continue;
        QList<QWidget *> retranslated;
        const QString field = QStringLiteral("CUSTOM%1").arg(n);
        for (int v = 0; v < 4; ++v) {
            vx::GridView *view = GridView(v);
            const int c = view->columnIndex(CollectionGrid::ViewName(v) + field);
            if (c < 0)
                continue;
            vx::GridColumn col = view->column(c);
            col.caption = caption;
            col.userCaption = user;
            view->setColumn(c, col);
            retranslated << view;
        }
        if (user)
            vgDetails->setUserCaption(QStringLiteral("vgDetails") + field, name);
        else
            vgDetails->setProgramCaption(QStringLiteral("vgDetails") + field, builtIn);
        retranslated << vgDetails;
        // The custom fields stand at positions 9 to 11 of this list. For n = 2 the index is 10, so
        // the list must have at least 11 entries, and a list not filled yet is left alone.
        if (QComboBox *fields = FFilterPanel->dbeFilterFields; fields->count() > 8 + n) {
            fields->setItemText(8 + n, caption);
            retranslated << fields;
        }
        // Only the third custom field is renamed in this list and in the cumulative one, at index
        // 14 in both.
        if (QComboBox *viewBy = FStatusLists->cbViewBy; n == 3 && viewBy->count() > 14) {
            viewBy->setItemText(14, caption);
            retranslated << viewBy;
        }
        if (n == 3 && cbCumulativeBy && cbCumulativeBy->count() > 14) {
            cbCumulativeBy->setItemText(14, caption);
            retranslated << cbCumulativeBy;
        }
        // The built-in caption was written in English, so the controls touched above are
        // translated again. A user's name is left as typed.
        if (!user)
            for (QWidget *w : retranslated)
                vx::translateForm(w);
    }
}

void TfrmVarnexCollection::MngGridEvents(bool AEnable)
{
    // Only records the wish in a flag. No signal is connected or disconnected here.
    FGridEventsAttached = AEnable;
}
