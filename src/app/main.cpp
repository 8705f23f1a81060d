#include "platform/db/FbEnvironment.h"
#include "platform/net/HttpClient.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    vx::FbEnvironment::initialise();
    vx::initialiseNetwork();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Varnex"));
    window.setCentralWidget(new QLabel(QStringLiteral("Varnex"), &window));
    window.resize(1024, 700);
    window.show();
    const int rc = app.exec();
    vx::FbEnvironment::shutdown();
    return rc;
}
