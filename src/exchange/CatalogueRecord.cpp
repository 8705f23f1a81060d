/*
 * Decodes catalogue records into the column values of scratch rows. ConvertCatalogueAnswer splits
 * an answer into records and passes the long enough ones to ConvertCatalogueRecord, which fills a
 * row through RowBuilder. Countries, keyword names, omitted words and held numbers come only from
 * the snapshot, so it has to be complete before a conversion starts; without held numbers every
 * row counts as not in the collection. Columns derived from others are read back from the row and
 * therefore set after them.
 */
#include "exchange/CatalogueRecord.h"

#include "core/KvxFunctions.h"
#include "core/KvxWebService.h"
#include "data/CollectionRecordRules.h"
#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnexList.h"
#include "platform/dataset/DataSet.h"

#include <functional>

#include <QLocale>

namespace Rules = CollectionRecordRules;

namespace {

// Field positions of a catalogue record.
enum Pos {
    // The order within a picture side matters: setPictures reads flag, address, small and large
    // picture at firstPos to firstPos + 3. The highest position, 26, is what makes
    // CatalogueRecordFieldCount 27.
    posUniqueNumber = 0, posName, posCountry, posSeries, posCatalogCodes, posWorldPaperMoney, posFirstYear,
    posFirstDate, posLastYear, posLastDate, posMintage, posCurrency, posDenomination, posSize, posKeywords,
    posFrontExists, posFrontUrl, posFrontSmall, posFrontLarge, posBackExists, posBackUrl, posBackSmall,
    posBackLarge, posComposition = 25, posPrinter = 26,
};

// Writes decoded fields into a row it does not own: the field list and the row are held by
// reference and must outlive the builder.
class RowBuilder {
public:
    RowBuilder(const QStringList &fields, CatalogueRow &row) : m_fields(fields), m_row(row) {}

    // A position past the end reads as a blank field, so a short list leaves columns absent
    // instead of failing.
    QString field(int pos) const { return pos < m_fields.size() ? m_fields.at(pos) : QString(); }
    // The decoded text of a field; empty when the field is blank.
    QString text(int pos) const { return CatalogueFieldText(field(pos)); }
    // A null value leaves the column absent, while false and -1 are stored. Setting a column again
    // replaces its value, which setIssue relies on.
    void set(const char *column, const QVariant &value)
    {
        if (!value.isNull())
            m_row.values.insert(QString::fromLatin1(column), value);
    }
    // An absent column reads as an empty text.
    QString get(const char *column) const { return m_row.values.value(QString::fromLatin1(column)).toString(); }

    // A text column, set only when the field holds a value.
    QString setText(const char *column, int pos)
    {
        const QString value = text(pos);
        if (!value.isEmpty())
            set(column, value);
        // The text is returned even when blank, so that the caller can decide whether to derive
        // further columns from it.
        return value;
    }

    // A name or series with its sort key, each with a capital first letter.
    void setNameAndSortKey(const char *column, const char *sortColumn, int pos, const QStringList &omitWords)
    {
        // The sort key is made from the decoded text, not from the capitalised one. If nothing is
        // left of it, the name is kept and the sort column stays absent.
        const QString value = text(pos);
        if (value.isEmpty())
            return;
        set(column, Rules::CapitalFirstLetter(value).trimmed());
        const QString sortKey = Rules::SortKey(value, omitWords).trimmed();
        if (!sortKey.isEmpty())
            set(sortColumn, sortKey);
    }

    // A year of issue and its date: the date replaces the year in the shown text; the stored date
    // only from a "yyyy-mm-dd" text whose three parts are digits.
    void setIssue(const char *yearColumn, const char *showColumn, const char *dateColumn, int yearPos, int datePos)
    {
        const QString year = text(yearPos);
        if (!year.isEmpty()) {
            set(yearColumn, year);
            set(showColumn, year);
        }
        const QString date = text(datePos);
        if (date.isEmpty())
            return;
        set(showColumn, date);
        // Up to four characters cannot hold a full date: such a text is shown but gives no stored
        // date.
        if (date.size() <= 4)
            return;
        // Takes the parts by position and skips the characters between them unchecked:
        // "1998/05/12" gives "1998", "05" and "12", stored as "1998-05-12".
        const QStringList parts{date.mid(0, 4).trimmed(), date.mid(5, 2).trimmed(), date.mid(8, 2).trimmed()};
        for (const QString &part : parts)
            if (!IsDigits(part))
                return;
        set(dateColumn, parts.join(QLatin1Char('-')));
    }

