#pragma once
// The count and page statements of the browsing query.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The page statement: the items of the page (first rows after skip, in the order of the sort list
// and then COL.ID) with every column of the item, NAME_YEAR, INDEX_AUTO_SHOW, the status lists
// STATUS_ID and STATUS_NAME, NEW_SORT and the holding sums. The page's keys are found with the sort
// keys alone; the wide rows and sums are read for those keys only. The rows come unsorted, each
// with its place in that order in the column CollectionSql::pageRowColumn() (1 first): a data set
// puts them in order by it (DataSet::setRowNumberColumn).
QString CollectionPageStatement(const QString &where, const QStringList &sortFields, const QStringList &sortDescFields,
                                int first, int skip);
// The count statement for a condition.
QString CollectionCountStatement(const QString &where);

namespace CollectionSql {

// The statement of a page over FROM and WHERE (fromWhere begins with " FROM", the items as COL),
// its rows numbered in the page's order (see CollectionPageStatement).
QString pageStatement(const QString &fromWhere, const QStringList &sortFields, const QStringList &sortDescFields, int first,
                      int skip);

// The column of a page statement that holds each row's place in the page.
QString pageRowColumn();

// The count statement for a condition made of terms (builderIndex: which term is the filter
// builder's text, -1 none): the statistics row for no condition, the status link's own index for
// a status filter alone, the detail tables' indexes for terms that test one detail table.
QString countStatement(const QString &where, const QStringList &terms, int builderIndex);

// A partial condition that asks for a row of a detail table with a test on that table alone:
// "(EXISTS (SELECT 1 FROM T L WHERE L.COL_ID = COL.ID AND test))". Such a condition can drive the
// statement from the detail table's own index: the distinct COL_ID of its matching rows, joined to
// the items, are exactly the items it selects.
struct LinkTerm {
    QString table;
    QString test;
};
std::optional<LinkTerm> linkTerm(const QString &term);

// FROM and WHERE for the items of the terms: link terms joined as distinct key sets, the rest as
// the condition.
QString drivenFrom(const QStringList &terms, int builderIndex);

// A holding sum as its detail table, that table's alias and the summed expression.
struct HoldingSum {
    QString table;
    QString alias;
    QString expr;
};
std::optional<HoldingSum> holdingSumParts(const QString &name);
// The holding sums of one detail table for every item, as a derived table joined to the items:
// alias "Q" the quantity and value sums, "P" the purchase sum, "S" the sale sum.
// " LEFT OUTER JOIN (SELECT Q.COL_ID, SUM(...) AS SUM_QUANTITY_HAVE, ... FROM BAN_COLLECTION_QUANTITES Q
// GROUP BY Q.COL_ID) Q ON (Q.COL_ID = COL.ID)"
QString holdingSumsJoin(const QString &alias);

// The expression a sort name stands for in a statement over BAN_COLLECTION COL alone.
QString sortExpression(const QString &name);

// A value read back from the engine as a literal of the same value; empty for types without one.
QString literal(const QVariant &v);

// The condition where with test AND-joined (in parentheses).
QString andCondition(const QString &where, const QString &test);

// FROM for the items of a set of identifiers (ascending, none repeated): " FROM (keys) KK INNER
// JOIN BAN_COLLECTION COL ON (COL.ID = KK.ID)", the keys unpacked by the engine from one text per
// thousand of them. The engine prepares this in a millisecond where it takes tens of milliseconds
// for an IN list of some hundred values (each one an index lookup of its own to plan), and reads
// the items by their primary key. Empty for no keys, a negative one, or a text above maxChars.
QString keyedFrom(const QList<qint64> &keys, int maxChars);

} // namespace CollectionSql
