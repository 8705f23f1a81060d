// The detail panels beside and below the grid: the current item's pictures and caption, the


// details grid, its keywords and statuses, its further pictures; the timer that loads the tabs in
// view after the current row moved.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "platform/ui/EventHook.h"
#include "collection/CollectionGridPictures.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxPictures.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/CollectionStatusLists.h"
#include "forms/StatusTreeModel.h"
#include "forms/frmVarnexDlgPicture.h"
#include "forms/frmVarnexListCountry.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/image/ImageFormat.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"
#include "platform/ui/VerticalGrid.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using vx::DataSet;

namespace {

const QString kId = QStringLiteral("ID");

// The set belongs to parent, so nothing here deletes it. It comes closed and without SQL;
// OpenDetailQuery gives a set its connection and statement later.
DataSet *namedSet(QObject *parent, const char *name)
{
    auto *set = new DataSet(parent);
    set->setObjectName(QLatin1String(name));
    return set;
}

// The page comes without a layout. Whoever fills it has to install one, as CreateDetailPanels does
// for the three pages of PC1.
QWidget *tabPage(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, caption);
    return page;
}

// A box starts empty and is filled by ShowDetailPictures, which scales to the box, so the box must
// never take its size from the picture.
QLabel *pictureBox(QWidget *parent, const char *name)
{
    auto *box = new QLabel(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumHeight(90);
    // Ignored keeps the pixmap's size hint out of the layout. Otherwise a new picture could resize
    // the box, and the box in turn decides the size at which the next picture is asked for.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// The size a picture box shows its picture at (its own before it has been laid out).
QSize shownSize(const QLabel *box)
{
    // Both sides must exceed 8 pixels to count as laid out: a box of 200 x 120 is used as it is,
    // while one of 200 x 8 gives the fallback of 300 x 150.
    const QSize size = box->contentsRect().size();
    return size.width() > 8 && size.height() > 8 ? size : QSize(300, 150);
}

// The value lists of the details grid: rows whose drop-down offers the values in use.
struct ValueListRow {
    // Serves twice: it picks the row of the details grid in CreateDetailsGrid, and it names the
    // column valuesInUse reads from the list set. The two must therefore be spelled alike.
    const char *field;
    // A pointer to member rather than to a set, so the table can be static while the module, which
    // may not exist yet, is looked up when the values are asked for.
    DataSet *TDMVarnexList::*set;
    // Called with true by valuesInUse when the set is found closed.
    void (TDMVarnexList::*open)(bool);
};

// The rows' value callbacks keep references to these entries, so the table must outlive the grid;
// its static storage sees to that. A field that is missing here gets a plain text row.
const ValueListRow kValueLists[] = {
    {"SERIES", &TDMVarnexList::tabSeries, &TDMVarnexList::SetDataSetSeries},
    {"DENOMINATION", &TDMVarnexList::tabDenomination, &TDMVarnexList::SetDataSetDenomination},
    {"CURRENCY", &TDMVarnexList::tabCurrency, &TDMVarnexList::SetDataSetCurrency},
    {"SIZE", &TDMVarnexList::tabSize, &TDMVarnexList::SetDataSetSize},
    {"SHAPE", &TDMVarnexList::tabShape, &TDMVarnexList::SetDataSetShape},
    {"COMPOSITION", &TDMVarnexList::tabComposition, &TDMVarnexList::SetDataSetComposition},
    {"PRINTER", &TDMVarnexList::tabPrinter, &TDMVarnexList::SetDataSetPrinter},
    {"SIGNATURE", &TDMVarnexList::tabSignature, &TDMVarnexList::SetDataSetSignature},
    {"GROUP_NAME", &TDMVarnexList::tabGroup, &TDMVarnexList::SetDataSetGroupName},
    {"CUSTOM3", &TDMVarnexList::tabCustom3, &TDMVarnexList::SetDataSetCustom3},
};

// May return null, so callers test the result before they use it.
TDMVarnexList *listModule()
{
    return vx::AppContext::current().DMVarnexList;
}

// The values in use of a value-list row (the list opened first when it is closed).
QStringList valuesInUse(const ValueListRow &row)
{
    // Without the list module, or before it has made the set, the drop-down is simply empty.
    TDMVarnexList *lists = listModule();
    if (!lists)
        return {};
    DataSet *set = lists->*row.set;
    if (!set)
        return {};
    // An open set is read as it stands and is not queried again here, so whoever changes the
    // values in use has to refresh it.
    if (!set->isActive())
        (lists->*row.open)(true);
    // The loop tests column as well, so a negative index for an unknown field ends it at once and
    // gives an empty list. Reading by row number leaves the set's current row alone, and blank
    // values are dropped.
    const int column = set->fieldIndex(QLatin1String(row.field));
    QStringList values;
    for (int r = 0; column >= 0 && r < set->recordCount(); ++r)
        if (const QString v = set->valueAt(r, column).toString(); !v.isEmpty())
            values << v;
    return values;
}

} // namespace

// Builds the sets first, then the widgets that read them, and connects the signals last.
// panRightDetail, panBottomDetail, FStatusLists, FPictures and tmrDetails must already exist,
// because they are used here without a test.
void TfrmVarnexCollection::CreateDetailPanels()
{
    tabImages = namedSet(this, "tabImages");
    tabKeywords = namedSet(this, "tabKeywords");
    tabTemp = namedSet(this, "tabTemp");
    tabSeries = namedSet(this, "tabSeries");
    tabQuantites = namedSet(this, "tabQuantites");
    cdsQuantitesShow = namedSet(this, "cdsQuantitesShow");
    tabPurchases = namedSet(this, "tabPurchases");
    tabSales = namedSet(this, "tabSales");
    // the person columns of the purchases and sales show the person's name
    if (vx::AppContext::current().DMVarnexList)
        for (DataSet *set : {tabPurchases, tabSales})
            set->setLookup(QStringLiteral("PEO_ID"), {DMVarnexList().tabPeople, QStringLiteral("ID"), QStringLiteral("NAME"), QString()});

    // Right: pictures, caption, the tabs.
    auto *right = new QVBoxLayout(panRightDetail);
    right->setContentsMargins(2, 2, 2, 2);
    right->setSpacing(2);
    dbeImageFront = pictureBox(panRightDetail, "dbeImageFront");
    dbeImageBack = pictureBox(panRightDetail, "dbeImageBack");
    // The stretch factors 2, 2 and 5 share out the height the caption leaves: of 900 pixels each
    // picture gets 200 and the tabs 500, as long as no minimum height stands in the way.
    right->addWidget(dbeImageFront, 2);
    right->addWidget(dbeImageBack, 2);
    auto *caption = new QHBoxLayout;
    dblNameYear = new QLabel(panRightDetail);
    dblNameYear->setObjectName(QStringLiteral("dblNameYear"));
    dblNameYear->setWordWrap(true);
    QFont bold = dblNameYear->font();
    bold.setBold(true);
    dblNameYear->setFont(bold);
    btnImageHQ = new QPushButton(QStringLiteral("HQ"), panRightDetail);
    btnImageHQ->setObjectName(QStringLiteral("btnImageHQ"));
    btnImageHQ->setFixedWidth(36);
    // Starts hidden; a hidden widget takes no room in the layout, so the caption then has the
    // whole line.
    btnImageHQ->setVisible(false);
    caption->addWidget(dblNameYear, 1);
    caption->addWidget(btnImageHQ);
    right->addLayout(caption);

    PC1 = new QTabWidget(panRightDetail);
    PC1->setObjectName(QStringLiteral("PC1"));
    right->addWidget(PC1, 5);
    tsDetails = tabPage(PC1, "tsDetails", QStringLiteral("Details"));
    tsKeywords = tabPage(PC1, "tsKeywords", QStringLiteral("Keywords / Status"));
    tsImages = tabPage(PC1, "tsImages", QStringLiteral("Images"));

    auto *details = new QVBoxLayout(tsDetails);
    details->setContentsMargins(0, 0, 0, 0);
    vgDetails = new vx::VerticalGrid(tsDetails);
    vgDetails->setObjectName(QStringLiteral("vgDetails"));
    details->addWidget(vgDetails);
    CreateDetailsGrid();

    auto *keywords = new QVBoxLayout(tsKeywords);
    keywords->setContentsMargins(2, 2, 2, 2);
    labAssignedKeywords = new QLabel(tsKeywords);
    labAssignedKeywords->setObjectName(QStringLiteral("labAssignedKeywords"));
    labAssignedKeywords->setWordWrap(true);
    keywords->addWidget(labAssignedKeywords);
    CollectionStatusLists *statuses = FStatusLists->statusLists;
    // The tree is built on the very tabStatusList whose CHECKED column SetStatusDetails rewrites
    // for the current item, so there is no second copy of the ticks to keep in step.
    dsStatusTree = new StatusTreeModel(statuses->tabStatusGroup, statuses->tabStatusList, this);
    dsStatusTree->setChecksEditable(true);
    dbgStatus = makeStatusTreeGrid(tsKeywords, dsStatusTree, true);
    keywords->addWidget(dbgStatus, 1);

    auto *images = new QVBoxLayout(tsImages);
    images->setContentsMargins(0, 0, 0, 0);
    FImagesModel = new vx::DataSetModel(tabImages, this);
    // This view just shows the pictures; a double click opens the large window through
    // tvImagesDblClick.
    FImagesModel->setReadOnly(true);
    tvImages = new vx::GridView(tsImages);
    tvImages->setObjectName(QStringLiteral("tvImages"));
    tvImages->setModel(FImagesModel);
    vx::GridColumn image{QStringLiteral("tvImagesIMAGE"), QStringLiteral("IMAGE"), QString(), 180};
    image.kind = vx::GridColumnKind::Picture;
    tvImages->setColumns({image});
    tvImages->setViewKind(vx::GridView::ViewKind::Card);
    tvImages->setCardCaptionWidth(0);
    // Pictures are decoded from the set when the view asks for them, at the size it asks for. The
    // row is checked because the set is closed and reopened as items change, and a row the view
    // still knows may be gone; an empty pixmap is the answer then.
    tvImages->setPictureProvider([this](int row, int, const QSize &size) {
        const int field = tabImages->fieldIndex(QStringLiteral("IMAGE"));
        if (field < 0 || row < 0 || row >= tabImages->recordCount())
            return QPixmap();
        return QPixmap::fromImage(PictureAtSize(tabImages->valueAt(row, field).toByteArray(), size));
    });
    images->addWidget(tvImages);

    // Bottom: the tabs of the holdings and the series.
    auto *bottom = new QVBoxLayout(panBottomDetail);
    bottom->setContentsMargins(2, 2, 2, 2);
    PC2 = new QTabWidget(panBottomDetail);
    PC2->setObjectName(QStringLiteral("PC2"));
    bottom->addWidget(PC2, 1);
    tsSeries = tabPage(PC2, "tsSeries", QStringLiteral("Linked Series"));
    tsQuantites = tabPage(PC2, "tsQuantites", QStringLiteral("Quantities"));
    tsPurchases = tabPage(PC2, "tsPurchases", QStringLiteral("Purchases"));
    tsSales = tabPage(PC2, "tsSales", QStringLiteral("Sales"));
    tsCumulative = tabPage(PC2, "tsCumulative", QStringLiteral("Cumulative Overview - Sums"));

    CreateBottomPanels();
    CreateCumulativePanel();

    // The connections wait until everything is built. Adding the first page to a QTabWidget
    // already emits currentChanged, and PC1Change and PC2Change use pages, grids and sets that
    // would not all exist at that moment. tvSeries has to be there by now as well.
    connect(tmrDetails, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexCollection::tmrDetailsTimer));
    // QLabel has no clicked signal, so the release of the mouse button is caught instead. Both
    // boxes lead to the same window, which shows front and back together.
    for (QLabel *box : {dbeImageFront, dbeImageBack})
        new vx::EventHook(box, QEvent::MouseButtonRelease, vx::guard([this] { ImageClick(); }));
    connect(btnImageHQ, &QPushButton::clicked, this, vx::guard([this] { btnImageHQClick(); }));
    connect(tvImages, &vx::GridView::doubleClicked, this, vx::guard([this] { tvImagesDblClick(); }));
    connect(tvSeries, &vx::GridView::doubleClicked, this, vx::guard([this] { tvSeriesDblClick(); }));
    connect(PC1, &QTabWidget::currentChanged, this, vx::guard([this] { PC1Change(); }));
    connect(PC2, &QTabWidget::currentChanged, this, vx::guard([this] { PC2Change(); }));
    // ShowDetailPictures can show no more than FPictures has at that moment. When more pictures
    // are ready it runs again and replaces the placeholder.
    connect(FPictures, &CollectionGridPictures::picturesReady, this, [this] { ShowDetailPictures(); });
}

