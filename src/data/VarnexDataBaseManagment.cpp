/*
 * Fills the country and keyword tables and their language tables from a coded resource file.
 * LoadDatabaseInfo decodes one line at a time; a line either announces a section, which holds
 * until the next announcement, or is parsed and inserted into that section's table. All rows go
 * into one transaction that is committed at the end, so a malformed line leaves none of them
 * behind. DatabaseInfoInsertSql gives the same insert as finished SQL text.
 */
#include "VarnexDataBaseManagment.h"

#include "core/KvxFunctions.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <memory>
#include <stdexcept>

namespace {

// The order is fixed: DatabaseInfoSection returns the position plus one, which has to equal the
// dis constants that sectionTable switches on.
const char *const SectionNames[] = {"COUNTRY", "KEYWORDS", "COUNTRY_LANGUAGE", "KEYWORDS_LANGUAGE"};

// The table each section fills.
const char *sectionTable(int Section)
{
    switch (Section) {
    case disCountry: return "BAN_COUNTRY";
    case disKeywords: return "BAN_KEYWORDS";
    case disCountryLanguage: return "BAN_COUNTRY_LANGUAGE";
    case disKeywordsLanguage: return "BAN_KEYWORDS_LANGUAGE";
    }
    // The null pointer marks a number that is no section; ParseDatabaseInfoLine tests for it
    // before reading any field.
    return nullptr;
}

bool isLanguageSection(int Section) { return Section == disCountryLanguage || Section == disKeywordsLanguage; }

// Trimming comes after unescaping, so blanks that were written as escapes at either end go too.
QString unescaped(const QString &Field) { return QString::fromUtf8(JsonUnescape(Field)).trimmed(); }

[[noreturn]] void malformed(const QString &Line, const QString &why)
{
    throw std::invalid_argument(QStringLiteral("DatabaseInfo.dat: %1: \"%2\"").arg(why, Line).toStdString());
}

// The insert statement of a section with the values as '?' parameters (number, name[, language]).
QString insertStatement(int Section)
{
    // Both forms take three parameters with the number first and the name second, so the loader
    // can bind them alike.
    if (isLanguageSection(Section))
        return QStringLiteral("INSERT INTO %1 (UNIQUE_NUMBER, NAME, LANGUAGE) VALUES (?, ?, ?)")
            .arg(QLatin1String(sectionTable(Section)));
    return QStringLiteral("INSERT INTO %1 (SYS, UNIQUE_NUMBER, NAME, NAME_EN) VALUES (1, ?, ?, ?)")
        .arg(QLatin1String(sectionTable(Section)));
}

} // namespace

int DatabaseInfoSection(const QString &Line)
{
    const QString trimmed = Line.trimmed();
    for (int i = 0; i < 4; ++i)
        if (trimmed == QLatin1String(SectionNames[i]))
            return i + 1;
    return disNone;
}

TDatabaseInfoRow ParseDatabaseInfoLine(const QString &Line, int Section)
{
    if (!sectionTable(Section))
        throw std::invalid_argument(QStringLiteral("DatabaseInfo.dat: no section %1").arg(Section).toStdString());
    const QStringList fields = Line.split(QLatin1Char('|'));
    // A language line reads "language|number|name" and the others "number|name", so the number is
    // at index 1 or 0, and at least three or two fields are needed. Further fields are ignored.
    const int first = isLanguageSection(Section) ? 1 : 0; // index of the number
    if (fields.size() < first + 2)
        malformed(Line, QStringLiteral("a field is missing"));
    TDatabaseInfoRow row;
    row.Section = Section;
    bool ok = false;
    row.Number = fields[first].trimmed().toInt(&ok);
    if (!ok)
        malformed(Line, QStringLiteral("the catalogue number is not a number"));
    row.Name = unescaped(fields[first + 1]);
    if (first == 1)
        row.Language = unescaped(fields[0]);
    return row;
}

QString DatabaseInfoInsertSql(const QString &Line, int Section)
{
    const TDatabaseInfoRow row = ParseDatabaseInfoLine(Line, Section);
    const QString name = vx::sqlQuoted(row.Name);
    // Name and language are filled in by one arg call, so a "%4" inside a name is not taken for
    // the language's place.
    if (isLanguageSection(Section))
        return QStringLiteral("INSERT INTO  %1  (UNIQUE_NUMBER, NAME, LANGUAGE) VALUES (%2,%3,%4);")
            .arg(QLatin1String(sectionTable(Section)))
            .arg(row.Number)
            .arg(name, vx::sqlQuoted(row.Language));
    // The place %3 occurs twice, so the one name fills both NAME and NAME_EN.
    return QStringLiteral("INSERT INTO  %1  (SYS, UNIQUE_NUMBER, NAME, NAME_EN) VALUES (1,%2,%3,%3);")
        .arg(QLatin1String(sectionTable(Section)))
        .arg(row.Number)
        .arg(name);
}

QString DatabaseInfoFileName()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resource/DatabaseInfo.dat"));
}

QString SampleDataFileName()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resource/SampleData.dat"));
}

int LoadDatabaseInfo(vx::FbConnection &Connection, const QString &FileName, TDatabaseInfoParts Parts)
{
    QFile file(FileName);
    // Opened before the connection is touched, so an unreadable file is reported without any
    // database work.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1\r\nCannot be read: %2").arg(FileName, file.errorString()).toStdString());

    Connection.ensureOpen();
    vx::FbTransaction tr(Connection);
    std::unique_ptr<vx::FbStatement> statements[4]; // one prepared insert per table, made when first needed
    int section = disNone;
    int inserted = 0;
    bool sectionSeen = false;
    while (!file.atEnd()) {
        // Section names are coded like the data, so every line is decoded before it is tested.
        const QString line = DecodeResourceText(QString::fromLatin1(file.readLine()));
        const int announced = DatabaseInfoSection(line);
        if (announced != disNone) {
            section = announced;
            sectionSeen = true;
            continue;
        }
        // Lines ahead of the first section name are passed over, as are blank ones.
        if (section == disNone || line.trimmed().isEmpty())
            continue;
        // Skipped before parsing, so a malformed line in a section that is not wanted raises no
        // error.
        if (Parts == TDatabaseInfoParts::LanguagesOnly && !isLanguageSection(section))
            continue;
        const TDatabaseInfoRow row = ParseDatabaseInfoLine(line, section);
        std::unique_ptr<vx::FbStatement> &st = statements[section - 1];
        if (!st)
            st = std::make_unique<vx::FbStatement>(tr, insertStatement(section));
        st->bind(0, row.Number);
        st->bind(1, row.Name);
        // The third parameter is LANGUAGE in the language tables and NAME_EN in the others, which
        // start with the same text as NAME.
        st->bind(2, isLanguageSection(section) ? row.Language : row.Name);
        st->execute();
        ++inserted;
    }
    // A file without any section name is an error, whereas one with sections but no rows returns
    // 0.
    if (!sectionSeen)
        throw std::runtime_error(QStringLiteral("%1\r\nThe file holds no catalogue data.").arg(FileName).toStdString());
    // The statements were made on tr, so they are released before it is committed. When an
    // exception leaves the function they also go first, being declared after it.
    for (auto &st : statements)
        st.reset();
    tr.commit();
    return inserted;
}
