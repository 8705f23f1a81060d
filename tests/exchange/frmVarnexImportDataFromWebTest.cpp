/*
 * Checks two windows of the web import: the one where a country and issue years are chosen, and
 * the one where the returned rows are ticked, sorted and saved. The search tests feed a canned
 * answer to a fake service, then read both the queries it received and the values the window kept.
 * The result tests skip the service and write rows straight into the temp module's dataset, which
 * the window shows, filters and counts. Dialogs are queued on the dialogs object before the call
 * that opens them, because that call does not return until they have been answered.
 */
#include "FakeCatalogueService.h"
#include "ProgramContextTest.h"

#include "exchange/frmVarnexImportDataFromWeb.h"
#include "core/KvxWebService.h"
#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxFunctions.h"
#include "platform/ui/GridColumnModel.h"
#include "exchange/frmVarnexImportDataFromWebParams.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using vx::DataSet;
using vx::Dialogs;
using vx::GridView;
using vxtest::fakeServiceText;

namespace {

const QString kParams = QStringLiteral("CAPI/CAPIBanknoteSearchParamsCountList.php");

// Each value passes through fakeServiceText on its own and the commas are put in afterwards, so
// the field separators themselves stay plain.
QString Record(const QStringList &values)
{
    QStringList fields;
    for (const QString &v : values)
        fields << fakeServiceText(v);
    return fields.join(QLatin1Char(','));
}

// Countries "Small" (2,500) and "Large" (5,000); years 2003 (400), 2002 (1,400), 2001 (1,400).
QString ParamsAnswer()
{
    // The part before the bar holds countries with four values (key, name, label, count), the part
    // after it years with three (year, label, count). The last country record still ends with a
    // semicolon and the last year record does not, so both endings get parsed. The years arrive as
    // 2001, 2003, 2002, so a list showing 2003 first proves that the window sorts them.
    return QStringLiteral("[[") + Record({QStringLiteral("10"), QStringLiteral("Small"), QStringLiteral("Small (2500)"), QStringLiteral("2500")})
           + QStringLiteral("];[") + Record({QStringLiteral("20"), QStringLiteral("Large"), QStringLiteral("Large (5000)"), QStringLiteral("5000")})
           + QStringLiteral("];]|[[") + Record({QStringLiteral("2001"), QStringLiteral("2001 (1400)"), QStringLiteral("1400")})
           + QStringLiteral("];[") + Record({QStringLiteral("2003"), QStringLiteral("2003 (400)"), QStringLiteral("400")})
           + QStringLiteral("];[") + Record({QStringLiteral("2002"), QStringLiteral("2002 (1400)"), QStringLiteral("1400")})
           + QStringLiteral("]]");
}

// The language is set after the base SetUp and before a window is built; value 1 is what makes the
// expected queries end in p4=en.
struct SearchParamsTest : ProgramContextTest {
    vxtest::FakeCatalogueService service;

