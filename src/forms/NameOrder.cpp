/*
 * Puts a case-insensitive NAME index on a shared set for the object's lifetime, then restores the
 * index that was active before.
 */
#include "forms/NameOrder.h"

#include "platform/dataset/DataSet.h"

namespace {
const QString kIndex = QStringLiteral("ListWindowNameOrder");
}

NameOrder::NameOrder(vx::DataSet &set) : m_set(set), m_previous(set.indexName())
{
    // If this index is already active, it is not remembered as the set's own order, since the
    // destructor deletes it.
    if (m_previous.compare(kIndex, Qt::CaseInsensitive) == 0)
        m_previous.clear();
    apply();
}

NameOrder::~NameOrder()
{
    try {
        if (m_set.indexName() == kIndex && !m_set.isEditing())
            m_set.setIndexName(m_previous);
        // Deleted after the switch back, so the set normally no longer sorts by it.
        m_set.deleteIndex(kIndex);
    } catch (const std::exception &) {
        // a destructor raises nothing; the set is read again by its next user
    }
}

void NameOrder::apply()
{
    if (!m_set.isActive() || m_set.isEditing() || m_set.indexName() == kIndex)
        return;
    if (!m_set.hasIndex(kIndex)) {
        vx::IndexDef order;
        order.name = kIndex;
        order.fields = QStringList{QStringLiteral("NAME")};
        order.caseInsensitive = true;
        m_set.addIndex(order);
    }
    m_set.setIndexName(kIndex);
}
