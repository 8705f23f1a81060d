/*
 * Exports small collections through the HTML and the picture windows and compares the files
 * written, byte for byte where it matters. A test adds items, builds a window on the same
 * database, queues the answers to the message boxes it expects, and triggers the export, which has
 * finished when trigger() returns. The queue must be filled first, because the boxes come up
 * inside that call. The last tests check the plain helper functions that name, escape and write
 * the files, without a database or window.
 */
#include "CollectionFiller.h"
#include "SkipReasons.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "data/DataModuleVarnexTemp.h"
#include "exchange/ExportFiles.h"
#include "exchange/frmVarnexExportDataToHTML.h"
#include "exchange/frmVarnexExportImages.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <gtest/gtest.h>

using vx::DialogButton;
using vx::Dialogs;
using vx::FbConnection;
using vx::FbStatement;
using vx::FbTransaction;

namespace {

// Sample pictures with a zero byte inside, so code that took them for C strings would cut them
// short. The literal is split after \xE0 because f and b are hex digits and would be read as part
// of the escape. The two differ, so a swapped front and back shows.
const QByteArray kFront = QByteArrayLiteral("\xFF\xD8\xFF\xE0" "front\x00\x01" "picture");
const QByteArray kBack = QByteArrayLiteral("\xFF\xD8\xFF\xE0" "back\x00\x02");

// Gives a test its own copy of the template database and an empty folder. Windows are locals of
// the test body, so they are gone before db and temp, to which they hold pointers, are destroyed.
class ExportHtmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.setDatabase(vxtest::copyTemplateDatabase());
        db.open();
        folder = vxtest::tempPath(QStringLiteral("html"));
        // Leftovers of an earlier run would spoil the tests that count the files in this folder.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    // Returns the new ID, from which the picture file names are made. A picture not given is
    // passed as a null value. The commit is needed because the export reads in a different
    // transaction, which would not see a pending row.
    qint64 addItem(const QString &name, const QVariant &front = QVariant(), const QVariant &back = QVariant())
    {
        FbTransaction tr(db);
        const qint64 id = FbStatement::scalar(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, IMAGE_FRONT_SMALL, IMAGE_BACK_SMALL) "
                                                                 "VALUES (?, ?, ?) RETURNING ID"),
                                              {name, front, back})
                              .toLongLong();
        tr.commit();
        return id;
    }

    // Sources, counts and the custom field list are set before show(), and the choices are clicked
    // afterwards as a user would. With NAME as the single custom field, an item has one text line
    // in the page, which keeps the expected markup short.
    std::unique_ptr<TfrmVarnexExportDataToHTML> htmlWindow(int items)
    {
        auto w = std::make_unique<TfrmVarnexExportDataToHTML>();
        w->setSources(&db, &temp);
        w->FiMainFormItems = w->FiAllItems = items;
        w->FstCustomExportFields = {QStringLiteral("NAME")};
        w->show();
        w->rbPar12->click();
        w->rbPar23->click();
        return w;
    }

    // Counterpart of htmlWindow() for the picture export, which has no temporary data module and
    // no field choice to set.
    std::unique_ptr<TfrmVarnexExportImages> imagesWindow(int items)
    {
        auto w = std::make_unique<TfrmVarnexExportImages>();
        w->setSources(&db);
        w->FiMainFormItems = w->FiAllItems = items;
        w->show();
        w->rbPar12->click();
        return w;
    }

    FbConnection db;
    TDMVarnexTemp temp;
    QString folder;
    // Answers message boxes from the queue filled by expectMessage() and keeps their texts; what
    // it reports through the callback fails the test.
    vx::QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

