#pragma once
#include <QString>
#include <stdexcept>

namespace vx {

// An error raised by the database engine or by the access layer. The message carries the
// engine's own text; sqlCode and gdsCode are 0 when the error did not come from the engine.
class FbError : public std::runtime_error {
public:
    explicit FbError(const QString &message, long sqlCode = 0, long gdsCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode), m_gdsCode(gdsCode) {}
    QString message() const { return m_message; }
    long sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }

private:
    QString m_message;
    long m_sqlCode;
    long m_gdsCode;
};

} // namespace vx
