// The filter builder's tree without widgets: its SQL text, its caption and its JSON form.
#include "platform/i18n/ResourceStrings.h"
#include "platform/ui/FilterBuilder.h"

#include "platform/db/FbConnection.h"
#include "platform/i18n/Translator.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vx {

namespace {

// Turns a FilterNode tree into an SQL condition, a caption or JSON, and JSON back into a tree,
// without touching a widget. The public functions near the end start recursive helpers that handle
// one node each. The operator table is shared by these paths: it gives the saved name, the number
// of values and the order in which operators are offered. For SQL, control runs from nodeSql
// through conditionSql to literal, and the first value that does not fit stops the whole
// conversion with a reason. The caption does no such checks and shows values as they are.
struct OperatorInfo
{
    FilterOperator op;
    const char *name; // in the JSON form
    int values;
};

// The names are written into saved filters, and nodeFromJson refuses a name it does not find here,
// so renaming one makes older filters unreadable. The row order is the order of the operator list,
// whose first entry is also the builder's fallback. A new operator needs a row here and a case in
// both conditionSql and filterOperatorCaption.
const OperatorInfo kOperators[] = {
    {FilterOperator::Equal, "=", 1},
    {FilterOperator::NotEqual, "<>", 1},
    {FilterOperator::Less, "<", 1},
    {FilterOperator::LessOrEqual, "<=", 1},
    {FilterOperator::Greater, ">", 1},
    {FilterOperator::GreaterOrEqual, ">=", 1},
    {FilterOperator::Contains, "contains", 1},
    {FilterOperator::NotContains, "not contains", 1},
    {FilterOperator::BeginsWith, "begins with", 1},
    {FilterOperator::NotBeginsWith, "not begins with", 1},
    {FilterOperator::EndsWith, "ends with", 1},
    {FilterOperator::NotEndsWith, "not ends with", 1},
    {FilterOperator::Like, "like", 1},
    {FilterOperator::NotLike, "not like", 1},
    {FilterOperator::Between, "between", 2},
    {FilterOperator::NotBetween, "not between", 2},
    {FilterOperator::InList, "in", -1},
    {FilterOperator::NotInList, "not in", -1},
    {FilterOperator::IsEmpty, "is empty", 0},
    {FilterOperator::IsNotEmpty, "is not empty", 0},
};

const OperatorInfo &info(FilterOperator op)
{
    for (const OperatorInfo &i : kOperators)
        if (i.op == op)
            return i;
    // An operator without a row is treated as the first one, Equal, so the returned reference is
    // valid in any case.
    return kOperators[0];
}

// Used twice: filterOperators does not offer these for other kinds, and conditionSql refuses them
// when a tree from elsewhere holds one.
bool isTextOnly(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Contains:
    case FilterOperator::NotContains:
    case FilterOperator::BeginsWith:
    case FilterOperator::NotBeginsWith:
    case FilterOperator::EndsWith:
    case FilterOperator::NotEndsWith:
    case FilterOperator::Like:
    case FilterOperator::NotLike:
        return true;
    default:
        return false;
    }
}

// The pointer leads into the caller's list and is good only as long as that list lives unchanged.
// Null means no field has exactly this expression.
const FilterField *findField(const QList<FilterField> &fields, const QString &expression)
{
    for (const FilterField &f : fields)
        if (f.expression == expression)
            return &f;
    return nullptr;
}

// A value as an SQL literal of the field's kind, or nothing with the reason.
std::optional<QString> literal(const FilterField &field, const QString &value, QString *error)
{
    const QString v = value.trimmed();
    switch (field.kind) {
    case FilterValueKind::Text:
        // Text is quoted with its outer spaces; the trimmed copy serves only numbers and dates.
        return sqlQuoted(value);
    case FilterValueKind::Number: {
        bool ok = false;
        // Whole numbers within 64 bits only: "1.5", an empty text or a number too large is
        // refused.
        const qlonglong n = v.toLongLong(&ok);
        if (!ok) {
            if (error)
                *error = RS(SiLang::rsFilterNoNumber)
                             .arg(value, field.caption);
            return std::nullopt;
        }
        // Written from the parsed number, not from the typed text, so " 007 " becomes 7.
        return QString::number(n);
    }
    case FilterValueKind::Date:
    case FilterValueKind::Timestamp: {
        const QDate d = QDate::fromString(v, Qt::ISODate);
        // The length test refuses text after the date, such as a time, which the ISO parse may
        // pass over. A day that does not exist, such as 2024-02-30, gives no valid date.
        if (!d.isValid() || v.size() != 10) {
            if (error)
                *error = RS(SiLang::rsFilterNoDate)
                             .arg(value, field.caption);
            return std::nullopt;
        }
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    }
    }
    return std::nullopt;
}

