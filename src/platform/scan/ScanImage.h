#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace vx {

// What a scanner says about one frame of a scan before sending it.
struct ScanParameters {
    enum class Format { Gray, Rgb, Red, Green, Blue };
    Format format = Format::Gray;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1; // -1: not known before the data ends
    int depth = 8;  // bits per sample: 1, 8 or 16
};

// One frame as it came from the device: its parameters and its bytes, line after line.
struct ScanFrame {
    ScanParameters parameters;
    QByteArray data;
};

// Makes one picture of the frames of a scan: a grey frame (1 bit with 1 = black, 8 or 16 bits), an
// interleaved colour frame, or a red, a green and a blue frame in any order. Lines may be padded
// beyond their pixels; a frame of unknown height has as many lines as its whole lines of data, and
// a frame that ended early keeps the whole lines it has. Returns a null image with the reason in
// *error when the frames make no picture (no data, unsupported depth, frames that do not match, a
// size above the decoder limits).
QImage assembleScan(const QList<ScanFrame> &frames, QString *error = nullptr);

} // namespace vx
