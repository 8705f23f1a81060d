/*
 * Turns the lines of a delimited text file into collection items with a quantity row and a
 * purchase row each where the line has them. Leaving the parameters page builds the targets from
 * kTargets and the sources from the file's header line, pairs them by caption and fills the
 * mapping grid. The next step runs ImportRecords, which reads the file twice: once to count its
 * lines and prove it readable, then to convert them and hand them over in batches. New countries
 * and people are written ahead of the items that name them. What could not be converted is
 * collected on the way and listed on the result page, whichever way the run ends.
 */
#include "exchange/frmVarnexImportDataFromTXT.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxPictures.h"
#include "core/KvxSettings.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnex.h"
#include "exchange/DelimitedTextReader.h"
#include "exchange/ImportBatch.h"
#include "exchange/ImportTexts.h"
#include "exchange/OptionWidgets.h"
#include "platform/crash/Guard.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileErrors.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/DateText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MoneyParser.h"
#include "platform/ui/ResultList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The test in ImportRecords is "more than", and it is made after a line is complete, so a full
// batch holds 501 items: 1200 items go as 501, 501 and a last batch of 198 after the loop.
constexpr int kBatchItems = 500; // a batch is written once it holds more items than this

// The values are page indexes, so their order must be the order in which the constructor adds the
// pages.
enum Page { ParametersPage, MappingPage, ImportingPage, ResultPage };

// table picks the row a value goes to: 1 the item, 2 its quantities, 3 its purchase. type picks
// the conversion in ImportRecords: 0 text as it stands, 1 a country or person looked up by name, 2
// a date, 3 the path of a picture file, 4 a number cut to a whole one, 5 a number with its
// decimals.
struct TargetDef {
    const char *name;
    int table;
    int type;
    const char *caption;
};

// The order here is the order of the grid's rows and of the search for a free target, so it
// decides which field wins when several captions contain a column's name. With the English
// captions "Year of Issue" goes to ISSUED_YEAR because that stands before "First Year of Issue",
// which contains the same words.
const TargetDef kTargets[] = {
    {"IMAGE_FRONT_LARGE", 1, 3, "Image (Front)"},
    {"IMAGE_BACK_LARGE", 1, 3, "Image (Back)"},
    {"NAME", 1, 0, "Name"},
    {"COU_ID", 1, 1, "Country"},
    {"SERIES", 1, 0, "Series"},
    {"ISSUED_YEAR", 1, 4, "Year of Issue"},
    {"DENOMINATION", 1, 0, "Denomination"},
    {"CURRENCY", 1, 0, "Currency"},
    {"MINTAGE", 1, 0, "Mintage"},
    {"WORLD_PAPER_MONEY_NUMBER", 1, 0, "World Paper Money No."},
    {"CATALOG_NUMBER", 1, 0, "Catalog No."},
    {"FIRST_ISSUED_YEAR", 1, 4, "First Year of Issue"},
    {"FIRST_ISSUED_DATE", 1, 2, "First Date of Issue"},
    {"LAST_ISSUED_YEAR", 1, 4, "Last Year of Issue"},
    {"LAST_ISSUED_DATE", 1, 2, "Last Date of Issue"},
    {"COMPOSITION", 1, 0, "Composition"},
    {"SIZE", 1, 0, "Size"},
    {"SHAPE", 1, 0, "Shape"},
    {"PRINTER", 1, 0, "Printer"},
    {"SIGNATURE", 1, 0, "Signature"},
    {"GROUP_NAME", 1, 0, "Group"},
    {"INDEX_CUSTOM", 1, 0, "Custom Index"},
    {"CUSTOM1", 1, 0, "Custom 1"},
    {"CUSTOM2", 1, 0, "Custom 2"},
    {"CUSTOM3", 1, 0, "Custom 3"},
    {"DESCRIPTION", 1, 0, "Description"},
    {"NOTE", 1, 0, "Note"},
    {"CONDITION", 2, 0, "Condition"},
    {"CERTIFIED_BY", 2, 0, "Certified By"},
    {"QUANTITY_HAVE", 2, 4, "Have - Quantity"},
    {"QUANTITY_WISH", 2, 4, "Wish - Quantity"},
    {"QUANTITY_TRADE", 2, 4, "Trade - Quantity"},
    {"QUANTITY_SELL", 2, 4, "Sell - Quantity"},
    {"VALUE_SELL", 2, 5, "Selling Value"},
    {"VALUE_PRICE", 2, 5, "Price"},
    {"VALUE_ESTIMATE_VALUE", 2, 5, "Est.Value"},
    {"VALUE_CATALOG", 2, 5, "Catalog Value"},
    {"VALUE_CATALOG_2", 2, 5, "Catalog Value 2"},
    {"LOCATION_ALBUM", 2, 0, "Album"},
    {"LOCATION_ALBUM_PAGE", 2, 4, "Album Page"},
    {"LOCATION1", 2, 0, "Location"},
    {"PURCHASE_DATE", 3, 2, "Purchase Date"},
    {"PURCHASE_QUANTITY", 3, 4, "Purchase Quantity"},
    {"PURCHASE_VALUE", 3, 5, "Purchase Value"},
    {"PEO_ID", 3, 1, "Purchased From"},
};

// The text between a leading qualifier and its closing one, a doubled qualifier standing for one.
QString unqualified(const QString &text, QChar qualifier)
{
    // Without a qualifier, or when the text does not begin with it, the text comes back unchanged;
    // a qualifier further inside means nothing then.
    if (qualifier.isNull() || !text.startsWith(qualifier))
        return text;
    QString out;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == qualifier) {
            // With a double quote as the qualifier, "a ""b""" gives a "b": each pair inside adds
            // one sign and is stepped over as a whole, so its second half is not taken for the
            // closing one.
            if (i + 1 < text.size() && text.at(i + 1) == qualifier) {
                out += qualifier;
                ++i;
                continue;
            }
            // The closing qualifier ends the value; whatever follows it is dropped. A text that
            // lacks one is taken to its end.
            break;
        }
        out += text.at(i);
    }
    return out;
}

