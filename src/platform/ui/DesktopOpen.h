#pragma once
// Hands a file or an address to the program the desktop opens it with.
#include <QObject>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace vx {

// Opens url with the desktop's program for it (QDesktopServices::openUrl). When no program takes
// it (none is set up for the kind of file, or no desktop is running), says so in a warning over
// parent instead of doing nothing. True when the url was handed on.
bool openWithDesktop(QWidget *parent, const QUrl &url);

// The program's hand-over of addresses and files to the desktop (web, mail and local files): it
// runs the desktop's opener and, when that finds no program for the address or fails, tells the
// user in a warning that names the address, so it can be copied into a browser. Made once by the
// program's start and installed as the handler of those schemes while it lives.
class DesktopLauncher : public QObject {
    Q_OBJECT
public:
    // openers: the programs tried in turn, each given the address (the first found on the path runs)
    explicit DesktopLauncher(QObject *parent = nullptr,
                             const QStringList &openers = {QStringLiteral("xdg-open"), QStringLiteral("sensible-browser")});
    ~DesktopLauncher() override;

public slots:
    void open(const QUrl &url);

signals:
    // The opener of url ended (ok: it opened it) or none could be run (ok false, after the warning).
    void opened(const QUrl &url, bool ok);

private:
    void tellFailure(const QUrl &url);

    QStringList m_openers;
};

} // namespace vx
