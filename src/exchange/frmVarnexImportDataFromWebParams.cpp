/*
 * Fetches from the catalogue service how many records it holds per country and per issue year, and
 * turns the user's choice into search parameters. The answer text is parsed into count rows, the
 * rows fill data sets, and the combo boxes are filled from those sets with the identifier behind
 * each text. The country counts load shortly after the parameters window appears; picking a
 * country then loads its years. The year window reads the same year set, so the caller must hand
 * over that set and the total before showing it. The result fields are written just before the
 * parameters window is accepted.
 */
#include "exchange/frmVarnexImportDataFromWebParams.h"

#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/KvxWebService.h"
#include "core/WebLinks.h"
#include "data/DataModuleVarnexList.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using vx::DataSet;
using vx::FieldDef;
using vx::FieldType;

namespace {

const QString kSortIndex = QStringLiteral("SortFields");

// Decodes a text field in a fixed order: Base64 first, then the JSON escapes, then UTF-8. An index
// past the end reads as an empty string, because value() is used and not at().
QString FieldText(const QStringList &Fields, int Index)
{
    return QString::fromUtf8(JsonUnescape(Base64DecodeToText(Fields.value(Index)))).trimmed();
}

// Zero, negative, overflowing and non-numeric counts all become 0, so sums over the counts can't
// be pulled down by a bad record.
int FieldCount(const QStringList &Fields, int Index)
{
    bool ok = false;
    const int count = Base64DecodeToText(Fields.value(Index)).trimmed().toInt(&ok);
    return ok && count > 0 ? count : 0;
}

// The records of one part of the answer, each split into its fields.
QVector<QStringList> PartRecords(const QString &Part)
{
    QStringList records;
    ParseRecordList(Part, records);
    QVector<QStringList> out;
    for (const QString &record : records) {
        QStringList fields;
        ParseFieldList(record, fields);
        out.append(fields);
    }
    return out;
}

// The set belongs to Owner and is still inactive here; FillList activates it on first use.
// NAME_COUNT gets 20 characters more than NAME to leave room for the count: a NAME of 10 gives 30,
// one of 250 gives 270.
DataSet *CreateCountList(QObject *Owner, const QString &Name, int NameSize)
{
    auto *set = new DataSet(Owner);
    set->setObjectName(Name);
    set->addField(FieldDef(QStringLiteral("ID"), FieldType::String, 40));
    set->addField(FieldDef(QStringLiteral("NAME"), FieldType::String, NameSize));
    set->addField(FieldDef(QStringLiteral("REC_COUNT"), FieldType::Integer));
    set->addField(FieldDef(QStringLiteral("NAME_COUNT"), FieldType::String, NameSize + 20));
    set->addField(FieldDef(QStringLiteral("SORT"), FieldType::Integer));
    // The sort is dropped before the set closes, since FillList puts one on the set with each
    // fill.
    set->beforeClose = [](DataSet &ds) { ClearDataSetSort(&ds); };
    return set;
}

// Replaces the whole content of the list, so rows of an earlier country never mix with the new
// ones. An empty Rows leaves an active, empty set.
void FillList(DataSet &List, const QVector<CatalogueSearchCount> &Rows, bool Years)
{
    if (!List.isActive())
        List.createDataSet();
    List.emptyDataSet();
    // Stays in force until the function returns, so it covers the appended rows and the sort as
    // well.
    vx::ControlsDisabled off(List);
    for (const CatalogueSearchCount &row : Rows) {
        // Countries all get the same key 1, which leaves their order to NAME_COUNT. A year is
        // sorted as a number, so "1998" gets 1998; a name that isn't made of digits, such as the
        // one for an unknown year, gets a null key.
        QVariant sort = 1;
        if (Years)
            sort = IsDigits(row.NAME) ? QVariant(row.NAME.toInt()) : QVariant();
        List.appendRow({row.ID, row.NAME, row.REC_COUNT, row.NAME_COUNT, sort});
    }
    // countries first by SORT then name; years latest first
    SortDataSet(&List, {QStringLiteral("SORT"), QStringLiteral("NAME_COUNT")},
                Years ? QStringList{QStringLiteral("SORT"), QStringLiteral("NAME_COUNT")} : QStringList());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Answers
// ---------------------------------------------------------------------------------------------

namespace {

// The entries of one part: the identifier in field 0, then the name (countries only), the name with
// its count and the count.
QVector<CatalogueSearchCount> ParseCountPart(const QString &Part, bool WithName)
{
    // Position of the name field. With names a record needs 4 fields (identifier, name, name with
    // count, count); without them 3 are enough, and NAME is then read from field 0, the same field
    // as the identifier.
    const int first = WithName ? 1 : 0;
    QVector<CatalogueSearchCount> out;
    for (const QStringList &fields : PartRecords(Part)) {
        // The size test comes first, because at(0) needs at least one field.
        if (fields.size() < first + 3 || Base64DecodeToText(fields.at(0)).trimmed().isEmpty())
            continue;
        CatalogueSearchCount row;
        row.ID = Base64DecodeToText(fields.at(0)).trimmed();
        row.NAME = FieldText(fields, first);
        row.NAME_COUNT = FieldText(fields, first + 1);
        row.REC_COUNT = FieldCount(fields, first + 2);
        out.append(row);
    }
    return out;
}

} // namespace

// An answer without a bar is taken as a country part alone.
QVector<CatalogueSearchCount> ParseSearchCountries(const QString &Answer)
{
    const qsizetype bar = Answer.indexOf(QLatin1Char('|'));
    return ParseCountPart(bar < 0 ? Answer : Answer.left(bar + 1), true);
}

// Without a bar there is no year part and the result is empty. The initial load doesn't use this
// part; it is read when a country has been chosen.
QVector<CatalogueSearchCount> ParseSearchYears(const QString &Answer)
{
    const qsizetype bar = Answer.indexOf(QLatin1Char('|'));
    return bar < 0 ? QVector<CatalogueSearchCount>() : ParseCountPart(Answer.mid(bar), false);
}

// A blank country leaves p1 without a value. Country "12" on a later load gives "?&p1=12&p2&p4="
// plus the language code; the initial load gives "?&p1&p2&p3=1&p4=" plus the code.
QString BuildSearchParamsQuery(const QString &Country, bool Initial, int Language)
{
    QString query = QStringLiteral("?&p1");
    if (!Country.trimmed().isEmpty())
        query += QLatin1Char('=') + QueryValue(Country);
    query += QStringLiteral("&p2");
    if (Initial)
        query += QStringLiteral("&p3=1");
    query += QStringLiteral("&p4=") + LanguageCode(Language);
    return query;
}

// ---------------------------------------------------------------------------------------------
// Year selection window
// ---------------------------------------------------------------------------------------------

TfrmVarnexImportDataFromWebDownloadOptions::TfrmVarnexImportDataFromWebDownloadOptions(QWidget *parent)
    : QDialog(parent)
{
    // The label and buttons belong to the window or its group box, which frees them. All handlers
    // except Cancel go through vx::guard.
    setObjectName(QStringLiteral("frmVarnexImportDataFromWebDownloadOptions"));
    setWindowTitle(QStringLiteral("Select Years"));
    resize(330, 460);
    auto *outer = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Select Years"), this);
    box->setObjectName(QStringLiteral("grpYears"));
    auto *boxLayout = new QVBoxLayout(box);
    auto *tools = new QHBoxLayout;
    btnSelectAll = new QPushButton(QStringLiteral("Select All"), box);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnClearAll = new QPushButton(QStringLiteral("Clear All"), box);
    btnClearAll->setObjectName(QStringLiteral("btnClearAll"));
    tools->addWidget(btnSelectAll);
    tools->addWidget(btnClearAll);
    tools->addStretch();
    boxLayout->addLayout(tools);
    lbYears = new QListWidget(box);
    lbYears->setObjectName(QStringLiteral("lbYears"));
    boxLayout->addWidget(lbYears);
    outer->addWidget(box);
    labSelRec = new QLabel(QStringLiteral("0 selected records"), this);
    labSelRec->setObjectName(QStringLiteral("labSelRec"));
    outer->addWidget(labSelRec);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSearch = new QPushButton(QStringLiteral("Search"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    connect(btnSelectAll, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexImportDataFromWebDownloadOptions::btnSelectAllClick));
    connect(btnClearAll, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexImportDataFromWebDownloadOptions::btnClearAllClick));
    connect(btnSearch, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexImportDataFromWebDownloadOptions::btnSearchClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // This signal reports every change of an item, not just ticks, so the handler relies on
    // m_filling to tell the user's changes from the window's own.
    connect(lbYears, &QListWidget::itemChanged, this, vx::guard(this, &TfrmVarnexImportDataFromWebDownloadOptions::lbYearsItemChanged));
    // Comes last, when all the captions to translate exist.
    vx::translateForm(this);
}

// The list is rebuilt from the year set when the window is shown, so SetYearSource must have been
// called by then.
void TfrmVarnexImportDataFromWebDownloadOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

// Starts with nothing ticked and a sum of 0. Without a year set, or with an inactive one, the list
// stays empty.
void TfrmVarnexImportDataFromWebDownloadOptions::FormShow()
{
    FRecordCount = 0;
    // Each item is in the list as soon as it is constructed, so the flag, tick and data calls
    // below all raise itemChanged. Without this flag the handler would change the sum while the
    // list is being built.
    m_filling = true;
    lbYears->clear();
    if (dsCAPIYears && dsCAPIYears->isActive()) {
        const int name = dsCAPIYears->fieldIndex(QStringLiteral("NAME_COUNT"));
        const int count = dsCAPIYears->fieldIndex(QStringLiteral("REC_COUNT"));
        const int id = dsCAPIYears->fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < dsCAPIYears->recordCount(); ++r) {
            auto *item = new QListWidgetItem(dsCAPIYears->valueAt(r, name).toString(), lbYears);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // UserRole holds the record count that lbYearsItemChanged adds or subtracts; UserRole
            // + 1 holds the identifier that TickedYears tests. Both places must change together.
            item->setData(Qt::UserRole, dsCAPIYears->valueAt(r, count).toInt());
            item->setData(Qt::UserRole + 1, dsCAPIYears->valueAt(r, id).toString());
        }
    }
    m_filling = false;
    SetSelectedCountText();
    SetButtonHints(this);
}

// Keeps the sum up to date by the one item that changed: ticking a year with 120 records adds 120,
// unticking it takes 120 off.
void TfrmVarnexImportDataFromWebDownloadOptions::lbYearsItemChanged(QListWidgetItem *Item)
{
    if (m_filling)
        return;
    const int count = Item->data(Qt::UserRole).toInt();
    FRecordCount += Item->checkState() == Qt::Checked ? count : -count;
    // Select All sets the sum to the caller's total, which need not equal the sum of the single
    // counts, so later unticking could otherwise go below zero.
    if (FRecordCount < 0)
        FRecordCount = 0;
    SetSelectedCountText();
}

// Changes the ticks without counting them one by one; the caller must set FRecordCount and refresh
// the label afterwards.
void TfrmVarnexImportDataFromWebDownloadOptions::SetAllTicks(bool On)
{
    m_filling = true;
    for (int i = 0; i < lbYears->count(); ++i)
        lbYears->item(i)->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void TfrmVarnexImportDataFromWebDownloadOptions::btnSelectAllClick()
{
    SetAllTicks(true);
    // Takes the total the caller put in FRecordCountAll instead of adding up the items.
    FRecordCount = FRecordCountAll;
    SetSelectedCountText();
}

void TfrmVarnexImportDataFromWebDownloadOptions::btnClearAllClick()
{
    SetAllTicks(false);
    FRecordCount = 0;
    SetSelectedCountText();
}

// Shows the sum with the word form that fits the number, and marks a sum that btnSearchClick would
// refuse: 3000 keeps the normal colour, 3001 turns red.
void TfrmVarnexImportDataFromWebDownloadOptions::SetSelectedCountText()
{
    labSelRec->setText(QString::number(FRecordCount) + QLatin1Char(' ')
                       + RSCount(SiLang::rsSelectedRecords, FRecordCount));
    QPalette pal = labSelRec->palette();
    // The normal colour is read from the window's palette, not the label's, because the label's
    // own may still be red from the last call.
    pal.setColor(QPalette::WindowText, FRecordCount > CatalogueSearchLimit ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    labSelRec->setPalette(pal);
}

void TfrmVarnexImportDataFromWebDownloadOptions::btnSearchClick()
{
    // nothing ticked would search the whole choice, whatever its size
    if (TickedYears().isEmpty()) {
        vx::Dialogs::information(this, RS(SiLang::rsSelectYearsFirst));
        return;
    }
    // Exactly 3000 records are still accepted. Above that the window stays open with its ticks, so
    // the user can untick years and try again.
    if (FRecordCount <= CatalogueSearchLimit) {
        accept();
        return;
    }
    vx::Dialogs::information(this, RS(SiLang::rsSearchLimitedTo) + QLatin1Char(' ')
                                       + QString::number(CatalogueSearchLimit) + QLatin1Char(' ')
                                       + RS(SiLang::rsResults) + QStringLiteral("\r\n")
                                       + RS(SiLang::rsNarrowDownSearch));
}

QStringList TfrmVarnexImportDataFromWebDownloadOptions::TickedYears() const
{
    const QString unknown = RS(SiLang::rsUnknown);
    QStringList out;
    for (int i = 0; i < lbYears->count(); ++i) {
        const QListWidgetItem *item = lbYears->item(i);
        // The entry with identifier "0" stands for no single year and gives no token.
        if (item->checkState() != Qt::Checked || item->data(Qt::UserRole + 1).toString() == QLatin1String("0"))
            continue;
        // The token comes from the shown text: its first four characters are the year, so a text
        // starting with "1998" gives "1998" whatever count follows. An entry containing the
        // translated word for unknown gets the fixed token, which doesn't depend on the language.
        out << (item->text().contains(unknown) ? QStringLiteral("UnknownYear") : item->text().left(4));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Parameters window
// ---------------------------------------------------------------------------------------------

TfrmVarnexImportDataFromWebParams::TfrmVarnexImportDataFromWebParams(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexImportDataFromWebParams"));
    setWindowTitle(QStringLiteral("Search Parameters"));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    labCountry = new QLabel(QStringLiteral("Country:"), this);
    labCountry->setObjectName(QStringLiteral("labCountry"));
    dbeParCountry = new QComboBox(this);
    dbeParCountry->setObjectName(QStringLiteral("dbeParCountry"));
    dbeParCountry->setFixedWidth(320);
    dbeParCountry->setMaxVisibleItems(15);
    labIssuedYear = new QLabel(QStringLiteral("Year of Issue:"), this);
    labIssuedYear->setObjectName(QStringLiteral("labIssuedYear"));
    dbeParIssuedYear = new QComboBox(this);
    dbeParIssuedYear->setObjectName(QStringLiteral("dbeParIssuedYear"));
    dbeParIssuedYear->setFixedWidth(150);
    dbeParKeywords = new QComboBox(this);
    dbeParKeywords->setObjectName(QStringLiteral("dbeParKeywords"));
    dbeParKeywords->hide();
    grid->addWidget(labCountry, 0, 0);
    grid->addWidget(dbeParCountry, 1, 0);
    grid->addWidget(labIssuedYear, 2, 0);
    grid->addWidget(dbeParIssuedYear, 3, 0);
    outer->addLayout(grid);
    labSource = new QLabel(QStringLiteral("Catalog data provided by Colnect"), this);
    labSource->setObjectName(QStringLiteral("labSource"));
    labSource->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so eventFilter handles hovering and clicking on it.
    labSource->installEventFilter(this);
    outer->addWidget(labSource);
    auto *buttons = new QHBoxLayout;
    btnSelectYears = new QPushButton(QStringLiteral("Select Years"), this);
    btnSelectYears->setObjectName(QStringLiteral("btnSelectYears"));
    btnSearch = new QPushButton(QStringLiteral("Search"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSelectYears);
    buttons->addStretch();
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    // One shot per showing; FormShow starts it.
    tmrFormShow->setSingleShot(true);
    tmrFormShow->setInterval(1);

    // Lets eventFilter clear the boxes with the keyboard; they aren't editable and have no blank
    // entry to pick.
    dbeParCountry->installEventFilter(this);
    dbeParIssuedYear->installEventFilter(this);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexImportDataFromWebParams::tmrFormShowTimer));
    // Both buttons end in AcceptParameters; the flag says whether the year window is opened even
    // when the count is within the limit.
    connect(btnSearch, &QPushButton::clicked, this, vx::guard([this] { AcceptParameters(false); }));
    connect(btnSelectYears, &QPushButton::clicked, this, vx::guard([this] { AcceptParameters(true); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbeParCountry, &QComboBox::currentIndexChanged, this, vx::guard([this](int) { dbeParCountryChange(); }));
    // Needs the combo boxes, whose direction it sets, so it runs after they are made.
    PrepareLists();
    vx::translateForm(this);
}

TfrmVarnexImportDataFromWebParams::~TfrmVarnexImportDataFromWebParams() = default;

// Creates the three sets as children of this window. For Arabic the country and keyword boxes run
// from right to left.
void TfrmVarnexImportDataFromWebParams::PrepareLists()
{
    cdsCAPICountry = CreateCountList(this, QStringLiteral("cdsCAPICountry"), 250);
    cdsCAPIYears = CreateCountList(this, QStringLiteral("cdsCAPIYears"), 10);
    cdsCAPIKeywords = CreateCountList(this, QStringLiteral("cdsCAPIKeywords"), 250);
    const bool arabic = LanguageCode(Settings().ApplicationLanguage) == QLatin1String("ar");
    for (QComboBox *box : {dbeParCountry, dbeParKeywords}) {
        box->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        box->setProperty("textAlignment", int(arabic ? Qt::AlignRight : Qt::AlignLeft));
    }
}

void TfrmVarnexImportDataFromWebParams::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

// Leaves the request to the timer, so that the show event finishes first and doesn't wait for the
// server.
void TfrmVarnexImportDataFromWebParams::FormShow()
{
    SetLabelHints(this);
    SetButtonHints(this);
    tmrFormShow->stop();
    tmrFormShow->start();
}

// The lookup update follows even when the user cancelled a failed count request, and is left out
// when the program has no list module.
void TfrmVarnexImportDataFromWebParams::tmrFormShowTimer()
{
    LoadSearchCounts(QString(), true);
    if (vx::AppContext::current().DMVarnexList)
        DMVarnexList().CAPIUpdateLookupData(false);
}

// Hover events on the source label only change its underline and are passed on; a mouse release
// opens the web page and is consumed.
bool TfrmVarnexImportDataFromWebParams::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == labSource) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont font = labSource->font();
            font.setUnderline(event->type() == QEvent::Enter);
            labSource->setFont(font);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            OpenCheckedWebLink(this, vx::ServiceAddresses::collectorsSite());
            return true;
        }
    } else if ((watched == dbeParCountry || watched == dbeParIssuedYear) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            // Clearing the country box raises currentIndexChanged, and through dbeParCountryChange
            // this empties the year list too.
            static_cast<QComboBox *>(watched)->setCurrentIndex(-1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows NAME_COUNT and keeps the ID as item data, which ChosenKey reads back. An inactive set
// gives an empty box.
void TfrmVarnexImportDataFromWebParams::FillCombo(QComboBox *Box, DataSet *List)
{
    // Clearing and filling change the current index. Without the blocker, filling the country box
    // would start a year request through dbeParCountryChange.
    const QSignalBlocker block(Box);
    Box->clear();
    if (List->isActive()) {
        const int id = List->fieldIndex(QStringLiteral("ID"));
        const int text = List->fieldIndex(QStringLiteral("NAME_COUNT"));
        for (int r = 0; r < List->recordCount(); ++r)
            Box->addItem(List->valueAt(r, text).toString(), List->valueAt(r, id));
    }
    // Adding the first item to an empty combo box selects it, so the choice is taken back and the
    // user has to make one.
    Box->setCurrentIndex(-1);
}

// An empty result means nothing is chosen; callers test for that instead of the index.
QString TfrmVarnexImportDataFromWebParams::ChosenKey(QComboBox *Box) const
{
    return Box->currentIndex() < 0 ? QString() : Box->currentData().toString().trimmed();
}

// The record count behind a key of the country or year set, and 0 while that set has not been
// filled yet.
int TfrmVarnexImportDataFromWebParams::CountOf(DataSet *List, const QString &Key) const
{
    if (!List->isActive())
        return 0;
    return List->lookup(QStringLiteral("ID"), {Key}, QStringLiteral("REC_COUNT")).toInt();
}

void TfrmVarnexImportDataFromWebParams::LoadSearchCounts(const QString &AControlName, bool AInitial)
{
    // A call that arrives while another is still running is dropped, so two loads never fill the
    // lists at the same time.
    if (m_loading)
        return;
    m_loading = true;
    // Resets m_loading on every way out, including the early returns and exceptions. Without it
    // one failed load would block all later ones.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_loading};
    const QString country = AInitial ? QString() : ChosenKey(dbeParCountry);
    // With the country cleared there is nothing to ask the service: the year set and its box are
    // emptied and no request is sent.
    if (!AInitial && AControlName == dbeParCountry->objectName() && country.isEmpty()) {
        if (!cdsCAPIYears->isActive())
            cdsCAPIYears->createDataSet();
        cdsCAPIYears->emptyDataSet();
        FillCombo(dbeParIssuedYear, cdsCAPIYears);
        return;
    }
    const int language = Settings().ApplicationLanguage;
    const QString url = CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteSearchParamsCountList.php")
                                            + BuildSearchParamsQuery(country, AInitial, language));
    QString answer;
    // Repeats the same request until it succeeds or the user cancels.
    for (;;) {
        try {
            // Lives inside the try block, so the wait cursor is gone again before the retry
            // question appears.
            KvxWaitCursor cursor;
            answer = HttpGetText(url);
            break;
        } catch (const std::exception &) {
            // the lists keep what they had
            if (!vx::Dialogs::retryCancel(this, RS(SiLang::rsServerUnavailable)))
                return;
        }
    }
    // The initial load fills the countries only. A later one fills only the years and leaves the
    // country box, and so the user's choice, untouched.
    if (AInitial) {
        FillList(*cdsCAPICountry, ParseSearchCountries(answer), false);
        FillCombo(dbeParCountry, cdsCAPICountry);
    } else if (!country.isEmpty()) {
        FillList(*cdsCAPIYears, ParseSearchYears(answer), true);
        FillCombo(dbeParIssuedYear, cdsCAPIYears);
    }
}

// Passes the box's name, by which LoadSearchCounts recognises a cleared country.
void TfrmVarnexImportDataFromWebParams::dbeParCountryChange()
{
    LoadSearchCounts(dbeParCountry->objectName(), false);
}

// Returns after the user has closed the window. The caller owns it and can still read its ticks
// and sum.
int TfrmVarnexImportDataFromWebParams::RunDownloadOptions(TfrmVarnexImportDataFromWebDownloadOptions &Window)
{
    return vx::Dialogs::exec(&Window);
}

// Checks the choice, narrows it down if needed and then accepts the window. A country is required;
// leaving out the year means all years of that country.
void TfrmVarnexImportDataFromWebParams::AcceptParameters(bool ASelectYears)
{
    const QString country = ChosenKey(dbeParCountry);
    if (country.isEmpty()) {
        vx::Dialogs::information(this, RS(SiLang::rsSelectCountryFirst));
        dbeParCountry->setFocus();
        return;
    }
    QString years;
    // Starts with the count of the whole country; a chosen year replaces it with its own count.
    int count = CountOf(cdsCAPICountry, country);
    const QString year = ChosenKey(dbeParIssuedYear);
    if (!year.isEmpty()) {
        count = CountOf(cdsCAPIYears, year);
        // Key "0" is no single year, so the year list stays empty and the search isn't limited by
        // year.
        if (year != QLatin1String("0"))
            years = year;
    }
    // Search alone passes with up to 3000 records; from 3001 on the year window opens by itself.
    if (ASelectYears || count > CatalogueSearchLimit) {
        TfrmVarnexImportDataFromWebDownloadOptions window(this);
        // The total and the year set must be in place before the window runs, because its show
        // event and Select All read them.
        window.FRecordCountAll = count;
        window.SetYearSource(cdsCAPIYears);
        if (RunDownloadOptions(window) != QDialog::Accepted)
            return;
        count = window.FRecordCount;
        // Tokens are joined with commas and no spaces: ticking 1999 and 1998 with no year chosen
        // before gives "1999,1998", in list order.
        for (const QString &token : window.TickedYears())
            years += (years.isEmpty() ? QString() : QStringLiteral(",")) + token;
    }
    // Written only after every check has passed, so a caller reads a matching set of country,
    // years and count once the window is accepted.
    FParCountry = country;
    FParKeywords.clear();
    FParIssuedYears = years;
    FBanknoteCount = count;
    accept();
}
