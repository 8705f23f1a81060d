#pragma once
#include "SkipReasons.h"

#include <QFileDevice>
#include <QString>

namespace vxtest {

// Makes a file or folder unwritable for the running process for the guard's lifetime: the
// immutable attribute for the super-user (who ignores permission bits), else the permission bits.
// Whether the protection took is then tried with a write of its own (a new file in the folder, the
// file opened for writing): a user namespace, a container without the immutable-file capability
// or a process that may override permissions lets that write through. active() is true only when
// the write was refused; otherwise nothing stays changed and the test skips with
// kNoWriteProtection before it relies on the protection.
class WriteProtection {
public:
    explicit WriteProtection(const QString &path);
    ~WriteProtection();
    WriteProtection(const WriteProtection &) = delete;
    WriteProtection &operator=(const WriteProtection &) = delete;

    bool active() const { return m_how != How::None; }

private:
    enum class How { None, Immutable, Permissions };
    bool protect(How how);
    void release();

    QString m_path;
    QFileDevice::Permissions m_permissions;
    How m_how = How::None;
};

} // namespace vxtest
