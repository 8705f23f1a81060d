/*
 * Provides the window the wizards share: stacked pages above a row of buttons, with ready-made
 * progress, result and file-choice parts. run carries out a wizard's work on the window's thread,
 * and while m_running is set, Cancel, Escape and closing only ask for a stop. The work notices
 * this through pollStop, which also lets the window repaint, or hands long pieces to runAside,
 * which keeps an event loop going while an AsideThread does them. m_stop keeps its value after run
 * ends, so showResult can still tell that the user cancelled.
 */
#include "exchange/WizardFrame.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "exchange/ImportTexts.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

// The thread that runs the work a run hands aside, piece after piece. A thread started for every
// batch would cost its start and, at its end, the release of its stack, which makes every processor
// the program runs on drop its address translations; a long import hands thousands of batches aside.
class WizardFrame::AsideThread {
public:
    AsideThread() : m_thread([this] { serve(); }) {}
    // Jobs still queued are run before the thread ends, because serve leaves only on an empty
    // queue; the join therefore waits for them too.
    ~AsideThread()
    {
        {
            // The flag is set under the lock so that serve cannot miss it between testing its
            // condition and falling asleep.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void post(std::function<void()> job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        // serve and waitIdle sleep on the same condition variable; notify_all makes sure the one
        // concerned wakes up.
        m_changed.notify_all();
    }
    // Returns once every job posted has ended and been let go.
    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }

private:
    // Takes jobs in the order they were posted. A job must not throw, as an exception leaving a
    // thread ends the program; runAside catches them inside the job.
    void serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            // Unlocked while the job runs, so post does not block behind a long piece of work.
            lock.unlock();
            job();
            // Destroys what the job captured before m_busy is cleared, so waitIdle returns only
            // after those captures are gone.
            job = nullptr;
            lock.lock();
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_quit = false;
    std::thread m_thread; // last: it starts serving once the members above are made
};

// Defined below AsideThread, because destroying m_aside needs the complete class.
WizardFrame::~WizardFrame() = default;

WizardFrame::WizardFrame(QWidget *parent)
    : QDialog(parent)
{
    // no system buttons in the title bar: the wizard closes through its own buttons
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(m_pages, 1);

    auto *buttons = m_buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnBack = new QPushButton(QStringLiteral("< Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("Next >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnBack, btnNext, btnCancel}) {
        // Otherwise Enter in an input field of the dialog could press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, vx::guard(this, &WizardFrame::btnBackClick));
    connect(btnNext, &QPushButton::clicked, this, vx::guard([this] {
                if (!m_running)
                    nextClicked();
            }));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &WizardFrame::btnCancelClick));
    // Started here so that pollStop has a time to measure from even before the first run.
    m_sincePoll.start();
}

// Returns the page's layout with the heading already in it; the caller adds its own widgets below.
// Pages are numbered in the order they are added.
QVBoxLayout *WizardFrame::addPage(const char *name, const char *headingName, const QString &heading)
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(heading, page);
    title->setObjectName(QLatin1String(headingName));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);
    m_pages->addWidget(page);
    updateButtons();
    return layout;
}

// Inserted at the front, before the stretch, so the button stands at the left edge, apart from
// Back, Next and Cancel. A button added later goes to the left of earlier ones.
void WizardFrame::addButton(QPushButton *button)
{
    button->setAutoDefault(false);
    m_buttons->insertWidget(0, button);
}

void WizardFrame::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // the layout sets no minimum height for texts that wrap, so the size set by a window's
    // maker would cut them
    if (layout() && layout()->hasHeightForWidth()) {
        // The window only grows, and not beyond the screen less its own frame: with 1040 pixels
        // available and a title bar and borders of 40, the height stops at 1000.
        int needed = layout()->totalHeightForWidth(width());
        if (const QScreen *s = screen())
            needed = std::min(needed, s->availableGeometry().height() - (frameGeometry().height() - height()));
        if (needed > height())
            resize(width(), needed);
    }
}

QLabel *WizardFrame::pageLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

// The standard progress page. It fills the members that setProgress and pollStop write to; the
// other overload only returns its widgets and leaves these members alone.
void WizardFrame::addProgressPage(const QString &stepText)
{
    const ProgressPage p = addProgressPage("tabImporting", "labImportingHeading", QStringLiteral("Importing Records"),
                                           "labImportingRecords", stepText, "labPage4A", "ProgressBar");
    labImportingRecords = p.step;
    labPage4A = p.count;
    ProgressBar = p.bar;
}

