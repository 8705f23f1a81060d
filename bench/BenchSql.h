#pragma once
// Statement helpers the database benchmarks share.

#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QElapsedTimer>
#include <QString>

namespace vxbench {

inline double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

inline int scalarInt(vx::FbConnection &db, const QString &sql)
{
    vx::FbTransaction tr(db, vx::FbTransaction::Mode::ReadOnly);
    return vx::FbStatement::scalar(tr, sql).toInt();
}

// Runs a statement and reads every value of every row; returns the rows.
inline int fetchAll(vx::FbConnection &db, const QString &sql)
{
    vx::FbTransaction tr(db, vx::FbTransaction::Mode::ReadOnly);
    vx::FbStatement st(tr, sql);
    st.execute();
    int rows = 0;
    while (st.fetch()) {
        for (int c = 0; c < st.columnCount(); ++c)
            st.value(c);
        ++rows;
    }
    return rows;
}

} // namespace vxbench
