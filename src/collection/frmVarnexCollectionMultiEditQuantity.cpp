/*
 * Lets the user state one condition and new values for chosen quantity, money and album columns,
 * which are read out by tag once the dialog has closed with OK. The constructor builds the rows
 * from a table of groups and records those with a check box in m_columns, on which the look-ups by
 * tag, the list of ticks and the value texts rest. Changing an editor's text ticks or unticks its
 * box, and the user can still change the tick by hand. Display formats are set on show, and the
 * value lists are filled when a box is used.
 */
#include "collection/frmVarnexCollectionMultiEditQuantity.h"

#include "collection/CollectionHoldingEditors.h"
#include "collection/ValueListBox.h"
#include "collection/frmVarnexCollection.h"
#include "collection/frmVarnexCollectionAddQuantity.h"
#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnexList.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventHook.h"
#include "platform/ui/MoneyEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace CollectionHoldings;

namespace {

// Names an object inside the expression that creates it. The names matter at run time: LookupEnter
// finds a box's list by object name.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

QComboBox *freeTextBox(QWidget *parent, const char *name)
{
    return freeTextListBox(parent, name, 100);
}

// The first text must equal the object name of its box, because LookupEnter matches on it; a box
// without a row here is not filled.
const ValueListSource kValueLists[] = {
    {"dbeCertifiedBy", &TDMVarnexList::tabCertifiedBy, &TDMVarnexList::SetDataSetCertifiedBy, "CERTIFIED_BY"},
    {"dbeLocationAlbum", &TDMVarnexList::tabAlbum, &TDMVarnexList::SetDataSetAlbum, "LOCATION_ALBUM"},
    {"dbeLocation1", &TDMVarnexList::tabLocation1, &TDMVarnexList::SetDataSetLocation1, "LOCATION1"},
};

QLabel *bold(QLabel *label)
{
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// The window flags leave a title bar without a close button, so the dialog ends through OK, Cancel
// or Escape.
TfrmVarnexCollectionMultiEditQuantity::TfrmVarnexCollectionMultiEditQuantity(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmVarnexCollectionMultiEditQuantity"));
    setWindowTitle(QStringLiteral("Add Quantity"));
    auto *root = new QVBoxLayout(this);

    // the mode and the count
    auto *top = named(new QWidget(this), "panTop");
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    rbEdit = named(new QRadioButton(QStringLiteral("Edit existing quantities"), top), "rbEdit");
    rbInsert = named(new QRadioButton(QStringLiteral("Add new record in quantities"), top), "rbInsert");
    rbEdit->setChecked(true);
    labMultiAdd = bold(named(new QLabel(top), "labMultiAdd"));
    topLayout->addWidget(rbEdit);
    topLayout->addWidget(rbInsert);
    topLayout->addWidget(labMultiAdd);
    root->addWidget(top);

    panData = named(new QWidget(this), "panData");
    root->addWidget(panData, 1);
    dbeCondition = named(new QComboBox(panData), "dbeCondition");
    dbeCondition->addItems(TfrmVarnexCollectionAddQuantity::Conditions());
    // the conditions are written to the quantity rows as they stand: a translated list would store
    // texts that no other row shares
    dbeCondition->setProperty(vx::kNoTranslateProperty, true);
    // The condition box carries its tag but gets no check box, so it stays out of m_columns and
    // its tag does not turn up in CheckedTags.
    dbeCondition->setProperty("Tag", kConditionTag);
    dbeCertifiedBy = freeTextBox(panData, "dbeCertifiedBy");
    dbeHave = wholeNumberEdit(panData, "dbeHave");
    dbeWish = wholeNumberEdit(panData, "dbeWish");
    dbeTrade = wholeNumberEdit(panData, "dbeTrade");
    dbeSell = wholeNumberEdit(panData, "dbeSell");
    dbeSellValue = moneyEdit(panData, "dbeSellValue");
    dbeCatalogValue = moneyEdit(panData, "dbeCatalogValue");
    dbeCatalogValue2 = moneyEdit(panData, "dbeCatalogValue2");
    dbeLocationAlbum = freeTextBox(panData, "dbeLocationAlbum");
    dbeLocationAlbumPage = wholeNumberEdit(panData, "dbeLocationAlbumPage");
    dbeLocation1 = freeTextBox(panData, "dbeLocation1");
    dbeValuePrice = moneyEdit(panData, "dbeValuePrice");
    dbeValueEstValue = moneyEdit(panData, "dbeValueEstValue");

    // A row with no check name is laid out with label and editor alone. Money rows set the number
    // flag as well, so code that treats them differently has to test money first.
    struct Row {
        int tag;
        const char *column;
        QWidget *editor;
        const char *check;
        QString label;
        bool number;
        bool money;
    };
    struct Group {
        const char *name;
        QString caption;
        QVector<Row> rows;
    };
    // The order here is the order on screen and in CheckedTags, and it is not numeric: with Price
    // and Album ticked the result is 14, 11. The tag is the key for each later look-up, so it must
    // stay unique.
    const QVector<Group> groups = {
        {"labGroupCondition",
         QStringLiteral("Condition"),
         {{kConditionTag, nullptr, dbeCondition, nullptr, QStringLiteral("Condition:"), false, false},
          {0, "CERTIFIED_BY", dbeCertifiedBy, "chkCertifiedBy", QStringLiteral("Certified By:"), false, false}}},
        {"labGroupQuantity",
         QStringLiteral("Quantity"),
         {{1, "QUANTITY_HAVE", dbeHave, "chkHave", QStringLiteral("Have:"), true, false},
          {2, "QUANTITY_WISH", dbeWish, "chkWish", QStringLiteral("Wish:"), true, false},
          {3, "QUANTITY_TRADE", dbeTrade, "chkTrade", QStringLiteral("Trade:"), true, false},
          {4, "QUANTITY_SELL", dbeSell, "chkSell", QStringLiteral("Sell:"), true, false},
          {5, "VALUE_SELL", dbeSellValue, "chkSellValue", QStringLiteral("Selling value:"), true, true}}},
        {"labGroupCatalog",
         QStringLiteral("Catalog"),
         {{6, "VALUE_CATALOG", dbeCatalogValue, "chkCatalogValue", QStringLiteral("Value:"), true, true},
          {7, "VALUE_CATALOG_2", dbeCatalogValue2, "chkCatalogValue2", QStringLiteral("Value 2:"), true, true}}},
        {"labGroupValue",
         QStringLiteral("Value"),
         {{14, "VALUE_PRICE", dbeValuePrice, "chkValuePrice", QStringLiteral("Price:"), true, true},
          {15, "VALUE_ESTIMATE_VALUE", dbeValueEstValue, "chkValueEstValue", QStringLiteral("Est.Value:"), true, true}}},
        {"labGroupAlbum",
         QStringLiteral("Album"),
         {{11, "LOCATION_ALBUM", dbeLocationAlbum, "chkLocationAlbum", QStringLiteral("Album:"), false, false},
          {12, "LOCATION_ALBUM_PAGE", dbeLocationAlbumPage, "chkLocationAlbumPage", QStringLiteral("Page:"), true, false},
          {13, "LOCATION1", dbeLocation1, "chkLocation1", QStringLiteral("Location:"), false, false}}},
    };
    auto *grid = new QGridLayout(panData);
    grid->setColumnStretch(2, 1);
    int line = 0;
    for (const Group &g : groups) {
        grid->addWidget(bold(named(new QLabel(g.caption, panData), g.name)), line++, 0, 1, 3);
        for (const Row &r : g.rows) {
            QCheckBox *check = nullptr;
            if (r.check) {
                check = named(new QCheckBox(panData), r.check);
                check->setFocusPolicy(Qt::NoFocus);
                check->setProperty("Tag", r.tag);
                r.editor->setProperty("Tag", r.tag);
                // the money editors show their display format of themselves
                auto *display = r.number && !r.money ? new NumberDisplay(static_cast<QLineEdit *>(r.editor)) : nullptr;
                m_columns.push_back({r.tag, QLatin1String(r.column), r.editor, check, r.number, r.money, display});
                grid->addWidget(check, line, 0);
            }
            // named as in the single quantity dialog, so the label's caption is translated
            auto *label = named(new QLabel(r.label, panData),
                                QStringLiteral("lab%1").arg(r.editor->objectName().mid(3)).toLatin1().constData());
            label->setBuddy(r.editor);
            grid->addWidget(label, line, 1);
            grid->addWidget(r.editor, line++, 2);
        }
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = named(new QPushButton(QStringLiteral("OK"), panData), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), panData), "btnCancel");
    for (QPushButton *b : {btnOK, btnCancel}) {
        // Without this, Enter in an editor would press OK, since a dialog makes auto-default
        // buttons its default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, line, 0, 1, 3);

    // the number editors start at 0 with no box ticked
    for (int i = 0; i < m_columns.size(); ++i) {
        // The starting value is set before the change signal is connected; the other way round a
        // starting 0 would count as an edit and tick the box.
        const Column &c = m_columns[i];
        if (c.money)
            static_cast<vx::MoneyEdit *>(c.editor)->setValue(0.0);
        else if (c.number)
            static_cast<QLineEdit *>(c.editor)->setText(QStringLiteral("0"));
        // The handler keeps the index and looks the column up when it runs, so it holds no address
        // into the vector; m_columns must keep its order from here on.
        const auto changed = vx::guard([this, i] { dbeOnEditValueChanged(m_columns[i]); });
        if (auto *e = qobject_cast<QLineEdit *>(c.editor))
            connect(e, &QLineEdit::textChanged, this, changed);
        // an amount that cannot be read stays ticked and holds OK back until it is corrected
        if (auto *b = qobject_cast<QComboBox *>(c.editor))
            connect(b, &QComboBox::currentTextChanged, this, changed);
    }
    // the value lists are read when a box is first used
    for (QComboBox *box : {dbeCertifiedBy, dbeLocationAlbum, dbeLocation1}) {
        // Focus coming in, a click on the box and a key typed in its line all lead to the same
        // call.
        new vx::EventHook(box->lineEdit(), QEvent::FocusIn, vx::guard([this, box] { LookupEnter(box); }));
        new vx::EventHook(box, QEvent::MouseButtonPress, vx::guard([this, box] { LookupEnter(box); }));
        new vx::EventHook(box->lineEdit(), QEvent::KeyPress, vx::guard([this, box] { LookupEnter(box); }));
    }
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexCollectionMultiEditQuantity::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexCollectionMultiEditQuantity::btnCancelClick));
    vx::translateForm(this);
    // The size is fixed after the translation, so it is measured with the captions that will be
    // shown.
    setFixedSize(sizeHint());
}

