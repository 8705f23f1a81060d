#include "FbValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cmath>

namespace vx {

double singleAsDecimal(float value)
{
    if (!(std::fabs(value) < fbdetail::kWholeSingles))
        return double(value);
    // As the engine's ROUND of a double to n places: the value times 10^n, a half added away from
    // zero, cut to a 64-bit integer, then divided by 10^n. Below 2^23 the product and the sum are
    // exact, so this is the decimal rounded once; the division and the reading back as single
    // precision round as the engine's do, so both take the same decimal.
    const double x = value;
    for (const double scale : {100.0, 10000.0}) {
        const auto units = qint64(x * scale + (x > 0 ? 0.5 : -0.5));
        const double decimal = double(units) / scale;
        if (float(decimal) == value)
            return decimal;
    }
    // more decimals than four (an import's): the shortest that reads back
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double shortest = x;
    std::from_chars(text, end, shortest);
    return shortest;
}

} // namespace vx

namespace vx::fbdetail {

namespace {

QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + kMjdOffset); }
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }

} // namespace

QVariant decodeValue(const ValueLayout &layout, const char *p)
{
    auto scaled = [&](qint64 raw) -> QVariant {
        if (layout.scale < 0)
            return double(raw) / std::pow(10.0, -layout.scale);
        return raw;
    };
    switch (layout.type) {
    case SQL_TEXT: {
        if (layout.charSet == kOctetsCharset)
            return QByteArray(p, qsizetype(layout.length));
        int end = int(layout.length);
        while (end > 0 && p[end - 1] == ' ')
            --end;
        return QString::fromUtf8(p, end);
    }
    case SQL_VARYING: {
        const short len = *reinterpret_cast<const short *>(p);
        if (layout.charSet == kOctetsCharset)
            return QByteArray(p + 2, len);
        return QString::fromUtf8(p + 2, len);
    }
    case SQL_SHORT: {
        const short s = *reinterpret_cast<const short *>(p);
        return layout.scale < 0 ? scaled(s) : QVariant(int(s));
    }
    case SQL_LONG: {
        const ISC_LONG l = *reinterpret_cast<const ISC_LONG *>(p);
        return layout.scale < 0 ? scaled(l) : QVariant(int(l));
    }
    case SQL_INT64:
        return scaled(*reinterpret_cast<const ISC_INT64 *>(p));
    case SQL_FLOAT:
        // single precision: the decimal it stands for, as the engine's statements read it too
        return singleAsDecimal(*reinterpret_cast<const float *>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return *reinterpret_cast<const double *>(p);
    case SQL_TYPE_DATE:
        return decodeDate(*reinterpret_cast<const ISC_DATE *>(p));
    case SQL_TYPE_TIME:
        return decodeTime(*reinterpret_cast<const ISC_TIME *>(p));
    case SQL_TIMESTAMP: {
        const auto *ts = reinterpret_cast<const ISC_TIMESTAMP *>(p);
        return QDateTime(decodeDate(ts->timestamp_date), decodeTime(ts->timestamp_time));
    }
    case kBooleanType:
        return *reinterpret_cast<const unsigned char *>(p) != 0;
    default:
        return QVariant();
    }
}

} // namespace vx::fbdetail
