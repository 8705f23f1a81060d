// The filter builder's tree view: a row per group (AND / OR, NOT) and per condition (field,
// operator, one or two values; a list of values separated by ";").
#include "platform/ui/FilterBuilder.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/ui/DateTextEdit.h"

#include "platform/i18n/Translator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

// Keeps a filter as rows of a tree view whose cell widgets hold the whole state. There is no
// separate model: setCriteria builds the rows from a FilterNode tree and criteria reads them back
// by walking the rows. A role in column 0 tells group rows from condition rows. In a condition row
// the field decides which operators are offered, and the operator decides which value editors
// show. Edits are announced by the changed signal, and the constructor ends with clear so that
// there is a top group to add to from the start.
enum Column { ColField = 0, ColOperator = 1, ColValues = 2 };
constexpr int KindRole = Qt::UserRole + 1; // "group" or "condition"

// False for null too. An item whose role was never set reads as an empty string and so is no group
// either.
bool isGroup(const QTreeWidgetItem *item)
{
    return item && item->data(0, KindRole).toString() == QLatin1String("group");
}

// The first cell of a group row: AND / OR and NOT.
class GroupCell : public QWidget {
public:
    explicit GroupCell(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        op = new QComboBox(this);
        op->setObjectName(QStringLiteral("groupOperator"));
        negate = new QCheckBox(this);
        negate->setObjectName(QStringLiteral("groupNot"));
        row->addWidget(op);
        row->addWidget(negate);
        row->addStretch(1);
    }
    // Index 0 is AND and 1 is OR; decorateGroup fills the list in this order and nodeOf reads the
    // index.
    QComboBox *op;
    QCheckBox *negate;
};

// The values cell of a condition row: the values side by side, the second one only for "between";
// typed, or for date fields picked from a calendar as well.
class ConditionValues : public QWidget {
public:
    explicit ConditionValues(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        value1 = new DateTextEdit(this);
        value1->setObjectName(QStringLiteral("conditionValue1"));
        value2 = new DateTextEdit(this);
        value2->setObjectName(QStringLiteral("conditionValue2"));
        row->addWidget(value1);
        row->addWidget(value2);
    }
    DateTextEdit *value1;
    DateTextEdit *value2;
};

} // namespace

FilterBuilder::FilterBuilder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FilterBuilder"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("filterTree"));
    m_tree->setColumnCount(3);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(ColField, 170);
    m_tree->setColumnWidth(ColOperator, 140);
    layout->addWidget(m_tree, 1);
    auto *buttons = new QHBoxLayout;
    btnAddCondition = new QPushButton(RS(SiLang::rsFilterAddCondition), this);
    btnAddCondition->setObjectName(QStringLiteral("btnAddCondition"));
    btnAddGroup = new QPushButton(RS(SiLang::rsFilterAddGroup), this);
    btnAddGroup->setObjectName(QStringLiteral("btnAddGroup"));
    btnRemove = new QPushButton(RS(SiLang::rsFilterRemove), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    buttons->addWidget(btnAddCondition);
    buttons->addWidget(btnAddGroup);
    buttons->addWidget(btnRemove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The lambda drops the checked flag of clicked and passes no group, so the new row goes to the
    // group of the current item.
    connect(btnAddCondition, &QPushButton::clicked, this, [this] { addCondition(); });
    connect(btnAddGroup, &QPushButton::clicked, this, [this] { addGroup(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { removeItem(m_tree->currentItem()); });
    clear();
}

void FilterBuilder::setFields(const QList<FilterField> &fields)
{
    // Rows keep their own copy of the field list in their combo boxes, so new fields need new
    // rows: the criteria are read out, then built again over the new list. fillItem leaves out
    // conditions whose expression is gone.
    const FilterNode kept = criteria();
    m_fields = fields;
    setCriteria(kept);
}

// Exact comparison of the expression. The first match wins when two fields share one, and -1
// stands for an unknown field.
int FilterBuilder::fieldIndex(const QString &expression) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).expression == expression)
            return i;
    return -1;
}

