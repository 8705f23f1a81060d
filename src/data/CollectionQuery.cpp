#include "data/CollectionQuery.h"

#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"

CollectionQueryTexts BuildCollectionQueryTexts(const CollectionFilterState &state)
{
    return {BuildCollectionCondition(state), BuildCollectionSortOrder(state.sortFields, state.sortDescFields)};
}

QString BuildCollectionCondition(const CollectionFilterState &) { return {}; }
QString BuildStatisticsCondition(const CollectionFilterState &) { return {}; }
QString BuildCollectionSortOrder(const QStringList &, const QStringList &) { return {}; }
QStringList KnownCollectionSortFields(const QStringList &) { return {}; }

CollectionStatusTexts CollectionStatusBarTexts(int, int, int, bool, const CollectionStatusWords &) { return {}; }

CollectionQuery::CollectionQuery(vx::FbConnection &connection) : m_connection(connection) {}

void CollectionQuery::takeSnapshot(const CollectionFilterState &state)
{
    const CollectionQueryTexts texts = BuildCollectionQueryTexts(state);
    m_where = texts.where;
    m_orderBy = texts.orderBy;
    m_sortFields = state.sortFields;
    m_sortDescFields = state.sortDescFields;
}

int CollectionQuery::count() { return m_recCount; }

void CollectionQuery::load(vx::DataSet &, bool, int, const CollectionFilterState &, CollectionPageRange &, int) {}

QString CollectionQuery::cumulativeSql(int) const { return {}; }
QString CollectionQuery::cumulativeTotalSql() const { return {}; }

CollectionPageRange CollectionQuery::clampRange(CollectionPageRange range, int, int) { return range; }
