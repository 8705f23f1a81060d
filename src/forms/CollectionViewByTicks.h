#pragma once
// The ticks of the browser's view-by list (tabFilteredBy: CHECKED, ID, REC_COUNT, ...): keeping
// the "all" row consistent with the user's tick, and the reload a short pause after a burst of
// ticks, which takes the new count from the ticked rows' counts where that sum is exact.
#include "data/CollectionSideCounts.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class QComboBox;
class QThreadPool;
class QTimer;
class QWidget;
struct CollectionFilterState;

namespace vx {
class DataSet;
class FbConnection;
class DataSetModel;
class GridView;
} // namespace vx

class CollectionViewByTicks : public QObject {
    Q_OBJECT
public:
    explicit CollectionViewByTicks(QObject *parent = nullptr);
    ~CollectionViewByTicks() override; // waits for a count still running aside

    vx::DataSet *tabFilteredBy = nullptr;  // the browser's view-by list (made here)
    QTimer *tmrViewByList = nullptr;       // 1000 ms, disabled at rest
    QString AllText;                       // ID of the all row (resource text "all")
    QString UndefinedText;                 // ID of the undefined row (resource text "undefined")

    // The combo of the field the list groups by (the owner's; null: no field chosen).
    QComboBox *cbViewBy = nullptr;
    QWidget *Form = nullptr;
    QWidget *FocusAfterReload = nullptr;   // dbgViewByList

    // The item of cbViewBy, or of a view-by combo (-1 none).
    int viewByIndex() const { return viewByIndexOf(cbViewBy); }
    static int viewByIndexOf(const QComboBox *Combo);

    // The user ticked or unticked the current row.
    void tvViewByListCheckedPropertiesEditValueChanged();
    // Keeps "all" consistent with that tick; true when the page must be reloaded.
    bool ManageViewByListChecks();
    void tmrViewByListTimer();

    // The count after the ticks when the ticked rows' counts add up to it exactly: only value rows
    // ticked, a field with one value per item, and no other condition. Otherwise none (recount).
    std::optional<int> TickedRowsCount(bool OtherConditions) const;
    // The view-by items whose field holds one value per item (country and the plain columns).
    static bool SingleValued(int ViewByIndex);

    // The ticks as the condition builder reads them.
    void ReadViewByTicks(CollectionFilterState &State) const;

    // --- the list itself ---
    // The captions of cbViewBy's 22 items, in item order.
    static QStringList ViewByCaptions();
    // The grouped-count statement of a view-by item under a condition (" WHERE ..." or empty) on
    // the items: CHECKED, SORT, ID, REC_COUNT, NAME (and NAME_SORT for denominations). Empty for an
    // unknown item.
    static QString ViewByStatement(int ViewByIndex, const QString &Where);
    // Opens List over the groups of a view-by item under a condition: the rows of ViewByStatement,
    // on a collection of at least SideBySideFrom items counted side by side (items that
    // CountedSideBySide) and added up.
    static void OpenViewByList(vx::DataSet &List, vx::FbConnection &Connection, int ViewByIndex, const QString &Where,
                               qint64 SideBySideFrom = CollectionSql::kSideBySideFrom);
    static bool CountedSideBySide(int ViewByIndex);
    // Rebuilds the list for the chosen item within the condition (the view-by-status ticks). With
    // ALocate the ticked rows and the current row survive; false when rows were ticked and none of
    // them is listed any more (the "all" row is then ticked). Without a connection: nothing, true.
    bool SetDataSetFilteredBy(bool ALocate, const QString &Where);
    // The same rebuild (ticks and current row kept) with the count taken on a thread of its own,
    // on an attachment of its own, when the collection holds at least AsideFrom items: the caller
    // goes on at once, and the list is rebuilt when the count arrives (listCounted) unless another
    // rebuild was asked for meanwhile, which drops it. A count that fails aside is taken again
    // here, where its error reaches the user. False when the list was rebuilt at once; listCounted
    // follows either way.
    bool CountAside(const QString &Where, qint64 AsideFrom = CollectionSql::kSideBySideFrom);
    // A count aside has not arrived yet (the list shows the previous counts).
    bool CountPending() const { return m_countPending; }
    // The item-row columns that decide an item's group under a view-by item of one value per item
    // (SingleValued); empty for the others.
    static QStringList GroupColumns(int ViewByIndex);
    // One edited item: its GroupColumns values before and after the edit.
    struct MovedItem {
        qint64 id = 0;
        QVariantList before;
        QVariantList after;
    };
    // After items were edited: moves them from their old groups to their new ones in the list, as
    // a recount within the condition (Where; Counted tells which of the items it holds) would list
    // them, keeping the ticks and the current row as SetDataSetFilteredBy does; a group left
    // without items goes. Returns whether the ticked rows survived, or none when the list cannot
    // be sure to come out as a recount would (another item shown, names that only the engine can
    // compare, a list not open): the caller then rebuilds it.
    std::optional<bool> MoveItems(const QList<MovedItem> &Items, const std::function<QSet<qint64>()> &Counted);
    // The caption part of the ticked rows: the item's caption, ": " and the ticked names; empty
    // while "all" is ticked.
    QString TicksCaption(const QString &ItemCaption) const;
    // Ticks "all" alone.
    void ClearTicks();
    // The value rows of the last rebuild (without the two fixed rows).
    int ValueRowCount() const { return m_valueRows; }
    // Whether the ticks narrow the page now ("all" missing or unticked in an open list).
    bool Narrowing() const;

signals:
    // The ticks changed the list (after the pause): the page is due for a reload. TickedCount is
    // the count under the ticks where the ticked rows' counts add up to it exactly as long as no
    // other condition is set (TickedRowsCount(false)), else -1. Emitted while the window shows
    // that it is busy.
    void ticksApplied(int TickedCount);
    // CountAside rebuilt the list; Result as SetDataSetFilteredBy(true) returns it.
    void listCounted(bool Result);

private:
    // The rebuild around Fill, which opens the list's rows for the view-by item Index.
    bool rebuild(bool ALocate, int Index, const std::function<void(vx::DataSet &)> &Fill);
    QThreadPool *m_countThreads = nullptr;
    quint64 m_countSerial = 0; // of the latest rebuild asked for; an older count aside is dropped
    bool m_countPending = false;
    int m_valueRows = 0;
    int m_listedIndex = -1; // the view-by item the list was counted for
};

// The view-by list's model: the name column shows the row's count after the name.
vx::DataSetModel *MakeViewByListModel(vx::DataSet *List, QObject *Parent);
