/*
 * Keeps the rows of a query in memory, lets a cursor move over and edit them, and writes the
 * logged changes back later. m_rows owns the rows; m_view holds bare pointers to the visible ones
 * in index order, and m_pos counts in m_view. edit() or insert() starts a change, setValue fills
 * it, and post() logs it or cancel() undoes it. applyUpdates writes the log inside the caller's
 * transaction; commitUpdates belongs after that transaction has committed, because it drops the
 * stored values a second attempt would need.
 */
#include "DataSet.h"
#include "BlobCache.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbKeptStatements.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QCollator>
#include <algorithm>
#include <numeric>
#include <cmath>
#include <limits>
#include <optional>

namespace vx {

// One record. A Bookmark holds the id, so it still finds the row after sorting or filtering. An
// empty original means that values are what the database holds. Keys for UPDATE, DELETE and
// picture reads come from original when it is filled, so a row whose key was edited is still found
// under its old key.
struct DataSet::Row {
    quint64 id = 0;
    QVector<QVariant> values;
    QVector<QVariant> original; // stored values while the row is modified (or being edited)
    std::vector<PictureState> pictures; // per field, only when the set has picture fields
    RowStatus status = RowStatus::Unmodified;
    quint64 seq = 0; // order of the first logged change
    // Set when the last applyUpdates could not write the row; commitUpdates then leaves the row in
    // the log.
    bool applyFailed = false;
};

namespace {

// Doubles the quotes inside the name and puts quotes around it. SQL treats a quoted name as case
// sensitive, so the name has to be spelled as the database stores it.
QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Blank parts are dropped both before and after trimming, so "ID; NAME; ;" gives ID and NAME.
// locate and lookup compare the number of values with this count.
QStringList splitFields(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// Gives -1, 0 or 1. Nulls sort before values and two nulls are equal, which sorting and sameValue
// both rely on. Two texts are compared by the rules of the locale, not by character code.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isText(a) && isText(b)) {
        // One collator for each mode is kept per thread, because a sort comes here for its
        // comparisons and building a collator each time would be slow.
        static thread_local QCollator sensitive = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseSensitive);
            return c;
        }();
        static thread_local QCollator insensitive = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        const int r = (caseInsensitive ? insensitive : sensitive).compare(a.toString(), b.toString());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    // Reached when QVariant can give no order, as with values of unrelated types; their texts
    // decide instead.
    return QString::compare(a.toString(), b.toString());
}

// Chooses the field type that convert() later enforces. A negative scale marks a decimal stored as
// a scaled integer: with scale -2, 12.34 is kept as 1234, so such a column becomes Double instead
// of Integer or BigInt.
FieldType typeOfColumn(const FbColumn &c)
{
    constexpr short kBoolean = 32764;
    switch (c.sqlType) {
    case SQL_SHORT:
    case SQL_LONG: return c.scale < 0 ? FieldType::Double : FieldType::Integer;
    case SQL_INT64: return c.scale < 0 ? FieldType::Double : FieldType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Double;
    case SQL_TEXT:
    case SQL_VARYING: return (c.subType & 0xff) == 1 ? FieldType::Blob : FieldType::String;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BLOB: return c.subType == 1 ? FieldType::Memo : FieldType::Blob;
    case kBoolean: return FieldType::Boolean;
    default: return FieldType::Unknown;
    }
}

// A whole number for an integer column (32 bits when narrow), a decimal rounded to the nearest;
// none for a text that is no number, for not a number, an infinity or a value out of range.
std::optional<qint64> wholeNumber(const QVariant &value, bool narrow)
{
    const qint64 low = narrow ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint64>::min();
    const qint64 high = narrow ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint64>::max();
    bool ok = false;
    qint64 v = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. The range is
        // tested on the double, before the cast, because casting a double that does not fit into
        // qint64 is undefined.
        const double d = std::round(value.toDouble());
        // 2^63 itself is out of range: compare against the power of two, not its rounded neighbour
        if (!std::isfinite(d) || d < double(low) || d >= -double(std::numeric_limits<qint64>::min()))
            return std::nullopt;
        v = qint64(d);
        ok = true;
        break;
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt: {
        const qulonglong u = value.toULongLong(&ok);
        // A larger unsigned number would turn negative in the cast below.
        ok = ok && u <= qulonglong(std::numeric_limits<qint64>::max());
        v = qint64(u);
        break;
    }
    case QMetaType::QString:
        // A text has to be a whole number already: "12.5" is refused here, while the double 12.5
        // becomes 13.
        v = value.toString().trimmed().toLongLong(&ok);
        break;
    default:
        v = value.toLongLong(&ok);
        break;
    }
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

} // namespace

