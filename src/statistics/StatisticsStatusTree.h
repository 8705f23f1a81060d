#pragma once
// The status list of the statistics form's navigation panel as a tree: the status groups in use
// (bold, by position) over their statuses (by position, each with its count and a check box). It
// shows the two status sets of the status lists and writes a check into the in-memory rows of the
// statuses, never into the database.
#include <QAbstractItemModel>
#include <QList>

namespace vx {
class DataSet;
}

class StatisticsStatusTree : public QAbstractItemModel {
    Q_OBJECT
public:
    // Groups: ID, NAME, POS; statuses: ID, NAME_SHOW, GROUP_ID, POS, CHECKED.
    StatisticsStatusTree(vx::DataSet &groups, vx::DataSet &statuses, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The row of the status set an item stands for (-1 for a group), and the item of a status row.
    int statusRow(const QModelIndex &index) const;
    QModelIndex indexOfStatusRow(int row) const;
    // The item of the status with this identifier (an invalid index when it is not listed).
    QModelIndex indexOfStatus(int id) const;

signals:
    // The user checked or unchecked a status; the status set's cursor stands on it.
    void checkEdited();

private:
    void rebuild();
    struct Group {
        int id = 0;
        QString name;
        QList<int> statusRows; // rows of the status set, by position
    };
    vx::DataSet &m_groups;
    vx::DataSet &m_statuses;
    QList<Group> m_tree;
};
