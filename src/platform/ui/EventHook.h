#pragma once
// Runs a function when a widget receives an event of one type (a click on a picture box, a
// resize of a panel); the event goes on to the widget. The hook is the watched object's child.
// And the cut of a form's own connections as it is destroyed.
#include <QEvent>
#include <QObject>

#include <functional>

namespace vx {

class EventHook : public QObject {
public:
    EventHook(QObject *watched, QEvent::Type type, std::function<void()> run)
        : QObject(watched), m_type(type), m_run(std::move(run))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == m_type)
            m_run();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_run;
};

// Cuts every connection from owner's descendants to owner. A form's destructor calls it: what its
// widgets send while the base class destroys them (a focus lost as the window hides) must reach no
// handler of the half-destroyed form.
inline void cutChildConnections(QObject *owner)
{
    for (QObject *child : owner->findChildren<QObject *>())
        QObject::disconnect(child, nullptr, owner, nullptr);
}

} // namespace vx
