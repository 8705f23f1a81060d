/*
 * Builds small prepared reports in memory, sends them through the export filters, the options
 * dialog and the print functions, and reads the results back with pdfinfo, pdftotext, identify and
 * Qt's image readers. Dialogs are answered from a queue, so a test must queue the answers before
 * the call that opens the dialogs. Tests about full disks and killed processes run their own body
 * again in a child process: the branch on childRole() does the work there, while the parent starts
 * the child and judges the folder it leaves. A child to be killed at a chosen moment writes a sign
 * file and then pauses, and the parent waits for that file before it kills. The rename hook is the
 * one piece of global state, and the HTML replacement test sets it in its child.
 */
#include "platform/report/DocumentExportFilters.h"
#include "platform/report/ExportFilter.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/RunTemporaries.h"
#include "platform/report/OpenDocumentExportFilters.h"
#include "platform/report/XlsExportFilter.h"
#include "platform/report/ExportOptionsDialog.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrinting.h"
#include "platform/ui/Dialogs.h"

#include "ChildRun.h"
#include "SkipReasons.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include <QDir>
#include <QRegularExpression>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace vx;

// Every rename of this test program passes here, so that a child can stop (and be killed) right
// before or right after a chosen one.
namespace {
// Called twice for each rename, with done false before the real call and true after it. While it
// is empty, renames simply pass through. The target arrives as the raw encoded path, so a hook
// must decode it before comparing it with a QString.
std::function<void(const char *to, bool done)> g_aroundRename;
}

// The dynamic linker looks in the program before its libraries, so this definition stands in for
// the C library's own and also catches renames made inside shared libraries such as Qt. The
// signature has to match the C declaration.
extern "C" int rename(const char *from, const char *to) noexcept
{
    using Rename = int (*)(const char *, const char *);
    // RTLD_NEXT looks for the symbol in the objects loaded after this one; an ordinary lookup
    // could find this very function and recurse without end. The static keeps the pointer, so the
    // lookup happens once, at the first rename.
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    if (g_aroundRename)
        g_aroundRename(to, false);
    const int result = real(from, to);
    if (g_aroundRename)
        g_aroundRename(to, true);
    return result;
}

namespace {

const ReportFont kFont{QStringLiteral("DejaVu Sans"), 12};

// Pages with a line of text naming the page, a coloured box and a picture.
void fillDocument(PreparedDocument &document, int pages)
{
    // The picture's bytes are stored in the item itself, so drawing these pages needs no picture
    // provider. The killed-print test adds a page of its own for a picture that does.
    const QByteArray picture = vxtest::pictureBytes(vxtest::quadrantPicture(60, 60), "JPG");
    for (int i = 0; i < pages; ++i) {
        // The last page is landscape only in documents of more than two pages: with 3 pages it is
        // index 2, with 2 pages both stay upright. Several tests check the size of that last page,
        // so changing this condition breaks them.
        ReportPage page(a4PaperSize(), i == pages - 1 && pages > 2, QMarginsF(10, 10, 10, 10));
        // The text counts from 1 while page lists given to the filters count from 0: index 2
        // carries "Banknote page 3". The tests use this text to tell which page ended up where in
        // the output.
        page.addItem(ReportItem::makeText(QRectF(20, 20, 150, 10), QStringLiteral("Banknote page %1").arg(i + 1), kFont));
        page.addItem(ReportItem::makeRectangle(QRectF(20, 40, 60, 30), QColor(30, 120, 200)));
        page.addItem(ReportItem::makePicture(QRectF(100, 40, 30, 30), picture));
        page.addItem(ReportItem::makeLine(QPointF(20, 80), QPointF(180, 80), 0.5));
        document.appendPage(page);
    }
}

// Runs an external tool and returns what it wrote to standard output. The exit code is not looked
// at, so a tool that fails shows up as text that lacks what the caller searches for.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is false both when the program could not be started and when it takes longer
    // than 30 seconds. The empty result then fails the caller's comparison, so a missing tool
    // makes the test fail, not pass unnoticed.
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfInfo(const QString &file, const QString &key)
{
    // The colon belongs to the match, so a key is found only as a whole name. From "Pages:
    // 4" the key "Pages" cuts the first 6 characters and trims the rest to "4". A key that is not
    // there gives an empty string.
    for (const QString &line : run(QStringLiteral("pdfinfo"), {file}).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return QString();
}

QString pdfText(const QString &file, int page)
{
    // Both -f and -l get the same number, counted from 1, so only that page is read, and the final
    // "-" sends the text to standard output. simplified() turns line breaks into single blanks, so
    // a search finds a phrase even where the tool broke the line.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), file, QStringLiteral("-")})
        .simplified();
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are included so that a leftover temporary file with a leading dot makes a
    // comparison fail. Folders are left out. Sorting by name lets the tests compare the result
    // with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Hidden files and folders in folder: what an export keeps while it runs.
QStringList hiddenIn(const QString &folder)
{
    // NoDotAndDotDot is needed because "." and ".." would otherwise match the leading-dot pattern
    // below and make every folder look littered.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// The print dialog answered with "print to file" into file.
QueuedDialogResponder::ExecAnswer printingInto(const QString &file)
{
    // The file name is captured by value because the answer runs later, when the dialog opens,
    // long after this function has returned. It changes the dialog's own printer, which is the one
    // the code under test goes on to print with.
    return [file](QDialog *d) {
        QPrinter *p = qobject_cast<QPrintDialog *>(d)->printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(file);
        return QDialog::Accepted;
    };
}

} // namespace

TEST(ReportExportTest, PageRangesAndPagePictureNames)
{
    // The text counts pages from 1 and the expected list from 0. The list is looked at only when
    // ok is true.
    struct RangeCase {
        QString text;
        bool ok;
        QList<int> pages;
    };
    // All cases assume a document of 5 pages. The order typed is kept and repeats are dropped: in
    // "4,4,2-4" the first 4 gives index 3, the second is skipped, and 2-4 adds 1 and 2 but not 3
    // again, so {3, 1, 2}. Page 6 or 0, a backward range, a foreign separator, a number too large
    // for 64 bits and an empty text are all refused.
    const QList<RangeCase> ranges{
        {QStringLiteral("1-3,5"), true, {0, 1, 2, 4}},
        {QStringLiteral(" 2 - 3 , 1"), true, {1, 2, 0}},
        {QStringLiteral("4,4,2-4"), true, {3, 1, 2}},
        {QStringLiteral("5"), true, {4}},
        {QStringLiteral("6"), false, {}},
        {QStringLiteral("0-2"), false, {}},
        {QStringLiteral("3-1"), false, {}},
        {QStringLiteral("1;2"), false, {}},
        {QStringLiteral("99999999999999999999"), false, {}},
        {QString(), false, {}},
    };
    for (const RangeCase &c : ranges) {
        SCOPED_TRACE(c.text.toStdString());
        QList<int> pages;
        QString message;
        EXPECT_EQ(parsePageRange(c.text, 5, &pages, &message), c.ok);
        // A refused range has to come with a message, because the options dialog needs something
        // to show the user. After a success the message is not checked.
        if (c.ok)
            EXPECT_EQ(pages, c.pages);
        else
            EXPECT_FALSE(message.isEmpty());
    }

    struct NameCase {
        QString chosen;
        QString suffix;
        QString pattern;
        QString page3;
    };
    // The number goes in front of the suffix, and a missing or different suffix is replaced by the
    // format's own. Where the suffix occurs twice, as in a.bmp.b.bmp, both places get the number.
    // A "%d" or "%" the user typed is kept: "50%d off.jpg" becomes "50%d off3.jpg" for page 3, and
    // "100%.bmp" becomes "100%3.bmp". So file names cannot be made by running the pattern through
    // printf, which would read "%%" as an escape.
    const QList<NameCase> names{
        {QStringLiteral("/x/list.jpg"), QStringLiteral("jpg"), QStringLiteral("/x/list%d.jpg"), QStringLiteral("/x/list3.jpg")},
        {QStringLiteral("/x/list.png"), QStringLiteral("jpg"), QStringLiteral("/x/list%d.jpg"), QStringLiteral("/x/list3.jpg")},
        {QStringLiteral("/x/list"), QStringLiteral("jpg"), QStringLiteral("/x/list%d.jpg"), QStringLiteral("/x/list3.jpg")},
        {QStringLiteral("/x/a.bmp.b.bmp"), QStringLiteral("bmp"), QStringLiteral("/x/a%d.bmp.b%d.bmp"), QStringLiteral("/x/a3.bmp.b3.bmp")},
        {QStringLiteral("/x/50%d off.jpg"), QStringLiteral("jpg"), QStringLiteral("/x/50%d off%d.jpg"), QStringLiteral("/x/50%d off3.jpg")},
        {QStringLiteral("/x/100%.bmp"), QStringLiteral("bmp"), QStringLiteral("/x/100%%d.bmp"), QStringLiteral("/x/100%3.bmp")},
    };
    for (const NameCase &c : names) {
        SCOPED_TRACE(c.chosen.toStdString());
        const PagePictureNames n(c.chosen, c.suffix);
        EXPECT_EQ(n.pattern(), c.pattern);
        EXPECT_EQ(n.fileName(3), c.page3);
    }
}

TEST(ReportExportTest, PdfKeepsTextsPagesAndProperties)
{
    PreparedDocument document;
    document.setTitle(QStringLiteral("Collection list"));
    fillDocument(document, 4);
    PageRenderer renderer;
    PdfExportFilter pdf;
    pdf.setAuthor(QStringLiteral("Varnex 2015"));
    pdf.setCreator(QStringLiteral("Varnex 2015"));
    const QString file = vxtest::tempPath(QStringLiteral("report.pdf"));
    QString error;
    // Page indexes count from 0 here, while pdfinfo and pdftotext below count from 1. An empty
    // ExportProgress means nobody watches or cancels the export.
    ASSERT_TRUE(pdf.write(document, {0, 1, 2, 3}, file, renderer, ExportProgress(), &error)) << error.toStdString();
    EXPECT_EQ(pdf.writtenFiles(), QStringList{file});
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("4"));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Title")), QStringLiteral("Collection list"));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Author")), QStringLiteral("Varnex 2015"));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Creator")), QStringLiteral("Varnex 2015"));
    EXPECT_TRUE(pdfText(file, 1).contains(QStringLiteral("Banknote page 1")));
    EXPECT_TRUE(pdfText(file, 4).contains(QStringLiteral("Banknote page 4")));
    // The landscape last page keeps its size: A4 across.
    const QString sizes = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("4"), QStringLiteral("-l"),
                                                          QStringLiteral("4"), file});
    // In points of 1/72 inch, 297 mm is 297 / 25.4 * 72 = 841.9 and 210 mm is 595.3, so a
    // landscape A4 page is told as 842 x 595.
    EXPECT_TRUE(sizes.contains(QStringLiteral("842 x 595 pts"))) << sizes.toStdString();
}

