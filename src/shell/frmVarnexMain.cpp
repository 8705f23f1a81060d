// The main window's components: actions, ribbon, backstage view, navigation bar, pages, progress
// panel and status bar.
#include "shell/frmVarnexMain.h"

#include "shell/frmVarnexDlgAbout.h"

#include "exchange/CataloguePictureFiles.h"

#include "exchange/frmVarnexDlgDownload.h"

#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Icons.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabHost.h"
#include "shell/ModulePlaceholders.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Fetches an icon by its index in the data module's image list. Without a data module it returns
// an empty QIcon, so the window can still be built, only without these pictures. The result is
// read while the components are created, so the data module has to be in the context before the
// window is constructed for the icons to appear.
QIcon Glyph(int index)
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMKovalt)
        return QIcon();
    return ctx.DMKovalt->MainImageList.Icon(index);
}

} // namespace

// Builds the whole window in a fixed order: module form classes, actions, ribbon, backstage, body,
// status bar, timers, translation and at last FormCreate. Parts is moved into FParts in the
// initializer list, so the body must read FParts and not the emptied parameter.
TfrmVarnexMain::TfrmVarnexMain(TfrmVarnexMainParts Parts, QWidget *parent)
    : QMainWindow(parent), FParts(std::move(Parts))
{
    setObjectName(QStringLiteral("frmVarnexMain"));
    // The caller may supply its own form class for a module. An entry whose Meta is null counts as
    // not supplied and is filled with the class ModuleFormClass returns for that group, so after
    // this loop the three groups have been given an entry either way.
    for (vx::ModuleGroup group : {vx::ModuleHome, vx::ModuleCollection, vx::ModuleStatistics})
        if (!FParts.ModuleForms[group].Meta)
            FParts.ModuleForms[group] = ModuleFormClass(group);

    // The actions come first because the ribbon and the backstage take the action pointers while
    // they add their buttons; called later, those buttons would get pointers that are not set yet.
    CreateActions();
    CreateRibbon();
    // Must follow CreateRibbon, since its last step attaches the finished backstage view to
    // Ribbon.
    CreateBackstage();
    CreateBody();
    CreateStatusBar();

    // A single shot with an interval of 1 ms: once started, tmrOnShowTimer runs one time from the
    // event loop, after the code that started the timer has returned. These lines only set the
    // timer up and do not start it.
    tmrOnShow = new QTimer(this);
    tmrOnShow->setObjectName(QStringLiteral("tmrOnShow"));
    tmrOnShow->setInterval(1);
    tmrOnShow->setSingleShot(true);
    connect(tmrOnShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexMain::tmrOnShowTimer));
    // Not a single shot, so once started it calls tmrCAPISearchTimer about five times a second
    // (every 200 ms) until it is stopped.
    tmrCAPISearch = new QTimer(this);
    tmrCAPISearch->setObjectName(QStringLiteral("tmrCAPISearch"));
    tmrCAPISearch->setInterval(200);
    // Fires once, 5000 ms after its start. Starting it again while it runs begins the five seconds
    // anew, and stopping it in time means tmrCAPIForceStopTimer is not called.
    tmrCAPIForceStop = new QTimer(this);
    tmrCAPIForceStop->setObjectName(QStringLiteral("tmrCAPIForceStop"));
    tmrCAPIForceStop->setInterval(5000);
    tmrCAPIForceStop->setSingleShot(true);
    connect(tmrCAPISearch, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexMain::tmrCAPISearchTimer));
    connect(tmrCAPIForceStop, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexMain::tmrCAPIForceStopTimer));

    // Runs when the components of all the Create methods exist, because it is handed the window as
    // a whole; a widget or action added to the window after this call is not there to be
    // translated by it.
    vx::translateForm(this);
    // Comes last so that it can use each component, the timers included, and finds the captions
    // already translated.
    FormCreate();
}

// Creates the commands of the window and connects them. One QAction serves several places, for
// example acnSettings in the quick access bar and in the backstage, so its handler is connected
// once here and not at each button.
void TfrmVarnexMain::CreateActions()
{
    // Takes the member pointer by reference, so one call both creates the action and stores it in
    // its member. The action's parent is the window, which deletes it.
    const auto make = [this](QAction *&action, const char *name, const QString &caption, int glyph,
                             const QKeySequence &shortcut = QKeySequence()) {
        action = new QAction(caption, this);
        // The object name repeats the member's name, so the action can be found by name among the
        // window's children. Keep the two equal when renaming.
        action->setObjectName(QLatin1String(name));
        action->setIcon(Glyph(glyph));
        // The default argument is an empty sequence, which leaves the action without a shortcut.
        // In the calls below only acnExit and acnHelpFile pass one.
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        // Qt handles an action's shortcut only when the action belongs to a widget. Adding it to
        // the window itself keeps the shortcut working whichever ribbon tab is in front.
        addAction(action);
    };
    make(acnSettings, "acnSettings", QStringLiteral("Settings"), 20);
    make(acnDataCountry, "acnDataCountry", QStringLiteral("Country"), 30);
    make(acnDataKeywords, "acnDataKeywords", QStringLiteral("Keywords"), 31);
    make(acnDataStatus, "acnDataStatus", QStringLiteral("Status"), 32);
    make(acnDataQuantites, "acnDataQuantites", QStringLiteral("Quantities"), 33);
    make(acnDataPeople, "acnDataPeople", QStringLiteral("People"), 34);
    make(acnDefaultValues, "acnDefaultValues", QStringLiteral("Default Values"), 35);
    make(acnDatabaseManage, "acnDatabaseManage", QStringLiteral("Manage Database"), 40);
    make(acnDatabaseRestore, "acnDatabaseRestore", QStringLiteral("Restore Database"), 41);
    make(acnDatabaseBackup, "acnDatabaseBackup", QStringLiteral("Backup Database"), 42);
    // The keys come from ExitKeys(); if that gives an empty sequence, the test in make leaves the
    // command without a shortcut.
    make(acnExit, "acnExit", QStringLiteral("Exit"), 50, ExitKeys());
    make(acnModuleHome, "acnModuleHome", QStringLiteral("Home"), 1);
    make(acnModuleCollection, "acnModuleCollection", QStringLiteral("Collection"), 2);
    make(acnModuleStatistics, "acnModuleStatistics", QStringLiteral("Statistics"), 3);
    make(acnHelpFile, "acnHelpFile", QStringLiteral("Help"), 60, QKeySequence(Qt::Key_F1));
    make(acnOnlineSupport, "acnOnlineSupport", QStringLiteral("Online Support"), 61);
    make(acnContactUs, "acnContactUs", QStringLiteral("Contact Us"), 62);
    make(acnHomepage, "acnHomepage", QStringLiteral("Homepage"), 63);
    make(acnAbout, "acnAbout", QStringLiteral("About"), 64);

    // Exit goes through close(), so the window gets a normal close event, as with the button in
    // its title bar, and a close handler can still refuse.
    connect(acnExit, &QAction::triggered, this, vx::guard([this] { close(); }));
    connect(acnModuleHome, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnModuleHomeExecute));
    connect(acnModuleCollection, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexMain::acnModuleCollectionExecute));
    connect(acnModuleStatistics, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexMain::acnModuleStatisticsExecute));
    // From here on each remaining command is tied to its own Execute method. A command added with
    // make above also needs a connection here, or its buttons can be clicked without effect.
    connect(acnDataKeywords, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnDataKeywordsExecute));
    connect(acnDataStatus, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnDataStatusExecute));
    connect(acnDataCountry, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnDataCountryExecute));
    connect(acnDataQuantites, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnDataQuantitesExecute));
    connect(acnDataPeople, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnDataPeopleExecute));
    connect(acnDefaultValues, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnDefaultValuesExecute));
    connect(acnSettings, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnSettingsExecute));
    connect(acnHelpFile, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnHelpFileExecute));
    connect(acnOnlineSupport, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnOnlineSupportExecute));
    connect(acnHomepage, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnHomepageExecute));
    connect(acnAbout, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnAboutExecute));
    connect(acnContactUs, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnContactUsExecute));
    connect(acnDatabaseManage, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnDatabaseManageExecute));
    connect(acnDatabaseBackup, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnDatabaseBackupExecute));
    connect(acnDatabaseRestore, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMain::acnDatabaseRestoreExecute));
}

