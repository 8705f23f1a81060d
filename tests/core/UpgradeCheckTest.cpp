/*
 * Pins down the rules of the update check with plain arguments, so no server answer has to be
 * fetched and the current date is passed in. The answer's text goes through ParseUpgradeRecord
 * into a record, and EvaluateUpgradeRecord weighs that record against the running version to give
 * the offer and the text to show. Further tests settle which installer names and addresses are
 * accepted and when the next check is due.
 */
#include "core/UpgradeCheck.h"

#include <QUrl>
#include <gtest/gtest.h>

// The last digit is dropped, the two before it are the minor number and the rest is the major one:
// "12050" splits into 12, 05 and 0 and reads "12.5". Three or six digits give an empty text.
TEST(UpgradeCheck, VersionTextShowsTheDigitsWithoutTheLastOne)
{
    const struct {
        const char *version;
        const char *text;
    } cases[] = {
        {"2050", "2.5"},  {"2150", "2.15"}, {"12050", "12.5"}, {"02050", "2.5"}, {"12150", "12.15"},
        {"205", ""},      {"", ""},         {"205000", ""},     {"2a50", ""},    {" 2050 ", "2.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VersionDisplayText(QString::fromLatin1(c.version)), QString::fromLatin1(c.text)) << c.version;
}

TEST(UpgradeCheck, AVersionIsDigitsThatFitAnInteger)
{
    EXPECT_EQ(VersionNumber(QStringLiteral(" 2100 ")), 2100);
    EXPECT_FALSE(VersionNumber(QStringLiteral("21O0")));
    EXPECT_FALSE(VersionNumber(QStringLiteral("-2100")));
    EXPECT_FALSE(VersionNumber(QStringLiteral("99999999999"))) << "too long for an integer is no version";
    EXPECT_EQ(LatestVersionFromAnswer(QStringLiteral("\n2100\r\n")), QStringLiteral("2100"));
    EXPECT_EQ(LatestVersionFromAnswer(QStringLiteral("<html>2100</html>")), QString());
    EXPECT_TRUE(IsNewerThanRunning(QStringLiteral("2100"), QStringLiteral("2050")));
    EXPECT_FALSE(IsNewerThanRunning(QStringLiteral("2050"), QStringLiteral("2050")));
    // A number that does not fit an integer counts as unreadable, so it is not newer even though
    // its digits are larger.
    EXPECT_FALSE(IsNewerThanRunning(QStringLiteral("99999999999"), QStringLiteral("2050")));
}

TEST(UpgradeCheck, TheRecordDecidesWhatTheCheckWindowOffers)
{
    const struct {
        const char *answer;
        bool offered;
        const char *latest;
        const char *fileName;
    } cases[] = {
        {"X|2110|2015|setup.deb;", true, "2015 ver. 2.11", "setup.deb"},
        {"  X|2110|2015|setup.deb;second|part", true, "2015 ver. 2.11", "setup.deb"},
        {"X|2050|2015|f", false, "2.5", "f"},   // not newer: the running version's text
        {"X|2010|2015|f;", false, "2.5", "f"},
        {"", false, "", ""},                    // empty answer
        {"X|2110|2015;", false, "", ""},        // fewer than four fields
        {"X|21a0|2015|f;", false, "", "f"},     // letters in the version
        {"X|211|2015|f;", false, "", "f"},      // three digits
        {"X|2110| |f;", false, "", "f"},        // no group
        {"X|99999999999|2015|f;", false, "", "f"},
    };
    for (const auto &c : cases) {
        const UpgradeRecord r = ParseUpgradeRecord(QString::fromLatin1(c.answer));
        // The file name is tested on the parsed record, before evaluation: a bad version or group
        // empties the text but leaves the name "f", while too few fields leave the name empty as
        // well.
        EXPECT_EQ(r.FileName, QString::fromLatin1(c.fileName)) << c.answer;
        // With 2050 running, "X|2110|2015|setup.deb;" yields the group 2015 plus the version text
        // 2.11, while 2010 falls back to the running "2.5".
        const UpgradeOffer o = EvaluateUpgradeRecord(r, QStringLiteral("2050"));
        EXPECT_EQ(o.IsNewerVersion, c.offered) << c.answer;
        EXPECT_EQ(o.LatestVersionText, QString::fromLatin1(c.latest)) << c.answer;
    }
}

TEST(UpgradeCheck, OnlyAPlainBaseNameIsWritten)
{
    EXPECT_EQ(InstallerBaseName(QStringLiteral(" varnex.deb ")), QStringLiteral("varnex.deb"));
    // Both kinds of slash, a drive colon, a leading dot and a line break are refused on whichever
    // platform the test runs.
    for (const char *bad : {"../evil.deb", "..", ".", ".bashrc", "", "   ", "sub/varnex.deb", "/tmp/x.deb",
                            "..\\evil.deb", "C:evil.deb", "a\nb.deb"})
        EXPECT_FALSE(InstallerBaseName(QString::fromLatin1(bad))) << bad;
}

TEST(UpgradeCheck, InstallersComeOverHttpsOrFromLoopbackOnly)
{
    for (const char *good : {"https://www.example.org/Get/product/varnex_2015", "http://127.0.0.1:4321/Get/x",
                             "http://localhost/Get/x", "http://[::1]:80/Get/x"})
        EXPECT_TRUE(InstallerUrlAllowed(QUrl(QString::fromLatin1(good)))) << good;
    for (const char *bad : {"http://www.example.org/Get/x", "ftp://127.0.0.1/x", "file:///tmp/x",
                            "http://127.0.0.1.example.org/x", "http://10.0.0.1/x", "https:///x"})
        EXPECT_FALSE(InstallerUrlAllowed(QUrl(QString::fromLatin1(bad)))) << bad;
}

TEST(UpgradeCheck, DueRulesByPeriodAndLastDate)
{
    const QDate today(2026, 12, 13);
    // Last dates are written by CheckDateText, so the rows use the text form that
    // IsUpgradeCheckDue reads.
    const auto ago = [&](int days) { return CheckDateText(today.addDays(-days)); };
    // period, last check, due
    const struct {
        // Periods 1, 2 and 3 become due after 1, 8 and 31 days; period 4 is due while no date is
        // stored and not even 400 days later.
        int period;
        QString last;
        bool due;
    } cases[] = {
        {1, QString(), true}, {1, ago(0), false}, {1, ago(1), true},
        {2, ago(7), false},   {2, ago(8), true},
        {3, ago(30), false},  {3, ago(31), true},
        {4, QString(), true}, {4, ago(400), false},
        {2, QStringLiteral("13.12.2026"), true}, // an unreadable date counts as none
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsUpgradeCheckDue(c.period, c.last, today), c.due) << c.period << " " << c.last.toStdString();
    EXPECT_TRUE(IsInstallNoticeDue(QString(), today));
    EXPECT_FALSE(IsInstallNoticeDue(ago(30), today));
    EXPECT_TRUE(IsInstallNoticeDue(ago(31), today));
}
