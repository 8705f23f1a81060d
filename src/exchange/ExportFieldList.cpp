/*
 * Keeps the rows of a field choice, their ticks and their order, for a column list or a sort list.
 * fill() builds the rows, tickSelectedFields() restores an earlier choice, and result() returns
 * the ticked names in list order. Position decides the order: whoever changes it must call
 * reorder() afterwards.
 */
#include "exchange/ExportFieldList.h"

#include "platform/dataset/DataSet.h"

#include <algorithm>

void ExportFieldList::fill(vx::DataSet &parameters)
{
    QList<QPair<QString, QString>> rows;
    const int caption = parameters.fieldIndex(QStringLiteral("ParameterName"));
    const int name = parameters.fieldIndex(QStringLiteral("ParameterFieldName"));
    for (int row = 0; row < parameters.recordCount(); ++row)
        rows << qMakePair(parameters.valueAt(row, caption).toString(), parameters.valueAt(row, name).toString());
    fill(rows);
}

// Replaces all rows, so earlier ticks are lost; positions start at 1.
void ExportFieldList::fill(const QList<QPair<QString, QString>> &captionAndName)
{
    m_rows.clear();
    for (const auto &p : captionAndName) {
        ExportFieldRow r;
        r.ParameterName = p.first;
        r.ParameterFieldName = p.second;
        r.Position = int(m_rows.size()) + 1;
        m_rows << r;
    }
    m_current = 0;
}

// Names not in the list are passed over. With rows A, B, C and the names C, A, C gets position 1,
// A 2 and B 2 + 666 = 668, so the order becomes C, A, B.
void ExportFieldList::tickSelectedFields(const QStringList &names, bool sortList)
{
    for (int i = 0; i < names.size(); ++i) {
        QString name = names[i];
        // A sort entry may carry its direction, which is no part of the field name.
        if (sortList)
            name = QString(name).remove(QStringLiteral(" DESC")).trimmed();
        for (ExportFieldRow &r : m_rows) {
            if (r.ParameterFieldName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            r.Selected = true;
            r.Position = i + 1;
            if (sortList)
                r.SortOrder = names[i].contains(QLatin1String("DESC")) ? 2 : 1;
            break;
        }
    }
    // The offset puts unticked rows behind the ticked ones and keeps their order among themselves.
    for (ExportFieldRow &r : m_rows)
        if (!r.Selected)
            r.Position += 666;
    reorder();
    m_current = 0;
}

void ExportFieldList::reorder()
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const ExportFieldRow &a, const ExportFieldRow &b) { return a.Position < b.Position; });
}

// Modes 1 to 4 move the current row to the top, up, down or to the bottom; mode 10 takes from and
// to as Position values, not row indexes. Other modes do nothing.
void ExportFieldList::moveField(int mode, int from, int to)
{
    if (m_rows.isEmpty())
        return;
    const int cur = qBound(0, m_current, int(m_rows.size()) - 1);
    if (mode >= 1 && mode <= 4) {
        from = m_rows[cur].Position;
        const int target = mode == 1 ? 0 : mode == 2 ? qMax(0, cur - 1) : mode == 3 ? qMin(int(m_rows.size()) - 1, cur + 1) : int(m_rows.size()) - 1;
        to = m_rows[target].Position;
    } else if (mode != 10) {
        return;
    }
    const auto moved = std::find_if(m_rows.begin(), m_rows.end(), [from](const ExportFieldRow &r) { return r.Position == from; });
    if (from == to || moved == m_rows.end())
        return;
    const QString movedName = moved->ParameterFieldName;
    // The negative mark keeps the moved row out of the shift: moving 4 to 2 turns 2 into 3 and 3
    // into 4, then -4 into 2.
    moved->Position = -from;
    for (ExportFieldRow &r : m_rows) {
        if (r.Position <= 0)
            continue;
        if (to < from && r.Position >= to && r.Position < from)
            ++r.Position;
        else if (from < to && r.Position > from && r.Position <= to)
            --r.Position;
    }
    for (ExportFieldRow &r : m_rows)
        if (r.Position == -from)
            r.Position = to;
    reorder();
    // The current row follows the moved field.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].ParameterFieldName == movedName)
            m_current = i;
}

// The row must be a valid index; it is not checked.
void ExportFieldList::setSelected(int row, bool selected, bool sortList)
{
    m_rows[row].Selected = selected;
    if (sortList)
        m_rows[row].SortOrder = selected ? 1 : -1;
}

bool ExportFieldList::hasUnticked() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const ExportFieldRow &r) { return !r.Selected; });
}

// The " DESC " suffix is what tickSelectedFields() strips and reads as order 2.
QStringList ExportFieldList::result(bool sortList) const
{
    QStringList out;
    for (const ExportFieldRow &r : m_rows)
        if (r.Selected)
            out << r.ParameterFieldName + (sortList && r.SortOrder == 2 ? QStringLiteral(" DESC ") : QString());
    return out;
}
