#pragma once
// Links of items to statuses (BAN_COL_STA_LINK) and the two status columns of the browsing page.
//
// Every command that changes links writes them through one StatusLinkWriter inside one transaction
// of its caller, so that a failure leaves no half of a batch behind. Lists of items are read and
// written in chunks below the engine's limit of values in an IN list.
//
// STATUS_ID holds the SYS_INDEX digits of an item's system statuses in ascending order, joined by
// ","; STATUS_NAME the names of those statuses in the same order.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace vx {
class FbTransaction;
class FbStatement;
} // namespace vx

namespace StatusTokens {

// The digits of a STATUS_ID text (anything else is skipped), ascending, without doubles.
QList<int> digits(const QString &StatusId);
// The STATUS_ID text of digits: ascending, joined by ",", empty for none.
QString join(const QList<int> &Digits);
// STATUS_ID with the digit added or removed.
QString withDigit(const QString &StatusId, int Digit);
QString withoutDigit(const QString &StatusId, int Digit);
// STATUS_NAME for a STATUS_ID: the names of its digits in the same order (a digit without a name
// is left out).
QString names(const QString &StatusId, const QHash<int, QString> &NamesByIndex);

} // namespace StatusTokens

class StatusLinkWriter {
public:
    // The largest number of items one statement names. The engine's work on a list of values
    // grows with the square of its length: five statements of 200 items take a quarter of the
    // time of one of 1,000.
    static constexpr int ChunkSize = 200;

    explicit StatusLinkWriter(vx::FbTransaction &Tr);
    ~StatusLinkWriter();
    StatusLinkWriter(const StatusLinkWriter &) = delete;
    StatusLinkWriter &operator=(const StatusLinkWriter &) = delete;

    // Links the status to every item that lacks the link (the existing links are read once per
    // chunk); returns the items that got a new link.
    QList<qint64> link(const QList<qint64> &Items, int StatusId);
    // Removes the status's links of the items; returns the links removed.
    int unlink(const QList<qint64> &Items, int StatusId);
    // Removes every link of the items.
    int unlinkAll(const QList<qint64> &Items);
    // Removes every link to the statuses (before the statuses themselves go).
    int unlinkStatuses(const QList<qint64> &StatusIds);
    // The statuses linked to the item.
    QSet<int> linksOf(qint64 Item);

    // SYS_INDEX → ID and SYS_INDEX → NAME of the system statuses that exist.
    QHash<int, int> systemStatusIds();
    QHash<int, QString> systemStatusNames();

private:
    void insert(qint64 Item, int StatusId);

    vx::FbTransaction &m_tr;
    std::unique_ptr<vx::FbStatement> m_insert;
};
