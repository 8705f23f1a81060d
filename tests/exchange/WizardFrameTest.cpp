#include "exchange/WizardFrame.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <gtest/gtest.h>

namespace {

class Wizard : public WizardFrame {
public:
    using WizardFrame::runAside;

protected:
    void nextClicked() override {}
};

TEST(WizardFrame, WorkRunAsideLetsTheWindowAnswerAndPassesOnWhatItRaised)
{
    Wizard w;
    // the work waits for a message the window handles meanwhile: run in place it would wait in vain
    std::atomic<bool> answered{false};
    QTimer::singleShot(0, &w, [&answered] { answered = true; });
    w.runAside([&answered] {
        for (int i = 0; i < 1000 && !answered; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    EXPECT_TRUE(answered);
    EXPECT_THROW(w.runAside([] { throw std::runtime_error("refused"); }), std::runtime_error);
}

} // namespace
