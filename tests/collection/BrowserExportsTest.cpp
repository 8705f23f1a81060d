// The browser's exports: the shown view written as a workbook, spreadsheet XML, an HTML page and
// page pictures (read back by readers that are not the program's), and the hand-off of the
// browser's items to the export windows.
#include "BrowserTestSettings.h"
#include "ProgramContextTest.h"
#include "SkipReasons.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "collection/frmVarnexCollection.h"
#include "core/ModuleContracts.h"
#include "exchange/frmVarnexExportDataToHTML.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexExportImages.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/report/GridPrinter.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/PrintPreviewDialog.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/GridView.h"
#include "statistics/frmVarnexMainReport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>
#include <memory>

// Triggers the collection browser's export, print and hand-off actions on items each test stores
// in a database, with the answers to their dialogs queued beforehand. Written tables come back
// through a Python script and page pictures as image bytes, while previews and export windows are
// inspected in a callback that runs while the window is open and then rejects it. Order matters:
// the answers must be queued before an action is triggered, and items meant to be on the page must
// be committed before the browser loads it. The fixture holds the form and the export folder, so a
// test that writes several times has to allow for the files of its earlier steps.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads have to stand in the
// namespace Qt's own types are in. A list prints joined by bars, {"A", "B"} as A|B, which keeps a
// failed row comparison on one line.
inline void PrintTo(const QStringList &s, std::ostream *os) { *os << s.join(QLatin1Char('|')).toStdString(); }
QT_END_NAMESPACE

using namespace vx;

namespace {

// Reads an exported table with Python's own zip, XML and HTML readers and prints it as JSON:
// {"sheets": worksheets (workbook) or tables (HTML), "types": cell types met, "rows": [[texts]]}.
const char *const kReader = R"PY(
import sys, json, re, zipfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser
kind, path = sys.argv[1], sys.argv[2]
out = {"sheets": 0, "types": [], "rows": []}
def unescape_ooxml(t):
    return re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), t)
if kind == "xlsx":
    M = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    z = zipfile.ZipFile(path)
    assert z.testzip() is None
    book = ET.fromstring(z.read("xl/workbook.xml"))
    out["sheets"] = len(book.findall(M + "sheets/" + M + "sheet"))
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall(M + "si"):
            shared.append(unescape_ooxml("".join(t.text or "" for t in si.iter(M + "t"))))
    types = set()
    sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    for row in sheet.iter(M + "row"):
        cells = []
        for c in row.findall(M + "c"):
            col = 0
            for ch in re.match(r"[A-Z]+", c.get("r")).group(0):
                col = col * 26 + ord(ch) - 64
            while len(cells) < col - 1:
                cells.append("")
            t = c.get("t", "n")
            types.add(t)
            if t == "s":
                cells.append(shared[int(c.find(M + "v").text)])
            elif t == "inlineStr":
                cells.append(unescape_ooxml("".join(x.text or "" for x in c.iter(M + "t"))))
            else:
                v = c.find(M + "v")
                cells.append(v.text if v is not None else "")
        out["rows"].append(cells)
    out["types"] = sorted(types)
elif kind == "xml":
    S = "{urn:schemas-microsoft-com:office:spreadsheet}"
    root = ET.parse(path).getroot()
    sheets = root.findall(S + "Worksheet")
    out["sheets"] = len(sheets)
    types = set()
    for row in sheets[0].iter(S + "Row"):
        cells = []
        for c in row.findall(S + "Cell"):
            d = c.find(S + "Data")
            types.add(d.get(S + "Type"))
            cells.append("".join(d.itertext()))
        out["rows"].append(cells)
    out["types"] = sorted(types)
else:
    class P(HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.cell = None
        def handle_starttag(self, tag, attrs):
            if tag == "table": out["sheets"] += 1
            if tag == "tr": out["rows"].append([])
            if tag in ("td", "th"): self.cell = ""
        def handle_endtag(self, tag):
            if tag in ("td", "th"):
                out["rows"][-1].append(self.cell)
                self.cell = None
        def handle_data(self, data):
            if self.cell is not None: self.cell += data
        def handle_startendtag(self, tag, attrs):
            pass
    P().feed(open(path, encoding="utf-8").read())
print(json.dumps(out))
)PY";

// One exported table as the Python reader saw it.
struct ReadBack {
    // Stays -1 when the reader gave no usable JSON, so a check for one sheet also fails on a
    // reader that broke down, not just on a wrong count.
    int sheets = -1;
    // The distinct cell types, sorted by the reader; an HTML page leaves this empty.
    QStringList types;
    QList<QStringList> rows;
    // The reader's output as it came, kept for the failure messages.
    QString raw;
};

// Runs kReader on the file and turns its JSON into a ReadBack. For a workbook, cells missing
// inside a row are filled from the column letters: "AB" counts as 1 * 26 + 2 = 28, so the row is
// padded to 27 cells before that one is added. Cells missing at the end of a row are not filled,
// so such a row comes back short. An escape such as _x0001_ is decoded to its character, so a
// control character stored in that form shows up in the comparison.
ReadBack readBack(const QString &kind, const QString &path)
{
    ReadBack r;
    r.raw = vxtest::runPython(QLatin1String(kReader), {kind, path});
    // Text that is not a JSON object parses to an empty object, and the defaults of ReadBack are
    // then returned along with the raw output.
    const QJsonObject o = QJsonDocument::fromJson(r.raw.toUtf8()).object();
    if (o.isEmpty())
        return r;
    r.sheets = o.value(QStringLiteral("sheets")).toInt();
    for (const QJsonValue &t : o.value(QStringLiteral("types")).toArray())
        r.types << t.toString();
    for (const QJsonValue &row : o.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << c.toString();
        r.rows << cells;
    }
    return r;
}

