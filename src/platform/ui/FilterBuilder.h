#pragma once
// A filter builder: a tree of AND / OR groups (each may be negated) of conditions over a fixed
// list of fields, edited in a tree view. It gives three things: an SQL condition over the fields'
// expressions, a readable caption in the active language, and a JSON form that restores the tree.
//
// Only the expressions of the fields given to the builder reach the SQL text; every value is
// written as a checked number, a 'yyyy-mm-dd' date or a quoted literal.
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

// What the values of a field are: text, a whole number, a date or a timestamp compared by its day.
enum class FilterValueKind { Text, Number, Date, Timestamp };
// The editor of a field's values.
enum class FilterEditorKind { Text, Date, Check };

struct FilterField
{
    QString expression; // SQL expression of the field
    QString caption;    // shown to the user
    FilterEditorKind editor = FilterEditorKind::Text;
    FilterValueKind kind = FilterValueKind::Text;
    bool caseInsensitive = false; // a text column compared without regard to case
};

enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Contains,
    NotContains,
    BeginsWith,
    NotBeginsWith,
    EndsWith,
    NotEndsWith,
    Like,
    NotLike,
    Between,
    NotBetween,
    InList,
    NotInList,
    IsEmpty,
    IsNotEmpty,
};

// A group (group true: orGroup, negated, children) or a condition (expression, op, values).
struct FilterNode
{
    bool group = true;
    bool orGroup = false;
    bool negated = false;
    QList<FilterNode> children;
    QString expression;
    FilterOperator op = FilterOperator::Equal;
    QStringList values;

    static FilterNode condition(const QString &expression, FilterOperator op, const QStringList &values = {});
    static FilterNode groupOf(bool orGroup, const QList<FilterNode> &children, bool negated = false);
    // No condition anywhere below.
    bool isEmpty() const;
};

// The operators offered for a kind of value (LIKE and its forms for text only).
QList<FilterOperator> filterOperators(FilterValueKind kind);
// How many values an operator takes: 0, 1, 2, or -1 for a list.
int filterOperatorValueCount(FilterOperator op);
// The operator as the user reads it ("equals", "contains", ...), translated.
QString filterOperatorCaption(FilterOperator op);

// The SQL condition of the tree (empty when it holds no condition), or nothing with the reason in
// error when a value does not fit its field or a condition names an unknown field.
std::optional<QString> filterSql(const FilterNode &root, const QList<FilterField> &fields, QString *error = nullptr);
// The tree as the user reads it: "Country equals Austria or Name contains krone".
QString filterCaption(const FilterNode &root, const QList<FilterField> &fields);
QByteArray filterToJson(const FilterNode &root);
// Nothing for text that is no filter of ours.
std::optional<FilterNode> filterFromJson(const QByteArray &json);

class FilterBuilder : public QWidget {
    Q_OBJECT
public:
    explicit FilterBuilder(QWidget *parent = nullptr);

    // The fields offered; conditions of fields no longer offered are dropped.
    void setFields(const QList<FilterField> &fields);
    const QList<FilterField> &fields() const { return m_fields; }

    FilterNode criteria() const;
    void setCriteria(const FilterNode &root);
    // Every group and condition removed.
    void clear();

    std::optional<QString> filterText(QString *error = nullptr) const { return filterSql(criteria(), m_fields, error); }
    QString filterCaption() const { return vx::filterCaption(criteria(), m_fields); }
    QByteArray saveCriteria() const { return filterToJson(criteria()); }
    // False, and nothing changes, for data that is no saved filter.
    bool loadCriteria(const QByteArray &data);

    QTreeWidget *tree() const { return m_tree; }
    // A new condition or group in a group (null: the current item's group).
    QTreeWidgetItem *addCondition(QTreeWidgetItem *group = nullptr);
    QTreeWidgetItem *addGroup(QTreeWidgetItem *group = nullptr);
    // Removes an item with everything below it; the top group stays.
    void removeItem(QTreeWidgetItem *item);
    // The editors of a condition row, for owners and tests.
    void setCondition(QTreeWidgetItem *item, const QString &expression, FilterOperator op, const QStringList &values);

    QPushButton *btnAddCondition = nullptr;
    QPushButton *btnAddGroup = nullptr;
    QPushButton *btnRemove = nullptr;

signals:
    void changed();

private:
    QTreeWidgetItem *groupOfItem(QTreeWidgetItem *item) const;
    // The one or two value editors of a condition row.
    std::array<QLineEdit *, 2> valueEditors(QTreeWidgetItem *item) const;
    void decorateGroup(QTreeWidgetItem *item, bool orGroup, bool negated);
    void decorateCondition(QTreeWidgetItem *item);
    void fieldChanged(QTreeWidgetItem *item);
    void operatorChanged(QTreeWidgetItem *item);
    void fillItem(QTreeWidgetItem *item, const FilterNode &node);
    FilterNode nodeOf(QTreeWidgetItem *item) const;
    int fieldIndex(const QString &expression) const;

    QList<FilterField> m_fields;
    QTreeWidget *m_tree = nullptr;
};

} // namespace vx
