#pragma once
#include "DataSet.h"

#include <QList>
#include <functional>

namespace vx {

class FbConnection;
class FbTransaction;

// Raised inside a save when applying a set reported failed rows.
class ApplyFailedError : public DataSetError {
public:
    ApplyFailedError(DataSet *set, int failedRows);
    DataSet *dataSet() const { return m_set; }
    int failedRows() const { return m_failed; }

private:
    DataSet *m_set;
    int m_failed;
};

struct FailedRow {
    DataSet *dataSet = nullptr;
    ReconcileError error;
};

struct SaveResult {
    bool saved = false;
    DataSet *failedSet = nullptr; // the set whose apply reported failed rows, when that ended the save
    QString message;              // the error's text when not saved
    QVector<FailedRow> failedRows; // every failed row of the sets applied before the save ended
    explicit operator bool() const { return saved; }
};

// The one way edits are saved: post every set, start a transaction, apply each set in turn (a set
// with a failed row ends the save), run the further statements, commit, and only then commit the
// cached updates of the sets. On any error the transaction rolls back and every set keeps the
// user's edits and its change log, so the user can correct and save again.
class UpdateSaver {
public:
    explicit UpdateSaver(FbConnection &connection) : m_connection(connection) {}

    UpdateSaver &add(DataSet &set);
    // Statements that belong to the same transaction; they run after the sets are applied.
    UpdateSaver &then(std::function<void(FbTransaction &)> statements);
    // Statements that belong to the same transaction and run before any set is applied (rows that
    // refer to rows the sets delete).
    UpdateSaver &first(std::function<void(FbTransaction &)> statements);
    // Runs once before the transaction starts (for example to clear a list of collected errors).
    UpdateSaver &before(std::function<void()> prepare);

    SaveResult save();

private:
    FbConnection &m_connection;
    QList<DataSet *> m_sets;
    QList<std::function<void(FbTransaction &)>> m_statements;
    QList<std::function<void(FbTransaction &)>> m_leading;
    QList<std::function<void()>> m_prepare;
};

} // namespace vx