// Accepts the ASCII digits alone, not the digits of other scripts, and refuses an empty text, so
// that a missing part of a date is not read as zero.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// Adds the pages in the order of Page, since page() is asked for them by those indexes. The form
// is translated once its widgets exist, and InitWizard sets the defaults last.
TfrmVarnexImportDataFromTXT::TfrmVarnexImportDataFromTXT(QWidget *parent)
    : WizardFrame(parent)
{
    setObjectName(QStringLiteral("frmVarnexImportDataFromTXT"));
    setWindowTitle(QStringLiteral("Import from Text File"));
    resize(720, 560);

    // parameters
    QVBoxLayout *p0 = addPage("tabParameters", "labParametersHeading", QStringLiteral("Import Parameters"));
    QWidget *page0 = page(ParametersPage);
    dbeDestinationFile = addFileBox(p0, "labImportFile", QStringLiteral("Import File: "), RS(SiLang::rsImportTextFileFilter));
    auto *groups = new QHBoxLayout;
    QGroupBox *g4 = optionGroup(page0, "grpDelimeters", QStringLiteral("Delimeters"));
    rbPar41 = optionRadio(g4, "rbPar41", QStringLiteral("Semicolon (;)"));
    rbPar42 = optionRadio(g4, "rbPar42", QStringLiteral("Comma (,)"));
    rbPar43 = optionRadio(g4, "rbPar43", QStringLiteral("Tab"));
    QGroupBox *g5 = optionGroup(page0, "grpTextQualifier", QStringLiteral("Text Qualifier"));
    rbPar51 = optionRadio(g5, "rbPar51", QStringLiteral("Double Quote (\")"));
    rbPar52 = optionRadio(g5, "rbPar52", QStringLiteral("Single Quote (')"));
    rbPar53 = optionRadio(g5, "rbPar53", QStringLiteral("None"));
    groups->addWidget(g4);
    groups->addWidget(g5);
    p0->addLayout(groups);
    chkParFieldNames = new QCheckBox(QStringLiteral("First Row Contains Field Names"), page0);
    chkParFieldNames->setObjectName(QStringLiteral("chkParFieldNames"));
    p0->addWidget(chkParFieldNames);
    auto *grid = new QGridLayout;
    grid->addWidget(pageLabel(page0, "labFirstDataRow", QStringLiteral("First Data Row:")), 0, 0);
    dbeParFirstDataRow = new QSpinBox(page0);
    dbeParFirstDataRow->setObjectName(QStringLiteral("dbeParFirstDataRow"));
    dbeParFirstDataRow->setRange(0, 1000000);
    grid->addWidget(dbeParFirstDataRow, 0, 1);
    grid->addWidget(pageLabel(page0, "labDecimalSeparator", QStringLiteral("Decimal Separator:")), 1, 0);
    dbeParDecimalSeparator = new QLineEdit(page0);
    dbeParDecimalSeparator->setObjectName(QStringLiteral("dbeParDecimalSeparator"));
    grid->addWidget(dbeParDecimalSeparator, 1, 1);
    grid->addWidget(pageLabel(page0, "labThousandSeparator", QStringLiteral("Thousand Separator:")), 2, 0);
    dbeParThousandSeparator = new QLineEdit(page0);
    dbeParThousandSeparator->setObjectName(QStringLiteral("dbeParThousandSeparator"));
    grid->addWidget(dbeParThousandSeparator, 2, 1);
    grid->addWidget(pageLabel(page0, "labDateFormat", QStringLiteral("Date Format:")), 3, 0);
    dbeParDateFormat = new QComboBox(page0);
    dbeParDateFormat->setObjectName(QStringLiteral("dbeParDateFormat"));
    // An entry's position is the format number: DefaultDateFormat returns it and ParseDate
    // switches on it. Reordering the entries or inserting one means changing both.
    dbeParDateFormat->addItems({QStringLiteral("D.M.YYYY (31.1.2014)"), QStringLiteral("M.D.YYYY (1.31.2014)"),
                                QStringLiteral("DD-MM-YYYY (31-01-2014)"), QStringLiteral("YYYY-MM-DD (2014-01-31)")});
    // the order the program's language writes dates in, as its own export writes them
    dbeParDateFormat->setCurrentIndex(DefaultDateFormat(QLocale()));
    grid->addWidget(dbeParDateFormat, 3, 1);
    p0->addLayout(grid);
    p0->addWidget(pageLabel(page0, "labImportantNote",
                        QStringLiteral("IMPORTANT NOTE:  By importing images you must provide the absolute path to the image. The "
                                       "absolute path contains the root directory, all other subdirectories and a file name. For "
                                       "example: C:\\Images\\Banknotes\\0001.jpg.")));
    p0->addStretch(1);

    // field mapping
    QVBoxLayout *p1 = addPage("tabFieldMapping", "labFieldMappingHeading", QStringLiteral("Field Mapping"));
    QWidget *page1 = page(MappingPage);
    p1->addWidget(pageLabel(page1, "labFieldMapping",
                        QStringLiteral("You can define the field mappings. Set Source fields to specify the correspondence between "
                                       "fields in the Source and fields in the Destination.")));
    dbeList = new QTableWidget(0, 2, page1);
    dbeList->setObjectName(QStringLiteral("dbeList"));
    dbeList->setHorizontalHeaderLabels({RS(SiLang::rsTargetField),
                                        RS(SiLang::rsSourceField)});
    dbeList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dbeList->verticalHeader()->hide();
    // Row n of the grid stands for m_targets[n], in setSource as well as in the drop-downs'
    // handlers. Sorting the rows would break that pairing.
    dbeList->setSortingEnabled(false);
    p1->addWidget(dbeList, 1);

    addProgressPage(QStringLiteral("Importing records"));
    addResultPage();
    // the lists take the room the page has, in place of its stretch
    auto *resultLayout = qobject_cast<QVBoxLayout *>(page(ResultPage)->layout());
    labUnreadable = new vx::ResultList(QStringLiteral("labUnreadable"), page(ResultPage));
    labNewCountries = new vx::ResultList(QStringLiteral("labNewCountries"), page(ResultPage));
    resultLayout->insertWidget(3, labNewCountries, 1);
    resultLayout->insertWidget(4, labUnreadable, 1);
    vx::translateForm(this);

    InitWizard();
}

TfrmVarnexImportDataFromTXT::~TfrmVarnexImportDataFromTXT() = default;

void TfrmVarnexImportDataFromTXT::showEvent(QShowEvent *event)
{
    WizardFrame::showEvent(event);
    SetLabelHints(this);
    SetButtonHints(this);
}

