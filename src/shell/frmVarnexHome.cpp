/*
 * Builds the start page: a column of links and database facts on the left, and cards of the latest
 * items on the right. The first show starts a one-shot timer that fills the page; later visits
 * come through FormActivate and a second timer, which renews the facts and reads the list again
 * only when needed. The links do no work themselves: they switch the navigation bar to a module,
 * often after raising a flag on the module host, or trigger an action of the main window. Database
 * reads go through OpenDatabase, which gives null without a connection.
 */
#include "shell/frmVarnexHome.h"

#include "collection/CollectionGridPictures.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "forms/frmVarnexDlgPicture.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DateText.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollingPanel.h"
#include "shell/HomeLatestItems.h"
#include "shell/ShellArtwork.h"
#include "shell/frmVarnexMain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLocale>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives the data module only while its connection is open. Callers ask again each time they need
// it and must check for null; the pointer is not theirs to free.
TDMVarnex *OpenDatabase()
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnex || !ctx.DMVarnex->ADConnection1 || !ctx.DMVarnex->ADConnection1->Connected())
        return nullptr;
    return ctx.DMVarnex;
}

// The text can be selected with the mouse, so the user can copy a database name or a count.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The new layout installs itself on the group box, which then owns it. Callers reach it through
// layout() and may count on it being a QVBoxLayout.
QGroupBox *section(const char *name, const QString &caption, QWidget *parent)
{
    auto *g = new QGroupBox(caption, parent);
    g->setObjectName(QLatin1String(name));
    new QVBoxLayout(g);
    return g;
}

} // namespace

// --- link ---------------------------------------------------------------------------------------

THomeLink::THomeLink(const QString &name, const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    // a caption longer than its section is wide (some languages) goes on in a second line
    setWordWrap(true);
    // the scheme's link colour, which stays readable on its windows (light and dark alike)
    setForegroundRole(QPalette::Link);
}

// A widget that got the press also gets the release, even outside its bounds. The rect test
// therefore lets the user cancel a click by dragging off the link before letting go.
void THomeLink::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// Changes only the underline on a copy of the current font, so size and weight stay; leaveEvent
// undoes it the same way.
void THomeLink::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

void THomeLink::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
}

// --- form ---------------------------------------------------------------------------------------

TfrmVarnexHome::TfrmVarnexHome(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVarnexHome"));
    setWindowTitle(QStringLiteral("Home"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    cxSplitter1->setChildrenCollapsible(false); // never closed
    cxSplitter1->addWidget(makeSections());
    cxSplitter1->addWidget(makeLatestList());
    // Index 1 is the list of latest items, so it takes the extra width when the window grows, and
    // the sections keep theirs. The sizes below start the two at a ratio of 1 to 3.
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setSizes({300, 900});
    layout->addWidget(cxSplitter1);

    // The navigation panel lives with the form until the main window moves it into its group.
    pnlNavBar = new QWidget(this);
    pnlNavBar->setObjectName(QStringLiteral("pnlNavBar"));
    pnlNavBar->setProperty("Tag", 1);
    pnlNavBar->hide();
    auto *navLayout = new QHBoxLayout(pnlNavBar);
    navLayout->setContentsMargins(2, 2, 2, 2);
    // The stretch before the pin pushes it to the right edge.
    navLayout->addStretch();
    imgbtnNavBar = new QToolButton(pnlNavBar);
    imgbtnNavBar->setObjectName(QStringLiteral("imgbtnNavBar"));
    imgbtnNavBar->setAutoRaise(true);
    // the pin keeps to the panel's top right corner however tall the group's area is
    navLayout->addWidget(imgbtnNavBar, 0, Qt::AlignTop);
    imgPin = PinPicture(true);
    imgUnpin = PinPicture(false);
    // Connected to pressed, not clicked, so the panel reacts as soon as the button goes down.
    connect(imgbtnNavBar, &QToolButton::pressed, this, vx::guard(this, &TfrmVarnexHome::imgbtnNavBarMouseDown));

    // Both timers fire once, about a millisecond after their start. The database work thus runs
    // from the event loop, after the show or activation handling has returned, and doesn't hold it
    // up.
    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setInterval(1);
    tmrFormShow->setSingleShot(true);
    tmrFormActive = new QTimer(this);
    tmrFormActive->setObjectName(QStringLiteral("tmrFormActive"));
    tmrFormActive->setInterval(1);
    tmrFormActive->setSingleShot(true);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexHome::tmrFormShowTimer));
    connect(tmrFormActive, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexHome::tmrFormActiveTimer));

    vx::translateForm(this);
    // the texts put together at run time (the counts, the date of the last backup) follow a change
    // of language at once, as the translated ones do
    if (vx::Translator *t = vx::Translator::current())
        connect(t, &vx::Translator::activeLanguageChanged, this, vx::guard([this](int) {
                    // Before the first fill there is nothing to redo: tmrFormShowTimer will set
                    // these texts in the language then active.
                    if (!FFormShow)
                        return;
                    SetDatabaseLabels();
                    SetStatistics();
                }));
    // Last, because it needs the check box and the navigation panel created above.
    FormCreate();
}

