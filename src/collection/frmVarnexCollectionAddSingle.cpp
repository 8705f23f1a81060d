// The item editor: its window, editors and data sets, the opening and the loading of an item.
#include "frmVarnexCollectionAddSingle.h"

#include "collection/CollectionHoldingEditors.h"
#include "collection/CollectionQuantityTable.h"
#include "collection/CollectionRecordEvents.h"
#include "collection/frmVarnexCollection.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/WebLinks.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/frmVarnexListCountry.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DateField.h"
#include "platform/ui/DateText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FreeTextList.h"
#include "platform/ui/Icons.h"
#include "platform/ui/GridFormat.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/StatusBar.h"

#include "platform/ui/RibbonButton.h"
#include "platform/ui/WindowRoom.h"

#include <QAction>
#include <QTextCursor>
#include <cmath>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using vx::DataSet;
using vx::isNull;

namespace {

// The object name of the window and the first part of its translation keys, as in
// "frmVarnexCollectionAddSingle.labCustom1.Caption". Changing it detaches the texts that are
// stored under the old keys.
const QString kForm = QStringLiteral("frmVarnexCollectionAddSingle");

// Names a widget or object and hands the same pointer back, so that it can be created, named and
// placed in one expression. The names matter at run time: SetCustomFieldName builds its
// translation keys from them.
template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// An editable drop-down over the distinct values in use.
QComboBox *freeTextList(const char *name)
{
    return vx::newFreeTextList(nullptr, QString::fromLatin1(name));
}

// An edit for whole numbers of at most the given digits. The validator allows a leading minus and
// an empty text.
QLineEdit *numberEdit(const char *name, int digits)
{
    auto *e = named(new QLineEdit, name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,%1}").arg(digits)), e));
    // The length limit counts the minus sign too, although the pattern does not: with 4 digits
    // "1999" and "-199" can be typed, "-1999" cannot.
    e->setMaxLength(digits);
    return e;
}

// The small button beside an editor.
QToolButton *ellipsis(const char *name)
{
    auto *b = named(new QToolButton, name);
    b->setText(QStringLiteral("..."));
    // Without focus a click leaves the cursor in the editor, so no focus change stores the typed
    // text. OpenWebLink therefore commits the link itself before it reads the column.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A box for values the user can see and copy but not type. It takes no focus, so the Tab key
// passes over it and goes on to the next real editor.
QLineEdit *readOnlyEdit(const char *name)
{
    auto *e = named(new QLineEdit, name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The list set behind each free-text box.
struct ListOf {
    // Pointers to members, not to objects: the table is built once for the program and is applied
    // to whichever dialog is at hand with this->*box, and to the shared list module with
    // lists.*set.
    QComboBox *TfrmVarnexCollectionAddSingle::*box;
    vx::DataSet *TDMVarnexList::*set;
    // Opens the set when called with true. LookupEnter calls it at the first use of the box, so a
    // list nobody touches costs no query while the dialog opens.
    void (TDMVarnexList::*open)(bool);
    // The column of the item row that the box is bound to. The values offered in the list do not
    // depend on it: they come from the first column of the list set.
    const char *field;
    int limit;
};

// One entry gives a box all its treatment: the event filter in the constructor, the binding, the
// length limit, the list filled on entry and the text set by SetLookupTexts. A new free-text box
// needs an entry here, and it must be created in createEditors, since the constructor follows the
// pointers right after.
const ListOf kLists[] = {
    {&TfrmVarnexCollectionAddSingle::dbeSeries, &TDMVarnexList::tabSeries, &TDMVarnexList::SetDataSetSeries, "SERIES", 200},
    {&TfrmVarnexCollectionAddSingle::dbeDenomination, &TDMVarnexList::tabDenomination, &TDMVarnexList::SetDataSetDenomination,
     "DENOMINATION", 50},
    {&TfrmVarnexCollectionAddSingle::dbeCurrency, &TDMVarnexList::tabCurrency, &TDMVarnexList::SetDataSetCurrency, "CURRENCY", 150},
    {&TfrmVarnexCollectionAddSingle::dbeSize, &TDMVarnexList::tabSize, &TDMVarnexList::SetDataSetSize, "SIZE", 50},
    {&TfrmVarnexCollectionAddSingle::dbeShape, &TDMVarnexList::tabShape, &TDMVarnexList::SetDataSetShape, "SHAPE", 100},
    {&TfrmVarnexCollectionAddSingle::dbeComposition, &TDMVarnexList::tabComposition, &TDMVarnexList::SetDataSetComposition,
     "COMPOSITION", 150},
    {&TfrmVarnexCollectionAddSingle::dbePrinter, &TDMVarnexList::tabPrinter, &TDMVarnexList::SetDataSetPrinter, "PRINTER", 500},
    {&TfrmVarnexCollectionAddSingle::dbeSignature, &TDMVarnexList::tabSignature, &TDMVarnexList::SetDataSetSignature,
     "SIGNATURE", 500},
    {&TfrmVarnexCollectionAddSingle::dbeGroupName, &TDMVarnexList::tabGroup, &TDMVarnexList::SetDataSetGroupName, "GROUP_NAME", 100},
    {&TfrmVarnexCollectionAddSingle::dbeCustom3, &TDMVarnexList::tabCustom3, &TDMVarnexList::SetDataSetCustom3, "CUSTOM3", 100},
};

// Plain text editors of the bound row with their most characters.
struct TextOf {
    // Like the box in ListOf, a pointer to a member that is resolved against the dialog in
    // bindEditors and setEditorLimits.
    QLineEdit *TfrmVarnexCollectionAddSingle::*edit;
    const char *field;
    int limit;
};

// Each entry is bound by bindEditors and gets its length from setEditorLimits. The limits of the
// three years and of the mintage repeat the digits given to numberEdit; keep both in step, as
// setEditorLimits runs later and its limit is the one that stays.
const TextOf kTexts[] = {
    {&TfrmVarnexCollectionAddSingle::dbeName, "NAME", 200},
    {&TfrmVarnexCollectionAddSingle::dbeWorldPaperMoneyNumber, "WORLD_PAPER_MONEY_NUMBER", 20},
    {&TfrmVarnexCollectionAddSingle::dbeCatalogNumber, "CATALOG_NUMBER", 20},
    {&TfrmVarnexCollectionAddSingle::dbeIndexCustom, "INDEX_CUSTOM", 30},
    {&TfrmVarnexCollectionAddSingle::dbeCustom1, "CUSTOM1", 50},
    {&TfrmVarnexCollectionAddSingle::dbeCustom2, "CUSTOM2", 50},
    {&TfrmVarnexCollectionAddSingle::dbeWebLink1, "WEB_LINK1", 150},
    {&TfrmVarnexCollectionAddSingle::dbeWebLink2, "WEB_LINK2", 150},
    {&TfrmVarnexCollectionAddSingle::dbeIssuedYear, "ISSUED_YEAR", 4},
    {&TfrmVarnexCollectionAddSingle::dbeFirstIssuedYear, "FIRST_ISSUED_YEAR", 4},
    {&TfrmVarnexCollectionAddSingle::dbeLastIssuedYear, "LAST_ISSUED_YEAR", 4},
    {&TfrmVarnexCollectionAddSingle::dbeMintage, "MINTAGE", 18},
};

// The most characters an editor takes: its own limit, and never more than the column holds.
int limitFor(const DataSet *set, const char *field, int limit)
{
    // Without an open set there are no column definitions to ask, so the editor's own limit
    // stands. The same holds for a column the set does not have.
    if (!set || !set->isActive())
        return limit;
    const int f = set->fieldIndex(QString::fromLatin1(field));
    if (f < 0)
        return limit;
    const vx::FieldDef &d = set->fieldDef(f);
    // Only text columns with a known size can lower the limit: an own limit of 200 over a column
    // of 100 gives 100, over a column of 500 it stays 200. For a numeric column the size says
    // nothing about typed characters and is ignored.
    if ((d.type == vx::FieldType::String || d.type == vx::FieldType::Memo) && d.size > 0)
        return qMin(limit, d.size);
    return limit;
}

// QPlainTextEdit has no length limit of its own, so the text is checked after each change, typed
// or pasted, and cut back to the first characters that fit: of 4003 characters with a limit of
// 4000 the last three go.
void limitMemo(QPlainTextEdit *memo, int limit)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
        const QString text = memo->toPlainText();
        if (text.size() > limit) {
            // Replacing the text is itself a change. The document's signals are held back
            // meanwhile, and the new text is within the limit, so the handler does not cut a
            // second time.
            const QSignalBlocker block(memo->document());
            memo->setPlainText(text.left(limit));
            // setPlainText puts the cursor at the start. Moving it to the end lets the user go on
            // typing behind the cut text. The undo history is lost with the replacement.
            QTextCursor c = memo->textCursor();
            c.movePosition(QTextCursor::End);
            memo->setTextCursor(c);
        }
    });
}

// Empties the list of the quantity table's fields in their order.
const QStringList kQuantityCompared = {
    QStringLiteral("CONDITION"), QStringLiteral("CERTIFIED_BY"), QStringLiteral("QUANTITY_HAVE"),
    QStringLiteral("QUANTITY_WISH"), QStringLiteral("QUANTITY_TRADE"), QStringLiteral("QUANTITY_SELL"),
    QStringLiteral("VALUE_SELL"), QStringLiteral("VALUE_PRICE"), QStringLiteral("VALUE_ESTIMATE_VALUE"),
    QStringLiteral("VALUE_CATALOG"), QStringLiteral("VALUE_CATALOG_2"), QStringLiteral("LOCATION_ALBUM"),
    QStringLiteral("LOCATION_ALBUM_PAGE"), QStringLiteral("LOCATION1")};

// Reads a detail query of the item ID again: its table, key, generator and statement with the item
// as the one parameter.
void reopenDetail(DataSet *set, const char *table, const char *generator, const QString &sql, const QString &ID)
{
    // The set is closed before its table, key and statement are exchanged, as the same set serves
    // one item after another. Closing also runs the beforeClose handler that createDataSets gave
    // to the detail sets, which clears their sort.
    set->close();
    set->setUpdateTable(QString::fromLatin1(table));
    set->setKeyFields({QStringLiteral("ID")});
    // The generator is optional: loadStatuses passes none, because it only reads the links through
    // tabTemp and inserts nothing there.
    if (generator)
        set->setGenerator(QStringLiteral("ID"), QString::fromLatin1(generator));
    set->setSql(sql);
    // An empty ID becomes a null parameter. In SQL a comparison with null is never true, so COL_ID
    // = ? finds no row and the set opens empty but with its columns, ready for use.
    set->setParams({ID.isEmpty() ? QVariant() : QVariant(ID.toInt())});
    set->open();
}

} // namespace

