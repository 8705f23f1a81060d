/*
 * Compares the encoded fields of one service record with a stored item and collects the
 * differences as column values, keyword IDs and log lines. WebUpdateRules makes one Rules object
 * and goes through the fields by their fixed positions, so the position numbers must match the
 * order in which the service sends them. A typical rule asks runs, skips a blank field, decodes
 * it, compares it with the stored value and only on a difference writes to the shared out. The
 * order of the calls is also the order of the log lines.
 */
#include "exchange/WebUpdateRules.h"

#include "core/KvxFunctions.h"
#include "core/KvxWebService.h"
#include "data/CollectionRecordRules.h"
#include "platform/image/ImageFormat.h"

#include <QDate>
#include <QLocale>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Doubles inner quotes so the end of a value stays recognisable in the log: O'Neil becomes
// 'O''Neil'.
QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Changes only a to z, so "bank" and "BANK" become equal while "é" and "É" still differ.
QString upperAtoZ(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

// Brings a column value to the text form used for comparing and logging. Null becomes empty text,
// which is what makes a column count as blank in runs; a stored 0 becomes "0" and counts as
// filled.
QString stored(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The time of day is dropped, so a date stored with a time compares equal to the plain date.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString().trimmed();
}

// "yyyy-mm-dd" from the parts at 1-4, 6-7 and 9-10; an invalid date when they are no date.
QDate recordDate(const QString &text)
{
    // A bare year such as "1998" is no full date and is refused here.
    if (text.size() <= 4)
        return {};
    const QString y = text.mid(0, 4).trimmed(), m = text.mid(5, 2).trimmed(), d = text.mid(8, 2).trimmed();
    if (y.isEmpty() || m.isEmpty() || d.isEmpty())
        return {};
    // Parts padded with blanks are accepted: "1998/ 3/ 7" gives 1998, 3 and 7 and is read as
    // 1998-03-07. An impossible day such as 1999-02-30 comes back as an invalid date.
    return QDate::fromString(y + u'-' + m.rightJustified(2, u'0') + u'-' + d.rightJustified(2, u'0'), QStringLiteral("yyyy-MM-dd"));
}

// Gives nothing for text such as "12.5" or "1990s" and for values beyond limit in either
// direction, so callers can narrow the result to the column's type without overflow.
std::optional<qint64> wholeNumber(const QString &text, qint64 limit)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n > limit || n < -limit)
        return std::nullopt;
    return n;
}

QString capitalFirst(const QString &text)
{
    return CollectionRecordRules::CapitalFirstLetter(text).trimmed();
}

// Holds references to the arguments of WebUpdateRules and must not outlive that call; out is the
// only member the rules change.
struct Rules {
    const WebUpdateItem &item;
    const QStringList &fields;
    const WebUpdateFlags &flags;
    bool onlyEmpty;
    const WebUpdateLookups &lookups;
    WebUpdateChanges out;