// Builds the SQL for one condition: finds the field, checks that the operator suits it, turns the
// values into literals and puts them together. Every refusal returns nothing, and writes the
// reason only if error is not null.
std::optional<QString> conditionSql(const FilterNode &node, const QList<FilterField> &fields, QString *error)
{
    const FilterField *field = findField(fields, node.expression);
    if (!field) {
        if (error)
            *error = RS(SiLang::rsFilterUnknownField);
        return std::nullopt;
    }
    const bool text = field->kind == FilterValueKind::Text;
    if (isTextOnly(node.op) && !text) {
        if (error)
            *error = RS(SiLang::rsFilterOperatorNotForField)
                         .arg(filterOperatorCaption(node.op), field->caption);
        return std::nullopt;
    }
    // Taken from the field list, not from the node, so an expression read from saved data serves
    // only as a search key. The tests for empty use this plain form, the comparisons use lhs.
    const QString plain = field->expression;
    // timestamps compare by their day; text columns without regard to case
    QString lhs = plain;
    // For a timestamp CREATED, Equal with 2024-03-05 gives CAST(CREATED AS DATE) = '2024-03-05',
    // which matches any time on that day; without the cast only midnight would match.
    if (field->kind == FilterValueKind::Timestamp)
        lhs = QStringLiteral("CAST(") + plain + QStringLiteral(" AS DATE)");
    else if (text && field->caseInsensitive)
        lhs = plain + QStringLiteral(" COLLATE UNICODE_CI");

    const int count = filterOperatorValueCount(node.op);
    QStringList values = node.values;
    if (count == -1) {
        values.clear();
        for (const QString &v : node.values)
            if (!v.trimmed().isEmpty())
                values << v;
        // After blank entries are dropped, 1 to 1000 values pass. An empty list would give IN (),
        // which is not valid SQL.
        if (values.isEmpty() || values.size() > 1000) {
            if (error)
                *error = RS(SiLang::rsFilterListSize)
                             .arg(field->caption);
            return std::nullopt;
        }
    } else {
        // Missing values are filled with empty strings. literal then accepts them for a text field
        // and refuses them as a number or date.
        while (values.size() < count)
            values << QString();
    }
    QStringList literals;
    // Values beyond the operator's count are ignored, and an operator without values makes no
    // literals. The LIKE forms run through here as well but build their text with pattern below.
    for (int i = 0; i < (count == -1 ? values.size() : count); ++i) {
        const std::optional<QString> l = literal(*field, values.at(i), error);
        if (!l)
            return std::nullopt;
        literals << *l;
    }
    // The wildcards are added before quoting, so they end up inside the literal: Contains with
    // krone gives '%krone%', BeginsWith gives 'krone%'.
    const auto pattern = [&](const char *before, const char *after) {
        return sqlQuoted(QLatin1String(before) + values.value(0) + QLatin1String(after));
    };
    switch (node.op) {
    case FilterOperator::Equal: return lhs + QStringLiteral(" = ") + literals.at(0);
    case FilterOperator::NotEqual: return lhs + QStringLiteral(" <> ") + literals.at(0);
    case FilterOperator::Less: return lhs + QStringLiteral(" < ") + literals.at(0);
    case FilterOperator::LessOrEqual: return lhs + QStringLiteral(" <= ") + literals.at(0);
    case FilterOperator::Greater: return lhs + QStringLiteral(" > ") + literals.at(0);
    case FilterOperator::GreaterOrEqual: return lhs + QStringLiteral(" >= ") + literals.at(0);
    case FilterOperator::Contains: return lhs + QStringLiteral(" LIKE ") + pattern("%", "%");
    case FilterOperator::NotContains: return lhs + QStringLiteral(" NOT LIKE ") + pattern("%", "%");
    case FilterOperator::BeginsWith: return lhs + QStringLiteral(" LIKE ") + pattern("", "%");
    case FilterOperator::NotBeginsWith: return lhs + QStringLiteral(" NOT LIKE ") + pattern("", "%");
    case FilterOperator::EndsWith: return lhs + QStringLiteral(" LIKE ") + pattern("%", "");
    case FilterOperator::NotEndsWith: return lhs + QStringLiteral(" NOT LIKE ") + pattern("%", "");
    // Adds no wildcards of its own; the value is the pattern, so "kr_ne" matches krone.
    case FilterOperator::Like: return lhs + QStringLiteral(" LIKE ") + pattern("", "");
    case FilterOperator::NotLike: return lhs + QStringLiteral(" NOT LIKE ") + pattern("", "");
    case FilterOperator::Between:
        // The bounds go out in the order given. BETWEEN includes both ends and matches nothing
        // when the first is greater than the second.
        return lhs + QStringLiteral(" BETWEEN ") + literals.at(0) + QStringLiteral(" AND ") + literals.at(1);
    case FilterOperator::NotBetween:
        return lhs + QStringLiteral(" NOT BETWEEN ") + literals.at(0) + QStringLiteral(" AND ") + literals.at(1);
    case FilterOperator::InList: return lhs + QStringLiteral(" IN (") + literals.join(QStringLiteral(", ")) + u')';
    case FilterOperator::NotInList: return lhs + QStringLiteral(" NOT IN (") + literals.join(QStringLiteral(", ")) + u')';
    case FilterOperator::IsEmpty:
        // For text, empty means NULL or a string of no length. The brackets hold the two tests
        // together when the condition is combined with others.
        return text ? QStringLiteral("(") + plain + QStringLiteral(" IS NULL OR ") + plain + QStringLiteral(" = '')")
                    : plain + QStringLiteral(" IS NULL");
    case FilterOperator::IsNotEmpty:
        return text ? QStringLiteral("(") + plain + QStringLiteral(" IS NOT NULL AND ") + plain + QStringLiteral(" <> '')")
                    : plain + QStringLiteral(" IS NOT NULL");
    }
    return std::nullopt;
}

