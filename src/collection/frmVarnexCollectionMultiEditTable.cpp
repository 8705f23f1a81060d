/*
 * Edits many collection rows in a grid, beside a panel with the current row's pictures, details,
 * keywords and images. SetCollectionList attaches the caller's data set, on which the grid and the
 * detail rows both work. A timer started on show opens the look-up lists, gives the grid its model
 * and then hooks into the set. From then on scrolling refills the panel after a short delay, and
 * each post runs DataSetBeforePost, which completes the row. Changes stay cached in the set until
 * SaveData writes them in one transaction or cancelChanges drops them.
 */
#include "collection/frmVarnexCollectionMultiEditTable.h"

#include "collection/CollectionGridPictures.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxPictures.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/ItemDerivedColumns.h"
#include "forms/frmVarnexDlgPicture.h"
#include "forms/frmVarnexListCountry.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ini/IniFile.h"
#include "platform/dataset/SaveUpdates.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Icons.h"
#include "platform/ui/EventHook.h"
#include "platform/ui/FreeTextList.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/VerticalGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using vx::DataSet;

namespace {

// These texts are more than labels: the form and view names make up the section under which the
// grid's layout is stored, so a change here loses the layouts saved so far.
const QString kForm = QStringLiteral("frmVarnexCollectionMultiEditTable");
const QString kId = QStringLiteral("ID");
const QString kViewName = QStringLiteral("tvListDetailsPicture");

template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// None, ReadOnly and Picture get no editor in the table. Link has no branch of its own in
// createEditor and is typed like Text, while the side panel turns it into a link row.
enum class EditorKind { None, ReadOnly, Text, Number, Date, Country, ValueList, Link, Picture };

// The grid's columns: field, caption, shown by default, editor, most characters.
struct TableColumn {
    const char *field;
    const char *caption;
    bool shown;
    EditorKind editor;
    int limit;
};

// One row for each grid column, in the order createGrid adds them; the delegate comes back here by
// field name to choose an editor. Mintage stops at 18 characters, and the largest such number,
// 999999999999999999, still fits a signed 64-bit integer.
const TableColumn kColumns[] = {
    {"ID", "", false, EditorKind::None, 0},
    {"IMAGE_FRONT_SMALL", "Image (Front)", false, EditorKind::Picture, 0},
    {"IMAGE_BACK_SMALL", "Image (Back)", false, EditorKind::Picture, 0},
    {"INDEX_AUTO_SHOW", "Auto Index", false, EditorKind::ReadOnly, 0},
    {"NAME", "Name", true, EditorKind::Text, 200},
    {"INDEX_CUSTOM", "Custom Index", false, EditorKind::Text, 30},
    {"COU_ID", "Country", true, EditorKind::Country, 0},
    {"SERIES", "Series", true, EditorKind::ValueList, 200},
    {"ISSUED_YEAR", "Year of Issue", true, EditorKind::Number, 4},
    {"DENOMINATION", "Denomination", true, EditorKind::ValueList, 50},
    {"CURRENCY", "Currency", true, EditorKind::ValueList, 150},
    {"MINTAGE", "Mintage", true, EditorKind::Number, 18},
    {"COMPOSITION", "Composition", true, EditorKind::ValueList, 150},
    {"SIZE", "Size", true, EditorKind::ValueList, 50},
    {"SHAPE", "Shape", false, EditorKind::ValueList, 50},
    {"PRINTER", "Printer", true, EditorKind::ValueList, 500},
    {"SIGNATURE", "Signature", true, EditorKind::ValueList, 500},
    {"WORLD_PAPER_MONEY_NUMBER", "World Paper Money No.", true, EditorKind::Text, 20},
    {"CATALOG_NUMBER", "Catalog No.", true, EditorKind::Text, 20},
    {"FIRST_ISSUED_YEAR", "First Year of Issue", true, EditorKind::Number, 4},
    {"FIRST_ISSUED_DATE", "First Date of Issue", false, EditorKind::Date, 0},
    {"LAST_ISSUED_YEAR", "Last Year of Issue", false, EditorKind::Number, 4},
    {"LAST_ISSUED_DATE", "Last Date of Issue", false, EditorKind::Date, 0},
    {"GROUP_NAME", "Group", false, EditorKind::ValueList, 100},
    {"CUSTOM1", "Custom 1", false, EditorKind::Text, 50},
    {"CUSTOM2", "Custom 2", false, EditorKind::Text, 50},
    {"CUSTOM3", "Custom 3", false, EditorKind::ValueList, 150},
    {"RECORD_ADDED", "Record Added", false, EditorKind::ReadOnly, 0},
    {"RECORD_LAST_EDIT", "Record Last Edit", false, EditorKind::ReadOnly, 0},
    {"WEB_LINK1", "Web Link 1", false, EditorKind::Link, 150},
    {"WEB_LINK2", "Web Link 2", false, EditorKind::Link, 150},
    {"UNIQUE_NUMBER", "Colnect No.", false, EditorKind::ReadOnly, 0},
};

// The value list of a look-up column, the routine that (re)opens it, and the flag its change sets.
struct ValueList {
    // The same name serves as the column in the item row and in the list's own data set. The list
    // and its opening routine are pointers to members, so the table can be constant while the
    // objects are found at run time.
    const char *field;
    vx::DataSet *TDMVarnexList::*set;
    void (TDMVarnexList::*open)(bool);
    // Set by DataSetBeforePost when the column changes and read by SaveData, which then reopens
    // the list.
    bool TfrmVarnexCollectionMultiEditTable::*flag;
    bool catalogue; // a change is an edit of catalogue data
    bool grows;     // a new value is offered in the list before the save
};

using T = TfrmVarnexCollectionMultiEditTable;
using L = TDMVarnexList;
// SERIES is the one list that does not grow in memory: a new series is not offered until the list
// has been read again, which SaveData sees to after the commit.
const ValueList kLists[] = {
    {"SERIES", &L::tabSeries, &L::SetDataSetSeries, &T::bSeries, true, false},
    {"DENOMINATION", &L::tabDenomination, &L::SetDataSetDenomination, &T::bDenomination, true, true},
    {"CURRENCY", &L::tabCurrency, &L::SetDataSetCurrency, &T::bCurrency, true, true},
    {"COMPOSITION", &L::tabComposition, &L::SetDataSetComposition, &T::bComposition, true, true},
    {"SIZE", &L::tabSize, &L::SetDataSetSize, &T::bSize, false, true},
    {"SHAPE", &L::tabShape, &L::SetDataSetShape, &T::bShape, false, true},
    {"PRINTER", &L::tabPrinter, &L::SetDataSetPrinter, &T::bPrinter, true, true},
    {"SIGNATURE", &L::tabSignature, &L::SetDataSetSignature, &T::bSignature, false, true},
    {"GROUP_NAME", &L::tabGroup, &L::SetDataSetGroupName, &T::bGroupName, false, true},
    {"CUSTOM3", &L::tabCustom3, &L::SetDataSetCustom3, &T::bCustom3, false, true},
};

// Null for a column without a value list, such as NAME or COU_ID; callers test for it.
const ValueList *valueListOf(const QString &field)
{
    for (const ValueList &l : kLists)
        if (field == QLatin1String(l.field))
            return &l;
    return nullptr;
}

TDMVarnexList *lookupLists()
{
    return vx::AppContext::current().DMVarnexList;
}

// A file that cannot be opened reads as an empty text, so a first layout is stored into an empty
// one.
QString readText(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A stored picture at a size; nothing for one that cannot be decoded.
QPixmap decodedPicture(const QByteArray &bytes, const QSize &size)
{
    if (bytes.isEmpty())
        return QPixmap();
    QImage image;
    try {
        // A damaged picture blanks its own place instead of ending the refresh of the panel.
        LoadPictureFromBlob(bytes, image);
    } catch (const std::exception &) {
        return QPixmap();
    }
    // Fits the picture into the box without distorting it: 400 by 200 for a box of 120 by 70 is
    // scaled by 0.3, the smaller ratio, to 120 by 60.
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The large front and back pictures of an item, read by key.
std::pair<QByteArray, QByteArray> largePictures(const QVariant &id)
{
    std::pair<QByteArray, QByteArray> out;
    if (vx::isNull(id))
        return out;
    // The pictures come straight from the table by key, in a read-only transaction apart from the
    // one SaveData uses for writing.
    vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
    vx::FbStatement st(tr, QStringLiteral("SELECT IMAGE_FRONT_LARGE, IMAGE_BACK_LARGE FROM BAN_COLLECTION WHERE ID = ?"));
    st.bind(0, id);
    st.execute();
    if (st.fetch()) {
        out.first = st.isNull(0) ? QByteArray() : st.value(0).toByteArray();
        out.second = st.isNull(1) ? QByteArray() : st.value(1).toByteArray();
    }
    tr.commit();
    return out;
}

void writeText(const QString &fileName, const QString &text)
{
    vx::writeTextFile(fileName, text);
}

// The country column's editor: the fixed list of countries with the button that opens the
// country list beside it.
class CountryEditor : public QWidget {
public:
    explicit CountryEditor(QWidget *parent) : QWidget(parent), box(new QComboBox(this)), button(new QToolButton(this))
    {
        setObjectName(QStringLiteral("CountryEditor"));
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        box->setObjectName(QStringLiteral("CountryBox"));
        box->setMaxVisibleItems(15);
        button->setObjectName(QStringLiteral("CountryButton"));
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        h->addWidget(box, 1);
        h->addWidget(button);
        // The view gives the focus to this widget, and the proxy passes it on to the box, which
        // takes the keys.
        setFocusProxy(box);
    }

    QComboBox *const box;
    QToolButton *const button;
};

// Enter in a cell's value list ends the edit as a spreadsheet does, also while the values that begin
// with the typed text are listed below the cell: the list closes, the cell takes what the line
// shows and the table has the keys again (Down goes to the next row). The list's own handling of
// Enter would close the list alone and leave the cell in editing.
class EnterEndsEdit : public QObject {
public:
    EnterEndsEdit(QAbstractItemDelegate *delegate, QComboBox *box, QWidget *list)
        : QObject(box), m_delegate(delegate), m_box(box), m_list(list)
    {
        // Qt calls the filter installed last first, so this one sees Enter before the completer's
        // own filter on the same list. Being a child of the box, this object ends with it.
        list->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_list->hide();
        // The value has to be committed before the editor is closed, because closing gives the box
        // up for deletion. Returning true then keeps the key from the list.
        emit m_delegate->commitData(m_box);
        emit m_delegate->closeEditor(m_box, QAbstractItemDelegate::NoHint);
        return true;
    }

private:
    QAbstractItemDelegate *m_delegate;
    QComboBox *m_box;
    QWidget *m_list;
};

} // namespace

// The editors of the look-up columns: the country (a fixed list with a button that opens the
// country list) and the free-text value lists; read-only columns get none.
class TfrmVarnexCollectionMultiEditTable::LookupDelegate : public QStyledItemDelegate {
public:
    LookupDelegate(TfrmVarnexCollectionMultiEditTable *form) : QStyledItemDelegate(form), m_form(form) {}

    // Chooses the editor by the column's entry in kColumns; a null result leaves the cell
    // read-only. The look-up boxes are filled from the lists each time a cell is opened, so they
    // show values added since the last time.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TableColumn *c = columnAt(index);
        if (!c || c->editor == EditorKind::ReadOnly || c->editor == EditorKind::None || c->editor == EditorKind::Picture)
            return nullptr;
        TDMVarnexList *lists = lookupLists();
        if (c->editor == EditorKind::Country) {
            auto *frame = new CountryEditor(parent);
            QComboBox *box = frame->box;
            if (lists && lists->tabCountry) {
                // The country list is opened here on demand, unlike the value lists below, which
                // are used only if something else has already opened them.
                if (!lists->tabCountry->isActive())
                    lists->SetDataSetCountry(true);
                DataSet *s = lists->tabCountry;
                const int id = s->fieldIndex(kId), name = s->fieldIndex(QStringLiteral("NAME"));
                // The first entry, with no ID, stands for no country. setEditorData relies on its
                // index 0 and setModelData on its empty data.
                box->addItem(QString(), QVariant());
                // If either column is missing the loop does not run and the box offers the blank
                // entry alone.
                for (int r = 0; id >= 0 && name >= 0 && r < s->recordCount(); ++r)
                    box->addItem(s->valueAt(r, name).toString(), s->valueAt(r, id));
            }
            QObject::connect(frame->button, &QToolButton::clicked, m_form, vx::guard([this] { m_form->CountryButtonClick(1); }));
            return frame;
        }
        if (c->editor == EditorKind::ValueList) {
            QComboBox *box = vx::newFreeTextList(parent, QString(), c->limit);
            if (const ValueList *l = valueListOf(QLatin1String(c->field)); l && lists) {
                DataSet *s = lists->*(l->set);
                // A closed list, or one without the column, gives -1 and adds no entries; a value
                // can still be typed.
                const int f = s && s->isActive() ? s->fieldIndex(QLatin1String(c->field)) : -1;
                for (int r = 0; f >= 0 && r < s->recordCount(); ++r)
                    if (const QString v = s->valueAt(r, f).toString(); !v.isEmpty())
                        box->addItem(v);
            }
            if (auto *suggestions = box->findChild<QCompleter *>(QStringLiteral("freeTextSuggestions")))
                new EnterEndsEdit(const_cast<LookupDelegate *>(this), box, suggestions->popup());
            return box;
        }
        if (c->editor == EditorKind::Date) {
            auto *date = new vx::DateField(parent);
            date->setFrame(false);
            return date;
        }
        // The standard editor depends on the value's type. If it is a spin box the cast below
        // gives null, and the length limit and the validator are skipped.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && c->limit > 0) {
            // The limit counts the minus sign as well: with 4, both 2024 and -300 can be typed,
            // 20245 and -3000 cannot.
            line->setMaxLength(c->limit);
            // a whole number takes no letters, in a line editor as in a spin box
            if (c->editor == EditorKind::Number)
                line->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("-?\\d{0,%1}").arg(c->limit)), line));
        }
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The raw value is needed, not the text shown: a country cell shows a name but holds an
        // ID.
        const QVariant value = index.data(vx::GridRawValueRole);
        if (auto *country = dynamic_cast<CountryEditor *>(editor)) {
            QComboBox *box = country->box;
            // findData gives -1 for an ID that is not in the list; qMax turns that into 0, the
            // blank entry, as for a null.
            box->setCurrentIndex(vx::isNull(value) ? 0 : qMax(0, box->findData(value.toInt())));
            return;
        }
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // Sets the text and not an index, so a value missing from the list is still shown, and
            // setModelData hands it back unchanged.
            box->setEditText(vx::isNull(value) ? QString() : value.toString());
            return;
        }
        if (auto *date = qobject_cast<vx::DateField *>(editor)) {
            date->setDate(value.toDate());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *country = dynamic_cast<CountryEditor *>(editor)) {
            QComboBox *box = country->box;
            // The blank entry's data is an invalid variant, so choosing it clears the country.
            // DataSetBeforePost later fills in the name that belongs to the ID.
            model->setData(index, box->currentData(), Qt::EditRole);
            return;
        }
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const QString t = box->currentText();
            // Blanks alone are stored as null; other text goes in as typed, outer spaces included.
            model->setData(index, t.trimmed().isEmpty() ? QVariant() : QVariant(t), Qt::EditRole);
            return;
        }
        if (auto *date = qobject_cast<vx::DateField *>(editor)) {
            date->writeTo(model, index);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Turns a country's ID into its name for display. While the country list is closed the ID
    // itself is shown.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (m_countryText && !vx::isNull(value))
            if (TDMVarnexList *lists = lookupLists(); lists && lists->tabCountry && lists->tabCountry->isActive())
                return lists->tabCountry->lookup(kId, {value}, QStringLiteral("NAME")).toString();
        return QStyledItemDelegate::displayText(value, locale);
    }

    // True on the delegate of the COU_ID column alone; createGrid makes a second instance for it.
    bool m_countryText = false;

