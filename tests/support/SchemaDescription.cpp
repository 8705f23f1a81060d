/*
 * Turns the system tables of a Firebird database into sorted text lines, so that two schemas can
 * be compared as string lists. Columns are put together field by field, while indices, keys,
 * generators and triggers go through rows(), each line starting with the kind of object. All
 * queries run in one read-only transaction.
 */
#include "SchemaDescription.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

using namespace vx;

namespace vxtest {

namespace {

// The type codes are those of RDB$FIELD_TYPE. Length is shown for VARCHAR and the subtype for BLOB
// only; a code without a case keeps its number, so 14 gives TYPE14 and still shows up in a
// comparison.
QString typeName(int type, int subType, int charLength)
{
    switch (type) {
    case 7: return QStringLiteral("SMALLINT");
    case 8: return QStringLiteral("INTEGER");
    case 16: return QStringLiteral("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE");
    case 12: return QStringLiteral("DATE");
    case 35: return QStringLiteral("TIMESTAMP");
    case 37: return QStringLiteral("VARCHAR(%1)").arg(charLength);
    case 261: return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    default: return QStringLiteral("TYPE%1").arg(type);
    }
}

} // namespace

QStringList rows(FbTransaction &tr, const QString &sql)
{
    FbStatement st(tr, sql);
    st.execute();
    QStringList out;
    while (st.fetch()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.value(i).toString().trimmed();
        // An empty cell in the middle leaves two blanks in a row, while empty cells at the end
        // vanish with the outer trim.
        out << cells.join(QLatin1Char(' ')).trimmed();
    }
    return out;
}

QStringList describeSchema(FbConnection &db)
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    QStringList out;
    // Character set and collation are outer joined because a number or date column has none and
    // would otherwise drop out. Collation IDs count within a character set, hence the join on both
    // IDs, and a collation given to the column itself goes before the one of its field definition.
    // A NULL system flag counts as a user table.
    FbStatement cols(tr, QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
        "F.RDB$CHARACTER_LENGTH, TRIM(CS.RDB$CHARACTER_SET_NAME), TRIM(CO.RDB$COLLATION_NAME), RF.RDB$NULL_FLAG, "
        "CAST(RF.RDB$DEFAULT_SOURCE AS VARCHAR(100)) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
        "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
        "  AND CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID) "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
    cols.execute();
    while (cols.fetch()) {
        QString line = cols.value(0).toString() + QLatin1Char('.') + cols.value(1).toString() + QLatin1Char(' ')
                       + typeName(cols.value(2).toInt(), cols.value(3).toInt(), cols.value(4).toInt());
        // Only VARCHAR columns, code 37, show character set and collation. A full line reads like
        // T.A VARCHAR(20) UTF8 UNICODE_CI NOT NULL DEFAULT 'x'.
        if (cols.value(2).toInt() == 37)
            line += QLatin1Char(' ') + cols.value(5).toString() + QLatin1Char(' ') + cols.value(6).toString();
        if (cols.value(7).toInt() == 1)
            line += QStringLiteral(" NOT NULL");
        if (!cols.value(8).isNull())
            line += QLatin1Char(' ') + cols.value(8).toString().trimmed();
        out << line;
    }
    // LIST has no order of its own here, so the segments are sorted by position before they reach
    // it, to show a compound index as A,B in key order. Names starting with RDB$ are given by the
    // engine to the indices of unnamed constraints and are left out.
    out << rows(tr, QStringLiteral(
        "SELECT 'INDEX', TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), LIST(TRIM(S.RDB$FIELD_NAME), ',') "
        "FROM RDB$INDICES I JOIN (SELECT * FROM RDB$INDEX_SEGMENTS ORDER BY RDB$FIELD_POSITION) S "
        "  ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$INDEX_NAME NOT STARTING WITH 'RDB$' "
        "GROUP BY I.RDB$INDEX_NAME, I.RDB$RELATION_NAME ORDER BY I.RDB$INDEX_NAME"));
    // Keys are listed by table and column without the constraint's name, which the engine numbers
    // itself when none is given. This table has no system flag, so the engine's own tables are
    // excluded by prefix. A key over two columns gives two lines.
    out << rows(tr, QStringLiteral(
        "SELECT 'PRIMARY KEY', TRIM(RC.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS RC "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
        "WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RC.RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
        "AND RC.RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RC.RDB$RELATION_NAME NOT STARTING WITH 'SEC$' "
        "ORDER BY RC.RDB$RELATION_NAME"));
    // The constraint leads through RDB$CONST_NAME_UQ to the unique or primary key it refers to,
    // and P gives that key's table. The update and delete rules end the line, so a changed cascade
    // shows as a difference.
    out << rows(tr, QStringLiteral(
        "SELECT 'FOREIGN KEY', TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(RC.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME), "
        "TRIM(P.RDB$RELATION_NAME), TRIM(REF.RDB$UPDATE_RULE), TRIM(REF.RDB$DELETE_RULE) "
        "FROM RDB$RELATION_CONSTRAINTS RC JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
        "JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
        "JOIN RDB$RELATION_CONSTRAINTS P ON P.RDB$CONSTRAINT_NAME = REF.RDB$CONST_NAME_UQ "
        "WHERE RC.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' ORDER BY RC.RDB$CONSTRAINT_NAME"));
    out << rows(tr, QStringLiteral(
        "SELECT 'GENERATOR', TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY RDB$GENERATOR_NAME"));
    // Type, sequence and the inactive flag are compared, but not the trigger's source text.
    out << rows(tr, QStringLiteral(
        "SELECT 'TRIGGER', TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
        "RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$TRIGGER_NAME"));
    return out;
}

} // namespace vxtest
