#include "statistics/StatisticsQuery.h"

#include "data/CollectionCondition.h"
#include "data/CollectionSideCounts.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbReadCursor.h"
#include "platform/db/FbSideBySide.h"
#include "platform/db/FbStatement.h"

#include <QHash>
#include <algorithm>
#include <iterator>
#include <numeric>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

// Where the sub-select of a holdings or people grouping takes the identifier range of a part (the
// rows of the other items are then never grouped); nothing in the whole statement.
const QString kInnerRange = QStringLiteral("{INNER_RANGE}");

// A view-by item's statement in three parts: the head up to the condition, the grouping and the
// test that drops the group without a value.
struct Grouping {
    QString head;
    QString groupBy;
    QString count;   // the count whose group is left out when it is 0
    QString orderBy;
    QString sortKey; // the column the order is by, if any
    // Without a condition: the part statement, %1 taking " AND " and the item range on LNK.COL_ID.
    // It counts the links of each status on their index and never reads the items (every link
    // has its item).
    QString bareStatement{};
    // The part statement when the rows are first counted per identifier of the linked table or
    // per item, kWhere taking the condition with the range; its columns as partStatement's.
    QString keyed{};
    // Of a grouping by a column of the item: the column. Split into ranges, the parts read the
    // values (and the sort key) of the items that have one, and the program counts them: the
    // engine would sort every item's row at the column's full declared width.
    QString column{};
    // Of a grouping by a column of the holding rows: the column. Split into ranges, the parts read
    // the item and value of each holding row with a value, and the program counts the distinct
    // items of each group: the engine would sort the pairs, and then the groups, by the column's
    // collation key.
    QString holdingColumn{};
    // Keywords: split into ranges, the parts read the keywords with a name, the links and the
    // items, and the program counts the links of the items.
    bool keywordLinks = false;
    // Statuses: split into ranges under a condition with terms read apart, as the keywords, the
    // groups by the status's name.
    bool statusLinks = false;
};

// Where the keyed part statement takes the condition.
const QString kWhere = QStringLiteral("{WHERE}");

// Items grouped by a column of the item itself.
Grouping byColumn(const char *column)
{
    const QString c = QString::fromLatin1(column);
    return {QStringLiteral("SELECT   %1 AS ID,   COUNT(%1) AS REC_COUNT,   %1 AS NAME FROM   BAN_COLLECTION COL ").arg(c),
            QStringLiteral("  %1 ").arg(c), QStringLiteral("COUNT(%1)").arg(c), {}, {}, {}, {}, c};
}

// Years: the number as text is the key and the shown name.
Grouping byYear(const char *column)
{
    const QString c = QString::fromLatin1(column);
    return {QStringLiteral("SELECT   CAST(%1 AS VARCHAR(50)) AS ID,   COUNT(%1) AS REC_COUNT,   CAST(%1 AS VARCHAR(50)) AS "
                           "NAME FROM   BAN_COLLECTION COL ")
                .arg(c),
            QStringLiteral("  %1 ").arg(c), QStringLiteral("COUNT(%1)").arg(c), {}, {}, {}, {}, c};
}

// Items grouped by a column of their holding rows: once per distinct value among an item's rows.
// Counted as the distinct items per value, the items are read in their order and their holdings
// found on the item index, instead of every distinct pair looking up its item.
Grouping byHolding(const char *column)
{
    const QString c = QString::fromLatin1(column);
    return {QStringLiteral("SELECT   %1 AS ID,   COUNT(%1) AS REC_COUNT,   %1 AS NAME FROM   BAN_COLLECTION COL   INNER JOIN "
                           "(SELECT COL_ID, %1 FROM BAN_COLLECTION_QUANTITES%2 GROUP BY COL_ID, %1) QUA ON (COL.ID = QUA.COL_ID) ")
                .arg(c, kInnerRange),
            QStringLiteral("  %1 ").arg(c), QStringLiteral("COUNT(%1)").arg(c), {}, {}, {},
            QStringLiteral("SELECT QUA.%1 AS ID, COUNT(DISTINCT COL.ID) AS REC_COUNT, QUA.%1 AS NAME, COUNT(QUA.%1) FROM "
                           "BAN_COLLECTION COL INNER JOIN (SELECT COL_ID, %1 FROM BAN_COLLECTION_QUANTITES) QUA ON (COL.ID = QUA.COL_ID) %2 "
                           "GROUP BY QUA.%1")
                .arg(c, kWhere),
            {},
            c};
}

