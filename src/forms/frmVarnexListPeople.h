#pragma once
#include <QDialog>
#include <QString>
#include <QVariantList>
#include <memory>

class NameOrder;
class QAction;
class QGroupBox;

namespace vx {
class ButtonEdit;
class GridView;
class Ribbon;
} // namespace vx

// The people list "People": the buyers and sellers of the shared people lookup set, with a search
// over every column. Every command is saved at once in a transaction of its own. The shared set
// is filtered only while the window is open: closing reads it again with every person.
class TfrmVarnexListPeople : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexListPeople(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexListPeople() override;

    QString FFilterString; // the search in force; empty: everybody

    // --- components ---
    vx::Ribbon *dxRibbon1 = nullptr;
    QGroupBox *grpSearch = nullptr;
    vx::ButtonEdit *dbeFilterString = nullptr; // button 0 searches, button 1 clears
    vx::GridView *tvPeople = nullptr;
    QAction *acnAdd = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnClose = nullptr;

    // --- handlers ---
    void FormShow();
    void FormClose();
    void tvPeopleDblClick(int Row);
    void acnAddExecute();
    void acnEditExecute();
    void acnDeleteExecute();
    void acnCloseExecute();
    void dbeFilterStringExit();
    void dbeFilterStringPropertiesButtonClick(int AButtonIndex);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetDataSetPeopleFiltered();
    // The person dialog over the current row (already in insert or edit state); Input, when not
    // empty, is put back into the row first. True after OK, with the row posted and Input its values.
    bool editPerson(QVariantList &Input);

    bool m_closed = false;
    std::unique_ptr<NameOrder> m_order; // the people by name while the window is open
};
