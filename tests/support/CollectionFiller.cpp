/*
 * Fills a collection database with random but plausible records and supplies hand-written SQL for
 * browsing it. The filler reads the countries, statuses and keywords already in the database, then
 * collects items and their dependent rows in data sets and applies them batch by batch. A cached
 * file is built under a temporary name and moved into place once it is filled and its index
 * statistics are fresh. The SQL half builds count, page, order and filter texts, and the browse
 * cases pair such a filter text with the values from which the same filter can be set up as a
 * filter state.
 */
#include "CollectionFiller.h"
#include "SevenDigitValues.h"

#include "data/VarnexDataBaseManagment.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/FilterBuilder.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QUuid>
#include <memory>
#include <stdexcept>

using namespace vx;

namespace vxtest {

namespace {

// Items per round, which bounds how many rows are held in memory and written in one transaction:
// 4500 items go in as 2000, 2000 and 500.
constexpr int kBatch = 2000;

// The lengths of these lists are repeated as plain numbers where a word is drawn (12 words, 6
// kinds, 15 currencies, 7 conditions, 5 albums), so a list that grows or shrinks needs its number
// changed too. "Republic" must stay among the words, because the browse cases search for names
// that begin with it.
const char *const kWords[] = {"Republic", "National", "State", "Central", "Imperial", "Royal", "People's",
                              "Federal", "Colonial", "Provincial", "Treasury", "Commercial"};
const char *const kKinds[] = {"Bank", "Note", "Treasury Note", "Certificate", "Bill", "Issue"};
const char *const kCurrencies[] = {"Dollar", "Peso", "Franc", "Mark", "Rupee", "Lira", "Krone", "Yen",
                                   "Pound", "Dinar", "Shilling", "Real", "Rouble", "Escudo", "Zloty"};
const char *const kConditions[] = {"UNC", "AU", "XF", "VF", "F", "VG", "G"};
const char *const kAlbums[] = {"Album A", "Album B", "Album C", "Box 1", "Box 2"};

// Draws a 48 by 24 green picture with a yellow top left quarter and returns it as JPEG bytes. The
// buffer writes straight into the returned array.
QByteArray smallPicture()
{
    QImage image(48, 24, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QPainter p(&image);
    p.fillRect(0, 0, 24, 12, Qt::yellow);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

// An empty set over a table's columns, ready for appended rows.
std::unique_ptr<DataSet> insertSet(FbConnection &db, const QString &table, const QString &columns)
{
    auto ds = std::make_unique<DataSet>();
    ds->setConnection(&db);
    ds->setUpdateTable(table);
    // The condition matches no row, so the set learns the columns and starts empty. The order of
    // the column list becomes the field order that appendRow counts by.
    ds->open(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns, table));
    return ds;
}

// Adds one row by position: the first value goes to the first column named in insertSet, and so
// on, so the list may be no longer than the columns. Null values are skipped and their fields stay
// unset. The row waits in the set until applyUpdates sends it to the database.
void appendRow(DataSet &ds, const QVariantList &values)
{
    ds.append();
    for (int i = 0; i < values.size(); ++i)
        if (!values[i].isNull())
            ds.setValue(i, values[i]);
    ds.post();
}

} // namespace

// Collects the first column of the result in the order the statement gives, so a caller that
// relies on positions must put an ORDER BY in its SQL.
QList<int> integerColumn(FbConnection &db, const QString &sql)
{
    QList<int> out;
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    FbStatement st(tr, sql);
    st.execute();
    while (st.fetch())
        out << st.value(0).toInt();
    return out;
}

// Needs a database that already has countries, keywords and at least four system statuses, and
// throws before writing anything when they are missing. Batches are committed one by one, so a
// failure later on leaves the earlier batches in the database.
void fillCollection(FbConnection &db, const CollectionFill &fill)
{
    db.ensureOpen();
    QRandomGenerator rng(fill.seed);
    // True with probability p. The draws share one generator, so a draw added or removed in the
    // middle shifts the values that follow it for the same seed.
    auto chance = [&](double p) { return rng.generateDouble() < p; };
    // A number from 0 to n - 1; n must be above zero, which is why the lists are checked for being
    // empty before they are drawn from.
    auto pick = [&](int n) { return int(rng.bounded(n)); };

    // countries with their names, keywords, system statuses by index, and a few people
    QList<int> countryIds;
    QStringList countryNames;
    {
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, QStringLiteral("SELECT ID, \"NAME\" FROM BAN_COUNTRY ORDER BY ID"));
        st.execute();
        while (st.fetch()) {
            countryIds << st.value(0).toInt();
            countryNames << st.value(1).toString();
        }
    }
    if (countryIds.isEmpty())
        throw std::runtime_error("the database has no countries");
    const QList<int> keywordIds = integerColumn(db, QStringLiteral("SELECT ID FROM BAN_KEYWORDS ORDER BY ID"));
    // The order by SYS_INDEX gives the positions their meaning: further down, entry 0 is used as
    // Have and entries 1 to 3 as Wish, Trade and Sell.
    const QList<int> statusIds = integerColumn(db, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX > 0 ORDER BY SYS_INDEX"));
    if (statusIds.size() < 4 || keywordIds.isEmpty())
        throw std::runtime_error("the database lacks the system statuses or keywords");
    QList<int> people = integerColumn(db, QStringLiteral("SELECT ID FROM BAN_PEOPLE ORDER BY ID"));
    // Tops the people up to 40 and leaves those already there alone: with 12 present, Dealer 13 to
    // Dealer 40 are added. The ids are not part of the inserted columns, so the whole list is read
    // again afterwards.
    if (people.size() < 40) {
        auto ds = insertSet(db, QStringLiteral("BAN_PEOPLE"), QStringLiteral("\"NAME\", EMAIL"));
        for (int i = people.size(); i < 40; ++i)
            appendRow(*ds, {QStringLiteral("Dealer %1").arg(i + 1), QStringLiteral("dealer%1@example.org").arg(i + 1)});
        FbTransaction tr(db);
        if (ds->applyUpdates(tr) != 0)
            throw std::runtime_error(ds->reconcileErrors().first().message.toStdString());
        tr.commit();
        ds->commitUpdates();
        people = integerColumn(db, QStringLiteral("SELECT ID FROM BAN_PEOPLE ORDER BY ID"));
    }
    const QByteArray picture = fill.pictures ? smallPicture() : QByteArray();

    // This order must match the value list of the items row below position by position; a column
    // added here needs its value at the same place there. CUSTOM2 is not among the columns, so the
    // filler gives it no value.
    const QString itemColumns = QStringLiteral(
        "ID, \"NAME\", NAME_SORT, COU_ID, COU_NAME, SERIES, SERIES_SORT, ISSUED_YEAR, DENOMINATION, DENOMINATION_SORT, "
        "CURRENCY, MINTAGE, WORLD_PAPER_MONEY_NUMBER, WORLD_PAPER_MONEY_NUMBER_K, FIRST_ISSUED_YEAR, FIRST_ISSUED_DATE, "
        "LAST_ISSUED_YEAR, \"SIZE\", CATALOG_NUMBER, SHAPE, COMPOSITION, PRINTER, SIGNATURE, INDEX_CUSTOM, GROUP_NAME, "
        "CUSTOM1, CUSTOM3, DESCRIPTION, RECORD_ADDED, RECORD_LAST_EDIT, UNIQUE_NUMBER, UNIQUE_GUID, "
        "COLNECT_IMAGE_FRONT_EXISTS, COLNECT_IMAGE_BACK_EXISTS, IMAGE_FRONT_SMALL");

    for (int done = 0; done < fill.items; done += kBatch) {
        const int n = qMin(kBatch, fill.items - done);
        int firstId = 0;
        {
            FbTransaction tr(db);
            // Reserves n ids in one step, since the dependent rows need the item's id before
            // anything is inserted. GEN_ID returns the generator's new value, the last id of the
            // block: from 100 with n = 2000 it returns 2100, so the first id is 2100 - 2000 + 1 =
            // 101.
            firstId = FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(BAN_COLLECTION_ID_GEN, %1) FROM RDB$DATABASE").arg(n))
                          .toInt() - n + 1;
            tr.commit();
        }
        auto items = insertSet(db, QStringLiteral("BAN_COLLECTION"), itemColumns);
        auto quantities = insertSet(db, QStringLiteral("BAN_COLLECTION_QUANTITES"),
                                    QStringLiteral("COL_ID, CONDITION, CERTIFIED_BY, QUANTITY_HAVE, QUANTITY_WISH, QUANTITY_TRADE, "
                                                   "QUANTITY_SELL, VALUE_SELL, VALUE_PRICE, VALUE_ESTIMATE_VALUE, VALUE_CATALOG, "
                                                   "VALUE_CATALOG_2, LOCATION_ALBUM, LOCATION_ALBUM_PAGE, LOCATION1"));
        auto purchases = insertSet(db, QStringLiteral("BAN_COLLECTION_PURCHASES"),
                                   QStringLiteral("COL_ID, PURCHASE_DATE, PURCHASE_VALUE, PURCHASE_QUANTITY, PURCHASE_SUM, PEO_ID"));
        auto sales = insertSet(db, QStringLiteral("BAN_COLLECTION_SALES"),
                               QStringLiteral("COL_ID, SALE_DATE, SALE_VALUE, SALE_QUANTITY, SALE_SUM, PEO_ID"));
        auto statuses = insertSet(db, QStringLiteral("BAN_COL_STA_LINK"), QStringLiteral("COL_ID, STA_ID"));
        auto keywords = insertSet(db, QStringLiteral("BAN_COL_KEY_LINK"), QStringLiteral("COL_ID, KEY_ID"));

        for (int k = 0; k < n; ++k) {
            const int id = firstId + k;
            const int c = pick(countryIds.size());
            // About one item in 25 gets no country. The index is drawn either way, and the id and
            // the name are taken from the same index, so the two always belong together.
            const bool hasCountry = !chance(0.04);
            const QString currency = QString::fromLatin1(kCurrencies[pick(15)]);
            const int value = QVector<int>{1, 2, 5, 10, 20, 50, 100, 500, 1000}[pick(9)];
            const QString name = QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(kWords[pick(12)]),
                                                                QString::fromLatin1(kKinds[pick(6)]), currency);
            // Years run from 1850 to 2024, and about one item in 20 has none. A missing year also
            // leaves the first issue date and the last issue year empty.
            const QVariant year = chance(0.05) ? QVariant() : QVariant(1850 + pick(175));
            const QVariant series = chance(0.2) ? QVariant() : QVariant(QStringLiteral("Series %1").arg(pick(300)));
            // The number is stored twice: as text with a letter, such as P-1234b, and as a plain
            // number. The text is missing for about one item in ten, while the plain number is
            // always set.
            const int wpm = pick(3000);
            const QDateTime added(QDate(2015, 1, 1).addDays(pick(3650)), QTime(pick(24), pick(60)));
            // The GUID does not come from the seeded generator, so it differs between runs with
            // the same seed. With pictures off, the last draw in this list is not made at all, so
            // from the next item on the data differs from a run with pictures.
            appendRow(*items,
                      {id, name, name.toLower(), hasCountry ? QVariant(countryIds[c]) : QVariant(),
                       hasCountry ? QVariant(countryNames[c]) : QVariant(), series, series, year,
                       QString::number(value), double(value), currency,
                       chance(0.3) ? QVariant() : QVariant(qint64(pick(1000)) * 100000),
                       chance(0.1) ? QVariant() : QVariant(QStringLiteral("P-%1%2").arg(wpm).arg(QChar(u'a' + pick(3)))),
                       wpm, year, year.isNull() ? QVariant() : QVariant(QDate(year.toInt(), 1 + pick(12), 1)),
                       year.isNull() ? QVariant() : QVariant(year.toInt() + pick(10)), QStringLiteral("%1 x %2 mm").arg(120 + pick(60)).arg(60 + pick(20)),
                       QStringLiteral("C%1").arg(pick(50000)), chance(0.9) ? QStringLiteral("Rectangle") : QStringLiteral("Square"),
                       chance(0.8) ? QStringLiteral("Paper") : QStringLiteral("Polymer"), QStringLiteral("Printer %1").arg(pick(40)),
                       QStringLiteral("Signature %1").arg(pick(60)), chance(0.7) ? QVariant() : QVariant(QStringLiteral("I%1").arg(id)),
                       chance(0.5) ? QVariant() : QVariant(QStringLiteral("Group %1").arg(pick(20))),
                       chance(0.8) ? QVariant() : QVariant(QStringLiteral("Box %1").arg(pick(30))),
                       chance(0.8) ? QVariant() : QVariant(QStringLiteral("Shelf %1").arg(pick(10))),
                       chance(0.5) ? QVariant() : QVariant(QStringLiteral("Issued by the %1 in %2; watermark, security thread.").arg(name, year.toString())),
                       added, added.addDays(pick(300)), 100000 + id, QUuid::createUuid().toString(), 1, chance(0.5) ? 1 : 0,
                       (fill.pictures && chance(0.1)) ? QVariant(picture) : QVariant()});

            // holdings: 0..3 rows, 1.5 on average
            const int rows = QVector<int>{0, 1, 1, 2, 2, 3}[pick(6)];
            for (int q = 0; q < rows; ++q) {
                // A holding may have a quantity of 0, and then it adds nothing to the sums that
                // multiply a value by QUANTITY_HAVE. The values are whole hundredths: a draw of
                // 1234 becomes 12.34.
                const int have = pick(3);
                appendRow(*quantities,
                          {id, QString::fromLatin1(kConditions[pick(7)]), chance(0.1) ? QVariant(QStringLiteral("PMG")) : QVariant(),
                           have, chance(0.2) ? 1 : 0, chance(0.1) ? 1 : 0, chance(0.05) ? 1 : 0, double(pick(5000)) / 100.0,
                           double(pick(5000)) / 100.0, chance(0.5) ? QVariant(double(pick(9000)) / 100.0) : QVariant(),
                           double(pick(9000)) / 100.0, chance(0.3) ? QVariant(double(pick(9000)) / 100.0) : QVariant(),
                           QString::fromLatin1(kAlbums[pick(5)]), 1 + pick(40), chance(0.5) ? QVariant(QStringLiteral("Cabinet %1").arg(pick(4))) : QVariant()});
            }
            if (chance(0.3)) {
                const double v = double(pick(20000)) / 100.0;
                const int qty = 1 + pick(2);
                // The sum is stored beside its factors and must agree with them, because the page
                // statement adds up PURCHASE_SUM and does not multiply again: 12.50 bought twice
                // is stored as 25.00.
                appendRow(*purchases, {id, QDate(2010, 1, 1).addDays(pick(5000)), v, qty, v * qty, people[pick(people.size())]});
            }
            if (chance(0.1)) {
                const double v = double(pick(30000)) / 100.0;
                appendRow(*sales, {id, QDate(2012, 1, 1).addDays(pick(4000)), v, 1, v, people[pick(people.size())]});
            }
            // statuses: Have for two items in three, and now and then Wish, Trade, Sell (1.2 on average)
            if (id % 3 != 0)
                appendRow(*statuses, {id, statusIds[0]});
            if (chance(0.3))
                appendRow(*statuses, {id, statusIds[1]});
            if (chance(0.15))
                appendRow(*statuses, {id, statusIds[2]});
            if (chance(0.08))
                appendRow(*statuses, {id, statusIds[3]});
            // keywords: 0..2, 1 on average
            const int keys = pick(3);
            // An item's two keywords are 13 places apart in the list, wrapping at its end, and so
            // differ unless the list has 1 or 13 entries. With 50 keywords, item 10 gets positions
            // 70 % 50 = 20 and 83 % 50 = 33.
            for (int kw = 0; kw < keys; ++kw)
                appendRow(*keywords, {id, keywordIds[(id * 7 + kw * 13) % keywordIds.size()]});
        }
        FbTransaction tr(db);
        // The items go first because the rows of the other sets refer to them by COL_ID. One
        // transaction covers the six sets, and an error in one of them throws before the commit is
        // reached.
        for (DataSet *ds : {items.get(), quantities.get(), purchases.get(), sales.get(), statuses.get(), keywords.get()})
            if (ds->applyUpdates(tr) != 0)
                throw std::runtime_error(ds->reconcileErrors().first().message.toStdString());
        tr.commit();
        // Comes after the commit, so the sets do not count their changes as done while the
        // transaction could still fail.
        for (DataSet *ds : {items.get(), quantities.get(), purchases.get(), sales.get(), statuses.get(), keywords.get()})
            ds->commitUpdates();
    }
}

// Firebird does not keep an index's selectivity up to date as rows are added, and its optimizer
// chooses plans by that figure. After a bulk fill the figures must be computed again, or queries
// may be planned as if the tables were still nearly empty.
void refreshIndexStatistics(FbConnection &db)
{
    db.ensureOpen();
    QStringList names;
    {
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        // TRIM removes the padding of the fixed-length system column. The names are collected
        // first, so the reading transaction's scope has ended before the statistics statements
        // run. They are inserted without quotes, which suits plain upper-case index names.
        FbStatement st(tr, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        st.execute();
        while (st.fetch())
            names << st.value(0).toString();
    }
    for (const QString &name : names)
        db.executeImmediate(QStringLiteral("SET STATISTICS INDEX %1").arg(name));
}

// An existing file is returned as it is, without comparing its size with the number of items asked
// for, so callers need a different path for each size.
QString cachedCollection(const QString &path, int items)
{
    if (QFileInfo::exists(path))
        return path;
    // The work happens under this name, so a run that breaks off leaves no half-filled file at the
    // final path. What such a run left behind is removed before the new start.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    MakeNewDatabaseFile(partial, false, DatabaseInfoFileName());
    {
        // The inner scope ends the connection's life before the file is renamed.
        FbConnection db(partial);
        db.open();
        fillCollection(db, {items, 1, true});
        refreshIndexStatistics(db);
    }
    // QFile::rename does not replace an existing file, so this also throws when something has
    // appeared at the path in the meantime.
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot move the new collection into place");
    return path;
}

} // namespace vxtest

namespace vxtest {

// The condition may be empty, which counts the whole collection. Otherwise it brings its own WHERE
// and may use the alias COL alone, since nothing else is joined here.
QString writtenCountStatement(const QString &where)
{
    return QStringLiteral("SELECT   COUNT(COL.ID) AS REC_COUNT FROM   BAN_COLLECTION COL ") + where;
}

// Skip counts rows, not pages: the third page of 1000 is first 1000, skip 2000. The order text
// should end in a unique column, as writtenOrder makes it do, or rows could move between pages.
QString writtenPageStatement(const QString &where, const QString &orderBy, int first, int skip)
{
    // Statuses, quantities, purchases and sales are grouped by item before they are joined. Joined
    // directly, an item with 2 holdings and 3 purchases would come out as 6 rows with inflated
    // sums. The outer joins keep items that have no such rows, with null sums. INDEX_AUTO_SHOW
    // pads the id to seven digits: 42 becomes 0000042.
    return withSevenDigitValues(QStringLiteral("SELECT ") + QStringLiteral("FIRST %1 SKIP %2").arg(first).arg(skip) + QStringLiteral("  COL.*, ") +
           QStringLiteral("  COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(4)), '') || ' - ' || "
                          "COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(4)), '') || ')' AS NAME_YEAR, ") +
           QStringLiteral("  RIGHT('0000000' || COL.ID, 7) AS INDEX_AUTO_SHOW, STA.STA_ID AS STATUS_ID, STA.STA_NAME AS STATUS_NAME, "
                          "CAST(0 AS INT) AS NEW_SORT, ") +
           QStringLiteral("  Q.SUM_QUANTITY_HAVE, Q.SUM_QUANTITY_WISH, Q.SUM_QUANTITY_TRADE, Q.SUM_QUANTITY_SELL, Q.SUM_VALUE_SELL, "
                          "Q.SUM_VALUE_PRICE, Q.SUM_VALUE_ESTIMATE_VALUE, ") +
           QStringLiteral("  Q.SUM_VALUE_CATALOG, Q.SUM_VALUE_CATALOG_2, ") + QStringLiteral("  P.SUM_PURCHASE_SUM, S.SUM_SALE_SUM ") +
           QStringLiteral("FROM ") + QStringLiteral("  BAN_COLLECTION COL ") +
           QStringLiteral("  LEFT OUTER JOIN (SELECT LNK.COL_ID, LIST(STA.SYS_INDEX) AS STA_ID, LIST(STA.NAME) AS STA_NAME "
                          "                  FROM BAN_COL_STA_LINK LNK INNER JOIN (SELECT ID, SYS_INDEX, NAME FROM BAN_STATUS WHERE SYS = 1) STA "
                          "ON (LNK.STA_ID = STA.ID)                   GROUP BY LNK.COL_ID) AS STA ON (STA.COL_ID = COL.ID) ") +
           QStringLiteral(" LEFT OUTER JOIN (SELECT Q.COL_ID, SUM(COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_QUANTITY_HAVE, "
                          "                         SUM(COALESCE(Q.QUANTITY_WISH, 0)) AS SUM_QUANTITY_WISH, SUM(COALESCE(Q.QUANTITY_TRADE, 0)) AS SUM_QUANTITY_TRADE, "
                          "                         SUM(COALESCE(Q.QUANTITY_SELL, 0)) AS SUM_QUANTITY_SELL, "
                          "                         SUM(COALESCE(Q.VALUE_SELL, 0) * COALESCE(Q.QUANTITY_SELL, 0)) AS SUM_VALUE_SELL, "
                          "                         SUM(COALESCE(Q.VALUE_PRICE, 0) * COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_VALUE_PRICE, "
                          "                         SUM(COALESCE(Q.VALUE_ESTIMATE_VALUE, 0) * COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_VALUE_ESTIMATE_VALUE, "
                          "                         SUM(COALESCE(Q.VALUE_CATALOG, 0) * COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_VALUE_CATALOG, "
                          "                         SUM(COALESCE(Q.VALUE_CATALOG_2, 0) * COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_VALUE_CATALOG_2 "
                          "                  FROM BAN_COLLECTION_QUANTITES Q                   GROUP BY Q.COL_ID) AS Q ON (Q.COL_ID = COL.ID) ") +
           QStringLiteral("                  LEFT OUTER JOIN (SELECT P.COL_ID, SUM(COALESCE(P.PURCHASE_SUM, 0)) AS SUM_PURCHASE_SUM "
                          "                                   FROM BAN_COLLECTION_PURCHASES P                                    GROUP BY P.COL_ID) AS P ON (P.COL_ID = COL.ID) ") +
           QStringLiteral("                  LEFT OUTER JOIN (SELECT S.COL_ID, SUM(COALESCE(S.SALE_SUM, 0)) AS SUM_SALE_SUM "
                          "                                   FROM BAN_COLLECTION_SALES S                                    GROUP BY S.COL_ID) AS S ON (S.COL_ID = COL.ID) ") +
           where + QStringLiteral(" ") + orderBy);
}

// Builds the ORDER BY text: PRINTER, listed in both arguments, gives " ORDER BY COL.PRINTER DESC
// ,COL.ID". Without sort fields the order is by COL.ID alone.
QString writtenOrder(const QStringList &sortFields, const QStringList &sortDescFields)
{
    // Columns of the grouped holdings join, which carries the alias Q in the page statement.
    static const QStringList q = {QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("SUM_QUANTITY_WISH"), QStringLiteral("SUM_QUANTITY_TRADE"),
                                  QStringLiteral("SUM_QUANTITY_SELL"), QStringLiteral("SUM_VALUE_SELL"), QStringLiteral("SUM_VALUE_PRICE"),
                                  QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"), QStringLiteral("SUM_VALUE_CATALOG"), QStringLiteral("SUM_VALUE_CATALOG_2")};
    // Names computed in the select list itself; they belong to no table, so a prefix would make
    // them unknown columns.
    static const QStringList bare = {QStringLiteral("NAME_YEAR"), QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("STATUS_ID"),
                                     QStringLiteral("STATUS_NAME")};
    QStringList items;
    for (const QString &entry : sortFields) {
        const QString f = entry.trimmed().toUpper();
        QString prefix = QStringLiteral("COL.");
        if (q.contains(f))
            prefix = QStringLiteral("Q.");
        else if (f == QLatin1String("SUM_PURCHASE_SUM"))
            prefix = QStringLiteral("P.");
        else if (f == QLatin1String("SUM_SALE_SUM"))
            prefix = QStringLiteral("S.");
        else if (bare.contains(f))
            prefix.clear();
        bool desc = false;
        // A descending entry counts only if it names a field that is also sorted by. Case is
        // ignored, but its spaces are not trimmed as those of the sort fields are.
        for (const QString &d : sortDescFields)
            desc = desc || d.compare(f, Qt::CaseInsensitive) == 0;
        items << prefix + f + (desc ? QStringLiteral(" DESC ") : QString());
    }
    // The id breaks ties, so that rows with equal sort values keep one fixed order across pages.
    items << QStringLiteral("COL.ID");
    return QStringLiteral(" ORDER BY ") + items.join(QLatin1Char(','));
}

// Takes the highest ids as the latest, not the RECORD_ADDED date, and passes over items without a
// small front picture. COALESCE is needed because joining text with a null gives null, which would
// lose the whole caption when one year is missing.
QString writtenLatestAddedStatement(int count)
{
    return QStringLiteral("SELECT FIRST %1 COL.ID, COL.UNIQUE_NUMBER, COL.IMAGE_FRONT_SMALL, COL.IMAGE_BACK_SMALL, "
                          "COL.IMAGE_FRONT_LARGE, COL.IMAGE_BACK_LARGE, COALESCE(COL.\"NAME\", '') || '  (' || "
                          "COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(4)), '') || ' - ' || "
                          "COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(4)), '') || ')' AS NAME_YEAR "
                          "FROM BAN_COLLECTION AS COL WHERE NOT(COL.IMAGE_FRONT_SMALL IS NULL) ORDER BY COL.ID DESC")
        .arg(count);
}

} // namespace vxtest

namespace vxtest {

// The list is put between the parentheses unchanged, so it must hold at least one id, with commas
// between several. An item that has two of the statuses still appears once, since this is a
// membership test and not a join.
QString writtenStatusCondition(const QString &idList)
{
    return QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COL_STA_LINK WHERE STA_ID IN (") + idList + QStringLiteral("))) ");
}

QString writtenKeywordQuickFilter(const QString &idList)
{
    return QStringLiteral(" WHERE  (COL.ID IN ") + QStringLiteral("(SELECT    COL_ID FROM    BAN_COL_KEY_LINK K_LINK  WHERE    (KEY_ID IN (") +
           idList + QStringLiteral("))) ") + QStringLiteral(")");
}

// Fields match from their beginning, except the two catalogue number columns, which match
// anywhere. The padded id is matched from its start too: 0000042 is found by 00000, not by 42.
// Percent signs and underscores in the text act as LIKE wildcards.
QString writtenSearchAllFields(const QString &t)
{
    // Doubles single quotes, so O'Neil becomes 'O''Neil%' and does not end the SQL text early.
    auto q = [](const QString &s) { return QStringLiteral("'") + QString(s).replace(QStringLiteral("'"), QStringLiteral("''")) + QStringLiteral("'"); };
    // Trimming happens after the percent sign is added: a leading space is dropped, while a
    // trailing one stays before the sign and must match.
    const QString P = QStringLiteral(" COLLATE UNICODE_CI LIKE ") + q((t + QStringLiteral("%")).trimmed());
    const QString C = QStringLiteral(" COLLATE UNICODE_CI LIKE ") + q(QStringLiteral("%") + (t + QStringLiteral("%")).trimmed());
    const QString L = QStringLiteral(" LIKE ") + q((t + QStringLiteral("%")).trimmed());
    return QStringLiteral(" WHERE ") + QStringLiteral("((COL.NAME ") + P + QStringLiteral(") OR ") + QStringLiteral("(COL.COU_NAME ") + P +
           QStringLiteral(") OR ") + QStringLiteral("(COL.SERIES ") + P + QStringLiteral(") OR ") + QStringLiteral("(COL.DENOMINATION ") + P +
           QStringLiteral(") OR ") + QStringLiteral("(COL.CURRENCY ") + P + QStringLiteral(") OR ") +
           QStringLiteral("(COL.WORLD_PAPER_MONEY_NUMBER ") + C + QStringLiteral(") OR ") + QStringLiteral("(COL.CATALOG_NUMBER ") + C +
           QStringLiteral(") OR ") + QStringLiteral("(COL.INDEX_CUSTOM ") + P + QStringLiteral(") OR ") + QStringLiteral("(COL.CUSTOM1 ") + P +
           QStringLiteral(") OR ") + QStringLiteral("(COL.CUSTOM2 ") + P + QStringLiteral(") OR ") + QStringLiteral("(COL.CUSTOM3 ") + P +
           QStringLiteral(") OR ") + QStringLiteral("((RIGHT('0000000' || COL.ID, 7)) ") + P + QStringLiteral(") OR ") +
           QStringLiteral("(COL.UNIQUE_NUMBER ") + L + QStringLiteral(")) ");
}

// Translates a case into a filter state without looking at its ready-made condition text, so both
// forms must describe the same filter. An id of 0 means that this filter is not set.
CollectionFilterState browseCaseState(const BrowseCase &c)
{
    CollectionFilterState s;
    s.sortFields = c.sortFields;
    s.sortDescFields = c.sortDescFields;
    if (c.statusId)
        s.statusIds = {c.statusId};
    if (c.keywordId) {
        s.quickFilters[0].hasParameterRow = true;
        s.quickFilters[0].kind = CollectionQuickListKind::Keyword;
        s.quickFilters[0].listValues = {QString::number(c.keywordId)};
    }
    s.searchText = c.search;
    s.filterBuilderEnabled = !c.builderText.isEmpty();
    s.filterBuilderText = c.builderText;
    return s;
}

// The country name carried by the fewest items, ties broken by name, so that the choice is the
// same for the same data.
QString rareSearchWord(FbConnection &db)
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, QStringLiteral("SELECT FIRST 1 COU_NAME FROM BAN_COLLECTION WHERE COU_NAME IS NOT NULL "
                                                  "GROUP BY COU_NAME ORDER BY COUNT(*), COU_NAME"))
        .toString();
}