// Returns null for a tag without a column, kConditionTag included. The address points into
// m_columns and holds as long as the vector is not changed.
const TfrmVarnexCollectionMultiEditQuantity::Column *TfrmVarnexCollectionMultiEditQuantity::columnOf(int ATag) const
{
    for (const Column &c : m_columns)
        if (c.tag == ATag)
            return &c;
    return nullptr;
}

QCheckBox *TfrmVarnexCollectionMultiEditQuantity::CheckBoxOf(int ATag) const
{
    const Column *c = columnOf(ATag);
    return c ? c->check : nullptr;
}

QString TfrmVarnexCollectionMultiEditQuantity::editorText(const Column &c) const
{
    // This covers the whole-number and money editors, which are line edits; what is left in
    // m_columns is a combo box, so the cast below holds.
    if (auto *e = qobject_cast<QLineEdit *>(c.editor))
        return e->text();
    return static_cast<QComboBox *>(c.editor)->currentText();
}

// Ticks the box while the editor has visible text and unticks it when the text is blank: typing 5
// in Have marks QUANTITY_HAVE, deleting it takes the mark back. To state a blank value the user
// ticks the box by hand afterwards.
void TfrmVarnexCollectionMultiEditQuantity::dbeOnEditValueChanged(const Column &c)
{
    // the boxes have no handler of their own: unticking one keeps its editor
    c.check->setChecked(!editorText(c).trimmed().isEmpty());
}