// A wrapped value in a narrow text prints on the lines it was measured on, broken only at blanks and
// hyphens: a grade pair stays whole across its slash, a 21-digit denomination (set smaller to fit)
// across its digits, and the PDF's text holds the value's own letters.
TEST(ReportExportTest, PdfLinesOfWrappedValuesBreakOnlyAtBlanksAndHyphens)
{
    const QStringList values = {QStringLiteral("Extremely Fine (EF/XF)"), QStringLiteral("Uncirculated UNC/AU"),
                                QStringLiteral("Vorzüglich/Stempelglanz (VZ/STGL)"),
                                QStringLiteral("100000000000000000000 Costa Rican Colon"),
                                QStringLiteral("100000000000000000000 Ungarischer Pengő"),
                                QStringLiteral("Saint Vincent and the Grenadines"), QStringLiteral("Bosnien und Herzegowina"),
                                QStringLiteral("Ostkaribischer Dollar"), QStringLiteral("Mauritius-Rupie-Sonderausgabe")};
    PreparedDocument document;
    QList<QStringList> expected;
    // Two widths in millimetres times nine values make 18 pages of one text each. One entry goes
    // into expected for every page appended, so the list index and the page index stay the same,
    // and the second loop relies on that.
    for (const double width : {16.0, 24.0})
        for (const QString &value : values) {
            ReportFont font{QStringLiteral("Liberation Sans"), 9};
            // The type size has to be fitted first, because the height, the lines and the printed
            // item all depend on it. All of them must get the same font, width and wrap flag, or
            // the expected lines would belong to a different layout from the printed one.
            font.pointSize = PageRenderer::fittingTypeSize(font, value, width, true);
            const double height = PageRenderer::textHeight(font, value, width, true);
            ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
            page.addItem(ReportItem::makeText(QRectF(20, 20, width, height), value, font, Qt::AlignLeft | Qt::AlignTop, true));
            document.appendPage(page);
            QStringList lines = PageRenderer::textLines(font, value, width, true);
            // Lines keep the blank they were broken at, so joining them without a separator must
            // give back the value letter for letter. Nothing may be lost or added by the wrapping.
            ASSERT_EQ(lines.join(QString()), value);
            // The last line is left out because it ends where the value ends, not at a break. The
            // condition k + 1 < size also holds up for a single line, where the loop does not run
            // at all.
            for (qsizetype k = 0; k + 1 < lines.size(); ++k)
                EXPECT_TRUE(lines[k].endsWith(QLatin1Char(' ')) || lines[k].endsWith(QLatin1Char('-'))) << lines.join(QLatin1Char('|')).toStdString();
            // The blank at a break is dropped only after the check above needed it; the printed
            // lines are trimmed in the same way further down. "Extremely " becomes "Extremely".
            for (QString &line : lines)
                line = line.trimmed();
            expected << lines;
        }
    const QString file = vxtest::tempPath(QStringLiteral("wrapped.pdf"));
    QList<int> pages;
    for (int p = 0; p < document.pageCount(); ++p)
        pages << p;
    PageRenderer renderer;
    PdfExportFilter pdf;
    QString error;
    ASSERT_TRUE(pdf.write(document, pages, file, renderer, ExportProgress(), &error)) << error.toStdString();
    for (int p = 0; p < document.pageCount(); ++p) {
        const QStringList &lines = expected.at(p);
        SCOPED_TRACE(lines.join(QLatin1Char('|')).toStdString());
        // pdfText() does not serve here, since it folds the line breaks that are being tested.
        // pdftotext ends a page with a form feed, which SkipEmptyParts does not take for an empty
        // line; \s matches it, so the trim empties that entry and the last filter drops it.
        const QStringList printed = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p + 1), QStringLiteral("-l"),
                                                                      QString::number(p + 1), file, QStringLiteral("-")})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                        .replaceInStrings(QRegularExpression(QStringLiteral("^\\s+|\\s+$")), QString())
                                        .filter(QRegularExpression(QStringLiteral("\\S")));
        EXPECT_EQ(printed.join(QLatin1Char('|')).toStdString(), lines.join(QLatin1Char('|')).toStdString());
    }
}