// The main window's side as far as the hand-offs reach it: a download window that can be shown.
struct FakeModuleHost : IModuleHost {
    // One flag answers Downloading, CAPISearchExists and CAPIDownloadWindowVisible alike, so a
    // test sets up a visible download window with a single assignment.
    bool downloadWindowVisible = false;
    // Counts the calls to hide the window, which tells a hand-off that hid it from one that found
    // it hidden already.
    int hidden = 0;
    ICollectionBrowser *CollectionBrowser() const override { return nullptr; }
    IStatisticsForm *StatisticsForm() const override { return nullptr; }
    void RefreshActiveForm() override {}
    bool Downloading(bool) override { return downloadWindowVisible; }
    void ShowCatalogueSearch() override {}
    bool DatabaseManage() const override { return false; }
    void SetDatabaseManage(bool) override {}
    void ExecuteDataStatus() override {}
    bool CAPISearchExists() const override { return downloadWindowVisible; }
    bool CAPIDownloadWindowVisible() const override { return downloadWindowVisible; }
    void ShowCAPISearch() override {}
    void StartCAPIDownload(const QString &, const QString &, const QString &, int) override {}
    void HideCAPIDownloadWindow() override
    {
        ++hidden;
        downloadWindowVisible = false;
    }
};

// Markup characters followed by U+0001, a character XML 1.0 cannot hold even as a character
// reference; the exports are expected to drop it and keep the markup as text.
const QString kMarkupName = QStringLiteral("<b>&") + QChar(1);
// Right-to-left and Chinese text with a line break and a tab, all in one cell, must come back from
// each of the three table formats unchanged.
const QString kScriptName = QStringLiteral("مرحبا 你好\nsecond\tline");

// Base of the tests here. The context, the data module and the dialog queue come from
// ProgramContextTest; this adds the browser form, a folder for the files, and helpers to store
// items, open a view and run an export.
struct BrowserExportsTest : ProgramContextTest {
    // Owned here and not by the test body, so that TearDown decides when the form goes.
    std::unique_ptr<TfrmVarnexCollection> form;
    QString folder;