    void SetUp() override
    {
        ProgramContextTest::SetUp();
        ctx.settings().ApplicationLanguage = 1;
    }
    // Picks by the key stored as item data, not by the label. A key that is not in the list gives
    // -1 from findData, which clears the choice instead of failing here. The index change is also
    // what makes the window send its next request.
    void choose(QComboBox *box, const QString &key)
    {
        box->setCurrentIndex(box->findData(key));
    }
};

// A country of 2,500 records lies under the limit of 3,000, so AcceptParameters(false) accepts
// directly. No year window is queued here.
TEST_F(SearchParamsTest, FirstRequestListsCountriesAndSmallChoiceIsAcceptedAtOnce)
{
    service.setRawAnswer(kParams, ParamsAnswer());
    TfrmVarnexImportDataFromWebParams w;
    w.LoadSearchCounts(QString(), true);
    // The first request carries p3=1 and an empty p1; the one sent after choosing a country has
    // the key in p1 and a bare p2, with no p3. value() returns an empty string when no request was
    // logged, so the comparison fails instead of reading out of range.
    ASSERT_EQ(service.queriesOf(kParams).value(0), QStringLiteral("&p1&p2&p3=1&p4=en"));
    ASSERT_EQ(w.dbeParCountry->count(), 2);
    // Filling the list must not select a country, or the request for its years would go out
    // unasked.
    EXPECT_EQ(w.dbeParCountry->currentIndex(), -1);

    choose(w.dbeParCountry, QStringLiteral("10"));
    EXPECT_EQ(service.queriesOf(kParams).value(1), QStringLiteral("&p1=10&p2&p4=en"));
    // latest year first
    ASSERT_EQ(w.dbeParIssuedYear->count(), 3);
    EXPECT_EQ(w.dbeParIssuedYear->itemText(0), QStringLiteral("2003 (400)"));

    w.AcceptParameters(false);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FParCountry, QStringLiteral("10"));
    // No year window was shown, so the year list stays empty and the count is the country's own
    // 2,500, not the 3,200 that the year records add up to.
    EXPECT_TRUE(w.FParIssuedYears.isEmpty());
    EXPECT_EQ(w.FBanknoteCount, 2500);

    // clearing the country empties the year list
    w.dbeParCountry->setCurrentIndex(-1);
    EXPECT_EQ(w.dbeParIssuedYear->count(), 0);
}

// 5,000 records exceed the limit of 3,000, so accepting leads to the year window. All years
// together give 400 + 1,400 + 1,400 = 3,200, still too many; without 2003 the sum is 2,800 and the
// search goes through.
TEST_F(SearchParamsTest, LargeChoiceMustBeNarrowedDownInTheYearWindow)
{
    service.setRawAnswer(kParams, ParamsAnswer());
    TfrmVarnexImportDataFromWebParams w;
    w.LoadSearchCounts(QString(), true);
    choose(w.dbeParCountry, QStringLiteral("20"));

    bool wasRed = false;
    QString labelAtLimit;
    // Runs while AcceptParameters is waiting for the year window, so the clicks below act on the
    // live dialog.
    dialogs.expectExec([&](QDialog *d) {
        auto *years = static_cast<TfrmVarnexImportDataFromWebDownloadOptions *>(d);
        EXPECT_EQ(years->FRecordCountAll, 5000);
        // nothing ticked: refused
        years->btnSearch->click();
        for (int i = 0; i < years->lbYears->count(); ++i)
            years->lbYears->item(i)->setCheckState(Qt::Checked);
        // Text and colour are read while all three years are ticked, before unticking 2003 changes
        // the sum.
        labelAtLimit = years->labSelRec->text();
        wasRed = years->labSelRec->palette().color(QPalette::WindowText) == QColor(Qt::red);
        years->btnSearch->click(); // 3,200: refused
        years->lbYears->item(0)->setCheckState(Qt::Unchecked); // 2003 (400)
        years->btnSearch->click();
        // Rejected is returned although the parameters end up accepted: the acceptance checked
        // below has to come from the third click on Search, not from this value.
        return int(QDialog::Rejected);
    });
    // One message for the click with nothing ticked and one for the click at 3,200. The third
    // click, at 2,800, must not raise another.
    dialogs.expectMessage(Dialogs::Kind::Information);
    dialogs.expectMessage(Dialogs::Kind::Information);
    w.AcceptParameters(false);

    EXPECT_EQ(labelAtLimit, QStringLiteral("3200 selected records"));
    EXPECT_TRUE(wasRed);
    // Index 2 passes over the year window and the first refusal, both of which were recorded
    // earlier.
    EXPECT_EQ(dialogs.requests().at(2).text,
              QStringLiteral("Search limited to 3000 results.\r\nPlease narrow down search parameters."));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The years are joined in list order, latest first, and the count is the sum of the ticked
    // years, no longer the country's 5,000.
    EXPECT_EQ(w.FParIssuedYears, QStringLiteral("2002,2001"));
    EXPECT_EQ(w.FBanknoteCount, 2800);
    const QString count = BuildSearchCountQuery(w.FParCountry, w.FParKeywords, w.FParIssuedYears);
    // The comma between the years may be percent-encoded or plain; both spellings are accepted.
    EXPECT_TRUE(count.contains(QStringLiteral("p3=2002%2C2001")) || count.contains(QStringLiteral("p3=2002,2001"))) << count.toStdString();
}

