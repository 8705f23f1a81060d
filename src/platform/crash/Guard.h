#pragma once
#include <QObject>
#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace vx {

// The text of an exception: what() of a std::exception (UTF-8), a fixed text for anything else.
QString exceptionMessage(std::exception_ptr error);

// Shows an error in a message box (through vx::Dialogs) and logs it. Never throws.
void reportError(const QString &message, QWidget *parent = nullptr);
// Reports an exception the same way.
void reportException(std::exception_ptr error, QWidget *parent = nullptr);

// Replaces how reportError shows the message (nullptr: the error box). Returns the previous one.
using ErrorReporter = std::function<void(const QString &message, QWidget *parent)>;
ErrorReporter setErrorReporter(ErrorReporter reporter);

// A handler wrapped so that an exception it raises is caught, reported and goes no further. The
// wrapper takes any arguments the handler takes, so Qt connects it to signals with more arguments
// than the handler needs.
template <typename F>
class Guarded {
public:
    explicit Guarded(F f) : m_f(std::move(f)) {}

    template <typename... A>
        requires std::invocable<const F &, A...>
    void operator()(A &&...args) const
    {
        try {
            std::invoke(m_f, std::forward<A>(args)...);
        } catch (...) {
            reportException(std::current_exception());
        }
    }

private:
    F m_f;
};

template <typename F>
Guarded<std::decay_t<F>> guard(F &&f)
{
    return Guarded<std::decay_t<F>>(std::forward<F>(f));
}

// guard(this, &TForm::btnOKClick)
//
// A window's own destructor has run before those of its bases, which still signal: QDialog's hides
// the window, and the edit that loses the focus then reports its editing finished. A handler of
// the window is not called once the window is no longer whole (its type is then a base's).
template <typename T, typename M>
    requires std::is_member_function_pointer_v<M>
auto guard(T *object, M member)
{
    return guard([object, member](auto &&...args)
                     requires std::invocable<M, T *, decltype(args)...>
                 {
                     if constexpr (std::is_base_of_v<QObject, T>)
                         if (!dynamic_cast<const T *>(static_cast<const QObject *>(object)))
                             return;
                     std::invoke(member, object, std::forward<decltype(args)>(args)...);
                 });
}

// Runs f at once under the same protection; false when it raised (and the error was reported).
template <typename F>
bool runGuarded(F &&f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}

} // namespace vx
