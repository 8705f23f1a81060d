// The browser's four grid views over one model, their pictures and status icons.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionGridColumns.h"
#include "collection/CollectionGridModel.h"
#include "collection/CollectionGridPictures.h"
#include "collection/frmVarnexCollectionMultiEditTable.h"
#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Icons.h"
#include "platform/ui/NavigationBar.h"

#include <QAction>
#include <QBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QItemSelectionModel>
#include <QMenu>
#include <QFrame>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>

// Creates the four views in the order of their indexes, so page v of dbgList is the view that
// GridView(v) returns and that the gv constants name. The other methods count on this match. A
// view is given its columns, model and connections inside the loop; kind, sizes and picture
// quality follow once all four members are set, because SetPictureSize and SetPictureQuality reach
// the views through GridView.
void TfrmVarnexCollection::CreateViews()
{
    vx::GridView **views[] = {&tvListDetails, &tvListDetailsPicture, &tvListCardDetails, &tvListCardPicture};
    for (int v = 0; v < 4; ++v) {
        auto *view = new vx::GridView(dbgList);
        view->setObjectName(CollectionGrid::ViewName(v));
        view->setColumns(CollectionGrid::ViewColumns(v));
        view->setModel(dsCollectionList);
        *views[v] = view;
        // The page has to be added before ConnectView runs, which takes the view's index from the
        // number of pages: 1 page gives index 0, 4 pages give index 3.
        dbgList->addWidget(view);
        ConnectView(view);
    }
    tvListDetails->setViewKind(vx::GridView::ViewKind::Table);
    tvListDetailsPicture->setViewKind(vx::GridView::ViewKind::Table);
    tvListCardDetails->setViewKind(vx::GridView::ViewKind::Card);
    tvListCardPicture->setViewKind(vx::GridView::ViewKind::Card);
    tvListCardDetails->setCardWidth(330);
    tvListCardDetails->setCardCaptionWidth(120);
    tvListCardPicture->setCardCaptionWidth(0);
    tvListCardPicture->setStatusStripCentred(true); // the icons stand over the middle of the card
    tvListDetails->setFooterVisible(true);
    // Sorting by a caption is connected for the two tables alone. The lambda copies the table
    // pointer, so SortByColumn learns which view was asked.
    for (vx::GridView *table : {tvListDetails, tvListDetailsPicture})
        connect(table, &vx::GridView::sortRequested, this,
                vx::guard([this, table](int column, bool add) { SortByColumn(table, column, add); }));
    tvListDetails->setRowHeight(34); // the status icons at their full 32 pixels, one pixel apart
    tvListDetailsPicture->setFooterVisible(true);
    // The design: table with pictures, small pictures, high quality.
    for (int v = 1; v < 4; ++v)
        SetPictureSize(v, 0);
    // This follows the sizes but does not depend on them: size changes width and lines of a
    // picture column, quality changes its field.
    SetPictureQuality(1);
    // The page is set directly and not through ShowGridView, which would set FViewChosen and so
    // count this default as a choice.
    dbgList->setCurrentIndex(gvDetailsPicture);

    // Pictures arrive later than the paint that asked for them, so the view in front is told to
    // draw them again. The view is looked up when the signal comes, since the page may have
    // changed since the request.
    connect(FPictures, &CollectionGridPictures::picturesReady, this, [this] {
        if (vx::GridView *view = ActiveGridView())
            view->refreshPictures();
    });
    // only the rows still on screen when the queue is served are read
    connect(FPictures, &CollectionGridPictures::aboutToFetch, this, [this] {
        // Three places can be waiting for pictures: the rows on screen, the detail panel and the
        // multi-edit table. Their ids are united before keepOnly, so a new place that shows
        // pictures has to add its ids here too.
        QSet<qint64> ids = idsOnScreen();
        if (const QVariant current = CurrentDetailId(); current.isValid())
            ids.insert(current.toLongLong()); // the detail panel's pictures
        // The multi-edit table need not exist, hence the test.
        if (m_multiEditTable)
            ids.unite(m_multiEditTable->IdsOnScreen());
        FPictures->keepOnly(ids);
    });
}