TEST_F(ExportHtmlTest, WritesTheIndexTableAndThePictures)
{
    // One item with both pictures, one with a front only and one with none cover the three cases
    // of the picture cells.
    const qint64 a = addItem(QStringLiteral("A"), kFront, kBack);
    const qint64 b = addItem(QStringLiteral("B"), kFront);
    const qint64 c = addItem(QStringLiteral("C"));
    auto w = htmlWindow(3);
    EXPECT_EQ(w->dbeIndexFilename->text(), QStringLiteral("index.html"));
    // With two items to a row, three items give one full row and one that is only begun.
    EXPECT_EQ(w->dbeColumnCount->value(), 2);
    const QString dest = folder + QStringLiteral("/out");
    w->dbeDestinationPath->setText(dest);
    dialogs.expectMessage(Dialogs::Kind::Information);
    w->acnExport->trigger();
    // The window completes the path with a slash and shows it, while the message has a single
    // slash before index.html.
    EXPECT_EQ(w->dbeDestinationPath->text(), dest + QStringLiteral("/"));
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("3 Records exported to \"%1/index.html\"").arg(dest));

    // Builds the two cells of an item. Both image links are written even for an item without
    // pictures, so B and C have the same markup as A apart from ID and name.
    const auto cells = [&](qint64 id, const QString &name) {
        const QString stem = dest + QStringLiteral("/Images/") + exportPictureStem(id);
        return QStringLiteral("  <td valign=\"top\" width=\"100\">\r\n"
                              "    <img src=\"%1_F.jpg\" width=\"150\">\r\n"
                              "    <img src=\"%1_B.jpg\" width=\"150\"></td>\r\n"
                              "  <td valign=\"top\" width=\"300\">\r\n"
                              "    Name: %2<br>\r\n")
            .arg(stem, name);
    };
    // A and B share the first row; the row break comes after B, and C opens the second row.
    const QString expected = QStringLiteral("<table border=\"0\">\r\n<tr>\r\n") + cells(a, QStringLiteral("A")) + QStringLiteral("\r\n") + cells(b, QStringLiteral("B")) + QStringLiteral("</td>\r\n\r\n") + QStringLiteral("<tr>\r\n")
                             + cells(c, QStringLiteral("C")) + QStringLiteral("\r\n</table>\r\n");
    // The page starts with the three bytes of the UTF-8 byte order mark, which the string built
    // above does not contain.
    EXPECT_EQ(vxtest::readFileBytes(dest + QStringLiteral("/index.html")), "\xEF\xBB\xBF" + expected.toUtf8());

    const QString images = dest + QStringLiteral("/Images/");
    // Three items times two sides: a missing picture still gets its file, so the links in the page
    // have a target. The count also proves that the empty bytes read for B's back below come from
    // an existing file and not from an absent one.
    EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), 6);
    EXPECT_EQ(vxtest::readFileBytes(images + exportPictureStem(a) + QStringLiteral("_F.jpg")), kFront);
    EXPECT_EQ(vxtest::readFileBytes(images + exportPictureStem(a) + QStringLiteral("_B.jpg")), kBack);
    EXPECT_EQ(vxtest::readFileBytes(images + exportPictureStem(b) + QStringLiteral("_B.jpg")), QByteArray());
}