QWidget *TfrmVarnexHome::makeSections()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlSections"));
    panel->setMinimumWidth(240);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 6, 0);

    // Creates a link, stores it in the given member, adds it to the parent's layout and connects
    // its click. The parent must already have a layout, which section() sees to. Links appear in
    // the order of these calls.
    const auto link = [this](THomeLink *&member, const char *name, const QString &caption, QWidget *parent,
                             void (TfrmVarnexHome::*handler)()) {
        member = new THomeLink(QLatin1String(name), caption, parent);
        parent->layout()->addWidget(member);
        connect(member, &THomeLink::clicked, this, vx::guard(this, handler));
    };

    QGroupBox *collection = section("grpCollection", QStringLiteral("Collection"), panel);
    link(labCollectionBrowse, "labCollectionBrowse", QStringLiteral("Browse Collections"), collection,
         &TfrmVarnexHome::labCollectionBrowseClick);
    link(labCollectionAddSingel, "labCollectionAddSingel", QStringLiteral("Add Single Record"), collection,
         &TfrmVarnexHome::labCollectionAddSingelClick);
    link(labCollectionAddAutomatic, "labCollectionAddAutomatic", QStringLiteral("Add Records Using Automatic Import"),
         collection, &TfrmVarnexHome::labCollectionAddAutomaticClick);
    link(labCollectionSearchItems, "labCollectionSearchItems", QStringLiteral("Search Records"), collection,
         &TfrmVarnexHome::labCollectionSearchItemsClick);

    QGroupBox *database = section("grpCurrentDatabase", QStringLiteral("Current Database"), panel);
    labDatabaseName = valueLabel("labDatabaseName", database);
    labDatabaseSize = valueLabel("labDatabaseSize", database);
    labLastBackup = valueLabel("labLastBackup", database);
    auto *facts = new QFormLayout;
    const auto caption = [database](const char *name, const QString &text) {
        auto *l = new QLabel(text, database);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    facts->addRow(caption("labDatabaseNameCaption", QStringLiteral("Name:")), labDatabaseName);
    facts->addRow(caption("labDatabaseSizeCaption", QStringLiteral("Size:")), labDatabaseSize);
    facts->addRow(caption("labLastBackupCaption", QStringLiteral("Last Backup:")), labLastBackup);
    // layout() returns a plain QLayout, which has no addLayout. The cast holds because section()
    // created this layout as a QVBoxLayout.
    static_cast<QVBoxLayout *>(database->layout())->addLayout(facts);
    link(labDatabaseBackup, "labDatabaseBackup", QStringLiteral("Create Backup ..."), database,
         &TfrmVarnexHome::labDatabaseBackupClick);
    link(labDatabaseRestore, "labDatabaseRestore", QStringLiteral("Restore Backup ..."), database,
         &TfrmVarnexHome::labDatabaseRestoreClick);

    QGroupBox *statistics = section("grpStatistics", QStringLiteral("Statistics"), panel);
    labStatiscticsRecordCount = valueLabel("labStatiscticsRecordCount", statistics);
    statistics->layout()->addWidget(labStatiscticsRecordCount);
    link(labStatisticsBrowse, "labStatisticsBrowse", QStringLiteral("More Statistics"), statistics,
         &TfrmVarnexHome::labStatisticsBrowseClick);

    QGroupBox *help = section("grpHelp", QStringLiteral("Help"), panel);
    link(labGetHelp, "labGetHelp", QStringLiteral("Get Help ..."), help, &TfrmVarnexHome::labGetHelpClick);
    link(labOnlineSupport, "labOnlineSupport", QStringLiteral("Online Support ..."), help,
         &TfrmVarnexHome::labOnlineSupportClick);
    link(labAbout, "labAbout", QStringLiteral("About ..."), help, &TfrmVarnexHome::labAboutClick);

    for (QGroupBox *g : {collection, database, statistics, help})
        layout->addWidget(g);
    layout->addStretch();
    chkShowHomeModule = new QCheckBox(QStringLiteral("Always show this page when Varnex is started"), panel);
    chkShowHomeModule->setObjectName(QStringLiteral("chkShowHomeModule"));
    layout->addWidget(chkShowHomeModule);
    // on a low screen, and in the languages whose texts need more room, the column scrolls instead of
    // making the main window taller than the screen
    return new vx::ScrollingPanel(panel, this);
}

