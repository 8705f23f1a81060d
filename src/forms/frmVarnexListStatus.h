#pragma once
#include <QDialog>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class StatusListCommands;
class StatusTreeModel;

namespace vx {
class DataSet;
class GridView;
} // namespace vx

// The status editor "Edit Statuses": the status groups and their statuses in one grid, with add,
// insert, rename, delete and the four moves. Every change stays in the two cached sets (and the
// deleted statuses in FDeleteIDs) until "Save and close" writes them in one transaction, the links
// of the deleted statuses first; a save that fails is reported and the editor stays open with the
// changes. "Cancel" drops them.
class TfrmVarnexListStatus : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexListStatus(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexListStatus() override;                         // FormDestroy

    vx::DataSet *tabStatusGroup = nullptr;
    vx::DataSet *tabStatusList = nullptr;
    StatusTreeModel *dsStatus = nullptr;
    vx::GridView *dbgStatus = nullptr;
    QAction *acnAddStatus = nullptr;
    QAction *acnInsertStatus = nullptr;
    QAction *acnAddGroup = nullptr;
    QAction *acnInsertGroup = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnFieldFirst = nullptr;
    QAction *acnFieldUp = nullptr;
    QAction *acnFieldDown = nullptr;
    QAction *acnFieldLast = nullptr;
    QMenu *pmStatusGroup = nullptr;
    QMenu *pmStatusList = nullptr;
    QPushButton *btnSaveExit = nullptr;
    QPushButton *btnCancel = nullptr;
    // The statuses deleted since the editor opened: "12,14,15".
    QString FDeleteIDs;

    void FormShow();
    void btnSaveExitClick();
    void btnCancelClick();
    void acnAddStatusExecute();
    void acnInsertStatusExecute();
    void acnAddGroupExecute();
    void acnInsertGroupExecute();
    void acnEditExecute();
    void acnDeleteExecute();
    void acnFieldFirstExecute() { MoveRecord(1); }
    void acnFieldUpExecute() { MoveRecord(2); }
    void acnFieldDownExecute() { MoveRecord(3); }
    void acnFieldLastExecute() { MoveRecord(4); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetDataSetStatus();
    // 1 first, 2 up, 3 down, 4 last.
    void MoveRecord(int AMove);
    void showContextMenu(const QPoint &pos);

    std::unique_ptr<StatusListCommands> m_commands;
};
