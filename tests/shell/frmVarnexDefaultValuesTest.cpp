// The window of the values new items start with: what it stores, what it shows, and that a new
// item in the browser carries the stored values.
#include "ProgramContextTest.h"
#include "TestSupport.h"

#include "collection/CollectionRecordEvents.h"
#include "core/KvxSettings.h"
#include "shell/frmVarnexDefaultValues.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Typed key by key, as the user types: the editor's validator and length limit apply.
void keyClicks(QWidget *target, const QString &text)
{
    // Each character travels as event text with key code 0, and sendEvent returns only after the
    // editor has handled it. A character the editor refuses is simply missing from the result:
    // "19a90" ends as "1990".
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Gives each test a template copy with an empty defaults table, one country of known key and one
// item. Tests compare the table through rows(), whose result is sorted, so expected lists must be
// in sorted order too.
class DefaultValuesTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        makeCollectionModules();
        // A failed assertion here ends SetUp and the test body is not run; TearDown still is.
        ASSERT_TRUE(openTemplateCopy());
        // Rows that came with the template would otherwise turn up in rows() and break the exact
        // comparisons.
        exec(QStringLiteral("DELETE FROM BAN_DEFAULT_VALUES"));
        // The key is fixed because tests expect the stored value to be COU_ID|901 after picking
        // the country by its name.
        exec(QStringLiteral("INSERT INTO BAN_COUNTRY (ID, \"NAME\", SYS) VALUES (901, 'Atlantis', 0)"));
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", SERIES, CURRENCY) VALUES ('One', 'Omega', 'Peso')"));
        // The statements above bypass the data sets, so these calls come after them. A test that
        // adds default rows itself has to call SetDataSetDefaultValues again before it creates the
        // window.
        list->SetDataSetApplicationStart();
        dm->SetDataSetDefaultValues();
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process. Put back here, it is restored even when
        // a test that switched to German stops at an assertion. Tests that set no locale rely on
        // the US formats, such as 2/1/1999.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ProgramContextTest::TearDown();
    }

    // The stored rows as "TABLE_NAME|FIELD_NAME|FIELD_VALUE", sorted.
    QStringList rows()
    {
        QStringList out;
        // A transaction of its own sees only committed rows, so a save that was rolled back or
        // left uncommitted does not show up.
        FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, QStringLiteral("SELECT TABLE_NAME, FIELD_NAME, FIELD_VALUE FROM BAN_DEFAULT_VALUES"));
        st.execute();
        while (st.fetch())
            out << st.value(0).toString() + QLatin1Char('|') + st.value(1).toString() + QLatin1Char('|') + st.value(2).toString();
        // The statement has no ORDER BY, so the order of the fetched rows is not defined.
        out.sort();
        return out;
    }
    static void type(QWidget *editor, const QString &text)
    {
        // Replaces the editor's text. Line edits and combo boxes get key events; a combo box must
        // be editable, or lineEdit() is null. The plain text editor is set in one go, without
        // keys. Other kinds of widget are passed over silently.
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            e->clear();
            keyClicks(e, text);
        } else if (auto *c = qobject_cast<QComboBox *>(editor)) {
            c->lineEdit()->clear();
            keyClicks(c->lineEdit(), text);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(editor)) {
            m->setPlainText(text);
        }
    }
};