// Must be called directly after View was added to dbgList, as the index is derived from the page
// count and not passed in.
void TfrmVarnexCollection::ConnectView(vx::GridView *View)
{
    const int v = int(dbgList->count()) - 1;
    // The provider keeps the index rather than the pointer, and GridPicture turns it back into the
    // view through GridView.
    View->setPictureProvider([this, v](int row, int column, const QSize &size) {
        return GridPicture(v, row, column, size);
    });
    // The caption counts the selection of the view in front. Changes in a view behind it, or while
    // FGridEventsAttached is off, must not rewrite it.
    connect(View, &vx::GridView::selectionChanged, this, vx::guard([this, View] {
                if (FGridEventsAttached && View == ActiveGridView())
                    SetNumberOfRecordsCaption(true);
            }));
}

// Finds the picture for one cell: the row supplies the record's ID and last edit time, the column
// supplies the picture field, and FPictures does the rest. An empty pixmap comes back for an
// unknown view, a closed table or a row out of range.
QPixmap TfrmVarnexCollection::GridPicture(int View, int Row, int Column, const QSize &Size, bool *ANone)
{
    // Cleared first, so that an early return leaves it false. A caller can then tell an empty
    // result from these checks from one where FPictures itself has set the flag.
    if (ANone)
        *ANone = false;
    vx::GridView *view = GridView(View);
    // isActive is tested before recordCount, so a closed table is not asked for its count.
    if (!view || !tabCollectionList->isActive() || Row < 0 || Row >= tabCollectionList->recordCount())
        return QPixmap();
    static const QString id = QStringLiteral("ID");
    static const QString lastEdit = QStringLiteral("RECORD_LAST_EDIT");
    // The two fields are not equally needed: without ID there is no picture to ask for, without
    // RECORD_LAST_EDIT the request goes out with a null QDateTime.
    const int idField = tabCollectionList->fieldIndex(id);
    const int editField = tabCollectionList->fieldIndex(lastEdit);
    if (idField < 0)
        return QPixmap();
    return FPictures->picture(tabCollectionList->valueAt(Row, idField).toLongLong(), view->column(Column).field,
                              editField < 0 ? QDateTime() : tabCollectionList->valueAt(Row, editField).toDateTime(),
                              Size, ANone);
}

// Collects the record ids of the rows visible in the active view. The set is empty when the view
// is hidden or the table is closed, so nothing is then claimed for the grid.
QSet<qint64> TfrmVarnexCollection::idsOnScreen() const
{
    QSet<qint64> ids;
    vx::GridView *view = ActiveGridView();
    if (!view || !view->isVisible() || !tabCollectionList->isActive())
        return ids;
    const int idField = tabCollectionList->fieldIndex(QStringLiteral("ID"));
    // Both ends belong to the range: 12 to 15 yields four rows. A negative first row means that no
    // row is visible.
    const auto [first, last] = view->visibleRowRange();
    if (idField < 0 || first < 0)
        return ids;
    for (int r = first; r <= last; ++r)
        ids.insert(tabCollectionList->valueAt(r, idField).toLongLong());
    return ids;
}

// Maps a view index to its view, with nullptr for an unknown index. Callers that take the index
// from outside test for that before they use the view.
vx::GridView *TfrmVarnexCollection::GridView(int View) const
{
    switch (View) {
    case gvDetails: return tvListDetails;
    case gvDetailsPicture: return tvListDetailsPicture;
    case gvCardDetails: return tvListCardDetails;
    case gvCardPicture: return tvListCardPicture;
    default: return nullptr;
    }
}

// The cast yields nullptr when dbgList has no current page or the page is not a GridView, which is
// why callers test the result.
vx::GridView *TfrmVarnexCollection::ActiveGridView() const
{
    return qobject_cast<vx::GridView *>(dbgList->currentWidget());
}

int TfrmVarnexCollection::ShownGridView() const
{
    return dbgList->currentIndex();
}