    // A record with fewer fields reads as blank at the end. The rules test raw(i) before they use
    // fields[i], and that test is also their bounds check, so keep it first.
    QString raw(int i) const { return i < fields.size() ? fields[i].trimmed() : QString(); }
    // The rule may run: its flag is on, and under "only empty fields" its column is blank.
    bool runs(WebUpdateField flag, const char *column) const
    {
        if (!flags[flag])
            return false;
        return !onlyEmpty || !column || stored(item.value(column)).isEmpty();
    }
    void line(const char *label, const QString &before, const QString &after)
    {
        // Gives, for example, "  NAME: 'Old' --> 'New'"; the colon and the blank belong to the
        // label.
        out.log += QStringLiteral("  ") + QLatin1String(label) + quoted(before) + QStringLiteral(" --> ") + quoted(after) + kCrLf;
    }
    // A text field: decoded, cut, compared (plainly or without the case of a to z) and written.
    bool text(int field, WebUpdateField flag, const char *column, int cut, bool caseless, const char *label)
    {
        // A blank field means the record has nothing to say, so it never erases a stored value.
        if (!runs(flag, column) || raw(field).isEmpty())
            return false;
        const QString now = TrimCopy(CatalogueFieldText(fields[field]), cut);
        const QString before = stored(item.value(column));
        // With caseless set, "BANK" against a stored "Bank" is no change and the user's spelling
        // stays.
        if (caseless ? upperAtoZ(now) == upperAtoZ(before) : now == before)
            return false;
        out.columns.insert(QLatin1String(column), now);
        line(label, before, now);
        // True tells the caller that out.columns now holds a new value, from which it can derive
        // the dependent columns.
        return true;
    }
    // For a column with a sort key. text stores the decoded value first; it is then replaced by
    // its capitalised form, and the sort key is made from the same text without its omit word.
    // When text reports no change, both columns keep their values.
    void nameLike(int field, WebUpdateField flag, const char *column, const char *sortColumn, const char *label)
    {
        if (!text(field, flag, column, 200, true, label))
            return;
        const QString now = out.columns.value(QLatin1String(column)).toString();
        out.columns.insert(QLatin1String(column), capitalFirst(now));
        out.columns.insert(QLatin1String(sortColumn), capitalFirst(SortNameWithoutOmitWord(now, lookups.omitWords)));
    }
    void date(int field, WebUpdateField flag, const char *column, const char *label)
    {
        if (!runs(flag, column) || raw(field).isEmpty())
            return;
        const QDate d = recordDate(CatalogueFieldText(fields[field]));
        if (!d.isValid())
            return;
        // An empty column gives an invalid date here, which never equals the valid d, so the new
        // date is written.
        const QDate before = item.value(column).toDate();
        if (before == d)
            return;
        out.columns.insert(QLatin1String(column), d);
        line(label, stored(item.value(column)), d.toString(QStringLiteral("yyyy-MM-dd")));
    }
    // The first column in written is the one compared and logged; on a change the columns in the
    // list take the same number.
    void number(int field, WebUpdateField flag, const char *column, const QStringList &written, qint64 limit, const char *label)
    {
        if (!runs(flag, column) || raw(field).isEmpty())
            return;
        const QString now = CatalogueFieldText(fields[field]);
        const QString before = stored(item.value(written.first().toLatin1().constData()));
        if (now == before)
            return;
        const std::optional<qint64> n = wholeNumber(now, limit);
        if (!n)
            return; // no whole number: the column keeps its value
        // The limit also picks the stored type: a limit above the 32-bit maximum of 2147483647, as
        // for the mintage, keeps 64 bits, while a year is stored as int.
        for (const QString &c : written)
            out.columns.insert(c, limit > 2147483647LL ? QVariant(*n) : QVariant(int(*n)));
        line(label, before, now);
    }
    // Adds a picture only where the item has none: a non-zero exists column ends the rule, so a
    // picture already there is not replaced. The field flags and the onlyEmpty mode are not
    // consulted.
    void picture(int flagField, int smallField, int largeField, const char *exists, const char *smallColumn, const char *largeColumn,
                 const char *label)
    {
        const QVariant has = item.value(exists);
        if ((!has.isNull() && has.toInt() != 0) || raw(flagField).isEmpty() || !CatalogueFieldFlag(fields[flagField]))
            return;
        // Both sizes must be present, since the exists mark, the small and the large picture are
        // written together or not at all.
        if (raw(smallField).isEmpty() || raw(largeField).isEmpty())
            return;
        const QByteArray small = CatalogueFieldBytes(fields[smallField]), large = CatalogueFieldBytes(fields[largeField]);
        // bytes that are no picture are not stored, and the item keeps saying it has none
        if (vx::sniffImageFormat(small) == vx::ImageFormat::Unknown || vx::sniffImageFormat(large) == vx::ImageFormat::Unknown)
            return;
        out.columns.insert(QLatin1String(exists), 1);
        out.columns.insert(QLatin1String(smallColumn), small);
        out.columns.insert(QLatin1String(largeColumn), large);
        out.log += QStringLiteral("  ") + QLatin1String(label) + kCrLf;
    }
};

} // namespace

