// The browser's hand-offs: the import, update and submission windows, the collectors' item page and
// the quick searches on auction sites.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxWebService.h"
#include "core/ModuleContracts.h"
#include "core/WebLinks.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "exchange/AuctionSearch.h"
#include "exchange/frmVarnexColnectSendData.h"
#include "exchange/frmVarnexDlgOnlineAuctions.h"
#include "exchange/frmVarnexImportDataFromDatabase.h"
#include "exchange/frmVarnexImportDataFromTXT.h"
#include "exchange/frmVarnexImportFromColnectAccount.h"
#include "exchange/frmVarnexUpdateDataFromWeb.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/report/GridPrinter.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/PrintPreviewDialog.h"
#include "platform/ui/GridView.h"
#include "forms/CollectionStatusLists.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A catalogue download writes items meanwhile: nothing that changes data opens; its window is
// shown instead.
bool catalogueDownloadRunning()
{
    // True tells the caller to stop. Without a host no download is assumed, and the command goes
    // on.
    vx::IModuleHost *host = vx::ModuleHost();
    if (!host || !host->Downloading(false))
        return false;
    host->ShowCatalogueSearch();
    return true;
}

// The internet connection (Retry or Cancel while it fails) and the maker's published message.
bool online(QWidget *parent)
{
    while (!IsInternetConnection())
        if (!vx::Dialogs::retryCancel(parent, RS(SiLang::rsServerUnavailable)))
            return false;
    // A working connection is not enough: a false result here stops the calling command as well.
    return ShowMessageForClient();
}

// Windows that read or write items need an open database.
bool databaseOpen()
{
    // The order of the tests matters, as the data module and its connection may each be null.
    const TDMVarnex *dm = vx::AppContext::current().DMVarnex;
    return dm && dm->ADConnection1 && dm->ADConnection1->Connected();
}

// Shows an import window over the browser; the number of items it stored.
template <class ImportWindow>
int itemsStoredBy(QWidget *browser)
{
    ImportWindow w(browser);
    vx::Dialogs::exec(&w);
    // The dialog's result is not looked at, only the count, so a window closed by Cancel after
    // storing items still leads to a refresh.
    return w.FiRecApplyCount;
}

// The item count of the database, read afresh.
int databaseItemCount()
{
    vx::DataSet *statistics = DMVarnex().tabStatistics;
    // Closing first makes open() run the query again; an open dataset would keep the row it read
    // earlier.
    statistics->close();
    statistics->open();
    return statistics->isEmpty() ? 0 : statistics->value(QStringLiteral("REC_COUNT")).toInt();
}

} // namespace

void TfrmVarnexCollection::CreateHandoffCommands()
{
    acnImportDataFromTXT = new QAction(QStringLiteral("From Text File (CSV)"), this);
    acnImportDataFromTXT->setObjectName(QStringLiteral("acnImportDataFromTXT"));
    connect(acnImportDataFromTXT, &QAction::triggered, this, vx::guard(this, &TfrmVarnexCollection::acnImportDataFromTXTExecute));
    acnImportDataFromDatabase = new QAction(QStringLiteral("From Varnex Database"), this);
    acnImportDataFromDatabase->setObjectName(QStringLiteral("acnImportDataFromDatabase"));
    connect(acnImportDataFromDatabase, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexCollection::acnImportDataFromDatabaseExecute));
    acnUpdateRecordsWeb = new QAction(QStringLiteral("Update Banknotes Automatically"), this);
    acnUpdateRecordsWeb->setObjectName(QStringLiteral("acnUpdateRecordsWeb"));
    connect(acnUpdateRecordsWeb, &QAction::triggered, this, vx::guard(this, &TfrmVarnexCollection::acnUpdateRecordsWebExecute));
    acnImportFromColnectAccount = new QAction(QStringLiteral("From Colnect Account"), this);
    acnImportFromColnectAccount->setObjectName(QStringLiteral("acnImportFromColnectAccount"));
    connect(acnImportFromColnectAccount, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexCollection::acnImportFromColnectAccountExecute));
    acnColnectDataSend = new QAction(QStringLiteral("Submit to Colnect"), this);
    acnColnectDataSend->setObjectName(QStringLiteral("acnColnectDataSend"));
    connect(acnColnectDataSend, &QAction::triggered, this, vx::guard(this, &TfrmVarnexCollection::acnColnectDataSendExecute));
    acnGoToColnect = new QAction(QStringLiteral("Go to Colnect"), this);
    acnGoToColnect->setObjectName(QStringLiteral("acnGoToColnect"));
    acnGoToColnect->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    acnGoToColnect->setEnabled(false); // the row handling enables it for items of the catalogue
    // Adding the action to the form lets its shortcut work without the button or a menu being
    // used.
    addAction(acnGoToColnect);
    connect(acnGoToColnect, &QAction::triggered, this, vx::guard(this, &TfrmVarnexCollection::acnGoToColnectExecute));
    // The signal's flag goes straight to setEnabled, so FRecordEvents must exist before this
    // method runs.
    connect(FRecordEvents, &CollectionRecordEvents::cataloguePageAvailable, acnGoToColnect, &QAction::setEnabled);
    acnAuctions = new QAction(QStringLiteral("Auctions"), this);
    acnAuctions->setObjectName(QStringLiteral("acnAuctions"));
    connect(acnAuctions, &QAction::triggered, this, vx::guard(this, &TfrmVarnexCollection::acnAuctionsExecute));
    // Must follow the creation of acnGoToColnect, which the panel's Colnect button takes as its
    // default action.
    CreateQuickOnlineSearch();
    acnPrintCurrentView = new QAction(QStringLiteral("Print Current View"), this);
    acnPrintCurrentView->setObjectName(QStringLiteral("acnPrintCurrentView"));
    connect(acnPrintCurrentView, &QAction::triggered, this, vx::guard(this, &TfrmVarnexCollection::acnPrintCurrentViewExecute));
    acnPrintCurrentViewCumulative = new QAction(QStringLiteral("Print Cumulative View"), this);
    acnPrintCurrentViewCumulative->setObjectName(QStringLiteral("acnPrintCurrentViewCumulative"));
    connect(acnPrintCurrentViewCumulative, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexCollection::acnPrintCurrentViewCumulativeExecute));
}