// Passing true to AcceptParameters opens the year window even for 2,500 records, which would
// otherwise be accepted at once.
TEST_F(SearchParamsTest, SelectAllShowsTheWholeChoiceAndCancelStays)
{
    service.setRawAnswer(kParams, ParamsAnswer());
    TfrmVarnexImportDataFromWebParams w;
    w.LoadSearchCounts(QString(), true);
    choose(w.dbeParCountry, QStringLiteral("10"));
    dialogs.expectExec([](QDialog *d) {
        auto *years = static_cast<TfrmVarnexImportDataFromWebDownloadOptions *>(d);
        years->btnSelectAll->click();
        // Select All reports the country's own 2,500 although the single years add up to 3,200, so
        // this figure is not the sum of the ticked lines.
        EXPECT_EQ(years->FRecordCount, 2500);
        years->btnClearAll->click();
        EXPECT_EQ(years->FRecordCount, 0);
        return int(QDialog::Rejected);
    });
    w.AcceptParameters(true);
    EXPECT_NE(w.result(), QDialog::Accepted);
}

// The lists are loaded once without trouble, then two requests are made to fail. The first failure
// is answered with Retry, which sends the request again, and the second with Cancel, which ends
// the loading. The two countries from the first load must still be there.
TEST_F(SearchParamsTest, FailingRequestOffersRetryAndKeepsTheLists)
{
    service.setRawAnswer(kParams, ParamsAnswer());
    TfrmVarnexImportDataFromWebParams w;
    w.LoadSearchCounts(QString(), true);
    service.setFault(kParams, vxtest::FakeCatalogueService::Fault::HttpError, 2);
    dialogs.expectMessage(Dialogs::Kind::RetryCancel, vx::DialogButton::Retry);
    dialogs.expectMessage(Dialogs::Kind::RetryCancel, vx::DialogButton::Cancel);
    w.LoadSearchCounts(QString(), true);
    EXPECT_EQ(dialogs.requests().at(0).text, QStringLiteral("Server unavailable. Please check your internet connection."));
    EXPECT_EQ(w.dbeParCountry->count(), 2);
}

// Calls the parsers directly, without a window or a service. A country record with two values
// instead of four is dropped, and so is one with an empty key. A count that is no number keeps its
// record and becomes 0, so only key 7 remains. The year record lacks its third value, which leaves
// the year list empty.
TEST(SearchParamsAnswerTest, DamagedRecordsAreSkippedOrCountZero)
{
    const QString answer = QStringLiteral("[[") + Record({QStringLiteral("1"), QStringLiteral("Short")}) + QStringLiteral("];[")
                           + Record({QString(), QStringLiteral("Blank"), QStringLiteral("Blank (3)"), QStringLiteral("3")}) + QStringLiteral("];[")
                           + Record({QStringLiteral("7"), QStringLiteral("Odd"), QStringLiteral("Odd"), QStringLiteral("many")})
                           + QStringLiteral("];]|[[") + Record({QStringLiteral("1999"), QStringLiteral("1999 (x)")}) + QStringLiteral("]]");
    const QVector<CatalogueSearchCount> countries = ParseSearchCountries(answer);
    ASSERT_EQ(countries.size(), 1);
    EXPECT_EQ(countries.at(0).ID, QStringLiteral("7"));
    EXPECT_EQ(countries.at(0).REC_COUNT, 0);
    EXPECT_TRUE(ParseSearchYears(answer).isEmpty());
    // The ampersand inside the key has to be encoded as %26, or it would start a new parameter.
    // With false there is no p3, and language 10 gives p4=de.
    EXPECT_EQ(BuildSearchParamsQuery(QStringLiteral("a&b"), false, 10), QStringLiteral("?&p1=a%26b&p2&p4=de"));
}