// Has three outcomes: nothing for a refused value, an empty string when there is no condition to
// apply, and otherwise the SQL. Callers must keep the first two apart.
std::optional<QString> nodeSql(const FilterNode &node, const QList<FilterField> &fields, QString *error)
{
    if (!node.group)
        return conditionSql(node, fields, error);
    QStringList parts;
    for (const FilterNode &child : node.children) {
        // Skipped so that an empty group leaves neither () nor a dangling AND or OR.
        if (child.isEmpty())
            continue;
        const std::optional<QString> part = nodeSql(child, fields, error);
        if (!part)
            return std::nullopt;
        // Each part gets brackets so that mixed AND and OR keep the shape of the tree: A and a
        // group of B or C give (A) AND ((B) OR (C)).
        parts << u'(' + *part + u')';
    }
    // Comes before the negation, so a negated group without conditions also gives an empty string
    // and not NOT ().
    if (parts.isEmpty())
        return QString();
    const QString joined = parts.join(node.orGroup ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
    // NOT binds tighter than AND and OR, so the joined text is bracketed as a whole.
    return node.negated ? QStringLiteral("NOT (") + joined + u')' : joined;
}

// Never fails: an unknown field is shown by its expression, and a missing value leaves its place
// empty. top is true only for the root, which needs no brackets around it.
QString nodeCaption(const FilterNode &node, const QList<FilterField> &fields, bool top)
{
    if (!node.group) {
        const FilterField *field = findField(fields, node.expression);
        QString out = (field ? field->caption : node.expression) + u' ' + filterOperatorCaption(node.op);
        const int count = filterOperatorValueCount(node.op);
        if (count == 1)
            out += u' ' + node.values.value(0);
        else if (count == 2)
            out += u' ' + node.values.value(0) + u' ' + RS(SiLang::rsFilterAnd) + u' ' + node.values.value(1);
        else if (count == -1)
            out += u' ' + node.values.join(QStringLiteral(", "));
        return out;
    }
    QStringList parts;
    for (const FilterNode &child : node.children)
        if (!child.isEmpty())
            parts << nodeCaption(child, fields, false);
    if (parts.isEmpty())
        return QString();
    QString joined = parts.join(u' ' + (node.orGroup ? RS(SiLang::rsFilterOr) : RS(SiLang::rsFilterAnd)) + u' ');
    if (node.negated)
        return RS(SiLang::rsFilterNot) + QStringLiteral(" (") + joined + u')';
    // Brackets appear only around a nested group with more than one part, as in: Country equals
    // Austria and (Name contains krone or Name contains mark). A negated group has already
    // returned with its own.
    return top || parts.size() == 1 ? joined : u'(' + joined + u')';
}

QJsonObject nodeJson(const FilterNode &node)
{
    QJsonObject o;
    if (node.group) {
        o.insert(QStringLiteral("type"), QStringLiteral("group"));
        o.insert(QStringLiteral("operator"), node.orGroup ? QStringLiteral("or") : QStringLiteral("and"));
        o.insert(QStringLiteral("not"), node.negated);
        QJsonArray items;
        // Empty groups are written too, unlike in the SQL and the caption, so that loading
        // restores the same tree.
        for (const FilterNode &child : node.children)
            items.append(nodeJson(child));
        o.insert(QStringLiteral("items"), items);
    } else {
        o.insert(QStringLiteral("type"), QStringLiteral("condition"));
        o.insert(QStringLiteral("expression"), node.expression);
        // Saved by name and not by enum number, so the enum may be reordered without changing the
        // meaning of saved filters.
        o.insert(QStringLiteral("operator"), QLatin1String(info(node.op).name));
        o.insert(QStringLiteral("values"), QJsonArray::fromStringList(node.values));
    }
    return o;
}

std::optional<FilterNode> nodeFromJson(const QJsonObject &o, int depth)
{
    // Bounds the recursion for deeply nested data. The root has depth 0, so 65 levels are read and
    // a deeper node makes the whole filter invalid.
    if (depth > 64)
        return std::nullopt;
    FilterNode node;
    const QString type = o.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("group")) {
        const QString op = o.value(QStringLiteral("operator")).toString();
        if (op != QLatin1String("and") && op != QLatin1String("or"))
            return std::nullopt;
        node.orGroup = op == QLatin1String("or");
        // A missing flag reads as false and missing items as no children, but a missing operator
        // is refused above.
        node.negated = o.value(QStringLiteral("not")).toBool();
        for (const QJsonValue &item : o.value(QStringLiteral("items")).toArray()) {
            // One bad child rejects the whole filter instead of being left out, since a filter
            // lacking a condition would select other rows. An item that is no object reads as an
            // empty one, has no type and fails too.
            const std::optional<FilterNode> child = nodeFromJson(item.toObject(), depth + 1);
            if (!child)
                return std::nullopt;
            node.children << *child;
        }
        return node;
    }
    if (type != QLatin1String("condition"))
        return std::nullopt;
    node.group = false;
    // Not compared with any field list here. The builder drops unknown fields in fillItem, and
    // conditionSql refuses them.
    node.expression = o.value(QStringLiteral("expression")).toString();
    const QString op = o.value(QStringLiteral("operator")).toString();
    bool known = false;
    for (const OperatorInfo &i : kOperators)
        if (op == QLatin1String(i.name)) {
            node.op = i.op;
            known = true;
        }
    if (!known)
        return std::nullopt;
    // The number of values is not checked against the operator, as conditionSql fills up or
    // ignores the difference. An entry that is no string becomes an empty one.
    for (const QJsonValue &v : o.value(QStringLiteral("values")).toArray())
        node.values << v.toString();
    return node;
}

} // namespace

