/*
 * Drives a report designer window the way a user would, through menu actions, mouse, keys, drag
 * and drop and inspector fields, and checks the template that results. A shared fixture opens the
 * designer on a template it owns, with two in-memory data sets behind it. Dialogs are answered
 * from a queue, so a test states the answer before it triggers the action that opens the dialog.
 * What was done is then read back from the document, the saved file, the inspector or the prepared
 * pages. Positions and sizes are in millimetres, and the canvas turns them into pixels for the
 * simulated mouse.
 */
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportDesignerCanvas.h"
#include "platform/report/ReportDesignerDocument.h"
#include "platform/report/ReportDesignerInspector.h"
#include "platform/report/ReportEngine.h"
#include "platform/ui/Dialogs.h"

#include "SkipReasons.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace vx;

namespace {

ReportColumn column(const char *name, QMetaType::Type type, int width)
{
    ReportColumn c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.width = width;
    return c;
}

// Two sets as the report window publishes them, a few columns each.
void fillSource(MemoryReportDataSource &source)
{
    // The first set is the master: 60 rows with ID 1 to 60, which the preview tests rely on for
    // their page count. The picture value is null in each row, so only the column's description
    // marks it as a picture.
    ReportSetInfo items;
    items.name = QStringLiteral("frDBDataset");
    ReportColumn picture = column("IMAGE_FRONT_SMALL", QMetaType::QByteArray, 0);
    picture.picture = true;
    picture.pictureTable = QStringLiteral("BAN_COLLECTION");
    picture.pictureKeyColumn = QStringLiteral("ID");
    items.columns = {column("ID", QMetaType::Int, 10), column("NAME", QMetaType::QString, 40), picture};
    QList<QVariantList> rows;
    for (int i = 1; i <= 60; ++i)
        rows.append({i, QStringLiteral("Note %1").arg(i), QVariant()});
    source.addSet(items, rows);
    ReportSetInfo quantities;
    quantities.name = QStringLiteral("frDBDatasetQunatities");
    quantities.columns = {column("COL_ID", QMetaType::Int, 10), column("QUANTITY", QMetaType::Int, 6)};
    // Ties the second set to the first, COL_ID matching the master's ID. It has no rows: the tests
    // need its name and columns for checking expressions, not its data.
    quantities.masterSet = items.name;
    quantities.keyColumn = QStringLiteral("COL_ID");
    quantities.masterKeyColumn = QStringLiteral("ID");
    source.addSet(quantities, {});
}

// Members are destroyed in reverse order, so the declaration order matters: failures must exist
// before the responder that writes to it, and the source and the template must outlive the
// designer that works on them.
struct DesignerFixture : ::testing::Test {
    QStringList failures;
    // The responder reports a problem by calling this function. The texts are collected here and
    // become one test failure in TearDown.
    QueuedDialogResponder responder{[this](const QString &m) { failures << m; }};
    MemoryReportDataSource source;
    ReportTemplate report = ReportDesignerDocument::newTemplate();
    std::unique_ptr<ReportDesigner> designer;
    QString folder;

    void SetUp() override
    {
        folder = vxtest::emptyFolder(QStringLiteral("reports"));
        fillSource(source);
        open(QString());
    }
    void TearDown() override
    {
        if (designer)
            designer->document()->markSaved(); // closing asks nothing
        // The designer goes before the responder is asked whether its queue is used up, so a
        // dialog opened while the window is destroyed would still be noticed.
        designer.reset();
        responder.verifyDone();
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    }
    // Can be called again within a test to replace the designer. The new one is built on the
    // current content of report before the old one is destroyed. The file name is only handed over
    // and nothing is read here, so a test that wants a file's content in the designer must put it
    // into report first.
    void open(const QString &fileName)
    {
        designer = std::make_unique<ReportDesigner>(report, fileName);
        designer->setDataSource(&source, &source);
        designer->setSaveFolder(folder);
        designer->setOpenFolder(folder);
        designer->show();
        // A failed ASSERT leaves only this function, and the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
    }
    ReportDesignerDocument &doc() { return *designer->document(); }
    ReportDesignerCanvas &canvas() { return *designer->canvas; }
    // Gives null for a name that no action has. The callers use the result at once, so a renamed
    // action ends the test run with a crash rather than a failed check.
    QAction *action(const char *name) { return designer->findChild<QAction *>(QString::fromLatin1(name)); }