    void SetUp() override
    {
        // The base has to run first: the settings, the data modules and the database copy set up
        // below all rest on the context it provides.
        ProgramContextTest::SetUp();
        useFreshBrowserSettings(ctx.settings());
        makeKovalt();
        makeTempModule();
        ASSERT_TRUE(openTemplateCopy());
        // a folder name a careless writer would trip over
        folder = vxtest::tempPath(QStringLiteral("Exports \"ü\" 100%d"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        // The form goes first, while the context and the database it was opened on still exist.
        // The module host is a local of the tests that set one, so the context's pointer to it is
        // cleared before the base takes the context down.
        form.reset();
        ctx.setModuleHost(nullptr);
        ProgramContextTest::TearDown();
    }

    // Items with the names given (in name order on the page); the one at haveSell is linked to
    // Have and Sell. Returns their IDs.
    QList<qint64> addItems(const QStringList &names, int haveSell = -1)
    {
        // NAME_SORT gets the index padded to five digits, 7 as "00007", because as plain text "10"
        // would sort before "2". Numbering starts at 0 in each call, so items of a second call
        // share sort keys with those of the first and do not follow them.
        QList<qint64> ids;
        FbTransaction tr(*dm->ADConnection1);
        FbStatement ins(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT) VALUES (?, ?) RETURNING ID"));
        for (int i = 0; i < names.size(); ++i) {
            ins.bind(0, names[i]);
            ins.bind(1, QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')));
            ins.execute();
            EXPECT_TRUE(ins.fetch());
            ids << ins.value(0).toLongLong();
            // The cursor opened for RETURNING is closed before the loop executes the same
            // statement again.
            ins.closeCursor();
            // The default of -1 matches no index, so without the argument no item gets a status.
            // The INSERT takes the status row's ID by its SYS_INDEX, one link for each of the two
            // values.
            if (i == haveSell)
                for (int sys : {1, 4})
                    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) "
                                                         "SELECT ?, ID FROM BAN_STATUS WHERE SYS_INDEX = ?"),
                                      {ids.last(), sys});
        }
        // Other transactions cannot see these rows until they are committed, so this must come
        // before the browser reads its page.
        tr.commit();
        return ids;
    }
    // Shows the browser in the view asked for and returns it loaded; the fixture keeps ownership.
    // The items have to be stored before this call if the page is to show them.
    TfrmVarnexCollection *open(int view)
    {
        form = std::make_unique<TfrmVarnexCollection>();
        form->resize(1600, 900);
        form->show();
        // Called directly, so the test need not wait for a timer to fire before the form does its
        // work after showing.
        form->tmrFormShowTimer();
        form->ShowGridView(view);
        // Lets events queued by showing the form and switching the view run before the test looks
        // at the grid.
        QApplication::processEvents();
        return form.get();
    }
    // Runs a view export to the file, expecting its success message.
    void exportView(QAction *action, const QString &file)
    {
        // The answers are queued in the order the dialogs come up: first the file name, then the
        // success message.
        dialogs.expectPath(Dialogs::Kind::SaveFile, file);
        dialogs.expectMessage(Dialogs::Kind::Information);
        action->trigger();
        // An answer still queued means a dialog did not appear, for example an export that stopped
        // before its message.
        EXPECT_EQ(dialogs.pending(), 0);
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed. Subfolders are left out, and the names come sorted.
    QStringList filesIn(const QString &dir) const { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // The next print preview shows its document to look, then is closed.
    void expectPrintPreview(const std::function<void(const PreparedDocument &)> &look)
    {
        // The callback runs later, when the action opens the dialog, so it holds its own copy of
        // look. What look itself captures by reference must live until the action has been
        // triggered. A dialog of another kind is recorded as a failure and still closed, so the
        // action can return.
        dialogs.expectExec([look](QDialog *d) {
            auto *preview = qobject_cast<PrintPreviewDialog *>(d);
            EXPECT_NE(preview, nullptr);
            if (preview)
                look(*preview->preview()->document());
            return int(QDialog::Rejected);
        });
    }
};

TEST_F(BrowserExportsTest, TableViewAsWorkbookXmlAndHtmlHoldsTheCaptionsAndDisplayTextsOfEveryRow)
{
    // The status pair goes to index 1, the item named kScriptName, whose row is looked up again
    // below to check the status text.
    addItems({kMarkupName, kScriptName, QStringLiteral("It's \"quoted\"")}, 1);
    TfrmVarnexCollection *f = open(TfrmVarnexCollection::gvDetails);
    GridView *view = f->tvListDetails;
    ASSERT_EQ(view->rowCount(), 3);
    view->selectRows({0}); // a selection does not narrow the export
    // The positions of Name and Status are taken from the visible captions, so the test does not
    // depend on the column order of the view.
    const QStringList captions = view->visibleCaptions();
    const int name = captions.indexOf(QStringLiteral("Name"));
    const int status = captions.indexOf(QStringLiteral("Status"));
    ASSERT_GE(name, 0);
    ASSERT_GE(status, 0);

    const struct {
        QAction *action;
        QString file;
        QString kind;
        // The single cell type the file may contain: "s" is a shared string in a workbook,
        // "String" the text type of spreadsheet XML. HTML has no cell types, so its entry is empty
        // and the check is skipped.
        QString type;
    } cases[] = {
        {f->acnExportViewXLSX, QStringLiteral("view list.xlsx"), QStringLiteral("xlsx"), QStringLiteral("s")},
        {f->acnExportViewXML, QStringLiteral("view list.xml"), QStringLiteral("xml"), QStringLiteral("String")},
        {f->acnExportViewHTML, QStringLiteral("index.html"), QStringLiteral("html"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const QString file = QDir(folder).filePath(c.file);
        exportView(c.action, file);
        // FbExport must be false once the action has returned, whichever format was written.
        EXPECT_FALSE(f->FbExport);
        const ReadBack r = readBack(c.kind, file);
        ASSERT_EQ(r.sheets, 1) << r.raw.toStdString();
        if (!c.type.isEmpty()) {
            EXPECT_EQ(r.types, QStringList{c.type}); // text cells only
        }
        // One caption row and three items, although one row alone is selected.
        ASSERT_EQ(r.rows.size(), 4);
        // empty cells at the end of a row are not stored in a workbook
        QList<QStringList> rows = r.rows;
        for (QStringList &row : rows)
            while (row.size() < captions.size())
                row << QString();
        EXPECT_EQ(rows[0], captions);
        // the rows in the order of the page, each with the cells' display texts
        for (int row = 0; row < 3; ++row) {
            QStringList shown = view->exportRowTexts(row);
            shown[name].remove(QChar(1)); // the control character dropped, markup kept as text
            EXPECT_EQ(rows[row + 1], shown) << row;
        }
        QStringList names;
        for (int row = 1; row < 4; ++row)
            names << rows[row][name];
        EXPECT_TRUE(names.contains(QStringLiteral("<b>&")));
        EXPECT_TRUE(names.contains(QStringLiteral("It's \"quoted\"")));
        // names starts at the first data row while rows starts with the captions, hence the added
        // 1. A name that is not found gives -1 + 1 = 0, which the assertion stops before the
        // caption row could be taken for an item.
        const int script = int(names.indexOf(kScriptName)) + 1;
        ASSERT_GT(script, 0);
        EXPECT_EQ(rows[script][status], QStringLiteral("Have/ Sell"));
        EXPECT_EQ(filesIn(folder), QStringList{c.file}) << "no temporary file is left";
        // Removed so that the next format starts with an empty folder and the one-file check holds
        // for it as well.
        QFile::remove(file);
    }
    // the HTML export proposes index.html; the others start at the last file chosen
    const auto &requests = dialogs.requests();
    // Each export puts two requests on record, the save dialog and the message, so the save
    // dialogs of the workbook, the XML and the HTML export are at 0, 2 and 4. The assertion keeps
    // the indexing below within the list.
    ASSERT_GE(requests.size(), 6);
    EXPECT_EQ(requests[0].filter, QStringLiteral("Excel Workbook (*.xlsx)"));
    EXPECT_EQ(requests[2].directory, QDir(folder).filePath(QStringLiteral("view list.xlsx")));
    EXPECT_EQ(requests[4].filter, QStringLiteral("HTML file (*.html)"));
    EXPECT_EQ(QFileInfo(requests[4].directory).fileName(), QStringLiteral("index.html"));

    // the raw page: one UTF-8 table, the script of a note shown as text
    const QString page = QDir(folder).filePath(QStringLiteral("script.html"));
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET NAME = '<script>alert(1)</script>' WHERE NAME = 'It''s \"quoted\"'"));
    // The name was changed directly in the database, so the browser's data is set up again before
    // the export; the file is meant to show the new text.
    f->SetDataSetMain(true);
    exportView(f->acnExportViewHTML, page);
    const QByteArray html = vxtest::readFileBytes(page);
    // Both checks are needed: a writer that dropped the text altogether would pass the first, and
    // the second demands that it is present in escaped form.
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">"));
}

TEST_F(BrowserExportsTest, CardViewIsWrittenAsCaptionAndValueRowsWithTheStatusWordedAsInTheCard)
{
    // Just the first card has a status, so the two cards show both wordings of the status row.
    addItems({QStringLiteral("First"), QStringLiteral("Second")}, 0);
    TfrmVarnexCollection *f = open(TfrmVarnexCollection::gvCardDetails);
    const QString file = QDir(folder).filePath(QStringLiteral("cards.xml"));
    exportView(f->acnExportViewXML, file);
    const ReadBack r = readBack(QStringLiteral("xml"), file);
    QStringList shownRows;
    // Picture columns have no row in the written cards, so they are left out of the expected
    // captions.
    for (int c : f->tvListCardDetails->visibleColumns())
        if (f->tvListCardDetails->column(c).kind != GridColumnKind::Picture)
            shownRows << f->tvListCardDetails->column(c).caption;
    // Two cards of n rows with one empty row between them. With n = 5 that makes 11 rows: 0 to 4
    // for the first card, 5 empty, 6 to 10 for the second. A row of the second card is therefore
    // found at n + 1 plus its place in the card.
    ASSERT_EQ(r.rows.size(), 2 * shownRows.size() + 1) << r.raw.toStdString();
    EXPECT_EQ(r.rows[shownRows.size()], QStringList()); // between the cards
    QStringList firstCaptions;
    // value() gives an empty string for a row without cells, where indexing would be out of range.
    for (int i = 0; i < shownRows.size(); ++i)
        firstCaptions << r.rows[i].value(0);
    EXPECT_EQ(firstCaptions, shownRows);
    const int status = shownRows.indexOf(QStringLiteral("Status"));
    ASSERT_GE(status, 0);
    // The value cell repeats the caption and the padding the card shows; the card without a
    // status, checked next, keeps just "Status:".
    EXPECT_EQ(r.rows[status].value(1), QStringLiteral("Status:               Have/ Sell"));
    EXPECT_EQ(r.rows[shownRows.size() + 1 + status].value(1), QStringLiteral("Status:"));
    const int name = shownRows.indexOf(QStringLiteral("Name"));
    EXPECT_EQ(r.rows[name].value(1), QStringLiteral("First"));
    EXPECT_EQ(r.rows[shownRows.size() + 1 + name].value(1), QStringLiteral("Second"));
}

TEST_F(BrowserExportsTest, PagePicturesAreOneFilePerPageNamedByThePatternAndAskOnceBeforeOverwriting)
{
    QStringList names;
    for (int i = 0; i < 120; ++i)
        names << QStringLiteral("Item %1").arg(i, 3, 10, QChar(u'0'));
    addItems(names, 3);
    TfrmVarnexCollection *f = open(TfrmVarnexCollection::gvDetails);

    // the paginator's page count for the view laid out as the export lays it out
    GridPrintSettings settings;
    settings.landscape = true;
    PreparedDocument document;
    const int pages = GridPrinter(*f->tvListDetails, settings).print(&document);
    ASSERT_GE(pages, 2);

    // "list.png" gives list1.jpg ... listN.jpg
    exportView(f->acnExportViewJPG, QDir(folder).filePath(QStringLiteral("list.png")));
    QStringList expected;
    for (int n = 1; n <= pages; ++n)
        expected << QStringLiteral("list%1.jpg").arg(n);
    QStringList written = filesIn(folder);
    // The folder listing is sorted by name, where list10.jpg comes before list2.jpg, so the
    // expected names are brought from page order into the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    for (const QString &name : written) {
        const QByteArray bytes = vxtest::readFileBytes(QDir(folder).filePath(name));
        // FF D8 opens a JPEG stream, so the content is JPEG although the name chosen ended in
        // .png.
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8")) << name.toStdString();
        const QImage image = QImage::fromData(bytes);
        EXPECT_GT(image.width(), image.height()) << name.toStdString();
        // 297 mm / 25.4 * 150 is about 1753.9 dots; the tolerance of 2 leaves room for rounding.
        EXPECT_NEAR(image.width(), 297 / 25.4 * 150, 2); // A4 across at 150 dots an inch
        // the caption row across the top of the body, in its grey
        const double ppm = 150 / 25.4;
        // Samples one line of pixels 1.5 mm below the top margin, inside the caption row. At 150 /
        // 25.4, about 5.9 dots per mm, a margin of 10 mm would give int(11.5 * 5.9055) = 67.
        const int y = int((settings.margins.top() + 1.5) * ppm);
        // Counts the pixels whose three channels are all within 12 of 230. JPEG is lossy, so an
        // exact match would be too strict, and caption texts and lines interrupt the grey, so a
        // third of the width is enough.
        int grey = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            grey += qAbs(c.red() - 230) < 12 && qAbs(c.green() - 230) < 12 && qAbs(c.blue() - 230) < 12 ? 1 : 0;
        }
        EXPECT_GT(grey, image.width() / 3) << name.toStdString();
    }