void FilterBuilder::clear()
{
    // Deletes every item, so item pointers kept by a caller are invalid from here on.
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree);
    decorateGroup(root, false, false);
    m_tree->setCurrentItem(root);
    emit changed();
}

// Null means the current item, or the top group when nothing is current. From a condition it
// climbs to the nearest group above, so with a condition of a nested group selected, a new row
// becomes its sibling there.
QTreeWidgetItem *FilterBuilder::groupOfItem(QTreeWidgetItem *item) const
{
    if (!item)
        item = m_tree->currentItem();
    if (!item)
        item = m_tree->topLevelItem(0);
    while (item && !isGroup(item))
        item = item->parent();
    return item ? item : m_tree->topLevelItem(0);
}

// The item must already be in the tree, because setItemWidget and setExpanded find it through its
// place in the view. The signals are connected after the start values are set, so building a row
// does not emit changed.
void FilterBuilder::decorateGroup(QTreeWidgetItem *item, bool orGroup, bool negated)
{
    item->setData(0, KindRole, QStringLiteral("group"));
    auto *box = new GroupCell(m_tree);
    box->op->addItem(RS(SiLang::rsFilterGroupAnd));
    box->op->addItem(RS(SiLang::rsFilterGroupOr));
    box->op->setCurrentIndex(orGroup ? 1 : 0);
    box->negate->setText(RS(SiLang::rsFilterGroupNot));
    box->negate->setChecked(negated);
    m_tree->setItemWidget(item, ColField, box);
    connect(box->op, &QComboBox::currentIndexChanged, this, &FilterBuilder::changed);
    connect(box->negate, &QCheckBox::toggled, this, &FilterBuilder::changed);
    item->setExpanded(true);
}

void FilterBuilder::decorateCondition(QTreeWidgetItem *item)
{
    item->setData(0, KindRole, QStringLiteral("condition"));
    auto *field = new QComboBox(m_tree);
    field->setObjectName(QStringLiteral("conditionField"));
    // The caption is shown and the expression travels as item data; the other functions look
    // fields up by that data, so captions may repeat or be translated.
    for (const FilterField &f : m_fields)
        field->addItem(f.caption, f.expression);
    auto *op = new QComboBox(m_tree);
    op->setObjectName(QStringLiteral("conditionOperator"));
    auto *values = new ConditionValues(m_tree);
    m_tree->setItemWidget(item, ColField, field);
    m_tree->setItemWidget(item, ColOperator, op);
    m_tree->setItemWidget(item, ColValues, values);
    // Needs the three cell widgets in place, since it finds them through the tree, and runs before
    // the connections so that the first filling stays silent.
    fieldChanged(item);
    // The lambda holds the raw item pointer and relies on the combo box going away together with
    // its row.
    connect(field, &QComboBox::currentIndexChanged, this, [this, item] {
        fieldChanged(item);
        emit changed();
    });
    connect(op, &QComboBox::currentIndexChanged, this, [this, item] {
        operatorChanged(item);
        emit changed();
    });
    connect(values->value1, &QLineEdit::textChanged, this, &FilterBuilder::changed);
    connect(values->value2, &QLineEdit::textChanged, this, &FilterBuilder::changed);
}

void FilterBuilder::fieldChanged(QTreeWidgetItem *item)
{
    auto *field = qobject_cast<QComboBox *>(m_tree->itemWidget(item, ColField));
    auto *op = qobject_cast<QComboBox *>(m_tree->itemWidget(item, ColOperator));
    if (!field || !op)
        return;
    const int index = fieldIndex(field->currentData().toString());
    const FilterValueKind kind = index >= 0 ? m_fields.at(index).kind : FilterValueKind::Text;
    // The operator survives a change of field when the new kind offers it too. Between stays when
    // going from a text to a number field; Contains is not offered there, so the row falls back to
    // the first entry, Equal.
    const QVariant was = op->currentData();
    {
        // Without the blocker, clearing and refilling would run operatorChanged and emit changed
        // for half-filled lists. As it also silences the final choice, operatorChanged is called
        // by hand below.
        const QSignalBlocker quiet(op);
        op->clear();
        for (FilterOperator o : filterOperators(kind))
            op->addItem(filterOperatorCaption(o), int(o));
        const int keep = op->findData(was);
        op->setCurrentIndex(keep >= 0 ? keep : 0);
    }
    // The calendar follows the field's editor, not its value kind. nodeOf asks the same switch
    // whether a typed date is to be rewritten.
    const bool date = index >= 0 && m_fields.at(index).editor == FilterEditorKind::Date;
    for (QLineEdit *edit : valueEditors(item))
        if (auto *dated = qobject_cast<DateTextEdit *>(edit))
            dated->setCalendarEnabled(date);
    operatorChanged(item);
}

