/*
 * Builds a filter panel that collapses to its search row, and turns what is typed and picked in it
 * into a CollectionFilterState. InitFilterPanel gives the controls their starting values, and the
 * quick-filter handlers keep the three slots on different fields and swap their editors. A search
 * stores the text in FFilterString, tests all input through ReadFilterState and then emits
 * searchRequested, so listeners are not called for input that cannot be read. The open state, the
 * active flag and the tint are shared by the methods that set height, colours and labels, which
 * therefore run after those values change.
 */
#include "forms/CollectionFilterPanel.h"

#include "forms/CollectionTexts.h"
#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/CollectionQuery.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/SchemeColors.h"
#include "platform/ui/CheckListCombo.h"
#include "platform/ui/DateText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventHook.h"
#include "platform/ui/MoneyEdit.h"
#include "platform/i18n/Translator.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

using namespace CollectionTexts;

namespace {

// An operator box ("=", ">", ...) without the arrow of a drop-down list, in the colours of the
// scheme's buttons; a style sheet keeps the colours it was given, so a change of scheme sets it again.
void styleOperatorBox(QComboBox *c)
{
    // The application's palette for this class of widget is read instead of the box's own, so
    // colours set on a panel around the box do not find their way into the style sheet.
    const QPalette p = QApplication::palette(c);
    c->setStyleSheet(QStringLiteral("QComboBox { background-color: %1; color: %2; border: 1px solid %3; border-radius: 2px;"
                                    " padding: 1px 4px; }"
                                    " QComboBox::drop-down { width: 0px; border: none; } QComboBox::down-arrow { image: none; }"
                                    " QComboBox QAbstractItemView { background-color: %4; color: %5;"
                                    " selection-background-color: %6; selection-color: %7; }")
                         .arg(p.color(QPalette::Button).name(), p.color(QPalette::ButtonText).name(),
                              p.color(QPalette::Mid).name(), p.color(QPalette::Base).name(), p.color(QPalette::Text).name(),
                              p.color(QPalette::Highlight).name(), p.color(QPalette::HighlightedText).name()));
}

// The longest text a search or a quick filter compares: longer texts cannot match any column and
// would only make the statement large.
constexpr int kMaxSearchLength = 200;

// The height of one row of editors, and of the filter-builder bar below the panel: three rows and
// the search row fill the opened panel.
constexpr int kRowHeight = 24;
constexpr int kBuilderBarHeight = 28;


// The items go in before any signal is connected, so filling a box here calls no handler. A box
// with items starts on the first one, while one made with an empty list has no current item until
// it is filled.
QComboBox *makeCombo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

// An empty pattern means no validator and a length of zero keeps Qt's own limit. The validator has
// to accept half-typed text, so the patterns used here also match an empty text, and
// ReadFilterState tests the finished text again.
QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &pattern, int maxLength, const QString &placeholder = {})
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (!pattern.isEmpty())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setPlaceholderText(placeholder);
    return e;
}

// The order matters more than the text, because ReadFilterState hands on the index: 0 is equal, 1
// greater, 2 less and 3 not equal. A reordered list would change the comparison without any error.
QStringList operatorItems()
{
    return {QStringLiteral("  ="), QStringLiteral("  >"), QStringLiteral("  <"), QStringLiteral(" <>")};
}

// A page size of zero or less in the settings counts as not set and gives 1000, so the page range
// does not start out empty.
int pageSize()
{
    const int size = vx::AppContext::current().settings().PageSize;
    return size > 0 ? size : 1000;
}

// Null is an expected result here, as it is for lookups below; the callers test for it and then go
// on without the parameter table or the value lists.
TDMVarnexTemp *scratch()
{
    return vx::AppContext::current().DMVarnexTemp;
}

TDMVarnexList *lookups()
{
    return vx::AppContext::current().DMVarnexList;
}

// Takes slots 0 to 2; any number other than 0 or 1 gives the third name.
QString customName(int n)
{
    const TSettings &s = vx::AppContext::current().settings();
    return n == 0 ? s.RenameCustom1 : n == 1 ? s.RenameCustom2 : s.RenameCustom3;
}

// The caption a quick-filter combo shows for a parameter caption, and back.
QString shownCaption(const QString &caption)
{
    // A custom field that was renamed shows the user's name with a suffix: the name "Grade" for
    // the first custom field becomes "Grade - C1". The suffix keeps two custom fields apart when
    // both were given the same name, and parameterCaption relies on it to find the way back.
    for (int n = 0; n < 3; ++n)
        if (caption == ParCustom(n) && !customName(n).trimmed().isEmpty())
            return customName(n) + QStringLiteral(" - C%1").arg(n + 1);
    return caption;
}

// Undoes shownCaption, so "Grade - C1" becomes the caption of the first custom field again. Any
// other text comes back unchanged, which lets callers pass either form and even pass a result
// through twice. The match uses the names now in the settings, so a caption shown before a
// renaming is no longer recognised.
QString parameterCaption(const QString &shown)
{
    for (int n = 0; n < 3; ++n) {
        const QString name = customName(n);
        if (!name.trimmed().isEmpty() && shown.trimmed() == name.trimmed() + QStringLiteral(" - C%1").arg(n + 1))
            return ParCustom(n);
    }
    return shown;
}

// Returns false whatever happens, so a reader can store its message and fail in a single return
// statement. A caller that wants no message passes null.
bool setError(QString *Error, const QString &message)
{
    if (Error)
        *Error = message;
    return false;
}

} // namespace

CollectionFilterPanel::CollectionFilterPanel(QWidget *parent) : CollectionFilterPanel(Options(), parent) {}

CollectionFilterPanel::CollectionFilterPanel(const Options &options, QWidget *parent) : QFrame(parent), m_options(options)
{
    setObjectName(QStringLiteral("panFilter"));
    // Runs before the options are applied, because the widgets they hide are created here. The
    // options themselves must already be stored, since the height set during the build reads the
    // collapsed height from them.
    buildControls();
    // a host without a page range or filter builder never shows them
    for (QWidget *w : std::initializer_list<QWidget *>{btnItemsPrior, dbeParItemsFrom, dbeParItemsTo, labItemsCount,
                                                       btnItemsNext})
        w->setVisible(m_options.pageRange && w != labItemsCount);
    // Hiding the bar reaches eventFilter as a HideToParent event, which takes the bar's 28 pixels
    // off the fixed height.
    if (!m_options.filterBuilder) {
        panFilterBuilder->hide();
        labFilterActive->hide();
    }
}

QString CollectionFilterPanel::Prompt() const
{
    // The host's callback is asked on every call, so the prompt can change while the panel lives.
    // The result also serves as a marker: a search box holding exactly this text counts as empty
    // in the search, in the active test and in ReadFilterState.
    return m_options.prompt ? m_options.prompt() : SearchRecords();
}

CollectionFilterPanel::~CollectionFilterPanel()
{
    // Has to happen here and not later: the child widgets are deleted by the QWidget destructor,
    // when the members of this class are already gone, and many of their signals lead to lambdas
    // that use those members.
    vx::cutChildConnections(this);
}

