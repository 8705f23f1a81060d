#pragma once
#include "core/Services.h"

#include <QMainWindow>

// The plain main window the program shows until the real main window takes its place.
class StandInMainWindow : public QMainWindow, public vx::IMainWindow {
    Q_OBJECT
public:
    explicit StandInMainWindow(QWidget *parent = nullptr);
    QWidget *widget() override { return this; }
    void restoreAndRaise() override;
};
