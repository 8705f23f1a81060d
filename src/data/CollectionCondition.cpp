#include "data/CollectionCondition.h"

#include "data/DatabaseSchema.h"
#include "platform/db/FbConnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace CollectionSql;
using vx::sqlQuoted;

const char *const CollectionSql::kIndexAuto = "RIGHT('0000000' || COL.ID, 7)";

QString CollectionSql::dateLiteral(const QDate &d)
{
    return sqlQuoted(d.toString(QStringLiteral("yyyy-MM-dd")));
}

namespace {

// Firebird refuses IN lists of 1,500 values and more; longer lists are split into OR-joined parts.
constexpr int kInChunk = 1000;

// A text as it goes into a statement: control characters left out (a NUL would end the
// statement's text). Tabs and line breaks become blanks in a typed text; in a value the program
// listed (a view-by row, a check-list entry) they stay, so that the value still names its rows.
QString withoutControls(const QString &text, bool blanksForSpaces)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            out += c;
        else if (c.isSpace())
            out += blanksForSpaces ? QChar(u' ') : c;
    }
    return out;
}

// A typed search or filter text as a condition compares it.
QString typedText(const QString &text)
{
    return withoutControls(text, true);
}

// A number or date column as UTF-8 text, so that it compares with a pattern in any script.
QString asText(const QString &column)
{
    return QStringLiteral("CAST(%1 AS VARCHAR(40) CHARACTER SET UTF8)").arg(column);
}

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