void CollectionFilterPanel::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    panGizmoFilter = new QFrame(this);
    panGizmoFilter->setObjectName(QStringLiteral("panGizmoFilter"));
    panGizmoFilter->setAutoFillBackground(true);
    outer->addWidget(panGizmoFilter, 1);
    QWidget *p = panGizmoFilter;
    auto *column = new QVBoxLayout(p);
    column->setContentsMargins(6, 5, 6, 5);
    column->setSpacing(5);

    // row 0: search, page range, caption
    dbeFilterString = new vx::ButtonEdit(p);
    dbeFilterString->setObjectName(QStringLiteral("dbeFilterString"));
    // The order of these two calls is fixed by their users: SetOpened shows and hides the buttons
    // as 0 and 1, and searchButtonClicked takes 0 for search and 1 for clear.
    dbeFilterString->addButton(vx::ButtonEdit::ButtonKind::Search);
    dbeFilterString->addButton(vx::ButtonEdit::ButtonKind::Clear);
    // ReadFilterState passes the index of this box on as the search field, with 0 for all fields,
    // so a new entry in the middle would shift the meaning of those after it.
    dbeFilterFields = makeCombo(p, "dbeFilterFields",
                                {QStringLiteral("Search By All Fields"), QStringLiteral("Name"), QStringLiteral("Country"),
                                 QStringLiteral("Series"), QStringLiteral("Denomination"), QStringLiteral("Currency"),
                                 QStringLiteral("World Paper Money No."), QStringLiteral("Catalog No."),
                                 QStringLiteral("Custom Index"), QStringLiteral("Custom 1"), QStringLiteral("Custom 2"),
                                 QStringLiteral("Custom 3"), QStringLiteral("Auto Index"), QStringLiteral("Colnect No.")});
    dbeParItemsFrom = new QSpinBox(p);
    dbeParItemsFrom->setObjectName(QStringLiteral("dbeParItemsFrom"));
    dbeParItemsTo = new QSpinBox(p);
    dbeParItemsTo->setObjectName(QStringLiteral("dbeParItemsTo"));
    // A spin box stops at 99 unless told otherwise, which would cut a page size of 1000 down to
    // 99.
    for (QSpinBox *s : {dbeParItemsFrom, dbeParItemsTo})
        s->setRange(0, std::numeric_limits<int>::max());
    labItemsCount = new QLabel(p);
    labItemsCount->setObjectName(QStringLiteral("labItemsCount"));
    btnItemsPrior = new QPushButton(QStringLiteral("<"), p);
    btnItemsPrior->setObjectName(QStringLiteral("btnItemsPrior"));
    btnItemsNext = new QPushButton(QStringLiteral(">"), p);
    btnItemsNext->setObjectName(QStringLiteral("btnItemsNext"));
    labFilterCaption = new QLabel(p);
    labFilterCaption->setObjectName(QStringLiteral("labFilterCaption"));
    labFilterActive = new QLabel(FilterActive(), p);
    labFilterActive->setObjectName(QStringLiteral("labFilterActive"));
    imgbtnFilter = new QToolButton(p);
    imgbtnFilter->setObjectName(QStringLiteral("imgbtnFilter"));
    imgbtnFilter->setAutoRaise(true);
    imgbtnFilter->setArrowType(Qt::DownArrow);
    connect(imgbtnFilter, &QToolButton::clicked, this, [this] { imgbtnFilterMouseDown(); });
    btnSearch = new QPushButton(QStringLiteral("Search"), p);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearchClear = new QPushButton(QStringLiteral("Clear"), p);
    btnSearchClear->setObjectName(QStringLiteral("btnSearchClear"));
    connect(btnSearch, &QPushButton::clicked, this, [this] { searchButtonClicked(0); });
    connect(btnSearchClear, &QPushButton::clicked, this, [this] { searchButtonClicked(1); });
    dbeFilterFields->setMinimumWidth(150);
    // as wide as its longest item in the language shown, also after a switch
    dbeFilterFields->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QSpinBox *s : {dbeParItemsFrom, dbeParItemsTo}) {
        s->setFixedWidth(90);
        s->setAlignment(Qt::AlignRight);
    }
    btnItemsPrior->setFixedWidth(28);
    btnItemsNext->setFixedWidth(28);
    // A caption that contains angle brackets is shown as written instead of being taken for rich
    // text.
    labFilterCaption->setTextFormat(Qt::PlainText);
    QFont bold = labFilterCaption->font();
    bold.setBold(true);
    labFilterCaption->setFont(bold);
    labFilterActive->setFont(bold);
    // Hidden explicitly, because SetFilterActiveLabel reads this state: once the caption is shown,
    // the label for an active filter is shown with it.
    labFilterCaption->hide();
    auto *row0 = new QHBoxLayout;
    row0->setSpacing(4);
    for (QWidget *w : std::initializer_list<QWidget *>{imgbtnFilter, dbeFilterString, btnSearch, btnSearchClear,
                                                       dbeFilterFields})
        row0->addWidget(w);
    row0->addSpacing(12);
    for (QWidget *w : std::initializer_list<QWidget *>{btnItemsPrior, dbeParItemsFrom, dbeParItemsTo, labItemsCount,
                                                       btnItemsNext})
        row0->addWidget(w);
    row0->addSpacing(12);
    row0->addWidget(labFilterCaption);
    row0->addWidget(labFilterActive);
    row0->addStretch(1);
    column->addLayout(row0);

    // rows 1-3 (shown while the panel is opened): years, dates, values, quantity, quick filters,
    // statuses
    // The rows scroll sideways in a window narrower than they are, so that they never squeeze the
    // panes beside the browser.
    scrFilterRows = new QScrollArea(p);
    scrFilterRows->setObjectName(QStringLiteral("scrFilterRows"));
    scrFilterRows->setFrameShape(QFrame::NoFrame);
    scrFilterRows->setWidgetResizable(true);
    scrFilterRows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrFilterRows->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With the Ignored policy the layout disregards the width the rows would like to have, so the
    // scroll area may become narrower than its contents and scroll.
    scrFilterRows->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scrFilterRows->viewport()->setAutoFillBackground(false);
    // Created without a parent on purpose: setWidget below makes the scroll area its owner.
    panFilterRows = new QWidget;
    panFilterRows->setObjectName(QStringLiteral("panFilterRows"));
    scrFilterRows->setWidget(panFilterRows);
    column->addWidget(scrFilterRows);
    column->addStretch(1);
    // From here on p is the rows widget, so the editors made below become its direct children. The
    // loop that sets their common height finds them by that relation.
    p = panFilterRows;
    auto *grid = new QGridLayout(p);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    cbParFilterYear = makeCombo(p, "cbParFilterYear",
                                {QStringLiteral("Year of Issue"), QStringLiteral("First Year of Issue"),
                                 QStringLiteral("Last Year of Issue")});
    dbeFilterParIssuedYearFrom = makeEdit(p, "dbeFilterParIssuedYearFrom", QStringLiteral("[0-9]{0,4}"), 4);
    dbeFilterParIssuedYearTo = makeEdit(p, "dbeFilterParIssuedYearTo", QStringLiteral("[0-9]{0,4}"), 4);
    const QStringList dateItems = {QStringLiteral("First Date of Issue"), QStringLiteral("Last Date of Issue"),
                                   QStringLiteral("Purchase Date"),       QStringLiteral("Sale Date"),
                                   QStringLiteral("Records Added"),       QStringLiteral("Records Last Edit")};
    cbParFilterDate1 = makeCombo(p, "cbParFilterDate1", dateItems);
    cbParFilterDate2 = makeCombo(p, "cbParFilterDate2", dateItems);
    // a date in the language's short form or as yyyy-mm-dd: digits and signs, no letters
    const QString datePattern = QStringLiteral("[^\\p{L}]{0,20}");
    dbeFilterParDate1 = makeEdit(p, "dbeFilterParDate1", datePattern, 20, QStringLiteral("yyyy-mm-dd"));
    dbeFilterParDate2 = makeEdit(p, "dbeFilterParDate2", datePattern, 20, QStringLiteral("yyyy-mm-dd"));
    // Both value boxes share this list, and the index alone goes into the filter state, so the
    // order is part of the meaning. InitFilterPanel relies on it too when it starts the boxes on
    // 0, the selling value, and 3, the catalog value.
    const QStringList valueItems = {
        QStringLiteral("Selling Value"),           QStringLiteral("Price"),
        QStringLiteral("Estimate Value"),          QStringLiteral("Catalog Value"),
        QStringLiteral("Catalog Value 2"),         QStringLiteral("Purchased Value"),
        QStringLiteral("Purchased Sum"),           QStringLiteral("Sold Value"),
        QStringLiteral("Sold Sum"),                QStringLiteral("Selling Value Sum (SUM)"),
        QStringLiteral("Price (SUM)"),             QStringLiteral("Estimate Value (SUM)"),
        QStringLiteral("Catalog Value (SUM)"),     QStringLiteral("Catalog Value 2 (SUM)"),
        QStringLiteral("Purchased Sum (SUM)"),     QStringLiteral("Sold Sum (SUM)")};
    cbFilterParValue1 = makeCombo(p, "cbFilterParValue1", valueItems);
    cbFilterParValue2 = makeCombo(p, "cbFilterParValue2", valueItems);
    dbeFilterParValueType1 = makeCombo(p, "dbeFilterParValueType1", operatorItems());
    dbeFilterParValueType2 = makeCombo(p, "dbeFilterParValueType2", operatorItems());
    dbeFilterParQuantityType1 = makeCombo(p, "dbeFilterParQuantityType1", operatorItems());
    // amounts as every money field takes them, compared as typed
    for (auto [edit, name] : {std::pair{&dbeFilterParValue1, "dbeFilterParValue1"}, std::pair{&dbeFilterParValue2, "dbeFilterParValue2"}}) {
        auto *money = new vx::MoneyEdit(p);
        money->setObjectName(QLatin1String(name));
        money->setSinglePrecision(false);
        *edit = money;
    }
    cbFilterParQuantity1 = makeCombo(p, "cbFilterParQuantity1",
                                     {QStringLiteral("Have Qty."), QStringLiteral("Wish Qty."), QStringLiteral("Trade Qty."),
                                      QStringLiteral("Sell Qty."), QStringLiteral("Have Qty. (SUM)"),
                                      QStringLiteral("Wish Qty. (SUM)"), QStringLiteral("Trade Qty. (SUM)"),
                                      QStringLiteral("Sell Qty. (SUM)")});
    // Ten characters are a sign and nine digits, which is well within what ReadFilterState
    // accepts.
    dbeFilterParQuantity1 = makeEdit(p, "dbeFilterParQuantity1", QStringLiteral("[-+]?[0-9]{0,9}"), 10);
    for (int n = 0; n < 3; ++n) {
        // The temporary name array lives until the end of the full statement, and makeCombo copies
        // the text into the object name before that, so no pointer is left dangling.
        cbParFilter[n] = makeCombo(p, QStringLiteral("cbParFilter%1").arg(n + 1).toLatin1().constData(), {});
        dbeFilterParEdit[n] = makeEdit(p, QStringLiteral("dbeFilterPar%1Edit").arg(n + 1).toLatin1().constData(), {},
                                       kMaxSearchLength);
        dbeFilterParCheck[n] = new vx::CheckListCombo(p);
        dbeFilterParCheck[n]->setObjectName(QStringLiteral("dbeFilterPar%1Check").arg(n + 1));
        dbeFilterParCheck[n]->setDelimiter(QStringLiteral(", "));
        // filled by code in the active language: the dispatcher leaves its items alone
        cbParFilter[n]->setProperty(vx::kNoTranslateProperty, true);
        // This signal also comes when code changes the index, not just the user. Methods that
        // refill or preset these boxes therefore block their signals, or the handler would start a
        // rebuild in the middle of theirs.
        connect(cbParFilter[n], &QComboBox::currentIndexChanged, this, [this, n] { cbParFilterPropertiesEditValueChanged(n); });
        // The values are copied in when the list is about to drop down, so a slot that is never
        // opened costs no copying.
        connect(dbeFilterParCheck[n], &vx::CheckListCombo::aboutToShowPopup, this, [this, n] { FillQuickFilterCheckList(n); });
        connect(dbeFilterParCheck[n], &vx::CheckListCombo::changed, this,
                [this, n] { dbeFilterParCheck[n]->setToolTip(dbeFilterParCheck[n]->text()); });
    }
    dbeFilterParStatus = new vx::CheckListCombo(p);
    dbeFilterParStatus->setObjectName(QStringLiteral("dbeFilterParStatus"));
    dbeFilterParStatus->setDelimiter(QStringLiteral(", "));
    connect(dbeFilterParStatus, &vx::CheckListCombo::changed, this,
            [this] { dbeFilterParStatus->setToolTip(dbeFilterParStatus->text()); });
    for (QComboBox *c : {dbeFilterParValueType1, dbeFilterParValueType2, dbeFilterParQuantityType1}) {
        c->setMaximumWidth(44);
        styleOperatorBox(c);
        new vx::EventHook(c, QEvent::ApplicationPaletteChange, [c] { styleOperatorBox(c); });
    }
    for (QComboBox *c : {cbParFilterYear, cbParFilterDate1, cbParFilterDate2, cbFilterParValue1, cbFilterParValue2,
                         cbFilterParQuantity1})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { SetFilterComboHints(); });

    // readable widths: field choices show their longest usual caption, editors their values
    for (QComboBox *c : {cbParFilterYear, cbParFilterDate1, cbParFilterDate2})
        c->setMinimumWidth(150);
    for (QComboBox *c : {cbFilterParValue1, cbFilterParValue2, cbFilterParQuantity1})
        c->setMinimumWidth(170);
    for (QLineEdit *e : {dbeFilterParIssuedYearFrom, dbeFilterParIssuedYearTo})
        e->setFixedWidth(56);
    for (QLineEdit *e : {dbeFilterParValue1, dbeFilterParValue2, dbeFilterParQuantity1})
        e->setMinimumWidth(90);
    for (int n = 0; n < 3; ++n) {
        cbParFilter[n]->setMinimumWidth(150);
        dbeFilterParEdit[n]->setMinimumWidth(170);
        dbeFilterParCheck[n]->setMinimumWidth(170);
    }
    dbeFilterParStatus->setMinimumWidth(170);

    // Grid columns 0 and 1 hold years and dates, 3 to 5 values and quantity with their operators,
    // 7 and 8 the quick filters, 10 and 11 the status. Columns 2, 6 and 9 are narrow gaps between
    // the groups.
    grid->addWidget(cbParFilterYear, 0, 0);
    auto *years = new QHBoxLayout;
    years->setSpacing(4);
    years->addWidget(dbeFilterParIssuedYearFrom);
    years->addWidget(dbeFilterParIssuedYearTo);
    years->addStretch(1);
    grid->addLayout(years, 0, 1);
    grid->addWidget(cbParFilterDate1, 1, 0);
    grid->addWidget(dbeFilterParDate1, 1, 1);
    grid->addWidget(cbParFilterDate2, 2, 0);
    grid->addWidget(dbeFilterParDate2, 2, 1);
    grid->setColumnMinimumWidth(2, 8);
    grid->addWidget(cbFilterParValue1, 0, 3);
    grid->addWidget(dbeFilterParValueType1, 0, 4);
    grid->addWidget(dbeFilterParValue1, 0, 5);
    grid->addWidget(cbFilterParValue2, 1, 3);
    grid->addWidget(dbeFilterParValueType2, 1, 4);
    grid->addWidget(dbeFilterParValue2, 1, 5);
    grid->addWidget(cbFilterParQuantity1, 2, 3);
    grid->addWidget(dbeFilterParQuantityType1, 2, 4);
    grid->addWidget(dbeFilterParQuantity1, 2, 5);
    grid->setColumnMinimumWidth(6, 8);
    for (int n = 0; n < 3; ++n) {
        grid->addWidget(cbParFilter[n], n, 7);
        // The text box and the check list of a slot share one cell. A hidden widget takes no room
        // in a layout, so whichever of the two is shown fills the place alone.
        auto *editors = new QHBoxLayout;
        editors->setSpacing(0);
        editors->addWidget(dbeFilterParEdit[n]);
        editors->addWidget(dbeFilterParCheck[n]);
        grid->addLayout(editors, n, 8);
    }
    grid->setColumnMinimumWidth(9, 8);
    auto *statusLabel = new QLabel(QStringLiteral("Status"), p);
    statusLabel->setObjectName(QStringLiteral("labFilterParStatus"));
    grid->addWidget(statusLabel, 0, 10);
    grid->addWidget(dbeFilterParStatus, 0, 11);
    // the editors of the rows, not their parts: a check list's pop-up keeps its own height
    for (QWidget *w : p->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QLabel *>(w))
            w->setFixedHeight(kRowHeight);
    // room for the three rows and, below them, the scroll bar of a narrow window
    scrFilterRows->setFixedHeight(3 * kRowHeight + 2 * grid->verticalSpacing()
                                  + scrFilterRows->horizontalScrollBar()->sizeHint().height());

    // below the panel: the filter-builder bar
    panFilterBuilder = new QFrame(this);
    panFilterBuilder->setObjectName(QStringLiteral("panFilterBuilder"));
    panGizmoFilterBuilder = new QFrame(panFilterBuilder);
    panGizmoFilterBuilder->setObjectName(QStringLiteral("panGizmoFilterBuilder"));
    auto *fbOuter = new QHBoxLayout(panFilterBuilder);
    fbOuter->setContentsMargins(0, 0, 0, 0);
    fbOuter->addWidget(panGizmoFilterBuilder);
    auto *fb = new QHBoxLayout(panGizmoFilterBuilder);
    fb->setContentsMargins(2, 2, 2, 2);
    imgbtnFilterBuilderClose = new QToolButton(panGizmoFilterBuilder);
    imgbtnFilterBuilderClose->setObjectName(QStringLiteral("imgbtnFilterBuilderClose"));
    imgbtnFilterBuilderClose->setText(QStringLiteral("x"));
    chkFilterBuilderEnabled = new QCheckBox(panGizmoFilterBuilder);
    chkFilterBuilderEnabled->setObjectName(QStringLiteral("chkFilterBuilderEnabled"));
    labFilterBuilderText = new QLabel(panGizmoFilterBuilder);
    labFilterBuilderText->setObjectName(QStringLiteral("labFilterBuilderText"));
    btnFilterBuilderCustomize = new QPushButton(QStringLiteral("Customize..."), panGizmoFilterBuilder);
    btnFilterBuilderCustomize->setObjectName(QStringLiteral("btnFilterBuilderCustomize"));
    fb->addWidget(imgbtnFilterBuilderClose);
    fb->addWidget(chkFilterBuilderEnabled);
    fb->addWidget(labFilterBuilderText, 1);
    fb->addWidget(btnFilterBuilderCustomize);
    panFilterBuilder->setFixedHeight(kBuilderBarHeight);
    // The bar may be shown or hidden from anywhere, and the panel's height is fixed, so the panel
    // watches the bar and adjusts itself.
    panFilterBuilder->installEventFilter(this);
    outer->addWidget(panFilterBuilder);
    for (QWidget *w : std::initializer_list<QWidget *>{dbeFilterString, dbeFilterFields, dbeParItemsFrom, dbeParItemsTo,
                                                       btnItemsPrior, btnItemsNext, btnSearch, btnSearchClear})
        w->setFixedHeight(kRowHeight);

    connect(dbeFilterString, &vx::ButtonEdit::buttonClicked, this, &CollectionFilterPanel::searchButtonClicked);
    connect(dbeFilterString, &QLineEdit::returnPressed, this, [this] { searchButtonClicked(0); });
    connect(dbeFilterString, &vx::ButtonEdit::entered, this, [this] { SetFilterStringPlaceholder(true); });
    connect(dbeFilterString, &vx::ButtonEdit::exited, this, &CollectionFilterPanel::dbeFilterStringExit);

    // Both calls come last because they need the finished panel: the first reaches the rows, the
    // search buttons and the bar, the second every box in FilterCombos.
    SetOpened(false);
    applyColors();
}