TEST_F(DefaultValuesTest, ValuesAreStoredInOneFormAndShownInTheUsersAgain)
{
    {
        // nothing entered: only the option row
        TfrmVarnexDefaultValues w;
        EXPECT_EQ(w.pageEditors().size(), 24);
        EXPECT_EQ(w.dbeCountryName->currentText(), QString());
        w.acnSaveClose->trigger();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    // The option row is written even when nothing else is: 0 for an unchecked box, -1 for a
    // checked one.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("BAN_COLLECTION|USE_IN_AUTOMATIC_IMPORT|0")});

    // Must precede the window's creation: the cases below are typed with German dates and dots
    // between thousands.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        // A function instead of a pointer to the editor, because the table is built before the
        // window exists. The lambdas capture nothing and name QWidget * as their return type,
        // which lets them convert to this one pointer type.
        QWidget *(*editor)(TfrmVarnexDefaultValues &);
        const char *typed;
        const char *stored; // null: no row
    };
    // The name gets a capital first letter, while series and currency stay as typed. Outer blanks
    // are trimmed but quotes inside are kept, and a text of blanks alone leaves no row.
    const Case cases[] = {
        {[](TfrmVarnexDefaultValues &w) -> QWidget * { return w.dbeName; }, "banknote", "Banknote"},
        {[](TfrmVarnexDefaultValues &w) -> QWidget * { return w.dbeSeries; }, "écu", "écu"},
        {[](TfrmVarnexDefaultValues &w) -> QWidget * { return w.dbeCurrency; }, "euro", "euro"},
        {[](TfrmVarnexDefaultValues &w) -> QWidget * { return w.dbeFirstIssuedDate; }, "31.12.2001",
         "2001-12-31"},
        {[](TfrmVarnexDefaultValues &w) -> QWidget * { return w.dbeMintage; }, "1.000.000", "1000000"},
        {[](TfrmVarnexDefaultValues &w) -> QWidget * { return w.dbeIssuedYear; }, "19a90", "1990"},
        {[](TfrmVarnexDefaultValues &w) -> QWidget * { return w.dbeCustom1; }, "  O'Brien \"x\" ",
         "O'Brien \"x\""},
        {[](TfrmVarnexDefaultValues &w) -> QWidget * { return w.dbeNote; }, "   ", nullptr},
    };
    // The two rows that do not come from the cases: the country, stored by its key, and the
    // checked option.
    QStringList expected{QStringLiteral("BAN_COLLECTION|COU_ID|901"), QStringLiteral("BAN_COLLECTION|USE_IN_AUTOMATIC_IMPORT|-1")};
    {
        TfrmVarnexDefaultValues w;
        w.show();
        for (const Case &c : cases) {
            type(c.editor(w), QString::fromUtf8(c.typed));
            if (c.stored)
                expected << QStringLiteral("BAN_COLLECTION|%1|%2").arg(TfrmVarnexDefaultValues::columnOf(c.editor(w)),
                                                                       QString::fromUtf8(c.stored));
        }
        // more than 18 digits of mintage or 4 of a year are refused as they are typed
        keyClicks(w.dbeMintage, QStringLiteral("0000000000000"));
        // Separators do not count towards the limit: 1.000.000 has 7 digits, so 11 of the 13 zeros
        // fit and the last two are refused. The text is not regrouped while typing.
        EXPECT_EQ(w.dbeMintage->text(), QStringLiteral("1.000.000") + QString(11, QLatin1Char('0')));
        keyClicks(w.dbeIssuedYear, QStringLiteral("5"));
        EXPECT_EQ(w.dbeIssuedYear->text(), QStringLiteral("1990"));
        // Undoes the extra zeros, so that the save yields the 1000000 expected from the cases.
        w.dbeMintage->setText(QStringLiteral("1.000.000"));
        w.dbeCountryName->setCurrentIndex(w.dbeCountryName->findText(QStringLiteral("Atlantis")));
        w.chkUseInAutoImport->setChecked(true);
        w.acnSaveClose->trigger();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    expected.sort();
    EXPECT_EQ(rows(), expected);

    // shown again in the user's formats; "Clear All" then "Cancel and Close" writes nothing
    TfrmVarnexDefaultValues w;
    EXPECT_EQ(w.dbeCountryName->currentText(), QStringLiteral("Atlantis"));
    EXPECT_EQ(w.dbeFirstIssuedDate->text(), QStringLiteral("31.12.2001"));
    EXPECT_EQ(w.dbeMintage->text(), QStringLiteral("1.000.000"));
    EXPECT_EQ(w.dbeSeries->currentText(), QStringLiteral("écu"));
    EXPECT_TRUE(w.chkUseInAutoImport->isChecked());
    w.acnClearAll->trigger();
    EXPECT_EQ(w.dbeName->text(), QString());
    EXPECT_EQ(w.dbeCountryName->currentText(), QString());
    // "Clear All" empties the editors but leaves the option as it was.
    EXPECT_TRUE(w.chkUseInAutoImport->isChecked());
    w.acnCancelClose->trigger();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(rows(), expected);
}

TEST_F(DefaultValuesTest, OlderFormsAreReadAndAGoneCountryShowsEmpty)
{
    // None of these is in the form a save writes: the date is day first, the mintage has a
    // separator, and no country has the key 4711.
    for (const char *sql : {"INSERT INTO BAN_DEFAULT_VALUES (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('BAN_COLLECTION', 'COU_ID', '4711')",
                            "INSERT INTO BAN_DEFAULT_VALUES (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('BAN_COLLECTION', 'LAST_ISSUED_DATE', '1.2.1999')",
                            "INSERT INTO BAN_DEFAULT_VALUES (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('BAN_COLLECTION', 'MINTAGE', '2,500')",
                            "INSERT INTO BAN_DEFAULT_VALUES (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('BAN_COLLECTION', 'SERIES', 'Not listed')"})
        exec(QString::fromLatin1(sql));
    dm->SetDataSetDefaultValues();
    // Set before the window is created, since the caption is checked without any further call. The
    // blanks around the name are dropped and a colon is added.
    ctx.settings().RenameCustom3 = QStringLiteral(" Album ");
    TfrmVarnexDefaultValues w;
    EXPECT_EQ(w.dbeCountryName->currentText(), QString());
    EXPECT_EQ(w.dbeLastIssuedDate->text(), QStringLiteral("2/1/1999"));
    EXPECT_EQ(w.dbeMintage->text(), QStringLiteral("2,500"));
    EXPECT_EQ(w.dbeSeries->currentText(), QStringLiteral("Not listed"));
    EXPECT_EQ(w.labCustom3->text(), QStringLiteral("Album:"));
    // the value list is read on first use and keeps the text
    EXPECT_FALSE(list->tabSeries->isActive());
    // Filling the list must not replace the text: "Not listed" belongs to no item yet stays, while
    // "Omega" arrives from the item inserted in SetUp.
    w.LookupEnter(w.dbeSeries);
    EXPECT_TRUE(list->tabSeries->isActive());
    EXPECT_EQ(w.dbeSeries->currentText(), QStringLiteral("Not listed"));
    EXPECT_GE(w.dbeSeries->findText(QStringLiteral("Omega")), 0);

    w.acnSaveClose->trigger();
    // Saving rewrites the older forms, 1.2.1999 as 1999-02-01 and 2,500 as 2500. The COU_ID row
    // disappears because its country was shown empty.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("BAN_COLLECTION|LAST_ISSUED_DATE|1999-02-01"),
                                   QStringLiteral("BAN_COLLECTION|MINTAGE|2500"), QStringLiteral("BAN_COLLECTION|SERIES|Not listed"),
                                   QStringLiteral("BAN_COLLECTION|USE_IN_AUTOMATIC_IMPORT|0")}));
}

