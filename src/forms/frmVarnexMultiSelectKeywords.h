#pragma once
#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTimer;

namespace vx {
class DataSet;
class DataSetModel;
class GridView;
} // namespace vx

// The keyword picker "Keywords": every keyword with a check box, for one item (ticked or not) or for
// many items, where a third, greyed state means "leave as it is". It writes nothing: after OK the
// caller reads SELECTED of tabKeywords (1 ticked, 0 unticked, -1 greyed) and, for many items,
// chkRemoveKeywords.
class TfrmVarnexMultiSelectKeywords : public QDialog {
    Q_OBJECT
public:
    // CreateListID: AKeyStringListID holds the IDs (as text) of the keywords to tick, listed first in
    // that order (or null for none); AListType 0 is one item, 1 many items. The picker loads at once;
    // it keeps the caller's list and does not free it.
    static std::unique_ptr<TfrmVarnexMultiSelectKeywords> CreateListID(QStringList *AKeyStringListID, int AListType);
    TfrmVarnexMultiSelectKeywords(QStringList *AKeyStringListID, int AListType, QWidget *parent = nullptr);
    ~TfrmVarnexMultiSelectKeywords() override;

    // --- state ---
    QStringList *FKeyStringListID = nullptr;
    int FListType = 0;
    int FOldStatus = -1; // SELECTED before the latest click on a check box (-1 for empty)

    // --- components ---
    vx::DataSet *tabKeywords = nullptr; // ID, NAME, POS, SELECTED; its changes are never written
    vx::DataSetModel *dsKeywords = nullptr;
    QGroupBox *grpSelectKeywords = nullptr;
    vx::GridView *tvList = nullptr; // columns tvListSelected and tvListName
    QWidget *panMultiItems = nullptr;
    QCheckBox *chkRemoveKeywords = nullptr;
    QTimer *tmrKeywordsCheck = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // --- handlers ---
    void FormShow();
    // Double click on a row; only the name column counts.
    void tvListDblClick(int Row, int Column);
    // The check box of Row was clicked: it toggles and is posted.
    void tvListSelectedClick(int Row);
    void tmrKeywordsCheckTimer();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadKeywords();
    void setSelected(int row, int value);
    int selectedAt(int row) const;

    std::unique_ptr<QStringList> m_ownList; // the list used when the caller gives none
};