TEST(ReportExportTest, PagePicturesOneFilePerPageReadBackByOtherReaders)
{
    PreparedDocument document;
    fillDocument(document, 3);
    PageRenderer renderer;
    const QString folder = vxtest::emptyFolder(QStringLiteral("pictures"));
    struct Case {
        PageImageExportFilter::Format format;
        QString name;
        QByteArray qtFormat;
        QString identified;
    };
    const QList<Case> cases{
        {PageImageExportFilter::Format::Jpeg, QStringLiteral("list.jpg"), "jpeg", QStringLiteral("JPEG")},
        {PageImageExportFilter::Format::Bmp, QStringLiteral("list.bmp"), "bmp", QStringLiteral("BMP")},
        {PageImageExportFilter::Format::Gif, QStringLiteral("list.gif"), "gif", QStringLiteral("GIF")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        PageImageExportFilter filter(c.format);
        QString error;
        // Pages 1 and 3 are exported, and the files must be numbered by the page's place in the
        // document, not in the selection: list1 and list3, with no list2.
        ASSERT_TRUE(filter.write(document, {0, 2}, QDir(folder).filePath(c.name), renderer, ExportProgress(), &error))
            << error.toStdString();
        const QString suffix = filter.defaultSuffix();
        const QString first = QDir(folder).filePath(QStringLiteral("list1.") + suffix);
        const QString third = QDir(folder).filePath(QStringLiteral("list3.") + suffix);
        EXPECT_EQ(filter.writtenFiles(), (QStringList{first, third}));
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("list2.") + suffix)));

        QImageReader reader(first);
        EXPECT_EQ(reader.format(), c.qtFormat);
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull());
        // 210 mm is 210 / 25.4 * 96 = 793.7 dots and 297 mm is 1122.5, rounded to 794 and 1123.
        EXPECT_EQ(read.size(), QSize(794, 1123)); // A4 at 96 dots an inch
        // The landscape last page.
        EXPECT_EQ(QImageReader(third).size(), QSize(1123, 794));
        const QString identified = run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), first});
        EXPECT_TRUE(identified.startsWith(c.identified)) << identified.toStdString(); // BMP is told as BMP3
        EXPECT_TRUE(identified.endsWith(QStringLiteral(" 794x1123"))) << identified.toStdString();

        // The page drawn straight to an image at the same 96 dots an inch is the reference for the
        // file read back. JPEG is left out of the pixel comparison because it is lossy, and its
        // blur at sharp edges would need a limit too wide to prove anything.
        const QImage drawn = renderer.renderImage(document.page(0), 96);
        if (c.format != PageImageExportFilter::Format::Jpeg) {
            // BMP is exact; GIF within its palette's error (the page has few colours).
            int worst = 0;
            // Every third dot in both directions is enough and keeps the test quick. The value
            // kept is the largest difference found in any single colour channel, so one wrong dot
            // cannot be hidden by an average.
            for (int y = 0; y < drawn.height(); y += 3)
                for (int x = 0; x < drawn.width(); x += 3) {
                    const QRgb a = drawn.pixel(x, y);
                    const QRgb b = read.pixel(x, y);
                    worst = qMax(worst, qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))));
                }
            EXPECT_LE(worst, c.format == PageImageExportFilter::Format::Bmp ? 0 : 24);
        }
        // The box of the page, in every format.
        EXPECT_TRUE(vxtest::colourNear(read.pixel(int(50 / 25.4 * 96), int(55 / 25.4 * 96)), QColor(30, 120, 200), 12));
    }
    // Three formats with two pages each.
    EXPECT_EQ(filesIn(folder).size(), 6); // nothing left beside them
    EXPECT_EQ(hiddenIn(folder), QStringList());
}

// A long report's page pictures: the export holds a few descriptors whatever the page count, so
// thousands of pages export under an open-file limit far below their number; it places them over
// the earlier files, and removes what killed exports left and no running one holds.
TEST(ReportExportTest, ThousandsOfPagePicturesExportUnderALowOpenFileLimit)
{
    // Far more than the limit of 256 open files set below: an export that kept one file open per
    // page until the end would run out long before the last page.
    constexpr int kPages = 2000;
    PreparedDocument document;
    for (int i = 0; i < kPages; ++i) {
        ReportPage page(QSizeF(40, 30), false, QMarginsF(2, 2, 2, 2));
        // Even indexes are red and odd ones blue, so counted from 1, odd pages are red and even
        // pages blue. The check at the end reads the colours back by page number. The small pages
        // and the low resolution keep 2000 pictures quick to draw.
        page.addItem(ReportItem::makeRectangle(QRectF(5, 5, 20, 10), i % 2 ? QColor(30, 120, 200) : QColor(200, 30, 30)));
        document.appendPage(page);
    }
    PageRenderer renderer;
    const QString folder = vxtest::emptyFolder(QStringLiteral("long"));
    ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(QStringLiteral("page7.bmp")), "earlier page"));
    // what killed exports left: a folder of pages (its maker's id is above any the system gives),
    // and a page of an earlier version of the export
    const QString mark = RunTemporaries::processMark();
    // Only four characters are taken over from this process's own mark; the process id after them
    // is replaced by 4194305, one more than 4194304 (2 to the power 22), the highest id 64-bit
    // Linux can be set to give. The folder thus looks like that of a process which cannot be
    // running.
    const QString killed = QStringLiteral(".other.bmp.pages.vx%1-4194305-12345-AbC123").arg(mark.mid(2, 4));
    QDir(folder).mkpath(killed);
    ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(killed + QStringLiteral("/3")), "half a page"));
    ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(QStringLiteral(".page12.bmp.Xy12Z9")), "half a page"));
    // and the folder of an export that still runs (this process): kept
    const QString live = QStringLiteral(".live.bmp.pages.") + mark + QStringLiteral("-LiVe01");
    QDir(folder).mkpath(live);

    QList<int> pages;
    for (int i = 0; i < kPages; ++i)
        pages << i;
    PageImageExportFilter bmp(PageImageExportFilter::Format::Bmp);
    bmp.setResolution(20);
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit low = before;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // afterwards without special rights.
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    QString error;
    int largestDone = 0;
    // The result is kept in a variable and asserted only after the limit is restored. An ASSERT
    // returns from the test at once, and the tests after it would then run under the low limit.
    const bool written = bmp.write(document, pages, QDir(folder).filePath(QStringLiteral("page.bmp")), renderer,
                                   [&largestDone](int done, int) {
                                       largestDone = done;
                                       return true;
                                   },
                                   &error);
    ::setrlimit(RLIMIT_NOFILE, &before);
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(largestDone, kPages);
    EXPECT_EQ(bmp.writtenFiles().size(), kPages);
    EXPECT_EQ(filesIn(folder).filter(QRegularExpression(QStringLiteral("^page\\d+\\.bmp$"))).size(), kPages);
    // The first page, the page that had an earlier file under its name, and the last one. The
    // point 10 mm, 8 mm is dot 7, 6 at 20 dots an inch, inside the coloured box.
    for (const int page : {1, 7, kPages}) {
        const QImage read(QDir(folder).filePath(QStringLiteral("page%1.bmp").arg(page)));
        ASSERT_FALSE(read.isNull()) << page;
        EXPECT_TRUE(vxtest::colourNear(read.pixel(int(10 / 25.4 * 20), int(8 / 25.4 * 20)),
                                       page % 2 ? QColor(200, 30, 30) : QColor(30, 120, 200), 12)) << page;
    }
    // The whole list is compared: the killed export's folder and the single stray page must be
    // gone, nothing hidden of this export may remain, and the running process's folder must still
    // be there.
    EXPECT_EQ(hiddenIn(folder), QStringList{live});
}