void TfrmVarnexImportDataFromTXT::InitWizard()
{
    showPage(ParametersPage);
    rbPar41->setChecked(true);
    rbPar51->setChecked(true);
    chkParFieldNames->setChecked(true);
    // The value works as the number of lines ahead of the data: ImportRecords takes the line with
    // zero-based index k as data when k >= value. With 1 the first line is the header and the
    // second the first item.
    dbeParFirstDataRow->setValue(1);
    const QLocale locale;
    dbeParDecimalSeparator->setText(locale.decimalPoint());
    dbeParThousandSeparator->setText(locale.groupSeparator());
    m_targets.clear();
    m_sources.clear();
}

// The import and the reopening in aboutToClose both ask here, so they work on the same connection:
// the one set in m_connection, or else the data module's second one.
vx::FbConnection &TfrmVarnexImportDataFromTXT::connection() const
{
    return m_connection ? *m_connection : *DMVarnex().ADConnection2;
}

// Semicolon is the answer when neither of the other two buttons is checked, so there is a
// delimiter in every case.
QChar TfrmVarnexImportDataFromTXT::GetDelimiter() const
{
    if (rbPar42->isChecked())
        return QLatin1Char(',');
    if (rbPar43->isChecked())
        return QLatin1Char('\t');
    return QLatin1Char(';');
}

// A null QChar stands for "no qualifier"; unqualified() tests for it. Double quote is the answer
// when neither of the other buttons is checked.
QChar TfrmVarnexImportDataFromTXT::GetTextQualifier() const
{
    if (rbPar52->isChecked())
        return QLatin1Char('\'');
    if (rbPar53->isChecked())
        return QChar();
    return QLatin1Char('"');
}

// Builds the list afresh each time the parameters page is left, so a mapping chosen before going
// back is gone and the columns are matched again.
void TfrmVarnexImportDataFromTXT::SetTargetFields()
{
    m_targets.clear();
    for (const TargetDef &d : kTargets) {
        TargetField t;
        t.name = QLatin1String(d.name);
        t.caption = vx::translate(QStringLiteral("frmVarnexImportDataFromTXT.cdsFieldList.") + t.name, QLatin1String(d.caption));
        t.table = d.table;
        t.type = d.type;
        m_targets << t;
    }
}

// Takes the columns from the last line before the data and matches them to the targets, which
// SetTargetFields must have filled beforehand. On false the message has already been shown and
// nextClicked stays on the parameters page.
bool TfrmVarnexImportDataFromTXT::SetSourceFields()
{
    m_sources.clear();
    const int firstDataRow = dbeParFirstDataRow->value();
    const QChar qualifier = GetTextQualifier();
    QStringList header;
    if (firstDataRow > 0) {
        DelimitedTextReader reader(GetDelimiter(), qualifier);
        if (!reader.open(dbeDestinationFile->text().trimmed())) {
            vx::Dialogs::error(this, reader.error());
            return false;
        }
        QStringList fields;
        // Each line read replaces the one before, so header ends as line number firstDataRow: with
        // 3 it is the third line. A shorter file leaves its last line here, and an empty one
        // leaves no columns.
        for (int line = 1; line <= firstDataRow && reader.next(fields); ++line)
            header = fields;
        // The loop ends in the same way at the end of the file and on a read error; error() tells
        // the two apart.
        if (!reader.error().isEmpty()) {
            vx::Dialogs::error(this, reader.error());
            return false;
        }
    }
    // a blank line gives no columns
    if (header.size() == 1 && header.first().trimmed().isEmpty())
        header.clear();
    const bool names = chkParFieldNames->isChecked();
    const QString column = RS(SiLang::rsColumn);
    for (int i = 0; i < header.size(); ++i) {
        SourceField s;
        s.name = header[i];
        s.number = i;
        const QString text = unqualified(header[i], qualifier);
        // The number kept in the source is zero-based, the one shown counts from 1. For the third
        // column with the text Brazil, and "Column" as the translated word, this gives "Brazil
        // (Column 3)" with field names and "Column 3 - Brazil" without.
        s.caption = names ? text + QStringLiteral(" (") + column + u' ' + QString::number(i + 1) + u')'
                          : column + u' ' + QString::number(i + 1) + QStringLiteral(" - ") + text;
        m_sources << s;
    }
    // each column goes to the first free target whose caption contains its name
    for (const SourceField &s : std::as_const(m_sources)) {
        const QString name = s.name.toUpper();
        // Every string contains the empty one, so a column without a name would otherwise take the
        // first free target.
        if (name.isEmpty())
            continue;
        for (TargetField &t : m_targets) {
            // A target that has a source is passed over, so of two columns named "Catalog Value"
            // the first goes to "Catalog Value" and the second to "Catalog Value 2". The caption
            // must contain the column's name, not the other way round: a column with a longer name
            // than the caption stays unmapped.
            if (t.source < 0 && t.caption.toUpper().contains(name)) {
                t.source = s.number;
                t.sourceCaption = s.caption;
                break;
            }
        }
    }
    return true;
}

// Maps a target to a column by its zero-based number. A number that no source has, such as the -1
// sent for the empty entry, leaves the target unmapped. Nothing stops two targets from sharing one
// column.
void TfrmVarnexImportDataFromTXT::setSource(const QString &targetField, int column)
{
    for (int row = 0; row < m_targets.size(); ++row) {
        TargetField &t = m_targets[row];
        if (t.name != targetField)
            continue;
        t.source = -1;
        t.sourceCaption.clear();
        for (const SourceField &s : std::as_const(m_sources))
            if (s.number == column) {
                t.source = column;
                t.sourceCaption = s.caption;
            }
        if (auto *combo = qobject_cast<QComboBox *>(dbeList->cellWidget(row, 1))) {
            // Without the blocker, setting the index would emit currentIndexChanged and bring the
            // call back here through the handler made in fillMappingGrid.
            const QSignalBlocker block(combo);
            // Entry 0 of the drop-down is the empty one, so column n is entry n + 1 and an
            // unmapped target (-1) is entry 0.
            combo->setCurrentIndex(t.source + 1);
        }
    }
}

