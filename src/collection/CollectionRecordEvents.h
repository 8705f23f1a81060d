#pragma once
// The behaviour attached to the browser's page of items (tabCollectionList) and to the purchases
// and sales of the current item: the start values of a new item, the derived columns kept in step
// before a row is posted, the immediate one-row save of a value typed into the browser's grid or
// details grid, the immediate save of a purchase or sale row typed into the holdings grids, and the
// counters that follow an applied insert. The browser owns the data sets and the flags, hands in
// what the events read, and reacts to the signals with its own routines.
#include "platform/dataset/DataSet.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QComboBox;
class QTimer;
class QWidget;

// The browser's editing flags this behaviour reads and writes.
struct CollectionEditFlags {
    vx::DataSet::State FDataSetState = vx::DataSet::State::Inactive; // captured by the before-post event
    bool FDeleted = false;
    bool FMultiInsert = false;             // catalogue-search rows are being appended
    bool FDetailsEdit = false;             // a cell of the details grid is being edited
    bool FMainGridEdit = false;            // a cell of the grid views is being edited
    bool FBottomGridPurchasesEdit = false; // a cell of the purchases grid is being edited
    bool FBottomGridSalesEdit = false;     // a cell of the sales grid is being edited
    bool FManageSums = false;              // the row-sum routine writes the current row
};

// The columns of a one-row edit whose change the save reacts to.
struct CollectionEditChanges {
    QStringList changedColumns; // of COU_ID, SERIES, ISSUED_YEAR, ... CUSTOM3, NAME (upper case)
    bool catalogueDataChanged = false;
    bool saved = false;         // the row was written
    bool kept = false;          // the save failed: the row keeps the typed values, not written
    QStringList refreshedLists; // names of the lookup-list routines that ran ("SetDataSetSeries", ...)
    bool viewByRebuilt = false;
};

class CollectionRecordEvents : public QObject {
    Q_OBJECT
public:
    CollectionRecordEvents(CollectionEditFlags &flags, QObject *parent = nullptr);

    // The data sets (the browser's); any may be null.
    vx::DataSet *tabCollectionList = nullptr;
    vx::DataSet *tabPurchases = nullptr;
    vx::DataSet *tabSales = nullptr;
    vx::DataSet *tabKeywords = nullptr;     // keyword links of the current item
    vx::DataSet *tabFilteredBy = nullptr;   // the view-by list
    // 1 ms one-shot timers of the details grid (made here; the browser may hand its own instead).
    QTimer *tmrDetailsKeyDown = nullptr;
    QTimer *tmrDetailsCountryValidate = nullptr;
    QString FormName = QStringLiteral("frmVarnexCollection"); // in error texts
    QWidget *DialogParent = nullptr;
    // The view-by list's field combo (the browser's): a save rebuilds the list when it changed the
    // column the list groups by. Null: no list.
    QComboBox *cbViewBy = nullptr;

    // Assigns the event handlers of the data sets that are set.
    void attach();

    // --- page query events ---
    void tabCollectionListAfterInsert(vx::DataSet &DataSet);
    void tabCollectionListBeforePost(vx::DataSet &DataSet);
    void tabCollectionListAfterPost(vx::DataSet &DataSet);
    void tabCollectionListAfterApplyUpdates(vx::DataSet &DataSet);
    void tabCollectionListBeforeDelete(vx::DataSet &DataSet);
    // Marks the computed columns of the page as local (never written).
    void tabCollectionListAfterOpen(vx::DataSet &DataSet);
    void tabCollectionListAfterScroll(vx::DataSet &DataSet);

    // --- details grid ---
    // Enter in the details grid or leaving it while a cell is edited: restart tmrDetailsKeyDown.
    void DetailsEditEnded();
    void tmrDetailsKeyDownTimer();
    // The country row was validated with the text it shows: restart tmrDetailsCountryValidate.
    void DetailsCountryValidated(const QString &ShownText);
    void tmrDetailsCountryValidateTimer();

    // Writes the stored default values into the row being inserted. A value that does not fit its
    // column is skipped and reported in one message; the new row goes on in any case. Returns the
    // columns that were set.
    QStringList ApplyDefaultValues();

    // Completes and saves at once an edit typed into the grid or the details grid. When the save
    // fails, the error is reported, the row keeps the typed values (posted, waiting to be written)
    // and MainDataSetEditKept names it; the next save of the row writes them.
    CollectionEditChanges SaveMainDataSetEdit();
    // Drops the edit of the page: the row being edited and the values a failed save kept go back
    // to the stored ones; in-grid editing ends.
    void CancelMainDataSetEdit();

    // --- purchases and sales ---
    void tabPurchasesAfterInsert(vx::DataSet &DataSet);
    void tabSalesAfterInsert(vx::DataSet &DataSet);
    void tabPurchasesAfterPost(vx::DataSet &DataSet);
    void tabSalesAfterPost(vx::DataSet &DataSet);
    bool SavePurchases();
    bool SaveSales();

    // Opens a web-link column's address through the shell: http, https, ftp and mailto only (no
    // scheme: http); anything else is refused with a message. True when it was handed on.
    bool OpenWebLink(const QString &Text);

    // The computed columns of the page query, never written back.
    static const QStringList &ComputedColumns();

signals:
    // A one-row save failed; the row of that item keeps the values the user typed into the grid
    // (InGrid) or the details grid.
    void MainDataSetEditKept(const QVariant &ID, bool InGrid);
    // Editing of the details grid, of the grid views, of the purchases grid (tvPurchased) and of
    // the sales grid (tvSales) is to be switched on or off.
    void detailsEditRequested(bool On);
    void mainGridEditRequested(bool On);
    void purchasesGridEditingRequested(bool On);
    void salesGridEditingRequested(bool On);
    // The exit and key-down handlers of the details grid (vgDetails) are to be detached or attached
    // again around a save.
    void detailsHandlersAttachRequested(bool Attach);
    void bottomGridEventsRequested(bool Attach);
    // A save changed what the view-by list groups by: it is to be rebuilt.
    void viewByListOutdated();
    // A purchase or sale row changed: the item's sums (by the detail data set's name), the
    // delayed sum calculation (trmCalculateSum) and the cumulative sums are due.
    void recordSumsOutdated(const QString &DataSetName);
    void sumCalculationRequested();
    void cumulativeSumsOutdated();
    // An insert outside the catalogue import was saved (counts + 1 and the status-bar caption).
    void insertApplied();
    // A new item was started on the page (the home page's latest-added list is due; the browser
    // counts it once it is saved).
    void itemAdded();
    // After a scroll: whether the current row came from the catalogue service (acnGoToColnect,
    // btnQuickOnlineSearchColnect, btnImageHQ), then that the current row changed (the detail
    // panels' timer).
    void cataloguePageAvailable(bool Available);
    void currentRowChanged();

private:

    void afterInsertRow(vx::DataSet &DataSet, const char *quantity, const char *value, const char *sum);
    void afterPostHoldings(vx::DataSet &DataSet, bool purchases);
    bool saveHoldings(vx::DataSet *set, bool purchases);
    QWidget *parentWidget() const;

    CollectionEditFlags &m_flags;
    QString m_detailsCountryText; // as the details grid's country row shows it
};
