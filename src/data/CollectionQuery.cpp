#include "data/CollectionQuery.h"

#include "data/DatabaseSchema.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using vx::sqlQuoted;

namespace {

// Firebird refuses IN lists of 1,500 values and more; longer lists are split into OR-joined parts.
constexpr int kInChunk = 1000;

// The identifier as the browser shows it: zero-padded to seven digits.
const char *const kIndexAuto = "RIGHT('0000000' || COL.ID, 7)";

const QLatin1String kOps[] = {QLatin1String(" = "), QLatin1String(" > "), QLatin1String(" < "), QLatin1String(" <> ")};

QLatin1String op(int index)
{
    return (index >= 0 && index < 4) ? kOps[index] : kOps[0];
}

// The columns of the collection table by plain name, with whether they hold text.
const QHash<QString, bool> &collectionColumns()
{
    static const QHash<QString, bool> columns = [] {
        QHash<QString, bool> out;
        for (const DatabaseSchema::ColumnDef &c : DatabaseSchema::columns(QStringLiteral("BAN_COLLECTION"))) {
            if (c.type.startsWith(QLatin1String("BLOB")))
                continue;
            out.insert(c.name, c.type.startsWith(QLatin1String("VARCHAR")) || c.type.startsWith(QLatin1String("CHAR")));
        }
        return out;
    }();
    return columns;
}

// "COL.NAME" or "NAME" of a collection column as "COL.NAME"; empty for anything else.
QString collectionColumn(const QString &text, bool *isText = nullptr)
{
    QString name = text.trimmed().toUpper();
    if (name.startsWith(QLatin1String("COL.")))
        name = name.mid(4);
    name.remove(QLatin1Char('"'));
    const auto it = collectionColumns().constFind(name);
    if (it == collectionColumns().constEnd())
        return {};
    if (isText)
        *isText = it.value();
    return QStringLiteral("COL.") + name;
}

// The integers of a list of texts, sorted and without repeats; texts that are no integer are left out.
QList<qint64> integers(const QStringList &texts)
{
    QList<qint64> out;
    for (const QString &t : texts) {
        bool ok = false;
        const qint64 v = t.trimmed().toLongLong(&ok);
        if (ok)
            out << v;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QList<qint64> integers(const QList<int> &values)
{
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return integers(texts);
}

// "expr IN (a,b)" for any number of literals: in parts below the engine's limit, OR-joined in
// parentheses when there is more than one part. An empty list gives an empty text.
QString inList(const QString &expr, const QStringList &literals)
{
    if (literals.isEmpty())
        return {};
    QStringList parts;
    for (int i = 0; i < literals.size(); i += kInChunk)
        parts << expr + QStringLiteral(" IN (") + literals.mid(i, kInChunk).join(QLatin1Char(',')) + QLatin1Char(')');
    return parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The same for identifiers: runs of consecutive numbers become one BETWEEN, so that long ticked
// lists stay short.
QString idList(const QString &expr, const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return {};
    QStringList singles, ranges;
    for (int i = 0; i < ids.size();) {
        int j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1)
            ++j;
        if (j - i >= 3)
            ranges << expr + QStringLiteral(" BETWEEN %1 AND %2").arg(ids[i]).arg(ids[j]);
        else
            for (int k = i; k <= j; ++k)
                singles << QString::number(ids[k]);
        i = j + 1;
    }
    QStringList parts = ranges;
    if (!singles.isEmpty())
        parts.prepend(inList(expr, singles));
    return parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QStringList quotedAll(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        out << sqlQuoted(t);
    return out;
}

QString group(const QString &inner)
{
    return QStringLiteral(" (") + inner + QStringLiteral(") ");
}

// Tests of the rows of a detail table that belong to the item: EXISTS keeps the optimiser on the
// link's COL_ID index instead of walking a low-selectivity value index for every item.
QString exists(const QString &table, const QString &test)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 L WHERE L.COL_ID = COL.ID%2)")
        .arg(table, test.isEmpty() ? QString() : QStringLiteral(" AND ") + test);
}

QString notExists(const QString &table, const QString &test = QString())
{
    return QStringLiteral("NOT ") + exists(table, test);
}

const QString kStaLink = QStringLiteral("BAN_COL_STA_LINK");
const QString kKeyLink = QStringLiteral("BAN_COL_KEY_LINK");
const QString kQuantities = QStringLiteral("BAN_COLLECTION_QUANTITES");
const QString kPurchases = QStringLiteral("BAN_COLLECTION_PURCHASES");
const QString kSales = QStringLiteral("BAN_COLLECTION_SALES");

// The items with one of the statuses. "+ 0" keeps the engine from the status index, which every
// second item shares.
QString statusCondition(const QList<int> &ids)
{
    const QString list = idList(QStringLiteral("L.STA_ID + 0"), integers(ids));
    return list.isEmpty() ? QString() : group(exists(kStaLink, list));
}

QString viewByStatusCondition(const CollectionFilterState &s)
{
    if (s.statusAllTicked)
        return {};
    const QString list = statusCondition(s.statusIds).trimmed();
    const QString undefined = notExists(kStaLink);
    if (!list.isEmpty() && s.statusUndefinedTicked)
        return group(list + QStringLiteral(" OR ") + undefined);
    if (!list.isEmpty())
        return QLatin1Char(' ') + list + QLatin1Char(' ');
    if (s.statusUndefinedTicked)
        return group(undefined);
    return {};
}

// View-by items that compare a column of the item.
QString viewByColumn(int index)
{
    static const char *const columns[] = {"COL.SERIES",       "COL.ISSUED_YEAR", "COL.FIRST_ISSUED_YEAR", "COL.LAST_ISSUED_YEAR",
                                          nullptr,            "COL.DENOMINATION", "COL.CURRENCY",        "COL.COMPOSITION",
                                          "COL.SIZE",         "COL.SHAPE",       "COL.PRINTER",           "COL.SIGNATURE",
                                          "COL.GROUP_NAME",   "COL.CUSTOM3"};
    if (index >= 1 && index <= 14 && columns[index - 1])
        return QString::fromLatin1(columns[index - 1]);
    return {};
}

QString viewByCondition(const CollectionFilterState &s)
{
    const int index = s.viewByIndex;
    if (s.viewByAllTicked || index < 0 || index > 21)
        return {};
    const bool undefined = s.viewByUndefinedTicked;
    if (index == 0) {
        QList<qint64> ids = integers(s.viewByValues);
        if (undefined && !ids.contains(-1))
            ids.prepend(-1);
        const QString list = idList(QStringLiteral("COALESCE(COL.COU_ID, -1)"), ids);
        return list.isEmpty() ? QString() : group(list);
    }
    const QString column = viewByColumn(index);
    if (!column.isEmpty()) {
        QStringList values = s.viewByValues;
        if (undefined)
            values << QString();
        const bool numeric = index >= 2 && index <= 4;
        if (numeric) {
            // year columns: the numbers ticked, and the items without a year for the undefined row
            QStringList tests;
            const QString list = idList(column, integers(s.viewByValues));
            if (!list.isEmpty())
                tests << list;
            if (undefined)
                tests << column + QStringLiteral(" IS NULL");
            return tests.isEmpty() ? QString() : group(tests.join(QStringLiteral(" OR ")));
        }
        const QString list = inList(QStringLiteral("COALESCE(%1, '')").arg(column), quotedAll(values));
        return list.isEmpty() ? QString() : group(list);
    }

    // sub-select items: the ticked values, or'ed with "has no value" when the undefined row is ticked
    QString positive, missing;
    const QList<qint64> ids = integers(s.viewByValues);
    const QStringList quoted = quotedAll(s.viewByValues);
    auto quantityItem = [&](const char *col) {
        const QString c = QString::fromLatin1(col);
        if (!quoted.isEmpty())
            positive = exists(kQuantities, inList(QStringLiteral("L.") + c, quoted));
        missing = notExists(kQuantities, QStringLiteral("COALESCE(L.%1, '') <> ''").arg(c));
    };
    switch (index) {
    case 5:
        if (!ids.isEmpty())
            positive = exists(kKeyLink, idList(QStringLiteral("L.KEY_ID"), ids));
        missing = notExists(kKeyLink);
        break;
    case 15: quantityItem("CONDITION"); break;
    case 16: quantityItem("CERTIFIED_BY"); break;
    case 17: quantityItem("LOCATION_ALBUM"); break;
    case 18: quantityItem("LOCATION1"); break;
    case 19:
        if (!ids.isEmpty())
            positive = exists(kPurchases, idList(QStringLiteral("L.PEO_ID"), ids));
        missing = notExists(kPurchases);
        break;
    case 20:
        if (!ids.isEmpty())
            positive = exists(kSales, idList(QStringLiteral("L.PEO_ID"), ids));
        missing = notExists(kSales);
        break;
    case 21:
        if (!ids.isEmpty())
            positive = QStringLiteral("(%1 OR %2)").arg(exists(kPurchases, idList(QStringLiteral("L.PEO_ID"), ids)),
                                                        exists(kSales, idList(QStringLiteral("L.PEO_ID"), ids)));
        missing = QStringLiteral("(%1 AND %2)").arg(notExists(kPurchases), notExists(kSales));
        break;
    default:
        return {};
    }
    if (!positive.isEmpty() && undefined)
        return group(positive + QStringLiteral(" OR ") + missing);
    if (!positive.isEmpty())
        return group(positive);
    if (undefined)
        return group(missing);
    return {};
}

QString yearCondition(const CollectionFilterState &s)
{
    static const char *const columns[] = {"COL.ISSUED_YEAR", "COL.FIRST_ISSUED_YEAR", "COL.LAST_ISSUED_YEAR"};
    const QString column = QString::fromLatin1(columns[qBound(0, s.yearItem, 2)]);
    if (s.yearFrom && s.yearTo) {
        if (*s.yearFrom == *s.yearTo)
            return group(QStringLiteral("%1 = %2").arg(column).arg(*s.yearFrom));
        return group(QStringLiteral("%1 BETWEEN %2 AND %3")
                         .arg(column)
                         .arg(qMin(*s.yearFrom, *s.yearTo))
                         .arg(qMax(*s.yearFrom, *s.yearTo)));
    }
    if (s.yearFrom || s.yearTo)
        return group(QStringLiteral("%1 = %2").arg(column).arg(s.yearFrom ? *s.yearFrom : *s.yearTo));
    return {};
}

QString dateLiteral(const QDate &d)
{
    return sqlQuoted(d.toString(QStringLiteral("yyyy-MM-dd")));
}

QStringList dateConditions(const CollectionFilterState &s)
{
    static const char *const columns[] = {"COL.FIRST_ISSUED_DATE", "COL.LAST_ISSUED_DATE", nullptr, nullptr,
                                          "COL.RECORD_ADDED", "COL.RECORD_LAST_EDIT"};
    auto test = [](int item, const QString &cmp) -> QString {
        if (item == 2)
            return group(exists(kPurchases, QStringLiteral("L.PURCHASE_DATE") + cmp));
        if (item == 3)
            return group(exists(kSales, QStringLiteral("L.SALE_DATE") + cmp));
        if (item < 0 || item > 5)
            return {};
        return group(QString::fromLatin1(columns[item]) + cmp);
    };
    const CollectionDateFilter &a = s.dates[0];
    const CollectionDateFilter &b = s.dates[1];
    QStringList out;
    if (a.date.isValid() && b.date.isValid() && a.item == b.item) {
        out << test(a.item, QStringLiteral(" BETWEEN %1 AND %2").arg(dateLiteral(a.date), dateLiteral(b.date)));
    } else {
        for (const CollectionDateFilter &d : s.dates)
            if (d.date.isValid())
                out << test(d.item, QStringLiteral(" = ") + dateLiteral(d.date));
    }
    out.removeAll(QString());
    return out;
}

QString numberLiteral(double v)
{
    return QString::number(v, 'g', 15);
}

// Value items 0-8 test one holding row, 9-15 the item's total over its rows.
QString valueTest(int item, const QString &cmp)
{
    struct Item {
        const QString *table;
        const char *expr;
        bool sum;
    };
    static const Item items[] = {
        {&kQuantities, "VALUE_SELL", false},           {&kQuantities, "VALUE_PRICE", false},
        {&kQuantities, "VALUE_ESTIMATE_VALUE", false}, {&kQuantities, "VALUE_CATALOG", false},
        {&kQuantities, "VALUE_CATALOG_2", false},      {&kPurchases, "PURCHASE_VALUE", false},
        {&kPurchases, "ROUND(L.PURCHASE_SUM, 4)", false}, {&kSales, "SALE_VALUE", false},
        {&kSales, "ROUND(L.SALE_SUM, 4)", false},      {&kQuantities, "VALUE_SELL", true},
        {&kQuantities, "VALUE_PRICE", true},           {&kQuantities, "VALUE_ESTIMATE_VALUE", true},
        {&kQuantities, "VALUE_CATALOG", true},         {&kQuantities, "VALUE_CATALOG_2", true},
        {&kPurchases, "PURCHASE_SUM", true},           {&kSales, "SALE_SUM", true},
    };
    if (item < 0 || item > 15)
        return {};
    const Item &it = items[item];
    const QString e = QString::fromLatin1(it.expr);
    if (it.sum)
        return group(QStringLiteral("(SELECT ROUND(SUM(COALESCE(L.%1, 0)), 4) FROM %2 L WHERE L.COL_ID = COL.ID)%3")
                         .arg(e, *it.table, cmp));
    return group(exists(*it.table, (e.contains(QLatin1Char('(')) ? e : QStringLiteral("L.") + e) + cmp));
}

QStringList valueConditions(const CollectionFilterState &s)
{
    const CollectionValueFilter &a = s.values[0];
    const CollectionValueFilter &b = s.values[1];
    QStringList out;
    if (a.value && b.value && a.item == b.item && a.op == 0 && b.op == 0) {
        out << valueTest(a.item, QStringLiteral(" BETWEEN %1 AND %2").arg(numberLiteral(*a.value), numberLiteral(*b.value)));
    } else {
        for (const CollectionValueFilter &v : s.values)
            if (v.value)
                out << valueTest(v.item, op(v.op) + numberLiteral(*v.value));
    }
    out.removeAll(QString());
    return out;
}

QString quantityCondition(const CollectionFilterState &s)
{
    static const char *const columns[] = {"QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL"};
    if (!s.quantity || s.quantityItem < 0 || s.quantityItem > 7)
        return {};
    const QString column = QString::fromLatin1(columns[s.quantityItem % 4]);
    const QString cmp = op(s.quantityOp) + QString::number(*s.quantity);
    if (s.quantityItem < 4)
        return group(exists(kQuantities, QStringLiteral("L.") + column + cmp));
    return group(QStringLiteral("(SELECT SUM(COALESCE(L.%1, 0)) FROM %2 L WHERE L.COL_ID = COL.ID)%3").arg(column, kQuantities, cmp));
}

QString quickFilterCondition(const CollectionQuickFilter &q)
{
    if (!q.hasParameterRow)
        return {};
    const QString text = q.text.trimmed();
    if (!text.isEmpty()) {
        bool isText = false;
        const QString column = collectionColumn(q.parameterFieldName, &isText);
        if (column.isEmpty())
            return {};
        const QString pattern = sqlQuoted(((q.containsMatch ? QStringLiteral("%") : QString()) + q.text + QLatin1Char('%')).trimmed());
        if (isText)
            return group(column + QStringLiteral(" COLLATE UNICODE_CI LIKE ") + pattern);
        // numbers and dates have no collation: compare their text
        return group(QStringLiteral("CAST(%1 AS VARCHAR(40)) LIKE %2").arg(column, pattern));
    }
    QStringList values;
    for (const QString &v : q.listValues)
        values << v.trimmed();
    values.removeAll(QString());
    if (values.isEmpty())
        return {};
    const QList<qint64> ids = integers(values);
    auto byIds = [&](const QString &table, const QString &col) {
        return ids.isEmpty() ? QString() : group(exists(table, idList(QStringLiteral("L.") + col, ids)));
    };
    auto byQuantity = [&](const char *col) {
        return group(exists(kQuantities, inList(QStringLiteral("L.") + QString::fromLatin1(col), quotedAll(values))));
    };
    switch (q.kind) {
    case CollectionQuickListKind::Country:
        return ids.isEmpty() ? QString() : group(idList(QStringLiteral("COL.COU_ID"), ids));
    case CollectionQuickListKind::Keyword: return byIds(kKeyLink, QStringLiteral("KEY_ID"));
    case CollectionQuickListKind::Album: return byQuantity("LOCATION_ALBUM");
    case CollectionQuickListKind::Location: return byQuantity("LOCATION1");
    case CollectionQuickListKind::Condition: return byQuantity("CONDITION");
    case CollectionQuickListKind::CertifiedBy: return byQuantity("CERTIFIED_BY");
    case CollectionQuickListKind::PurchasedFrom: return byIds(kPurchases, QStringLiteral("PEO_ID"));
    case CollectionQuickListKind::SoldTo: return byIds(kSales, QStringLiteral("PEO_ID"));
    case CollectionQuickListKind::People:
        return ids.isEmpty() ? QString()
                             : group(byIds(kPurchases, QStringLiteral("PEO_ID")).trimmed() + QStringLiteral(" OR ") +
                                     byIds(kSales, QStringLiteral("PEO_ID")).trimmed());
    case CollectionQuickListKind::Plain: {
        const QString column = collectionColumn(q.parameterFieldName);
        return column.isEmpty() ? QString() : group(inList(column, quotedAll(values)));
    }
    }
    return {};
}

QString searchCondition(const CollectionFilterState &s)
{
    const QString t = s.searchText.trimmed();
    if (t.isEmpty())
        return {};
    const QString pattern = (s.searchText + QLatin1Char('%')).trimmed();
    const QString starts = QStringLiteral(" COLLATE UNICODE_CI LIKE ") + sqlQuoted(pattern);
    const QString contains = QStringLiteral(" COLLATE UNICODE_CI LIKE ") + sqlQuoted(QLatin1Char('%') + pattern);
    const QString plain = QStringLiteral(" LIKE ") + sqlQuoted(pattern);
    const QString tests[] = {
        QStringLiteral("COL.NAME") + starts,
        QStringLiteral("COL.COU_NAME") + starts,
        QStringLiteral("COL.SERIES") + starts,
        QStringLiteral("COL.DENOMINATION") + starts,
        QStringLiteral("COL.CURRENCY") + starts,
        QStringLiteral("COL.WORLD_PAPER_MONEY_NUMBER") + contains,
        QStringLiteral("COL.CATALOG_NUMBER") + contains,
        QStringLiteral("COL.INDEX_CUSTOM") + starts,
        QStringLiteral("COL.CUSTOM1") + starts,
        QStringLiteral("COL.CUSTOM2") + starts,
        QStringLiteral("COL.CUSTOM3") + starts,
        QLatin1String(kIndexAuto) + starts,
        QStringLiteral("COL.UNIQUE_NUMBER") + plain,
    };
    if (s.searchField >= 1 && s.searchField <= 13)
        return group(tests[s.searchField - 1]);
    if (s.searchField != 0)
        return {};
    QStringList all;
    for (const QString &test : tests)
        all << QLatin1Char('(') + test + QLatin1Char(')');
    return group(all.join(QStringLiteral(" OR ")));
}

QStringList panelConditions(const CollectionFilterState &s)
{
    QStringList out;
    out << yearCondition(s);
    out << dateConditions(s);
    out << valueConditions(s);
    out << quantityCondition(s);
    for (const CollectionQuickFilter &q : s.quickFilters)
        out << quickFilterCondition(q);
    out << statusCondition(s.panelStatusIds);
    out << searchCondition(s);
    return out;
}

// The non-blank partial conditions in their order: view-by-status, view-by list (not for the
// statistics form), filter panel, search and, last, the filter builder's condition.
QStringList collectionTerms(const CollectionFilterState &state, bool statistics)
{
    QStringList parts;
    parts << viewByStatusCondition(state);
    if (!statistics)
        parts << viewByCondition(state);
    parts << panelConditions(state);
    if (!statistics && state.filterBuilderEnabled && !state.filterBuilderText.trimmed().isEmpty())
        parts << group(state.filterBuilderText.trimmed());
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept;
}

QString joinConditions(const QStringList &terms)
{
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// A partial condition that asks for a row of a detail table with a test on that table alone:
// "(EXISTS (SELECT 1 FROM T L WHERE L.COL_ID = COL.ID AND test))". Such a condition can drive the
// statement from the detail table's own index: the distinct COL_ID of its matching rows, joined to
// the items, are exactly the items it selects.
struct LinkTerm {
    QString table;
    QString test;
};

std::optional<LinkTerm> linkTerm(const QString &term)
{
    static const QRegularExpression shape(
        QStringLiteral("^ \\(EXISTS \\(SELECT 1 FROM (\\w+) L WHERE L\\.COL_ID = COL\\.ID AND (.*)\\)\\) $"));
    const QRegularExpressionMatch m = shape.match(term);
    if (!m.hasMatch())
        return std::nullopt;
    QString test = m.captured(2);
    if (test.contains(QLatin1String("EXISTS")) || test.contains(QLatin1String("COL.")))
        return std::nullopt;
    // the detail table's value index is the one to use here (only the status key carries the
    // "+ 0"; the same characters inside a quoted value are data)
    test.replace(QLatin1String("L.STA_ID + 0"), QLatin1String("L.STA_ID"));
    return LinkTerm{m.captured(1), test};
}

// FROM and WHERE for the items of the terms: link terms joined as distinct key sets, the rest as
// the condition.
QString drivenFrom(const QStringList &terms, int builderIndex)
{
    QString from = QStringLiteral(" FROM BAN_COLLECTION COL");
    QStringList rest;
    int n = 0;
    for (int i = 0; i < terms.size(); ++i) {
        const std::optional<LinkTerm> link = i == builderIndex ? std::nullopt : linkTerm(terms[i]);
        if (!link) {
            rest << terms[i];
            continue;
        }
        ++n;
        from += QStringLiteral(" INNER JOIN (SELECT DISTINCT L.COL_ID FROM %1 L WHERE %2) J%3 ON (J%3.COL_ID = COL.ID)")
                    .arg(link->table, link->test)
                    .arg(n);
    }
    return from + joinConditions(rest);
}

// Sort names of the derived sums and the computed columns.
const QStringList &quantitySums()
{
    static const QStringList names = {
        QStringLiteral("SUM_QUANTITY_HAVE"),   QStringLiteral("SUM_QUANTITY_WISH"),        QStringLiteral("SUM_QUANTITY_TRADE"),
        QStringLiteral("SUM_QUANTITY_SELL"),   QStringLiteral("SUM_VALUE_SELL"),           QStringLiteral("SUM_VALUE_PRICE"),
        QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"), QStringLiteral("SUM_VALUE_CATALOG"), QStringLiteral("SUM_VALUE_CATALOG_2")};
    return names;
}

const QStringList &computedColumns()
{
    static const QStringList names = {QStringLiteral("NAME_YEAR"), QStringLiteral("INDEX_AUTO_SHOW"),
                                      QStringLiteral("STATUS_ID"), QStringLiteral("STATUS_NAME")};
    return names;
}

// Sort names as the order compares them: trimmed and upper-cased.
QSet<QString> sortKeySet(const QStringList &names)
{
    QSet<QString> out;
    for (const QString &n : names)
        out.insert(n.trimmed().toUpper());
    return out;
}

QString sortPrefix(const QString &f)
{
    if (quantitySums().contains(f))
        return QStringLiteral("Q.");
    if (f == QLatin1String("SUM_PURCHASE_SUM"))
        return QStringLiteral("P.");
    if (f == QLatin1String("SUM_SALE_SUM"))
        return QStringLiteral("S.");
    if (computedColumns().contains(f))
        return {};
    return QStringLiteral("COL.");
}

} // namespace

QString BuildCollectionCondition(const CollectionFilterState &state)
{
    return joinConditions(collectionTerms(state, false));
}

QString BuildStatisticsCondition(const CollectionFilterState &state)
{
    return joinConditions(collectionTerms(state, true));
}

QStringList KnownCollectionSortFields(const QStringList &sortFields)
{
    QStringList out;
    for (const QString &entry : sortFields) {
        const QString f = entry.trimmed().toUpper();
        const bool known = quantitySums().contains(f) || f == QLatin1String("SUM_PURCHASE_SUM") ||
                           f == QLatin1String("SUM_SALE_SUM") || computedColumns().contains(f) ||
                           collectionColumns().contains(f);
        if (known && !out.contains(f))
            out << f;
    }
    return out;
}

QString BuildCollectionSortOrder(const QStringList &sortFields, const QStringList &sortDescFields)
{
    const QSet<QString> desc = sortKeySet(sortDescFields);
    QStringList items;
    for (const QString &f : KnownCollectionSortFields(sortFields)) {
        items << sortPrefix(f) + f + (desc.contains(f) ? QStringLiteral(" DESC ") : QString());
        if (f == QLatin1String("ID"))
            return QStringLiteral(" ORDER BY ") + items.join(QLatin1Char(','));
    }
    items << QStringLiteral("COL.ID");
    return QStringLiteral(" ORDER BY ") + items.join(QLatin1Char(','));
}

CollectionQueryTexts BuildCollectionQueryTexts(const CollectionFilterState &state)
{
    return {BuildCollectionCondition(state), BuildCollectionSortOrder(state.sortFields, state.sortDescFields)};
}

// ---------------------------------------------------------------------------------------------------
// Status bar
// ---------------------------------------------------------------------------------------------------

CollectionStatusTexts CollectionStatusBarTexts(int recCount, int recCountView, int selectedCount, bool visible,
                                               const CollectionStatusWords &w)
{
    CollectionStatusTexts t;
    if (!visible)
        return t;
    if (recCount == recCountView) {
        if (recCount > 0)
            t.panel0 = QStringLiteral("%1 %2 %3").arg(w.showing).arg(recCount).arg(w.records);
    } else if (recCountView >= 0) {
        t.panel0 = QStringLiteral("%1 %2 %3 %4 %5").arg(w.showing).arg(recCountView).arg(w.of).arg(recCount).arg(w.records);
    }
    if (selectedCount > 1)
        t.panel1 = QStringLiteral("%1 %2").arg(selectedCount).arg(w.selectedRecords);
    t.itemsCountVisible = recCount >= 0;
    if (t.itemsCountVisible)
        t.itemsCount = QStringLiteral("%1 %2").arg(w.of).arg(recCount);
    return t;
}

// ---------------------------------------------------------------------------------------------------
// Page statement
// ---------------------------------------------------------------------------------------------------

namespace {

const char *const kNameYear =
    "COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(4)), '') || ' - ' || "
    "COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(4)), '') || ')'";

// The system statuses of the item as comma lists; text, so that they sort by what they show.
QString statusList(const char *column, int size)
{
    return QStringLiteral("(SELECT CAST(LIST(STA.%1) AS VARCHAR(%2)) FROM BAN_COL_STA_LINK LNK "
                          "INNER JOIN BAN_STATUS STA ON (LNK.STA_ID = STA.ID) WHERE LNK.COL_ID = COL.ID AND STA.SYS = 1)")
        .arg(QLatin1String(column))
        .arg(size);
}

// A holding sum as its detail table, that table's alias and the summed expression.
struct HoldingSum {
    QString table;
    QString alias;
    QString expr;
};

std::optional<HoldingSum> holdingSumParts(const QString &name)
{
    static const QHash<QString, QString> exprs = {
        {QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("COALESCE(Q.QUANTITY_HAVE, 0)")},
        {QStringLiteral("SUM_QUANTITY_WISH"), QStringLiteral("COALESCE(Q.QUANTITY_WISH, 0)")},
        {QStringLiteral("SUM_QUANTITY_TRADE"), QStringLiteral("COALESCE(Q.QUANTITY_TRADE, 0)")},
        {QStringLiteral("SUM_QUANTITY_SELL"), QStringLiteral("COALESCE(Q.QUANTITY_SELL, 0)")},
        {QStringLiteral("SUM_VALUE_SELL"), QStringLiteral("COALESCE(Q.VALUE_SELL, 0) * COALESCE(Q.QUANTITY_SELL, 0)")},
        {QStringLiteral("SUM_VALUE_PRICE"), QStringLiteral("COALESCE(Q.VALUE_PRICE, 0) * COALESCE(Q.QUANTITY_HAVE, 0)")},
        {QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"), QStringLiteral("COALESCE(Q.VALUE_ESTIMATE_VALUE, 0) * COALESCE(Q.QUANTITY_HAVE, 0)")},
        {QStringLiteral("SUM_VALUE_CATALOG"), QStringLiteral("COALESCE(Q.VALUE_CATALOG, 0) * COALESCE(Q.QUANTITY_HAVE, 0)")},
        {QStringLiteral("SUM_VALUE_CATALOG_2"), QStringLiteral("COALESCE(Q.VALUE_CATALOG_2, 0) * COALESCE(Q.QUANTITY_HAVE, 0)")},
    };
    if (name == QLatin1String("SUM_PURCHASE_SUM"))
        return HoldingSum{QStringLiteral("BAN_COLLECTION_PURCHASES"), QStringLiteral("P"), QStringLiteral("COALESCE(P.PURCHASE_SUM, 0)")};
    if (name == QLatin1String("SUM_SALE_SUM"))
        return HoldingSum{QStringLiteral("BAN_COLLECTION_SALES"), QStringLiteral("S"), QStringLiteral("COALESCE(S.SALE_SUM, 0)")};
    if (!exprs.contains(name))
        return std::nullopt;
    return HoldingSum{QStringLiteral("BAN_COLLECTION_QUANTITES"), QStringLiteral("Q"), exprs.value(name)};
}

// A holding sum of the item, read through the detail table's COL_ID index.
QString holdingSum(const QString &name)
{
    const HoldingSum h = holdingSumParts(name).value_or(HoldingSum{});
    return QStringLiteral("(SELECT SUM(%1) FROM %2 %3 WHERE %3.COL_ID = COL.ID)").arg(h.expr, h.table, h.alias);
}

// The expression a sort name stands for in a statement over BAN_COLLECTION COL alone.
QString sortExpression(const QString &f)
{
    if (f == QLatin1String("NAME_YEAR"))
        return QLatin1String(kNameYear);
    if (f == QLatin1String("INDEX_AUTO_SHOW"))
        return QLatin1String(kIndexAuto);
    if (f == QLatin1String("STATUS_ID"))
        return statusList("SYS_INDEX", 100);
    if (f == QLatin1String("STATUS_NAME"))
        return statusList("NAME", 1000);
    if (sortPrefix(f) == QLatin1String("COL."))
        return QStringLiteral("COL.") + f;
    return holdingSum(f);
}

} // namespace

namespace {

// The statement of a page's keys (the identifier and the sort keys, in the page's order) and the
// order of those keys by their aliases in a statement over them as K.
struct KeysStatement {
    QString sql;
    QString outerOrder;
};

KeysStatement keysStatement(const QString &fromWhere, const QStringList &sortFields, const QStringList &sortDescFields,
                            int first, int skip)
{
    const QSet<QString> desc = sortKeySet(sortDescFields);
    // the page's keys, found with the sort keys only
    QStringList keyColumns{QStringLiteral("COL.ID")};
    QStringList outerOrder;
    for (const QString &f : KnownCollectionSortFields(sortFields)) {
        if (f == QLatin1String("ID")) {
            outerOrder << QStringLiteral("K.ID") + (desc.contains(f) ? QStringLiteral(" DESC") : QString());
            break;
        }
        const QString alias = QStringLiteral("K%1").arg(keyColumns.size());
        keyColumns << sortExpression(f) + QStringLiteral(" AS ") + alias;
        outerOrder << QStringLiteral("K.") + alias + (desc.contains(f) ? QStringLiteral(" DESC") : QString());
    }
    if (outerOrder.isEmpty() || !outerOrder.last().startsWith(QLatin1String("K.ID")))
        outerOrder << QStringLiteral("K.ID");
    QStringList keyOrder;
    for (int i = 0; i < outerOrder.size(); ++i)
        keyOrder << QString(outerOrder[i]).replace(QStringLiteral("K.K%1").arg(i + 1), QString::number(i + 2)).replace(QStringLiteral("K.ID"), QStringLiteral("1"));
    return {QStringLiteral("SELECT FIRST %1 SKIP %2 %3%4 ORDER BY %5")
                .arg(first)
                .arg(skip)
                .arg(keyColumns.join(QStringLiteral(", ")), fromWhere, keyOrder.join(QStringLiteral(", "))),
            outerOrder.join(QStringLiteral(", "))};
}

QString pageStatement(const QString &fromWhere, const QStringList &sortFields, const QStringList &sortDescFields, int first,
                      int skip)
{
    const KeysStatement keys = keysStatement(fromWhere, sortFields, sortDescFields, first, skip);
    QStringList columns{QStringLiteral("COL.*"),
                        QLatin1String(kNameYear) + QStringLiteral(" AS NAME_YEAR"),
                        QLatin1String(kIndexAuto) + QStringLiteral(" AS INDEX_AUTO_SHOW"),
                        statusList("SYS_INDEX", 100) + QStringLiteral(" AS STATUS_ID"),
                        statusList("NAME", 1000) + QStringLiteral(" AS STATUS_NAME"),
                        QStringLiteral("CAST(0 AS INT) AS NEW_SORT")};
    for (const QString &sum : quantitySums())
        columns << holdingSum(sum) + QStringLiteral(" AS ") + sum;
    columns << holdingSum(QStringLiteral("SUM_PURCHASE_SUM")) + QStringLiteral(" AS SUM_PURCHASE_SUM");
    columns << holdingSum(QStringLiteral("SUM_SALE_SUM")) + QStringLiteral(" AS SUM_SALE_SUM");
    return QStringLiteral("SELECT %1 FROM (%2) K INNER JOIN BAN_COLLECTION COL ON (COL.ID = K.ID) ORDER BY %3")
        .arg(columns.join(QStringLiteral(", ")), keys.sql, keys.outerOrder);
}

} // namespace

QString CollectionPageStatement(const QString &where, const QStringList &sortFields, const QStringList &sortDescFields,
                                int first, int skip)
{
    return pageStatement(QStringLiteral(" FROM BAN_COLLECTION COL") + where, sortFields, sortDescFields, first, skip);
}

QString CollectionCountStatement(const QString &where)
{
    return QStringLiteral("SELECT COUNT(*) AS REC_COUNT FROM BAN_COLLECTION COL") + where;
}

// ---------------------------------------------------------------------------------------------------
// The query
// ---------------------------------------------------------------------------------------------------

CollectionQuery::CollectionQuery(vx::FbConnection &connection) : m_connection(connection) {}

CollectionQuery::Snapshot CollectionQuery::snapshotOf(const CollectionFilterState &state)
{
    Snapshot snap;
    snap.terms = collectionTerms(state, false);
    snap.builderIndex =
        (state.filterBuilderEnabled && !state.filterBuilderText.trimmed().isEmpty()) ? int(snap.terms.size()) - 1 : -1;
    snap.where = joinConditions(snap.terms);
    snap.orderBy = BuildCollectionSortOrder(state.sortFields, state.sortDescFields);
    snap.sortFields = KnownCollectionSortFields(state.sortFields);
    snap.sortDescFields = state.sortDescFields;
    return snap;
}

void CollectionQuery::setSnapshot(Snapshot snap)
{
    m_terms = std::move(snap.terms);
    m_builderIndex = snap.builderIndex;
    m_where = std::move(snap.where);
    m_orderBy = std::move(snap.orderBy);
    m_sortFields = std::move(snap.sortFields);
    m_sortDescFields = std::move(snap.sortDescFields);
}

void CollectionQuery::takeSnapshot(const CollectionFilterState &state)
{
    setSnapshot(snapshotOf(state));
}

QString CollectionQuery::countStatement() const
{
    return countStatementOf(m_where, m_terms, m_builderIndex);
}

QString CollectionQuery::countStatementOf(const QString &where, const QStringList &terms, int builderIndex)
{
    if (where.isEmpty())
        return QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1");
    // A status filter alone is counted on the link table's own index: every COL_ID there names an
    // item (a foreign key holds them), so its distinct keys are the matching items.
    if (terms.size() == 1 && builderIndex != 0) {
        const std::optional<LinkTerm> link = linkTerm(terms.first());
        if (link && link->table == QLatin1String("BAN_COL_STA_LINK"))
            return QStringLiteral("SELECT COUNT(DISTINCT L.COL_ID) AS REC_COUNT FROM BAN_COL_STA_LINK L WHERE %1").arg(link->test);
    }
    return QStringLiteral("SELECT COUNT(*) AS REC_COUNT") + drivenFrom(terms, builderIndex);
}

namespace {

// Columns with an index of their own that the engine can walk in order (texts and whole numbers).
bool walkable(const QString &f)
{
    static const QStringList columns = {QStringLiteral("NAME"),     QStringLiteral("NAME_SORT"),   QStringLiteral("SERIES"),
                                        QStringLiteral("SERIES_SORT"), QStringLiteral("COU_NAME"), QStringLiteral("ISSUED_YEAR"),
                                        QStringLiteral("CURRENCY")};
    return columns.contains(f);
}

// A value read back from the engine as a literal of the same value; empty for types without one.
QString literal(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return sqlQuoted(v.toString());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return dateLiteral(v.toDate());
    case QMetaType::QDateTime:
        return sqlQuoted(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
    default:
        return {};
    }
}

QString andCondition(const QString &where, const QString &test)
{
    return where + (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + QLatin1Char('(') + test +
           QLatin1Char(')');
}

} // namespace

namespace {

// Runs each statement on an attachment of its own to the database file, all side by side, and
// hands each statement's rows to read on the statement's own thread (read touches only the slot of
// its index). Once every statement has ended, the first failure is raised again.
void runSideBySide(const QString &database, const QStringList &statements,
                   const std::function<void(int, vx::FbStatement &)> &read)
{
    std::vector<std::exception_ptr> errors(size_t(statements.size()));
    std::vector<std::thread> threads;
    threads.reserve(size_t(statements.size()));
    auto joinAll = [&threads] {
        for (std::thread &t : threads)
            if (t.joinable())
                t.join();
    };
    try {
        for (int i = 0; i < statements.size(); ++i)
            threads.emplace_back([&, i] {
                try {
                    vx::FbConnection connection(database);
                    connection.open();
                    {
                        vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
                        vx::FbStatement st(tr, statements[i]);
                        st.execute();
                        read(i, st);
                    }
                    connection.close();
                } catch (...) {
                    errors[size_t(i)] = std::current_exception();
                }
            });
    } catch (...) {
        joinAll();
        throw;
    }
    joinAll();
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace

namespace {

// The lowest identifier of the items and the generator's last one: the span the identifiers of
// the collection mostly lie in. None for an empty collection.
std::optional<std::pair<qint64, qint64>> identifierSpan(vx::FbTransaction &tr)
{
    const QVariant low = vx::FbStatement::scalar(tr, QStringLiteral("SELECT MIN(ID) FROM BAN_COLLECTION"));
    const QVariant high =
        vx::FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(BAN_COLLECTION_ID_GEN, 0) FROM RDB$DATABASE"));
    if (low.isNull() || high.isNull())
        return std::nullopt;
    return std::make_pair(low.toLongLong(), high.toLongLong());
}

} // namespace

int CollectionQuery::defaultScanParts()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

void CollectionQuery::setScanSplit(int parts, qint64 fromItems)
{
    m_scanParts = qMax(1, parts);
    m_scanFrom = fromItems;
}

QStringList CollectionQuery::scanRanges(vx::FbTransaction &tr, int parts) const
{
    if (parts < 2)
        return {};
    const std::optional<std::pair<qint64, qint64>> span = identifierSpan(tr);
    if (!span)
        return {};
    const auto [lo, hi] = *span;
    if (hi - lo < qint64(parts) * 2)
        return {};
    // the first range is open below and the last open above: every item falls into exactly one,
    // also one whose identifier lies beyond the generator's value
    QStringList out;
    qint64 from = 0;
    for (int i = 1; i <= parts; ++i) {
        const qint64 to = lo + (hi - lo + 1) * i / parts;
        if (i == 1)
            out << QStringLiteral("COL.ID < %1").arg(to);
        else if (i == parts)
            out << QStringLiteral("COL.ID >= %1").arg(from);
        else
            out << QStringLiteral("COL.ID >= %1 AND COL.ID < %2").arg(from).arg(to);
        from = to;
    }
    return out;
}


void CollectionQuery::setSortBound(double margin, int slack)
{
    m_boundMargin = margin;
    m_boundSlack = slack;
}

QString CollectionQuery::boundedSortedPage(const CollectionPageRange &range)
{
    const int first = range.end - range.start;
    const qint64 wanted = qint64(range.start) + first;
    if (first <= 0 || m_total < m_scanFrom || m_sortFields.isEmpty() || wanted * 4 > m_recCount)
        return {};
    const QString key = m_sortFields.first();
    const std::optional<HoldingSum> sum = holdingSumParts(key);
    if (!sum && (key == QLatin1String("ID") || sortPrefix(key) != QLatin1String("COL.")))
        return {};
    const bool descending = sortKeySet(m_sortDescFields).contains(key);
    const QString expr = sortExpression(key);

    // the sample: the items of short runs of identifiers spread over the collection, in the order
    // of the first sort key as the engine sorts it
    QList<QVariant> sample;
    {
        m_connection.ensureOpen();
        vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
        const std::optional<std::pair<qint64, qint64>> ids = identifierSpan(tr);
        if (!ids)
            return {};
        constexpr int kRuns = 32;
        constexpr int kRun = 32;
        const qint64 lo = ids->first;
        const qint64 span = qMax<qint64>(1, ids->second - lo + 1);
        QStringList runs;
        for (int i = 0; i < kRuns; ++i) {
            const qint64 from = lo + span * i / kRuns;
            runs << QStringLiteral("COL.ID BETWEEN %1 AND %2").arg(from).arg(from + kRun - 1);
        }
        vx::FbStatement st(tr, QStringLiteral("SELECT %1 FROM BAN_COLLECTION COL%2 ORDER BY 1%3")
                                   .arg(expr, andCondition(m_where, runs.join(QStringLiteral(" OR "))),
                                        descending ? QStringLiteral(" DESC") : QString()));
        st.execute();
        while (st.fetch())
            sample << (st.isNull(0) ? QVariant() : st.value(0));
    }
    // the sample's value below which the page's rows lie, with room to spare
    const qint64 at = qint64(std::ceil(double(sample.size()) * double(wanted) / double(m_recCount) * m_boundMargin)) + m_boundSlack;
    if (sample.isEmpty() || at >= sample.size())
        return {};
    const QVariant bound = sample[int(at)];

    QString from = QStringLiteral(" FROM BAN_COLLECTION COL");
    QString test;
    QStringList sortFields = m_sortFields;
    if (bound.isNull()) {
        // NULL sorts first: the page lies among the items without a value, which then need no
        // sorting by it
        if (descending)
            return {};
        test = sum ? QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 %2 WHERE %2.COL_ID = COL.ID)").arg(sum->table, sum->alias)
                   : expr + QStringLiteral(" IS NULL");
        sortFields.removeFirst();
    } else {
        const QString value = literal(bound);
        if (value.isEmpty())
            return {};
        if (sum) {
            // items with holdings only: their sums come from one pass over the detail table
            if (!descending)
                return {};
            from += QStringLiteral(" INNER JOIN (SELECT %2.COL_ID FROM %1 %2 GROUP BY %2.COL_ID HAVING SUM(%3) >= %4) G ON (G.COL_ID = COL.ID)")
                        .arg(sum->table, sum->alias, sum->expr, value);
        } else {
            test = descending ? QStringLiteral("%1 >= %2").arg(expr, value)
                              : QStringLiteral("%1 <= %2 OR %1 IS NULL").arg(expr, value);
        }
    }
    return ::pageStatement(from + (test.isEmpty() ? m_where : andCondition(m_where, test)), sortFields, m_sortDescFields, first,
                           range.start);
}

QString CollectionQuery::pageStatement(const CollectionPageRange &range)
{
    return pagePlan(range).sql;
}

CollectionQuery::PagePlan CollectionQuery::pagePlan(const CollectionPageRange &range)
{
    const int first = range.end - range.start;
    const QString plain = QStringLiteral(" FROM BAN_COLLECTION COL") + m_where;

    // Sorted by one indexed column: walk its index for the keys of the page's first and last rows,
    // then sort only the items between those keys by the column and the identifier. Ties beyond
    // the page's ends are thus ordered by identifier exactly as a sort of every item would order
    // them. Pages in the second half are cheaper to sort whole.
    const QSet<QString> desc = sortKeySet(m_sortDescFields);
    if (m_sortFields.size() == 1 && walkable(m_sortFields[0]) && !desc.contains(m_sortFields[0]) && first > 0 &&
        range.start <= m_recCount / 2) {
        const QString column = QStringLiteral("COL.") + m_sortFields[0];
        m_connection.ensureOpen();
        vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
        QVariant low, high;
        bool any = false;
        {
            vx::FbStatement walk(tr, QStringLiteral("SELECT FIRST %1 SKIP %2 %3%4 ORDER BY %3")
                                         .arg(first)
                                         .arg(range.start)
                                         .arg(column, plain));
            walk.execute();
            while (walk.fetch()) {
                if (!any)
                    low = walk.value(0);
                high = walk.value(0);
                any = true;
            }
        }
        if (any) {
            QString between;
            int before = 0;
            if (low.isNull()) {
                between = high.isNull() ? column + QStringLiteral(" IS NULL")
                                        : QStringLiteral("%1 IS NULL OR %1 <= %2").arg(column, literal(high));
            } else {
                between = QStringLiteral("%1 BETWEEN %2 AND %3").arg(column, literal(low), literal(high));
                // the items before the first key (no key sorts first)
                before = vx::FbStatement::scalar(tr, CollectionCountStatement(andCondition(
                                                         m_where, QStringLiteral("%1 < %2 OR %1 IS NULL").arg(column, literal(low)))))
                             .toInt();
            }
            return {CollectionPageStatement(andCondition(m_where, between), m_sortFields, m_sortDescFields, first,
                                            range.start - before)};
        }
    }

    // Few matching items: find them from the detail tables' indexes. Many: walk the items in key
    // order and test each, which stops as soon as the page is full.
    const QString driven = drivenFrom(m_terms, m_builderIndex);
    const bool selective = driven.contains(QLatin1String(" INNER JOIN ")) && qint64(m_recCount) * 8 < m_total;
    if (!selective) {
        // A sort that has to see every item, on one of the first pages of a large collection:
        // only the items within a bound of the first sort key are sorted (load checks the bound).
        const QString bounded = boundedSortedPage(range);
        if (!bounded.isEmpty())
            return {bounded, true};
    }
    return {::pageStatement(selective ? driven : plain, m_sortFields, m_sortDescFields, first, range.start)};
}

int CollectionQuery::count()
{
    const Counted c = countFor(m_where, m_terms, m_builderIndex);
    m_total = c.total;
    m_recCount = c.count;
    return m_recCount;
}

CollectionQuery::Counted CollectionQuery::countFor(const QString &where, const QStringList &terms, int builderIndex)
{
    m_connection.ensureOpen();
    vx::FbTransaction tr(m_connection, vx::FbTransaction::Mode::ReadOnly);
    Counted c;
    c.total = vx::FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toLongLong();
    qint64 n = c.total;
    if (!where.isEmpty()) {
        const QString sql = countStatementOf(where, terms, builderIndex);
        // A condition tested on every item of a large collection: the parts are counted side by side.
        const QStringList ranges = (c.total >= m_scanFrom && sql == CollectionCountStatement(where))
                                       ? scanRanges(tr, m_scanParts)
                                       : QStringList();
        if (ranges.isEmpty()) {
            n = vx::FbStatement::scalar(tr, sql).toLongLong();
        } else {
            QStringList statements;
            for (const QString &r : ranges)
                statements << CollectionCountStatement(andCondition(where, r));
            std::vector<qint64> counts(size_t(ranges.size()), 0);
            runSideBySide(m_connection.database(), statements, [&counts](int i, vx::FbStatement &st) {
                if (st.fetch())
                    counts[size_t(i)] = st.value(0).toLongLong();
            });
            n = 0;
            for (qint64 part : counts)
                n += part;
        }
    }
    c.count = int(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
    return c;
}

CollectionPageRange CollectionQuery::clampRange(CollectionPageRange range, int recCount, int pageSize)
{
    if (pageSize <= 0)
        pageSize = 1000;
    const int maxStart = std::numeric_limits<int>::max() - pageSize;
    if (range.start < 0)
        range.start = 0;
    if (range.start > maxStart)
        range.start = maxStart;
    if (recCount > 0 && range.start >= recCount) {
        range.start = 0;
        range.end = pageSize;
    }
    // never more than one page, never an empty one
    if (range.end <= range.start || range.end - range.start > pageSize)
        range.end = range.start + pageSize;
    return range;
}

void CollectionQuery::load(vx::DataSet &page, bool recount, int knownCount, const CollectionFilterState &state,
                           CollectionPageRange &range, int pageSize)
{
    if (recount) {
        // the new condition counts first; a count that fails leaves the one in force untouched
        Snapshot snap = snapshotOf(state);
        const Counted c = countFor(snap.where, snap.terms, snap.builderIndex);
        setSnapshot(std::move(snap));
        m_total = c.total;
        m_recCount = c.count;
    } else if (knownCount != -1) {
        // the caller knows the count of the new condition (the view-by ticks): no count statement
        setSnapshot(snapshotOf(state));
        m_recCount = knownCount;
    }
    range = clampRange(range, m_recCount, pageSize);
    m_recCountView = qMax(0, qMin(range.end, m_recCount) - range.start);

    page.close();
    page.setConnection(&m_connection);
    page.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
    page.setKeyFields({QStringLiteral("ID")});
    page.setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COLLECTION_ID_GEN"));
    const PagePlan plan = pagePlan(range);
    page.setSql(plan.sql);
    page.open();
    // a bound taken from the sample that held fewer items than the page needs: sort them all
    if (plan.bounded && page.recordCount() < range.end - range.start) {
        page.close();
        page.setSql(CollectionPageStatement(m_where, m_sortFields, m_sortDescFields, range.end - range.start, range.start));
        page.open();
    }
}
