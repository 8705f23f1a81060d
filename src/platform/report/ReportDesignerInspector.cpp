/*
 * Shows the properties of whatever is selected in the report designer and turns changes of the
 * controls into undoable edits of the document; a separate dialog takes paper, orientation and
 * margins. reload() picks the page that fits the selection and fills it from the template, and the
 * controls write back through editObjects(), editBand() or the document's setBandHeight(). The
 * document's changed signal leads to reload() again, so m_loading is set while controls are filled
 * and their handlers return early; without it, showing an object would edit it. The condition
 * editor inside the pages keeps a flag of its own for the same purpose. The page dialog leaves the
 * document alone: it starts from a given setup and hands back a new one through pageSetup().
 */
#include "platform/report/ReportDesignerInspector.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/ReportDesignerDocument.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// Gives a widget its object name and returns it with its own type, so that creating, naming and
// assigning fit in one expression. The names are what findChild() and style sheet selectors go by.
template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The position in this array is the index in the operator box of a test row: addRow() looks the
// operator up here and condition() reads it back by index. opTexts() must therefore list its
// captions in the same order and number; index 3, for example, is LessOrEqual and "<=".
const ReportTest::Op kOps[] = {ReportTest::Op::Equal, ReportTest::Op::NotEqual, ReportTest::Op::Less,
                               ReportTest::Op::LessOrEqual, ReportTest::Op::Greater, ReportTest::Op::GreaterOrEqual,
                               ReportTest::Op::Empty, ReportTest::Op::NotEmpty};
QStringList opTexts()
{
    return {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
            QStringLiteral(">="), RS(SiLang::rsDesignerOpEmpty),
            RS(SiLang::rsDesignerOpNotEmpty)};
}

// Positions match the items of cmbAlign and cmbVAlign. The handler turns an index into a flag and
// reload() turns the flag back into an index, so a new entry needs a caption at the same place,
// and the remainders 4 and 3 in reload() have to follow the array lengths.
const Qt::Alignment kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
const Qt::Alignment kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};

// The order in which the kinds are offered. cmbBandKind keeps the kind as item data and not as an
// index, so entries can be rearranged here without changing what a choice means.
const ReportBand::Kind kBandKinds[] = {ReportBand::Kind::ReportTitle, ReportBand::Kind::PageHeader,
                                       ReportBand::Kind::ColumnHeader, ReportBand::Kind::MasterData,
                                       ReportBand::Kind::DetailData, ReportBand::Kind::GroupHeader,
                                       ReportBand::Kind::GroupFooter, ReportBand::Kind::PageFooter,
                                       ReportBand::Kind::Summary};

// Marks an editor as holding a faulty expression. An empty style sheet takes the marking away
// again and lets the normal look of the application through.
void showProblem(QWidget *editor, bool bad)
{
    editor->setStyleSheet(bad ? QStringLiteral("color: #c00000; background: #ffe8e8;") : QString());
}

// The caption of the font button, with the size in the notation of the user's locale. Four
// significant digits keep sizes between whole points readable: 9.75 stays 9.75, and 10 is shown
// without decimals.
QString fontText(const ReportFont &font)
{
    QString text = QStringLiteral("%1, %2 pt").arg(font.family, QLocale().toString(font.pointSize, 'g', 4));
    if (font.bold)
        text += QStringLiteral(", ") + RS(SiLang::rsDesignerBold);
    if (font.italic)
        text += QStringLiteral(", ") + RS(SiLang::rsDesignerItalic);
    if (font.underline)
        text += QStringLiteral(", ") + RS(SiLang::rsDesignerUnderline);
    return text;
}

void setColourButton(QAbstractButton *button, const QColor &colour)
{
    QPixmap swatch(16, 12);
    // A new pixmap has undefined contents, so it is filled in either case; an invalid colour,
    // which stands for no fill, gives a transparent swatch.
    swatch.fill(colour.isValid() ? colour : QColor(Qt::transparent));
    button->setIcon(QIcon(swatch));
}

} // namespace

// The switch has no default branch, so a compiler that checks enum switches can point at a kind
// that lacks a caption. The return after it serves values outside the enum.
QString bandKindCaption(ReportBand::Kind kind)
{
    switch (kind) {
    case ReportBand::Kind::ReportTitle: return RS(SiLang::rsDesignerBandReportTitle);
    case ReportBand::Kind::PageHeader: return RS(SiLang::rsDesignerBandPageHeader);
    case ReportBand::Kind::ColumnHeader: return RS(SiLang::rsDesignerBandColumnHeader);
    case ReportBand::Kind::MasterData: return RS(SiLang::rsDesignerBandMasterData);
    case ReportBand::Kind::DetailData: return RS(SiLang::rsDesignerBandDetailData);
    case ReportBand::Kind::GroupHeader: return RS(SiLang::rsDesignerBandGroupHeader);
    case ReportBand::Kind::GroupFooter: return RS(SiLang::rsDesignerBandGroupFooter);
    case ReportBand::Kind::PageFooter: return RS(SiLang::rsDesignerBandPageFooter);
    case ReportBand::Kind::Summary: return RS(SiLang::rsDesignerBandSummary);
    }
    return QString();
}

// A copy of the list of kinds, in the order in which the inspector's own box offers them.
QList<ReportBand::Kind> allBandKinds()
{
    return QList<ReportBand::Kind>(std::begin(kBandKinds), std::end(kBandKinds));
}

// Visibility

ReportConditionEditor::ReportConditionEditor(ReportDesignerDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    cmbMatch = new QComboBox(this);
    cmbMatch->addItem(RS(SiLang::rsDesignerMatchAll));
    cmbMatch->addItem(RS(SiLang::rsDesignerMatchAny));
    grdTests = new QTableWidget(0, 3, this);
    grdTests->setHorizontalHeaderLabels({RS(SiLang::rsDesignerTestField), RS(SiLang::rsDesignerTestOp),
                                         RS(SiLang::rsDesignerTestValue)});
    grdTests->verticalHeader()->hide();
    grdTests->horizontalHeader()->setStretchLastSection(true);
    grdTests->setColumnWidth(0, 140);
    grdTests->setColumnWidth(1, 70);
    grdTests->setMinimumHeight(90);
    btnAddTest = new QToolButton(this);
    btnAddTest->setText(RS(SiLang::rsDesignerAddTest));
    btnRemoveTest = new QToolButton(this);
    btnRemoveTest->setText(RS(SiLang::rsDesignerRemoveTest));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAddTest);
    buttons->addWidget(btnRemoveTest);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cmbMatch);
    layout->addWidget(grdTests);
    layout->addLayout(buttons);

    // The item order carries the meaning: index 0 is "all tests", index 1 "any test", as
    // setCondition() and condition() assume.
    connect(cmbMatch, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            emit edited();
    });
    // Adding a row does not emit edited: the new test has no field yet and condition() leaves such
    // rows out, so the condition is still the same. The field cell is opened for typing, and the
    // change of its text is what reports the edit.
    connect(btnAddTest, &QToolButton::clicked, this, [this] {
        addRow(ReportTest());
        grdTests->setCurrentCell(grdTests->rowCount() - 1, 0);
        grdTests->editItem(grdTests->item(grdTests->rowCount() - 1, 0));
    });
    connect(btnRemoveTest, &QToolButton::clicked, this, [this] {
        const int row = grdTests->currentRow();
        // currentRow() is -1 while no cell is current.
        if (row < 0)
            return;
        grdTests->removeRow(row);
        // Removing a row does not raise itemChanged, so the edit is reported by hand.
        emit edited();
    });
    // checkFields() recolours items, which raises itemChanged again; the flag it sets ends that
    // second round here instead of recursing.
    connect(grdTests, &QTableWidget::itemChanged, this, [this] {
        if (m_loading)
            return;
        checkFields();
        emit edited();
    });
}

