#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <ibase.h>
#include <memory>

namespace vx {

class FbConnection;
class FbTransaction;

// Description of one result column.
struct FbColumn {
    QString name;      // alias as the statement gives it
    QString field;     // column of the underlying table, when there is one
    QString relation;  // table of the underlying column
    short sqlType = 0; // SQL_* without the null flag
    short subType = 0; // blob subtype, or numeric flavour
    short scale = 0;
    short length = 0;  // bytes
    bool nullable = true;
};

// A prepared DSQL statement. Parameters are written as '?' or as ':NAME' (a name may stand
// several times); values are QVariants: null QVariant = SQL NULL. Result rows are fetched forward
// only; text blobs read as QString, binary blobs as QByteArray, DATE as QDate, TIMESTAMP as
// QDateTime, TIME as QTime, NUMERIC/DECIMAL as double.
class FbStatement {
public:
    explicit FbStatement(FbConnection &connection);
    // Prepares sql in tr and keeps tr for execute() without arguments.
    FbStatement(FbTransaction &tr, const QString &sql);
    ~FbStatement();
    FbStatement(const FbStatement &) = delete;
    FbStatement &operator=(const FbStatement &) = delete;

    void prepare(FbTransaction &tr, const QString &sql);
    bool isPrepared() const;
    QString sql() const { return m_sql; }

    enum class Type { Select, Insert, Update, Delete, Ddl, ExecProcedure, Other };
    Type type() const { return m_type; }

    int parameterCount() const;
    QStringList parameterNames() const { return m_paramNames; }
    void bind(int index, const QVariant &value);
    void bind(const QString &name, const QVariant &value); // every place the name stands
    void bindNull(int index) { bind(index, QVariant()); }
    void clearBindings();

    // Runs the statement. For a SELECT the cursor opens and rows are read with fetch(); for a
    // statement with RETURNING (or EXECUTE PROCEDURE) the single result row is available at once
    // and fetch() returns true once.
    void execute();
    void execute(FbTransaction &tr);
    bool fetch();
    void closeCursor();

    int columnCount() const;
    const FbColumn &column(int index) const;
    int columnIndex(const QString &name) const; // -1 when absent; case-insensitive
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    bool isNull(int index) const;

    // The engine's plan of the prepared statement ("PLAN SORT (COL NATURAL)"); empty when it
    // gives none.
    QString plan() const;

    // Rows inserted, updated or deleted by the last execute.
    int rowsAffected() const;

    // Prepares, runs and reads the first column of the first row (null when there is no row).
    static QVariant scalar(FbTransaction &tr, const QString &sql, const QVariantList &params = {});
    static int exec(FbTransaction &tr, const QString &sql, const QVariantList &params = {});

private:
    struct Impl;
    FbConnection &m_connection;
    FbTransaction *m_tr = nullptr;
    QString m_sql;
    Type m_type = Type::Other;
    QStringList m_paramNames; // name per '?' position (empty for plain '?')
    std::unique_ptr<Impl> d;
};

// A record of the reading statements the process runs, with their parameters, taken between
// start and stop (benchmarks compare the program's time with the engine's time for the same
// statements). A statement run on another thread than the one that started the record is marked
// as run beside it.
struct FbTracedStatement {
    QString sql;
    QVariantList params;
    bool aside = false;
};
class FbStatementTrace {
public:
    static void start();
    static QList<FbTracedStatement> stop();
    // Records a reading statement run outside FbStatement (a cursor read side by side).
    static void note(const QString &sql, const QVariantList &params = {});
};

// Rewrites ':NAME' parameters as '?' outside quotes and comments; names[i] is the name of the
// i-th '?', empty for a plain '?'.
QString translateNamedParameters(const QString &sql, QStringList *names);

} // namespace vx
