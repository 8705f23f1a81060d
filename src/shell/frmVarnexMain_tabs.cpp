// The main window as host of the module forms: one page per form class, the module switch through
// the navigation bar and the module buttons, the ribbon tabs that follow the active module, and the
// tabbed child-form host (minimise to the navigation bar, maximise back, page captions).
#include "shell/frmVarnexMain.h"

#include "collection/frmVarnexCollection.h"
#include "collection/frmVarnexCollectionAddSingle.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/DataModuleKovalt.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/TabHost.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QVariant>

namespace {

// A widget without the property gives 0, the value HideActiveGroupControls takes to mean that the
// widget stays.
int TagOf(const QWidget *w)
{
    return w->property("Tag").toInt();
}

} // namespace

// Returns the address of the pointer, so that the caller can store a new form in it. Any other
// group gives nullptr; NavBarActiveGroupChanged checks the range before it dereferences the
// result.
QPointer<QWidget> *TfrmVarnexMain::ModuleField(int Group)
{
    switch (Group) {
    case vx::ModuleHome: return &FfrmVarnexHome;
    case vx::ModuleCollection: return &FfrmVarnexCollection;
    case vx::ModuleStatistics: return &FfrmVarnexStatistics;
    default: return nullptr;
    }
}

vx::ICollectionBrowser *TfrmVarnexMain::CollectionBrowser() const
{
    return dynamic_cast<vx::ICollectionBrowser *>(FfrmVarnexCollection.data());
}

vx::IStatisticsForm *TfrmVarnexMain::StatisticsForm() const
{
    return dynamic_cast<vx::IStatisticsForm *>(FfrmVarnexStatistics.data());
}

// Gives nullptr for null, for an object that is no TabSheet and for a sheet of another host, so
// callers act only on pages of pcForms.
vx::TabSheet *TfrmVarnexMain::SheetOf(QObject *Tab) const
{
    auto *sheet = qobject_cast<vx::TabSheet *>(Tab);
    return sheet && sheet->host() == pcForms ? sheet : nullptr;
}

void TfrmVarnexMain::HandleMinimize(QWidget *AForm)
{
    if (!AForm)
        return;
    AForm->hide();
    QIcon picture;
    if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMKovalt)
        picture = ctx.DMKovalt->MainImageList.Icon(12);
    vx::NavigationItem *item = NavBar->addItem(AForm->windowTitle(), AForm->windowTitle(), picture);
    item->setVisible(true);
    if (auto *child = dynamic_cast<KvxTDIChildForm *>(AForm))
        child->SetMinimizedParent(item);
}

// The counterpart of HandleMinimize: it takes away the navigation item and the link to it but does
// not show the form. With the link cleared, a second call returns early.
void TfrmVarnexMain::HandleMaximize(QWidget *AForm)
{
    auto *child = dynamic_cast<KvxTDIChildForm *>(AForm);
    if (!child)
        return;
    auto *item = qobject_cast<vx::NavigationItem *>(child->GetMinimizedParent());
    if (!item)
        return;
    NavBar->removeItem(item);
    // The click of this very item may be what brings the form back: it goes once that has ended.
    item->deleteLater();
    child->SetMinimizedParent(nullptr);
}

// AForm is both input and output. A child form that already has a page is just brought to the
// front; null without ANewInstance reuses a page of that class if there is one; otherwise the
// given or newly made form is put on a new page. On return AForm is the form shown.
void TfrmVarnexMain::ShowFormInTab(const TKvxFormClass &AFormClass, QWidget *&AForm, bool ANewInstance)
{
    KvxWaitCursor wait;
    const auto create = [&] {
        TKvxFormClass cls = AFormClass;
        if (!cls.Create) {
            // A child hands only its class: make it through the module table.
            for (const TKvxFormClass &m : FParts.ModuleForms)
                if (m.Meta == cls.Meta)
                    cls = m;
        }
        if (!cls.Create)
            throw std::logic_error("No form of this class can be made here.");
        AForm = cls.Create();
        AForm->setWindowFlags(Qt::Widget);
    };

    if (AForm) {
        if (auto *child = dynamic_cast<KvxTDIChildForm *>(AForm)) {
            if (vx::TabSheet *sheet = SheetOf(child->GetTabParent())) {
                pcForms->setActivePage(sheet);
                return;
            }
        } else if (AForm->isVisible()) {
            AForm->hide();
        }
    } else if (ANewInstance) {
        create();
    } else {
        const int index = FindTabOfFormClass(AFormClass.Meta);
        if (index >= 0) {
            pcForms->setActivePageIndex(index);
            AForm = FormOnTab(pcForms->page(index));
            return;
        }
        create();
    }

    // A new page for the form.
    const qint64 tag = qint64(AForm->width()) * 10000 + AForm->height();
    // The title is read now because it is cleared below, once the page carries it as its caption.
    const QString caption = AForm->windowTitle();
    AForm->hide();
    vx::TabSheet *sheet = pcForms->addPage(caption, nullptr, AForm->objectName() + QStringLiteral("Sheet"));
    sheet->setTabVisible(false);
    // The tag packs the size the form had before the page took it in: 800 by 600 gives 8000600,
    // from which division by 10000 yields the width and the remainder the height, as long as the
    // height stays under 10000.
    sheet->setTag(tag);
    if (auto *child = dynamic_cast<KvxTDIChildForm *>(AForm))
        child->SetTabParent(sheet);
    AForm->setWindowTitle(QString());
    AForm->setWindowFlags(Qt::Widget);
    sheet->setContent(AForm);
    // Changing the window flags or the parent hides a widget, so the form has to be shown
    // explicitly.
    AForm->show();
    pcForms->setActivePage(sheet);
}

