/*
 * Shows the keywords of BAN_KEYWORDS with a tick column, the ones in the caller's id list ticked
 * and placed first. The ticks live in a calculated field of tabKeywords: 1 ticked, 0 unticked, -1
 * greyed, the last being the starting state when the list type is 1. An event filter takes over
 * mouse clicks and the space key on the tick column, and FOldStatus carries the value before the
 * click through to a short timer that completes the three-state cycle. OK and Cancel only set the
 * dialog result; the ticks remain in the set.
 */
#include "forms/frmVarnexMultiSelectKeywords.h"

#include "core/KvxFunctions.h"
#include "data/DataModuleVarnex.h"
#include "forms/ReferenceListTexts.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSelected = QStringLiteral("SELECTED");
const QString kPos = QStringLiteral("POS");
const QString kName = QStringLiteral("NAME");
const QString kId = QStringLiteral("ID");
// position of the keywords that were not given: after every given one
constexpr int kNotGiven = 6666;
// These two indexes must match the order of the columns passed to setColumns.
constexpr int kSelectedColumn = 0;
constexpr int kNameColumn = 1;

// Returns the object with its own type, so that creating, naming and assigning fit in one
// expression.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

// Creates the dialog without a parent, so the returned pointer is its sole owner.
std::unique_ptr<TfrmVarnexMultiSelectKeywords> TfrmVarnexMultiSelectKeywords::CreateListID(QStringList *AKeyStringListID,
                                                                                             int AListType)
{
    return std::make_unique<TfrmVarnexMultiSelectKeywords>(AKeyStringListID, AListType);
}

TfrmVarnexMultiSelectKeywords::TfrmVarnexMultiSelectKeywords(QStringList *AKeyStringListID, int AListType, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexMultiSelectKeywords"));
    setWindowTitle(QStringLiteral("Keywords"));
    setFixedSize(293, 454);
    // A null list is replaced by an empty one owned by the dialog, so LoadKeywords can read the
    // list without a check. A list that is given is kept by pointer and not copied, and has to
    // outlive its use here.
    if (!AKeyStringListID) {
        m_ownList = std::make_unique<QStringList>();
        AKeyStringListID = m_ownList.get();
    }
    FKeyStringListID = AKeyStringListID;
    FListType = AListType;

    tabKeywords = new vx::DataSet(this);
    tabKeywords->setObjectName(QStringLiteral("tabKeywords"));
    tabKeywords->setConnection(DMVarnex().ADConnection1.get());
    tabKeywords->setUpdateTable(QStringLiteral("BAN_KEYWORDS"));
    tabKeywords->setKeyFields({kId});
    dsKeywords = new vx::DataSetModel(tabKeywords, this);
    dsKeywords->setObjectName(QStringLiteral("dsKeywords"));

    auto *root = new QVBoxLayout(this);
    grpSelectKeywords = named(new QGroupBox(QStringLiteral("Select Keywords")), "grpSelectKeywords");
    auto *group = new QVBoxLayout(grpSelectKeywords);
    tvList = named(new vx::GridView, "tvList");
    tvList->setModel(dsKeywords);
    vx::GridColumn selected;
    selected.name = QStringLiteral("tvListSelected");
    selected.field = kSelected;
    selected.caption = ReferenceListTexts::Selected();
    // as wide as its caption needs in the language shown (with the header's margins and sort mark)
    selected.width = qMax(60, tvList->tableView()->horizontalHeader()->fontMetrics().horizontalAdvance(selected.caption) + 28);
    selected.kind = vx::GridColumnKind::Check;
    // Lets the check column show the value -1 as greyed.
    selected.undeterminedBelowZero = true;
    vx::GridColumn name;
    name.name = QStringLiteral("tvListName");
    name.field = kName;
    name.caption = vx::translate(QStringLiteral("frmVarnexMultiSelectKeywords.tvListName.Caption"), QStringLiteral("Name"));
    name.width = 180;
    tvList->setColumns({selected, name});
    tvList->setEditable(true);
    tvList->tableView()->horizontalHeader()->setStretchLastSection(true);
    group->addWidget(tvList);
    root->addWidget(grpSelectKeywords, 1);

    panMultiItems = named(new QWidget, "panMultiItems");
    auto *multi = new QHBoxLayout(panMultiItems);
    multi->setContentsMargins(0, 0, 0, 0);
    chkRemoveKeywords = named(new QCheckBox(QStringLiteral("Remove Existing Keywords")), "chkRemoveKeywords");
    multi->addWidget(chkRemoveKeywords);
    root->addWidget(panMultiItems);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = named(new QPushButton(QStringLiteral("OK")), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    tmrKeywordsCheck = named(new QTimer(this), "tmrKeywordsCheck");
    // One tick of 1 ms is enough: the timer only has to fire from the event loop, after the
    // handler of the click has returned.
    tmrKeywordsCheck->setInterval(1);
    tmrKeywordsCheck->setSingleShot(true);
    connect(tmrKeywordsCheck, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexMultiSelectKeywords::tmrKeywordsCheckTimer));
    connect(tvList, &vx::GridView::doubleClicked, this, vx::guard(this, &TfrmVarnexMultiSelectKeywords::tvListDblClick));
    // Item views receive mouse events on the viewport but key events on the view itself, so the
    // filter is needed on both.
    tvList->tableView()->viewport()->installEventFilter(this);
    tvList->tableView()->installEventFilter(this);

    vx::translateForm(this);
    LoadKeywords();
}