private:
    const TableColumn *columnAt(const QModelIndex &index) const
    {
        // Goes by field name, so it does not depend on the grid keeping the order of kColumns.
        const QString field = m_form->tvListDetailsPicture->column(index.column()).field;
        for (const TableColumn &c : kColumns)
            if (field == QLatin1String(c.field))
                return &c;
        return nullptr;
    }

    TfrmVarnexCollectionMultiEditTable *m_form;
};

// The order matters. The actions come first because createGrid puts two of them into its menu, the
// grid is built before the side panel so that it takes the first place in the splitter, and the
// translation runs last, when the captions are set. The rows arrive later, through
// SetCollectionList.
TfrmVarnexCollectionMultiEditTable::TfrmVarnexCollectionMultiEditTable(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Multi Edit"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    dxRibbon1 = new vx::Ribbon(QStringLiteral("dxRibbon1"), this);
    vx::RibbonTab *tab = dxRibbon1->addTab(QStringLiteral("rtEdit"), QStringLiteral("Edit"));
    const auto action = [this](QAction *&a, const char *name, const QString &caption, bool checkable, void (T::*handler)()) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        // The icon is chosen by object name, so the name must be set before.
        a->setIcon(vx::commandIcon(a->objectName()));
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, vx::guard(this, handler));
    };
    action(acnSaveClose, "acnSaveClose", QStringLiteral("Save and Close"), false, &T::acnSaveCloseExecute);
    action(acnCancelClose, "acnCancelClose", QStringLiteral("Cancel and Close"), false, &T::acnCancelCloseExecute);
    action(acnCancelChanges, "acnCancelChanges", QStringLiteral("Cancel Changes"), false, &T::acnCancelChangesExecute);
    action(acnShowImages, "acnShowImages", QStringLiteral("Show Images"), true, &T::acnShowImagesExecute);
    action(acnColumnCustomization, "acnColumnCustomization", QStringLiteral("Column Customization"), true,
           &T::acnColumnCustomizationExecute);
    action(acnShowDetail, "acnShowDetail", QStringLiteral("Show Detail"), true, &T::acnShowDetailExecute);
    action(acnGridRestoreDefaults, "acnGridRestoreDefaults", QStringLiteral("Restore Defaults"), false,
           &T::acnGridRestoreDefaultsExecute);
    vx::RibbonGroup *actions = tab->addGroup(QStringLiteral("rbActions"), QStringLiteral("Actions"));
    // Button names swap the prefix of the action's name: acnSaveClose gives btnSaveClose.
    for (QAction *a : {acnSaveClose, acnCancelClose, acnCancelChanges})
        actions->addLargeButton(QStringLiteral("btn") + a->objectName().mid(3), a->text(), a);
    vx::RibbonGroup *custom = tab->addGroup(QStringLiteral("rbCustomization"), QStringLiteral("Customization"));
    for (QAction *a : {acnShowImages, acnColumnCustomization, acnShowDetail})
        custom->addLargeButton(QStringLiteral("btn") + a->objectName().mid(3), a->text(), a);
    root->addWidget(dxRibbon1);

    splRightDetail = named(new QSplitter(Qt::Horizontal, this), "splRightDetail");
    root->addWidget(splRightDetail, 1);
    createGrid();
    createSidePanel();
    splRightDetail->setStretchFactor(0, 1);
    acnShowDetail->setChecked(true);

    tabImages = new DataSet(this);
    tabImages->setObjectName(QStringLiteral("tabImages"));
    tabKeywords = new DataSet(this);
    tabKeywords->setObjectName(QStringLiteral("tabKeywords"));
    m_imagesModel = new vx::DataSetModel(tabImages, this);
    m_imagesModel->setReadOnly(true);
    tvImages->setModel(m_imagesModel);

    tmrFormShow = named(new QTimer(this), "tmrFormShow");
    // A one-shot timer of 1 ms lets the show event finish before the look-up lists are loaded.
    tmrFormShow->setSingleShot(true);
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &T::tmrFormShowTimer));
    tmrDetails = named(new QTimer(this), "tmrDetails");
    tmrDetails->setSingleShot(true);
    // Scrolling restarts this timer, so the pictures are read for the row the user rests on for
    // 100 ms and not for the rows passed on the way.
    tmrDetails->setInterval(100);
    connect(tmrDetails, &QTimer::timeout, this, vx::guard(this, &T::tmrDetailsTimer));
    connect(PC1, &QTabWidget::currentChanged, this, vx::guard([this] { PC1Change(); }));

    // FormCreate
    PC1->setCurrentWidget(tsDetails);
    ManageGridLayouts(1);
    dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
    // captions of the custom columns chosen in the settings
    const QString renamed[] = {Settings().RenameCustom1, Settings().RenameCustom2, Settings().RenameCustom3};
    // A blank setting keeps the built-in caption. The index is one behind the column's number:
    // entry 0 renames CUSTOM1.
    for (int i = 0; i < 3; ++i) {
        if (renamed[i].trimmed().isEmpty())
            continue;
        const int c = tvListDetailsPicture->columnIndex(QStringLiteral("CUSTOM%1").arg(i + 1));
        if (c >= 0) {
            vx::GridColumn col = tvListDetailsPicture->column(c);
            col.caption = renamed[i].trimmed();
            col.userCaption = true;
            tvListDetailsPicture->setColumn(c, col);
        }
    }
    vx::translateForm(this);
}