void TfrmVarnexImportDataFromTXT::fillMappingGrid()
{
    dbeList->clearContents();
    // One list of the file's columns (an empty entry first, then the columns in their order) serves
    // every drop-down: a file of thousands of columns fills it once, not once a target.
    QStringList captions{QString()};
    captions.reserve(m_sources.size() + 1);
    for (const SourceField &s : std::as_const(m_sources))
        captions << s.caption;
    if (m_sourceList)
        m_sourceList->deleteLater(); // after the drop-downs that show it, which go the same way
    m_sourceList = new QStringListModel(captions, this);
    dbeList->setRowCount(int(m_targets.size()));
    for (int row = 0; row < m_targets.size(); ++row) {
        auto *item = new QTableWidgetItem(m_targets[row].caption);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        dbeList->setItem(row, 0, item);
        auto *combo = new QComboBox(dbeList);
        combo->setMaxVisibleItems(15);
        // the cell gives the width: no measuring of every column's caption
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
        combo->setModel(m_sourceList);
        // Set before the signal is connected, so showing the automatic match does not run
        // setSource.
        combo->setCurrentIndex(m_targets[row].source + 1);
        // The handler keeps the row, not a pointer to the target: m_targets is cleared and filled
        // again whenever the parameters page is left, and a pointer into it would dangle. index -
        // 1 undoes the shift made by the empty entry.
        connect(combo, &QComboBox::currentIndexChanged, this, vx::guard([this, row](int index) {
                    setSource(m_targets[row].name, index - 1);
                }));
        dbeList->setCellWidget(row, 1, combo);
    }
}

// The parameters page leads to the mapping only if the file's header could be read; the mapping
// page starts the import. On the other pages the call does nothing.
void TfrmVarnexImportDataFromTXT::nextClicked()
{
    if (currentPage() == ParametersPage) {
        if (!checkChosenFile(dbeDestinationFile))
            return;
        run([this] {
            SetTargetFields();
            if (!SetSourceFields())
                return;
            fillMappingGrid();
            showPage(MappingPage);
        });
        return;
    }
    if (currentPage() != MappingPage)
        return;
    showPage(ImportingPage);
    m_failedBatch = false;
    m_failure.clear();
    m_newCountries.clear();
    run([this] {
        // The destructor fills the result page however ImportRecords ends: normally, by one of its
        // early returns or by an exception. It stands outside the try block, so a message caught
        // there is already in m_failure when showResult looks at it.
        struct Finish {
            TfrmVarnexImportDataFromTXT *w;
            ~Finish()
            {
                // The two flags differ: m_failure holds what ended the run or its reading, while
                // m_failedBatch says that a batch was rolled back, after which later ones may
                // still have been stored. The count is of stored items, not of collected ones.
                w->showResult(!w->m_failure.isEmpty(), w->m_failedBatch, w->FiRecApplyCount, SiLang::rsRecordsUpdated);
                w->showUnreadable();
                w->showNewCountries();
            }
        } finish{this};
        try {
            ImportRecords();
        } catch (...) {
            m_failure = vx::exceptionMessage(std::current_exception());
            vx::Dialogs::error(this, m_failure);
        }
    });
}

// Closes and opens the connection only when at least one batch was stored; otherwise its open data
// sets still match the database and are left alone.
void TfrmVarnexImportDataFromTXT::aboutToClose()
{
    // the second connection's data sets are read again from what the import wrote
    if (FiRecApplyCount > 0) {
        vx::FbConnection &c = connection();
        c.close();
        c.open();
    }
}

// Judges by the order in which d, M and y first occur in the short format: "yyyy-MM-dd" gives 3,
// "M/d/yy" gives 1 and "dd.MM.yyyy" gives 0. A letter that is missing has the index -1, and such a
// format falls through to 0. The dashed day-first entry, 2, is left for the user to choose.
int TfrmVarnexImportDataFromTXT::DefaultDateFormat(const QLocale &locale)
{
    const QString format = vx::shortDateFormat(locale);
    const qsizetype day = format.indexOf(u'd'), month = format.indexOf(u'M'), year = format.indexOf(u'y');
    if (year >= 0 && year < month && year < day)
        return 3;
    return month >= 0 && month < day ? 1 : 0;
}

// Returns an invalid date for whatever cannot be read; ImportRecords then lists the value as
// unreadable. format is the index in the date format drop-down.
QDate TfrmVarnexImportDataFromTXT::ParseDate(const QString &text, int format)
{
    const QString t = text.trimmed();
    // Turns away short texts such as a bare year, "1915", before their parts are looked at.
    if (t.size() <= 4)
        return {};
    // the three numbers of a date apart by any signs (7/14/1872, 8. 11. 1915, 8.11.1915.,
    // 1915/11/8), as the language's short form in the program's own export writes them; none with
    // a letter or another count of numbers
    const auto numbers = [&t] {
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        static const QRegularExpression signs(QStringLiteral("[^0-9]+"));
        // Skipping empty parts lets a closing sign pass: "8.11.1915." gives three parts, not four.
        const QStringList parts = t.split(signs, Qt::SkipEmptyParts);
        return t.contains(letter) || parts.size() != 3 ? QStringList() : parts;
    };
    int d = 0, m = 0, y = 0;
    switch (format) {
    case 0:
    case 1: {
        const QStringList parts = numbers();
        // The year must have four digits, so no century is guessed for 7/14/72.
        if (parts.isEmpty() || parts[2].size() != 4)
            return {};
        // The two formats differ only in which of the first two numbers is the day. "7/14/1872" is
        // 14 July in format 1; in format 0 it asks for month 14 and ends as an invalid date.
        d = parts[format == 0 ? 0 : 1].toInt();
        m = parts[format == 0 ? 1 : 0].toInt();
        y = parts[2].toInt();
        break;
    }
    case 2:
    case 3: {
        // Fixed positions: "31-01-2014" is cut at 0, 3 and 6, "2014-01-31" at 8, 5 and 0. The
        // signs between are not looked at, and text after the ten characters is ignored, so a time
        // behind the date does no harm.
        const QString ds = format == 2 ? t.mid(0, 2) : t.mid(8, 2);
        const QString ms = format == 2 ? t.mid(3, 2) : t.mid(5, 2);
        const QString ys = format == 2 ? t.mid(6, 4) : t.mid(0, 4);
        if (allDigits(ds.trimmed()) && allDigits(ms.trimmed()) && allDigits(ys.trimmed())) {
            d = ds.trimmed().toInt();
            m = ms.trimmed().toInt();
            y = ys.trimmed().toInt();
            break;
        }
        // the year first with one-digit months and days, as a language that writes it first does
        const QStringList parts = format == 3 ? numbers() : QStringList();
        // "1915/1/8" comes here because the two characters at position 5 are "1/", not digits;
        // split at its signs it gives 1915, 1 and 8. Format 2 has an empty list at this point and
        // is refused.
        if (parts.isEmpty() || parts[0].size() != 4)
            return {};
        y = parts[0].toInt();
        m = parts[1].toInt();
        d = parts[2].toInt();
        break;
    }
    default:
        return {};
    }
    return QDate(y, m, d); // invalid for an impossible day
}

