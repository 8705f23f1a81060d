/*
 * Recomputes stored sort keys in two passes over one transaction: the first reads the candidates
 * for each changed word and notes the differing keys in memory, the second writes them.
 */
#include "data/SortKeyUpdate.h"

#include "data/CollectionRecordRules.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QSet>

int UpdateSortKeys(vx::FbConnection &Connection, const QStringList &ChangedWords, const QStringList &OmitWords)
{
    // The added blank makes "The" find "the crown" but not "theatre". Trimming and lower case
    // merge "The" and " the" into one search.
    QSet<QString> prefixes;
    for (const QString &word : ChangedWords)
        if (!word.trimmed().isEmpty())
            prefixes.insert(word.trimmed().toLower() + QLatin1Char(' '));
    if (prefixes.isEmpty())
        return 0;

    vx::FbTransaction tr(Connection);
    struct Change {
        qint64 id;
        QVariant name;
        QVariant series;
    };
    QList<Change> changes;
    // An item can match one word by its name and another by its series; it is still handled and
    // counted once.
    QSet<qint64> seen;
    // Candidates through the indexed columns; each key is then computed from the whole list.
    vx::FbStatement candidates(tr, QStringLiteral("SELECT ID, \"NAME\", SERIES, NAME_SORT, SERIES_SORT FROM BAN_COLLECTION "
                                                  "WHERE \"NAME\" STARTING WITH ? OR SERIES STARTING WITH ?"));
    for (const QString &prefix : std::as_const(prefixes)) {
        candidates.bind(0, prefix);
        candidates.bind(1, prefix);
        candidates.execute();
        while (candidates.fetch()) {
            const qint64 id = candidates.value(0).toLongLong();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            // A null text keeps its stored key, so it does not count as a difference.
            const auto key = [&](int text, int stored) -> QVariant {
                if (candidates.value(text).isNull())
                    return candidates.value(stored);
                return CollectionRecordRules::SortKey(candidates.value(text).toString(), OmitWords);
            };
            const QVariant name = key(1, 3);
            const QVariant series = key(2, 4);
            // One differing key is enough to write both; the other is written back with the value
            // it had.
            if (name != candidates.value(3) || series != candidates.value(4))
                changes.append({id, name, series});
        }
    }
    vx::FbStatement update(tr, QStringLiteral("UPDATE BAN_COLLECTION SET NAME_SORT = ?, SERIES_SORT = ? WHERE ID = ?"));
    for (const Change &c : std::as_const(changes)) {
        update.bind(0, c.name);
        update.bind(1, c.series);
        update.bind(2, c.id);
        update.execute();
    }
    tr.commit();
    return int(changes.size());
}