TfrmVarnexCollectionMultiEditTable::~TfrmVarnexCollectionMultiEditTable()
{
    // The layout is stored however the window was closed, by saving or by cancelling. The guard
    // matters because an exception must not leave a destructor.
    vx::runGuarded([this] { ManageGridLayouts(0); });
}

void TfrmVarnexCollectionMultiEditTable::createGrid()
{
    auto *host = named(new QWidget(splRightDetail), "dbgList");
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    tvListDetailsPicture = new vx::GridView(host);
    tvListDetailsPicture->setObjectName(kViewName);
    layout->addWidget(tvListDetailsPicture);
    QList<vx::GridColumn> columns;
    for (const TableColumn &c : kColumns) {
        vx::GridColumn col;
        col.name = kViewName + QLatin1String(c.field);
        col.field = QLatin1String(c.field);
        col.caption = QLatin1String(c.caption);
        col.visible = c.shown;
        col.width = c.editor == EditorKind::Picture ? 80 : 120;
        // The two record stamps are listed as read-only, so their date kind cannot be told from
        // the editor and is set by name.
        if (c.editor == EditorKind::Picture)
            col.kind = vx::GridColumnKind::Picture;
        else if (c.editor == EditorKind::Date || qstrcmp(c.field, "RECORD_ADDED") == 0 || qstrcmp(c.field, "RECORD_LAST_EDIT") == 0)
            col.kind = vx::GridColumnKind::Date;
        else if (qstrcmp(c.field, "MINTAGE") == 0) {
            col.kind = vx::GridColumnKind::Number;
            col.format = QStringLiteral(",0;-,0");
        }
        columns << col;
    }
    tvListDetailsPicture->setColumns(columns);
    tvListDetailsPicture->setIndicatorVisible(true);
    tvListDetailsPicture->setEditable(true);
    tvListDetailsPicture->setPictureProvider([this](int row, int column, const QSize &size) -> QPixmap {
        if (!m_pictures || !FCollectionList || row < 0 || row >= FCollectionList->recordCount())
            return QPixmap();
        const int id = FCollectionList->fieldIndex(kId);
        const int edit = FCollectionList->fieldIndex(QStringLiteral("RECORD_LAST_EDIT"));
        if (id < 0)
            return QPixmap();
        return m_pictures->picture(FCollectionList->valueAt(row, id).toLongLong(), tvListDetailsPicture->column(column).field,
                                   edit < 0 ? QDateTime() : FCollectionList->valueAt(row, edit).toDateTime(), size);
    });
    // Two delegates that differ in m_countryText: the COU_ID column shows names for IDs, the other
    // columns their own values. Picture columns get neither and keep the view's own drawing.
    m_lookups = new LookupDelegate(this);
    auto *country = new LookupDelegate(this);
    country->m_countryText = true;
    for (int c = 0; c < tvListDetailsPicture->columnCount(); ++c)
        if (tvListDetailsPicture->column(c).kind != vx::GridColumnKind::Picture)
            tvListDetailsPicture->tableView()->setItemDelegateForColumn(
                c, tvListDetailsPicture->column(c).field == QLatin1String("COU_ID") ? country : m_lookups);
    // the grid's menu: the customisation commands
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("bpmGrid"));
    menu->addSection(QStringLiteral("Customization"))->setObjectName(QStringLiteral("bpmGridCustomization"));
    menu->addAction(acnColumnCustomization);
    menu->addAction(acnGridRestoreDefaults);
    tvListDetailsPicture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvListDetailsPicture, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(tvListDetailsPicture->mapToGlobal(at)); });
    // Keeps the command's tick in step with the customisation window. setChecked does not emit
    // triggered, so the command's handler is not run again.
    connect(tvListDetailsPicture, &vx::GridView::customizationVisibleChanged, acnColumnCustomization, &QAction::setChecked);
    // a column brought into view gets its list
    connect(tvListDetailsPicture, &vx::GridView::columnsChanged, this, vx::guard([this] { LoadLookupLists(false); }));
    splRightDetail->addWidget(host);
}