void TfrmVarnexCollection::ShowGridPrintPreview(vx::GridView *AView, const vx::GridPrintSettings &ASettings)
{
    // Declared before the preview, which holds a pointer to it, so it is destroyed after the
    // preview. The wait cursor covers only the filling and is gone when the preview opens.
    vx::PreparedDocument document;
    {
        KvxWaitCursor hourglass;
        PrintGridView(AView, ASettings, &document);
    }
    vx::PrintPreviewDialog preview(&document, this);
    vx::Dialogs::exec(&preview);
}

// The test against gvDetailsPicture relies on the order of the view constants: those up to and
// including it print as landscape tables, later ones as portrait cards without footers. A new view
// must be numbered on the right side of it.
void TfrmVarnexCollection::acnPrintCurrentViewExecute()
{
    vx::GridView *view = ActiveGridView();
    if (!view)
        return;
    // tables across the page with their footers as shown; cards down the page
    const bool table = ShownGridView() <= gvDetailsPicture;
    vx::GridPrintSettings settings;
    settings.landscape = table;
    settings.footers = table && view->footerVisible();
    ShowGridPrintPreview(view, settings);
}

void TfrmVarnexCollection::acnPrintCurrentViewCumulativeExecute()
{
    // the sums are computed only while their tab shows: a print of them computes them first
    if (!tabCumulative->isActive())
        SetDataSetCumulative();
    // The footers are asked for in every case here, whereas the print of the current view follows
    // what the screen shows.
    vx::GridPrintSettings settings;
    settings.landscape = true;
    settings.footers = true;
    ShowGridPrintPreview(dbgCumulative, settings);
}

void TfrmVarnexCollection::acnUpdateRecordsWebExecute()
{
    // The local checks come first and online() last, because it can ask the user to retry; a
    // closed database or a running download ends the command before that.
    if (!databaseOpen() || catalogueDownloadRunning() || !online(this))
        return;
    int updated = 0;
    {
        KvxWaitCursor hourglass;
        TfrmVarnexUpdateDataFromWeb w(this);
        const QStringList selected = SelectedItemIDs();
        w.FiAllItems = databaseItemCount();
        w.FiMainFormItems = FRecCount;
        w.FiSelectedItems = int(selected.size());
        w.FsMainFormFilter = GetMainFormFilter();
        // one selected item is the current one; none leaves the list empty
        w.FstRecSelectedIDs = selected;
        // The window has to be built inside this block and live through exec, so the cursor is
        // given back by hand instead of at the end of the scope.
        hourglass.release();
        vx::Dialogs::exec(&w);
        // Taken while the window still exists; the block then destroys it before any refresh
        // starts.
        updated = w.FiRecUpdatedCount;
    }
    if (updated > 0)
        RefreshAfterDataChange();
}

