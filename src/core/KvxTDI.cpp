/*
 * Lets a module form live either as a free window or inside a tab page of the main form, and keeps
 * the host informed when it changes between them. Qt's show and change events drive the
 * transitions, while ActivateEx brings the form forward from whichever state it is in. FTabParent
 * marks a form that belongs to a page, and FRestoringState mutes the form's reaction to state
 * changes it makes itself. Without a host, the calls to it are skipped.
 */
#include "core/KvxTDI.h"

#include "core/AppContext.h"
#include "platform/crash/Guard.h"

#include <QEvent>
#include <QShowEvent>
#include <QWindowStateChangeEvent>

KvxTDIMainForm *KvxTDIHost()
{
    return vx::AppContext::current().tabHost();
}

TKvxTDIChildForm::TKvxTDIChildForm(QWidget *AOwner) : QWidget(AOwner) {}

bool TKvxTDIChildForm::AllowClose()
{
    // A form without a close handler may always close.
    return OnCloseQuery ? OnCloseQuery() : true;
}

void TKvxTDIChildForm::ActivateEx()
{
    if (FTabParent) {
        if (KvxTDIMainForm *host = KvxTDIHost()) {
            QWidget *self = this;
            host->ShowFormInTab(TKvxFormClass{metaObject(), {}}, self, false);
            FIsDocked = true;
        }
        return;
    }
    if (isVisible()) {
        raise();
        return;
    }
    if (FMinimizedParent) {
        if (KvxTDIMainForm *host = KvxTDIHost())
            host->HandleMaximize(this);
    }
    if (windowState() != Qt::WindowNoState) {
        // setWindowState delivers its change event before returning, so the flag must be set
        // around the call for changeEvent to ignore it.
        FRestoringState = true;
        setWindowState(Qt::WindowNoState);
        FRestoringState = false;
    }
    show();
}

void TKvxTDIChildForm::DoShow()
{
    if (OnShow)
        OnShow();
}

void TKvxTDIChildForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; they neither run the handler nor use up its single run.
    if (FIsDoneShowing || event->spontaneous())
        return;
    // The flag is set even when the handler raises: the handler runs once in the form's life.
    FIsDoneShowing = true;
    vx::runGuarded([this] { DoShow(); });
}

void TKvxTDIChildForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !FRestoringState)
        WindowStateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState());
    else if (event->type() == QEvent::WindowTitleChange)
        CaptionChanged();
}

void TKvxTDIChildForm::WindowStateChanged(Qt::WindowStates oldState)
{
    const Qt::WindowStates now = windowState();
    if ((now & Qt::WindowMinimized) && !(oldState & Qt::WindowMinimized)) {
        // The window is minimised as usual; the host then takes it into the navigation bar.
        if (KvxTDIMainForm *host = KvxTDIHost()) {
            vx::runGuarded([&] { host->HandleMinimize(this); });
            FIsDocked = false;
        }
        return;
    }
    if ((now & Qt::WindowMaximized) && !(oldState & Qt::WindowMaximized)) {
        FIsDocked = true;
        if (isModal() || windowModality() != Qt::NonModal)
            return; // a modal form maximises as usual
        KvxTDIMainForm *host = KvxTDIHost();
        if (!host)
            return;
        // Maximising a free module form docks it into a page instead.
        FRestoringState = true;
        // The earlier state is put back before docking. If the form went straight from minimised
        // to maximised, this minimises it again, and without the flag that would be passed to the
        // host as a new minimise.
        setWindowState(oldState & ~Qt::WindowMaximized);
        FRestoringState = false;
        vx::runGuarded([&] {
            QWidget *self = this;
            host->ShowFormInTab(TKvxFormClass{metaObject(), {}}, self, false);
        });
    }
}

void TKvxTDIChildForm::CaptionChanged()
{
    // Only a form in a page has a tab caption to update; a free window shows the new title itself.
    if (!FTabParent)
        return;
    if (KvxTDIMainForm *host = KvxTDIHost())
        host->SetTabCaption(FTabParent, windowTitle());
}
