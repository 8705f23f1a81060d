#pragma once
#include <QByteArray>

namespace vxtest {

// Points the scanner library at a configuration of its own for as long as it lives: the virtual
// "test" back-end with two sources (test:0, test:1) in grey, 8 bits, 50 dpi, a solid black picture
// and a scan area of 80 x 100 mm, and no other back-end, so no real device or network is probed.
// With withDevices false no back-end is listed: the library works and finds no source.
// The library reads the folder's name once per process, so every object of a process writes the
// same folder (removed when the process ends).
class SaneTestBackend {
public:
    explicit SaneTestBackend(bool withDevices = true);
    ~SaneTestBackend();
    SaneTestBackend(const SaneTestBackend &) = delete;
    SaneTestBackend &operator=(const SaneTestBackend &) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace vxtest
