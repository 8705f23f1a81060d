#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The catalogue's countries and keywords with their fixed catalogue numbers, read from
// tests/support/catalogue-table.tsv: the same table tools/ makes the shipped DatabaseInfo.dat from,
// so records served by the fake catalogue service match the countries and keywords of a new
// collection database.
namespace vxtest {

struct CatalogueEntry {
    int number = 0;
    QString code;                  // ISO alpha-2 (alpha-4 for a former country), or a keyword tag
    QString englishName;
    QMap<QString, QString> names;  // two-letter language code -> name, where the table gives one
    // The name in a language: the table's name, else the English name.
    QString name(const QString &languageCode) const;
};

struct CatalogueTable {
    QVector<CatalogueEntry> countries;
    QVector<CatalogueEntry> keywords;
    QStringList languages; // the table's language columns, English first
};

// Reads a table file; a missing or damaged file raises std::runtime_error.
CatalogueTable readCatalogueTable(const QString &path);

QString catalogueTablePath();
// Both lists in the table's order. A damaged table raises std::runtime_error.
const QVector<CatalogueEntry> &catalogueCountries();
const QVector<CatalogueEntry> &catalogueKeywords();
// The entry of that number, or nullptr.
const CatalogueEntry *catalogueCountry(int number);
const CatalogueEntry *catalogueKeyword(int number);
// The country of that ISO alpha-2 (or former alpha-4) code, or nullptr.
const CatalogueEntry *catalogueCountryByCode(const QString &code);

} // namespace vxtest