// Builds the window in an order the steps depend on: the ribbon before the actions that go on it,
// the editors before the pages that place some of them, the data sets before the models over them,
// and the detail actions before the pages that make buttons and menus of them. No item is read
// here; that happens in FormShow.
TfrmVarnexCollectionAddSingle::TfrmVarnexCollectionAddSingle(QWidget *parent) : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Banknote Properties"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    dxRibbon1 = new vx::Ribbon(QStringLiteral("dxRibbon1"), this);
    root->addWidget(dxRibbon1);
    createActions();

    auto *top = named(new QWidget, "pnlTop");
    createEditors(top);
    // the editors scroll where the screen is too low for them and the pages below; they take no
    // more height than they ask for, the pages take the rest
    auto *topScroll = new vx::ScrollingPanel(top, this);
    topScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    root->addWidget(topScroll);
    PC1 = named(new QTabWidget, "PC1");
    // The stretch of 1 gives the pages the spare height when the window grows; the editors above
    // and the status bar below have none.
    root->addWidget(PC1, 1);
    createDataSets();
    createDetailActions();
    createPages();
    createDetailConnections();
    dxStatusBar1 = new vx::StatusBar(QStringLiteral("dxStatusBar1"), this);
    dxStatusBar1->addPanel(QStringLiteral("pnlRecordAdded"), 250);
    dxStatusBar1->addPanel(QStringLiteral("pnlRecordLastEdit"), 250);
    root->addWidget(dxStatusBar1);

    // Collects recalculations of the sums. Each start begins the 10 ms anew, so several rows
    // posted in one go lead to a single CalculateSums after the last of them.
    tmrCalculateSum = named(new QTimer(this), "tmrCalculateSum");
    tmrCalculateSum->setInterval(10);
    tmrCalculateSum->setSingleShot(true);
    connect(tmrCalculateSum, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexCollectionAddSingle::CalculateSums));
    using F = TfrmVarnexCollectionAddSingle;
    connect(dbeCountryNameButton, &QToolButton::clicked, this, vx::guard(this, &F::CountryButtonClick));
    connect(dbeWebLink1Button, &QToolButton::clicked, this, vx::guard(this, &F::WebLink1ButtonClick));
    connect(dbeWebLink2Button, &QToolButton::clicked, this, vx::guard(this, &F::WebLink2ButtonClick));
    // The name is watched only for the loss of focus, which leads to dbeNameExit.
    dbeName->installEventFilter(this);
    // Both the box and the line edit inside it are watched, since focus, mouse and key events may
    // reach either one. eventFilter brings both back to the same box.
    for (const ListOf &l : kLists) {
        (this->*l.box)->installEventFilter(this);
        (this->*l.box)->lineEdit()->installEventFilter(this);
    }
    // The wanted size is passed through sizeWithinScreen first; on a low screen the scrolling
    // panel around the editors takes up what does not fit.
    resize(vx::sizeWithinScreen(QSize(1100, 820), this));
    // Comes last, when the widgets, actions and names made above exist. SetCustomFieldName runs
    // later, in FormShow, and so has the last word on the three custom labels.
    vx::translateForm(this);
}

// The widgets, sets, models and the timer are children of the dialog and go with it through Qt's
// ownership. The collection list belongs to the caller and is not deleted here.
TfrmVarnexCollectionAddSingle::~TfrmVarnexCollectionAddSingle() = default;

// The keyword links of one item, each with the keyword's name from the joined table. The inner
// join leaves out a link whose keyword no longer exists. The one parameter is the item ID, which
// reopenDetail fills in.
QString TfrmVarnexCollectionAddSingle::KeywordLinksSql()
{
    return QStringLiteral("SELECT   L.ID,   L.KEY_ID,   L.COL_ID,   K.NAME AS KEY_NAME FROM   BAN_KEYWORDS K   "
                          "INNER JOIN BAN_COL_KEY_LINK L ON (K.ID = L.KEY_ID) WHERE   (L.COL_ID = ?) ORDER BY   K.NAME");
}

// The pictures of one item in the order of POS. loadImages adds an index on the same column, so
// the order also holds for rows that are added or moved after the reading.
QString TfrmVarnexCollectionAddSingle::ImagesSql()
{
    return QStringLiteral("SELECT    * FROM    BAN_IMAGE WHERE    (COL_ID = ?) ORDER BY    POS ");
}

void TfrmVarnexCollectionAddSingle::createActions()
{
    // Creates one action and joins it to its handler through vx::guard. The pointer is taken by
    // reference so that the member itself is filled.
    auto make = [this](QAction *&a, const char *name, const QString &caption, void (TfrmVarnexCollectionAddSingle::*h)()) {
        a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // The icon is looked up by the object name, so the name has to be set first.
        a->setIcon(vx::commandIcon(a->objectName()));
        connect(a, &QAction::triggered, this, vx::guard(this, h));
    };
    using F = TfrmVarnexCollectionAddSingle;
    make(acnSave, "acnSave", QStringLiteral("Save"), &F::acnSaveExecute);
    make(acnSaveClose, "acnSaveClose", QStringLiteral("Save and Close"), &F::acnSaveCloseExecute);
    make(acnSaveNew, "acnSaveNew", QStringLiteral("Save and New"), &F::acnSaveNewExecute);
    make(acnSaveNewClone, "acnSaveNewClone", QStringLiteral("Save and New (Clone)"), &F::acnSaveNewCloneExecute);
    make(acnDelete, "acnDelete", QStringLiteral("Delete"), &F::acnDeleteExecute);
    make(acnCancel, "acnCancel", QStringLiteral("Cancel"), &F::acnCancelExecute);
    make(acnCancelClose, "acnCancelClose", QStringLiteral("Cancel and Close"), &F::acnCancelCloseExecute);
    // The button shows "Cancel and Close", the hint only "Cancel". Without this line Qt would
    // derive the hint from the caption.
    acnCancelClose->setToolTip(QStringLiteral("Cancel"));
    make(acnFirst, "acnFirst", QStringLiteral("First"), &F::acnFirstExecute);
    make(acnPrevious, "acnPrevious", QStringLiteral("Previous"), &F::acnPreviousExecute);
    make(acnNext, "acnNext", QStringLiteral("Next"), &F::acnNextExecute);
    make(acnLast, "acnLast", QStringLiteral("Last"), &F::acnLastExecute);

    // The buttons take their captions from the actions, so a caption is written only once, in the
    // make calls above. Saving and cancelling without closing, and the steps to other items, go to
    // the quick access bar instead of the ribbon group.
    vx::RibbonTab *tab = dxRibbon1->addTab(QStringLiteral("rtEdit"), QStringLiteral("Edit"));
    vx::RibbonGroup *g = tab->addGroup(QStringLiteral("rgAction"), QStringLiteral("Action"));
    g->addLargeButton(QStringLiteral("btnSaveClose"), acnSaveClose->text(), acnSaveClose);
    g->addLargeButton(QStringLiteral("btnSaveNew"), acnSaveNew->text(), acnSaveNew);
    g->addLargeButton(QStringLiteral("btnSaveNewClone"), acnSaveNewClone->text(), acnSaveNewClone);
    g->addLargeButton(QStringLiteral("btnDelete"), acnDelete->text(), acnDelete);
    g->addLargeButton(QStringLiteral("btnCancelClose"), acnCancelClose->text(), acnCancelClose);
    createPictureActions();
    dxRibbon1->addQuickAccessButton(QStringLiteral("btnQuickSave"), acnSave->text(), acnSave);
    dxRibbon1->addQuickAccessButton(QStringLiteral("btnQuickCancel"), acnCancel->text(), acnCancel);
    vx::RibbonButton *sep = dxRibbon1->addQuickAccessButton(QStringLiteral("btnQuickSeparator"), QStringLiteral("|"));
    // The separator is an ordinary button with a bar as its caption; disabled, it cannot be
    // pressed and serves only as a gap.
    sep->setEnabled(false);
    dxRibbon1->addQuickAccessButton(QStringLiteral("btnQuickFirst"), acnFirst->text(), acnFirst);
    dxRibbon1->addQuickAccessButton(QStringLiteral("btnQuickPrevious"), acnPrevious->text(), acnPrevious);
    dxRibbon1->addQuickAccessButton(QStringLiteral("btnQuickNext"), acnNext->text(), acnNext);
    dxRibbon1->addQuickAccessButton(QStringLiteral("btnQuickLast"), acnLast->text(), acnLast);
}

