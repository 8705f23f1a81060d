/*
 * Drives the auction search window through its widgets and checks the text it composes, the
 * addresses it opens and the setting it stores. A test fills the window's value fields before
 * show(), since the text is built from them, then ticks boxes or clicks buttons. The clicked
 * searches end up as entries in the fixture's opened list, whose order follows the clicks. The
 * stored "close after search" choice lives in the context settings, so it passes from one window
 * to the next.
 */
#include "exchange/frmVarnexDlgOnlineAuctions.h"

#include "OpenedUrls.h"
#include "ProgramContextTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

class OnlineAuctionsTest : public ProgramContextTest {
protected:
    vxtest::OpenedUrls opened;
};

TEST_F(OnlineAuctionsTest, TheSearchTextFollowsTheBoxesAndOpensTheThreeSites)
{
    TfrmVarnexDlgOnlineAuctions w;
    // The blanks around the country must not reach the search text, and the third value joins only
    // once its box is ticked.
    w.FCountry = QStringLiteral(" Slovenia ");
    w.FYear = QStringLiteral("1992");
    w.FWorldPaperMoneyNo = QStringLiteral("P-5a");
    w.show();
    EXPECT_EQ(w.dbeSearchKeyword->text(), QStringLiteral("Slovenia 1992"));
    w.dbeSearchKeyword->setText(QStringLiteral("my own words"));
    w.cbWorldPaperMoneyNo->setChecked(true); // the composed text replaces the edit
    EXPECT_EQ(w.dbeSearchKeyword->text(), QStringLiteral("Slovenia 1992 P-5a"));
    // Dropping the first value drops its separator too, so no blank is left in front of 1992.
    w.cbCountry->setChecked(false);
    EXPECT_EQ(w.dbeSearchKeyword->text(), QStringLiteral("1992 P-5a"));
    w.cbCountry->setChecked(true);
    w.cbWorldPaperMoneyNo->setChecked(false);

    // The click order fixes the indexes below: 0 eBay, 1 bidStart, 2 Delcampe.
    w.btnGotoeBay->click();
    w.btnGotobidStart->click();
    w.btnGotoDelcampe->click();
    ASSERT_EQ(opened.urls.size(), 3);
    EXPECT_EQ(opened.urls[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://www.ebay.com/sch/Coins-Paper-Money-/11116/i.html?_nkw=Slovenia+1992"));
    EXPECT_EQ(opened.urls[1].toString(QUrl::FullyEncoded),
              QStringLiteral("https://www.bidstart.com/search_results.php?keywords=Slovenia+1992&category=2"));
    EXPECT_EQ(opened.urls[2].toString(QUrl::FullyEncoded),
              QStringLiteral("https://www.delcampe.net/items?language=E&searchString=Slovenia+1992&catLists%5B%5D=-3"));
    EXPECT_TRUE(w.isVisible()); // "Close After Search" is off

    // nothing to search for: no site opens
    for (QCheckBox *box : {w.cbCountry, w.cbYear})
        box->setChecked(false);
    EXPECT_EQ(w.dbeSearchKeyword->text(), QString());
    w.btnGotoeBay->click();
    EXPECT_EQ(opened.urls.size(), 3);
}

TEST_F(OnlineAuctionsTest, WordsStayOneSearchWhateverTheyHold)
{
    // A blank is sent as +, so a real + must become %2B; a bare & would start another parameter
    // and a bare # the fragment. Ö becomes its two UTF-8 bytes, C3 96.
    const struct {
        const char *text;
        const char *keywords;
    } cases[] = {
        {"Bosnia & Herzegovina 1998", "Bosnia+%26+Herzegovina+1998"},
        {"Österreich 1950", "%C3%96sterreich+1950"},
        {"P-1a+b #2", "P-1a%2Bb+%232"},
        {"Country  1990", "Country++1990"}, // an empty value between two keeps its place
    };
    for (const auto &c : cases)
        EXPECT_EQ(AuctionSearchKeywords(QString::fromUtf8(c.text)), QLatin1String(c.keywords)) << c.text;

    TfrmVarnexDlgOnlineAuctions w;
    w.FCountry = QStringLiteral("Bosnia & Herzegovina");
    w.FYear = QStringLiteral("1998");
    w.show();
    // The same rule through the window: with a raw & the query would end its keyword at "Bosnia ".
    w.btnGotoeBay->click();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].query(QUrl::FullyEncoded), QStringLiteral("_nkw=Bosnia+%26+Herzegovina+1998"));
}

TEST_F(OnlineAuctionsTest, TheCloseAfterSearchChoiceIsKeptByCloseAndByASearchThatCloses)
{
    // The block destroys the first window before the second exists. The second therefore starts
    // from the false just stored, and the true found at the end can only come from its own tick.
    ctx.settings().AuctionsCloseAfterSearch = true;
    {
        TfrmVarnexDlgOnlineAuctions w;
        w.FCountry = QStringLiteral("Slovenia");
        w.show();
        EXPECT_TRUE(w.chkCloseAfterSearch->isChecked());
        w.chkCloseAfterSearch->setChecked(false);
        w.btnClose->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_FALSE(ctx.settings().AuctionsCloseAfterSearch);
    }
    TfrmVarnexDlgOnlineAuctions w;
    w.FCountry = QStringLiteral("Slovenia");
    w.show();
    w.chkCloseAfterSearch->setChecked(true);
    w.btnGotoDelcampe->click();
    EXPECT_EQ(opened.urls.size(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ctx.settings().AuctionsCloseAfterSearch);
}
