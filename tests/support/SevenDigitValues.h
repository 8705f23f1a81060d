#pragma once
// Reference statements as the program reads single-precision values.
#include <QString>

namespace vxtest {

// A statement with every single-precision value that it multiplies or sums (COALESCE(Q.VALUE_PRICE,
// 0), COALESCE(P.PURCHASE_SUM, 0), SUM(SALE_SUM) ...) taken as the decimal it stands for, as the
// program takes them.
QString withSevenDigitValues(QString sql);

} // namespace vxtest