// Fills the four tabs with two kinds of buttons. Those given an action of this window work at
// once; those created without one mostly start disabled and are handed to the module forms through
// ribbonItem(), which is how a form reaches them. Needs the actions from CreateActions and runs
// before the navigation bar exists.
void TfrmVarnexMain::CreateRibbon()
{
    Ribbon = new vx::Ribbon(QStringLiteral("Ribbon"), this);
    rtModulHome = Ribbon->addTab(QStringLiteral("rtModulHome"), QStringLiteral("Home"));
    rtModulCollections = Ribbon->addTab(QStringLiteral("rtModulCollections"), QStringLiteral("Collection"));
    rtModulStatistics = Ribbon->addTab(QStringLiteral("rtModulStatistics"), QStringLiteral("Statistics"));
    rtData = Ribbon->addTab(QStringLiteral("rtData"), QStringLiteral("Data"));

    // Home
    vx::RibbonGroup *modules = rtModulHome->addGroup(QStringLiteral("rbgModules"), QStringLiteral("Modules"));
    // The caption given here is only the starting text; the handler below replaces it with the
    // text of the active module's action when that action changes.
    btnBarSubModule = modules->addSubMenu(QStringLiteral("btnBarSubModule"), QStringLiteral("Collection"));
    btnModuleHome = btnBarSubModule->addItem(QStringLiteral("btnModuleHome"), QStringLiteral("Home"), acnModuleHome);
    btnModuleCollection =
        btnBarSubModule->addItem(QStringLiteral("btnModuleCollection"), QStringLiteral("Collection"), acnModuleCollection);
    btnModuleStatistics =
        btnBarSubModule->addItem(QStringLiteral("btnModuleStatistics"), QStringLiteral("Statistics"), acnModuleStatistics);
    // The three module entries can show a check mark, so the menu can point out which module is
    // active.
    for (vx::RibbonItem *item : {btnModuleHome, btnModuleCollection, btnModuleStatistics})
        item->setCheckStyle(true);
    // The sub-menu shows the command of the active module as that command reads now (a language
    // switch translates the commands).
    for (QAction *action : {acnModuleHome, acnModuleCollection, acnModuleStatistics})
        connect(action, &QAction::changed, this, [this, action] {
            // The position in this array is the group's index in the navigation bar, so the order
            // must stay the same as in vx::ModuleGroup and as the addGroup calls in CreateBody.
            const QAction *active[] = {acnModuleHome, acnModuleCollection, acnModuleStatistics};
            // The ribbon is built before the navigation bar, so a change signalled in between
            // finds no NavBar; -1 then makes the test below fail and the caption stays as it is.
            const int group = NavBar ? NavBar->activeGroupIndex() : -1;
            // QAction::changed is sent for a change of any property and by each of the three
            // actions, so only the active module's action may set the caption. With group 1
            // active, active[1] is acnModuleCollection: a change of acnModuleHome is ignored,
            // while one of acnModuleCollection copies its text.
            if (group >= 0 && group <= vx::ModuleStatistics && active[group] == action)
                btnBarSubModule->setCaption(action->text());
        });
    vx::RibbonGroup *support = rtModulHome->addGroup(QStringLiteral("rbgSupport"), QStringLiteral("Support"));
    // These buttons are given an action of this window, so they need no binding by a module form
    // and stay enabled from the start.
    support->addLargeButton(QStringLiteral("btnHelp"), QStringLiteral("Help"), acnHelpFile);
    support->addLargeButton(QStringLiteral("btnOnlineSupport"), QStringLiteral("Online Support"), acnOnlineSupport);
    vx::RibbonGroup *about = rtModulHome->addGroup(QStringLiteral("rbgAbout"), QStringLiteral("About"));
    about->addLargeButton(QStringLiteral("btnAbout"), QStringLiteral("About"), acnAbout);
    about->addLargeButton(QStringLiteral("btnHomepage"), QStringLiteral("Homepage"), acnHomepage);
    vx::RibbonGroup *exitGroup = rtModulHome->addGroup(QStringLiteral("rbgExit"), QStringLiteral("Exit"));
    exitGroup->addLargeButton(QStringLiteral("btnExit"), QStringLiteral("Exit"), acnExit);

    // Collection: the item commands, the grid views; the browser's own commands bind to its actions
    // when it exists.
    vx::RibbonGroup *records =
        rtModulCollections->addGroup(QStringLiteral("rbgCollectionRecords"), QStringLiteral("Banknotes"));
    vx::RibbonGroup *view = rtModulCollections->addGroup(QStringLiteral("rbgCollectionView"), QStringLiteral("View"));
    // The four entries of this menu are handled by the window itself through
    // SetCollectionGridView, so unlike the other item commands of this tab they are not disabled
    // here.
    btnBarSubView = view->addSubMenu(QStringLiteral("btnBarSubView"), QStringLiteral("Table View"));
    btnCollectionGridViewDetail = btnBarSubView->addItem(QStringLiteral("btnCollectionGridViewDetail"), QStringLiteral("Detail"));
    btnCollectionGridViewDetailPicture =
        btnBarSubView->addItem(QStringLiteral("btnCollectionGridViewDetailPicture"), QStringLiteral("Detail and Image"));
    btnCollectionGridViewCardDetailPicture =
        btnBarSubView->addItem(QStringLiteral("btnCollectionGridViewCardDetailPicture"), QStringLiteral("Card Detail"));
    btnCollectionGridViewCardPicture =
        btnBarSubView->addItem(QStringLiteral("btnCollectionGridViewCardPicture"), QStringLiteral("Card Image"));
    // The position in this array is the number of the view: it goes to SetCollectionGridView and
    // also picks the icon. For i = 2 that is Card Detail with glyph 72. Reordering the array
    // changes both.
    const vx::RibbonItem *views[] = {btnCollectionGridViewDetail, btnCollectionGridViewDetailPicture,
                                     btnCollectionGridViewCardDetailPicture, btnCollectionGridViewCardPicture};
    for (int i = 0; i < 4; ++i) {
        // The array only adds const to pointers whose members are not const, so the cast takes
        // nothing away from a truly constant object; it is needed because the setters below change
        // the item.
        auto *item = const_cast<vx::RibbonItem *>(views[i]);
        item->setCheckStyle(true);
        item->setIcon(Glyph(70 + i));
        // The index is captured by value, so each entry keeps its own number after the loop has
        // ended. A reference would point to a loop variable that no longer exists when the user
        // clicks.
        connect(item, &QAction::triggered, this, vx::guard([this, i] { SetCollectionGridView(i); }));
    }
    // The menu starts with the same picture as its first entry, the detail view, which has glyph
    // 70 + 0.
    btnBarSubView->setPicture(Glyph(70));
    // Until the module form binds them, the buttons of its commands wait disabled.
    const auto unbound = [](vx::RibbonItem *item, bool checkStyle, const QIcon &icon) {
        // Puts an item into its waiting state and returns the same pointer, so that the helpers
        // below can create, prepare and hand over an item in one expression. The check style is
        // for commands that are switched on and off; plain commands pass false.
        item->setCheckStyle(checkStyle);
        item->setIcon(icon);
        // There is no handler behind the item yet. Whoever binds a command to it also has to see
        // that it is enabled again.
        item->setEnabled(false);
        return item;
    };
    // Creates a large button with an icon from the image list. The button is only a holder: what
    // is stored in the member is its item(), since ribbonItem() hands out items. The helpers
    // capture by reference, which is fine as they are used only inside this method.
    const auto large = [&](vx::RibbonGroup *g, const char *name, const QString &caption, bool check, int glyph) {
        return unbound(g->addLargeButton(QLatin1String(name), caption)->item(), check, Glyph(glyph));
    };
    // The same for the check buttons of the layout group; the check style is fixed to true because
    // such a button shows a state.
    const auto small = [&](vx::RibbonGroup *g, const char *name, const QString &caption, int glyph) {
        return unbound(g->addCheckButton(QLatin1String(name), caption)->item(), true, Glyph(glyph));
    };
    btnCollectionShowDetail = large(view, "btnCollectionShowDetail", QStringLiteral("Show Detail"), true, 74);
    btnCollectionShowDetailsBottom =
        large(view, "btnCollectionShowDetailsBottom", QStringLiteral("Show Bottom Details"), true, 75);
    btnSubExportView = view->addSubMenu(QStringLiteral("btnSubExportView"), QStringLiteral("Export View"));
    btnSubExportView->setPicture(Glyph(81));
    // The export entries take their icons by name from the icon theme instead of by index from the
    // image list, so they do not depend on the data module as Glyph does.
    const auto viewExport = [&](const char *name, const QString &caption, const char *icon) {
        return unbound(btnSubExportView->addItem(QLatin1String(name), caption), false, vx::themeIcon(QLatin1String(icon)));
    };
    btnExportViewXLSX = viewExport("btnExportViewXLSX", QStringLiteral("Export to Excel (*.xlsx)"), "x-office-spreadsheet");
    btnExportViewXML = viewExport("btnExportViewXML", QStringLiteral("Export to XML"), "text-xml");
    btnExportViewHTML = viewExport("btnExportViewHTML", QStringLiteral("Export to HTML"), "text-html");
    // Divides the document formats above from the two picture formats below.
    btnSubExportView->addSeparator();
    btnExportViewJPG = viewExport("btnExportViewJPG", QStringLiteral("Export to JPG Image"), "image-jpeg");
    btnExportViewBMP = viewExport("btnExportViewBMP", QStringLiteral("Export to BMP Image"), "image-bmp");
    btnCollectionPrintPreview = unbound(view->addLargeButton(QStringLiteral("btnCollectionPrintPreview"), QStringLiteral("Print Preview"))->item(),
                                        false, vx::themeIcon(QStringLiteral("document-print-preview")));
    btnCollectionPrintCurrentView = unbound(
        view->addLargeButton(QStringLiteral("btnCollectionPrintCurrentView"), QStringLiteral("Print Current View"))->item(), false,
        vx::themeIcon(QStringLiteral("document-print")));
    btnCollectionPrintCurrentViewCumulative =
        unbound(view->addLargeButton(QStringLiteral("btnCollectionPrintCurrentViewCumulative"), QStringLiteral("Print Cumulative View"))
                    ->item(),
                false, vx::themeIcon(QStringLiteral("document-print")));
    // Fills the records group, which was created before the view group although its buttons follow
    // only here. The buttons are plain commands, without a check style, and take theme icons.
    const auto command = [&](const char *name, const QString &caption, const char *icon) {
        return unbound(records->addLargeButton(QLatin1String(name), caption)->item(), false, vx::themeIcon(QLatin1String(icon)));
    };
    btnCollectionAddSingle = command("btnCollectionAddSingle", QStringLiteral("Add Banknotes Manually"), "document-new");
    btnCollectionAddWebSearch = command("btnCollectionAddWebSearch", QStringLiteral("Add Banknotes Automatically"), "download");
    btnCollectionAddSingleClone = command("btnCollectionAddSingleClone", QStringLiteral("Clone Existing Banknote"), "edit-copy");
    btnCollectionEditSingle = command("btnCollectionEditSingle", QStringLiteral("Edit Banknotes"), "document-edit");
    btnCollectionEditMulti = command("btnCollectionEditMulti", QStringLiteral("Edit Multi Banknotes"), "edit-select-all");
    btnCollectionEditMultiQuantites =
        command("btnCollectionEditMultiQuantites", QStringLiteral("Edit Multi Quantities"), "accessories-calculator");
    btnCollectionEditMultiTable =
        command("btnCollectionEditMultiTable", QStringLiteral("Edit Multi Banknotes (Table)"), "table");
    btnCollectionDelete = command("btnCollectionDelete", QStringLiteral("Delete Banknotes"), "edit-delete");
    btnCollectionEditKeywords = command("btnCollectionEditKeywords", QStringLiteral("Edit Keyword"), "tag");
    btnCollectionUpdateRecordsWeb =
        command("btnCollectionUpdateRecordsWeb", QStringLiteral("Update Banknotes Automatically"), "view-refresh");
    btnCollectionColnectDataSend = command("btnCollectionColnectDataSend", QStringLiteral("Submit to Colnect"), "mail-send");
    btnCollectionGoToColnect = command("btnCollectionGoToColnect", QStringLiteral("Go to Colnect"), "internet-web-browser");
    vx::RibbonGroup *layout = rtModulCollections->addGroup(QStringLiteral("rbgCollectionLayout"), QStringLiteral("Layout"));
    btnSubCollectionPictureSize =
        layout->addSubMenu(QStringLiteral("btnSubCollectionPictureSize"), QStringLiteral("Picture Size"));
    btnSubCollectionPictureSize->setPicture(Glyph(76));
    // The menu button itself is disabled too, not only its entries. Both have to be enabled by the
    // binding form, which gets the button's item under the value btnSubCollectionPictureSize of
    // ribbonItem().
    btnSubCollectionPictureSize->item()->setEnabled(false);
    // Size and quality are choices, so these entries have the check style and can show which one
    // is in force. They share one menu but form two sets: three sizes and two qualities.
    const auto sizeItem = [&](const char *name, const QString &caption, const char *icon) {
        return unbound(btnSubCollectionPictureSize->addItem(QLatin1String(name), caption), true,
                       vx::themeIcon(QLatin1String(icon)));
    };
    btnGridPictureSmall = sizeItem("btnGridPictureSmall", QStringLiteral("Small"), "zoom-out");
    btnGridPictureMedium = sizeItem("btnGridPictureMedium", QStringLiteral("Medium"), "zoom-original");
    btnGridPictureLarge = sizeItem("btnGridPictureLarge", QStringLiteral("Large"), "zoom-in");
    btnGridPictureQualitySmall =
        sizeItem("btnGridPictureQualitySmall", QStringLiteral("Low Quality Images"), "image-x-generic");
    btnGridPictureQualityLarge =
        sizeItem("btnGridPictureQualityLarge", QStringLiteral("High Quality Images"), "view-preview");
    btnCollectionShowGridLines = small(layout, "btnCollectionShowGridLines", QStringLiteral("Show Grid Lines"), 77);
    btnCollectionAutoWidth = small(layout, "btnCollectionAutoWidth", QStringLiteral("Auto Width"), 78);
    btnCollectionShowIndicator = small(layout, "btnCollectionShowIndicator", QStringLiteral("Show Indicator"), 79);
    btnCollectionGridShowFooter = small(layout, "btnCollectionGridShowFooter", QStringLiteral("Show Footer - Sums"), 82);
    vx::RibbonGroup *search = rtModulCollections->addGroup(QStringLiteral("rbgCollectionSearch"), QStringLiteral("Search"));
    btnCollectionAdvancedSearch =
        large(search, "btnCollectionAdvancedSearch", QStringLiteral("Advanced Search"), true, 83);
    // Like command, but with the group as a parameter, because the search group and the layout
    // group both get such buttons.
    const auto groupCommand = [&](vx::RibbonGroup *g, const char *name, const QString &caption, const char *icon) {
        return unbound(g->addLargeButton(QLatin1String(name), caption)->item(), false, vx::themeIcon(QLatin1String(icon)));
    };
    btnCollectionClearSearch = groupCommand(search, "btnCollectionClearSearch", QStringLiteral("Clear Filter"), "edit-clear");
    btnCollectionFilterBuilder = groupCommand(search, "btnCollectionFilterBuilder", QStringLiteral("Filter Builder"), "view-filter");
    btnCollectionAdvancedSort = groupCommand(search, "btnCollectionAdvancedSort", QStringLiteral("Advanced Sort"), "view-sort-ascending");
    // Goes into the layout group, created earlier, and not into the search group that the lines
    // around it are filling.
    btnCollectionGridRestoreDefaults =
        groupCommand(layout, "btnCollectionGridRestoreDefaults", QStringLiteral("Restore Defaults"), "edit-undo");
    btnCollectionGridViewColumnCustomization = groupCommand(layout, "btnCollectionGridViewColumnCustomization",
                                                       QStringLiteral("Column Customization"), "view-list-details");
    vx::RibbonGroup *holdings =
        rtModulCollections->addGroup(QStringLiteral("rbgCollectionHoldings"), QStringLiteral("Purchases / Sales"));
    btnCollectionPurchaseAddMulti = unbound(holdings->addLargeButton(QStringLiteral("btnCollectionPurchaseAddMulti"),
                                                                     QStringLiteral("Add Purchase"))->item(),
                                            false, vx::themeIcon(QStringLiteral("list-add")));
    btnCollectionSaleAddMulti = unbound(holdings->addLargeButton(QStringLiteral("btnCollectionSaleAddMulti"),
                                                                 QStringLiteral("Add Sale"))->item(),
                                        false, vx::themeIcon(QStringLiteral("list-remove")));

    // Statistics: the form's diagram and filter commands.
    vx::RibbonGroup *diagram =
        rtModulStatistics->addGroup(QStringLiteral("rbgStatisticsView"), QStringLiteral("Diagram"));
    // The four diagram kinds have the check style so that the chosen one can be marked. Like the
    // collection's buttons they wait disabled, and the statistics form gets them through the
    // second ribbonItem().
    btnStatisticsViewBar = large(diagram, "btnStatisticsViewBar", QStringLiteral("Bar Diagram"), true, 84);
    btnStatisticsViewColumn = large(diagram, "btnStatisticsViewColumn", QStringLiteral("Column Diagram"), true, 85);
    btnStatisticsViewLine = large(diagram, "btnStatisticsViewLine", QStringLiteral("Line Diagram"), true, 86);
    btnStatisticsViewPie = large(diagram, "btnStatisticsViewPie", QStringLiteral("Pie Diagram"), true, 87);
    vx::RibbonGroup *filter =
        rtModulStatistics->addGroup(QStringLiteral("rbgStatisticsFilter"), QStringLiteral("Filter"));
    btnStatisticsAdvancedSearch =
        large(filter, "btnStatisticsAdvancedSearch", QStringLiteral("Advanced Filter"), true, 83);
    // The only button of this tab without the check style: it carries out a command once and has
    // no state to show.
    btnStatisticsShowAll = large(filter, "btnStatisticsShowAll", QStringLiteral("Clear Filter"), false, 88);

    // Data
    vx::RibbonGroup *lookup = rtData->addGroup(QStringLiteral("rbgLookupData"), QStringLiteral("Lookup Data"));
    // The lookup commands belong to the main window and open from its own actions, so this group
    // works whether or not a module form has been created.
    lookup->addLargeButton(QStringLiteral("btnDataCountry"), QStringLiteral("Country"), acnDataCountry);
    lookup->addLargeButton(QStringLiteral("btnDataKeywords"), QStringLiteral("Keywords"), acnDataKeywords);
    lookup->addLargeButton(QStringLiteral("btnDataStatus"), QStringLiteral("Status"), acnDataStatus);
    lookup->addLargeButton(QStringLiteral("btnDataQuantites"), QStringLiteral("Quantities"), acnDataQuantites);
    lookup->addLargeButton(QStringLiteral("btnDataPeople"), QStringLiteral("People"), acnDataPeople);
    lookup->addLargeButton(QStringLiteral("btnDefaultValues"), QStringLiteral("Default Values"), acnDefaultValues);
    vx::RibbonGroup *exchange = rtData->addGroup(QStringLiteral("rbgExport"), QStringLiteral("Export"));
    btnSubImportData = exchange->addSubMenu(QStringLiteral("btnSubImportData"), QStringLiteral("Import Data"));
    btnSubImportData->setPicture(Glyph(80));
    // the entries stay disabled until the browser binds its commands to them
    const auto exchangeItem = [](vx::RibbonSubMenu *menu, const char *name, const QString &caption, const char *icon) {
        vx::RibbonItem *item = menu->addItem(QLatin1String(name), caption);
        item->setIcon(vx::themeIcon(QLatin1String(icon)));
        // The entry keeps the caption given here even when a command with another text is bound to
        // it. This holds for the import entries; the loop further down takes it back for the
        // export entries.
        item->setOwnCaption(true);
        item->setEnabled(false);
        return item;
    };
    btnImportDataFromTXT = exchangeItem(btnSubImportData, "btnImportDataFromTXT", QStringLiteral("Import from Text File"), "text-plain");
    btnImportDataFromDatabase =
        exchangeItem(btnSubImportData, "btnImportDataFromDatabase", QStringLiteral("Import from Database"), "server-database");
    btnImportFromColnectAccount =
        exchangeItem(btnSubImportData, "btnImportFromColnectAccount", QStringLiteral("Import from Account"), "folder-cloud");
    btnSubExportData = exchange->addSubMenu(QStringLiteral("btnSubExportData"), QStringLiteral("Export Data"));
    btnSubExportData->setPicture(Glyph(81));
    // the export entries show the captions of the browser's commands once bound
    btnExportDataToTXT = exchangeItem(btnSubExportData, "btnExportDataToTXT", QStringLiteral("Export to Text File"), "text-plain");
    btnExportDataToHTML = exchangeItem(btnSubExportData, "btnExportDataToHTML", QStringLiteral("Export to HTML"), "text-html");
    btnSubExportData->addSeparator();
    btnExportImages = exchangeItem(btnSubExportData, "btnExportImages", QStringLiteral("Export Images"), "folder-pictures");
    // Undoes the own caption that exchangeItem has set, for the three export entries only. Their
    // captions above are thus the texts shown until a command is bound.
    for (vx::RibbonItem *item : {btnExportDataToTXT, btnExportDataToHTML, btnExportImages})
        item->setOwnCaption(false);
    vx::RibbonGroup *database = rtData->addGroup(QStringLiteral("rbgDatabase"), QStringLiteral("Database"));
    cbDatabaseList = database->addCombo(QStringLiteral("cbDatabaseList"), QStringLiteral("Current:"), 223);
    cbDatabaseList->setMaxVisibleItems(12);
    // Qt sends currentIndexChanged for changes made by code as well, including the first item
    // added to an empty list. Code that fills or selects in this list therefore also reaches
    // cbDatabaseListChange unless it blocks the signals. The index is dropped, so the handler has
    // to read the selection itself.
    connect(cbDatabaseList, &QComboBox::currentIndexChanged, this,
            vx::guard([this](int) { cbDatabaseListChange(); }));
    database->addLargeButton(QStringLiteral("btnDatabaseManage"), QStringLiteral("Manage Database"), acnDatabaseManage);

    Ribbon->addQuickAccessButton(QStringLiteral("btnQuickSettings"), QStringLiteral("Settings"), acnSettings);
    Ribbon->addQuickAccessButton(QStringLiteral("btnQuickDatabaseManage"), QStringLiteral("Manage Database"),
                                 acnDatabaseManage);
    // The ribbon's help button triggers the action instead of calling the handler, so it takes the
    // same path as F1 and the Help buttons.
    connect(Ribbon, &vx::Ribbon::helpButtonClicked, acnHelpFile, &QAction::trigger);
    // Puts the ribbon in the place where a QMainWindow has its menu bar, above the central widget.
    setMenuWidget(Ribbon);
}

