// The editable lists of values in use: what is typed is the value unless a suggestion is picked.
#include "platform/ui/FreeTextList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A list over values in use, with a second editor to move the focus to.
struct ListInWindow {
    QWidget window;
    QComboBox *box = vx::newFreeTextList(nullptr, QStringLiteral("dbeList"), 50);
    QLineEdit *next = new QLineEdit;
    ListInWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        box->addItems({QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("Dollar"), QStringLiteral("Dollars")});
        box->setCurrentIndex(-1);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Keys go where the user's keys go: to the suggestions while they are shown.
    static QWidget *keyTarget() { return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget(); }
    void type(const QString &text)
    {
        box->setFocus();
        box->clearEditText();
        for (const QChar c : text)
            QTest::keyClick(keyTarget(), c.toLatin1());
    }
};

} // namespace

TEST(FreeTextList, TheTypedTextStaysWhenTheFocusLeavesUnlessASuggestionIsPicked)
{
    const struct {
        const char *typed;
        Qt::Key leaving; // Tab, Return or a click elsewhere (none)
        const char *kept;
    } cases[] = {
        {"10", Qt::Key_Tab, "10"},        // not 100
        {"5", Qt::Key_unknown, "5"},      // not 50
        {"dollar", Qt::Key_Tab, "dollar"}, // not swapped for "Dollar"
        {"Dol", Qt::Key_Return, "Dol"},
        {"100", Qt::Key_Tab, "100"},
        {"Yen", Qt::Key_Tab, "Yen"},      // a new value
    };
    ListInWindow w;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        w.type(QLatin1String(c.typed));
        EXPECT_EQ(w.box->lineEdit()->text(), QLatin1String(c.typed)); // nothing filled in while typing
        if (c.leaving == Qt::Key_unknown)
            w.next->setFocus();
        else
            QTest::keyClick(ListInWindow::keyTarget(), c.leaving);
        if (c.leaving == Qt::Key_Return)
            w.next->setFocus();
        EXPECT_FALSE(w.box->hasFocus());
        EXPECT_EQ(w.box->currentText(), QLatin1String(c.kept));
    }
}

TEST(FreeTextList, ValuesBeginningWithTheTypedTextAreSuggestedAndAPickIsTheValue)
{
    ListInWindow w;
    w.type(QStringLiteral("dol"));
    auto *suggestions = qobject_cast<QAbstractItemView *>(QApplication::activePopupWidget());
    ASSERT_NE(suggestions, nullptr);
    QStringList shown;
    for (int r = 0; r < suggestions->model()->rowCount(); ++r)
        shown << suggestions->model()->index(r, 0).data().toString();
    EXPECT_EQ(shown, QStringList({QStringLiteral("Dollar"), QStringLiteral("Dollars")}));
    QTest::keyClick(suggestions, Qt::Key_Down);
    QTest::keyClick(suggestions, Qt::Key_Down);
    QTest::keyClick(suggestions, Qt::Key_Tab);
    EXPECT_EQ(w.box->currentText(), QStringLiteral("Dollars"));
    EXPECT_EQ(w.box->currentIndex(), 3);
}
