/*
 * Turns values of a banknote into the texts and bytes of the collectors service's form.
 * headerLines gives the fixed opening lines, cell and the size, date and currency functions
 * prepare single values, and toWindows1252 encodes finished text. The functions keep no state and
 * do not depend on an order of calls, but encoding belongs last, since the others work on QString.
 */
#include "exchange/ColnectNewItemsFile.h"

#include "core/KvxFunctions.h"

namespace ColnectNewItems {

QByteArray toWindows1252(const QString &text)
{
    // 0x80 to 0x9F of the code page; 0 where it has no character
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII and 0xA0 to 0xFF have the same value in the code page. The control characters 0x80
        // to 0x9F are left out here, because those bytes mean other characters there.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        // The place in the table gives the byte: 0x2019 stands at index 18 and becomes 0x80 + 18 =
        // 0x92. Without a match the "?" stays.
        char byte = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] != 0 && high[i] == u)
                byte = char(0x80 + i);
        out.append(byte);
    }
    return out;
}

// Quotes are doubled before the outer ones are added, so only inner ones are affected: 5" note
// becomes "5"" note"; with its closing semicolon.
QString cell(const QString &value)
{
    QString v = value.trimmed();
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QStringLiteral("\";");
}

namespace {

// Drops units and blanks but keeps "," and "." as they are; the decimal sign is not unified.
QString sizeCharacters(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('.'))
            out += c;
    return out;
}

} // namespace

// Without an "x" the whole text counts as the width: "150 mm" gives "150" here and an empty
// height.
QString sizeWidth(const QString &size)
{
    const QString s = size.trimmed();
    const int x = s.indexOf(QLatin1Char('x'));
    return sizeCharacters(x < 0 ? s : s.left(x));
}

// For "150 x 75 mm" the part after the "x" is " 75 mm", which leaves "75".
QString sizeHeight(const QString &size)
{
    const QString s = size.trimmed();
    const int x = s.indexOf(QLatin1Char('x'));
    return x < 0 ? QString() : sizeCharacters(s.mid(x + 1));
}

// A valid date wins over the year; the year is passed on trimmed but otherwise unchecked.
QString issueDate(const QDate &date, const QString &year)
{
    if (date.isValid())
        return DateToIsoText(date);
    return year.trimmed();
}

QString currencyText(const QString &currency)
{
    // Only the first dash separates: "FR - Franc-Or" gives "Franc-Or".
    const int dash = currency.indexOf(QLatin1Char('-'));
    return (dash < 0 ? currency : currency.mid(dash + 1)).trimmed();
}

// Cleans in several passes, as removing characters can bring others to the start or end.
QString safeFileNamePart(const QString &name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    for (const QChar c : name.trimmed()) {
        // Refused characters are dropped, not replaced: "A/B" becomes "AB".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c))
            continue;
        out += c;
    }
    // Repeated because one pass can leave a new pair: "...." becomes ".." and then ".". Each pass
    // shortens the text, so the loop ends.
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("."));
    out = out.trimmed();
    // no hidden file, and no name Windows shortens
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    // Taking off the outer dots can bare blanks: ". Congo ." is " Congo " at this point.
    out = out.trimmed();
    // A name made only of refused characters would leave nothing, hence the placeholder.
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QStringList headerLines(const Header &h)
{
    return {
        QStringLiteral("Colnect New Items Form (NIF) : Banknotes;"),
        QString(),
        QString(),
        QStringLiteral("Thank you for submitting new information to our database. Your help is most appreciated :);"),
        QStringLiteral("Please follow the guidelines:;;;") + h.siteAddress
            + QStringLiteral("help/content/contribution_guidelines/;"),
        QStringLiteral("When finished editing, please rename and email us at:;;;") + h.submissionMail + QLatin1Char(';'),
        QStringLiteral("Please make sure you're using the latest version of this form, found at: ;;;") + h.siteAddress
            + QStringLiteral("downloads/NIF_BN.xls;"),
        QStringLiteral("This is version; ") + h.productName + QLatin1Char(' ') + h.version,
        QString(),
        QStringLiteral("PART I : General Information;"),
        QStringLiteral("Submitted By;;") + h.submitterName.trimmed() + QLatin1Char(';') + h.submitterMail.trimmed()
            + QLatin1Char(';'),
        QStringLiteral("Country Name;;") + h.country.trimmed() + QStringLiteral(" [") + h.countryNumber.trimmed()
            + QStringLiteral("];"),
        QStringLiteral("Catalog Name;;World Paper Money [361];"),
        QStringLiteral("Denomination Currency;;") + currencyText(h.currency) + QLatin1Char(';'),
        QString(),
        QStringLiteral("NOTE: Items from different countries / currencies should be submitted using different files."),
        QString(),
        QString(),
        QStringLiteral("PART II : The Items;"),
        QStringLiteral("Please fill the following information carefully and review before submitting.;"),
        QStringLiteral("Note each column has a hint on the expected input.;"),
        QString(),
        QStringLiteral("Series;Catalog Code;Value;Subject;Date Issued;Last Issue Date;Obverse picture file name;"
                       "Reverse picture file name;Width in mm;Height in mm;Mintage;Comments;Colnect number;"),
    };
}

} // namespace ColnectNewItems
