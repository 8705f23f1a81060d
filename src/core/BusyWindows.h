#pragma once
// The small borderless windows shown while the user-interface thread does long work, the busy
// service that makes them for the lower layers, and the guard that wraps a long operation.
#include "core/Services.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// Common look: 390 x 149, no border, a background picture, the hourglass cursor and a white italic
// status label at (31, 33); centred over the owner (or the main window) when shown.
class TfrmVarnexDlgBusyBase : public QWidget {
    Q_OBJECT
public:
    // Owner is only used for centring; popupParent (optional) keeps the window above that form.
    explicit TfrmVarnexDlgBusyBase(const QString &formName, QWidget *owner = nullptr, QWidget *popupParent = nullptr);

    // Paints the window now, before the caller's work blocks the thread.
    void FormShow();

    static QPixmap backgroundPicture();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QLabel *makeStatusLabel(const QString &name);
    QProgressBar *makeProgressBar();

    QPointer<QWidget> FOwner;

private:
    // Raises the window above the window it belongs to whenever that one is the active window:
    // some window managers stack a window shown without being activated below the active one,
    // and put the active one above it again when the user clicks it.
    void keepAbove();
    QTimer *m_keepAbove = nullptr;
};

// The loading window: the fixed text "Loading ...".
class TfrmVarnexDlgLoading : public TfrmVarnexDlgBusyBase {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgLoading(QWidget *owner = nullptr, QWidget *popupParent = nullptr);
    // A repaint step for wait loops; it does nothing.
    void RefreshView() {}

    QLabel *labLoading = nullptr;
};

// The message window: a status text chosen by the caller in labStatus.
class TfrmVarnexDlgLoadingMsgOnly : public TfrmVarnexDlgBusyBase {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgLoadingMsgOnly(QWidget *owner = nullptr, QWidget *popupParent = nullptr);

    QLabel *labStatus = nullptr;
};

// The progress window: a status text and a progress bar.
class TfrmVarnexDlgProgress : public TfrmVarnexDlgBusyBase {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgProgress(QWidget *owner = nullptr, QWidget *popupParent = nullptr);

    QLabel *labStatus = nullptr;
    QProgressBar *ProgressBar = nullptr;
};

// The progress window with a Cancel button (btnStop), which only raises FCancel; the work that
// shows it looks at the flag while it lets messages through.
class TfrmVarnexDlgProgressWithStopButton : public TfrmVarnexDlgBusyBase {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgProgressWithStopButton(QWidget *owner = nullptr, QWidget *popupParent = nullptr);

    QLabel *labStatus = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnStop = nullptr;
    bool FCancel = false;

    void btnStopClick();
};

// The busy service of the program: makes the windows above (plugged into the AppContext by main()).
class TBusyWindowService : public vx::IBusyService {
public:
    std::unique_ptr<vx::IBusyWindow> show(Kind kind, const QString &status = QString(),
                                          QWidget *popupParent = nullptr) override;
};

// The busy pattern of every long operation: disables the controls of the main window and of the
// working form, shows a busy window with the hourglass cursor; the destructor (also when the work
// raises) closes the window, restores the cursor and enables the controls again. While a guard is
// alive, IsBusy() is true, so timers and close events can refuse to re-enter a running load.
class KvxBusyGuard {
public:
    KvxBusyGuard(QWidget *mainForm, QWidget *form, vx::IBusyService::Kind kind = vx::IBusyService::Kind::Loading,
                 const QString &status = QString(), QWidget *popupParent = nullptr, vx::IBusyService *service = nullptr);
    ~KvxBusyGuard();
    KvxBusyGuard(const KvxBusyGuard &) = delete;
    KvxBusyGuard &operator=(const KvxBusyGuard &) = delete;

    // The busy window (never null).
    vx::IBusyWindow &window() { return *m_window; }

    static bool IsBusy();

private:
    static void holdControls(QWidget *w);
    static void releaseControls(QWidget *held, const QPointer<QWidget> &alive);

    QPointer<QWidget> m_mainForm;
    QPointer<QWidget> m_form;
    QWidget *m_heldMain = nullptr; // the keys this guard holds, also once the widgets are gone
    QWidget *m_heldForm = nullptr;
    std::unique_ptr<vx::IBusyWindow> m_window;
};

// The hourglass cursor for a scope; it comes back on every path. Without a graphical application
// (tools, tests without a window) nothing is set. release() gives it back early.
class KvxWaitCursor {
public:
    explicit KvxWaitCursor(bool show = true);
    ~KvxWaitCursor() { release(); }
    KvxWaitCursor(const KvxWaitCursor &) = delete;
    KvxWaitCursor &operator=(const KvxWaitCursor &) = delete;
    void release();

private:
    bool m_set = false;
};
