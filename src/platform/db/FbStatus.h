#pragma once
#include "FbError.h"
#include <ibase.h>

namespace vx::fbdetail {

// Text of an engine status vector: every message fb_interpret gives, one per line.
QString statusText(const ISC_STATUS *status);
// Raises FbError with the engine's message when the status vector reports an error.
void check(const ISC_STATUS *status, const QString &context = QString());
inline bool failed(const ISC_STATUS *status) { return status[0] == 1 && status[1] > 0; }
// True when the status vector names the error code anywhere, not only as its first error.
bool names(const ISC_STATUS *status, ISC_STATUS code);

} // namespace vx::fbdetail