// Clears the group flag, which is true by default; without that the node would be read as a group
// and its expression ignored.
FilterNode FilterNode::condition(const QString &expression, FilterOperator op, const QStringList &values)
{
    FilterNode n;
    n.group = false;
    n.expression = expression;
    n.op = op;
    n.values = values;
    return n;
}

FilterNode FilterNode::groupOf(bool orGroup, const QList<FilterNode> &children, bool negated)
{
    FilterNode n;
    n.orGroup = orGroup;
    n.negated = negated;
    n.children = children;
    return n;
}

// A condition counts as content even without values, so it reaches conditionSql and is checked
// there. A group holding nothing but empty groups is empty, negated or not.
bool FilterNode::isEmpty() const
{
    if (!group)
        return false;
    for (const FilterNode &child : children)
        if (!child.isEmpty())
            return false;
    return true;
}

// Keeps the table's order. Text gets all 20 operators; the other kinds lose the 8 text-only ones
// and get 12.
QList<FilterOperator> filterOperators(FilterValueKind kind)
{
    QList<FilterOperator> out;
    for (const OperatorInfo &i : kOperators)
        if (kind == FilterValueKind::Text || !isTextOnly(i.op))
            out << i.op;
    return out;
}

int filterOperatorValueCount(FilterOperator op)
{
    return info(op).values;
}