bool CollectionFilterPanel::eventFilter(QObject *watched, QEvent *event)
{
    // These two events come when the bar itself is shown or hidden, even while the whole panel is
    // off screen. The event is passed on to the base class, so the bar still handles it as usual.
    if (watched == panFilterBuilder && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        updateHeight();
    return QFrame::eventFilter(watched, event);
}

void CollectionFilterPanel::updateHeight()
{
    // Asks isHidden and not isVisible: before the window is first shown no child is visible, and
    // the bar's height would be left out although it is about to appear.
    const int bar = panFilterBuilder && !panFilterBuilder->isHidden() ? kBuilderBarHeight : 0;
    setFixedHeight((m_opened ? OpenedHeight : m_options.collapsedHeight) + bar);
}

void CollectionFilterPanel::imgbtnFilterMouseDown()
{
    // The open state changes first, since the caption colour depends on it and listeners to
    // openedChanged may ask the panel for its state.
    SetOpened(!m_opened);
    dbeFilterString->setFocus();
    SetFilterCaptionColor();
    emit openedChanged(m_opened);
}

QList<QComboBox *> CollectionFilterPanel::FilterCombos() const
{
    // These boxes take their fill from the panel's tint and repeat their choice as a tool tip. The
    // operator boxes are absent because a style sheet colours them. The list may be used once
    // buildControls has created all nine.
    return {cbParFilterYear,   cbParFilterDate1,     cbParFilterDate2, cbFilterParValue1, cbFilterParValue2,
            cbFilterParQuantity1, cbParFilter[0], cbParFilter[1],   cbParFilter[2]};
}

void CollectionFilterPanel::InitFilterPanel()
{
    dbeFilterString->clear();
    dbeFilterString->setPlaceholder(Prompt());
    FFilterString.clear();
    dbeFilterFields->setCurrentIndex(0);
    labFilterBuilderText->clear();
    chkFilterBuilderEnabled->setChecked(false);
    dbeParItemsFrom->setValue(0);
    dbeParItemsTo->setValue(pageSize());
    SetOpened(false);
    m_tinted = false;
    applyColors();
    SetFilterComboHints();
    labFilterActive->hide();
    cbParFilterYear->setCurrentIndex(0);
    cbParFilterDate1->setCurrentIndex(0);
    // The two date rows start on different fields, first and last date of issue, so a span can be
    // entered without choosing anything.
    cbParFilterDate2->setCurrentIndex(1);
    cbFilterParValue1->setCurrentIndex(0);
    cbFilterParValue2->setCurrentIndex(3);
    cbFilterParQuantity1->setCurrentIndex(0);
    labItemsCount->hide();
    dbeFilterParIssuedYearFrom->clear();
    dbeFilterParIssuedYearTo->clear();
    panFilterBuilder->hide();
    FMainFilterActive = false;
    // Three steps in a fixed order. The first call fills the boxes, the defaults then choose
    // country, denomination and currency, and the second call rebuilds each list around these
    // choices, so that no slot offers a field another one has taken.
    SetFilterOptions();
    SetQuickFilterDefaults();
    SetFilterOptions();
}

void CollectionFilterPanel::SetQuickFilterDefaults()
{
    static const char *const keys[3] = {"rsParCountry", "rsParDenomination", "rsParCurrency"};
    for (int n = 0; n < 3; ++n) {
        // The change handler is kept quiet, so the work it would do is done here by hand: the
        // defaults are picked from lists, hence each slot shows its check list and its text box is
        // hidden and emptied.
        const QSignalBlocker block(cbParFilter[n]);
        selectQuickFilterField(n, QLatin1String(keys[n]));
        dbeFilterParEdit[n]->hide();
        dbeFilterParEdit[n]->clear();
        dbeFilterParCheck[n]->show();
    }
    SetFilterComboHints();
}

QString CollectionFilterPanel::QuickFilterField(int n) const
{
    // The key stored with the item is preferred because it stays the same when the language or a
    // custom name changes. Translating the shown caption back is the fallback for an item without
    // a key.
    const QString key = cbParFilter[n]->currentData().toString();
    if (!key.isEmpty())
        return key;
    return TDMVarnexTemp::FilterParameterKey(parameterCaption(cbParFilter[n]->currentText()));
}

void CollectionFilterPanel::selectQuickFilterField(int n, const QString &key)
{
    // A field missing from the list is added at the end, so the box has the wanted field selected
    // on return, even when the parameter table is closed and the list is otherwise empty. Callers
    // block the box's signals around this.
    int index = cbParFilter[n]->findData(key);
    if (index < 0) {
        cbParFilter[n]->addItem(shownCaption(TDMVarnexTemp::FilterParameterCaption(key)), key);
        index = cbParFilter[n]->count() - 1;
    }
    cbParFilter[n]->setCurrentIndex(index);
}

void CollectionFilterPanel::SetFilterOptions()
{
    // Each combo keeps its field by the field's key, so that a caption in another language or a
    // custom field's new name finds it again.
    static const char *const fallback[3] = {"rsParCountry", "rsParLocation", "rsParAlbum"};
    QString noted[3];
    // All three fields are noted before any box is cleared. Each list leaves out the fields of the
    // other two slots, and reading them one at a time would meet boxes already emptied. A slot
    // without a field falls back to country, location or album by its position.
    for (int n = 0; n < 3; ++n) {
        noted[n] = cbParFilter[n]->currentText().trimmed().isEmpty() ? QString() : QuickFilterField(n);
        if (noted[n].isEmpty())
            noted[n] = QLatin1String(fallback[n]);
    }
    TDMVarnexTemp *temp = scratch();
    vx::DataSet *params = temp ? temp->cdsFilterParameters : nullptr;
    for (int n = 0; n < 3; ++n) {
        // Clearing and refilling change the current index, and the change handler calls this very
        // method, so without the block it would enter itself again.
        const QSignalBlocker block(cbParFilter[n]);
        cbParFilter[n]->clear();
        if (params && params->isActive()) {
            for (int r = 0; r < params->recordCount(); ++r) {
                const QString caption = params->valueAt(r, params->fieldIndex(QStringLiteral("ParameterName"))).toString();
                const int type = params->valueAt(r, params->fieldIndex(QStringLiteral("ParameterType"))).toInt();
                const QString key = TDMVarnexTemp::FilterParameterKey(caption);
                // The remainder picks the two other slots: for slot 2 these are 0 and 1. With
                // country, denomination and currency chosen, slot 0 omits denomination and
                // currency but still offers country. Parameters of type 3 are offered in no slot.
                if (type == 3 || key == noted[(n + 1) % 3] || key == noted[(n + 2) % 3])
                    continue;
                cbParFilter[n]->addItem(shownCaption(caption), key);
            }
        }
        selectQuickFilterField(n, noted[n]);
    }
}

void CollectionFilterPanel::SetFilterComboHints()
{
    for (QComboBox *c : FilterCombos())
        c->setToolTip(c->currentText());
}

bool CollectionFilterPanel::SetMainFilterActive()
{
    bool active = false;
    // What counts is a filled editor, not a chosen field: picking another date field next to an
    // empty date leaves the filter inactive, while a year of 1950 makes it active. The search text
    // is taken from the box itself, so a typed text counts before it has been stored by a search.
    for (QLineEdit *e : {dbeFilterParIssuedYearFrom, dbeFilterParIssuedYearTo, dbeFilterParDate1, dbeFilterParDate2,
                         dbeFilterParValue1, dbeFilterParValue2, dbeFilterParQuantity1, dbeFilterParEdit[0],
                         dbeFilterParEdit[1], dbeFilterParEdit[2]})
        active = active || !e->text().trimmed().isEmpty();
    for (vx::CheckListCombo *c : {dbeFilterParStatus, dbeFilterParCheck[0], dbeFilterParCheck[1], dbeFilterParCheck[2]})
        active = active || !c->text().trimmed().isEmpty();
    const QString search = dbeFilterString->text().trimmed();
    active = active || (!search.isEmpty() && search != Prompt());
    // The flag and the tint are set together and the fill is repainted here. The label and the
    // caption colour also depend on them but have their own methods, which the caller runs
    // afterwards.
    FMainFilterActive = active;
    m_tinted = active;
    applyColors();
    update();
    return active;
}

void CollectionFilterPanel::SetFilterActiveLabel()
{
    // Asks whether the caption was hidden itself, so the answer does not depend on the panel being
    // on screen at the moment.
    labFilterActive->setVisible(FMainFilterActive || !labFilterCaption->isHidden() || m_tinted);
}

void CollectionFilterPanel::SetFilterCaptionColor()
{
    // red while a filter is in force or the panel is open, the link colour otherwise; either made
    // readable on the fill
    const bool red = FMainFilterActive || m_opened || m_tinted;
    const QColor wanted = red ? QColor(Qt::red) : palette().color(QPalette::Active, QPalette::Link);
    QPalette pal = labFilterCaption->palette();
    const QColor fill1 = FillColor1(), fill2 = FillColor2();
    // The caption lies on a gradient, so the wanted colour is adjusted against the end where it
    // stands out least. Without a tint both ends are the same colour and the choice makes no
    // difference.
    const QColor fill = vx::contrastRatio(wanted, fill1) < vx::contrastRatio(wanted, fill2) ? fill1 : fill2;
    pal.setColor(QPalette::WindowText, vx::readableOn(wanted, fill));
    labFilterCaption->setPalette(pal);
}

// The colours are taken from the scheme's active group: read while the panel is disabled (as it
// is during a load), the current group would be the disabled one, and its grey would be set for
// every state.
QColor CollectionFilterPanel::FillColor1() const
{
    // The panel's own palette is the source, and applyColors writes to the frame inside it, so a
    // tint never feeds back into the next calculation. Tinted, the fill runs from a mix of base
    // and highlight at the top to the plain highlight at the bottom; otherwise both ends are the
    // base colour.
    const QPalette &scheme = palette();
    return m_tinted ? vx::blend(scheme.color(QPalette::Active, QPalette::Base), scheme.color(QPalette::Active, QPalette::Highlight), 0.8)
                    : scheme.color(QPalette::Active, QPalette::Base);
}

QColor CollectionFilterPanel::FillColor2() const
{
    return palette().color(QPalette::Active, m_tinted ? QPalette::Highlight : QPalette::Base);
}

QColor CollectionFilterPanel::FillTextColor() const
{
    return palette().color(QPalette::Active, m_tinted ? QPalette::HighlightedText : QPalette::Text);
}

void CollectionFilterPanel::changeEvent(QEvent *event)
{
    // Recolouring from here causes no loop, because applyColors and SetFilterCaptionColor set the
    // palettes of child widgets and not that of the panel, whose change is handled here.
    QFrame::changeEvent(event);
    // another colour scheme: the fill and the caption follow it
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
        SetFilterCaptionColor();
    }
}

