#pragma once
// Runs a function when a widget receives an event of one type (a click on a picture box, a
// resize of a panel); the event goes on to the widget. The hook is the watched object's child.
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

} // namespace vx