QString rowStatusName(RowStatus status)
{
    switch (status) {
    case RowStatus::Unmodified: return QStringLiteral("rsUnmodified");
    case RowStatus::Inserted: return QStringLiteral("rsInserted");
    case RowStatus::Modified: return QStringLiteral("rsModified");
    case RowStatus::Deleted: return QStringLiteral("rsDeleted");
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Field and RecordRef

QString Field::name() const { return def().name; }
const FieldDef &Field::def() const { return m_ds->fieldDef(m_index); }
FieldType Field::type() const { return def().type; }
QVariant Field::value() const { return m_ds->value(m_index); }
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

QVariant Field::oldValue() const { return m_ds->oldValue(m_index); }
bool Field::isNull() const { return vx::isNull(value()); }
QString Field::asString() const
{
    const QVariant v = value();
    if (vx::isNull(v))
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives 0.3 and not
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
int Field::asInt() const { return value().toInt(); }
qint64 Field::asLongLong() const { return value().toLongLong(); }
double Field::asDouble() const { return value().toDouble(); }
bool Field::asBool() const
{
    // For a text only "1" and "true" count as true, so "yes" is false here although
    // QVariant::toBool would call it true.
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("1") || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}
QDate Field::asDate() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}
QByteArray Field::asBytes() const { return value().toByteArray(); }
QString Field::displayText() const
{
    const FieldDef &d = def();
    // The key comes from the lookup's source field or, when none is named, from this field itself.
    // The search runs over the visible rows of the other set, so a row its filter hides is not
    // found and the text is blank.
    if (d.lookup.isValid()) {
        const QVariant key = d.lookup.sourceField.isEmpty() ? value() : m_ds->value(d.lookup.sourceField);
        if (vx::isNull(key))
            return QString();
        return d.lookup.dataSet->lookup(d.lookup.keyField, {key}, d.lookup.resultField).toString();
    }
    if (d.type == FieldType::Blob)
        return QString();
    return asString();
}
void Field::setValue(const QVariant &value) const { m_ds->setValue(m_index, value); }
PictureState Field::pictureState() const { return m_ds->pictureState(m_index); }
void Field::setFlags(FieldFlags flags) const { m_ds->setFieldFlags(name(), flags); }
FieldFlags Field::flags() const { return def().flags; }

// Reads the row it was made for, not the current one, so a filter can examine row after row while
// the cursor stays where it is.
QVariant RecordRef::value(int field) const
{
    return m_ds->readValue(static_cast<const DataSet::Row *>(m_row), field);
}
QVariant RecordRef::value(const QString &field) const
{
    return value(m_ds->requireField(field));
}

// ---------------------------------------------------------------------------------------------
// DataSet: definition

DataSet::DataSet(QObject *parent) : QObject(parent), m_pictures(new BlobCache) {}

DataSet::~DataSet() = default;

void DataSet::setConnection(FbConnection *connection) { m_connection = connection; }
// A new text drops positional and named parameters alike, so parameters have to be set after the
// text.
void DataSet::setSql(const QString &sql)
{
    m_sql = sql;
    m_params.clear();
    m_namedParams.clear();
}
void DataSet::setParams(const QVariantList &params) { m_params = params; }
void DataSet::setParam(const QString &name, const QVariant &value) { m_namedParams.insert(name.toUpper(), value); }
void DataSet::clearParams()
{
    m_params.clear();
    m_namedParams.clear();
}

void DataSet::setUpdateTable(const QString &table) { m_updateTable = table; }
void DataSet::setKeyFields(const QStringList &fields) { m_keyFields = fields; }
QStringList DataSet::keyFields() const
{
    QStringList out;
    for (int i : keyFieldIndexes())
        out << m_fields[i].name;
    return out;
}
void DataSet::setGenerator(const QString &field, const QString &generator)
{
    m_generatorField = field;
    m_generator = generator;
}

void DataSet::addField(const FieldDef &def)
{
    if (isActive())
        throw DataSetError(QStringLiteral("Fields cannot be added to an open data set."));
    if (fieldIndex(def.name) >= 0)
        throw DataSetError(QStringLiteral("Field '%1' is defined twice.").arg(def.name));
    QVector<FieldDef> defs = m_fields;
    defs.append(def);
    defineFields(defs);
}

void DataSet::clearFields()
{
    if (isActive())
        throw DataSetError(QStringLiteral("Fields cannot be cleared in an open data set."));
    defineFields({});
}

// Flags and lookups given by name are kept apart in m_flagOverrides and m_lookups and laid over
// the new definitions here, so they outlive a reopen. Field readers do not: they are stored by
// index, which may mean another field afterwards.
void DataSet::defineFields(const QVector<FieldDef> &defs)
{
    m_fields = defs;
    m_fieldByName.clear();
    m_readers.clear();
    m_hasPictures = false;
    for (int i = 0; i < m_fields.size(); ++i) {
        FieldDef &f = m_fields[i];
        const QString upper = f.name.toUpper();
        if (auto it = m_flagOverrides.constFind(upper); it != m_flagOverrides.constEnd())
            f.flags = *it;
        if (auto it = m_lookups.constFind(upper); it != m_lookups.constEnd())
            f.lookup = *it;
        // The first field of a name wins. The upper-case and the given spelling are both stored,
        // so that fieldIndex finds the usual spelling without making an upper-case copy.
        if (!m_fieldByName.contains(upper)) {
            m_fieldByName.insert(upper, i);
            m_fieldByName.insert(f.name, i);
        }
        if (f.flags & Picture)
            m_hasPictures = true;
    }
}

int DataSet::fieldIndex(const QString &name) const
{
    auto it = m_fieldByName.constFind(name);
    if (it != m_fieldByName.constEnd())
        return *it;
    return m_fieldByName.value(name.toUpper(), -1);
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const FieldDef &f : m_fields)
        out << f.name;
    return out;
}

void DataSet::setFieldFlags(const QString &name, FieldFlags flags)
{
    const int i = fieldIndex(name);
    // Remembered even when there is no such field yet; defineFields applies it once the field
    // appears.
    m_flagOverrides.insert(name.toUpper(), flags);
    if (i >= 0) {
        m_fields[i].flags = flags;
        m_hasPictures = std::any_of(m_fields.cbegin(), m_fields.cend(), [](const FieldDef &f) { return f.flags & Picture; });
        // Rows read before the set had picture fields carry no picture states. An inserted row
        // holds its bytes itself and gets Replaced; the others get NotLoaded, so that their next
        // read fetches the picture.
        if (m_hasPictures)
            for (auto &r : m_rows)
                if (r->pictures.empty())
                    r->pictures.assign(size_t(m_fields.size()), r->status == RowStatus::Inserted ? PictureState::Replaced : PictureState::NotLoaded);
    }
}

void DataSet::setFieldFlags(const QStringList &names, FieldFlags flags)
{
    for (const QString &n : names)
        setFieldFlags(n, flags);
}

void DataSet::setLookup(const QString &field, const FieldLookup &lookup)
{
    m_lookups.insert(field.toUpper(), lookup);
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[i].lookup = lookup;
}

// Three sources in order: the names given to setKeyFields, then the fields flagged InWhere, then a
// field called ID. Only a named key that does not exist raises an error. The result may be empty,
// and applyUpdates then refuses to update or delete.
QVector<int> DataSet::keyFieldIndexes() const
{
    QVector<int> out;
    if (!m_keyFields.isEmpty()) {
        for (const QString &k : m_keyFields) {
            const int i = fieldIndex(k);
            if (i < 0)
                throw DataSetError(QStringLiteral("Key field '%1' not found.").arg(k));
            out << i;
        }
        return out;
    }
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].flags & InWhere)
            out << i;
    if (out.isEmpty()) {
        const int id = fieldIndex(QStringLiteral("ID"));
        if (id >= 0)
            out << id;
    }
    return out;
}