void TfrmVarnexCollectionMultiEditTable::createSidePanel()
{
    panRightDetail = named(new QFrame(splRightDetail), "panRightDetail");
    panRightDetail->setMinimumWidth(280);
    auto *v = new QVBoxLayout(panRightDetail);
    auto *pictures = new QHBoxLayout;
    dbeImageFront = named(new QLabel(panRightDetail), "dbeImageFront");
    dbeImageBack = named(new QLabel(panRightDetail), "dbeImageBack");
    for (QLabel *l : {dbeImageFront, dbeImageBack}) {
        l->setMinimumSize(120, 70);
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TranslucentBackground);
        pictures->addWidget(l);
        new vx::EventHook(l, QEvent::MouseButtonRelease, vx::guard([this] { ImageClick(); }));
    }
    v->addLayout(pictures);
    dblNameYear = named(new QLabel(panRightDetail), "dblNameYear");
    dblNameYear->setWordWrap(true);
    dblNameYear->setAlignment(Qt::AlignCenter);
    v->addWidget(dblNameYear);
    PC1 = named(new QTabWidget(panRightDetail), "PC1");
    tsDetails = named(new QWidget, "tsDetails");
    tsKeywords = named(new QWidget, "tsKeywords");
    tsImages = named(new QWidget, "tsImages");
    PC1->addTab(tsDetails, QStringLiteral("Details"));
    PC1->addTab(tsKeywords, QStringLiteral("Keywords"));
    PC1->addTab(tsImages, QStringLiteral("Images"));
    v->addWidget(PC1, 1);

    auto *details = new QVBoxLayout(tsDetails);
    details->setContentsMargins(0, 0, 0, 0);
    vgDetails = new vx::VerticalGrid(tsDetails);
    vgDetails->setObjectName(QStringLiteral("vgDetails"));
    details->addWidget(vgDetails);
    // Rows: the caption, and for an editable row its editor and most characters. The catalogue's
    // identity (name, country, series, year, denomination, currency, mintage, catalogue numbers) and
    // the program's own numbers are shown only; they are edited in the table.
    struct DetailRow {
        // A # in place of a column name starts a category whose title is the caption.
        const char *field;
        const char *caption;
        EditorKind editor;
        int limit;
    };
    using E = EditorKind;
    static const DetailRow rows[] = {
        {"#", "General", E::None, 0}, {"NAME", "Name", E::ReadOnly, 0}, {"COU_NAME", "Country", E::ReadOnly, 0},
        {"SERIES", "Series", E::ReadOnly, 0}, {"ISSUED_YEAR", "Year of Issue", E::ReadOnly, 0},
        {"DENOMINATION", "Denomination", E::ReadOnly, 0}, {"CURRENCY", "Currency", E::ReadOnly, 0},
        {"MINTAGE", "Mintage", E::ReadOnly, 0},
        {"#", "Catalog", E::None, 0}, {"WORLD_PAPER_MONEY_NUMBER", "World Paper M. No.", E::ReadOnly, 0},
        {"CATALOG_NUMBER", "Catalog No.", E::ReadOnly, 0},
        {"#", "Size / Shape", E::None, 0}, {"COMPOSITION", "Composition", E::ValueList, 150}, {"SIZE", "Size", E::ValueList, 50},
        {"SHAPE", "Shape", E::ValueList, 50}, {"PRINTER", "Printer", E::ValueList, 500}, {"SIGNATURE", "Signature", E::ValueList, 500},
        {"#", "Issued / Expiry", E::None, 0}, {"FIRST_ISSUED_YEAR", "First Year of Issue", E::Number, 4},
        {"FIRST_ISSUED_DATE", "First Date of Issue", E::Date, 0}, {"LAST_ISSUED_YEAR", "Last Year of Issue", E::Number, 4},
        {"LAST_ISSUED_DATE", "Last Date of Issue", E::Date, 0},
        {"#", "Index", E::None, 0}, {"INDEX_AUTO_SHOW", "Auto Index", E::ReadOnly, 0}, {"INDEX_CUSTOM", "Custom Index", E::Text, 30},
        {"UNIQUE_NUMBER", "Colnect No.", E::ReadOnly, 0},
        {"#", "Custom", E::None, 0}, {"GROUP_NAME", "Group", E::ValueList, 100}, {"CUSTOM1", "Custom 1", E::Text, 50},
        {"CUSTOM2", "Custom 2", E::Text, 50}, {"CUSTOM3", "Custom 3", E::ValueList, 150},
        {"#", "Link", E::None, 0}, {"WEB_LINK1", "Web Link 1", E::Link, 150}, {"WEB_LINK2", "Web Link 2", E::Link, 150},
        {"#", "Notes", E::None, 0}, {"DESCRIPTION", "Description", E::Text, 4000}, {"NOTE", "Note", E::Text, 4000}};
    const QString renamed[] = {Settings().RenameCustom1, Settings().RenameCustom2, Settings().RenameCustom3};
    for (const DetailRow &r : rows) {
        if (qstrcmp(r.field, "#") == 0) {
            vgDetails->addCategory(QLatin1String(r.caption));
            continue;
        }
        vx::VerticalGridRow row;
        row.name = QStringLiteral("vgDetails") + QLatin1String(r.field);
        row.caption = QLatin1String(r.caption);
        row.field = QLatin1String(r.field);
        row.neverEditable = r.editor == E::ReadOnly;
        row.maxLength = r.limit;
        const QByteArray field(r.field);
        // The last digit picks the setting: CUSTOM2 gives '2' - '1' = 1, the second caption. A
        // further column whose name begins with CUSTOM has to end in 1, 2 or 3, or the index
        // leaves the array. INDEX_CUSTOM does not begin that way and keeps its caption.
        if (field.startsWith("CUSTOM") && !renamed[field.back() - '1'].trimmed().isEmpty()) {
            row.caption = renamed[field.back() - '1'].trimmed();
            row.userCaption = true;
        }
        // Tested by name and before the editor kinds, because both columns are listed as plain
        // Text and would otherwise not become memo rows.
        if (field == "DESCRIPTION" || field == "NOTE")
            row.kind = vx::VerticalGridRow::Kind::Memo;
        else if (r.editor == E::Link)
            row.kind = vx::VerticalGridRow::Kind::Link;
        else if (r.editor == E::Date)
            row.kind = vx::VerticalGridRow::Kind::Date;
        else if (r.editor == E::Number)
            row.pattern = QStringLiteral("-?\\d{0,4}");
        if (field == "MINTAGE")
            row.format = QStringLiteral(",0;-,0"); // as in its column
        if (const ValueList *l = r.editor == E::ValueList ? valueListOf(row.field) : nullptr) {
            // the value list of the column, with the values rows posted meanwhile
            row.kind = vx::VerticalGridRow::Kind::ValueList;
            // A function and not a copied list, since the list may still be closed now and can
            // grow later while rows are posted.
            row.values = [l] {
                QStringList values;
                TDMVarnexList *lists = lookupLists();
                DataSet *set = lists ? lists->*(l->set) : nullptr;
                const int f = set && set->isActive() ? set->fieldIndex(QLatin1String(l->field)) : -1;
                for (int i = 0; f >= 0 && i < set->recordCount(); ++i)
                    if (const QVariant v = set->valueAt(i, f); !vx::isNull(v))
                        values << v.toString();
                return values;
            };
        }
        vgDetails->addRow(row);
        vgDetails->setRowEditable(row.name, !row.neverEditable);
    }
    // a value list is read when its row is first edited
    connect(vgDetails, &vx::VerticalGrid::editing, this, vx::guard([](const QString &name) {
                // The row's name is the prefix plus the column, so vgDetailsSIZE gives SIZE. A
                // list that is already open is left alone, which also keeps the values added to it
                // in memory.
                const ValueList *l = valueListOf(name.mid(int(qstrlen("vgDetails"))));
                TDMVarnexList *lists = lookupLists();
                if (l && lists && lists->*(l->set) && !(lists->*(l->set))->isActive())
                    (lists->*(l->open))(true);
            }));
    connect(vgDetails, &vx::VerticalGrid::rowDoubleClicked, this, vx::guard([this](const QString &name) { EditDetail(name); }));

    auto *keywords = new QVBoxLayout(tsKeywords);
    auto *assigned = named(new QLabel(QStringLiteral("Assigned Keywords"), tsKeywords), "labAssignedKeywordsGroup");
    QFont bold = assigned->font();
    bold.setBold(true);
    assigned->setFont(bold);
    keywords->addWidget(assigned);
    labAssignedKeywords = named(new QLabel(tsKeywords), "labAssignedKeywords");
    labAssignedKeywords->setWordWrap(true);
    labAssignedKeywords->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    keywords->addWidget(labAssignedKeywords, 1);

    auto *images = new QVBoxLayout(tsImages);
    images->setContentsMargins(0, 0, 0, 0);
    tvImages = new vx::GridView(tsImages);
    tvImages->setObjectName(QStringLiteral("tvImages"));
    vx::GridColumn picture;
    picture.name = QStringLiteral("tvImagesIMAGE");
    picture.field = QStringLiteral("IMAGE");
    picture.caption = QString();
    picture.kind = vx::GridColumnKind::Picture;
    picture.pictureLines = 8;
    tvImages->setColumns({picture});
    tvImages->setViewKind(vx::GridView::ViewKind::Card);
    tvImages->setCardAutoWidth(true);
    tvImages->setCardCaptionWidth(0);
    tvImages->setPictureProvider([this](int row, int, const QSize &size) -> QPixmap {
        if (!tabImages->isActive() || row < 0 || row >= tabImages->recordCount())
            return QPixmap();
        return decodedPicture(tabImages->valueAt(row, tabImages->fieldIndex(QStringLiteral("IMAGE"))).toByteArray(), size);
    });
    images->addWidget(tvImages);
    splRightDetail->addWidget(panRightDetail);
}

