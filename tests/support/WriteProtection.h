#pragma once
#include <QString>

namespace vxtest {

// Makes a file or folder unwritable for the running process for the guard's lifetime: the
// immutable attribute for the super-user (who ignores permission bits), the permission bits
// otherwise. active() is false when neither could be set; the test should then skip.
class WriteProtection {
public:
    explicit WriteProtection(const QString &path);
    ~WriteProtection();
    WriteProtection(const WriteProtection &) = delete;
    WriteProtection &operator=(const WriteProtection &) = delete;

    bool active() const { return m_how != How::None; }

private:
    enum class How { None, Immutable, Permissions };
    QString m_path;
    How m_how = How::None;
};

} // namespace vxtest
