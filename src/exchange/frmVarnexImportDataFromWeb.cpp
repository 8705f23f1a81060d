/*
 * Shows downloaded banknote records in a dialog with a table and two card views, where the user
 * ticks the ones to take over and picks which fields count. The views share one model on the
 * scratch module's data set, so ticks, sorting and row filters apply to them together. Showing the
 * window starts a timer that prepares the data, restores settings and layouts, sorts, and then
 * attaches the views. Saving leaves the set filtered to the ticked rows with their number in
 * FInsertedRecordCount; nothing is stored in a collection here. Closing writes the settings back
 * before the views are detached.
 */
#include "exchange/frmVarnexImportDataFromWeb.h"

#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxFunctions.h"
#include "core/KvxPictures.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnexTemp.h"
#include "forms/ListWindowRibbon.h"
#include "forms/frmVarnexDlgPicture.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using vx::DataSet;
using vx::GridColumn;
using vx::GridColumnKind;
using vx::GridView;

namespace {

const QString kSection = QStringLiteral("ImportDataFromWeb");
// Used when no usable sort keys are stored. The callers put it in the descending list as well, so
// the latest year comes first.
const QString kDefaultSort = QStringLiteral("FIRST_ISSUED_YEAR");
const QString kChecked = QStringLiteral("CHECKED");
const QString kCheckAllGlyph = QString(QChar(0x2611));
const QString kUncheckAllGlyph = QString(QChar(0x2610));

// The catalogue fields by their number in the scratch module's field list, which names them.
struct FieldCode {
    // Compared as text, so the leading zero counts: "09" finds FbDenomination, "9" finds nothing.
    const char *code;
    bool TfrmVarnexImportDataFromWeb::*flag;
};

// FieldFlag, SetFieldsDefault and SetIgnoredFields walk this table. A flag without a row here is
// neither reset with the others nor offered to the picker nor listed as ignored; FbDescription is
// such a flag and is set by hand in SetFieldsDefault.
const FieldCode kFieldCodes[] = {
    {"01", &TfrmVarnexImportDataFromWeb::FbName},
    {"02", &TfrmVarnexImportDataFromWeb::FbCountry},
    {"03", &TfrmVarnexImportDataFromWeb::FbSeries},
    {"04", &TfrmVarnexImportDataFromWeb::FbWorldPaperMoneyNo},
    {"05", &TfrmVarnexImportDataFromWeb::FbIssuedYear},
    {"06", &TfrmVarnexImportDataFromWeb::FbIssuedDate},
    {"07", &TfrmVarnexImportDataFromWeb::FbLastIssuedYear},
    {"08", &TfrmVarnexImportDataFromWeb::FbLastIssuedDate},
    {"09", &TfrmVarnexImportDataFromWeb::FbDenomination},
    {"10", &TfrmVarnexImportDataFromWeb::FbCurrency},
    {"11", &TfrmVarnexImportDataFromWeb::FbSize},
    {"12", &TfrmVarnexImportDataFromWeb::FbMintage},
    {"13", &TfrmVarnexImportDataFromWeb::FbKeywords},
    {"14", &TfrmVarnexImportDataFromWeb::FbComposition},
    {"15", &TfrmVarnexImportDataFromWeb::FbPrinter},
};

// Cleans a stored key list: blank parts are dropped and the rest trimmed and put in upper case,
// the form SortKeyOf returns. " name ; ; series" gives NAME and SERIES.
QStringList SplitList(const QString &Text)
{
    QStringList out;
    for (const QString &part : Text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed().toUpper();
    return out;
}

// Picture sizes: small, medium, large.
constexpr int kRowHeights[] = {65, 75, 85};
// The arrays from the row heights down to the picture lines are indexed by the same size number, 0
// to 2, and must keep their order. These widths go to the picture columns of the table and of the
// card detail view, while the card image view changes its whole card width instead.
constexpr int kPictureWidths[] = {145, 165, 190};
constexpr int kCardWidths[] = {145, 175, 190};
constexpr int kPictureLines[] = {4, 5, 6};

// Turns a measure back into its size number, so the current size needs no field of its own. With
// the row heights, 75 gives 1; a height of 80, which is in no size, falls back to 0. Values within
// one array must differ, or the first match wins.
int SizeIndex(const int (&Values)[3], int Value)
{
    for (int i = 0; i < 3; ++i)
        if (Values[i] == Value)
            return i;
    return 0;
}

// The downloaded rows: the held state worded in the status cells, and the status and tick cells
// painted in the shared green (new) or red (held) with a black or white font, whichever reads.
class CatalogueRowsModel : public vx::DataSetModel {
public:
    // The callback is asked on each paint, so hiding or showing the status column changes the
    // colours without a new model.
    CatalogueRowsModel(DataSet *set, QObject *parent, std::function<bool()> statusShown)
        : vx::DataSetModel(set, parent), m_statusShown(std::move(statusShown))
    {
    }
    // Changes the text of the status cells and the colours of the status and tick cells; other
    // roles and cells come from the base class. So does a row beyond the set's current count, or a
    // set without the IN_COLLECTION field.
    QVariant data(const QModelIndex &index, int role) const override
    {
        DataSet *set = dataSet();
        const int held = set ? set->fieldIndex(QStringLiteral("IN_COLLECTION")) : -1;
        if (!set || held < 0 || !index.isValid() || index.row() >= set->recordCount())
            return vx::DataSetModel::data(index, role);
        // IN_COLLECTION holds -1 for a record that is not in the collection yet. PrepareData and
        // the "only new" filter test for the same value.
        const bool isNew = set->valueAt(index.row(), held).toInt() == -1;
        const int field = fieldOfColumn(index.column());
        const bool statusCell = field == held;
        if (statusCell && role == Qt::DisplayRole)
            return isNew ? vx::translate(QStringLiteral("frmVarnexImportDataFromWeb.rsNewRecord"), QStringLiteral("New Record"))
                         : vx::translate(QStringLiteral("frmVarnexImportDataFromWeb.rsAlreadyInCollection"),
                                         QStringLiteral("Already in Collection"));
        // The tick cells lose their colour together with the status column: when no record is
        // held, or just new ones are shown, the colour would tell nothing.
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && m_statusShown()
            && (statusCell || field == set->fieldIndex(kChecked))) {
            // The shared styles are used when the main data module exists; the fixed colours stand
            // in for them otherwise.
            const TDMKovalt *styles = vx::AppContext::current().DMKovalt;
            const QColor fill = styles ? (isNew ? styles->csGreen : styles->csRed).Color
                                       : (isNew ? QColor(187, 242, 181) : QColor(255, 151, 151));
            if (role == Qt::BackgroundRole)
                return fill;
            // The font follows the brightness of the fill, so a changed shared style stays
            // readable.
            return QColor(IsLightColor(fill) ? Qt::black : Qt::white);
        }
        return vx::DataSetModel::data(index, role);
    }

private:
    std::function<bool()> m_statusShown;
};

// A file that cannot be opened reads as empty text, which lets the first saving of layouts start
// from nothing.
QString ReadWhole(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void WriteWhole(const QString &FileName, const QString &Text)
{
    vx::writeTextFile(FileName, Text);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field picker
// ---------------------------------------------------------------------------------------------

TfrmVarnexImportDataFromWebImportFields::TfrmVarnexImportDataFromWebImportFields(
    vx::DataSet &Fields, const std::function<bool(const QString &)> &Selected, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexImportDataFromWebImportFields"));
    setWindowTitle(QStringLiteral("Select Fields for Import"));
    resize(360, 480);
    cdsFieldList = new DataSet(this);
    cdsFieldList->setObjectName(QStringLiteral("cdsFieldList"));
    // Selected is the one field without the read-only flag, so the user can change the ticks but
    // not the names, positions or codes.
    cdsFieldList->addField(vx::FieldDef(QStringLiteral("Selected"), vx::FieldType::Boolean));
    cdsFieldList->addField(vx::FieldDef(QStringLiteral("ParameterName"), vx::FieldType::String, 50, vx::InUpdate | vx::ReadOnly));
    cdsFieldList->addField(vx::FieldDef(QStringLiteral("SortOrder"), vx::FieldType::Integer, 0, vx::InUpdate | vx::ReadOnly));
    cdsFieldList->addField(vx::FieldDef(QStringLiteral("Position"), vx::FieldType::Integer, 0, vx::InUpdate | vx::ReadOnly));
    cdsFieldList->addField(vx::FieldDef(QStringLiteral("ParameterFieldIndex"), vx::FieldType::String, 2, vx::InUpdate | vx::ReadOnly));
    cdsFieldList->createDataSet();

    auto *outer = new QVBoxLayout(this);
    dbgFieldList = new GridView(this);
    dbgFieldList->setObjectName(QStringLiteral("dbgFieldList"));
    m_model = new vx::DataSetModel(cdsFieldList, this);
    dbgFieldList->setModel(m_model);
    GridColumn selected{QStringLiteral("colSelected"), QStringLiteral("Selected"), QString(), 30};
    selected.kind = GridColumnKind::Check;
    dbgFieldList->setColumns({selected, GridColumn{QStringLiteral("colParameterName"), QStringLiteral("ParameterName"), QStringLiteral("Field"), 220},
                              GridColumn{QStringLiteral("colPosition"), QStringLiteral("Position"), QStringLiteral("Position"), 60}});
    dbgFieldList->setEditable(true);
    // Posts each tick as soon as it is made, so the row does not stay in edit state until the user
    // moves to another one.
    connect(m_model, &vx::DataSetModel::valueEdited, this, vx::guard([this](const QModelIndex &) {
                if (cdsFieldList->isEditing())
                    cdsFieldList->post();
            }));
    outer->addWidget(dbgFieldList);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetDataSetFieldList(Fields, Selected);
    vx::translateForm(this);
}

TfrmVarnexImportDataFromWebImportFields::~TfrmVarnexImportDataFromWebImportFields() = default;

// Refills the picker's own list from the field list, so ticking changes nothing outside until the
// caller reads the result. Without a Selected callback each row starts ticked. Position and sort
// order count from 1 in the order of the source: its third row gets 3 and 3.
void TfrmVarnexImportDataFromWebImportFields::SetDataSetFieldList(vx::DataSet &Fields,
                                                                  const std::function<bool(const QString &)> &Selected)
{
    cdsFieldList->emptyDataSet();
    const int name = Fields.fieldIndex(QStringLiteral("ParameterName"));
    const int code = Fields.fieldIndex(QStringLiteral("ParameterFieldIndex"));
    for (int r = 0; r < Fields.recordCount(); ++r) {
        const QString c = Fields.valueAt(r, code).toString();
        cdsFieldList->appendRow({Selected ? Selected(c) : true, Fields.valueAt(r, name), r + 1, r + 1, c});
    }
    cdsFieldList->first();
    SetButtonHints(this);
    dbgFieldList->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Result window
// ---------------------------------------------------------------------------------------------

TfrmVarnexImportDataFromWeb::TfrmVarnexImportDataFromWeb(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexImportDataFromWeb"));
    setWindowTitle(QStringLiteral("Banknote Search"));
    resize(1100, 720);
    // The cost of a cached picture is its size in bytes, so this is a limit of 64 MiB. A picture
    // of 145 x 65 pixels costs 145 * 65 * 4 = 37,700, which leaves room for about 1,780 of them.
    m_pictures.setMaxCost(64 * 1024 * 1024);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    dxRibbon1 = makeListRibbon(
        this, {{"rbAction", QStringLiteral("Action"),
                {{&acnSaveAndClose, "acnSaveAndClose", QStringLiteral("Save and Close"), [this] { acnSaveAndCloseExecute(); }},
                 {&acnCancel, "acnCancel", QStringLiteral("Cancel"), [this] { reject(); }},
                 {&acnCheckAll, "acnCheckAll", QStringLiteral("Check All"), [this] { CheckRecords(true, false); }},
                 {&acnCheckSelected, "acnCheckSelected", QStringLiteral("Check Selected"), [this] { CheckRecords(true, true); }},
                 {&acnUncheckAll, "acnUncheckAll", QStringLiteral("Uncheck All"), [this] { CheckRecords(false, false); }},
                 {&acnUncheckSelected, "acnUncheckSelected", QStringLiteral("Uncheck Selected"), [this] { CheckRecords(false, true); }},
                 {&acnShowOnlyNewRecords, "acnShowOnlyNewRecords", QStringLiteral("Show Only New"), [this] { btnFilterClick(); }},
                 {&acnShowOnlyWithImages, "acnShowOnlyWithImages", QStringLiteral("Only With Images"), [this] { btnFilterClick(); }},
                 {&acnShowOnlyWithCatalogNo, "acnShowOnlyWithCatalogNo", QStringLiteral("Only With Catalog No."), [this] { btnFilterClick(); }},
                 {&acnImportFields, "acnImportFields", QStringLiteral("Import Fields"), [this] { acnImportFieldsExecute(); }}}},
               {"rbView", QStringLiteral("View"),
                {{&acnViewDetailPicture, "acnViewDetailPicture", QStringLiteral("Detail and Image"), [this] { ShowView(vDetailPicture); }},
                 {&acnViewCardDetail, "acnViewCardDetail", QStringLiteral("Card Detail"), [this] { ShowView(vCardDetail); }},
                 {&acnViewCardPicture, "acnViewCardPicture", QStringLiteral("Card Image"), [this] { ShowView(vCardPicture); }},
                 {&acnColumnCustomize, "acnColumnCustomize", QStringLiteral("Column Customize"),
                  [this] { View(ActiveView())->setCustomizationVisible(!View(ActiveView())->isCustomizationVisible()); }},
                 {&acnPictureSmall, "acnPictureSmall", QStringLiteral("Small"), [this] { SetPictureSize(0); }},
                 {&acnPictureMedium, "acnPictureMedium", QStringLiteral("Medium"), [this] { SetPictureSize(1); }},
                 {&acnPictureLarge, "acnPictureLarge", QStringLiteral("Large"), [this] { SetPictureSize(2); }}}}});
    // The filter actions must be checkable because ApplyRowFilter reads their checked state. The
    // view and size actions show the present choice, which ShowView and SetPictureSizeButtons set.
    for (QAction *a : {acnShowOnlyNewRecords, acnShowOnlyWithImages, acnShowOnlyWithCatalogNo, acnViewDetailPicture,
                       acnViewCardDetail, acnViewCardPicture, acnPictureSmall, acnPictureMedium, acnPictureLarge})
        a->setCheckable(true);
    for (QAction *a : dxRibbon1->findChildren<QAction *>())
        a->setToolTip(a->text());
    outer->addWidget(dxRibbon1);

    auto *ignored = new QHBoxLayout;
    ignored->setContentsMargins(8, 2, 8, 2);
    labIgnoredField = new QLabel(QStringLiteral("Ignored Fields: "), this);
    labIgnoredField->setObjectName(QStringLiteral("labIgnoredField"));
    labIgnoredFieldList = new QLabel(this);
    labIgnoredFieldList->setObjectName(QStringLiteral("labIgnoredFieldList"));
    ignored->addWidget(labIgnoredField);
    ignored->addWidget(labIgnoredFieldList, 1);
    outer->addLayout(ignored);

    CreateViews();
    outer->addWidget(dbgList, 1);

    StatusBar = new vx::StatusBar(QStringLiteral("StatusBar"), this);
    StatusBar->addPanel(QString(), 300);
    StatusBar->addPanel(QString(), 150);
    StatusBar->addPanel();
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    StatusBar->addPermanentWidget(ProgressBar, 1);
    outer->addWidget(StatusBar);

    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    // One millisecond and a single shot: the loading starts from the event loop after the show
    // event has returned, not inside it.
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexImportDataFromWeb::tmrFormShowTimer));
    // Puts off the work of a click on the tick column's header, so the records and the column
    // itself are not changed while the grid is still reporting that click.
    tmrCheckHeader = new QTimer(this);
    tmrCheckHeader->setObjectName(QStringLiteral("tmrCheckHeader"));
    tmrCheckHeader->setSingleShot(true);
    tmrCheckHeader->setInterval(1);
    connect(tmrCheckHeader, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexImportDataFromWeb::tmrCheckHeaderTimer));
    SetIgnoredFields();
    vx::translateForm(this);
}

TfrmVarnexImportDataFromWeb::~TfrmVarnexImportDataFromWeb() = default;

// The module is borrowed, and the default one serves when none is set. Set it before the window is
// shown: AttachViews ties the model to the set found at that time, while the other methods ask
// scratch() again on each call, so a later change would split them over two sets.
void TfrmVarnexImportDataFromWeb::setScratch(TDMVarnexTemp *Scratch)
{
    m_scratch = Scratch;
}

TDMVarnexTemp &TfrmVarnexImportDataFromWeb::scratch() const
{
    return m_scratch ? *m_scratch : DMVarnexTemp();
}

// Returns a pointer into this window, so the caller can read or change the flag through it; null
// for a code that is not in the table.
bool *TfrmVarnexImportDataFromWeb::FieldFlag(const QString &Code)
{
    for (const FieldCode &f : kFieldCodes)
        if (Code == QLatin1String(f.code))
            return &(this->*(f.flag));
    return nullptr;
}

// Builds the three pages of the stack without data; AttachViews gives them the model later. The
// order of the make calls is the page number (table 0, card detail 1, card image 2) and must agree
// with the view constants, since ShowView passes them on as page numbers and ActiveView returns
// the page as a view.
void TfrmVarnexImportDataFromWeb::CreateViews()
{
    dbgList = new QStackedWidget(this);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    const auto col = [](const QString &view, const char *field, const QString &caption, int width,
                        GridColumnKind kind = GridColumnKind::Text) {
        // The column name is the view's name followed by the field, such as
        // tvListDetailsPictureNAME, which keeps the names of the same field apart between views.
        GridColumn c{view + QLatin1String(field), QString::fromLatin1(field), caption, width};
        c.kind = kind;
        return c;
    };
    const auto check = [&](const QString &view) {
        return col(view, "CHECKED", kCheckAllGlyph, 30, GridColumnKind::Check);
    };
    const auto status = [&](const QString &view) {
        return col(view, "IN_COLLECTION", QStringLiteral("Status"), 130);
    };
    const auto pictures = [&](const QString &view) {
        return QList<GridColumn>{col(view, "IMAGE_FRONT_LARGE", QStringLiteral("Image (Front)"), 145, GridColumnKind::Picture),
                                 col(view, "IMAGE_BACK_LARGE", QStringLiteral("Image (Back)"), 145, GridColumnKind::Picture)};
    };
    const auto details = [&](const QString &view) {
        return QList<GridColumn>{
            col(view, "NAME", QStringLiteral("Name"), 200), col(view, "COU_NAME", QStringLiteral("Country"), 120),
            col(view, "SERIES", QStringLiteral("Series"), 120), col(view, "FIRST_ISSUED_YEAR", QStringLiteral("Year of Issue"), 70),
            col(view, "LAST_ISSUED_YEAR", QStringLiteral("Last Year of Issue"), 70),
            col(view, "DENOMINATION", QStringLiteral("Denomination"), 90), col(view, "CURRENCY", QStringLiteral("Currency"), 90),
            col(view, "SIZE", QStringLiteral("Size"), 80), col(view, "COMPOSITION", QStringLiteral("Composition"), 90),
            col(view, "PRINTER", QStringLiteral("Printer"), 120), col(view, "MINTAGE", QStringLiteral("Mintage"), 90, GridColumnKind::Number),
            col(view, "CATALOG_CODES", QStringLiteral("Catalog Codes"), 120),
            col(view, "WORLD_PAPER_MONEY_NUMBER", QStringLiteral("World Paper Money No."), 90),
            col(view, "FIRST_ISSUED_DATE_SHOW", QStringLiteral("Date of Issue"), 90),
            col(view, "LAST_ISSUED_DATE_SHOW", QStringLiteral("Last Date of Issue"), 90),
            col(view, "KEYWORDS", QStringLiteral("Keywords"), 150)};
    };
    const auto make = [&](const char *name, GridView::ViewKind kind, QList<GridColumn> columns) {
        auto *view = new GridView(dbgList);
        view->setObjectName(QString::fromLatin1(name));
        view->setViewKind(kind);
        view->setColumns(columns);
        view->setPictureProvider([this, view](int row, int column, const QSize &size) { return CellPicture(view, row, column, size); });
        // The grid reports a header click and does not sort by itself. The order has to be made in
        // the data set, because the three views share it.
        view->setSortsModel(false);
        connect(view, &GridView::doubleClicked, this, vx::guard([this](int row, int) { ShowRecordPictures(row); }));
        connect(view, &GridView::selectionChanged, this, vx::guard([this] { SetPictureSizeButtons(); }));
        dbgList->addWidget(view);
        return view;
    };
    const QString t = QStringLiteral("tvListDetailsPicture");
    // The tick column must stay first in the table: InitFilterButtons and tmrCheckHeaderTimer
    // change the header glyph of column 0 without looking it up.
    QList<GridColumn> table{check(t), status(t)};
    // the description is the preview line under each row; its column, hidden, can be shown to edit it
    GridColumn description = col(t, "DESCRIPTION", QStringLiteral("Description"), 250);
    description.visible = false;
    table << pictures(t) << details(t) << description;
    tvListDetailsPicture = make("tvListDetailsPicture", GridView::ViewKind::Table, table);
    tvListDetailsPicture->setPreviewField(QStringLiteral("DESCRIPTION"));
    tvListDetailsPicture->setRowHeight(kRowHeights[0]);
    tvListDetailsPicture->setEditable(true);
    // The header of the tick column is a switch for ticking or unticking the rows and never a sort
    // key; the other headers go on to SetColumnSort, where the second argument adds to the present
    // sort.
    connect(tvListDetailsPicture, &GridView::sortRequested, this, vx::guard([this](int column, bool add) {
                if (tvListDetailsPicture->column(column).field == kChecked)
                    tmrCheckHeader->start();
                else
                    SetColumnSort(column, add);
            }));

    const QString d = QStringLiteral("tvListCardDetails");
    QList<GridColumn> card{status(d), col(d, "NAME_YEAR", QStringLiteral("Name & Year"), 250), check(d)};
    card << pictures(d) << details(d);
    tvListCardDetails = make("tvListCardDetails", GridView::ViewKind::Card, card);
    tvListCardDetails->setCardWidth(445);
    tvListCardDetails->setEditable(true);

    const QString p = QStringLiteral("tvListCardPicture");
    QList<GridColumn> cards{check(p), col(p, "NAME_YEAR", QStringLiteral("Name & Year"), 140)};
    cards << pictures(p);
    tvListCardPicture = make("tvListCardPicture", GridView::ViewKind::Card, cards);
    tvListCardPicture->setCardWidth(kCardWidths[0]);
    tvListCardPicture->setCardCaptionWidth(0);
    tvListCardPicture->setEditable(true);
}

GridView *TfrmVarnexImportDataFromWeb::View(int AView) const
{
    switch (AView) {
    case vCardDetail: return tvListCardDetails;
    case vCardPicture: return tvListCardPicture;
    default: return tvListDetailsPicture;
    }
}

// An empty stack has the index -1 and counts as the table, so the result can be used as a view
// number at once.
int TfrmVarnexImportDataFromWeb::ActiveView() const
{
    return dbgList->currentIndex() < 0 ? 0 : dbgList->currentIndex();
}

// Attaching builds one model and hands it to the three views; detaching takes it from them before
// deleting it, so no view keeps a pointer to a dead model. A second call with the same argument
// does nothing. The data set must outlive the attachment, as the model and the edit handler refer
// to it.
void TfrmVarnexImportDataFromWeb::AttachViews(bool AAttach)
{
    if (AAttach && !m_model) {
        DataSet &set = *scratch().cdsImportBanknoteData;
        // only the tick and the description take the user's edits
        for (int f = 0; f < set.fieldCount(); ++f) {
            const QString name = set.fieldDef(f).name;
            // The read-only flag is first taken off and then put on again for the fields that need
            // it, so the result does not depend on what an earlier showing left. CHECKED has to
            // stay writable for CheckRecords too.
            const vx::FieldFlags flags = set.fieldDef(f).flags & ~vx::FieldFlags(vx::ReadOnly);
            set.fieldDef(f).flags = name == kChecked || name == QLatin1String("DESCRIPTION") ? flags : flags | vx::ReadOnly;
        }
        m_model = new CatalogueRowsModel(&set, this, [this] { return m_statusShown; });
        connect(m_model, &vx::DataSetModel::valueEdited, this, vx::guard([this, &set](const QModelIndex &index) {
                    const bool ticked = m_model->fieldOfColumn(index.column()) == set.fieldIndex(kChecked);
                    // A changed tick is posted at once, so the filter and the count of ticks see
                    // it. An edited description alone does not post here; acnSaveAndCloseExecute
                    // posts whatever edit is still open.
                    if (set.isEditing() && set.value(kChecked) != set.oldValue(kChecked))
                        set.post();
                    SetRecordCountText();
                    // a card ticked in the card image view hands the focus on to the next card (the
                    // last keeps it); the card detail view keeps it on the card ticked
                    if (ticked && ActiveView() == vCardPicture) {
                        const int row = tvListCardPicture->currentRow();
                        if (row >= 0 && row + 1 < tvListCardPicture->rowCount())
                            tvListCardPicture->setCurrentRow(row + 1);
                    }
                }));
        // Filtering, sorting and changes of the rows reach the status text through these signals,
        // whichever method caused them.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { SetRecordCountText(); });
        connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { SetRecordCountText(); });
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { SetRecordCountText(); });
        connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { SetRecordCountText(); });
        for (int v = 0; v < 3; ++v)
            View(v)->setModel(m_model);
    } else if (!AAttach && m_model) {
        for (int v = 0; v < 3; ++v)
            View(v)->setModel(nullptr);
        delete m_model;
        m_model = nullptr;
        // The cache is keyed by record ID. If other rows with the same IDs were shown later, they
        // would get the old pictures without this.
        m_pictures.clear();
    }
}