TfrmVarnexMultiSelectKeywords::~TfrmVarnexMultiSelectKeywords()
{
    // the views go before the set they show; the key and mouse filter no longer looks at them
    vx::GridView *grid = tvList;
    tvList = nullptr;
    delete grid;
}

// Reads the keywords, marks those in the caller's list and then sorts. The panel for removing
// existing keywords appears only for list type 1.
void TfrmVarnexMultiSelectKeywords::LoadKeywords()
{
    panMultiItems->setVisible(FListType == 1);
    FOldStatus = -1;
    if (!DMVarnex().ADConnection1->Connected())
        return; // no database: an empty picker
    tabKeywords->close();
    // Every row starts as not given: with list type 1 the query reads "6666 AS POS, -1 AS
    // SELECTED", otherwise "6666 AS POS, 0 AS SELECTED".
    tabKeywords->setSql(QStringLiteral("SELECT   ID,   NAME,   %1 AS POS,   %2 AS SELECTED FROM   BAN_KEYWORDS ")
                            .arg(kNotGiven)
                            .arg(FListType == 1 ? -1 : 0));
    tabKeywords->open();
    tabKeywords->setFieldFlags(QStringList{kId, kName}, vx::InUpdate | vx::ReadOnly);
    // Both fields are made up by the query and have no column in the table.
    tabKeywords->setFieldFlags(QStringList{kPos, kSelected}, vx::Calculated);
    {
        vx::ControlsDisabled quiet(*tabKeywords);
        // POS becomes the index in the caller's list. For "12", " 7", "x" keyword 12 gets 0 and 7
        // gets 1, while "x" is skipped as no number; ids not found are skipped too. An id listed
        // twice keeps its later index.
        for (int i = 0; i < FKeyStringListID->size(); ++i) {
            bool ok = false;
            const int id = FKeyStringListID->at(i).trimmed().toInt(&ok);
            if (!ok || !tabKeywords->locate(kId, id))
                continue;
            tabKeywords->edit();
            tabKeywords->setValue(kSelected, 1);
            tabKeywords->setValue(kPos, i);
            tabKeywords->post();
        }
    }
    // Given keywords come first in the caller's order, then the others, which share one POS and so
    // fall back to the name regardless of case. Later ticks change SELECTED but not POS, so a row
    // stays where it is while the user works.
    vx::IndexDef sortFields;
    sortFields.name = QStringLiteral("SortFields");
    sortFields.fields = QStringList{kPos, kName};
    sortFields.caseInsFields = QStringList{kName};
    tabKeywords->addIndex(sortFields);
    tabKeywords->setIndexName(sortFields.name);
    tabKeywords->first();
}

void TfrmVarnexMultiSelectKeywords::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexMultiSelectKeywords::FormShow()
{
    SetButtonHints(this);
}