// Shows as many editors as the operator takes: none for IsEmpty, both for Between, and the first
// alone for one value or a list (-1), the list with a hint. A hidden editor keeps its text, which
// comes back with a fitting operator.
void FilterBuilder::operatorChanged(QTreeWidgetItem *item)
{
    auto *op = qobject_cast<QComboBox *>(m_tree->itemWidget(item, ColOperator));
    const auto [value1, value2] = valueEditors(item);
    if (!op || !value1 || !value2)
        return;
    const int count = filterOperatorValueCount(FilterOperator(op->currentData().toInt()));
    value1->setVisible(count != 0);
    value2->setVisible(count == 2);
    value1->setToolTip(count == -1 ? RS(SiLang::rsFilterListHint)
                                   : QString());
}

std::array<QLineEdit *, 2> FilterBuilder::valueEditors(QTreeWidgetItem *item) const
{
    // ConditionValues has no Q_OBJECT, which qobject_cast needs, hence dynamic_cast. A group row
    // has no such cell and gives two nulls, which callers must test.
    auto *values = dynamic_cast<ConditionValues *>(m_tree->itemWidget(item, ColValues));
    if (!values)
        return {nullptr, nullptr};
    return {values->value1, values->value2};
}

QTreeWidgetItem *FilterBuilder::addCondition(QTreeWidgetItem *group)
{
    QTreeWidgetItem *parent = groupOfItem(group);
    auto *item = new QTreeWidgetItem(parent);
    decorateCondition(item);
    parent->setExpanded(true);
    // The new condition becomes current, so the next one added by button lands in the same group.
    m_tree->setCurrentItem(item);
    emit changed();
    return item;
}

QTreeWidgetItem *FilterBuilder::addGroup(QTreeWidgetItem *group)
{
    QTreeWidgetItem *parent = groupOfItem(group);
    auto *item = new QTreeWidgetItem(parent);
    decorateGroup(item, false, false);
    parent->setExpanded(true);
    // The new group becomes current, so rows added next by button go inside it.
    m_tree->setCurrentItem(item);
    emit changed();
    return item;
}

void FilterBuilder::removeItem(QTreeWidgetItem *item)
{
    if (!item || item == m_tree->topLevelItem(0))
        return;
    // Read before the delete, which takes the item and its children out of the tree.
    QTreeWidgetItem *parent = item->parent();
    delete item;
    m_tree->setCurrentItem(parent);
    emit changed();
}

void FilterBuilder::setCondition(QTreeWidgetItem *item, const QString &expression, FilterOperator op,
                                 const QStringList &values)
{
    auto *field = qobject_cast<QComboBox *>(m_tree->itemWidget(item, ColField));
    auto *ops = qobject_cast<QComboBox *>(m_tree->itemWidget(item, ColOperator));
    const auto [value1, value2] = valueEditors(item);
    if (!field || !ops || !value1 || !value2)
        return;
    // The field goes first because its change refills the operator list in which the next line
    // searches.
    field->setCurrentIndex(field->findData(expression));
    ops->setCurrentIndex(ops->findData(int(op)));
    if (filterOperatorValueCount(op) == -1) {
        // nodeOf splits this text at the semicolons and trims the parts, so the values A and B
        // become "A; B" and come back as two.
        value1->setText(values.join(QStringLiteral("; ")));
        value2->clear();
    } else {
        // value() gives an empty string past the end, so a short list just leaves an editor empty.
        value1->setText(values.value(0));
        value2->setText(values.value(1));
    }
}

