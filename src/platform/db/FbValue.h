#pragma once
// The values of result columns as the engine hands them over, read into QVariants the same way
// whichever interface fetched them.
#include <QVariant>
#include <ibase.h>

namespace vx::fbdetail {

constexpr short kBooleanType = 32764; // SQL_BOOLEAN of Firebird 3
constexpr short kOctetsCharset = 1;
constexpr qint64 kMjdOffset = 2400001; // Julian day of 1858-11-17, day 0 of the engine's dates

// How a column's value is laid out: its type without the null flag, its character set (texts),
// its scale (exact numbers) and its length in bytes (texts).
struct ValueLayout {
    short type = 0;
    short charSet = 0;
    short scale = 0;
    unsigned length = 0;
};

// The value at data; a blob gives nothing here (its id must be read by the caller's attachment).
QVariant decodeValue(const ValueLayout &layout, const char *data);

} // namespace vx::fbdetail