void TfrmVarnexMain::SetTabCaption(QObject *ATab, const QString &ACaption)
{
    vx::TabSheet *sheet = SheetOf(ATab);
    if (!sheet || ACaption.trimmed().isEmpty())
        return;
    sheet->setCaption(ACaption);
}

QWidget *TfrmVarnexMain::FormOnTab(vx::TabSheet *Sheet) const
{
    return Sheet ? Sheet->content() : nullptr;
}

// Matches derived classes too. The loop runs to the end, so with matches on pages 1 and 3 the
// result is 3; no match or a null class gives -1.
int TfrmVarnexMain::FindTabOfFormClass(const QMetaObject *FormClass) const
{
    int found = -1;
    for (int i = 0; i < pcForms->pageCount(); ++i) {
        const QWidget *w = FormOnTab(pcForms->page(i));
        if (w && FormClass && w->metaObject()->inherits(FormClass))
            found = i;
    }
    return found;
}

void TfrmVarnexMain::MaximizeFormFromNavBar(vx::NavigationItem *Item)
{
    if (!Item)
        return;
    // Collected first: bringing a form back changes the set of widgets.
    QList<QPointer<QWidget>> forms;
    // allWidgets also returns hidden widgets, which a minimised form is.
    for (QWidget *w : QApplication::allWidgets()) {
        auto *child = dynamic_cast<KvxTDIChildForm *>(w);
        if (child && child->GetMinimizedParent() == Item)
            forms << w;
    }
    // A QPointer turns null if activating one form deletes another; the cast then gives null and
    // the entry is skipped.
    for (const QPointer<QWidget> &w : forms)
        if (auto *child = dynamic_cast<KvxTDIChildForm *>(w.data()))
            child->ActivateEx();
}

void TfrmVarnexMain::NavBarActiveGroupChanged()
{
    const int group = NavBar->activeGroupIndex();
    if (group < 0 || group > vx::ModuleStatistics)
        return;
    // The form starts as null and no new instance is asked for, so a module's existing page is
    // found by its class and reused on the next switch.
    QWidget *form = nullptr;
    ShowFormInTab(FParts.ModuleForms[group], form, false);
    *ModuleField(group) = form;
    if (auto *module = dynamic_cast<vx::IModuleForm *>(form)) {
        // The navigation bar, the frame and the item editor are handed over before FormActivate,
        // so that the form has them when it is activated.
        module->SetNavBar(NavBar);
        if (auto *browser = dynamic_cast<vx::ICollectionBrowser *>(form))
            browser->SetModuleFrame(this);
        if (auto *statistics = dynamic_cast<vx::IStatisticsForm *>(form))
            statistics->SetModuleFrame(this);
        // the browser lends its page row to the item editor the main window keeps
        if (auto *collection = qobject_cast<TfrmVarnexCollection *>(form))
            collection->SetItemEditor(qobject_cast<TfrmVarnexCollectionAddSingle *>(FfrmVarnexCollectionAddSingle.data()));
        module->FormActivate(false);
    }
    // Both arrays follow the group index, as FParts.ModuleForms does: a module added or moved must
    // change in all of them and in the tabs of SetActiveGroup.
    vx::RibbonItem *buttons[] = {btnModuleHome, btnModuleCollection, btnModuleStatistics};
    QAction *actions[] = {acnModuleHome, acnModuleCollection, acnModuleStatistics};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setDown(i == group);
    btnBarSubModule->setCaption(actions[group]->text());
    btnBarSubModule->setPicture(actions[group]->icon());

    btnSubExportData->setItemEnabled(group == vx::ModuleCollection);
    btnSubImportData->setItemEnabled(group == vx::ModuleCollection);
    pcFormsChange();
}

// Without a page the form is null: Exit takes its key back and the active group stays as it is.
void TfrmVarnexMain::pcFormsChange()
{
    QWidget *form = FormOnTab(pcForms->activePage());
    ShareExitKeys(form);
    if (form)
        SetActiveGroup(form);
}

QKeySequence TfrmVarnexMain::ExitKeys()
{
    return QKeySequence(QStringLiteral("Ctrl+Alt+E"));
}

