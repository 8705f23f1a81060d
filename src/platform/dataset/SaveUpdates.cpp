/*
 * Gathers data sets and callbacks through chained calls, then writes them in one transaction.
 * save() runs each list in the order it was filled and turns the errors it catches into a
 * SaveResult. The sets are held as plain pointers and must outlive the saver; the lists stay
 * filled, so a second save() runs them again.
 */
#include "SaveUpdates.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbTransaction.h"

namespace vx {

ApplyFailedError::ApplyFailedError(DataSet *set, int failedRows)
    : DataSetError(QStringLiteral("%1 row(s) of %2 could not be written.").arg(failedRows).arg(set ? set->objectName() : QString())),
      m_set(set), m_failed(failedRows)
{
}

UpdateSaver &UpdateSaver::add(DataSet &set)
{
    m_sets.append(&set);
    return *this;
}

UpdateSaver &UpdateSaver::then(std::function<void(FbTransaction &)> statements)
{
    m_statements.append(std::move(statements));
    return *this;
}

UpdateSaver &UpdateSaver::first(std::function<void(FbTransaction &)> statements)
{
    m_leading.append(std::move(statements));
    return *this;
}

UpdateSaver &UpdateSaver::before(std::function<void()> prepare)
{
    m_prepare.append(std::move(prepare));
    return *this;
}

SaveResult UpdateSaver::save()
{
    SaveResult result;
    try {
        // A post that throws ends the save before the connection is touched.
        for (DataSet *set : m_sets)
            if (set->isEditing())
                set->post();
        for (const auto &p : m_prepare)
            p();
        m_connection.ensureOpen();
        m_connection.checkSameFile();
        FbTransaction tr(m_connection);
        try {
            for (const auto &s : m_leading)
                s(tr);
            for (DataSet *set : m_sets) {
                const int failed = set->applyUpdates(tr);
                // Copied before the throw below: when the second of three sets has failed rows,
                // its errors are reported and the third is not applied.
                for (const ReconcileError &e : set->reconcileErrors())
                    result.failedRows.append({set, e});
                if (failed > 0)
                    throw ApplyFailedError(set, failed);
            }
            for (const auto &s : m_statements)
                s(tr);
            tr.commit();
        } catch (...) {
            // A failing rollback is swallowed so that the error rethrown is the one that ended the
            // save.
            if (tr.isActive()) {
                try {
                    tr.rollback();
                } catch (...) {
                }
            }
            throw;
        }
        // only now are the changes stored: the sets may forget them
        for (DataSet *set : m_sets)
            set->commitUpdates();
        result.saved = true;
    } catch (const ApplyFailedError &e) {
        // Caught ahead of its base DataSetError, whose handler would leave failedSet null.
        result.failedSet = e.dataSet();
        result.message = e.message();
    } catch (const FbError &e) {
        result.message = e.message();
    } catch (const DataSetError &e) {
        result.message = e.message();
    } catch (const std::exception &e) {
        result.message = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace vx