// Items grouped by the people of a sub-select of (COL_ID, PEO_ID) pairs under the alias alias.
Grouping byPeople(const QString &pairs, const char *alias)
{
    const QString a = QString::fromLatin1(alias);
    return {QStringLiteral("SELECT   CAST(PEO.ID AS VARCHAR(10)) AS ID,   COUNT(PEO.NAME) AS REC_COUNT,   PEO.NAME AS NAME FROM   "
                           "BAN_COLLECTION COL   INNER JOIN (%1) %2 ON (COL.ID = %2.COL_ID)   INNER JOIN BAN_PEOPLE PEO ON "
                           "(%2.PEO_ID = PEO.ID) ")
                .arg(pairs, a),
            QStringLiteral("  PEO.ID,   PEO.NAME "), QStringLiteral("COUNT(PEO.NAME)"), {}, {}, {},
            // the pairs counted per person identifier and the few people joined to the counts
            QStringLiteral("SELECT CAST(PEO.ID AS VARCHAR(10)) AS ID, X.C AS REC_COUNT, PEO.NAME AS NAME, X.C FROM (SELECT %2.PEO_ID, "
                           "COUNT(*) AS C FROM BAN_COLLECTION COL INNER JOIN (%1) %2 ON (COL.ID = %2.COL_ID) %3 GROUP BY %2.PEO_ID) X "
                           "INNER JOIN BAN_PEOPLE PEO ON (X.PEO_ID = PEO.ID) WHERE PEO.NAME IS NOT NULL")
                .arg(pairs, a, kWhere)};
}