// ---------------------------------------------------------------------------------------------
// Result window
// ---------------------------------------------------------------------------------------------

struct ResultWindowTest : ProgramContextTest {
    // Created by the first open() and kept after reject(), so a second open() shows the same
    // object again. It stays null if a test ends before that, which delete accepts.
    TfrmVarnexImportDataFromWeb *w = nullptr;

    void SetUp() override
    {
        ProgramContextTest::SetUp();
        TSettings &s = ctx.settings();
        // Has to succeed before the ini names are built, since they start with the folder. A fatal
        // failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(PrepareUserStuffPath(s));
        s.IniGeneralUserSettings = s.UserStuffPath + QStringLiteral("General.ini");
        s.IniGridUserSettings = s.UserStuffPath + QStringLiteral("GridCustom.ini");
        s.IniGridUserSettingsDefault = s.UserStuffPath + QStringLiteral("GridDefault.ini");
        makeTempModule();
    }
    void TearDown() override
    {
        // The window works on the temp module's dataset, so it is deleted before the base fixture
        // takes its own parts down.
        delete w;
        ProgramContextTest::TearDown();
    }
    DataSet &rows() { return *temp->cdsImportBanknoteData; }
    // Rows: name, held (IN_COLLECTION 1) or new (-1), with a front picture, catalogue codes.
    void addRow(const QString &name, bool held, bool picture = true, const QString &codes = QStringLiteral("P1"))
    {
        rows().append();
        rows().setValue(QStringLiteral("ID"), name);
        rows().setValue(QStringLiteral("NAME"), name);
        rows().setValue(QStringLiteral("SERIES"), name.right(1));
        rows().setValue(QStringLiteral("IN_COLLECTION"), held ? 1 : -1);
        rows().setValue(QStringLiteral("IMAGE_FRONT_EXISTS"), picture);
        rows().setValue(QStringLiteral("CATALOG_CODES"), codes);
        // Every added row gets a later year than the one before. The window's default order is
        // this field descending, so rows first appear in reverse order of adding.
        rows().setValue(QStringLiteral("FIRST_ISSUED_YEAR"), QString::number(1990 + rows().recordCount()));
        rows().post();
    }
    void open()
    {
        if (!w)
            w = new TfrmVarnexImportDataFromWeb;
        w->show();
        // The timer is stopped and its handler called directly, so the window is fully loaded when
        // open() returns and the handler does not run a second time.
        w->tmrFormShow->stop();
        w->tmrFormShowTimer();
    }
    QStringList names()
    {
        // Reads the rows the dataset currently lets through, in their current order, so it
        // reflects both filter and sorting.
        QStringList out;
        for (int r = 0; r < rows().recordCount(); ++r)
            out << rows().valueAt(r, rows().fieldIndex(QStringLiteral("NAME"))).toString();
        return out;
    }
    int column(const char *field) { return w->tvListDetailsPicture->columnIndex(QString::fromLatin1(field)); }
};

// All three rows get ticked, but "Show Only New" hides the held one. Saving then passes on 2 rows,
// not 3: a tick alone is not enough, the row must also pass the filter.
TEST_F(ResultWindowTest, SaveAndClosePassesTickedRowsThatTheFilterButtonsLetThrough)
{
    addRow(QStringLiteral("New A"), false);
    addRow(QStringLiteral("Held B"), true);
    addRow(QStringLiteral("New C"), false);
    open();
    EXPECT_TRUE(w->FInCollectionFound);

    // nothing ticked: refused, the window stays and the filter is gone
    dialogs.expectMessage(Dialogs::Kind::Information);
    w->acnSaveAndClose->trigger();
    EXPECT_EQ(dialogs.requests().back().text, QStringLiteral("No Records Selected."));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(rows().recordCount(), 3);

    w->acnCheckAll->trigger();
    EXPECT_EQ(temp->FCheckedCount, 3);
    EXPECT_EQ(w->StatusBar->panelText(0), QStringLiteral("3 records  /  3 selected records"));
    // Three rows are too few for the controls to be switched off during ticking; the test with 150
    // rows covers the other case.
    EXPECT_FALSE(w->FControlsWereDisabled);
    w->acnShowOnlyNewRecords->trigger();
    EXPECT_EQ(rows().recordCount(), 2);
    w->acnSaveAndClose->trigger();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->FInsertedRecordCount, 2);
    EXPECT_FALSE(names().contains(QStringLiteral("Held B")));
}

