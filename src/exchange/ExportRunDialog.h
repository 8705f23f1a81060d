#pragma once
// A window that runs an export: while it runs, "Cancel and Close", Escape and the window's close
// button stop the run after the current item and leave the window open; otherwise they close it.
// A run that reads beside the window (m_beside) is cancelled in the engine at once.
#include "exchange/ExportBesideRun.h"

#include <QCloseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QDialog>
#include <QElapsedTimer>

class ExportRunDialog : public QDialog {
public:
    using QDialog::QDialog;

    bool isRunning() const { return m_running; }
    void acnCancelCloseExecute()
    {
        if (!stopRun())
            done(QDialog::Rejected);
    }

protected:
    void reject() override
    {
        if (!stopRun())
            QDialog::reject();
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (stopRun())
            event->ignore();
        else
            QDialog::closeEvent(event);
    }

    // Whether the progress and the window's messages are due: every few hundredths of a second,
    // so that a Cancel is seen at once while a fast run spends no time repainting.
    bool messagesDue()
    {
        if (m_sinceMessages.isValid() && m_sinceMessages.elapsed() < kMessagesMs)
            return false;
        m_sinceMessages.start();
        return true;
    }

    // Runs the reading work of a run beside the window on an attachment of its own to the file at
    // database, the bar following the count of items the work has written, and returns when it has
    // ended; what the work raised is raised here, unless the run was stopped.
    void runBeside(const QString &database, const ExportBesideRun::Work &work, const std::atomic<int> &written, QProgressBar *bar)
    {
        ExportBesideRun run(database, work);
        m_beside = &run;
        if (m_stopRequested)
            run.cancel();
        QTimer progress;
        progress.setInterval(int(kMessagesMs));
        connect(&progress, &QTimer::timeout, bar, [bar, &written] { bar->setValue(qMin(written.load(), bar->maximum())); });
        progress.start();
        run.waitAnswering();
        m_beside = nullptr;
        if (!m_stopRequested)
            bar->setValue(qMin(written.load(), bar->maximum()));
        if (const std::exception_ptr failure = run.failure(); failure && !m_stopRequested)
            std::rethrow_exception(failure);
    }

    bool m_running = false;
    bool m_stopRequested = false;
    QPointer<ExportBesideRun> m_beside; // the run's reading beside the window, while there is one

private:
    static constexpr qint64 kMessagesMs = 40;
    QElapsedTimer m_sinceMessages;

    // asks a running export to stop; false when none runs
    bool stopRun()
    {
        if (!m_running)
            return false;
        m_stopRequested = true;
        if (m_beside)
            m_beside->cancel();
        return true;
    }
};
