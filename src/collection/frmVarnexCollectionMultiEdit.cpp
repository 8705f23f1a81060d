/*
 * Builds a dialog in which the user ticks columns and enters one value for each, and turns the
 * result into tags, column names and value strings. createEditors fills m_columns, which ties a
 * tag to a column name, an editor and a check box; the other methods work from that table. Editor
 * and box drive each other: entered text ticks the box, and unticking the box empties the editor.
 * The lists behind the combo boxes are filled on the first mouse or key press, not at
 * construction. Nothing is stored here: CheckedTags says which columns are chosen, and
 * GetFieldName and GetEditValue translate each tag.
 */
#include "collection/frmVarnexCollectionMultiEdit.h"

#include "collection/CollectionHoldingEditors.h"
#include "collection/ValueListBox.h"
#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnexList.h"
#include "forms/ListWindowRibbon.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/StatusBar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands the widget back with its own type, so creation and naming fit in
// one expression. The names matter at run time: LookupOpen finds a box's value list by comparing
// them with kValueLists.
template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit *textEdit(const char *name, int limit)
{
    auto *e = named(new QLineEdit, name);
    e->setMaxLength(limit);
    return e;
}

// Whole numbers only: text typed into them is refused by the editor.
QLineEdit *numberEdit(const char *name, int digits)
{
    // The validator is a child of the editor and is deleted with it.
    auto *e = named(new QLineEdit, name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,%1}").arg(digits)), e));
    // The length limit counts the minus sign too, so with 4 digits "1999" and "-199" fit but
    // "-1999" does not, although the pattern alone would accept it.
    e->setMaxLength(digits);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QComboBox *freeTextList(const char *name, int limit)
{
    return freeTextListBox(nullptr, name, limit);
}

QPlainTextEdit *memoEdit(const char *name)
{
    auto *m = named(new QPlainTextEdit, name);
    // Tab leaves the memo instead of inserting a tab character, so keyboard users can move on to
    // the next editor.
    m->setTabChangesFocus(true);
    m->setMinimumHeight(90);
    return m;
}

QLabel *heading(const QString &text, const char *name)
{
    auto *l = named(new QLabel(text), name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The value list behind each free-text box.
const ValueListSource kValueLists[] = {
    {"dbeSeries", &TDMVarnexList::tabSeries, &TDMVarnexList::SetDataSetSeries, "SERIES"},
    {"dbeDenomination", &TDMVarnexList::tabDenomination, &TDMVarnexList::SetDataSetDenomination, "DENOMINATION"},
    {"dbeCurrency", &TDMVarnexList::tabCurrency, &TDMVarnexList::SetDataSetCurrency, "CURRENCY"},
    {"dbeComposition", &TDMVarnexList::tabComposition, &TDMVarnexList::SetDataSetComposition, "COMPOSITION"},
    {"dbeSize", &TDMVarnexList::tabSize, &TDMVarnexList::SetDataSetSize, "SIZE"},
    {"dbeShape", &TDMVarnexList::tabShape, &TDMVarnexList::SetDataSetShape, "SHAPE"},
    {"dbePrinter", &TDMVarnexList::tabPrinter, &TDMVarnexList::SetDataSetPrinter, "PRINTER"},
    {"dbeSignature", &TDMVarnexList::tabSignature, &TDMVarnexList::SetDataSetSignature, "SIGNATURE"},
    {"dbeGroupName", &TDMVarnexList::tabGroup, &TDMVarnexList::SetDataSetGroupName, "GROUP_NAME"},
    {"dbeCustom3", &TDMVarnexList::tabCustom3, &TDMVarnexList::SetDataSetCustom3, "CUSTOM3"},
};

// Counted in QString units, so a character outside the basic Unicode plane uses up two of them.
constexpr int kMemoLimit = 4000;

} // namespace

TfrmVarnexCollectionMultiEdit::TfrmVarnexCollectionMultiEdit(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexCollectionMultiEdit"));
    setWindowTitle(QStringLiteral("Multi Edit"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    dxRibbon1 = makeListRibbon(this, {{"rbActions",
                                       QStringLiteral("Actions"),
                                       {{&acnSaveClose, "acnSaveClose", QStringLiteral("Save and Close"), [this] { acnSaveCloseExecute(); }},
                                        {&acnCancelClose, "acnCancelClose", QStringLiteral("Cancel and Close"), [this] { acnCancelCloseExecute(); }},
                                        {&acnClearAll, "acnClearAll", QStringLiteral("Clear All"), [this] { acnClearAllExecute(); }}}}});
    root->addWidget(dxRibbon1);
    PageControl = named(new QTabWidget, "PageControl");
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->addWidget(PageControl, 1);
    root->addLayout(body, 1);
    dxStatusBar1 = new vx::StatusBar(QStringLiteral("dxStatusBar1"), this);
    root->addWidget(dxStatusBar1);
    // Needs PageControl, to which it adds the pages, and creates the custom labels and year
    // editors used just below, so it has to stay between the two.
    createEditors();

    // FormCreate: the year editors empty, the first page shown
    for (QLineEdit *year : {dbeIssuedYear, dbeFirstIssuedYear, dbeLastIssuedYear})
        year->clear();
    PageControl->setCurrentIndex(0);
    dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
    // captions of the custom columns chosen in the settings
    const QString renamed[] = {Settings().RenameCustom1, Settings().RenameCustom2, Settings().RenameCustom3};
    // Same order as renamed: entry i of one belongs to entry i of the other. A blank setting
    // leaves the default caption standing, while " Grade " gives "Grade:".
    QLabel *labels[] = {labCustom1, labCustom2, labCustom3};
    for (int i = 0; i < 3; ++i)
        if (!renamed[i].trimmed().isEmpty())
            labels[i]->setText(renamed[i].trimmed() + u':');
    // Comes last, when the pages, labels and ribbon exist and the custom captions are set.
    vx::translateForm(this);
}

// Creates the check box for one editor and appends the pair to m_columns. The call order therefore
// becomes the order of the table, which CheckedTags later follows within a page. The box is
// returned without a parent; the caller places it in a layout.
QWidget *TfrmVarnexCollectionMultiEdit::addColumn(int page, int tag, const char *column, EditorKind kind, QWidget *editor,
                                                  const char *checkName)
{
    auto *check = named(new QCheckBox, checkName);
    // Tabbing goes from editor to editor, and clicking a box does not take the focus away from the
    // editor being typed in.
    check->setFocusPolicy(Qt::NoFocus);
    check->setProperty("Tag", tag);
    editor->setProperty("Tag", tag);
    m_columns.push_back({tag, QLatin1String(column), kind, editor, check, page});
    return check;
}

// Works in three steps that depend on each other: create the editors, lay them out from the tables
// (which fills m_columns through addColumn), then connect the signals by walking m_columns. A new
// column needs an editor, a table row with a tag of its own and, for a Lookup, an entry in
// kValueLists under the editor's object name.
void TfrmVarnexCollectionMultiEdit::createEditors()
{
    tsGeneral = named(new QWidget, "tsGeneral");
    tsPersonal = named(new QWidget, "tsPersonal");
    // The tab order has to match the page numbers 0 and 1 passed to layoutPage below.
    PageControl->addTab(tsGeneral, QStringLiteral("General"));
    PageControl->addTab(tsPersonal, QStringLiteral("Personal"));

    // General
    dbeName = textEdit("dbeName", 200);
    dbeCountryName = named(new QComboBox, "dbeCountryName");
    dbeCountryName->setMaxVisibleItems(15);
    // Makes the popup a plain scrolling list in styles that would otherwise show it as a menu and
    // ignore the limit of 15 visible items.
    dbeCountryName->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    dbeCountryName->view()->setMinimumWidth(300);
    dbeSeries = freeTextList("dbeSeries", 200);
    dbeIssuedYear = numberEdit("dbeIssuedYear", 4);
    dbeDenomination = freeTextList("dbeDenomination", 50);
    dbeCurrency = freeTextList("dbeCurrency", 150);
    dbeMintage = numberEdit("dbeMintage", 18);
    dbeWorldPaperMoneyNumber = textEdit("dbeWorldPaperMoneyNumber", 20);
    dbeCatalogNumber = textEdit("dbeCatalogNumber", 20);
    dbeFirstIssuedYear = numberEdit("dbeFirstIssuedYear", 4);
    dbeFirstIssuedDate = CollectionHoldings::dateEdit(nullptr, "dbeFirstIssuedDate");
    dbeLastIssuedYear = numberEdit("dbeLastIssuedYear", 4);
    dbeLastIssuedDate = CollectionHoldings::dateEdit(nullptr, "dbeLastIssuedDate");
    // no more than the columns hold
    dbeSize = freeTextList("dbeSize", 50);
    dbeShape = freeTextList("dbeShape", 50);
    dbeIndexCustom = textEdit("dbeIndexCustom", 30);
    dbeComposition = freeTextList("dbeComposition", 100);
    dbePrinter = freeTextList("dbePrinter", 100);
    dbeSignature = freeTextList("dbeSignature", 50);
    // Personal
    dbeCustom3 = freeTextList("dbeCustom3", 100);
    dbeGroupName = freeTextList("dbeGroupName", 100);
    dbeCustom1 = textEdit("dbeCustom1", 50);
    dbeCustom2 = textEdit("dbeCustom2", 50);
    dbeDescription = memoEdit("dbeDescription");
    dbeNote = memoEdit("dbeNote");
    dbeWebLink1 = textEdit("dbeWebLink1", 150);
    dbeWebLink2 = textEdit("dbeWebLink2", 150);
    labCustom1 = named(new QLabel(QStringLiteral("Custom 1:")), "labCustom1");
    labCustom2 = named(new QLabel(QStringLiteral("Custom 2:")), "labCustom2");
    labCustom3 = named(new QLabel(QStringLiteral("Custom 3:")), "labCustom3");

    using K = EditorKind;
    // One line of a page: check box, label, editor. The kind must fit the real class of the
    // editor, because editorText and clearEditor cast by kind without checking. With ownLabel set,
    // labelName and label are not used.
    struct Row {
        int tag;
        const char *column;
        K kind;
        QWidget *editor;
        const char *check;
        const char *labelName;
        QString label;
        QLabel *ownLabel = nullptr;
    };
    struct Group {
        const char *name;
        QString caption;
        QVector<Row> rows;
    };
    // Lays out a page as side-by-side grids, one per entry of columns; each group gives a heading
    // across all three grid columns, followed by its rows. The optional extra callback adds
    // further rows to the last grid only.
    const auto layoutPage = [this](QWidget *page, int pageIndex, const QVector<QVector<Group>> &columns,
                                   const std::function<void(QGridLayout *)> &extra) {
        auto *h = new QHBoxLayout(page);
        for (int c = 0; c < columns.size(); ++c) {
            auto *grid = new QGridLayout;
            grid->setColumnStretch(2, 1);
            int line = 0;
            for (const Group &g : columns[c]) {
                grid->addWidget(heading(g.caption, g.name), line++, 0, 1, 3);
                for (const Row &r : g.rows) {
                    QWidget *check = addColumn(pageIndex, r.tag, r.column, r.kind, r.editor, r.check);
                    // The custom labels exist beforehand because the constructor changes their
                    // text through the members; other rows get a new label here.
                    QLabel *label = r.ownLabel ? r.ownLabel : named(new QLabel(r.label), r.labelName);
                    label->setBuddy(r.editor);
                    grid->addWidget(check, line, 0);
                    grid->addWidget(label, line, 1, r.kind == K::Memo ? Qt::AlignTop : Qt::Alignment());
                    grid->addWidget(r.editor, line++, 2);
                }
            }
            if (c == columns.size() - 1 && extra)
                extra(grid);
            // The first row after the content takes all spare height, which keeps the rows
            // together at the top. In the left grid of the General page, three headings and 7 + 2
            // + 4 rows fill rows 0 to 15, so row 16 stretches.
            grid->setRowStretch(grid->rowCount(), 1);
            // The widgets were created without a parent; joining the page's layout makes them
            // children of the page, which then owns them.
            h->addLayout(grid, 1);
        }
    };
    layoutPage(tsGeneral, 0,
               {{{"labGroupGeneral",
                  QStringLiteral("General"),
                  {{1, "NAME", K::Text, dbeName, "chkName", "labName", QStringLiteral("Name:")},
                   {2, "COU_ID", K::CountryLookup, dbeCountryName, "chkCountryName", "labCountryName", QStringLiteral("Country:")},
                   {3, "SERIES", K::Lookup, dbeSeries, "chkSeries", "labSeries", QStringLiteral("Series:")},
                   {4, "ISSUED_YEAR", K::Number, dbeIssuedYear, "chkIssuedYear", "labIssuedYear", QStringLiteral("Year of Issue:")},
                   {5, "DENOMINATION", K::Lookup, dbeDenomination, "chkDenomination", "labDenomination", QStringLiteral("Denomination:")},
                   {6, "CURRENCY", K::Lookup, dbeCurrency, "chkCurrency", "labCurrency", QStringLiteral("Currency:")},
                   {7, "MINTAGE", K::Number, dbeMintage, "chkMintage", "labMintage", QStringLiteral("Mintage:")}}},
                 {"labGroupCatalog",
                  QStringLiteral("Catalog"),
                  {{10, "WORLD_PAPER_MONEY_NUMBER", K::Text, dbeWorldPaperMoneyNumber, "chkWorldPaperMoneyNumber",
                    "labWorldPaperMoneyNumber", QStringLiteral("World Paper M. No.:")},
                   {11, "CATALOG_NUMBER", K::Text, dbeCatalogNumber, "chkCatalogNumber", "labCatalogNumber", QStringLiteral("Catalog No.:")}}},
                 {"labGroupIssued",
                  QStringLiteral("Issued / Expiry"),
                  {{12, "FIRST_ISSUED_YEAR", K::Number, dbeFirstIssuedYear, "chkFirstIssuedYear", "labFirstIssuedYear",
                    QStringLiteral("First Year of Issue:")},
                   {13, "FIRST_ISSUED_DATE", K::Date, dbeFirstIssuedDate, "chkFirstIssuedDate", "labFirstIssuedDate",
                    QStringLiteral("First Date of Issue:")},
                   {14, "LAST_ISSUED_YEAR", K::Number, dbeLastIssuedYear, "chkLastIssuedYear", "labLastIssuedYear",
                    QStringLiteral("Last Year of Issue:")},
                   {15, "LAST_ISSUED_DATE", K::Date, dbeLastIssuedDate, "chkLastIssuedDate", "labLastIssuedDate",
                    QStringLiteral("Last Date of Issue:")}}}},
                {{"labGroupSize",
                  QStringLiteral("Size / Shape"),
                  {{24, "COMPOSITION", K::Lookup, dbeComposition, "chkComposition", "labComposition", QStringLiteral("Composition:")},
                   {21, "SIZE", K::Lookup, dbeSize, "chkSize", "labSize", QStringLiteral("Size:")},
                   {22, "SHAPE", K::Lookup, dbeShape, "chkShape", "labShape", QStringLiteral("Shape:")},
                   {25, "PRINTER", K::Lookup, dbePrinter, "chkPrinter", "labPrinter", QStringLiteral("Printer:")},
                   {26, "SIGNATURE", K::Lookup, dbeSignature, "chkSignature", "labSignature", QStringLiteral("Signature:")}}},
                 {"labGroupIndex",
                  QStringLiteral("Index"),
                  {{23, "INDEX_CUSTOM", K::Text, dbeIndexCustom, "chkIndexCustom", "labIndexCustom", QStringLiteral("Custom Index:")}}}}},
               [this](QGridLayout *grid) {
                   // Continues below the table rows: two headings and 5 + 1 editors occupy rows 0
                   // to 7, so the image heading goes to row 8 and the boxes to rows 9 to 11.
                   int line = grid->rowCount();
                   grid->addWidget(heading(QStringLiteral("Images"), "labGroupImages"), line++, 0, 1, 3);
                   chkRemoveImagesFront = named(new QCheckBox(QStringLiteral("Remove Front Image")), "chkRemoveImagesFront");
                   chkRemoveImagesBack = named(new QCheckBox(QStringLiteral("Remove Back Image")), "chkRemoveImagesBack");
                   chkRemoveImagesAdditional =
                       named(new QCheckBox(QStringLiteral("Remove Additional Images")), "chkRemoveImagesAdditional");
                   for (QCheckBox *b : {chkRemoveImagesFront, chkRemoveImagesBack, chkRemoveImagesAdditional}) {
                       // The three boxes share one tag and have no editor, so they are kept in
                       // m_imageBoxes and not in m_columns. Code that walks the columns has to
                       // treat them separately, as acnClearAllExecute and CheckedTags do.
                       b->setProperty("Tag", kImageTag);
                       m_imageBoxes << b;
                       grid->addWidget(b, line++, 0, 1, 3);
                   }
               });
    layoutPage(tsPersonal, 1,
               {{{"labGroupCustom",
                  QStringLiteral("Custom"),
                  {{44, "GROUP_NAME", K::Lookup, dbeGroupName, "chkGroupName", "labGroupName", QStringLiteral("Group:")},
                   {45, "CUSTOM1", K::Text, dbeCustom1, "chkCustom1", "labCustom1", QString(), labCustom1},
                   {46, "CUSTOM2", K::Text, dbeCustom2, "chkCustom2", "labCustom2", QString(), labCustom2},
                   {43, "CUSTOM3", K::Lookup, dbeCustom3, "chkCustom3", "labCustom3", QString(), labCustom3}}},
                 {"labGroupNotes",
                  QStringLiteral("Notes / Links"),
                  {{47, "DESCRIPTION", K::Memo, dbeDescription, "chkDescription", "labDescription", QStringLiteral("Description:")},
                   {48, "NOTE", K::Memo, dbeNote, "chkNote", "labNote", QStringLiteral("Note:")},
                   {49, "WEB_LINK1", K::Text, dbeWebLink1, "chkWebLink1", "labWebLink1", QStringLiteral("Web link 1:")},
                   {50, "WEB_LINK2", K::Text, dbeWebLink2, "chkWebLink2", "labWebLink2", QStringLiteral("Web link 2:")}}}}},
               {});

    // coupling of editor and box
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column c = m_columns[i];
        // The handlers keep the index, not the column, and look it up when they run. Entries of
        // m_columns must therefore not be moved or removed after this loop.
        const auto changed = vx::guard([this, i] { dbeOnEditValueChanged(m_columns[i]); });
        if (auto *d = qobject_cast<vx::DateField *>(c.editor))
            connect(d, &vx::DateField::dateChanged, this, changed); // the date taken, not each key
        else if (auto *e = qobject_cast<QLineEdit *>(c.editor))
            connect(e, &QLineEdit::textChanged, this, changed);
        else if (auto *b = qobject_cast<QComboBox *>(c.editor)) {
            connect(b, &QComboBox::currentTextChanged, this, changed);
            // An editable box has an inner line edit that receives clicks and keys itself, so the
            // filter is needed on both. The country box is not made editable and has no line edit.
            if (b->lineEdit())
                b->lineEdit()->installEventFilter(this);
            b->installEventFilter(this);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(c.editor))
            connect(m, &QPlainTextEdit::textChanged, this, vx::guard([this, i, m] {
                        // a memo holds no more than its column
                        if (m->toPlainText().size() > kMemoLimit) {
                            // setPlainText would otherwise emit textChanged and enter this handler
                            // again from within. Pasting 4005 characters keeps the first 4000; the
                            // cursor, which setPlainText moves to the start, is put back at the
                            // end. The blocker ends with this block, and the box is updated by the
                            // direct call after it.
                            const QSignalBlocker quiet(m);
                            m->setPlainText(m->toPlainText().left(kMemoLimit));
                            m->moveCursor(QTextCursor::End);
                        }
                        dbeOnEditValueChanged(m_columns[i]);
                    }));
        connect(c.check, &QCheckBox::toggled, this, vx::guard([this, i] { chkOnEditValueChanged(m_columns[i]); }));
    }
}

// Returns a pointer into m_columns, valid only while that table is unchanged, or nullptr for an
// unknown tag. The page is not compared, so a tag has to be unique across both pages for this to
// find the right column.
const TfrmVarnexCollectionMultiEdit::Column *TfrmVarnexCollectionMultiEdit::columnOf(int ATag) const
{
    for (const Column &c : m_columns)
        if (c.tag == ATag)
            return &c;
    return nullptr;
}

QCheckBox *TfrmVarnexCollectionMultiEdit::CheckBoxOf(int ATag) const
{
    const Column *c = columnOf(ATag);
    return c ? c->check : nullptr;
}

// Gives the content as text for any kind of editor, mainly so that emptiness can be tested in one
// way. For the country box this is the shown name, not the key; GetEditValue supplies the key.
QString TfrmVarnexCollectionMultiEdit::editorText(const Column &c) const
{
    switch (c.kind) {
    case EditorKind::Text:
    case EditorKind::Number:
        return static_cast<QLineEdit *>(c.editor)->text();
    case EditorKind::Lookup:
    case EditorKind::CountryLookup:
        return static_cast<QComboBox *>(c.editor)->currentText();
    case EditorKind::Date:
        // An invalid date formats as an empty string, so a date editor without a date counts as
        // empty like the others.
        return static_cast<vx::DateField *>(c.editor)->date().toString(QStringLiteral("yyyy-MM-dd"));
    case EditorKind::Memo:
        return static_cast<QPlainTextEdit *>(c.editor)->toPlainText();
    }
    return QString();
}

void TfrmVarnexCollectionMultiEdit::clearEditor(const Column &c)
{
    switch (c.kind) {
    case EditorKind::Text:
    case EditorKind::Number:
        static_cast<QLineEdit *>(c.editor)->clear();
        break;
    case EditorKind::Lookup:
    case EditorKind::CountryLookup: {
        auto *b = static_cast<QComboBox *>(c.editor);
        // An editable box can hold typed text that matches no item, so both the selection and the
        // text are reset.
        b->setCurrentIndex(-1);
        if (b->isEditable())
            b->setEditText(QString());
        break;
    }
    case EditorKind::Date:
        static_cast<vx::DateField *>(c.editor)->setDate(QDate());
        break;
    case EditorKind::Memo:
        static_cast<QPlainTextEdit *>(c.editor)->clear();
        break;
    }
}

// Ticks the box when the editor holds more than blanks and unticks it otherwise. Unticking leads
// into chkOnEditValueChanged, which clears what is left: if "a" is replaced by a single blank, the
// box goes off and the blank is removed too. The resulting change signal finds the box already
// off, and setChecked without a change emits nothing, so the exchange ends there.
void TfrmVarnexCollectionMultiEdit::dbeOnEditValueChanged(const Column &c)
{
    const bool filled = !editorText(c).trimmed().isEmpty();
    for (const Column &other : m_columns)
        if (other.tag == c.tag && other.page == c.page)
            other.check->setChecked(filled);
}

void TfrmVarnexCollectionMultiEdit::chkOnEditValueChanged(const Column &c)
{
    // unticking a box clears its editor; ticking one beside an empty editor asks for the column to
    // be emptied
    if (c.check->isChecked())
        return;
    // The emptiness test avoids clearing an editor that is already empty, which is the usual case
    // when the untick came from the user deleting the text.
    for (const Column &other : m_columns)
        if (other.tag == c.tag && other.page == c.page && !editorText(other).isEmpty())
            clearEditor(other);
}

void TfrmVarnexCollectionMultiEdit::acnClearAllExecute()
{
    for (const Column &c : m_columns) {
        clearEditor(c);
        // Clearing a filled editor already unticks its box through the change signal, but a box
        // ticked beside an empty editor gets no such signal and has to be reset here.
        c.check->setChecked(false);
    }
    for (QCheckBox *b : m_imageBoxes)
        b->setChecked(false);
}

QString TfrmVarnexCollectionMultiEdit::GetFieldName(int ATag) const
{
    // The image boxes have no entry in m_columns, so their tag is answered before the lookup. An
    // unknown tag gives an empty name.
    if (ATag == kImageTag)
        return QStringLiteral("IMAGE");
    const Column *c = columnOf(ATag);
    return c ? c->column : QString();
}

// Returns the value for a tag as a string; empty means no value, whether the tag is unknown, the
// editor is empty or a number cannot be read. It does not look at the check box, so the caller has
// to know from CheckedTags that an empty result stands for a column to be emptied.
QString TfrmVarnexCollectionMultiEdit::GetEditValue(int ATag) const
{
    const Column *c = columnOf(ATag);
    if (!c)
        return QString();
    // Has to come before editorText, which reads only the date the field has already taken.
    // Although this method is const, the call can change the editor.
    if (c->kind == EditorKind::Date)
        static_cast<vx::DateField *>(c->editor)->takeTyped(); // a date typed just before
    const QString text = editorText(*c);
    switch (c->kind) {
    case EditorKind::CountryLookup: {
        if (text.trimmed().isEmpty())
            return QString();
        // The value of a country is the data stored with the selected item, not its visible name.
        // Without a selected item there is no data and the result is empty.
        const QVariant id = static_cast<QComboBox *>(c->editor)->currentData();
        return id.isValid() ? id.toString() : QString();
    }
    case EditorKind::Lookup:
        // Blanks alone count as no value, but other text is returned as typed, including blanks
        // around it.
        return text.trimmed().isEmpty() ? QString() : text;
    case EditorKind::Number: {
        // an empty number editor states no value (a year 0 would be written otherwise)
        const QString t = text.trimmed();
        bool ok = false;
        // The text is normalised by the conversion: "007" becomes "7", while "" and "-" fail and
        // give an empty string. The widest editor allows 18 characters, which always fits into 64
        // bits.
        const qlonglong n = t.toLongLong(&ok);
        return ok ? QString::number(n) : QString();
    }
    default:
        return text;
    }
}

// Lists page 0, then the image boxes, then page 1, each in layout order and not sorted by tag.
// kImageTag appears once per ticked image box: with Name, both the front and back image boxes and
// Note ticked, the result is 1, kImageTag, kImageTag, 48.
QList<int> TfrmVarnexCollectionMultiEdit::CheckedTags() const
{
    QList<int> tags;
    for (int page = 0; page < 2; ++page) {
        for (const Column &c : m_columns)
            if (c.page == page && c.check->isChecked())
                tags << c.tag;
        if (page == 0)
            for (QCheckBox *b : m_imageBoxes)
                if (b->isChecked())
                    tags << kImageTag;
    }
    return tags;
}

// Fills a box the first time it is used. A box that already has items is left alone, so later
// changes to the underlying table do not show up in it; one that stayed empty is tried again at
// the next press.
void TfrmVarnexCollectionMultiEdit::LookupOpen(QComboBox *Box)
{
    vx::AppContext &ctx = vx::AppContext::current();
    TDMVarnexList *lists = ctx.DMVarnexList;
    if (!lists || !Box || Box->count() > 0)
        return;
    // Filling can change the current text of the box. Without the blocker that would look like an
    // entry by the user and tick the column's check box.
    const QSignalBlocker quiet(Box);
    if (Box == dbeCountryName) {
        if (!lists->tabCountry->isActive())
            lists->SetDataSetCountry(true);
        CollectionHoldings::fillKeyedList(Box, lists->tabCountry);
        return;
    }
    for (const ValueListSource &l : kValueLists)
        if (Box->objectName() == QLatin1String(l.box))
            fillValueListBox(Box, l);
}

// Sees the press before the box does, so the list is filled by the time the popup opens or the key
// is handled. The event itself is passed on, not consumed.
bool TfrmVarnexCollectionMultiEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        auto *box = qobject_cast<QComboBox *>(watched);
        // The press may have reached the inner line edit, whose parent is the combo box.
        if (!box && watched->parent())
            box = qobject_cast<QComboBox *>(watched->parent());
        if (box)
            vx::runGuarded([this, box] { LookupOpen(box); });
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmVarnexCollectionMultiEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; only a show requested by the program runs FormShow.
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexCollectionMultiEdit::FormShow()
{
    SetLabelHints(this);
    SetButtonHints(this);
}

void TfrmVarnexCollectionMultiEdit::acnSaveCloseExecute()
{
    // the editor being typed in hands over its text
    focusNextChild();
    // Closing leaves the editors as they are, so the tags and values can still be read after the
    // dialog has been accepted.
    done(QDialog::Accepted);
}

void TfrmVarnexCollectionMultiEdit::acnCancelCloseExecute()
{
    // The entries are not reset here; the Rejected result alone tells the caller to ignore them.
    done(QDialog::Rejected);
}
