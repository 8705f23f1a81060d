#pragma once
// Placeholder module forms: empty pages that stand in for the home page, the collection browser and
// the statistics form until those forms exist, so that module navigation works end to end. Each
// has a navigation panel of its own and counts its activations.
#include "core/KvxTDI.h"
#include "core/ModuleContracts.h"

#include <QWidget>

class QLabel;

// A form class with the factory the main window makes its form by.
template <typename T>
TKvxFormClass FormClassOf()
{
    return TKvxFormClass{&T::staticMetaObject, [] { return static_cast<QWidget *>(new T); }};
}

// The form each navigation group opens by default: the home page, the collection browser, the
// statistics form. A group whose form is not built yet opens its placeholder; the real form takes
// its place here, one line per group.
TKvxFormClass ModuleFormClass(vx::ModuleGroup Group);

// Shared parts of the placeholders: the navigation panel and a caption in the middle of the page.
class TModulePlaceholderBody {
public:
    TModulePlaceholderBody(QWidget *form, const QString &name, const QString &caption);
    QWidget *pnlNavBar = nullptr;
    QLabel *labPlaceholder = nullptr;
    vx::NavigationBar *FNavBar = nullptr;
    int ActivateCount = 0;
    int ForcedActivateCount = 0;
    void Activate(bool Force);
};

// The home page stand-in: a plain form, hosted without the child-form interface.
class TfrmVarnexHomePlaceholder : public QWidget, public vx::IModuleForm, public TModulePlaceholderBody {
    Q_OBJECT
public:
    explicit TfrmVarnexHomePlaceholder(QWidget *parent = nullptr);
    void FormActivate(bool Force) override { Activate(Force); }
    QWidget *NavBarControl() const override { return pnlNavBar; }
    void SetNavBar(vx::NavigationBar *NavBar) override { FNavBar = NavBar; }
};

// The collection browser stand-in.
class TfrmVarnexCollectionPlaceholder : public TKvxTDIChildForm,
                                        public vx::ICollectionBrowser,
                                        public TModulePlaceholderBody {
    Q_OBJECT
public:
    explicit TfrmVarnexCollectionPlaceholder(QWidget *parent = nullptr);
    void FormActivate(bool Force) override { Activate(Force); }
    QWidget *NavBarControl() const override { return pnlNavBar; }
    void SetNavBar(vx::NavigationBar *NavBar) override { FNavBar = NavBar; }
    void SetModuleFrame(vx::IModuleFrame *Frame) override { FModuleFrame = Frame; }
    int GetViewByIndex() const override { return -1; }
    void SetButtons(int RefreshType) override;
    int ShownGridView() const override { return FGridView; }
    void ShowGridView(int View) override { FGridView = View; }
    void FocusGrid() override {}
    void MngGridEvents(bool Attach) override { FGridEvents = Attach; }
    void DetachStatusViews() override { FStatusViewsAttached = false; }
    void SetFilterOptions() override { ++FilterOptionsCount; }
    void LanguageChanged() override { ++LanguageChangedCount; }
    void SetCurrencyFormat() override { ++CurrencyFormatCount; }
    void SetCustomFieldName() override { ++CustomFieldNameCount; }
    void StatusListChanged() override {}
    void KeepChoicesAroundLanguageReload(const std::function<void()> &Reload) override
    {
        ++LanguageReloadCount;
        Reload();
    }
    void CustomFieldsRenamed() override { SetCustomFieldName(); }

    vx::IModuleFrame *FModuleFrame = nullptr;
    int FilterOptionsCount = 0;
    int LanguageChangedCount = 0;
    int CurrencyFormatCount = 0;
    int CustomFieldNameCount = 0;
    int LanguageReloadCount = 0;
    int FGridView = 0;
    int SetButtonsCount = 0;
    bool FGridEvents = true;
    bool FStatusViewsAttached = true;
};

// The statistics form stand-in.
class TfrmVarnexStatisticsPlaceholder : public TKvxTDIChildForm,
                                        public vx::IStatisticsForm,
                                        public TModulePlaceholderBody {
    Q_OBJECT
public:
    explicit TfrmVarnexStatisticsPlaceholder(QWidget *parent = nullptr);
    void FormActivate(bool Force) override { Activate(Force); }
    QWidget *NavBarControl() const override { return pnlNavBar; }
    void SetNavBar(vx::NavigationBar *NavBar) override { FNavBar = NavBar; }
    void SetModuleFrame(vx::IModuleFrame *Frame) override { FModuleFrame = Frame; }
    void SetViewByStatusGrid(bool) override {}
    void SetCustomFieldName() override {}
    void SetFilterOptions() override {}
    void LanguageChanged() override {}
    void DetachStatusViews() override { FStatusViewsAttached = false; }
    void KeepChoicesAroundLanguageReload(const std::function<void()> &Reload) override { Reload(); }
    void CustomFieldsRenamed() override {}

    vx::IModuleFrame *FModuleFrame = nullptr;
    bool FStatusViewsAttached = true;
};
