#pragma once
// The home page: the open database's name, size and last backup, the record and country counts,
// the 25 latest items with a front picture as cards, links into the other modules and to the main
// window's database and help commands, and the choice to start with this page.
#include "core/ModuleContracts.h"

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

class CollectionGridPictures;
class QCheckBox;
class QSplitter;
class QTimer;
class QToolButton;
class QAction;
class TfrmVarnexMain;

namespace vx {
class DataSet;
class DataSetModel;
class GridView;
class NavigationBar;
} // namespace vx

// A label that works as a link: clicked() on a left click, underlined while the mouse is over it.
class THomeLink : public QLabel {
    Q_OBJECT
public:
    THomeLink(const QString &name, const QString &caption, QWidget *parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

class TfrmVarnexHome : public QWidget, public vx::IModuleForm {
    Q_OBJECT
public:
    explicit TfrmVarnexHome(QWidget *parent = nullptr);
    ~TfrmVarnexHome() override;

    // vx::IModuleForm
    void FormActivate(bool AForceRefresh) override;
    QWidget *NavBarControl() const override { return FNavBarControl; }
    void SetNavBar(vx::NavigationBar *NavBar) override { FNavBar = NavBar; }
    // Keeps what the page holds for the next start in the settings (the main window closes).
    void SaveUserSettings() { FormDestroy(); }

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void tmrFormShowTimer();
    void tmrFormActiveTimer();
    // Reads the latest items again (only while the main connection is open).
    void LoadLatestAdded();
    void SetDatabaseLabels();
    void SetStatistics();
    void SetPinPicture();
    void imgbtnNavBarMouseDown();
    void tvListDetailsDblClick(int Row);
    // The links.
    void labCollectionBrowseClick();
    void labCollectionAddSingelClick();
    void labCollectionAddAutomaticClick();
    void labCollectionSearchItemsClick();
    void labStatisticsBrowseClick();
    void labDatabaseBackupClick();
    void labDatabaseRestoreClick();
    void labGetHelpClick();
    void labOnlineSupportClick();
    void labAboutClick();

    // Components
    QWidget *pnlNavBar = nullptr;
    QToolButton *imgbtnNavBar = nullptr;
    QPixmap imgPin;
    QPixmap imgUnpin;
    QSplitter *cxSplitter1 = nullptr;
    QWidget *dbgList = nullptr;
    vx::GridView *tvListCardDetails = nullptr;
    vx::DataSet *tabLatestAddes = nullptr;
    vx::DataSetModel *dsLatestAddes = nullptr;
    QLabel *labDatabaseName = nullptr;
    QLabel *labDatabaseSize = nullptr;
    QLabel *labLastBackup = nullptr;
    QLabel *labStatiscticsRecordCount = nullptr;
    THomeLink *labCollectionBrowse = nullptr;
    THomeLink *labCollectionAddSingel = nullptr;
    THomeLink *labCollectionAddAutomatic = nullptr;
    THomeLink *labCollectionSearchItems = nullptr;
    THomeLink *labStatisticsBrowse = nullptr;
    THomeLink *labDatabaseBackup = nullptr;
    THomeLink *labDatabaseRestore = nullptr;
    THomeLink *labGetHelp = nullptr;
    THomeLink *labOnlineSupport = nullptr;
    THomeLink *labAbout = nullptr;
    QCheckBox *chkShowHomeModule = nullptr;
    QTimer *tmrFormShow = nullptr;
    QTimer *tmrFormActive = nullptr;

    // Fields
    vx::NavigationBar *FNavBar = nullptr;
    QWidget *FNavBarControl = nullptr;
    bool FFormShow = false;
    bool FForceRefresh = false;
    QString FDatabaseName;

    // The pictures of the cards, fetched by key and decoded at the size shown.
    CollectionGridPictures *FPictures = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeSections();
    QWidget *makeLatestList();
    void openModule(int Group);
    void triggerMainAction(QAction *TfrmVarnexMain::*Action);
    bool m_shown = false;
};
