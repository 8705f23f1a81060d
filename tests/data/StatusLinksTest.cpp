/*
 * Checks the comma-separated lists of status digits as plain strings, then the writer of item
 * links against a copy of the template database. The fixture stores 2000 items. Each writer call
 * runs in its own transaction, and the counts between them show what was committed.
 */
#include "ProgramContextTest.h"

#include "data/StatusLinks.h"

namespace {

TEST(StatusTokensTest, DigitsStayAscendingWithoutDoublesOrLooseCommas)
{
    struct Case {
        const char *before;
        int digit;
        bool add;
        const char *after;
    };
    // Adding sorts a list that came unsorted: "4,1" with 3 becomes "1,3,4". Removing 3 from "1,
    // 3," also drops the blank and the loose comma. Adding a digit already there or removing an
    // absent one changes nothing.
    const Case cases[] = {
        {"", 2, true, "2"},          {"1,4", 2, true, "1,2,4"}, {"1,4", 4, true, "1,4"},   {"4,1", 3, true, "1,3,4"},
        {"1,2,4", 2, false, "1,4"},  {"1,4", 4, false, "1"},    {"4", 4, false, ""},       {"1, 3,", 3, false, "1"},
        {"1,4", 2, false, "1,4"},
    };
    for (const Case &c : cases) {
        const QString before = QString::fromLatin1(c.before);
        const QString after = c.add ? StatusTokens::withDigit(before, c.digit) : StatusTokens::withoutDigit(before, c.digit);
        EXPECT_EQ(after, QString::fromLatin1(c.after)) << c.before << (c.add ? " + " : " - ") << c.digit;
    }
    // Names follow the digits in ascending order, not as written, and a digit without a name adds
    // nothing.
    const QHash<int, QString> names{{1, QStringLiteral("Have")}, {2, QStringLiteral("Wish")}, {4, QStringLiteral("Sell")}};
    EXPECT_EQ(StatusTokens::names(QStringLiteral("4,1,2"), names), QStringLiteral("Have,Wish,Sell"));
    EXPECT_EQ(StatusTokens::names(QStringLiteral("3"), names), QString());
}

class StatusLinkWriterTest : public ProgramContextTest {
public:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        ASSERT_TRUE(openTemplateCopy());
        vx::FbTransaction tr(*dm->ADConnection1);
        // The IDs are given explicitly, so items holds exactly the stored keys 1 to 2000.
        vx::FbStatement ins(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME) VALUES (?, 'Note')"));
        for (int i = 1; i <= 2000; ++i) {
            ins.bind(0, i);
            ins.execute();
            items << i;
        }
        tr.commit();
    }
    int links(const QString &where) { return scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK WHERE ") + where).toInt(); }
    QList<qint64> items;
};

TEST_F(StatusLinkWriterTest, ManyItemsAreLinkedOnceAndUnlinkedInChunks)
{
    // Item 1500 is linked beforehand, so link() reports 2000 - 1 = 1999 new links; the doubled 7
    // counts once.
    exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (1500, 4)"));
    {
        vx::FbTransaction tr(*dm->ADConnection1);
        StatusLinkWriter w(tr);
        QList<qint64> twice = items;
        twice << 7; // selected twice
        EXPECT_EQ(w.link(twice, 4).size(), 1999);
        EXPECT_EQ(w.systemStatusIds().value(3), 4);
        EXPECT_EQ(w.systemStatusNames().value(3), QStringLiteral("Trade"));
        tr.commit();
    }
    EXPECT_EQ(links(QStringLiteral("STA_ID = 4")), 2000);
    // No item may have two links, so the 2000 links belong to 2000 different items.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT COL_ID FROM BAN_COL_STA_LINK GROUP BY COL_ID HAVING COUNT(*) > 1)")).toInt(), 0);
    {
        vx::FbTransaction tr(*dm->ADConnection1);
        EXPECT_EQ(StatusLinkWriter(tr).unlink(items, 4), 2000);
        // not committed: everything stays
    }
    EXPECT_EQ(links(QStringLiteral("STA_ID = 4")), 2000);
    {
        vx::FbTransaction tr(*dm->ADConnection1);
        StatusLinkWriter(tr).unlinkAll(items);
        tr.commit();
    }
    EXPECT_EQ(links(QStringLiteral("1 = 1")), 0);
}

} // namespace
