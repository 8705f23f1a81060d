/*
 * Edits one quantity row of a collection item in a modal-style form of condition, counts, values
 * and storage place. The constructor builds the editors without data; setDataSet then ties each
 * one to a column through dsQuantity, and should run before the dialog is shown, because FormShow
 * takes the title from the data set's state. The free-text boxes start without entries and get
 * them from the shared lists of TDMVarnexList through LookupEnter. OK commits the link before
 * closing, while Cancel just closes with Rejected.
 */
#include "collection/frmVarnexCollectionAddQuantity.h"

#include "collection/CollectionHoldingEditors.h"
#include "collection/frmVarnexCollection.h"
#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnexList.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/FreeTextList.h"
#include "platform/ui/EventHook.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CollectionHoldings;

namespace {

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// A look-up box that also takes free text of at most 100 characters.
QComboBox *freeTextBox(QWidget *parent, const char *name)
{
    return vx::newFreeTextList(parent, QLatin1String(name), 100);
}

// The value list behind a look-up box: its set, its column and the routine that opens it.
struct ValueList {
    // These are member pointers, not objects: LookupEnter applies them to the current
    // TDMVarnexList, so a ValueList holds no data set and can be built before one is open.
    vx::DataSet *TDMVarnexList::*set;
    const char *column;
    void (TDMVarnexList::*open)(bool);
};

// Chooses by object name, so the names given in the constructor must match these strings. For
// example, "dbeLocationAlbum" gives tabAlbum with LOCATION_ALBUM. Any name not tested here falls
// through to the LOCATION1 list, so a further look-up box needs its own branch.
ValueList valueListOf(const QString &box)
{
    if (box == QLatin1String("dbeCertifiedBy"))
        return {&TDMVarnexList::tabCertifiedBy, "CERTIFIED_BY", &TDMVarnexList::SetDataSetCertifiedBy};
    if (box == QLatin1String("dbeLocationAlbum"))
        return {&TDMVarnexList::tabAlbum, "LOCATION_ALBUM", &TDMVarnexList::SetDataSetAlbum};
    return {&TDMVarnexList::tabLocation1, "LOCATION1", &TDMVarnexList::SetDataSetLocation1};
}

} // namespace

QStringList TfrmVarnexCollectionAddQuantity::Conditions()
{
    // The empty first entry lets a row have no condition chosen.
    return {QString(),
            QStringLiteral("Uncirculated (UNC)"),
            QStringLiteral("About Uncirculated (AU)"),
            QStringLiteral("Extremely Fine (EF/XF)"),
            QStringLiteral("Very Fine (VF)"),
            QStringLiteral("Fine (F)"),
            QStringLiteral("Very Good (VG)"),
            QStringLiteral("Good (G)"),
            QStringLiteral("Fair (FR)"),
            QStringLiteral("Poor (PR)")};
}