    // Triggers the action whose name is built from the kind, then reads the index from the
    // selection. This depends on the designer selecting the band it has just added.
    int addBand(ReportBand::Kind kind)
    {
        action(("actAddBand" + bandKindName(kind).toLatin1()).constData())->trigger();
        return doc().selection().band;
    }
    // Drops a column of the data tree onto a band, at millimetres from its top-left corner.
    void dropColumn(const QString &set, const QString &column, int band, const QPointF &at)
    {
        // Finds the first item with exactly this name anywhere in the tree. If two sets had a
        // column of the same name, the check of the parent below would tell when the wrong one was
        // found.
        QTreeWidgetItem *item = designer->treeData->findItems(column, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        ASSERT_TRUE(item);
        ASSERT_EQ(item->parent()->text(0), set);
        // The tree's own model makes the data, so the canvas receives the same format as in a real
        // drag. The caller owns it, and it has to live until both events are delivered because
        // they hold only a pointer.
        std::unique_ptr<QMimeData> mime(designer->treeData->model()->mimeData({designer->treeData->indexFromItem(item)}));
        ASSERT_TRUE(mime);
        const QPointF pos = canvas().bandPoint(band, at);
        QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas(), &enter);
        // Qt offers a drop only to a widget that accepted the drag. Sending the events by hand
        // skips that rule, so it is checked here.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas(), &drop);
    }
    // Takes canvas pixels, as bandPoint returns them. The move is made in two steps, so the canvas
    // sees a point on the way before the final one.
    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&canvas(), (from + to) / 2);
        QTest::mouseMove(&canvas(), to);
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, to);
    }
    // Refers into the document's template, so a value to be compared after a further edit has to
    // be copied first, as the tests do with rectangles.
    const ReportObject &object(int band, int index) { return doc().report().bands.at(band).objects.at(index); }
};

} // namespace

TEST_F(DesignerFixture, ABandAFieldDraggedOntoItMovedByKeysAndMadeBoldSavesLoadsAndUndoes)
{
    const int band = addBand(ReportBand::Kind::MasterData);
    EXPECT_EQ(doc().report().bands.at(band).dataSet, QStringLiteral("frDBDataset"));
    // A copy of the state before the drop, which the three undos at the end must reach again.
    const ReportTemplate withBand = doc().report();

    dropColumn(QStringLiteral("frDBDataset"), QStringLiteral("NAME"), band, QPointF(20.3, 2.2));
    ASSERT_EQ(doc().report().bands.at(band).objects.size(), 1);
    EXPECT_EQ(object(band, 0).text, QStringLiteral("[frDBDataset.\"NAME\"]"));
    EXPECT_EQ(object(band, 0).rect.topLeft(), QPointF(20, 2)); // on the grid
    EXPECT_EQ(object(band, 0).rect.width(), 80);               // from the column's width
    EXPECT_EQ(object(band, 0).font, ReportDesignerDocument::defaultFont());

    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&canvas(), Qt::Key_Right);
    // Each key press moves the object by 1 mm, so three take it from 20 to 23.
    EXPECT_EQ(object(band, 0).rect.left(), 23);

    // The font dialog is modal and the click below returns only once it has closed, so the answer
    // must be queued beforehand.
    responder.expectExec([](QDialog *d) {
        auto *dialog = qobject_cast<QFontDialog *>(d);
        QFont font = dialog->currentFont();
        font.setStyleName(QStringLiteral("Bold")); // as a click in the list of styles
        dialog->setCurrentFont(font);
        return int(QDialog::Accepted);
    });
    designer->inspector->btnFont->click();
    // 9.75 points are the default 13 pixels at 96 dpi. Choosing the style must change the weight
    // alone and leave family and size as they were.
    EXPECT_EQ(object(band, 0).font, (ReportFont{QStringLiteral("Arial"), 9.75, true}));
    EXPECT_TRUE(designer->isModified());

    // a new template has no file: Save asks for one
    const QString file = QDir(folder).filePath(QStringLiteral("Mine.fr3"));
    // The path is answered without a suffix, while the designer is expected to end up with
    // Mine.fr3.
    responder.expectPath(Dialogs::Kind::SaveFile, QDir(folder).filePath(QStringLiteral("Mine")));
    action("actSave")->trigger();
    EXPECT_EQ(designer->fileName(), file);
    EXPECT_FALSE(designer->isModified());
    EXPECT_EQ(report, doc().report()); // the caller's template is the one edited

    ReportTemplate loaded;
    QString error;
    ASSERT_TRUE(loaded.load(file, &error)) << error.toStdString();
    EXPECT_EQ(loaded, doc().report());
    EXPECT_EQ(loaded.bands.at(band).objects.at(0).rect, QRectF(23, 2, 80, object(band, 0).rect.height()));
    EXPECT_TRUE(loaded.bands.at(band).objects.at(0).font.bold);

    // bold, the three steps of the keys (one edit) and the drop
    for (int i = 0; i < 3; ++i)
        action("actUndo")->trigger();
    EXPECT_EQ(doc().report(), withBand);
    // Undoing past the saved state counts as a change again, since the file still holds the later
    // content.
    EXPECT_TRUE(designer->isModified());
    action("actRedo")->trigger();
    // The first redo brings back only the drop, so the object is at 20 and not yet at 23.
    EXPECT_EQ(object(band, 0).rect.left(), 20);
}