void TfrmVarnexMain::ShareExitKeys(QWidget *ShownForm)
{
    // One key, one command: two actions of the window on the same key would both be ambiguous, so
    // Exit gives the key up while the shown form (the collection browser: Edit) has a command on it.
    bool taken = false;
    if (ShownForm)
        for (const QAction *action : ShownForm->actions())
            taken = taken || action->shortcuts().contains(ExitKeys());
    acnExit->setShortcut(taken ? QKeySequence() : ExitKeys());
}

// Brings the navigation panel, the group and the ribbon in line with the shown form. The class
// must match exactly, unlike in FindTabOfFormClass, so a form of a derived class returns before
// anything is changed.
void TfrmVarnexMain::SetActiveGroup(QWidget *Form)
{
    if (!Form)
        return;
    int group = -1;
    for (int i = 0; i < 3; ++i)
        if (Form->metaObject() == FParts.ModuleForms[i].Meta)
            group = i;
    if (group < 0)
        return;
    vx::RibbonTab *tabs[] = {rtModulHome, rtModulCollections, rtModulStatistics};
    if (FRibbonChange)
        for (vx::RibbonTab *t : tabs)
            t->setTabVisible(false);
    // Has to come before the group index changes below, since it clears the panel of the group
    // that is still active.
    HideActiveGroupControls(NavBar->activeGroup());
    vx::NavigationGroup *navGroup = NavBar->group(group);
    auto *module = dynamic_cast<vx::IModuleForm *>(Form);
    if (module) {
        // the panel keeps its form's translations in the navigation bar
        if (QWidget *control = module->NavBarControl())
            control->setProperty(vx::kFormNameProperty, Form->objectName());
        ShowActiveGroupControl(navGroup, module->NavBarControl());
    }
    if (NavBar->activeGroupIndex() != group) {
        // The signal is held back because its handler, NavBarActiveGroupChanged, ends in
        // pcFormsChange and so in this method again.
        const QSignalBlocker block(NavBar);
        NavBar->setActiveGroupIndex(group);
    }
    if (group == vx::ModuleCollection && module)
        module->FormActivate(false);
    if (FRibbonChange) {
        tabs[group]->setTabVisible(true);
        tabs[group]->activate();
    }
}

// Only direct children with a nonzero Tag are hidden. They also leave the layout, so
// ShowActiveGroupControl finds them missing there and adds them again.
void TfrmVarnexMain::HideActiveGroupControls(vx::NavigationGroup *Group)
{
    if (!Group || !Group->control())
        return;
    for (QWidget *w : Group->control()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (TagOf(w) == 0)
            continue;
        w->hide();
        if (QLayout *layout = Group->control()->layout())
            layout->removeWidget(w);
    }
}

// A control without a parent is refused. The area only grows: at a height of 120, a control with a
// minimum of 200 raises the area's minimum to 200, while at 300 nothing changes.
void TfrmVarnexMain::ShowActiveGroupControl(vx::NavigationGroup *Group, QWidget *Control)
{
    if (!Group || !Group->control() || !Control || !Control->parentWidget())
        return;
    QWidget *area = Group->control();
    if (Control->parentWidget() != area)
        Control->setParent(area);
    if (area->height() < Control->minimumHeight())
        area->setMinimumHeight(Control->minimumHeight());
    if (QLayout *layout = area->layout()) {
        if (layout->indexOf(Control) < 0)
            layout->addWidget(Control);
    }
    Control->show();
}

void TfrmVarnexMain::RefreshActiveForm()
{
    if (vx::TabSheet *sheet = pcForms->activePage())
        if (auto *module = dynamic_cast<vx::IModuleForm *>(FormOnTab(sheet)))
            module->FormActivate(true);
}

// These three commands only switch the group; the form, its page and the buttons follow in
// NavBarActiveGroupChanged.
void TfrmVarnexMain::acnModuleHomeExecute() { NavBar->setActiveGroup(nbgHome); }
void TfrmVarnexMain::acnModuleCollectionExecute() { NavBar->setActiveGroup(nbgCollections); }
void TfrmVarnexMain::acnModuleStatisticsExecute() { NavBar->setActiveGroup(nbgStatistics); }

// View runs from 0 to 3 and is also the index into the button array, whose order must match the
// browser's view numbers. Choosing the view already shown only marks its button again.
void TfrmVarnexMain::SetCollectionGridView(int View)
{
    vx::RibbonItem *buttons[] = {btnCollectionGridViewDetail, btnCollectionGridViewDetailPicture,
                                 btnCollectionGridViewCardDetailPicture, btnCollectionGridViewCardPicture};
    vx::ICollectionBrowser *browser = CollectionBrowser();
    if (!browser || View < 0 || View > 3)
        return;
    if (browser->ShownGridView() == View) {
        buttons[View]->setDown(true);
        return;
    }
    browser->ShowGridView(View);
    for (int i = 0; i < 4; ++i)
        buttons[i]->setDown(i == View);
    btnBarSubView->setPicture(buttons[View]->icon());
    browser->SetButtons(0);
    if (View == 0)
        browser->FocusGrid();
}
