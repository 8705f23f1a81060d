#pragma once
#include <QApplication>

// The application object: an exception that leaves an event handler is reported and the program
// goes on, so none crosses the event loop.
class VarnexApplication : public QApplication {
public:
    VarnexApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

struct StartUpParts;
// The program's own windows and modules for the start; the message loop is QApplication's.
StartUpParts ProgramStartUpParts();

// The whole program: the single-instance test, the crash reporter, the start and the message
// loop. Returns the exit code.
int RunVarnex(int argc, char **argv);