TEST_F(ExportHtmlTest, ValuesAndPathsCannotBreakThePage)
{
    // Holds the characters that mean something in HTML, plus quotes, which the qualifier chosen
    // below must double.
    const QString markup = QStringLiteral("<b>R&D \"x\"</b>");
    const QString arabic = QStringLiteral(u"ورقة نقدية");
    addItem(markup);
    addItem(arabic);
    auto w = htmlWindow(2);
    w->rbPar51->click(); // double quote qualifier
    // A blank, # and % are legal in a folder name but need encoding in a link: an unencoded #
    // would cut the path at the fragment.
    const QString dest = folder + QStringLiteral("/a b#c%d");
    w->dbeDestinationPath->setText(dest);
    dialogs.expectMessage(Dialogs::Kind::Information);
    w->acnExport->trigger();
    // A real parser judges the page, as a browser would. It prints SRC for an image source, TEXT
    // for character data with entities decoded, and TAG for an element the export itself does not
    // write, so an unescaped <b> from the name would show up as "TAG b". The utf-8-sig codec drops
    // the byte order mark.
    const QString script = QStringLiteral(
        "import sys, html.parser\n"
        "class P(html.parser.HTMLParser):\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        for k, v in attrs:\n"
        "            if k == 'src': print('SRC ' + v)\n"
        "        if tag not in ('table', 'tr', 'td', 'img', 'br'): print('TAG ' + tag)\n"
        "    def handle_data(self, data):\n"
        "        if data.strip(): print('TEXT ' + data.strip())\n"
        "p = P(); p.feed(open(sys.argv[1], encoding='utf-8-sig').read())\n");
    const QStringList out = vxtest::runPython(script, {dest + QStringLiteral("/index.html")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The parser hands back the original characters, so the name is compared unescaped but with
    // its quotes doubled: "x" is expected as ""x"".
    EXPECT_TRUE(out.contains(QStringLiteral("TEXT \"Name\": \"") + QString(markup).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QStringLiteral("\""))) << out.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("TEXT \"Name\": \"") + arabic + QStringLiteral("\""))) << out.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(out.join(QLatin1Char('\n')).contains(QStringLiteral("TAG "))) << out.join(QLatin1Char('\n')).toStdString();
    // the browser decodes the percent-encoded source back to the file written
    const QString src = out.filter(QStringLiteral("SRC ")).value(0).mid(4);
    // In the encoded path the blank is %20, # is %23 and the % itself %25, while the slashes stay
    // as they are.
    EXPECT_TRUE(src.startsWith(folder + QStringLiteral("/a%20b%23c%25d/Images/"))) << src.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QUrl::fromPercentEncoding(src.toUtf8())));
}

