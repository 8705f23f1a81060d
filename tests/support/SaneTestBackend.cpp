/*
 * Writes a small scanner configuration into a temporary folder and points SANE_CONFIG_DIR at it,
 * then puts the variable back on destruction. Objects that overlap must end in the reverse order
 * of their creation, or an older value is restored too early.
 */
#include "SaneTestBackend.h"

#include <QFile>
#include <QTemporaryDir>

namespace vxtest {

namespace {

void write(const QString &path, const char *text)
{
    // Truncating lets a later object replace the files of an earlier one, so an empty text really
    // leaves dll.conf empty.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

QString configFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

} // namespace

SaneTestBackend::SaneTestBackend(bool withDevices)
{
    // Kept apart from the value because qgetenv returns an empty array for an unset variable as
    // well as for an empty one.
    m_hadPrevious = qEnvironmentVariableIsSet("SANE_CONFIG_DIR");
    m_previous = qgetenv("SANE_CONFIG_DIR");
    write(configFolder() + QStringLiteral("/dll.conf"), withDevices ? "test\n" : "");
    write(configFolder() + QStringLiteral("/test.conf"),
          "number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\nthree-pass-order RGB\n"
          "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\nresolution 50.0\n"
          "test-picture \"Solid black\"\ninvert-endianess false\nread-limit false\nread-limit-size 1\n"
          "read-delay false\nread-delay-duration 1000\nread-status-code \"Default\"\nfuzzy-parameters false\n"
          "ppl-loss 0\nnon-blocking false\nselect-fd false\nenable-test-options false\n"
          "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
    // without a trailing colon only this folder is read
    qputenv("SANE_CONFIG_DIR", configFolder().toLocal8Bit());
}

SaneTestBackend::~SaneTestBackend()
{
    if (m_hadPrevious)
        qputenv("SANE_CONFIG_DIR", m_previous);
    else
        qunsetenv("SANE_CONFIG_DIR");
}

} // namespace vxtest