// Attaches the caller's rows, or detaches them when given null. The model is not handed to the
// grid here; LoadLookupLists does that on its way out, once the lists are open. Call this before
// the window is shown, because the scroll and post hooks are installed by the timer that follows
// the show. The set stays the caller's; only the model belongs to this window.
void TfrmVarnexCollectionMultiEditTable::SetCollectionList(DataSet *DataSet)
{
    FCollectionList = DataSet;
    delete dsCollectionList;
    dsCollectionList = DataSet ? new vx::DataSetModel(DataSet, this) : nullptr;
    if (dsCollectionList)
        dsCollectionList->setObjectName(QStringLiteral("dsCollectionList"));
    vgDetails->setDataSet(DataSet);
}

QString TfrmVarnexCollectionMultiEditTable::LayoutSection()
{
    // Gives frmVarnexCollectionMultiEditTable.tvListDetailsPicture, the section used in both the
    // user's and the factory file.
    return kForm + u'.' + kViewName;
}

// 0 stores the user's layout, 1 is the start-up step and 2 goes back to the factory layout; other
// values do nothing. An empty file name switches off storing and restoring for that file.
void TfrmVarnexCollectionMultiEditTable::ManageGridLayouts(int AType)
{
    KvxWaitCursor wait;
    try {
        const QString user = Settings().IniGridUserSettings;
        const QString factory = Settings().IniGridUserSettingsDefault;
        const auto store = [this](const QString &file) {
            if (file.isEmpty())
                return;
            // The whole file is read and written back with this one section replaced, as it may
            // hold other sections too.
            const QString text = vx::replaceIniSection(readText(file), LayoutSection(),
                                                       vx::gridLayoutToText(LayoutSection(), tvListDetailsPicture->currentLayout()));
            writeText(file, text);
        };
        const auto restore = [this](const QString &file) {
            if (file.isEmpty())
                return;
            if (const std::optional<vx::GridLayout> layout = vx::gridLayoutFromText(readText(file), LayoutSection()))
                tvListDetailsPicture->applyLayout(*layout);
        };
        switch (AType) {
        case 0:
            store(user);
            break;
        case 1: {
            // The grid as built is stored first. Once the user's layout has been applied the
            // original state of the columns is gone, and Restore Defaults would have nothing to
            // return to.
            store(factory);
            restore(user);
            // the picture columns are shown only with "Show Images"
            const int front = tvListDetailsPicture->columnIndex(QStringLiteral("IMAGE_FRONT_SMALL"));
            const bool shown = front >= 0 && tvListDetailsPicture->column(front).visible;
            // Brings the back picture, the row height and the tick of Show Images in line with the
            // restored layout; the front column decides for both pictures.
            applyShowImages(shown);
            break;
        }
        case 2:
            restore(factory);
            break;
        default:
            break;
        }
    } catch (const std::exception &) {
        // a layout that cannot be read or written changes nothing
    }
}

