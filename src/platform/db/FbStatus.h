#pragma once
#include "FbError.h"
#include <ibase.h>

namespace vx::fbdetail {

// Text of an engine status vector: every message fb_interpret gives, one per line.
QString statusText(const ISC_STATUS *status);
// Raises FbError with the engine's message when the status vector reports an error.
void check(const ISC_STATUS *status, const QString &context = QString());
inline bool failed(const ISC_STATUS *status) { return status[0] == 1 && status[1] > 0; }
// The system's error code (errno) the status vector carries for a failed file operation, 0 when none.
int systemError(const ISC_STATUS *status);
// Raises the engine's error: an FbFileError when the status vector carries a system error code.
[[noreturn]] void raise(const QString &message, const ISC_STATUS *status, long sqlCode, long gdsCode);
// True when the status vector names the error code anywhere, not only as its first error.
bool names(const ISC_STATUS *status, ISC_STATUS code);

} // namespace vx::fbdetail
