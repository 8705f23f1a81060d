#pragma once
#include "forms/ReferenceListDialog.h"

#include <QStringList>

// The country list "Country": adds, renames and removes the user's countries in the shared country
// lookup set. Items keep a copy of their country's name, so the save rewrites that copy in every
// item of a renamed country, in the same transaction as the countries.
class TfrmVarnexListCountry : public ReferenceListDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexListCountry(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexListCountry() override;                         // FormDestroy

    // The system-records check box.
    void chkSystemItemsClick() { applySystemFilter(); }

    // IDs (as text) of the countries given a new name since the window opened, each once, in the
    // order of their first rename.
    QStringList *slEditRecords = nullptr;
    // After a successful save: at least one country got a new name.
    bool bRename = false;

protected:
    bool mayRemove() override;
    void renamed(const QVariant &id) override;
    void saveStatements(vx::FbTransaction &tr) override;
};