QWidget *TfrmVarnexHome::makeLatestList()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlLatest"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 0, 0, 0);
    auto *heading = new QLabel(QStringLiteral("Recently Added"), panel);
    heading->setObjectName(QStringLiteral("labRecentlyAdded"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    layout->addWidget(heading);

    // The order of the fields matters: other methods read them by index, with 0 for the ID, 1 for
    // the unique number, 2 for the last edit and 3 for name and year. A field added or moved here
    // must be matched in appendRow, the picture provider and tvListDetailsDblClick.
    tabLatestAddes = new vx::DataSet(this);
    tabLatestAddes->setObjectName(QStringLiteral("tabLatestAddes"));
    tabLatestAddes->addField(vx::FieldDef(QStringLiteral("ID"), vx::FieldType::BigInt));
    tabLatestAddes->addField(vx::FieldDef(QStringLiteral("UNIQUE_NUMBER"), vx::FieldType::String, 50));
    tabLatestAddes->addField(vx::FieldDef(QStringLiteral("RECORD_LAST_EDIT"), vx::FieldType::DateTime));
    tabLatestAddes->addField(vx::FieldDef(QStringLiteral("NAME_YEAR"), vx::FieldType::String, 300));
    // the pictures are not in the set: the cards fetch them by key
    tabLatestAddes->addField(vx::FieldDef(QStringLiteral("IMAGE_FRONT_LARGE"), vx::FieldType::Blob, 0, vx::Calculated));
    tabLatestAddes->addField(vx::FieldDef(QStringLiteral("IMAGE_BACK_LARGE"), vx::FieldType::Blob, 0, vx::Calculated));
    dsLatestAddes = new vx::DataSetModel(tabLatestAddes, this);
    dsLatestAddes->setObjectName(QStringLiteral("dsLatestAddes"));
    dsLatestAddes->setReadOnly(true);

    dbgList = new QWidget(panel);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    auto *gridLayout = new QVBoxLayout(dbgList);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    tvListCardDetails = new vx::GridView(dbgList);
    tvListCardDetails->setObjectName(QStringLiteral("tvListCardDetails"));
    tvListCardDetails->setModel(dsLatestAddes);
    // Grid columns find their data by field name, so they may stand in another order than the
    // fields. Grid column 0 is NAME_YEAR, which is field 3.
    vx::GridColumn name;
    name.name = QStringLiteral("tvListCardDetailsNAME_YEAR");
    name.field = QStringLiteral("NAME_YEAR");
    name.caption = QStringLiteral("Name & Year");
    vx::GridColumn front;
    front.name = QStringLiteral("tvListCardDetailsIMAGE_FRONT_LARGE");
    front.field = QStringLiteral("IMAGE_FRONT_LARGE");
    front.caption = QStringLiteral("Image (Front)");
    front.kind = vx::GridColumnKind::Picture;
    front.pictureLines = 7;
    // Copied from the front column after its kind and height are set, so both pictures look alike;
    // just the name, field and caption differ.
    vx::GridColumn back = front;
    back.name = QStringLiteral("tvListCardDetailsIMAGE_BACK_LARGE");
    back.field = QStringLiteral("IMAGE_BACK_LARGE");
    back.caption = QStringLiteral("Image (Back)");
    tvListCardDetails->setColumns({name, front, back});
    tvListCardDetails->setViewKind(vx::GridView::ViewKind::Card);
    tvListCardDetails->setCardCaptionWidth(0); // captions hidden
    tvListCardDetails->setCardWidth(260);
    gridLayout->addWidget(tvListCardDetails);
    layout->addWidget(dbgList, 1);

    FPictures = new CollectionGridPictures(this);
    // The grid's column index is turned into a field name, which tells the front from the back.
    // The row is checked because the set is closed and refilled during a reload; a row that
    // doesn't exist gets an empty picture.
    tvListCardDetails->setPictureProvider([this](int row, int column, const QSize &size) {
        if (!tabLatestAddes->isActive() || row < 0 || row >= tabLatestAddes->recordCount())
            return QPixmap();
        return FPictures->picture(tabLatestAddes->valueAt(row, 0).toLongLong(), tvListCardDetails->column(column).field,
                                  tabLatestAddes->valueAt(row, 2).toDateTime(), size);
    });
    // A picture needn't be there when a card first asks for it: once more are ready, the grid asks
    // again.
    connect(FPictures, &CollectionGridPictures::picturesReady, tvListCardDetails, &vx::GridView::refreshPictures);
    connect(tvListCardDetails, &vx::GridView::doubleClicked, this,
            vx::guard([this](int row, int) { tvListDetailsDblClick(row); }));
    return panel;
}

// Sets the starting state without filling the page. FFormShow stays false until the first fill is
// over, and the database name is kept so that a later activation can tell whether another database
// was opened.
void TfrmVarnexHome::FormCreate()
{
    FNavBarControl = pnlNavBar;
    chkShowHomeModule->setChecked(Settings().StartHomeModule);
    FFormShow = false;
    if (TDMVarnex *dm = OpenDatabase())
        FDatabaseName = dm->FDatabaseName;
}

// Qt sends a show event each time the page reappears, but m_shown lets FormShow run for the first
// one only. Later visits are handled by FormActivate.
void TfrmVarnexHome::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    vx::runGuarded([this] { FormShow(); });
}