QString TfrmVarnexCollectionMultiEditQuantity::GetFieldName(int ATag) const
{
    const Column *c = columnOf(ATag);
    return c ? c->column : QString();
}

// The condition is answered first because it has no column. Look-up text that is not blank is
// returned as typed, outer spaces included. Numbers come without their display format, so an
// amount of 1250.50 gives 1250.5. An unknown tag gives a null text.
QString TfrmVarnexCollectionMultiEditQuantity::GetEditValue(int ATag) const
{
    if (ATag == kConditionTag)
        return dbeCondition->currentText();
    const Column *c = columnOf(ATag);
    if (!c)
        return QString();
    if (!c->number) {
        const QString text = editorText(*c);
        return text.trimmed().isEmpty() ? QString() : text;
    }
    // an empty number editor stands for 0
    const QVariant n = editorNumber(static_cast<QLineEdit *>(c->editor));
    if (!n.isValid() || n.isNull())
        return QStringLiteral("0");
    // Money keeps up to 15 significant digits and whole numbers pass through a 64-bit integer.
    // QString::number writes a point whatever the user's locale is.
    return c->money ? QString::number(n.toDouble(), 'g', 15) : QString::number(n.toLongLong());
}

QList<int> TfrmVarnexCollectionMultiEditQuantity::CheckedTags() const
{
    QList<int> tags;
    for (const Column &c : m_columns)
        if (c.check->isChecked())
            tags << c.tag;
    return tags;
}