void TfrmVarnexCollection::ShowGridView(int View)
{
    vx::GridView *view = GridView(View);
    if (!view)
        return;
    // The table's position is read before the page changes and then applied to the new view, so
    // the user stays on the same record. A closed table gives -1, which skips that step; row 0 is
    // a valid position.
    const int row = tabCollectionList->isActive() ? tabCollectionList->position() : -1;
    dbgList->setCurrentWidget(view);
    FViewChosen = true;
    if (row >= 0) {
        view->setCurrentRow(row);
        view->scrollToRow(row);
    }
    // The views have their own selections, so the count in the caption has to be taken again after
    // the change.
    SetNumberOfRecordsCaption(true);
}

void TfrmVarnexCollection::FocusGrid()
{
    if (vx::GridView *view = ActiveGridView(); view && view->isEnabled())
        view->setFocus();
}

int TfrmVarnexCollection::SelectedRecordCount() const
{
    vx::GridView *view = ActiveGridView();
    return view ? int(view->selectedRows().size()) : 0;
}

// --- picture sizes, quality, cards and lines ---------------------------------------------------------

void TfrmVarnexCollection::SetPictureSize(int View, int ASize)
{
    vx::GridView *view = GridView(View);
    // The plain table has no picture size, and sizes run from 0 to 2; other values are ignored
    // without a message.
    if (!view || View == gvDetails || ASize < 0 || ASize > 2)
        return;
    const CollectionGrid::PictureSizes sizes = CollectionGrid::PictureSize(View, ASize);
    // ChangeColumnsOfKind opens a beginUpdate/endUpdate pair of its own inside this one, so the
    // calls have to stay balanced. The outer pair groups the column, row height and card width
    // changes.
    view->beginUpdate();
    ChangeColumnsOfKind(View, vx::GridColumnKind::Picture, [&sizes](vx::GridColumn &col) {
        col.width = sizes.pictureWidth;
        // Zero lines, like a zero card width below, means that the size sets no such value and the
        // present one stays.
        if (sizes.pictureLines > 0)
            col.pictureLines = sizes.pictureLines;
    });
    if (View == gvDetailsPicture)
        view->setRowHeight(sizes.rowHeight);
    if (sizes.cardWidth > 0)
        view->setCardWidth(sizes.cardWidth);
    view->endUpdate();
}

// No size is stored; it is read back from the layout. The picture table is judged by its row
// height (80 is size 1, 90 is size 2), a card view by the lines of its first picture column (5 is
// size 1, 6 is size 2), and other values count as 0. A change of the numbers in
// CollectionGrid::PictureSize has to be repeated here.
int TfrmVarnexCollection::PictureSize(int View) const
{
    vx::GridView *view = GridView(View);
    if (!view)
        return 0;
    if (View == gvDetailsPicture)
        return view->rowHeight() == 80 ? 1 : view->rowHeight() == 90 ? 2 : 0;
    for (int c = 0; c < view->columnCount(); ++c)
        if (view->column(c).kind == vx::GridColumnKind::Picture)
            return view->column(c).pictureLines == 5 ? 1 : view->column(c).pictureLines == 6 ? 2 : 0;
    return 0;
}

void TfrmVarnexCollection::SetPictureQuality(int AQuality)
{
    if (AQuality != 0 && AQuality != 1)
        return;
    // Starts at 1 because the plain table is left out. The three other views change together,
    // which lets PictureQuality look at just one of them.
    for (int v = 1; v < 4; ++v)
        ChangeColumnsOfKind(v, vx::GridColumnKind::Picture, [AQuality](vx::GridColumn &col) {
            // The side is recognised by the field's present name: FRONT in it means front,
            // anything else back. The names for both qualities must therefore keep that word, or a
            // front column would turn into a back column at the next switch.
            col.field = col.field.contains(QLatin1String("FRONT")) ? CollectionGrid::FrontPictureField(AQuality)
                                                                   : CollectionGrid::BackPictureField(AQuality);
        });
}

// Applies Change to the columns of one kind in a view and leaves the others alone. An unknown view
// index does nothing.
void TfrmVarnexCollection::ChangeColumnsOfKind(int View, vx::GridColumnKind Kind,
                                               const std::function<void(vx::GridColumn &)> &Change)
{
    vx::GridView *view = GridView(View);
    if (!view)
        return;
    view->beginUpdate();
    for (int c = 0; c < view->columnCount(); ++c) {
        if (view->column(c).kind != Kind)
            continue;
        // Change works on a copy, and the view takes up the result through setColumn.
        vx::GridColumn col = view->column(c);
        Change(col);
        view->setColumn(c, col);
    }
    view->endUpdate();
}