// In a join, columns that come from a table other than the update table are shown but not written.
// A field with no origin table, such as one added by hand, counts as belonging to the update
// table.
bool DataSet::isWritten(int field) const
{
    const FieldDef &f = m_fields[field];
    if (!(f.flags & InUpdate) || (f.flags & Calculated))
        return false;
    return f.originTable.isEmpty() || f.originTable.compare(m_updateTable, Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------------------------
// opening and closing

std::unique_ptr<DataSet::Row> DataSet::newRow() const
{
    auto row = std::make_unique<Row>();
    // The numbers run on when the set is closed and opened again, so a bookmark taken before a
    // reopen does not match a new row by chance.
    row->id = const_cast<DataSet *>(this)->m_nextRowId++;
    row->values.resize(m_fields.size());
    return row;
}

void DataSet::open()
{
    if (!m_connection)
        throw DataSetError(QStringLiteral("The data set '%1' has no connection.").arg(objectName()));
    m_connection->ensureOpen();
    // Handlers for afterOpen run inside open(tr), so this transaction is still open while they
    // work.
    FbTransaction tr(*m_connection, FbTransaction::Mode::ReadOnly);
    open(tr);
    tr.commit();
}

// Prepares the statement, derives the fields from its columns, fetches the whole result into
// m_rows and then builds the view. A set that is already open is closed first, which drops an
// unposted edit and changes not yet applied.
void DataSet::open(FbTransaction &tr)
{
    if (isActive())
        close();
    if (m_sql.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("The data set '%1' has no statement.").arg(objectName()));
    // Kept for later, because pictures and generator values are read through m_connection after tr
    // has ended.
    if (!m_connection)
        m_connection = &tr.connection();

    // the statement of a text read before on this attachment is prepared already
    FbConnection &attachment = tr.connection();
    std::unique_ptr<FbStatement> prepared = takeKeptStatement(attachment, m_sql);
    if (prepared)
        prepared->clearBindings();
    else
        prepared = std::make_unique<FbStatement>(tr, m_sql);
    FbStatement &st = *prepared;
    // Positional values beyond the statement's parameter count are ignored. Named ones follow, so
    // for a parameter given both ways the named value is bound last.
    for (int i = 0; i < m_params.size() && i < st.parameterCount(); ++i)
        st.bind(i, m_params[i]);
    for (auto it = m_namedParams.cbegin(); it != m_namedParams.cend(); ++it)
        st.bind(it.key(), it.value());

    // fields from the result's columns (but the row number); a name that stands twice gets a suffix
    int numberColumn = -1;
    // The row number column is used for ordering the rows further down and does not become a
    // field. Asking for one that the result lacks is an error.
    if (!m_rowNumberColumn.isEmpty()) {
        for (int i = 0; i < st.columnCount() && numberColumn < 0; ++i)
            if (st.column(i).name.compare(m_rowNumberColumn, Qt::CaseInsensitive) == 0)
                numberColumn = i;
        if (numberColumn < 0)
            throw DataSetError(QStringLiteral("The statement of the data set '%1' has no column %2.").arg(objectName(), m_rowNumberColumn));
    }
    QVector<FieldDef> defs;
    QVector<int> columnOf; // the result column of each field
    QSet<QString> seen;
    for (int i = 0; i < st.columnCount(); ++i) {
        if (i == numberColumn)
            continue;
        columnOf << i;
        const FbColumn &c = st.column(i);
        FieldDef f;
        f.name = c.name;
        // Three columns named ID become ID, ID_1 and ID_2. The test goes over the names already
        // given, so a suffixed name that is taken is passed over as well.
        for (int n = 1; seen.contains(f.name.toUpper()); ++n)
            f.name = c.name + QLatin1Char('_') + QString::number(n);
        seen.insert(f.name.toUpper());
        f.type = typeOfColumn(c);
        f.size = (c.sqlType == SQL_TEXT || c.sqlType == SQL_VARYING) ? c.length / 4 : 0;
        f.originTable = c.relation;
        f.originColumn = c.field;
        // A column without an origin table or column is an expression: it is marked Calculated and
        // isWritten leaves it out of statements.
        f.flags = c.relation.isEmpty() || c.field.isEmpty() ? FieldFlags(Calculated) : FieldFlags(InUpdate);
        defs.append(f);
    }
    defineFields(defs);

    // binary blobs of a table whose key the set holds are fetched by key when read
    QVector<int> keys;
    // A key field missing from the result does not stop the opening here. keys stays empty, and
    // the blobs are then fetched with their rows.
    try {
        keys = keyFieldIndexes();
    } catch (const DataSetError &) {
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        FieldDef &f = m_fields[i];
        if (f.type != FieldType::Blob || f.originTable.isEmpty() || keys.isEmpty() || m_flagOverrides.contains(f.name.toUpper()))
            continue;
        // The blob is later read with a WHERE on its own table, so the whole key has to come from
        // that table. If a customer list joins a photo table but its key is the customer's, the
        // photo is fetched with the row.
        const bool keyInTable = std::all_of(keys.cbegin(), keys.cend(), [&](int k) {
            return m_fields[k].originTable.compare(f.originTable, Qt::CaseInsensitive) == 0;
        });
        if (keyInTable) {
            f.flags |= Picture;
            m_hasPictures = true;
        }
    }

    // Picture fields are left out of the fetch; their values stay invalid until loadPicture reads
    // them.
    QVector<int> fetched;
    for (int i = 0; i < m_fields.size(); ++i)
        if (!(m_fields[i].flags & Picture))
            fetched << i;

    clearRows();
    m_pictures->clear();
    st.execute(tr);
    std::vector<qint64> numbers;
    while (st.fetch()) {
        auto row = newRow();
        for (int i : fetched)
            row->values[i] = st.value(columnOf[i]);
        if (m_hasPictures)
            row->pictures.assign(size_t(m_fields.size()), PictureState::NotLoaded);
        if (numberColumn >= 0)
            numbers.push_back(st.value(numberColumn).toLongLong());
        m_rows.push_back(std::move(row));
    }
    // st refers to the statement handed over here, so nothing after this line may use it.
    keepStatement(attachment, std::move(prepared));
    if (numberColumn >= 0) {
        // numbers runs parallel to m_rows, so positions are sorted instead of the rows themselves.
        // Row numbers 3, 1, 2 give the order 1, 2, 0, and the rows are then moved across in that
        // order. Rows with equal numbers keep the order of the result.
        std::vector<size_t> order(m_rows.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&numbers](size_t a, size_t b) { return numbers[a] < numbers[b]; });
        std::vector<std::unique_ptr<Row>> sorted;
        sorted.reserve(m_rows.size());
        for (size_t i : order)
            sorted.push_back(std::move(m_rows[i]));
        m_rows = std::move(sorted);
    }

    // From here the set counts as open, so listeners and handlers called below can read it.
    m_state = State::Browse;
    rebuildView(false);
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    rowsChanged();
    emit stateChanged();
    fire(afterOpen);
    fire(afterScroll);
}

// Opens an empty set from the fields defined with addField, with no statement and no connection.
// Its rows come from appendRow, insert or append.
void DataSet::createDataSet()
{
    if (isActive())
        close();
    if (m_fields.isEmpty())
        throw DataSetError(QStringLiteral("The data set '%1' has no fields.").arg(objectName()));
    clearRows();
    m_pictures->clear();
    m_state = State::Browse;
    rebuildView(false);
    m_pos = -1;
    m_bof = m_eof = true;
    rowsChanged();
    emit stateChanged();
    fire(afterOpen);
    fire(afterScroll);
}

void DataSet::clearRows()
{
    // The view goes first, because its pointers lead into m_rows. No signal is sent from here; the
    // callers follow with rowsChanged once the set's state is right again.
    m_view.clear();
    m_rows.clear();
    m_reconcileErrors.clear();
    m_editBackup.clear();
    m_pos = -1;
    m_bof = m_eof = true;
}

// A running edit is cancelled, not posted, and logged changes that were not applied go with the
// rows. A caller who wants them has to apply them before closing.
void DataSet::close()
{
    if (!isActive())
        return;
    if (isEditing())
        cancel();
    fire(beforeClose);
    clearRows();
    m_pictures->clear();
    m_state = State::Inactive;
    rowsChanged();
    emit stateChanged();
    fire(afterClose);
}

void DataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    // The key of the current row is taken before the rows go, and the cursor looks for it after
    // the reopen. If the row is gone, the cursor stays on the first one. Without a usable key, the
    // search is left out.
    QVariantList key;
    QStringList keyNames;
    if (current()) {
        try {
            for (int k : keyFieldIndexes()) {
                keyNames << m_fields[k].name;
                key << current()->values[k];
            }
        } catch (const DataSetError &) {
        }
    }
    close();
    open();
    if (!keyNames.isEmpty())
        locate(keyNames.join(QLatin1Char(';')), key);
}

// ---------------------------------------------------------------------------------------------
// view, filter, index

bool DataSet::passesFilter(const Row *row) const
{
    // A deleted row stays in m_rows until commitUpdates, since applyUpdates still needs its key.
    // It has to be hidden here, with or without a filter.
    if (row->status == RowStatus::Deleted)
        return false;
    if (!m_filtered || !m_filter)
        return true;
    return m_filter(RecordRef(this, row));
}

// The first sort key that differs decides, and a descending key turns the test round. Equal rows
// give false in both directions, as std::stable_sort requires, and so keep their natural order.
bool DataSet::lessThan(const Row *a, const Row *b) const
{
    for (const SortKey &k : m_sortKeys) {
        int c = compareValues(a->values[k.field], b->values[k.field], k.caseIns);
        if (c != 0)
            return k.desc ? c > 0 : c < 0;
    }
    return false;
}

void DataSet::rebuildView(bool keepPosition)
{
    // keep is compared but not dereferenced, which matters because cancelUpdates may have erased
    // that very row before it calls this.
    Row *keep = keepPosition ? current() : nullptr;
    m_view.clear();
    m_view.reserve(m_rows.size());
    // A row still being inserted stays visible even when the filter refuses it; otherwise the
    // cursor would leave the row being typed.
    for (auto &r : m_rows)
        if (passesFilter(r.get()) || (keep && r.get() == keep && m_state == State::Insert))
            m_view.push_back(r.get());
    if (!m_sortKeys.isEmpty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](const Row *a, const Row *b) { return lessThan(a, b); });
    // If the former current row is no longer visible, the cursor goes to the first row. Without
    // keepPosition, the caller has to set m_pos and the two end flags itself.
    if (keepPosition) {
        auto it = keep ? std::find(m_view.begin(), m_view.end(), keep) : m_view.end();
        if (it != m_view.end())
            m_pos = int(it - m_view.begin());
        else
            m_pos = m_view.empty() ? -1 : 0;
        m_bof = m_pos <= 0;
        m_eof = m_view.empty();
    }
}

