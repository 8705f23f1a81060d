/*
 * Shows the people of a shared data set in a searchable grid and lets the user add, edit and
 * delete them. Add and edit put a row into insert or edit state, run the person dialog through
 * editPerson() and save with saveListCommand(), going round again while that returns false. The
 * search text is kept in FFilterString and reaches the set through SetDataSetPeopleFiltered().
 * Because other windows use the same set, FormClose() must reload it without the filter; done()
 * and the destructor both lead there, and m_closed keeps it to one run.
 */
#include "forms/frmVarnexListPeople.h"

#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/CollectionTexts.h"
#include "forms/ListCommandSave.h"
#include "forms/ListWindowRibbon.h"
#include "forms/NameOrder.h"
#include "forms/ReferenceListTexts.h"
#include "forms/frmVarnexListPeopleAdd.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// the columns of a person, in the dialog's order
const QStringList kPersonFields = {QStringLiteral("NAME"), QStringLiteral("ADDRESS"), QStringLiteral("PHONE"),
                                   QStringLiteral("EMAIL"), QStringLiteral("NOTE")};

vx::DataSet &people() { return *DMVarnexList().tabPeople; }

} // namespace

TfrmVarnexListPeople::TfrmVarnexListPeople(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexListPeople"));
    setWindowTitle(QStringLiteral("People"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    dxRibbon1 = makeListRibbon(
        this, {{"rgEdit",
                QStringLiteral("Edit"),
                {{&acnAdd, "acnAdd", QStringLiteral("Add Record"), [this] { acnAddExecute(); }},
                 {&acnEdit, "acnEdit", QStringLiteral("Edit Record"), [this] { acnEditExecute(); }},
                 {&acnDelete, "acnDelete", QStringLiteral("Delete Record"), [this] { acnDeleteExecute(); }}}},
               {"rgClose", QStringLiteral("Close"), {{&acnClose, "acnClose", QStringLiteral("Close"), [this] { acnCloseExecute(); }}}}});
    root->addWidget(dxRibbon1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    grpSearch = new QGroupBox(QStringLiteral("Search"));
    grpSearch->setObjectName(QStringLiteral("grpSearch"));
    auto *search = new QHBoxLayout(grpSearch);
    dbeFilterString = new vx::ButtonEdit;
    dbeFilterString->setObjectName(QStringLiteral("dbeFilterString"));
    // The order of these two calls gives the button indexes that
    // dbeFilterStringPropertiesButtonClick() tests: 0 for search, 1 for clear.
    dbeFilterString->addButton(vx::ButtonEdit::ButtonKind::Search);
    dbeFilterString->addButton(vx::ButtonEdit::ButtonKind::Clear);
    dbeFilterString->setPlaceholder(CollectionTexts::SearchRecords());
    dbeFilterString->setProperty(vx::kNoTranslateProperty, true); // the placeholder is a text of its own
    search->addWidget(dbeFilterString);
    body->addWidget(grpSearch);

    tvPeople = new vx::GridView(this);
    tvPeople->setObjectName(QStringLiteral("tvPeople"));
    tvPeople->setModel(DMVarnexList().dsPeople);
    auto column = [](const char *name, const char *field, const QString &caption, int width) {
        vx::GridColumn c;
        c.name = QLatin1String(name);
        c.field = QLatin1String(field);
        c.caption = caption;
        c.width = width;
        return c;
    };
    // The note is the last column (not a line under each row).
    tvPeople->setColumns({column("tvPeopleNAME", "NAME", vx::translate(QStringLiteral("frmVarnexListPeople.tvPeopleNAME.Caption"), QStringLiteral("Name")), 200),
                          column("tvPeopleEMAIL", "EMAIL", vx::translate(QStringLiteral("frmVarnexListPeople.tvPeopleEMAIL.Caption"), QStringLiteral("eMail")), 180),
                          column("tvPeoplePHONE", "PHONE", vx::translate(QStringLiteral("frmVarnexListPeople.tvPeoplePHONE.Caption"), QStringLiteral("Phone")), 120),
                          column("tvPeopleADDRESS", "ADDRESS", vx::translate(QStringLiteral("frmVarnexListPeople.tvPeopleADDRESS.Caption"), QStringLiteral("Address")), 220),
                          column("tvPeopleNOTE", "NOTE", vx::translate(QStringLiteral("frmVarnexListPeople.tvPeopleNOTE.Caption"), QStringLiteral("Note")), 200)});
    // Column 0 is the name, the order in which m_order keeps the set.
    tvPeople->setSortMark(0, vx::GridSortMark::Ascending);
    tvPeople->tableView()->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(tvPeople, 1);
    root->addLayout(body, 1);

    connect(tvPeople, &vx::GridView::doubleClicked, this, vx::guard([this](int row, int) { tvPeopleDblClick(row); }));
    connect(dbeFilterString, &vx::ButtonEdit::buttonClicked, this,
            vx::guard(this, &TfrmVarnexListPeople::dbeFilterStringPropertiesButtonClick));
    // dbeFilterStringKeyPress: Enter searches
    connect(dbeFilterString, &QLineEdit::returnPressed, this, vx::guard([this] { dbeFilterStringPropertiesButtonClick(0); }));
    connect(dbeFilterString, &vx::ButtonEdit::exited, this, vx::guard(this, &TfrmVarnexListPeople::dbeFilterStringExit));
    resize(900, 560);
    vx::translateForm(this);

    FFilterString.clear();
    // editing and deleting take a person of the list: while it shows nobody they are not offered
    vx::DataSet *list = &people();
    // Edit and delete depend on the set alone, so this runs after whatever changes its rows: a
    // load, a search, an insert or a removal.
    const auto follow = [this, list] {
        const bool person = list->isActive() && !list->isEmpty();
        acnEdit->setEnabled(person);
        acnDelete->setEnabled(person);
    };
    // A braced list deduces one element type, so the signals in one loop must share a signature.
    // Passing this as context ends the connections with the window, while the shared set lives on.
    for (auto signal : {&vx::DataSet::reset, &vx::DataSet::layoutChanged})
        connect(list, signal, this, follow);
    for (auto signal : {&vx::DataSet::rowInserted, &vx::DataSet::rowRemoved})
        connect(list, signal, this, follow);
    // Without a connection nothing is loaded and the window still opens; the commands then stop at
    // their isActive() checks if the set is closed.
    if (DMVarnex().ADConnection1->Connected())
        SetDataSetPeopleFiltered();
    // Sets the first state of both actions even when no load took place and so no signal came.
    follow();
}

TfrmVarnexListPeople::~TfrmVarnexListPeople()
{
    // The view is deleted before the reload below, so it does not have to follow a set that is
    // being read again.
    delete tvPeople;
    tvPeople = nullptr;
    // Covers a window destroyed without passing through done(). With no search in force the set
    // already holds everybody, so no reload is needed.
    if (!m_closed && !FFilterString.isEmpty())
        vx::runGuarded([this] { FormClose(); });
}

void TfrmVarnexListPeople::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexListPeople::FormShow()
{
    // The look is read from the settings at show time, not in the constructor, so it matches the
    // settings in force when the window appears.
    dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
}

void TfrmVarnexListPeople::done(int result)
{
    // QDialog sends accept(), reject() and the title bar's close button through done(), so the
    // filter is lifted on those ways out as well as by the Close command.
    if (!m_closed)
        vx::runGuarded([this] { FormClose(); });
    QDialog::done(result);
}

// m_closed is set before the reload, so a reload that fails here is not started a second time by
// the destructor. The order object is released before the set is read again.
void TfrmVarnexListPeople::FormClose()
{
    // every other people lookup sees all people again
    m_closed = true;
    FFilterString.clear();
    m_order.reset();
    if (DMVarnex().ADConnection1->Connected())
        DMVarnexList().SetDataSetPeople(true, QString());
}

void TfrmVarnexListPeople::SetDataSetPeopleFiltered()
{
    DMVarnexList().SetDataSetPeople(true, FFilterString);
    // The order object is made once, after the first load, and later searches keep it. first()
    // then puts the current row at the top of the new result, which is the row the edit and delete
    // commands would take.
    if (!m_order)
        m_order = std::make_unique<NameOrder>(people());
    people().first();
}

bool TfrmVarnexListPeople::editPerson(QVariantList &Input)
{
    vx::DataSet &set = people();
    // Input is empty on the first pass, so the loop does nothing and the row keeps its own values.
    // On a retry it holds five values in the order of kPersonFields, and they overwrite the fresh
    // row before the dialog binds to it.
    for (int i = 0; i < Input.size() && i < kPersonFields.size(); ++i)
        set.setValue(kPersonFields.at(i), Input.at(i));
    TfrmVarnexListPeopleAdd dialog(this);
    dialog.setDataSet(&set);
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted) {
        // The editors write straight into the row, so a dialog that was not accepted has to be
        // undone here; this also ends the insert or edit state.
        set.cancel();
        return false;
    }
    set.post();
    // The values are read back from the posted row and not from the editors, so a retry starts
    // from what the set really held.
    Input.clear();
    for (const QString &f : kPersonFields)
        Input << set.value(f);
    return true;
}

void TfrmVarnexListPeople::acnAddExecute()
{
    vx::DataSet &set = people();
    if (!set.isActive())
        return;
    // After a failed save the dialog comes again with what was typed, to retry or cancel.
    QVariantList input;
    // Each round appends a new row. If the save of the first round returns false, input already
    // holds that round's five values, and the second round puts them into its own row before
    // showing the dialog.
    do {
        set.append();
        if (!editPerson(input))
            return;
    } while (!saveListCommand(this, set));
}

void TfrmVarnexListPeople::acnEditExecute()
{
    vx::DataSet &set = people();
    if (!set.isActive() || set.isEmpty())
        return;
    // The bookmark is taken before the first save, because a retry must reach the same person
    // wherever the current row is by then. If the person can no longer be found, the command ends
    // without a dialog.
    const vx::Bookmark person = set.bookmark();
    QVariantList input;
    do {
        if (!set.gotoBookmark(person))
            return;
        set.edit();
        if (!editPerson(input))
            return;
    } while (!saveListCommand(this, set));
}

void TfrmVarnexListPeople::acnDeleteExecute()
{
    vx::DataSet &set = people();
    if (!set.isActive() || set.isEmpty())
        return; // nothing to delete
    // purchases and sales keep the key of a deleted person; the question says how many name them
    qint64 purchases = 0;
    qint64 sales = 0;
    {
        // The block ends the read transaction before the question is shown, so it is not held open
        // while the user decides.
        const QVariant id = set.value(QStringLiteral("ID"));
        vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
        purchases = vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES WHERE PEO_ID = ?"), {id}).toLongLong();
        sales = vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_SALES WHERE PEO_ID = ?"), {id}).toLongLong();
    }
    // With no purchases and no sales the plain question is enough. With 2 purchases and 1 sale the
    // sum is 3, and the question gets the name and both counts.
    const QString question = purchases + sales == 0
                                 ? ReferenceListTexts::DeleteSelectedRecord()
                                 : ReferenceListTexts::DeletePersonNamed(set.value(QStringLiteral("NAME")).toString(), purchases, sales);
    if (vx::Dialogs::confirm(this, question, vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
        return;
    set.remove();
    // The result is not needed: nothing was typed that a retry would have to bring back.
    saveListCommand(this, set);
}

void TfrmVarnexListPeople::tvPeopleDblClick(int Row)
{
    // Row tells whether a row was hit at all; the edit itself takes the current row of the set. A
    // double click with Shift or Ctrl held does nothing.
    if (Row < 0 || IsShiftDown() || IsCtrlDown())
        return;
    acnEditExecute();
}

void TfrmVarnexListPeople::acnCloseExecute()
{
    // Rejected carries no loss, since the commands have already saved their own changes. The call
    // goes through the override above and so lifts the filter.
    done(QDialog::Rejected);
}

void TfrmVarnexListPeople::dbeFilterStringExit()
{
    // Leaving the box changes what it shows and nothing else: FFilterString and the list stay as
    // the last search left them.
    if (dbeFilterString->text().trimmed().isEmpty())
        dbeFilterString->clear(); // the placeholder shows again
}

void TfrmVarnexListPeople::dbeFilterStringPropertiesButtonClick(int AButtonIndex)
{
    if (AButtonIndex == 0) {
        KvxWaitCursor wait;
        const QString text = dbeFilterString->text();
        // Text made of blanks counts as no search and shows everybody. Other text is passed on as
        // typed, with its outer blanks.
        FFilterString = text.trimmed().isEmpty() ? QString() : text;
        SetDataSetPeopleFiltered();
    } else if (AButtonIndex == 1) {
        // The stored search and the visible text are cleared together, or the box would show a
        // search that is not in force.
        FFilterString.clear();
        dbeFilterString->clear();
        SetDataSetPeopleFiltered();
    } else {
        return;
    }
    // The focus goes to the result, so the arrow keys work in the list right after a search; an
    // unknown button returns earlier and leaves the focus alone.
    tvPeople->setFocus();
}