void CollectionFilterPanel::applyColors()
{
    QLinearGradient gradient(0, 0, 0, 1);
    // In this mode the coordinates run from 0 to 1 over the painted area, so the gradient spans
    // the full height whether the panel is open or collapsed.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, FillColor1());
    gradient.setColorAt(1, FillColor2());
    const QColor text = FillTextColor();
    QPalette pal = panGizmoFilter->palette();
    pal.setBrush(QPalette::Window, QBrush(gradient));
    pal.setColor(QPalette::WindowText, text);
    panGizmoFilter->setPalette(pal);
    for (QComboBox *c : FilterCombos()) {
        QPalette cp = c->palette();
        // Widget styles differ in whether they paint a closed box with the base or the button
        // colour, so both are set, each with its matching text colour.
        cp.setColor(QPalette::Base, FillColor2());
        cp.setColor(QPalette::Button, FillColor2());
        cp.setColor(QPalette::Text, text);
        cp.setColor(QPalette::ButtonText, text);
        c->setPalette(cp);
    }
}

void CollectionFilterPanel::SetFilterStringPlaceholder(bool AEnter)
{
    // On entering, a prompt that stands in the box as real text is removed so that typing does not
    // append to it. On leaving, a box with nothing but blanks is emptied, because a placeholder is
    // shown only in an empty box.
    if (AEnter) {
        if (dbeFilterString->text() == Prompt())
            dbeFilterString->clear();
        dbeFilterString->setCursorPosition(0);
        dbeFilterString->deselect();
        return;
    }
    if (dbeFilterString->text().trimmed().isEmpty()) {
        dbeFilterString->clear();
        dbeFilterString->setPlaceholder(Prompt());
    }
}