// With held rows among the results the status cells name the state, and they and the ticks are
// painted green (new) or red (held) with a font that reads on them; a card ticked in the card image
// view hands the focus on to the next card.
TEST_F(ResultWindowTest, StatusAndTickCellsArePaintedByTheHeldStateAndACardTickMovesOn)
{
    addRow(QStringLiteral("New A"), false);
    addRow(QStringLiteral("Held B"), true);
    addRow(QStringLiteral("New C"), false);
    open();
    GridView *table = w->tvListDetailsPicture;
    QAbstractItemModel *cells = table->tableView()->model();
    const int status = column("IN_COLLECTION"), tick = column("CHECKED");
    ASSERT_GE(status, 0);
    ASSERT_GE(tick, 0);
    // The colours come from the Kovalt data module when the context has one; otherwise the fixed
    // values apply.
    const QColor green = ctx.DMKovalt ? ctx.DMKovalt->csGreen.Color : QColor(187, 242, 181);
    const QColor red = ctx.DMKovalt ? ctx.DMKovalt->csRed.Color : QColor(255, 151, 151);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Held B was added second of three, so it sits in the middle even though the default order
        // reverses the rows.
        const bool held = row == 1;
        EXPECT_EQ(table->cellText(row, status), held ? QStringLiteral("Already in Collection") : QStringLiteral("New Record"));
        for (int c : {status, tick}) {
            const QColor fill = cells->index(row, c).data(Qt::BackgroundRole).value<QColor>();
            EXPECT_EQ(fill, held ? red : green);
            EXPECT_EQ(cells->index(row, c).data(Qt::ForegroundRole).value<QColor>(),
                      IsLightColor(fill) ? QColor(Qt::black) : QColor(Qt::white));
        }
        // Only the status and tick cells are coloured; other columns must return no background at
        // all.
        EXPECT_FALSE(cells->index(row, column("NAME")).data(Qt::BackgroundRole).isValid());
    }
    // the description is the line under each row, not a column
    EXPECT_EQ(table->previewField(), QStringLiteral("DESCRIPTION"));
    EXPECT_FALSE(table->column(column("DESCRIPTION")).visible);
    EXPECT_GT(table->previewHeight(), 0);
    // The table adds the preview line to each row, so the real row height is the 65 of the cells
    // plus the preview height.
    EXPECT_EQ(table->tableView()->rowHeight(0), table->rowHeight() + table->previewHeight());
    EXPECT_EQ(table->rowHeight(), 65);
    // "Show Only New" hides the status column: nothing is painted
    w->acnShowOnlyNewRecords->trigger();
    EXPECT_FALSE(cells->index(0, tick).data(Qt::BackgroundRole).isValid());
    // A second trigger switches the filter off again. The card checks below need all three rows,
    // with row 2 as the last.
    w->acnShowOnlyNewRecords->trigger();

    // Ticks a card through the model's check state and returns the row that has the focus
    // afterwards, which shows whether the view moved on.
    const auto tickCard = [&](GridView *view, int row) {
        view->setCurrentRow(row);
        QAbstractItemModel *model = view->columnModel();
        const int c = view->columnIndex(QStringLiteral("CHECKED"));
        model->setData(model->index(row, c), Qt::Checked, Qt::CheckStateRole);
        return view->currentRow();
    };
    w->acnViewCardPicture->trigger();
    EXPECT_EQ(tickCard(w->tvListCardPicture, 0), 1);
    EXPECT_EQ(tickCard(w->tvListCardPicture, 2), 2) << "the last card keeps the focus";
    w->acnViewCardDetail->trigger();
    // The card detail view does not move on: the focus stays on the ticked card.
    EXPECT_EQ(tickCard(w->tvListCardDetails, 1), 1);
    // Cards 0 and 2 were ticked in one view and card 1 in the other. The total of 3 shows that
    // both views write to the same rows.
    EXPECT_EQ(temp->FCheckedCount, 3);
}