// Creates all the editors, also those that createPages places later on the Additional and Personal
// pages. Most have no parent at first and receive it when their layout is put on a widget, so an
// editor left out of every layout would stay without an owner.
void TfrmVarnexCollectionAddSingle::createEditors(QWidget *top)
{
    dbeImageFront = named(new QLabel, "dbeImageFront");
    dbeImageBack = named(new QLabel, "dbeImageBack");
    for (QLabel *l : {dbeImageFront, dbeImageBack}) {
        l->setFixedSize(229, 143);
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->setFrameShape(QFrame::StyledPanel);
    }
    dbeName = named(new QLineEdit, "dbeName");
    dbeCountryName = named(new QComboBox, "dbeCountryName");
    // a list under the box, 15 rows high: the style's own pop-up would cover the screen with
    // every country
    dbeCountryName->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    dbeCountryName->setMaxVisibleItems(15);
    dbeCountryNameButton = ellipsis("dbeCountryNameButton");
    dbeIssuedYear = numberEdit("dbeIssuedYear", 4);
    dbeDenomination = freeTextList("dbeDenomination");
    dbeSeries = freeTextList("dbeSeries");
    // 18 digits still fit a signed 64-bit integer, whose largest value has 19.
    dbeMintage = numberEdit("dbeMintage", 18);
    dbeCurrency = freeTextList("dbeCurrency");
    dbeWorldPaperMoneyNumber = named(new QLineEdit, "dbeWorldPaperMoneyNumber");
    dbeCatalogNumber = named(new QLineEdit, "dbeCatalogNumber");
    // A label, not an editor: the number is shown from the row and cannot be typed. Long contents
    // wrap instead of widening the column.
    ldbColnectCatalogNo = named(new QLabel, "ldbColnectCatalogNo");
    ldbColnectCatalogNo->setWordWrap(true);
    dbeFirstIssuedYear = numberEdit("dbeFirstIssuedYear", 4);
    dbeLastIssuedYear = numberEdit("dbeLastIssuedYear", 4);
    dbeFirstIssuedDate = CollectionHoldings::dateEdit(nullptr, "dbeFirstIssuedDate");
    dbeLastIssuedDate = CollectionHoldings::dateEdit(nullptr, "dbeLastIssuedDate");
    dbeComposition = freeTextList("dbeComposition");
    dbeSize = freeTextList("dbeSize");
    dbeShape = freeTextList("dbeShape");
    dbePrinter = freeTextList("dbePrinter");
    dbeSignature = freeTextList("dbeSignature");
    dbeIndexAuto = readOnlyEdit("dbeIndexAuto");
    dbeUniqueNumber = readOnlyEdit("dbeUniqueNumber");
    dbeIndexCustom = named(new QLineEdit, "dbeIndexCustom");
    dbeGroupName = freeTextList("dbeGroupName");
    dbeCustom1 = named(new QLineEdit, "dbeCustom1");
    dbeCustom2 = named(new QLineEdit, "dbeCustom2");
    dbeCustom3 = freeTextList("dbeCustom3");
    labCustom1 = named(new QLabel(QStringLiteral("Custom 1:")), "labCustom1");
    labCustom2 = named(new QLabel(QStringLiteral("Custom 2:")), "labCustom2");
    labCustom3 = named(new QLabel(QStringLiteral("Custom 3:")), "labCustom3");
    dbeDescription = named(new QPlainTextEdit, "dbeDescription");
    dbeNote = named(new QPlainTextEdit, "dbeNote");
    // The memos get a fixed limit here, once. setEditorLimits covers only the editors in kTexts
    // and kLists and does not touch them.
    limitMemo(dbeDescription, 4000);
    limitMemo(dbeNote, 4000);
    dbeWebLink1 = named(new QLineEdit, "dbeWebLink1");
    dbeWebLink2 = named(new QLineEdit, "dbeWebLink2");
    dbeWebLink1Button = ellipsis("dbeWebLink1Button");
    dbeWebLink2Button = ellipsis("dbeWebLink2Button");
    // Has a parent but is in no layout, so the position given below is kept when the panel is laid
    // out.
    dbeTempEdit = named(new QLineEdit(top), "dbeTempEdit");
    dbeTempEdit->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    dbeTempEdit->setGeometry(0, 2000, 10, 10);   // below the visible part of the panel

    // Three columns side by side: the two pictures, the main data, and the catalog and issue
    // groups. The layout belongs to the panel, which thereby becomes the parent of the widgets in
    // the nested layouts.
    auto *grid = new QGridLayout(top);
    auto *pics = new QVBoxLayout;
    pics->addWidget(dbeImageFront);
    pics->addWidget(dbeImageBack);
    pics->addStretch();
    grid->addLayout(pics, 0, 0);

    auto *main = new QFormLayout;
    main->addRow(named(new QLabel(QStringLiteral("Name:")), "labName"), dbeName);
    auto *country = new QHBoxLayout;
    country->addWidget(dbeCountryName, 1);
    country->addWidget(dbeCountryNameButton);
    main->addRow(named(new QLabel(QStringLiteral("Country:")), "labCountry"), country);
    main->addRow(named(new QLabel(QStringLiteral("Year of Issue:")), "labIssuedYear"), dbeIssuedYear);
    auto *denom = new QHBoxLayout;
    denom->addWidget(dbeDenomination, 1);
    denom->addWidget(named(new QLabel(QStringLiteral("Use . for decimals")), "labDenominationHint"));
    main->addRow(named(new QLabel(QStringLiteral("Denomination:")), "labDenomination"), denom);
    main->addRow(named(new QLabel(QStringLiteral("Series:")), "labSeries"), dbeSeries);
    main->addRow(named(new QLabel(QStringLiteral("Mintage:")), "labMintage"), dbeMintage);
    main->addRow(named(new QLabel(QStringLiteral("Currency:")), "labCurrency"), dbeCurrency);
    grid->addLayout(main, 0, 1);

    auto *catalog = named(new QGroupBox(QStringLiteral("Catalog")), "grpCatalog");
    auto *cf = new QFormLayout(catalog);
    cf->addRow(named(new QLabel(QStringLiteral("World Paper M. No.:")), "labWorldPaperMoneyNumber"), dbeWorldPaperMoneyNumber);
    cf->addRow(named(new QLabel(QStringLiteral("Catalog No.:")), "labCatalogNumber"), dbeCatalogNumber);
    cf->addRow(named(new QLabel(QStringLiteral("Colnect Catalog No.: ")), "labColnectCatalogNo"), ldbColnectCatalogNo);
    auto *issued = named(new QGroupBox(QStringLiteral("Issued / Expiry")), "grpIssued");
    auto *isf = new QFormLayout(issued);
    isf->addRow(named(new QLabel(QStringLiteral("First Year of Issue:")), "labFirstIssuedYear"), dbeFirstIssuedYear);
    isf->addRow(named(new QLabel(QStringLiteral("Last Year of Issue:")), "labLastIssuedYear"), dbeLastIssuedYear);
    isf->addRow(named(new QLabel(QStringLiteral("First Date of Issue:")), "labFirstIssuedDate"), dbeFirstIssuedDate);
    isf->addRow(named(new QLabel(QStringLiteral("Last Date of Issue:")), "labLastIssuedDate"), dbeLastIssuedDate);
    auto *right = new QVBoxLayout;
    right->addWidget(catalog);
    right->addWidget(issued);
    grid->addLayout(right, 0, 2);
}