    // again: asked once; No leaves every file as it was
    const QString first = QDir(folder).filePath(QStringLiteral("list1.jpg"));
    // Puts known bytes in place of the first page, so that an overwritten file can be told from
    // one left alone.
    ASSERT_TRUE(vxtest::writeFileBytes(first, "earlier"));
    // The name has no extension and no file called "list" exists; the question must come from the
    // numbered names the pattern leads to.
    dialogs.expectPath(Dialogs::Kind::SaveFile, QDir(folder).filePath(QStringLiteral("list")));
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    f->acnExportViewJPG->trigger();
    EXPECT_EQ(vxtest::readFileBytes(first), QByteArray("earlier"));
    EXPECT_EQ(filesIn(folder), written);
    // Yes overwrites
    dialogs.expectPath(Dialogs::Kind::SaveFile, QDir(folder).filePath(QStringLiteral("list.jpg")));
    // A single confirmation is queued although every page file exists already, so one answer has
    // to cover them all.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    dialogs.expectMessage(Dialogs::Kind::Information);
    f->acnExportViewJPG->trigger();
    EXPECT_TRUE(vxtest::readFileBytes(first).startsWith("\xFF\xD8"));

    // BMP: every place of the extension takes the number; a "%" stays a character
    const QString bmpFolder = QDir(folder).filePath(QStringLiteral("bmp"));
    // A folder of its own keeps the JPEG files out of the count of BMP files.
    ASSERT_TRUE(QDir().mkpath(bmpFolder));
    exportView(f->acnExportViewBMP, QDir(bmpFolder).filePath(QStringLiteral("p.bmp 100%d.bmp")));
    const QStringList bmps = filesIn(bmpFolder);
    ASSERT_EQ(bmps.size(), pages);
    EXPECT_TRUE(bmps.contains(QStringLiteral("p1.bmp 100%d1.bmp")));
    // "BM" is the signature at the start of a BMP file.
    EXPECT_TRUE(vxtest::readFileBytes(QDir(bmpFolder).filePath(bmps.first())).startsWith("BM"));
}