TEST_F(ResultWindowTest, ManyRowsDisableTheControlsWhileTicking)
{
    for (int i = 0; i < 150; ++i)
        addRow(QStringLiteral("Note %1").arg(i), false);
    open();
    EXPECT_FALSE(w->FInCollectionFound);
    // With no held row among the results there is no state to tell apart, so the status column is
    // hidden.
    EXPECT_TRUE(w->tvListDetailsPicture->column(column("IN_COLLECTION")).visible == false);
    w->acnCheckAll->trigger();
    EXPECT_TRUE(w->FControlsWereDisabled);
    EXPECT_EQ(temp->FCheckedCount, 150);
    // The ribbon must be usable again once the ticking is done, although the controls were off
    // meanwhile.
    EXPECT_TRUE(w->dxRibbon1->isEnabled());
    w->acnUncheckAll->trigger();
    EXPECT_EQ(temp->FCheckedCount, 0);
}

TEST_F(ResultWindowTest, ShiftClickSortsBySeveralColumnsAndTheOrderSurvivesARestart)
{
    addRow(QStringLiteral("B1"), false);
    addRow(QStringLiteral("A2"), false);
    addRow(QStringLiteral("A1"), false);
    open();
    // a fresh settings file: first year of issue, descending
    EXPECT_EQ(w->FSortFields, QStringList{QStringLiteral("FIRST_ISSUED_YEAR")});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}));

    // The second argument stands for the Shift key. Without it the column replaces the whole
    // order, here the first year of issue; with it the column is added behind NAME, and a repeated
    // Shift click turns that column to descending without moving it.
    w->SetColumnSort(column("NAME"), false);
    w->SetColumnSort(column("SERIES"), true);
    EXPECT_EQ(w->FSortFields, (QStringList{QStringLiteral("NAME"), QStringLiteral("SERIES")}));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}));
    w->SetColumnSort(column("SERIES"), true);
    EXPECT_EQ(w->FSortDescFields, QStringList{QStringLiteral("SERIES")});
    // a plain click on the descending column: it alone, ascending
    w->SetColumnSort(column("SERIES"), false);
    EXPECT_EQ(w->FSortFields, QStringList{QStringLiteral("SERIES")});
    EXPECT_EQ(w->FSortAscFields, QStringList{QStringLiteral("SERIES")});
    EXPECT_TRUE(w->FSortDescFields.isEmpty());
    // A1 and B1 share the series 1, so only the last character of the first name is certain.
    EXPECT_EQ(names().first().right(1), QStringLiteral("1"));
    // the tick and picture columns do not sort
    w->SetColumnSort(column("CHECKED"), false);
    w->SetColumnSort(column("IMAGE_FRONT_LARGE"), false);
    EXPECT_EQ(w->FSortFields, QStringList{QStringLiteral("SERIES")});
    w->ShowView(TfrmVarnexImportDataFromWeb::vCardPicture);
    w->SetPictureSize(2);
    // Closing the window writes its settings, so view, picture size and order have to be set
    // before this.
    w->reject();
    // what the window wrote is what the settings file keeps of its section
    QStringList written = vx::IniFile(Settings().IniGeneralUserSettings).keys(QStringLiteral("ImportDataFromWeb"));
    QStringList known = TfrmVarnexImportDataFromWeb::userSettingsKeys();
    // Both lists are sorted because only the set of keys matters, not their order in the file. A
    // key written but not listed in userSettingsKeys(), or listed but not written, fails the
    // comparison.
    written.sort();
    known.sort();
    EXPECT_EQ(written, known);

    open();
    EXPECT_EQ(w->FSortFields, QStringList{QStringLiteral("SERIES")});
    EXPECT_EQ(w->ActiveView(), int(TfrmVarnexImportDataFromWeb::vCardPicture));
    EXPECT_EQ(w->PictureSizeOf(TfrmVarnexImportDataFromWeb::vCardPicture), 2);
    EXPECT_TRUE(w->acnPictureLarge->isChecked());
    w->reject();
    // the layouts are kept under the window's own sections
    const QString layouts = [&] {
        QFile f(Settings().IniGridUserSettings);
        // A file that cannot be opened gives an empty text, and the check for the section name
        // then fails.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    EXPECT_TRUE(layouts.contains(QStringLiteral("[frmVarnexImportDataFromWeb.tvListCardPicture]")));
}

