#include "platform/ui/DateText.h"

#include <QList>
#include <QLocale>

namespace vx {

namespace {

// The order of day, month and year in a date format: 'd', 'M' and 'y' as they first appear.
QString partOrder(const QString &format)
{
    QString order;
    for (const QChar c : format)
        if ((c == u'd' || c == u'M' || c == u'y') && !order.contains(c))
            order += c;
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

// The digit runs of a text and whether only signs stand between them (no letters).
bool numberRuns(const QString &text, QList<QString> &runs)
{
    QString run;
    for (const QChar c : text) {
        if (c.isDigit()) {
            run += QChar(u'0' + c.digitValue()); // digits of any script
            continue;
        }
        if (c.isLetter())
            return false;
        if (!run.isEmpty())
            runs << run;
        run.clear();
    }
    if (!run.isEmpty())
        runs << run;
    return true;
}

int twoDigitYear(int yy)
{
    // the hundred years ending ten years from now
    const int last = QDate::currentDate().year() + 10;
    int year = last - last % 100 + yy;
    if (year > last)
        year -= 100;
    return year;
}

QString fourDigitYears(QString format)
{
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace

QString shortDateFormat(const QLocale &locale)
{
    return fourDigitYears(locale.dateFormat(QLocale::ShortFormat));
}

QString shortDateTimeFormat(const QLocale &locale)
{
    return fourDigitYears(locale.dateTimeFormat(QLocale::ShortFormat));
}

QString shortDateText(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, shortDateFormat()) : QString();
}

QDate readDateText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    QList<QString> runs;
    if (!numberRuns(t, runs) || runs.size() != 3)
        return QDate();
    // yyyy-mm-dd in any language
    if (runs.at(0).size() == 4 && t.at(0).isDigit() && t.at(4) == u'-' && runs.at(1).size() <= 2 && runs.at(2).size() <= 2)
        return QDate(runs.at(0).toInt(), runs.at(1).toInt(), runs.at(2).toInt());
    const QString languageFormat = QLocale().dateFormat(QLocale::ShortFormat);
    const QString order = partOrder(languageFormat);
    const bool shortYears = !languageFormat.contains(QLatin1String("yyyy"));
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString &run = runs.at(i);
        const int n = run.toInt();
        switch (order.at(i).unicode()) {
        case u'd':
            if (run.size() > 2)
                return QDate();
            day = n;
            break;
        case u'M':
            if (run.size() > 2)
                return QDate();
            month = n;
            break;
        default:
            if (run.size() == 4)
                year = n;
            else if (run.size() == 2 && shortYears)
                year = twoDigitYear(n);
            else
                return QDate();
        }
    }
    return QDate(year, month, day); // invalid when the day cannot be
}

} // namespace vx