TEST(ReportExportTest, CancelledOrFailedExportsKeepTheOldFileAndLeaveNothing)
{
    PreparedDocument document;
    fillDocument(document, 3);
    PageRenderer renderer;
    const QString folder = vxtest::emptyFolder(QStringLiteral("keep"));
    const QString pdfFile = QDir(folder).filePath(QStringLiteral("report.pdf"));
    const QString jpgFile = QDir(folder).filePath(QStringLiteral("page2.jpg"));
    ASSERT_TRUE(vxtest::writeFileBytes(pdfFile, "old pdf"));
    ASSERT_TRUE(vxtest::writeFileBytes(jpgFile, "old picture"));

    // Stopped at the second page.
    const ExportProgress stopAtTwo = [](int done, int) { return done < 2; };
    PdfExportFilter pdf;
    PageImageExportFilter jpeg(PageImageExportFilter::Format::Jpeg);
    // Filled beforehand so that the check for an empty text proves write() cleared it. That is how
    // a caller tells a cancelled export, false with no error, from a failed one, false with an
    // error.
    QString error = QStringLiteral("x");
    EXPECT_FALSE(pdf.write(document, {0, 1, 2}, pdfFile, renderer, stopAtTwo, &error));
    EXPECT_TRUE(error.isEmpty());
    // Page 1 was already drawn when the export stopped, yet no page1.jpg may appear: the list of
    // files below names only the two old ones. Pictures must therefore take their final names only
    // once all the pages are there.
    EXPECT_FALSE(jpeg.write(document, {0, 1, 2}, QDir(folder).filePath(QStringLiteral("page.jpg")), renderer, stopAtTwo, &error));
    EXPECT_EQ(vxtest::readFileBytes(pdfFile), QByteArray("old pdf"));
    EXPECT_EQ(vxtest::readFileBytes(jpgFile), QByteArray("old picture"));
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("page2.jpg"), QStringLiteral("report.pdf")}));

    // A target that cannot be replaced (a folder of that name): an error, nothing left.
    QDir(folder).mkdir(QStringLiteral("page3.jpg"));
    // The folder is given content of its own, so it cannot be replaced as an empty folder might
    // be. The failure strikes at page 3, and page2.jpg must still hold the old picture afterwards.
    // The folder itself does not disturb the later lists, since filesIn() returns files only.
    QDir(folder).mkpath(QStringLiteral("page3.jpg/inside"));
    EXPECT_FALSE(jpeg.write(document, {0, 1, 2}, QDir(folder).filePath(QStringLiteral("page.jpg")), renderer, ExportProgress(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(vxtest::readFileBytes(jpgFile), QByteArray("old picture"));

    // A read-only folder.
    bool readOnlyTried = false;
    {
        vxtest::WriteProtection guard(folder);
        // Write protection may have no effect for the user running the tests. In that case the
        // export into the folder is left out, and the test reports itself skipped only at the very
        // end, so the remaining checks still count.
        readOnlyTried = guard.active();
        if (readOnlyTried) {
            error.clear();
            EXPECT_FALSE(pdf.write(document, {0}, pdfFile, renderer, ExportProgress(), &error));
            EXPECT_FALSE(error.isEmpty());
        }
    }
    EXPECT_EQ(vxtest::readFileBytes(pdfFile), QByteArray("old pdf"));
    QStringList left = filesIn(folder);
    EXPECT_EQ(left, (QStringList{QStringLiteral("page2.jpg"), QStringLiteral("report.pdf")}));
    EXPECT_EQ(hiddenIn(folder), QStringList());
    if (!readOnlyTried)
        GTEST_SKIP() << vxtest::kNoWriteProtection;
}

TEST(ReportExportTest, OptionsDialogRefusesPagesOutsideTheDocumentAndExportsTheChosenOnes)
{
    PreparedDocument document;
    fillDocument(document, 3);
    PageRenderer renderer;
    PdfExportFilter pdf;
    const QString file = vxtest::tempPath(QStringLiteral("chosen.pdf"));

    QStringList failures;
    QueuedDialogResponder responder([&failures](const QString &m) { failures << m; });
    // The answers are used in the order in which the dialogs open. The warning is queued after the
    // options dialog but is raised while that dialog's answer is still running, by its first click
    // on OK.
    responder
        .expectExec([](QDialog *d) {
            auto *options = qobject_cast<ExportOptionsDialog *>(d);
            options->rangePages->setChecked(true);
            options->pagesEdit->setText(QStringLiteral("2-7"));
            options->btnOK->click(); // refused: the document has 3 pages
            EXPECT_TRUE(options->isVisible());
            options->pagesEdit->setText(QStringLiteral("3,1"));
            options->btnOK->click();
            return QDialog::Rejected; // used only when the dialog is still open
        })
        .expectMessage(Dialogs::Kind::Warning)
        .expectPath(Dialogs::Kind::SaveFile, file.chopped(4)); // the suffix is added
    ExportRequest request;
    // Counted from 0, so the current page is the one with the text "Banknote page 2".
    request.currentPage = 1;
    EXPECT_TRUE(runExport(pdf, document, renderer, request));
    // Request 0 is the options dialog and request 1 the warning raised from inside it. The message
    // has to tell the user which pages can be chosen.
    EXPECT_TRUE(responder.requests().at(1).text.contains(QStringLiteral("1 to 3")));
    // The range "3,1" gives two pages in the order typed, so the first page of the file is page 3
    // of the report.
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_TRUE(pdfText(file, 1).contains(QStringLiteral("Banknote page 3")));

    // The current page; then a cancelled options dialog and a cancelled file picker write nothing.
    const QString current = vxtest::tempPath(QStringLiteral("current.pdf"));
    // Answers for three exports in a row: the first takes the options dialog and the path of
    // current.pdf, the second a rejected options dialog, and the third an accepted one followed by
    // a file picker that returns an empty path, which counts as cancelled.
    responder
        .expectExec([](QDialog *d) {
            auto *options = qobject_cast<ExportOptionsDialog *>(d);
            options->rangeCurrent->setChecked(true);
            options->btnOK->click();
            return QDialog::Rejected;
        })
        .expectPath(Dialogs::Kind::SaveFile, current)
        .expectExec(QDialog::Rejected)
        .expectExec([](QDialog *d) {
            qobject_cast<ExportOptionsDialog *>(d)->btnOK->click();
            return QDialog::Rejected;
        })
        .expectPath(Dialogs::Kind::SaveFile, QString());
    EXPECT_TRUE(runExport(pdf, document, renderer, request));
    EXPECT_TRUE(pdfText(current, 1).contains(QStringLiteral("Banknote page 2")));
    EXPECT_FALSE(runExport(pdf, document, renderer, request));
    EXPECT_FALSE(runExport(pdf, document, renderer, request));
    responder.verifyDone();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(ReportPrintingTest, PrintsIntoAPdfPrinterAndOffersAPdfFileWhenThereIsNoPrinter)
{
    PreparedDocument document;
    fillDocument(document, 3);
    PageRenderer renderer;

    QPrinter printer(QPrinter::HighResolution);
    const QString file = vxtest::tempPath(QStringLiteral("printed.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // The first page is given as an index from 0, and -1 stands for the last page of the document.
    // Starting at index 1 leaves pages 2 and 3, so the second printed page is page 3.
    ASSERT_TRUE(printPages(printer, document, renderer, 1, -1));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_TRUE(pdfText(file, 2).contains(QStringLiteral("Banknote page 3")));

    // The print dialog: the user picks a file printer and pages 1 to 2.
    const QString chosen = vxtest::tempPath(QStringLiteral("dialog.pdf"));
    QStringList failures;
    QueuedDialogResponder responder([&failures](const QString &m) { failures << m; });
    responder.expectExec([&chosen](QDialog *d) {
        QPrinter *p = qobject_cast<QPrintDialog *>(d)->printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(chosen);
        p->setPrintRange(QPrinter::PageRange);
        // QPrinter counts pages from 1, unlike the indexes given to printPages() above. The range
        // only matters once the print range is set to PageRange.
        p->setFromTo(1, 2);
        return QDialog::Accepted;
    });
    EXPECT_TRUE(printWithDialog(nullptr, document, renderer));
    EXPECT_EQ(pdfInfo(chosen, QStringLiteral("Pages")), QStringLiteral("2"));
    responder.expectExec(QDialog::Rejected);
    EXPECT_FALSE(printWithDialog(nullptr, document, renderer));

    // printOnDefaultPrinter() would send the pages to a real printer if one were installed. The
    // skip returns from the test here, after the checks that need no printer state have already
    // run.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << vxtest::kPrinterInstalled;
    // without a printer the print command offers a PDF file: declined, nothing is written; accepted,
    // the file named (".pdf" added) holds every page, and a file that was there is replaced whole
    responder.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    EXPECT_FALSE(printOnDefaultPrinter(nullptr, document, renderer));
    EXPECT_TRUE(responder.requests().last().text.contains(QStringLiteral("No printer")));
    EXPECT_EQ(responder.requests().last().defaultButton, DialogButton::Yes);
    const QString folder = vxtest::emptyFolder(QStringLiteral("nopdf"));
    // The earlier file makes the next print replace something. The path answered below has no
    // suffix, so the single Banknotes.pdf in the folder afterwards shows both that ".pdf" was
    // added and that no second file was left.
    ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("/Banknotes.pdf"), "old"));
    responder.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    responder.expectPath(Dialogs::Kind::SaveFile, folder + QStringLiteral("/Banknotes"));
    EXPECT_TRUE(printOnDefaultPrinter(nullptr, document, renderer));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("Banknotes.pdf")});
    EXPECT_EQ(pdfInfo(folder + QStringLiteral("/Banknotes.pdf"), QStringLiteral("Pages")), QStringLiteral("3"));
    // Agreeing to the PDF offer and then cancelling the file picker must count as not printed.
    responder.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    responder.expectPath(Dialogs::Kind::SaveFile, QString());
    EXPECT_FALSE(printOnDefaultPrinter(nullptr, document, renderer));
    responder.verifyDone();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Printing into a PDF file, without a printer and through the print dialog's "print to file", onto
// a disk that fills up: one message naming the file and the full disk, the earlier file as it was,
// nothing else left beside it.
TEST(ReportPrintingTest, PrintingToAFileOnAFullDiskSaysSoAndKeepsTheEarlierFile)
{
    // This branch runs in the child that passedOnSmallFileSystem() starts at the end of the test,
    // with the folder on the small file system as its argument. It has to return before the
    // parent's part, or the child would go on to start children of its own.
    if (vxtest::childRole() == QLatin1String("full disk")) {
        const QString folder = vxtest::childArgument();
        PreparedDocument document;
        fillDocument(document, 3);
        PageRenderer renderer;
        const QString list = QDir(folder).filePath(QStringLiteral("list.pdf"));
        const QString chosen = QDir(folder).filePath(QStringLiteral("chosen.pdf"));
        ASSERT_TRUE(vxtest::writeFileBytes(list, "earlier list"));
        ASSERT_TRUE(vxtest::writeFileBytes(chosen, "earlier chosen"));
        // The order matters here: the earlier files have to be written while there is still room,
        // and the list of names is taken after the filling so that it also holds what the filling
        // put there.
        ASSERT_TRUE(vxtest::fillFileSystem(folder, 8 * 1024));
        const QStringList before = filesIn(folder);
        QStringList failures;
        QueuedDialogResponder responder([&failures](const QString &m) { failures << m; });
        // the one message: the file and the full disk
        const auto toldOnce = [](const QueuedDialogResponder &told, const QString &file) {
            QStringList errors;
            for (const Dialogs::Request &r : told.requests())
                if (r.kind == Dialogs::Kind::Error || r.kind == Dialogs::Kind::Warning)
                    errors << r.text;
            // The collected list must equal exactly one text, so a second message fails the check
            // just as a missing one does. Confirmations are not collected, since the offer of a
            // PDF file is expected.
            EXPECT_EQ(errors, QStringList{RS(SiLang::rsExportFileFailed).arg(QDir::toNativeSeparators(file), RS(SiLang::rsDiskFull))});
        };
        // With a printer installed this half would really print, so it is passed over; the half
        // with the print dialog below runs in either case.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            responder.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes)
                .expectPath(Dialogs::Kind::SaveFile, list)
                .expectMessage(Dialogs::Kind::Error);
            EXPECT_FALSE(printOnDefaultPrinter(nullptr, document, renderer));
            toldOnce(responder, list);
        }
        // A responder of its own, so that the requests handed to toldOnce() are those of this
        // print alone and not the error from the one before.
        QueuedDialogResponder dialogResponder([&failures](const QString &m) { failures << m; });
        dialogResponder.expectExec(printingInto(chosen)).expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(printWithDialog(nullptr, document, renderer));
        toldOnce(dialogResponder, chosen);
        EXPECT_EQ(filesIn(folder), before);
        EXPECT_EQ(vxtest::readFileBytes(list), "earlier list");
        EXPECT_EQ(vxtest::readFileBytes(chosen), "earlier chosen");
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        return;
    }
    // Giving the child a small disk of its own needs mount namespaces, which a system may refuse.
    // The test is then skipped and not failed.
    if (!vxtest::ChildRun::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    EXPECT_TRUE(vxtest::ChildRun::passedOnSmallFileSystem(QStringLiteral("full disk"), vxtest::emptyFolder(QStringLiteral("full-print")), 2048));
}

namespace {

// Pictures that stop the process that draws them, once it has said so in a file: a print killed
// half-way.
class StoppingPictures : public ReportPictureProvider
{
public:
    explicit StoppingPictures(const QString &sign) : m_sign(sign) {}
    QByteArray pictureBytes(const PictureKey &) override
    {
        // QSaveFile writes under another name and takes the final one on commit, so the waiting
        // parent cannot see the sign before it is complete. When it appears, the print is in the
        // middle of drawing a picture.
        QSaveFile sign(m_sign);
        sign.open(QIODevice::WriteOnly);
        sign.commit();
        ::pause(); // until the test kills this process
        return QByteArray();
    }

private:
    QString m_sign;
};

} // namespace

// A print into a PDF file killed half-way leaves its temporary file beside the file; the next print
// removes it, and the earlier file stays as it was.
TEST(ReportPrintingTest, TheNextPrintRemovesWhatAKilledPrintLeft)
{
    PreparedDocument document;
    fillDocument(document, 2);
    // This picture is given by key and not by bytes, so the renderer has to ask its provider for
    // it. That call is where the child stops.
    ReportPage keyed(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
    keyed.addItem(ReportItem::makePicture(QRectF(20, 20, 30, 30), PictureKey{QStringLiteral("T"), 1, QStringLiteral("P")}));
    document.appendPage(keyed);
    if (vxtest::childRole() == QLatin1String("print")) {
        // The argument holds the PDF's path and the sign's path on separate lines, in the order
        // the parent joins them below.
        const QStringList a = vxtest::childArgument().split(QLatin1Char('\n'));
        const QString list = a.value(0);
        PageRenderer renderer;
        StoppingPictures pictures(a.value(1));
        renderer.setPictureProvider(&pictures);
        QueuedDialogResponder responder;
        responder.expectExec(printingInto(list));
        printWithDialog(nullptr, document, renderer);
        // Reached only if the print returns, which means the picture was never asked for and the
        // process was not stopped half-way.
        ADD_FAILURE() << "the print ended";
        return;
    }
    const QString folder = vxtest::emptyFolder(QStringLiteral("killed-print"));
    const QString list = folder + QStringLiteral("/list.pdf");
    ASSERT_TRUE(vxtest::writeFileBytes(list, "earlier list"));
    const QString sign = vxtest::tempPath(QStringLiteral("print.sign"));
    {
        // The child must be stopped inside the print before it is killed, hence the wait for its
        // sign between start and kill. A kill sent earlier might come before any temporary file
        // exists, and the test would prove nothing.
        vxtest::ChildRun child(QStringLiteral("print"), list + QLatin1Char('\n') + sign);
        child.start();
        ASSERT_TRUE(child.waitForFile(sign));
        child.kill();
    }
    EXPECT_EQ(vxtest::readFileBytes(list), "earlier list");
    // The earlier list.pdf and the temporary file of the killed print. Without this check the test
    // could pass even if nothing had been left to remove.
    EXPECT_EQ(filesIn(folder).size(), 2) << filesIn(folder).join(QLatin1Char(' ')).toStdString();

    // No picture provider is set this time, so nothing stops the print. The page with the keyed
    // picture is still printed and counted among the three.
    PageRenderer renderer;
    QueuedDialogResponder responder;
    responder.expectExec(printingInto(list));
    EXPECT_TRUE(printWithDialog(nullptr, document, renderer));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("list.pdf")});
    EXPECT_EQ(pdfInfo(list, QStringLiteral("Pages")), QStringLiteral("3"));
}

// A disk that fills up while a report is exported: every format tells that the disk is full, and
// the file of that name from before stays whole; nothing of the export is left.
TEST(ReportExportTest, EveryFormatOnAFullDiskSaysSoAndKeepsTheEarlierFile)
{
    if (vxtest::childRole() == QLatin1String("full disk")) {
        const QString folder = vxtest::childArgument();
        PreparedDocument document;
        fillDocument(document, 30);
        for (int i = 0; i < 30; ++i) {
            // text enough that every format needs more room than the disk has left
            ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
            for (int line = 0; line < 60; ++line)
                page.addItem(ReportItem::makeText(QRectF(20, 20 + line * 4, 150, 4),
                                                  QStringLiteral("Page %1, line %2 of the banknote list").arg(i).arg(line), kFont));
            document.appendPage(page);
        }
        // A factory and not a ready filter, so each format starts with a fresh object when its
        // turn comes.
        struct Case {
            const char *file;
            std::function<std::unique_ptr<ExportFilter>()> make;
        };
        const Case cases[] = {
            {"report.pdf", [] { return std::make_unique<PdfExportFilter>(); }},
            {"report.xls", [] { return std::make_unique<XlsExportFilter>(); }},
            {"report.rtf", [] { return std::make_unique<RtfExportFilter>(); }},
            {"report.xml", [] { return std::make_unique<SpreadsheetXmlExportFilter>(); }},
            {"report.html", [] { return std::make_unique<HtmlExportFilter>(); }},
            {"report.txt", [] { return std::make_unique<TextExportFilter>(); }},
            {"report.csv", [] { return std::make_unique<CsvExportFilter>(); }},
            {"report.dbf", [] { return std::make_unique<DbfExportFilter>(); }},
            {"report.odt", [] { return std::make_unique<OdtExportFilter>(); }},
            {"report.ods", [] { return std::make_unique<OdsExportFilter>(); }},
            {"page.jpg", [] { return std::make_unique<PageImageExportFilter>(PageImageExportFilter::Format::Jpeg); }},
            {"page.bmp", [] { return std::make_unique<PageImageExportFilter>(PageImageExportFilter::Format::Bmp); }},
            {"page.gif", [] { return std::make_unique<PageImageExportFilter>(PageImageExportFilter::Format::Gif); }},
        };
        // the earlier files (a picture export writes one file per page: page1.jpg, ...)
        for (const Case &c : cases) {
            // Turns "page.jpg" into "page1.jpg"; all other names are used as they stand.
            const QString name = QString::fromLatin1(c.file).startsWith(QLatin1String("page"))
                ? QString::fromLatin1(c.file).replace(QLatin1String("page."), QLatin1String("page1."))
                : QString::fromLatin1(c.file);
            // Each file's content holds its own name, so the loop at the end can tell that every
            // file is still itself without keeping a copy of the contents.
            ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(name), "earlier " + name.toUtf8()));
        }
        // Only now, after the earlier files have been written, is the disk filled. The list taken
        // next includes the filling file, which the last loop passes over because its content is
        // not of this test's making.
        ASSERT_TRUE(vxtest::fillFileSystem(folder, 8 * 1024));
        const QStringList before = filesIn(folder);
        QList<int> pages;
        for (int i = 0; i < document.pageCount(); ++i)
            pages << i;
        PageRenderer renderer;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.file);
            const bool picture = QByteArray(c.file).startsWith("page");
            std::unique_ptr<ExportFilter> filter = c.make();
            QString error;
            // Picture formats get two pages, indexes 30 and 31, which are the first of the text
            // pages; the other formats get all 60 pages.
            EXPECT_FALSE(filter->write(document, picture ? QList<int>{30, 31} : pages, QDir(folder).filePath(QString::fromLatin1(c.file)),
                                       renderer, ExportProgress(), &error));
            // The filter returns the plain text about the full disk. The file's name is added
            // around it further up, as the message checked in the printing test shows.
            EXPECT_EQ(error, RS(SiLang::rsDiskFull));
            // Checked after every format and not just at the end, so a leftover is blamed on the
            // format that made it.
            EXPECT_EQ(filesIn(folder), before);
        }
        for (const QString &name : before) {
            if (name != QLatin1String("filler")) {
                EXPECT_EQ(vxtest::readFileBytes(QDir(folder).filePath(name)), "earlier " + name.toUtf8());
            }
        }
        return;
    }
    if (!vxtest::ChildRun::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    EXPECT_TRUE(vxtest::ChildRun::passedOnSmallFileSystem(QStringLiteral("full disk"), vxtest::emptyFolder(QStringLiteral("full")), 2048));
}

