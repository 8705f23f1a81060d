#include "TestSupport.h"

#include "data/DatabaseSchema.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

namespace {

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

QStringList rows(FbTransaction &tr, const QString &sql)
{
    FbStatement st(tr, sql);
    st.execute();
    QStringList out;
    while (st.fetch()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.value(i).toString().trimmed();
        out << cells.join(QLatin1Char(' ')).trimmed();
    }
    return out;
}

// The schema as the engine's system tables describe it, one line per column, index, trigger,
// generator and constraint.
QStringList describeSchema(FbConnection &db)
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    QStringList out;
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
        if (cols.value(2).toInt() == 37)
            line += QLatin1Char(' ') + cols.value(5).toString() + QLatin1Char(' ') + cols.value(6).toString();
        if (cols.value(7).toInt() == 1)
            line += QStringLiteral(" NOT NULL");
        if (!cols.value(8).isNull())
            line += QLatin1Char(' ') + cols.value(8).toString().trimmed();
        out << line;
    }
    out << rows(tr, QStringLiteral(
        "SELECT 'INDEX', TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), LIST(TRIM(S.RDB$FIELD_NAME), ',') "
        "FROM RDB$INDICES I JOIN (SELECT * FROM RDB$INDEX_SEGMENTS ORDER BY RDB$FIELD_POSITION) S "
        "  ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$INDEX_NAME NOT STARTING WITH 'RDB$' "
        "GROUP BY I.RDB$INDEX_NAME, I.RDB$RELATION_NAME ORDER BY I.RDB$INDEX_NAME"));
    out << rows(tr, QStringLiteral(
        "SELECT 'PRIMARY KEY', TRIM(RC.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS RC "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
        "WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RC.RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
        "AND RC.RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RC.RDB$RELATION_NAME NOT STARTING WITH 'SEC$' "
        "ORDER BY RC.RDB$RELATION_NAME"));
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
    out << rows(tr, QStringLiteral(
        "SELECT 'TRIGGER', TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
        "RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$TRIGGER_NAME"));
    return out;
}

class DatabaseSchemaTest : public ::testing::Test {
protected:
    void SetUp() override { path = vxtest::copyTemplateDatabase(); }
    QString path;
};