// Position of a row in the view, -1 when hidden; the current row is found at once.
int DataSet::viewIndexOf(const Row *row) const
{
    if (m_pos >= 0 && m_pos < int(m_view.size()) && m_view[size_t(m_pos)] == row)
        return m_pos;
    auto it = std::find(m_view.begin(), m_view.end(), row);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

// Takes the row out of the view only; m_rows still owns it. With five rows and the cursor at 3,
// removing row 1 moves the cursor to 2, which is the same record. Removing row 3 leaves it at 3,
// now the next record. If the cursor was on the last row, it steps back, down to -1 for an empty
// view.
void DataSet::removeFromView(Row *row)
{
    const int at = viewIndexOf(row);
    if (at >= 0) {
        m_view.erase(m_view.begin() + at);
        emitRow(&DataSet::rowRemoved, at);
        if (m_pos > at || m_pos >= int(m_view.size()))
            --m_pos;
    }
}

// Puts a posted row where the filter and the index want it; the cursor stays on it when visible.
void DataSet::placeInView(Row *row)
{
    const bool wasCurrent = current() == row;
    const int oldAt = viewIndexOf(row);
    const bool visible = passesFilter(row);
    if (oldAt >= 0 && visible) {
        if (m_sortKeys.isEmpty())
            return emitRow(&DataSet::rowChanged, oldAt);
        // A row that still sorts between its neighbours stays where it is and sends just
        // rowChanged. Otherwise it is taken out and put in again, which listeners see as
        // rowRemoved followed by rowInserted.
        const bool leftOk = oldAt == 0 || !lessThan(row, m_view[size_t(oldAt - 1)]);
        const bool rightOk = oldAt + 1 >= int(m_view.size()) || !lessThan(m_view[size_t(oldAt + 1)], row);
        if (leftOk && rightOk)
            return emitRow(&DataSet::rowChanged, oldAt);
    }
    if (oldAt >= 0) {
        m_view.erase(m_view.begin() + oldAt);
        emitRow(&DataSet::rowRemoved, oldAt);
        if (m_pos > oldAt || m_pos >= int(m_view.size()))
            --m_pos;
    }
    // The filter no longer accepts the row: it stays in m_rows, and in the log if it was changed,
    // while the cursor is left on a neighbour.
    if (!visible) {
        if (wasCurrent)
            emitCurrent();
        return;
    }
    int at;
    if (m_sortKeys.isEmpty()) {
        // natural order: before the next visible row that follows it in m_rows
        at = int(m_view.size());
        auto self = std::find_if(m_rows.begin(), m_rows.end(), [row](const auto &r) { return r.get() == row; });
        if (oldAt >= 0 && oldAt <= int(m_view.size()))
            at = oldAt;
        else if (self != m_rows.end() && self + 1 != m_rows.end()) {
            for (auto n = self + 1; n != m_rows.end(); ++n) {
                auto v = std::find(m_view.begin(), m_view.end(), n->get());
                if (v != m_view.end()) {
                    at = int(v - m_view.begin());
                    break;
                }
            }
        }
    } else {
        // upper_bound places the row behind its equals: with keys 1, 2, 2, 3, a new 2 goes to
        // position 3.
        at = int(std::upper_bound(m_view.begin(), m_view.end(), row, [this](const Row *a, const Row *b) { return lessThan(a, b); }) - m_view.begin());
    }
    m_view.insert(m_view.begin() + at, row);
    emitRow(&DataSet::rowInserted, at);
    // A cursor that was on the row follows it. A cursor on another row at or behind the new place
    // moves up by one, so that it stays on its record.
    if (wasCurrent) {
        m_pos = at;
        emitCurrent();
    } else if (m_pos >= at) {
        ++m_pos;
    }
}

void DataSet::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    // While filtering is off, the filter is just stored, and setFiltered(true) applies it later.
    if (m_filtered && isActive()) {
        checkBrowseMode();
        rebuildView(true);
        rowsChanged();
        fire(afterScroll);
    }
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (isActive() && m_filter) {
        checkBrowseMode();
        rebuildView(true);
        rowsChanged();
        fire(afterScroll);
    }
}

void DataSet::addIndex(const IndexDef &def)
{
    if (def.name.isEmpty())
        throw DataSetError(QStringLiteral("An index needs a name."));
    requireFields(def.fields);
    // An index of the same name is replaced. If it was the one in use, deleteIndex returns the set
    // to natural order, and setIndexName has to be called again to sort by the new one.
    deleteIndex(def.name);
    m_indexes.append(def);
}

void DataSet::deleteIndex(const QString &name)
{
    for (int i = 0; i < m_indexes.size(); ++i) {
        if (m_indexes[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexes.remove(i);
            if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
                setIndexName(QString());
            return;
        }
    }
}

bool DataSet::hasIndex(const QString &name) const
{
    return std::any_of(m_indexes.cbegin(), m_indexes.cend(), [&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList DataSet::indexNames() const
{
    QStringList out;
    for (const IndexDef &d : m_indexes)
        out << d.name;
    return out;
}

// Turns the named index into m_sortKeys, which the sorting reads from then on. An unknown index or
// field raises before m_indexName and m_sortKeys change, so the former order stays. An empty name
// gives natural order, the order of m_rows.
void DataSet::setIndexName(const QString &name)
{
    QVector<SortKey> keys;
    if (!name.isEmpty()) {
        const IndexDef *def = nullptr;
        for (const IndexDef &d : m_indexes)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                def = &d;
        if (!def)
            throw DataSetError(QStringLiteral("Index '%1' not found.").arg(name));
        auto contains = [](const QStringList &list, const QString &f) { return list.contains(f, Qt::CaseInsensitive); };
        for (const QString &f : def->fields) {
            keys.append({requireField(f), def->descending || contains(def->descFields, f), def->caseInsensitive || contains(def->caseInsFields, f)});
        }
    }
    m_indexName = name;
    m_sortKeys = keys;
    if (isActive()) {
        checkBrowseMode();
        // Views are told before and after the rows are rearranged. While controls are disabled,
        // both signals are left out and the final enableControls sends a reset instead.
        const bool notify = m_disableCount == 0;
        if (notify)
            emit layoutAboutToChange();
        rebuildView(true);
        if (notify) {
            emit layoutChanged();
            emitCurrent();
        } else {
            m_changedWhileDisabled = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// cursor

DataSet::Row *DataSet::current() const
{
    if (m_pos < 0 || m_pos >= int(m_view.size()))
        return nullptr;
    return m_view[size_t(m_pos)];
}

void DataSet::checkActive() const
{
    if (!isActive())
        throw DataSetError(QStringLiteral("The data set '%1' is not open.").arg(objectName()));
}

void DataSet::checkField(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw DataSetError(QStringLiteral("Field %1 is out of range.").arg(index));
}

void DataSet::checkEditing() const
{
    if (!isEditing())
        throw DataSetError(QStringLiteral("The data set '%1' is not in edit or insert mode.").arg(objectName()));
}

// Leaving a row saves it: cursor moves, filters and sorting come through here and post a running
// edit. If the post raises, the calling method stops before it has moved the cursor.
void DataSet::checkBrowseMode()
{
    if (isEditing())
        post();
}

void DataSet::moveTo(int row)
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty()) {
        m_pos = -1;
        m_bof = m_eof = true;
        fire(afterScroll);
        return;
    }
    // Clamped after checkBrowseMode, because a post can change the number of visible rows.
    row = std::clamp(row, 0, int(m_view.size()) - 1);
    const bool moved = row != m_pos;
    m_pos = row;
    // Both end flags are cleared on a move to a row; first(), last() and moveBy() therefore set
    // theirs after calling this. afterScroll fires even when the cursor stays in place, while
    // currentChanged needs a real move.
    m_bof = m_eof = false;
    if (moved)
        emitCurrent();
    fire(afterScroll);
}

bool DataSet::setPosition(int row)
{
    if (row < 0 || row >= recordCount())
        return false;
    moveTo(row);
    return true;
}

void DataSet::first()
{
    moveTo(0);
    m_bof = true;
    m_eof = m_view.empty();
}

void DataSet::last()
{
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    // The end flag is raised by the step beyond the last row, not by reaching that row. With three
    // rows, two calls reach the last one and the third sets m_eof, so a loop that runs until the
    // end still handles the last row.
    if (m_pos + 1 < int(m_view.size()))
        moveTo(m_pos + 1);
    else
        m_eof = true;
}

void DataSet::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_pos > 0)
        moveTo(m_pos - 1);
    else
        m_bof = true;
}

bool DataSet::moveBy(int delta)
{
    checkActive();
    const int target = m_pos + delta;
    if (m_view.empty())
        return false;
    // moveTo clamps the target, and the flags and the result then tell that it was out of range.
    // From row 2 of 5, moveBy(10) stops at row 4, sets m_eof and returns false.
    moveTo(target);
    if (target < 0)
        m_bof = true;
    if (target >= int(m_view.size()))
        m_eof = true;
    return target >= 0 && target < int(m_view.size());
}

Bookmark DataSet::bookmark() const
{
    const Row *r = current();
    return r ? Bookmark{r->id} : Bookmark{};
}

Bookmark DataSet::bookmarkAt(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        return {};
    return Bookmark{m_view[size_t(row)]->id};
}

int DataSet::rowOf(const Bookmark &b) const
{
    if (!b.isValid())
        return -1;
    // Searches the visible rows one by one. A row hidden by the filter or deleted gives -1,
    // although it may still be held in m_rows.
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == b.row)
            return int(i);
    return -1;
}

bool DataSet::bookmarkValid(const Bookmark &b) const { return rowOf(b) >= 0; }

bool DataSet::gotoBookmark(const Bookmark &b)
{
    checkActive();
    const int at = rowOf(b);
    if (at < 0)
        return false;
    moveTo(at);
    return true;
}

bool DataSet::locate(const QString &fields, const QVariant &value, LocateOptions options)
{
    return locate(fields, QVariantList{value}, options);
}

namespace {

bool locateMatch(const QVariant &have, const QVariant &want, LocateOptions options)
{
    // Null matches null and nothing else. When either side is a text, both are compared as texts,
    // so the number 5 matches "5". A partial key applies to this text comparison alone, and an
    // empty wanted text then matches whatever is not null.
    if (isNull(want) || isNull(have))
        return isNull(want) && isNull(have);
    if (isText(have) || isText(want)) {
        const QString h = have.toString(), w = want.toString();
        const Qt::CaseSensitivity cs = (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & LocatePartialKey)
            return h.startsWith(w, cs);
        return h.compare(w, cs) == 0;
    }
    return compareValues(have, want, false) == 0;
}

} // namespace

bool DataSet::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const QStringList names = splitFields(fields);
    if (names.size() != values.size())
        throw DataSetError(QStringLiteral("Locate on %1 needs %2 values.").arg(fields).arg(names.size()));
    const QVector<int> idx = requireFields(names);
    // Looks through the visible rows from the first one, whatever the cursor's position, and
    // compares the values as held, without field readers. When nothing matches, the cursor stays
    // where it is.
    for (size_t r = 0; r < m_view.size(); ++r) {
        bool ok = true;
        for (int k = 0; ok && k < idx.size(); ++k)
            ok = locateMatch(m_view[r]->values[idx[k]], values[k], options);
        if (ok) {
            moveTo(int(r));
            return true;
        }
    }
    return false;
}

// Finds a row like locate but neither moves the cursor nor posts a running edit, so it can be used
// from display code. A closed set or a missing key gives an invalid value. The result is read
// through readValue, so a picture may be fetched and a field reader applies.
QVariant DataSet::lookup(const QString &fields, const QVariantList &values, const QString &resultField) const
{
    if (!isActive())
        return QVariant();
    const QStringList names = splitFields(fields);
    const int result = requireField(resultField);
    const QVector<int> idx = requireFields(names);
    if (idx.size() != values.size())
        throw DataSetError(QStringLiteral("Lookup on %1 needs %2 values.").arg(fields).arg(idx.size()));
    for (const Row *r : m_view) {
        bool ok = true;
        for (int k = 0; ok && k < idx.size(); ++k)
            ok = locateMatch(r->values[idx[k]], values[k], LocateDefault);
        if (ok)
            return readValue(r, result);
    }
    return QVariant();
}

// ---------------------------------------------------------------------------------------------
// values

Field DataSet::field(const QString &name)
{
    const int i = requireField(name);
    return Field(this, i);
}

int DataSet::requireField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DataSetError(QStringLiteral("%1: Field '%2' not found.").arg(objectName(), name));
    return i;
}