// Builds the view behind the ribbon's application button from two pages and two direct commands.
// It reuses the actions of CreateActions and adds its own row for opening a database. The view is
// attached to the ribbon only when it is complete.
void TfrmVarnexMain::CreateBackstage()
{
    BackstageView = new vx::RibbonBackstageView(QStringLiteral("BackstageView"), this);
    vx::RibbonBackstagePage *db = BackstageView->addPage(QStringLiteral("bvtsDatabase"), QStringLiteral("Database"));
    db->addButton(QStringLiteral("bvbDatabaseManage"), QStringLiteral("Manage Database"), acnDatabaseManage);
    // Backup and restore get no button in CreateRibbon; within the components built here, this
    // page is where the user finds them.
    db->addButton(QStringLiteral("bvbDatabaseBackup"), QStringLiteral("Backup Database"), acnDatabaseBackup);
    db->addButton(QStringLiteral("bvbDatabaseRestore"), QStringLiteral("Restore Database"), acnDatabaseRestore);
    auto *openRow = new QWidget(db);
    openRow->setMaximumWidth(640);
    auto *openLayout = new QHBoxLayout(openRow);
    openLayout->setContentsMargins(0, 8, 0, 0);
    // Unlike the database lists on the ribbon and in the status bar, this one has no change
    // handler: choosing an entry does nothing until Open is clicked, and btnEditOpenClick then
    // acts on it.
    cbEditDatabaseList = new QComboBox(openRow);
    cbEditDatabaseList->setObjectName(QStringLiteral("cbEditDatabaseList"));
    cbEditDatabaseList->setMinimumWidth(360);
    btnEditOpen = new QPushButton(QStringLiteral("Open"), openRow);
    btnEditOpen->setObjectName(QStringLiteral("btnEditOpen"));
    connect(btnEditOpen, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexMain::btnEditOpenClick));
    // With stretch 1 the list takes the spare width of the row, up to the row's limit of 640, and
    // the button keeps its own size.
    openLayout->addWidget(cbEditDatabaseList, 1);
    openLayout->addWidget(btnEditOpen);
    db->addWidget(openRow);

    vx::RibbonBackstagePage *help = BackstageView->addPage(QStringLiteral("bvtsHelp"), QStringLiteral("Help"));
    help->addButton(QStringLiteral("bvbHelpFile"), QStringLiteral("Help"), acnHelpFile);
    help->addButton(QStringLiteral("bvbOnlineSupport"), QStringLiteral("Online Support"), acnOnlineSupport);
    help->addButton(QStringLiteral("bvbContactUs"), QStringLiteral("Contact Us"), acnContactUs);
    help->addButton(QStringLiteral("bvbHomepage"), QStringLiteral("Homepage"), acnHomepage);
    // This label and the two version labels are created without text; the texts have to be set
    // later, by code that uses these members.
    labAboutApp = new QLabel(help);
    labAboutApp->setObjectName(QStringLiteral("labAboutApp"));
    QFont big = labAboutApp->font();
    // The heading is derived from the label's own font and so follows the user's font size: 9
    // points become 13.5.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    labAboutApp->setFont(big);
    labVersion1 = new QLabel(help);
    labVersion1->setObjectName(QStringLiteral("labVersion1"));
    labVersion2 = new QLabel(help);
    labVersion2->setObjectName(QStringLiteral("labVersion2"));
    // The text comes from the About window's own function, so both places show the same line. This
    // label and the next are local variables: the page owns them, and later code can reach them
    // only by object name.
    auto *poweredDatabase = new QLabel(TfrmVarnexDlgAbout::EngineLine(), help);
    poweredDatabase->setObjectName(QStringLiteral("labPoweredDatabase"));
    auto *poweredImport = new QLabel(QStringLiteral("Automatic import powered by Colnect - free online database."), help);
    poweredImport->setObjectName(QStringLiteral("labPoweredImport"));
    // The order in this list is the order in which the labels are added to the page.
    for (QLabel *l : {labAboutApp, labVersion1, labVersion2, poweredDatabase, poweredImport})
        help->addWidget(l);
    // the version is shown once, after the product's name, as in the About window (the label keeps
    // its text)
    labVersion1->hide();

    // These two are added to the view itself and not to a page, so they are at hand whichever page
    // is open.
    BackstageView->addButton(QStringLiteral("bvbSettings"), QStringLiteral("Settings"), acnSettings);
    BackstageView->addButton(QStringLiteral("bvbExit"), QStringLiteral("Exit"), acnExit);
    Ribbon->setBackstageView(BackstageView);
}