// Appends a row for one test: field and value as items, the operator as a combo box in the middle
// column. It is used while a whole condition is loaded and also for the add button, where nothing
// else holds the loading flag.
void ReportConditionEditor::addRow(const ReportTest &test)
{
    // The earlier state is put back at the end instead of plain false. setCondition() calls this
    // in a loop with the flag already set, and clearing it after the first row would let later
    // steps of the loading count as edits.
    const bool loading = m_loading;
    m_loading = true;
    const int row = grdTests->rowCount();
    grdTests->insertRow(row);
    grdTests->setItem(row, 0, new QTableWidgetItem(test.field));
    auto *op = new QComboBox(grdTests);
    op->addItems(opTexts());
    // An operator that is not in kOps gives index 8, one past the last item, and the box then
    // shows no choice; condition() reads that as index 0, Equal.
    op->setCurrentIndex(int(std::find(std::begin(kOps), std::end(kOps), test.op) - std::begin(kOps)));
    connect(op, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            emit edited();
    });
    // The table takes ownership of the box and deletes it together with its row, so no pointer to
    // it is kept; condition() fetches it again through cellWidget().
    grdTests->setCellWidget(row, 1, op);
    grdTests->setItem(row, 2, new QTableWidgetItem(test.value));
    m_loading = loading;
}

// Replaces what is shown without emitting edited. Dropping the row count to 0 first deletes the
// old items and operator boxes, so nothing of the previous condition is left among the new rows.
void ReportConditionEditor::setCondition(const ReportCondition &condition)
{
    m_loading = true;
    cmbMatch->setCurrentIndex(condition.matchAll ? 0 : 1);
    grdTests->setRowCount(0);
    for (const ReportTest &test : condition.tests)
        addRow(test);
    m_loading = false;
}

// Builds the condition from the table as it stands. Rows without a field are left out, so a row
// just added has no effect until its field is filled in; with three rows and the second one empty,
// the result has two tests. The field is trimmed, the value is taken as typed because blanks in it
// may matter to a comparison.
ReportCondition ReportConditionEditor::condition() const
{
    ReportCondition result;
    result.matchAll = cmbMatch->currentIndex() == 0;
    for (int row = 0; row < grdTests->rowCount(); ++row) {
        ReportTest test;
        test.field = grdTests->item(row, 0) ? grdTests->item(row, 0)->text().trimmed() : QString();
        if (test.field.isEmpty())
            continue;
        const auto *op = qobject_cast<QComboBox *>(grdTests->cellWidget(row, 1));
        // A box without a choice reports -1, and a missing box counts as 0; the bounds keep the
        // index inside kOps, from 0 to 7.
        test.op = kOps[qBound(0, op ? op->currentIndex() : 0, int(std::size(kOps)) - 1)];
        test.value = grdTests->item(row, 2) ? grdTests->item(row, 2)->text() : QString();
        result.tests.append(test);
    }
    return result;
}

// Colours the fields the document finds fault with and reports the reasons. It ends by clearing
// the loading flag, not by restoring it, so it must be called while nothing is being loaded, as
// the itemChanged handler makes sure.
void ReportConditionEditor::checkFields()
{
    m_loading = true;
    for (int row = 0; row < grdTests->rowCount(); ++row) {
        QTableWidgetItem *item = grdTests->item(row, 0);
        if (!item)
            continue;
        const QString problem = m_document->checkExpression(item->text());
        // A default brush hands the text colour back to the view's palette, which removes an
        // earlier red.
        item->setForeground(problem.isEmpty() ? QBrush() : QBrush(QColor(0xc0, 0, 0)));
        if (!problem.isEmpty())
            emit statusMessage(problem);
    }
    m_loading = false;
}

// Inspector

ReportDesignerInspector::ReportDesignerInspector(ReportDesignerDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("inspector"));
    pages = named(new QStackedWidget(this), "pages");
    labNothing = named(new QLabel(RS(SiLang::rsDesignerNothingSelected), this), "labNothing");
    labNothing->setWordWrap(true);
    labNothing->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    pages->addWidget(labNothing);
    m_textPage = makeTextPage();
    m_picturePage = makePicturePage();
    m_shapePage = makeShapePage();
    m_bandPage = makeBandPage();
    // The pages are created without a parent. setWidget() moves each of them into the viewport of
    // its scroll area, which then owns it, so the widget the stack knows is the scroll area and
    // not the page; reload() climbs two parents to reach it.
    for (QWidget *page : {m_textPage, m_picturePage, m_shapePage, m_bandPage}) {
        auto *scroll = new QScrollArea(pages);
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        pages->addWidget(scroll);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pages);

    connect(m_document, &ReportDesignerDocument::selectionChanged, this, &ReportDesignerInspector::reload);
    // While a mouse drag runs, the template changes with the movement; refilling the controls is
    // skipped for that time.
    connect(m_document, &ReportDesignerDocument::changed, this, [this] {
        if (!m_document->isLive())
            reload();
    });
    // The first filling needs the controls of the four pages, so it has to stay behind their
    // creation.
    reload();
}

