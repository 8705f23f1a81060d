// The main window from its creation to its destruction: the start routine, placement and look,
// the work after the first show, closing and destruction, the user settings.
#include "platform/i18n/ResourceStrings.h"
#include "shell/frmVarnexMain.h"

#include "collection/frmVarnexCollection.h"
#include "exchange/CataloguePictureFiles.h"
#include "shell/frmVarnexHome.h"
#include "statistics/frmVarnexStatistics.h"
#include "shell/frmVarnexDlgStartApplication.h"

#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/io/WriteFailures.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

QString ApplicationTitle() { return RS(SiLang::rsProductName) + QLatin1Char(' ') + RS(SiLang::rsYearGroup); }

void Repaint(QWidget *w)
{
    if (w)
        w->repaint();
}

} // namespace

TFormPlacement ComputeFormPlacement(const QRect &Screen, const QRect &Desktop, bool StoredMaximized,
                                    const QRect &StoredClient)
{
    TFormPlacement p;
    QSize def;
    bool maximiseByDefault = false;
    if (Screen.width() >= 1920 && Screen.height() >= 1080) {
        def = QSize(1500, 940);
    } else if (Screen.width() >= 1300 && Screen.height() >= 850) {
        def = QSize(1200, 770);
    } else {
        def = QSize(Screen.width() - 15, Screen.height() - 15);
        maximiseByDefault = true;
    }
    const auto centre = [&](const QSize &size) {
        p.Centred = true;
        p.ClientSize = size;
        p.Position = Screen.topLeft() + QPoint((Screen.width() - size.width()) / 2, (Screen.height() - size.height()) / 2);
    };
    if (StoredMaximized) {
        centre(def);
        p.Maximized = true;
        return p;
    }
    // The stored place is used when it lies wholly on the desktop; 0,0 is a place never chosen.
    const bool onDesktop = StoredClient.left() >= Desktop.left() && StoredClient.top() >= Desktop.top()
                           && Desktop.left() + Desktop.width() >= StoredClient.left() + StoredClient.width()
                           && Desktop.top() + Desktop.height() >= StoredClient.top() + StoredClient.height();
    if (StoredClient.height() > 600 && StoredClient.width() > 1000 && onDesktop) {
        if (StoredClient.left() == 0 && StoredClient.top() == 0)
            centre(StoredClient.size());
        else {
            p.Position = StoredClient.topLeft();
            p.ClientSize = StoredClient.size();
        }
        return p;
    }
    centre(def);
    p.Maximized = maximiseByDefault;
    return p;
}

void TfrmVarnexMain::FormCreate()
{
    // The window's font, 11 pixels high, which its children take over.
    QFont windowFont = font();
    windowFont.setFamilies(vx::interfaceFontFamilies());
    windowFont.setPixelSize(11);
    setFont(windowFont);
    vx::AppContext &ctx = vx::AppContext::current();
    ctx.frmVarnexMain = this;
    // Child forms ask for their host while the window is still being made.
    ctx.setMainWindow(this);
    ctx.setModuleHost(this);
    ctx.setTabHost(this);
    setWindowTitle(ApplicationTitle());
    SetApplicationStart();
}

void TfrmVarnexMain::SetApplicationStart()
{
    std::unique_ptr<QWidget> start(FParts.CreateStartWindow ? FParts.CreateStartWindow() : new TfrmVarnexDlgStartApplication);
    if (start)
        start->show();
    LoadStartSettings();
    Repaint(start.get());
    Repaint(start.get());
    vx::AppContext &ctx = vx::AppContext::current();
    if (ctx.DMVarnexList)
        ctx.DMVarnexList->SetDataSetApplicationStart();
    Repaint(start.get());
    if (!ctx.DMVarnexTemp)
        ctx.DMVarnexTemp = ctx.own(new TDMVarnexTemp);
    if (FParts.CreateCollectionAddSingle)
        FfrmVarnexCollectionAddSingle = FParts.CreateCollectionAddSingle();
    if (FParts.CreateImportDataFromWeb) {
        FfrmVarnexImportDataFromWeb = FParts.CreateImportDataFromWeb();
        // kept for the whole run: a window of its own over the main window
        if (FfrmVarnexImportDataFromWeb && !FfrmVarnexImportDataFromWeb->parent())
            FfrmVarnexImportDataFromWeb->setParent(this, FfrmVarnexImportDataFromWeb->windowFlags() | Qt::Dialog);
    }
    Repaint(start.get());
    SetFormPosition();
    SetFlagsDefault();
    SetColorScheme();
}

void TfrmVarnexMain::LoadStartSettings()
{
    TSettings &s = Settings();
    s.UserStuffPath.clear();
    s.IsDebugged = IsDebuggerAttached();
    s.PageSize = 1000;
    s.ApplicationPath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    MngUserSettings(gaLoad);
}

