/*
 * Drives a child form through window state changes, activation and title changes, and checks what
 * it asks of its host. The host only records each request and does the minimum, so everything else
 * seen on the form is the form's own doing. Tests start without a host and call withHost() when
 * they need one, which lets one test compare both situations.
 */
#include "TestSupport.h"

#include "core/AppContext.h"
#include "core/KvxTDI.h"
#include "core/Services.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace {

// A host that records what children ask of it and does the least a host must.
class RecordingHost : public vx::IMainWindow, public KvxTDIMainForm {
public:
    QWidget *widget() override { return nullptr; }
    void restoreAndRaise() override {}

    // Setting the minimised parent is what later makes ActivateEx ask the host to bring the form
    // back. The cast goes from the widget to the child form interface and gives null for a widget
    // without it.
    void HandleMinimize(QWidget *AForm) override
    {
        calls << QStringLiteral("minimize");
        AForm->hide();
        if (auto *child = dynamic_cast<KvxTDIChildForm *>(AForm))
            child->SetMinimizedParent(&navItem);
    }
    // Clears the minimised parent but does not show the form, so a form that is visible after
    // ActivateEx has shown itself.
    void HandleMaximize(QWidget *AForm) override
    {
        calls << QStringLiteral("maximize");
        if (auto *child = dynamic_cast<KvxTDIChildForm *>(AForm))
            child->SetMinimizedParent(nullptr);
    }
    void ShowFormInTab(const TKvxFormClass &AFormClass, QWidget *&AForm, bool ANewInstance) override
    {
        // The flag is written as 0 or 1, so "tab TKvxTDIChildForm 0" means that no new instance
        // was asked for. No tab is created or set here.
        calls << QStringLiteral("tab %1 %2").arg(QLatin1String(AFormClass.Meta->className())).arg(ANewInstance);
        EXPECT_NE(AForm, nullptr);
    }
    void SetTabCaption(QObject *ATab, const QString &ACaption) override
    {
        calls << QStringLiteral("caption [%1]").arg(ACaption);
        EXPECT_EQ(ATab, &tab);
    }

    QStringList calls;
    QObject tab;
    QObject navItem;
};

// Members are destroyed in reverse order, so the form goes first, while the host and the context
// still exist.
struct TDIFixture : ::testing::Test {
    vx::AppContext ctx;
    RecordingHost host;
    TKvxTDIChildForm form;

    void withHost()
    {
        ctx.setMainWindow(&host);
        ctx.setTabHost(&host);
    }
};

} // namespace

TEST_F(TDIFixture, OnShowRunsOnceHoweverOftenTheFormIsShown)
{
    int shown = 0;
    form.OnShow = [&] { ++shown; };
    EXPECT_FALSE(form.IsDoneShowing());
    // Hiding in between makes each show() a real change of visibility, as a second show() on a
    // visible form would do nothing.
    for (int i = 0; i < 3; ++i) {
        form.show();
        form.hide();
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(form.IsDoneShowing());
}

TEST_F(TDIFixture, MaximiseDocksAFreeFormIntoATabThroughTheHost)
{
    withHost();
    form.show();
    form.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("tab TKvxTDIChildForm 0")});
    EXPECT_TRUE(form.IsDocked());
    // The maximised state is taken back once the form goes to a tab, while the docked flag stays
    // set.
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
}

TEST_F(TDIFixture, MaximiseWithoutHostOrOfAModalFormMaximisesNormally)
{
    // no host
    form.show();
    form.setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(form.IsDocked());

    // a modal form with a host: maximised as usual, never a tab
    withHost();
    TKvxTDIChildForm modal;
    // Set before show(), because a change of modality has no effect on a window that is already
    // visible.
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    modal.setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(modal.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(modal.IsDocked());
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(TDIFixture, MinimiseGoesToTheHostAndActivateExBringsTheFormBack)
{
    // without a host: minimised as usual, docked flag unchanged
    form.show();
    form.setWindowState(Qt::WindowMaximized); // no host: sets the docked flag only
    form.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(form.IsDocked());
    EXPECT_TRUE(host.calls.isEmpty());

    // Leaves the minimised state first, so that the next request is a real state change and
    // reaches the host.
    form.setWindowState(Qt::WindowNoState);
    withHost();
    form.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("minimize")});
    // Minimising through the host clears the docked flag, whereas minimising without one left it
    // set.
    EXPECT_FALSE(form.IsDocked());
    EXPECT_EQ(form.MinimizedParent(), &host.navItem);
    EXPECT_FALSE(form.isVisible());

    form.ActivateEx();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("minimize"), QStringLiteral("maximize")}));
    EXPECT_EQ(form.MinimizedParent(), nullptr);
    EXPECT_EQ(form.windowState(), Qt::WindowNoState);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TDIFixture, ActivateExOfATabbedFormGoesThroughTheHostOnlyWhenThereIsOne)
{
    form.SetTabParent(&host.tab);
    // The form has a tab but no host to show it in, so the call neither docks nor shows it.
    form.ActivateEx(); // no host: nothing at all
    EXPECT_FALSE(form.IsDocked());
    EXPECT_FALSE(form.isVisible());

    withHost();
    form.ActivateEx();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("tab TKvxTDIChildForm 0")});
    EXPECT_TRUE(form.IsDocked());

    // a hidden form without tab or item: shown in the normal state, the host not asked
    TKvxTDIChildForm other;
    other.setWindowState(Qt::WindowMaximized);
    // Drops anything recorded while the state was set, so that the list shows only what ActivateEx
    // does.
    host.calls.clear();
    other.ActivateEx();
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(other.windowState(), Qt::WindowNoState);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(TDIFixture, CaptionChangesReachTheTabOnlyWhileTheFormHasOne)
{
    withHost();
    form.setWindowTitle(QStringLiteral("Free"));
    EXPECT_TRUE(host.calls.isEmpty());
    form.SetTabParent(&host.tab);
    form.setWindowTitle(QStringLiteral("Collection"));
    // A title of blanks alone is passed on as it is, not trimmed or skipped.
    form.setWindowTitle(QStringLiteral("   "));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("caption [Collection]"), QStringLiteral("caption [   ]")}));
}

TEST_F(TDIFixture, AllowCloseAsksTheCloseQueryHandler)
{
    // With no handler set, closing is allowed.
    EXPECT_TRUE(form.AllowClose());
    form.OnCloseQuery = [] { return false; };
    EXPECT_FALSE(form.AllowClose());
}
