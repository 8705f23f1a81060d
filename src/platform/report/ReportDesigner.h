#pragma once
// The report designer: a modal window on a template. The sheet shows the page with its bands and
// objects as they print (ReportDesignerCanvas), the inspector their properties, the data tree the
// sets and columns of the data source, which are dragged onto bands. Every edit can be undone.
//
// Saving goes through the caller's save handler when one is set: the handler gets the designer
// (its template and file name) and whether a new file is asked for, saves as it sees fit and says
// whether it saved; the designer then writes nothing itself. Without a handler the designer saves
// in place, or asks for a file in the save folder. Closing with unsaved changes asks whether to
// save them; "No" puts the template back as it was last saved.

#include "platform/report/ReportTemplate.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace vx {

class PreparedDocument;
class ReportDataSource;
class ReportDesigner;
class ReportDesignerCanvas;
class ReportDesignerDocument;
class ReportDesignerInspector;
class ReportEngine;
class ReportPictureProvider;
class ReportPreview;

class ReportDesignerSaveHandler
{
public:
    virtual ~ReportDesignerSaveHandler() = default;
    // Saves designer.reportTemplate(); saveAs: a new file is wanted (also when the template has no
    // file yet). True when it saved.
    virtual bool saveReport(ReportDesigner &designer, bool saveAs) = 0;
};

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // The designer edits the caller's template in place; fileName is the file it came from (empty
    // for a template not saved yet).
    explicit ReportDesigner(ReportTemplate &report, const QString &fileName = QString(), QWidget *parent = nullptr);
    ~ReportDesigner() override;

    const ReportTemplate &reportTemplate() const;
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);
    bool isModified() const;

    // The caller keeps the handler; null: the designer saves itself.
    void setSaveHandler(ReportDesignerSaveHandler *handler) { m_saveHandler = handler; }
    void setOpenFolder(const QString &folder) { m_openFolder = folder; }
    void setSaveFolder(const QString &folder) { m_saveFolder = folder; }
    QString openFolder() const { return m_openFolder; }
    QString saveFolder() const { return m_saveFolder; }
    // The data the data tree lists and the preview prepares with (the caller keeps both).
    void setDataSource(ReportDataSource *source, ReportPictureProvider *pictures = nullptr);

    // The designer's own saving, which a save handler may use: the template written whole to a
    // file (a message when it cannot be), and the same after asking for the file.
    bool saveToFile(const QString &fileName);
    bool saveWithDialog();

    ReportDesignerDocument *document() const { return m_document; }
    ReportEngine *engine() const { return m_engine.get(); }
    PreparedDocument *preparedDocument() const { return m_prepared.get(); }

    ReportDesignerCanvas *canvas = nullptr;
    ReportDesignerInspector *inspector = nullptr;
    QTreeWidget *treeData = nullptr;
    ReportPreview *preview = nullptr;
    QTabWidget *tabPages = nullptr;
    QStatusBar *statusBar = nullptr;
    QLabel *labProgress = nullptr;
    QToolButton *btnStop = nullptr;

    QAction *actNew = nullptr;
    QAction *actOpen = nullptr;
    QAction *actSave = nullptr;
    QAction *actSaveAs = nullptr;
    QAction *actPreview = nullptr;
    QAction *actPageSetup = nullptr;
    QAction *actAddBand = nullptr;
    QAction *actAddText = nullptr;
    QAction *actAddPicture = nullptr;
    QAction *actAddLine = nullptr;
    QAction *actAddRectangle = nullptr;
    QAction *actUndo = nullptr;
    QAction *actRedo = nullptr;
    QAction *actCut = nullptr;
    QAction *actCopy = nullptr;
    QAction *actPaste = nullptr;
    QAction *actDelete = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actZoomOut = nullptr;
    QAction *actSnapToGrid = nullptr;
    QMenu *mnuAddBand = nullptr;

public slots:
    void newReport();
    void openReport();
    bool save();
    bool saveAs();
    void previewReport();
    void pageSetup();
    void reject() override;

private:
    void buildActions();
    void buildWindow();
    void fillDataTree();
    void addObject(int kind);
    bool saveTemplate(bool saveAs);
    // Asks whether to save unsaved changes; false when the user cancels (or saving failed).
    bool maySwitchAway(bool revertOnNo);
    void updateTitle();
    void showStatus(const QString &text);
    void setPreparing(bool preparing);

    ReportTemplate &m_report;
    ReportDesignerDocument *m_document = nullptr;
    QString m_fileName;
    ReportDesignerSaveHandler *m_saveHandler = nullptr;
    QString m_openFolder;
    QString m_saveFolder;
    ReportDataSource *m_source = nullptr;
    ReportPictureProvider *m_pictures = nullptr;
    std::unique_ptr<ReportEngine> m_engine;
    std::unique_ptr<PreparedDocument> m_prepared;
    QList<QAction *> m_editing; // actions that are off while a preview is prepared
};

} // namespace vx
