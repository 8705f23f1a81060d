/*
 * Runs the dialog in which one purchase or one sale is entered or edited. The constructor builds
 * the editors, and bindTo links them to the row's columns, whose names are made from FPrefix.
 * Typing a quantity or value writes a new sum into the row at once, while the other editors are
 * committed on OK. Nothing here posts or cancels the row: the dialog only returns Accepted or
 * Rejected. Without a link the dialog still opens, but no sum is calculated and OK simply accepts.
 */
#include "collection/CollectionTradeDialog.h"

#include "collection/CollectionHoldingEditors.h"
#include "collection/frmVarnexCollection.h"
#include "collection/frmVarnexCollectionAddPurchase.h"
#include "collection/frmVarnexCollectionAddSale.h"
#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnexList.h"
#include "forms/frmVarnexListPeople.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridFormat.h"
#include "platform/ui/DateField.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using namespace CollectionHoldings;

namespace {

// Returns the same pointer with its concrete type, so a widget can be made, named and passed on in
// one expression.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

TDMVarnexList *listModule()
{
    return vx::AppContext::current().DMVarnexList;
}

} // namespace

// The caller owns the dialog through the returned pointer, although it also has a Qt parent. It
// must be destroyed before that parent, because Qt deletes the children along with the parent.
std::unique_ptr<CollectionTradeDialog> CollectionTradeDialog::create(QWidget *parent, bool purchases, vx::DataSet *set)
{
    if (purchases) {
        auto dialog = std::make_unique<TfrmVarnexCollectionAddPurchase>(parent);
        dialog->setDataSet(set);
        return dialog;
    }
    auto dialog = std::make_unique<TfrmVarnexCollectionAddSale>(parent);
    dialog->setDataSet(set);
    return dialog;
}