// Builds the central area: a splitter with the navigation bar on the left and the page area on the
// right, where the progress panel sits below the module pages. The order of some steps matters,
// since signals are connected only after the starting state has been set.
void TfrmVarnexMain::CreateBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("panBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    splNavBar = new QSplitter(Qt::Horizontal, body);
    splNavBar->setObjectName(QStringLiteral("splNavBar"));
    // The navigation bar can never be closed by the splitter.
    splNavBar->setChildrenCollapsible(false);

    NavBar = new vx::NavigationBar(QStringLiteral("NavBar"), splNavBar);
    // As the splitter may not collapse its children, this is the real lower limit: the user can
    // drag the bar down to 50 pixels but not to nothing.
    NavBar->setMinimumWidth(50);
    // The groups are added in the order home, collection, statistics, because their index is
    // compared with vx::ModuleGroup values, here and in the caption handler of CreateRibbon. A new
    // group in between would shift the indexes after it.
    nbgHome = NavBar->addGroup(QStringLiteral("nbgHome"), QStringLiteral("Home"), QStringLiteral("nbgHomeControl"));
    nbgCollections = NavBar->addGroup(QStringLiteral("nbgCollections"), QStringLiteral("Collection"),
                                      QStringLiteral("nbgCollectionsControl"));
    nbgStatistics = NavBar->addGroup(QStringLiteral("nbgStatistics"), QStringLiteral("Statistics"),
                                     QStringLiteral("nbgStatisticsControl"));
    nbgHome->setIcon(Glyph(1));
    nbgCollections->setIcon(Glyph(2));
    nbgStatistics->setIcon(Glyph(3));
    // Set before the signal is connected on purpose of order: NavBarActiveGroupChanged does not
    // run for this first selection, at a time when pcForms has not been created.
    NavBar->setActiveGroupIndex(vx::ModuleHome);
    connect(NavBar, &vx::NavigationBar::activeGroupChanged, this,
            vx::guard([this](int) { NavBarActiveGroupChanged(); }));
    // A click on an entry inside a group is a separate signal from a change of group; the clicked
    // item is passed on, so the handler can tell which one it was.
    connect(NavBar, &vx::NavigationBar::itemClicked, this,
            vx::guard([this](vx::NavigationItem *item) { MaximizeFormFromNavBar(item); }));

    auto *pageArea = new QWidget(splNavBar);
    pageArea->setObjectName(QStringLiteral("panPages"));
    auto *pageLayout = new QVBoxLayout(pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pcForms = new vx::TabHost(QStringLiteral("pcForms"), pageArea);
    // Connected while the host is still empty, so the handler must cope with the first page
    // becoming current and with there being no page at all.
    connect(pcForms, &vx::TabHost::currentChanged, this, vx::guard([this](int) { pcFormsChange(); }));
    // Only the pages have a stretch factor, so they take all the height the progress panel does
    // not need.
    pageLayout->addWidget(pcForms, 1);

    panCAPIProgress = new QWidget(pageArea);
    panCAPIProgress->setObjectName(QStringLiteral("panCAPIProgress"));
    auto *gizmoLayout = new QHBoxLayout(panCAPIProgress);
    gizmoLayout->setContentsMargins(0, 0, 0, 0);
    panGizmoCAPIProgress = new QWidget(panCAPIProgress);
    panGizmoCAPIProgress->setObjectName(QStringLiteral("panGizmoCAPIProgress"));
    // Lets a style sheet paint the background of this plain QWidget.
    panGizmoCAPIProgress->setAttribute(Qt::WA_StyledBackground);
    gizmoLayout->addWidget(panGizmoCAPIProgress);
    auto *progress = new QHBoxLayout(panGizmoCAPIProgress);
    labDownloading = new QLabel(QStringLiteral("Downloading:"), panGizmoCAPIProgress);
    labDownloading->setObjectName(QStringLiteral("labDownloading"));
    CAPISearchProgressBar = new QProgressBar(panGizmoCAPIProgress);
    CAPISearchProgressBar->setObjectName(QStringLiteral("CAPISearchProgressBar"));
    CAPISearchProgressBar->setTextVisible(true);
    CAPISearchProgressBar->setAlignment(Qt::AlignCenter);
    labRemainingTime = new QLabel(panGizmoCAPIProgress);
    labRemainingTime->setObjectName(QStringLiteral("labRemainingTime"));
    btnCAPISearchShow = new QPushButton(QStringLiteral("Show Progress"), panGizmoCAPIProgress);
    btnCAPISearchShow->setObjectName(QStringLiteral("btnCAPISearchShow"));
    btnResume = new QPushButton(QStringLiteral("Resume"), panGizmoCAPIProgress);
    btnResume->setObjectName(QStringLiteral("btnResume"));
    // Hidden on its own, apart from the panel. Showing the panel later does not bring the button
    // up, because Qt keeps a child hidden that was hidden explicitly; it needs its own show().
    btnResume->hide();
    connect(btnResume, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexMain::btnResumeClick));
    // Loads every frame of the animation once, so that showing the next one later is only a choice
    // from imgProgress. The array's own size sets the number of frames, and the frame numbers
    // start at 0.
    for (int i = 0; i < int(imgProgress.size()); ++i)
        imgProgress[size_t(i)] = DownloadAnimationFrame(i);
    progress->addWidget(labDownloading);
    progress->addWidget(CAPISearchProgressBar, 1);
    progress->addWidget(labRemainingTime);
    progress->addWidget(btnCAPISearchShow);
    progress->addWidget(btnResume);
    // The panel stays out of sight until it is shown by other code. While hidden it takes no room
    // in the layout, so the pages reach down to the bottom.
    panCAPIProgress->hide();
    pageLayout->addWidget(panCAPIProgress);
    connect(btnCAPISearchShow, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexMain::btnCAPISearchShowClick));
    // Events of these three widgets pass through the window's eventFilter first. A filter sees
    // only the object it is installed on, so the labels are listed beside the panel. The casts
    // give the list one common type, without which the loop would not compile.
    for (QWidget *w : {panCAPIProgress, static_cast<QWidget *>(labDownloading), static_cast<QWidget *>(labRemainingTime)})
        w->installEventFilter(this);

    // Both widgets are already children of the splitter. Adding them again moves each to the end,
    // which fixes the order: bar left at index 0, pages right at index 1, as the stretch factors
    // below expect.
    splNavBar->addWidget(NavBar);
    splNavBar->addWidget(pageArea);
    // When the window is resized, the pages at index 1 take up the difference and the bar keeps
    // the width the user gave it, as far as there is room.
    splNavBar->setStretchFactor(0, 0);
    splNavBar->setStretchFactor(1, 1);
    // A starting division only: the splitter fits the two values to the width it really has.
    splNavBar->setSizes({230, 1200});
    bodyLayout->addWidget(splNavBar, 1);
    setCentralWidget(body);
}

