#pragma once

#include <QSplitter>
#include <QSplitterHandle>

namespace vx {

// A splitter whose handles can be held hidden, e.g. below a box while it is collapsed: a plain
// splitter shows every handle between two visible panes again at each of its layout passes.
class PaneSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

    // Hides the handle before pane `AIndex` (and keeps it hidden) while `AHeld`; shows it again after.
    void setHandleHeld(int AIndex, bool AHeld)
    {
        if (auto *h = static_cast<Handle *>(handle(AIndex)))
            h->setHeld(AHeld);
    }

protected:
    QSplitterHandle *createHandle() override { return new Handle(orientation(), this); }

private:
    class Handle : public QSplitterHandle {
    public:
        using QSplitterHandle::QSplitterHandle;
        void setHeld(bool AHeld)
        {
            m_held = AHeld;
            setVisible(!AHeld);
        }
        void setVisible(bool AVisible) override { QSplitterHandle::setVisible(AVisible && !m_held); }

    private:
        bool m_held = false;
    };
};

} // namespace vx