// CustomizeWindowHint with only the title hint drops the default title bar buttons, so the user
// leaves through OK, Cancel or the Escape key that QDialog handles.
TfrmVarnexCollectionAddQuantity::TfrmVarnexCollectionAddQuantity(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmVarnexCollectionAddQuantity"));
    setWindowTitle(QStringLiteral("Add Quantity"));
    dbeCondition = named(new QComboBox(this), "dbeCondition");
    dbeCondition->addItems(Conditions());
    dbeCertifiedBy = freeTextBox(this, "dbeCertifiedBy");
    cxDBCurrencyEdit1 = wholeNumberEdit(this, "cxDBCurrencyEdit1");
    cxDBCurrencyEdit2 = wholeNumberEdit(this, "cxDBCurrencyEdit2");
    cxDBCurrencyEdit3 = wholeNumberEdit(this, "cxDBCurrencyEdit3");
    cxDBCurrencyEdit4 = wholeNumberEdit(this, "cxDBCurrencyEdit4");
    dbeSellValue = moneyEdit(this, "dbeSellValue");
    dbeValuePrice = moneyEdit(this, "dbeValuePrice");
    dbeValueEstValue = moneyEdit(this, "dbeValueEstValue");
    dbeCatalogValue = moneyEdit(this, "dbeCatalogValue");
    dbeCatalogValue2 = moneyEdit(this, "dbeCatalogValue2");
    dbeLocationAlbum = freeTextBox(this, "dbeLocationAlbum");
    dbeLocationAlbumPage = wholeNumberEdit(this, "dbeLocationAlbumPage");
    dbeLocation1 = freeTextBox(this, "dbeLocation1");

    auto *root = new QVBoxLayout(this);
    struct Row {
        const char *name; // of the caption, so that it is translated
        QString caption;
        QWidget *editor;
    };
    // Builds one titled box per call and appends it to root, so the order of the calls is the
    // order on screen. The editors are created earlier with the dialog as parent; adding them to
    // the form layout moves them under the group box.
    const auto group = [this, root](const char *name, const QString &caption, std::initializer_list<Row> rows) {
        auto *box = named(new QGroupBox(caption, this), name);
        auto *form = new QFormLayout(box);
        for (const Row &row : rows)
            form->addRow(named(new QLabel(row.caption, box), row.name), row.editor);
        root->addWidget(box);
    };
    group("gbCondition", QStringLiteral("Condition"),
          {{"labCondition", QStringLiteral("Condition:"), dbeCondition},
           {"labCertifiedBy", QStringLiteral("Certified By:"), dbeCertifiedBy}});
    group("gbQuantity", QStringLiteral("Quantity"),
          {{"labHave", QStringLiteral("Have:"), cxDBCurrencyEdit1},
           {"labWish", QStringLiteral("Wish:"), cxDBCurrencyEdit2},
           {"labTrade", QStringLiteral("Trade:"), cxDBCurrencyEdit3},
           {"labSell", QStringLiteral("Sell:"), cxDBCurrencyEdit4},
           {"labSellValue", QStringLiteral("Selling value:"), dbeSellValue}});
    group("gbValue", QStringLiteral("Value"),
          {{"labValuePrice", QStringLiteral("Price:"), dbeValuePrice},
           {"labValueEstValue", QStringLiteral("Est. Value:"), dbeValueEstValue}});
    group("gbCatalog", QStringLiteral("Catalog"),
          {{"labCatalogValue", QStringLiteral("Value:"), dbeCatalogValue},
           {"labCatalogValue2", QStringLiteral("Value 2:"), dbeCatalogValue2}});
    group("gbAlbum", QStringLiteral("Album"),
          {{"labLocationAlbum", QStringLiteral("Album:"), dbeLocationAlbum},
           {"labLocationAlbumPage", QStringLiteral("Page:"), dbeLocationAlbumPage},
           {"labLocation1", QStringLiteral("Location:"), dbeLocation1}});
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = named(new QPushButton(QStringLiteral("OK")), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    for (QPushButton *b : {btnOK, btnCancel}) {
        // Push buttons in a QDialog are auto-default unless told otherwise; with that off,
        // pressing Enter in an editor does not click OK or Cancel.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    // the value lists are read when a box is first used
    for (QComboBox *box : {dbeCertifiedBy, dbeLocationAlbum, dbeLocation1}) {
        // Three triggers cover the ways into a box: focus reaching its text field, a mouse press
        // on the box itself, such as on its arrow, and a key press. Repeats cost little, since
        // LookupEnter returns at once when the box has entries.
        new vx::EventHook(box->lineEdit(), QEvent::FocusIn, vx::guard([this, box] { LookupEnter(box); }));
        new vx::EventHook(box, QEvent::MouseButtonPress, vx::guard([this, box] { LookupEnter(box); }));
        new vx::EventHook(box->lineEdit(), QEvent::KeyPress, vx::guard([this, box] { LookupEnter(box); }));
    }
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexCollectionAddQuantity::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexCollectionAddQuantity::btnCancelClick));
    // Comes last because the widgets must already exist and carry their object names.
    vx::translateForm(this);
}