// Creates the two text panels and, at the right end, a second list for choosing the database,
// which is visible on every ribbon tab.
void TfrmVarnexMain::CreateStatusBar()
{
    StatusBarMain = new vx::StatusBar(QStringLiteral("StatusBarMain"), this);
    // The panels are addressed by number in setStatusPanelText, so the order of these two calls
    // decides which text appears where.
    StatusBarMain->addPanel(QStringLiteral("StatusBarPanel0"), 250);
    StatusBarMain->addPanel(QStringLiteral("StatusBarPanel1"), 250);
    labCurrentDatabase = new QLabel(QStringLiteral("Current Database:"), StatusBarMain);
    labCurrentDatabase->setObjectName(QStringLiteral("labCurrentDatabase"));
    cbDatabaseListBottom = new QComboBox(StatusBarMain);
    cbDatabaseListBottom->setObjectName(QStringLiteral("cbDatabaseListBottom"));
    cbDatabaseListBottom->setMinimumWidth(300);
    cbDatabaseListBottom->setMaxVisibleItems(12);
    // As with the list on the ribbon, a change made by code sends this signal too. The two lists
    // have separate handlers, so code that brings one in line with the other sets off the other's
    // handler as well unless signals are blocked.
    connect(cbDatabaseListBottom, &QComboBox::currentIndexChanged, this,
            vx::guard([this](int) { cbDatabaseListBottomPropertiesChange(); }));
    // Permanent widgets stand at the right end and are not covered by temporary messages; the
    // label is added first and so stands to the left of its list.
    StatusBarMain->addPermanentWidget(labCurrentDatabase);
    StatusBarMain->addPermanentWidget(cbDatabaseListBottom);
    setStatusBar(StatusBarMain);
}

