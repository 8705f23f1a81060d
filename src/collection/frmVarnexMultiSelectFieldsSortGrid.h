#pragma once
// "Select Sort Fields": the columns of a table view of the browser with a tick for each sort
// field, its direction and its place in the sort order. The sort fields take the places 1, 2, ...
// in their order; the other columns follow from 666 on.
#include <QDialog>
#include <QList>
#include <QStringList>
#include <utility>

class QAction;
class QPushButton;

namespace vx {
class DataSet;
class DataSetModel;
class GridView;
} // namespace vx

class TfrmVarnexMultiSelectFieldsSortGrid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexMultiSelectFieldsSortGrid(QWidget *parent = nullptr);

    // Set by the caller before the dialog is shown (not owned).
    vx::GridView *FGridView = nullptr;
    QStringList FSortFields;
    QStringList FSortDescFields;
    int FStartDragPos = 0;
    int FEndDragPos = 0;

    vx::DataSet *cdsFieldList = nullptr; // Selected, ParameterName, ParameterFieldName, SortOrder, Position
    vx::GridView *tvList = nullptr;
    QAction *acnFieldFirst = nullptr;
    QAction *acnFieldUp = nullptr;
    QAction *acnFieldDown = nullptr;
    QAction *acnFieldLast = nullptr;
    QPushButton *btnSaveExit = nullptr;
    QPushButton *btnCancel = nullptr;

    void FillFieldList();
    // Moves the current row: 1 first, 2 up, 3 down, 4 last; 10 from AFrom to ATo (a drag).
    void MoveField(int AMode, int AFrom = 0, int ATo = 0);
    // A drag of a row begins: its place is kept in FStartDragPos.
    void tvListStartDrag(int Row);
    // The dragged row fell on a row (-1: beside every row, taken as the last): the dragged row
    // moves to that row's place.
    void tvListDragDrop(int Row);
    // A tick changed on the current row: ascending when ticked, -1 when unticked.
    void tvListSelectedPropertiesEditValueChanged();
    // The ticked fields in their order with whether each sorts descending.
    QList<std::pair<QString, bool>> SelectedFields() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    vx::DataSetModel *m_model = nullptr;
    bool m_filled = false;
};