// Adds the children of node below item, whose own operator and NOT the caller has already set.
// Conditions of fields not offered are skipped, while groups stay even when that leaves them
// empty.
void FilterBuilder::fillItem(QTreeWidgetItem *item, const FilterNode &node)
{
    for (const FilterNode &child : node.children) {
        if (child.group) {
            auto *g = new QTreeWidgetItem(item);
            decorateGroup(g, child.orGroup, child.negated);
            fillItem(g, child);
        } else if (fieldIndex(child.expression) >= 0) {
            auto *c = new QTreeWidgetItem(item);
            decorateCondition(c);
            setCondition(c, child.expression, child.op, child.values);
        }
    }
    item->setExpanded(true);
}

// Takes root as a group without looking at its group flag. The editors are already connected while
// fillItem fills them, so changed can be emitted for a half-built tree; the last emission comes
// when it is complete.
void FilterBuilder::setCriteria(const FilterNode &root)
{
    m_tree->clear();
    auto *top = new QTreeWidgetItem(m_tree);
    decorateGroup(top, root.orGroup, root.negated);
    fillItem(top, root);
    m_tree->setCurrentItem(top);
    emit changed();
}

bool FilterBuilder::loadCriteria(const QByteArray &data)
{
    // The data is parsed completely before the tree is touched, which is why a failure leaves the
    // rows as they were.
    const std::optional<FilterNode> root = filterFromJson(data);
    if (!root)
        return false;
    setCriteria(*root);
    return true;
}

// Reads one row back, going down into groups. Empty groups are kept, so the tree is restored in
// the same shape.
FilterNode FilterBuilder::nodeOf(QTreeWidgetItem *item) const
{
    FilterNode node;
    if (isGroup(item)) {
        auto *box = dynamic_cast<GroupCell *>(m_tree->itemWidget(item, ColField));
        node.orGroup = box && box->op->currentIndex() == 1;
        node.negated = box && box->negate->isChecked();
        for (int i = 0; i < item->childCount(); ++i)
            node.children << nodeOf(item->child(i));
        return node;
    }
    node.group = false;
    auto *field = qobject_cast<QComboBox *>(m_tree->itemWidget(item, ColField));
    auto *op = qobject_cast<QComboBox *>(m_tree->itemWidget(item, ColOperator));
    const auto [value1, value2] = valueEditors(item);
    node.expression = field ? field->currentData().toString() : QString();
    node.op = op ? FilterOperator(op->currentData().toInt()) : FilterOperator::Equal;
    const int count = filterOperatorValueCount(node.op);
    // a date typed in the language's form is kept as yyyy-mm-dd, so a saved filter means the same
    // date in every language; what gives no date stays as typed, to be refused with its reason
    const auto value = [](const QLineEdit *edit, const QString &text) {
        const auto *dated = qobject_cast<const DateTextEdit *>(edit);
        const QDate d = dated && dated->isCalendarEnabled() ? DateTextEdit::dateOf(text) : QDate();
        return d.isValid() ? DateTextEdit::textOf(d) : text;
    };
    if (count == -1) {
        // Blank parts vanish: "A; ;B" gives the two values A and B.
        for (const QString &v : value1->text().split(u';'))
            if (!v.trimmed().isEmpty())
                node.values << value(value1, v.trimmed());
    } else if (count >= 1) {
        // A single value is kept untrimmed and even when empty. Operators without values skip both
        // branches, so text left in hidden editors does not get into the node.
        node.values << value(value1, value1->text());
        if (count == 2)
            node.values << value(value2, value2->text());
    }
    return node;
}

FilterNode FilterBuilder::criteria() const
{
    QTreeWidgetItem *top = m_tree->topLevelItem(0);
    return top ? nodeOf(top) : FilterNode();
}

} // namespace vx