void CollectionFilterPanel::dbeFilterStringExit()
{
    const QString text = dbeFilterString->text();
    // Leaving the box stores its text without starting a search. With "Peru" stored, leaving a
    // blank box forgets it, so the next search runs without a text.
    if (!text.trimmed().isEmpty() || FFilterString.isEmpty())
        FFilterString = text;
    else {
        FFilterString.clear();
        dbeFilterString->clear();
    }
    SetFilterStringPlaceholder(false);
}

void CollectionFilterPanel::searchButtonClicked(int index)
{
    if (index == 0) {
        const QString text = dbeFilterString->text();
        // The new text has to be in FFilterString before the test, because ReadFilterState takes
        // the search from there and not from the box. The old text is kept aside and put back when
        // any input on the panel is refused, so a failed search leaves the previous one in place.
        const QString previous = FFilterString;
        FFilterString = text.trimmed().isEmpty() || text.trimmed() == Prompt() ? QString() : text;
        CollectionFilterState probe;
        // The state read here is thrown away; the call serves to test the input and to warn the
        // user before any listener hears of the search.
        if (!ReadFilterStateOrWarn(probe)) {
            FFilterString = previous;
            return;
        }
        emit searchRequested();
        return;
    }
    if (index == 1) {
        // Noted before the reset, which recalculates the flag from the emptied editors. Listeners
        // learn from it whether a filter was in force.
        const bool wasActive = FMainFilterActive;
        ResetFilters();
        // When no filter was in force, the click amounts to emptying the search box, so the cursor
        // returns there for a new text. A disabled box, which cannot take the focus, is left
        // alone.
        if (!wasActive && dbeFilterString->isEnabled()) {
            dbeFilterString->clear();
            dbeFilterString->setFocus();
        }
        emit filtersCleared(wasActive);
    }
}