// Makes the visibility editor of one page. The text, picture, shape and band pages have one each,
// and all share this handler, which decides by the selection whether the condition goes to the
// band or to the objects.
ReportConditionEditor *ReportDesignerInspector::makeVisibility(QWidget *page)
{
    auto *editor = new ReportConditionEditor(m_document, page);
    connect(editor, &ReportConditionEditor::statusMessage, this, &ReportDesignerInspector::statusMessage);
    connect(editor, &ReportConditionEditor::edited, this, [this, editor] {
        if (m_loading)
            return;
        // The condition is read once and the lambdas below refer to this local by reference, so
        // the change must have been carried out by the time editBand() or editObjects() returns.
        // The other handlers with reference captures rely on the same.
        const ReportCondition condition = editor->condition();
        const QString text = RS(SiLang::rsDesignerUndoVisibility);
        if (m_document->selection().isBand())
            editBand(text, [&](ReportBand &b) { b.visibility = condition; });
        else
            editObjects(text, [&](ReportObject &o) { o.visibility = condition; });
    });
    return editor;
}

// Builds the page for text objects and connects its controls. Alignment, frame and format are each
// written as a group: changing one control stores the whole group for the selected texts. With a
// left/top and a right/bottom text selected and the first one shown, choosing "middle" makes both
// left/middle.
QWidget *ReportDesignerInspector::makeTextPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);

    edtExpression = named(new QLineEdit(page), "edtExpression");
    btnInsertField = named(new QToolButton(page), "btnInsertField");
    btnInsertField->setText(RS(SiLang::rsDesignerInsertField));
    btnInsertField->setPopupMode(QToolButton::InstantPopup);
    btnInsertField->setMenu(new QMenu(btnInsertField));
    // The menu is filled each time it opens, so it offers the data sets the document has at that
    // moment.
    connect(btnInsertField->menu(), &QMenu::aboutToShow, this, &ReportDesignerInspector::fillFieldMenu);
    auto *expressionRow = new QHBoxLayout;
    expressionRow->addWidget(edtExpression, 1);
    expressionRow->addWidget(btnInsertField);
    form->addRow(RS(SiLang::rsDesignerText), expressionRow);
    // editingFinished comes with Return or on leaving the field, so typing a text makes one undo
    // step and not one per key. An expression with a problem is marked and reported but stored all
    // the same, so unfinished work is not lost.
    connect(edtExpression, &QLineEdit::editingFinished, this, [this] {
        if (m_loading)
            return;
        checkField(edtExpression);
        const QString text = edtExpression->text();
        editObjects(RS(SiLang::rsDesignerUndoText), [&](ReportObject &o) { o.text = text; });
    });

    btnFont = named(new QPushButton(page), "btnFont");
    form->addRow(RS(SiLang::rsDesignerFont), btnFont);
    connect(btnFont, &QPushButton::clicked, this, &ReportDesignerInspector::chooseFont);

    cmbAlign = named(new QComboBox(page), "cmbAlign");
    cmbAlign->addItems({RS(SiLang::rsDesignerAlignLeft), RS(SiLang::rsDesignerAlignCenter),
                        RS(SiLang::rsDesignerAlignRight), RS(SiLang::rsDesignerAlignJustify)});
    cmbVAlign = named(new QComboBox(page), "cmbVAlign");
    cmbVAlign->addItems({RS(SiLang::rsDesignerAlignTop), RS(SiLang::rsDesignerAlignMiddle),
                         RS(SiLang::rsDesignerAlignBottom)});
    auto *alignRow = new QHBoxLayout;
    alignRow->addWidget(cmbAlign);
    alignRow->addWidget(cmbVAlign);
    form->addRow(RS(SiLang::rsDesignerAlignment), alignRow);
    const auto alignmentEdited = [this] {
        if (m_loading)
            return;
        // The two indexes become one flag value: 2 and 1 give AlignRight | AlignVCenter. An empty
        // choice, -1, counts as the first entry.
        const Qt::Alignment a = kHorizontal[qMax(0, cmbAlign->currentIndex())] | kVertical[qMax(0, cmbVAlign->currentIndex())];
        editObjects(RS(SiLang::rsDesignerUndoAlignment), [&](ReportObject &o) { o.alignment = a; });
    };
    connect(cmbAlign, &QComboBox::currentIndexChanged, this, alignmentEdited);
    connect(cmbVAlign, &QComboBox::currentIndexChanged, this, alignmentEdited);

    chkFrameLeft = named(new QCheckBox(RS(SiLang::rsDesignerFrameLeft), page), "chkFrameLeft");
    chkFrameTop = named(new QCheckBox(RS(SiLang::rsDesignerFrameTop), page), "chkFrameTop");
    chkFrameRight = named(new QCheckBox(RS(SiLang::rsDesignerFrameRight), page), "chkFrameRight");
    chkFrameBottom = named(new QCheckBox(RS(SiLang::rsDesignerFrameBottom), page), "chkFrameBottom");
    spnFrameWidth = named(new QDoubleSpinBox(page), "spnFrameWidth");
    // The spin box holds a value set from outside to this range and to its two decimals. A stored
    // width of 0 is therefore shown as 0.05, and ticking a side then stores 0.05 as well, because
    // sides and width are written together.
    spnFrameWidth->setRange(0.05, 5);
    spnFrameWidth->setSingleStep(0.1);
    spnFrameWidth->setSuffix(QStringLiteral(" mm"));
    auto *frameRow = new QGridLayout;
    frameRow->addWidget(chkFrameLeft, 0, 0);
    frameRow->addWidget(chkFrameTop, 0, 1);
    frameRow->addWidget(chkFrameRight, 1, 0);
    frameRow->addWidget(chkFrameBottom, 1, 1);
    form->addRow(RS(SiLang::rsDesignerFrame), frameRow);
    form->addRow(RS(SiLang::rsDesignerFrameWidth), spnFrameWidth);
    // Collects the ticked sides into one bit set; left and bottom ticked give Left | Bottom, and
    // no tick leaves NoSide.
    const auto frameEdited = [this] {
        if (m_loading)
            return;
        quint8 sides = ReportItem::NoSide;
        if (chkFrameLeft->isChecked())
            sides |= ReportItem::Left;
        if (chkFrameTop->isChecked())
            sides |= ReportItem::Top;
        if (chkFrameRight->isChecked())
            sides |= ReportItem::Right;
        if (chkFrameBottom->isChecked())
            sides |= ReportItem::Bottom;
        const double width = spnFrameWidth->value();
        editObjects(RS(SiLang::rsDesignerUndoFrame), [&](ReportObject &o) {
            o.frameSides = sides;
            o.frameWidth = width;
        });
    };
    for (QCheckBox *c : {chkFrameLeft, chkFrameTop, chkFrameRight, chkFrameBottom})
        connect(c, &QCheckBox::toggled, this, frameEdited);
    connect(spnFrameWidth, &QDoubleSpinBox::editingFinished, this, frameEdited);

    btnFill = named(new QToolButton(page), "btnFill");
    btnFill->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnFill->setPopupMode(QToolButton::InstantPopup);
    auto *fillMenu = new QMenu(btnFill);
    fillMenu->addAction(RS(SiLang::rsDesignerFillChoose), this, [this] { chooseColour(true); });
    // An invalid colour means no fill; reload() shows it as a transparent swatch with the caption
    // for none.
    fillMenu->addAction(RS(SiLang::rsDesignerFillNone), this, [this] {
        editObjects(RS(SiLang::rsDesignerUndoFill), [](ReportObject &o) { o.fill = QColor(); });
    });
    btnFill->setMenu(fillMenu);
    form->addRow(RS(SiLang::rsDesignerFill), btnFill);

    cmbFormat = named(new QComboBox(page), "cmbFormat");
    // The items must stand in the order of the values of ReportFormat::Kind, since the index is
    // cast to the kind when edited and the kind to the index when shown.
    cmbFormat->addItems({RS(SiLang::rsDesignerFormatGeneral), RS(SiLang::rsDesignerFormatNumber),
                         RS(SiLang::rsDesignerFormatDate), RS(SiLang::rsDesignerFormatCurrency)});
    spnDecimals = named(new QSpinBox(page), "spnDecimals");
    spnDecimals->setRange(0, 10);
    chkThousands = named(new QCheckBox(RS(SiLang::rsDesignerThousands), page), "chkThousands");
    edtSymbol = named(new QLineEdit(page), "edtSymbol");
    edtPattern = named(new QLineEdit(page), "edtPattern");
    edtPattern->setPlaceholderText(QStringLiteral("dd.MM.yyyy"));
    form->addRow(RS(SiLang::rsDesignerFormat), cmbFormat);
    form->addRow(RS(SiLang::rsDesignerDecimals), spnDecimals);
    form->addRow(QString(), chkThousands);
    form->addRow(RS(SiLang::rsDesignerSymbol), edtSymbol);
    form->addRow(RS(SiLang::rsDesignerPattern), edtPattern);
    // Builds a format from the controls. Symbol and pattern are taken over just for the kinds that
    // use them, currency and date, so text left in a disabled field does not get into another kind
    // of format.
    const auto formatEdited = [this] {
        if (m_loading)
            return;
        ReportFormat f;
        f.kind = ReportFormat::Kind(qMax(0, cmbFormat->currentIndex()));
        f.decimals = spnDecimals->value();
        f.thousands = chkThousands->isChecked();
        f.symbol = f.kind == ReportFormat::Kind::Currency ? edtSymbol->text() : QString();
        f.pattern = f.kind == ReportFormat::Kind::Date ? edtPattern->text() : QString();
        editObjects(RS(SiLang::rsDesignerUndoFormat), [&](ReportObject &o) {
            // a number keeps its display format (an amount's ",0.00##")
            const bool number = f.kind == ReportFormat::Kind::Number || f.kind == ReportFormat::Kind::Currency;
            const bool wasNumber = o.format.kind == ReportFormat::Kind::Number || o.format.kind == ReportFormat::Kind::Currency;
            // Each object gets its own copy, because the pattern to keep may differ from one to
            // the next. For an amount with pattern ",0.00##", ticking the thousands box gives an f
            // without pattern; both formats are numeric, so ",0.00##" stays. Switching to general
            // drops it, and going back to number does not bring it back.
            ReportFormat kept = f;
            if (number && wasNumber)
                kept.pattern = o.format.pattern;
            o.format = kept;
        });
    };
    connect(cmbFormat, &QComboBox::currentIndexChanged, this, formatEdited);
    connect(spnDecimals, &QSpinBox::editingFinished, this, formatEdited);
    connect(chkThousands, &QCheckBox::toggled, this, formatEdited);
    connect(edtSymbol, &QLineEdit::editingFinished, this, formatEdited);
    connect(edtPattern, &QLineEdit::editingFinished, this, formatEdited);

    chkWordWrap = named(new QCheckBox(RS(SiLang::rsDesignerWordWrap), page), "chkWordWrap");
    chkGrow = named(new QCheckBox(RS(SiLang::rsDesignerGrow), page), "chkGrow");
    form->addRow(QString(), chkWordWrap);
    form->addRow(QString(), chkGrow);
    connect(chkWordWrap, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            editObjects(RS(SiLang::rsDesignerUndoWordWrap), [&](ReportObject &o) { o.wordWrap = on; });
    });
    connect(chkGrow, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            editObjects(RS(SiLang::rsDesignerUndoGrow), [&](ReportObject &o) { o.grow = on; });
    });

    textVisibility = named(makeVisibility(page), "textVisibility");
    form->addRow(RS(SiLang::rsDesignerVisible), textVisibility);
    return page;
}

