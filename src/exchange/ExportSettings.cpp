/*
 * Turns lists of column names into one-line texts for a settings file and back. CommaText and
 * FromCommaText are a pair: the second splits what the first joined into the same entries. A list
 * read back then passes KnownFields or KnownSortFields, which keep only the names that
 * ParameterFieldNames reads from a parameter set.
 */
#include "exchange/ExportSettings.h"

#include "core/KvxSettings.h"
#include "platform/dataset/DataSet.h"

#include <QRegularExpression>

namespace ExportSettings {

namespace {

// Control characters count as blanks too, so a tab or line break separates entries as a space
// does.
bool isBlank(QChar c) { return c.unicode() <= ' '; }

// The export's spelling of a name, or an empty text for a name it does not offer.
QString knownName(const QString &name, const QStringList &known)
{
    for (const QString &k : known)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return QString();
}

} // namespace

QString FileName(int AExportType)
{
    return AExportType == HtmlExport ? Settings().IniExportHTMLUserSettings : Settings().IniExportTXTUserSettings;
}

QString CommaText(const QStringList &entries)
{
    QStringList out;
    for (const QString &entry : entries) {
        // Without quotes, a list of one empty entry would join to an empty text and come back as
        // no entries.
        bool quote = entry.isEmpty();
        for (QChar c : entry)
            quote = quote || isBlank(c) || c == QLatin1Char(',') || c == QLatin1Char('"');
        out << (quote ? QLatin1Char('"') + QString(entry).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"') : entry);
    }
    return out.join(QLatin1Char(','));
}

QStringList FromCommaText(const QString &text)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && isBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString entry;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            // A doubled quote adds one quote and goes on, a single one ends the entry; with no
            // closing quote the entry runs to the end of the text.
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != QLatin1Char(',') && !isBlank(text.at(i)))
                entry += text.at(i++);
        }
        out << entry;
        // Blanks and at most one comma end an entry, so "A B" gives two entries and "A,,B" three,
        // the middle one empty.
        skipBlanks();
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            if (i == n)
                out << QString(); // a comma at the end leaves an empty entry
        }
    }
    return out;
}

QChar Digit(const QString &digits, int position)
{
    return position >= 1 && position <= digits.size() ? digits.at(position - 1) : QChar();
}

QStringList ParameterFieldNames(vx::DataSet &set)
{
    QStringList out;
    const int field = set.fieldIndex(QStringLiteral("ParameterFieldName"));
    for (int row = 0; row < set.recordCount(); ++row)
        out << set.valueAt(row, field).toString();
    return out;
}

QStringList KnownFields(const QStringList &entries, const QStringList &known)
{
    QStringList out;
    for (const QString &entry : entries) {
        const QString name = knownName(entry.trimmed(), known);
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

QStringList KnownSortFields(const QStringList &entries, const QStringList &known)
{
    static const QRegularExpression desc(QStringLiteral("\\s+DESC\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QStringList seen;
    for (const QString &entry : entries) {
        QString name = entry;
        const bool descending = name.contains(desc);
        name.remove(desc);
        name = knownName(name.trimmed(), known);
        if (name.isEmpty() || seen.contains(name))
            continue;
        // Holds the bare names, as those in out may carry " DESC ". The first mention decides the
        // direction: "TITLE DESC " followed by "title" stays one descending entry.
        seen << name;
        out << (descending ? name + QStringLiteral(" DESC ") : name);
    }
    return out;
}

} // namespace ExportSettings