// Turns the table of fields and captions below into grid rows and connects the editing signals.
// Each row is named "vgDetails" plus its field, for example vgDetailsCOU_ID, and the handlers tell
// rows apart by that name, so renaming a field means changing them too.
void TfrmVarnexCollection::CreateDetailsGrid()
{
    using Row = vx::VerticalGridRow;
    using Kind = Row::Kind;
    // Makes the row as plain text first; a field found in kValueLists becomes a value list. The
    // loop over the table then overrides kind, buttons, pattern and format where a field needs it.
    auto text = [](const char *field, const QString &caption) {
        Row row;
        row.name = QStringLiteral("vgDetails") + QLatin1String(field);
        row.caption = caption;
        row.field = QLatin1String(field);
        for (const ValueListRow &list : kValueLists)
            if (qstrcmp(list.field, field) == 0) {
                row.kind = Kind::ValueList;
                // The values are fetched when the callback runs, not while the grid is built, so
                // no list has to be opened for the panel to appear. Capturing by reference is
                // sound because list is an element of the static kValueLists.
                row.values = [&list] { return valuesInUse(list); };
            }
        return row;
    };
    // Categories start with '#'; the sums are derived from the holdings and never edited.
    static const std::pair<const char *, const char *> rows[] = {
        {"#", "General"}, {"NAME", "Name"}, {"COU_ID", "Country"}, {"SERIES", "Series"}, {"ISSUED_YEAR", "Year of Issue"},
        {"DENOMINATION", "Denomination"}, {"CURRENCY", "Currency"}, {"MINTAGE", "Mintage"},
        {"#", "Catalog"}, {"WORLD_PAPER_MONEY_NUMBER", "World Paper M. No."}, {"CATALOG_NUMBER", "Catalog No."},
        {"#", "Size / Shape"}, {"COMPOSITION", "Composition"}, {"SIZE", "Size"}, {"SHAPE", "Shape"}, {"PRINTER", "Printer"},
        {"SIGNATURE", "Signature"},
        {"#", "Issued / Expiry"}, {"FIRST_ISSUED_YEAR", "First Year of Issue"}, {"FIRST_ISSUED_DATE", "First Date of Issue"},
        {"LAST_ISSUED_YEAR", "Last Year of Issue"}, {"LAST_ISSUED_DATE", "Last Date of Issue"},
        {"#", "Index"}, {"INDEX_AUTO_SHOW", "Auto Index"}, {"INDEX_CUSTOM", "Custom Index"}, {"UNIQUE_NUMBER", "Colnect No."},
        {"#", "Custom"}, {"GROUP_NAME", "Group"}, {"CUSTOM1", "Custom 1"}, {"CUSTOM2", "Custom 2"}, {"CUSTOM3", "Custom 3"},
        {"#", "Links"}, {"WEB_LINK1", "Web Link 1"}, {"WEB_LINK2", "Web Link 2"},
        {"#", "Notes"}, {"DESCRIPTION", "Description"}, {"NOTE", "Note"},
        {"#", "Quantities / Values"}, {"SUM_QUANTITY_HAVE", "Have Qty."}, {"SUM_QUANTITY_WISH", "Wish Qty."},
        {"SUM_QUANTITY_TRADE", "Trade Qty."}, {"SUM_QUANTITY_SELL", "Sell Qty."}, {"SUM_VALUE_SELL", "Sell Value"},
        {"SUM_VALUE_PRICE", "Price"}, {"SUM_VALUE_ESTIMATE_VALUE", "Est. Value"}, {"SUM_VALUE_CATALOG", "Catalog Val."},
        {"SUM_VALUE_CATALOG_2", "Catalog Value 2"}, {"SUM_PURCHASE_SUM", "Purchase Price"}, {"SUM_SALE_SUM", "Sold Price"}};
    vx::VerticalGrid *g = vgDetails;
    for (const auto &[field, caption] : rows) {
        // A '#' in place of the field marks a heading; no field name in the table begins with it.
        if (*field == '#') {
            g->addCategory(QLatin1String(caption));
            continue;
        }
        const QByteArray name(field);
        Row row = text(field, QLatin1String(caption));
        if (name == "COU_ID") {
            // The cell shows COU_NAME from the item's own row, while the editor picks an ID from
            // the country list. The list may still be closed here; the editing handler below opens
            // it when it is needed.
            row.kind = Kind::Lookup;
            row.displayField = QStringLiteral("COU_NAME");
            if (TDMVarnexList *lists = listModule())
                row.lookup = {lists->tabCountry, kId, QStringLiteral("NAME"), QString()};
            row.buttons = {QStringLiteral("...")};
        } else if (name.startsWith("WEB_LINK")) {
            row.kind = Kind::Link;
            row.buttons = {QStringLiteral("Open")};
        } else if (name == "DESCRIPTION" || name == "NOTE") {
            row.kind = Kind::Memo;
        } else if (name.endsWith("ISSUED_DATE")) {
            row.kind = Kind::Date; // typed and shown as in the item editor, with its calendar
        } else if (name.startsWith("CUSTOM") && !CustomCaption(name.back() - '0').isEmpty()) {
            // The last character of the field is the number of the custom column: "CUSTOM2" gives
            // '2' - '0' = 2. That works for a single digit. Where CustomCaption returns nothing,
            // this branch is passed over and the caption of the table stays.
            row.caption = CustomCaption(name.back() - '0');
            // Marks a caption as the user's own when it differs from the built-in one; text that
            // equals "Custom 2" does not count.
            row.userCaption = row.caption != QLatin1String(caption);
        }
        // whole numbers take digits only, as in the item editor
        if (name == "MINTAGE") {
            // Eighteen digits still fit a signed 64-bit number, whose limit has nineteen. The
            // pattern also accepts no digits at all, so the field can be emptied.
            row.pattern = QStringLiteral("-?\\d{0,18}");
            row.format = QStringLiteral(",0;-,0"); // with thousands separators, as in the grid and the item editor
        }
        else if (name.endsWith("ISSUED_YEAR"))
            row.pattern = QStringLiteral("-?\\d{0,4}");
        else if (IsDetailsMoneyRow(row.field))
            row.format = CurrencyDisplayFormat(Settings().Currency); // as the grid's cells show them
        // vgDetailsDblClick refuses rows with this flag, so a double click cannot open an editor
        // on a sum, on the automatic index or on UNIQUE_NUMBER.
        row.neverEditable = name == "INDEX_AUTO_SHOW" || name == "UNIQUE_NUMBER" || name.startsWith("SUM_");
        g->addRow(row);
    }
    // The grid edits the same set as the page, so a value entered here is part of the item's row
    // and is saved when that row is posted.
    g->setDataSet(tabCollectionList);

    connect(g, &vx::VerticalGrid::rowDoubleClicked, this, vx::guard([this](const QString &row) { vgDetailsDblClick(row); }));
    connect(g, &vx::VerticalGrid::exited, this, vx::guard([this] { vgDetailsExit(); }));
    connect(g, &vx::VerticalGrid::enterPressed, this, vx::guard([this] { vgDetailsKeyDown(); }));
    // Opens the country list when its row is first edited, so the drop-down has rows to offer. The
    // test for an open set avoids loading it again at every edit.
    connect(g, &vx::VerticalGrid::editing, this, vx::guard([](const QString &row) {
                TDMVarnexList *lists = listModule();
                if (row == QLatin1String("vgDetailsCOU_ID") && lists && lists->tabCountry && !lists->tabCountry->isActive())
                    lists->SetDataSetCountry(true);
            }));
    // The country is handled by the text shown, not by its ID; the other rows need no step of
    // their own here.
    connect(g, &vx::VerticalGrid::valueCommitted, this, vx::guard([this](const QString &row, const QString &shown) {
                if (row == QLatin1String("vgDetailsCOU_ID"))
                    FRecordEvents->DetailsCountryValidated(shown);
            }));
    // The row has one button of its own, which arrives as index 0 and is passed on as 1, the one
    // value CountryButtonClick acts on.
    connect(g, &vx::VerticalGrid::buttonClicked, this, vx::guard([this](const QString &row, int index) {
                if (row == QLatin1String("vgDetailsCOU_ID"))
                    CountryButtonClick(index + 1); // index 0 of the editor is its drop-down
                else if (row == QLatin1String("vgDetailsWEB_LINK1"))
                    WebLink1ButtonClick();
                else if (row == QLatin1String("vgDetailsWEB_LINK2"))
                    WebLink2ButtonClick();
            }));
}