// Builds the page for pictures. A picture comes either from a column of the data or from bytes
// embedded in the template; choosing one source here or in loadPictureFile() clears the other, so
// that both are not set at once.
QWidget *ReportDesignerInspector::makePicturePage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    cmbPictureField = named(new QComboBox(page), "cmbPictureField");
    btnPictureFile = named(new QPushButton(RS(SiLang::rsDesignerPictureFile), page), "btnPictureFile");
    chkKeepAspect = named(new QCheckBox(RS(SiLang::rsDesignerKeepAspect), page), "chkKeepAspect");
    form->addRow(RS(SiLang::rsDesignerPictureField), cmbPictureField);
    form->addRow(QString(), btnPictureFile);
    form->addRow(QString(), chkKeepAspect);
    connect(cmbPictureField, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        // The item data is the pair of set and column, or an empty list for the embedded picture.
        // value() returns an empty string past the end, so that choice clears the binding without
        // a case of its own, and leaves the embedded bytes as they are.
        const QStringList parts = cmbPictureField->currentData().toStringList();
        editObjects(RS(SiLang::rsDesignerUndoPicture), [&](ReportObject &o) {
            o.dataSet = parts.value(0);
            o.field = parts.value(1);
            if (!o.dataSet.isEmpty())
                o.png.clear();
        });
    });
    connect(btnPictureFile, &QPushButton::clicked, this, &ReportDesignerInspector::loadPictureFile);
    connect(chkKeepAspect, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            editObjects(RS(SiLang::rsDesignerUndoKeepAspect), [&](ReportObject &o) { o.keepAspectRatio = on; });
    });
    pictureVisibility = named(makeVisibility(page), "pictureVisibility");
    form->addRow(RS(SiLang::rsDesignerVisible), pictureVisibility);
    return page;
}

