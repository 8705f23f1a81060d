#pragma once
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vx {

class FbConnection;
class FbTransaction;
class DataSet;
class BlobCache;

// An error in the use of a data set: an unknown field, a write outside edit state, a failed post.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class FieldType { Unknown, Boolean, Integer, BigInt, Double, String, Date, Time, DateTime, Blob, Memo };

// What the update statements do with a field.
enum FieldFlag : unsigned {
    NoFlags = 0,
    InUpdate = 1,   // written by INSERT and UPDATE
    InWhere = 2,    // part of the key of the WHERE clause
    ReadOnly = 4,   // the user (editors, grid) may not change it; code may
    Calculated = 8, // local to the set, never written
    Picture = 16,   // binary picture column, fetched by key on first use
};
using FieldFlags = unsigned;

// A lookup: the field shows the value of resultField of the row of dataSet whose keyField equals
// this row's value of sourceField.
struct FieldLookup {
    DataSet *dataSet = nullptr;
    QString keyField;
    QString resultField;
    QString sourceField;
    bool isValid() const { return dataSet && !keyField.isEmpty() && !resultField.isEmpty(); }
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters for text
    FieldFlags flags = InUpdate;
    QString originTable;  // table and column the value comes from (set when opened from a query)
    QString originColumn; // empty: same as name
    QString displayLabel; // caption; empty: name
    FieldLookup lookup;

    FieldDef() = default;
    FieldDef(QString n, FieldType t, int sz = 0, FieldFlags f = InUpdate)
        : name(std::move(n)), type(t), size(sz), flags(f) {}
    QString column() const { return originColumn.isEmpty() ? name : originColumn; }
    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
};

// A value that holds nothing: invalid, or null.
bool isNull(const QVariant &v);

// Row kinds of the change log.
enum class RowStatus { Unmodified, Inserted, Modified, Deleted };
QString rowStatusName(RowStatus status); // "rsUnmodified", "rsInserted", "rsModified", "rsDeleted"

enum class PictureState { NotLoaded, Loaded, Replaced };

// A handle to one field of the current row (or of the definition when the set is empty).
class Field {
public:
    Field() = default;
    Field(DataSet *ds, int index) : m_ds(ds), m_index(index) {}

    bool isValid() const { return m_ds && m_index >= 0; }
    int index() const { return m_index; }
    QString name() const;
    const FieldDef &def() const;
    FieldType type() const;

    QVariant value() const;
    QVariant oldValue() const;   // value as stored (before the cached change); null on an inserted row
    bool isNull() const;
    QString asString() const;
    int asInt() const;
    qint64 asLongLong() const;
    double asDouble() const;
    bool asBool() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    QString displayText() const; // the lookup text when the field has a lookup, else the value as text

    void setValue(const QVariant &value) const;
    void clear() const { setValue(QVariant()); }
    Field &operator=(const QVariant &value) = delete; // use setValue: assignment of handles stays plain

    PictureState pictureState() const;
    void setFlags(FieldFlags flags) const;
    FieldFlags flags() const;

private:
    DataSet *m_ds = nullptr;
    int m_index = -1;
};

// A row as a filter predicate or an index sees it.
class RecordRef {
public:
    RecordRef(const DataSet *ds, const void *row) : m_ds(ds), m_row(row) {}
    QVariant value(int field) const;
    QVariant value(const QString &field) const;

private:
    const DataSet *m_ds;
    const void *m_row;
};

struct IndexDef {
    QString name;
    QStringList fields;            // sort fields in order
    QStringList descFields{};      // of those, the ones sorted descending
    QStringList caseInsFields{};   // of those, the text fields compared without case
    bool descending = false;       // every field descending
    bool caseInsensitive = false;  // every text field without case
};

// A position of the cursor that survives sorting, filtering and other rows' changes.
struct Bookmark {
    quint64 row = 0;
    bool isValid() const { return row != 0; }
    bool operator==(const Bookmark &o) const { return row == o.row; }
};

// One failed row of the last applyUpdates.
struct ReconcileError {
    RowStatus kind = RowStatus::Unmodified;
    QString message;
    Bookmark row;
};

enum LocateOption : unsigned { LocateDefault = 0, LocateCaseInsensitive = 1, LocatePartialKey = 2 };
using LocateOptions = unsigned;

// Rows of a query result or of an in-memory set, with cached updates.
//
// One cursor serves every view (DataSetModel) and bound editor (DataLink) of the set. Changes are
// kept in a change log (inserted, modified, deleted rows) until applyUpdates writes them in a
// transaction the caller owns; applyUpdates changes no row state, so a rolled-back transaction
// leaves the user's edits and the log as they were. commitUpdates clears the log after the
// transaction has committed; cancelUpdates throws the cached changes away.
//
// A set opened from a select knows for each column its table and column; binary blob columns
// from a table with a key are picture fields: they are fetched by (table, key, column) when read,
// never by a blob id held across transactions.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    using Handler = std::function<void(DataSet &)>;
    using ReconcileHandler = std::function<void(DataSet &, const ReconcileError &)>;
    using Filter = std::function<bool(const RecordRef &)>;

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // --- events: single assignable handlers; assign an empty function to detach ---
    Handler afterInsert;
    Handler beforePost;
    Handler afterPost;
    Handler afterScroll;
    Handler beforeDelete;
    Handler afterDelete;
    Handler afterOpen;
    Handler beforeClose;
    Handler afterClose;
    Handler afterApplyUpdates;
    ReconcileHandler onReconcileError;

    // --- source ---
    void setConnection(FbConnection *connection);
    FbConnection *connection() const { return m_connection; }
    void setSql(const QString &sql); // clears the parameters
    QString sql() const { return m_sql; }
    void setParams(const QVariantList &params);              // '?' in order
    void setParam(const QString &name, const QVariant &value); // ':NAME'
    // A column of the statement that numbers its rows: the rows are kept in the order of its values
    // and it becomes no field (for a statement that leaves its final sort of wide rows to the set).
    // Empty: none; open fails when the statement lacks it.
    void setRowNumberColumn(const QString &column) { m_rowNumberColumn = column; }
    QString rowNumberColumn() const { return m_rowNumberColumn; }
    void clearParams();

    // --- update metadata ---
    void setUpdateTable(const QString &table);
    QString updateTable() const { return m_updateTable; }
    void setKeyFields(const QStringList &fields); // default: ID, when the set has it
    QStringList keyFields() const;
    // field filled from the generator when a row is inserted, so its value is known before post
    void setGenerator(const QString &field, const QString &generator);
    QString generatorName() const { return m_generator; }
    QString generatorField() const { return m_generatorField; }

    // --- field definitions (in-memory sets; a query defines its own on open) ---
    void addField(const FieldDef &def);
    void clearFields();
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &fieldDef(int index) const { return m_fields.at(index); }
    FieldDef &fieldDef(int index) { return m_fields[index]; }
    int fieldIndex(const QString &name) const; // -1 when absent, case-insensitive
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    void setFieldFlags(const QString &name, FieldFlags flags);
    void setFieldFlags(const QStringList &names, FieldFlags flags);
    void setLookup(const QString &field, const FieldLookup &lookup);

    // --- opening ---
    void open();                  // runs sql() on connection() in a short read transaction
    void open(FbTransaction &tr); // runs sql() in the given transaction
    void open(const QString &sql) { setSql(sql); open(); }
    void createDataSet();         // an empty in-memory set over the field definitions
    void close();
    void refresh();               // close and open again, keeping the position by key when it can
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // --- cursor ---
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int position() const { return m_pos; } // 0-based row of the current view; -1 when empty
    bool setPosition(int row);
    void first();
    void last();
    void next();
    void prior();
    bool moveBy(int delta);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &b) const;
    bool gotoBookmark(const Bookmark &b);
    int rowOf(const Bookmark &b) const; // position in the view, -1 when not visible
    Bookmark bookmarkAt(int row) const;

    // fields: "A;B" or a list; values in the same order
    bool locate(const QString &fields, const QVariant &value, LocateOptions options = LocateDefault);
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = LocateDefault);
    // value of resultField in the first row matching the key, without moving the cursor
    QVariant lookup(const QString &fields, const QVariantList &values, const QString &resultField) const;

    // --- values of the current row ---
    Field field(const QString &name);  // raises DataSetError for an unknown name
    Field field(int index) { return Field(this, index); }
    Field fieldByName(const QString &name) { return field(name); }
    Field operator[](const QString &name) { return field(name); }
    QVariant value(const QString &name) const;
    QVariant value(int index) const;
    QVariant oldValue(const QString &name) const;
    QVariant oldValue(int index) const;
    void setValue(const QString &name, const QVariant &value);
    void setValue(int index, const QVariant &value);
    QVariant valueAt(int row, int field) const; // any row of the view, for views
    QVariantList values() const;                // the current row

    // --- editing ---
    void edit();
    void insert(); // a new row before the current one
    void append(); // a new row at the end
    void post();
    void cancel();
    void remove(); // deletes the current row
    // Adds a finished row as if it had been read: never logged, never written.
    void appendRow(const QVariantList &values);
    void emptyDataSet(); // removes every row, logging nothing

    RowStatus rowStatus() const; // of the current row
    // The current row is new or differs from its stored values in a written, non-blob field.
    bool recordChanged(const QStringList &ignoredFields = {}) const;

    // --- change log ---
    bool updatesPending() const;
    int changeCount() const;
    // Writes the cached changes in tr: only changed columns, key-only WHERE, statements prepared
    // once per (table, kind, column set). Each failed row goes to onReconcileError and into
    // reconcileErrors(); no row changes its state. Returns the number of failed rows.
    int applyUpdates(FbTransaction &tr);
    const QVector<ReconcileError> &reconcileErrors() const { return m_reconcileErrors; }
    void commitUpdates(); // after commit: the applied changes become the stored values
    void cancelUpdates(); // throws the cached changes away

    // --- filter and indexes ---
    void setFilter(Filter filter);
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered && bool(m_filter); }
    void addIndex(const IndexDef &def);
    void deleteIndex(const QString &name);
    bool hasIndex(const QString &name) const;
    QStringList indexNames() const;
    void setIndexName(const QString &name); // empty: the rows' natural order
    QString indexName() const { return m_indexName; }

    // --- bound controls ---
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- pictures ---
    PictureState pictureState(int field) const;
    void setPictureCacheLimit(qint64 bytes);
    // A field whose stored value stands for the value read (a picture kept in a file): every read
    // of the field gives reader(stored value). An empty reader removes it.
    using FieldReader = std::function<QVariant(const QVariant &stored)>;
    void setFieldReader(const QString &field, FieldReader reader);

    // Editors that hold a typed value not yet written register here; post() asks them first.
    int addEditorCommitter(std::function<void()> commit);
    void removeEditorCommitter(int id);
    void commitEditors();