WebUpdateChanges WebUpdateRules(const WebUpdateItem &item, const QStringList &fields, const WebUpdateFlags &flags,
                                bool onlyEmpty, const WebUpdateLookups &lookups)
{
    Rules r{item, fields, flags, onlyEmpty, lookups, {}};
    using F = WebUpdateField;
    r.nameLike(1, F::Name, "NAME", "NAME_SORT", "NAME: ");
    // the country: a catalogue country of the open database, by its number
    if (r.runs(F::Country, "COU_ID") && !r.raw(2).isEmpty()) {
        // A catalogue number that is not in the lookup leaves the country as it is.
        const auto it = lookups.countries.constFind(CatalogueFieldText(fields[2]));
        // Compared as text, so an item without a country gives "" and differs from any number.
        if (it != lookups.countries.constEnd() && item.value("COU_ID").toString() != QString::number(it->id)) {
            r.out.columns.insert(QStringLiteral("COU_ID"), it->id);
            // The name is written along with the number so the two columns keep naming the same
            // country.
            r.out.columns.insert(QStringLiteral("COU_NAME"), it->name);
            r.line("COUNTRY: ", stored(item.value("COU_NAME")), it->name);
        }
    }
    r.nameLike(3, F::Series, "SERIES", "SERIES_SORT", "SERIES: ");
    // the catalogue codes always follow the catalogue
    if (!r.raw(4).isEmpty()) {
        // No call of runs here: this column is updated whatever the flags and the mode say.
        const QString now = TrimCopy(CatalogueFieldText(fields[4]), 200);
        const QString before = stored(item.value("COLNECT_CATALOG_NUMBER"));
        if (now != before) {
            r.out.columns.insert(QStringLiteral("COLNECT_CATALOG_NUMBER"), now);
            r.line("COLNECT CATALOG NO.: ", before, now);
        }
    }
    // The _K column is derived from the new number, so it is rewritten only when text has stored
    // one.
    if (r.text(5, F::WorldPaperMoneyNo, "WORLD_PAPER_MONEY_NUMBER", 100, false, "WORLD PAPER MONEY NO.: "))
        r.out.columns.insert(QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K"),
                             CollectionRecordRules::WorldPaperMoneyNumberK(r.out.columns.value(QStringLiteral("WORLD_PAPER_MONEY_NUMBER"))));
    // the issue year is compared with ISSUED_YEAR and written to both year columns
    if (r.runs(F::IssuedYear, "ISSUED_YEAR") && !r.raw(6).isEmpty()) {
        const QString now = CatalogueFieldText(fields[6]);
        const QString before = stored(item.value("ISSUED_YEAR"));
        if (now != before) {
            // Text that is no whole number, such as "1985a", changes neither year column and logs
            // nothing. The limit is the int maximum, so the casts below lose nothing.
            if (const std::optional<qint64> n = wholeNumber(now, 2147483647LL)) {
                r.out.columns.insert(QStringLiteral("FIRST_ISSUED_YEAR"), int(*n));
                r.out.columns.insert(QStringLiteral("ISSUED_YEAR"), int(*n));
                r.line("FIRST YEAR OF ISSUE: ", stored(item.value("FIRST_ISSUED_YEAR")), now);
            }
        }
    }
    r.date(7, F::IssuedDate, "FIRST_ISSUED_DATE", "FIRST DATE OF ISSUE: ");
    r.number(8, F::LastIssuedYear, "LAST_ISSUED_YEAR", {QStringLiteral("LAST_ISSUED_YEAR")}, 2147483647LL, "LAST ISSUED YEAR: ");
    r.date(9, F::LastIssuedDate, "LAST_ISSUED_DATE", "LAST ISSUED DATE: ");
    // The limit lies just under the 64-bit maximum of about 9.22 * 10^18, so large mintages still
    // fit.
    r.number(10, F::Mintage, "MINTAGE", {QStringLiteral("MINTAGE")}, 9000000000000000000LL, "MINTAGE: ");
    // the currency without a leading "-"
    if (r.runs(F::Currency, "CURRENCY") && !r.raw(11).isEmpty()) {
        QString now = TrimCopy(CatalogueFieldText(fields[11]), 150);
        // "- Dollar" is "Dollar": the blank after the hyphen goes with it
        if (now.startsWith(u'-'))
            now = now.mid(1).trimmed();
        const QString before = stored(item.value("CURRENCY"));
        if (now != before) {
            r.out.columns.insert(QStringLiteral("CURRENCY"), now);
            r.line("CURRENCY: ", before, now);
        }
    }
    // The sort key is looked at only when the denomination itself has changed.
    if (r.text(12, F::Denomination, "DENOMINATION", 50, false, "DENOMINATION: ")) {
        // a text that is no number keeps the sort key; a number the key cannot hold empties it
        const QVariant denomination = r.out.columns.value(QStringLiteral("DENOMINATION"));
        if (CollectionRecordRules::DenominationIsNumber(denomination))
            r.out.columns.insert(QStringLiteral("DENOMINATION_SORT"), CollectionRecordRules::DenominationSort(denomination));
    }
    r.text(13, F::Size, "SIZE", 50, false, "SIZE: ");
    // catalogue keywords are added, never removed
    if (flags[F::Keywords] && !r.raw(14).isEmpty()) {
        // Numbers already taken from this record, so a repeated one is linked and logged once.
        // With "12|15|12" and 15 already on the item, only 12 is added, provided the lookup knows
        // it.
        QSet<QString> added;
        for (const QString &number : CatalogueFieldText(fields[14]).split(u'|')) {
            const auto it = lookups.keywords.constFind(number);
            if (it == lookups.keywords.constEnd() || item.keywordNumbers.contains(number) || added.contains(number))
                continue;
            added.insert(number);
            // The caller gets the database ID, not the catalogue number by which the keyword was
            // found.
            r.out.addedKeywords << it->id;
            r.out.log += QStringLiteral("  KEYWORD ADDED: ") + quoted(it->name) + kCrLf;
        }
    }
    // The numbers are the positions of the flag, the small and the large picture, in that order.
    r.picture(15, 17, 18, "COLNECT_IMAGE_FRONT_EXISTS", "IMAGE_FRONT_SMALL", "IMAGE_FRONT_LARGE", "IMAGE FRONT ADDED");
    r.picture(19, 21, 22, "COLNECT_IMAGE_BACK_EXISTS", "IMAGE_BACK_SMALL", "IMAGE_BACK_LARGE", "IMAGE BACK ADDED");
    // Compared with case, as are the other texts called with false: a change of capitals alone
    // counts as a change.
    r.text(25, F::Composition, "COMPOSITION", 150, false, "COMPOSITION: ");
    r.text(26, F::Printer, "PRINTER", 500, false, "PRINTER: ");
    return r.out;
}