// Builds the page for objects that are neither text nor picture. Their line uses the same two
// properties as the frame of a text, frameWidth and frameColor, here with a wider range.
QWidget *ReportDesignerInspector::makeShapePage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    spnLineWidth = named(new QDoubleSpinBox(page), "spnLineWidth");
    spnLineWidth->setRange(0.05, 10);
    spnLineWidth->setSingleStep(0.1);
    spnLineWidth->setSuffix(QStringLiteral(" mm"));
    btnLineColor = named(new QPushButton(RS(SiLang::rsDesignerColourChoose), page), "btnLineColor");
    form->addRow(RS(SiLang::rsDesignerLineWidth), spnLineWidth);
    form->addRow(RS(SiLang::rsDesignerLineColour), btnLineColor);
    connect(spnLineWidth, &QDoubleSpinBox::editingFinished, this, [this] {
        if (m_loading)
            return;
        const double width = spnLineWidth->value();
        editObjects(RS(SiLang::rsDesignerUndoLineWidth), [&](ReportObject &o) { o.frameWidth = width; });
    });
    connect(btnLineColor, &QPushButton::clicked, this, [this] { chooseColour(false); });
    shapeVisibility = named(makeVisibility(page), "shapeVisibility");
    form->addRow(RS(SiLang::rsDesignerVisible), shapeVisibility);
    return page;
}

// Builds the page for a selected band. Which controls are enabled depends on the kind of the band
// and is settled in reload(), as is the upper limit of the height.
QWidget *ReportDesignerInspector::makeBandPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    cmbBandKind = named(new QComboBox(page), "cmbBandKind");
    for (ReportBand::Kind kind : kBandKinds)
        cmbBandKind->addItem(bandKindCaption(kind), int(kind));
    cmbBandDataSet = named(new QComboBox(page), "cmbBandDataSet");
    spnBandHeight = named(new QDoubleSpinBox(page), "spnBandHeight");
    spnBandHeight->setDecimals(1);
    spnBandHeight->setSuffix(QStringLiteral(" mm"));
    edtGroupCondition = named(new QLineEdit(page), "edtGroupCondition");
    chkKeepTogether = named(new QCheckBox(RS(SiLang::rsDesignerKeepTogether), page), "chkKeepTogether");
    chkPrintIfDetailEmpty = named(new QCheckBox(RS(SiLang::rsDesignerPrintIfDetailEmpty), page), "chkPrintIfDetailEmpty");
    chkStartNewPage = named(new QCheckBox(RS(SiLang::rsDesignerStartNewPage), page), "chkStartNewPage");
    form->addRow(RS(SiLang::rsDesignerBandKind), cmbBandKind);
    form->addRow(RS(SiLang::rsDesignerBandDataSet), cmbBandDataSet);
    form->addRow(RS(SiLang::rsDesignerBandHeight), spnBandHeight);
    form->addRow(RS(SiLang::rsDesignerGroupCondition), edtGroupCondition);
    form->addRow(QString(), chkKeepTogether);
    form->addRow(QString(), chkPrintIfDetailEmpty);
    form->addRow(QString(), chkStartNewPage);
    connect(cmbBandKind, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        const auto kind = ReportBand::Kind(cmbBandKind->currentData().toInt());
        editBand(RS(SiLang::rsDesignerUndoBandKind), [&](ReportBand &b) { b.kind = kind; });
    });
    connect(cmbBandDataSet, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        const QString set = cmbBandDataSet->currentData().toString();
        editBand(RS(SiLang::rsDesignerUndoBandDataSet), [&](ReportBand &b) { b.dataSet = set; });
    });
    connect(spnBandHeight, &QDoubleSpinBox::editingFinished, this, [this] {
        if (m_loading)
            return;
        QString why;
        const int band = m_document->selection().band;
        // The box shows one decimal, so leaving it must not round the stored height. A band of
        // 12.34 mm is shown as 12.3; the difference of 0.04 is below 0.05 and nothing happens,
        // while typing 12.4 differs by 0.06 and becomes an edit.
        if (band < 0 || std::abs(m_document->report().bands.at(band).height - spnBandHeight->value()) < 0.05)
            return;
        // The document may refuse a height, for instance one that is too low for the band's
        // objects. The reason then goes to the status line, and reload() puts the present height
        // back into the box.
        if (!m_document->setBandHeight(band, spnBandHeight->value(), &why)) {
            emit statusMessage(why);
            reload();
        }
    });
    connect(edtGroupCondition, &QLineEdit::editingFinished, this, [this] {
        if (m_loading)
            return;
        // As with the text of an object, a problem is shown but does not keep the condition from
        // being stored; the blanks around it are removed first.
        checkField(edtGroupCondition);
        const QString condition = edtGroupCondition->text().trimmed();
        editBand(RS(SiLang::rsDesignerUndoGroup), [&](ReportBand &b) { b.condition = condition; });
    });
    connect(chkKeepTogether, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            editBand(RS(SiLang::rsDesignerUndoKeepTogether), [&](ReportBand &b) { b.keepTogether = on; });
    });
    connect(chkPrintIfDetailEmpty, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            editBand(RS(SiLang::rsDesignerUndoPrintIfDetailEmpty), [&](ReportBand &b) { b.printIfDetailEmpty = on; });
    });
    connect(chkStartNewPage, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            editBand(RS(SiLang::rsDesignerUndoStartNewPage), [&](ReportBand &b) { b.startNewPage = on; });
    });
    bandVisibility = named(makeVisibility(page), "bandVisibility");
    form->addRow(RS(SiLang::rsDesignerVisible), bandVisibility);
    return page;
}

// The object whose properties are shown: the one with the lowest index, as the selection is kept
// in ascending order. It is null for no selection and for a selected band. The pointer leads into
// the template itself, so fetch it anew after an edit instead of keeping it.
const ReportObject *ReportDesignerInspector::firstObject() const
{
    const ReportDesignerSelection &s = m_document->selection();
    if (s.band < 0 || s.objects.isEmpty())
        return nullptr;
    return &m_document->report().bands.at(s.band).objects.at(s.objects.first());
}

// Applies a change to the selected objects of the same kind as the first one, as one undo step.
// With a text and a line selected and the text first, a new font reaches the text and leaves the
// line untouched. Without a selected object nothing is recorded.
void ReportDesignerInspector::editObjects(const QString &text, const std::function<void(ReportObject &)> &change)
{
    const ReportObject *first = firstObject();
    if (!first)
        return;
    // the properties shown are those of the first object's kind; others of the selection keep theirs
    const ReportObject::Kind kind = first->kind;
    m_document->editSelected(text, [&](ReportObject &o) {
        if (o.kind == kind)
            change(o);
    });
}

// Applies a change to the band if the band itself is selected. With objects selected,
// selection().band is set too, so isBand() is what keeps such a change from reaching their band.
void ReportDesignerInspector::editBand(const QString &text, const std::function<void(ReportBand &)> &change)
{
    const int band = m_document->selection().band;
    if (band < 0 || !m_document->selection().isBand())
        return;
    m_document->edit(text, [&](ReportTemplate &t) { change(t.bands[band]); });
}