// Runs again on later focus, clicks and keys, and hands the box over each time; a box whose name
// is not in kValueLists is left as it is.
void TfrmVarnexCollectionMultiEditQuantity::LookupEnter(QComboBox *Box)
{
    for (const ValueListSource &l : kValueLists)
        if (Box->objectName() == QLatin1String(l.box))
            fillValueListBox(Box, l);
}

void TfrmVarnexCollectionMultiEditQuantity::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored;
    // skipping them keeps the focus where the user left it.
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

// The currency is taken from the settings at the time of showing, not when the dialog is built.
void TfrmVarnexCollectionMultiEditQuantity::FormShow()
{
    // whole numbers with group separators, money with up to four decimals and the currency
    const QString money = TfrmVarnexCollection::CurrencyDisplayFormat(Settings().Currency);
    for (const Column &c : m_columns) {
        if (c.money)
            static_cast<vx::MoneyEdit *>(c.editor)->setDisplayFormat(money);
        else if (c.display)
            c.display->setFormat(QStringLiteral(",0;-,0"));
    }
    SetLabelHints(this);
    SetButtonHints(this);
    dbeCondition->setFocus();
}

void TfrmVarnexCollectionMultiEditQuantity::btnOKClick()
{
    // Moving the focus makes the editor being typed in lose it, so that it can finish its input
    // before the amounts are checked.
    focusNextChild();
    // an amount that cannot be read is corrected before anything is written
    if (vx::MoneyEdit *refused = vx::MoneyEdit::firstRefused(this)) {
        refused->setFocus();
        vx::Dialogs::error(this, refused->refusal());
        return;
    }
    done(QDialog::Accepted);
}

void TfrmVarnexCollectionMultiEditQuantity::btnCancelClick()
{
    done(QDialog::Rejected);
}
