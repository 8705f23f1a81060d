#pragma once
// Database management: the program's resource data files (the six-bit text code, the catalogue's
// countries and keywords in DatabaseInfo.dat, the sample items in SampleData.dat) and loading them
// into a collection database.

#include <QString>
#include <QStringList>

namespace vx {
class FbConnection;
}

// ---------------------------------------------------------------------------------------------
// The six-bit text code of the resource files
// ---------------------------------------------------------------------------------------------

// The 64 symbols of the code, symbol i standing for the six-bit value i.
extern const char ResourceTextAlphabet[65];

// Each character (code 0-255) as 8 bits, most significant bit first, written as six-bit symbols;
// the last symbol holds the remaining 2 or 4 bits left-aligned. No padding: 1 character gives 2
// symbols, 2 give 3, 3 give 4. A character above code 255 raises std::invalid_argument (such
// text travels JSON-escaped as \uXXXX).
QString EncodeResourceText(const QString &Text);
// The reverse; the first character outside the alphabet ends the text and leftover bits are
// dropped. Never fails: undecodable input gives a shorter text. Each decoded byte becomes the
// character of that code (0-255).
QString DecodeResourceText(const QString &Text);

// ---------------------------------------------------------------------------------------------
// DatabaseInfo.dat
// ---------------------------------------------------------------------------------------------

// Sections of DatabaseInfo.dat, announced by a line of their name.
enum TDatabaseInfoSection {
    disNone = -1,
    disCountry = 1,         // "COUNTRY": number|name
    disKeywords = 2,        // "KEYWORDS": number|name
    disCountryLanguage = 3, // "COUNTRY_LANGUAGE": language|number|name
    disKeywordsLanguage = 4 // "KEYWORDS_LANGUAGE": language|number|name
};

// 1-4 for the four section lines (trimmed, exact case), -1 for any other line.
int DatabaseInfoSection(const QString &Line);

// One data line of a section, its fields unescaped and trimmed.
struct TDatabaseInfoRow {
    int Section = disNone;
    int Number = 0;     // the catalogue number
    QString Name;       // the name (English in sections 1 and 2)
    QString Language;   // two-letter language code (sections 3 and 4)
};

// Splits a decoded data line at '|'. A line that lacks a field, or whose number is not an
// integer, raises std::invalid_argument naming the line; so does a section outside 1-4.
TDatabaseInfoRow ParseDatabaseInfoLine(const QString &Line, int Section);

// The INSERT statement for one data line, its texts as quoted SQL literals.
QString DatabaseInfoInsertSql(const QString &Line, int Section);

// Resource/DatabaseInfo.dat and Resource/SampleData.dat beside the program.
QString DatabaseInfoFileName();
QString SampleDataFileName();

// Which sections LoadDatabaseInfo writes.
enum class TDatabaseInfoParts {
    All,          // countries, keywords and their names per language
    LanguagesOnly // only the names per language (sections 3 and 4)
};

// Reads DatabaseInfo.dat (six-bit coded lines; lines before the first section line are ignored)
// and inserts its rows through one prepared statement per table in one transaction on
// Connection, which is committed at the end. A file that cannot be read, one without any section
// line (another program's file), a malformed line or a failed insert raises (std::runtime_error, std::invalid_argument or vx::FbError) and leaves the
// database as it was. Returns the number of rows inserted.
int LoadDatabaseInfo(vx::FbConnection &Connection, const QString &FileName,
                     TDatabaseInfoParts Parts = TDatabaseInfoParts::All);