// Clears the two status panels and leaves the reading to tmrFormShow.
void TfrmVarnexHome::FormShow()
{
    if (vx::AppContext &ctx = vx::AppContext::current(); ctx.frmVarnexMain) {
        ctx.frmVarnexMain->setStatusPanelText(0, QString());
        ctx.frmVarnexMain->setStatusPanelText(1, QString());
    }
    tmrFormShow->stop();
    tmrFormShow->start();
    SetButtonHints(this);
}

// Ignored until the first fill is over, since that fill loads everything anyway. AForceRefresh is
// kept in a member because the timer, not this call, does the work. Activations that follow each
// other before the timer fires lead to one refresh.
void TfrmVarnexHome::FormActivate(bool AForceRefresh)
{
    if (!FFormShow)
        return;
    FForceRefresh = AForceRefresh;
    if (vx::AppContext &ctx = vx::AppContext::current(); ctx.frmVarnexMain) {
        ctx.frmVarnexMain->setStatusPanelText(0, QString());
        ctx.frmVarnexMain->setStatusPanelText(1, QString());
    }
    SetPinPicture();
    chkShowHomeModule->setChecked(Settings().StartHomeModule);
    tmrFormActive->stop();
    tmrFormActive->start();
}

// The first fill. If a step throws, the ones after it are skipped, but the scope guard still sets
// FFormShow; otherwise FormActivate and language changes would be ignored from then on.
void TfrmVarnexHome::tmrFormShowTimer()
{
    tmrFormShow->stop();
    // a failing step reports itself; the page answers activations all the same
    const auto shown = qScopeGuard([this] { FFormShow = true; });
    SetPinPicture();
    LoadLatestAdded();
    SetDatabaseLabels();
    SetStatistics();
}

// Labels and counts are renewed on each run; the list is read again only if it was never opened,
// the database is another one, a refresh was forced, or the host's flag says that the list is out
// of date.
void TfrmVarnexHome::tmrFormActiveTimer()
{
    tmrFormActive->stop();
    KvxWaitCursor wait;
    SetDatabaseLabels();
    SetStatistics();
    // Lets the new labels be painted before the list is read. Events handled here may also change
    // the connection, which is why the database is looked up after this call and not before.
    QCoreApplication::processEvents();
    TDMVarnex *dm = OpenDatabase();
    bool load = false;
    // Without a connection the other branch is taken. A forced refresh then still sets load, but
    // LoadLatestAdded returns at once and leaves the list as it was.
    if (!tabLatestAddes->isActive() && dm)
        load = true;
    else {
        vx::IModuleHost *host = vx::ModuleHost();
        load = (dm && FDatabaseName != dm->FDatabaseName) || FForceRefresh
            || (host && host->FbHomeLatestAddedRefresh);
    }
    // A forced refresh counts for one run, whether or not the list could be read.
    FForceRefresh = false;
    if (load)
        LoadLatestAdded();
}