// Changes both picture columns, the row height and the command's tick together so that they agree.
// A column missing from the grid is skipped.
void TfrmVarnexCollectionMultiEditTable::applyShowImages(bool AShow)
{
    for (const char *f : {"IMAGE_FRONT_SMALL", "IMAGE_BACK_SMALL"}) {
        const int c = tvListDetailsPicture->columnIndex(QLatin1String(f));
        if (c < 0)
            continue;
        tvListDetailsPicture->setColumnVisible(c, AShow);
        if (AShow)
            tvListDetailsPicture->setColumnWidth(c, 80);
    }
    tvListDetailsPicture->setRowHeight(AShow ? 80 : 0);
    acnShowImages->setChecked(AShow);
}

void TfrmVarnexCollectionMultiEditTable::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event; such spontaneous events are skipped,
    // so the panel is not resized and the lists are not loaded again.
    if (!event->spontaneous()) {
        fitSidePanel();
        vx::runGuarded([this] { FormShow(); });
    }
}

void TfrmVarnexCollectionMultiEditTable::fitSidePanel()
{
    const int room = splRightDetail->width() - splRightDetail->handleWidth();
    // The panel gets its preferred width, at least its minimum, but no more than half the room.
    // With room for 1000 and a hint of 340 it takes 340 and the grid 660; with room for 600 the
    // same hint is cut to 300.
    const int side = qMin(qMax(panRightDetail->sizeHint().width(), panRightDetail->minimumWidth()), room / 2);
    if (side > 0)
        splRightDetail->setSizes({room - side, side});
}

void TfrmVarnexCollectionMultiEditTable::FormShow()
{
    tmrFormShow->stop();
    tmrFormShow->start();
}

void TfrmVarnexCollectionMultiEditTable::tmrFormShowTimer()
{
    tmrFormShow->stop();
    // The hooks are installed after the loading, so setting the grid's model does not start the
    // details timer; LoadLookupLists has filled the panel by then.
    LoadLookupLists(true);
    PrepareGridEditors();
}

// Opens the value lists that visible columns need, then the country list, and refills the side
// panel. It runs with a progress window after the show and without one when the grid's columns
// change. Lists already open are skipped, so a column brought into view costs just its own query.
void TfrmVarnexCollectionMultiEditTable::LoadLookupLists(bool AShowProgress)
{
    TDMVarnexList *lists = lookupLists();
    KvxWaitCursor wait;
    std::unique_ptr<KvxBusyGuard> busy;
    if (AShowProgress)
        busy = std::make_unique<KvxBusyGuard>(nullptr, this, vx::IBusyService::Kind::Progress,
                                              RS(SiLang::rsLoadingLookupData), this);
    // Runs on each way out, the early return and exceptions included, so the grid gets its model
    // even without lists. Declared after the busy guard, it is destroyed before it, and the model
    // is set while the progress is still shown.
    struct Finally {
        T *f;
        ~Finally()
        {
            if (f->dsCollectionList && f->tvListDetailsPicture->model() != f->dsCollectionList)
                f->tvListDetailsPicture->setModel(f->dsCollectionList);
            f->tvListDetailsPicture->setFocus();
        }
    } finally{this};
    if (!lists)
        return;
    // the lists of the visible look-up columns that are not open yet
    QList<const ValueList *> marked;
    for (const ValueList &l : kLists) {
        const int c = tvListDetailsPicture->columnIndex(QLatin1String(l.field));
        DataSet *set = lists->*(l.set);
        if (c >= 0 && tvListDetailsPicture->column(c).visible && set && !set->isActive())
            marked << &l;
    }
    if (busy)
        busy->window().setProgressMaximum(int(marked.size()));
    for (const ValueList *l : marked) {
        (lists->*(l->open))(true);
        if (busy) {
            busy->window().setProgressPosition(busy->window().progressPosition() + 1);
            // Lets the progress window repaint between two queries, which block this thread.
            QCoreApplication::processEvents();
        }
    }
    if (busy) {
        busy->window().setProgressPosition(int(marked.size()));
        busy->window().setStatus(RS(SiLang::rsPreparingGrid));
        QCoreApplication::processEvents();
    }
    // Opened even when the country column is hidden: DataSetBeforePost needs it to find the name
    // it stores, and the cells need it to show names.
    if (lists->tabCountry && !lists->tabCountry->isActive())
        lists->SetDataSetCountry(true);
    // Fills the panel for the current row now; otherwise it would wait for the first scroll.
    tmrDetailsTimer();
}

