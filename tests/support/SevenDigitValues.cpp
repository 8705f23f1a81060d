/*
 * Rewrites reference SQL by pattern, handing each matched column to vx::sqlSingleValue and copying
 * the text between matches unchanged.
 */
#include "SevenDigitValues.h"

#include "platform/db/FbConnection.h"

#include <QRegularExpression>

namespace vxtest {

QString withSevenDigitValues(QString sql)
{
    static const QRegularExpression value(
        QStringLiteral("(?:COALESCE\\(|SUM\\()((?:\\w+\\.)?(?:VALUE_SELL|VALUE_PRICE|VALUE_ESTIMATE_VALUE|VALUE_CATALOG_2|VALUE_CATALOG|PURCHASE_SUM|SALE_SUM))(, 0)?\\)"));
    QString out;
    qsizetype last = 0;
    for (auto it = value.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // SUM(SALE_SUM) keeps its SUM around the new expression. In SUM(COALESCE(P.PURCHASE_SUM,
        // 0)) the match begins at COALESCE, so the outer SUM is copied as text.
        const bool sum = m.captured(0).startsWith(QLatin1String("SUM("));
        out += sql.mid(last, m.capturedStart() - last);
        out += sum ? QStringLiteral("SUM(%1)").arg(vx::sqlSingleValue(m.captured(1))) : vx::sqlSingleValue(m.captured(1));
        last = m.capturedEnd();
    }
    return out + sql.mid(last);
}

} // namespace vxtest
