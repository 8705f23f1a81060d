#pragma once
// The program context of the browser's parts, connected, for the tests of the reference-list windows:
// reads through a connection of its own (only what was committed counts) and a way to make the
// engine refuse a save.
#include "ProgramContextTest.h"

#include "platform/dataset/DataSet.h"

#include <QStringList>

class ReferenceListTest : public ProgramContextTest {
public:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        makeCollectionModules();
        ASSERT_TRUE(openTemplateCopy());
    }
    // Opens the lookup lists as the program does once a database is open.
    void openLists() { list->SetDataSetApplicationStart(); }
    QVariant stored(const QString &sql, const QVariantList &params = {})
    {
        vx::FbConnection other(path);
        vx::FbTransaction tr(other, vx::FbTransaction::Mode::ReadOnly);
        return vx::FbStatement::scalar(tr, sql, params);
    }
    // The first column of every row, as text.
    QStringList storedColumn(const QString &sql)
    {
        vx::FbConnection other(path);
        vx::FbTransaction tr(other, vx::FbTransaction::Mode::ReadOnly);
        vx::FbStatement st(tr, sql);
        st.execute();
        QStringList out;
        while (st.fetch())
            out << st.value(0).toString();
        return out;
    }
    // Makes the engine refuse to store a row of the table whose column holds the value.
    void refuse(const QString &table, const QString &column, const QString &value)
    {
        dm->ADConnection1->executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
        dm->ADConnection1->executeImmediate(
            QStringLiteral("CREATE TRIGGER T_REFUSED FOR %1 BEFORE INSERT OR UPDATE AS BEGIN IF (NEW.%2 = '%3') THEN "
                           "EXCEPTION E_REFUSED; END")
                .arg(table, column, value));
    }
};