QVector<int> DataSet::requireFields(const QStringList &names) const
{
    QVector<int> out;
    for (const QString &n : names)
        out << requireField(n);
    return out;
}

// A value has three sources, tried in this order: a picture is fetched through the cache, a field
// with a reader gives what the reader makes of the held value, and the rest is returned as held. A
// Replaced picture skips the fetch because its new bytes are in values.
QVariant DataSet::readValue(const Row *row, int field) const
{
    if (m_hasPictures && !row->pictures.empty() && row->pictures[size_t(field)] != PictureState::Replaced
        && (m_fields[field].flags & Picture))
        return loadPicture(row, field);
    if (!m_readers.isEmpty()) {
        const auto it = m_readers.constFind(field);
        if (it != m_readers.cend())
            return (*it)(row->values[field]);
    }
    return row->values[field];
}

// Changes what is read, not what is held: sorting, locate and applyUpdates use the raw value.
// Readers are dropped whenever the fields are defined, and open() does that, so a reader has to be
// set after the set is opened.
void DataSet::setFieldReader(const QString &field, FieldReader reader)
{
    const int i = requireField(field);
    if (reader)
        m_readers.insert(i, std::move(reader));
    else
        m_readers.remove(i);
}

QVariant DataSet::value(int index) const
{
    checkField(index);
    const Row *r = current();
    return r ? readValue(r, index) : QVariant();
}

QVariant DataSet::value(const QString &name) const
{
    const int i = requireField(name);
    return value(i);
}

QVariant DataSet::valueAt(int row, int field) const
{
    checkField(field);
    if (row < 0 || row >= int(m_view.size()))
        return QVariant();
    return readValue(m_view[size_t(row)], field);
}

QVariantList DataSet::values() const
{
    QVariantList out;
    for (int i = 0; i < m_fields.size(); ++i)
        out << value(i);
    return out;
}

QVariant DataSet::oldValue(int index) const
{
    checkField(index);
    const Row *r = current();
    // a row being inserted, posted or not, has nothing stored yet
    if (!r || m_state == State::Insert || r->status == RowStatus::Inserted)
        return QVariant();
    if (m_hasPictures && (m_fields[index].flags & Picture) && !r->pictures.empty())
        return loadPicture(r, index);
    return r->original.isEmpty() ? r->values[index] : r->original[index];
}

QVariant DataSet::oldValue(const QString &name) const
{
    const int i = requireField(name);
    return oldValue(i);
}

// Returns the value in the field's own type, an invalid QVariant for null, or raises. A blank text
// becomes null for numbers, booleans, dates and date-times, but a String or Memo field keeps it as
// text and a Time field refuses it.
QVariant DataSet::convert(int field, const QVariant &value) const
{
    if (isNull(value))
        return QVariant();
    const FieldDef &f = m_fields[field];
    // Raises and does not return; the QVariant result type lets it stand in the conditional
    // expressions below.
    auto fail = [&]() -> QVariant {
        throw DataSetError(QStringLiteral("'%1' is not a valid value for the field '%2'.").arg(value.toString(), f.name));
    };
    bool ok = true;
    switch (f.type) {
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("-1"))
                return true;
            if (s == QLatin1String("false") || s == QLatin1String("0"))
                return false;
            if (s.isEmpty())
                return QVariant();
            return fail();
        }
        return value.toBool();
    case FieldType::Integer:
    case FieldType::BigInt: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant();
        const std::optional<qint64> v = wholeNumber(value, f.type == FieldType::Integer);
        if (!v)
            return fail();
        return f.type == FieldType::Integer ? QVariant(int(*v)) : QVariant(qlonglong(*v));
    }
    case FieldType::Double: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant();
        const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        // not a number and the infinities have no place in a column
        return ok && std::isfinite(v) ? QVariant(v) : fail();
    }
    case FieldType::String:
    case FieldType::Memo:
        if (value.typeId() == QMetaType::QString)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate);
        return value.toString();
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        const QDate d = value.typeId() == QMetaType::QString ? QDate::fromString(value.toString().trimmed(), Qt::ISODate) : value.toDate();
        if (!d.isValid())
            return value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty() ? QVariant() : fail();
        return d;
    }
    case FieldType::DateTime: {
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        const QDateTime d = value.typeId() == QMetaType::QString ? QDateTime::fromString(value.toString().trimmed(), Qt::ISODate) : value.toDateTime();
        if (!d.isValid())
            return value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty() ? QVariant() : fail();
        return d;
    }
    case FieldType::Time: {
        const QTime t = value.typeId() == QMetaType::QString ? QTime::fromString(value.toString().trimmed(), Qt::ISODate) : value.toTime();
        return t.isValid() ? QVariant(t) : fail();
    }
    case FieldType::Blob:
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(value.toByteArray());
    case FieldType::Unknown:
        return value;
    }
    return value;
}

void DataSet::setValue(int index, const QVariant &value)
{
    checkField(index);
    checkEditing();
    Row *r = current();
    if (!r)
        throw DataSetError(QStringLiteral("The data set '%1' has no current row.").arg(objectName()));
    // convert raises before anything is stored, so a refused value leaves the row as it was.
    // Marking a picture Replaced makes readValue take the new bytes from the row and applyUpdates
    // write them.
    r->values[index] = convert(index, value);
    if (m_hasPictures && !r->pictures.empty() && (m_fields[index].flags & Picture))
        r->pictures[size_t(index)] = PictureState::Replaced;
    emitRow(&DataSet::rowChanged, m_pos);
}