// Reads the quality from the first picture column of the picture table: IMAGE_FRONT_SMALL means 0,
// any other field 1. Without a picture column the answer is 1, the quality that CreateViews sets.
int TfrmVarnexCollection::PictureQuality() const
{
    for (int c = 0; c < tvListDetailsPicture->columnCount(); ++c)
        if (tvListDetailsPicture->column(c).kind == vx::GridColumnKind::Picture)
            return tvListDetailsPicture->column(c).field == QLatin1String("IMAGE_FRONT_SMALL") ? 0 : 1;
    return 1;
}

void TfrmVarnexCollection::SetCardAutoWidth(int View, bool AOn)
{
    // Table views are ignored. The two indexes let through are known to GridView, so its result is
    // used without a null test.
    if (View == gvCardDetails || View == gvCardPicture)
        GridView(View)->setCardAutoWidth(AOn);
}

void TfrmVarnexCollection::SetGridLines(int View, bool AOn)
{
    vx::GridView *view = GridView(View);
    if (!view)
        return;
    // Cards have no grid lines between cells, so for the card views the same switch controls the
    // borders of the cards.
    if (View == gvCardDetails || View == gvCardPicture)
        view->setCardBorders(AOn);
    else
        view->setShowGridLines(AOn);
}

// --- status icons ------------------------------------------------------------------------------------

int TfrmVarnexCollection::GetStatusImageIndex(int ACharCode, bool ALit)
{
    // The codes 49 to 52 are the characters '1' to '4'. Any other code falls back to image 0,
    // which is the unlit icon of status 1 in the first set.
    if (ACharCode < 49 || ACharCode > 52)
        return 0;
    // A set holds four unlit icons followed by the four lit ones. Code 51 is the third status: its
    // unlit icon stands at start + 2, its lit one at start + 6.
    return TDMKovalt::StatusImageSetStart(vx::activeLanguage()) + (ACharCode - 49) + (ALit ? 4 : 0);
}

// Hands the views their lit and unlit icons, keyed by the status characters. The language is read
// during the call, so the icons follow a change of language only when this runs again.
void TfrmVarnexCollection::SetStatusImages()
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMKovalt)
        return;
    const QStringList keys = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    for (int v = 0; v < 4; ++v) {
        QHash<QString, QPixmap> lit, unlit;
        for (int k = 0; k < 4; ++k) {
            // The plain table always shows the first set; the other views the active language's.
            const int litIndex = v == gvDetails ? k + 4 : GetStatusImageIndex(49 + k, true);
            // For k = 2 the plain table takes image 2 unlit and image 6 lit, whatever the
            // language.
            const int unlitIndex = v == gvDetails ? k : GetStatusImageIndex(49 + k, false);
            lit.insert(keys.at(k), ctx.DMKovalt->ImageListStatus32.Image(litIndex));
            unlit.insert(keys.at(k), ctx.DMKovalt->ImageListStatus32.Image(unlitIndex));
        }
        GridView(v)->setStatusImages(lit);
        // The order of keys is passed along with the unlit icons, since a QHash keeps no order of
        // its own.
        GridView(v)->setStatusStrip(keys, unlit);
    }
}

// --- view actions ------------------------------------------------------------------------------------

