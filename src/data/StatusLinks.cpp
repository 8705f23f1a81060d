/*
 * Converts between status digits and their text form, and reads and writes the links of items to
 * statuses. The text functions go through digits and join, which keeps the order ascending and
 * free of doubles. StatusLinkWriter runs its statements in the caller's transaction and leaves the
 * commit to the caller.
 */
#include "data/StatusLinks.h"

#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QStringList>
#include <algorithm>

QList<int> StatusTokens::digits(const QString &StatusId)
{
    QList<int> out;
    // Each character counts by itself: "1,3" gives 1 and 3, but "12" gives 1 and 2, so this form
    // only works for one-digit system indexes.
    for (const QChar c : StatusId)
        if (c.isDigit() && !out.contains(c.digitValue()))
            out << c.digitValue();
    std::sort(out.begin(), out.end());
    return out;
}

QString StatusTokens::join(const QList<int> &Digits)
{
    QList<int> sorted = Digits;
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops only equal neighbours, so the sort has to come first.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList parts;
    for (int d : sorted)
        parts << QString::number(d);
    return parts.join(QLatin1Char(','));
}

QString StatusTokens::withDigit(const QString &StatusId, int Digit)
{
    // The digit may be appended anywhere, because join sorts and removes doubles: "1,4" with 2
    // gives "1,2,4", and with 4 stays "1,4".
    return join(digits(StatusId) << Digit);
}

QString StatusTokens::withoutDigit(const QString &StatusId, int Digit)
{
    QList<int> d = digits(StatusId);
    d.removeAll(Digit);
    return join(d);
}

QString StatusTokens::names(const QString &StatusId, const QHash<int, QString> &NamesByIndex)
{
    QStringList out;
    for (int d : digits(StatusId))
        if (NamesByIndex.contains(d))
            out << NamesByIndex.value(d).trimmed();
    return out.join(QLatin1Char(','));
}

namespace {

QString inList(const QList<qint64> &ids, int from, int count)
{
    QStringList parts;
    for (int i = from; i < from + count; ++i)
        parts << QString::number(ids.at(i));
    return parts.join(QLatin1Char(','));
}

// Runs Step for each chunk of Items as its IN list text.
template <typename Step>
void forChunks(const QList<qint64> &Items, Step step)
{
    // 450 items make chunks of 200, 200 and 50. An empty list runs no step, so no statement with
    // an empty IN list is made.
    for (int from = 0; from < Items.size(); from += StatusLinkWriter::ChunkSize)
        step(inList(Items, from, qMin<int>(StatusLinkWriter::ChunkSize, Items.size() - from)));
}

} // namespace

// Keeps only a reference, so the transaction must outlive the writer.
StatusLinkWriter::StatusLinkWriter(vx::FbTransaction &Tr) : m_tr(Tr) {}

// Defined here because the header only declares FbStatement, and the unique_ptr needs the full
// type to delete it.
StatusLinkWriter::~StatusLinkWriter() = default;

void StatusLinkWriter::insert(qint64 Item, int StatusId)
{
    // The insert is prepared at the first new link and used again for the later ones; a batch with
    // nothing to add never prepares it.
    if (!m_insert)
        m_insert = std::make_unique<vx::FbStatement>(m_tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"));
    m_insert->bind(0, Item);
    m_insert->bind(1, StatusId);
    m_insert->execute();
}

// All chunks are read before the first insert, so seen holds the existing links of the whole list.
// The result keeps the order of Items.
QList<qint64> StatusLinkWriter::link(const QList<qint64> &Items, int StatusId)
{
    QList<qint64> added;
    QSet<qint64> seen;
    forChunks(Items, [&](const QString &ids) {
        vx::FbStatement read(m_tr, QStringLiteral("SELECT COL_ID FROM BAN_COL_STA_LINK WHERE (COL_ID IN (%1)) AND (STA_ID = ?)").arg(ids));
        read.bind(0, StatusId);
        read.execute();
        while (read.fetch())
            seen.insert(read.value(0).toLongLong());
    });
    for (qint64 item : Items) {
        if (seen.contains(item))
            continue;
        seen.insert(item); // an item selected twice is linked once
        insert(item, StatusId);
        added << item;
    }
    return added;
}

// An item listed twice does not raise the count, since its link is already gone or is matched once
// within the same list.
int StatusLinkWriter::unlink(const QList<qint64> &Items, int StatusId)
{
    int removed = 0;
    forChunks(Items, [&](const QString &ids) {
        removed += vx::FbStatement::exec(
            m_tr, QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE (COL_ID IN (%1)) AND (STA_ID = ?)").arg(ids), {StatusId});
    });
    return removed;
}

// The count is of links, so an item with three statuses adds three.
int StatusLinkWriter::unlinkAll(const QList<qint64> &Items)
{
    int removed = 0;
    forChunks(Items, [&](const QString &ids) {
        removed += vx::FbStatement::exec(m_tr, QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE COL_ID IN (%1)").arg(ids));
    });
    return removed;
}

int StatusLinkWriter::unlinkStatuses(const QList<qint64> &StatusIds)
{
    int removed = 0;
    forChunks(StatusIds, [&](const QString &ids) {
        removed += vx::FbStatement::exec(m_tr, QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE STA_ID IN (%1)").arg(ids));
    });
    return removed;
}

QSet<int> StatusLinkWriter::linksOf(qint64 Item)
{
    QSet<int> out;
    vx::FbStatement read(m_tr, QStringLiteral("SELECT STA_ID FROM BAN_COL_STA_LINK WHERE COL_ID = ?"));
    read.bind(0, Item);
    read.execute();
    while (read.fetch())
        out.insert(read.value(0).toInt());
    return out;
}

// When several rows share a SYS_INDEX the first one fetched is kept; the query sets no order among
// them.
QHash<int, int> StatusLinkWriter::systemStatusIds()
{
    QHash<int, int> out;
    vx::FbStatement read(m_tr, QStringLiteral("SELECT SYS_INDEX, ID FROM BAN_STATUS WHERE (IS_GROUP = 0) AND (SYS = 1) AND (SYS_INDEX IS NOT NULL)"));
    read.execute();
    while (read.fetch())
        if (!out.contains(read.value(0).toInt()))
            out.insert(read.value(0).toInt(), read.value(1).toInt());
    return out;
}

// The keys are the digits that STATUS_ID holds, so the result can serve as NamesByIndex for
// StatusTokens::names.
QHash<int, QString> StatusLinkWriter::systemStatusNames()
{
    QHash<int, QString> out;
    vx::FbStatement read(m_tr, QStringLiteral("SELECT SYS_INDEX, NAME FROM BAN_STATUS WHERE (IS_GROUP = 0) AND (SYS = 1) AND (SYS_INDEX IS NOT NULL)"));
    read.execute();
    while (read.fetch())
        if (!out.contains(read.value(0).toInt()))
            out.insert(read.value(0).toInt(), read.value(1).toString().trimmed());
    return out;
}