// Expects the bare field, without the "vgDetails" prefix of the row name. SUM_VALUE_CATALOG_2 is
// money by its prefix, while SUM_QUANTITY_HAVE and the other quantities are counts and match
// nothing here.
bool TfrmVarnexCollection::IsDetailsMoneyRow(const QString &Field)
{
    return Field.startsWith(QLatin1String("SUM_VALUE_")) || Field == QLatin1String("SUM_PURCHASE_SUM")
        || Field == QLatin1String("SUM_SALE_SUM");
}

// --- details grid editing ----------------------------------------------------------------------------

void TfrmVarnexCollection::vgDetailsDblClick(const QString &ARow)
{
    // A row has to be unlocked by a double click before it can be typed in. Unknown rows, rows
    // that are never editable and an empty page are turned away first.
    const int index = vgDetails->rowIndex(ARow);
    if (index < 0 || vgDetails->row(index).neverEditable || !tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return;
    vgDetails->setRowEditable(ARow, true);
    // The form and FEditFlags each hold this flag. They are set together, and the handlers below
    // take either of them as a sign that an edit is on.
    FDetailsEdit = FEditFlags.FDetailsEdit = true;
    vgDetails->editRow(ARow);
}

// Leaving the grid ends the edit: a changed row is posted, and with nothing to post the edit state
// is simply switched off. Without the first test, every loss of focus would do this even when
// nobody was editing.
void TfrmVarnexCollection::vgDetailsExit()
{
    if (!FDetailsEdit && !FEditFlags.FDetailsEdit)
        return;
    if (tabCollectionList->isActive() && tabCollectionList->isEditing())
        tabCollectionList->post(); // the page's after-post event saves the row
    else
        SetDetailsEdit(false);
}

// Enter ends the edit through FRecordEvents. Outside an edit the key does nothing here.
void TfrmVarnexCollection::vgDetailsKeyDown()
{
    if (FDetailsEdit || FEditFlags.FDetailsEdit)
        FRecordEvents->DetailsEditEnded();
}

void TfrmVarnexCollection::CountryButtonClick(int AButtonIndex)
{
    if (AButtonIndex != 1)
        return;
    // The window lives on the stack, which is enough because exec does not return until it is
    // closed.
    TfrmVarnexListCountry window;
    vx::Dialogs::exec(&window);
}

void TfrmVarnexCollection::WebLink1ButtonClick()
{
    if (tabCollectionList->isActive() && !tabCollectionList->isEmpty())
        FRecordEvents->OpenWebLink(tabCollectionList->value(QStringLiteral("WEB_LINK1")).toString());
}

void TfrmVarnexCollection::WebLink2ButtonClick()
{
    if (tabCollectionList->isActive() && !tabCollectionList->isEmpty())
        FRecordEvents->OpenWebLink(tabCollectionList->value(QStringLiteral("WEB_LINK2")).toString());
}

// --- picture windows -------------------------------------------------------------------------------------

std::pair<QByteArray, QByteArray> TfrmVarnexCollection::LargePictures(const QVariant &AID) const
{
    // Two empty arrays can mean no ID, no such item or NULL in both columns; callers cannot tell
    // these apart and need not.
    std::pair<QByteArray, QByteArray> out;
    if (!AID.isValid() || AID.isNull())
        return out;
    // The large pictures are fetched by a query of their own at the moment they are wanted,
    // instead of being read from the page's row. The transaction is read-only, since nothing is
    // written.
    vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
    vx::FbStatement st(tr, QStringLiteral("SELECT IMAGE_FRONT_LARGE, IMAGE_BACK_LARGE FROM BAN_COLLECTION WHERE ID = ?"));
    st.bind(0, AID);
    st.execute();
    if (st.fetch()) {
        // The bytes are taken into out while the transaction is still open; the commit comes after
        // the last read.
        out.first = st.isNull(0) ? QByteArray() : st.value(0).toByteArray();
        out.second = st.isNull(1) ? QByteArray() : st.value(1).toByteArray();
    }
    tr.commit();
    return out;
}

// Reads both large pictures whichever box was clicked. An invalid ID means there is no current
// item, and then no window opens.
void TfrmVarnexCollection::ImageClick()
{
    const QVariant id = CurrentDetailId();
    if (!id.isValid())
        return;
    const auto [front, back] = LargePictures(id);
    ShowPicturesFrontBack(front, back, tabCollectionList->value(QStringLiteral("NAME_YEAR")).toString(), QString(), this);
}

// Differs from ImageClick in one argument: it also hands over the item's UNIQUE_NUMBER, where
// ImageClick passes an empty string.
void TfrmVarnexCollection::btnImageHQClick()
{
    const QVariant id = CurrentDetailId();
    if (!id.isValid())
        return;
    const auto [front, back] = LargePictures(id);
    ShowPicturesFrontBack(front, back, tabCollectionList->value(QStringLiteral("NAME_YEAR")).toString(),
                          tabCollectionList->value(QStringLiteral("UNIQUE_NUMBER")).toString(), this);
}

void TfrmVarnexCollection::tvImagesDblClick()
{
    if (!tabImages->isActive() || tabImages->isEmpty())
        return;
    // The picture comes from the current row of tabImages, but the title is the name of the item
    // it belongs to.
    ShowPicture(tabImages->value(QStringLiteral("IMAGE")).toByteArray(),
                tabCollectionList->value(QStringLiteral("NAME_YEAR")).toString());
}

void TfrmVarnexCollection::tvSeriesDblClick()
{
    if (!tabSeries->isActive() || tabSeries->isEmpty())
        return;
    // The ID of a series row is looked up in BAN_COLLECTION, so the query behind tabSeries must
    // deliver item IDs in that column.
    const auto [front, back] = LargePictures(tabSeries->value(kId));
    ShowPicturesFrontBack(front, back, tabSeries->value(QStringLiteral("NAME")).toString(), QString(), this);
}

// --- loading ---------------------------------------------------------------------------------------------

QVariant TfrmVarnexCollection::CurrentDetailId() const
{
    // An invalid QVariant is the one sign for "no item" used by the loaders: closed or empty page,
    // no ID column, or a row whose ID is null or blank. Testing isValid is therefore enough for
    // callers.
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty() || !tabCollectionList->hasField(kId))
        return QVariant();
    const QVariant id = tabCollectionList->value(kId);
    return id.isNull() || id.toString().isEmpty() ? QVariant() : QVariant(id.toLongLong());
}

