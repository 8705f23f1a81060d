/*
 * Stores five items with status links in a fixed order, states the order expected for them and
 * reads the order the browser's page gives. Both results are built as the same kind of text, so
 * the lists can be compared directly. The expectations in statusLists and the links stored below
 * must be changed together.
 */
#include "StatusOrderCases.h"

#include "data/CollectionStatements.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QMap>
#include <algorithm>

namespace vxtest {

namespace {

// STATUS_ID|STATUS_NAME of each item (Have 2 is digit 1, Wish 3 is 2, Trade 4 is 3, Sell 5 is 4).
const QMap<int, QString> &statusLists()
{
    static const QMap<int, QString> lists = {{1, QStringLiteral("1,3|Have,Trade")}, {2, QStringLiteral("1,2|Have,Wish")},
                                             {3, QStringLiteral("3,4|Trade,Sell")}, {4, QStringLiteral("1|Have")},
                                             {5, QStringLiteral("|")}};
    return lists;
}

} // namespace

void addItemsWithStatusesOutOfOrder(vx::FbConnection &db)
{
    vx::FbTransaction tr(db);
    for (int i = 1; i <= 5; ++i)
        vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME, NAME_SORT) VALUES (?, ?, ?)"),
                              {i, QStringLiteral("Item %1").arg(i), QStringLiteral("Item %1").arg(i)});
    // Item 1 is linked to status 4 before 2, yet its expected list is 1,3: a path that lists links
    // as stored would give 3,1.
    const QList<std::pair<int, int>> links = {{1, 4}, {1, 2}, {2, 3}, {2, 2}, {3, 5}, {3, 4}, {4, 2}};
    for (const auto &[item, status] : links)
        vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), {item, status});
    // Other transactions, such as the one in browserPageByStatus, see the items only after the
    // commit.
    tr.commit();
}

QString statusRow(const QVariant &id, const QVariant &ids, const QVariant &names)
{
    return id.toString() + QLatin1Char(':') + ids.toString() + QLatin1Char('|') + names.toString();
}

QStringList expectedStatusOrder(const QString &column)
{
    const int part = column == QLatin1String("STATUS_NAME") ? 1 : 0;
    const QMap<int, QString> &lists = statusLists();
    QList<int> items = lists.keys();
    // The map's keys start in ascending order and the stable sort keeps that order for ties.
    // STATUS_ID gives the items 5, 4, 2, 1, 3; STATUS_NAME gives 5, 4, 1, 2, 3, as Have,Trade
    // comes before Have,Wish.
    std::stable_sort(items.begin(), items.end(), [&](int a, int b) {
        return lists.value(a).section(QLatin1Char('|'), part, part) < lists.value(b).section(QLatin1Char('|'), part, part);
    });
    QStringList out;
    for (int i : items)
        out << QString::number(i) + QLatin1Char(':') + lists.value(i);
    return out;
}

QStringList browserPageByStatus(vx::FbConnection &db, const QString &column)
{
    QList<std::pair<int, QString>> rows;
    vx::FbTransaction tr(db, vx::FbTransaction::Mode::ReadOnly);
    vx::FbStatement st(tr, CollectionPageStatement(QString(), {column}, {}, 100, 0));
    st.execute();
    while (st.fetch())
        rows.append({st.value(CollectionSql::pageRowColumn()).toInt(),
                     statusRow(st.value(QStringLiteral("ID")), st.value(QStringLiteral("STATUS_ID")), st.value(QStringLiteral("STATUS_NAME")))});
    // The page's own row number decides the order, whatever order the rows were fetched in.
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (const auto &r : rows)
        out << r.second;
    return out;
}

} // namespace vxtest
