#pragma once
#include "platform/dataset/DataSet.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class NameOrder;
class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vx {
class DataSetModel;
class FbTransaction;
class GridView;
} // namespace vx

// The window shared by the keyword and the country list: a name box, the list of names of one
// lookup set of the lookup-list module, and Add, Remove and Rename. It edits the shared set
// itself; the changes stay in the set's cached updates until "Save and close" writes them in one
// transaction. Whatever way the window goes, it leaves the set clean for the rest of the program:
// saved and read again, or cancelled, and always unfiltered and without the window's bindings.
//
// Catalogue rows (SYS = 1) are shown but can be neither renamed nor removed. Names are compared
// without regard to case, as the database compares them.
class ReferenceListDialog : public QDialog {
    Q_OBJECT
public:
    ~ReferenceListDialog() override; // FormDestroy

    // --- components ---
    QLineEdit *dbeName = nullptr;
    QCheckBox *chkSystemItems = nullptr;
    vx::GridView *tvList = nullptr;
    QAction *acnAdd = nullptr;
    QAction *acnRemove = nullptr;
    QAction *acnRename = nullptr;
    QPushButton *btnSaveExit = nullptr;
    QPushButton *btnCancel = nullptr;

    // --- handlers ---
    void FormShow();
    void btnSaveExitClick();
    void btnCancelClick();
    void acnAddExecute();
    void acnRemoveExecute();
    void acnRenameExecute();

    // The set the window edits.
    vx::DataSet *dataSet() const { return m_set; }

protected:
    struct Options {
        const char *formName;
        QString caption;
        QString addGroupCaption; // "Keyword to Add"
        vx::DataSet *set;
        vx::DataSetModel *source;
        std::function<void()> reopen; // reads the lookup set again
    };
    ReferenceListDialog(const Options &options, QWidget *parent);

    // The system-records check box: hides or shows the catalogue rows.
    void applySystemFilter();
    // The shared set without the window's filter.
    void dropSystemFilter();

    // Whether the current row may be removed; a refusal tells the user why.
    virtual bool mayRemove() { return true; }
    // The current row is about to be removed; the row is still current.
    virtual void removing(const QVariant &id) {}
    // A row got a new name (posted).
    virtual void renamed(const QVariant &id) {}
    // Statements that belong to the save's transaction, after the set was applied.
    virtual void saveStatements(vx::FbTransaction &tr) {}
    // Runs once the save has committed, before the set is read again.
    virtual void saved() {}

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // Escape and the window's close end the window as Cancel does.
    void reject() override;

private:
    void bindAfterScroll();
    void unbindAfterScroll();
    void focusName();
    bool canEdit() const;
    // The row, among all rows (filtered or not), whose name equals name ignoring case, or -1;
    // the set must be unfiltered while this runs.
    int findName(const QString &name) const;

    QString m_formName;
    vx::DataSet *m_set;
    vx::DataSetModel *m_source;
    std::function<void()> m_reopen;
    vx::DataSet::Handler m_previousAfterScroll;
    bool m_bound = false;
    bool m_closing = false;
    std::unique_ptr<NameOrder> m_order;
};