void TfrmVarnexMain::MngUserSettings(TUserSettingsAction Action)
{
    vx::AppContext &ctx = vx::AppContext::current();
    const QString dbFolder = ctx.DMVarnex ? ctx.DMVarnex->FDatabasePath : QString();
    ManageUserSettingsFile(Settings(), Action, dbFolder, WindowValues());
    if (Action == gaSave)
        SetColorScheme();
}

TUserSettingsWindowValues TfrmVarnexMain::WindowValues() const
{
    TUserSettingsWindowValues w;
    w.Maximized = isMaximized();
    // Left and top are those of the frame (where the placement moves the window back to), height
    // and width those of the client area. A maximised window keeps the place it had before, so
    // that it comes back there.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    const QRect client = isMaximized() ? normalGeometry() : geometry();
    w.Left = client.left() - frameOffset.x();
    w.Top = client.top() - frameOffset.y();
    w.ClientHeight = client.height();
    w.ClientWidth = client.width();
    w.ActiveGroup = NavBar->activeGroupIndex();
    return w;
}

void TfrmVarnexMain::SetFormPosition()
{
    NavBar->setCollapsible(true);
    NavBar->setCollapsed(false);
    FillDatabaseLists();

    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect screenArea = FParts.ScreenGeometry ? FParts.ScreenGeometry()
                                                   : (screen ? screen->geometry() : QRect(0, 0, 1920, 1080));
    const QRect desktop = FParts.DesktopGeometry ? FParts.DesktopGeometry()
                                                 : (screen ? screen->virtualGeometry() : screenArea);
    const TSettings &s = Settings();
    const TFormPlacement p = ComputeFormPlacement(
        screenArea, desktop, s.AppPositionMaximized,
        QRect(s.AppPositionLeft, s.AppPositionTop, s.AppPositionWidth, s.AppPositionHeight));
    setWindowState(Qt::WindowNoState);
    resize(p.ClientSize);
    move(p.Position);
    if (p.Maximized)
        setWindowState(Qt::WindowMaximized);
}

void TfrmVarnexMain::SetFlagsDefault()
{
    FForceClose = false;
    FbDatabaseManage = false;
    bCollectionAddSingel = false;
    bCollectionAddAutomatic = false;
    bCollectionAdvancedSearch = false;
    FRibbonChange = true;
}

void TfrmVarnexMain::SetColorScheme()
{
    SetLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
}

void TfrmVarnexMain::SetLook(const QString &SchemeName, const QString &RibbonStyleName)
{
    // The shared skin first: the ribbon and the navigation bar draw parts in the program's colours.
    vx::AppContext &ctx = vx::AppContext::current();
    if (ctx.DMKovalt)
        ctx.DMKovalt->SetSkinName(SchemeName);
    Ribbon->setLook(SchemeName, RibbonStyleName);
    NavBar->setColorSchemeName(SchemeName);
    QPalette pal = labCurrentDatabase->palette();
    pal.setColor(QPalette::WindowText, IsDarkSkin(SchemeName) ? Qt::white : Qt::black);
    labCurrentDatabase->setPalette(pal);
}

void TfrmVarnexMain::FillDatabaseLists()
{
    QList<TDatabaseListItem> items;
    if (!Settings().IniDatabaseUserSettings.isEmpty())
        FillDatabaseList(items);
    for (QComboBox *combo : {static_cast<QComboBox *>(cbDatabaseList), cbDatabaseListBottom, cbEditDatabaseList}) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (const TDatabaseListItem &item : items)
            combo->addItem(item.Text, item.Path);
        combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    }
}

void TfrmVarnexMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexMain::FormShow()
{
    const TSettings &s = Settings();
    if (!s.StartHomeModule) {
        const QSignalBlocker block(NavBar);
        NavBar->setActiveGroupIndex(s.StartModule);
    }
    NavBarActiveGroupChanged();
    tmrOnShow->stop();
    tmrOnShow->start();
    SetButtonHints(this);
}

void TfrmVarnexMain::tmrOnShowTimer()
{
    tmrOnShow->stop();
    // Each step runs on its own: a failing upgrade check never keeps the others from running, and
    // its network failures stay in the log.
    if (FParts.CheckIfUpdateAvailable) {
        try {
            FParts.CheckIfUpdateAvailable();
        } catch (const std::exception &e) {
            qWarning().noquote() << "The upgrade check failed:" << e.what();
        } catch (...) {
            qWarning().noquote() << "The upgrade check failed.";
        }
    }
    vx::runGuarded([this] { SetAboutPanel(); });
    vx::runGuarded([this] { cbDatabaseList->setToolTip(cbDatabaseList->currentText().trimmed()); });
    vx::runGuarded([this] { ShowFirstStart(); });
}

void TfrmVarnexMain::ShowFirstStart()
{
    if (Settings().FirstRun && FParts.ShowWelcome)
        FParts.ShowWelcome(this);
}

