#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTimer;
class QWidget;
class StatusTreeModel;

namespace vx {
class DataSet;
class GridView;
} // namespace vx

// The status picker "Statuses": every status by group with a tick, for one item (FID set, FListType
// 0: the item's statuses start ticked, the others unticked) or for many items (FID empty, FListType
// 1: every tick starts empty, which means "leave as it is", and clicks cycle empty, ticked,
// unticked). The caller reads tabStatusList (CHECKED 1, 0 or empty) and chkRemoveStatus after OK;
// the picker writes nothing.
class TfrmVarnexMultiSelectStatus : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexMultiSelectStatus(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexMultiSelectStatus() override;

    QGroupBox *grpStatus = nullptr;
    vx::DataSet *tabStatusGroup = nullptr;
    vx::DataSet *tabStatusList = nullptr;
    vx::DataSet *tabTemp = nullptr;
    StatusTreeModel *dsStatus = nullptr;
    vx::GridView *dbgStatus = nullptr;
    QWidget *panRemove = nullptr;
    QCheckBox *chkRemoveStatus = nullptr;
    QTimer *tmrFormShow = nullptr;
    QTimer *tmrStatusListCheck = nullptr;
    QPushButton *btnSaveExit = nullptr;
    QPushButton *btnCancel = nullptr;

    QString FID;          // the item for one item; empty for many
    int FListType = 0;    // 0 one item, 1 many items
    int FOldStatus = -1;  // the tick before the latest click, -1 for empty

    // How an empty tick is drawn: greyed (many items) or unticked (one item).
    void SetNullStyleInactive(bool AInactive);

    void FormShow();
    void tmrFormShowTimer();
    void tmrStatusListCheckTimer();
    // A double click on a status's name cycles its tick.
    void tvStatusListDblClick(int ARow, int AColumn);
    void btnSaveExitClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetDataSetStatus();
    void SetCheckedStatuses();
    void setTick(const QVariant &Value);
};
