#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>
#include <memory>

class QDialog;
class QFileDialog;
class QWidget;

namespace vx {

// The answers a message box can give.
enum class DialogButton { None, Ok, Cancel, Yes, No, Retry, Abort, Ignore, Close, YesToAll, NoToAll };
QString dialogButtonName(DialogButton button);

// Every modal interaction with the user goes through here: message boxes, file and folder pickers
// and the modal execution of the program's own dialogs. With a responder installed (tests) no
// window is shown and the responder answers; without one the real Qt dialogs run. On the offscreen
// platform a dialog without a responder would wait forever, so it aborts the process instead.
class Dialogs {
public:
    enum class Kind { Information, Warning, Error, Confirmation, RetryCancel, OpenFile, SaveFile, Folder, Exec };

    enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel, RetryCancel, YesNoAll, OkRetry };

    // What the program asks; the responder sees it.
    struct Request {
        Kind kind = Kind::Information;
        QString title;
        QString text;       // message text, or the caption of a picker
        Buttons buttons = Buttons::Ok;
        DialogButton defaultButton = DialogButton::None;
        QString directory;  // pickers: the start folder or file
        QString filter;     // pickers: "Name (*.ext)" filter text
        QDialog *dialog = nullptr; // exec: the dialog
        QString describe() const;
    };

    class Responder {
    public:
        virtual ~Responder() = default;
        // Message boxes: the button pressed.
        virtual DialogButton answerMessage(const Request &request) = 0;
        // Pickers: the chosen path, empty for cancel.
        virtual QString answerPath(const Request &request) = 0;
        // Modal dialogs: the dialog is shown (not modally) when this is called; the answer may set its
        // widgets or press its buttons, and returns the result code used when the dialog is still open.
        virtual int answerExec(const Request &request) = 0;
    };

    // The responder in use (nullptr: real dialogs). The caller keeps ownership.
    static void setResponder(Responder *responder);
    static Responder *responder();

    static void information(QWidget *parent, const QString &text, const QString &title = QString());
    static void warning(QWidget *parent, const QString &text, const QString &title = QString());
    static void error(QWidget *parent, const QString &text, const QString &title = QString());
    // Yes/No, Yes/No/Cancel or OK/Cancel question; returns the button pressed.
    static DialogButton confirm(QWidget *parent, const QString &text, Buttons buttons = Buttons::YesNo,
                                DialogButton defaultButton = DialogButton::None, const QString &title = QString());
    // A warning with Retry and Cancel (a failure the user may try again); true for Retry.
    static bool retryCancel(QWidget *parent, const QString &text, const QString &title = QString());
    // A warning with OK and Retry (OK gives up); true for Retry.
    static bool warningRetry(QWidget *parent, const QString &text, const QString &title = QString());

    // Pickers; each returns an empty text when the user cancels. mustExist: the chosen file must exist.
    static QString openFile(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter, bool mustExist = true);
    static QString saveFile(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter, bool confirmOverwrite = true);
    static QString folder(QWidget *parent, const QString &caption, const QString &directory);

    // Runs a dialog modally and returns its result code (QDialog::Accepted / Rejected or any code
    // the dialog gives to done()).
    static int exec(QDialog *dialog);

    // Title used when none is given: the application's display name.
    static QString defaultTitle();

    // Makes a file picker speak the program's language: its texts, and the dates of its files in the
    // language's short form with the year in full (the picker's own list writes them in the
    // system's form). The pickers above do this to theirs.
    static void useProgramLanguage(QFileDialog *dialog);

private:
    static DialogButton message(Kind kind, QWidget *parent, const QString &text, const QString &title, Buttons buttons,
                                DialogButton defaultButton);
    // Pickers; flag: the file must exist (open) or overwriting is confirmed (save).
    static QString path(Kind kind, QWidget *parent, const QString &caption, const QString &directory,
                        const QString &filter, bool flag);
};

// A responder for tests: answers are queued in the order the program will ask. Every request is
// recorded. A request with no queued answer, or of another kind than the queued one, is reported to
// the failure handler (tests route it to their framework) and answered with Cancel / an empty path /
// Rejected, so the code under test goes on instead of hanging.
class QueuedDialogResponder : public Dialogs::Responder {
public:
    using FailureHandler = std::function<void(const QString &message)>;
    using ExecAnswer = std::function<int(QDialog *dialog)>;

    // Installs itself; the previous responder is restored by the destructor. Without a failure handler
    // an unexpected dialog aborts the process with its description.
    explicit QueuedDialogResponder(FailureHandler onFailure = FailureHandler());
    ~QueuedDialogResponder() override;
    QueuedDialogResponder(const QueuedDialogResponder &) = delete;
    QueuedDialogResponder &operator=(const QueuedDialogResponder &) = delete;

    // Message box of the given kind answered with a button (Information/Warning/Error take Ok).
    QueuedDialogResponder &expectMessage(Dialogs::Kind kind, DialogButton answer = DialogButton::Ok);
    // A picker answered with a path (empty = cancel).
    QueuedDialogResponder &expectPath(Dialogs::Kind kind, const QString &answer);
    // A modal dialog; the function sees the shown dialog and returns the result code.
    QueuedDialogResponder &expectExec(ExecAnswer answer);
    QueuedDialogResponder &expectExec(int resultCode);

    // Everything asked so far, in order.
    const QVector<Dialogs::Request> &requests() const { return m_requests; }
    QStringList texts() const;
    int pending() const { return int(m_queue.size()); }
    // Reports queued answers nobody asked for to the failure handler; called by the destructor too.
    void verifyDone();

    DialogButton answerMessage(const Dialogs::Request &request) override;
    QString answerPath(const Dialogs::Request &request) override;
    int answerExec(const Dialogs::Request &request) override;

private:
    struct Answer {
        Dialogs::Kind kind;
        DialogButton button = DialogButton::None;
        QString path;
        ExecAnswer exec;
    };
    bool take(const Dialogs::Request &request, Answer &answer);
    void fail(const QString &message);

    FailureHandler m_onFailure;
    Dialogs::Responder *m_previous = nullptr;
    std::deque<Answer> m_queue;
    QVector<Dialogs::Request> m_requests;
    bool m_verified = false;
};

QString dialogKindName(Dialogs::Kind kind);

} // namespace vx