void TfrmVarnexMain::SetAboutPanel()
{
    labAboutApp->setText(ApplicationTitle());
    labVersion1->setText(Settings().AppVersionShow);
    labVersion2->setText(RS(SiLang::rsProductName) + QLatin1Char(' ') + Settings().AppVersionShow);
}

bool TfrmVarnexMain::Downloading(bool AShowMessage)
{
    // The panel's own visibility: it counts also while the window itself is minimised.
    const bool downloading = FfrmVarnexDlgDownload || !panCAPIProgress->isHidden();
    if (downloading && AShowMessage)
        vx::Dialogs::warning(this, RS(SiLang::rsCannotManageWhileDownloading));
    return downloading;
}

void TfrmVarnexMain::ShowCatalogueSearch()
{
    if (FfrmVarnexDlgDownload && FfrmVarnexDlgDownload->isVisible())
        return;
    btnCAPISearchShow->click();
}

void TfrmVarnexMain::btnCAPISearchShowClick()
{
    panCAPIProgress->hide();
    if (FfrmVarnexDlgDownload)
        FfrmVarnexDlgDownload->show();
    else
        OpenCAPISearchResults();
}

bool TfrmVarnexMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == panCAPIProgress || watched == labDownloading || watched == labRemainingTime)) {
        btnCAPISearchShow->click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmVarnexMain::closeEvent(QCloseEvent *event)
{
    bool accept = true;
    if (!vx::runGuarded([&] { FormClose(accept); }))
        accept = false;
    if (accept)
        event->accept();
    else
        event->ignore();
}

void TfrmVarnexMain::FormClose(bool &Accept)
{
    Accept = true;
    if (!FForceClose && Settings().ConformationCloseApplication) {
        const QString question = RS(SiLang::rsCloseApplication) +
                                 QLatin1Char(' ') + RS(SiLang::rsProductName) + QLatin1Char(' ') + RS(SiLang::rsYearGroup) + QLatin1Char('?');
        Accept = vx::Dialogs::confirm(this, question) == vx::DialogButton::Yes;
    }
    if (!Accept)
        return;
    if (vx::ICollectionBrowser *browser = CollectionBrowser()) {
        browser->DetachStatusViews();
        browser->MngGridEvents(false);
    }
    if (vx::IStatisticsForm *stats = StatisticsForm())
        stats->DetachStatusViews();
    SaveUserSettingsBeforeClose();
}

void TfrmVarnexMain::SaveUserSettingsBeforeClose()
{
    // Everything kept for the next start is written while the window is still there, so that a
    // file that cannot be written (a full disk) is told now, naming it; the earlier file then
    // stays as it was and is read at the next start.
    if (FUserSettingsSaved)
        return;
    if (auto *home = qobject_cast<TfrmVarnexHome *>(FfrmVarnexHome.data()))
        home->SaveUserSettings();
    if (auto *browser = qobject_cast<TfrmVarnexCollection *>(FfrmVarnexCollection.data()))
        browser->SaveUserSettings();
    if (auto *stats = qobject_cast<TfrmVarnexStatistics *>(FfrmVarnexStatistics.data()))
        stats->SaveUserSettings();
    MngUserSettings(gaSave);
    FUserSettingsSaved = true;
    vx::WriteFailures::tell(this);
}

void TfrmVarnexMain::restoreAndRaise()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

TfrmVarnexMain::~TfrmVarnexMain()
{
    vx::runGuarded([this] { FormDestroy(); });
}

void TfrmVarnexMain::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    // The home page ends before the settings are saved: what it leaves in the settings is kept.
    delete FfrmVarnexHome.data();
    if (!FUserSettingsSaved)
        MngUserSettings(gaSave);
    // a running search is stopped at once: its transfer is abandoned, nothing more is stored
    tmrCAPISearch->stop();
    tmrCAPIForceStop->stop();
    ++FCAPISerial;
    if (FCAPISearchThread) {
        FCAPISearchThread->FForcedStop = true;
        FCAPISearchThread.reset();
    }
    // The module forms and the kept windows end while the window is still whole. The window can
    // outlive the program's objects (freed after them at the end), so they may be gone already.
    vx::AppContext *ctx = vx::AppContext::currentOrNull();
    if (ctx && ctx->hasMainWindow() && &ctx->mainWindow() == static_cast<vx::IMainWindow *>(this))
        ctx->setMainWindow(nullptr);
    if (ctx && ctx->moduleHost() == this)
        ctx->setModuleHost(nullptr);
    if (ctx && ctx->tabHost() == this)
        ctx->setTabHost(nullptr);
    for (QPointer<QWidget> *form : {&FfrmVarnexCollection, &FfrmVarnexStatistics, &FfrmVarnexCollectionAddSingle,
                                    &FfrmVarnexImportDataFromWeb, &FfrmVarnexDlgDownload})
        delete form->data();
    if (ctx) {
        if (ctx->frmVarnexMain == this)
            ctx->frmVarnexMain = nullptr;
    }
}