// Gives no value when the text is not a number, which keeps an unreadable text apart from a real
// 0.
std::optional<double> TfrmVarnexImportDataFromTXT::ParseNumber(const QString &text, QChar decimalSeparator, QChar thousandSeparator)
{
    // the file's marks, a currency sign around the number, and every decimal the file gives
    vx::MoneyParser parser(QLocale::c());
    // One sign cannot be both marks: when they are equal it stays the decimal mark and no thousand
    // mark is set. That is also the case when both boxes are empty, as ImportRecords then passes a
    // blank for each.
    parser.setMarks(decimalSeparator.isNull() ? QLatin1Char('.') : decimalSeparator,
                    thousandSeparator == decimalSeparator ? QChar() : thousandSeparator);
    parser.setMaxDecimals(-1);
    const vx::MoneyReading reading = parser.read(text);
    if (!reading.isNumber())
        return std::nullopt;
    return reading.value;
}

// Everything one import keeps while it reads the file.
struct TfrmVarnexImportDataFromTXT::Run {
    explicit Run(vx::FbConnection &c) : lookups(c), items(c, &lookups) {}

    ImportColumns itemColumns, quantityColumns, purchaseColumns, countryColumns, peopleColumns;
    // Must stay declared before items: members are constructed in the order of their declaration,
    // and items is given the address of this one.
    ImportBatch lookups;
    ImportBatch items;
    // The indexes that addTable returns; -1 until the tables have been added.
    int countryTable = -1, peopleTable = -1;
    int itemTable = -1, quantityTable = -1, purchaseTable = -1;
    ImportLookup countries, people;
    QStringList newCountries; // made by the batch being written
    QStringList sortOmitWords;
};

namespace {

// values named on the result page, each on a line of its own; a file with more is not one a list
// helps with, and the others are counted
constexpr int kUnreadableShown = 10000;

} // namespace

void TfrmVarnexImportDataFromTXT::noteUnreadable(int line, const TargetField &target, const QString &text)
{
    // The count goes on past the limit while the list stops: the 10000th value is still kept, the
    // 10001st only counted. The column is stored counting from 1, as it is shown.
    if (++m_unreadableCount <= kUnreadableShown)
        m_unreadable << Unreadable{line, target.source + 1, target.caption, text.trimmed()};
}

// The values of a line were noted in the order of the targets, not of the file's columns, hence
// the sorting before they are shown.
void TfrmVarnexImportDataFromTXT::showUnreadable()
{
    if (m_unreadableCount == 0) {
        labUnreadable->clear();
        return;
    }
    QStringList lines;
    // by line, and in a line from left to right
    std::stable_sort(m_unreadable.begin(), m_unreadable.end(),
                     [](const Unreadable &a, const Unreadable &b) { return a.line != b.line ? a.line < b.line : a.column < b.column; });
    for (const Unreadable &u : std::as_const(m_unreadable))
        lines << RS(SiLang::rsUnreadableValue).arg(QString::number(u.line), QString::number(u.column), u.field, u.text);
    // Dots close the list when more was counted than kept: for 10050 values there are 10000 lines
    // and the dots, while the heading says 10050.
    if (m_unreadableCount > m_unreadable.size())
        lines << QStringLiteral("...");
    labUnreadable->setEntries(RSCount(SiLang::rsUnreadableValues, m_unreadableCount).arg(m_unreadableCount), lines);
}

// Shows the countries whose rows were stored; applyBatch adds a batch's names only after its
// lookups were written.
void TfrmVarnexImportDataFromTXT::showNewCountries()
{
    // the heading is the text's part before the names, which it ends with in every language
    labNewCountries->setEntries(RS(SiLang::rsNewCountries).arg(QString::number(m_newCountries.size()), QString()).trimmed(),
                                m_newCountries);
}