Grouping grouping(int viewBy)
{
    using namespace StatisticsQuery;
    switch (viewBy) {
    case Status: {
        Grouping g{QStringLiteral("SELECT   STA.NAME AS ID,   COUNT(STA.ID) AS REC_COUNT,   STA.NAME FROM   BAN_COL_STA_LINK LNK   "
                               "INNER JOIN BAN_COLLECTION COL ON (LNK.COL_ID = COL.ID)   INNER JOIN BAN_STATUS STA ON "
                               "(LNK.STA_ID = STA.ID) "),
                QStringLiteral("  STA.NAME,   STA.NAME "), QStringLiteral("COUNT(STA.ID)"), {}, {},
                QStringLiteral("SELECT NAME AS ID, SUM(C) AS REC_COUNT, NAME, SUM(C) FROM (SELECT STA.NAME, (SELECT COUNT(LNK.ID) "
                               "FROM BAN_COL_STA_LINK LNK WHERE LNK.STA_ID = STA.ID%1) AS C FROM BAN_STATUS STA) GROUP BY NAME"),
                // under a condition: the links counted per status identifier, the items read in
                // their order, and the few statuses joined to the counts
                QStringLiteral("SELECT STA.NAME AS ID, SUM(LNK.C) AS REC_COUNT, STA.NAME, SUM(LNK.C) FROM (SELECT LIN.STA_ID, COUNT(*) AS C "
                               "FROM BAN_COLLECTION COL INNER JOIN BAN_COL_STA_LINK LIN ON (COL.ID = LIN.COL_ID) %1 GROUP BY LIN.STA_ID) "
                               "LNK INNER JOIN BAN_STATUS STA ON (LNK.STA_ID = STA.ID) GROUP BY STA.NAME")
                       .arg(kWhere)};
        g.statusLinks = true;
        return g;
    }
    case Series: return byColumn("SERIES");
    case YearOfIssue: return byYear("ISSUED_YEAR");
    case FirstYearOfIssue: return byYear("FIRST_ISSUED_YEAR");
    case LastYearOfIssue: return byYear("LAST_ISSUED_YEAR");
    case Keywords:
        return {QStringLiteral("SELECT   KEW.ID AS ID,   COUNT(KEW.NAME) AS REC_COUNT,   KEW.NAME AS NAME FROM   BAN_COLLECTION COL   "
                               "INNER JOIN BAN_COL_KEY_LINK LIN ON (COL.ID = LIN.COL_ID)   INNER JOIN BAN_KEYWORDS KEW ON "
                               "(LIN.KEY_ID = KEW.ID) "),
                QStringLiteral("  KEW.ID,   KEW.NAME "), QStringLiteral("COUNT(KEW.NAME)"), {}, {}, {},
                // the links counted per keyword identifier, the items read in their order, and
                // the few keywords joined to the counts
                QStringLiteral("SELECT KEW.ID AS ID, LNK.C AS REC_COUNT, KEW.NAME AS NAME, LNK.C FROM (SELECT LIN.KEY_ID, COUNT(*) "
                               "AS C FROM BAN_COLLECTION COL INNER JOIN BAN_COL_KEY_LINK LIN ON (COL.ID = LIN.COL_ID) %1 GROUP BY "
                               "LIN.KEY_ID) LNK INNER JOIN BAN_KEYWORDS KEW ON (LNK.KEY_ID = KEW.ID) WHERE KEW.NAME IS NOT NULL")
                    .arg(kWhere),
                {},
                {},
                true};
    case Denomination: {
        Grouping g = byColumn("DENOMINATION");
        g.groupBy = QStringLiteral("  DENOMINATION, DENOMINATION_SORT ");
        g.orderBy = QStringLiteral("ORDER BY   DENOMINATION_SORT ");
        g.sortKey = QStringLiteral("DENOMINATION_SORT");
        return g;
    }
    case Currency: return byColumn("CURRENCY");
    case Composition: return byColumn("COMPOSITION");
    case Size: return byColumn("\"SIZE\"");
    case Shape: return byColumn("SHAPE");
    case Printer: return byColumn("PRINTER");
    case Signature: return byColumn("SIGNATURE");
    case Group: return byColumn("GROUP_NAME");
    case Custom3: return byColumn("CUSTOM3");
    case Condition: return byHolding("CONDITION");
    case CertifiedBy: return byHolding("CERTIFIED_BY");
    case Album: return byHolding("LOCATION_ALBUM");
    case Location: return byHolding("LOCATION1");
    case PurchasedFrom:
        return byPeople(QStringLiteral("SELECT COL_ID, PEO_ID FROM BAN_COLLECTION_PURCHASES%1 GROUP BY COL_ID, PEO_ID").arg(kInnerRange),
                        "PUR");
    case SoldTo:
        return byPeople(QStringLiteral("SELECT COL_ID, PEO_ID FROM BAN_COLLECTION_SALES%1 GROUP BY COL_ID, PEO_ID").arg(kInnerRange), "SAL");
    case People:
        return byPeople(QStringLiteral("SELECT COL_ID, PEO_ID FROM                (SELECT COL_ID, PEO_ID FROM BAN_COLLECTION_PURCHASES%1 "
                                       "               UNION                SELECT COL_ID, PEO_ID FROM BAN_COLLECTION_SALES%1)        "
                                       "        GROUP BY COL_ID, PEO_ID")
                            .arg(kInnerRange),
                        "SAL");
    default: return byColumn("COU_NAME");
    }
}


// The condition with the items limited to an identifier range.
QString inRange(const QString &where, const QString &range)
{
    if (range.isEmpty())
        return where;
    if (where.isEmpty())
        return QStringLiteral(" WHERE ") + range + QLatin1Char(' ');
    return QStringLiteral(" WHERE (") + where.mid(7) + QStringLiteral(") AND (") + range + QStringLiteral(") ");
}

// The identifier range of the items, written on another table's item column.
QString rangeOn(const QString &range, QLatin1String itemColumn)
{
    return QString(range).replace(QLatin1String("COL.ID"), itemColumn);
}

// The items of the range passing each term read apart, numbered from 1 in the last column, each
// row's other columns as `columns` gives them (with L.COL_ID for the item).
QString detailUnion(const CollectionSql::DetailTerms &detail, const QString &range, const QString &columns)
{
    QString out;
    const QString onDetail = rangeOn(range, QLatin1String("L.COL_ID"));
    for (int i = 0; i < detail.tails.size(); ++i)
        out += QStringLiteral("UNION ALL SELECT %1, %2 ").arg(columns).arg(i + 1) +
               QString(detail.tails[i]).replace(CollectionSql::kDetailRange, onDetail);
    return out;
}