void TfrmVarnexCollection::acnColnectDataSendExecute()
{
    if (!databaseOpen())
        return;
    TfrmVarnexColnectSendData w(this);
    const QStringList selected = SelectedItemIDs();
    w.FiAllItems = databaseItemCount();
    w.FiMainFormItems = FRecCount;
    // This counts the real selection, not the IDs handed over. Three selected rows give 3 and
    // three IDs; no selection gives 0, yet FstItemsIDs below still receives the current row's ID.
    w.FiSelectedItems = int(selected.size());
    w.FsMainFormFilter = GetMainFormFilter();
    w.FsMainOrderBy = GetMainFormSortOrder();
    // the selected items, the one selected even where it is not the current row; none: the current one
    if (!selected.isEmpty())
        w.FstItemsIDs = selected;
    else if (tabCollectionList->isActive() && !tabCollectionList->isEmpty())
        w.FstItemsIDs << tabCollectionList->value(QStringLiteral("ID")).toString();
    // No reload follows, unlike after the imports and the web update.
    vx::Dialogs::exec(&w);
}

void TfrmVarnexCollection::acnImportFromColnectAccountExecute()
{
    if (!databaseOpen() || catalogueDownloadRunning() || !online(this))
        return;
    // When nothing was stored, the page and its lists are left as they are.
    if (itemsStoredBy<TfrmVarnexImportFromColnectAccount>(this) > 0)
        RefreshAfterDataChange();
}

void TfrmVarnexCollection::acnGoToColnectExecute()
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return;
    const QString number = tabCollectionList->value(QStringLiteral("UNIQUE_NUMBER")).toString().trimmed();
    if (number.isEmpty()) {
        // Without a number there is no page to address. The action is enabled again when
        // cataloguePageAvailable next reports true.
        acnGoToColnect->setEnabled(false);
        return;
    }
    // The number is appended as the last part of the path, so 12345 ends it as "banknote/12345".
    // No slash is put after the site's address, which must therefore bring its own.
    OpenCheckedWebLink(this, vx::ServiceAddresses::collectorsSite() + QStringLiteral("en/banknotes/banknote/") + number);
}

