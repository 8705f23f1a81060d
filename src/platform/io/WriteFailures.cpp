/*
 * Gathers failed writes in one process-wide list behind a mutex, so that writers on different
 * threads can add to it. The list holds a path once, with its latest reason. Taking the messages
 * empties the list, so a failure is told once unless it is noted again.
 */
#include "platform/io/WriteFailures.h"

#include "platform/io/FileErrors.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace vx {

namespace {

struct Noted {
    QMutex mutex;
    QList<std::pair<QString, QString>> files; // file, reason
};

Noted &noted()
{
    static Noted instance;
    return instance;
}

} // namespace

void WriteFailures::note(const QString &file, const QString &reason)
{
    if (file.isEmpty())
        return;
    // Two spellings of a path must meet in one entry: "a/../b.ini" and "b.ini" both become the
    // absolute path of b.ini.
    const QString path = QDir::cleanPath(QDir(file).absolutePath());
    Noted &n = noted();
    const QMutexLocker lock(&n.mutex);
    for (auto &entry : n.files) {
        if (entry.first == path) {
            entry.second = reason;
            return;
        }
    }
    n.files.append({path, reason});
}

bool WriteFailures::pending()
{
    Noted &n = noted();
    const QMutexLocker lock(&n.mutex);
    return !n.files.isEmpty();
}

QStringList WriteFailures::take()
{
    QList<std::pair<QString, QString>> files;
    {
        Noted &n = noted();
        const QMutexLocker lock(&n.mutex);
        // Only the swap needs the lock; the texts are built after it is released.
        files.swap(n.files);
    }
    QStringList messages;
    for (const auto &[file, reason] : std::as_const(files))
        messages << fileWriteFailedText(file, reason);
    return messages;
}

bool WriteFailures::tell(QWidget *parent)
{
    const QStringList messages = take();
    if (messages.isEmpty())
        return false;
    Dialogs::error(parent, messages.join(QStringLiteral("\n\n")));
    return true;
}

} // namespace vx
