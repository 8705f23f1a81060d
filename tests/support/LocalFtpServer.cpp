/*
 * Runs a Python FTP server as a child process while the object lives. The constructor makes a
 * fresh folder, starts the script and waits for the port it prints; only with a port does it save
 * and replace the upload variables. The destructor restores them and ends the child. The child's
 * stderr goes to a file beside the folder, which log() reads.
 */
#include "LocalFtpServer.h"

#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QUuid>

namespace vxtest {

namespace {

// Port 0 lets the system pick a free port, and the flushed print hands it to the waiting
// constructor. In "refuse" mode the account is stored with a longer password, so a login with
// password() fails. DroppingDTP rebinds handle_read_event because the inherited alias would still
// name the base method.
const char *const serverScript = R"PY(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, mode = sys.argv[1:5]
logging.basicConfig(stream=sys.stderr, level=logging.DEBUG)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password + ("-not-this" if mode == "refuse" else ""), root, perm="elradfmwMT")

class DroppingDTP(DTPHandler):
    def handle_read(self):
        DTPHandler.handle_read(self)
        if self.tot_bytes_received > 0 and not self._closed:
            self._resp = ("426 Connection closed; transfer aborted.", logging.info)
            self.close()
    handle_read_event = handle_read

class SlowDTP(ThrottledDTPHandler):
    read_limit = 32 * 1024

class Handler(FTPHandler):
    pass

Handler.authorizer = authorizer
Handler.auth_failed_timeout = 0.1
if mode == "drop":
    Handler.dtp_handler = DroppingDTP
elif mode == "throttle":
    Handler.dtp_handler = SlowDTP
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)PY";

// These strings must match those the script compares; "normal" matches none and keeps the default
// handler.
const char *modeName(LocalFtpServer::Mode mode)
{
    switch (mode) {
    case LocalFtpServer::Mode::RefuseLogin:
        return "refuse";
    case LocalFtpServer::Mode::DropData:
        return "drop";
    case LocalFtpServer::Mode::Throttled:
        return "throttle";
    case LocalFtpServer::Mode::Normal:
        break;
    }
    return "normal";
}

} // namespace

LocalFtpServer::LocalFtpServer(Mode mode) : m_process(std::make_unique<QProcess>())
{
    m_root = tempPath(QStringLiteral("ftp-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(m_root);
    // the log goes to a file, so a long run never blocks the server on a full pipe
    m_process->setStandardErrorFile(m_root + QStringLiteral(".log"));
    m_process->start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(serverScript), m_root, user(), password(),
                      QString::fromLatin1(modeName(mode))});
    if (!m_process->waitForStarted(10000))
        return;
    // Ends once the port line is complete or the child has exited; with no line to read the port
    // becomes 0 and running() stays false.
    while (!m_process->canReadLine() && m_process->state() == QProcess::Running)
        m_process->waitForReadyRead(200);
    m_port = m_process->readLine().trimmed().toInt();
    if (m_port <= 0)
        return;
    const QMap<QByteArray, QByteArray> values{{"VARNEX_UPLOAD_URL", url().toUtf8()},
                                              {"VARNEX_UPLOAD_USER", user().toUtf8()},
                                              {"VARNEX_UPLOAD_PASSWORD", password().toUtf8()}};
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The old value is read before it is overwritten. A failed start returns earlier, so
        // m_saved stays empty and the destructor touches no variable.
        m_saved.insert(it.key(), qgetenv(it.key().constData()));
        qputenv(it.key().constData(), it.value());
    }
}

LocalFtpServer::~LocalFtpServer()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        // qgetenv() gives an empty value for an unset variable, so an empty one is removed again.
        if (it.value().isEmpty())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString LocalFtpServer::url() const { return QStringLiteral("ftp://127.0.0.1:%1/").arg(m_port); }
QString LocalFtpServer::user() const { return QStringLiteral("upload@varnex.example"); }
QString LocalFtpServer::password() const { return QStringLiteral("s3cret:pass"); }

QString LocalFtpServer::log() const
{
    return QString::fromUtf8(readFileBytes(m_root + QStringLiteral(".log")));
}

} // namespace vxtest
