#pragma once
// Takes the addresses the program hands to the desktop (QDesktopServices::openUrl) for http, https,
// ftp, mailto and file while it lives, and keeps them instead of opening anything.
#include <QList>
#include <QObject>
#include <QUrl>

namespace vxtest {

class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url);
};

} // namespace vxtest