void DataSet::setValue(const QString &name, const QVariant &value)
{
    const int i = requireField(name);
    setValue(i, value);
}

// ---------------------------------------------------------------------------------------------
// editing

void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    Row *r = current();
    if (!r)
        throw DataSetError(QStringLiteral("The data set '%1' is empty: there is no row to edit.").arg(objectName()));
    // Two copies with different lives. The backup is the row as this edit found it and serves
    // cancel(); original is the row as stored and serves the comparison and the key in
    // applyUpdates. If a stored 1 is posted as 2 and then edited to 3, cancel() gives 2 and
    // cancelUpdates() gives 1.
    m_editBackup = r->values;
    m_editBackupOriginal = r->original;
    m_editBackupPictures = r->pictures;
    m_editBackupStatus = r->status;
    if (r->original.isEmpty() && r->status == RowStatus::Unmodified)
        r->original = r->values;
    m_state = State::Edit;
    emit stateChanged();
}

// Places an empty row and makes it current in Insert state. insert() puts it before the current
// row, append() at the end. It enters m_rows and m_view before the same neighbour, so a later
// rebuild in natural order finds it in the same place.
void DataSet::beginNewRow(bool atEnd)
{
    checkActive();
    checkBrowseMode();
    auto owned = newRow();
    Row *row = owned.get();
    if (m_hasPictures)
        row->pictures.assign(size_t(m_fields.size()), PictureState::Replaced);
    Row *before = atEnd ? nullptr : current();
    if (before) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [before](const auto &r) { return r.get() == before; });
        m_rows.insert(it, std::move(owned));
    } else {
        m_rows.push_back(std::move(owned));
    }
    const int at = before ? m_pos : int(m_view.size());
    m_view.insert(m_view.begin() + at, row);
    m_pos = at;
    m_bof = m_eof = false;
    m_editBackup.clear();
    m_state = State::Insert;
    emitRow(&DataSet::rowInserted, at);
    emitCurrent();
    emit stateChanged();

    // The id is drawn in a transaction of its own, committed at once. Generators do not take part
    // in transactions, so an insert that is cancelled later leaves a gap in the numbers. If the
    // draw fails, the new row is taken away again before the error goes on.
    if (!m_generator.isEmpty() && m_connection) {
        const int gf = requireField(m_generatorField);
        try {
            m_connection->ensureOpen();
            FbTransaction tr(*m_connection);
            const QVariant id = FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(quoted(m_generator)));
            tr.commit();
            row->values[gf] = convert(gf, id);
        } catch (...) {
            cancel();
            throw;
        }
    }
    fire(afterInsert);
    fire(afterScroll);
}

void DataSet::insert() { beginNewRow(false); }
void DataSet::append() { beginNewRow(true); }

void DataSet::post()
{
    checkActive();
    if (!isEditing() || m_posting)
        return;
    // Editors come first, so that beforePost sees what was typed. Either step can raise, and the
    // row then stays in edit or insert state with nothing logged. The current row is looked up
    // after both, since a handler may have changed it.
    commitEditors();
    fire(beforePost);
    Row *r = current();
    if (!r)
        return;
    m_posting = true;
    if (m_state == State::Insert) {
        r->status = RowStatus::Inserted;
        // A row that was already logged as Inserted or Modified skips both branches: its status
        // and its place in the log stay as they are.
        logChange(r);
    } else if (r->status == RowStatus::Unmodified) {
        // a change of local columns alone leaves nothing to write: the row stays unmodified
        bool changed = false;
        for (int i = 0; i < m_fields.size() && !changed; ++i)
            changed = !(m_fields[i].flags & Calculated) && !sameValue(r->values[i], r->original[i]);
        if (!changed && m_hasPictures)
            changed = std::find(r->pictures.begin(), r->pictures.end(), PictureState::Replaced) != r->pictures.end();
        if (changed) {
            r->status = RowStatus::Modified;
            logChange(r);
        } else {
            // Dropping original makes values count as the stored state again, the changed local
            // columns included.
            r->original.clear();
        }
    }
    // The state changes before stateChanged goes out, because a bound DataLink fills its editors
    // from the row again only when the set is no longer editing.
    m_state = State::Browse;
    m_editBackup.clear();
    m_editBackupOriginal.clear();
    m_editBackupPictures.clear();
    m_posting = false;
    emit stateChanged();
    // Last, because the new values may move the row in the index order or let the filter hide it.
    placeInView(r);
    fire(afterPost);
}

// Undoes the edit in progress and not earlier posts. A new row disappears altogether: it leaves
// the view before m_rows destroys it, since the view holds a bare pointer. An edited row gets back
// its values, original, picture states and status, so one that was already logged stays logged.
void DataSet::cancel()
{
    if (!isEditing())
        return;
    Row *r = current();
    if (m_state == State::Insert) {
        m_state = State::Browse;
        if (r) {
            removeFromView(r);
            m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [r](const auto &x) { return x.get() == r; }));
        }
        m_bof = m_pos <= 0;
        m_eof = m_view.empty();
        emitCurrent();
    } else {
        m_state = State::Browse;
        if (r) {
            r->values = m_editBackup;
            r->original = m_editBackupOriginal;
            r->pictures = m_editBackupPictures;
            r->status = m_editBackupStatus;
            emitRow(&DataSet::rowChanged, m_pos);
        }
    }
    m_editBackup.clear();
    m_editBackupOriginal.clear();
    m_editBackupPictures.clear();
    emit stateChanged();
}

void DataSet::remove()
{
    checkActive();
    // A row still being inserted is simply given up, without beforeDelete or afterDelete.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    checkBrowseMode();
    Row *r = current();
    if (!r)
        throw DataSetError(QStringLiteral("The data set '%1' is empty: there is no row to delete.").arg(objectName()));
    // A handler can stop the deletion by raising, since fire passes exceptions on. The current row
    // is looked up again afterwards because the handler may have moved the cursor.
    fire(beforeDelete);
    r = current();
    if (!r)
        return;
    removeFromView(r);
    // A row that was not yet stored is erased and needs no DELETE. Others stay in m_rows, out of
    // sight, until commitUpdates. original is filled here if it is empty, so that cancelUpdates
    // can bring the row back.
    if (r->status == RowStatus::Inserted) {
        m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [r](const auto &x) { return x.get() == r; }));
    } else {
        if (r->original.isEmpty())
            r->original = r->values;
        r->status = RowStatus::Deleted;
        logChange(r);
    }
    if (m_pos < 0 && !m_view.empty())
        m_pos = 0;
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    emitCurrent();
    fire(afterDelete);
    fire(afterScroll);
}

// Adds a row as if it had been read: the status stays Unmodified, no edit state is entered, and
// applyUpdates does not write it. Fewer values than fields leave the rest null. The values are
// converted before the row is added, so a refused one leaves the set unchanged.
void DataSet::appendRow(const QVariantList &values)
{
    checkActive();
    if (values.size() > m_fields.size())
        throw DataSetError(QStringLiteral("The data set '%1' has %2 fields, not %3.").arg(objectName()).arg(m_fields.size()).arg(values.size()));
    auto owned = newRow();
    for (int i = 0; i < values.size(); ++i)
        owned->values[i] = convert(i, values[i]);
    if (m_hasPictures)
        owned->pictures.assign(size_t(m_fields.size()), PictureState::Replaced);
    Row *row = owned.get();
    m_rows.push_back(std::move(owned));
    const bool wasEmpty = m_view.empty();
    placeInView(row);
    // The first visible row of an empty view takes the cursor; otherwise the cursor stays on its
    // record.
    if (wasEmpty && !m_view.empty()) {
        m_pos = 0;
        m_bof = m_eof = false;
        emitCurrent();
    }
}

void DataSet::emptyDataSet()
{
    checkActive();
    if (isEditing())
        cancel();
    // This empties memory only: the rows are not logged as deleted, and changes waiting in the log
    // are lost with them.
    clearRows();
    m_pictures->clear();
    rowsChanged();
    fire(afterScroll);
}