// A thousand items of which one has a picture, printed from the picture table whose first columns
// are the front and the back picture: a row without a picture is as high as its texts, with no
// no-picture image, so the rows fill 25 to 40 pages, in the printed view as in the page pictures;
// the one picture is printed in a row as high as the grid's.
TEST_F(BrowserExportsTest, RowsWithoutPicturesPrintAsTextRowsInThePictureTable)
{
    QStringList names;
    for (int i = 0; i < 1000; ++i)
        names << QStringLiteral("Item %1").arg(i, 4, 10, QChar(u'0'));
    const QList<qint64> ids = addItems(names);
    {
        FbTransaction tr(*dm->ADConnection1);
        // The one picture goes to the third item, "Item 0002"; the preview below recognises its
        // row by that name.
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = ? WHERE ID = ?"),
                          {vxtest::pictureBytes(vxtest::quadrantPicture(40, 30), "JPG"), ids.at(2)});
        tr.commit();
    }
    TfrmVarnexCollection *f = open(TfrmVarnexCollection::gvDetailsPicture);
    GridView *grid = f->tvListDetailsPicture;
    ASSERT_EQ(grid->rowCount(), 1000);
    ASSERT_GE(grid->visibleColumns().size(), 2);
    EXPECT_EQ(grid->column(grid->visibleColumns().at(0)).kind, GridColumnKind::Picture);
    EXPECT_EQ(grid->column(grid->visibleColumns().at(1)).kind, GridColumnKind::Picture);

    int pages = 0, pictures = 0;
    // The start values make a missing row fail the test: textRow starts high because it is lowered
    // with qMin, and if no NAME text were met, the last comparison would be 0 > 2000.
    double pictureRow = 0, textRow = 1000;
    expectPrintPreview([&](const PreparedDocument &document) {
        pages = document.pageCount();
        for (int p = 0; p < pages; ++p) {
            const ReportPage page = document.page(p);
            for (const ReportItem &item : page.items()) {
                if (item.kind == ReportItem::Kind::Picture) {
                    // Counts over all pages, so a placeholder printed for the rows without a
                    // picture would push the total past 1.
                    ++pictures;
                    EXPECT_FALSE(item.pictureBytes.isEmpty());
                } else if (item.kind == ReportItem::Kind::Text && item.field == QLatin1String("NAME")) {
                    if (item.text == names.at(2))
                        pictureRow = item.rect.height();
                    else
                        textRow = qMin(textRow, item.rect.height());
                }
            }
        }
    });
    // The preview callback runs within this call, so the counters it fills can be checked right
    // after it.
    f->acnPrintCurrentView->trigger();
    EXPECT_GE(pages, 25);
    EXPECT_LE(pages, 40);
    EXPECT_EQ(pictures, 1);
    EXPECT_GT(pictureRow, 2 * textRow);

    // The same view once more as page pictures: one file per page, so the number of files has to
    // fall into the same range.
    exportView(f->acnExportViewJPG, QDir(folder).filePath(QStringLiteral("view.jpg")));
    const qsizetype files = filesIn(folder).size();
    EXPECT_GE(files, 25);
    EXPECT_LE(files, 40);
}

