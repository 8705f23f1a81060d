/*
 * Edits the default values for the fields of one table, each kept as a row of table name, field
 * name and value text. Every editor is built with its column name as a property and added to
 * m_editors, and loading, saving and clearing walk that list. The drop-down lists are filled on
 * first use: the event filter sees focus, a mouse press or a key and calls LookupEnter(). Saving
 * first converts and checks all values, then replaces the rows in the data set and hands them over
 * in one step, so an invalid date stops it before any row is touched.
 */
#include "shell/frmVarnexDefaultValues.h"

#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/ListWindowRibbon.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DateText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FreeTextList.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/WindowRoom.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// Names of dynamic properties: the first holds an editor's column, the second marks a combo box
// whose list was already requested.
const char *const kColumn = "columnHint";
const char *const kValueList = "valueListRead";
// The TABLE_NAME under which this window's rows are found and written.
const QString COLLECTION = QStringLiteral("BAN_COLLECTION");
// Stored as a row like the others, but its check box is not in m_editors, so loading and saving
// treat it separately.
const QString USE_IN_AUTOMATIC_IMPORT = QStringLiteral("USE_IN_AUTOMATIC_IMPORT");

// A date as the user types it, or as an older file stored it.
QDate readDate(const QString &text)
{
    const QString t = text.trimmed();
    // the language's forms with their own signs first, so an older "1.2.1999" stays the 1st of February
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), vx::shortDateFormat(), QLocale().dateFormat(QLocale::ShortFormat),
                                  QStringLiteral("d.M.yyyy"), QStringLiteral("M/d/yyyy"), QStringLiteral("d/M/yyyy")}) {
        // The first format that gives a valid date wins. "25/12/1999" cannot be month/day, as
        // there is no month 25, and is read as day/month. Text that fits no format gives an
        // invalid date, which callers must test.
        const QDate d = QLocale().toDate(t, format);
        if (d.isValid())
            return d;
    }
    return QDate();
}

const QRegularExpression &mintagePattern()
{
    // digits with the group separators of any locale
    static const QRegularExpression pattern(QStringLiteral("^[0-9][0-9.,' \\x{00A0}\\x{202F}]*$"));
    return pattern;
}

// The digits of a mintage as typed or stored ("1.000.000", "1,000,000"), or nothing.
QString mintageDigits(const QString &text)
{
    const QString t = text.trimmed();
    if (!mintagePattern().match(t).hasMatch())
        return QString();
    // The pattern let only ASCII digits and separators through, so dropping the separators is
    // enough. Their position is not checked: "12.50" gives "1250".
    QString digits;
    for (const QChar c : t)
        if (c.isDigit())
            digits += c;
    return digits;
}

// Refuses anything but a mintage of at most 18 digits with group separators.
class MintageValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Empty is accepted so that the user can clear the field.
        if (input.trimmed().isEmpty())
            return Acceptable;
        const QString digits = mintageDigits(input);
        // Eighteen digits fit in a signed 64-bit number, whose largest value has nineteen, so
        // toLongLong() on text typed here cannot overflow. No Intermediate state is needed for
        // typing from left to right, as every beginning of a mintage is itself one.
        return !digits.isEmpty() && digits.size() <= 18 ? Acceptable : Invalid;
    }
};

// Letters are refused; a date that is not complete yet is accepted as typed.
class DateValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        static const QRegularExpression allowed(QStringLiteral("^[0-9./\\- ]*$"));
        if (!allowed.match(input).hasMatch())
            return Invalid;
        // Intermediate lets the user type on, as with "1.2." on the way to a full date. It also
        // means an incomplete date can still be in the field when saving, which is why
        // SaveDefaultValues() checks again.
        return input.trimmed().isEmpty() || readDate(input).isValid() ? Acceptable : Intermediate;
    }
};

// Changes only a first letter from a to z: "series A" becomes "Series A", while a word starting
// with an accented letter, a digit or a capital is returned as it is.
QString capitalised(const QString &text)
{
    if (text.isEmpty() || text.at(0) < QLatin1Char('a') || text.at(0) > QLatin1Char('z'))
        return text;
    return text.at(0).toUpper() + text.mid(1);
}