void TfrmVarnexCollectionAddSingle::createPages()
{
    // Adds an empty page to the tabs and returns it for its layout. The order of the calls is the
    // order of the tabs, and SetFormDefaults selects the first one at each opening.
    auto page = [this](const char *name, const QString &caption) {
        auto *w = named(new QWidget, name);
        PC1->addTab(w, caption);
        return w;
    };
    // Additional
    {
        auto *w = page("tsAdditional", QStringLiteral("Additional"));
        auto *g = new QGridLayout(w);
        auto *size = named(new QGroupBox(QStringLiteral("Size / Shape")), "grpSizeShape");
        auto *sf = new QFormLayout(size);
        sf->addRow(named(new QLabel(QStringLiteral("Composition:")), "labComposition"), dbeComposition);
        sf->addRow(named(new QLabel(QStringLiteral("Size:")), "labSize"), dbeSize);
        sf->addRow(named(new QLabel(QStringLiteral("Shape:")), "labShape"), dbeShape);
        sf->addRow(named(new QLabel(QStringLiteral("Printer:")), "labPrinter"), dbePrinter);
        sf->addRow(named(new QLabel(QStringLiteral("Signature:")), "labSignature"), dbeSignature);
        auto *index = named(new QGroupBox(QStringLiteral("Index")), "grpIndex");
        auto *xf = new QFormLayout(index);
        xf->addRow(named(new QLabel(QStringLiteral("Auto Index:")), "labIndexAuto"), dbeIndexAuto);
        xf->addRow(named(new QLabel(QStringLiteral("Colnect No.:")), "labUniqueNumber"), dbeUniqueNumber);
        xf->addRow(named(new QLabel(QStringLiteral("Custom Index:")), "labIndexCustom"), dbeIndexCustom);
        g->addWidget(size, 0, 0);
        g->addWidget(index, 0, 1);
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 1);
    }
    // Personal
    {
        auto *w = page("tsPersonal", QStringLiteral("Personal"));
        auto *g = new QGridLayout(w);
        auto *pf = new QFormLayout;
        pf->addRow(named(new QLabel(QStringLiteral("Group:")), "labGroupName"), dbeGroupName);
        auto *custom = named(new QGroupBox(QStringLiteral("Custom")), "grpCustom");
        auto *cf = new QFormLayout(custom);
        cf->addRow(labCustom1, dbeCustom1);
        cf->addRow(labCustom2, dbeCustom2);
        cf->addRow(labCustom3, dbeCustom3);
        auto *links = named(new QGroupBox(QStringLiteral("Links / Notes")), "grpLinks");
        auto *lf = new QFormLayout(links);
        lf->addRow(named(new QLabel(QStringLiteral("Description:")), "labDescription"), dbeDescription);
        lf->addRow(named(new QLabel(QStringLiteral("Note:")), "labNote"), dbeNote);
        // One row for each web link: the edit takes the spare width, its button keeps its own. The
        // labels here have no object name, unlike the others.
        for (auto [edit, button, label] : {std::tuple{dbeWebLink1, dbeWebLink1Button, "Web link 1:"},
                                           std::tuple{dbeWebLink2, dbeWebLink2Button, "Web link 2:"}}) {
            auto *row = new QHBoxLayout;
            row->addWidget(edit, 1);
            row->addWidget(button);
            lf->addRow(new QLabel(QString::fromLatin1(label)), row);
        }
        g->addLayout(pf, 0, 0);
        g->addWidget(custom, 1, 0);
        g->addWidget(links, 0, 1, 2, 1);
    }
    // Makes a grid over a model. The model is set before the columns, which refer to its fields by
    // name; the last argument decides whether cells can be edited in place.
    auto gridOver = [](const char *name, vx::DataSetModel *model, const QList<vx::GridColumn> &columns, bool editable) {
        auto *g = named(new vx::GridView, name);
        g->setModel(model);
        g->setColumns(columns);
        g->setEditable(editable);
        return g;
    };
    using vx::GridColumn;
    using vx::GridColumnKind;
    // Keywords / Status
    {
        auto *w = page("tsKeywordsStatus", QStringLiteral("Keywords / Status"));
        auto *h = new QHBoxLayout(w);
        // The keywords are only shown here; adding and removing go through the buttons below the
        // grid. Both the model and the grid are therefore closed to typing.
        FKeywordsModel = new vx::DataSetModel(tabKeywordsAlready, this);
        FKeywordsModel->setReadOnly(true);
        dbeKeywords = gridOver("dbeKeywords", FKeywordsModel,
                               {GridColumn{QStringLiteral("dbeKeywordsKeyName"), QStringLiteral("KEY_NAME"),
                                           QStringLiteral("Already Tagged Keywords"), 250}},
                               false);
        FStatusModel = new vx::DataSetModel(tabStatusList, this);
        GridColumn check{QStringLiteral("tvStatusListCHECKED"), QStringLiteral("CHECKED"), QString(), 30};
        check.kind = GridColumnKind::Check;
        // the statuses under the name of their group, in group order
        GridColumn group{QStringLiteral("tvStatusGroupNAME"), QStringLiteral("GROUP_ID"), QString(), 120};
        dbgStatus = gridOver("dbgStatus", FStatusModel,
                             {group, check,
                              GridColumn{QStringLiteral("tvStatusListNAME"), QStringLiteral("NAME"), QStringLiteral("Status"), 200}},
                             true);
        // GROUP_ID holds a number; the lookup lets the column show the NAME of the matching row of
        // tabStatusGroup. Both sets are opened by loadStatuses.
        tabStatusList->setLookup(QStringLiteral("GROUP_ID"), {tabStatusGroup, QStringLiteral("ID"), QStringLiteral("NAME"), QString()});
        auto *keywords = new QVBoxLayout;
        keywords->addWidget(dbeKeywords, 1);
        keywords->addLayout(commandButtons({acnKeywordsAdd, acnKeywordsRemove, acnKeywordsEdit}));
        h->addLayout(keywords);
        h->addWidget(dbgStatus);
        // a ticked status box is posted at once and marks the statuses changed
        connect(FStatusModel, &QAbstractItemModel::dataChanged, this, vx::guard([this] {
                    if (tabStatusList->isEditing())
                        tabStatusList->post();
                }));
        // Tells the user's ticks from those set by the program: loadStatuses posts with the
        // controls disabled and the save sets FSaving, so neither marks the statuses as changed.
        tabStatusList->afterPost = [this](DataSet &) {
            if (!FSaving && !tabStatusList->controlsDisabled())
                FbStatusChanged = true;
        };
    }
    // Quantities
    {
        auto *w = page("tsQuantities", QStringLiteral("Quantities"));
        auto *v = new QVBoxLayout(w);
        // The grid works on cdsQuantitesShow, a table in memory, and not on the stored rows in
        // tabQuantites. loadQuantities fills it from both the list of quantities and the item's
        // own rows.
        FQuantitesModel = new vx::DataSetModel(cdsQuantitesShow, this);
        QList<GridColumn> cols;
        // The first argument is the number of the band, counted from 0 in the order of the list of
        // bands further down. Band 4 is "Sell" and holds both QUANTITY_SELL and VALUE_SELL, which
        // is why captions such as "Quantity" and "Value" can repeat.
        auto col = [&cols](int band, const char *field, const char *caption, GridColumnKind kind = GridColumnKind::Text) {
            GridColumn c{QStringLiteral("tvQuantites") + QString::fromLatin1(field), QString::fromLatin1(field),
                         QString::fromLatin1(caption), 90};
            c.kind = kind;
            c.band = band;
            cols << c;
        };
        col(0, "CONDITION", "Condition");
        col(0, "CERTIFIED_BY", "Certified By");
        col(1, "QUANTITY_HAVE", "Quantity", GridColumnKind::Number);
        col(2, "QUANTITY_WISH", "Quantity", GridColumnKind::Number);
        col(3, "QUANTITY_TRADE", "Quantity", GridColumnKind::Number);
        col(4, "QUANTITY_SELL", "Quantity", GridColumnKind::Number);
        col(4, "VALUE_SELL", "Value", GridColumnKind::Money);
        col(5, "VALUE_PRICE", "Price", GridColumnKind::Money);
        col(5, "VALUE_ESTIMATE_VALUE", "Est.Value", GridColumnKind::Money);
        col(6, "VALUE_CATALOG", "Value", GridColumnKind::Money);
        col(6, "VALUE_CATALOG_2", "Value 2", GridColumnKind::Money);
        col(7, "LOCATION_ALBUM", "Album");
        col(7, "LOCATION_ALBUM_PAGE", "Album (Page)", GridColumnKind::Number);
        col(7, "LOCATION1", "Location");
        dbgQuantites = gridOver("dbgQuantites", FQuantitesModel, cols, true);
        QList<vx::GridBand> bands;
        // The order is fixed by the band numbers given to col above. A band put in between shifts
        // all later ones, and their columns would appear under the wrong heading.
        for (const char *b : {"Condition", "Have", "Wish", "Trade", "Sell", "Value", "Catalog", "Album"})
            bands << vx::GridBand{QStringLiteral("tvQuantitesBand") + QString::fromLatin1(b), QString::fromLatin1(b), true};
        dbgQuantites->setBands(bands);
        dbgQuantites->setViewKind(vx::GridView::ViewKind::BandedTable);
        chkQuantitesChangeStatuses = named(new QCheckBox(QStringLiteral("Change statuses depending on quantities")),
                                           "chkQuantitesChangeStatuses");
        v->addWidget(dbgQuantites, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(chkQuantitesChangeStatuses, 1);
        row->addLayout(commandButtons({acnQuantitesAdd, acnQuantitesEdit, acnQuantitesDelete, acnQuantitesCutomize}));
        v->addLayout(row);
        PopupMenuQuantites = gridMenu(dbgQuantites, "PopupMenuQuantites",
                                      {acnQuantitesAdd, acnQuantitesEdit, acnQuantitesDelete, acnQuantitesCutomize}, acnQuantitesDefault);
    }
    // Purchases / Sales
    {
        auto *w = page("tsPurchasesSales", QStringLiteral("Purchases / Sales"));
        auto *g = new QGridLayout(w);
        // Builds the same six columns for both grids. The prefix picks the fields, PURCHASE_DATE
        // or SALE_DATE; the view name goes in front of the column name, so the shared fields stay
        // apart as tvPurchasedNOTE and tvSalesNOTE.
        auto holdings = [](const char *view, const char *prefix, const char *person) {
            QList<GridColumn> cols;
            // wide enough for a date, millions with the currency sign, a person's name and a
            // short note side by side; wider contents scroll the grid sideways
            auto col = [&](const QString &field, const char *caption, GridColumnKind kind, int width) {
                GridColumn c{QString::fromLatin1(view) + field, field, QString::fromLatin1(caption), width};
                c.kind = kind;
                cols << c;
            };
            const QString p = QString::fromLatin1(prefix);
            col(p + QStringLiteral("_DATE"), "Date", GridColumnKind::Date, 85);
            col(p + QStringLiteral("_QUANTITY"), "Quantity", GridColumnKind::Number, 65);
            col(p + QStringLiteral("_VALUE"), "Value", GridColumnKind::Money, 115);
            col(p + QStringLiteral("_SUM"), "Sum", GridColumnKind::Money, 125);
            // Holds the person's ID. The lookup set in createDataSets shows the name for it, and
            // the delegate assigned below lets the user pick one.
            col(QStringLiteral("PEO_ID"), person, GridColumnKind::Text, 150);
            col(QStringLiteral("NOTE"), "Note", GridColumnKind::Text, 260);
            return cols;
        };
        FPurchasesModel = new vx::DataSetModel(tabPurchases, this);
        FSalesModel = new vx::DataSetModel(tabSales, this);
        dbgPurchased = gridOver("dbgPurchased", FPurchasesModel, holdings("tvPurchased", "PURCHASE", "Purchased from"), true);
        dbeSales = gridOver("dbeSales", FSalesModel, holdings("tvSales", "SALE", "Sold to"), true);
        // the person of a row is picked by name from the people list; each grid has a delegate of
        // its own, as a delegate's editor signals reach every view it serves
        for (vx::GridView *grid : {dbgPurchased, dbeSales})
            grid->tableView()->setItemDelegateForColumn(grid->columnIndex(QStringLiteral("PEO_ID")),
                                                        new CollectionHoldings::PersonCellDelegate(grid));
        auto *sums = named(new QGroupBox(QStringLiteral("Sums")), "grpSums");
        auto *averages = named(new QGroupBox(QStringLiteral("Average")), "grpAverage");
        auto *sumsForm = new QFormLayout(sums);
        auto *averagesForm = new QFormLayout(averages);
        // Creates one read-only result box and its row. The pointer is passed by reference so that
        // the dialog's member is set; CalculateSums writes to these members and needs them all.
        auto sum = [](QFormLayout *form, QLineEdit *&e, const char *name, const char *label, const char *caption) {
            e = readOnlyEdit(name);
            form->addRow(named(new QLabel(QString::fromLatin1(caption)), label), e);
        };
        sum(sumsForm, dbePurchaseSUM, "dbePurchaseSUM", "labPurchaseSUM", "Purchase Sum:");
        sum(sumsForm, dbeSaleSUM, "dbeSaleSUM", "labSaleSUM", "Sale Sum:");
        sum(sumsForm, dbeSUM, "dbeSUM", "labSUM", "SUM:");
        sum(averagesForm, dbePurchaseAVG, "dbePurchaseAVG", "labPurchaseAVG", "Purchase Values:");
        sum(averagesForm, dbeSaleAVG, "dbeSaleAVG", "labSaleAVG", "Sale Values:");
        auto *sumsColumn = new QVBoxLayout;
        sumsColumn->addWidget(sums);
        sumsColumn->addWidget(averages);
        sumsColumn->addStretch(1);
        // each grid with its commands and the person column's people list
        auto tradeBox = [this](vx::GridView *grid, const QList<QAction *> &actions, const char *people) {
            auto *box = new QVBoxLayout;
            box->addWidget(grid, 1);
            auto *row = new QHBoxLayout;
            row->addLayout(commandButtons(actions));
            auto *button = named(new QToolButton, people);
            button->setText(QStringLiteral("People..."));
            connect(button, &QToolButton::clicked, this, vx::guard([this] { PeopleButtonClick(1); }));
            row->addWidget(button);
            box->addLayout(row);
            return box;
        };
        g->addLayout(tradeBox(dbgPurchased, {acnPurchaseAdd, acnPurchaseEdit, acnPurchaseDelete}, "btnPurchasePeople"), 0, 0);
        g->addLayout(tradeBox(dbeSales, {acnSaleAdd, acnSaleEdit, acnSaleDelete}, "btnSalePeople"), 1, 0);
        PopupMenuPurchases =
            gridMenu(dbgPurchased, "PopupMenuPurchases", {acnPurchaseAdd, acnPurchaseEdit, acnPurchaseDelete}, acnPurchaseDefault);
        PopupMenuSales = gridMenu(dbeSales, "PopupMenuSales", {acnSaleAdd, acnSaleEdit, acnSaleDelete}, acnSaleDefault);
        // The sums stand beside both grids, over two rows of the layout, and get a quarter of the
        // spare width against three quarters for the grids.
        g->addLayout(sumsColumn, 0, 1, 2, 1);
        g->setColumnStretch(0, 3);
        g->setColumnStretch(1, 1);
    }
    // The last page is laid out by createPicturePage on the empty page made here.
    createPicturePage(page("tsImages", QStringLiteral("Images")));
}

