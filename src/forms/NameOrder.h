#pragma once
#include <QString>

namespace vx {
class DataSet;
}

// A shared lookup set shown in the order of its names while a list window is open: new and
// renamed rows take their place at once. The window puts the set's own order back when it goes.
class NameOrder {
public:
    explicit NameOrder(vx::DataSet &set);
    ~NameOrder(); // the set's own order again
    NameOrder(const NameOrder &) = delete;
    NameOrder &operator=(const NameOrder &) = delete;

    // Orders the set by NAME without regard to case; nothing while it is closed or a row is edited.
    void apply();

private:
    vx::DataSet &m_set;
    QString m_previous;
};