void TfrmVarnexCollection::CreateViewActions()
{
    // Creates an action owned by the form, stores it in the member passed by reference and
    // connects its handler. SetButtons(0) runs after the handler, so the buttons are set from the
    // new state; a handler that throws skips it.
    const auto make = [this](QAction *&action, const char *name, const QString &caption, auto handler) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, vx::guard([this, handler] {
                    handler();
                    SetButtons(0);
                }));
    };
    // isHidden tells the panel's own state, while isVisible would also be false whenever a parent
    // is not shown and the toggle would then go wrong.
    make(acnShowDetail, "acnShowDetail", QStringLiteral("Show Detail"),
         [this] { panRightDetail->setVisible(panRightDetail->isHidden()); });
    make(acnShowDetailsBottom, "acnShowDetailsBottom", QStringLiteral("Show Bottom Details"),
         [this] { SetBottomCollapsed(!FBottomCollapsed); });
    make(acnShowGridLines, "acnShowGridLines", QStringLiteral("Show Grid Lines"), [this] {
        const int v = ShownGridView();
        vx::GridView *g = GridView(v);
        // Reads the same property that SetGridLines writes for this kind of view: borders for
        // cards, lines for tables. The comparison relies on the card views having the higher
        // indexes.
        SetGridLines(v, v >= gvCardDetails ? !g->cardBorders() : !g->showGridLines());
    });
    make(acnShowIndicator, "acnShowIndicator", QStringLiteral("Show Indicator"), [this] {
        if (ShownGridView() > gvDetailsPicture)
            return;
        vx::GridView *g = ActiveGridView();
        g->setIndicatorVisible(!g->indicatorVisible());
        // Quick customization follows the indicator, so it is on exactly when the indicator has
        // just been shown.
        g->setQuickCustomization(g->indicatorVisible());
    });
    make(acnGridShowFooter, "acnGridShowFooter", QStringLiteral("Show Footer - Sums"), [this] {
        if (ShownGridView() <= gvDetailsPicture)
            ActiveGridView()->setFooterVisible(!ActiveGridView()->footerVisible());
    });
    make(acnAutoWidth, "acnAutoWidth", QStringLiteral("Auto Width"), [this] {
        const int v = ShownGridView();
        if (v >= gvCardDetails)
            SetCardAutoWidth(v, !GridView(v)->cardAutoWidth());
    });
    // A size chosen while the plain table shows changes no view, but its button is the one down.
    const auto pictureSize = [this](int size) {
        SetPictureSize(ShownGridView(), size);
        SetPictureSizeButtons(size);
    };
    // The size actions copy pictureSize into their handlers, because the local lambda is gone by
    // the time an action is triggered.
    make(acnGridPictureSmall, "acnGridPictureSmall", QStringLiteral("Small"), [pictureSize] { pictureSize(0); });
    make(acnGridPictureMedium, "acnGridPictureMedium", QStringLiteral("Medium"), [pictureSize] { pictureSize(1); });
    make(acnGridPictureLarge, "acnGridPictureLarge", QStringLiteral("Large"), [pictureSize] { pictureSize(2); });
    // Quality reaches the three picture views at once, unlike the size actions, which change the
    // view being shown.
    make(acnGridPictureQualitySmall, "acnGridPictureQualitySmall", QStringLiteral("Low Quality Images"),
         [this] { SetPictureQuality(0); });
    make(acnGridPictureQualityLarge, "acnGridPictureQualityLarge", QStringLiteral("High Quality Images"),
         [this] { SetPictureQuality(1); });
    // the factory layout of the active view and of the cumulative sums
    make(acnGridRestoreDefaults, "acnGridRestoreDefaults", QStringLiteral("Restore Defaults"),
         [this] { ManageGridLayouts(2, 0); });
    make(acnGridViewColumnCustomization, "acnGridViewColumnCustomization", QStringLiteral("Column Customization"), [this] {
        if (vx::GridView *view = ActiveGridView())
            view->setCustomizationVisible(!view->isCustomizationVisible());
    });
}

// The views and the actions must exist before this runs, as the menu takes the action pointers as
// they are now. The actions are shared with the form, so enabling or disabling one shows in the
// menu as well.
void TfrmVarnexCollection::CreateGridMenu()
{
    // The pop-up menu of the four page views: the item commands, then the layout of the view.
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("gridMenu"));
    const QList<QList<QAction *>> groups = {{acnAddSingle, acnAddSingleClone, acnEditSingle, acnDelete},
                                            {acnEditKeywords, acnEditStatus},
                                            {acnEditMulti, acnEditMultiTable, acnEditMultiQuantites}};
    for (const QList<QAction *> &group : groups) {
        // The menu is empty at the first group, so separators fall between groups only: three
        // groups, two separators.
        if (!m_gridMenu->isEmpty())
            m_gridMenu->addSeparator();
        m_gridMenu->addActions(group);
    }
    QAction *customization = m_gridMenu->addSection(QStringLiteral("Customization"));
    customization->setObjectName(QStringLiteral("gridMenuCustomization"));
    m_gridMenu->addAction(acnGridViewColumnCustomization);
    m_gridMenu->addAction(acnGridRestoreDefaults);
    // over the rows and over the captions alike (the header asks the view while its column menu is off)
    for (vx::GridView *view : {tvListDetails, tvListDetailsPicture, tvListCardDetails, tvListCardPicture}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The point arrives in the coordinates of the view that sent the signal, so that same view
        // has to map it to the screen for the shared menu.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &at) { m_gridMenu->popup(view->mapToGlobal(at)); });
    }
}