// The text depends on the active language, so it is for display only; saved filters use the names
// in the table.
QString filterOperatorCaption(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal: return RS(SiLang::rsFilterEquals);
    case FilterOperator::NotEqual: return RS(SiLang::rsFilterNotEquals);
    case FilterOperator::Less: return RS(SiLang::rsFilterLess);
    case FilterOperator::LessOrEqual: return RS(SiLang::rsFilterLessOrEqual);
    case FilterOperator::Greater: return RS(SiLang::rsFilterGreater);
    case FilterOperator::GreaterOrEqual: return RS(SiLang::rsFilterGreaterOrEqual);
    case FilterOperator::Contains: return RS(SiLang::rsFilterContains);
    case FilterOperator::NotContains: return RS(SiLang::rsFilterNotContains);
    case FilterOperator::BeginsWith: return RS(SiLang::rsFilterBeginsWith);
    case FilterOperator::NotBeginsWith: return RS(SiLang::rsFilterNotBeginsWith);
    case FilterOperator::EndsWith: return RS(SiLang::rsFilterEndsWith);
    case FilterOperator::NotEndsWith: return RS(SiLang::rsFilterNotEndsWith);
    case FilterOperator::Like: return RS(SiLang::rsFilterLike);
    case FilterOperator::NotLike: return RS(SiLang::rsFilterNotLike);
    case FilterOperator::Between: return RS(SiLang::rsFilterBetween);
    case FilterOperator::NotBetween: return RS(SiLang::rsFilterNotBetween);
    case FilterOperator::InList: return RS(SiLang::rsFilterInList);
    case FilterOperator::NotInList: return RS(SiLang::rsFilterNotInList);
    case FilterOperator::IsEmpty: return RS(SiLang::rsFilterIsEmpty);
    case FilterOperator::IsNotEmpty: return RS(SiLang::rsFilterIsNotEmpty);
    }
    return {};
}

std::optional<QString> filterSql(const FilterNode &root, const QList<FilterField> &fields, QString *error)
{
    // error may be null: the helpers test it before each write. On success it is left untouched.
    return nodeSql(root, fields, error);
}

QString filterCaption(const FilterNode &root, const QList<FilterField> &fields)
{
    return nodeCaption(root, fields, true);
}

QByteArray filterToJson(const FilterNode &root)
{
    QJsonObject o;
    // Must agree with the number that filterFromJson accepts.
    o.insert(QStringLiteral("version"), 1);
    o.insert(QStringLiteral("root"), nodeJson(root));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<FilterNode> filterFromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // A missing or non-numeric version reads as 0 and is refused like any other number but 1.
    if (o.value(QStringLiteral("version")).toInt() != 1)
        return std::nullopt;
    std::optional<FilterNode> root = nodeFromJson(o.value(QStringLiteral("root")).toObject(), 0);
    // A lone condition is refused as root, because the builder's setCriteria treats the root as a
    // group.
    if (!root || !root->group)
        return std::nullopt;
    return root;
}

} // namespace vx