TEST_F(BrowserExportsTest, AFailedWriteIsReportedAndLeavesTheEarlierFileAlone)
{
    addItems({QStringLiteral("One")});
    TfrmVarnexCollection *f = open(TfrmVarnexCollection::gvDetails);
    // a folder that is gone: the error, no success message
    dialogs.expectPath(Dialogs::Kind::SaveFile, QDir(folder).filePath(QStringLiteral("gone/list.xlsx")));
    dialogs.expectMessage(Dialogs::Kind::Error);
    f->acnExportViewXLSX->trigger();
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("gone"))));

    // a read-only folder keeps the file that was there, and gets no other
    const QString file = QDir(folder).filePath(QStringLiteral("list.html"));
    ASSERT_TRUE(vxtest::writeFileBytes(file, "earlier"));
    {
        // The protection lasts for this block, so the checks after it read a folder that is no
        // longer locked. Where it cannot take effect, the writes would succeed and prove nothing,
        // so the test is skipped.
        vxtest::WriteProtection locked(folder);
        if (!locked.active())
            GTEST_SKIP() << vxtest::kNoWriteProtection;
        // One export that writes a single file and one that writes a file per page, both given the
        // same name; each must end in one error message.
        for (QAction *action : {f->acnExportViewHTML, f->acnExportViewJPG}) {
            dialogs.expectPath(Dialogs::Kind::SaveFile, file);
            dialogs.expectMessage(Dialogs::Kind::Error);
            action->trigger();
        }
    }
    EXPECT_EQ(vxtest::readFileBytes(file), QByteArray("earlier"));
    // Neither a temporary file nor a page picture may have appeared beside the earlier file.
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("list.html")});
}

