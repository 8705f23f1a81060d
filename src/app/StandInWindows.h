#pragma once
#include "core/Services.h"

#include <QMainWindow>
#include <optional>

namespace vx {
class AppContext;
}

// The plain main window the program shows until the real main window takes its place.
class StandInMainWindow : public QMainWindow, public vx::IMainWindow {
    Q_OBJECT
public:
    explicit StandInMainWindow(QWidget *parent = nullptr);
    QWidget *widget() override { return this; }
    void restoreAndRaise() override;
};

// Until the start dialog takes its place: lets the user pick an existing database file and opens
// it; the language stays English. Nothing when the user cancels.
std::optional<int> RunStandInStartDialog(vx::AppContext &ctx);