TEST_F(ExportHtmlTest, RefusalsKeepTheEarlierIndex)
{
    addItem(QStringLiteral("A"));
    auto w = htmlWindow(1);
    QDir().mkpath(folder + QStringLiteral("/blocked"));
    // A plain file named Images stands where the picture folder has to go, so that folder cannot
    // be created.
    ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("/blocked/Images"), "a file"));
    ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("/blocked/index.html"), "earlier"));
    // One refusal per row. A single missing folder level is created, but not two, as /missing/out
    // shows; a subfolder in the index name is not created either. The /blocked row uses x.html so
    // that the question about an existing index.html does not come first.
    struct Case {
        QString destination, index, message;
    } cases[] = {
        {QStringLiteral(""), QStringLiteral("index.html"), QStringLiteral("Could not create folder: ''")},
        {folder + QStringLiteral("/missing/out"), QStringLiteral("index.html"), QStringLiteral("Could not create folder: '") + folder + QStringLiteral("/missing/out/'")},
        {folder + QStringLiteral("/blocked"), QStringLiteral("x.html"), QStringLiteral("Could not create folder: '") + folder + QStringLiteral("/blocked/Images/'")},
        {folder + QStringLiteral("/ok"), QStringLiteral("sub/index.html"), QStringLiteral("Could not create file: '") + folder + QStringLiteral("/ok/sub/index.html'")},
        {folder + QStringLiteral("/ok"), QStringLiteral(" "), QStringLiteral("Could not create file: '") + folder + QStringLiteral("/ok/ '")},
    };
    for (const Case &c : cases) {
        // The same window serves the rows one after another, which works because a refusal leaves
        // it open.
        w->dbeDestinationPath->setText(c.destination);
        w->dbeIndexFilename->setText(c.index);
        dialogs.expectMessage(Dialogs::Kind::Warning);
        w->acnExport->trigger();
        EXPECT_EQ(dialogs.texts().last(), c.message);
        EXPECT_TRUE(w->isVisible());
    }
    // an existing index answered No stays as it was
    w->dbeDestinationPath->setText(folder + QStringLiteral("/blocked"));
    w->dbeIndexFilename->setText(QStringLiteral("index.html"));
    // Images is still a plain file here, yet a question is expected and no warning: the index is
    // asked about before the picture folder is tried.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    w->acnExport->trigger();
    EXPECT_EQ(vxtest::readFileBytes(folder + QStringLiteral("/blocked/index.html")), "earlier");
    // The two files are the ones placed by the test. Hidden files are listed as well, so a
    // temporary file left behind would be counted.
    EXPECT_EQ(QDir(folder + QStringLiteral("/blocked")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ExportHtmlTest, PictureExportWritesStoredBytesAndHonoursNoToAll)
{
    const qint64 both = addItem(QStringLiteral("A"), kFront, kBack);
    // The second item holds the back picture's bytes as its front, so a file filled from the wrong
    // item or side differs.
    const qint64 frontOnly = addItem(QStringLiteral("B"), kBack);
    auto w = imagesWindow(2);
    // The preset choice for existing files. It raises no question in this run, since the folder is
    // still empty.
    EXPECT_TRUE(w->rbPar41->isChecked());
    w->dbeDestinationPath->setText(folder);
    dialogs.expectMessage(Dialogs::Kind::Information);
    w->acnExport->trigger();
    const QString f = folder + QStringLiteral("/");
    EXPECT_EQ(vxtest::readFileBytes(f + exportPictureStem(both) + QStringLiteral("_F.jpg")), kFront);
    EXPECT_EQ(vxtest::readFileBytes(f + exportPictureStem(both) + QStringLiteral("_B.jpg")), kBack);
    EXPECT_EQ(vxtest::readFileBytes(f + exportPictureStem(frontOnly) + QStringLiteral("_F.jpg")), kBack);
    EXPECT_FALSE(QFileInfo::exists(f + exportPictureStem(frontOnly) + QStringLiteral("_B.jpg")));
    // Two files for the first item and one for the second: unlike the HTML export, this one writes
    // no empty file for a missing picture.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // again with Ask: the first question answered No to All skips every later existing file
    ASSERT_TRUE(QFile::remove(f + exportPictureStem(frontOnly) + QStringLiteral("_F.jpg")));
    // The second run meets three states: a file changed by hand, a file identical to the stored
    // picture, and a missing one. Rewriting the identical file would leave its bytes the same, so
    // its modification time is kept for comparison.
    ASSERT_TRUE(vxtest::writeFileBytes(f + exportPictureStem(both) + QStringLiteral("_F.jpg"), "mine"));
    const QDateTime before = QFileInfo(f + exportPictureStem(both) + QStringLiteral("_B.jpg")).lastModified();
    auto again = imagesWindow(2);
    again->rbPar43->click();
    again->dbeDestinationPath->setText(folder);
    // Two of the target files exist but a single question is queued, because No to All must also
    // cover the second one. The closing message follows it in the queue.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::NoToAll);
    dialogs.expectMessage(Dialogs::Kind::Information);
    again->acnExport->trigger();
    // The answer moves the choice from Ask to the button that stands for skipping.
    EXPECT_TRUE(again->rbPar42->isChecked());
    EXPECT_EQ(vxtest::readFileBytes(f + exportPictureStem(both) + QStringLiteral("_F.jpg")), "mine");
    EXPECT_EQ(QFileInfo(f + exportPictureStem(both) + QStringLiteral("_B.jpg")).lastModified(), before);
    // No to All holds for existing files; the missing one is still written.
    EXPECT_EQ(vxtest::readFileBytes(f + exportPictureStem(frontOnly) + QStringLiteral("_F.jpg")), kBack);
}

// Selected items: the statements read the pictures of those items and of no other.
TEST_F(ExportHtmlTest, PictureExportOfSelectedItemsReadsOnlyThoseItems)
{
    QList<qint64> ids;
    for (int i = 0; i < 40; ++i)
        ids << addItem(QStringLiteral("N%1").arg(i), kFront, kBack);
    // Three neighbours and one far off: a statement spanning the lowest to the highest ID would
    // also read the items between ids[5] and ids[30].
    const QList<qint64> chosen{ids[3], ids[4], ids[5], ids[30]};
    auto w = std::make_unique<TfrmVarnexExportImages>();
    w->setSources(&db);
    w->FiMainFormItems = w->FiAllItems = 40;
    for (qint64 id : chosen)
        w->FstItemsIDs << QString::number(id);
    // An entry that is not a number and a repeated ID must both be passed over, so the count stays
    // at the four distinct items.
    w->FstItemsIDs << QStringLiteral("not a number") << QString::number(ids[4]);
    w->FiSelectedItems = 4;
    w->show();
    w->rbPar13->click();
    ASSERT_TRUE(w->rbPar13->isChecked());
    w->dbeDestinationPath->setText(folder);
    dialogs.expectMessage(Dialogs::Kind::Information);
    // Tracing starts just before the export and stops right after it, so the inserts and the
    // window's own opening are not in the list.
    vx::FbStatementTrace::start();
    w->acnExport->trigger();
    const QList<vx::FbTracedStatement> statements = vx::FbStatementTrace::stop();

    // Both lists are sorted before the comparison, because the directory order is not the order of
    // writing.
    QStringList written = QDir(folder).entryList(QDir::Files);
    written.sort();
    QStringList wanted;
    for (qint64 id : chosen)
        wanted << exportPictureStem(id) + QStringLiteral("_B.jpg") << exportPictureStem(id) + QStringLiteral("_F.jpg");
    wanted.sort();
    EXPECT_EQ(written, wanted);
    // Runs the traced picture statements again and joins the IDs they return. Comparing with the
    // exact list shows that no other item was read, that none was read twice, and that they came
    // in ascending order.
    QList<int> read;
    for (const vx::FbTracedStatement &s : statements)
        if (s.sql.contains(QStringLiteral("IMAGE_FRONT_SMALL")))
            read += vxtest::integerColumn(db, s.sql);
    EXPECT_EQ(read, (QList<int>{int(ids[3]), int(ids[4]), int(ids[5]), int(ids[30])}));
}

// The closing message of a run finds the progress bar full, however few repaints the run allowed.
TEST_F(ExportHtmlTest, ACancelAtTheFirstRoundEndsTheRunBeforeAnItemIsWritten)
{
    // the items are read beside the window: its first round after the start comes before an item
    // is written, and a cancel there ends the run; the HTML export keeps the earlier index
    for (int i = 0; i < 20; ++i)
        addItem(QStringLiteral("N%1").arg(i), kFront, kBack);
    const QString out = folder + QStringLiteral("/out");
    QDir().mkpath(out);
    ASSERT_TRUE(vxtest::writeFileBytes(out + QStringLiteral("/index.html"), "earlier"));
    auto html = htmlWindow(20);
    // The windows are built before either run, so the loop below can treat both alike through
    // their common base type.
    auto images = imagesWindow(20);
    html->dbeDestinationPath->setText(out);
    images->dbeDestinationPath->setText(folder + QStringLiteral("/pictures"));
    // Only the HTML run meets an existing file, its earlier index, so one answer is enough for
    // both runs.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    struct Case {
        ExportRunDialog *window;
        QProgressBar *bar;
        QAction *exportAction, *cancel;
    } cases[] = {{html.get(), html->ProgressBar, html->acnExport, html->acnCancelClose},
                 {images.get(), images->ProgressBar, images->acnExport, images->acnCancelClose}};
    for (const Case &c : cases) {
        // Keeps -1 if the timer did not fire during the run. A 0 afterwards therefore proves two
        // things: the run was under way, and no item had been counted yet.
        int writtenAtFirstRound = -1;
        // A timer of zero fires as soon as the event loop gets a turn. Here that happens inside
        // trigger(), while the export waits for its items, so the captured locals are still alive.
        QTimer::singleShot(0, c.window, [&] {
            writtenAtFirstRound = c.window->isRunning() ? c.bar->value() : -1;
            c.cancel->trigger();
        });
        c.exportAction->trigger();
        EXPECT_EQ(writtenAtFirstRound, 0) << c.window->objectName().toStdString();
        // A cancel during a run ends the run but does not close the window, although the same
        // action also serves for closing.
        EXPECT_TRUE(c.window->isVisible());
        EXPECT_FALSE(c.window->isRunning());
    }
    EXPECT_EQ(vxtest::readFileBytes(out + QStringLiteral("/index.html")), "earlier");
    // Besides the old index no other file may remain, not even a hidden temporary one.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("index.html")});
}