// Marks the field according to the document's check and reports a problem in the status line.
// Returns true when the expression is sound.
bool ReportDesignerInspector::checkField(QLineEdit *edit)
{
    const QString problem = m_document->checkExpression(edit->text());
    showProblem(edit, !problem.isEmpty());
    if (!problem.isEmpty())
        emit statusMessage(problem);
    return problem.isEmpty();
}

void ReportDesignerInspector::fillFieldMenu()
{
    // Emptied first, since it is filled again on every opening and the entries would pile up
    // otherwise.
    QMenu *menu = btnInsertField->menu();
    menu->clear();
    for (const ReportSetInfo &set : m_document->dataSets()) {
        QMenu *sub = menu->addMenu(set.name);
        for (const ReportColumn &column : set.columns) {
            if (column.picture)
                continue;
            // The names are captured by value, as the action is triggered after the loop variables
            // are gone. Picture columns are passed over above; they are offered on the picture
            // page.
            sub->addAction(column.name, this, [this, set = set.name, name = column.name] {
                // Inserts at the cursor, replacing selected text: set Orders and column Total give
                // [Orders."Total"]. insert() does not raise editingFinished, so the signal is
                // emitted by hand; its handler then checks and stores the text as if it had been
                // typed.
                edtExpression->insert(QStringLiteral("[%1.\"%2\"]").arg(set, name));
                emit edtExpression->editingFinished();
            });
        }
    }
    for (const QString &special : {QStringLiteral("[Page#]"), QStringLiteral("[TotalPages#]"), QStringLiteral("[Date]")})
        menu->addAction(special, this, [this, special] {
            edtExpression->insert(special);
            emit edtExpression->editingFinished();
        });
}

// Opens the font dialog on the first object's font and gives the result to the selected objects of
// its kind. The whole font is replaced, so selected texts with different families or sizes end up
// alike.
void ReportDesignerInspector::chooseFont()
{
    const ReportObject *first = firstObject();
    if (!first)
        return;
    // A family that stands for another (Arial is served by a font of the same measures) is shown
    // as the font that serves it, and stays as it was named unless another is chosen; so do sizes
    // between the whole points the dialog offers.
    QFont current(first->font.family);
    const QString shownFamily = QFontDatabase::families().contains(first->font.family) ? first->font.family : QFontInfo(current).family();
    current.setFamily(shownFamily);
    current.setPointSizeF(first->font.pointSize);
    current.setBold(first->font.bold);
    current.setItalic(first->font.italic);
    current.setUnderline(first->font.underline);
    QFontDialog dialog(current, this);
    dialog.setObjectName(QStringLiteral("dlgFont"));
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    ReportFont font{chosen.family(), chosen.pointSizeF(), chosen.bold(), chosen.italic(), chosen.underline()};
    // The family is compared with what the dialog was opened on, not with the stored name: if
    // Arial was shown as its substitute and left alone, Arial is stored again.
    if (font.family == shownFamily)
        font.family = first->font.family;
    // The stored size survives if the chosen one rounds to the same whole number. For 9.75, which
    // rounds to 10, a dialog result of 10 keeps 9.75, and 11 is taken as 11.
    if (qRound(font.pointSize) == qRound(first->font.pointSize))
        font.pointSize = first->font.pointSize;
    // Checked after the stored size may have been put back, so the limits apply to what would
    // really be stored. A size outside them is reported and the whole choice is dropped, family
    // and style included.
    if (font.pointSize < MinFontSize || font.pointSize > MaxFontSize) {
        emit statusMessage(RS(SiLang::rsDesignerFontSize)
                               .arg(QLocale().toString(MinFontSize), QLocale().toString(MaxFontSize)));
        return;
    }
    editObjects(RS(SiLang::rsDesignerUndoFont), [&](ReportObject &o) { o.font = font; });
}

// Chooses the fill colour of a text, or with false the line colour of a shape. An object without
// fill starts the dialog at white, as an invalid colour gives it nothing to show.
void ReportDesignerInspector::chooseColour(bool fill)
{
    const ReportObject *first = firstObject();
    if (!first)
        return;
    QColorDialog dialog(fill ? (first->fill.isValid() ? first->fill : QColor(Qt::white)) : first->frameColor, this);
    dialog.setObjectName(QStringLiteral("dlgColour"));
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    const QColor colour = dialog.currentColor();
    if (fill)
        editObjects(RS(SiLang::rsDesignerUndoFill), [&](ReportObject &o) { o.fill = colour; });
    else
        editObjects(RS(SiLang::rsDesignerUndoColour), [&](ReportObject &o) { o.frameColor = colour; });
}

// Embeds a picture file in the selected pictures. The pixels are stored as PNG whatever the format
// of the file, so the template does not depend on the file afterwards.
void ReportDesignerInspector::loadPictureFile()
{
    const QString file = Dialogs::openFile(this, RS(SiLang::rsDesignerPictureFileCaption), QString(),
                                           RS(SiLang::rsDesignerPictureFilter));
    if (file.isEmpty())
        return;
    QImageReader reader(file);
    // Has to be set before read(): it applies the orientation noted in the file, as cameras write
    // it, so the stored pixels are already upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    QByteArray png;
    QBuffer buffer(&png);
    // The steps run from left to right and stop at the first failure: an unreadable file, then the
    // buffer, then the encoding. In each case the user is warned and the objects keep their
    // picture.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        Dialogs::warning(this, RS(SiLang::rsDesignerPictureUnreadable).arg(QDir::toNativeSeparators(file)));
        return;
    }
    // The binding to a column is removed along with storing the bytes, the counterpart of choosing
    // a column on the picture page.
    editObjects(RS(SiLang::rsDesignerUndoPicture), [&](ReportObject &o) {
        o.png = png;
        o.dataSet.clear();
        o.field.clear();
    });
}

