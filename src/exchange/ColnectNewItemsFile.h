#pragma once
// The collectors service's "New Items Form" of banknotes: a semicolon-separated text file of one
// country and currency, with lines ending in CR LF and the text in the single-byte code page of the
// service's desktop users (Windows-1252), and what goes into its cells.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace ColnectNewItems {

// Windows-1252 bytes of a text; a character the code page lacks becomes "?".
QByteArray toWindows1252(const QString &text);

// One cell: the trimmed value in double quotes (a double quote inside doubled) followed by ";".
QString cell(const QString &value);

// The width and the height in mm of a size text such as "150 x 75 mm": the digits, "," and "."
// before the first lower-case "x", and those after it.
QString sizeWidth(const QString &size);
QString sizeHeight(const QString &size);

// The date of issue as the form takes it: the date as yyyy-mm-dd when there is one, else the year.
QString issueDate(const QDate &date, const QString &year);

// The denomination currency of line 14: the text after its first "-" (all of it without one), trimmed.
QString currencyText(const QString &currency);

// A country name as part of a file name: only characters that are safe in a file name on every
// system (no path separators, "..", control characters or characters Windows refuses); never empty.
QString safeFileNamePart(const QString &name);

struct Header {
    QString submitterName;
    QString submitterMail;
    QString country;
    QString countryNumber;
    QString currency;
    QString productName; // translated
    QString version;
    QString siteAddress; // the collectors' site, ending in "/"
    QString submissionMail;
};

// Lines 1 to 23 of a file (without line ends).
QStringList headerLines(const Header &header);

} // namespace ColnectNewItems