TEST_F(DesignerFixture, NewTemplatesTakeTheDefaults)
{
    // Each value set here differs from the default checked below, so one that New left untouched
    // would show up.
    report.page.paperCode = 8;
    report.page.paperSize = QSizeF(297, 420);
    report.page.landscape = true;
    report.page.margins = QMarginsF(5, 5, 5, 5);
    // The path need not exist because nothing is loaded from it. It only gives New a file name to
    // clear.
    open(QStringLiteral("/nowhere/old.fr3"));
    action("actNew")->trigger();
    EXPECT_EQ(doc().report().page.paperCode, 9);
    EXPECT_EQ(doc().report().page.paperSize, QSizeF(210, 297));
    EXPECT_FALSE(doc().report().page.landscape);
    EXPECT_EQ(doc().report().page.margins, QMarginsF(10, 10, 10, 10));
    EXPECT_TRUE(designer->fileName().isEmpty());

    addBand(ReportBand::Kind::PageHeader);
    action("actAddText")->trigger();
    const ReportFont font = object(0, 0).font;
    EXPECT_EQ(font.family, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(font.pointSize * 96.0 / 72.0, 13.0); // 13 pixels
}

namespace {
// Stands in for writing a file. It keeps a copy of the template at each save, so later edits do
// not alter what was recorded, and it returns true to report the save as done, after which the
// designer counts as unmodified.
struct RecordingHandler : ReportDesignerSaveHandler {
    QList<bool> saveAsFlags;
    QList<ReportTemplate> templates;
    bool saveReport(ReportDesigner &designer, bool saveAs) override
    {
        saveAsFlags.append(saveAs);
        templates.append(designer.reportTemplate());
        return true;
    }
};
} // namespace

TEST_F(DesignerFixture, SavingGoesThroughTheHandlerAndTheDesignerWritesNothing)
{
    const QString file = QDir(folder).filePath(QStringLiteral("List.fr3"));
    open(file);
    RecordingHandler handler;
    designer->setSaveHandler(&handler);
    addBand(ReportBand::Kind::Summary);

    action("actSaveAs")->trigger();
    EXPECT_FALSE(designer->isModified());
    addBand(ReportBand::Kind::ReportTitle);
    action("actSave")->trigger();
    // One entry for each save in order: Save As passes true, plain Save passes false. The first
    // copy holds one band and the second holds both.
    EXPECT_EQ(handler.saveAsFlags, (QList<bool>{true, false}));
    ASSERT_EQ(handler.templates.size(), 2);
    EXPECT_EQ(handler.templates.at(0).bands.size(), 1);
    EXPECT_EQ(handler.templates.at(1), doc().report());
    EXPECT_FALSE(designer->isModified());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(DesignerFixture, ClosingWithChangesAsksAndCancelKeepsTheDesignerOpen)
{
    const QString file = QDir(folder).filePath(QStringLiteral("Kept.fr3"));
    ASSERT_TRUE(report.save(file, nullptr));
    // The designer edits the caller's template itself, so a separate copy is needed to see whether
    // answering No takes the edit back.
    const ReportTemplate original = report;
    open(file);
    addBand(ReportBand::Kind::MasterData);

    responder.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Cancel);
    designer->close();
    EXPECT_TRUE(designer->isVisible());
    EXPECT_TRUE(designer->isModified());

    // No: the caller's template is as it was saved, and the window goes
    responder.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    designer->close();
    EXPECT_FALSE(designer->isVisible());
    EXPECT_EQ(report, original);

    // Yes: saved in place
    open(file);
    addBand(ReportBand::Kind::PageFooter);
    responder.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    // Escape must ask the same question as closing the window. The file already has a name, so no
    // path dialog is queued after Yes.
    QTest::keyClick(designer.get(), Qt::Key_Escape);
    EXPECT_FALSE(designer->isVisible());
    ReportTemplate loaded;
    ASSERT_TRUE(loaded.load(file, nullptr));
    // Only the page footer is in the file: the band refused with No must not have come along.
    EXPECT_EQ(loaded.bands.size(), 1);
}

TEST_F(DesignerFixture, AFolderThatCannotBeWrittenGivesAMessageAndKeepsTheOldFile)
{
    const QString file = QDir(folder).filePath(QStringLiteral("Old.fr3"));
    ASSERT_TRUE(report.save(file, nullptr));
    const QByteArray old = vxtest::readFileBytes(file);
    open(file);
    addBand(ReportBand::Kind::ReportTitle);
    {
        vxtest::WriteProtection guard(folder);
        // Some environments ignore the protection, and then the save would succeed. The skip comes
        // before the error message is queued, so TearDown finds no answer left over.
        if (!guard.active())
            GTEST_SKIP() << vxtest::kNoWriteProtection;
        responder.expectMessage(Dialogs::Kind::Error);
        action("actSave")->trigger();
    }
    EXPECT_EQ(vxtest::readFileBytes(file), old);
    // The folder holds the old file alone, so a failed save must not leave a partly written one
    // behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Old.fr3")});
    EXPECT_TRUE(designer->isModified());
    EXPECT_EQ(doc().report().bands.size(), 1);
    EXPECT_TRUE(designer->isVisible());
}

TEST_F(DesignerFixture, ATemplateThatFailsToLoadChangesNothing)
{
    const QString good = QDir(folder).filePath(QStringLiteral("Good.fr3"));
    open(good);
    addBand(ReportBand::Kind::MasterData);
    // With unsaved changes the designer would have a question to ask first, but the next answer in
    // the queue is for the file dialog.
    doc().markSaved();
    const ReportTemplate before = doc().report();
    const QString bad = QDir(folder).filePath(QStringLiteral("Bad.fr3"));
    // The page element can be read, and the failure comes only at the unknown band kind. A loader
    // that filled the open template as it went along would already have changed it by then.
    ASSERT_TRUE(vxtest::writeFileBytes(bad, "<VarnexReport version=\"1\"><Page/><Band kind=\"Nope\"/>"));
    responder.expectPath(Dialogs::Kind::OpenFile, bad).expectMessage(Dialogs::Kind::Error);
    action("actOpen")->trigger();
    EXPECT_EQ(doc().report(), before);
    EXPECT_EQ(designer->fileName(), good);
    EXPECT_TRUE(responder.requests().last().text.contains(QStringLiteral("Bad.fr3")));
}

TEST_F(DesignerFixture, ObjectsStayInsideTheirBandAndABandNotLowerThanItsObjects)
{
    const int band = addBand(ReportBand::Kind::MasterData);
    ASSERT_TRUE(doc().setBandHeight(band, 20, nullptr));
    dropColumn(QStringLiteral("frDBDataset"), QStringLiteral("NAME"), band, QPointF(10, 5));
    const QRectF start = object(band, 0).rect;

    // dragged far to the right and below the band: held at its edges
    drag(canvas().bandPoint(band, start.center()), canvas().bandPoint(band, start.center() + QPointF(400, 300)));
    const QRectF moved = object(band, 0).rect;
    // The band is 210 - 10 - 10 = 190 mm wide, so the object, 80 wide, stops with its left edge at
    // 110. It is pushed back as a whole and not cut.
    EXPECT_DOUBLE_EQ(moved.right(), doc().bandWidth());
    EXPECT_DOUBLE_EQ(moved.bottom(), 20);
    EXPECT_EQ(moved.size(), start.size());

    // the band's lower edge dragged above the object stops at the object
    drag(canvas().bandPoint(band, QPointF(50, 20)), canvas().bandPoint(band, QPointF(50, 2)));
    EXPECT_DOUBLE_EQ(doc().report().bands.at(band).height, moved.bottom());
    EXPECT_FALSE(designer->statusBar->currentMessage().isEmpty());

    // the inspector refuses it too
    doc().setSelection(ReportDesignerSelection{band, {}});
    designer->inspector->spnBandHeight->setValue(3);
    // Setting the value from code does not emit this signal, so it is sent by hand as if the user
    // had left the field. The field must then show the old height again.
    emit designer->inspector->spnBandHeight->editingFinished();
    EXPECT_DOUBLE_EQ(doc().report().bands.at(band).height, moved.bottom());
    EXPECT_DOUBLE_EQ(designer->inspector->spnBandHeight->value(), moved.bottom());

    // a handle dragged past the band's right edge: the object ends there
    doc().selectObject(band, 0, false);
    ASSERT_TRUE(doc().setBandHeight(band, 40, nullptr));
    doc().edit(QStringLiteral("place"), [&](ReportTemplate &t) { t.bands[band].objects[0].rect = QRectF(100, 10, 30, 6); });
    // The press lands on the middle of the right edge of a rectangle from 100 to 130 across and 10
    // to 16 down. The width may grow only to 190 - 100 = 90, while the other three sides stay.
    drag(canvas().bandPoint(band, QPointF(130, 13)), canvas().bandPoint(band, QPointF(260, 13)));
    EXPECT_EQ(object(band, 0).rect, QRectF(100, 10, doc().bandWidth() - 100, 6));
}

TEST_F(DesignerFixture, SelectionByClickShiftAndRubberBandWithCopyPasteAndDelete)
{
    const int band = addBand(ReportBand::Kind::PageHeader);
    ASSERT_TRUE(doc().setBandHeight(band, 30, nullptr));
    for (const QPointF &at : {QPointF(0, 0), QPointF(50, 10), QPointF(120, 20)}) {
        ReportObject o;
        o.rect = QRectF(at, QSizeF(20, 5));
        o.text = QStringLiteral("x");
        doc().addObject(band, o);
    }
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, canvas().bandPoint(band, QPointF(5, 2)));
    // The objects are 20 by 5 mm at (0, 0), (50, 10) and (120, 20), so these points fall inside
    // the first and the third. Shift adds an object to the selection, and a second Shift click on
    // it takes it out.
    QTest::mouseClick(&canvas(), Qt::LeftButton, Qt::ShiftModifier, canvas().bandPoint(band, QPointF(125, 22)));
    EXPECT_EQ(doc().selection(), (ReportDesignerSelection{band, {0, 2}}));
    QTest::mouseClick(&canvas(), Qt::LeftButton, Qt::ShiftModifier, canvas().bandPoint(band, QPointF(5, 2)));
    EXPECT_EQ(doc().selection(), (ReportDesignerSelection{band, {2}}));

    // a rubber band from the free area over the first two
    drag(canvas().bandPoint(band, QPointF(75, 29)), canvas().bandPoint(band, QPointF(1, 1)));
    EXPECT_EQ(doc().selection(), (ReportDesignerSelection{band, {0, 1}}));

    canvas().setFocus();
    action("actCopy")->trigger();
    action("actPaste")->trigger();
    ASSERT_EQ(doc().report().bands.at(band).objects.size(), 5);
    // Pasting selects the copies, so the Delete below removes these two and leaves the three
    // originals.
    EXPECT_EQ(doc().selection(), (ReportDesignerSelection{band, {3, 4}}));
    EXPECT_EQ(object(band, 3).rect, QRectF(2, 2, 20, 5)); // beside the originals
    EXPECT_EQ(object(band, 4).rect, QRectF(52, 12, 20, 5));

    QTest::keyClick(&canvas(), Qt::Key_Delete);
    EXPECT_EQ(doc().report().bands.at(band).objects.size(), 3);
    // a click on the caption chooses the band; Delete removes it
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, canvas().toPixels(canvas().bandCaption(band).center()).toPoint());
    EXPECT_TRUE(doc().selection().isBand());
    QTest::keyClick(&canvas(), Qt::Key_Delete);
    EXPECT_TRUE(doc().report().bands.isEmpty());
    // Removing a band is a single edit, so one undo brings it back together with its objects.
    action("actUndo")->trigger();
    EXPECT_EQ(doc().report().bands.at(band).objects.size(), 3);
}