void TfrmVarnexCollection::CreateQuickOnlineSearch()
{
    panQuickOnlineSearch = new QFrame(pnlNavBar);
    panQuickOnlineSearch->setObjectName(QStringLiteral("panQuickOnlineSearch"));
    panQuickOnlineSearch->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(panQuickOnlineSearch);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *head = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Quick online search"), panQuickOnlineSearch);
    caption->setObjectName(QStringLiteral("labQuickOnlineSearch"));
    imgQuickOnlineSearch = new QToolButton(panQuickOnlineSearch);
    imgQuickOnlineSearch->setObjectName(QStringLiteral("imgQuickOnlineSearch"));
    imgQuickOnlineSearch->setAutoRaise(true);
    // Tag 0 means expanded and 1 collapsed; imgQuickOnlineSearchClick reads it to choose the next
    // state.
    imgQuickOnlineSearch->setProperty("Tag", 0);
    imgQuickOnlineSearch->setArrowType(Qt::UpArrow);
    connect(imgQuickOnlineSearch, &QToolButton::clicked, this, vx::guard(this, &TfrmVarnexCollection::imgQuickOnlineSearchClick));
    head->addWidget(caption, 1);
    head->addWidget(imgQuickOnlineSearch);
    layout->addLayout(head);

    // The order must match the cases of QuickOnlineSearchText: the caption at index 0 searches
    // with parameter 1, the one at index 3 with parameter 4.
    const char *captions[] = {"Country + Series + Year of Issue", "Country + Year of Issue", "Country + World Paper M. No.",
                              "Series + Year of Issue"};
    for (int p = 0; p < 4; ++p) {
        QAction *&a = acnQuickOnlineSearchPar[size_t(p)];
        a = new QAction(QString::fromLatin1(captions[p]), this);
        a->setObjectName(QStringLiteral("acnQuickOnlineSearchPar%1").arg(p + 1));
        // The same four actions sit in all three menus, so the site cannot be captured here; it is
        // read from FQuickSearchTarget when the action fires.
        connect(a, &QAction::triggered, this, vx::guard([this, p] { QuickOnlineSearch(FQuickSearchTarget, p + 1); }));
    }
    // two rows of two: the sites' names stay whole in the narrow panel
    auto *buttons = new QGridLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    int at = 0;
    // The targets 2 to 4 are the numbers QuickOnlineSearch accepts, and the order of the rows sets
    // each button's place in the grid.
    const struct {
        QToolButton *TfrmVarnexCollection::*button;
        const char *name;
        const char *caption;
        int target;
    } sites[] = {{&TfrmVarnexCollection::btnQuickOnlineSearchbidStart, "btnQuickOnlineSearchbidStart", "bidStart", 2},
                 {&TfrmVarnexCollection::btnQuickOnlineSearchDelcampe, "btnQuickOnlineSearchDelcampe", "Delcampe", 3},
                 {&TfrmVarnexCollection::btnQuickOnlineSearcheBay, "btnQuickOnlineSearcheBay", "eBay", 4}};
    for (const auto &site : sites) {
        auto *b = new QToolButton(panQuickOnlineSearch);
        this->*site.button = b;
        b->setObjectName(QLatin1String(site.name));
        b->setText(QLatin1String(site.caption));
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // the menu's entries search on the site whose button opened it
        auto *menu = new QMenu(b);
        menu->setObjectName(QLatin1String(site.name) + QStringLiteral("Menu"));
        menu->addSection(QStringLiteral("Search by"))->setObjectName(QLatin1String(site.name) + QStringLiteral("SearchBy"));
        // Index 1, country and year, comes first; it is the same search that a plain click on the
        // button runs.
        for (int p : {1, 0, 2, 3})
            menu->addAction(acnQuickOnlineSearchPar[size_t(p)]);
        b->setMenu(menu);
        // Copied because the table and the loop variable are gone by the time the lambdas run.
        const int target = site.target;
        connect(menu, &QMenu::aboutToShow, this, [this, target] { FQuickSearchTarget = target; });
        // Setting the target to 0 at once would make QuickOnlineSearch ignore the chosen entry.
        // For bidStart the order is: 2 on opening, the entry's search with 2, then 0 from the
        // timer.
        connect(menu, &QMenu::aboutToHide, this, [this] {
            // the entry's action runs after the menu has closed
            QTimer::singleShot(0, this, [this] { FQuickSearchTarget = 0; });
        });
        // A plain click passes its own site and does not depend on FQuickSearchTarget.
        connect(b, &QToolButton::clicked, this, vx::guard([this, target] { QuickOnlineSearch(target, 2); }));
        // The three sites land in cells (0,0), (0,1) and (1,0), leaving (1,1) for the Colnect
        // button below. A fourth site in the table would fall into that same cell.
        buttons->addWidget(b, at / 2, at % 2);
        ++at;
    }
    btnQuickOnlineSearchColnect = new QToolButton(panQuickOnlineSearch);
    btnQuickOnlineSearchColnect->setObjectName(QStringLiteral("btnQuickOnlineSearchColnect"));
    btnQuickOnlineSearchColnect->setDefaultAction(acnGoToColnect);
    btnQuickOnlineSearchColnect->setText(QStringLiteral("Colnect"));
    btnQuickOnlineSearchColnect->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A tool button takes its text again from its default action whenever the action changes, for
    // example when a new row enables it. This puts the short name back over "Go to Colnect".
    connect(acnGoToColnect, &QAction::changed, btnQuickOnlineSearchColnect,
            [this] { btnQuickOnlineSearchColnect->setText(QStringLiteral("Colnect")); });
    buttons->addWidget(btnQuickOnlineSearchColnect, 1, 1);
    panQuickOnlineSearchButtons = new QWidget(panQuickOnlineSearch);
    panQuickOnlineSearchButtons->setLayout(buttons);
    layout->addWidget(panQuickOnlineSearchButtons);
    // The same height is used for the expanded state in imgQuickOnlineSearchClick; change both
    // together.
    panQuickOnlineSearch->setFixedHeight(89);
    if (auto *nav = qobject_cast<QVBoxLayout *>(pnlNavBar->layout()))
        nav->addWidget(panQuickOnlineSearch);
}

void TfrmVarnexCollection::imgQuickOnlineSearchClick()
{
    // Tag still holds the state before the click. From 0 the panel collapses: Tag 1, down arrow,
    // buttons hidden, height 20. The next click restores 0, the up arrow and 89. Since the height
    // is fixed, hiding the buttons alone would not shrink the panel.
    const bool collapse = imgQuickOnlineSearch->property("Tag").toInt() == 0;
    imgQuickOnlineSearch->setProperty("Tag", collapse ? 1 : 0);
    imgQuickOnlineSearch->setArrowType(collapse ? Qt::DownArrow : Qt::UpArrow);
    panQuickOnlineSearchButtons->setVisible(!collapse);
    panQuickOnlineSearch->setFixedHeight(collapse ? 20 : 89);
}