// The window flags leave a title bar without a close button, so the dialog is left through its
// buttons or the Escape key.
CollectionTradeDialog::CollectionTradeDialog(const char *formName, const QString &caption, const QString &prefix,
                                             const char *personName, const QString &personCaption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FPrefix(prefix)
{
    setObjectName(QLatin1String(formName));
    setWindowTitle(caption);
    // Read once per dialog, and needed before bindTo, which hands it to the value and sum
    // bindings.
    FMoneyFormat = TfrmVarnexCollection::CurrencyDisplayFormat(Settings().Currency);
    dbeDate = dateEdit(this, "dbeDate");
    dbeQuantity = wholeNumberEdit(this, "dbeQuantity");
    dbeValue = moneyEdit(this, "dbeValue");
    personBox = named(new QComboBox(this), personName);
    btnPeople = named(new QToolButton(this), "btnPeople");
    btnPeople->setText(QStringLiteral("..."));
    dbeNote = named(new QPlainTextEdit(this), "dbeNote");
    dbeNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(dbeNote, &QPlainTextEdit::textChanged, this, [this] {
        // Setting the cut text signals textChanged again, and the length test ends that second
        // round: 4005 pasted characters are cut to 4000, and 4000 is no longer greater than 4000.
        if (dbeNote->toPlainText().size() > 4000)
            dbeNote->setPlainText(dbeNote->toPlainText().left(4000));
    });
    dbeSum = moneyEdit(this, "dbeSum");
    dbeSum->setReadOnly(true);
    // Also takes the sum out of the tab order, so Tab goes past it.
    dbeSum->setFocusPolicy(Qt::NoFocus);

    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(named(new QLabel(QStringLiteral("Date:")), "labDate"), dbeDate);
    form->addRow(named(new QLabel(QStringLiteral("Quantity:")), "labQuantity"), dbeQuantity);
    form->addRow(named(new QLabel(QStringLiteral("Value:")), "labValue"), dbeValue);
    auto *person = new QHBoxLayout;
    person->addWidget(personBox, 1);
    person->addWidget(btnPeople);
    form->addRow(named(new QLabel(personCaption), "labPerson"), person);
    form->addRow(named(new QLabel(QStringLiteral("Note:")), "labNote"), dbeNote);
    form->addRow(named(new QLabel(QStringLiteral("Sum:")), "labSum"), dbeSum);
    root->addLayout(form);
    labMultiAdd = named(new QLabel(this), "labMultiAdd");
    QFont bold = labMultiAdd->font();
    bold.setBold(true);
    labMultiAdd->setFont(bold);
    labMultiAdd->hide();
    root->addWidget(labMultiAdd);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = named(new QPushButton(QStringLiteral("OK")), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    for (QPushButton *b : {btnOK, btnCancel}) {
        // Push buttons in a QDialog are auto-default; without this, Enter in a line edit would
        // press one of them and could close the dialog half filled.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    // the people list, with the current person's name
    if (vx::DataSet *people = PeopleList())
        fillKeyedList(personBox, people);
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &CollectionTradeDialog::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &CollectionTradeDialog::btnCancelClick));
    connect(btnPeople, &QToolButton::clicked, this, vx::guard([this] { PeopleButtonClick(1); }));
    // the typed text stays while the sum is written (the editor counts as changed first)
    for (QLineEdit *edit : {dbeQuantity, dbeValue})
        connect(edit, &QLineEdit::textEdited, this, vx::guard([this, edit] {
                    // textEdited comes only from typing, not from setText, so values the link puts
                    // into the editors do not start a calculation.
                    if (FLink)
                        FLink->notifyEdited(edit);
                    CalculateSum();
                }));
    resize(420, 380);
    // Runs last, when the widgets exist and carry their object names.
    vx::translateForm(this);
}

void CollectionTradeDialog::bindTo(vx::DataSet *DataSet)
{
    // An earlier link goes first, so the editors are not tied to two data sets at once. On the
    // first call the pointer is null and the delete does nothing.
    delete FLink;
    FLink = new vx::DataLink(DataSet, this);
    FLink->setObjectName(FPrefix == QLatin1String("SALE") ? QStringLiteral("dsSales") : QStringLiteral("dsPurchases"));
    // With the prefix SALE this binds SALE_DATE, and the quantity, value and sum follow the same
    // pattern. PEO_ID and NOTE have the same name for purchases and sales, so they take no prefix.
    bindDate(*FLink, dbeDate, FPrefix + QStringLiteral("_DATE"));
    bindNumber(*FLink, dbeQuantity, FPrefix + QStringLiteral("_QUANTITY"), true, QStringLiteral(",0;-,0"));
    bindNumber(*FLink, dbeValue, FPrefix + QStringLiteral("_VALUE"), false, FMoneyFormat);
    bindKeyedList(*FLink, personBox, QStringLiteral("PEO_ID"));
    FLink->bind(dbeNote, QStringLiteral("NOTE"));
    // the sum is shown only; the sum rule writes it
    FLink->bind(dbeSum, FPrefix + QStringLiteral("_SUM"),
                [this](const QVariant &v) {
                    dbeSum->setText(v.isNull() || !v.isValid() ? QString() : vx::formatNumber(v.toDouble(), FMoneyFormat));
                },
                {});
}

// Qt does not let exceptions leave an event handler, hence the guard. A dialog can receive more
// than one show event, so FormShow has to bear being repeated.
void CollectionTradeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

// The title follows the row's state at this moment, so the data set must be in edit before the
// dialog is shown. A row being inserted keeps the caption given to the constructor.
void CollectionTradeDialog::FormShow()
{
    // the same dialog edits a row that exists
    if (FLink && FLink->dataSet() && FLink->dataSet()->state() == vx::DataSet::State::Edit)
        setWindowTitle(FPrefix == QLatin1String("SALE")
                           ? vx::translate(QStringLiteral("frmVarnexCollectionAddSale.rsEditSale"), QStringLiteral("Edit Sale"))
                           : vx::translate(QStringLiteral("frmVarnexCollectionAddPurchase.rsEditPurchase"), QStringLiteral("Edit Purchase")));
    SetLabelHints(this);
    SetButtonHints(this);
    dbeDate->setFocus();
}

// Takes quantity and value from the editors, not from the row, so the sum follows each keystroke
// before anything is committed. It writes into the row and therefore does nothing unless the row
// is being edited.
void CollectionTradeDialog::CalculateSum()
{
    if (!FLink || !FLink->dataSet() || !FLink->dataSet()->isEditing())
        return;
    double sum = 0;
    try {
        sum = RowSum(editorNumber(dbeQuantity), editorNumber(dbeValue));
    } catch (...) {
        sum = 0; // the sum is written in any case
    }
    FLink->dataSet()->setValue(FPrefix + QStringLiteral("_SUM"), sum);
}

void CollectionTradeDialog::PeopleButtonClick(int AButtonIndex)
{
    if (AButtonIndex != 1)
        return;
    // The keys must be collected before the window opens, since a new person is recognised
    // afterwards by a key missing from this set. Entry 0 is left out here and in the search below.
    QSet<qint64> known;
    for (int i = 1; i < personBox->count(); ++i)
        known.insert(personBox->itemData(i).toLongLong());
    TfrmVarnexListPeople window(this);
    vx::Dialogs::exec(&window);
    // a person added there can be chosen at once, and the one added last is chosen
    if (TDMVarnexList *lists = listModule(); lists && lists->tabPeople)
        fillKeyedList(personBox, lists->tabPeople);
    // Among the new keys the highest wins, which takes a higher key as the later one: with 3 and 7
    // known and 3, 7, 9 and 12 listed afterwards, 12 is chosen. If no key is new, added stays -1.
    int added = -1;
    for (int i = 1; i < personBox->count(); ++i)
        if (const qint64 id = personBox->itemData(i).toLongLong(); !known.contains(id))
            if (added < 0 || id > personBox->itemData(added).toLongLong())
                added = i;
    if (added < 0)
        return;
    personBox->setCurrentIndex(added);
    // The choice was made by code, so the link is told that the editor changed.
    if (FLink)
        FLink->notifyEdited(personBox);
}

void CollectionTradeDialog::btnOKClick()
{
    // Moving the focus lets the current editor finish its input before the commit reads it.
    focusNextChild();
    if (FLink)
        FLink->commit();
    // the start values of a new row (quantity, value and sum 0) count as blank
    vx::DataSet *row = FLink ? FLink->dataSet() : nullptr;
    // Text of spaces only counts as blank, and 0 does so only where number is true. The lambda
    // dereferences row, so it may be called only after the null test in the condition below.
    const auto blank = [row](const QString &field, bool number) {
        const QVariant v = row->value(field);
        return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty() || (number && v.toDouble() == 0);
    };
    // Tested after the commit because it reads the row, not the editors. One filled column is
    // enough to pass: a quantity of 1 with everything else blank is accepted.
    const bool empty = row && row->isActive() && !row->isEmpty() && blank(FPrefix + QStringLiteral("_DATE"), false)
                       && blank(FPrefix + QStringLiteral("_QUANTITY"), true) && blank(FPrefix + QStringLiteral("_VALUE"), true)
                       && blank(FPrefix + QStringLiteral("_SUM"), true) && blank(QStringLiteral("PEO_ID"), false)
                       && blank(QStringLiteral("NOTE"), false);
    // An entirely blank row keeps the dialog open, with the focus back on the date.
    if (empty) {
        dbeDate->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

// Leaves without a commit, but a sum that CalculateSum has already written stays in the row being
// edited; Rejected alone does not take it back.
void CollectionTradeDialog::btnCancelClick()
{
    done(QDialog::Rejected);
}