void CollectionFilterPanel::ResetFilters()
{
    // Clears the values but leaves the chosen date, value, quantity and quick-filter fields as
    // they are, so the same questions can be asked again. The operators do go back to equal, and
    // the page range starts at 0 with one page. InitFilterPanel is the method that resets the
    // field choices.
    FFilterString.clear();
    dbeFilterString->clear();
    dbeFilterString->setPlaceholder(Prompt());
    dbeFilterFields->setCurrentIndex(0);
    dbeParItemsFrom->setValue(0);
    dbeParItemsTo->setValue(pageSize());
    for (QLineEdit *e : {dbeFilterParIssuedYearFrom, dbeFilterParIssuedYearTo, dbeFilterParDate1, dbeFilterParDate2,
                         dbeFilterParValue1, dbeFilterParValue2, dbeFilterParQuantity1})
        e->clear();
    for (QComboBox *c : {dbeFilterParValueType1, dbeFilterParValueType2, dbeFilterParQuantityType1})
        c->setCurrentIndex(0);
    dbeFilterParStatus->clearChecks();
    for (int n = 0; n < 3; ++n) {
        dbeFilterParEdit[n]->clear();
        dbeFilterParCheck[n]->clearChecks();
    }
    // Runs last, since it works out the active flag and the tint from the editors emptied above.
    SetMainFilterActive();
}

void CollectionFilterPanel::SetOpened(bool Opened)
{
    // Stored first because updateHeight at the end reads it. Collapsing hides the rows but keeps
    // what was entered, and ReadFilterState goes on reading it.
    m_opened = Opened;
    // collapsed: the search row alone, searching through the box's own buttons; opened: every
    // filter row, with separate search and clear buttons beside a narrower box
    scrFilterRows->setVisible(Opened);
    imgbtnFilter->setArrowType(Opened ? Qt::UpArrow : Qt::DownArrow);
    btnSearch->setVisible(Opened);
    btnSearchClear->setVisible(Opened);
    dbeFilterString->setButtonVisible(0, !Opened);
    dbeFilterString->setButtonVisible(1, !Opened);
    dbeFilterString->setFixedWidth(Opened ? 146 : 217);
    updateHeight();
}

bool CollectionFilterPanel::IsOpened() const
{
    return m_opened;
}

void CollectionFilterPanel::cbParFilterPropertiesEditValueChanged(int n)
{
    if (n < 0 || n > 2)
        return;
    // The lists are rebuilt before the editor is chosen, so the other slots no longer offer the
    // new field. The slot's own choice survives the rebuild because it is found again by its key.
    SetFilterOptions();
    SetQuickFilterEditor(n);
    SetFilterComboHints();
}

void CollectionFilterPanel::SetQuickFilterEditor(int n)
{
    const QString caption = parameterCaption(cbParFilter[n]->currentText());
    TDMVarnexTemp *temp = scratch();
    vx::DataSet *params = temp ? temp->cdsFilterParameters : nullptr;
    if (params && params->isActive()) {
        const QVariant type = params->lookup(QStringLiteral("ParameterName"), {caption}, QStringLiteral("ParameterType"));
        // Type 1 takes typed text, any other type the check list. A caption without a row in the
        // parameter table leaves the visible editor as it was.
        if (!type.isNull()) {
            const bool text = type.toInt() == 1;
            dbeFilterParEdit[n]->setVisible(text);
            dbeFilterParCheck[n]->setVisible(!text);
        }
    }
    // A hidden text box must not keep its text, since SetMainFilterActive reads all three boxes
    // whether shown or not and would report a filter the user cannot see.
    if (dbeFilterParEdit[n]->isHidden())
        dbeFilterParEdit[n]->clear();
    // The items belong to the field chosen before; the new field's values are copied in when the
    // list next drops down.
    dbeFilterParCheck[n]->clear();
}

