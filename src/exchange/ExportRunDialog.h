#pragma once
// A window that runs an export: while it runs, "Cancel and Close", Escape and the window's close
// button stop the run after the current item and leave the window open; otherwise they close it.
#include <QCloseEvent>
#include <QDialog>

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

    bool m_running = false;
    bool m_stopRequested = false;

private:
    // asks a running export to stop; false when none runs
    bool stopRun()
    {
        if (!m_running)
            return false;
        m_stopRequested = true;
        return true;
    }
};