// The statement for the items of one range, to be added up with the other ranges: the sort key
// (if any) and the count that decides whether a group is listed as further columns, no HAVING and
// no order.
QString partStatement(const Grouping &g, const QString &where, const QString &range)
{
    if (where.isEmpty() && !g.bareStatement.isEmpty())
        return g.bareStatement.arg(range.isEmpty() ? QString()
                                                   : QStringLiteral(" AND ") +
                                                         rangeOn(range, QLatin1String("LNK.COL_ID")));
    // the range on the item also narrows the sub-select of the holdings or people, by its COL_ID
    QString inner;
    if (!range.isEmpty())
        inner = QStringLiteral(" WHERE ") + rangeOn(range, QLatin1String("COL_ID"));
    // Holding rows and keyword links are read on their item index without their items, and the
    // identifiers of the items under the condition beside them: the program keeps the rows whose
    // item is among those. Joined, the engine would fetch an item (and test the condition) once
    // for each of its rows, and read the rows of items the condition leaves out.
    // The terms that test only an item's statuses, keywords or totals are read apart, as the items
    // of the range passing each (numbered from 1 in the last column), and the program keeps the
    // items among all of them; under such terms the statuses are counted as the keywords are.
    const CollectionSql::DetailTerms detail = CollectionSql::takeDetailTerms(where);
    const bool statusLinks = g.statusLinks && !detail.tails.isEmpty();
    if ((!g.holdingColumn.isEmpty() || g.keywordLinks || statusLinks) && !range.isEmpty()) {
        const QString nulls = g.holdingColumn.isEmpty() ? QStringLiteral("NULL, NULL") : QStringLiteral("NULL");
        const QString items = QStringLiteral("SELECT COL.ID, %1, 0 FROM BAN_COLLECTION COL").arg(nulls) + inRange(detail.where, range) +
                              detailUnion(detail, range, QStringLiteral("L.COL_ID, ") + nulls);
        // the statuses (every one, a name or none: -1 in the last column), their links and the items
        if (statusLinks)
            return QStringLiteral("SELECT STA.ID, STA.ID, STA.NAME, -1 FROM BAN_STATUS STA UNION ALL SELECT LIN.COL_ID, LIN.STA_ID, "
                                  "NULL, 0 FROM BAN_COL_STA_LINK LIN WHERE %1 AND LIN.STA_ID IS NOT NULL UNION ALL ")
                       .arg(rangeOn(range, QLatin1String("LIN.COL_ID"))) +
                   items;
        if (g.keywordLinks)
            return QStringLiteral("SELECT KEW.ID, KEW.ID, KEW.NAME, -1 FROM BAN_KEYWORDS KEW WHERE KEW.NAME IS NOT NULL UNION ALL SELECT "
                                  "LIN.COL_ID, LIN.KEY_ID, NULL, 0 FROM BAN_COL_KEY_LINK LIN WHERE %1 AND LIN.KEY_ID IS NOT NULL UNION "
                                  "ALL ")
                       .arg(rangeOn(range, QLatin1String("LIN.COL_ID"))) +
                   items;
        return QStringLiteral("SELECT QUA.COL_ID, QUA.%1, 0 FROM BAN_COLLECTION_QUANTITES QUA WHERE %2 AND QUA.%1 IS NOT NULL UNION ALL ")
                   .arg(g.holdingColumn, rangeOn(range, QLatin1String("QUA.COL_ID"))) +
               items;
    }
    if (!g.keyed.isEmpty())
        return QString(g.keyed).replace(kWhere, inRange(where, range)).replace(kInnerRange, inner);
    if (!g.column.isEmpty() && !range.isEmpty()) {
        QString columns = g.column;
        if (!g.sortKey.isEmpty())
            columns += QStringLiteral(", ") + g.sortKey;
        const QString valued = QStringLiteral("%1 AND %2 IS NOT NULL").arg(range, g.column);
        if (detail.tails.isEmpty())
            return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM BAN_COLLECTION COL") + inRange(where, valued);
        // with the terms read apart: each value's item and 0, then the items passing each term
        const QString statement = QStringLiteral("SELECT ") + columns + QStringLiteral(", COL.ID, 0 FROM BAN_COLLECTION COL") +
                            inRange(detail.where, valued);
        const QString nulls = g.sortKey.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("NULL, NULL");
        return statement + detailUnion(detail, range, nulls + QStringLiteral(", L.COL_ID"));
    }
    const qsizetype from = g.head.indexOf(QLatin1String(" FROM "));
    QString columns = g.head.left(from);
    if (!g.sortKey.isEmpty())
        columns += QStringLiteral(",   ") + g.sortKey;
    columns += QStringLiteral(",   ") + g.count;
    QString head = g.head.mid(from);
    head.replace(kInnerRange, inner);
    return columns + head + inRange(where, range) + QStringLiteral("GROUP BY ") + g.groupBy;
}

