#pragma once
#include <QByteArray>
#include <QString>

namespace vx {

// Process-wide set-up of the embedded engine. initialise() must run before the first call into
// the client library: it fixes the C character type to UTF-8 (non-ASCII paths) and gives this user
// a private lock directory. Later calls are no-ops.
class FbEnvironment {
public:
    static void initialise(const QString &lockDirectory = QString());
    static bool isInitialised();
    // Configuration text passed with every attachment (isc_dpb_config / isc_spb_config).
    static QByteArray attachmentConfig();
    // Lets the engine finish its threads; called once before the process ends.
    static void shutdown();
    static QString lockDirectory();
};

} // namespace vx