QStringList quotedAll(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        out << sqlQuoted(withoutControls(t, false));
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
        // the same items as COALESCE(COL.COU_ID, -1) IN (...), found on the country key's index
        // instead of by testing every item
        const QString list = idList(QStringLiteral("COL.COU_ID"), ids);
        if (list.isEmpty())
            return {};
        return group(ids.contains(-1) ? list + QStringLiteral(" OR COL.COU_ID IS NULL") : list);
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

// RECORD_ADDED and RECORD_LAST_EDIT hold a time of day: a day there is the half-open range from its
// midnight to the next one, so that "=" finds the whole day and a range keeps its last day.
bool isTimestampDate(int item)
{
    return item == 4 || item == 5;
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
    auto stampRange = [](int item, const QDate &from, const QDate &to) {
        const QString column = QString::fromLatin1(columns[item]);
        return group(QStringLiteral("%1 >= %2 AND %1 < %3").arg(column, dateLiteral(from), dateLiteral(to.addDays(1))));
    };
    const CollectionDateFilter &a = s.dates[0];
    const CollectionDateFilter &b = s.dates[1];
    QStringList out;
    if (a.date.isValid() && b.date.isValid() && a.item == b.item) {
        // the range as given: a later first date finds nothing
        if (isTimestampDate(a.item))
            out << stampRange(a.item, a.date, b.date);
        else
            out << test(a.item, QStringLiteral(" BETWEEN %1 AND %2").arg(dateLiteral(a.date), dateLiteral(b.date)));
    } else {
        for (const CollectionDateFilter &d : s.dates) {
            if (!d.date.isValid())
                continue;
            out << (isTimestampDate(d.item) ? stampRange(d.item, d.date, d.date)
                                            : test(d.item, QStringLiteral(" = ") + dateLiteral(d.date)));
        }
    }
    out.removeAll(QString());
    return out;
}

// A value as a plain decimal literal with at most four places: never in exponent form, which the
// engine would read as a double and compare differently with the single-precision value columns.
QString numberLiteral(double v)
{
    QString text = QString::number(v, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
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
        return group(QStringLiteral("(SELECT ROUND(SUM(%1), 4) FROM %2 L WHERE L.COL_ID = COL.ID)%3")
                         .arg(vx::sqlSingleValue(QStringLiteral("L.") + e), *it.table, cmp));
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
    const QString typed = typedText(q.text);
    if (!typed.trimmed().isEmpty()) {
        bool isText = false;
        const QString column = collectionColumn(q.parameterFieldName, &isText);
        if (column.isEmpty())
            return {};
        const QString pattern = sqlQuoted(((q.containsMatch ? QStringLiteral("%") : QString()) + typed + QLatin1Char('%')).trimmed());
        if (isText)
            return group(column + QStringLiteral(" COLLATE UNICODE_CI LIKE ") + pattern);
        // numbers and dates have no collation: compare their text
        return group(asText(column) + QStringLiteral(" LIKE ") + pattern);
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
    // "+ 0": a common keyword is shared by many items, so the link's keyword index is no help
    case CollectionQuickListKind::Keyword: return byIds(kKeyLink, QStringLiteral("KEY_ID + 0"));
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
    const QString typed = typedText(s.searchText);
    if (typed.trimmed().isEmpty())
        return {};
    const QString pattern = (typed + QLatin1Char('%')).trimmed();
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
        asText(QStringLiteral("COL.UNIQUE_NUMBER")) + plain,
    };
    if (s.searchField >= 1 && s.searchField <= 13)
        return group(tests[s.searchField - 1]);
    if (s.searchField != 0)
        return {};
    // The texts of the identifier and the unique number hold digits and a minus sign only, which
    // no letter matches, with or without case: for a text with a letter their tests are left out,
    // and the engine no longer builds both texts for every item it tests.
    const bool letter = std::any_of(pattern.cbegin(), pattern.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
    const int used = letter ? int(std::size(tests)) - 2 : int(std::size(tests));
    QStringList all;
    for (int i = 0; i < used; ++i)
        all << QLatin1Char('(') + tests[i] + QLatin1Char(')');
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

} // namespace

// The non-blank partial conditions in their order: view-by-status, view-by list (not for the
// statistics form), filter panel, search and, last, the filter builder's condition.
QStringList CollectionSql::collectionTerms(const CollectionFilterState &state, bool statistics)
{
    QStringList parts;
    parts << viewByStatusCondition(state);
    if (!statistics)
        parts << viewByCondition(state);
    parts << panelConditions(state);
    // the builder's text is a condition of its own: only a NUL, which would end it, goes
    const QString builder = QString(state.filterBuilderText).remove(QChar(0)).trimmed();
    if (!statistics && state.filterBuilderEnabled && !builder.isEmpty())
        parts << group(builder);
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept;
}

QString CollectionSql::joinConditions(const QStringList &terms)
{
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

const QLatin1String CollectionSql::kDetailRange("{DETAIL_RANGE}");

namespace {

// The condition's text split at each AND at its top (outside brackets and quoted texts); false
// when an OR stands at the top.
bool topLevelTerms(const QString &body, QStringList &terms)
{
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && c == u' ') {
            if (body.mid(i, 4).compare(QLatin1String(" OR "), Qt::CaseInsensitive) == 0)
                return false;
            if (body.mid(i, 5) == QLatin1String(" AND ")) {
                terms << body.mid(start, i - start);
                start = i + 5;
                i += 4;
            }
        }
    }
    terms << body.mid(start);
    return true;
}

// A test of a detail row's own columns as this builder writes them: names, numbers, lists and
// ranges, brackets that close in order, no text and nothing of the item.
bool detailRowTest(const QString &test)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Z0-9_ .+(),]+$"));
    if (!allowed.match(test).hasMatch() || test.contains(QLatin1String("COL.")))
        return false;
    int depth = 0;
    for (const QChar c : test) {
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

} // namespace

CollectionSql::DetailTerms CollectionSql::takeDetailTerms(const QString &where)
{
    DetailTerms out{where, {}};
    if (!where.startsWith(QLatin1String(" WHERE ")))
        return out;
    QStringList terms;
    if (!topLevelTerms(where.mid(7), terms))
        return out;
    static const QString tables = QStringLiteral("(BAN_COL_STA_LINK|BAN_COL_KEY_LINK|BAN_COLLECTION_QUANTITES|BAN_COLLECTION_PURCHASES|"
                                                 "BAN_COLLECTION_SALES)");
    static const QRegularExpression existsTerm(QStringLiteral("^\\s*\\(EXISTS \\(SELECT 1 FROM %1 L WHERE L\\.COL_ID = COL\\.ID AND "
                                                              "(.+)\\)\\)\\s*$")
                                                   .arg(tables));
    // a summed column: a count as it stands, a single-precision value as its decimal
    static const QString summed = QStringLiteral("(?:COALESCE\\(L\\.[A-Z0-9_]+, 0\\)|%1)")
                                      .arg(QRegularExpression::escape(vx::sqlSingleValue(QStringLiteral("L.SUMMEDCOLUMN")))
                                               .replace(QLatin1String("SUMMEDCOLUMN"), QLatin1String("[A-Z0-9_]+")));
    static const QRegularExpression totalTerm(
        QStringLiteral("^\\s*\\(\\((SELECT (ROUND\\()?SUM\\(%2\\)(, 4\\))?) FROM %1 L WHERE L\\.COL_ID = "
                       "COL\\.ID\\)(\\s*(=|<>|>|<)\\s*-?[0-9]+(\\.[0-9]+)?|\\s*BETWEEN -?[0-9]+(\\.[0-9]+)? AND -?[0-9]+(\\.[0-9]+)?)\\s*\\)"
                       "\\s*$")
            .arg(tables, summed));
    QStringList kept;
    for (const QString &term : terms) {
        const QRegularExpressionMatch exists = existsTerm.match(term);
        if (exists.hasMatch() && detailRowTest(exists.captured(2))) {
            out.tails << QStringLiteral("FROM %1 L WHERE %2 AND (%3) ").arg(exists.captured(1), kDetailRange, exists.captured(2));
            continue;
        }
        const QRegularExpressionMatch total = totalTerm.match(term);
        if (total.hasMatch() && (total.captured(2).isEmpty() == total.captured(3).isEmpty())) {
            // an item without rows has no total and passes no comparison: it is not among the groups
            out.tails << QStringLiteral("FROM %1 L WHERE %2 GROUP BY L.COL_ID HAVING %3%4 ")
                             .arg(total.captured(4), kDetailRange, total.captured(1).mid(7), total.captured(5));
            continue;
        }
        kept << term;
    }
    if (!out.tails.isEmpty())
        out.where = joinConditions(kept);
    return out;
}

// Sort names of the derived sums and the computed columns.
const QStringList &CollectionSql::quantitySums()
{
    static const QStringList names = {
        QStringLiteral("SUM_QUANTITY_HAVE"),   QStringLiteral("SUM_QUANTITY_WISH"),        QStringLiteral("SUM_QUANTITY_TRADE"),
        QStringLiteral("SUM_QUANTITY_SELL"),   QStringLiteral("SUM_VALUE_SELL"),           QStringLiteral("SUM_VALUE_PRICE"),
        QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"), QStringLiteral("SUM_VALUE_CATALOG"), QStringLiteral("SUM_VALUE_CATALOG_2")};
    return names;
}

const QStringList &CollectionSql::computedColumns()
{
    static const QStringList names = {QStringLiteral("NAME_YEAR"), QStringLiteral("INDEX_AUTO_SHOW"),
                                      QStringLiteral("STATUS_ID"), QStringLiteral("STATUS_NAME")};
    return names;
}

// Sort names as the order compares them: trimmed and upper-cased.
QSet<QString> CollectionSql::sortKeySet(const QStringList &names)
{
    QSet<QString> out;
    for (const QString &n : names)
        out.insert(n.trimmed().toUpper());
    return out;
}

QString CollectionSql::sortPrefix(const QString &f)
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

QString CollectionSql::idList(const QString &expr, const QList<qint64> &ids)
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
