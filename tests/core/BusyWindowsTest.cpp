/*
 * Checks the windows shown during long work and the guard that locks the forms meanwhile. The
 * service's show() returns a handle that drives the window, and destroying the handle closes it,
 * so the tests reset the handle and then look for the window by its object name. KvxBusyGuard
 * builds on such a service, either passed in or taken from the current context: it disables the
 * controls of the given forms, sets the wait cursor and undoes all this in its destructor.
 */
#include "core/BusyWindows.h"

#include "core/AppContext.h"
#include "platform/i18n/Translator.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Finds a window from the outside, as the handle does not give access to its labels and buttons.
// Hidden windows are passed over, so null means that nothing of that name is on screen. Null also
// comes back when the name matches but the window is not a T; calls that only ask whether a window
// is there leave T as QWidget.
template <typename T = QWidget>
T *openWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<T *>(w);
    return nullptr;
}

} // namespace

TEST(BusyWindows, MessageWindowShowsTheCallersTextFromTheStart)
{
    TBusyWindowService service;
    auto window = service.show(vx::IBusyService::Kind::Message, QStringLiteral("Opening Database..."));
    auto *w = openWindow<TfrmVarnexDlgLoadingMsgOnly>("frmVarnexDlgLoadingMsgOnly");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->labStatus->text(), QStringLiteral("Opening Database..."));
    EXPECT_EQ(w->size(), QSize(390, 149));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->labStatus->pos(), QPoint(31, 33));
    EXPECT_TRUE(w->labStatus->font().italic());
    EXPECT_EQ(w->cursor().shape(), Qt::WaitCursor);
    // The handle owns the window's time on screen: giving it up is the only step needed to close
    // the window.
    window.reset();
    EXPECT_EQ(openWindow("frmVarnexDlgLoadingMsgOnly"), nullptr);
}

TEST(BusyWindows, LoadingAndProgressWindows)
{
    TBusyWindowService service;
    {
        // This kind has a fixed caption, so the text passed here must not show up in the label.
        auto loading = service.show(vx::IBusyService::Kind::Loading, QStringLiteral("ignored"));
        auto *w = openWindow<TfrmVarnexDlgLoading>("frmVarnexDlgLoading");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->labLoading->text(), QStringLiteral("Loading ..."));
        w->RefreshView();
    }
    auto progress = service.show(vx::IBusyService::Kind::Progress, QStringLiteral("Calculating..."));
    auto *p = openWindow<TfrmVarnexDlgProgress>("frmVarnexDlgProgress");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ProgressBar->geometry(), QRect(53, 64, 269, 25));
    EXPECT_EQ(p->labStatus->text(), QStringLiteral("Calculating..."));
    progress->setProgressMaximum(105);
    progress->setProgressPosition(30);
    EXPECT_EQ(progress->progressPosition(), 30);
    // A plain QProgressBar ignores a value out of range and would stay at 30, so the position has
    // to be limited to the maximum of 105 before it is set.
    progress->setProgressPosition(500); // never past the end
    EXPECT_EQ(p->ProgressBar->value(), 105);
    progress->setStatus(QStringLiteral("Updating Database..."));
    EXPECT_EQ(p->labStatus->text(), QStringLiteral("Updating Database..."));
    progress.reset();
    EXPECT_EQ(openWindow("frmVarnexDlgProgress"), nullptr);
}

// The stoppable window: the loading text, no progress, and a button that the work hears as a Stop.
TEST(BusyWindows, TheStoppableWindowsButtonIsHeardAsAStop)
{
    TBusyWindowService service;
    auto busy = service.show(vx::IBusyService::Kind::Stoppable);
    auto *w = openWindow<TfrmVarnexDlgProgressWithStopButton>("frmVarnexDlgProgressWithStopButton");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->labStatus->text(), QStringLiteral("Loading ..."));
    // isHidden() asks whether the bar itself was hidden, whatever the state of its parent window,
    // so it fits better here than a negated isVisible().
    EXPECT_TRUE(w->ProgressBar->isHidden());
    EXPECT_FALSE(busy->stopAsked());
    // click() runs the button's handlers before it returns, so the stop can be read at once
    // without running the event loop.
    w->btnStop->click();
    EXPECT_TRUE(busy->stopAsked());
    busy.reset();
    EXPECT_EQ(openWindow("frmVarnexDlgProgressWithStopButton"), nullptr);
}

TEST(BusyWindows, WindowsCentreOverTheirOwner)
{
    QWidget owner;
    owner.setGeometry(100, 100, 1000, 600);
    owner.show();
    TfrmVarnexDlgLoading w(&owner);
    w.show();
    // The owner's centre is (599, 399), as QRect rounds down: (100 + 1099) / 2 and (100 + 699) /
    // 2. The two pixels, counted over x and y together, leave room for such rounding in either
    // rectangle.
    EXPECT_LE((w.geometry().center() - owner.geometry().center()).manhattanLength(), 2);
}