// The identifiers of the items a part statement read, in order, for finding a row's item: those
// under the condition's other terms (term 0) that are also among the items passing each term read
// apart (terms 1, 2, ...).
class ItemSet {
public:
    explicit ItemSet(int detailTerms) : m_terms(size_t(detailTerms) + 1) {}
    void add(quint32 item, int term)
    {
        if (term >= 0 && size_t(term) < m_terms.size())
            m_terms[size_t(term)].push_back(item);
    }
    void seal()
    {
        for (std::vector<quint32> &items : m_terms) {
            std::sort(items.begin(), items.end());
            items.erase(std::unique(items.begin(), items.end()), items.end());
        }
        for (size_t t = 1; t < m_terms.size(); ++t) {
            std::vector<quint32> both;
            std::set_intersection(m_terms[0].begin(), m_terms[0].end(), m_terms[t].begin(), m_terms[t].end(), std::back_inserter(both));
            m_terms[0].swap(both);
        }
        m_items.swap(m_terms[0]);
        m_terms.clear();
    }
    bool contains(quint32 item) const { return std::binary_search(m_items.begin(), m_items.end(), item); }

private:
    std::vector<std::vector<quint32>> m_terms;
    std::vector<quint32> m_items;
};

// The values read by statements of the form partStatement gives a column grouping, each range on
// an attachment of its own: a row (value, count, value[, sort key]) per distinct value and sort key.
QList<QVariantList> valueCounts(vx::FbConnection &connection, const QStringList &statements, bool sorted, int detailTerms)
{
    struct Counted {
        QVariant value;
        QVariant sortKey;
        qint64 count = 0;
    };
    std::vector<QHash<QString, Counted>> parts(size_t(statements.size()));
    vx::runSideBySide(connection, statements, [&parts, sorted, detailTerms](int i, vx::FbReadCursor &st) {
        QHash<QString, Counted> &counted = parts[size_t(i)];
        // the group of the row fetched, its value and sort key
        QVariant value, sortKey;
        const auto groupOfRow = [&] {
            value = st.value(0);
            QString key = value.toString();
            if (sorted) {
                sortKey = st.isNull(1) ? QVariant() : st.value(1);
                key += QChar(0x1f) + (sortKey.isNull() ? QStringLiteral("-") : QStringLiteral("+") + sortKey.toString());
            }
            return key;
        };
        const auto count = [&](const QString &key) {
            Counted &c = counted[key];
            if (c.count++ == 0) {
                c.value = value;
                c.sortKey = sortKey;
            }
        };
        if (detailTerms == 0) {
            while (st.fetch())
                count(groupOfRow());
            return;
        }
        // with terms read apart, the values of the items passing all of them
        const int itemColumn = sorted ? 2 : 1;
        ItemSet items(detailTerms);
        std::vector<std::pair<quint32, QString>> rows;
        QHash<QString, std::pair<QVariant, QVariant>> firstOf;
        while (st.fetch()) {
            const quint32 item = quint32(st.value(itemColumn).toLongLong());
            const int term = st.value(itemColumn + 1).toInt();
            items.add(item, term);
            if (term != 0)
                continue;
            QString key = groupOfRow();
            if (!firstOf.contains(key))
                firstOf.insert(key, {value, sortKey});
            rows.emplace_back(item, std::move(key));
        }
        items.seal();
        for (const auto &[item, key] : rows)
            if (items.contains(item)) {
                std::tie(value, sortKey) = firstOf.value(key);
                count(key);
            }
    });
    QList<QVariantList> out;
    QHash<QString, int> rowOf;
    for (const QHash<QString, Counted> &part : parts)
        for (auto it = part.constBegin(); it != part.constEnd(); ++it) {
            const auto at = rowOf.constFind(it.key());
            if (at != rowOf.constEnd()) {
                out[*at][1] = out[*at][1].toLongLong() + it->count;
                continue;
            }
            rowOf.insert(it.key(), int(out.size()));
            const QString text = it->value.toString();
            out << QVariantList{text, it->count, text};
            if (sorted)
                out.last() << it->sortKey;
        }
    return out;
}