// Lets other code write to the status bar without knowing its class. CreateStatusBar has to have
// run, and it sets up two panels; the number is passed on as it is.
void TfrmVarnexMain::setStatusPanelText(int panel, const QString &text)
{
    StatusBarMain->setPanelText(panel, text);
}

// Translates a module form's button identifier into the item on this window's ribbon, so that the
// form can bind its commands without knowing the window's members. The ribbon keeps ownership, and
// the caller must not delete the item. A new button needs three things: an enum value, its
// creation in CreateRibbon and a case here.
vx::RibbonItem *TfrmVarnexMain::ribbonItem(vx::CollectionRibbonButton button) const
{
    using B = vx::CollectionRibbonButton;
    // There is no default branch, so a compiler that warns about unhandled enum values can report
    // a button that was added to the enum but not here.
    switch (button) {
    case B::btnCollectionShowDetail: return btnCollectionShowDetail;
    case B::btnCollectionShowDetailsBottom: return btnCollectionShowDetailsBottom;
    case B::btnCollectionShowGridLines: return btnCollectionShowGridLines;
    case B::btnCollectionShowIndicator: return btnCollectionShowIndicator;
    case B::btnCollectionGridShowFooter: return btnCollectionGridShowFooter;
    case B::btnCollectionAutoWidth: return btnCollectionAutoWidth;
    // This member is the menu and not an item, so its item is returned; the null test keeps a call
    // made before the menu exists from dereferencing it.
    case B::btnSubCollectionPictureSize: return btnSubCollectionPictureSize ? btnSubCollectionPictureSize->item() : nullptr;
    case B::btnGridPictureSmall: return btnGridPictureSmall;
    case B::btnGridPictureMedium: return btnGridPictureMedium;
    case B::btnGridPictureLarge: return btnGridPictureLarge;
    case B::btnGridPictureQualitySmall: return btnGridPictureQualitySmall;
    case B::btnGridPictureQualityLarge: return btnGridPictureQualityLarge;
    // The four view entries already call SetCollectionGridView and are enabled from the start,
    // unlike the other items handed out here. A form that binds to them adds to that behaviour.
    case B::btnCollectionGridViewDetail: return btnCollectionGridViewDetail;
    case B::btnCollectionGridViewDetailPicture: return btnCollectionGridViewDetailPicture;
    case B::btnCollectionGridViewCardDetailPicture: return btnCollectionGridViewCardDetailPicture;
    case B::btnCollectionGridViewCardPicture: return btnCollectionGridViewCardPicture;
    case B::btnExportDataToTXT: return btnExportDataToTXT;
    case B::btnExportDataToHTML: return btnExportDataToHTML;
    case B::btnExportImages: return btnExportImages;
    case B::btnImportDataFromTXT: return btnImportDataFromTXT;
    case B::btnImportDataFromDatabase: return btnImportDataFromDatabase;
    case B::btnImportFromColnectAccount: return btnImportFromColnectAccount;
    case B::btnCollectionPurchaseAddMulti: return btnCollectionPurchaseAddMulti;
    case B::btnCollectionSaleAddMulti: return btnCollectionSaleAddMulti;
    case B::btnExportViewXLSX: return btnExportViewXLSX;
    case B::btnExportViewXML: return btnExportViewXML;
    case B::btnExportViewHTML: return btnExportViewHTML;
    case B::btnExportViewJPG: return btnExportViewJPG;
    case B::btnExportViewBMP: return btnExportViewBMP;
    case B::btnCollectionPrintPreview: return btnCollectionPrintPreview;
    case B::btnCollectionPrintCurrentView: return btnCollectionPrintCurrentView;
    case B::btnCollectionPrintCurrentViewCumulative: return btnCollectionPrintCurrentViewCumulative;
    case B::btnCollectionAddSingle: return btnCollectionAddSingle;
    case B::btnCollectionAddSingleClone: return btnCollectionAddSingleClone;
    case B::btnCollectionEditSingle: return btnCollectionEditSingle;
    case B::btnCollectionDelete: return btnCollectionDelete;
    case B::btnCollectionAddWebSearch: return btnCollectionAddWebSearch;
    case B::btnCollectionEditKeywords: return btnCollectionEditKeywords;
    case B::btnCollectionAdvancedSearch: return btnCollectionAdvancedSearch;
    case B::btnCollectionUpdateRecordsWeb: return btnCollectionUpdateRecordsWeb;
    case B::btnCollectionColnectDataSend: return btnCollectionColnectDataSend;
    case B::btnCollectionGoToColnect: return btnCollectionGoToColnect;
    case B::btnCollectionClearSearch: return btnCollectionClearSearch;
    case B::btnCollectionFilterBuilder: return btnCollectionFilterBuilder;
    case B::btnCollectionAdvancedSort: return btnCollectionAdvancedSort;
    case B::btnCollectionGridRestoreDefaults: return btnCollectionGridRestoreDefaults;
    case B::btnCollectionGridViewColumnCustomization: return btnCollectionGridViewColumnCustomization;
    case B::btnCollectionEditMulti: return btnCollectionEditMulti;
    case B::btnCollectionEditMultiQuantites: return btnCollectionEditMultiQuantites;
    case B::btnCollectionEditMultiTable: return btnCollectionEditMultiTable;
    }
    // Reached only for a value without a case above. Callers have to be ready for null.
    return nullptr;
}

