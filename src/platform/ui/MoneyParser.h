#pragma once
// Reads an amount of money typed by the user or found in a text file.
//
// The text is read in the language's marks: its decimal mark and its thousands mark ("1.000.000",
// "1.000,50" in German; "1,000.50" in English; the Arabic marks and digits), with up to four
// decimals, a leading minus and a currency before or after the number ("€ 12,50", "12,50 €",
// "-$3.10", "5 EUR": a currency sign, a code of three capitals, the language's currency or the one
// the field shows). Where the language's decimal mark is missing, the other of point and
// comma is a decimal mark when it stands once and is not followed by exactly three digits ("12.5" in
// German); otherwise it separates thousands. A text that holds anything else, thousands groups that
// are not of three digits, more decimals than allowed or a number no money column can hold is refused
// with a message that says why, never read as some other number.
#include <QLocale>
#include <QString>
#include <string>

namespace vx {

struct MoneyReading {
    enum Status { Empty, Number, Refused };
    Status status = Empty;
    double value = 0;
    // Why the text was refused, in the active language (empty unless refused).
    QString message;

    bool isNumber() const { return status == Number; }
    bool isRefused() const { return status == Refused; }
};

class MoneyParser
{
public:
    static constexpr int DefaultDecimals = 4;

    explicit MoneyParser(const QLocale &locale = QLocale());

    // The most decimals taken (4 unless set); below zero: any number (files written by programs).
    void setMaxDecimals(int decimals) { m_maxDecimals = decimals; }
    int maxDecimals() const { return m_maxDecimals; }

    // Reads numbers written with these marks only (a file's): a null thousands mark for none.
    void setMarks(QChar decimalMark, QChar thousandsMark)
    {
        m_decimalMark = decimalMark;
        m_groupMark = thousandsMark;
    }

    // A currency text taken around the number besides currency signs, codes of three capitals and
    // the language's own currency (the program's currency as its fields show it, e.g. "Kč").
    void setCurrency(const QString &currency) { m_currency = currency.trimmed(); }

    // An empty text (or one of blanks only) reads as Empty.
    MoneyReading read(const QString &text) const;

    // The number a single-precision column keeps of a value, as the program reads it back: the
    // value itself where single precision holds it (0.125, 1957.31), else the nearest it holds
    // (16777217 keeps 16777216).
    static double keptInSingle(double value);

    // The text a value is typed as in the locale: the shortest decimal with its decimal mark and
    // without thousands marks ("0,125", "1957,31").
    static QString editText(double value, const QLocale &locale = QLocale());

private:
    bool isCurrency(const std::u32string &around) const;

    QLocale m_locale;
    QString m_currency;
    QChar m_decimalMark; // null: the locale's marks
    QChar m_groupMark;
    int m_maxDecimals = DefaultDecimals;
};

} // namespace vx