void TfrmVarnexCollectionMultiEditTable::PrepareGridEditors()
{
    if (!FCollectionList)
        return;
    // Holding Down through 50 rows restarts the timer 50 times but reads the pictures once, after
    // the last row, as long as the rows follow each other within 100 ms.
    FCollectionList->afterScroll = [this](DataSet &) {
        tmrDetails->stop();
        tmrDetails->start();
    };
    FCollectionList->beforePost = [this](DataSet &ds) { DataSetBeforePost(ds); };
}

void TfrmVarnexCollectionMultiEditTable::CountryButtonClick(int AButtonIndex)
{
    // The button in the country editor passes 1; other indexes are ignored.
    if (AButtonIndex != 1)
        return;
    TfrmVarnexListCountry window;
    vx::Dialogs::exec(&window);
}

void TfrmVarnexCollectionMultiEditTable::EditDetail(const QString &ARow)
{
    if (FCollectionList && vgDetails->isRowEditable(ARow))
        vgDetails->editRow(ARow);
}

void TfrmVarnexCollectionMultiEditTable::tmrDetailsTimer()
{
    // LoadLookupLists also calls this directly; stopping the timer keeps a pending tick from
    // repeating the work.
    tmrDetails->stop();
    const bool row = FCollectionList && FCollectionList->isActive() && !FCollectionList->isEmpty();
    const auto [front, back] = row ? largePictures(FCollectionList->value(kId)) : std::pair<QByteArray, QByteArray>();
    // Without a row the arrays are empty, so the labels are cleared instead of keeping the last
    // item's pictures.
    dbeImageFront->setPixmap(decodedPicture(front, dbeImageFront->size()));
    dbeImageBack->setPixmap(decodedPicture(back, dbeImageBack->size()));
    dblNameYear->setText(row ? FCollectionList->value(QStringLiteral("NAME_YEAR")).toString() : QString());
    vgDetails->refresh();
    PC1Change();
}

void TfrmVarnexCollectionMultiEditTable::PC1Change()
{
    // The queries run just for the page in front; a hidden page is brought up to date when it is
    // opened.
    if (PC1->currentWidget() == tsImages)
        SetDataSetImages();
    else if (PC1->currentWidget() == tsKeywords)
        SetDataSetKeywords();
}

void TfrmVarnexCollectionMultiEditTable::SetDataSetImages()
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty()) {
        tabImages->close();
        return;
    }
    const QVariant id = FCollectionList->value(kId);
    // The images of the same item are not read again. The test takes COL_ID from the loaded
    // images, so an item without images is queried each time.
    if (tabImages->isActive() && !tabImages->isEmpty() && tabImages->value(QStringLiteral("COL_ID")) == id)
        return;
    KvxWaitCursor wait;
    tabImages->setConnection(DMVarnex().ADConnection1.get());
    tabImages->setSql(QStringLiteral("SELECT * FROM BAN_IMAGE WHERE (COL_ID = ?) ORDER BY POS"));
    tabImages->setParams({id});
    tabImages->open();
}

void TfrmVarnexCollectionMultiEditTable::SetDataSetKeywords()
{
    QStringList names;
    // Unlike the images, the keywords are read again on each call. Without a row the list of names
    // stays empty, which clears the label.
    if (FCollectionList && FCollectionList->isActive() && !FCollectionList->isEmpty()) {
        tabKeywords->setConnection(DMVarnex().ADConnection1.get());
        tabKeywords->setSql(QStringLiteral("SELECT K_LINK.ID, K_LINK.KEY_ID, K_LINK.COL_ID, KEYW.NAME AS KEY_NAME FROM BAN_KEYWORDS KEYW "
                                           "INNER JOIN BAN_COL_KEY_LINK K_LINK ON (KEYW.ID = K_LINK.KEY_ID) "
                                           "WHERE (K_LINK.COL_ID = ?) ORDER BY KEYW.NAME"));
        tabKeywords->setParams({FCollectionList->value(kId)});
        tabKeywords->open();
        const int name = tabKeywords->fieldIndex(QStringLiteral("KEY_NAME"));
        for (int r = 0; name >= 0 && r < tabKeywords->recordCount(); ++r)
            names << tabKeywords->valueAt(r, name).toString();
    }
    labAssignedKeywords->setText(names.join(QStringLiteral(", ")));
    labAssignedKeywords->setToolTip(labAssignedKeywords->text());
}

// Runs before a row is posted, also for the post that SaveData makes. It completes the row and
// notes in the flags which lists SaveData has to read again.
void TfrmVarnexCollectionMultiEditTable::DataSetBeforePost(DataSet &ds)
{
    KvxWaitCursor wait;
    TDMVarnexList *lists = lookupLists();
    // the country's name, or no country at all when the list does not hold the ID
    if (ItemValueChanged(ds, QStringLiteral("COU_ID"))) {
        const QVariant id = ds.value(QStringLiteral("COU_ID"));
        QVariant name;
        if (!vx::isNull(id) && lists && lists->tabCountry) {
            if (!lists->tabCountry->isActive())
                lists->SetDataSetCountry(true);
            name = lists->tabCountry->lookup(kId, {id}, QStringLiteral("NAME"));
        }
        // An ID for which no name is found is not stored; COU_ID and COU_NAME are emptied together
        // so that they agree.
        if (vx::isNull(name))
            ds.setValue(QStringLiteral("COU_ID"), QVariant());
        ds.setValue(QStringLiteral("COU_NAME"), name);
        bCountry = true;
    }
    // a new value is offered by its list at once (kept in memory, never written)
    for (const ValueList &l : kLists) {
        const QString field = QLatin1String(l.field);
        if (!ItemValueChanged(ds, field))
            continue;
        // The flag is set even when the value was cleared or the list is closed, because the
        // values in use may have changed either way.
        this->*(l.flag) = true;
        const QVariant value = ds.value(field);
        DataSet *set = lists ? lists->*(l.set) : nullptr;
        if (!l.grows || vx::isNull(value) || !set || !set->isActive())
            continue;
        const int f = set->fieldIndex(field);
        // A null result means that the value is not in the list yet. Once appended it is found, so
        // a second row with the same value adds nothing.
        if (f >= 0 && vx::isNull(set->lookup(field, {value}, field))) {
            QVariantList row;
            // The new row holds the value in its own column and null elsewhere: with three columns
            // and f = 1 it is null, value, null.
            for (int i = 0; i < set->fieldCount(); ++i)
                row << (i == f ? value : QVariant());
            set->appendRow(row);
        }
    }
    // the rules of every item row: capital first letters, sort keys, name with years, denomination
    // number, catalogue number key, stamps
    ItemDerivedOptions options;
    vx::AppContext &ctx = vx::AppContext::current();
    options.sortOmitWords = ctx.settings().SortOmitWord.value_or(QStringList());
    applyItemDerivedColumns(ds, options);
}