void TfrmVarnexCollection::CreatePanelButtons()
{
    // the arrow at the tabs of the bottom panel
    imgbtnBottomDetail = new QToolButton(PC2);
    imgbtnBottomDetail->setObjectName(QStringLiteral("imgbtnBottomDetail"));
    imgbtnBottomDetail->setAutoRaise(true);
    // Tag is 0 while the bottom panel is open and 1 while it is collapsed; SetBottomCollapsed
    // keeps tag and arrow in step.
    imgbtnBottomDetail->setProperty("Tag", 0);
    imgbtnBottomDetail->setIcon(vx::themeIcon(QStringLiteral("arrow-down")));
    PC2->setCornerWidget(imgbtnBottomDetail, Qt::TopRightCorner);
    // The click goes through the action instead of calling SetBottomCollapsed, so SetButtons(0)
    // runs here too.
    connect(imgbtnBottomDetail, &QToolButton::clicked, this, vx::guard([this] { acnShowDetailsBottom->trigger(); }));
    // the pin at the top of the navigation panel
    imgbtnNavBarPin = new QToolButton(pnlNavBar);
    imgbtnNavBarPin->setObjectName(QStringLiteral("imgbtnNavBarPin"));
    imgbtnNavBarPin->setAutoRaise(true);
    imgbtnNavBarPin->setIcon(vx::themeIcon(QStringLiteral("window-pin")));
    // A place at the top can be given only in a box layout; with another layout the button stays a
    // plain child of the panel.
    if (auto *box = qobject_cast<QBoxLayout *>(pnlNavBar->layout()))
        box->insertWidget(0, imgbtnNavBarPin, 0, Qt::AlignRight);
    connect(imgbtnNavBarPin, &QToolButton::clicked, this, vx::guard(this, &TfrmVarnexCollection::imgbtnNavBarPinClick));
}

void TfrmVarnexCollection::SetBottomCollapsed(bool ACollapsed)
{
    // collapsed to its tab strip (26) or opened (192)
    FBottomCollapsed = ACollapsed;
    const int bottom = ACollapsed ? 26 : 192;
    // At a height of 600 the parts become 574 and 26 when collapsed, 408 and 192 when open. qMax
    // keeps the upper part from going negative when the splitter is lower than the panel, as with
    // 100 - 192.
    splBottomDetail->setSizes({qMax(0, splBottomDetail->height() - bottom), bottom});
    // The state can be set before CreatePanelButtons has made the arrow, so the button is optional
    // here.
    if (imgbtnBottomDetail) {
        imgbtnBottomDetail->setProperty("Tag", ACollapsed ? 1 : 0);
        imgbtnBottomDetail->setIcon(vx::themeIcon(ACollapsed ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down")));
    }
    SetRibbonButtonDown(vx::CollectionRibbonButton::btnCollectionShowDetailsBottom, !ACollapsed);
    SetCumulativeTotalSize();
    // an opened panel shows the cumulative tab: its sums are due when they were dropped
    if (!ACollapsed && PC2->currentWidget() == tsCumulative
        && (!tabCumulative->isActive() || !tabCumulativeTotal->isActive()))
        tmrCumulative->start();
}

void TfrmVarnexCollection::imgbtnNavBarPinClick()
{
    if (!FNavBar)
        return;
    // The new state is worked out once and used for both the bar and the icon, so the two cannot
    // disagree.
    const bool collapse = !FNavBar->isCollapsed();
    FNavBar->setCollapsed(collapse);
    imgbtnNavBarPin->setIcon(vx::themeIcon(collapse ? QStringLiteral("window-unpin") : QStringLiteral("window-pin")));
}