// An HTML report with pictures exported again and again, each export killed right before or right
// after its page takes the name: at every moment the page under the name shows pictures of its own
// export, all of them there, and no later export removes them while that page stands.
TEST(ReportExportTest, AnHtmlPageAndItsPicturesAreReplacedTogether)
{
    // an export's pages name it, and its pictures are all of its colour
    const auto fill = [](PreparedDocument &document, const QString &colour) {
        for (int i = 0; i < 2; ++i) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(QColor(colour));
            // One corner dot differs, so the two pictures have different bytes and cannot be taken
            // for one. The middle of both keeps the export's colour, and that is the dot shown()
            // reads.
            image.setPixelColor(0, 0, i == 0 ? QColor(Qt::white) : QColor(Qt::black)); // two pictures
            ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
            page.addItem(ReportItem::makeText(QRectF(20, 20, 150, 10), QStringLiteral("export %1").arg(colour), kFont));
            page.addItem(ReportItem::makePicture(QRectF(100, 40, 30, 30), vxtest::pictureBytes(image, "PNG")));
            document.appendPage(page);
        }
    };
    const auto exportTo = [&](const QString &page, const QString &colour) {
        HtmlExportFilter html;
        PreparedDocument document;
        fill(document, colour);
        QString error;
        return html.write(document, {0, 1}, page, PageRenderer(), ExportProgress(), &error);
    };
    if (vxtest::childRole() == QLatin1String("export")) {
        // Four lines: the page's path, the colour, the moment to stop at ("before" or "after") and
        // the sign's path.
        const QStringList a = vxtest::childArgument().split(QLatin1Char('\n'));
        const QString page = a.value(0);
        const bool after = a.value(2) == QLatin1String("after");
        const QString sign = a.value(3);
        // the hook stays set while it runs (it reads what it captured) and goes with the locals
        // it reads
        bool stopped = false;
        g_aroundRename = [&](const char *to, bool done) {
            // Only the rename onto the page itself counts, and only on the wanted side of it: for
            // "before" the hook stops at the call with done false, for "after" at the one with
            // done true. Renames of pictures and other files go through.
            if (stopped || done != after || QFile::decodeName(to) != page)
                return;
            // Set before the sign is written, since committing it may itself come through this
            // hook. That nested call returns at once and the sign is put in place.
            stopped = true;
            QSaveFile file(sign);
            file.open(QIODevice::WriteOnly);
            file.commit();
            ::pause(); // until the test kills this process
        };
        exportTo(page, a.value(1));
        g_aroundRename = nullptr;
        ADD_FAILURE() << "the export ended";
        return;
    }
    const QString folder = vxtest::emptyFolder(QStringLiteral("html-pictures"));
    const QString page = folder + QStringLiteral("/list.html");
    // The export whose page stands under the name, once every picture it shows is there and of it.
    const auto shown = [&]() -> QString {
        // Works from the page alone: the colour comes from its text "export red", and each src
        // gives a picture's path relative to the folder. A page that pointed to pictures of
        // another export, or to removed ones, fails here.
        const QString html = QString::fromUtf8(vxtest::readFileBytes(page));
        const QString colour = QRegularExpression(QStringLiteral("export (\\w+)")).match(html).captured(1);
        QRegularExpressionMatchIterator pictures = QRegularExpression(QStringLiteral("src=\"([^\"]+)\"")).globalMatch(html);
        int count = 0;
        for (; pictures.hasNext(); ++count) {
            const QString picture = pictures.next().captured(1);
            const QImage image(QDir(folder).filePath(picture));
            EXPECT_FALSE(image.isNull()) << picture.toStdString();
            if (!image.isNull()) {
                // Dot 4, 4 is the middle of the 8 by 8 picture, away from the corner dot that
                // tells the two pictures apart.
                EXPECT_EQ(image.pixelColor(4, 4), QColor(colour)) << picture.toStdString();
            }
        }
        EXPECT_EQ(count, 2);
        return colour;
    };
    ASSERT_TRUE(exportTo(page, QStringLiteral("red")));
    EXPECT_EQ(shown(), QStringLiteral("red"));
    // The colour names the export, the moment is the side of the page's rename it is killed on,
    // and shown is the export whose page must stand afterwards.
    struct Kill {
        const char *colour;
        const char *moment;
        const char *shown;
    };
    // two exports killed before the page's rename (the second sweeps what the first left), one after it
    for (const Kill &kill : {Kill{"blue", "before", "red"}, Kill{"green", "before", "red"}, Kill{"yellow", "after", "yellow"}}) {
        SCOPED_TRACE(kill.colour);
        const QString sign = vxtest::tempPath(QStringLiteral("html-%1.sign").arg(QLatin1String(kill.colour)));
        vxtest::ChildRun child(QStringLiteral("export"), page + QLatin1Char('\n') + QLatin1String(kill.colour) + QLatin1Char('\n')
                                                             + QLatin1String(kill.moment) + QLatin1Char('\n') + sign);
        child.start();
        ASSERT_TRUE(child.waitForFile(sign));
        child.kill();
        // Blue and green die before the rename, so the red page must still stand with its red
        // pictures, even after green has cleaned up behind blue. Yellow dies just after it, so its
        // page counts and must already have its own pictures.
        EXPECT_EQ(shown(), QLatin1String(kill.shown));
    }
    ASSERT_TRUE(exportTo(page, QStringLiteral("magenta")));
    EXPECT_EQ(shown(), QStringLiteral("magenta"));
    // nothing left of the others: the page and one folder of pictures in the page's pictures folder
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("list.html"), QStringLiteral("list_files")}));
    // Five exports have written pictures by now; the one folder left is that of magenta, whose
    // pictures were checked just above.
    EXPECT_EQ(QDir(folder + QStringLiteral("/list_files")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

// Earlier versions moved the pictures folder aside while they put the new one and then the page in
// place; what an export killed there left is put right by the next export: the page under the name
// gets its own pictures back.
TEST(ReportExportTest, PicturesThatEarlierVersionsMovedAsideGoBackToTheirPage)
{
    const QString mark = RunTemporaries::processMark();
    // no process has an id above the largest the system gives
    const QString gone = QStringLiteral("vx%1-4194305-12345-").arg(mark.mid(2, 4));
    struct Case {
        const char *name;
        const char *folder;
        bool newFolder;   // the killed export's pictures took the folder's name
        bool pageWaiting; // its page had not taken the name
        QByteArray shown;
    };
    // The page still waiting under its temporary name decides the outcome. If it is there, the
    // page under the real name is the old one, so the old pictures go back, even when new ones
    // already hold the folder's name. If it is gone, the new page took the name, so the new
    // pictures stay and those moved aside are removed.
    const Case cases[] = {
        {"between the two folders", "aside-between", false, true, "old picture"},
        {"before the page", "aside-before", true, true, "old picture"},
        {"after the page", "aside-after", true, false, "new picture"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = vxtest::emptyFolder(QString::fromLatin1(c.folder));
        ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("/list.html"), "<img src=\"list_files/1.png\">"));
        const QString aside = folder + QStringLiteral("/.list_files.old.") + gone + QStringLiteral("AbC123");
        QDir().mkpath(aside);
        ASSERT_TRUE(vxtest::writeFileBytes(aside + QStringLiteral("/1.png"), "old picture"));
        if (c.newFolder) {
            QDir().mkpath(folder + QStringLiteral("/list_files"));
            ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("/list_files/1.png"), "new picture"));
        }
        if (c.pageWaiting) {
            ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("/.list.html.") + gone + QStringLiteral("AbC124"), "new page"));
        }
        // The name passed belongs to another report in the same folder. The cleaning therefore has
        // to work on the folder as a whole and not just on leftovers of the file about to be
        // written.
        removeExportLeftovers(folder + QStringLiteral("/other.pdf"));
        EXPECT_EQ(vxtest::readFileBytes(folder + QStringLiteral("/list_files/1.png")), c.shown);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{QStringLiteral("list.html"), QStringLiteral("list_files")}));
    }
}

