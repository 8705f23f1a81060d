#pragma once
// The data sets the report window publishes to its templates, over the browser's condition
// (" WHERE ..." on the item table under the alias COL, or empty) and order (" ORDER BY ...", or
// empty): the items with their display and sum columns, their quantity rows in five selections,
// purchases, sales and the per-item balance of both, each detail linked to the item by COL_ID,
// and the one row of custom field captions.
//
// The detail statements narrow their rows to the chosen items by EXISTS on the item's key, so the
// engine reads each once without repeating the main statement per row; the main statement
// leaves the picture columns to be fetched by key when a page shows them, and the items' status
// and keyword lists to statements of their own, run for a chunk of items at a time.

#include "platform/report/ReportDataSource.h"

#include <QString>
#include <QStringList>

namespace ReportWindowSets {

// The statements, as the report window runs them. The items of an order come by the key
// statement (their IDs in that order, sorted as narrow rows); the main statement, without a
// condition, then reads them a chunk of IDs at a time. columns: the columns a reader needs
// (empty: all); the statement then gives the item's ID and those only.
QString mainStatement(const QString &where, const QString &orderBy, const QStringList &columns = {});
QString keyStatement(const QString &where, const QString &orderBy);
// name: one of the detail sets ("frDBDatasetQunatities" ... "frDBDatasetSum").
QString detailStatement(const QString &name, const QString &where);
// The names of the detail sets, in the order they are opened.
QStringList detailSets();

// The order of a report that groups the items by the named columns of the main set: by those
// columns first (each ascending; texts that differ only in their case apart from each other),
// then in orderBy's order. Names that are neither the item's columns nor the set's own are left out.
QString groupedOrder(const QStringList &groupBy, const QString &orderBy);

// The key statement in two parts where the engine gives the items in the order of the first sort
// column at once (an index in that order, ascending): the items up to the firstKeys-th value of
// that column, then the rest. Each part is sorted by the whole order, and every item of the first
// comes before every item of the second, so the first pages need not wait for the sort of every
// item. None for the first part where the engine would sort for that value too, or where the items
// are fewer.
std::optional<vx::SqlReportDataSource::KeyPart> nextKeyPart(vx::FbTransaction &tr, const QString &where, const QString &orderBy,
                                                           int firstKeys, const vx::SqlReportDataSource::KeyPart *previous);

// Every set into the source; captions: the three custom field captions; firstKeys: see nextKeyPart.
// Its default gives the first pages from as few items read in the order of the index as can be
// (on a file not in the cache each is a read of its own), and no fewer than the statuses and
// keywords are read for at a time, which wait for that many items. With an order, a template in
// groups reads the items in groupedOrder (without one, in the order the statement gives them).
void addTo(vx::SqlReportDataSource &source, const QString &where, const QString &orderBy, const QStringList &captions,
           int firstKeys = 500);

} // namespace ReportWindowSets