// Creates the sets once, with their handlers, but opens only the table in memory. The database
// sets are opened for each item by the load methods, which can rely on connection, lookups and
// handlers being in place.
void TfrmVarnexCollectionAddSingle::createDataSets()
{
    auto make = [this](const char *name) {
        auto *ds = new DataSet(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    tabKeywordsAlready = make("tabKeywordsAlready");
    tabImages = make("tabImages");
    tabStatusGroup = make("tabStatusGroup");
    tabStatusList = make("tabStatusList");
    tabQuantites = make("tabQuantites");
    tabPurchases = make("tabPurchases");
    tabSales = make("tabSales");
    tabTemp = make("tabTemp");
    cdsQuantitesShow = make("cdsQuantitesShow");
    // This set has no query behind it: its columns are defined in code and createDataSet makes it
    // usable at once. That is also why it is missing from the list of sets that get the
    // connection.
    DefineQuantityTable(*cdsQuantitesShow);
    cdsQuantitesShow->createDataSet();
    // Sorted by POS through an index, so a row keeps its place by that value and not by the moment
    // it was added.
    cdsQuantitesShow->addIndex({QStringLiteral("SortFields"), {QStringLiteral("POS")}});
    cdsQuantitesShow->setIndexName(QStringLiteral("SortFields"));
    // A new row starts with zeros instead of nulls in its counts and values. CHANGED starts at 0
    // as well and is settled by the beforePost handler when the row is posted.
    cdsQuantitesShow->afterInsert = [](DataSet &ds) {
        for (const char *f : {"CHANGED", "QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL", "VALUE_SELL",
                              "VALUE_PRICE", "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG", "VALUE_CATALOG_2"})
            ds.setValue(QString::fromLatin1(f), 0);
    };
    cdsQuantitesShow->beforePost = [this](DataSet &ds) { cdsQuantitesShowBeforePost(ds); };

    // New detail rows take the item's ID at the moment of the insert, so the link to the item is
    // there before the first post. The handlers of the other detail sets do the same.
    tabKeywordsAlready->afterInsert = [this](DataSet &ds) { ds.setValue(QStringLiteral("COL_ID"), CurrentID().toInt()); };
    tabQuantites->afterInsert = [this](DataSet &ds) { ds.setValue(QStringLiteral("COL_ID"), CurrentID().toInt()); };
    tabPurchases->afterInsert = [this](DataSet &ds) { holdingsAfterInsert(ds, "PURCHASE"); };
    tabSales->afterInsert = [this](DataSet &ds) { holdingsAfterInsert(ds, "SALE"); };
    tabPurchases->beforePost = [](DataSet &ds) { holdingsBeforePost(ds, "PURCHASE"); };
    tabSales->beforePost = [](DataSet &ds) { holdingsBeforePost(ds, "SALE"); };
    // The flag is handed over by reference: purchases and sales share the method but raise their
    // own flags.
    tabPurchases->afterPost = [this](DataSet &) { holdingsAfterPost(FbPurchasesChanged); };
    tabSales->afterPost = [this](DataSet &) { holdingsAfterPost(FbSalesChanged); };

    // the person columns show the person's name
    for (DataSet *ds : {tabPurchases, tabSales})
        ds->setLookup(QStringLiteral("PEO_ID"), {DMVarnexList().tabPeople, QStringLiteral("ID"), QStringLiteral("NAME"), QString()});

    TDMVarnex &dm = DMVarnex();
    for (DataSet *ds : {tabKeywordsAlready, tabImages, tabStatusGroup, tabStatusList, tabQuantites, tabPurchases, tabSales, tabTemp})
        ds->setConnection(dm.ADConnection1.get());
    // Only the sets whose changes are written back get the handler for failed updates. The status
    // sets and tabTemp are left out.
    for (DataSet *ds : {tabKeywordsAlready, tabImages, tabQuantites, tabPurchases, tabSales})
        ds->onReconcileError = dm.ReconcileHandler();
    // A sort on a grid column belongs to the rows then on view; clearing it at closing keeps it
    // from reaching the next item that is loaded into the same set.
    for (DataSet *ds : {tabImages, tabStatusGroup, tabStatusList, tabQuantites, tabPurchases, tabSales, tabKeywordsAlready})
        ds->beforeClose = [](DataSet &d) { ClearDataSetSort(&d); };
}

// Decides at each post whether the row differs from what it was. A new row counts as changed in
// any case; an edited one only when a field of kQuantityCompared differs, so a change of POS alone
// does not count. Loading detaches this handler.
void TfrmVarnexCollectionAddSingle::cdsQuantitesShowBeforePost(DataSet &ds)
{
    bool changed = ds.state() == DataSet::State::Insert;
    for (const QString &f : kQuantityCompared)
        if (!changed && ItemValueChanged(ds, f))
            changed = true;
    // Marks the single row, while FbQuantitesChanged marks the table as a whole. The flag is only
    // raised here, never lowered: one changed row is enough, and SetFormDefaults resets it at the
    // next opening.
    ds.setValue(QStringLiteral("CHANGED"), changed ? 1 : 0);
    if (changed)
        FbQuantitesChanged = true;
}

// Ties a new purchase or sale to the current item and starts its numbers at zero. The prefix makes
// the field names: "SALE" gives SALE_QUANTITY, SALE_VALUE and SALE_SUM.
void TfrmVarnexCollectionAddSingle::holdingsAfterInsert(DataSet &ds, const char *prefix)
{
    const QString p = QString::fromLatin1(prefix);
    ds.setValue(QStringLiteral("COL_ID"), CurrentID().toInt());
    ds.setValue(p + QStringLiteral("_QUANTITY"), 0);
    ds.setValue(p + QStringLiteral("_VALUE"), 0.0);
    ds.setValue(p + QStringLiteral("_SUM"), 0.0);
}

// A purchase or sale row whose quantity or value was typed (grid or dialog) carries its row sum. A
// row read from the database with neither changed keeps the sum it has: it may have been written
// by other means (an import, an earlier edition), and the save's second post must not overwrite it.
void TfrmVarnexCollectionAddSingle::holdingsBeforePost(DataSet &ds, const char *prefix)
{
    const QString p = QString::fromLatin1(prefix);
    const QString sum = p + QStringLiteral("_SUM");
    // A set without the sum column is left alone.
    if (!ds.hasField(sum))
        return;
    const QString quantity = p + QStringLiteral("_QUANTITY");
    const QString value = p + QStringLiteral("_VALUE");
    // Compares with the values the row had before the edit. Changing just the note of a row with
    // quantity 2 and a stored sum of 12 keeps the 12; changing the quantity to 3 has the sum
    // worked out anew. An inserted row is always worked out.
    const bool typed = ds.state() == DataSet::State::Insert || ds.value(quantity) != ds.oldValue(quantity)
                       || ds.value(value) != ds.oldValue(value);
    if (!typed)
        return;
    const double rowSum = CollectionRecordRules::HoldingRowSum(ds.value(quantity), ds.value(value));
    const QVariant stored = ds.value(sum);
    // an unchanged sum is not written again
    if (stored.isNull() || stored.toDouble() != rowSum)
        ds.setValue(sum, rowSum);
}

// A purchase or sale row posted outside the load and the save is a change of the user's, also when
// it was typed straight into the grid.
void TfrmVarnexCollectionAddSingle::holdingsAfterPost(bool &Flag)
{
    if (!FSaving)
        Flag = true;
    // Runs for posts during the save as well, since the sums on view follow the rows whoever posts
    // them. The timer puts the work off until the post is over.
    tmrCalculateSum->start();
}

// The ID of the row the collection list stands on at this moment, so the answer changes when the
// list moves. An empty string means there is no item, and reopenDetail then opens the detail sets
// without rows.
QString TfrmVarnexCollectionAddSingle::CurrentID() const
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return QString();
    return FCollectionList->value(QStringLiteral("ID")).toString();
}

// Clears what an earlier showing left behind, so that the same window can be opened again without
// seeming changed, cancelled or confirmed.
void TfrmVarnexCollectionAddSingle::SetValuesDefault()
{
    FChanged = false;
    FCancel = false;
    FOK = false;
}

void TfrmVarnexCollectionAddSingle::SetCollectionList(DataSet *CollectionList)
{
    // The same list with a living link needs no work. If the list was closed at the first call
    // there is no link yet, and a second call with the same list gets past this test and binds.
    if (FCollectionList == CollectionList && dsCollectionList)
        return;
    delete dsCollectionList;
    dsCollectionList = nullptr;
    // The list is only referred to and must outlive its use here. When it is not active yet the
    // editors stay unbound until FormShow or a later call finds it open.
    FCollectionList = CollectionList;
    if (FCollectionList && FCollectionList->isActive())
        bindEditors();
}

// Joins the editors to the current row of the list. It may run any number of times: the old link
// is deleted first, and with it the connections that have it as sender or context, so an edit is
// never reported twice.
void TfrmVarnexCollectionAddSingle::bindEditors()
{
    delete dsCollectionList;
    dsCollectionList = new vx::DataLink(FCollectionList, this);
    dsCollectionList->setObjectName(QStringLiteral("dsCollectionList"));
    vx::DataLink *link = dsCollectionList;
    // A value the row does not accept is reported to the user with its message.
    connect(link, &vx::DataLink::commitFailed, this,
            [this](QWidget *, const QString &message) { vx::reportError(message, this); });
    // The tables carry the plain editors and the free-text boxes; what follows is bound one by one
    // because it is not in either table.
    for (const TextOf &t : kTexts)
        link->bind(this->*t.edit, QString::fromLatin1(t.field));
    for (const ListOf &l : kLists)
        link->bind(this->*l.box, QString::fromLatin1(l.field));
    for (QPlainTextEdit *memo : {dbeDescription, dbeNote})
        link->bind(memo, memo == dbeDescription ? QStringLiteral("DESCRIPTION") : QStringLiteral("NOTE"));
    // This box and the next are read-only, so the link only ever shows values in them.
    link->bind(dbeIndexAuto, QStringLiteral("INDEX_AUTO_SHOW"));
    link->bind(dbeUniqueNumber, QStringLiteral("UNIQUE_NUMBER"));
    link->bind(ldbColnectCatalogNo, QStringLiteral("COLNECT_CATALOG_NUMBER"));
    // the country box is keyed by the country's ID and shows its name
    link->bind(dbeCountryName, QStringLiteral("COU_ID"),
               [this](const QVariant &v) { dbeCountryName->setCurrentIndex(isNull(v) ? -1 : dbeCountryName->findData(v.toInt())); },
               [this]() -> QVariant { return dbeCountryName->currentIndex() < 0 ? QVariant() : dbeCountryName->currentData(); });
    // A box with its own functions has to report its edits itself. With the link as context the
    // connection ends when the link is deleted, so binding again leaves no second one behind.
    connect(dbeCountryName, &QComboBox::currentIndexChanged, link, [link, this] { link->notifyEdited(dbeCountryName); });
    link->bind(dbeFirstIssuedDate, QStringLiteral("FIRST_ISSUED_DATE"));
    link->bind(dbeLastIssuedDate, QStringLiteral("LAST_ISSUED_DATE"));
    setEditorLimits();
}

// Runs after each binding, because the column sizes are known only from the open list and another
// list may have others.
void TfrmVarnexCollectionAddSingle::setEditorLimits()
{
    const DataSet *set = FCollectionList;
    for (const TextOf &t : kTexts)
        (this->*t.edit)->setMaxLength(limitFor(set, t.field, t.limit));
    // Only an editable box has a line edit; for any other the pointer is null and there is nothing
    // to limit.
    for (const ListOf &l : kLists)
        if (QLineEdit *e = (this->*l.box)->lineEdit())
            e->setMaxLength(limitFor(set, l.field, l.limit));
}

// Finds the entry of the box in kLists; a box without one, such as the country, passes through
// without effect. Called on every focus, click and key, it must be cheap when the list is already
// there, and then it is just two tests.
void TfrmVarnexCollectionAddSingle::LookupEnter(QComboBox *Box)
{
    for (const ListOf &l : kLists) {
        if (this->*l.box != Box)
            continue;
        TDMVarnexList &lists = DMVarnexList();
        DataSet *set = lists.*l.set;
        if (!set->isActive())
            (lists.*l.open)(true);
        // Filled only while empty, so later calls do not add the values a second time.
        if (Box->count() == 0 && set->isActive()) {
            // The first items put into an empty box make Qt select one of them, which would
            // replace the text of the item. The text is therefore saved, the box kept from
            // signalling, and the text put back.
            const QSignalBlocker block(Box);
            const QString text = Box->currentText();
            QStringList values;
            for (int r = 0; r < set->recordCount(); ++r)
                values << set->valueAt(r, 0).toString();
            Box->addItems(values);
            Box->setEditText(text);
        }
    }
}

// Rebuilds the country box from the shared list and keeps the selection by ID, not by position,
// since the list may have gained or lost rows since the last opening.
void TfrmVarnexCollectionAddSingle::fillCountryList()
{
    TDMVarnexList &lists = DMVarnexList();
    if (!lists.tabCountry->isActive())
        lists.SetDataSetCountry(true);
    // On a second opening the old link still listens to this box. Without the block, clearing and
    // filling would be reported to it as edits of the country.
    const QSignalBlocker block(dbeCountryName);
    const QVariant current = dbeCountryName->currentData();
    dbeCountryName->clear();
    DataSet *c = lists.tabCountry;
    const int id = c->fieldIndex(QStringLiteral("ID")), name = c->fieldIndex(QStringLiteral("NAME"));
    for (int r = 0; r < c->recordCount(); ++r)
        dbeCountryName->addItem(c->valueAt(r, name).toString(), c->valueAt(r, id));
    // Qt selects the first entry when an empty box is filled. Setting -1 for a null keeps an item
    // without a country from showing the first one.
    dbeCountryName->setCurrentIndex(isNull(current) ? -1 : dbeCountryName->findData(current));
}

// One filter for all watched widgets: it opens lists on entry, handles clicks on pictures and
// tidies the name and series on leaving. It only looks on; the event always goes to the base class
// afterwards.
bool TfrmVarnexCollectionAddSingle::eventFilter(QObject *watched, QEvent *e)
{
    auto *box = qobject_cast<QComboBox *>(watched);
    if (!box && watched->parent())
        box = qobject_cast<QComboBox *>(watched->parent()); // the line edit inside a box
    // A key press counts too, so that the list is ready for a user who opens it from the keyboard.
    // Errors stay inside runGuarded and do not pass through Qt's event handling.
    if (box && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress))
        vx::runGuarded([this, box] { LookupEnter(box); });
    // Labels have no clicked signal, so a picture reacts to the release of the button over it.
    if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == dbeImageFront || watched == dbeImageBack)
            vx::runGuarded([this] { dbeImageClick(); });
        else if (watched == dbeImage2)
            vx::runGuarded([this] { dbeImage2Click(); });
    }
    if (e->type() == QEvent::FocusOut) {
        if (watched == dbeName)
            vx::runGuarded([this] { dbeNameExit(); });
        else if (box == dbeSeries)
            vx::runGuarded([this] { dbeSeriesExit(); });
    }
    return QDialog::eventFilter(watched, e);
}