// Fills the page that fits the selection: band, nothing, text, picture, or shape for the remaining
// kinds. Setting check boxes and combo boxes raises their change signals, so the loading flag must
// cover the whole filling; a return added in the middle would leave it set and the controls dead.
void ReportDesignerInspector::reload()
{
    m_loading = true;
    const ReportDesignerSelection &s = m_document->selection();
    const ReportObject *o = firstObject();
    if (s.isBand()) {
        const ReportBand &band = m_document->report().bands.at(s.band);
        // The page's parent is the viewport of its scroll area and the next one the scroll area,
        // which is the widget the stack holds.
        pages->setCurrentWidget(m_bandPage->parentWidget()->parentWidget());
        cmbBandKind->setCurrentIndex(cmbBandKind->findData(int(band.kind)));
        cmbBandDataSet->clear();
        cmbBandDataSet->addItem(QString(), QString());
        for (const ReportSetInfo &set : m_document->dataSets())
            cmbBandDataSet->addItem(set.name, set.name);
        // A set the band names but the data does not have gets an item too. Without it the box
        // would show no choice, and the name stored in the band could not be seen.
        if (!band.dataSet.isEmpty() && cmbBandDataSet->findData(band.dataSet) < 0)
            cmbBandDataSet->addItem(band.dataSet, band.dataSet);
        cmbBandDataSet->setCurrentIndex(cmbBandDataSet->findData(band.dataSet));
        const bool data = band.kind == ReportBand::Kind::MasterData || band.kind == ReportBand::Kind::DetailData;
        cmbBandDataSet->setEnabled(data);
        // The range comes before the value, because setValue() holds to the range in force: with
        // the limit still at 100, a band of 120 mm would be shown as 100.
        spnBandHeight->setRange(0, m_document->printableHeight());
        spnBandHeight->setValue(band.height);
        edtGroupCondition->setText(band.condition);
        // Disabled fields still show their stored value, so a band that changes its kind keeps its
        // condition, and the value is there again when the kind is changed back.
        edtGroupCondition->setEnabled(band.kind == ReportBand::Kind::GroupHeader);
        showProblem(edtGroupCondition, !m_document->checkExpression(band.condition).isEmpty());
        // what a band of its kind is printed by: a group heading and an item kept with what follows
        // them, an item printed without detail rows or not
        chkKeepTogether->setChecked(band.keepTogether);
        chkKeepTogether->setEnabled(band.kind == ReportBand::Kind::MasterData || band.kind == ReportBand::Kind::GroupHeader);
        chkPrintIfDetailEmpty->setChecked(band.printIfDetailEmpty);
        chkPrintIfDetailEmpty->setEnabled(band.kind == ReportBand::Kind::MasterData);
        chkStartNewPage->setChecked(band.startNewPage);
        bandVisibility->setCondition(band.visibility);
    } else if (!o) {
        pages->setCurrentWidget(labNothing);
    } else if (o->kind == ReportObject::Kind::Text) {
        pages->setCurrentWidget(m_textPage->parentWidget()->parentWidget());
        edtExpression->setText(o->text);
        showProblem(edtExpression, !m_document->checkExpression(o->text).isEmpty());
        btnFont->setText(fontText(o->font));
        // The mask leaves the horizontal part of the flags. AlignRight is found at position 2; a
        // value that is not in the table gives position 4, and 4 % 4 is 0, so it is shown as left.
        // The vertical box works alike with three entries, falling back to top.
        cmbAlign->setCurrentIndex(int(std::find(std::begin(kHorizontal), std::end(kHorizontal), o->alignment & Qt::AlignHorizontal_Mask) - std::begin(kHorizontal)) % 4);
        cmbVAlign->setCurrentIndex(int(std::find(std::begin(kVertical), std::end(kVertical), o->alignment & Qt::AlignVertical_Mask) - std::begin(kVertical)) % 3);
        chkFrameLeft->setChecked(o->frameSides & ReportItem::Left);
        chkFrameTop->setChecked(o->frameSides & ReportItem::Top);
        chkFrameRight->setChecked(o->frameSides & ReportItem::Right);
        chkFrameBottom->setChecked(o->frameSides & ReportItem::Bottom);
        spnFrameWidth->setValue(o->frameWidth);
        setColourButton(btnFill, o->fill);
        btnFill->setText(o->fill.isValid() ? o->fill.name() : RS(SiLang::rsDesignerFillNone));
        cmbFormat->setCurrentIndex(int(o->format.kind));
        spnDecimals->setValue(o->format.decimals);
        chkThousands->setChecked(o->format.thousands);
        edtSymbol->setText(o->format.symbol);
        edtPattern->setText(o->format.pattern);
        // Decimals and thousands apply to numbers and currency, the symbol to currency alone and
        // the pattern field to dates, matching what formatEdited stores.
        const bool number = o->format.kind == ReportFormat::Kind::Number || o->format.kind == ReportFormat::Kind::Currency;
        spnDecimals->setEnabled(number);
        chkThousands->setEnabled(number);
        edtSymbol->setEnabled(o->format.kind == ReportFormat::Kind::Currency);
        edtPattern->setEnabled(o->format.kind == ReportFormat::Kind::Date);
        chkWordWrap->setChecked(o->wordWrap);
        chkGrow->setChecked(o->grow);
        textVisibility->setCondition(o->visibility);
    } else if (o->kind == ReportObject::Kind::Picture) {
        pages->setCurrentWidget(m_picturePage->parentWidget()->parentWidget());
        cmbPictureField->clear();
        // The embedded picture must stay the first item, since index 0 is chosen below for objects
        // without a set; its empty list is what the handler reads as no binding.
        cmbPictureField->addItem(RS(SiLang::rsDesignerEmbeddedPicture), QStringList());
        for (const ReportSetInfo &set : m_document->dataSets())
            for (const ReportColumn &column : set.columns)
                if (column.picture)
                    cmbPictureField->addItem(set.name + QLatin1Char('.') + column.name, QStringList{set.name, column.name});
        const QStringList bound{o->dataSet, o->field};
        // As with the data set of a band, a binding the data does not offer gets its own item, so
        // it stays visible and findData() below finds it.
        if (!o->dataSet.isEmpty() && cmbPictureField->findData(bound) < 0)
            cmbPictureField->addItem(o->dataSet + QLatin1Char('.') + o->field, bound);
        cmbPictureField->setCurrentIndex(o->dataSet.isEmpty() ? 0 : cmbPictureField->findData(bound));
        chkKeepAspect->setChecked(o->keepAspectRatio);
        pictureVisibility->setCondition(o->visibility);
    } else {
        pages->setCurrentWidget(m_shapePage->parentWidget()->parentWidget());
        spnLineWidth->setValue(o->frameWidth);
        setColourButton(btnLineColor, o->frameColor);
        shapeVisibility->setCondition(o->visibility);
    }
    m_loading = false;
}

// Page setup

namespace {

// One paper of the list: the code kept in ReportPageSetup::paperCode, the caption, and the upright
// size in millimetres. Landscape is a separate flag and does not swap the two sides here.
struct Paper {
    int code;
    const char *name;
    double width, height;
};
const Paper kPapers[] = {
    {9, "A4", 210, 297}, {8, "A3", 297, 420}, {11, "A5", 148, 210}, {1, "Letter", 215.9, 279.4}, {5, "Legal", 215.9, 355.6},
};

} // namespace

