#pragma once
#include "forms/ReferenceListDialog.h"

#include <QList>

// The keyword list "Keywords": adds, renames and removes the user's keywords in the shared keyword
// lookup set. Removing a keyword also removes its links to items when the list is saved, in the
// same transaction, so no item keeps a link to a keyword that is gone.
class TfrmVarnexListKeywords : public ReferenceListDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexListKeywords(QWidget *parent = nullptr); // FormCreate

    // The system-records check box.
    void cxCheckBox1PropertiesEditValueChanged() { applySystemFilter(); }

protected:
    void removing(const QVariant &id) override;
    void saveStatements(vx::FbTransaction &tr) override;
    void saved() override;

private:
    QList<QVariant> m_removed; // IDs of the keywords removed since the last save
};
