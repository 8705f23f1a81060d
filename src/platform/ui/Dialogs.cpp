/*
 * Passes message boxes, file pickers and modal dialogs through one gate, so that a responder can
 * answer them in place of a user. A call packs its details into a Request and hands it to the
 * installed responder; without one it shows a real window, or aborts the program on the offscreen
 * platform. QueuedDialogResponder is such a responder: it installs itself for its lifetime, gives
 * prepared answers in the order they were queued and reports a dialog that does not match or never
 * came.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/DateText.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace vx {

namespace {

// Null means real windows. The pointer is not owned, so a responder must be taken out before it is
// destroyed, as QueuedDialogResponder does in its destructor.
Dialogs::Responder *g_responder = nullptr;

// A real modal window on the offscreen platform can never be answered.
[[noreturn]] void abortOffscreen(const Dialogs::Request &request)
{
    // The description goes to stderr because it is the only trace of which dialog stopped the
    // program.
    const QByteArray text = (QStringLiteral("A dialog was opened without a responder on the offscreen platform: ")
                             + request.describe()).toUtf8();
    std::fputs(text.constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

bool offscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QMessageBox::StandardButton toStandard(DialogButton b)
{
    switch (b) {
    case DialogButton::Ok: return QMessageBox::Ok;
    case DialogButton::Cancel: return QMessageBox::Cancel;
    case DialogButton::Yes: return QMessageBox::Yes;
    case DialogButton::No: return QMessageBox::No;
    case DialogButton::Retry: return QMessageBox::Retry;
    case DialogButton::Abort: return QMessageBox::Abort;
    case DialogButton::Ignore: return QMessageBox::Ignore;
    case DialogButton::Close: return QMessageBox::Close;
    case DialogButton::YesToAll: return QMessageBox::YesToAll;
    case DialogButton::NoToAll: return QMessageBox::NoToAll;
    case DialogButton::None: break;
    }
    return QMessageBox::NoButton;
}

// Takes an int because that is what QMessageBox::exec returns. A value outside the list becomes
// None, which message() replaces by the cancel answer.
DialogButton fromStandard(int b)
{
    switch (b) {
    case QMessageBox::Ok: return DialogButton::Ok;
    case QMessageBox::Cancel: return DialogButton::Cancel;
    case QMessageBox::Yes: return DialogButton::Yes;
    case QMessageBox::No: return DialogButton::No;
    case QMessageBox::Retry: return DialogButton::Retry;
    case QMessageBox::Abort: return DialogButton::Abort;
    case QMessageBox::Ignore: return DialogButton::Ignore;
    case QMessageBox::Close: return DialogButton::Close;
    case QMessageBox::YesToAll: return DialogButton::YesToAll;
    case QMessageBox::NoToAll: return DialogButton::NoToAll;
    default: return DialogButton::None;
    }
}

QMessageBox::StandardButtons standardButtons(Dialogs::Buttons buttons)
{
    switch (buttons) {
    case Dialogs::Buttons::Ok: return QMessageBox::Ok;
    case Dialogs::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Dialogs::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Dialogs::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Dialogs::Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Dialogs::Buttons::OkRetry: return QMessageBox::Ok | QMessageBox::Retry;
    case Dialogs::Buttons::YesNoAll: return QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll;
    }
    return QMessageBox::Ok;
}

// The answer used when a dialog cannot be shown or was closed without a button.
DialogButton cancelAnswer(Dialogs::Buttons buttons)
{
    switch (buttons) {
    // With no Cancel to give, the answer is the one that does nothing further: Ok rather than
    // Retry, No rather than Yes.
    case Dialogs::Buttons::Ok: return DialogButton::Ok;
    case Dialogs::Buttons::OkRetry: return DialogButton::Ok;
    case Dialogs::Buttons::YesNo: return DialogButton::No;
    case Dialogs::Buttons::YesNoAll: return DialogButton::No;
    default: return DialogButton::Cancel;
    }
}

} // namespace

QString dialogButtonName(DialogButton button)
{
    // The enumerator's value is the index, so the names must stand in the order of the
    // enumerators, and a new button needs its name at the same place.
    static const char *names[] = {"None", "Ok", "Cancel", "Yes", "No", "Retry", "Abort", "Ignore", "Close", "YesToAll", "NoToAll"};
    return QString::fromLatin1(names[int(button)]);
}

QString dialogKindName(Dialogs::Kind kind)
{
    // Indexed by value like the button names, so the order must follow Dialogs::Kind.
    static const char *names[] = {"Information", "Warning", "Error", "Confirmation", "RetryCancel",
                                  "OpenFile", "SaveFile", "Folder", "Exec"};
    return QString::fromLatin1(names[int(kind)]);
}

QString Dialogs::Request::describe() const
{
    // A warning with the text "Disk full" gives "Warning: Disk full"; a dialog named prefs and
    // titled Settings gives "Exec 'prefs' (Settings)".
    QString s = dialogKindName(kind);
    if (dialog)
        s += QStringLiteral(" '%1' (%2)").arg(dialog->objectName(), dialog->windowTitle());
    if (!text.isEmpty())
        s += QStringLiteral(": ") + text;
    return s;
}

void Dialogs::setResponder(Responder *responder) { g_responder = responder; }
Dialogs::Responder *Dialogs::responder() { return g_responder; }

QString Dialogs::defaultTitle()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

DialogButton Dialogs::message(Kind kind, QWidget *parent, const QString &text, const QString &title, Buttons buttons,
                              DialogButton defaultButton)
{
    // Filled before it is settled who answers, since the responder and the abort message both need
    // it.
    Request r;
    r.kind = kind;
    r.title = title.isEmpty() ? defaultTitle() : title;
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    // Asked before the platform check, so dialogs can be answered on the offscreen platform too.
    // The answer is returned as it is, without a look at which buttons were offered.
    if (g_responder)
        return g_responder->answerMessage(r);
    if (offscreen())
        abortOffscreen(r);

    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case Kind::Warning:
    case Kind::RetryCancel: icon = QMessageBox::Warning; break; // a failure the user may try again
    case Kind::Error: icon = QMessageBox::Critical; break;
    case Kind::Confirmation: icon = QMessageBox::Question; break;
    default: break;
    }
    QMessageBox box(icon, r.title, text, standardButtons(buttons), parent);
    // a file name or an address in a message can be copied from it
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (defaultButton != DialogButton::None)
        box.setDefaultButton(toStandard(defaultButton));
    const DialogButton pressed = fromStandard(box.exec());
    // A real box therefore never returns None to the caller: a YesNo box that ends without a known
    // button counts as No.
    return pressed == DialogButton::None ? cancelAnswer(buttons) : pressed;
}

void Dialogs::information(QWidget *parent, const QString &text, const QString &title)
{
    message(Kind::Information, parent, text, title, Buttons::Ok, DialogButton::Ok);
}

void Dialogs::warning(QWidget *parent, const QString &text, const QString &title)
{
    message(Kind::Warning, parent, text, title, Buttons::Ok, DialogButton::Ok);
}

void Dialogs::error(QWidget *parent, const QString &text, const QString &title)
{
    message(Kind::Error, parent, text, title, Buttons::Ok, DialogButton::Ok);
}

DialogButton Dialogs::confirm(QWidget *parent, const QString &text, Buttons buttons, DialogButton defaultButton,
                              const QString &title)
{
    return message(Kind::Confirmation, parent, text, title, buttons, defaultButton);
}

bool Dialogs::retryCancel(QWidget *parent, const QString &text, const QString &title)
{
    // Anything but Retry is false, so a caller looping on this stops when the box is closed.
    return message(Kind::RetryCancel, parent, text, title, Buttons::RetryCancel, DialogButton::Retry)
           == DialogButton::Retry;
}

bool Dialogs::warningRetry(QWidget *parent, const QString &text, const QString &title)
{
    // Closing the box gives Ok here, which is false as well and does not repeat the action.
    return message(Kind::Warning, parent, text, title, Buttons::OkRetry, DialogButton::Retry) == DialogButton::Retry;
}

// Serves the three pickers. The flag means "must exist" for OpenFile and "confirm overwriting" for
// SaveFile, and has no effect for a folder. An empty result means that nothing was chosen.
QString Dialogs::path(Kind kind, QWidget *parent, const QString &caption, const QString &directory,
                      const QString &filter, bool flag)
{
    Request r;
    r.kind = kind;
    // The caption is stored as the text, so describe() and QueuedDialogResponder::texts() show it
    // for pickers too.
    r.text = caption;
    r.directory = directory;
    r.filter = filter;
    if (g_responder)
        return g_responder->answerPath(r);
    if (offscreen())
        abortOffscreen(r);
    QFileDialog dlg(parent, r.text, r.directory, r.filter);
    useProgramLanguage(&dlg);
    switch (r.kind) {
    case Kind::OpenFile: {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // ExistingFile accepts only a file that is there; AnyFile also lets the user type a new
        // name.
        dlg.setFileMode(flag ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    }
    case Kind::SaveFile: {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // QFileDialog asks before overwriting by default, so the option is needed just to turn
        // that off.
        if (!flag)
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    }
    // Folder ends up here: only directories are listed, and one of them is the answer.
    default:
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    }
}

namespace {

// The file list of a picker with its dates ("Date Modified") written in the program's language.
class ProgramLanguageDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // QFileSystemModel's columns are name, size, type and date modified, counted from 0.
        constexpr int kModifiedColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kModifiedColumn)
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                // The index belongs to this proxy, and the file model understands only its own,
                // hence the mapping.
                const QDateTime modified = files->lastModified(mapToSource(index));
                if (modified.isValid()) {
                    const QLocale language;
                    // The year gets four digits, as elsewhere in the program: with the short forms
                    // dd.MM.yy and HH:mm the pattern is "dd.MM.yyyy HH:mm".
                    return language.toString(modified, shortDateFormat() + QLatin1Char(' ')
                                                           + language.timeFormat(QLocale::ShortFormat));
                }
            }
        // Other columns and roles, and files without a valid date, keep the model's own text.
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void Dialogs::useProgramLanguage(QFileDialog *dialog)
{
    if (!dialog)
        return;
    dialog->setLocale(QLocale());
    // a picker of the desktop keeps its own list: the program's own picker is used
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Comes after the option above, because only Qt's own picker has a list that a proxy can feed.
    // The dialog is the parent and deletes the proxy.
    dialog->setProxyModel(new ProgramLanguageDates(dialog));
}

QString Dialogs::openFile(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                          bool mustExist)
{
    return path(Kind::OpenFile, parent, caption, directory, filter, mustExist);
}

QString Dialogs::saveFile(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                          bool confirmOverwrite)
{
    return path(Kind::SaveFile, parent, caption, directory, filter, confirmOverwrite);
}

QString Dialogs::folder(QWidget *parent, const QString &caption, const QString &directory)
{
    return path(Kind::Folder, parent, caption, directory, QString(), false);
}

int Dialogs::exec(QDialog *dialog)
{
    Request r;
    r.kind = Kind::Exec;
    r.dialog = dialog;
    // The dialog is read at once, so it must not be null.
    r.title = dialog->windowTitle();
    if (!g_responder) {
        if (offscreen())
            abortOffscreen(r);
        return dialog->exec();
    }
    // The dialog is shown without a local event loop so its show handlers run; the answer acts on
    // it and, when the dialog did not close itself, its result code closes it.
    dialog->setResult(0);
    dialog->show();
    // Lets events posted while showing be handled before the responder looks at the dialog.
    QCoreApplication::processEvents();
    const int code = g_responder->answerExec(r);
    // A dialog that the answer closed keeps its own result: if the answer calls accept() and
    // returns 0, the result is still 1. One still open is closed with the returned code.
    if (dialog->isVisible())
        dialog->done(code);
    return dialog->result();
}

// ---------------------------------------------------------------------------------------------

QueuedDialogResponder::QueuedDialogResponder(FailureHandler onFailure)
    : m_onFailure(std::move(onFailure)), m_previous(Dialogs::responder())
{
    // The earlier responder was saved in the initializer list, before this call replaces it.
    Dialogs::setResponder(this);
}

QueuedDialogResponder::~QueuedDialogResponder()
{
    // Leftover answers are reported here unless verifyDone was already called, so they are not
    // reported twice.
    if (!m_verified)
        verifyDone();
    // Nested responders must end in the reverse order of their creation, or this puts back one
    // that is already gone.
    Dialogs::setResponder(m_previous);
}

QueuedDialogResponder &QueuedDialogResponder::expectMessage(Dialogs::Kind kind, DialogButton answer)
{
    m_queue.push_back(Answer{kind, answer, QString(), {}});
    return *this;
}

QueuedDialogResponder &QueuedDialogResponder::expectPath(Dialogs::Kind kind, const QString &answer)
{
    // An empty answer plays a user who cancelled the picker.
    m_queue.push_back(Answer{kind, DialogButton::None, answer, {}});
    return *this;
}

QueuedDialogResponder &QueuedDialogResponder::expectExec(ExecAnswer answer)
{
    m_queue.push_back(Answer{Dialogs::Kind::Exec, DialogButton::None, QString(), std::move(answer)});
    return *this;
}

QueuedDialogResponder &QueuedDialogResponder::expectExec(int resultCode)
{
    // The wrapped answer leaves the dialog alone, so Dialogs::exec closes it with this code.
    return expectExec([resultCode](QDialog *) { return resultCode; });
}

QStringList QueuedDialogResponder::texts() const
{
    // Holds one entry for each request received, refused ones included; those from Dialogs::exec
    // have an empty text.
    QStringList out;
    for (const auto &r : m_requests)
        out << r.text;
    return out;
}

void QueuedDialogResponder::fail(const QString &message)
{
    // With a handler set, fail() can return, so its callers must still have an answer to give.
    if (m_onFailure) {
        m_onFailure(message);
        return;
    }
    const QByteArray text = message.toUtf8();
    std::fputs(text.constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

bool QueuedDialogResponder::take(const Dialogs::Request &request, Answer &answer)
{
    // Recorded before the checks, so an unexpected dialog shows up in texts() as well.
    m_requests.push_back(request);
    if (m_queue.empty()) {
        fail(QStringLiteral("Unexpected dialog: ") + request.describe());
        return false;
    }
    // On a mismatch the expected answer stays at the front, to meet the next dialog or be reported
    // by verifyDone.
    if (m_queue.front().kind != request.kind) {
        fail(QStringLiteral("Expected a dialog of kind %1, got: %2")
                 .arg(dialogKindName(m_queue.front().kind), request.describe()));
        return false;
    }
    // Moved out before pop_front destroys the element.
    answer = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

DialogButton QueuedDialogResponder::answerMessage(const Dialogs::Request &request)
{
    Answer a;
    // Reached only when the failure handler returned; the box then counts as closed without a
    // button.
    if (!take(request, a))
        return cancelAnswer(request.buttons);
    return a.button;
}

QString QueuedDialogResponder::answerPath(const Dialogs::Request &request)
{
    Answer a;
    if (!take(request, a))
        return QString();
    return a.path;
}

int QueuedDialogResponder::answerExec(const Dialogs::Request &request)
{
    Answer a;
    if (!take(request, a))
        return QDialog::Rejected;
    // The function gets the dialog while it is shown and may fill it in or close it; an empty
    // function counts as Rejected.
    return a.exec ? a.exec(request.dialog) : int(QDialog::Rejected);
}

void QueuedDialogResponder::verifyDone()
{
    // Set before anything can fail, so the destructor does not check again.
    m_verified = true;
    if (!m_queue.empty()) {
        QStringList kinds;
        for (const auto &a : m_queue)
            kinds << dialogKindName(a.kind);
        // The kinds are collected first, and the queue is emptied before the handler runs.
        m_queue.clear();
        fail(QStringLiteral("Dialogs expected but never shown: ") + kinds.join(QStringLiteral(", ")));
    }
}

} // namespace vx
