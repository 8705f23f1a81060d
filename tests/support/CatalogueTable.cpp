/*
 * Reads a tab-separated table of countries and keywords into memory and answers lookups by number
 * or code. The lookups share one table, loaded on first use and kept until the program ends, so
 * the pointers and references they return stay valid that long. A damaged line stops the load with
 * an exception naming the line.
 */
#include "CatalogueTable.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <stdexcept>

namespace vxtest {

namespace {

// Returns a pointer into the list itself, or nullptr when no entry has the number.
const CatalogueEntry *find(const QVector<CatalogueEntry> &list, int number)
{
    for (const CatalogueEntry &e : list)
        if (e.number == number)
            return &e;
    return nullptr;
}

const CatalogueTable &table()
{
    // If reading throws, the static stays uninitialised and the next call tries again.
    static const CatalogueTable t = readCatalogueTable(catalogueTablePath());
    return t;
}

} // namespace

CatalogueTable readCatalogueTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error((QStringLiteral("Cannot read ") + path).toStdString());
    CatalogueTable table;
    QStringList &languages = table.languages;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before blank lines and comments are skipped, so error messages give the true
        // position in the file.
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(0) == QLatin1String("kind")) {
            // Column 3 is the English name, so languages[0] stands for it and field i belongs to
            // languages[i - 3].
            languages = fields.mid(3);
            continue;
        }
        bool ok = false;
        CatalogueEntry entry;
        entry.number = fields.value(1).toInt(&ok);
        entry.code = fields.value(2);
        entry.englishName = fields.value(3);
        // value() gives an empty string for a missing field, so short lines fail here too, as does
        // an entry ahead of the header line.
        if (!ok || entry.code.isEmpty() || entry.englishName.isEmpty() || languages.isEmpty())
            throw std::runtime_error(QStringLiteral("catalogue table line %1 is damaged").arg(lineNumber).toStdString());
        // Starts at the second language. Empty cells are not stored, which makes name() fall back
        // to English; cells beyond the header's languages are ignored.
        for (int i = 4; i < fields.size() && i - 3 < languages.size(); ++i)
            if (!fields[i].isEmpty())
                entry.names.insert(languages[i - 3], fields[i]);
        QVector<CatalogueEntry> *list = nullptr;
        if (fields[0] == QLatin1String("country"))
            list = &table.countries;
        else if (fields[0] == QLatin1String("keyword"))
            list = &table.keywords;
        else
            throw std::runtime_error(QStringLiteral("catalogue table line %1 has an unknown kind").arg(lineNumber).toStdString());
        // Checked within one list only, so a country and a keyword may share a number or code.
        for (const CatalogueEntry &e : *list)
            if (e.number == entry.number || e.code == entry.code)
                throw std::runtime_error(QStringLiteral("catalogue table line %1 repeats a number or code").arg(lineNumber).toStdString());
        list->append(entry);
    }
    return table;
}

QString CatalogueEntry::name(const QString &languageCode) const
{
    return names.value(languageCode, englishName);
}

QString catalogueTablePath() { return QStringLiteral(VX_SOURCE_DIR "/tests/support/catalogue-table.tsv"); }

const QVector<CatalogueEntry> &catalogueCountries() { return table().countries; }
const QVector<CatalogueEntry> &catalogueKeywords() { return table().keywords; }
const CatalogueEntry *catalogueCountry(int number) { return find(table().countries, number); }
const CatalogueEntry *catalogueKeyword(int number) { return find(table().keywords, number); }

const CatalogueEntry *catalogueCountryByCode(const QString &code)
{
    for (const CatalogueEntry &e : table().countries)
        if (e.code.compare(code, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

} // namespace vxtest
