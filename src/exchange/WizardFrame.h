#pragma once
// The frame the import and update wizards share: pages without tabs that only the buttons
// "< Back", "Next >" and "Cancel" move between, and a run that the user can stop. While a run is
// busy, Cancel (and closing the window) only asks it to stop; the run polls the request between
// items, after letting pending window messages through. On the result page Back and Next are
// hidden and Cancel reads "Close".
#include "platform/i18n/ResourceStrings.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>

class QFileInfo;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx {
class ButtonEdit;
}

class WizardFrame : public QDialog {
    Q_OBJECT
public:
    explicit WizardFrame(QWidget *parent = nullptr);
    ~WizardFrame() override;

    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;
    // The importing page and the result page, when the wizard has them.
    QLabel *labImportingRecords = nullptr;
    QLabel *labPage4A = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *labPage51 = nullptr;
    QLabel *labPage52 = nullptr;

    int currentPage() const;
    void showPage(int index);
    int pageCount() const;
    QWidget *page(int index) const;

    // A run is under way; the user asked it to stop.
    bool isRunning() const { return m_running; }
    bool stopRequested() const { return m_stop; }
    void requestStop();
    // The user chose to go on after all.
    void clearStop() { m_stop = false; }

    // How long pending messages may wait while a run is busy (the answer time of Cancel).
    void setPollInterval(int ms) { m_pollMs = ms; }

    void btnBackClick();
    void btnCancelClick();

signals:
    // A run started or ended.
    void runningChanged(bool running);

protected:
    // A new page with its heading; the caller fills the returned page's layout.
    QVBoxLayout *addPage(const char *name, const char *headingName, const QString &heading);
    // The page of a running import: its step text, the progress text "position/maximum" and the bar.
    void addProgressPage(const QString &stepText);
    // A progress page of other names: the step text, the "position/maximum" label and the bar.
    struct ProgressPage {
        QLabel *step = nullptr;
        QLabel *count = nullptr;
        QProgressBar *bar = nullptr;
    };
    ProgressPage addProgressPage(const char *name, const char *headingName, const QString &heading, const char *stepName,
                                 const QString &stepText, const char *countName, const char *barName);
    void setProgress(int position, int maximum);
    // The progress, shown when the messages are next let through.
    void advance(int position, int maximum)
    {
        m_position = position;
        m_maximum = maximum;
    }
    // The page that shows the outcome and a count; on it Back and Next are hidden and Cancel reads "Close".
    void addResultPage(const QString &heading = QString());
    // Shows the outcome of a run: it failed, the user stopped it, a batch was rolled back, or it went
    // well; and the count with its words in the form the count takes ("1 record inserted").
    void showResult(bool failed, bool batchFailed, int count, SiLang::Id countWords);
    // The box of the file the wizard reads, under its label, with a browse button that opens a file
    // picker on the backup folder with the filter.
    vx::ButtonEdit *addFileBox(QVBoxLayout *layout, const char *labelName, const QString &labelText, const QString &filter);
    // The file named in box exists and passes more (a text when it does not); otherwise the user is
    // told why and the box takes the focus.
    bool checkChosenFile(QLineEdit *box, const std::function<QString(const QFileInfo &)> &more = {});
    // A further button at the left of the button row.
    void addButton(QPushButton *button);
    // A label of a page, named.
    static QLabel *pageLabel(QWidget *parent, const char *name, const QString &text);

    // Next was pressed (not while a run is busy).
    virtual void nextClicked() = 0;
    // Back shows the first page.
    virtual void backClicked() { showPage(0); }
    // The wizard closes with Cancel (not during a run).
    virtual void aboutToClose() {}

    // Runs work with Back and Next disabled, the running flag set and the stop request cleared;
    // afterwards (also when work raises) the buttons are enabled again and shown as the page wants.
    void run(const std::function<void()> &work);
    // Lets pending window messages through when the poll interval has passed (always with force)
    // and tells whether the user asked to stop.
    bool pollStop(bool force = false);
    // Runs work on a thread of its own while the window keeps answering (Cancel, repaints) and
    // returns once it has ended, with what it raised. For work that waits on the database for long
    // (writing a batch, counting a large file); it must touch no widget. One thread serves every
    // piece of work of a run, one after the other, and ends with the run.
    // onStop, when given, runs on this thread as soon as the user asks to stop while work runs (a
    // stop asked before work began does not call it): it tells work to end early.
    void runAside(const std::function<void()> &work, const std::function<void()> &onStop = {});

    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    // A window too short for the wrapped texts of its pages at its width grows to fit them.
    void showEvent(QShowEvent *event) override;

private:
    void updateButtons();

    QStackedWidget *m_pages = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    int m_resultPage = -1;
    bool m_running = false;
    bool m_stop = false;
    int m_pollMs = 50;
    int m_position = -1;
    int m_maximum = 0;
    QElapsedTimer m_sincePoll;
    class AsideThread;
    std::unique_ptr<AsideThread> m_aside; // while a run hands work aside
    std::function<void()> m_onStop;       // of the work running aside
};