WizardFrame::ProgressPage WizardFrame::addProgressPage(const char *name, const char *headingName, const QString &heading,
                                                       const char *stepName, const QString &stepText, const char *countName,
                                                       const char *barName)
{
    QVBoxLayout *layout = addPage(name, headingName, heading);
    // addPage has just appended the page, so it is the last one.
    QWidget *p = page(pageCount() - 1);
    ProgressPage out;
    out.step = pageLabel(p, stepName, stepText);
    out.count = pageLabel(p, countName, QString());
    out.count->setAlignment(Qt::AlignRight);
    out.bar = new QProgressBar(p);
    out.bar->setObjectName(QLatin1String(barName));
    layout->addWidget(out.step);
    layout->addWidget(out.count);
    layout->addWidget(out.bar);
    layout->addStretch(1);
    return out;
}

void WizardFrame::setProgress(int position, int maximum)
{
    // Qt shows a range of 0 to 0 as a busy bar without an end, so an empty run gets a maximum of
    // 1; the text beside it still says 0/0.
    ProgressBar->setRange(0, std::max(1, maximum));
    ProgressBar->setValue(position);
    labPage4A->setText(QStringLiteral("%1/%2").arg(position).arg(maximum));
}

void WizardFrame::addResultPage(const QString &heading)
{
    QVBoxLayout *layout = addPage("tabResult", "labResultHeading", heading.isEmpty() ? QStringLiteral("Import result") : heading);
    QWidget *p = page(pageCount() - 1);
    labPage51 = pageLabel(p, "labPage51", QString());
    labPage52 = pageLabel(p, "labPage52", QString());
    layout->addWidget(labPage51);
    layout->addWidget(labPage52);
    layout->addStretch(1);
    m_resultPage = pageCount() - 1;
    // addPage has already updated the buttons, but before m_resultPage was known, so they are
    // brought up to date once more.
    updateButtons();
}

// The first condition that holds picks the text: a failed run says so even if the user also
// cancelled, and a cancelled one does not mention batch errors. The count is shown in each case.
// Call it after run, since a new run clears m_stop.
void WizardFrame::showResult(bool failed, bool batchFailed, int count, SiLang::Id countWords)
{
    labPage51->setText(failed           ? ImportTexts::failed()
                       : m_stop         ? ImportTexts::cancelled()
                       : batchFailed    ? ImportTexts::finishedWithErrors()
                                        : ImportTexts::finished());
    labPage52->setText(QString::number(count) + u' ' + RSCount(countWords, count));
    showPage(m_resultPage);
}

// The layout must already belong to a page, as those from addPage do, since its parent widget
// becomes the parent of the label and the box.
vx::ButtonEdit *WizardFrame::addFileBox(QVBoxLayout *layout, const char *labelName, const QString &labelText, const QString &filter)
{
    QWidget *p = layout->parentWidget();
    layout->addWidget(pageLabel(p, labelName, labelText));
    auto *box = new vx::ButtonEdit(p);
    box->setObjectName(QStringLiteral("dbeDestinationFile"));
    box->addButton(vx::ButtonEdit::ButtonKind::Ellipsis);
    // the browse button
    connect(box, &vx::ButtonEdit::buttonClicked, this, vx::guard([this, box, filter](int) {
                const QString folder = Settings().BackupFolder;
                const QString chosen = vx::Dialogs::openFile(this, QString(), folder, filter, true);
                // An empty answer leaves the text in the box as it was.
                if (!chosen.isEmpty())
                    box->setText(chosen.trimmed());
            }));
    layout->addWidget(box);
    return box;
}

// Returns whether the wizard may go on; otherwise it shows the message and puts the focus back in
// the box. more is called only for an existing file and returns an empty text to accept it. A
// folder counts as a missing file.
bool WizardFrame::checkChosenFile(QLineEdit *box, const std::function<QString(const QFileInfo &)> &more)
{
    const QString file = box->text().trimmed();
    const QFileInfo info(file);
    QString message;
    if (file.isEmpty())
        message = ImportTexts::fieldEmpty();
    else if (!info.isFile())
        message = ImportTexts::fileMissing();
    else if (more)
        message = more(info);
    if (message.isEmpty())
        return true;
    vx::Dialogs::information(this, message);
    box->setFocus();
    return false;
}

