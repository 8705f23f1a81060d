/*
 * Builds the modal window in which a report template is laid out, saved and previewed. Edits go
 * through one ReportDesignerDocument, which the canvas, inspector and undo actions share and whose
 * signals keep the title current. The window itself holds the file name, the data source pointer
 * and a single prepared document that each preview refills. Leaving a modified template, whether
 * by new, open or close, first passes through maySwitchAway(). While a preview is prepared,
 * editing is switched off and a request to close only stops the engine.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportDesignerCanvas.h"
#include "platform/report/ReportDesignerDocument.h"
#include "platform/report/ReportDesignerInspector.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowRoom.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace vx {

namespace {

// Set rows and column rows both carry SetRole, but only column rows carry ColumnRole. An empty
// ColumnRole is therefore how mimeData() tells a set from a column.
constexpr int SetRole = Qt::UserRole;
constexpr int ColumnRole = Qt::UserRole + 1;

// The sets and their columns; a column is dragged onto a band as the set's and column's names.
class DataTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override { return {ReportDesignerCanvas::fieldMimeType()}; }
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        // A set row yields no data, and Qt's item views start no drag when the model returns null.
        if (items.isEmpty() || items.first()->data(0, ColumnRole).toString().isEmpty())
            return nullptr;
        // Ownership of the new object passes to the caller, which is the view's drag.
        auto *mime = new QMimeData;
        const QTreeWidgetItem *item = items.first();
        // The payload is the set name, a newline and the column name in UTF-8, such as "Orders",
        // newline, "Total". ReportDesignerCanvas::dropEvent() splits at newlines and takes only
        // exactly two parts, so a name that contains a newline could not be dropped. Change both
        // places together.
        mime->setData(ReportDesignerCanvas::fieldMimeType(),
                      (item->data(0, SetRole).toString() + QLatin1Char('\n') + item->data(0, ColumnRole).toString()).toUtf8());
        return mime;
    }
};

// The open and the save dialog share this filter. It takes the suffix from
// ReportTemplate::FileSuffix, the same constant saveWithDialog() uses to complete a name.
QString templateFilter()
{
    return RS(SiLang::rsDesignerFilter).arg(ReportTemplate::FileSuffix);
}

} // namespace

ReportDesigner::ReportDesigner(ReportTemplate &report, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_report(report), m_fileName(fileName), m_engine(std::make_unique<ReportEngine>()),
      m_prepared(std::make_unique<PreparedDocument>())
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(vx::sizeWithinScreen(QSize(1200, 800), this));
    // The document must exist before buildActions(), which asks its undo stack for actions, and
    // before buildWindow(), which hands it to the canvas and the inspector. buildActions() must in
    // turn run before buildWindow(), because the tool bar is filled with the finished actions.
    m_document = new ReportDesignerDocument(report, this);
    buildActions();
    buildWindow();

    connect(m_document, &ReportDesignerDocument::modifiedChanged, this, &ReportDesigner::updateTitle);
    connect(m_document, &ReportDesignerDocument::changed, this, &ReportDesigner::updateTitle);
    connect(m_engine.get(), &ReportEngine::progressStep, this, [this](int rows) {
        labProgress->setText(RS(SiLang::rsDesignerPreparing)
                                 .arg(QLocale().toString(rows)));
    });
    updateTitle();
}

ReportDesigner::~ReportDesigner()
{
    // the preview lets go of the document before it goes
    preview->setDocument(nullptr);
}

const ReportTemplate &ReportDesigner::reportTemplate() const
{
    return m_document->report();
}

bool ReportDesigner::isModified() const
{
    return m_document->isModified();
}

// Changes only the remembered name and the title; nothing is written or loaded. An empty name
// means the template has no file, so the next save asks for one.
void ReportDesigner::setFileName(const QString &fileName)
{
    m_fileName = fileName;
    updateTitle();
}

// Stores the pointers without taking ownership, so both objects must outlive their use here. A
// null source is allowed and leaves the document without sets and the tree empty. The document
// gets its sets before the inspector reloads. The engine is not told here; previewReport() passes
// it the source each time.
void ReportDesigner::setDataSource(ReportDataSource *source, ReportPictureProvider *pictures)
{
    m_source = source;
    m_pictures = pictures;
    m_document->setDataSets(source ? source->sets() : QList<ReportSetInfo>());
    preview->setPictureProvider(pictures);
    fillDataTree();
    inspector->reload();
}

void ReportDesigner::buildActions()
{
    auto action = [this](const char *name, const QString &text, const QKeySequence &keys = QKeySequence()) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty())
            a->setShortcut(keys);
        // A shortcut works only through a widget its action was added to. Adding each action to
        // the dialog keeps the shortcuts independent of the tool bar.
        addAction(a);
        return a;
    };
    actNew = action("actNew", RS(SiLang::rsDesignerNew), QKeySequence::New);
    actOpen = action("actOpen", RS(SiLang::rsDesignerOpen), QKeySequence::Open);
    actSave = action("actSave", RS(SiLang::rsDesignerSave), QKeySequence::Save);
    actSaveAs = action("actSaveAs", RS(SiLang::rsDesignerSaveAs), QKeySequence::SaveAs);
    actPreview = action("actPreview", RS(SiLang::rsDesignerPreview), QKeySequence(Qt::CTRL | Qt::Key_P));
    actPageSetup = action("actPageSetup", RS(SiLang::rsDesignerPageSetupAction));
    actAddBand = action("actAddBand", RS(SiLang::rsDesignerAddBand));
    actAddText = action("actAddText", RS(SiLang::rsDesignerAddText));
    actAddPicture = action("actAddPicture", RS(SiLang::rsDesignerAddPicture));
    actAddLine = action("actAddLine", RS(SiLang::rsDesignerAddLine));
    actAddRectangle = action("actAddRectangle", RS(SiLang::rsDesignerAddRectangle));
    // The undo stack creates these two actions itself and keeps their text in step with the next
    // command, using the given caption as prefix. They bypass the helper above, so name, shortcut
    // and addAction() are set by hand.
    actUndo = m_document->undoStack()->createUndoAction(this, RS(SiLang::rsDesignerUndo));
    actUndo->setObjectName(QStringLiteral("actUndo"));
    actUndo->setShortcut(QKeySequence::Undo);
    addAction(actUndo);
    actRedo = m_document->undoStack()->createRedoAction(this, RS(SiLang::rsDesignerRedo));
    actRedo->setObjectName(QStringLiteral("actRedo"));
    actRedo->setShortcut(QKeySequence::Redo);
    addAction(actRedo);
    actCut = action("actCut", RS(SiLang::rsDesignerCut), QKeySequence::Cut);
    actCopy = action("actCopy", RS(SiLang::rsDesignerCopy), QKeySequence::Copy);
    actPaste = action("actPaste", RS(SiLang::rsDesignerPaste), QKeySequence::Paste);
    actDelete = action("actDelete", RS(SiLang::rsDesignerDelete), QKeySequence::Delete);
    actZoomIn = action("actZoomIn", RS(SiLang::rsDesignerZoomIn), QKeySequence::ZoomIn);
    actZoomOut = action("actZoomOut", RS(SiLang::rsDesignerZoomOut), QKeySequence::ZoomOut);
    actSnapToGrid = action("actSnapToGrid", RS(SiLang::rsDesignerSnap));
    actSnapToGrid->setCheckable(true);
    // Checked before toggled is connected further down, so the document is not called here. Button
    // and document agree only as long as the document also starts with snapping on.
    actSnapToGrid->setChecked(true);
    // With this context the four shortcuts act only while the focus is in a widget the action was
    // added to, such as this dialog, or in one of its children.
    for (QAction *a : {actCut, actCopy, actPaste, actDelete})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    mnuAddBand = new QMenu(this);
    mnuAddBand->setObjectName(QStringLiteral("mnuAddBand"));
    // One menu entry for each band kind. The lambda captures the kind by value, since the loop
    // variable is gone when the entry is triggered.
    for (ReportBand::Kind kind : allBandKinds()) {
        QAction *a = mnuAddBand->addAction(bandKindCaption(kind));
        a->setObjectName(QStringLiteral("actAddBand") + bandKindName(kind));
        connect(a, &QAction::triggered, this, [this, kind] { m_document->addBand(kind); });
    }
    actAddBand->setMenu(mnuAddBand);

    connect(actNew, &QAction::triggered, this, &ReportDesigner::newReport);
    connect(actOpen, &QAction::triggered, this, &ReportDesigner::openReport);
    connect(actSave, &QAction::triggered, this, &ReportDesigner::save);
    connect(actSaveAs, &QAction::triggered, this, &ReportDesigner::saveAs);
    connect(actPreview, &QAction::triggered, this, &ReportDesigner::previewReport);
    connect(actPageSetup, &QAction::triggered, this, &ReportDesigner::pageSetup);
    connect(actAddText, &QAction::triggered, this, [this] { addObject(int(ReportObject::Kind::Text)); });
    connect(actAddPicture, &QAction::triggered, this, [this] { addObject(int(ReportObject::Kind::Picture)); });
    connect(actAddLine, &QAction::triggered, this, [this] { addObject(int(ReportObject::Kind::Line)); });
    connect(actAddRectangle, &QAction::triggered, this, [this] { addObject(int(ReportObject::Kind::Rectangle)); });
    connect(actCopy, &QAction::triggered, this, [this] {
        const QByteArray bytes = m_document->copySelection();
        // With nothing to copy the clipboard keeps what it had.
        if (bytes.isEmpty())
            return;
        auto *mime = new QMimeData;
        mime->setData(ReportDesignerDocument::clipboardMimeType(), bytes);
        // The clipboard takes ownership of the mime object, so it must not be deleted or reused
        // here.
        QApplication::clipboard()->setMimeData(mime);
    });
    connect(actCut, &QAction::triggered, this, [this] {
        // A selected band has an empty object list, so cutting does nothing for it; only objects
        // can be cut.
        if (m_document->selection().objects.isEmpty())
            return;
        // Copying has to come first, because it reads the selection that the next call removes.
        actCopy->trigger();
        m_document->deleteSelection();
    });
    connect(actPaste, &QAction::triggered, this, [this] {
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        // Clipboard content in another format is ignored without a message. Only a missing target
        // band, reported by a negative index, is worth telling the user.
        if (!mime || !mime->hasFormat(ReportDesignerDocument::clipboardMimeType()))
            return;
        if (m_document->currentBand() < 0)
            showStatus(RS(SiLang::rsDesignerNoBand));
        else
            m_document->paste(mime->data(ReportDesignerDocument::clipboardMimeType()), m_document->currentBand());
    });
    connect(actDelete, &QAction::triggered, m_document, &ReportDesignerDocument::deleteSelection);
    connect(actZoomIn, &QAction::triggered, this, [this] {
        // setZoom() holds the value between 0.25 and 4, so the message reads the zoom back instead
        // of using the requested one. From 1.0 the status shows 125; at 4.0 the request for 4.25
        // is held and it shows 400 again.
        canvas->setZoom(canvas->zoom() + 0.25);
        showStatus(RS(SiLang::rsDesignerZoom).arg(qRound(canvas->zoom() * 100)));
    });
    connect(actZoomOut, &QAction::triggered, this, [this] {
        canvas->setZoom(canvas->zoom() - 0.25);
        showStatus(RS(SiLang::rsDesignerZoom).arg(qRound(canvas->zoom() * 100)));
    });
    connect(actSnapToGrid, &QAction::toggled, m_document, &ReportDesignerDocument::setSnapToGrid);
    // setPreparing() switches these off and on as a group. Zooming and snapping are left out, as
    // they do not alter the template. A new action that edits the template or replaces it belongs
    // in this list.
    m_editing = {actNew, actOpen, actSave, actSaveAs, actPreview, actPageSetup, actAddBand, actAddText, actAddPicture,
                 actAddLine, actAddRectangle, actUndo, actRedo, actCut, actCopy, actPaste, actDelete};
}

// Creates the widgets and wires them together. Those made without a parent here get one when they
// are put into a splitter, scroll area or tab widget, and so are deleted with the dialog. The
// canvas comes before the rulers because they take their scale and position from it.
void ReportDesigner::buildWindow()
{
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {actNew, actOpen, actSave, actSaveAs})
        toolBar->addAction(a);
    toolBar->addSeparator();
    toolBar->addAction(actPreview);
    toolBar->addAction(actPageSetup);
    toolBar->addSeparator();
    toolBar->addAction(actAddBand);
    // The add-band action has no handler of its own, only its menu. InstantPopup makes a click
    // anywhere on the button open that menu.
    if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(actAddBand)))
        button->setPopupMode(QToolButton::InstantPopup);
    for (QAction *a : {actAddText, actAddPicture, actAddLine, actAddRectangle})
        toolBar->addAction(a);
    toolBar->addSeparator();
    for (QAction *a : {actUndo, actRedo, actCut, actCopy, actPaste, actDelete})
        toolBar->addAction(a);
    toolBar->addSeparator();
    for (QAction *a : {actZoomIn, actZoomOut, actSnapToGrid})
        toolBar->addAction(a);

    // the sheet with its rulers
    canvas = new ReportDesignerCanvas(m_document);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrollCanvas"));
    scroll->setWidget(canvas);
    // The canvas works out its own size in relayout(), from the sheet and the zoom, so the scroll
    // area must not stretch it to the viewport.
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *sheet = new QWidget;
    auto *rulerTop = new ReportDesignerRuler(Qt::Horizontal, canvas, sheet);
    auto *rulerLeft = new ReportDesignerRuler(Qt::Vertical, canvas, sheet);
    auto *grid = new QGridLayout(sheet);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(rulerTop, 0, 1);
    grid->addWidget(rulerLeft, 1, 0);
    grid->addWidget(scroll, 1, 1);
    // Scrolling moves the canvas without a layoutChanged signal. The rulers derive their offset
    // from the canvas position while painting, so they have to be repainted here as well.
    for (QScrollBar *bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, rulerTop, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::valueChanged, rulerLeft, qOverload<>(&QWidget::update));
    }

    treeData = new DataTree;
    treeData->setObjectName(QStringLiteral("treeData"));
    treeData->setHeaderLabel(RS(SiLang::rsDesignerData));
    treeData->setDragEnabled(true);
    treeData->setDragDropMode(QAbstractItemView::DragOnly);
    inspector = new ReportDesignerInspector(m_document);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(treeData);
    splitter->addWidget(sheet);
    splitter->addWidget(inspector);
    // Only the middle pane has a stretch factor, so extra window width goes to the sheet.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 760, 400});

    preview = new ReportPreview;
    preview->setObjectName(QStringLiteral("preview"));
    // The preview keeps this one pointer for the life of the window; previewReport() refills the
    // same object instead of replacing it.
    preview->setDocument(m_prepared.get());

    tabPages = new QTabWidget(this);
    tabPages->setObjectName(QStringLiteral("tabPages"));
    // The design page has to stay at index 0, since setPreparing() disables it by that index.
    tabPages->addTab(splitter, RS(SiLang::rsDesignerDesignTab));
    tabPages->addTab(preview, RS(SiLang::rsDesignerPreviewTab));

    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setSizeGripEnabled(false);
    labProgress = new QLabel(statusBar);
    labProgress->setObjectName(QStringLiteral("labProgress"));
    btnStop = new QToolButton(statusBar);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setText(RS(SiLang::rsDesignerStop));
    btnStop->setEnabled(false);
    statusBar->addPermanentWidget(labProgress);
    statusBar->addPermanentWidget(btnStop);
    // The button calls the engine directly. previewReport() then sees the stop through
    // wasStopped() once prepare() returns.
    connect(btnStop, &QToolButton::clicked, m_engine.get(), &ReportEngine::stop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(toolBar);
    layout->addWidget(tabPages, 1);
    layout->addWidget(statusBar);

    connect(canvas, &ReportDesignerCanvas::statusMessage, this, &ReportDesigner::showStatus);
    connect(inspector, &ReportDesignerInspector::statusMessage, this, &ReportDesigner::showStatus);
    fillDataTree();
}

// Rebuilds the tree from nothing, so it can be called again whenever the source changes. During
// construction there is no source yet and the tree stays empty.
void ReportDesigner::fillDataTree()
{
    treeData->clear();
    if (!m_source)
        return;
    for (const ReportSetInfo &set : m_source->sets()) {
        auto *top = new QTreeWidgetItem(treeData, {set.name});
        // Set rows can be expanded but neither selected nor dragged.
        top->setFlags(Qt::ItemIsEnabled);
        top->setData(0, SetRole, set.name);
        for (const ReportColumn &column : set.columns) {
            auto *item = new QTreeWidgetItem(top, {column.name});
            // The set name is repeated on each column row, so mimeData() needs nothing but the
            // dragged item.
            item->setData(0, SetRole, set.name);
            item->setData(0, ColumnRole, column.name);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
}

// Places a new object with starting values at the top left of the current band. Rectangles are in
// millimetres relative to the band's body. Without a current band it only shows a message.
void ReportDesigner::addObject(int kind)
{
    const int band = m_document->currentBand();
    if (band < 0) {
        showStatus(RS(SiLang::rsDesignerNoBand));
        return;
    }
    ReportObject object;
    object.kind = ReportObject::Kind(kind);
    switch (object.kind) {
    case ReportObject::Kind::Text:
        object.font = ReportDesignerDocument::defaultFont();
        // A text object that is not bound to a column gets the size fieldObjectSize() works out
        // for a default-constructed column.
        object.rect = QRectF(QPointF(0, 0), fieldObjectSize(ReportColumn(), m_document->bandWidth()));
        break;
    case ReportObject::Kind::Picture:
        object.rect = QRectF(0, 0, 30, 20);
        break;
    case ReportObject::Kind::Line:
        object.rect = QRectF(0, 0, 50, 0);
        break;
    case ReportObject::Kind::Rectangle:
        object.rect = QRectF(0, 0, 40, 10);
        object.frameSides = ReportItem::AllSides;
        break;
    }
    m_document->addObject(band, object);
    canvas->setFocus(Qt::OtherFocusReason);
}

// True means the caller may go on. Yes goes on only if saving worked, so a cancelled file dialog
// or a write error keeps the template open. revertOnNo is for closing: the template is the
// caller's own object, edited in place, so refused changes must be taken out of it. New and open
// pass false because they replace the content through reset().
bool ReportDesigner::maySwitchAway(bool revertOnNo)
{
    if (!m_document->isModified())
        return true;
    const DialogButton answer = Dialogs::confirm(this,
        RS(SiLang::rsDesignerSaveChanges),
        Dialogs::Buttons::YesNoCancel, DialogButton::Yes);
    if (answer == DialogButton::Yes)
        return saveTemplate(false);
    if (answer == DialogButton::No) {
        if (revertOnNo)
            m_document->revertToSaved();
        return true;
    }
    return false;
}

void ReportDesigner::newReport()
{
    if (!maySwitchAway(false))
        return;
    m_document->reset(ReportDesignerDocument::newTemplate());
    setFileName(QString());
}

// The question about unsaved changes comes before the file dialog. Cancelling that dialog, or
// failing to load, after answering No leaves the edited template in place and still modified.
void ReportDesigner::openReport()
{
    if (!maySwitchAway(false))
        return;
    const QString file = Dialogs::openFile(this, RS(SiLang::rsDesignerOpenCaption),
                                           m_openFolder, templateFilter());
    if (file.isEmpty())
        return;
    ReportTemplate loaded;
    QString error;
    if (!loaded.load(file, &error)) {
        // the template in the designer stays as it is
        Dialogs::error(this, error);
        return;
    }
    m_document->reset(loaded);
    // Set only after a successful load; until then the name still belongs to the template on the
    // sheet.
    setFileName(file);
}

bool ReportDesigner::save()
{
    return saveTemplate(false);
}

bool ReportDesigner::saveAs()
{
    return saveTemplate(true);
}

// Save, save as and the question before leaving all end here. Either the handler or the designer's
// own code does the writing, never both.
bool ReportDesigner::saveTemplate(bool saveAs)
{
    // leaving an editor of the inspector puts its text into the template first
    if (QWidget *focus = QApplication::focusWidget(); focus && inspector->isAncestorOf(focus))
        canvas->setFocus(Qt::OtherFocusReason);
    // A template without a file cannot be saved in place. The flag is raised before the handler is
    // called, so the handler sees it too.
    if (m_fileName.isEmpty())
        saveAs = true;
    const bool saved = m_saveHandler ? m_saveHandler->saveReport(*this, saveAs)
                                     : (saveAs ? saveWithDialog() : saveToFile(m_fileName));
    if (saved) {
        // Needed for the handler's way, where nothing else tells the document. saveToFile() has
        // already marked its own saves.
        m_document->markSaved();
        updateTitle();
    }
    return saved;
}

bool ReportDesigner::saveToFile(const QString &fileName)
{
    QString error;
    if (!m_document->report().save(fileName, &error)) {
        Dialogs::error(this, error);
        return false;
    }
    // Reached only after a successful write, so a failed one leaves name and modified state as
    // they were. Marking comes before setFileName(), whose title update then already drops the
    // star.
    m_document->markSaved();
    setFileName(fileName);
    showStatus(RS(SiLang::rsDesignerSaved).arg(QDir::toNativeSeparators(fileName)));
    return true;
}

bool ReportDesigner::saveWithDialog()
{
    // The dialog opens in the save folder even when the template came from elsewhere: only the
    // last part of the old path is kept, so a file "list" from another folder is proposed as
    // "list" inside the save folder.
    const QString start = m_fileName.isEmpty() ? m_saveFolder
                                               : QDir(m_saveFolder).filePath(QFileInfo(m_fileName).fileName());
    QString file = Dialogs::saveFile(this, RS(SiLang::rsDesignerSaveAsCaption),
                                     start, templateFilter());
    if (file.isEmpty())
        return false;
    // The suffix is compared without regard to case and appended when it differs. A name ending in
    // ".txt" keeps that ending and gets the template suffix after it.
    if (QFileInfo(file).suffix().compare(ReportTemplate::FileSuffix, Qt::CaseInsensitive) != 0)
        file += QLatin1Char('.') + ReportTemplate::FileSuffix;
    return saveToFile(file);
}

void ReportDesigner::pageSetup()
{
    ReportPageSetupDialog dialog(m_document->report().page, this);
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    QString why;
    // The document may refuse the new page and says why. The user then sees the reason as a
    // warning.
    if (!m_document->setPage(dialog.pageSetup(), &why)) {
        Dialogs::warning(this, why);
    }
}

// Called in pairs around prepare(). While true, neither the actions nor the design page can change
// the template the engine is working on; the preview page and the stop button stay usable.
void ReportDesigner::setPreparing(bool preparing)
{
    for (QAction *a : m_editing)
        a->setEnabled(!preparing);
    tabPages->widget(0)->setEnabled(!preparing);
    btnStop->setEnabled(preparing);
    // Only the start is shown here. At the end previewReport() puts the result into the label.
    if (preparing)
        labProgress->setText(RS(SiLang::rsDesignerPreparing).arg(0));
}

void ReportDesigner::previewReport()
{
    // Keeps a second preparation from starting while the first is still filling m_prepared.
    if (m_engine->isPreparing())
        return;
    tabPages->setCurrentWidget(preview);
    m_engine->setDataSource(m_source);
    setPreparing(true);
    const bool ok = m_engine->prepare(m_document->report(), m_prepared.get());
    // The window is made usable again before the outcome is shown, because an error opens a
    // dialog.
    setPreparing(false);
    const QLocale locale;
    // Tested before ok, so that stopping by the user is reported with the number of pages finished
    // and not as an error.
    if (m_engine->wasStopped()) {
        labProgress->setText(RSCount(SiLang::rsDesignerStopped, m_prepared->pageCount())
                                 .arg(locale.toString(m_prepared->pageCount())));
    } else if (!ok) {
        labProgress->clear();
        Dialogs::error(this, m_engine->errorString());
    } else {
        labProgress->setText(RSCount(SiLang::rsDesignerPages, m_prepared->pageCount()).arg(locale.toString(m_prepared->pageCount())));
        // Only the first warning fits the status line; the others are not shown.
        if (!m_engine->warnings().isEmpty())
            showStatus(m_engine->warnings().constFirst());
    }
    preview->setZoomMode(PageView::ZoomMode::PageWidth);
}

// QDialog sends both the Escape key and the window's close button through reject(), so the checks
// here cover each of them.
void ReportDesigner::reject()
{
    if (m_engine->isPreparing()) {
        // the first close stops the preparation; the window stays
        m_engine->stop();
        return;
    }
    if (!maySwitchAway(true))
        return;
    QDialog::reject();
}

void ReportDesigner::updateTitle()
{
    const QString name = m_fileName.isEmpty() ? RS(SiLang::rsDesignerUntitled)
                                              : QFileInfo(m_fileName).fileName();
    // A star after the title marks unsaved changes. The document's signals call this after edits
    // and whenever its modified state changes.
    setWindowTitle(RS(SiLang::rsDesignerTitle).arg(name)
                   + (m_document->isModified() ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::showStatus(const QString &text)
{
    // The message disappears after 10 seconds. Progress has its own permanent label, which
    // messages do not cover.
    statusBar->showMessage(text, 10000);
}

} // namespace vx