// A spontaneous show event comes from the window system, for instance when a minimized window is
// restored. Running FormShow then would load the item again and reset the change flags in the
// middle of the user's work.
void TfrmVarnexCollectionAddSingle::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

// Prepares the window for one item at each opening. The order counts: lists first, then the
// binding that needs the countries, then the details that need the people for their names, and a
// clone only after the details of the current row are loaded.
void TfrmVarnexCollectionAddSingle::FormShow()
{
    SetValuesDefault();
    SetFormDefaults();
    dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
    SetCurrencyFormat();
    SetCustomFieldName();
    ManageGridLayouts(1);
    SetLabelHints(this);
    SetButtonHints(this);
    fillCountryList();
    if (!DMVarnexList().tabPeople->isActive())
        DMVarnexList().SetDataSetPeople(true);
    // bound again at each opening: the page may have been opened anew since
    if (FCollectionList && FCollectionList->isActive())
        bindEditors();
    SetDataSetDetails();
    // The copy is laid over the loaded row, so the texts of the boxes are set after it.
    if (FClone)
        CloneRecord(FSourceID);
    SetLookupTexts();
    dbeName->setFocus();
}

// Starts each opening on the first page with all marks of change lowered. It runs before the
// details are loaded, and the load methods are built so as not to raise the marks again.
void TfrmVarnexCollectionAddSingle::SetFormDefaults()
{
    PC1->setCurrentIndex(0);
    FbImagesChanged = FbKeywordsChanged = FbStatusChanged = FbQuantitesChanged = FbPurchasesChanged = FbSalesChanged = false;
    FFinalKeywordsChanged = FFinalStatusChanged = FFinalQuantitesChanged = FFinalPurchasesChanged = FFinalSalesChanged = false;
}