vx::DataSet *CollectionFilterPanel::GetQuickFilterDataSet(const QString &Caption) const
{
    TDMVarnexList *l = lookups();
    if (!l)
        return nullptr;
    struct Entry {
        QString caption;
        vx::DataSet *set;
        void (TDMVarnexList::*open)(bool);
    };
    // The captions are fetched on each call, so they match the language in use.
    // GetQuickFilterListField holds the same captions with the column to read; a field added to
    // one table needs an entry in the other, or its check list stays empty.
    const Entry entries[] = {
        {ParCountry(), l->tabCountryInColl, &TDMVarnexList::SetDataSetCountryInColl},
        {ParDenomination(), l->tabDenomination, &TDMVarnexList::SetDataSetDenomination},
        {ParCurrency(), l->tabCurrency, &TDMVarnexList::SetDataSetCurrency},
        {Par("rsParComposition"), l->tabComposition, &TDMVarnexList::SetDataSetComposition},
        {Par("rsParSize"), l->tabSize, &TDMVarnexList::SetDataSetSize},
        {Par("rsParShape"), l->tabShape, &TDMVarnexList::SetDataSetShape},
        {Par("rsParPrinter"), l->tabPrinter, &TDMVarnexList::SetDataSetPrinter},
        {Par("rsParSignature"), l->tabSignature, &TDMVarnexList::SetDataSetSignature},
        {ParCertifiedBy(), l->tabCertifiedBy, &TDMVarnexList::SetDataSetCertifiedBy},
        {ParAlbum(), l->tabAlbum, &TDMVarnexList::SetDataSetAlbum},
        {ParLocation(), l->tabLocation1, &TDMVarnexList::SetDataSetLocation1},
        {Par("rsParGroup"), l->tabGroup, &TDMVarnexList::SetDataSetGroupName},
        {ParCustom(2), l->tabCustom3, &TDMVarnexList::SetDataSetCustom3},
        {ParPurchasedFrom(), l->tabPeoplePurchaseFromInColl, &TDMVarnexList::SetDataSetPeoplePurchaseFromInColl},
        {ParSoldTo(), l->tabPeopleSoldToInColl, &TDMVarnexList::SetDataSetPeopleSoldToInColl},
        {ParPeople(), l->tabPeopleInColl, &TDMVarnexList::SetDataSetPeopleInColl},
        {ParCondition(), l->tabConditionInColl, &TDMVarnexList::SetDataSetConditionInColl},
        {ParKeyword(), l->tabKeywordsInColl, &TDMVarnexList::SetDataSetKeywordsInColl},
    };
    const QString caption = parameterCaption(Caption);
    for (const Entry &e : entries) {
        if (caption != e.caption)
            continue;
        // A value list is opened on first use, so choosing a field costs no query until its values
        // are needed. A list that is already open is returned as it stands.
        if (e.set && !e.set->isActive())
            (l->*e.open)(true);
        return e.set;
    }
    return nullptr;
}

QString CollectionFilterPanel::GetQuickFilterListField(const QString &Caption) const
{
    const QString caption = parameterCaption(Caption);
    const std::pair<QString, const char *> fields[] = {
        {ParCountry(), "NAME"},
        {ParDenomination(), "DENOMINATION"},
        {ParCurrency(), "CURRENCY"},
        {Par("rsParComposition"), "COMPOSITION"},
        {Par("rsParSize"), "SIZE"},
        {Par("rsParShape"), "SHAPE"},
        {Par("rsParPrinter"), "PRINTER"},
        {Par("rsParSignature"), "SIGNATURE"},
        {ParCertifiedBy(), "CERTIFIED_BY"},
        {ParAlbum(), "LOCATION_ALBUM"},
        {ParLocation(), "LOCATION1"},
        {Par("rsParGroup"), "GROUP_NAME"},
        {ParCustom(2), "CUSTOM3"},
        {ParPurchasedFrom(), "NAME"},
        {ParSoldTo(), "NAME"},
        {ParPeople(), "NAME"},
        {ParCondition(), "CONDITION"},
        {ParKeyword(), "NAME"},
    };
    // An unknown caption gives an empty text, which callers take to mean that the field has no
    // list of values.
    for (const auto &f : fields)
        if (caption == f.first)
            return QLatin1String(f.second);
    return QString();
}

void CollectionFilterPanel::FillQuickFilterCheckList(int n)
{
    if (n < 0 || n > 2)
        return;
    const QString caption = cbParFilter[n]->currentText();
    vx::DataSet *set = GetQuickFilterDataSet(caption);
    const QString field = GetQuickFilterListField(caption);
    vx::CheckListCombo *list = dbeFilterParCheck[n];
    // Without an open list or the expected column the old items stay untouched.
    if (!set || !set->isActive() || field.isEmpty() || !set->hasField(field))
        return;
    const int column = set->fieldIndex(field);
    // a list read again since its values were copied here is copied again (111 becomes 110)
    const int tag = set->property("Tag").toInt();
    bool rebuild = tag >= 100 && tag <= 999 && tag % 10 == 1;
    if (rebuild)
        set->setProperty("Tag", tag - 1);
    // Besides the tag, the number of items and then each text are compared with the data set. The
    // tag is shared by all slots using this data set and is lowered by the first to see it, so the
    // others depend on this comparison. An unchanged list is kept with its checks.
    rebuild = rebuild || set->recordCount() != list->count();
    for (int i = 0; !rebuild && i < list->count(); ++i)
        rebuild = list->description(i) != set->valueAt(i, column).toString();
    if (!rebuild)
        return;
    QStringList noted;
    // Checks are remembered by text, because positions shift when values are added or removed. A
    // value that has gone from the data set loses its check.
    for (int i : list->checkedIndexes())
        noted << list->description(i);
    const QSignalBlocker block(list);
    list->clear();
    for (int r = 0; r < set->recordCount(); ++r) {
        const QString text = set->valueAt(r, column).toString();
        // A text of 13 characters is passed whole, while one of 14 is shortened through TrimCopy
        // with 10 and three dots. The full text is passed as well, since the checks and the
        // comparison above need the unshortened value.
        list->addItem(text, text, text.size() <= 13 ? text : TrimCopy(text, 10) + QStringLiteral("..."));
    }
    for (int i = 0; i < list->count(); ++i)
        if (noted.contains(list->description(i)))
            list->setChecked(i, true);
}

