#include "exchange/WizardFrame.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <gtest/gtest.h>

namespace {

class Wizard : public WizardFrame {
public:
    using WizardFrame::addPage;
    using WizardFrame::pageLabel;
    using WizardFrame::run;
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
        for (int i = 0; i < 6000 && !answered; ++i) // a minute bounds a window that never answers
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    EXPECT_TRUE(answered);
    EXPECT_THROW(w.runAside([] { throw std::runtime_error("refused"); }), std::runtime_error);
}

// Cancel while work runs aside tells the work at once through its stop handler, once however often
// it is pressed; a stop asked before a work began (which that work is to finish) does not.
TEST(WizardFrame, CancelWhileWorkRunsAsideCallsItsStopHandlerOnce)
{
    Wizard w;
    int stops = 0;
    std::atomic<bool> stopped{false};
    w.run([&] {
        QTimer::singleShot(0, &w, [&w] {
            w.btnCancel->click();
            w.btnCancel->click();
        });
        w.runAside(
            [&stopped] {
                for (int i = 0; i < 6000 && !stopped; ++i) // a minute bounds a handler that is never called
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            },
            [&] {
                ++stops;
                stopped = true;
            });
        EXPECT_TRUE(w.stopRequested());
        w.runAside([] {}, [&stops] { ++stops; });
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(w.isRunning());
}

TEST(WizardFrame, AWindowTooShortForItsWrappedTextsGrowsWhenShown)
{
    Wizard w;
    QVBoxLayout *page = w.addPage("tabFirst", "labFirst", QStringLiteral("First"));
    QLabel *note = nullptr;
    for (int i = 0; i < 6; ++i) {
        note = Wizard::pageLabel(w.page(0), "labNote", QStringLiteral("A note that takes more than one line at this width, ").repeated(3));
        page->addWidget(note);
    }
    page->addStretch(1);
    w.resize(360, 120);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(note->wordWrap());
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    EXPECT_EQ(w.width(), 360);
}

} // namespace