// Gives one way to read the three kinds of editor. For the country box this would be the visible
// name and not the ID, so saving reads that box's item data instead.
QString editorText(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (const auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (const auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return m->toPlainText();
    return QString();
}

// A combo box takes the text only if it is editable. The country box is not, so callers select an
// entry there by index.
void setEditorText(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setEditText(text);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->setPlainText(text);
}

} // namespace

TfrmVarnexDefaultValues::TfrmVarnexDefaultValues(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexDefaultValues"));
    setWindowTitle(QStringLiteral("Default Values"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    dxRibbon1 = makeListRibbon(this, {{"rgAction",
                                       QStringLiteral("Action"),
                                       {{&acnSaveClose, "acnSaveClose", QStringLiteral("Save and Close"), [this] { acnSaveCloseExecute(); }},
                                        {&acnCancelClose, "acnCancelClose", QStringLiteral("Cancel and Close"),
                                         [this] { acnCancelCloseExecute(); }},
                                        {&acnClearAll, "acnClearAll", QStringLiteral("Clear All"), [this] { acnClearAllExecute(); }}}}});
    root->addWidget(dxRibbon1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    root->addLayout(body, 1);
    auto *options = new QGroupBox(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("grpOptions"));
    auto *optionsLayout = new QHBoxLayout(options);
    chkUseInAutoImport = new QCheckBox(QStringLiteral("Use in Automatic Import"));
    chkUseInAutoImport->setObjectName(QStringLiteral("chkUseInAutoImport"));
    optionsLayout->addWidget(chkUseInAutoImport);
    body->addWidget(options);

    pcMain = new QTabWidget;
    pcMain->setObjectName(QStringLiteral("pcMain"));
    body->addWidget(pcMain, 1);

    TDMVarnexList &lists = DMVarnexList();
    // These three hold the current position while the form is built: addPage() sets the page and
    // its layout, addGroup() sets the form, and place() adds a row to that form. The order is
    // therefore page, group, editors; an editor placed before the first group would meet a null
    // form.
    QWidget *page = nullptr;
    QVBoxLayout *pageLayout = nullptr;
    QFormLayout *form = nullptr;
    const auto addPage = [&](const char *name, const QString &caption) {
        page = new QWidget;
        page->setObjectName(QLatin1String(name));
        pageLayout = new QVBoxLayout(page);
        // a page longer than a low screen has room for scrolls
        pcMain->addTab(new vx::ScrollingPanel(page), caption);
    };
    const auto addGroup = [&](const char *name, const QString &caption) {
        auto *group = new QGroupBox(caption);
        group->setObjectName(QLatin1String(name));
        form = new QFormLayout(group);
        pageLayout->addWidget(group);
    };
    // Every editor carries its column in its hint and has a label of its own.
    const auto place = [&](QWidget *editor, const char *name, const char *column, const char *labelName, const QString &label) {
        editor->setObjectName(QLatin1String(name));
        editor->setProperty(kColumn, QLatin1String(column));
        auto *l = new QLabel(label);
        l->setObjectName(QLatin1String(labelName));
        // Makes a shortcut letter in the label move the focus to its editor.
        l->setBuddy(editor);
        form->addRow(l, editor);
        // Being in this list is what makes an editor take part in loading, saving and clearing. A
        // new field needs only a call of one of the helpers below, unless its stored form differs
        // from its text.
        m_editors << editor;
        return l;
    };
    const auto text = [&](const char *name, const char *column, const char *labelName, const QString &label, int maxLength) {
        auto *e = new QLineEdit;
        e->setMaxLength(maxLength);
        place(e, name, column, labelName, label);
        return e;
    };
    const auto year = [&](const char *name, const char *column, const char *labelName, const QString &label) {
        QLineEdit *e = text(name, column, labelName, label, 4);
        // Allows up to four digits, and also fewer or none, so a year can be left empty.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), e));
        return e;
    };
    const auto date = [&](const char *name, const char *column, const char *labelName, const QString &label) {
        // Ten characters are just enough for a full date such as "31.12.1999" or "1999-12-31".
        QLineEdit *e = text(name, column, labelName, label, 10);
        e->setValidator(new DateValidator(e));
        return e;
    };
    const auto valueList = [&](const char *name, const char *column, const char *labelName, const QString &label, int maxLength,
                               vx::DataSet *set, void (TDMVarnexList::*prepare)(bool)) {
        QComboBox *c = vx::newFreeTextList(nullptr, QString(), maxLength);
        place(c, name, column, labelName, label);
        // the list is read when it is first used
        c->installEventFilter(this);
        // In an editable combo box the typing goes to its inner line edit, so the filter is needed
        // on both objects.
        c->lineEdit()->installEventFilter(this);
        // Remembers where the values come from: the data set, the method that opens it, and the
        // column to read. LookupEnter() uses this later; nothing is queried while the window is
        // built.
        m_valueLists.insert(c, {set, prepare, QLatin1String(column)});
        return c;
    };
    const auto memo = [&](const char *name, const char *column, const char *labelName, const QString &label) {
        auto *m = new QPlainTextEdit;
        // Tab moves on to the next editor, as in the single-line fields, and is not inserted into
        // the text.
        m->setTabChangesFocus(true);
        m->setMaximumHeight(90);
        place(m, name, column, labelName, label);
        connect(m, &QPlainTextEdit::textChanged, m, [m] {
            // the column holds 4000 characters
            const QString t = m->toPlainText();
            // Setting the shortened text fires textChanged again. With 4001 characters the second
            // call sees 4000 and stops, so the recursion ends after one step.
            if (t.size() > 4000)
                m->setPlainText(t.left(4000));
        });
        return m;
    };

    addPage("tsGeneral", QStringLiteral("General"));
    addGroup("grpGeneral", QStringLiteral("General"));
    dbeName = text("dbeName", "NAME", "labName", QStringLiteral("Name:"), 200);
    // A plain drop-down with no free text: each entry carries the country's ID as its data, and
    // that ID is the stored value.
    dbeCountryName = new QComboBox;
    dbeCountryName->installEventFilter(this);
    place(dbeCountryName, "dbeCountryName", "COU_ID", "labCountryName", QStringLiteral("Country:"));
    dbeSeries = valueList("dbeSeries", "SERIES", "labSeries", QStringLiteral("Series:"), 200, lists.tabSeries,
                          &TDMVarnexList::SetDataSetSeries);
    dbeDenomination = valueList("dbeDenomination", "DENOMINATION", "labDenomination", QStringLiteral("Denomination:"), 50,
                                lists.tabDenomination, &TDMVarnexList::SetDataSetDenomination);
    dbeCurrency = valueList("dbeCurrency", "CURRENCY", "labCurrency", QStringLiteral("Currency:"), 150, lists.tabCurrency,
                            &TDMVarnexList::SetDataSetCurrency);
    dbeMintage = text("dbeMintage", "MINTAGE", "labMintage", QStringLiteral("Mintage:"), 30);
    dbeMintage->setValidator(new MintageValidator(dbeMintage));
    // When editing ends, the number is shown with the separators of the user's locale: "1000000"
    // becomes "1,000,000" in US English. Text without digits is left alone.
    connect(dbeMintage, &QLineEdit::editingFinished, this, [this] {
        const QString digits = mintageDigits(dbeMintage->text());
        if (!digits.isEmpty())
            dbeMintage->setText(QLocale().toString(digits.toLongLong()));
    });
    addGroup("grpIssued", QStringLiteral("Issued / Expiry"));
    dbeIssuedYear = year("dbeIssuedYear", "ISSUED_YEAR", "labIssuedYear", QStringLiteral("Year of Issue:"));
    dbeFirstIssuedYear = year("dbeFirstIssuedYear", "FIRST_ISSUED_YEAR", "labFirstIssuedYear", QStringLiteral("First Year of Issue:"));
    dbeFirstIssuedDate = date("dbeFirstIssuedDate", "FIRST_ISSUED_DATE", "labFirstIssuedDate", QStringLiteral("First Date of Issue:"));
    dbeLastIssuedYear = year("dbeLastIssuedYear", "LAST_ISSUED_YEAR", "labLastIssuedYear", QStringLiteral("Last Year of Issue:"));
    dbeLastIssuedDate = date("dbeLastIssuedDate", "LAST_ISSUED_DATE", "labLastIssuedDate", QStringLiteral("Last Date of Issue:"));
    addGroup("grpSize", QStringLiteral("Size / Shape"));
    dbeSize = valueList("dbeSize", "SIZE", "labSize", QStringLiteral("Size:"), 100, lists.tabSize, &TDMVarnexList::SetDataSetSize);
    dbeShape = valueList("dbeShape", "SHAPE", "labShape", QStringLiteral("Shape:"), 50, lists.tabShape, &TDMVarnexList::SetDataSetShape);
    addGroup("grpCatalog", QStringLiteral("Catalog"));
    dbeWorldPaperMoneyNumber = text("dbeWorldPaperMoneyNumber", "WORLD_PAPER_MONEY_NUMBER", "labWorldPaperMoneyNumber",
                                    QStringLiteral("World Paper M. No.:"), 20);
    dbeCatalogNumber = text("dbeCatalogNumber", "CATALOG_NUMBER", "labCatalogNumber", QStringLiteral("Catalog No.:"), 20);
    addGroup("grpIndex", QStringLiteral("Index"));
    dbeIndexCustom = text("dbeIndexCustom", "INDEX_CUSTOM", "labIndexCustom", QStringLiteral("Custom Index:"), 30);
    pageLayout->addStretch(1);

    addPage("tsPersonal", QStringLiteral("Personal"));
    addGroup("grpCustom", QStringLiteral("Custom"));
    dbeGroupName = valueList("dbeGroupName", "GROUP_NAME", "labGroupName", QStringLiteral("Group:"), 100, lists.tabGroup,
                             &TDMVarnexList::SetDataSetGroupName);
    dbeCustom1 = text("dbeCustom1", "CUSTOM1", "labCustom1", QStringLiteral("Custom 1:"), 50);
    dbeCustom2 = text("dbeCustom2", "CUSTOM2", "labCustom2", QStringLiteral("Custom 2:"), 50);
    dbeCustom3 = valueList("dbeCustom3", "CUSTOM3", "labCustom3", QStringLiteral("Custom 3:"), 100, lists.tabCustom3,
                           &TDMVarnexList::SetDataSetCustom3);
    // Must stay before the next addGroup(), because form still points to the group that holds
    // these three rows. In another form labelForField() would find nothing and the labels would be
    // null.
    labCustom1 = qobject_cast<QLabel *>(form->labelForField(dbeCustom1));
    labCustom2 = qobject_cast<QLabel *>(form->labelForField(dbeCustom2));
    labCustom3 = qobject_cast<QLabel *>(form->labelForField(dbeCustom3));
    addGroup("grpNotes", QStringLiteral("Notes / Links"));
    dbeDescription = memo("dbeDescription", "DESCRIPTION", "labDescription", QStringLiteral("Description:"));
    dbeNote = memo("dbeNote", "NOTE", "labNote", QStringLiteral("Note:"));
    dbeWebLink1 = text("dbeWebLink1", "WEB_LINK1", "labWebLink1", QStringLiteral("Web link 1:"), 150);
    dbeWebLink2 = text("dbeWebLink2", "WEB_LINK2", "labWebLink2", QStringLiteral("Web link 2:"), 150);
    pageLayout->addStretch(1);

    dxRibbonStatusBar1 = new QStatusBar;
    dxRibbonStatusBar1->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    dxRibbonStatusBar1->setSizeGripEnabled(false);
    root->addWidget(dxRibbonStatusBar1);
    vx::translateForm(this);
    // as large as the options ask for, within the screen; they scroll on a low one
    resize(vx::sizeWithinScreen(QSize(640, 720).expandedTo(sizeHint()), this));

    // FormCreate
    pcMain->setCurrentIndex(0);
    const TSettings &s = Settings();
    // The user's own names are set after translateForm(), so they replace the translated captions.
    // A name "Grade" is shown as "Grade:", and a blank one keeps the standard label.
    const QList<QPair<QLabel *, QString>> renamed{{labCustom1, s.RenameCustom1}, {labCustom2, s.RenameCustom2},
                                                  {labCustom3, s.RenameCustom3}};
    for (const auto &[label, name] : renamed)
        if (!name.trimmed().isEmpty())
            label->setText(name.trimmed() + QLatin1Char(':'));
    // The countries must be there before the values are loaded, because the stored ID is looked up
    // among the entries.
    fillCountries();
    LoadDefaultValues();
}

TfrmVarnexDefaultValues::~TfrmVarnexDefaultValues()
{
    // The boxes are destroyed later, by the base class, when m_valueLists is already gone.
    // Removing the filters first stops their last events from coming to this window.
    for (QComboBox *box : m_valueLists.keys()) {
        box->removeEventFilter(this);
        box->lineEdit()->removeEventFilter(this);
    }
    dbeCountryName->removeEventFilter(this);
}

// Returns an empty text for a null editor or one without the property; saving skips such an
// editor.
QString TfrmVarnexDefaultValues::columnOf(const QWidget *editor)
{
    return editor ? editor->property(kColumn).toString().trimmed() : QString();
}

void TfrmVarnexDefaultValues::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexDefaultValues::FormShow()
{
    // Look and style are read from the settings at each show, not just once in the constructor.
    dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
    SetLabelHints(this);
    SetButtonHints(this);
}

// Reacts before the box itself handles the event, so a mouse press that opens the list already
// finds it filled. The event is then passed on as usual and not consumed here.
bool TfrmVarnexDefaultValues::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
        QObject *owner = watched;
        // An event of the inner line edit is traced back to its combo box, since m_valueLists is
        // keyed by the box.
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && qobject_cast<QComboBox *>(edit->parent()))
            owner = edit->parent();
        if (auto *box = qobject_cast<QComboBox *>(owner); box && box != dbeCountryName)
            vx::runGuarded([this, box] { LookupEnter(box); });
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmVarnexDefaultValues::LookupEnter(QComboBox *box)
{
    auto it = m_valueLists.find(box);
    if (it == m_valueLists.end() || box->property(kValueList).toBool())
        return;
    // Marked before the reading starts, so events arriving meanwhile do not begin it again. The
    // mark stays even if nothing could be read, which limits the work to one attempt for each box
    // and window.
    box->setProperty(kValueList, true);
    TDMVarnexList &lists = DMVarnexList();
    // A data set that is already open is used as it is. Otherwise the stored member function opens
    // it, provided the database is connected.
    if (!it->set->isActive() && DMVarnex().ADConnection1->Connected())
        (lists.*(it->prepare))(true);
    if (!it->set->isActive())
        return;
    // Filling the list changes the text of an editable box: clear() empties it and the first added
    // item would show up. What the user or the loading put there is kept and set back at the end.
    const QString typed = box->currentText();
    QStringList values;
    const int column = it->set->fieldIndex(it->column);
    // A missing column gives a negative index, and the loop then reads no rows.
    for (int r = 0; column >= 0 && r < it->set->recordCount(); ++r)
        values << it->set->valueAt(r, column).toString();
    box->clear();
    box->addItems(values);
    box->setEditText(typed);
}

void TfrmVarnexDefaultValues::fillCountries()
{
    dbeCountryName->clear();
    // The blank entry at index 0 stands for no country. Loading and clearing select it by that
    // index, and as it has no data, saving stores nothing for it.
    dbeCountryName->addItem(QString());
    if (!DMVarnex().ADConnection1->Connected())
        return;
    TDMVarnexList &lists = DMVarnexList();
    if (!lists.tabCountry->isActive())
        lists.SetDataSetCountry(true);
    vx::DataSet &countries = *lists.tabCountry;
    const int id = countries.fieldIndex(QStringLiteral("ID"));
    const int name = countries.fieldIndex(QStringLiteral("NAME"));
    // Runs only when both columns exist; otherwise the blank entry remains the sole choice.
    for (int r = 0; id >= 0 && name >= 0 && r < countries.recordCount(); ++r)
        dbeCountryName->addItem(countries.valueAt(r, name).toString(), countries.valueAt(r, id));
}

void TfrmVarnexDefaultValues::LoadDefaultValues()
{
    KvxWaitCursor cursor;
    TDMVarnex &dm = DMVarnex();
    // Without a connection the editors keep their empty starting state.
    if (!dm.ADConnection1->Connected())
        return;
    vx::DataSet &defaults = *dm.tabDefaultValues;
    if (!defaults.isActive())
        dm.SetDataSetDefaultValues();
    // Finds the row by table and field name together, which makes it the current row for the value
    // read after it. The optional tells a missing row from a stored empty value.
    const auto stored = [&defaults](const QString &field) -> std::optional<QString> {
        if (!defaults.locate(QStringLiteral("TABLE_NAME;FIELD_NAME"), QVariantList{COLLECTION, field}))
            return std::nullopt;
        return defaults.value(QStringLiteral("FIELD_VALUE")).toString();
    };
    for (QWidget *editor : m_editors) {
        // An editor without a row is skipped and keeps its content.
        const std::optional<QString> value = stored(columnOf(editor));
        if (!value)
            continue;
        if (editor == dbeCountryName) {
            // a country that is gone shows no country
            const int index = dbeCountryName->findData(value->trimmed().toInt());
            // findData() returns -1 for an unknown ID, which is turned into index 0, the blank
            // entry.
            dbeCountryName->setCurrentIndex(index < 0 ? 0 : index);
        } else if (editor == dbeFirstIssuedDate || editor == dbeLastIssuedDate) {
            // A stored "1999-02-01" is shown in the short form of the program's language. Text
            // that is no date is shown unchanged, so the user can see and correct it.
            const QDate d = readDate(*value);
            setEditorText(editor, d.isValid() ? vx::shortDateText(d) : *value);
        } else if (editor == dbeMintage) {
            const QString digits = mintageDigits(*value);
            setEditorText(editor, digits.isEmpty() ? *value : QLocale().toString(digits.toLongLong()));
        } else {
            setEditorText(editor, *value);
        }
    }
    // Only "-1" means checked; "0" and a missing row both leave the box unchecked.
    chkUseInAutoImport->setChecked(stored(USE_IN_AUTOMATIC_IMPORT).value_or(QString()).trimmed() == QLatin1String("-1"));
}

// Returns true only when the rows were saved. On false the window stays open with everything the
// user entered, so the caller must not close it.
bool TfrmVarnexDefaultValues::SaveDefaultValues()
{
    // the values in their stored form first: nothing is written while one of them is not valid
    QList<QPair<QString, QString>> values;
    for (QWidget *editor : m_editors) {
        QString value = editorText(editor).trimmed();
        if (editor == dbeCountryName) {
            // The blank entry has null data and so becomes an empty value, which is not stored.
            const QVariant id = dbeCountryName->currentData();
            value = id.isNull() ? QString() : id.toString();
        } else if (editor == dbeFirstIssuedDate || editor == dbeLastIssuedDate) {
            if (!value.isEmpty()) {
                const QDate d = readDate(value);
                if (!d.isValid()) {
                    // Both date fields are on the first page. It has to be in front before the
                    // editor can take the focus and the user can see which date is meant.
                    pcMain->setCurrentIndex(0);
                    editor->setFocus();
                    vx::Dialogs::warning(this, RS(SiLang::rsInvalidDate));
                    return false;
                }
                // Stored in one fixed form whatever the language: "1.2.1999" is written as
                // "1999-02-01". readDate() tries this form first, so it is read back without doubt
                // about day and month.
                value = d.toString(QStringLiteral("yyyy-MM-dd"));
            }
        } else if (editor == dbeMintage) {
            // Only the digits are stored, so "1,000,000" is written as "1000000" and can be shown
            // with another locale's separators later.
            value = mintageDigits(value);
        } else if (editor == dbeName || editor == dbeSeries) {
            value = capitalised(value);
        }
        const QString column = columnOf(editor);
        // An emptied field gets no row at all; as the old rows are removed below, its former
        // default disappears.
        if (!value.isEmpty() && !column.isEmpty())
            values.append({column, value});
    }

    KvxWaitCursor cursor;
    TDMVarnex &dm = DMVarnex();
    vx::DataSet &defaults = *dm.tabDefaultValues;
    // The set may still be closed here, as loading returns early when there was no connection.
    if (!defaults.isActive())
        dm.SetDataSetDefaultValues();
    // a save replaces every stored row
    defaults.first();
    // Each removal shortens the set, so the loop ends when no row is left. The changes are held as
    // pending updates until SaveCachedUpdates() is called.
    while (!defaults.isEmpty())
        defaults.remove();
    const auto insertRow = [&defaults](const QString &field, const QString &value) {
        defaults.append();
        defaults.setValue(QStringLiteral("TABLE_NAME"), COLLECTION);
        defaults.setValue(QStringLiteral("FIELD_NAME"), field);
        defaults.setValue(QStringLiteral("FIELD_VALUE"), value);
        defaults.post();
    };
    // Written for both states, unlike the editors' values, which get a row only when filled.
    insertRow(USE_IN_AUTOMATIC_IMPORT, chkUseInAutoImport->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
    for (const auto &[field, value] : values)
        insertRow(field, value);
    // Removals and new rows go out together in this call. If it fails, cancelUpdates() below drops
    // them both, so a later attempt starts again from the stored rows.
    if (dm.SaveCachedUpdates(objectName(), {&defaults}, {}, nullptr, true, this))
        return true;
    // the stored rows stay as they were; the window keeps what the user entered
    defaults.cancelUpdates();
    return false;
}

void TfrmVarnexDefaultValues::acnSaveCloseExecute()
{
    // After a failed check or save the window remains open for correction.
    if (SaveDefaultValues())
        accept();
}

void TfrmVarnexDefaultValues::acnCancelCloseExecute()
{
    // Nothing has to be undone, since the data set is changed only inside SaveDefaultValues().
    reject();
}

// Empties just the editors. The stored rows remain until the user saves, so cancelling afterwards
// brings the old defaults back; the automatic import check box keeps its state.
void TfrmVarnexDefaultValues::acnClearAllExecute()
{
    for (QWidget *editor : m_editors) {
        if (editor == dbeCountryName)
            dbeCountryName->setCurrentIndex(0);
        else
            setEditorText(editor, QString());
    }
}
