#pragma once
#include "platform/db/FbError.h"

namespace vx {

// An engine error whose cause is a file operation of the engine's own that the system refused
// (the database file cannot be written: a full disk, say); systemError is the system's error
// code (errno) the engine reported with it.
class FbFileError : public FbError {
public:
    FbFileError(const QString &message, long sqlCode, long gdsCode, int systemError)
        : FbError(message, sqlCode, gdsCode), m_systemError(systemError) {}
    int systemError() const { return m_systemError; }

private:
    int m_systemError;
};

// The system's error code an engine error carries, 0 when it has none.
inline int systemErrorOf(const FbError &error)
{
    const auto *file = dynamic_cast<const FbFileError *>(&error);
    return file ? file->systemError() : 0;
}

} // namespace vx