QString TfrmVarnexCollection::QuickOnlineSearchText(int Parameters) const
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return QString();
    const auto field = [this](const char *name) { return tabCollectionList->value(QLatin1String(name)).toString(); };
    QStringList parts;
    // Country "Peru" and year "1968" give "Peru 1968" for parameter 2. If both are empty, only the
    // joining blank remains, trimming removes it, and QuickOnlineSearch opens nothing.
    switch (Parameters) {
    case 1: parts = {field("COU_NAME"), field("SERIES"), field("ISSUED_YEAR")}; break;
    case 2: parts = {field("COU_NAME"), field("ISSUED_YEAR")}; break;
    case 3: parts = {field("COU_NAME"), field("WORLD_PAPER_MONEY_NUMBER")}; break;
    case 4: parts = {field("SERIES"), field("ISSUED_YEAR")}; break;
    default: return QString();
    }
    // an empty field leaves its double blank inside the text
    return parts.join(QLatin1Char(' ')).trimmed();
}

void TfrmVarnexCollection::QuickOnlineSearch(int Target, int Parameters)
{
    static const AuctionSite sites[] = {AuctionSite::bidStart, AuctionSite::Delcampe, AuctionSite::eBay};
    // Protects the index Target - 2 below, and also drops an entry fired while no menu has set a
    // site, when the target is 0.
    if (Target < 2 || Target > 4)
        return;
    const QString text = QuickOnlineSearchText(Parameters);
    if (text.isEmpty())
        return;
    OpenCheckedWebLink(this, AuctionSearchUrl(sites[Target - 2], text));
}

void TfrmVarnexCollection::acnImportDataFromDatabaseExecute()
{
    if (!databaseOpen() || catalogueDownloadRunning())
        return;
    vx::IModuleHost *host = vx::ModuleHost();
    bool refresh = false;
    {
        // Declared first and so destroyed last: the window goes, then the managing flag is
        // cleared, and only then do the controls follow the dataset again.
        vx::ControlsDisabled off(*tabCollectionList);
        // the database is being managed while the import runs
        struct Managing {
            vx::IModuleHost *host;
            // Tying the flag to an object's lifetime clears it even if the import window throws. A
            // missing host is allowed in both directions.
            explicit Managing(vx::IModuleHost *h) : host(h)
            {
                if (host)
                    host->SetDatabaseManage(true);
            }
            ~Managing()
            {
                if (host)
                    host->SetDatabaseManage(false);
            }
        } managing(host);
        TfrmVarnexImportDataFromDatabase w(this);
        vx::Dialogs::exec(&w);
        refresh = w.FNeedRefresh;
    }
    // The refresh waits until the block above has ended, so it runs with the controls connected
    // and the managing flag off.
    if (!refresh)
        return;
    // both connections were pointed elsewhere and back: every list and every module reads anew
    DMVarnexList().SetDataSetApplicationStart();
    // With a host, the refresh goes through it to the active form; without one, the browser
    // activates itself.
    if (host)
        host->RefreshActiveForm();
    else
        FormActivate(true);
}

void TfrmVarnexCollection::acnAuctionsExecute()
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return;
    TfrmVarnexDlgOnlineAuctions w(this);
    // The fields are passed as text, so a null one reaches the window as an empty string.
    w.FCountry = tabCollectionList->value(QStringLiteral("COU_NAME")).toString();
    w.FYear = tabCollectionList->value(QStringLiteral("ISSUED_YEAR")).toString();
    w.FWorldPaperMoneyNo = tabCollectionList->value(QStringLiteral("WORLD_PAPER_MONEY_NUMBER")).toString();
    vx::Dialogs::exec(&w);
}

void TfrmVarnexCollection::acnImportDataFromTXTExecute()
{
    // Reading a text file needs no internet connection, so online() is not asked here.
    if (!databaseOpen() || catalogueDownloadRunning())
        return;
    if (itemsStoredBy<TfrmVarnexImportDataFromTXT>(this) > 0)
        RefreshAfterDataChange();
}

void TfrmVarnexCollection::RefreshAfterDataChange()
{
    // new names and countries in the value lists first, then the lists and the page that count them;
    // the whole country and people lists too, so that their windows show what the import made
    TDMVarnexList &lists = DMVarnexList();
    lists.SetDataSetTagsDoDefault();
    // Only lists that are open are read again; a closed one holds no old rows to replace.
    for (vx::DataSet *list : {lists.tabCountry, lists.tabPeople})
        if (list->isActive())
            list->refresh();
    // Lasts to the end of the method, so the busy state covers the status lists as well as the
    // page itself.
    KvxBusyGuard busy(vx::dialogParent(), this);
    FStatusLists->SetDataSetFilteredBy(true);
    FStatusLists->statusLists->SetViewByStatusGrid(true);
    SetDataSetMain(true, -1);
}