// Delivers the picture of one cell from the cache, or decodes and scales it first. The views call
// it while they paint, so a bad row, an unknown field or a damaged picture gives an empty pixmap
// and no error.
QPixmap TfrmVarnexImportDataFromWeb::CellPicture(GridView *view, int Row, int Column, const QSize &Size)
{
    DataSet &set = *scratch().cdsImportBanknoteData;
    const QString field = view->column(Column).field;
    const int f = set.fieldIndex(field);
    const int id = set.fieldIndex(QStringLiteral("ID"));
    if (f < 0 || Row < 0 || Row >= set.recordCount())
        return QPixmap();
    // The record's ID stands in the key in place of the row number, so sorting and filtering do
    // not mix up the pictures. The size belongs to it as well: "17/IMAGE_FRONT_LARGE/145x65" and
    // the same picture at 190x85 are two entries.
    const QString key = set.valueAt(Row, id).toString() + QLatin1Char('/') + field + QLatin1Char('/')
                        + QString::number(Size.width()) + QLatin1Char('x') + QString::number(Size.height());
    if (QPixmap *hit = m_pictures.object(key))
        return *hit;
    QPixmap pixmap;
    const QByteArray bytes = set.valueAt(Row, f).toByteArray();
    if (!bytes.isEmpty()) {
        try {
            QImage image;
            LoadPictureFromBlob(bytes, image, Size);
            if (!image.isNull())
                pixmap = QPixmap::fromImage(image.scaled(Size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } catch (const std::exception &) {
            // a damaged picture shows nothing
        }
    }
    // Empty and damaged pictures are cached too, at the least cost of 1, so they are not decoded
    // at each paint. The cache owns the copy and may delete it during insert when it is too
    // costly, which is why the local pixmap is returned and the stored one is not touched again.
    auto *stored = new QPixmap(pixmap);
    m_pictures.insert(key, stored, qMax(1, int(qint64(pixmap.width()) * pixmap.height() * 4)));
    return pixmap;
}

void TfrmVarnexImportDataFromWeb::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

// Clears the closing mark, so the same window can be shown again after a close, and restarts the
// timer so that the loading runs once for this showing.
void TfrmVarnexImportDataFromWeb::FormShow()
{
    m_closing = false;
    SetButtonHints(this);
    tmrFormShow->stop();
    tmrFormShow->start();
}

// The order of these steps matters. PrepareData empties the sort lists before ManageUserSettings
// fills them, and the layouts go in before SetSortFieldsStyle marks the columns. The set is sorted
// before the views are attached, so they get the rows in their final order. The text and the size
// buttons come last because they read the result.
void TfrmVarnexImportDataFromWeb::tmrFormShowTimer()
{
    KvxWaitCursor cursor;
    PrepareData();
    InitFilterButtons();
    SetFieldsDefault();
    ApplyRibbonLook();
    ManageUserSettings(1);
    ManageGridLayouts(1);
    DataSet &set = *scratch().cdsImportBanknoteData;
    if (set.isActive()) {
        try {
            SortDataSet(&set, FSortFields, FSortDescFields);
        } catch (const vx::DataSetError &) {
            // stored keys the set does not know: the default order
            FSortFields = FSortDescFields = QStringList{kDefaultSort};
            FSortAscFields.clear();
            SortDataSet(&set, FSortFields, FSortDescFields);
        }
    }
    SetSortFieldsStyle();
    AttachViews(true);
    if (set.isActive() && !set.isEmpty())
        set.first();
    SetPictureSizeButtons();
    SetRecordCountText();
}

// Brings the set back to a fresh state and finds out whether at least one record is held already,
// which decides if the status column has anything to tell.
void TfrmVarnexImportDataFromWeb::PrepareData()
{
    FSortFields.clear();
    FSortAscFields.clear();
    FSortDescFields.clear();
    TDMVarnexTemp &temp = scratch();
    temp.ResetCheckedCount();
    DataSet &set = *temp.cdsImportBanknoteData;
    FInCollectionFound = false;
    if (set.isActive()) {
        const int f = set.fieldIndex(QStringLiteral("IN_COLLECTION"));
        // A filter left from an earlier showing could hide the held records from the search below,
        // so it is switched off first.
        set.setFiltered(false);
        for (int r = 0; r < set.recordCount() && !FInCollectionFound; ++r) {
            // A null or -1 does not count as held; one other value is enough and ends the loop.
            const QVariant v = set.valueAt(r, f);
            FInCollectionFound = !vx::isNull(v) && v.toInt() != -1;
        }
    }
    if (set.isActive() && !set.isEmpty())
        SetRecordCountText();
    else
        SetStatusText(QString());
}

void TfrmVarnexImportDataFromWeb::InitFilterButtons()
{
    // The tag tells what the next click on the tick header does: 0 ticks the rows, 1 unticks them.
    // It has to change together with the glyph in the header.
    FCheckHeaderTag = 0;
    GridColumn c = tvListDetailsPicture->column(0);
    c.caption = kCheckAllGlyph;
    tvListDetailsPicture->setColumn(0, c);
    for (QAction *a : {acnShowOnlyNewRecords, acnShowOnlyWithImages, acnShowOnlyWithCatalogNo})
        a->setChecked(false);
}

// Each showing starts with all fields selected; a choice made in the picker is not among the
// stored settings.
void TfrmVarnexImportDataFromWeb::SetFieldsDefault()
{
    for (const FieldCode &f : kFieldCodes)
        this->*(f.flag) = true;
    FbDescription = true;
    SetIgnoredFields();
    scratch().ResetCheckedCount();
}

void TfrmVarnexImportDataFromWeb::ApplyRibbonLook()
{
    dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
}

// Reads the stored settings for 1 and writes them for any other value; without a settings file it
// does nothing. Reading must come before the sort in tmrFormShowTimer, which takes its keys from
// here.
void TfrmVarnexImportDataFromWeb::ManageUserSettings(int AAction)
{
    if (Settings().IniGeneralUserSettings.isEmpty())
        return;
    vx::IniFile ini(Settings().IniGeneralUserSettings);
    DataSet &set = *scratch().cdsImportBanknoteData;
    if (AAction == 1) {
        FSortFields = SplitList(ini.readString(kSection, QStringLiteral("IMPORT_DATASET_SORT_FIELDS"), kDefaultSort));
        FSortAscFields = SplitList(ini.readString(kSection, QStringLiteral("IMPORT_DATASET_SORT_ASC_FIELDS")));
        FSortDescFields = SplitList(ini.readString(kSection, QStringLiteral("IMPORT_DATASET_SORT_DESC_FIELDS"), kDefaultSort));
        // One key the set does not have, in any of the three lists, drops them all for the
        // default. Keeping the rest could leave the fields and their directions out of step.
        bool known = !FSortFields.isEmpty();
        for (const QStringList *list : {&FSortFields, &FSortAscFields, &FSortDescFields})
            for (const QString &key : *list)
                known = known && set.hasField(key);
        if (!known) {
            FSortFields = FSortDescFields = QStringList{kDefaultSort};
            FSortAscFields.clear();
        }
        // A missing or out of range number opens page 1, the card detail view.
        int view = ini.readInteger(kSection, QStringLiteral("VIEW"), 1);
        if (view < 0 || view > 2)
            view = 1;
        ShowView(view);
        // Limits a stored size to 0 to 2, since it is used as an index into the size arrays; 7 or
        // -1 becomes 0.
        const auto size = [&ini](const char *key) {
            const int v = ini.readInteger(kSection, QLatin1String(key), 0);
            return v < 0 || v > 2 ? 0 : v;
        };
        // The first size belongs to the table, the second to the card detail view and the third to
        // the card image view. The writing branch below uses the same order.
        const int s1 = size("PICTURE1_SIZE"), s2 = size("PICTURE2_SIZE"), s3 = size("PICTURE3_SIZE");
        tvListDetailsPicture->setRowHeight(kRowHeights[s1]);
        for (const char *f : {"IMAGE_FRONT_LARGE", "IMAGE_BACK_LARGE"}) {
            const int c = tvListDetailsPicture->columnIndex(QString::fromLatin1(f));
            tvListDetailsPicture->setColumnWidth(c, kPictureWidths[s1]);
            // Column settings are changed on a copy and set back whole, so the other settings of
            // the column stay as they are.
            GridColumn d = tvListCardDetails->column(tvListCardDetails->columnIndex(QString::fromLatin1(f)));
            d.width = kPictureWidths[s2];
            d.pictureLines = kPictureLines[s2];
            tvListCardDetails->setColumn(tvListCardDetails->columnIndex(QString::fromLatin1(f)), d);
            GridColumn p = tvListCardPicture->column(tvListCardPicture->columnIndex(QString::fromLatin1(f)));
            p.pictureLines = kPictureLines[s3];
            tvListCardPicture->setColumn(tvListCardPicture->columnIndex(QString::fromLatin1(f)), p);
        }
        tvListCardPicture->setCardWidth(kCardWidths[s3]);
        for (int c = 0; c < 2; ++c)
            View(1 + c)->setCardBorders(true);
    } else {
        // The sizes are worked out from the row height and picture lines the views have now, so a
        // row height outside the known sizes is stored as 0.
        ini.writeInteger(kSection, QStringLiteral("VIEW"), ActiveView());
        ini.writeInteger(kSection, QStringLiteral("PICTURE1_SIZE"), PictureSizeOf(vDetailPicture));
        ini.writeInteger(kSection, QStringLiteral("PICTURE2_SIZE"), PictureSizeOf(vCardDetail));
        ini.writeInteger(kSection, QStringLiteral("PICTURE3_SIZE"), PictureSizeOf(vCardPicture));
        ini.writeString(kSection, QStringLiteral("IMPORT_DATASET_SORT_FIELDS"), FSortFields.join(QLatin1Char(';')));
        ini.writeString(kSection, QStringLiteral("IMPORT_DATASET_SORT_ASC_FIELDS"), FSortAscFields.join(QLatin1Char(';')));
        ini.writeString(kSection, QStringLiteral("IMPORT_DATASET_SORT_DESC_FIELDS"), FSortDescFields.join(QLatin1Char(';')));
    }
}

// For 1 it saves the present layouts as the default ones and then applies the user's; for any
// other value it saves the present layouts as the user's.
void TfrmVarnexImportDataFromWeb::ManageGridLayouts(int AAction)
{
    const QString user = Settings().IniGridUserSettings;
    const QString factory = Settings().IniGridUserSettingsDefault;
    // A section is the window's name and the view's name, as in
    // frmVarnexImportDataFromWeb.tvListCardDetails. Renaming either object would lose the layouts
    // stored under the old name.
    const auto section = [this](int v) { return objectName() + QLatin1Char('.') + View(v)->objectName(); };
    const auto storeAll = [&](const QString &file) {
        if (file.isEmpty())
            return;
        // The whole file is read, just the three sections are replaced and the text is written
        // back, so the layouts of other windows in it are kept.
        QString text = ReadWhole(file);
        for (int v = 0; v < 3; ++v)
            text = vx::replaceIniSection(text, section(v), vx::gridLayoutToText(section(v), View(v)->currentLayout()));
        WriteWhole(file, text);
    };
    try {
        if (AAction == 1) {
            // Must run before the user's layouts are applied below, or those would be written over
            // the default ones.
            storeAll(factory);
            const QString text = user.isEmpty() ? QString() : ReadWhole(user);
            // A view without a stored section keeps the layout it has.
            for (int v = 0; v < 3; ++v)
                if (const std::optional<vx::GridLayout> layout = vx::gridLayoutFromText(text, section(v)))
                    View(v)->applyLayout(*layout);
            // Runs after the layouts, so the collection state found in the data decides about the
            // status column and not the layout applied before it.
            SetStatusColumnVisible(!acnShowOnlyNewRecords->isChecked());
        } else {
            storeAll(user);
        }
    } catch (...) {
        // layout files that cannot be read or written leave the views as they are
    }
}

// Names the field to sort by for a column of the table; empty for tick and picture columns, for
// columns without a field and for an index out of range, which callers take as "not sortable".
// DENOMINATION always becomes DENOMINATION_SORT, NAME becomes NAME_SORT if the setting asks for
// it, and the paper money number gets _K when it is to sort as a number.
QString TfrmVarnexImportDataFromWeb::SortKeyOf(int AColumn) const
{
    if (AColumn < 0 || AColumn >= tvListDetailsPicture->columnCount())
        return QString();
    const GridColumn &c = tvListDetailsPicture->column(AColumn);
    if (c.field.isEmpty() || c.kind == GridColumnKind::Check || c.kind == GridColumnKind::Picture)
        return QString();
    QString key = c.field.trimmed().toUpper();
    if (key == QLatin1String("WORLD_PAPER_MONEY_NUMBER") && Settings().SortCatalogNoAsInteger)
        key += QStringLiteral("_K");
    else if ((key == QLatin1String("NAME") && Settings().SortName) || (key == QLatin1String("SERIES") && Settings().SortSeries)
             || key == QLatin1String("DENOMINATION"))
        key += QStringLiteral("_SORT");
    return key;
}

// Keeps three lists: the keys in order of rank, and the ascending and descending ones among them.
// SortDataSet is given the first and the last; the ascending list serves to turn a direction round
// and is stored with the settings.
void TfrmVarnexImportDataFromWeb::SetColumnSort(int AColumn, bool AShift)
{
    const QString key = SortKeyOf(AColumn);
    if (key.isEmpty())
        return;
    // Adding to the sort: a new key goes to the end, ascending, and a key already there changes
    // direction but keeps its rank. With NAME sorted, adding SERIES gives NAME, SERIES, both
    // ascending; adding SERIES again makes it descending in second place.
    if (AShift) {
        if (FSortAscFields.contains(key)) {
            FSortAscFields.removeAll(key);
            FSortDescFields << key;
        } else if (FSortDescFields.contains(key)) {
            FSortDescFields.removeAll(key);
            FSortAscFields << key;
        } else {
            FSortAscFields << key;
        }
        if (!FSortFields.contains(key))
            FSortFields << key;
    } else {
        // Read before the lists are replaced. A plain click sorts by this column alone, ascending
        // first; a click on a column that was ascending makes it descending. From the default
        // descending year, a click on that same column therefore gives ascending.
        const bool wasAscending = FSortAscFields.contains(key);
        FSortFields = QStringList{key};
        if (wasAscending) {
            FSortDescFields = QStringList{key};
            FSortAscFields.clear();
        } else {
            FSortAscFields = QStringList{key};
            FSortDescFields.clear();
        }
    }
    KvxWaitCursor cursor;
    SortDataSet(scratch().cdsImportBanknoteData, FSortFields, FSortDescFields);
    SetSortFieldsStyle();
}

// Goes over all columns and not just the sorted ones, because marks and tints of the former sort
// have to be cleared. Keys are compared as SortKeyOf gives them, so DENOMINATION is found under
// DENOMINATION_SORT.
void TfrmVarnexImportDataFromWeb::SetSortFieldsStyle()
{
    const QColor tint = palette().color(QPalette::Base).darker(106);
    for (int c = 0; c < tvListDetailsPicture->columnCount(); ++c) {
        GridColumn col = tvListDetailsPicture->column(c);
        const QString key = SortKeyOf(c);
        const bool sorted = !key.isEmpty() && FSortFields.contains(key);
        col.background = sorted ? tint : QColor();
        col.sortMark = !sorted ? vx::GridSortMark::None
                       : FSortDescFields.contains(key) ? vx::GridSortMark::Descending
                                                       : vx::GridSortMark::Ascending;
        tvListDetailsPicture->setColumn(c, col);
    }
}

// Sets the row filter from the three buttons, joined by "and", and with AChecked lets through
// ticked rows alone. With nothing to filter by, the filter is removed altogether.
void TfrmVarnexImportDataFromWeb::ApplyRowFilter(bool AChecked)
{
    DataSet &set = *scratch().cdsImportBanknoteData;
    const bool onlyNew = acnShowOnlyNewRecords->isChecked();
    const bool withImages = acnShowOnlyWithImages->isChecked();
    const bool withCatalogNo = acnShowOnlyWithCatalogNo->isChecked();
    if (!onlyNew && !withImages && !withCatalogNo && !AChecked) {
        set.setFiltered(false);
        set.setFilter(nullptr);
        return;
    }
    // The button states are copied into the filter, so a later click has no effect until this
    // method runs again.
    set.setFilter([=](const vx::RecordRef &r) {
        if (onlyNew && r.value(QStringLiteral("IN_COLLECTION")).toInt() != -1)
            return false;
        // One picture is enough, front or back; a row is left out when it has neither.
        if (withImages && !r.value(QStringLiteral("IMAGE_FRONT_EXISTS")).toBool() && !r.value(QStringLiteral("IMAGE_BACK_EXISTS")).toBool())
            return false;
        if (withCatalogNo && r.value(QStringLiteral("CATALOG_CODES")).toString().isEmpty())
            return false;
        return !AChecked || r.value(kChecked).toBool();
    });
    set.setFiltered(true);
}

void TfrmVarnexImportDataFromWeb::ApplyFilter()
{
    ApplyRowFilter(false);
}

void TfrmVarnexImportDataFromWeb::btnFilterClick()
{
    KvxWaitCursor cursor;
    ApplyFilter();
    SetRecordCountText();
    // With just new records shown, each row would have the same status, so the column goes away
    // until the button is released. If no held record was found, the column is hidden already and
    // stays so.
    if (FInCollectionFound)
        SetStatusColumnVisible(!acnShowOnlyNewRecords->isChecked());
}

// Hides the status column in the three views unless a held record was found, whatever the caller
// asks for. m_statusShown passes the same decision on to the model's colours.
void TfrmVarnexImportDataFromWeb::SetStatusColumnVisible(bool AShow)
{
    const bool visible = AShow && FInCollectionFound;
    m_statusShown = visible;
    for (int v = 0; v < 3; ++v) {
        const int c = View(v)->columnIndex(QStringLiteral("IN_COLLECTION"));
        if (c >= 0)
            View(v)->setColumnVisible(c, visible);
    }
}

void TfrmVarnexImportDataFromWeb::SetRecordCountText()
{
    // Taking the model from the views while closing can still send signals that lead here; the
    // mark set by FormClose turns them away.
    if (m_closing)
        return;
    const DataSet *set = scratch().cdsImportBanknoteData;
    const int count = set->isActive() ? set->recordCount() : 0;
    QString text = QString::number(count) + QLatin1Char(' ') + RSCount(SiLang::rsRecords, count);
    // The number of ticks is kept by the scratch module and is only read here. It is left out at
    // zero, so 120 rows with 3 ticks show both numbers and 120 rows without ticks show one.
    if (const int checked = scratch().FCheckedCount; checked != 0)
        text += QStringLiteral("  /  ") + QString::number(checked) + QLatin1Char(' ')
                + RSCount(SiLang::rsSelectedRecords, checked);
    SetStatusText(text);
}

void TfrmVarnexImportDataFromWeb::SetStatusText(const QString &AText)
{
    StatusBar->setPanelText(0, AText);
    // Painted at once, because callers such as CheckRecords go straight on into a long loop and
    // the text would appear late.
    if (QLabel *panel = StatusBar->panel(0))
        panel->repaint();
}

void TfrmVarnexImportDataFromWeb::SetProgress(bool AShow, int AMaximum)
{
    ProgressBar->setVisible(AShow);
    // A QProgressBar whose minimum and maximum are both 0 shows a running busy bar, so the maximum
    // is at least 1.
    ProgressBar->setMaximum(qMax(AMaximum, 1));
    ProgressBar->setValue(0);
}

void TfrmVarnexImportDataFromWeb::SetIgnoredFields()
{
    QStringList off;
    for (const FieldCode &f : kFieldCodes)
        if (!(this->*(f.flag)))
            off << TDMVarnexTemp::ImportBanknoteFieldCaption(QLatin1String(f.code));
    labIgnoredField->setVisible(!off.isEmpty());
    labIgnoredFieldList->setVisible(!off.isEmpty());
    labIgnoredFieldList->setText(off.join(QStringLiteral(", ")));
}

// The table is measured by its row height, the card views by the lines of the front picture
// column; SetPictureSize changes front and back alike, so one of them is enough.
int TfrmVarnexImportDataFromWeb::PictureSizeOf(int AView) const
{
    if (AView == vDetailPicture)
        return SizeIndex(kRowHeights, tvListDetailsPicture->rowHeight());
    const GridView *view = View(AView);
    const int c = view->columnIndex(QStringLiteral("IMAGE_FRONT_LARGE"));
    return c < 0 ? 0 : SizeIndex(kPictureLines, view->column(c).pictureLines);
}

void TfrmVarnexImportDataFromWeb::SetPictureSizeButtons()
{
    const int size = PictureSizeOf(ActiveView());
    // Sets each button outright, since a click on a checkable action toggles it: a click on the
    // size already in use would otherwise leave no button pressed.
    acnPictureSmall->setChecked(size == 0);
    acnPictureMedium->setChecked(size == 1);
    acnPictureLarge->setChecked(size == 2);
}

// Changes the size in the active view alone; each view has its own. ASize must be 0 to 2. For size
// 2 the table gets rows of 85 and picture columns of 190, the card detail view 6 lines and columns
// of 190, and the card image view 6 lines and cards of 190.
void TfrmVarnexImportDataFromWeb::SetPictureSize(int ASize)
{
    const int view = ActiveView();
    GridView *v = View(view);
    if (view == vDetailPicture) {
        v->setRowHeight(kRowHeights[ASize]);
        for (const char *f : {"IMAGE_FRONT_LARGE", "IMAGE_BACK_LARGE"})
            v->setColumnWidth(v->columnIndex(QString::fromLatin1(f)), kPictureWidths[ASize]);
    } else {
        for (const char *f : {"IMAGE_FRONT_LARGE", "IMAGE_BACK_LARGE"}) {
            const int c = v->columnIndex(QString::fromLatin1(f));
            GridColumn col = v->column(c);
            col.pictureLines = kPictureLines[ASize];
            if (view == vCardDetail)
                col.width = kPictureWidths[ASize];
            v->setColumn(c, col);
        }
        if (view == vCardPicture)
            v->setCardWidth(kCardWidths[ASize]);
    }
    SetPictureSizeButtons();
}

// Sets the three buttons by hand for the same reason as the size buttons, then changes the page
// and shows the size of the view now on top.
void TfrmVarnexImportDataFromWeb::ShowView(int AView)
{
    acnViewDetailPicture->setChecked(AView == vDetailPicture);
    acnViewCardDetail->setChecked(AView == vCardDetail);
    acnViewCardPicture->setChecked(AView == vCardPicture);
    if (dbgList->currentIndex() != AView)
        dbgList->setCurrentIndex(AView);
    SetPictureSizeButtons();
}

// Ticks or unticks the rows the filter lets through, or just those selected in the active view.
// The current record is put back afterwards, and rows that already have the wanted state are
// neither edited nor posted.
void TfrmVarnexImportDataFromWeb::CheckRecords(bool ACheck, bool ASelectedOnly)
{
    DataSet &set = *scratch().cdsImportBanknoteData;
    if (!set.isActive() || set.isEmpty())
        return;
    GridView *view = View(ActiveView());
    // Bookmarks are collected before the first change, so the loop does not rely on row numbers
    // while it moves through the set and posts.
    QVector<vx::Bookmark> rows;
    if (ASelectedOnly) {
        for (int r : view->selectedRows())
            rows << set.bookmarkAt(r);
    } else {
        for (int r = 0; r < set.recordCount(); ++r)
            rows << set.bookmarkAt(r);
    }
    if (rows.isEmpty())
        return;
    KvxWaitCursor cursor;
    // The loop below lets events run, so clicks could get through in the middle of it. From 101
    // rows on, the controls of the form are disabled for the time; 100 rows do not reach the
    // limit.
    FControlsWereDisabled = rows.size() > 100;
    if (FControlsWereDisabled)
        DisableFormControls(nullptr, this);
    view->beginUpdate();
    const vx::Bookmark here = set.bookmark();
    SetStatusText(ACheck ? RS(SiLang::rsCheckingRecords) : RS(SiLang::rsUncheckingRecords));
    SetProgress(true, int(rows.size()));
    // Undoes the preparations on the way out, also when an edit or post throws. An open edit is
    // cancelled before the move back to the old record, and the view may paint again after the
    // record, progress bar and text are in order.
    struct Restore {
        TfrmVarnexImportDataFromWeb *w;
        GridView *view;
        DataSet &set;
        vx::Bookmark here;
        ~Restore()
        {
            if (set.isEditing())
                set.cancel();
            // The old record is looked for again, as its bookmark need not be valid any more.
            if (set.bookmarkValid(here))
                set.gotoBookmark(here);
            w->SetProgress(false);
            w->SetRecordCountText();
            view->endUpdate();
            if (w->FControlsWereDisabled)
                EnableFormControls(nullptr, w);
        }
    } restore{this, view, set, here};
    int done = 0;
    for (const vx::Bookmark &b : rows) {
        if (set.gotoBookmark(b) && set.value(kChecked).toBool() != ACheck) {
            set.edit();
            set.setValue(kChecked, ACheck);
            set.post();
        }
        ProgressBar->setValue(++done);
        // Events run after each fifth row, which keeps the progress bar moving: 250 rows give 50
        // such pauses.
        if (done % 5 == 0)
            QCoreApplication::processEvents();
    }
}

void TfrmVarnexImportDataFromWeb::tmrCheckHeaderTimer()
{
    GridColumn c = tvListDetailsPicture->column(0);
    // Follows the tag and not the ticks themselves: rows ticked one by one do not change what the
    // header does next. CheckRecords runs before the glyph and the tag change, so they still show
    // the old state if it throws.
    if (FCheckHeaderTag != 0) {
        CheckRecords(false, false);
        c.caption = kCheckAllGlyph;
        FCheckHeaderTag = 0;
    } else {
        CheckRecords(true, false);
        c.caption = kUncheckAllGlyph;
        FCheckHeaderTag = 1;
    }
    tvListDetailsPicture->setColumn(0, c);
}

// Lets the user choose the fields in a copy of the list and takes the ticks over into the flags
// when the dialog is accepted; after Cancel the flags are as before.
void TfrmVarnexImportDataFromWeb::acnImportFieldsExecute()
{
    TfrmVarnexImportDataFromWebImportFields picker(*scratch().cdsImportBanknoteFields,
                                                   [this](const QString &code) {
                                                       bool *flag = FieldFlag(code);
                                                       // A code without a flag starts ticked.
                                                       return flag ? *flag : true;
                                                   },
                                                   this);
    if (vx::Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    DataSet &list = *picker.cdsFieldList;
    // A tick still open in the editor would be missing from the values read below.
    if (list.isEditing())
        list.post();
    const int selected = list.fieldIndex(QStringLiteral("Selected"));
    const int code = list.fieldIndex(QStringLiteral("ParameterFieldIndex"));
    for (int r = 0; r < list.recordCount(); ++r)
        if (bool *flag = FieldFlag(list.valueAt(r, code).toString()))
            *flag = list.valueAt(r, selected).toBool();
    SetIgnoredFields();
}

// Narrows the set to the rows that are ticked and also pass the filter buttons. With 5 rows
// ticked, 2 of them without pictures, and the picture filter on, 3 are counted. The filter stays
// on after accept, so the set then holds just these rows.
void TfrmVarnexImportDataFromWeb::acnSaveAndCloseExecute()
{
    DataSet &set = *scratch().cdsImportBanknoteData;
    if (!set.isActive())
        return;
    // The filter and the count work on the records, so an open tick or description is posted
    // first.
    if (set.isEditing())
        set.post();
    {
        KvxWaitCursor cursor;
        // The views stay still while the rows are filtered. The block ends before the message
        // below, so the wait cursor and the lock on the set are gone by the time it opens.
        vx::ControlsDisabled off(set);
        ApplyRowFilter(true);
        FInsertedRecordCount = set.recordCount();
    }
    if (FInsertedRecordCount != 0) {
        accept();
        return;
    }
    vx::Dialogs::information(this, RS(SiLang::rsNoRecordsSelected));
    // Nothing was ticked and the window stays open; without this the list would remain empty.
    set.setFiltered(false);
    set.setFilter(nullptr);
    SetRecordCountText();
}

// Reads the values by row number and does not move the current record. A row outside the set is
// ignored.
void TfrmVarnexImportDataFromWeb::ShowRecordPictures(int ARow)
{
    DataSet &set = *scratch().cdsImportBanknoteData;
    if (ARow < 0 || ARow >= set.recordCount())
        return;
    const auto v = [&set, ARow](const char *f) { return set.valueAt(ARow, set.fieldIndex(QString::fromLatin1(f))); };
    ShowPicturesFrontBack(v("IMAGE_FRONT_LARGE").toByteArray(), v("IMAGE_BACK_LARGE").toByteArray(),
                          v("NAME_YEAR").toString().trimmed(), v("UNIQUE_NUMBER").toString(), this);
}

// QDialog sends accept, reject and the closing of a visible window through done, so the settings
// are saved here for each of these ways out, while the window is still up.
void TfrmVarnexImportDataFromWeb::done(int result)
{
    vx::runGuarded([this] { FormClose(); });
    QDialog::done(result);
}

// Saves and detaches once; the mark makes a further call return at once until FormShow clears it.
void TfrmVarnexImportDataFromWeb::FormClose()
{
    if (m_closing)
        return;
    KvxWaitCursor cursor;
    // If the window closes before the first loading has run, the timer must not attach the views
    // afterwards.
    tmrFormShow->stop();
    // Without a model the loading has not finished, and the views still hold their built-in state.
    // Saving that would overwrite the user's stored settings.
    if (m_model) {
        ManageGridLayouts(0);
        ManageUserSettings(0);
    }
    // Set before the views are detached, so that signals from the model no longer update the
    // status text.
    m_closing = true;
    AttachViews(false);
    FSortFields.clear();
    FSortAscFields.clear();
    FSortDescFields.clear();
}
