#include "CatalogueTable.h"
#include "TestSupport.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <stdexcept>

namespace vxtest {

namespace {

struct Table {
    QVector<CatalogueEntry> countries;
    QVector<CatalogueEntry> keywords;
};

Table readTable()
{
    QFile file(catalogueTablePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("Cannot read " + catalogueTablePath()).toStdString());
    Table table;
    QStringList languages;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(0) == QLatin1String("kind")) {
            languages = fields.mid(3);
            continue;
        }
        bool ok = false;
        CatalogueEntry entry;
        entry.number = fields.value(1).toInt(&ok);
        entry.code = fields.value(2);
        entry.englishName = fields.value(3);
        if (!ok || entry.code.isEmpty() || entry.englishName.isEmpty() || languages.isEmpty())
            throw std::runtime_error(QStringLiteral("catalogue table line %1 is damaged").arg(lineNumber).toStdString());
        for (int i = 4; i < fields.size() && i - 3 < languages.size(); ++i)
            if (!fields[i].isEmpty())
                entry.names.insert(languages[i - 3], fields[i]);
        if (fields[0] == QLatin1String("country"))
            table.countries.append(entry);
        else if (fields[0] == QLatin1String("keyword"))
            table.keywords.append(entry);
        else
            throw std::runtime_error(QStringLiteral("catalogue table line %1 has an unknown kind").arg(lineNumber).toStdString());
    }
    return table;
}

const Table &table()
{
    static const Table t = readTable();
    return t;
}

const CatalogueEntry *find(const QVector<CatalogueEntry> &list, int number)
{
    for (const CatalogueEntry &e : list)
        if (e.number == number)
            return &e;
    return nullptr;
}

} // namespace

QString CatalogueEntry::name(const QString &languageCode) const
{
    return names.value(languageCode, englishName);
}

QString catalogueTablePath() { return sourceDir() + QStringLiteral("/tests/support/catalogue-table.tsv"); }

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
