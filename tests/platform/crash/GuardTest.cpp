#include "platform/crash/Guard.h"
#include "platform/db/FbError.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vx;

namespace {
auto failTest = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
}

TEST(GuardTest, AnExceptionFromAConnectedHandlerIsReportedAndGoesNoFurther)
{
    QueuedDialogResponder dialogs(failTest);
    dialogs.expectMessage(Dialogs::Kind::Error).expectMessage(Dialogs::Kind::Error);

    QPushButton button;
    int calls = 0;
    // a handler without arguments on a signal with one
    QObject::connect(&button, &QPushButton::clicked, &button, guard([&] {
                         ++calls;
                         throw FbError(QStringLiteral("lock conflict on no wait transaction"));
                     }));
    // a handler that takes the signal's argument
    QObject::connect(&button, &QPushButton::toggled, &button, guard([&](bool on) {
                         ++calls;
                         if (on)
                             throw 7; // not a std::exception
                     }));
    button.setCheckable(true);
    EXPECT_NO_THROW(button.click()); // clicked + toggled(true)
    EXPECT_EQ(calls, 2);
    QStringList texts = dialogs.texts();
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Unknown error."), QStringLiteral("lock conflict on no wait transaction")}));
}

TEST(GuardTest, MemberHandlersAndDirectCalls)
{
    struct Form {
        QString seen;
        void btnOKClick() { throw std::runtime_error("Ölfeld leer"); }
        void setText(const QString &t) { seen = t; }
    } form;

    QueuedDialogResponder dialogs(failTest);
    dialogs.expectMessage(Dialogs::Kind::Error);
    guard(&form, &Form::btnOKClick)();
    guard(&form, &Form::setText)(QStringLiteral("abc"));
    EXPECT_EQ(form.seen, QStringLiteral("abc"));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests()[0].text, QStringLiteral("Ölfeld leer"));

    EXPECT_TRUE(runGuarded([] {}));
    QStringList reported;
    const ErrorReporter previous = setErrorReporter([&](const QString &m, QWidget *) { reported << m; });
    EXPECT_FALSE(runGuarded([] { throw std::runtime_error("x"); }));
    setErrorReporter(previous);
    EXPECT_EQ(reported, QStringList{QStringLiteral("x")});
}

namespace {
// A window whose edit reports its end of editing to a handler of the window's own.
class EditingWindow : public QDialog
{
public:
    explicit EditingWindow(QStringList &calls) : m_calls(calls)
    {
        edit = new QLineEdit(this);
        connect(edit, &QLineEdit::editingFinished, this, guard(this, &EditingWindow::editingFinished));
    }
    ~EditingWindow() override { m_calls << QStringLiteral("destroyed"); }
    QLineEdit *edit;

private:
    void editingFinished() { m_calls << QStringLiteral("finished ") + edit->text(); }
    QStringList &m_calls;
};
} // namespace

TEST(GuardTest, AWindowsHandlerIsNotCalledWhileItsBasesAreDestroyed)
{
    // the bases' destructors hide the window, and the edit that had the focus reports its editing
    // finished: the window's own part is gone by then
    QStringList calls;
    auto *w = new EditingWindow(calls);
    w->show();
    QApplication::setActiveWindow(w);
    w->edit->setFocus();
    w->edit->setText(QStringLiteral("1,5"));
    ASSERT_TRUE(w->edit->hasFocus());
    emit w->edit->editingFinished(); // while the window is whole, the handler runs
    delete w;
    EXPECT_EQ(calls.join(QStringLiteral(", ")).toStdString(), "finished 1,5, destroyed");
}

namespace {
QStringList g_logged;
}

TEST(GuardTest, AnErrorWhileReportingIsOnlyLogged)
{
    g_logged.clear();
    const QtMessageHandler previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        g_logged << m;
    });
    // the reporter itself reports and raises: nothing escapes and nothing recurses
    int reports = 0;
    const ErrorReporter previous = setErrorReporter([&reports](const QString &, QWidget *) {
        ++reports;
        reportError(QStringLiteral("while showing"));
        throw std::runtime_error("no screen");
    });
    EXPECT_NO_THROW(guard([] { throw std::runtime_error("first"); })());
    setErrorReporter(previous);
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(g_logged, (QStringList{QStringLiteral("Error: first"), QStringLiteral("Error: while showing"),
                                     QStringLiteral("Error while reporting an error: no screen")}));
}
