#pragma once
// The rules by which a record of the catalogue service updates a held item: which columns take
// which values, under the field flags of the update and its mode, and the change lines of the
// update log. A plain function of the stored values, the record's fields and the catalogue lists;
// it reads and writes nothing.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>

// The fifteen fields the user may leave out, in the order of the field picker's rows.
enum class WebUpdateField {
    Name, Country, Series, WorldPaperMoneyNo, IssuedYear, IssuedDate, LastIssuedYear, LastIssuedDate,
    Denomination, Currency, Size, Mintage, Keywords, Composition, Printer, Count
};

struct WebUpdateFlags {
    std::array<bool, size_t(WebUpdateField::Count)> on{};
    WebUpdateFlags() { on.fill(true); }
    bool operator[](WebUpdateField f) const { return on[size_t(f)]; }
    void set(WebUpdateField f, bool value) { on[size_t(f)] = value; }
};

// The catalogue rows the rules look up (the system countries and keywords of the open database).
struct WebUpdateLookups {
    struct Row {
        int id = 0;
        QString name;
    };
    QHash<QString, Row> countries; // by catalogue number
    QHash<QString, Row> keywords;  // by catalogue number
    QStringList omitWords;         // leading words the sort keys leave out
};

// The stored item: its columns and the catalogue numbers of its linked catalogue keywords.
struct WebUpdateItem {
    QHash<QString, QVariant> values;
    QSet<QString> keywordNumbers;
    QVariant value(const char *column) const { return values.value(QLatin1String(column)); }
};

struct WebUpdateChanges {
    QHash<QString, QVariant> columns; // new values of the item's columns
    QVector<int> addedKeywords;       // keyword IDs to link to the item
    QString log;                      // the change lines, each ended by CR LF
    bool isEmpty() const { return columns.isEmpty() && addedKeywords.isEmpty(); }
};

// fields: the record's raw fields (Base64, as the service sends them); onlyEmpty: "Edit only empty
// fields". A value that cannot be stored (an impossible date, a year or mintage that is no whole
// number, a denomination without a number for its sort value, picture bytes that are no picture)
// leaves its column as it was; the other fields still apply.
WebUpdateChanges WebUpdateRules(const WebUpdateItem &item, const QStringList &fields, const WebUpdateFlags &flags,
                                bool onlyEmpty, const WebUpdateLookups &lookups);