RowStatus DataSet::rowStatus() const
{
    const Row *r = current();
    if (!r)
        return RowStatus::Unmodified;
    if (m_state == State::Insert)
        return RowStatus::Inserted;
    // The stored status changes only at post(), so during an edit the values are compared with
    // original, which edit() has filled for an unmodified row.
    if (m_state == State::Edit && r->status == RowStatus::Unmodified) {
        for (int i = 0; i < m_fields.size(); ++i)
            if (!sameValue(r->values[i], r->original[i]))
                return RowStatus::Modified;
    }
    return r->status;
}

bool DataSet::recordChanged(const QStringList &ignoredFields) const
{
    const Row *r = current();
    if (!r)
        return false;
    if (r->status == RowStatus::Inserted || m_state == State::Insert)
        return true;
    if (r->original.isEmpty())
        return false;
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef &f = m_fields[i];
        // Calculated fields and blobs do not count, so a new picture alone does not make the
        // record changed here. The names to ignore have to match the field names in upper and
        // lower case.
        if (!(f.flags & (InUpdate | InWhere)) || (f.flags & Calculated) || f.type == FieldType::Blob)
            continue;
        if (ignoredFields.contains(f.name))
            continue;
        if (!sameValue(r->values[i], r->original[i]))
            return true;
    }
    return false;
}

bool DataSet::sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an == bn;
    // Values of one type are compared exactly. Different types go through compareValues, so a
    // 32-bit 5 equals a 64-bit 5 and such a pair does not cause an UPDATE.
    if (a.typeId() == b.typeId())
        return a == b;
    return compareValues(a, b, false) == 0;
}

void DataSet::logChange(Row *row)
{
    // The first change fixes the row's place in the log. If row A is posted, then B, then A again,
    // the order of writing stays A, B. Zero means not logged, and commitUpdates and cancelUpdates
    // set it back to that.
    if (row->seq == 0)
        row->seq = ++m_changeSeq;
}

// ---------------------------------------------------------------------------------------------
// change log

bool DataSet::updatesPending() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const auto &r) { return r->status != RowStatus::Unmodified; });
}

int DataSet::changeCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const auto &r) { return r->status != RowStatus::Unmodified; }));
}

// Writes the logged rows and returns how many failed. A row that fails is recorded in
// m_reconcileErrors and the next one is still tried; a missing update table or key raises instead.
// Status and original are left as they are, so after a rollback the same call can be made again.
// Committing or rolling back is up to the caller.
int DataSet::applyUpdates(FbTransaction &tr)
{
    checkActive();
    checkBrowseMode();
    m_reconcileErrors.clear();

    std::vector<Row *> log;
    for (auto &r : m_rows)
        if (r->status != RowStatus::Unmodified)
            log.push_back(r.get());
    if (log.empty()) {
        fire(afterApplyUpdates);
        return 0;
    }
    if (m_updateTable.isEmpty())
        throw DataSetError(QStringLiteral("The data set '%1' has no update table: its rows are never written.").arg(objectName()));
    std::sort(log.begin(), log.end(), [](const Row *a, const Row *b) { return a->seq < b->seq; });

    const QVector<int> keys = keyFieldIndexes();
    QVector<int> written;
    for (int i = 0; i < m_fields.size(); ++i)
        if (isWritten(i))
            written << i;

    // statements prepared once per (kind, column set) for this apply
    QHash<QByteArray, std::shared_ptr<FbStatement>> statements;
    const QString table = quoted(m_updateTable);
    QString where;
    // Rows are found by key alone, not by their other old values. A null key value matches nothing
    // with = in SQL, so such a row ends in the not found error below.
    for (int k : keys) {
        if (!where.isEmpty())
            where += QStringLiteral(" AND ");
        where += quoted(m_fields[k].column()) + QStringLiteral(" = ?");
    }

    QByteArray cacheKey;
    QVector<int> columns;
    columns.reserve(written.size());
    for (Row *row : log) {
        row->applyFailed = false;
        columns.clear();
        const RowStatus kind = row->status;
        if (kind != RowStatus::Inserted && keys.isEmpty())
            throw DataSetError(QStringLiteral("The data set '%1' has no key fields.").arg(objectName()));
        if (kind == RowStatus::Inserted) {
            for (int i : written) {
                const bool picture = m_hasPictures && (m_fields[i].flags & Picture);
                // Null values are left out of an INSERT, so the defaults of the table's columns
                // apply to them.
                if (!isNull(row->values[i]) && (!picture || row->pictures[size_t(i)] == PictureState::Replaced))
                    columns << i;
            }
        } else if (kind == RowStatus::Modified) {
            for (int i : written) {
                const bool picture = m_hasPictures && (m_fields[i].flags & Picture);
                // An UPDATE names just the columns that differ from the stored values, so another
                // user's change to a different column of the row survives. For a picture, the
                // Replaced state decides, without comparing bytes.
                if (picture ? row->pictures[size_t(i)] == PictureState::Replaced : !sameValue(row->values[i], row->original[i]))
                    columns << i;
            }
            // Nothing to write, for example when the change was in a joined table's column.
            // applyFailed is false, so commitUpdates treats the row as done.
            if (columns.isEmpty())
                continue;
        }

        // The key is one character for the kind and two bytes for each column, low byte first:
        // columns 2 and 300 add 02 00 2C 01. Rows that change the same columns share one prepared
        // statement.
        cacheKey.resize(0);
        cacheKey.append(char('0' + int(kind)));
        for (int c : columns) {
            cacheKey.append(char(c & 0xff));
            cacheKey.append(char((c >> 8) & 0xff));
        }
        std::shared_ptr<FbStatement> &st = statements[cacheKey];
        try {
            if (!st) {
                QString sql;
                if (kind == RowStatus::Inserted) {
                    QStringList names, marks;
                    for (int c : columns) {
                        names << quoted(m_fields[c].column());
                        marks << QStringLiteral("?");
                    }
                    if (names.isEmpty())
                        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
                    else
                        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
                } else if (kind == RowStatus::Modified) {
                    QStringList sets;
                    for (int c : columns)
                        sets << quoted(m_fields[c].column()) + QStringLiteral(" = ?");
                    sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where);
                } else {
                    sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where);
                }
                auto prepared = std::make_shared<FbStatement>(tr.connection());
                prepared->prepare(tr, sql);
                // Stored after prepare has succeeded, so the cache does not keep a statement whose
                // preparation raised.
                st = prepared;
            }
            // Values are bound in the order of the question marks: the columns first, then the
            // keys of the WHERE. An UPDATE of columns 2 and 5 with key field 0 binds values 2 and
            // 5 and then the old value of field 0.
            int p = 0;
            for (int c : columns)
                st->bind(p++, row->values[c]);
            if (kind != RowStatus::Inserted)
                for (int k : keys)
                    st->bind(p++, row->original.isEmpty() ? row->values[k] : row->original[k]);
            st->execute(tr);
            // Any count but one is a failure, several matching rows included. The statement has
            // run by then, so a rollback by the caller is what takes such a change back.
            if (kind != RowStatus::Inserted && st->rowsAffected() != 1)
                throw FbError(QStringLiteral("The row to %1 was not found: another user may have changed or deleted it.")
                                  .arg(kind == RowStatus::Modified ? QStringLiteral("update") : QStringLiteral("delete")));
        } catch (const std::exception &e) {
            // The empty entry is removed so that the next row with these columns prepares afresh.
            // st refers into the hash and must not be used after this.
            if (!st || !st->isPrepared())
                statements.remove(cacheKey);
            row->applyFailed = true;
            ReconcileError err;
            err.kind = kind;
            if (auto *fe = dynamic_cast<const FbError *>(&e))
                err.message = fe->message();
            else if (auto *de = dynamic_cast<const DataSetError *>(&e))
                err.message = de->message();
            else
                err.message = QString::fromUtf8(e.what());
            err.row = Bookmark{row->id};
            m_reconcileErrors.append(err);
            if (onReconcileError)
                onReconcileError(*this, err);
        }
    }
    fire(afterApplyUpdates);
    return int(m_reconcileErrors.size());
}

