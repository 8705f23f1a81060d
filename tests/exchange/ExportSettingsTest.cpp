// Saved export settings: the comma text of the lists, the name windows, and the text and HTML
// export windows saving their options under a name and loading them back.
#include "ProgramContextTest.h"

#include "exchange/ExportSettings.h"
#include "exchange/frmVarnexExportDataToHTML.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexExportLoadSettings.h"
#include "exchange/frmVarnexExportSaveSettings.h"
#include "platform/ui/ButtonEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <memory>

// Google Test finds PrintTo through the namespace of the argument's type, so these must sit where
// Qt declares QString. Without them a failed comparison would not print the strings as readable
// text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
inline void PrintTo(const QStringList &s, std::ostream *os) { *os << s.join(QLatin1Char('|')).toStdString(); }
QT_END_NAMESPACE

using namespace vx;
using namespace ExportSettings;

namespace {

// Works on the text functions alone, without windows or files.
TEST(ExportSettingsText, ListsGoToCommaTextAndBackAndOnlyKnownColumnsAreTaken)
{
    // An entry is quoted when it holds a blank, comma or quote, and inner quotes are doubled: say
    // "hi" is stored as "say ""hi""". NAME needs none of this and stays bare.
    const struct {
        QStringList entries;
        QString text;
    } cases[] = {
        {{QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("NAME")}, QStringLiteral(R"(COU_ID,"ISSUED_YEAR DESC ",NAME)")},
        {{QStringLiteral("a,b"), QStringLiteral(R"(say "hi")"), QStringLiteral("")}, QStringLiteral(R"("a,b","say ""hi""","")")},
        {{}, QStringLiteral("")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CommaText(c.entries), c.text);
        EXPECT_EQ(FromCommaText(c.text), c.entries) << c.text.toStdString();
    }
    // outside quotes a blank parts entries too
    EXPECT_EQ(FromCommaText(QStringLiteral(" NAME  SERIES, COU_ID ")), (QStringList{QStringLiteral("NAME"), QStringLiteral("SERIES"), QStringLiteral("COU_ID")}));

    // a hand-edited file cannot put anything but the export's columns into a list
    const QStringList known = {QStringLiteral("NAME"), QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR")};
    // Names match without regard to case and come out in the known spelling, so name gives NAME;
    // the later NAME is then a repeat and is dropped. The order of first appearance is kept.
    EXPECT_EQ(KnownFields({QStringLiteral("name"), QStringLiteral("BOGUS"), QStringLiteral("COU_ID"), QStringLiteral("NAME"), QStringLiteral("1;DROP TABLE BAN_COLLECTION")}, known),
              (QStringList{QStringLiteral("NAME"), QStringLiteral("COU_ID")}));
    // Directions are brought to the one stored form, so "issued_year desc" becomes "ISSUED_YEAR
    // DESC " with its closing blank. A column counts once whatever its direction: the plain NAME
    // after "NAME DESC " is dropped.
    EXPECT_EQ(KnownSortFields({QStringLiteral("issued_year desc"), QStringLiteral("NAME DESC "), QStringLiteral("COU_ID"), QStringLiteral("NAME"), QStringLiteral("ID; DELETE"), QStringLiteral("COU_ID ASC")}, known),
              (QStringList{QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("NAME DESC "), QStringLiteral("COU_ID")}));
    // Positions count from 1, so 3 is the last digit of "132"; a position past the end gives a
    // null character, not a failure.
    EXPECT_EQ(Digit(QStringLiteral("132"), 3), QChar(u'2'));
    EXPECT_TRUE(Digit(QStringLiteral("132"), 4).isNull());
}

struct ExportSettingsTest : ProgramContextTest {
    void SetUp() override
    {
        // The base set-up runs first, then the database copy is opened, since the windows made by
        // the tests work on both. A failed ASSERT here makes the framework skip the test body.
        ProgramContextTest::SetUp();
        makeKovalt();
        makeTempModule();
        ASSERT_TRUE(openTemplateCopy());
        // The settings point at files in the temporary folder, so saving and loading in the
        // windows never reaches a user's own settings.
        ctx.settings().IniExportTXTUserSettings = txtIni = vxtest::tempPath(QStringLiteral("ExportTXT.ini"));
        ctx.settings().IniExportHTMLUserSettings = htmlIni = vxtest::tempPath(QStringLiteral("ExportHTML.ini"));
        // A file left by an earlier run would add names to the lists and ask for a replace nobody
        // answers.
        QFile::remove(txtIni);
        QFile::remove(htmlIni);
    }
    template <typename Window>
    std::unique_ptr<Window> window(int selected = 0)
    {
        auto w = std::make_unique<Window>();
        // The counts are set before show(), so the window already has them when it appears; a
        // selected count of 0 stands for no selection in the browser.
        w->FiMainFormItems = 3;
        w->FiAllItems = 3;
        w->FiSelectedItems = selected;
        w->show();
        return w;
    }
    // The name window answered with a name and OK; names: what its list offered.
    void answerName(const QString &name, QStringList *names = nullptr)
    {
        // Has to be called before the action that opens the name window, because the action runs
        // the dialog until it is closed. The names pointer is used only then, so the caller's list
        // must still exist.
        dialogs.expectExec([name, names](QDialog *d) {
            auto *combo = d->findChild<QComboBox *>(QStringLiteral("dbeName"));
            if (names)
                for (int i = 0; i < combo->count(); ++i)
                    *names << combo->itemText(i);
            // The window for saving lets a name be typed, the one for loading only offers a list.
            // There an unknown name gives index -1, which means nothing chosen.
            if (combo->isEditable())
                combo->setEditText(name);
            else
                combo->setCurrentIndex(combo->findText(name));
            d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            return d->result();
        });
    }
    QString txtIni, htmlIni;
};

TEST_F(ExportSettingsTest, TextExportSavesItsOptionsUnderATrimmedNameAndTheLoadedOrderDrivesTheExport)
{
    {
        FbTransaction tr(*dm->ADConnection1);
        // The items have no country, so the first sort column is equal for all and the year
        // decides; its order differs from that of the names, which shows which column is at work.
        for (const auto &[name, year] : {std::pair{"A", 1990}, {"B", 2000}, {"C", 1995}})
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, ISSUED_YEAR) VALUES (?, ?)"), {QString::fromLatin1(name), year});
        tr.commit();
    }
    auto w = window<TfrmVarnexExportDataToTXT>();
    const QString destination = vxtest::tempPath(QStringLiteral("items.txt"));
    // Blanks around the path are put in on purpose; the saved file must hold the path without
    // them.
    w->dbeDestinationFile->setText(QStringLiteral("  ") + destination + QStringLiteral(" "));
    w->rbPar23->click();
    w->FstExportFieldsCustom = {QStringLiteral("NAME")};
    w->rbPar32->click();
    w->rbPar42->click();
    w->rbPar53->click();
    answerName(QStringLiteral("  Mine  "));
    w->acnSaveExportSettings->trigger();
    // Each digit names the chosen button of its group: 1322310 stands for rbPar11, rbPar23,
    // rbPar32, rbPar42 and rbPar53, then 1 for field names ticked and 0 for additional tables
    // unticked. The section shows the name without its blanks.
    EXPECT_EQ(QString::fromUtf8(vxtest::readFileBytes(txtIni)),
              QStringLiteral("[Mine]\nDESTINATION_FILE=") + destination + QStringLiteral("\nPARAMETERS_CHECKED=1322310\nFIELDS_EXPORT=NAME\n"
              "FIELDS_EXPORT_QUANTITIES=\nFIELDS_EXPORT_PURCHASES=\nFIELDS_EXPORT_SALES=\nFIELDS_SORT=COU_ID,ISSUED_YEAR,NAME\n"));

    // edited by hand: a descending year and a column that does not exist
    QByteArray text = vxtest::readFileBytes(txtIni);
    text.replace("FIELDS_SORT=COU_ID,ISSUED_YEAR,NAME", R"(FIELDS_SORT=COU_ID,"ISSUED_YEAR DESC ",NAME)");
    // The added entry is quoted because it holds blanks, so it reaches the loader as one unknown
    // column and must not show up in the window's list.
    text.replace("FIELDS_EXPORT=NAME", "FIELDS_EXPORT=NAME,ISSUED_YEAR,\"NO_SUCH) FROM X --\"");
    ASSERT_TRUE(vxtest::writeFileBytes(txtIni, text));
    // A second window, so that what it shows can only come from the file and not from the clicks
    // above.
    auto loaded = window<TfrmVarnexExportDataToTXT>();
    QStringList offered;
    answerName(QStringLiteral("Mine"), &offered);
    loaded->acnLoadExportSettings->trigger();
    EXPECT_EQ(offered, QStringList{QStringLiteral("Mine")});
    EXPECT_EQ(loaded->dbeDestinationFile->text(), destination);
    EXPECT_TRUE(loaded->rbPar11->isChecked());
    EXPECT_TRUE(loaded->rbPar23->isChecked());
    EXPECT_TRUE(loaded->btnFieldsExportMain->isEnabled());
    EXPECT_EQ(loaded->FstExportFieldsCustom, (QStringList{QStringLiteral("NAME"), QStringLiteral("ISSUED_YEAR")}));
    EXPECT_EQ(loaded->FstSortFieldsCustom, (QStringList{QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("NAME")}));
    // The buttons matter as well as the choice: loading must enable the field and sort buttons as
    // a click on the custom options would.
    EXPECT_TRUE(loaded->rbPar32->isChecked() && loaded->btnFieldsSort->isEnabled());
    EXPECT_TRUE(loaded->rbPar42->isChecked() && loaded->rbPar53->isChecked());
    EXPECT_TRUE(loaded->chkFieldNames->isChecked());
    EXPECT_FALSE(loaded->chkIncludeAdditionalTables->isChecked());

    // the export follows the loaded order
    loaded->rbPar12->click();
    // Expected before the trigger, since the export reports its end in a message.
    dialogs.expectMessage(Dialogs::Kind::Information);
    loaded->acnExport->trigger();
    // ISSUED_YEAR DESC gives 2000, 1995, 1990, so B, C, A. Comma and no qualifier follow from the
    // loaded fourth and fifth digits, and the header from the ticked field names.
    EXPECT_EQ(vxtest::readFileBytes(destination), QByteArray("Name,Year of Issue\r\nB,2000\r\nC,1995\r\nA,1990\r\n"));

    // saved again over the name (confirmed): the same sort line
    answerName(QStringLiteral("Mine"));
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    loaded->acnSaveExportSettings->trigger();
    EXPECT_TRUE(vxtest::readFileBytes(txtIni).contains("\nFIELDS_SORT=COU_ID,\"ISSUED_YEAR DESC \",NAME\n"));
    // Only the first digit differs from the first save, 2 instead of 1, because rbPar12 was
    // clicked before the export.
    EXPECT_TRUE(vxtest::readFileBytes(txtIni).contains("\nPARAMETERS_CHECKED=2322310\n"));
}

TEST_F(ExportSettingsTest, DamagedOptionDigitsChangeOnlyTheGroupsTheyName)
{
    // In 3x9741Z the 3 asks for the selected items, x, 9, 7 and 4 name no button of their groups,
    // 1 ticks the field names and Z leaves the last box unticked. In 22 the first digit chooses
    // rbPar12 and the positions from the third on do not exist.
    ASSERT_TRUE(vxtest::writeFileBytes(txtIni, "[Missing]\nDESTINATION_FILE=/x.txt\n"
                                               "[Short]\nPARAMETERS_CHECKED=22\n"
                                               "[Damaged]\nPARAMETERS_CHECKED=3x9741Z\n"
                                               "[Custom]\nPARAMETERS_CHECKED=1313311\nFIELDS_EXPORT=\n"));
    // selected is the number of items chosen in the browser; the flags are the expected states in
    // the order in which they are checked below.
    const struct {
        const char *name;
        int selected;
        bool all, custom, semicolon, tab, doubleQuote, none, names, additional;
    } cases[] = {
        // no digits: the defaults, which leave the field names unticked
        {"Missing", 0, false, false, true, false, true, false, false, false},
        // a short value: the positions beyond it untick both boxes and leave the groups
        {"Short", 0, true, false, true, false, true, false, false, false},
        // other characters leave their groups; a saved selection without one in the browser gives
        // the main form's items
        {"Damaged", 0, false, false, true, false, true, false, true, false},
        {"Damaged", 2, false, false, true, false, true, false, true, false},
        {"Custom", 0, false, true, false, true, false, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.selected));
        auto w = window<TfrmVarnexExportDataToTXT>(c.selected);
        // A known list put in before loading, to tell a list that was replaced from one that was
        // left alone.
        w->FstExportFieldsCustom = {QStringLiteral("NAME")};
        answerName(QLatin1String(c.name));
        w->acnLoadExportSettings->trigger();
        EXPECT_EQ(w->rbPar12->isChecked(), c.all);
        // Only the damaged section asks for the selection, and it runs with 0 and with 2 items;
        // the button may be chosen only in the second run.
        EXPECT_EQ(w->rbPar13->isChecked(), c.selected > 0);
        EXPECT_EQ(w->rbPar23->isChecked(), c.custom);
        EXPECT_EQ(w->rbPar41->isChecked(), c.semicolon);
        EXPECT_EQ(w->rbPar43->isChecked(), c.tab);
        EXPECT_EQ(w->rbPar51->isChecked(), c.doubleQuote);
        EXPECT_EQ(w->rbPar53->isChecked(), c.none);
        EXPECT_EQ(w->chkFieldNames->isChecked(), c.names);
        EXPECT_EQ(w->chkIncludeAdditionalTables->isChecked(), c.additional);
        // The stored field list is taken over only together with the custom choice, the second
        // digit 3.
        if (c.custom)
            EXPECT_EQ(w->FstExportFieldsCustom, QStringList()); // replaced by the stored list
        else
            EXPECT_EQ(w->FstExportFieldsCustom, QStringList{QStringLiteral("NAME")}); // left as it was
    }
}

TEST_F(ExportSettingsTest, NameWindowsAskBeforeReplacingAndLoadWithoutNamesChangesNothing)
{
    ASSERT_TRUE(vxtest::writeFileBytes(htmlIni, "[Old]\nCOLUMN_COUNT=3\n"));
    // Driven directly instead of through answerName, because one window has to stay open over
    // several answers.
    TfrmVarnexExportSaveSettings save;
    // Chooses which settings file the name is looked up in, so it must be set before the window is
    // used; "Old" exists in the HTML file only.
    save.FExportType = HtmlExport;
    save.show();
    // a blank name and a replace answered No keep the window open
    save.dbeName->setEditText(QStringLiteral("   "));
    save.btnOK->click();
    EXPECT_TRUE(save.isVisible());
    // The blanks are cut before the name is compared, so " Old " meets the stored "Old" and the
    // question shows it trimmed.
    save.dbeName->setEditText(QStringLiteral(" Old "));
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    save.btnOK->click();
    EXPECT_TRUE(save.isVisible());
    EXPECT_EQ(dialogs.requests().last().text, QStringLiteral("'Old' already exists. Replace it?"));
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    save.btnOK->click();
    EXPECT_EQ(save.result(), int(QDialog::Accepted));

    // the text export's file has no names: loading changes nothing
    auto w = window<TfrmVarnexExportDataToTXT>();
    // Moved away from the default so that a load which falls back to defaults would be noticed.
    w->rbPar43->click();
    QStringList offered;
    answerName(QString(), &offered);
    w->acnLoadExportSettings->trigger();
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(w->rbPar43->isChecked());
    // Loading may not create the file either.
    EXPECT_FALSE(QFileInfo::exists(txtIni));
}

TEST_F(ExportSettingsTest, HtmlExportSavesItsSixKeysAndLoadsACountOutsideTheBoxAsTwo)
{
    auto w = window<TfrmVarnexExportDataToHTML>();
    w->dbeDestinationPath->setText(QStringLiteral("/tmp/out "));
    w->dbeIndexFilename->setText(QStringLiteral("list.html"));
    w->dbeColumnCount->setValue(4);
    w->rbPar23->click();
    w->FstCustomExportFields = {QStringLiteral("NAME"), QStringLiteral("SERIES")};
    w->rbPar42->click();
    w->chkIncludeEmptyFields->setChecked(true);
    answerName(QStringLiteral("Web"));
    w->acnSaveExportSettings->trigger();
    // 1312311 has 3 in the second place for rbPar23, 2 in the fourth for rbPar42 and 1 in the last
    // two for both boxes. The path is stored without its closing blank.
    EXPECT_EQ(QString::fromUtf8(vxtest::readFileBytes(htmlIni)),
              QStringLiteral("[Web]\nDESTINATION_PATH=/tmp/out\nINDEX_FILENAME=list.html\nCOLUMN_COUNT=4\n"
                             "PARAMETERS_CHECKED=1312311\nFIELDS_EXPORT=NAME,SERIES\nFIELDS_SORT=\n"));

    QByteArray text = vxtest::readFileBytes(htmlIni);
    // Three counts the box cannot take: no number, 12 above its range and 0 below it. All must
    // load as 2, not as the nearest limit.
    text += "[NoNumber]\nCOLUMN_COUNT=x\n[TooMany]\nCOLUMN_COUNT=12\n[None]\nCOLUMN_COUNT=0\n";
    ASSERT_TRUE(vxtest::writeFileBytes(htmlIni, text));
    const std::pair<const char *, int> counts[] = {{"Web", 4}, {"NoNumber", 2}, {"TooMany", 2}, {"None", 2}};
    for (const auto &[name, count] : counts) {
        auto loaded = window<TfrmVarnexExportDataToHTML>();
        // Set to 7 first, so that a 2 afterwards must come from loading and not from a value the
        // window already had.
        loaded->dbeColumnCount->setValue(7);
        answerName(QLatin1String(name));
        loaded->acnLoadExportSettings->trigger();
        EXPECT_EQ(loaded->dbeColumnCount->value(), count) << name;
        // Only "Web" expects 4, so this branch checks a complete section. The other sections hold
        // just a count, and the rest of the window must fall back to its defaults.
        if (count == 4) {
            EXPECT_EQ(loaded->dbeDestinationPath->text(), QStringLiteral("/tmp/out"));
            EXPECT_EQ(loaded->dbeIndexFilename->text(), QStringLiteral("list.html"));
            EXPECT_TRUE(loaded->rbPar23->isChecked() && loaded->rbPar42->isChecked());
            EXPECT_EQ(loaded->FstCustomExportFields, (QStringList{QStringLiteral("NAME"), QStringLiteral("SERIES")}));
            EXPECT_TRUE(loaded->chkIncludeEmptyFields->isChecked());
        } else {
            // missing digits: the defaults "1111110" (names on, empty fields off)
            EXPECT_EQ(loaded->dbeIndexFilename->text(), QStringLiteral("index.html"));
            EXPECT_TRUE(loaded->chkIncludeFieldNames->isChecked());
            EXPECT_FALSE(loaded->chkIncludeEmptyFields->isChecked());
        }
    }
}

} // namespace
