#pragma once
// Items whose status links were stored in the opposite order of the statuses' digits, and whose
// status lists sort otherwise than the items: every path that lists or sorts by STATUS_ID or
// STATUS_NAME is compared with what the browser's page gives for them.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vx {
class FbConnection;
}

namespace vxtest {

// Items 1 to 5 of a template copy (no other items): 1 Trade then Have, 2 Wish then Have, 3 Sell
// then Trade, 4 Have, 5 none.
void addItemsWithStatusesOutOfOrder(vx::FbConnection &db);

// One item as the tests compare it: "item:STATUS_ID|STATUS_NAME".
QString statusRow(const QVariant &id, const QVariant &ids, const QVariant &names);

// The items in ascending order of the column (STATUS_ID or STATUS_NAME) as its text, no status
// first and ties by item, as statusRow texts.
QStringList expectedStatusOrder(const QString &column);

// The browser's page ordered by the column, as statusRow texts.
QStringList browserPageByStatus(vx::FbConnection &db, const QString &column);

} // namespace vxtest