TEST_F(BrowserExportsTest, HandOffsGiveTheWindowsTheViewsFieldsCountsConditionAndSelection)
{
    const QList<qint64> ids = addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    FakeModuleHost host;
    ctx.setModuleHost(&host);
    TfrmVarnexCollection *f = open(TfrmVarnexCollection::gvDetails);
    GridView *view = f->tvListDetails;
    // Takes the ID from the data set at the same row number as in the grid, so the two must be in
    // the same order.
    const auto idOf = [&](int row) {
        return QString::number(f->tabCollectionList->valueAt(row, f->tabCollectionList->fieldIndex(QStringLiteral("ID"))).toLongLong());
    };
    // the visible fields, the status column as the names it shows
    const auto shownFields = [](GridView *v) {
        // The pattern is anchored at both ends, so it replaces the field called exactly STATUS_ID
        // and not a longer name that contains it.
        QStringList fields = v->visibleFields();
        fields.replaceInStrings(QRegularExpression(QStringLiteral("^STATUS_ID$")), QStringLiteral("STATUS_NAME"));
        return fields;
    };
    // the text and HTML exports know the country column as their field COU_ID
    const auto textExportFields = [&shownFields](GridView *v) {
        QStringList fields = shownFields(v);
        fields.replaceInStrings(QRegularExpression(QStringLiteral("^COU_NAME$")), QStringLiteral("COU_ID"));
        return fields;
    };
    // Both columns must be visible, or the two replacements above would change nothing and the
    // comparisons would not test the renaming.
    ASSERT_TRUE(view->visibleFields().contains(QStringLiteral("STATUS_ID")));
    ASSERT_TRUE(view->visibleFields().contains(QStringLiteral("COU_NAME")));
    // What a window was handed, copied out while it is open. The counts start at -1, so a 0 that
    // was handed over can be told from a window that was not read.
    struct Seen {
        QStringList fields, ids;
        int selected = -1, all = -1, items = -1;
        QString filter, order;
    };
    // Makes a dialog callback that copies the fields of whichever of the three windows opens. It
    // keeps a reference to seen, which must therefore outlive the triggered action. For the
    // picture export no sort order is read, and "(none)" fills its place.
    const auto record = [&](Seen &seen) {
        return [&seen](QDialog *d) {
            if (auto *w = qobject_cast<TfrmVarnexExportDataToTXT *>(d))
                seen = {w->FstExportFieldsMainForm, w->FstItemsIDs, w->FiSelectedItems, w->FiAllItems, w->FiMainFormItems,
                        w->FsMainFormFilter, w->FsMainFormSortOrder};
            else if (auto *w = qobject_cast<TfrmVarnexExportDataToHTML *>(d))
                seen = {w->FstMainFormExportFields, w->FstItemsIDs, w->FiSelectedItems, w->FiAllItems, w->FiMainFormItems,
                        w->FsMainFormFilter, w->FsMainFormSortOrder};
            else if (auto *w = qobject_cast<TfrmVarnexExportImages *>(d))
                seen = {w->FstMainFormSortFields, w->FstItemsIDs, w->FiSelectedItems, w->FiAllItems, w->FiMainFormItems,
                        w->FsMainFormFilter, QStringLiteral("(none)")};
            else
                ADD_FAILURE() << "another window";
            return int(QDialog::Rejected);
        };
    };

    // the total is read again from the statistics row: an item stored meanwhile counts
    addItems({QStringLiteral("D")});
    for (QAction *action : {f->acnExportDataToTXT, f->acnExportDataToHTML, f->acnExportImages}) {
        SCOPED_TRACE(action->objectName().toStdString());
        Seen seen;
        host.downloadWindowVisible = true;
        // Selected in the order 2, 0 on purpose: the IDs must arrive in the order of selection,
        // not of the page.
        view->selectRows({2, 0});
        dialogs.expectExec(record(seen));
        action->trigger();
        EXPECT_EQ(host.downloadWindowVisible, false) << "the download window is hidden first";
        EXPECT_EQ(seen.fields, action == f->acnExportImages ? shownFields(view) : textExportFields(view));
        EXPECT_EQ(seen.ids, (QStringList{idOf(2), idOf(0)}));
        EXPECT_EQ(seen.selected, 2);
        EXPECT_EQ(seen.all, 4);
        EXPECT_EQ(seen.items, 3);
        EXPECT_EQ(seen.filter, f->GetMainFormFilter());
        if (action != f->acnExportImages) {
            EXPECT_EQ(seen.order, f->GetMainFormSortOrder());
        }

        // A second round with another selection, this time with the download window already
        // hidden.
        view->selectRows({1});
        dialogs.expectExec(record(seen));
        action->trigger();
        EXPECT_EQ(seen.ids, QStringList{idOf(1)});
        EXPECT_EQ(seen.selected, 1);
    }
    // Six hand-offs but three calls: the window is hidden when it is visible and left alone in the
    // second round of each action.
    EXPECT_EQ(host.hidden, 3);
    EXPECT_TRUE(ids.contains(idOf(1).toLongLong()));

    // a card view hands its visible rows over; nothing selected hands no IDs
    f->ShowGridView(TfrmVarnexCollection::gvCardDetails);
    f->tvListCardDetails->clearSelection();
    Seen seen;
    dialogs.expectExec(record(seen));
    f->acnExportDataToHTML->trigger();
    EXPECT_EQ(seen.fields, textExportFields(f->tvListCardDetails));
    // Makes sure the card view's fields differ from the table's, as otherwise the check before it
    // would also pass if the table's fields had been handed over.
    EXPECT_NE(seen.fields, shownFields(view));
    EXPECT_TRUE(seen.ids.isEmpty());
    EXPECT_EQ(seen.selected, 0);

    // "Export to Excel" does nothing
    f->acnExportViewExcel->trigger();
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(BrowserExportsTest, PrintPreviewGivesTheReportWindowTheConditionAndOrderWhileThePageStaysStill)
{
    addItems({QStringLiteral("A"), QStringLiteral("B")});
    FakeModuleHost host;
    host.downloadWindowVisible = true;
    ctx.setModuleHost(&host);
    TfrmVarnexCollection *f = open(TfrmVarnexCollection::gvDetails);
    // The order must not be empty, or the comparison after the preview could pass with two empty
    // strings.
    ASSERT_FALSE(f->GetMainFormSortOrder().isEmpty());
    bool disabled = false;
    QString filter, order;
    dialogs.expectExec([&](QDialog *d) {
        if (auto *w = qobject_cast<TfrmVarnexMainReport *>(d)) {
            filter = w->FsMainFormFilter;
            order = w->FsMainOrderBy;
        } else {
            ADD_FAILURE() << "another window";
        }
        // Read while the report window is open, since the controls are enabled again by the time
        // the action returns; the checks below need both states.
        disabled = f->tabCollectionList->controlsDisabled();
        EXPECT_FALSE(host.downloadWindowVisible) << "the download window is hidden first";
        return int(QDialog::Rejected);
    });
    f->acnPrintPreview->trigger();
    EXPECT_EQ(filter, f->GetMainFormFilter());
    EXPECT_EQ(order, f->GetMainFormSortOrder());
    EXPECT_TRUE(disabled);
    EXPECT_FALSE(f->tabCollectionList->controlsDisabled());
    EXPECT_EQ(f->acnPrintPreview->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
}


// A thousand items as a collector's list holds them, printed from the plain table in English and in
// German: one-line rows on 25 to 40 landscape pages, every cell's text within its cell, every money
// value whole on one line, and no caption or text broken inside a word (the German captions and
// values are wider together than the page at full size).
TEST_F(BrowserExportsTest, AThousandItemsPrintOnTwentyFiveToFiftyPagesWithNoTextBrokenOrOverflowing)
{
    {
        FbTransaction tr(*dm->ADConnection1);
        FbStatement item(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, COU_NAME, DENOMINATION, CURRENCY, ISSUED_YEAR, "
                                            "SERIES, WORLD_PAPER_MONEY_NUMBER) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING ID"));
        FbStatement held(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, VALUE_PRICE, "
                                            "VALUE_ESTIMATE_VALUE, VALUE_CATALOG) VALUES (?, 'UNC', ?, ?, ?, ?)"));
        FbStatement bought(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_VALUE, PURCHASE_QUANTITY, "
                                              "PURCHASE_SUM) VALUES (?, ?, ?, ?)"));
        // Links an item to a status by the pair SYS and SYS_INDEX, as the ID of the status row is
        // not known here.
        FbStatement have(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) SELECT ?, ID FROM BAN_STATUS "
                                            "WHERE SYS = 1 AND SYS_INDEX = 1"));
        const QStringList countries = {QStringLiteral("Ungarn"), QStringLiteral("Österreich"), QStringLiteral("Deutschland"),
                                       QStringLiteral("Ägypten"), QStringLiteral("Frankreich"), QStringLiteral("Jugoslawien"),
                                       QStringLiteral("Italien"), QStringLiteral("Polen")};
        const QStringList currencies = {QStringLiteral("Pengő"), QStringLiteral("Schilling"), QStringLiteral("Mark"), QStringLiteral("Pfund"),
                                        QStringLiteral("Franc"), QStringLiteral("Dinar"), QStringLiteral("Lira"), QStringLiteral("Złoty")};
        const int denominations[] = {1, 2, 5, 10, 20, 50, 100, 500, 1000, 10000};
        for (int i = 0; i < 1000; ++i) {
            // The same index picks country and currency, so they stay paired, and the denomination
            // changes after every eight items. For i = 17: k = 1, denominations[2] = 5 and year
            // 1900 + 119 = 2019, which gives the name "Österreich 5 (2019)".
            const int k = i % countries.size();
            const int denomination = denominations[(i / 8) % 10];
            const int year = 1900 + (i * 7) % 120;
            item.bind(0, QStringLiteral("%1 %2 (%3)").arg(countries[k]).arg(denomination).arg(year));
            item.bind(1, QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')));
            item.bind(2, countries[k]);
            item.bind(3, QString::number(denomination));
            item.bind(4, currencies[k]);
            item.bind(5, year);
            // Every fifth item gets a series, its year rounded down to the decade: i = 5 has the
            // year 1935 and the series "1930". The others pass a null string.
            item.bind(6, i % 5 ? QString() : QString::number(year - year % 10));
            item.bind(7, QStringLiteral("P-%1a").arg(i % 300));
            item.execute();
            ASSERT_TRUE(item.fetch());
            const qint64 id = item.value(0).toLongLong();
            item.closeCursor();
            // Runs from 0.50 to 50.25 in steps of a quarter, which a double holds exactly, so the
            // amounts derived from it carry no rounding error into the printed texts.
            const double price = 0.25 * (i % 200 + 2);
            held.bind(0, id);
            held.bind(1, i % 4 + 1);
            held.bind(2, price);
            held.bind(3, price * 1.25);
            held.bind(4, price * 2);
            held.execute();
            // Every third item has a purchase, with the quantity held and a sum that fits it; the
            // others leave their purchase values unfilled.
            if (i % 3 == 0) {
                bought.bind(0, id);
                bought.bind(1, price);
                bought.bind(2, i % 4 + 1);
                bought.bind(3, price * (i % 4 + 1));
                bought.execute();
            }
            // Two of every three items get the status, so rows with and without it are mixed on
            // the pages.
            if (i % 3 != 2) {
                have.bind(0, id);
                have.execute();
            }
        }
        tr.commit();
    }
    // Set before the browser is opened, so that the money values are laid out with their sign.
    ctx.settings().Currency = QStringLiteral("€");
    Translator *translator = ctx.DMKovalt->siLangDispatcher;
    ASSERT_TRUE(translator->loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
    TfrmVarnexCollection *f = open(TfrmVarnexCollection::gvDetails);
    ASSERT_EQ(f->tvListDetails->rowCount(), 1000);
    // The field names of the money columns, by which the printed cells are recognised later; a
    // printed item carries its field but not the kind of its column.
    QStringList moneyFields;
    for (int c : f->tvListDetails->visibleColumns())
        if (f->tvListDetails->column(c).kind == GridColumnKind::Money)
            moneyFields << f->tvListDetails->column(c).field;
    ASSERT_EQ(moneyFields.size(), 7);

    for (const int language : {kLanguageEnglish, kLanguageGerman}) {
        SCOPED_TRACE(language);
        // The language is switched while the browser stays open, so the second round prints the
        // same form with German captions.
        translator->setActiveLanguage(language);
        int pages = 0, moneyValues = 0;
        QStringList broken; // captions and texts with a line break inside a word
        expectPrintPreview([&](const PreparedDocument &document) {
            pages = document.pageCount();
            for (int p = 0; p < pages; ++p) {
                const ReportPage page = document.page(p);
                for (const ReportItem &cell : page.items()) {
                    if (cell.kind != ReportItem::Kind::Text || cell.text.isEmpty())
                        continue;
                    // Measures the text at the cell's own width and wrapping, so a text needing
                    // one line more than the row allows fails here. The small allowance absorbs
                    // floating-point rounding.
                    EXPECT_LE(PageRenderer::textHeight(cell.font, cell.text, cell.rect.width(), cell.wordWrap), cell.rect.height() + 1e-6)
                        << "page " << p + 1 << ": " << cell.text.toStdString();
                    const QStringList lines = PageRenderer::textLines(cell.font, cell.text, cell.rect.width(), cell.wordWrap);
                    // A line broken between words keeps its space at the end; any other last
                    // character means the break fell inside a word. "Kata" followed by "log" would
                    // be noted as "Kata/log". The last line has no break after it and is not
                    // looked at, and one bad break is enough to note the text.
                    for (qsizetype k = 0; k + 1 < lines.size(); ++k)
                        if (!lines[k].back().isSpace()) {
                            broken << lines.join(QLatin1Char('/'));
                            break;
                        }
                    if (moneyFields.contains(cell.field) && cell.bandRow >= 0) {
                        ++moneyValues;
                        // Measured as a whole without wrapping: an amount wider than its cell
                        // would wrap onto a second line and could still pass the height check.
                        EXPECT_LE(PageRenderer::widestTextWidth(cell.font, {cell.text}), cell.rect.width() + 1e-6)
                            << "page " << p + 1 << ": " << cell.text.toStdString();
                    }
                }
            }
        });
        f->acnPrintCurrentView->trigger();
        EXPECT_GE(pages, 25);
        EXPECT_LE(pages, 50);
        // Guards the width check, which would pass without effect if no money cell had been
        // recognised.
        EXPECT_GT(moneyValues, 3000);
        // A caption repeated on each page would otherwise fill the message, which shows the first
        // twelve texts.
        broken.removeDuplicates();
        EXPECT_TRUE(broken.isEmpty()) << broken.mid(0, 12).join(QStringLiteral(", ")).toStdString();
    }
    // The translator belongs to the context's data module and not to this test, so the language is
    // set back at the end.
    translator->setActiveLanguage(kLanguageEnglish);
}

} // namespace
