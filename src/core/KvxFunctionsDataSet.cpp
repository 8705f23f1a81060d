// Sorting data sets in place and the test whether an edited row really changed.
#include "core/KvxFunctions.h"

#include "platform/dataset/DataSet.h"

namespace {

// Sorting here means giving the data set an index under one fixed name and making it current.
// SortDataSet drops the existing index, builds a definition from the cleaned lists and activates
// it, while ClearDataSetSort only drops. Both work under a KeepPosition on the stack, so the row
// and the controls come back on early returns too.
const QString kSortIndex = QStringLiteral("SortFields");

// One item may hold several names: {"A; B", ";"} gives A and B, so blank parts never reach the
// index.
QStringList cleanFields(const QStringList &fields)
{
    QStringList out;
    for (const QString &item : fields)
        for (const QString &f : item.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!f.trimmed().isEmpty())
                out << f.trimmed();
    return out;
}

// Returns to the remembered row and enables the controls again, also when a step raises.
class KeepPosition {
public:
    explicit KeepPosition(vx::DataSet &ds) : m_ds(ds), m_mark(ds.isActive() ? ds.bookmark() : vx::Bookmark())
    {
        m_ds.disableControls();
    }
    ~KeepPosition()
    {
        if (m_mark.isValid() && m_ds.isActive() && m_ds.bookmarkValid(m_mark))
            m_ds.gotoBookmark(m_mark);
        m_ds.enableControls();
    }

private:
    vx::DataSet &m_ds;
    vx::Bookmark m_mark;
};

bool isQuery(const vx::DataSet &ds)
{
    return !ds.sql().trimmed().isEmpty();
}

} // namespace

void SortDataSet(vx::DataSet *DataSet, const QStringList &Fields, const QStringList &DescFields, bool NewSortFirst,
                 bool Force, bool CaseInsensitive)
{
    if (!DataSet)
        return;
    vx::DataSet &ds = *DataSet;
    const QStringList fields = cleanFields(Fields);
    const QStringList desc = cleanFields(DescFields);
    KeepPosition keep(ds);
    if (!ds.indexName().isEmpty())
        ds.deleteIndex(ds.indexName());
    // An index of this name may exist without being the current one; it goes before addIndex uses
    // the name again.
    ds.deleteIndex(kSortIndex);

    vx::IndexDef def;
    def.name = kSortIndex;
    def.descFields = desc;
    def.caseInsensitive = CaseInsensitive;
    if (isQuery(ds)) {
        if (fields.isEmpty() && !Force)
            return;
        if (NewSortFirst && Force)
            def.fields << QStringLiteral("NEW_SORT");
        def.fields += fields;
        // NEW_SORT alone makes no index: with both lists empty the set stays unsorted even under
        // Force.
        if (fields.isEmpty() && desc.isEmpty())
            return;
    } else {
        if (fields.isEmpty())
            return;
        def.fields = fields;
    }
    // Reached when a forced query sort names only descending fields and no NEW_SORT, which leaves
    // no key.
    if (def.fields.isEmpty())
        return;
    ds.addIndex(def);
    ds.setIndexName(kSortIndex);
}

void ClearDataSetSort(vx::DataSet *DataSet)
{
    if (!DataSet || !DataSet->isActive() || DataSet->indexName().isEmpty())
        return;
    KeepPosition keep(*DataSet);
    DataSet->deleteIndex(DataSet->indexName());
}

bool RecordChanged(const vx::DataSet &Query)
{
    return Query.recordChanged({QStringLiteral("RECORD_LAST_EDIT"), QStringLiteral("STATUS_NAME"), QStringLiteral("STATUS_ID")});
}