bool TfrmVarnexCollectionMultiEditTable::changesPending() const
{
    // There are two kinds of unsaved work: a row still in edit, and posted rows whose updates have
    // not reached the database.
    return FCollectionList && (FCollectionList->isEditing() || FCollectionList->updatesPending());
}

void TfrmVarnexCollectionMultiEditTable::cancelChanges()
{
    // Works from the inside out: the open detail editor, then the row in edit, then the posted
    // updates. The row in edit is cancelled by itself because it has not been posted yet.
    vgDetails->closeEditor();
    if (!FCollectionList)
        return;
    if (FCollectionList->isEditing())
        FCollectionList->cancel();
    FCollectionList->cancelUpdates();
}

// Writes the cached changes in one transaction and tells whether they were committed; a missing
// set counts as saved. A failed write is reported here, so the caller only has to stay open.
bool TfrmVarnexCollectionMultiEditTable::SaveData()
{
    if (!FCollectionList)
        return true;
    DataSet &ds = *FCollectionList;
    TDMVarnex &dm = DMVarnex();
    // Posting puts the row in edit among the cached updates and runs DataSetBeforePost on it. This
    // is outside the try block: an exception here leaves SaveData at once, before anything is
    // written, and the window stays open.
    if (ds.isEditing())
        ds.post();
    vx::ControlsDisabled off(ds);
    dm.FReconcileErrors.clear();
    bool saved = false;
    try {
        vx::FbTransaction tr(*dm.ADConnection1);
        // One failed row is enough: the exception skips the commit, so either all the rows are
        // written or none.
        if (const int failed = ds.applyUpdates(tr); failed > 0)
            throw vx::ApplyFailedError(&ds, failed);
        // The database commits before the cached changes are dropped. If the commit fails, the
        // rows still hold them for another try.
        tr.commit();
        ds.commitUpdates();
        // Set before the lists are read again, so that an error there does not change the result
        // of a finished save.
        saved = true;
        // an open list is read again at once, a closed one when it is first used
        if (TDMVarnexList *lists = lookupLists()) {
            if (bCountry) {
                lists->SetDataSetCountry(lists->tabCountry->isActive());
                lists->SetDataSetCountryInColl(lists->tabCountryInColl->isActive());
            }
            for (const ValueList &l : kLists)
                if (this->*(l.flag))
                    (lists->*(l.open))((lists->*(l.set))->isActive());
        }
    } catch (const std::exception &) {
        // rolled back; the rows keep every change so that the user can correct them and save again
        QString message = vx::exceptionMessage(std::current_exception());
        if (!dm.FReconcileErrors.isEmpty())
            message = TDMVarnex::ApplyFailedText(objectName(), ds.objectName());
        vx::Dialogs::error(this, dm.ApplyErrorText(objectName(), message));
    }
    dm.FReconcileErrors.clear();
    return saved;
}

void TfrmVarnexCollectionMultiEditTable::acnSaveCloseExecute()
{
    // the editor being typed in hands over its value
    vgDetails->commitEditor();
    // Moving the focus to the table and on makes an open cell editor lose it, which is when a
    // delegate hands its value to the model.
    tvListDetailsPicture->tableView()->setFocus();
    focusNextChild();
    if (FCollectionList)
        FCollectionList->commitEditors();
    if (SaveData())
        done(QDialog::Accepted);
}

// Asks only if something is unsaved, and an answer other than Yes leaves the window and the edits
// as they are.
void TfrmVarnexCollectionMultiEditTable::acnCancelCloseExecute()
{
    // a question that gives up work falls back to No: a key pressed by mistake keeps the edits
    if (changesPending() &&
        vx::Dialogs::confirm(this, RS(SiLang::rsCancelAllChanges), vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) !=
            vx::DialogButton::Yes)
        return;
    // nothing is left in the caller's set for a later save to write
    cancelChanges();
    done(QDialog::Rejected);
}

// Escape and the title bar's close button reach a dialog through reject, so they get the same
// question as the command. acnCancelCloseExecute ends with done and not with reject, which would
// lead back here.
void TfrmVarnexCollectionMultiEditTable::reject()
{
    vx::runGuarded([this] { acnCancelCloseExecute(); });
}

// Drops the unsaved edits and keeps the window open. Unlike acnCancelCloseExecute it asks without
// checking for changes first.
void TfrmVarnexCollectionMultiEditTable::acnCancelChangesExecute()
{
    if (vx::Dialogs::confirm(this, RS(SiLang::rsCancelAllChanges), vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) !=
        vx::DialogButton::Yes)
        return;
    cancelChanges();
}

void TfrmVarnexCollectionMultiEditTable::acnShowImagesExecute()
{
    // The state is read from the front column, because Qt has already flipped the action's own
    // tick when triggered arrives. applyShowImages then sets the tick to match the columns.
    const int front = tvListDetailsPicture->columnIndex(QStringLiteral("IMAGE_FRONT_SMALL"));
    applyShowImages(!(front >= 0 && tvListDetailsPicture->column(front).visible));
}

void TfrmVarnexCollectionMultiEditTable::acnShowDetailExecute()
{
    panRightDetail->setVisible(!panRightDetail->isVisible());
    acnShowDetail->setChecked(panRightDetail->isVisible());
}

void TfrmVarnexCollectionMultiEditTable::acnColumnCustomizationExecute()
{
    tvListDetailsPicture->setCustomizationVisible(!tvListDetailsPicture->isCustomizationVisible());
    acnColumnCustomization->setChecked(tvListDetailsPicture->isCustomizationVisible());
}

void TfrmVarnexCollectionMultiEditTable::acnGridRestoreDefaultsExecute()
{
    ManageGridLayouts(2);
}

void TfrmVarnexCollectionMultiEditTable::RefreshPictures()
{
    tvListDetailsPicture->refreshPictures();
}

// Gives the IDs of the rows in view, or an empty set when no data is open or the grid is hidden. A
// range from -1 starts at 0, and one that runs too far stops at the last row: 3 to 7 in a set of
// five rows gives rows 3 and 4.
QSet<qint64> TfrmVarnexCollectionMultiEditTable::IdsOnScreen() const
{
    QSet<qint64> ids;
    if (!FCollectionList || !FCollectionList->isActive() || !tvListDetailsPicture->isVisible())
        return ids;
    const int id = FCollectionList->fieldIndex(kId);
    const auto [first, last] = tvListDetailsPicture->visibleRowRange();
    for (int r = qMax(0, first); id >= 0 && r <= last && r < FCollectionList->recordCount(); ++r)
        ids.insert(FCollectionList->valueAt(r, id).toLongLong());
    return ids;
}

// Both large pictures are read from the table again, since the labels hold copies scaled to their
// own size. A click on either label shows the two together.
void TfrmVarnexCollectionMultiEditTable::ImageClick()
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return;
    const auto [front, back] = largePictures(FCollectionList->value(kId));
    ShowPicturesFrontBack(front, back, FCollectionList->value(QStringLiteral("NAME_YEAR")).toString(), QString(), nullptr);
}