TEST_F(ExportHtmlTest, AFinishedRunShowsTheProgressFull)
{
    // Notes the bar's value and maximum at the moment a message is asked for, then lets the base
    // class answer from its queue. Checking after trigger() would be too late to tell what the
    // user saw behind the message.
    struct ProgressAtMessage : vx::QueuedDialogResponder {
        using QueuedDialogResponder::QueuedDialogResponder;
        const QProgressBar *bar = nullptr;
        QList<QPair<int, int>> seen;
        DialogButton answerMessage(const Dialogs::Request &request) override
        {
            seen.append({bar->value(), bar->maximum()});
            return QueuedDialogResponder::answerMessage(request);
        }
    } responder([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    const int items = 12;
    for (int i = 0; i < items; ++i)
        addItem(QStringLiteral("N%1").arg(i), kFront, kBack);

    auto html = htmlWindow(items);
    html->dbeDestinationPath->setText(folder + QStringLiteral("/html"));
    // The bar belongs to one window, so it is set anew before each run. The expectation is queued
    // on this responder and not on the fixture's.
    responder.bar = html->ProgressBar;
    responder.expectMessage(Dialogs::Kind::Information);
    html->acnExport->trigger();

    auto images = imagesWindow(items);
    images->dbeDestinationPath->setText(folder + QStringLiteral("/images"));
    responder.bar = images->ProgressBar;
    responder.expectMessage(Dialogs::Kind::Information);
    images->acnExport->trigger();

    // One pair per closing message, HTML first: 12 of 12 in both.
    const QList<QPair<int, int>> full{{items, items}, {items, items}};
    EXPECT_EQ(responder.seen, full);
}

TEST(ExportFiles, NamesAndSources)
{
    // The number is padded with zeros to seven digits, and a longer one is kept whole rather than
    // cut.
    EXPECT_EQ(exportPictureStem(42), QStringLiteral("0000042"));
    EXPECT_EQ(exportPictureStem(123456789), QStringLiteral("123456789"));
    EXPECT_EQ(htmlFileSource(QStringLiteral("/home/u/pics/0000001_F.jpg")), QStringLiteral("/home/u/pics/0000001_F.jpg"));
    // The slash stays a separator, while characters with a meaning in a URL or an HTML attribute
    // become percent codes. The result can stand in a quoted src without further escaping.
    EXPECT_EQ(htmlFileSource(QStringLiteral("/a b/#?%\"<>&")), QStringLiteral("/a%20b/%23%3F%25%22%3C%3E%26"));
    // The & has to be replaced before the other characters, or the & of a fresh &lt; would be
    // escaped again.
    EXPECT_EQ(htmlEscaped(QStringLiteral("<a href=\"x\">&</a>")), QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"));
}

TEST(ExportFiles, AWholeFileReplacesTheEarlierOneOrLeavesItAsItWas)
{
    const QString folder = vxtest::tempPath(QStringLiteral("whole"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/0000001_F.jpg");
    ASSERT_TRUE(writeWholeFile(file, "first"));
    ASSERT_TRUE(writeWholeFile(file, "second"));
    EXPECT_EQ(vxtest::readFileBytes(file), "second");
    EXPECT_TRUE(writeWholeFile(folder + QStringLiteral("/0000001_B.jpg"), QByteArray())); // a missing picture: an empty file
    {
        // The protection lasts for this block. Where it cannot take effect, the test is skipped at
        // this point, since the refused write cannot be produced.
        vxtest::WriteProtection locked(folder);
        if (!locked.active())
            GTEST_SKIP() << vxtest::kNoWriteProtection;
        EXPECT_FALSE(writeWholeFile(file, "third"));
    }
    // The failed write left the content of the last successful one, neither emptied nor half
    // replaced.
    EXPECT_EQ(vxtest::readFileBytes(file), "second");
    EXPECT_FALSE(writeWholeFile(folder + QStringLiteral("/gone/0000002_F.jpg"), "x"));
    // A failed attempt leaves no file of its own, hidden or not.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{QStringLiteral("0000001_B.jpg"), QStringLiteral("0000001_F.jpg")}));
}

} // namespace
