#pragma once
#include <QDialog>
#include <QString>

class QAction;

namespace vx {
class DataSet;
class DataSetModel;
class GridView;
class Ribbon;
} // namespace vx

// The condition list "Quantities": the ordered grades of BAN_QUANTITES that the per-condition
// quantity tables of an item offer. Every command is saved at once in a transaction of its own;
// the positions stay 1..n without gaps or doubles. Closing only closes.
class TfrmVarnexListQuantity : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexListQuantity(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexListQuantity() override;

    // --- components ---
    vx::Ribbon *dxRibbon1 = nullptr;
    vx::DataSet *tabQuantity = nullptr;
    vx::DataSetModel *dsQuantity = nullptr;
    vx::GridView *tvQuantites = nullptr; // one column, tvQuantitesCONDITION
    QAction *acnAdd = nullptr;
    QAction *acnInsert = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnMoveRecordUp = nullptr;
    QAction *acnMoveRecordDown = nullptr;
    QAction *acnClose = nullptr;

    // --- handlers ---
    void FormShow();
    void tabQuantityBeforeClose();
    void tvQuantitesDblClick(int Row);
    void acnAddExecute();
    void acnInsertExecute();
    void acnEditExecute();
    void acnDeleteExecute();
    void acnMoveRecordUpExecute();
    void acnMoveRecordDownExecute();
    void acnCloseExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetDataSetQuantity();
    // AType 2 moves the current row up, 3 down.
    void MoveQuantity(int AType);
    // The condition dialog with Choice shown first (titled for editing when AEdit); true after OK
    // with Choice the trimmed choice.
    bool askCondition(QString &Choice, bool AEdit = false);
    // Adds POS to every row whose POS is at least From (and at most To, when To > 0).
    void shiftPositions(int From, int To, int By);
    bool save();
};