int WizardFrame::currentPage() const { return m_pages->currentIndex(); }
int WizardFrame::pageCount() const { return m_pages->count(); }
QWidget *WizardFrame::page(int index) const { return m_pages->widget(index); }

void WizardFrame::showPage(int index)
{
    m_pages->setCurrentIndex(index);
    updateButtons();
}

// On the result page only the Cancel button remains, and it is labelled as Close.
void WizardFrame::updateButtons()
{
    const bool result = m_pages->currentIndex() == m_resultPage;
    btnBack->setVisible(!result);
    btnNext->setVisible(!result);
    btnCancel->setText(result ? RS(SiLang::rsWizardClose)
                              : RS(SiLang::rsWizardCancel));
}

void WizardFrame::btnBackClick()
{
    if (!m_running)
        backClicked();
}

void WizardFrame::requestStop()
{
    // The stop action is called once per run, however often the user presses Cancel, because
    // m_stop stays set until the next run.
    const bool first = !m_stop;
    m_stop = true;
    if (first && m_onStop)
        m_onStop();
}

void WizardFrame::btnCancelClick()
{
    // The window stays open during a run; the work has to see the stop and return first.
    if (m_running) {
        requestStop();
        return;
    }
    aboutToClose();
    // done and not reject, because reject is overridden to call this method and would recurse.
    done(QDialog::Rejected);
}

void WizardFrame::run(const std::function<void()> &work)
{
    btnBack->setEnabled(false);
    btnNext->setEnabled(false);
    m_running = true;
    m_stop = false;
    // No position yet, so pollStop does not draw the progress of an earlier run.
    m_position = -1;
    emit runningChanged(true);
    // The destructor puts the frame back also when work throws. Resetting m_aside joins its thread
    // before the buttons are enabled, and the signal comes last, so its receivers find the frame
    // idle.
    struct Restore {
        WizardFrame *w;
        ~Restore()
        {
            w->m_running = false;
            w->m_aside.reset();
            w->btnBack->setEnabled(true);
            w->btnNext->setEnabled(true);
            w->updateButtons();
            emit w->runningChanged(false);
        }
    } restore{this};
    m_sincePoll.restart();
    work();
}

// Cheap enough to call for every record: with m_pollMs at 100, a call 40 ms after the last one
// only reads m_stop. force skips that limit, for instance to show a final position.
bool WizardFrame::pollStop(bool force)
{
    if (force || m_sincePoll.elapsed() >= m_pollMs) {
        if (m_position >= 0 && ProgressBar)
            setProgress(m_position, m_maximum);
        // A click on Cancel is handled in here and sets m_stop, so the return value below already
        // reflects it. Other events run here too, in the middle of the work.
        QCoreApplication::processEvents();
        m_sincePoll.restart();
    }
    return m_stop;
}

// Runs work on the aside thread and returns when it has ended, while the window stays responsive.
// onStop is called on the window's thread while work may still be running, so what the two share
// must stand use from both threads.
void WizardFrame::runAside(const std::function<void()> &work, const std::function<void()> &onStop)
{
    // The thread is made on first use and kept for later pieces until run ends.
    if (!m_aside)
        m_aside = std::make_unique<AsideThread>();
    std::exception_ptr raised;
    m_onStop = onStop;
    // Clears the action on any way out, so a later stop cannot call into a piece of work that is
    // over.
    const auto forget = qScopeGuard([this] { m_onStop = nullptr; });
    QEventLoop loop;
    m_aside->post([&] {
        try {
            work();
        } catch (...) {
            // An exception cannot cross threads by itself; it is kept here and thrown again below
            // on the caller's thread.
            raised = std::current_exception();
        }
        // Queued, so the quit is handled by the loop's own thread. If work ends before exec has
        // started, the call waits in the queue, whereas a direct quit would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    m_aside->waitIdle(); // the job is done with loop and raised
    // The loop has just handled the window's events, so the next pollStop need not do so at once.
    m_sincePoll.restart();
    if (raised)
        std::rethrow_exception(raised);
}

void WizardFrame::reject()
{
    // Escape and the window's close go the way of Cancel
    btnCancelClick();
}

void WizardFrame::closeEvent(QCloseEvent *event)
{
    // The close is refused during a run and becomes a stop request; the user can close the window
    // once the work has returned.
    if (m_running) {
        requestStop();
        event->ignore();
        return;
    }
    // For a visible dialog Qt's handler calls reject, which leads to btnCancelClick and so to
    // aboutToClose.
    QDialog::closeEvent(event);
}