// Exports killed half-way leave their temporary files, their pictures folders beside the report and
// their picture folders in the temporary folder; the next report export, of whatever format,
// removes them all, but not those of an export another program is running.
TEST(ReportExportTest, TheNextExportRemovesWhatKilledExportsLeftButNotALiveOnes)
{
    const auto filterFor = [](const QString &suffix) -> std::unique_ptr<ExportFilter> {
        if (suffix == QLatin1String("html"))
            return std::make_unique<HtmlExportFilter>();
        if (suffix == QLatin1String("odt"))
            return std::make_unique<OdtExportFilter>();
        if (suffix == QLatin1String("ods"))
            return std::make_unique<OdsExportFilter>();
        return std::make_unique<PdfExportFilter>();
    };
    PreparedDocument document;
    fillDocument(document, 3);
    PageRenderer renderer;
    if (vxtest::childRole() == QLatin1String("export")) {
        const QStringList a = vxtest::childArgument().split(QLatin1Char('\n'));
        QString error;
        // The callback stops the child at the first progress report, when the temporary files and
        // folders exist but the export is not finished. The sign is committed before the pause,
        // since nothing runs after it.
        filterFor(QFileInfo(a.value(0)).suffix())->write(document, {0, 1, 2}, a.value(0), renderer, [&](int, int) {
            QSaveFile sign(a.value(1));
            sign.open(QIODevice::WriteOnly);
            sign.commit();
            ::pause(); // until the test kills this process
            return true;
        }, &error);
        ADD_FAILURE() << "the export ended";
        return;
    }
    // the children's temporary folder (see ChildRun) is this test's too
    qputenv("TMPDIR", QFile::encodeName(vxtest::testHome()));
    const QString folder = vxtest::emptyFolder(QStringLiteral("reports"));
    // Lists files and folders, hidden ones too, because an export may keep either beside the
    // report. The result is sorted by name.
    const auto entries = [&folder] { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name); };
    const auto pictureFolders = [] { return QDir(QDir::tempPath()).entryList({QStringLiteral("varnex-report-*")}, QDir::Dirs); };
    const auto exportUntilFirstPage = [&](vxtest::ChildRun &child, const QString &sign) {
        child.start();
        return child.waitForFile(sign);
    };
    const QString liveSign = vxtest::tempPath(QStringLiteral("live"));
    // This export stays paused, and so alive, through the first cleaning below. It proves that the
    // cleaning tells a running process's files from those of a dead one.
    vxtest::ChildRun live(QStringLiteral("export"), folder + QStringLiteral("/live.html\n") + liveSign);
    ASSERT_TRUE(exportUntilFirstPage(live, liveSign));
    const QStringList liveFiles = entries();
    EXPECT_EQ(liveFiles.size(), 2) << "the page and its pictures folder";
    // all at once: each export would remove what the one before left
    std::vector<std::unique_ptr<vxtest::ChildRun>> killed;
    for (const QString &name : {QStringLiteral("report.html"), QStringLiteral("report.odt"), QStringLiteral("sheet.ods"), QStringLiteral("list.pdf")}) {
        const QString sign = vxtest::tempPath(name + QStringLiteral(".sign"));
        killed.push_back(std::make_unique<vxtest::ChildRun>(QStringLiteral("export"), folder + QLatin1Char('/') + name + QLatin1Char('\n') + sign));
        ASSERT_TRUE(exportUntilFirstPage(*killed.back(), sign)) << name.toStdString();
    }
    for (auto &child : killed)
        child->kill();
    EXPECT_EQ(entries().size(), liveFiles.size() + 5) << "four files and a pictures folder";
    // Picture folders in the temporary folder, made by the killed exports. The running HTML export
    // has none there, which is why the list can be expected empty further down while that export
    // is still alive.
    EXPECT_EQ(pictureFolders().size(), 2);

    QueuedDialogResponder responder;
    const auto exportPdf = [&] {
        // Both answers are queued anew on each call, as every export uses up one options dialog
        // and one file name.
        responder
            .expectExec([](QDialog *d) {
                qobject_cast<ExportOptionsDialog *>(d)->btnOK->click();
                return QDialog::Rejected;
            })
            .expectPath(Dialogs::Kind::SaveFile, folder + QStringLiteral("/other.pdf"));
        PdfExportFilter pdf;
        return runExport(pdf, document, renderer, ExportRequest());
    };
    ASSERT_TRUE(exportPdf());
    // Everything of the four killed exports is gone, and what the running one had is unchanged.
    // "other.pdf" sorts after those names, so it can simply be added at the end of the expected
    // list.
    EXPECT_EQ(entries(), QStringList(liveFiles) << QStringLiteral("other.pdf"));
    EXPECT_EQ(pictureFolders(), QStringList());
    // Once killed, the live export's files become leftovers like the others, and the next export
    // has to remove them. Only the finished other.pdf, written a second time, may remain.
    live.kill();
    ASSERT_TRUE(exportPdf());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("other.pdf")});
}
