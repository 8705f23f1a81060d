#pragma once
// The sample-data file (Resource/SampleData.dat) that a new database is filled from. Kept free of
// the database layer, so that the generator of the shipped files (tools/) writes through it too.
//
// Layout: lines end in CR LF. Each item is 20 fields, each starting on a new line, then a line
// "-----". Fields 0 to 15 are texts in the six-bit code, each followed by ";". Fields 16 to 19 are
// the front and back pictures (small, large) in standard Base64 with "=" fill, a CR LF after every
// 76th character; 16 to 18 are followed by ";", 19 is not. A text beyond Latin-1 (which the six-bit
// code cannot carry) is written as "\uXXXX" escapes and a backslash as "\\"; the reader turns them
// back, so any text reads back exactly.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

struct SampleDataRecord {
    // 0 name, 1 the country's catalogue number, 2 series, 3 year of issue, 4 denomination,
    // 5 currency, 6 mintage, 7 size, 8 catalogue number, 9 first year, 10 first date (yyyy-mm-dd),
    // 11 last year, 12 last date, 13 the item's catalogue number, 14 its keywords' catalogue
    // numbers joined by ",", 15 its status identifiers joined by ","
    std::array<QString, 16> Texts;
    // front small, front large, back small, back large (JPEG bytes; empty for none)
    std::array<QByteArray, 4> Pictures;
};

// A text field as written (escaped, then in the six-bit code) and as read back.
QString EncodeSampleText(const QString &Text);
QString DecodeSampleText(const QString &Coded);

// The file's bytes for the records.
QByteArray SampleDataBytes(const QList<SampleDataRecord> &Records);

// Writes the file under a temporary name beside it and renames it when whole; an existing file is
// replaced. False with the reason in Error when it cannot be written (nothing is left behind).
// (In a file of its own, SampleDataFileWrite.cpp: the resource tool writes the file its own way.)
bool WriteSampleDataFile(const QString &FileName, const QList<SampleDataRecord> &Records, QString *Error = nullptr);

// The identifier that the status with system index SysIndex (1 have .. 4 sell) has in a new database.
int NewDatabaseStatusId(int SysIndex);