// Gives 8 cases without a rare word and 15 with one: four searches, one builder case and two
// sorted last pages come on top. Each condition text must agree with the ids or the search word at
// the end of its entry.
QList<BrowseCase> browseCases(int haveStatusId, int keywordId, const QString &rareWord)
{
    QList<BrowseCase> out;
    out << BrowseCase{QStringLiteral("no filter, first page"), {}, {}, {}, false, 0, 0, {}};
    out << BrowseCase{QStringLiteral("no filter, last page"), {}, {}, {}, true, 0, 0, {}};
    out << BrowseCase{QStringLiteral("sort by indexed NAME_SORT"), {}, {QStringLiteral("NAME_SORT")}, {}, false, 0, 0, {}};
    out << BrowseCase{QStringLiteral("sort by unindexed PRINTER desc"), {}, {QStringLiteral("PRINTER")}, {QStringLiteral("PRINTER")}, false, 0, 0, {}};
    out << BrowseCase{QStringLiteral("sort by sum SUM_VALUE_PRICE"), {}, {QStringLiteral("SUM_VALUE_PRICE")}, {}, false, 0, 0, {}};
    out << BrowseCase{QStringLiteral("status tick Have"), writtenStatusCondition(QString::number(haveStatusId)), {}, {}, false, haveStatusId, 0, {}};
    out << BrowseCase{QStringLiteral("keyword quick filter"), writtenKeywordQuickFilter(QString::number(keywordId)), {}, {}, false, 0, keywordId, {}};
    out << BrowseCase{QStringLiteral("search all fields"), writtenSearchAllFields(QStringLiteral("Republic")), {}, {}, false, 0, 0, QStringLiteral("Republic")};
    if (rareWord.isEmpty())
        return out;
    // Pairs a word with few matches and one with many with two sort columns, which makes four
    // cases.
    for (const QString &word : {rareWord, QStringLiteral("Republic")})
        for (const char *sort : {"NAME", "PRINTER"})
            out << BrowseCase{QStringLiteral("search %1 word, by %2").arg(word == rareWord ? QStringLiteral("rare") : QStringLiteral("common"),
                                                                         QString::fromLatin1(sort).toLower()),
                              writtenSearchAllFields(word), {QString::fromLatin1(sort)}, {}, false, 0, 0, word};
    // the filter builder: a country or a name that holds a word
    using vx::FilterNode;
    vx::FilterField country{QStringLiteral("COL.COU_NAME"), QStringLiteral("Country")};
    vx::FilterField name{QStringLiteral("COL.NAME"), QStringLiteral("Name")};
    country.caseInsensitive = name.caseInsensitive = true;
    const QString builder =
        vx::filterSql(FilterNode::groupOf(true, {FilterNode::condition(country.expression, vx::FilterOperator::Equal, {rareWord}),
                                                 FilterNode::condition(name.expression, vx::FilterOperator::Contains, {QStringLiteral("Republic")})}),
                      {country, name})
            .value_or(QString());
    // The same builder text is used twice, in the condition and as builderText, from which
    // browseCaseState switches the filter builder on.
    BrowseCase byBuilder{QStringLiteral("builder: country or name word"), QStringLiteral(" WHERE (") + builder + u')', {}, {}, false, 0, 0, {}};
    byBuilder.builderText = builder;
    out << byBuilder;
    out << BrowseCase{QStringLiteral("last page by name"), {}, {QStringLiteral("NAME")}, {}, true, 0, 0, {}};
    out << BrowseCase{QStringLiteral("last page by printer desc"), {}, {QStringLiteral("PRINTER")}, {QStringLiteral("PRINTER")}, true, 0, 0, {}};
    return out;
}

} // namespace vxtest