// Fills the controls from a page setup in a fixed order: paper, size and orientation first, then
// the limits of the margins that follow from them, then the margins. The signals are connected
// last, so the filling itself does not set off paperChosen().
ReportPageSetupDialog::ReportPageSetupDialog(const ReportPageSetup &page, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPageSetup"));
    setWindowTitle(RS(SiLang::rsDesignerPageSetup));
    cmbPaper = named(new QComboBox(this), "cmbPaper");
    for (const Paper &p : kPapers)
        cmbPaper->addItem(QString::fromLatin1(p.name), p.code);
    // Code 0 marks a size of the user's own. It must remain the last item, as an unknown code
    // falls back to the last one, and no entry of kPapers may use 0.
    cmbPaper->addItem(RS(SiLang::rsDesignerOwnPaper), 0);
    const auto size = [this](const char *name, double max) {
        auto *spin = named(new QDoubleSpinBox(this), name);
        // Decimals come before the range, because a spin box rounds its limits to the decimals it
        // has.
        spin->setDecimals(1);
        spin->setRange(0, max);
        spin->setSuffix(QStringLiteral(" mm"));
        return spin;
    };
    spnPaperWidth = size("spnPaperWidth", ReportPageSetup::MaxPaperSide);
    spnPaperHeight = size("spnPaperHeight", ReportPageSetup::MaxPaperSide);
    spnPaperWidth->setMinimum(ReportPageSetup::MinPaperSide);
    spnPaperHeight->setMinimum(ReportPageSetup::MinPaperSide);
    rbPortrait = named(new QRadioButton(RS(SiLang::rsDesignerPortrait), this), "rbPortrait");
    rbLandscape = named(new QRadioButton(RS(SiLang::rsDesignerLandscape), this), "rbLandscape");
    spnMarginLeft = size("spnMarginLeft", 1000);
    spnMarginTop = size("spnMarginTop", 1000);
    spnMarginRight = size("spnMarginRight", 1000);
    spnMarginBottom = size("spnMarginBottom", 1000);

    auto *form = new QFormLayout;
    form->addRow(RS(SiLang::rsDesignerPaper), cmbPaper);
    form->addRow(RS(SiLang::rsDesignerPaperWidth), spnPaperWidth);
    form->addRow(RS(SiLang::rsDesignerPaperHeight), spnPaperHeight);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(rbPortrait);
    orientation->addWidget(rbLandscape);
    form->addRow(RS(SiLang::rsDesignerOrientation), orientation);
    form->addRow(RS(SiLang::rsDesignerMarginLeft), spnMarginLeft);
    form->addRow(RS(SiLang::rsDesignerMarginTop), spnMarginTop);
    form->addRow(RS(SiLang::rsDesignerMarginRight), spnMarginRight);
    form->addRow(RS(SiLang::rsDesignerMarginBottom), spnMarginBottom);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const int paper = cmbPaper->findData(page.paperCode);
    // A code that is not in the list is shown as own paper with the page's actual size, and is
    // handed back as 0.
    cmbPaper->setCurrentIndex(paper >= 0 ? paper : cmbPaper->count() - 1);
    spnPaperWidth->setValue(page.paperSize.width());
    spnPaperHeight->setValue(page.paperSize.height());
    (page.landscape ? rbLandscape : rbPortrait)->setChecked(true);
    // Needs the size and orientation set above, and must run before the margins are filled in:
    // those above the limit are then cut to it at once.
    limitMargins();
    spnMarginLeft->setValue(page.margins.left());
    spnMarginTop->setValue(page.margins.top());
    spnMarginRight->setValue(page.margins.right());
    spnMarginBottom->setValue(page.margins.bottom());
    // The sides can be typed for own paper alone; for a listed paper they follow from the choice,
    // so code and size stay in agreement.
    spnPaperWidth->setEnabled(cmbPaper->currentData().toInt() == 0);
    spnPaperHeight->setEnabled(cmbPaper->currentData().toInt() == 0);

    connect(cmbPaper, &QComboBox::currentIndexChanged, this, &ReportPageSetupDialog::paperChosen);
    for (QDoubleSpinBox *spin : {spnPaperWidth, spnPaperHeight})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &ReportPageSetupDialog::limitMargins);
    // The two buttons share a parent and exclude each other, so a click on either toggles this one
    // and a single connection is enough.
    connect(rbLandscape, &QRadioButton::toggled, this, &ReportPageSetupDialog::limitMargins);
}

// Takes over the size of a listed paper. Own paper, code 0, matches no entry, so the last size
// stays as the starting point and its fields open for typing.
void ReportPageSetupDialog::paperChosen()
{
    const int code = cmbPaper->currentData().toInt();
    for (const Paper &p : kPapers)
        if (p.code == code) {
            spnPaperWidth->setValue(p.width);
            spnPaperHeight->setValue(p.height);
        }
    spnPaperWidth->setEnabled(code == 0);
    spnPaperHeight->setEnabled(code == 0);
    limitMargins();
}

// Sets the upper limits of the margins from the paper as it lies. For A4 upright, left and right
// may go to 210 / 2 - 1 = 104 mm, so at least 2 mm of width remain between them; lying down, the
// limit is 297 / 2 - 1 = 147.5.
void ReportPageSetupDialog::limitMargins()
{
    // a margin takes less than half the paper
    const bool landscape = rbLandscape->isChecked();
    const double across = landscape ? spnPaperHeight->value() : spnPaperWidth->value();
    const double down = landscape ? spnPaperWidth->value() : spnPaperHeight->value();
    // Lowering a maximum also lowers a value above it, and a later, larger paper does not restore
    // it: a left margin of 100 on A4 becomes 73 on A5 (148 / 2 - 1) and stays 73 after going back
    // to A4.
    for (QDoubleSpinBox *spin : {spnMarginLeft, spnMarginRight})
        spin->setMaximum(across / 2 - 1);
    for (QDoubleSpinBox *spin : {spnMarginTop, spnMarginBottom})
        spin->setMaximum(down / 2 - 1);
}

// Reads the setup out of the controls. The paper size is given as entered, with the orientation
// beside it as a flag, so whoever uses the result has to swap the sides for landscape, as
// limitMargins() does.
ReportPageSetup ReportPageSetupDialog::pageSetup() const
{
    ReportPageSetup page;
    page.paperCode = cmbPaper->currentData().toInt();
    page.paperSize = QSizeF(spnPaperWidth->value(), spnPaperHeight->value());
    page.landscape = rbLandscape->isChecked();
    page.margins = QMarginsF(spnMarginLeft->value(), spnMarginTop->value(), spnMarginRight->value(), spnMarginBottom->value());
    return page;
}

} // namespace vx
