#pragma once
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vx {

// Contracts that data modules and other lower layers call upward. The implementations live above
// (app/, shell/) or in a test; a layer below never shows a window itself. Message boxes, pickers
// and modal dialogs go through vx::Dialogs (platform), which every layer may call.

// One busy window (loading, message or progress) for the length of a long piece of work. Freeing
// the object closes the window.
class IBusyWindow {
public:
    virtual ~IBusyWindow() = default;
    virtual void setStatus(const QString &text) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual int progressPosition() const = 0;
    // Lets the window paint now, before the work goes on.
    virtual void refresh() = 0;
    // The user pressed the window's Stop (only a window of the kind Stoppable has one).
    virtual bool stopAsked() const { return false; }
};

class IBusyService {
public:
    enum class Kind {
        Loading,  // the fixed "Loading ..." text
        Message,  // a status text from the caller
        Progress, // a status text and a progress bar
        Stoppable, // the fixed "Loading ..." text and a button that stops the work
    };
    virtual ~IBusyService() = default;
    // Shows a window of the kind with the status text (ignored for Loading); popupParent keeps it
    // above a modal form.
    virtual std::unique_ptr<IBusyWindow> show(Kind kind, const QString &status = QString(),
                                              QWidget *popupParent = nullptr) = 0;
};

// A busy service that shows nothing (used when none is plugged in).
class NullBusyService : public IBusyService {
public:
    std::unique_ptr<IBusyWindow> show(Kind kind, const QString &status, QWidget *popupParent) override;
};

// What lower layers need of the main window. It grows with the forms that call it.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // The main window as a parent for dialogs (null while there is none).
    virtual QWidget *widget() = 0;
    // Restores the window from minimised and brings it to the front (a second start asked for it).
    virtual void restoreAndRaise() = 0;
};

// The window dialogs of the lower layers open over: the main window. None while the program has no
// context (a tool, a test of one part) or no main window yet (the start-up's dialogs).
QWidget *dialogParent();

// The program's own windows that opening a database asks for (the data layer shows none itself).
// app/ plugs them in at start, a test its answers; an empty member is skipped.
struct DatabaseDialogService {
    // The missing-file dialog for a listed file that is gone; the answer is the data layer's
    // TDatabaseNotExistsAnswer (search for it, remove it from the list, cancel).
    std::function<int(const QString &FileName, const QString &Path)> DatabaseNotExists;
};

} // namespace vx