TEST_F(DefaultValuesTest, AFailedSaveKeepsTheWindowAndTheStoredRows)
{
    exec(QStringLiteral("INSERT INTO BAN_DEFAULT_VALUES (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('BAN_COLLECTION', 'NAME', 'Old')"));
    // the database refuses one value
    exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused'"));
    // Only the value "Refused" raises the exception; every other insert passes, so the failure
    // strikes in the middle of a save.
    exec(QStringLiteral("CREATE TRIGGER T_REFUSED FOR BAN_DEFAULT_VALUES BEFORE INSERT AS BEGIN "
                        "IF (NEW.FIELD_VALUE = 'Refused') THEN EXCEPTION E_REFUSED; END"));
    dm->SetDataSetDefaultValues();
    TfrmVarnexDefaultValues w;
    w.show();
    w.dbeName->setText(QStringLiteral("Refused"));
    w.dbeCustom1->setText(QStringLiteral("kept"));
    // Has to be registered before the save that raises the message.
    dialogs.expectMessage(Dialogs::Kind::Error);
    w.acnSaveClose->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.dbeCustom1->text(), QStringLiteral("kept"));
    // The save is all or nothing: the old name is still there, and neither the custom value nor
    // the option row has been left behind.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("BAN_COLLECTION|NAME|Old")});

    // corrected, the same window saves
    w.dbeName->setText(QStringLiteral("New"));
    // The trigger is still in place, but "New" passes it. The old name is replaced, not joined by
    // a second row.
    w.acnSaveClose->trigger();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("BAN_COLLECTION|CUSTOM1|kept"), QStringLiteral("BAN_COLLECTION|NAME|New"),
                                   QStringLiteral("BAN_COLLECTION|USE_IN_AUTOMATIC_IMPORT|0")}));
}

TEST_F(DefaultValuesTest, ANewItemInTheBrowserCarriesTheStoredValues)
{
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TfrmVarnexDefaultValues w;
        // Set without key events and still expected as "Banknote" below, so the capital does not
        // depend on typing.
        w.dbeName->setText(QStringLiteral("banknote"));
        w.dbeCountryName->setCurrentIndex(w.dbeCountryName->findText(QStringLiteral("Atlantis")));
        w.dbeFirstIssuedDate->setText(QStringLiteral("31.12.2001"));
        w.dbeMintage->setText(QStringLiteral("1.000.000"));
        w.dbeFirstIssuedYear->setText(QStringLiteral("2001"));
        w.acnSaveClose->trigger();
        ASSERT_EQ(w.result(), QDialog::Accepted);
    }
    CollectionEditFlags flags;
    CollectionRecordEvents events(flags);
    // A bare data set stands in for the browser's page, with the table, key and generator it needs
    // to append. It is handed to the events before attach(), and attach() comes before append(),
    // so that the new record is filled.
    DataSet page;
    page.setObjectName(QStringLiteral("tabCollectionList"));
    page.setConnection(dm->ADConnection1.get());
    page.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
    page.setKeyFields({QStringLiteral("ID")});
    page.setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COLLECTION_ID_GEN"));
    events.tabCollectionList = &page;
    events.attach();
    page.open(QStringLiteral("SELECT COL.* FROM BAN_COLLECTION COL ORDER BY COL.ID"));
    page.append();
    // No reload is made after the save: the values have to reach the new record by themselves, in
    // the column's own type and not as German text.
    EXPECT_EQ(page.value(QStringLiteral("NAME")).toString(), QStringLiteral("Banknote"));
    EXPECT_EQ(page.value(QStringLiteral("COU_ID")).toInt(), 901);
    EXPECT_EQ(page.value(QStringLiteral("FIRST_ISSUED_DATE")).toDate(), QDate(2001, 12, 31));
    EXPECT_EQ(page.value(QStringLiteral("MINTAGE")).toLongLong(), 1000000);
    EXPECT_EQ(page.value(QStringLiteral("FIRST_ISSUED_YEAR")).toInt(), 2001);
    // The appended record is dropped without being posted.
    page.cancel();
}

} // namespace