// The same lookup for the statistics form; the type of the enum picks the overload, so the two
// sets of identifiers cannot be mixed up.
vx::RibbonItem *TfrmVarnexMain::ribbonItem(vx::StatisticsRibbonButton button) const
{
    using B = vx::StatisticsRibbonButton;
    switch (button) {
    case B::btnStatisticsViewBar: return btnStatisticsViewBar;
    case B::btnStatisticsViewColumn: return btnStatisticsViewColumn;
    case B::btnStatisticsViewLine: return btnStatisticsViewLine;
    case B::btnStatisticsViewPie: return btnStatisticsViewPie;
    case B::btnStatisticsAdvancedSearch: return btnStatisticsAdvancedSearch;
    case B::btnStatisticsShowAll: return btnStatisticsShowAll;
    }
    // As above, null stands for a value that has no case.
    return nullptr;
}

// Gives code outside the window access to it through the current application context. It returns a
// reference, so callers need no null test, but the reference is good only as long as the window
// lives and should not be stored beyond that.
TfrmVarnexMain &frmVarnexMain()
{
    vx::AppContext &ctx = vx::AppContext::current();
    // The pointer is empty when no window is registered in the context, for instance in code that
    // runs without one. Throwing here stops the caller at once instead of letting it work with a
    // null reference.
    if (!ctx.frmVarnexMain)
        throw std::logic_error("The main window does not exist.");
    return *ctx.frmVarnexMain;
}
