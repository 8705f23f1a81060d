#include "exchange/WizardFrame.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

// Opened by one thread, waited for by another; a minute bounds a wait that would otherwise hang.
class Latch {
public:
    void open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_open; });
    }
    bool isOpen()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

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
    Latch answered;
    QTimer::singleShot(0, &w, [&answered] { answered.open(); });
    w.runAside([&answered] { answered.wait(); });
    EXPECT_TRUE(answered.isOpen());
    EXPECT_THROW(w.runAside([] { throw std::runtime_error("refused"); }), std::runtime_error);
}

// Cancel while work runs aside tells the work at once through its stop handler, once however often
// it is pressed; a stop asked before a work began (which that work is to finish) does not.
TEST(WizardFrame, CancelWhileWorkRunsAsideCallsItsStopHandlerOnce)
{
    Wizard w;
    int stops = 0;
    Latch stopped;
    w.run([&] {
        QTimer::singleShot(0, &w, [&w] {
            w.btnCancel->click();
            w.btnCancel->click();
        });
        w.runAside(
            [&stopped] { stopped.wait(); },
            [&] {
                ++stops;
                stopped.open();
            });
        EXPECT_TRUE(w.stopRequested());
        w.runAside([] {}, [&stops] { ++stops; });
    });
    EXPECT_TRUE(stopped.isOpen());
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
