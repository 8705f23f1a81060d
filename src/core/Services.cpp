#include "core/Services.h"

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

} // namespace vx
