#pragma once
// The field pickers of the text and HTML exports: the item columns, the sort columns, and the
// columns of the quantities, purchases and sales. Each shows a parameter set's columns with a tick
// each, the caller's columns ticked and first; rows move by the buttons or by dragging within
// their own list.
#include "exchange/ExportFieldList.h"

#include <QDialog>
#include <QTableWidget>

class QAction;
class QPushButton;

namespace vx {
class DataSet;
}

// The grid of one picker list: a tick and the caption per row (and, in a sort list, the ascending
// or descending image); typing searches the captions.
class ExportFieldListView : public QTableWidget {
    Q_OBJECT
public:
    ExportFieldListView(const QString &name, bool sortList, QWidget *parent = nullptr);
    ExportFieldList &list() { return m_list; }
    // Shows the list again (after a change of the list).
    void refresh();
    // Moves the current row (modes 1 to 4) or a row between positions (10).
    void moveField(int mode, int from = 0, int to = 0);
    // Drops the row at fromRow on the row toRow, as a drag and drop does.
    void dropRow(int fromRow, int toRow);

    int FStartDragPos = 0;
    int FEndDragPos = 0;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void itemTicked(QTableWidgetItem *item);
    ExportFieldList m_list;
    bool m_sortList = false;
    bool m_filling = false;
};

// The shared frame of the pickers: the lists, the move buttons and the two closing buttons.
class ExportFieldPickerBase : public QDialog {
    Q_OBJECT
public:
    QPushButton *btnSaveExit = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acnFieldFirst = nullptr, *acnFieldUp = nullptr, *acnFieldDown = nullptr, *acnFieldLast = nullptr;
    void btnSaveExitClick() { done(QDialog::Accepted); }
    void btnCancelClick() { done(QDialog::Rejected); }

protected:
    ExportFieldPickerBase(const QString &name, const QString &caption, const QString &saveCaption, QWidget *parent);
    // A labelled list with its move buttons (first and last only where asked).
    ExportFieldListView *addList(const QString &name, const QString &label, bool sortList, const QList<QAction **> &actions,
                                 const QStringList &actionNames, bool firstAndLast);
    void showEvent(QShowEvent *event) override;
    virtual void TickSelectedFields() = 0;

private:
    QLayout *m_lists = nullptr;
    bool m_shown = false;
};

class TfrmVarnexMultiSelectFieldsExport : public ExportFieldPickerBase {
    Q_OBJECT
public:
    explicit TfrmVarnexMultiSelectFieldsExport(vx::DataSet &parameters, QWidget *parent = nullptr);
    QStringList FstFieldNames;
    ExportFieldListView *cdsFieldList = nullptr;

protected:
    void TickSelectedFields() override { cdsFieldList->list().tickSelectedFields(FstFieldNames, false), cdsFieldList->refresh(); }
};

class TfrmVarnexMultiSelectFieldsSortExport : public ExportFieldPickerBase {
    Q_OBJECT
public:
    explicit TfrmVarnexMultiSelectFieldsSortExport(vx::DataSet &parameters, QWidget *parent = nullptr);
    QStringList FstFieldNames;
    ExportFieldListView *cdsFieldList = nullptr;

protected:
    void TickSelectedFields() override { cdsFieldList->list().tickSelectedFields(FstFieldNames, true), cdsFieldList->refresh(); }
};

class TfrmVarnexMultiSelectFieldsExportAdditional : public ExportFieldPickerBase {
    Q_OBJECT
public:
    TfrmVarnexMultiSelectFieldsExportAdditional(vx::DataSet &quantities, vx::DataSet &purchases, vx::DataSet &sales,
                                                QWidget *parent = nullptr);
    QStringList FstFieldNamesQuantites, FstFieldNamesPurchases, FstFieldNamesSales;
    ExportFieldListView *cdsFieldListQuantites = nullptr;
    ExportFieldListView *cdsFieldListPurchases = nullptr;
    ExportFieldListView *cdsFieldListSales = nullptr;
    QAction *acnFieldUp2 = nullptr, *acnFieldDown2 = nullptr, *acnFieldUp3 = nullptr, *acnFieldDown3 = nullptr;

protected:
    void TickSelectedFields() override;
};