// Accepts the applied changes as the new stored state, without touching the database. Call it
// after the transaction given to applyUpdates has committed. Rows marked applyFailed keep their
// status and original and stay in the log.
void DataSet::commitUpdates()
{
    checkBrowseMode();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row *r = it->get();
        if (r->status == RowStatus::Unmodified || r->applyFailed) {
            ++it;
            continue;
        }
        if (m_hasPictures && !r->pictures.empty() && r->status != RowStatus::Inserted) {
            // the transaction that wrote the row may have rewritten its pictures too (a direct
            // statement, an edit stamp that did not change within the day): read them again
            for (int i = 0; i < m_fields.size(); ++i) {
                if ((m_fields[i].flags & Picture) && r->pictures[size_t(i)] != PictureState::Replaced) {
                    // The cache key is built from original, so this has to run before original is
                    // cleared below.
                    m_pictures->remove(pictureKey(r, i));
                    r->pictures[size_t(i)] = PictureState::NotLoaded;
                }
            }
        }
        if (r->status == RowStatus::Deleted) {
            if (m_hasPictures && !r->pictures.empty())
                for (int i = 0; i < m_fields.size(); ++i)
                    if (m_fields[i].flags & Picture)
                        m_pictures->remove(pictureKey(r, i));
            // A deleted row left the view when it was removed, so erasing it here leaves no
            // pointer behind in m_view.
            it = m_rows.erase(it);
            continue;
        }
        r->status = RowStatus::Unmodified;
        r->original.clear();
        r->seq = 0;
        if (m_hasPictures && !r->pictures.empty()) {
            for (int i = 0; i < m_fields.size(); ++i) {
                if ((m_fields[i].flags & Picture) && r->pictures[size_t(i)] == PictureState::Replaced) {
                    // With original cleared, pictureKey now uses the new key and stamp. The bytes
                    // move from the row into the bounded cache; if they are pushed out there,
                    // loadPicture fetches them again.
                    m_pictures->put(pictureKey(r, i), r->values[i].toByteArray());
                    r->values[i] = QVariant();
                    r->pictures[size_t(i)] = PictureState::Loaded;
                }
            }
        }
        ++it;
    }
    m_reconcileErrors.clear();
}

// Takes the set back to the stored state: inserted rows go, changed rows get their original values
// and deleted rows become visible again. Between the erasing and rebuildView, m_view still points
// at the destroyed rows, so nothing in between may follow its pointers.
void DataSet::cancelUpdates()
{
    if (!isActive())
        return;
    if (isEditing())
        cancel();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row *r = it->get();
        if (r->status == RowStatus::Inserted) {
            it = m_rows.erase(it);
            continue;
        }
        if (r->status != RowStatus::Unmodified) {
            if (!r->original.isEmpty())
                r->values = r->original;
            r->original.clear();
            // The replaced bytes went with the restored values, so the next read has to fetch the
            // stored picture.
            if (m_hasPictures)
                for (auto &p : r->pictures)
                    if (p == PictureState::Replaced)
                        p = PictureState::NotLoaded;
            r->status = RowStatus::Unmodified;
            r->seq = 0;
            r->applyFailed = false;
        }
        ++it;
    }
    m_reconcileErrors.clear();
    rebuildView(true);
    rowsChanged();
    fire(afterScroll);
}

// ---------------------------------------------------------------------------------------------
// pictures

PictureState DataSet::pictureState(int field) const
{
    checkField(field);
    const Row *r = current();
    if (!r || r->pictures.empty() || !(m_fields[field].flags & Picture))
        return PictureState::Loaded;
    const PictureState s = r->pictures[size_t(field)];
    // Loaded says that the bytes were read once; the cache may have dropped them since, so it is
    // asked as well.
    if (s == PictureState::Loaded && !m_pictures->contains(pictureKey(r, field)))
        return PictureState::NotLoaded;
    return s;
}

void DataSet::setPictureCacheLimit(qint64 bytes) { m_pictures->setLimit(bytes); }

// (table, column, key, edit stamp) of the row as stored: a row rewritten with a new stamp is read
// again. The stamp is the row's RECORD_LAST_EDIT when the set reads it from the picture's table.
QString DataSet::pictureKey(const Row *row, int field) const
{
    const FieldDef &f = m_fields[field];
    // The stored values are used, so an edit that changes the key or the stamp still finds the old
    // picture until it is committed. For table PHOTO, column IMAGE and key 17 the text is
    // PHOTO|IMAGE|17, followed by @ and the stamp if there is one.
    const QVector<QVariant> &stored = row->original.isEmpty() ? row->values : row->original;
    QString key = f.originTable + QLatin1Char('|') + f.column();
    for (int k : keyFieldIndexes())
        key += QLatin1Char('|') + stored[k].toString();
    const int stamp = fieldIndex(QStringLiteral("RECORD_LAST_EDIT"));
    if (stamp >= 0 && (m_fields[stamp].originTable.isEmpty() || m_fields[stamp].originTable.compare(f.originTable, Qt::CaseInsensitive) == 0)) {
        const QVariant &v = stored[stamp];
        key += QLatin1Char('@') + (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs) : v.toString());
    }
    return key;
}

// Looks in the row for an inserted one, then in the cache, then in the database. Reading a picture
// field can therefore run a query, and the caller waits for it or receives its error. Without a
// connection the value is invalid.
QVariant DataSet::loadPicture(const Row *row, int field) const
{
    if (row->status == RowStatus::Inserted)
        return row->values[field];
    const QString key = pictureKey(row, field);
    QByteArray bytes;
    // A null picture is cached too, as a null byte array, so that it is not queried for on each
    // read.
    if (m_pictures->get(key, &bytes))
        return bytes.isNull() ? QVariant() : QVariant(bytes);
    if (!m_connection)
        return QVariant();
    const FieldDef &f = m_fields[field];
    QString where;
    QVariantList params;
    for (int k : keyFieldIndexes()) {
        if (!where.isEmpty())
            where += QStringLiteral(" AND ");
        where += quoted(m_fields[k].column()) + QStringLiteral(" = ?");
        params << (row->original.isEmpty() ? row->values[k] : row->original[k]);
    }
    m_connection->ensureOpen();
    // A transaction of its own, so changes in a transaction that the caller has not committed yet
    // are not seen here.
    FbTransaction tr(*m_connection, FbTransaction::Mode::ReadOnly);
    const QVariant v = FbStatement::scalar(tr, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(quoted(f.column()), quoted(f.originTable), where), params);
    tr.commit();
    bytes = v.isValid() ? v.toByteArray() : QByteArray();
    m_pictures->put(key, bytes);
    const_cast<Row *>(row)->pictures[size_t(field)] = PictureState::Loaded;
    return v.isValid() ? QVariant(bytes) : QVariant();
}

// ---------------------------------------------------------------------------------------------
// controls and notification

void DataSet::disableControls() { ++m_disableCount; }

// Calls nest: after two disableControls, the second enableControls sends the signals, and a
// surplus call does nothing. However many changes there were, listeners get one reset and one
// currentChanged. stateChanged and the handlers are not held back in the meantime.
void DataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        emit reset();
        emit currentChanged(m_pos);
    }
}

void DataSet::rowsChanged()
{
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    emit reset();
    emit currentChanged(m_pos);
}

// Row signals pass through here so that the disabled state is tested in one place. row is a
// position in the view, not in m_rows.
void DataSet::emitRow(void (DataSet::*signal)(int), int row)
{
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    emit(this->*signal)(row);
}

void DataSet::emitCurrent()
{
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    emit currentChanged(m_pos);
}

void DataSet::fire(const Handler &h)
{
    if (h) {
        Handler copy = h; // the handler may detach itself
        copy(*this);
    }
}

int DataSet::addEditorCommitter(std::function<void()> commit)
{
    // Ids are counted up and not reused, so removing a committer that has already gone cannot hit
    // another one.
    const int id = m_nextCommitter++;
    m_committers.insert(id, std::move(commit));
    return id;
}

void DataSet::removeEditorCommitter(int id) { m_committers.remove(id); }

void DataSet::commitEditors()
{
    // A committer writes into the set and may lead back to post(); the inner call returns here
    // instead of running the editors again.
    if (m_committing)
        return;
    m_committing = true;
    try {
        // Runs over a copy, because a committer may add or remove committers while it works.
        const auto committers = m_committers;
        for (const auto &c : committers)
            c();
    } catch (...) {
        // Reset before the error goes on, or later posts would skip the editors.
        m_committing = false;
        throw;
    }
    m_committing = false;
}

} // namespace vx