    // A picture side: it exists only when flagged and both sizes came.
    void setPictures(const char *existsColumn, const char *urlColumn, const char *smallColumn, const char *largeColumn,
                     int firstPos)
    {
        // Without the flag the address and both pictures stay absent, whatever their fields hold.
        if (!CatalogueFieldFlag(field(firstPos))) {
            set(existsColumn, false);
            return;
        }
        // The address is kept even when the picture bytes turn out to be incomplete.
        setText(urlColumn, firstPos + 1);
        const QByteArray small = CatalogueFieldBytes(field(firstPos + 2));
        const QByteArray large = CatalogueFieldBytes(field(firstPos + 3));
        // One size alone counts as no picture: the side is marked as not existing and neither size
        // is stored.
        const bool both = !small.isEmpty() && !large.isEmpty();
        set(existsColumn, both);
        if (both) {
            set(smallColumn, small);
            set(largeColumn, large);
        }
    }

private:
    const QStringList &m_fields;
    CatalogueRow &m_row;
};

} // namespace

// Fills the row in steps whose order matters at the end: NAME_YEAR, DENOMINATION_SHOW and
// IN_COLLECTION use columns set earlier. Converting the same record twice gives rows with
// different IDs.
CatalogueRow ConvertCatalogueRecord(const QStringList &Fields, const CatalogueSnapshot &Snapshot)
{
    CatalogueRow row;
    RowBuilder b(Fields, row);
    b.set("CHECKED", false);
    b.set("ID", Rules::NewGuidText());

    // the column holds at most nine digits: anything else is no unique number
    const QString unique = b.text(posUniqueNumber);
    if (IsDigits(unique) && unique.size() <= 9)
        b.set("UNIQUE_NUMBER", unique);

    b.setNameAndSortKey("NAME", "NAME_SORT", posName, Snapshot.omitWords);

    // The country number is kept even when the snapshot does not know it; COU_ID is then -1 and
    // COU_NAME absent. A record without a country number has none of the three columns.
    const QString country = b.setText("COU_UNIQUE_NUMBER", posCountry);
    if (!country.isEmpty()) {
        const auto it = Snapshot.countries.constFind(country);
        if (it != Snapshot.countries.cend()) {
            b.set("COU_ID", it->id);
            b.set("COU_NAME", it->name);
        } else {
            b.set("COU_ID", -1);
        }
    }

    b.setNameAndSortKey("SERIES", "SERIES_SORT", posSeries, Snapshot.omitWords);
    b.setText("CATALOG_CODES", posCatalogCodes);
    const QString wpm = b.setText("WORLD_PAPER_MONEY_NUMBER", posWorldPaperMoney);
    if (!wpm.isEmpty())
        b.set("WORLD_PAPER_MONEY_NUMBER_K", Rules::WorldPaperMoneyNumberK(wpm));

    b.setIssue("FIRST_ISSUED_YEAR", "FIRST_ISSUED_DATE_SHOW", "FIRST_ISSUED_DATE", posFirstYear, posFirstDate);
    b.setIssue("LAST_ISSUED_YEAR", "LAST_ISSUED_DATE_SHOW", "LAST_ISSUED_DATE", posLastYear, posLastDate);

    const QString mintage = b.text(posMintage);
    if (!mintage.isEmpty()) {
        bool ok = false;
        // The C locale reads the number alike on every system, whatever the user's number format
        // is. A text that is no whole number clears ok and leaves MINTAGE absent.
        const qlonglong value = QLocale::c().toLongLong(mintage, &ok);
        if (ok)
            b.set("MINTAGE", value);
    }

    // One leading dash is dropped with the blanks after it: "- Franc" becomes "Franc", and a lone
    // "-" leaves the column absent.
    QString currency = b.text(posCurrency);
    if (currency.startsWith(QLatin1Char('-')))
        currency = currency.mid(1).trimmed();
    if (!currency.isEmpty())
        b.set("CURRENCY", currency);

    const QString denomination = b.setText("DENOMINATION", posDenomination);
    if (!denomination.isEmpty())
        b.set("DENOMINATION_SORT", Rules::DenominationSort(denomination));

    b.setText("SIZE", posSize);

    // the keyword numbers in the form the merge reads them, and their names for the result window
    QStringList numbers, names;
    // Keeps the first occurrence of each number in the record's order: "12| 7|12|x" gives "12|7".
    // A number the snapshot has no name for stays in KEYWORDS_ID, so KEYWORDS may hold fewer
    // entries.
    for (const QString &token : b.text(posKeywords).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString number = token.trimmed();
        if (!IsDigits(number) || numbers.contains(number))
            continue;
        numbers << number;
        const QString name = Snapshot.keywords.value(number);
        if (!name.isEmpty())
            names << name;
    }
    if (!numbers.isEmpty())
        b.set("KEYWORDS_ID", numbers.join(QLatin1Char('|')));
    if (!names.isEmpty())
        b.set("KEYWORDS", names.join(QStringLiteral(", ")));

    b.setPictures("IMAGE_FRONT_EXISTS", "IMAGE_FRONT_URL", "IMAGE_FRONT_SMALL", "IMAGE_FRONT_LARGE", posFrontExists);
    b.setPictures("IMAGE_BACK_EXISTS", "IMAGE_BACK_URL", "IMAGE_BACK_SMALL", "IMAGE_BACK_LARGE", posBackExists);

    b.setText("COMPOSITION", posComposition);
    b.setText("PRINTER", posPrinter);

    // Read back from the row to get the capitalised, trimmed name rather than the raw field.
    const QString name = b.get("NAME");
    if (!name.trimmed().isEmpty())
        b.set("NAME_YEAR", Rules::NameYear(name, b.get("FIRST_ISSUED_YEAR"), b.get("LAST_ISSUED_YEAR")));
    const QString shownDenomination = b.get("DENOMINATION").trimmed();
    if (!shownDenomination.isEmpty()) {
        const QString shownCurrency = b.get("CURRENCY").trimmed();
        // "10" with the currency "Francs" shows as "10 Francs"; without a currency the
        // denomination stands alone.
        b.set("DENOMINATION_SHOW", shownCurrency.isEmpty()
                                       ? shownDenomination
                                       : (shownDenomination + QLatin1Char(' ') + shownCurrency).trimmed());
    }

    // A unique number refused above reads as empty here, so such a record is never marked as held.
    // The column is 1 or -1, not a boolean.
    const QString held = row.uniqueNumber();
    b.set("IN_COLLECTION", !held.isEmpty() && Snapshot.heldUniqueNumbers.contains(held) ? 1 : -1);
    return row;
}