// The key under which texts the collation holds equal (case and trailing blanks aside) are one group.
QString groupKey(const QString &text)
{
    QString key = text.normalized(QString::NormalizationForm_C).toCaseFolded();
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}


// The rows read by the statements partStatement gives a holdings grouping, each range on an
// attachment of its own: a row (value, items, value) per group, counting each item under the
// condition once however many of its holding rows have a value of the group.
QList<QVariantList> holdingCounts(vx::FbConnection &connection, const QStringList &statements, int detailTerms)
{
    struct Part {
        QStringList keys;  // per group of the part: its key
        QStringList texts; // and the first spelling read of an item under the condition
        std::vector<qint64> items;
    };
    std::vector<Part> parts(size_t(statements.size()));
    vx::runSideBySide(connection, statements, [&parts, detailTerms](int i, vx::FbReadCursor &st) {
        Part &part = parts[size_t(i)];
        QHash<QString, int> textIndex; // each spelling read, numbered
        QStringList texts;
        std::vector<int> groupOfText;
        QHash<QString, int> groupOfKey;
        ItemSet items(detailTerms);
        std::vector<quint64> rows; // item and spelling of each holding row, as read
        while (st.fetch()) {
            const quint32 item = quint32(st.value(0).toLongLong());
            if (st.isNull(1)) {
                items.add(item, st.value(2).toInt());
                continue;
            }
            const QString text = st.value(1).toString();
            auto known = textIndex.constFind(text);
            if (known == textIndex.constEnd()) {
                const QString key = groupKey(text);
                auto group = groupOfKey.constFind(key);
                if (group == groupOfKey.constEnd()) {
                    group = groupOfKey.insert(key, int(part.keys.size()));
                    part.keys << key;
                    part.texts << QString();
                    part.items.push_back(0);
                }
                groupOfText.push_back(*group);
                texts << text;
                known = textIndex.insert(text, int(texts.size()) - 1);
            }
            rows.push_back(quint64(item) << 32 | quint32(*known));
        }
        // each item under the condition once in each of its groups
        items.seal();
        std::unordered_set<quint64> counted;
        for (const quint64 row : rows) {
            const quint32 item = quint32(row >> 32);
            if (!items.contains(item))
                continue;
            const int text = int(quint32(row));
            const int group = groupOfText[size_t(text)];
            if (part.texts[group].isNull())
                part.texts[group] = texts[text];
            if (counted.insert(quint64(item) << 32 | quint32(group)).second)
                ++part.items[size_t(group)];
        }
    });
    // the ranges hold different items: the counts of a group add up
    QList<QVariantList> out;
    QHash<QString, int> rowOf;
    for (const Part &part : parts)
        for (int g = 0; g < part.keys.size(); ++g) {
            if (part.items[size_t(g)] == 0)
                continue;
            const auto at = rowOf.constFind(part.keys[g]);
            if (at != rowOf.constEnd()) {
                out[*at][1] = out[*at][1].toLongLong() + part.items[size_t(g)];
                continue;
            }
            rowOf.insert(part.keys[g], int(out.size()));
            out << QVariantList{part.texts[g], part.items[size_t(g)], part.texts[g]};
        }
    return out;
}