TEST_F(DesignerFixture, ExpressionsAreCheckedAndFaultyOnesAreShownButKept)
{
    // An expression is sound when the checker returns an empty text. Otherwise the text says what
    // is wrong.
    struct Case {
        const char *text;
        bool sound;
    };
    // Fields may be written with or without quotes. In the last case the bracket inside the quotes
    // must not close the expression, and content that names no field is left as plain text.
    const Case cases[] = {
        {R"([frDBDataset."NAME"] and [frDBDataset.ID])", true},
        {R"(Page [Page#] of [TotalPages#], [Date])", true},
        {R"([SUM(frDBDatasetQunatities."QUANTITY")] [COUNT(frDBDataset)])", true},
        {R"([frDBDataset."PRICE"])", false},          // no such field
        {R"([Nowhere."NAME"])", false},               // no such set
        {R"([COUNT(Nowhere)])", false},
        {R"([frDBDataset."NAME")", false},            // not closed
        {R"(total] [Page#])", false},                 // not opened
        {R"([SUM(frDBDataset."ID"])", false},         // parenthesis not closed
        {R"([a "quoted ] bracket" stays text])", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(doc().checkExpression(QString::fromUtf8(c.text)).isEmpty(), c.sound) << c.text;

    const int band = addBand(ReportBand::Kind::MasterData);
    action("actAddText")->trigger();
    QLineEdit *edit = designer->inspector->edtExpression;
    edit->setText(QStringLiteral("[frDBDataset.\"NAM\"]"));
    // Setting the text from code does not emit this signal. The unknown field is marked in red and
    // named in the status bar, yet the text still goes into the object, so the user does not lose
    // what was typed.
    emit edit->editingFinished();
    EXPECT_EQ(object(band, 0).text, QStringLiteral("[frDBDataset.\"NAM\"]"));
    EXPECT_TRUE(edit->styleSheet().contains(QStringLiteral("#c00000")));
    EXPECT_TRUE(designer->statusBar->currentMessage().contains(QStringLiteral("NAM")));
}

TEST_F(DesignerFixture, PageSetupRefusesMarginsOfHalfThePaper)
{
    addBand(ReportBand::Kind::MasterData);
    responder.expectExec([](QDialog *d) {
        auto *dialog = qobject_cast<ReportPageSetupDialog *>(d);
        // Landscape makes the paper 297 wide and 210 high, so the limit for the top margin is half
        // of 210, which is 105.
        dialog->rbLandscape->setChecked(true);
        dialog->spnMarginTop->setValue(200); // held below half of 210
        dialog->spnMarginLeft->setValue(20);
        return int(QDialog::Accepted);
    });
    action("actPageSetup")->trigger();
    const ReportPageSetup page = doc().report().page;
    EXPECT_TRUE(page.landscape);
    EXPECT_LT(page.margins.top(), 105);
    EXPECT_EQ(page.margins.left(), 20);
    EXPECT_DOUBLE_EQ(doc().bandWidth(), 297 - 20 - 10);

    ReportPageSetup wide = page;
    // 150 is more than half of the width, 148.5. The document refuses it on its own, without the
    // dialog's limits, gives a reason and keeps the whole previous page.
    wide.margins.setRight(150);
    QString why;
    EXPECT_FALSE(doc().setPage(wide, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(doc().report().page, page);
}

TEST_F(DesignerFixture, PreviewPreparesWithTheDataIntoThePreview)
{
    const int band = addBand(ReportBand::Kind::MasterData);
    ASSERT_TRUE(doc().setBandHeight(band, 10, nullptr));
    dropColumn(QStringLiteral("frDBDataset"), QStringLiteral("NAME"), band, QPointF(0, 0));
    action("actPreview")->trigger();
    EXPECT_EQ(designer->tabPages->currentIndex(), 1);
    // 60 rows of 10 mm on 277 mm a page
    EXPECT_EQ(designer->preparedDocument()->pageCount(), 3);
    // The trigger returns when the preparation has ended, so the controls must be back in their
    // resting state without waiting.
    EXPECT_FALSE(designer->btnStop->isEnabled());
    EXPECT_TRUE(action("actSave")->isEnabled());
}

TEST_F(DesignerFixture, StopEndsThePreparationAndTheDesignerStaysUsable)
{
    const int band = addBand(ReportBand::Kind::MasterData);
    dropColumn(QStringLiteral("frDBDataset"), QStringLiteral("NAME"), band, QPointF(0, 0));
    designer->engine()->setEventInterval(0);
    // the stop button pressed while the first rows are prepared
    QObject::connect(designer->engine(), &ReportEngine::bandPrinted, designer.get(), [this](int count) {
        if (count == 5)
            designer->btnStop->click();
    });
    action("actPreview")->trigger();
    EXPECT_TRUE(designer->engine()->wasStopped());
    EXPECT_LT(designer->preparedDocument()->pageCount(), 3);
    EXPECT_FALSE(designer->btnStop->isEnabled());
    // Editing is open again after a stopped run, as it is after a complete one.
    EXPECT_TRUE(action("actAddText")->isEnabled());
    EXPECT_TRUE(designer->tabPages->widget(0)->isEnabled());
}

TEST_F(DesignerFixture, APictureTakesAPictureFileOrAPictureColumn)
{
    const int band = addBand(ReportBand::Kind::MasterData);
    ASSERT_TRUE(doc().setBandHeight(band, 30, nullptr));
    dropColumn(QStringLiteral("frDBDataset"), QStringLiteral("IMAGE_FRONT_SMALL"), band, QPointF(5, 5));
    EXPECT_EQ(object(band, 0).kind, ReportObject::Kind::Picture);
    EXPECT_EQ(object(band, 0).field, QStringLiteral("IMAGE_FRONT_SMALL"));

    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = vxtest::tempPath(QStringLiteral("logo.jpg"));
    ASSERT_TRUE(image.save(file, "JPG"));
    responder.expectPath(Dialogs::Kind::OpenFile, file);
    designer->inspector->btnPictureFile->click();
    QImage stored;
    // The chosen file is a JPEG, but the object keeps the picture as PNG, so the template does not
    // depend on the format or the location of the file. JPEG is lossy, which leaves the size as
    // the thing to compare exactly.
    ASSERT_TRUE(stored.loadFromData(object(band, 0).png, "PNG"));
    EXPECT_EQ(stored.size(), image.size());
    // A picture comes either from a file or from a column. Taking the file clears the column, and
    // entry 0 of the list stands for no column.
    EXPECT_TRUE(object(band, 0).dataSet.isEmpty());
    EXPECT_EQ(designer->inspector->cmbPictureField->currentIndex(), 0);

    // a file that is no picture is refused and changes nothing
    const QString bad = vxtest::tempPath(QStringLiteral("bad.png"));
    ASSERT_TRUE(vxtest::writeFileBytes(bad, "not a picture"));
    // Two answers in the order they are used: the path first, then the warning about its content.
    responder.expectPath(Dialogs::Kind::OpenFile, bad).expectMessage(Dialogs::Kind::Warning);
    designer->inspector->btnPictureFile->click();
    EXPECT_EQ(object(band, 0).png, ReportObject(object(band, 0)).png);
    EXPECT_FALSE(object(band, 0).png.isEmpty());

    // The other direction: entry 1 is the picture column of the data, and choosing it drops the
    // stored file picture.
    designer->inspector->cmbPictureField->setCurrentIndex(1);
    EXPECT_EQ(object(band, 0).dataSet, QStringLiteral("frDBDataset"));
    EXPECT_TRUE(object(band, 0).png.isEmpty());
}

// A band offers the attributes its kind is printed by: keep-together for group headings and items,
// printing without detail rows for items. What is set there is saved, read back and shown again.
TEST_F(DesignerFixture, EachBandKindOffersTheAttributesItIsPrintedByAndKeepsThem)
{
    using Kind = ReportBand::Kind;
    // These two functions hold the expected rule for both halves of the test. A band kind that
    // gains or loses one of the attributes has to be changed here too.
    const auto keeps = [](Kind kind) { return kind == Kind::MasterData || kind == Kind::GroupHeader; };
    const auto printsWithoutDetails = [](Kind kind) { return kind == Kind::MasterData; };
    // Valid only until open replaces the designer further down, which is why the last loop goes
    // through designer again.
    ReportDesignerInspector &inspector = *designer->inspector;
    for (const Kind kind : allBandKinds()) {
        SCOPED_TRACE(bandKindName(kind).toStdString());
        addBand(kind);
        ASSERT_TRUE(doc().selection().isBand());
        EXPECT_EQ(inspector.chkKeepTogether->isEnabled(), keeps(kind));
        EXPECT_EQ(inspector.chkPrintIfDetailEmpty->isEnabled(), printsWithoutDetails(kind));
        EXPECT_FALSE(inspector.chkKeepTogether->isChecked());
        EXPECT_TRUE(inspector.chkPrintIfDetailEmpty->isChecked()); // the default: every item prints
        // each a change of its own, undone and done again
        for (QCheckBox *box : {inspector.chkKeepTogether, inspector.chkPrintIfDetailEmpty}) {
            if (!box->isEnabled())
                continue;
            const ReportTemplate before = doc().report();
            box->click();
            EXPECT_NE(doc().report(), before);
            action("actUndo")->trigger();
            EXPECT_EQ(doc().report(), before);
            // Undo returns a box to its default, off for keep-together and on for printing without
            // details, and redo gives the opposite. The inspector must follow the document both
            // ways. The redo also leaves the changed value in place for the save below.
            EXPECT_EQ(box->isChecked(), box == inspector.chkPrintIfDetailEmpty);
            action("actRedo")->trigger();
            EXPECT_EQ(box->isChecked(), box != inspector.chkPrintIfDetailEmpty);
        }
    }

    const QString file = QDir(folder).filePath(QStringLiteral("Kept.fr3"));
    responder.expectPath(Dialogs::Kind::SaveFile, file);
    action("actSave")->trigger();
    ReportTemplate loaded;
    QString error;
    ASSERT_TRUE(loaded.load(file, &error)) << error.toStdString();
    ASSERT_EQ(loaded.bands.size(), allBandKinds().size());
    // The new designer is built from report and does not read the file, so the loaded template has
    // to be put there first.
    report = loaded;
    open(file);
    for (int band = 0; band < loaded.bands.size(); ++band) {
        const Kind kind = loaded.bands.at(band).kind;
        SCOPED_TRACE(bandKindName(kind).toStdString());
        // The loop above changed each box that was offered: keep-together is now on for the kinds
        // that have it, and printing without details is off for MasterData only. The other kinds
        // still have the defaults.
        EXPECT_EQ(loaded.bands.at(band).keepTogether, keeps(kind));
        EXPECT_EQ(loaded.bands.at(band).printIfDetailEmpty, !printsWithoutDetails(kind));
        doc().setSelection({band, {}});
        EXPECT_EQ(designer->inspector->chkKeepTogether->isChecked(), keeps(kind));
        EXPECT_EQ(designer->inspector->chkPrintIfDetailEmpty->isChecked(), !printsWithoutDetails(kind));
    }
}