// Puts the user's currency format on every money column of the three grids. The columns are found
// by their kind, so a new money column needs nothing here. Each one is copied, changed and set
// back, as column(i) is not altered in place.
void TfrmVarnexCollectionAddSingle::SetCurrencyFormat()
{
    const QString format = TfrmVarnexCollection::CurrencyDisplayFormat(Settings().Currency);
    for (vx::GridView *g : {dbgQuantites, dbgPurchased, dbeSales})
        for (int i = 0; i < g->columnCount(); ++i)
            if (g->column(i).kind == vx::GridColumnKind::Money) {
                vx::GridColumn col = g->column(i);
                col.format = format;
                g->setColumn(i, col);
            }
}

void TfrmVarnexCollectionAddSingle::SetCustomFieldName()
{
    const TSettings &s = Settings();
    const std::pair<const QString *, std::pair<QLabel *, const char *>> pairs[] = {
        {&s.RenameCustom1, {labCustom1, "Custom 1:"}},
        {&s.RenameCustom2, {labCustom2, "Custom 2:"}},
        {&s.RenameCustom3, {labCustom3, "Custom 3:"}},
    };
    for (const auto &[name, label] : pairs) {
        // A name given by the user replaces the caption and gets the colon: "Paper" shows as
        // "Paper:". A blank one goes back to the translated caption, so removing a name in the
        // settings works at the next opening.
        if (!name->trimmed().isEmpty())
            label.first->setText(*name + QStringLiteral(":"));
        else
            label.first->setText(vx::translate(kForm + QLatin1Char('.') + label.first->objectName() + QStringLiteral(".Caption"),
                                               QString::fromLatin1(label.second)));
    }
}

// Type 1 stores the present layouts as the factory ones and then applies the user's file. Type 2
// puts one grid back to the factory layout; AView counts from 1: quantities, purchases, sales. Any
// other value does nothing.
void TfrmVarnexCollectionAddSingle::ManageGridLayouts(int AType, int AView)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QList<vx::GridView *> views = {dbgQuantites, dbgPurchased, dbeSales};
        const QString factory = Settings().IniGridUserSettingsDefault;
        if (AType == 1) {
            // the layouts as built are the factory layouts; the user's own are put on top
            if (!factory.isEmpty()) {
                // The file is read first and its text handed from grid to grid, then written once,
                // so all three layouts end up in the same text.
                QString text = vx::readTextFile(factory);
                for (vx::GridView *g : views)
                    g->storeLayout(text);
                vx::writeTextFile(factory, text);
            }
            const QString user = Settings().IniGridUserSettings;
            if (!user.isEmpty() && QFile::exists(user)) {
                const QString text = vx::readTextFile(user);
                for (vx::GridView *g : views)
                    g->restoreLayout(text);
            }
        } else if (AType == 2 && AView >= 1 && AView <= views.size() && QFile::exists(factory)) {
            // AView was checked against the list above; 1 becomes index 0.
            views[AView - 1]->restoreLayout(vx::readTextFile(factory));
        }
    } catch (...) {
        // a layout that cannot be stored or read leaves the grids as they are
    }
    // Reached after a failure too, since the catch swallows it; otherwise the wait cursor would
    // stay.
    QApplication::restoreOverrideCursor();
}

// Shows when the record was added and last edited. Without an item or a value the panel is emptied
// whole, caption included, so nothing remains from the item shown before.
void TfrmVarnexCollectionAddSingle::SetStatusBarDates()
{
    auto text = [this](const char *field) {
        if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
            return QString();
        const QVariant v = FCollectionList->value(QString::fromLatin1(field));
        if (isNull(v))
            return QString();
        // in the language's date form, as every date the editor shows
        const QDateTime at = v.toDateTime();
        // A time of exactly midnight is taken as a date without a time and shown as the date
        // alone; 14:05:09 is added behind the date as it is.
        return at.time() == QTime(0, 0) ? vx::shortDateText(at.date())
                                        : vx::shortDateText(at.date()) + u' ' + at.time().toString(QStringLiteral("hh:mm:ss"));
    };
    const QString added = text("RECORD_ADDED"), edited = text("RECORD_LAST_EDIT");
    const QString addedCaption = vx::translate(kForm + QStringLiteral(".rsRecordAdded"), QStringLiteral("Record Added"));
    const QString editedCaption = vx::translate(kForm + QStringLiteral(".rsRecordLastEdit"), QStringLiteral("Record Last Edit"));
    dxStatusBar1->setPanelText(0, added.trimmed().isEmpty() ? QString() : addedCaption + QStringLiteral(": ") + added);
    dxStatusBar1->setPanelText(1, edited.trimmed().isEmpty() ? QString() : editedCaption + QStringLiteral(": ") + edited);
}

// Loads everything that hangs on the current item. The ID is read once, so all the sets belong to
// the same item. Sums, dates and pictures come after the loads because they read from the sets.
void TfrmVarnexCollectionAddSingle::SetDataSetDetails()
{
    const QString ID = CurrentID();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back when the method is left, also when one of the loads throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    loadKeywords(ID);
    loadImages(ID);
    loadStatuses(ID);
    loadQuantities(ID);
    loadPurchasesSales(ID);
    CalculateSums();
    SetStatusBarDates();
    ShowPictures();
    tabImagesAfterScroll();
}

