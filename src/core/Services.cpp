#include "core/Services.h"

#include "core/AppContext.h"

namespace vx {

namespace {
class NullBusyWindow : public IBusyWindow {
public:
    void setStatus(const QString &) override {}
    void setProgressVisible(bool) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int position) override { m_position = position; }
    int progressPosition() const override { return m_position; }
    void refresh() override {}

private:
    int m_position = 0;
};
} // namespace

std::unique_ptr<IBusyWindow> NullBusyService::show(Kind, const QString &, QWidget *)
{
    return std::make_unique<NullBusyWindow>();
}

QWidget *dialogParent()
{
    // running without a context is a real case here: the tools and the tests of single parts
    AppContext *ctx = AppContext::currentOrNull();
    return ctx && ctx->hasMainWindow() ? ctx->mainWindow().widget() : nullptr;
}

} // namespace vx