// The guard lives inside the try block, so unwinding runs its destructor before the handler is
// entered. All checks after the catch therefore see the state that the destructor left, with no
// call to end the work.
TEST(BusyWindows, GuardRestoresEverythingWhenTheWorkRaises)
{
    QWidget mainForm, form;
    auto *mainButton = new QPushButton(QStringLiteral("Main"), &mainForm);
    auto *formButton = new QPushButton(QStringLiteral("Form"), &form);
    auto *alreadyOff = new QPushButton(QStringLiteral("Off"), &form);
    alreadyOff->setEnabled(false);
    TBusyWindowService service;
    EXPECT_FALSE(KvxBusyGuard::IsBusy());
    try {
        KvxBusyGuard guard(&mainForm, &form, vx::IBusyService::Kind::Message, QStringLiteral("Calculating..."), nullptr,
                           &service);
        EXPECT_TRUE(KvxBusyGuard::IsBusy());
        EXPECT_FALSE(mainButton->isEnabled());
        EXPECT_FALSE(formButton->isEnabled());
        // Qt returns null here when no override cursor is set, so this has to be checked before
        // the shape is read. The same null later proves that the guard took its cursor off the
        // stack again.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_NE(openWindow("frmVarnexDlgLoadingMsgOnly"), nullptr);
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(KvxBusyGuard::IsBusy());
    EXPECT_TRUE(mainButton->isEnabled());
    EXPECT_TRUE(formButton->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(openWindow("frmVarnexDlgLoadingMsgOnly"), nullptr);
}

TEST(BusyWindows, GuardUsesTheContextsServiceAndToleratesMissingForms)
{
    vx::AppContext context;
    TBusyWindowService service;
    // The context gets a plain pointer to a local object. The guard's block ends before either
    // goes out of scope, so the service is still there when the window closes.
    context.setBusyService(&service);
    {
        // With no service passed, the guard asks the current context for one. Null forms just mean
        // that there are no controls to disable, and the default kind is the loading window.
        KvxBusyGuard guard(nullptr, nullptr);
        EXPECT_NE(openWindow("frmVarnexDlgLoading"), nullptr);
    }
    EXPECT_EQ(openWindow("frmVarnexDlgLoading"), nullptr);
}

// Captions are looked up under "form.control.Caption". Both labels get a German entry, so the
// message window would show "Wird geladen ..." too if the caller's text did not win over the
// translation.
TEST(BusyWindows, DefaultCaptionIsTranslatedButNotTheCallersText)
{
    vx::Translator translator;
    translator.file().setText(QStringLiteral("frmVarnexDlgLoading.labLoading.Caption"), vx::kLanguageGerman,
                              QStringLiteral("Wird geladen ..."));
    translator.file().setText(QStringLiteral("frmVarnexDlgLoadingMsgOnly.labStatus.Caption"), vx::kLanguageGerman,
                              QStringLiteral("Wird geladen ..."));
    translator.setActiveLanguage(vx::kLanguageGerman);
    TBusyWindowService service;
    auto loading = service.show(vx::IBusyService::Kind::Loading);
    EXPECT_EQ(openWindow<TfrmVarnexDlgLoading>("frmVarnexDlgLoading")->labLoading->text(),
              QStringLiteral("Wird geladen ..."));
    auto message = service.show(vx::IBusyService::Kind::Message, QStringLiteral("Datenbank wird geprüft..."));
    // The switch happens while both windows are open. The loading caption must follow it at once,
    // and as no English entry was set, the built-in text returns. The message keeps the caller's
    // words, because they belong to no entry that could be looked up again.
    translator.setActiveLanguage(vx::kLanguageEnglish);
    EXPECT_EQ(openWindow<TfrmVarnexDlgLoading>("frmVarnexDlgLoading")->labLoading->text(), QStringLiteral("Loading ..."));
    EXPECT_EQ(openWindow<TfrmVarnexDlgLoadingMsgOnly>("frmVarnexDlgLoadingMsgOnly")->labStatus->text(),
              QStringLiteral("Datenbank wird geprüft..."));
}

// Busy work inside busy work: the inner guard's end leaves the controls off until the outer ends.
TEST(BusyWindows, NestedGuardsEnableTheControlsOnlyAtTheOutermostEnd)
{
    QWidget mainForm, form, other;
    auto *mainButton = new QPushButton(QStringLiteral("Main"), &mainForm);
    auto *formButton = new QPushButton(QStringLiteral("Form"), &form);
    auto *otherButton = new QPushButton(QStringLiteral("Other"), &other);
    TBusyWindowService service;
    {
        KvxBusyGuard outer(&mainForm, &form, vx::IBusyService::Kind::Loading, QString(), nullptr, &service);
        {
            // mainForm is held by both guards, form by the outer and other by the inner one only.
            // When the inner guard ends, only other is free of every guard, so its button alone
            // comes back on.
            KvxBusyGuard inner(&mainForm, &other, vx::IBusyService::Kind::Loading, QString(), nullptr, &service);
            EXPECT_FALSE(otherButton->isEnabled());
        }
        EXPECT_FALSE(mainButton->isEnabled());
        EXPECT_FALSE(formButton->isEnabled());
        EXPECT_TRUE(otherButton->isEnabled()) << "held by the inner guard only";
        EXPECT_TRUE(KvxBusyGuard::IsBusy());
    }
    EXPECT_TRUE(mainButton->isEnabled());
    EXPECT_TRUE(formButton->isEnabled());
    EXPECT_FALSE(KvxBusyGuard::IsBusy());
}