void TfrmVarnexCollectionAddSingle::loadKeywords(const QString &ID)
{
    // The grid is held still while the set is closed and opened again, and refreshed once at the
    // end of the scope.
    vx::ControlsDisabled off(*tabKeywordsAlready);
    reopenDetail(tabKeywordsAlready, "BAN_COL_KEY_LINK", "BAN_COL_KEY_LINK_ID_GEN", KeywordLinksSql(), ID);
    // KEY_NAME comes from the joined keyword table and is no column of BAN_COL_KEY_LINK. The flags
    // mark it as not to be edited or written with the link row.
    tabKeywordsAlready->setFieldFlags(QStringLiteral("KEY_NAME"), vx::Calculated | vx::ReadOnly);
}

void TfrmVarnexCollectionAddSingle::loadImages(const QString &ID)
{
    vx::ControlsDisabled off(*tabImages);
    reopenDetail(tabImages, "BAN_IMAGE", "BAN_IMAGE_ID_GEN", ImagesSql(), ID);
    tabImages->addIndex({QStringLiteral("SortFields"), {QStringLiteral("POS")}});
    tabImages->setIndexName(QStringLiteral("SortFields"));
}

// Shows every status there is and ticks those linked to the item. The links are read into tabTemp
// and looked up one by one in tabStatusList; a link to a status that is not in the list is passed
// over.
void TfrmVarnexCollectionAddSingle::loadStatuses(const QString &ID)
{
    vx::ControlsDisabled offGroup(*tabStatusGroup);
    vx::ControlsDisabled offList(*tabStatusList);
    vx::ControlsDisabled offTemp(*tabTemp);
    TDMVarnexList::OpenStatusSets(*tabStatusGroup, *tabStatusList, true);
    reopenDetail(tabTemp, "BAN_COL_STA_LINK", nullptr,
                 QStringLiteral("SELECT   L.STA_ID FROM   BAN_COL_STA_LINK L  WHERE   (L.COL_ID = ?) ORDER BY   L.STA_ID"), ID);
    for (tabTemp->first(); !tabTemp->isEmpty() && !tabTemp->eof(); tabTemp->next()) {
        if (tabStatusList->locate(QStringLiteral("ID"), tabTemp->value(QStringLiteral("STA_ID")))) {
            // These posts run the afterPost handler too, but the disabled controls tell it that
            // they are no change of the user's.
            tabStatusList->edit();
            tabStatusList->setValue(QStringLiteral("CHECKED"), 1);
            tabStatusList->post();
        }
    }
    // tabTemp is shared with loadQuantities and is given back closed.
    tabTemp->close();
    tabStatusList->first();
}

// Fills the table the grid shows from the general list of quantities and the item's stored rows.
// tabQuantites stays open afterwards, while tabTemp is closed.
void TfrmVarnexCollectionAddSingle::loadQuantities(const QString &ID)
{
    vx::ControlsDisabled offShow(*cdsQuantitesShow);
    vx::ControlsDisabled offStored(*tabQuantites);
    // With the handlers taken off, filling does not run cdsQuantitesShowBeforePost, so no row is
    // marked as changed just by being loaded. They are off only until the end of this method.
    vx::HandlerDetach noBefore(cdsQuantitesShow->beforePost);
    vx::HandlerDetach noAfter(cdsQuantitesShow->afterPost);
    tabTemp->close();
    tabTemp->setUpdateTable(QStringLiteral("BAN_QUANTITES"));
    tabTemp->open(QStringLiteral("SELECT   * FROM   BAN_QUANTITES ORDER BY POS"));
    reopenDetail(tabQuantites, "BAN_COLLECTION_QUANTITES", "BAN_COLLECTION_QUANTITES_ID_GEN",
                 QStringLiteral("SELECT   * FROM   BAN_COLLECTION_QUANTITES WHERE   (COL_ID = ?) ORDER BY    ID "), ID);
    FillQuantityTable(*cdsQuantitesShow, *tabTemp, *tabQuantites);
    tabTemp->close();
}

void TfrmVarnexCollectionAddSingle::loadPurchasesSales(const QString &ID)
{
    // Purchases and sales are read alike and differ only in set, table and generator. The table
    // name goes into the statement as text, since SQL takes no parameter for it; the item ID stays
    // a parameter.
    const struct {
        DataSet *set;
        const char *table;
        const char *generator;
    } sets[] = {{tabPurchases, "BAN_COLLECTION_PURCHASES", "BAN_COLLECTION_PURCHASES_ID_GEN"},
                {tabSales, "BAN_COLLECTION_SALES", "BAN_COLLECTION_SALES_ID_GEN"}};
    for (const auto &s : sets) {
        vx::ControlsDisabled off(*s.set);
        reopenDetail(s.set, s.table, s.generator,
                     QStringLiteral("SELECT   * FROM   %1 WHERE   (COL_ID = ?) ").arg(QString::fromLatin1(s.table)), ID);
    }
}

// Works out the totals and averages from the rows in memory, so posted but unsaved rows count. Two
// purchases with sums 10 and 30, the second without a quantity, give a sum of 40, a quantity of 1
// + 1 = 2 and an average of 20.
void TfrmVarnexCollectionAddSingle::CalculateSums()
{
    // A direct call does the work a waiting timer would do, so the timer is stopped.
    tmrCalculateSum->stop();
    // a column's total, each value as read (the sums) or as it counts (the quantities)
    const auto asRead = [](const QVariant &v) { return v.toDouble(); };
    auto total = [](DataSet *set, const char *field, double (*count)(const QVariant &)) {
        double sum = 0;
        // A closed set counts as zero, so the boxes can be filled before or without an item.
        if (!set->isActive())
            return sum;
        const int f = set->fieldIndex(QString::fromLatin1(field));
        // Goes by row number and does not move the current row, so the user's place in the grid is
        // kept.
        for (int r = 0; r < set->recordCount(); ++r)
            sum += count(set->valueAt(r, f));
        return sum;
    };
    const double sp = total(tabPurchases, "PURCHASE_SUM", asRead), ss = total(tabSales, "SALE_SUM", asRead);
    // a row without a quantity counts as 1, as in its sum
    const double qp = std::round(total(tabPurchases, "PURCHASE_QUANTITY", CollectionRecordRules::HoldingRowQuantity));
    const double qs = std::round(total(tabSales, "SALE_QUANTITY", CollectionRecordRules::HoldingRowQuantity));
    const QString format = TfrmVarnexCollection::CurrencyDisplayFormat(Settings().Currency);
    auto money = [&format](double v) { return vx::formatNumber(v, format); };
    dbePurchaseSUM->setText(money(sp));
    dbeSaleSUM->setText(money(ss));
    // Sales less purchases: 50 sold and 40 bought give 10, and a negative result means more was
    // spent than earned.
    dbeSUM->setText(money(ss - sp));
    // The average is per piece, not per row. Without any quantity it is shown as 0, which also
    // avoids a division by zero.
    dbePurchaseAVG->setText(money(qp > 0 ? sp / qp : 0));
    dbeSaleAVG->setText(money(qs > 0 ? ss / qs : 0));
}

// Writes the item's own texts into the free-text boxes as the last step of opening, also when the
// text is in no list. Blank values are skipped and leave the box as the link set it.
void TfrmVarnexCollectionAddSingle::SetLookupTexts()
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return;
    for (const ListOf &l : kLists) {
        const QVariant v = FCollectionList->value(QString::fromLatin1(l.field));
        if (!v.toString().trimmed().isEmpty()) {
            // The text already is the value of the row, so the box does not signal it as an edit.
            const QSignalBlocker block(this->*l.box);
            (this->*l.box)->setEditText(v.toString());
        }
    }
}

void TfrmVarnexCollectionAddSingle::CountryButtonClick()
{
    TfrmVarnexListCountry window(this);
    vx::Dialogs::exec(&window);
}

// Opens a web-link column's address; addresses of other schemes than http, https, ftp and mailto
// are refused with a message.
void TfrmVarnexCollectionAddSingle::OpenWebLink(const char *Field)
{
    // Stores what is still only typed in the editor, so that the link that opens is the one on the
    // screen. The test for an item follows after it.
    if (dsCollectionList)
        dsCollectionList->commit();
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return;
    OpenCheckedWebLink(this, FCollectionList->value(QString::fromLatin1(Field)).toString());
}

void TfrmVarnexCollectionAddSingle::WebLink1ButtonClick()
{
    OpenWebLink("WEB_LINK1");
}

void TfrmVarnexCollectionAddSingle::WebLink2ButtonClick()
{
    OpenWebLink("WEB_LINK2");
}

// Runs when the name loses the focus. The text is set only when the rule changes it, so merely
// passing through the field does not make the item look edited.
void TfrmVarnexCollectionAddSingle::dbeNameExit()
{
    const QString t = CollectionRecordRules::CapitalFirstLetter(dbeName->text());
    if (t != dbeName->text()) {
        dbeName->setText(t);
        // QLineEdit does not report a text set by code as typed by the user, so the link is told
        // of the change; otherwise the corrected name would be shown but might not be stored.
        if (dsCollectionList)
            dsCollectionList->notifyEdited(dbeName);
    }
}

// The same treatment for the series, through the text of the editable box. The value need not be
// in the list of series.
void TfrmVarnexCollectionAddSingle::dbeSeriesExit()
{
    const QString t = CollectionRecordRules::CapitalFirstLetter(dbeSeries->currentText());
    if (t != dbeSeries->currentText()) {
        dbeSeries->setEditText(t);
        if (dsCollectionList)
            dsCollectionList->notifyEdited(dbeSeries);
    }
}