// Records with fewer than 27 fields are skipped, so the result can be shorter than the answer and
// an index in it need not match the record's place there.
QVector<CatalogueRow> ConvertCatalogueAnswer(const QString &Answer, const CatalogueSnapshot &Snapshot)
{
    QStringList records, fields;
    ParseRecordList(Answer, records);
    QVector<CatalogueRow> rows;
    for (const QString &record : records) {
        ParseFieldList(record, fields);
        if (fields.size() >= CatalogueRecordFieldCount)
            rows.append(ConvertCatalogueRecord(fields, Snapshot));
    }
    return rows;
}

// Copies the lookups into plain containers, so that a conversion no longer touches the data sets.
// Without the list module only the omitted words are filled.
CatalogueSnapshot CatalogueSnapshotOfLookups()
{
    CatalogueSnapshot snapshot;
    snapshot.omitWords = Settings().SortOmitWord.value_or(QStringList());
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnexList)
        return snapshot;
    // Walks a whole list and hands each row to take. A missing or closed list adds nothing.
    const auto read = [](vx::DataSet *set, const std::function<void(vx::DataSet &)> &take) {
        if (!set || !set->isActive())
            return;
        // The place is remembered before the walk and restored before the controls are enabled
        // again, so bound controls do not follow the walk.
        const vx::Bookmark here = set->bookmark();
        set->disableControls();
        for (set->first(); !set->eof(); set->next())
            take(*set);
        set->gotoBookmark(here);
        set->enableControls();
    };
    read(ctx.DMVarnexList->tabCountrySys, [&](vx::DataSet &s) {
        // The number is trimmed because it is the lookup key; rows without one are left out, and
        // of two rows with the same number the later wins.
        const QString number = s.value(QStringLiteral("UNIQUE_NUMBER")).toString().trimmed();
        if (!number.isEmpty())
            snapshot.countries.insert(number, {s.value(QStringLiteral("ID")).toInt(), s.value(QStringLiteral("NAME")).toString()});
    });
    read(ctx.DMVarnexList->tabKeywordsSys, [&](vx::DataSet &s) {
        const QString number = s.value(QStringLiteral("UNIQUE_NUMBER")).toString().trimmed();
        if (!number.isEmpty())
            snapshot.keywords.insert(number, s.value(QStringLiteral("NAME")).toString());
    });
    return snapshot;
}