// Replaces the rows of the list with the items read from the open database; without one the old
// rows stay.
void TfrmVarnexHome::LoadLatestAdded()
{
    TDMVarnex *dm = OpenDatabase();
    if (!dm)
        return;
    KvxWaitCursor wait;
    tvListCardDetails->beginUpdate();
    // Its destructor runs on every way out, exceptions included, so endUpdate always matches
    // beginUpdate. Moving to the first record comes after the grid has been released.
    struct Finally {
        TfrmVarnexHome *f;
        ~Finally()
        {
            f->tvListCardDetails->endUpdate();
            f->tabLatestAddes->first();
        }
    } finally{this};
    // Read before the old rows are touched: if the query fails, the list still shows what it had.
    const QVector<HomeLatestItem> items = ReadLatestAddedItems(*dm->ADConnection1);
    // In another database the same ID can stand for another item, so the old pictures are cleared
    // before the new connection and rows come in.
    FPictures->clear();
    FPictures->setConnection(dm->ADConnection1.get());
    tabLatestAddes->close();
    tabLatestAddes->createDataSet();
    // Values follow the order in which the fields were added. An invalid time of the last edit is
    // stored as null, and the two picture fields stay empty.
    for (const HomeLatestItem &item : items)
        tabLatestAddes->appendRow({item.ID, item.UniqueNumber, item.LastEdit.isValid() ? QVariant(item.LastEdit) : QVariant(),
                                   item.NameYear, QVariant(), QVariant()});
    // Noted only once the rows are in. If loading fails earlier, the old name and the host's flag
    // remain, so the next activation sees the difference and tries again.
    FDatabaseName = dm->FDatabaseName;
    if (vx::IModuleHost *host = vx::ModuleHost())
        host->FbHomeLatestAddedRefresh = false;
}