TEST_F(ResultWindowTest, SettingsOutOfRangeFallBackToTheDefaults)
{
    addRow(QStringLiteral("A"), false);
    {
        // The inner block ends the life of this IniFile before the window opens the same file.
        vx::IniFile ini(Settings().IniGeneralUserSettings);
        ini.writeInteger(QStringLiteral("ImportDataFromWeb"), QStringLiteral("VIEW"), 7);
        ini.writeInteger(QStringLiteral("ImportDataFromWeb"), QStringLiteral("PICTURE1_SIZE"), 9);
        ini.writeString(QStringLiteral("ImportDataFromWeb"), QStringLiteral("IMPORT_DATASET_SORT_FIELDS"), QStringLiteral("NO_SUCH"));
    }
    QFile damaged(Settings().IniGridUserSettings);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The section name is right but the column data is not readable as a layout, so the table has
    // to keep its built-in row height of 65.
    damaged.write("[frmVarnexImportDataFromWeb.tvListDetailsPicture]\nLayout=1\nColumns=x\n");
    damaged.close();
    open();
    EXPECT_EQ(w->ActiveView(), int(TfrmVarnexImportDataFromWeb::vCardDetail));
    EXPECT_EQ(w->tvListDetailsPicture->rowHeight(), 65);
    EXPECT_EQ(w->FSortFields, QStringList{QStringLiteral("FIRST_ISSUED_YEAR")});
}

TEST_F(ResultWindowTest, FieldPickerSetsTheFlagsByCode)
{
    addRow(QStringLiteral("A"), false);
    open();
    EXPECT_FALSE(w->labIgnoredField->isVisibleTo(w));
    dialogs.expectExec([](QDialog *d) {
        auto *picker = static_cast<TfrmVarnexImportDataFromWebImportFields *>(d);
        DataSet &list = *picker->cdsFieldList;
        for (const char *code : {"13", "11"}) {
            // Fields are found by their code and not by their position in the list, so the test
            // does not depend on the order of the rows.
            EXPECT_TRUE(list.locate(QStringLiteral("ParameterFieldIndex"), QString::fromLatin1(code)));
            list.edit();
            list.setValue(QStringLiteral("Selected"), false);
            list.post();
        }
        // Only the accepted picker carries its flags over to the window. The two unticked fields
        // then turn false, the others stay true, and the label naming the ignored fields appears.
        return int(QDialog::Accepted);
    });
    w->acnImportFields->trigger();
    EXPECT_FALSE(w->FbKeywords);
    EXPECT_FALSE(w->FbSize);
    EXPECT_TRUE(w->FbName);
    EXPECT_TRUE(w->labIgnoredField->isVisibleTo(w));
    EXPECT_EQ(w->labIgnoredFieldList->text(), QStringLiteral("Size, Keyword"));
}

} // namespace
