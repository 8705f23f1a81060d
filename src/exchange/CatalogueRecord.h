#pragma once
// One record of the catalogue service as the values of a row of the scratch set of downloaded
// records. The conversion is a plain function of the record's fields and a snapshot of what it
// looks up, so it runs on any thread and is shared by every reader of catalogue records.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the conversion looks up, copied on the user-interface thread before a run.
struct CatalogueSnapshot {
    struct Country {
        int id = -1;
        QString name;
    };
    QHash<QString, Country> countries;   // catalogue country number -> local country row
    QHash<QString, QString> keywords;    // catalogue keyword number -> keyword name
    QSet<QString> heldUniqueNumbers;     // unique numbers of the items already in the collection
    QStringList omitWords;               // leading words the sort keys leave out
};

// The columns of one scratch row; a column the record gives no value for is absent.
struct CatalogueRow {
    QHash<QString, QVariant> values;

    QVariant value(const QString &column) const { return values.value(column); }
    bool has(const QString &column) const { return values.contains(column); }
    QString uniqueNumber() const { return values.value(QStringLiteral("UNIQUE_NUMBER")).toString(); }
};

// Fields a record of the search download and the web update must have at least.
constexpr int CatalogueRecordFieldCount = 27;

// Converts the fields of one record (each Base64 or empty). No value raises: a value that does not
// fit its column (a mintage that is no whole number, a unique number that is not at most nine
// digits, a date whose parts are not digits) leaves that column empty. The row gets a new ID and
// CHECKED false; IN_COLLECTION from the held numbers of the snapshot.
CatalogueRow ConvertCatalogueRecord(const QStringList &Fields, const CatalogueSnapshot &Snapshot);

// The records of one answer of the service that have enough fields, converted in order.
QVector<CatalogueRow> ConvertCatalogueAnswer(const QString &Answer, const CatalogueSnapshot &Snapshot);

// The catalogue countries and keywords of the lookup lists and the settings' omitted words; the
// held unique numbers are left to the reader of the database. Runs on the user-interface thread.
CatalogueSnapshot CatalogueSnapshotOfLookups();