bool CollectionFilterPanel::readQuickFilter(int n, CollectionQuickFilter &Filter, QString *Error)
{
    // The result starts empty, so each early return below that reports success means a slot
    // without a condition, or with whatever was filled in up to that point. The one failure is a
    // text that is too long.
    Filter = CollectionQuickFilter();
    const QString shown = cbParFilter[n]->currentText();
    const QString caption = parameterCaption(shown);
    // Asks whether the box was hidden itself: in a collapsed panel it is not visible, yet its text
    // still belongs to the filter.
    const bool textShown = !dbeFilterParEdit[n]->isHidden();
    const QString text = dbeFilterParEdit[n]->text();
    vx::CheckListCombo *list = dbeFilterParCheck[n];

    const std::pair<QString, CollectionQuickListKind> kinds[] = {
        {ParCountry(), CollectionQuickListKind::Country},         {ParKeyword(), CollectionQuickListKind::Keyword},
        {ParAlbum(), CollectionQuickListKind::Album},             {ParLocation(), CollectionQuickListKind::Location},
        {ParCondition(), CollectionQuickListKind::Condition},     {ParCertifiedBy(), CollectionQuickListKind::CertifiedBy},
        {ParPurchasedFrom(), CollectionQuickListKind::PurchasedFrom}, {ParSoldTo(), CollectionQuickListKind::SoldTo},
        {ParPeople(), CollectionQuickListKind::People},
    };
    // A caption found in none of these pairs keeps the default kind and is described by its
    // parameter row alone.
    for (const auto &k : kinds)
        if (caption == k.first)
            Filter.kind = k.second;

    TDMVarnexTemp *temp = scratch();
    vx::DataSet *params = temp ? temp->cdsFilterParameters : nullptr;
    if (params && params->isActive()) {
        const QVariant field = params->lookup(QStringLiteral("ParameterName"), {caption}, QStringLiteral("ParameterFieldName"));
        const QVariant type = params->lookup(QStringLiteral("ParameterName"), {caption}, QStringLiteral("ParameterType"));
        Filter.hasParameterRow = !type.isNull();
        Filter.parameterFieldName = field.toString();
    }

    if (textShown && !text.trimmed().isEmpty()) {
        if (text.size() > kMaxSearchLength)
            return setError(Error, FilterTextTooLong(shown, kMaxSearchLength));
        Filter.text = text;
        // The two catalogue number fields are marked to match a part of the number; other text
        // fields are not.
        Filter.containsMatch = caption == ParWorldPaperMoneyNo() || caption == ParCatalogNo();
        return true;
    }
    if (list->isHidden() || list->text().trimmed().isEmpty())
        return true;
    vx::DataSet *set = GetQuickFilterDataSet(shown);
    const QString listField = GetQuickFilterListField(shown);
    if (!set || !set->isActive() || listField.isEmpty())
        return true;
    // Countries, keywords and the three kinds of people are handed on by their ID, the remaining
    // lists by the text of the value itself.
    const bool byId = Filter.kind == CollectionQuickListKind::Country || Filter.kind == CollectionQuickListKind::Keyword
                      || Filter.kind == CollectionQuickListKind::PurchasedFrom
                      || Filter.kind == CollectionQuickListKind::SoldTo || Filter.kind == CollectionQuickListKind::People;
    bool found = false;
    for (int i : list->checkedIndexes()) {
        // A checked text that is no longer in the data set gives null and is skipped, so one stale
        // entry does not spoil the rest.
        const QVariant value = set->lookup(listField, {list->description(i)}, byId ? QStringLiteral("ID") : listField);
        if (value.isNull())
            continue;
        found = true;
        Filter.listValues << value.toString();
    }
    // When none of the checked values exists any more, the checks are removed, so the box does not
    // show a condition that the filter leaves out.
    if (!found)
        list->clearChecks();
    return true;
}

bool CollectionFilterPanel::ReadFilterState(CollectionFilterState &State, QString *Error)
{
    // All reading goes into a copy, so the caller's state stays as it was when any input is
    // refused. Members that the panel does not set keep the values the caller put there.
    CollectionFilterState s = State;

    static const QRegularExpression yearRe(QStringLiteral("^[0-9]{1,4}$"));
    const auto year = [&](QLineEdit *e, std::optional<int> &out) {
        const QString t = e->text().trimmed();
        // Reset before the test for an empty text, so clearing a year box also removes the year
        // left from an earlier reading. An empty box is valid and means no limit; "0950" gives
        // 950.
        out.reset();
        if (t.isEmpty())
            return true;
        if (!yearRe.match(t).hasMatch())
            return setError(Error, NotAYear(t));
        out = t.toInt();
        return true;
    };
    // A box without a selection reports -1, which is raised to the first item here and for the
    // other index values below.
    s.yearItem = qMax(0, cbParFilterYear->currentIndex());
    // The second year is read only after the first one passed, so at most one message is produced.
    if (!year(dbeFilterParIssuedYearFrom, s.yearFrom) || !year(dbeFilterParIssuedYearTo, s.yearTo))
        return false;

    const std::pair<QComboBox *, QLineEdit *> dates[2] = {{cbParFilterDate1, dbeFilterParDate1},
                                                          {cbParFilterDate2, dbeFilterParDate2}};
    for (int i = 0; i < 2; ++i) {
        const QString t = dates[i].second->text().trimmed();
        s.dates[i].item = qMax(0, dates[i].first->currentIndex());
        // An invalid date stands for no condition on this row, and an empty editor leaves it so.
        s.dates[i].date = QDate();
        if (t.isEmpty())
            continue;
        const QDate d = vx::readDateText(t);
        // QDate also accepts years before the common era as negative numbers; these are refused
        // together with text that is no date.
        if (!d.isValid() || d.year() < 1)
            return setError(Error, NotADate(t));
        s.dates[i].date = d;
    }

    const std::tuple<QComboBox *, QComboBox *, QLineEdit *> values[2] = {
        {cbFilterParValue1, dbeFilterParValueType1, dbeFilterParValue1},
        {cbFilterParValue2, dbeFilterParValueType2, dbeFilterParValue2}};
    for (int i = 0; i < 2; ++i) {
        const auto [item, op, edit] = values[i];
        s.values[i].item = qMax(0, item->currentIndex());
        s.values[i].op = qMax(0, op->currentIndex());
        s.values[i].value.reset();
        const QString t = edit->text().trimmed();
        if (t.isEmpty())
            continue;
        const vx::MoneyReading amount = vx::MoneyParser().read(t);
        // The parser's own explanation goes on a second line below the general message, so the
        // user sees what was wrong with the amount.
        if (!amount.isNumber())
            return setError(Error, NotAValue(t) + QLatin1Char('\n') + amount.message);
        s.values[i].value = amount.value;
    }

    s.quantityItem = qMax(0, cbFilterParQuantity1->currentIndex());
    s.quantityOp = qMax(0, dbeFilterParQuantityType1->currentIndex());
    s.quantity.reset();
    // With at most 18 digits every match fits into a 64-bit number, so the conversion below cannot
    // overflow.
    static const QRegularExpression wholeRe(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString q = dbeFilterParQuantity1->text().trimmed();
    if (!q.isEmpty()) {
        if (!wholeRe.match(q).hasMatch())
            return setError(Error, NotAQuantity(q));
        s.quantity = q.toLongLong();
    }

    s.panelStatusIds.clear();
    if (!dbeFilterParStatus->text().trimmed().isEmpty())
        for (const QVariant &tag : dbeFilterParStatus->checkedTags())
            s.panelStatusIds << tag.toInt();

    // The first slot that is refused ends the reading. Checks cleared in an earlier slot stay
    // cleared, since the copy protects the state and not the controls.
    for (int n = 0; n < 3; ++n)
        if (!readQuickFilter(n, s.quickFilters[n], Error))
            return false;

    // The search comes from the stored text, not from the box, so words typed there take part once
    // the box has been left or a search was started. The length and the emptiness are judged
    // without outer blanks, but the text is handed on with them.
    const QString search = FFilterString.trimmed();
    if (search.size() > kMaxSearchLength)
        return setError(Error, SearchTextTooLong(kMaxSearchLength));
    s.searchText = search.isEmpty() || search == Prompt() ? QString() : FFilterString;
    s.searchField = qMax(0, dbeFilterFields->currentIndex());

    // The single place where the caller's state changes, reached after every input has been
    // accepted.
    State = s;
    return true;
}

bool CollectionFilterPanel::ReadFilterStateOrWarn(CollectionFilterState &State)
{
    QString error;
    if (ReadFilterState(State, &error))
        return true;
    // The dialog shows the first message found. The caller gets false with its state unchanged and
    // needs no message of its own.
    vx::Dialogs::warning(this, error);
    return false;
}