// Reuses a set for another statement: it is closed first, then given connection, SQL and
// parameter, and opened. The SQL may hold one placeholder, and a caller whose text has one must
// pass a valid AID, since an invalid one is not bound.
void TfrmVarnexCollection::OpenDetailQuery(DataSet *ADataSet, const QString &ASql, const QVariant &AID)
{
    ADataSet->close();
    ADataSet->setConnection(DMVarnex().ADConnection1.get());
    ADataSet->setSql(ASql);
    if (AID.isValid())
        ADataSet->setParams({AID});
    // Counted before the open, so a statement that fails is included.
    ++FDetailStatements;
    ADataSet->open();
}

void TfrmVarnexCollection::ShowDetailPictures()
{
    // Nothing to fill until CreateDetailPanels has made the boxes.
    if (!dbeImageFront)
        return;
    const QVariant id = CurrentDetailId();
    // Stays a null date when there is no item or the page lacks the column; otherwise it goes to
    // FPictures together with the ID, the side and the size.
    const QDateTime lastEdit = id.isValid() && tabCollectionList->hasField(QStringLiteral("RECORD_LAST_EDIT"))
                                   ? tabCollectionList->value(QStringLiteral("RECORD_LAST_EDIT")).toDateTime()
                                   : QDateTime();
    const std::pair<QLabel *, const char *> sides[] = {{dbeImageFront, "IMAGE_FRONT"}, {dbeImageBack, "IMAGE_BACK"}};
    for (const auto &[box, column] : sides) {
        const QSize size = shownSize(box);
        QPixmap pm;
        if (id.isValid())
            pm = FPictures->picture(id.toLongLong(), QLatin1String(column), lastEdit, size);
        // The placeholder serves both a missing picture and a missing item. If that is empty too,
        // the null pixmap set below clears the box, so the picture of the previous item never
        // lingers.
        if (pm.isNull() && !FMSNoPicture.isEmpty())
            pm = QPixmap::fromImage(QImage::fromData(FMSNoPicture, "JPG").scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        box->setPixmap(pm);
    }
    dblNameYear->setText(id.isValid() && tabCollectionList->hasField(QStringLiteral("NAME_YEAR"))
                             ? tabCollectionList->value(QStringLiteral("NAME_YEAR")).toString()
                             : QString());
}

void TfrmVarnexCollection::tmrDetailsTimer()
{
    // Stopping first makes this a single run for each start of the timer, and it holds for the
    // early return below as well.
    tmrDetails->stop();
    if (!tabCollectionList->isActive() || FMultiEditTable)
        return;
    ShowDetailPictures();
    // Loads just the tab in view; the others wait for PC1Change or PC2Change. The details tab
    // needs nothing, because its grid reads the page itself. isHidden asks whether the panel
    // itself was hidden, so a parent that is not shown yet does not prevent loading.
    if (!panRightDetail->isHidden()) {
        if (PC1->currentWidget() == tsImages) {
            SetDataSetImages();
        } else if (PC1->currentWidget() == tsKeywords) {
            SetDataSetAssignedKeywords();
            SetStatusDetails();
        }
    }
    // the cumulative tab follows the filter, not the current row; a holdings row being edited
    // keeps its tab as it is
    const bool holdingsEdited = cdsQuantitesShow->isEditing() || tabPurchases->isEditing() || tabSales->isEditing();
    // A hidden or collapsed panel costs no queries; PC2Change loads the tab once the panel is
    // opened from there.
    if (!panBottomDetail->isHidden() && !FBottomCollapsed && !holdingsEdited)
        LoadVisibleBottomTab();
}

void TfrmVarnexCollection::PC1Change()
{
    if (PC1->currentWidget() == tsImages) {
        SetDataSetImages();
    } else if (PC1->currentWidget() == tsKeywords) {
        const QVariant id = CurrentDetailId();
        // The set is known to be current when its COL_ID equals the item's. An item without
        // keywords leaves an empty set that cannot show whose it is, so it is queried again on
        // each visit to the tab.
        const bool loaded = tabKeywords->isActive() && !tabKeywords->isEmpty() && id.isValid()
                            && tabKeywords->value(QStringLiteral("COL_ID")).toLongLong() == id.toLongLong();
        if (!loaded) {
            SetDataSetAssignedKeywords();
            SetStatusDetails();
        }
    }
}

void TfrmVarnexCollection::PC2Change()
{
    // Picking a tab of the collapsed panel opens it first, so the load and the focus that follow
    // meet a panel that is open.
    if (FBottomCollapsed && acnShowDetailsBottom)
        acnShowDetailsBottom->trigger();
    LoadVisibleBottomTab();
    if (PC2->currentWidget() == tsPurchases)
        dbgPurchased->setFocus();
    else if (PC2->currentWidget() == tsSales)
        dbgSales->setFocus();
    else if (PC2->currentWidget() == tsCumulative && (!tabCumulative->isActive() || !tabCumulativeTotal->isActive()))
        tmrCumulative->start();
    SetCumulativeTotalSize();
}

void TfrmVarnexCollection::SetDataSetImages()
{
    const QVariant id = CurrentDetailId();
    if (!id.isValid()) {
        tabImages->close();
        return;
    }
    // The pictures of this item are already there, so the query is saved. For an item without
    // pictures the set is empty and the query runs again.
    if (tabImages->isActive() && !tabImages->isEmpty() && tabImages->value(QStringLiteral("COL_ID")).toLongLong() == id.toLongLong())
        return;
    KvxWaitCursor hourglass;
    vx::ControlsDisabled off(*tabImages);
    // Names the table and key for writing changes back; both are set before the open.
    tabImages->setUpdateTable(QStringLiteral("BAN_IMAGE"));
    tabImages->setKeyFields({kId});
    OpenDetailQuery(tabImages, QStringLiteral("SELECT * FROM BAN_IMAGE WHERE (COL_ID = ?) ORDER BY POS"), id);
}

void TfrmVarnexCollection::SetDataSetAssignedKeywords()
{
    const QVariant id = CurrentDetailId();
    if (!id.isValid()) {
        tabKeywords->close();
        labAssignedKeywords->clear();
        labAssignedKeywords->setToolTip(QString());
        return;
    }
    KvxWaitCursor hourglass;
    vx::ControlsDisabled off(*tabKeywords);
    // The query joins two tables, but changes belong to the link alone. That is why the ID it
    // selects is the one of K_LINK and not the one of the keyword.
    tabKeywords->setUpdateTable(QStringLiteral("BAN_COL_KEY_LINK"));
    tabKeywords->setKeyFields({kId});
    OpenDetailQuery(tabKeywords,
                    QStringLiteral("SELECT K_LINK.ID, K_LINK.KEY_ID, K_LINK.COL_ID, KEYW.NAME AS KEY_NAME "
                                   "FROM BAN_KEYWORDS KEYW INNER JOIN BAN_COL_KEY_LINK K_LINK ON (KEYW.ID = K_LINK.KEY_ID) "
                                   "WHERE (K_LINK.COL_ID = ?) ORDER BY KEYW.NAME"),
                    id);
    QString names;
    const int name = tabKeywords->fieldIndex(QStringLiteral("KEY_NAME"));
    for (int r = 0; r < tabKeywords->recordCount(); ++r) {
        // The comma is added once there is some text, so "Birds" and "Ships" become "Birds,
        // Ships", and a blank first name does not leave a comma in front.
        if (!names.trimmed().isEmpty())
            names += QStringLiteral(", ");
        names += tabKeywords->valueAt(r, name).toString();
    }
    tabKeywords->first();
    labAssignedKeywords->setText(names);
    labAssignedKeywords->setToolTip(names);
}

// Shows the current item's statuses by rewriting CHECKED in the shared status list: first every
// tick is cleared, then the linked ones are set. If 3 and 5 were ticked and the item has 3 and 7,
// both old ticks go and 3 and 7 are set.
void TfrmVarnexCollection::SetStatusDetails()
{
    const QVariant id = CurrentDetailId();
    DataSet *list = FStatusLists->statusLists->tabStatusList;
    if (!list->isActive())
        return;
    // Loading ticks the panel's statuses: whatever a tick of the user writes stays detached.
    vx::ControlsDisabled offList(*list);
    vx::ControlsDisabled offTemp(*tabTemp);
    vx::HandlerDetach detach(list->afterPost);
    // Switches the list's filter off on every way out, an exception included. Being declared last
    // it runs first, while the views and the after-post handler are still held.
    struct Finally {
        DataSet *list;
        ~Finally() { list->setFiltered(false); }
    } finally{list};
    const QString checked = QStringLiteral("CHECKED");
    const int checkedField = list->fieldIndex(checked);
    // Only rows that are ticked are edited and posted, which spares a write for each of the
    // others.
    for (int r = 0; r < list->recordCount(); ++r)
        if (list->valueAt(r, checkedField).toInt() != 0) {
            list->setPosition(r);
            list->edit();
            list->setValue(checked, 0);
            list->post();
        }
    // without an item nothing stays ticked
    if (!id.isValid()) {
        list->first();
        return;
    }
    // tabTemp is a scratch set; its previous content is lost here.
    OpenDetailQuery(tabTemp, QStringLiteral("SELECT STA_ID FROM BAN_COL_STA_LINK WHERE (COL_ID = ?)"), id);
    const int staField = tabTemp->fieldIndex(QStringLiteral("STA_ID"));
    // A link to a status that the list does not hold is passed over, because locate fails for it.
    for (int r = 0; r < tabTemp->recordCount(); ++r)
        if (list->locate(kId, tabTemp->valueAt(r, staField))) {
            list->edit();
            list->setValue(checked, 1);
            list->post();
        }
    // The loops leave the list on the last row they touched, so it is put back to the start.
    list->first();
}