signals:
    void reset();                 // opened, closed, or many changes at once
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void layoutAboutToChange();   // sort or filter change follows
    void layoutChanged();
    void currentChanged(int row);
    void stateChanged();

private:
    friend class Field;
    friend class RecordRef;
    struct Row;

    Row *current() const;
    QVariant readValue(const Row *row, int field) const;
    QVariant convert(int field, const QVariant &value) const;
    void checkActive() const;
    void checkField(int index) const;
    int requireField(const QString &name) const;
    QVector<int> requireFields(const QStringList &names) const;
    void checkEditing() const;
    void beginNewRow(bool atEnd);
    void moveTo(int row);
    void checkBrowseMode();
    void rebuildView(bool keepPosition);
    bool passesFilter(const Row *row) const;
    bool lessThan(const Row *a, const Row *b) const;
    void placeInView(Row *row);
    void removeFromView(Row *row);
    int viewIndexOf(const Row *row) const;
    void defineFields(const QVector<FieldDef> &defs);
    QVariant loadPicture(const Row *row, int field) const;
    QString pictureKey(const Row *row, int field) const;
    QVector<int> keyFieldIndexes() const;
    bool isWritten(int field) const;
    static bool sameValue(const QVariant &a, const QVariant &b);
    void logChange(Row *row);
    void rowsChanged();
    void emitRow(void (DataSet::*signal)(int), int row);
    void emitCurrent();
    void fire(const Handler &h);
    void clearRows();
    std::unique_ptr<Row> newRow() const;

    // definition
    FbConnection *m_connection = nullptr;
    QString m_sql;
    QString m_rowNumberColumn;
    QVariantList m_params;
    QHash<QString, QVariant> m_namedParams;
    QString m_updateTable;
    QStringList m_keyFields;
    QString m_generator;
    QString m_generatorField;
    QVector<FieldDef> m_fields;
    QHash<QString, int> m_fieldByName; // names as given and upper-cased
    QHash<QString, FieldFlags> m_flagOverrides;
    QHash<QString, FieldLookup> m_lookups;
    bool m_hasPictures = false;

    // rows
    std::vector<std::unique_ptr<Row>> m_rows; // every row incl. deleted ones, natural order
    std::vector<Row *> m_view;                // visible rows, in index order
    quint64 m_nextRowId = 1;
    quint64 m_changeSeq = 0;
    State m_state = State::Inactive;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    QVector<QVariant> m_editBackup;
    std::vector<PictureState> m_editBackupPictures;
    QVector<QVariant> m_editBackupOriginal;
    RowStatus m_editBackupStatus = RowStatus::Unmodified;
    bool m_posting = false;

    // filter and indexes
    Filter m_filter;
    bool m_filtered = false;
    QVector<IndexDef> m_indexes;
    QString m_indexName;
    struct SortKey {
        int field;
        bool desc;
        bool caseIns;
    };
    QVector<SortKey> m_sortKeys;

    // controls
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    QHash<int, std::function<void()>> m_committers;
    int m_nextCommitter = 1;
    bool m_committing = false;

    QVector<ReconcileError> m_reconcileErrors;
    std::unique_ptr<BlobCache> m_pictures;
    QHash<int, FieldReader> m_readers;
};

// Detaches an event handler for a scope and attaches it again at its end, also when it raises.
class HandlerDetach {
public:
    explicit HandlerDetach(DataSet::Handler &slot) : m_slot(slot), m_saved(std::move(slot)) { m_slot = nullptr; }
    ~HandlerDetach() { m_slot = std::move(m_saved); }
    HandlerDetach(const HandlerDetach &) = delete;
    HandlerDetach &operator=(const HandlerDetach &) = delete;

private:
    DataSet::Handler &m_slot;
    DataSet::Handler m_saved;
};

// Disables a set's bound controls for a scope.
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet &ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    DataSet &m_ds;
};

} // namespace vx