TEST_F(DatabaseSchemaTest, NewFileHasTheWholeSchema)
{
    FbConnection db(path);
    const QStringList actual = describeSchema(db);
    QFile golden(vxtest::sourceDir() + QStringLiteral("/tests/data/schema-105.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (actual != expected) {
        for (const QString &l : expected)
            if (!actual.contains(l))
                ADD_FAILURE() << "missing: " << qPrintable(l);
        for (const QString &l : actual)
            if (!expected.contains(l))
                ADD_FAILURE() << "unexpected: " << qPrintable(l);
        EXPECT_EQ(actual.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    }
}

TEST_F(DatabaseSchemaTest, NewFileHasItsStartRows)
{
    FbConnection db(path);
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    EXPECT_EQ(rows(tr, QStringLiteral("SELECT ID, DATABASE_VERSION, COLNECT_LOOKUP_LANGUAGE, COLNECT_DATA_LANGUAGE, "
                                      "COUNTRY_LANGUAGE, KEYWORDS_LANGUAGE, DATABASE_LAST_BACKUP FROM COM_DATABASE")),
              QStringList{QStringLiteral("1 105 en en en en")});
    EXPECT_EQ(rows(tr, QStringLiteral("SELECT ID, REC_COUNT, COUNTRY_COUNT FROM BAN_STATISTICS")),
              QStringList{QStringLiteral("1 0 0")});
    EXPECT_EQ(rows(tr, QStringLiteral("SELECT ID, NAME, COALESCE(GROUP_ID, -1), IS_GROUP, POS, SYS, COALESCE(SYS_INDEX, -1) "
                                      "FROM BAN_STATUS ORDER BY ID")),
              (QStringList{QStringLiteral("1 Status -1 1 1 1 0"), QStringLiteral("2 Have 1 0 1 1 1"),
                           QStringLiteral("3 Wish 1 0 2 1 2"), QStringLiteral("4 Trade 1 0 3 1 3"),
                           QStringLiteral("5 Sell 1 0 4 1 4"), QStringLiteral("6 Custom Tags -1 1 2 0 -1"),
                           QStringLiteral("7 For replace 6 0 1 0 -1")}));
    EXPECT_EQ(rows(tr, QStringLiteral("SELECT ID, POS, '[' || CONDITION || ']' FROM BAN_QUANTITES ORDER BY POS")),
              (QStringList{QStringLiteral("1 1 []"), QStringLiteral("2 2 [Uncirculated (UNC)]"),
                           QStringLiteral("3 3 [Extremely Fine (EF/XF)]"), QStringLiteral("4 4 [Fine (F)]")}));
}

TEST_F(DatabaseSchemaTest, TriggersKeysAndCollationBehave)
{
    FbConnection db(path);
    FbTransaction tr(db);
    auto count = [&] { return FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt(); };

    FbStatement insert(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, UNIQUE_GUID) VALUES (?, ?) RETURNING ID"));
    insert.bind(0, QStringLiteral("Österreich 100"));
    insert.bind(1, QStringLiteral("{ABC}"));
    insert.execute();
    ASSERT_TRUE(insert.fetch());
    const int id = insert.value(0).toInt();
    EXPECT_EQ(id, 1); // generators start at 0
    EXPECT_EQ(count(), 1);

    // status links and countries are checked by the engine; holdings and keyword links are not
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, 2)"), {id});
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, 999)"), {id}), FbError);
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (COU_ID) VALUES (999)")), FbError);
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, 999)"), {id});
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID) VALUES (999)"));
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID) VALUES (999)"));
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID) VALUES (999)"));

    // no delete rules: a linked item, a linked status and a named country cannot go
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COLLECTION WHERE ID = ?"), {id}), FbError);
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_STATUS WHERE ID = 2")), FbError);
    const int country = FbStatement::scalar(tr, QStringLiteral("INSERT INTO BAN_COUNTRY (NAME) VALUES ('Fiji') RETURNING ID")).toInt();
    FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = ? WHERE ID = ?"), {country, id});
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COUNTRY WHERE ID = ?"), {country}), FbError);

    // text compares ignore case, except the GUID
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_QUANTITES WHERE CONDITION = 'fine (f)'")).toInt(), 1);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME = 'ÖSTERREICH 100'")).toInt(), 1);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE UNIQUE_GUID = '{abc}'")).toInt(), 0);

    FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE COL_ID = ?"), {id});
    FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COLLECTION WHERE ID = ?"), {id});
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT S.NAME FROM BAN_STATUS S JOIN BAN_STATUS G ON G.ID = S.GROUP_ID "
                                                     "WHERE G.NAME = 'Custom Tags'")).toString(),
              QStringLiteral("For replace"));
}

TEST(DatabaseSchemaCreation, StatusNamesAreQuotedAndAFailedCreationLeavesNoFile)
{
    DatabaseSchema::StatusNames names;
    names.have = QStringLiteral("L'avoir");
    const QString path = vxtest::tempPath(QStringLiteral("quoted.fdb"));
    DatabaseSchema::createDatabaseFile(path, names);
    {
        FbConnection db(path);
        FbTransaction tr(db);
        EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT NAME FROM BAN_STATUS WHERE ID = 2")).toString(), QStringLiteral("L'avoir"));
    }
    const QString missingFolder = vxtest::tempPath(QStringLiteral("no/such/folder/x.fdb"));
    EXPECT_THROW(DatabaseSchema::createDatabaseFile(missingFolder), FbError);
    EXPECT_FALSE(QFile::exists(missingFolder));
}

} // namespace
