/*
 * Links the contexts into a chain, each remembering the one that was current before it, and tears
 * down what a context owns. Contexts must end in reverse order of creation, because the destructor
 * makes its predecessor current again.
 */
#include "core/AppContext.h"

#include "core/KvxSettings.h"
#include "core/Services.h"

#include <stdexcept>

namespace vx {

namespace {
AppContext *g_current = nullptr;

class NullMainWindow : public IMainWindow {
public:
    QWidget *widget() override { return nullptr; }
    void restoreAndRaise() override {}
};
} // namespace

AppContext::AppContext()
    : m_settings(std::make_unique<TSettings>()), m_databaseDialogs(std::make_unique<DatabaseDialogService>()),
      m_previous(g_current)
{
    g_current = this;
}

AppContext::~AppContext()
{
    // The owned objects go while this context is still current and its settings exist, so their
    // destructors can still reach both.
    releaseObjects();
    m_settings.reset();
    g_current = m_previous;
}

AppContext &AppContext::current()
{
    if (!g_current)
        throw std::logic_error("The program's objects do not exist (no AppContext).");
    return *g_current;
}

AppContext *AppContext::currentOrNull() { return g_current; }

void AppContext::releaseObjects()
{
    while (!m_owned.empty()) {
        // The entry leaves the list before it runs, so a destructor that calls own() finds the
        // list intact.
        auto release = std::move(m_owned.back());
        m_owned.pop_back();
        release();
    }
    DMVarnexSiLangStrings = nullptr;
    DMKovalt = nullptr;
    DMVarnex = nullptr;
    DMVarnexList = nullptr;
    frmVarnexMain = nullptr;
    DMVarnexTemp = nullptr;
    m_mainWindow = nullptr;
    m_moduleHost = nullptr;
    m_tabHost = nullptr;
    m_busy = nullptr;
    *m_databaseDialogs = DatabaseDialogService();
}

IBusyService &AppContext::busy()
{
    static NullBusyService none;
    return m_busy ? *m_busy : none;
}

IMainWindow &AppContext::mainWindow()
{
    static NullMainWindow none;
    return m_mainWindow ? *m_mainWindow : none;
}

} // namespace vx