// Starts from the texts for nothing known, an empty size and "never" for the backup, and replaces
// each one only when a real value is found.
void TfrmVarnexHome::SetDatabaseLabels()
{
    TDMVarnex *dm = OpenDatabase();
    labDatabaseName->setText(dm ? dm->FDatabaseName.trimmed() : QString());
    labDatabaseSize->clear();
    labLastBackup->setText(RS(SiLang::rsNever));
    if (dm) {
        // A negative size means that none could be had, and the label stays empty; a size of 0 is
        // shown.
        const qint64 size = GetFileSize64(dm->FDatabasePath + dm->FDatabaseName);
        if (size >= 0)
            labDatabaseSize->setText(FormatByteSize(size));
        vx::DataSet *info = dm->tabDatabaseInfo;
        if (info && info->isActive() && !info->isEmpty()) {
            // The value may come as a date or as text. toDate handles a date and plain ISO text; a
            // text with a blank in front fails there and is trimmed and parsed in the second step.
            // If both fail, "never" stays.
            const QVariant v = info->value(QStringLiteral("DATABASE_LAST_BACKUP"));
            QDate d = v.toDate();
            if (!d.isValid())
                d = QDate::fromString(v.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                labLastBackup->setText(vx::shortDateText(d));
        }
    }
    for (QLabel *l : {labDatabaseName, labDatabaseSize, labLastBackup})
        l->setVisible(true);
}

// Joins numbers and translated words into one line. For 120 records in 8 countries it reads 120,
// the word for records, the word for from, 8 and the word for countries. RSCount is given the
// number so that the word can fit it.
void TfrmVarnexHome::SetStatistics()
{
    TDMVarnex *dm = OpenDatabase();
    if (!dm)
        return;
    KvxWaitCursor wait;
    const HomeCounts c = ReadHomeCounts(*dm->ADConnection1);
    labStatiscticsRecordCount->setText(
        QString::number(c.Records) + QLatin1Char(' ') + RSCount(SiLang::rsRecords, c.Records)
        + QLatin1Char(' ') + RS(SiLang::rsFrom) + QLatin1Char(' ')
        + QString::number(c.Countries) + QLatin1Char(' ')
        + RSCount(SiLang::rsCountries, c.Countries));
}

// Without a navigation bar the panel counts as expanded and gets imgPin.
void TfrmVarnexHome::SetPinPicture()
{
    const bool collapsed = FNavBar && FNavBar->isCollapsed();
    imgbtnNavBar->setIcon(QIcon(collapsed ? imgUnpin : imgPin));
}

// The picture is set after the switch because SetPinPicture reads the bar's new state.
void TfrmVarnexHome::imgbtnNavBarMouseDown()
{
    if (!FNavBar)
        return;
    FNavBar->setCollapsed(!FNavBar->isCollapsed());
    SetPinPicture();
}

// Opens the front and back pictures of the card. They are read from the database by ID, since the
// set itself holds none.
void TfrmVarnexHome::tvListDetailsDblClick(int Row)
{
    TDMVarnex *dm = OpenDatabase();
    if (!dm || Row < 0 || Row >= tabLatestAddes->recordCount())
        return;
    const qint64 id = tabLatestAddes->valueAt(Row, 0).toLongLong();
    // The inner block ends the statement and the read-only transaction before the pictures are
    // shown, so neither stays open meanwhile. If the record has been deleted since the list was
    // read, both arrays stay empty.
    QByteArray front, back;
    {
        vx::FbTransaction tr(*dm->ADConnection1, vx::FbTransaction::Mode::ReadOnly);
        vx::FbStatement st(tr, QStringLiteral("SELECT IMAGE_FRONT_LARGE, IMAGE_BACK_LARGE FROM BAN_COLLECTION WHERE ID = ?"));
        st.bind(0, id);
        st.execute();
        if (st.fetch()) {
            front = st.value(0).toByteArray();
            back = st.value(1).toByteArray();
        }
    }
    ShowPicturesFrontBack(front, back, tabLatestAddes->valueAt(Row, 3).toString(),
                          tabLatestAddes->valueAt(Row, 1).toString(), this);
}

// Switches the navigation bar to the given module, or does nothing without a bar.
void TfrmVarnexHome::openModule(int Group)
{
    if (FNavBar)
        FNavBar->setActiveGroupIndex(Group);
}

void TfrmVarnexHome::labCollectionBrowseClick() { openModule(vx::ModuleCollection); }

// The flag is raised before the switch, because the module may look at it as soon as its group
// becomes active. The next two links keep the same order.
void TfrmVarnexHome::labCollectionAddSingelClick()
{
    if (vx::IModuleHost *host = vx::ModuleHost())
        host->bCollectionAddSingel = true;
    openModule(vx::ModuleCollection);
}

void TfrmVarnexHome::labCollectionAddAutomaticClick()
{
    if (vx::IModuleHost *host = vx::ModuleHost())
        host->bCollectionAddAutomatic = true;
    openModule(vx::ModuleCollection);
}

// This page only raises such request flags and never lowers them.
void TfrmVarnexHome::labCollectionSearchItemsClick()
{
    if (vx::IModuleHost *host = vx::ModuleHost())
        host->bCollectionAdvancedSearch = true;
    openModule(vx::ModuleCollection);
}

void TfrmVarnexHome::labStatisticsBrowseClick() { openModule(vx::ModuleStatistics); }

// Takes a pointer to a member, so the action is looked up in the main window at the time of the
// click and may still be null. trigger() does nothing for a disabled action, so the links obey the
// same enabling as the main window's own commands.
void TfrmVarnexHome::triggerMainAction(QAction *TfrmVarnexMain::*Action)
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (ctx.frmVarnexMain && ctx.frmVarnexMain->*Action)
        (ctx.frmVarnexMain->*Action)->trigger();
}

void TfrmVarnexHome::labDatabaseBackupClick() { triggerMainAction(&TfrmVarnexMain::acnDatabaseBackup); }
void TfrmVarnexHome::labDatabaseRestoreClick() { triggerMainAction(&TfrmVarnexMain::acnDatabaseRestore); }
void TfrmVarnexHome::labGetHelpClick() { triggerMainAction(&TfrmVarnexMain::acnHelpFile); }
void TfrmVarnexHome::labOnlineSupportClick() { triggerMainAction(&TfrmVarnexMain::acnOnlineSupport); }
void TfrmVarnexHome::labAboutClick() { triggerMainAction(&TfrmVarnexMain::acnAbout); }

// The check box still exists here, since Qt deletes child widgets only after this body has run;
// FormDestroy relies on that when it copies the box into the settings. The settings must outlive
// the page.
TfrmVarnexHome::~TfrmVarnexHome()
{
    vx::runGuarded([this] { FormDestroy(); });
}

void TfrmVarnexHome::FormDestroy()
{
    Settings().StartHomeModule = chkShowHomeModule->isChecked();
}