void TfrmVarnexCollectionAddQuantity::setDataSet(vx::DataSet *DataSet)
{
    // Drops the link of an earlier call, so the dialog can be bound again; deleting the initial
    // null is harmless.
    delete dsQuantity;
    dsQuantity = new vx::DataLink(DataSet, this);
    dsQuantity->setObjectName(QStringLiteral("dsQuantity"));
    // The currency format is read once per binding, so a changed setting shows only after
    // setDataSet runs again. Counts and the album page use the whole format with the flag true,
    // amounts the money format with it false.
    const QString money = TfrmVarnexCollection::CurrencyDisplayFormat(Settings().Currency);
    const QString whole = QStringLiteral(",0;-,0");
    dsQuantity->bind(dbeCondition, QStringLiteral("CONDITION"));
    dsQuantity->bind(dbeCertifiedBy, QStringLiteral("CERTIFIED_BY"));
    bindNumber(*dsQuantity, cxDBCurrencyEdit1, QStringLiteral("QUANTITY_HAVE"), true, whole);
    bindNumber(*dsQuantity, cxDBCurrencyEdit2, QStringLiteral("QUANTITY_WISH"), true, whole);
    bindNumber(*dsQuantity, cxDBCurrencyEdit3, QStringLiteral("QUANTITY_TRADE"), true, whole);
    bindNumber(*dsQuantity, cxDBCurrencyEdit4, QStringLiteral("QUANTITY_SELL"), true, whole);
    bindNumber(*dsQuantity, dbeSellValue, QStringLiteral("VALUE_SELL"), false, money);
    bindNumber(*dsQuantity, dbeValuePrice, QStringLiteral("VALUE_PRICE"), false, money);
    bindNumber(*dsQuantity, dbeValueEstValue, QStringLiteral("VALUE_ESTIMATE_VALUE"), false, money);
    bindNumber(*dsQuantity, dbeCatalogValue, QStringLiteral("VALUE_CATALOG"), false, money);
    bindNumber(*dsQuantity, dbeCatalogValue2, QStringLiteral("VALUE_CATALOG_2"), false, money);
    dsQuantity->bind(dbeLocationAlbum, QStringLiteral("LOCATION_ALBUM"));
    bindNumber(*dsQuantity, dbeLocationAlbumPage, QStringLiteral("LOCATION_ALBUM_PAGE"), true, whole);
    dsQuantity->bind(dbeLocation1, QStringLiteral("LOCATION1"));
}

void TfrmVarnexCollectionAddQuantity::LookupEnter(QComboBox *Box)
{
    // A filled box is left as it is, so values added to the list later do not appear in this
    // dialog. A box that stayed empty is tried again at the next event.
    if (Box->count() > 0)
        return;
    vx::AppContext &ctx = vx::AppContext::current();
    // Without the data module, or without the set below, the box simply remains a free text field.
    TDMVarnexList *lists = ctx.DMVarnexList;
    if (!lists)
        return;
    const ValueList list = valueListOf(Box->objectName());
    vx::DataSet *set = lists->*list.set;
    if (!set)
        return;
    // The set belongs to the shared module and may already be open; it is opened only when
    // inactive and is left open afterwards.
    if (!set->isActive())
        (lists->*list.open)(true);
    // Adding the first item to an empty combo box selects it and overwrites the text field. With
    // "Shelf 2" typed and a list of "Box A" and "Box B", the field would turn to "Box A", so the
    // text is kept here and put back after the loop. The blocker keeps the box's own signals from
    // reporting the filling as a user's change.
    const QString typed = Box->currentText();
    const QSignalBlocker quiet(Box);
    const int column = set->fieldIndex(QLatin1String(list.column));
    // A negative column ends the loop before the first row. Empty values are skipped but
    // duplicates are not merged: "A", "", "A" gives two entries.
    for (int r = 0; column >= 0 && r < set->recordCount(); ++r)
        if (const QString v = set->valueAt(r, column).toString(); !v.isEmpty())
            Box->addItem(v);
    Box->setEditText(typed);
}

// Runs FormShow at every show event, not just the first, so what it does must bear repeating.
void TfrmVarnexCollectionAddQuantity::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

// The state is read at this moment, so the caller must have bound the data set and put it into
// Edit before showing the dialog; in any other state the title is left unchanged.
void TfrmVarnexCollectionAddQuantity::FormShow()
{
    // the same dialog edits a row that exists
    if (dsQuantity && dsQuantity->dataSet() && dsQuantity->dataSet()->state() == vx::DataSet::State::Edit)
        setWindowTitle(vx::translate(QStringLiteral("frmVarnexCollectionAddQuantity.rsEditQuantity"), QStringLiteral("Edit Quantity")));
    SetLabelHints(this);
    SetButtonHints(this);
    dbeCondition->setFocus();
}

void TfrmVarnexCollectionAddQuantity::btnOKClick()
{
    // Moves focus off the current editor first, so that one which hands over its text on losing
    // focus does so before commit. A button click alone does not take the focus on every platform.
    focusNextChild();
    if (dsQuantity)
        dsQuantity->commit();
    done(QDialog::Accepted);
}

// Neither commits the link nor touches the data set; the caller learns of the cancel from the
// Rejected result and has to deal with the row itself.
void TfrmVarnexCollectionAddQuantity::btnCancelClick()
{
    done(QDialog::Rejected);
}
