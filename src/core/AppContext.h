#pragma once
#include <functional>
#include <memory>
#include <vector>

class TSettings;
class TDMVarnexSiLangStrings;
class TDMKovalt;
class TDMVarnex;
class TDMVarnexList;
class TDMVarnexTemp;
class TfrmVarnexMain;
class KvxTDIMainForm;

namespace vx {

class IBusyService;
class IMainWindow;
class IModuleHost;
struct DatabaseDialogService;

// The program's global objects. main() builds one context and creates the objects in the program's
// order; a test builds its own and tears it down. The global names the program's code uses
// (Settings(), DMVarnex(), ...) refer into the current context. The settings object is made first
// and freed last; the objects handed to own() are freed in reverse order of creation.
class AppContext {
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The context in use; raises std::logic_error when none exists.
    static AppContext &current();
    static AppContext *currentOrNull();

    TSettings &settings() { return *m_settings; }

    // Takes ownership of an object; it is freed before every object owned earlier. Returns it.
    template <typename T>
    T *own(T *object)
    {
        m_owned.push_back([object] { delete object; });
        return object;
    }
    template <typename T>
    T *own(std::unique_ptr<T> object)
    {
        return own(object.release());
    }
    // Frees every owned object now, last created first, and clears the pointers below and the
    // plugged-in services.
    void releaseObjects();

    // The global objects in their order of creation (null until made).
    TDMVarnexSiLangStrings *DMVarnexSiLangStrings = nullptr;
    TDMKovalt *DMKovalt = nullptr;
    TDMVarnex *DMVarnex = nullptr;
    TDMVarnexList *DMVarnexList = nullptr;
    TfrmVarnexMain *frmVarnexMain = nullptr;
    TDMVarnexTemp *DMVarnexTemp = nullptr;

    // Services that lower layers call upward; app/ or a test plugs them in. busy() and mainWindow()
    // never return null: without a plug-in they do nothing.
    void setBusyService(IBusyService *service) { m_busy = service; }
    IBusyService &busy();
    void setMainWindow(IMainWindow *window) { m_mainWindow = window; }
    IMainWindow &mainWindow();
    bool hasMainWindow() const { return m_mainWindow != nullptr; }
    // The main window's side for the module forms and for the tabbed child forms (null while no
    // window offers them; the main window hands itself in and takes itself out).
    void setModuleHost(IModuleHost *host) { m_moduleHost = host; }
    IModuleHost *moduleHost() const { return m_moduleHost; }
    void setTabHost(KvxTDIMainForm *host) { m_tabHost = host; }
    KvxTDIMainForm *tabHost() const { return m_tabHost; }
    // The database windows (empty until plugged in; emptied with the objects).
    DatabaseDialogService &databaseDialogs() { return *m_databaseDialogs; }

private:
    std::unique_ptr<TSettings> m_settings;
    std::vector<std::function<void()>> m_owned;
    IBusyService *m_busy = nullptr;
    IMainWindow *m_mainWindow = nullptr;
    IModuleHost *m_moduleHost = nullptr;
    KvxTDIMainForm *m_tabHost = nullptr;
    std::unique_ptr<DatabaseDialogService> m_databaseDialogs;
    AppContext *m_previous = nullptr;
};

} // namespace vx