// Converts and stores the file with the mapping in m_targets. Problems of a single value are noted
// and the run goes on, a failed batch costs that batch, and a failure of the file or the file
// system ends the run.
void TfrmVarnexImportDataFromTXT::ImportRecords()
{
    FiRecInsertCount = 0;
    FiRecApplyCount = 0;
    m_unreadableCount = 0;
    m_unreadable.clear();
    const QString file = dbeDestinationFile->text().trimmed();
    const int firstDataRow = dbeParFirstDataRow->value();

    // The whole file is read once before anything is written: a file that cannot be read to its
    // end writes nothing.
    DelimitedTextReader reader(GetDelimiter(), GetTextQualifier());
    QStringList fields;
    // Counted in the first pass, this is also the bound of the second one. A Cancel is looked for
    // every 256 lines, as nothing else in this pass gives the user a chance to stop.
    int lineCount = 0;
    if (reader.open(file))
        while (reader.next(fields))
            if (++lineCount % 256 == 0 && pollStop())
                return; // stopped before anything was written
    if (!reader.error().isEmpty()) {
        m_failure = reader.error();
        vx::Dialogs::error(this, m_failure);
        return;
    }
    // the progress counts the data lines, not the header or the lines before the first data row
    const int dataLines = std::max(0, lineCount - firstDataRow);
    setProgress(0, dataLines);

    vx::FbConnection &conn = connection();
    conn.ensureOpen();
    Run r(conn);
    {
        // Column descriptions, countries and people are read once in this transaction, and the
        // block's end closes it before the first batch is written.
        vx::FbTransaction tr(conn, vx::FbTransaction::Mode::ReadOnly);
        r.itemColumns = ImportColumns::read(tr, QStringLiteral("BAN_COLLECTION"));
        r.quantityColumns = ImportColumns::read(tr, QStringLiteral("BAN_COLLECTION_QUANTITES"));
        r.purchaseColumns = ImportColumns::read(tr, QStringLiteral("BAN_COLLECTION_PURCHASES"));
        r.countryColumns = ImportColumns::read(tr, QStringLiteral("BAN_COUNTRY"));
        r.peopleColumns = ImportColumns::read(tr, QStringLiteral("BAN_PEOPLE"));
        // a known country's name in any of the program's languages is that country, with blanks
        // around it and in any letter case: the English name is kept on the country itself, the
        // others in the language table
        r.countries.setLooseNames(true);
        r.countries.read(tr, QStringLiteral("SELECT ID, NAME, UNIQUE_NUMBER FROM BAN_COUNTRY ORDER BY ID"));
        for (const char *sql : {"SELECT ID, NAME, NAME_EN FROM BAN_COUNTRY WHERE NAME_EN IS NOT NULL ORDER BY ID",
                                "SELECT C.ID, C.NAME, L.NAME FROM BAN_COUNTRY_LANGUAGE L "
                                "INNER JOIN BAN_COUNTRY C ON (C.UNIQUE_NUMBER = L.UNIQUE_NUMBER) ORDER BY C.ID, L.ID"}) {
            // Both queries give the id, the country's own name and the other name, in that order.
            // The other name becomes an alias that leads to the id and the own name, so COU_NAME
            // can be filled with the own name whichever one the file uses.
            vx::FbStatement names(tr, QString::fromLatin1(sql));
            names.execute();
            while (names.fetch())
                r.countries.insertAlias(names.value(2).toString(), names.value(0).toInt(), names.value(1).toString());
        }
        r.people.read(tr, QStringLiteral("SELECT ID, NAME FROM BAN_PEOPLE ORDER BY ID"));
    }
    r.sortOmitWords = Settings().SortOmitWord.value_or(QStringList());

    // the columns each table's rows fill: what is mapped and what follows from it
    QStringList itemCols{QStringLiteral("ID"), QStringLiteral("RECORD_ADDED"), QStringLiteral("UNIQUE_GUID")};
    // COL_ID must stay second here and in the purchase columns: the item's id is written to index
    // 1 of both rows. ID stays first, as row[0] is read as the id.
    QStringList quantityCols{QStringLiteral("ID"), QStringLiteral("COL_ID")};
    // Quantity, value and sum belong to each purchase row, mapped or not. That keeps their indexes
    // valid when the row is set to zeros and when its sum is worked out.
    QStringList purchaseCols{QStringLiteral("ID"), QStringLiteral("COL_ID"), QStringLiteral("PURCHASE_QUANTITY"),
                             QStringLiteral("PURCHASE_VALUE"), QStringLiteral("PURCHASE_SUM")};
    // Holds pointers into m_targets, and so do the keys of fieldSlots: m_targets must not change
    // while the import runs.
    QVector<const TargetField *> mapped;
    for (const TargetField &t : std::as_const(m_targets)) {
        if (t.source < 0)
            continue;
        mapped << &t;
        QStringList &cols = t.table == 1 ? itemCols : t.table == 2 ? quantityCols : purchaseCols;
        QStringList add{t.name};
        // Columns filled along with a mapped one have to be in the batch's list too. Mapping NAME
        // adds NAME and NAME_SORT; with SERIES unmapped both of its columns stay out and what the
        // database holds by default is not overridden.
        static const QHash<QString, QString> derived{
            {QStringLiteral("COU_ID"), QStringLiteral("COU_NAME")},
            {QStringLiteral("NAME"), QStringLiteral("NAME_SORT")},
            {QStringLiteral("SERIES"), QStringLiteral("SERIES_SORT")},
            {QStringLiteral("DENOMINATION"), QStringLiteral("DENOMINATION_SORT")},
            {QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K")},
            {QStringLiteral("IMAGE_FRONT_LARGE"), QStringLiteral("IMAGE_FRONT_SMALL")},
            {QStringLiteral("IMAGE_BACK_LARGE"), QStringLiteral("IMAGE_BACK_SMALL")}};
        if (derived.contains(t.name))
            add << derived.value(t.name);
        // A mapped PURCHASE_QUANTITY or PURCHASE_VALUE is already among the purchase columns and
        // must not be listed twice.
        for (const QString &c : add)
            if (!cols.contains(c))
                cols << c;
    }
    r.countryTable = r.lookups.addTable(QStringLiteral("BAN_COUNTRY"), {QStringLiteral("ID"), QStringLiteral("NAME")},
                                        QStringLiteral("BAN_COUNTRY_ID_GEN"));
    r.peopleTable = r.lookups.addTable(QStringLiteral("BAN_PEOPLE"), {QStringLiteral("ID"), QStringLiteral("NAME")},
                                       QStringLiteral("BAN_PEOPLE_ID_GEN"));
    const QString itemLink = QStringLiteral("COL_ID");
    r.itemTable = r.items.addTable(QStringLiteral("BAN_COLLECTION"), itemCols, QStringLiteral("BAN_COLLECTION_ID_GEN"),
                                   {QStringLiteral("COU_ID")});
    r.quantityTable = r.items.addTable(QStringLiteral("BAN_COLLECTION_QUANTITES"), quantityCols,
                                       QStringLiteral("BAN_COLLECTION_QUANTITES_ID_GEN"), {itemLink});
    r.purchaseTable = r.items.addTable(QStringLiteral("BAN_COLLECTION_PURCHASES"), purchaseCols,
                                       QStringLiteral("BAN_COLLECTION_PURCHASES_ID_GEN"), {itemLink, QStringLiteral("PEO_ID")});

    // where each mapped field goes, found once rather than for every line
    struct Slot {
        int table = -1;
        int at = -1;
        const ImportColumn *column = nullptr;
    };
    QHash<const TargetField *, Slot> fieldSlots;
    for (const TargetField *t : std::as_const(mapped)) {
        Slot slot;
        slot.table = t->table == 1 ? r.itemTable : t->table == 2 ? r.quantityTable : r.purchaseTable;
        slot.at = r.items.column(slot.table, t->name);
        slot.column = (t->table == 1 ? r.itemColumns : t->table == 2 ? r.quantityColumns : r.purchaseColumns).column(t->name);
        fieldSlots.insert(t, slot);
    }
    // A column that was left out of the batch gives a negative index, which the value and set
    // helpers below test for.
    const auto itemAt = [&r](const char *column) { return r.items.column(r.itemTable, QLatin1String(column)); };
    const int itemAddedAt = itemAt("RECORD_ADDED"), itemGuidAt = itemAt("UNIQUE_GUID");
    const int itemDenominationAt = itemAt("DENOMINATION"), itemDenominationSortAt = itemAt("DENOMINATION_SORT");
    const int itemNumberAt = itemAt("WORLD_PAPER_MONEY_NUMBER"), itemNumberKAt = itemAt("WORLD_PAPER_MONEY_NUMBER_K");
    const int purchaseQuantityAt = r.items.column(r.purchaseTable, QStringLiteral("PURCHASE_QUANTITY"));
    const int purchaseValueAt = r.items.column(r.purchaseTable, QStringLiteral("PURCHASE_VALUE"));
    const int purchaseSumAt = r.items.column(r.purchaseTable, QStringLiteral("PURCHASE_SUM"));
    struct SortColumn {
        int textAt = -1, sortAt = -1;
        const ImportColumn *sort = nullptr;
    };
    const SortColumn sortColumns[] = {
        {itemAt("NAME"), itemAt("NAME_SORT"), r.itemColumns.column(QStringLiteral("NAME_SORT"))},
        {itemAt("SERIES"), itemAt("SERIES_SORT"), r.itemColumns.column(QStringLiteral("SERIES_SORT"))}};

    // Only the first character of the box counts, and an empty box stands for a blank.
    const auto separator = [](const QLineEdit *box) { return box->text().isEmpty() ? QChar(u' ') : box->text().at(0); };
    const QChar decimal = separator(dbeParDecimalSeparator);
    const QChar thousand = separator(dbeParThousandSeparator);
    const int dateFormat = dbeParDateFormat->currentIndex();
    // Taken once, so the items of a run that passes midnight still carry one date, with the time
    // at the start of the day.
    const QDateTime today = QDate::currentDate().startOfDay();

    // A reference list entry by name, made (pending) when missing; a new country takes its name
    // without the blanks around it.
    const auto lookupId = [&r](ImportLookup &list, int table, const QString &text) {
        if (const ImportLookup::Entry *e = list.byName(text))
            return e->id;
        const QString name = table == r.countryTable ? text.trimmed() : text;
        if (table == r.countryTable)
            r.newCountries << name;
        QVariantList row = r.lookups.newRow(table);
        const int id = row[0].toInt();
        // If the name cannot be fitted to its column it goes into the row unchanged. The list
        // entry made below keeps the name as it was before fitting, because that is the text later
        // lines are looked up by.
        row[1] = (table == r.countryTable ? r.countryColumns : r.peopleColumns).fit(QStringLiteral("NAME"), name).value_or(name);
        r.lookups.add(table, row);
        // The id is in use before its row is stored. applyBatch settles the entry: accepted when
        // the lookups were written, dropped when they were not.
        list.insertPending(id, name);
        return id;
    };

    bool fileSystemFailed = false;
    // Writes the collected items: first the new countries and people in a transaction of their
    // own, so that every stored item names stored rows, then the items with their rows. Both go
    // to the worker at once: on a busy machine every hand-off waits for the scheduler. A Cancel
    // while they are written cancels the statement the engine runs and rolls that batch back: the
    // run ends with whole batches stored.
    const auto applyBatch = [&] {
        const int count = r.items.rowCount(r.itemTable);
        // Without an item nothing is written, not even a country or person that a line without an
        // item has left pending; those wait for the next batch that has one.
        if (count == 0)
            return;
        QString lookupError, error;
        runAside(
            [&] {
                lookupError = r.lookups.apply();
                if (lookupError.isEmpty())
                    error = r.items.apply();
            },
            [&] {
                r.lookups.cancel();
                r.items.cancel();
            });
        // The lookups are stored in their own transaction, so they stay and are accepted even if
        // the items after them failed. The result page can therefore name a new country whose
        // items were rolled back.
        if (lookupError.isEmpty()) {
            r.countries.acceptPending(r.lookups);
            r.people.acceptPending(r.lookups);
            m_newCountries << r.newCountries;
            r.newCountries.clear();
        } else {
            r.newCountries.clear();
            // A failure of the lookups is passed on as the batch's error: the items were not
            // tried, and as they hold ids of rows that do not exist they must be discarded below.
            // Dropping the pending entries makes later lines create those countries and people
            // anew.
            error = lookupError;
            r.lookups.discard();
            r.countries.dropPending();
            r.people.dropPending();
        }
        if (error.isEmpty()) {
            FiRecApplyCount += count;
            emit batchWritten(count, true);
            return;
        }
        r.items.discard();
        emit batchWritten(count, false);
        // Tested before m_failedBatch is set, so a batch that was cancelled does not show as a
        // failed one.
        if (r.lookups.cancelled() || r.items.cancelled())
            return; // rolled back at the user's word: neither a failure nor a message
        m_failedBatch = true;
        // A database file that cannot be written takes no later batch either: the run ends here,
        // with one message.
        const int systemError = lookupError.isEmpty() ? r.items.lastSystemError() : r.lookups.lastSystemError();
        if (vx::isFileSystemError(systemError)) {
            fileSystemFailed = true;
            m_failure = RS(SiLang::rsImportStoppedFileSystem).arg(vx::fileErrorText(systemError), QString::number(FiRecApplyCount));
            vx::Dialogs::error(this, m_failure);
            return;
        }
        // m_failure stays empty here: the items of this batch are lost, the user is told, and the
        // loop goes on with the next lines.
        vx::Dialogs::error(this, DMVarnex().ApplyErrorText(objectName(), error));
    };

    // Opens the file again to read from its first line; the first pass has used the reader up.
    if (!reader.open(file)) {
        m_failure = reader.error();
        vx::Dialogs::error(this, m_failure);
        return;
    }
    int done = 0;
    // Lines added to the file since the count are not read, so the progress cannot run past its
    // total.
    for (int k = 0; k < lineCount && reader.next(fields); ++k) {
        if (k >= firstDataRow && !mapped.isEmpty()) {
            QVariantList item = r.items.newRow(r.itemTable);
            QVariantList quantity, purchase;
            // Each mark is set once a value has really been stored in that row. A row whose values
            // all turned out unreadable is not written.
            bool itemMarked = false, quantityMarked = false, purchaseMarked = false;
            for (const TargetField *t : std::as_const(mapped)) {
                // A line shorter than the header and a blank field both mean "no value": the
                // column keeps what the new row holds, and nothing is noted as unreadable.
                if (t->source >= fields.size() || fields[t->source].trimmed().isEmpty())
                    continue;
                const QString &text = fields[t->source];
                const Slot &slot = *fieldSlots.constFind(t);
                const int table = slot.table;
                QVariantList &row = t->table == 1 ? item : t->table == 2 ? quantity : purchase;
                // The quantity and purchase rows are made at their first field that is not blank.
                // The zeros give the sum something to work with when a line names, say, a purchase
                // date alone.
                if (row.isEmpty()) {
                    row = r.items.newRow(table);
                    if (t->table == 3)
                        row[purchaseQuantityAt] = row[purchaseValueAt] = row[purchaseSumAt] = 0;
                }
                const ImportColumns &cols = t->table == 1 ? r.itemColumns : t->table == 2 ? r.quantityColumns : r.purchaseColumns;
                // Fits the value to its database column and writes it into the row. False means
                // that the batch or the database lacks the column or that the value does not fit;
                // for the field itself the caller then lists the value as unreadable.
                const auto put = [&](const QString &column, const QVariant &value) {
                    const bool mappedColumn = column == t->name;
                    const int at = mappedColumn ? slot.at : r.items.column(table, column);
                    const ImportColumn *c = mappedColumn ? slot.column : cols.column(column);
                    if (at < 0 || !c)
                        return false;
                    const std::optional<QVariant> v = ImportColumns::fit(*c, value);
                    if (!v)
                        return false;
                    row[at] = *v;
                    return true;
                };
                bool stored = false;
                switch (t->type) {
                case 0:
                    stored = put(t->name, text);
                    break;
                case 1:
                    if (t->name == QLatin1String("COU_ID")) {
                        // Has to come before byName: lookupId makes a country that is missing, and
                        // the entry is then there to take the name from.
                        stored = put(QStringLiteral("COU_ID"), lookupId(r.countries, r.countryTable, text));
                        // the country's own name, also when the file names it in another language
                        const ImportLookup::Entry *country = r.countries.byName(text);
                        put(QStringLiteral("COU_NAME"), country ? country->name : text);
                    } else {
                        stored = put(t->name, lookupId(r.people, r.peopleTable, text));
                    }
                    break;
                case 2: {
                    const QDate d = ParseDate(text, dateFormat);
                    // An impossible day such as 31.2. arrives as an invalid date and is listed
                    // rather than stored.
                    stored = d.isValid() && put(t->name, d);
                    break;
                }
                case 3: {
                    QByteArray jpeg;
                    try {
                        if (QFileInfo(text).isFile() && LoadPictureFileAsJpeg(text, jpeg) && !jpeg.isEmpty()) {
                            put(t->name, jpeg);
                            // The small picture gets the same JPEG as the large one. Its column is
                            // in the batch because the derived table added it, IMAGE_FRONT_SMALL
                            // for IMAGE_FRONT_LARGE.
                            put(QString(t->name).replace(QStringLiteral("_LARGE"), QStringLiteral("_SMALL")), jpeg);
                        }
                    } catch (...) {
                        // a file that holds no picture is passed over, and named on the result page
                        jpeg.clear();
                    }
                    // Empty covers a path that is no file, a file that did not load and one that
                    // threw, so one test lists all three.
                    if (jpeg.isEmpty())
                        noteUnreadable(reader.lineNumber(), *t, text);
                    continue; // a picture alone makes no item
                }
                case 4:
                case 5: {
                    const std::optional<double> n = ParseNumber(text, decimal, thousand);
                    // Whole-number fields lose their fraction toward zero: 2.9 becomes 2 and is
                    // not rounded to 3. Values keep their decimals.
                    stored = n && put(t->name, t->type == 4 ? std::trunc(*n) : *n);
                    break;
                }
                }
                if (stored)
                    (t->table == 1 ? itemMarked : t->table == 2 ? quantityMarked : purchaseMarked) = true;
                else
                    noteUnreadable(reader.lineNumber(), *t, text);
            }
            // A line becomes an item only if at least one field of the item itself was stored.
            // Quantities or a purchase without one are dropped, as they would have no item to
            // belong to.
            if (itemMarked) {
                const QVariant id = item[0];
                const auto set = [&](int at, const QVariant &value) {
                    if (at >= 0)
                        item[at] = value;
                };
                const auto value = [&](int at) { return at >= 0 ? item[at] : QVariant(); };
                set(itemAddedAt, today);
                set(itemGuidAt, CollectionRecordRules::NewGuidText());
                // A sort key is made only from a text that is there. When the name is unmapped or
                // blank the sort column stays as the new row had it, and a key that cannot be
                // fitted is stored as null.
                for (const SortColumn &sc : sortColumns) {
                    const QVariant text = value(sc.textAt);
                    if (!text.isNull() && sc.sort)
                        set(sc.sortAt, ImportColumns::fit(*sc.sort, CollectionRecordRules::SortKey(text.toString(), r.sortOmitWords))
                                           .value_or(QVariant()));
                }
                set(itemDenominationSortAt, CollectionRecordRules::DenominationSort(value(itemDenominationAt)));
                set(itemNumberKAt, CollectionRecordRules::WorldPaperMoneyNumberK(value(itemNumberAt)));
                r.items.add(r.itemTable, item);
                if (quantityMarked) {
                    // Index 1 is COL_ID, which ties the row to its item; the id is known before
                    // anything is written because newRow has already put it in item[0].
                    quantity[1] = id;
                    r.items.add(r.quantityTable, quantity);
                }
                if (purchaseMarked) {
                    purchase[1] = id;
                    // Worked out after the whole line has been read, since quantity and value may
                    // come in either order and either one may be missing, which leaves it at 0.
                    purchase[purchaseSumAt] = CollectionRecordRules::HoldingRowSum(purchase[purchaseQuantityAt], purchase[purchaseValueAt]);
                    r.items.add(r.purchaseTable, purchase);
                }
                // Counts the items collected; FiRecApplyCount counts those stored. The two differ
                // after a batch was rolled back.
                ++FiRecInsertCount;
            }
            // Tested between lines, so an item and its quantity and purchase rows always go in the
            // same batch.
            if (r.items.rowCount(r.itemTable) > kBatchItems)
                applyBatch();
            if (fileSystemFailed)
                break;
        }
        // Header lines count as no progress: with one of them, index 0 gives 0 and index 1 gives
        // 1.
        done = std::max(0, k + 1 - firstDataRow);
        advance(done, dataLines);
        if (pollStop())
            break;
    }
    if (!reader.error().isEmpty()) {
        // the file changed since it was counted: what was read is still written
        m_failure = reader.error();
        vx::Dialogs::error(this, m_failure);
    }
    // The last batch and the statistics would need the same database file that could not be
    // written, so both are left out.
    if (fileSystemFailed)
        return;
    // Writes what has been collected since the last full batch; with nothing collected it returns
    // at once.
    applyBatch();
    if (!stopRequested() && !fileSystemFailed) // a Cancel ends at once; stale statistics are mended when the file is next opened
        runAside([&] {
            r.lookups.refreshStatistics();
            r.items.refreshStatistics();
        });
    // Uses the lines really handled, so a run that was stopped shows how far it came instead of a
    // full bar.
    setProgress(done, dataLines);
}
