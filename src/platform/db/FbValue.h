#pragma once
// The values of result columns as the engine hands them over, read into QVariants the same way
// whichever interface fetched them.
#include <QVariant>
#include <ibase.h>

namespace vx {

// The decimal a single-precision number stands for: with two decimals where those read back to the
// same single-precision number (a half of a cent rounded away from zero), else with four where
// those do, else the shortest decimal that reads back to it. 1957.31, 123456.78, 0.0025, 0.125 and
// 1065353.25 come back as they were typed, not as 1957.31005859375 or 1065353.2. Every value
// read from a FLOAT column is read so; sqlSingleValue is the same reading in a statement.
double singleAsDecimal(float value);

} // namespace vx

namespace vx::fbdetail {

// From this magnitude on every single-precision number is whole: its own two decimals.
constexpr float kWholeSingles = 8388608.0f; // 2^23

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
