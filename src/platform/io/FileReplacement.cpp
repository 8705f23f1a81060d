#include "platform/io/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>

namespace vx {

FileReplacement::FileReplacement(const QString &targetPath) : m_target(QFileInfo(targetPath).absoluteFilePath())
{
    const QFileInfo info(m_target);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open()) {
        m_error = file.errorString();
        return;
    }
    m_temporary = file.fileName();
    // The new file gets the old one's permissions, or those of a file made the ordinary way (a
    // temporary file is private to its owner).
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (info.exists())
        permissions = info.permissions();
    file.setPermissions(permissions);
    file.close();
}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::commit()
{
    if (m_temporary.isEmpty())
        return false;
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(m_temporary.toStdU16String()),
                            std::filesystem::path(m_target.toStdU16String()), error);
    if (error) {
        m_error = QString::fromStdString(error.message());
        discard();
        return false;
    }
    m_temporary.clear();
    return true;
}

namespace {

bool renameReplacing(const QString &from, const QString &to, QString *error)
{
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), code);
    if (code && error)
        *error = QString::fromStdString(code.message());
    return !code;
}

} // namespace

bool FileReplacement::commitAll(const QList<FileReplacement *> &files, QString *error)
{
    struct Step {
        FileReplacement *file;
        QString aside; // where the old file went, empty when there was none
        bool placed = false;
    };
    QList<Step> steps;
    auto undo = [&steps] {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            if (it->placed)
                QFile::remove(it->file->m_target);
            if (!it->aside.isEmpty())
                renameReplacing(it->aside, it->file->m_target, nullptr);
        }
        return false;
    };
    for (FileReplacement *file : files) {
        if (!file->isValid()) {
            *error = file->errorString();
            return undo();
        }
        Step step{file, QString()};
        if (QFileInfo::exists(file->m_target) || QFileInfo(file->m_target).isSymLink()) {
            // An unused name beside the target takes the old file.
            QTemporaryFile aside(file->m_temporary + QStringLiteral(".old.XXXXXX"));
            aside.setAutoRemove(false);
            if (!aside.open()) {
                *error = aside.errorString();
                return undo();
            }
            step.aside = aside.fileName();
            aside.close();
            if (!renameReplacing(file->m_target, step.aside, error)) {
                QFile::remove(step.aside);
                return undo();
            }
        }
        steps.append(step);
    }
    for (Step &step : steps) {
        if (!renameReplacing(step.file->m_temporary, step.file->m_target, error))
            return undo();
        step.placed = true;
        step.file->m_temporary.clear();
    }
    for (const Step &step : std::as_const(steps))
        if (!step.aside.isEmpty())
            QFile::remove(step.aside);
    return true;
}

void FileReplacement::discard()
{
    if (m_temporary.isEmpty())
        return;
    QFile::remove(m_temporary);
    m_temporary.clear();
}

} // namespace vx