// The rows read by the statements partStatement gives the keywords grouping: a row (keyword, links,
// name) per keyword with a name and a link of an item under the condition.
QList<QVariantList> keywordCounts(vx::FbConnection &connection, const QStringList &statements, int detailTerms, bool byName = false)
{
    struct Part {
        QHash<qint64, QString> names;
        QHash<qint64, qint64> links;
    };
    std::vector<Part> parts(size_t(statements.size()));
    vx::runSideBySide(connection, statements, [&parts, detailTerms](int i, vx::FbReadCursor &st) {
        Part &part = parts[size_t(i)];
        ItemSet items(detailTerms);
        std::vector<std::pair<quint32, qint64>> links; // item and keyword of each link
        while (st.fetch()) {
            if (st.value(3).toInt() < 0)
                part.names.insert(st.value(1).toLongLong(), st.isNull(2) ? QString() : st.value(2).toString());
            else if (!st.isNull(1))
                links.emplace_back(quint32(st.value(0).toLongLong()), st.value(1).toLongLong());
            else
                items.add(quint32(st.value(0).toLongLong()), st.value(3).toInt());
        }
        items.seal();
        for (const auto &[item, keyword] : links)
            if (items.contains(item))
                ++part.links[keyword];
    });
    QHash<qint64, qint64> links;
    for (const Part &part : parts)
        for (auto it = part.links.constBegin(); it != part.links.constEnd(); ++it)
            links[it.key()] += *it;
    QList<QVariantList> out;
    for (auto it = links.constBegin(); it != links.constEnd(); ++it) {
        const auto name = parts.front().names.constFind(it.key());
        if (name != parts.front().names.constEnd())
            out << QVariantList{byName ? *name : QString::number(it.key()), *it, *name};
    }
    return out;
}

} // namespace

QString StatisticsQuery::Statement(int viewBy, const QString &where)
{
    const Grouping g = grouping(viewBy);
    return QString(g.head).remove(kInnerRange) + where + QStringLiteral("GROUP BY ") + g.groupBy + QStringLiteral("HAVING   ") +
           g.count + QStringLiteral(" > 0 ") + g.orderBy;
}

QStringList StatisticsQuery::PartStatements(vx::FbConnection &connection, int viewBy, const QString &where, qint64 splitFrom)
{
    const Grouping g = grouping(viewBy);
    return CollectionSql::partStatements(
        connection, [&](const QString &range) { return partStatement(g, where, range); }, splitFrom);
}

QList<StatisticsRow> StatisticsQuery::Rows(vx::FbConnection &connection, int viewBy, const QString &where, qint64 splitFrom)
{
    const Grouping g = grouping(viewBy);
    const QStringList statements =
        CollectionSql::partStatements(connection, [&](const QString &range) { return partStatement(g, where, range); }, splitFrom);
    const bool sorted = !g.sortKey.isEmpty();
    const bool split = statements.size() > 1;
    const int detailTerms = int(CollectionSql::takeDetailTerms(where).tails.size());
    const QList<QVariantList> parts = split && !g.column.isEmpty()          ? valueCounts(connection, statements, sorted, detailTerms)
                                      : split && !g.holdingColumn.isEmpty() ? holdingCounts(connection, statements, detailTerms)
                                      : split && g.keywordLinks             ? keywordCounts(connection, statements, detailTerms)
                                      : split && g.statusLinks && detailTerms > 0 ? keywordCounts(connection, statements, detailTerms, true)
                                                                            : CollectionSql::groupedCounts(connection, statements, 1);
    // Groups of texts that the collation holds equal (case and trailing blanks aside) can come
    // from different ranges, or values, with different spellings: they are one group, as in a
    // single statement.
    QList<StatisticsRow> rows;
    QList<QVariant> sortKeys;
    QHash<QString, int> rowOf;
    for (const QVariantList &part : parts) {
        const StatisticsRow row{part.value(0).toString(), part.value(1).toLongLong(), part.value(2).toString()};
        QString key = groupKey(row.id);
        if (sorted)
            key += QChar(0x1f) + part.value(3).toString();
        const auto it = rowOf.constFind(key);
        if (it != rowOf.constEnd()) {
            rows[*it].count += row.count;
            continue;
        }
        rowOf.insert(key, int(rows.size()));
        rows << row;
        if (sorted)
            sortKeys << part.value(3);
    }
    if (sorted) {
        // by the sort key, items without one first, as the engine orders them
        QList<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const QVariant &x = sortKeys[a];
            const QVariant &y = sortKeys[b];
            if (x.isNull() || y.isNull())
                return x.isNull() && !y.isNull();
            return x.toDouble() < y.toDouble();
        });
        QList<StatisticsRow> out;
        for (int i : order)
            out << rows[i];
        return out;
    }
    return rows;
}
