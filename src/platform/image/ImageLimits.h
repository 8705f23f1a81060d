#pragma once
#include <QtGlobal>

namespace vx {

// The largest picture the decoders accept. A file that declares a larger size is refused before
// any pixel memory is allocated, so a damaged or hostile header cannot exhaust the memory.
inline constexpr qint64 kMaxImageSide = 32768;
inline constexpr qint64 kMaxImagePixels = 100'000'000;

inline bool imageSizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide
        && width * height <= kMaxImagePixels;
}

} // namespace vx