// A missing or null value counts as greyed.
int TfrmVarnexMultiSelectKeywords::selectedAt(int row) const
{
    const QVariant v = tabKeywords->valueAt(row, tabKeywords->fieldIndex(kSelected));
    return !v.isValid() || v.isNull() ? -1 : v.toInt();
}

// Also makes the row the current one, which tmrKeywordsCheckTimer relies on. If the set cannot be
// moved to the row, nothing is written.
void TfrmVarnexMultiSelectKeywords::setSelected(int row, int value)
{
    if (!tabKeywords->setPosition(row))
        return;
    tabKeywords->edit();
    tabKeywords->setValue(kSelected, value);
    tabKeywords->post();
}

// Handles the name column only, as the filter deals with the tick column. List type 1 goes round
// from -1 to 1 to 0 and back to -1; other types switch between 1 and 0.
void TfrmVarnexMultiSelectKeywords::tvListDblClick(int Row, int Column)
{
    if (Column != kNameColumn || Row < 0 || Row >= tabKeywords->recordCount())
        return;
    const int value = selectedAt(Row);
    int next;
    if (FListType == 1)
        next = value == -1 ? 1 : value == 1 ? 0 : -1;
    else
        next = value == 1 ? 0 : 1;
    setSelected(Row, next);
}

// Expects FOldStatus to hold the value from before the click, since the timer started here decides
// by it.
void TfrmVarnexMultiSelectKeywords::tvListSelectedClick(int Row)
{
    if (Row < 0 || Row >= tabKeywords->recordCount())
        return;
    // the check box toggles: ticked becomes unticked, unticked and greyed become ticked
    setSelected(Row, selectedAt(Row) == 1 ? 0 : 1);
    tmrKeywordsCheck->start();
}

void TfrmVarnexMultiSelectKeywords::tmrKeywordsCheckTimer()
{
    // many items: an unticked box clicked goes on to greyed, not to ticked
    if (FListType == 1 && FOldStatus == 0 && tabKeywords->isActive() && !tabKeywords->isEmpty()) {
        // A box at 0 is remembered as 0 on the press, set to 1 on the release and moved to -1
        // here. Boxes that were at 1 or -1 keep what the release gave them, so clicks follow the
        // same cycle as a double click on the name.
        setSelected(tabKeywords->position(), -1);
        FOldStatus = -1;
    }
}

// Returning true keeps an event from the grid, so that its own handling of the check box does not
// add a second change. Other events go on to the base class.
bool TfrmVarnexMultiSelectKeywords::eventFilter(QObject *watched, QEvent *event)
{
    QTableView *table = tvList ? tvList->tableView() : nullptr;
    if (!table)
        return QDialog::eventFilter(watched, event);
    if (watched == table->viewport()) {
        const QEvent::Type type = event->type();
        // The second press of a quick double click arrives as a double-click event and is treated
        // as a press, so two fast clicks count as two steps.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex index = table->indexAt(mouse->position().toPoint());
            if (mouse->button() != Qt::LeftButton || !index.isValid() || index.column() != kSelectedColumn)
                return QDialog::eventFilter(watched, event);
            vx::runGuarded([&] {
                if (type == QEvent::MouseButtonRelease) {
                    tvListSelectedClick(index.row());
                } else {
                    // a press on the check box: remember the value before the click
                    tvList->setCurrentRow(index.row());
                    FOldStatus = selectedAt(index.row());
                }
            });
            return true;
        }
    } else if (watched == table && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Space acts on the current row whichever column has the focus, and does the work of press
        // and release in one go.
        if (key->key() == Qt::Key_Space && tabKeywords->isActive() && !tabKeywords->isEmpty()) {
            vx::runGuarded([this] {
                const int row = tabKeywords->position();
                FOldStatus = selectedAt(row);
                tvListSelectedClick(row);
            });
            return true;
        }
        // typing jumps to the first name that begins with the typed text
        const QModelIndex current = table->currentIndex();
        // Qt searches in the column of the current cell, so the cell is moved to the name first
        // and the key then passes on to the view. NoUpdate leaves the selection alone.
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && current.isValid() && current.column() != kNameColumn)
            table->selectionModel()->setCurrentIndex(current.siblingAtColumn(kNameColumn), QItemSelectionModel::NoUpdate);
    }
    return QDialog::eventFilter(watched, event);
}
