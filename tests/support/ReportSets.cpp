/*
 * Feeds a report data source with the item data that report tests and benchmarks run on. One
 * master set, frDBDataset, has a row per item; the quantity, purchase, sale and sum sets hang on
 * it, their COL_ID matched with the master's ID. The two statements that sum or multiply
 * single-precision values go through withSevenDigitValues before they are added. The custom field
 * captions come last, as a fixed set of one row that is tied to no item.
 */
#include "ReportSets.h"

#include "SevenDigitValues.h"

#include "platform/report/ReportDataSource.h"

using namespace vx;

namespace vxtest {

// The report sets as the report window publishes them, over every item in ID order.
void addReportSets(SqlReportDataSource &source, const QStringList &customCaptions)
{
    // Quantities, purchases, sales, statuses and keywords are each grouped by COL_ID in a
    // sub-select before the join, which keeps one row per item; with raw rows, 2 purchases and 3
    // sales would give 6 rows and multiply the sums. The outer joins keep items that have none of
    // these, with NULL in the joined columns. RIGHT pads the ID to seven digits, so 42 becomes
    // 0000042. Missing years leave the dash and brackets of NAME_YEAR in place.
    const QString items = withSevenDigitValues(QStringLiteral(
        "SELECT COL.*, "
        "COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(11)), '') || ' - ' || "
        "COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(11)), '') || ')' AS NAME_YEAR, "
        "COALESCE(COL.DENOMINATION, '') || ' ' || COALESCE(COL.CURRENCY, '') AS DENOMINATION_SHOW, "
        "COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(11)), '') || ' - ' || "
        "COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(11)), '') AS ISSUED_YEAR_SHOW, "
        "RIGHT('0000000' || COL.ID, 7) AS INDEX_AUTO_SHOW, STA.STA_ID AS STATUS_ID, STA.STA_NAME AS STATUS, "
        "KEW.NAME AS KEYWORDS, Q.SUM_QUANTITY_HAVE, Q.SUM_QUANTITY_WISH, Q.SUM_QUANTITY_TRADE, Q.SUM_QUANTITY_SELL, "
        "Q.SUM_VALUE_SELL, Q.SUM_VALUE_PRICE, Q.SUM_VALUE_ESTIMATE_VALUE, Q.SUM_VALUE_CATALOG, Q.SUM_VALUE_CATALOG_2, "
        "P.SUM_PURCHASE_SUM, S.SUM_SALE_SUM "
        "FROM BAN_COLLECTION COL "
        "LEFT OUTER JOIN (SELECT LNK.COL_ID, LIST(STA.SYS_INDEX) AS STA_ID, LIST(STA.NAME) AS STA_NAME "
        "FROM BAN_COL_STA_LINK LNK INNER JOIN (SELECT ID, SYS_INDEX, NAME FROM BAN_STATUS WHERE SYS = 1) STA "
        "ON (LNK.STA_ID = STA.ID) GROUP BY LNK.COL_ID) AS STA ON (STA.COL_ID = COL.ID) "
        "LEFT OUTER JOIN (SELECT Q.COL_ID, SUM(COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_QUANTITY_HAVE, "
        "SUM(COALESCE(Q.QUANTITY_WISH, 0)) AS SUM_QUANTITY_WISH, SUM(COALESCE(Q.QUANTITY_TRADE, 0)) AS SUM_QUANTITY_TRADE, "
        "SUM(COALESCE(Q.QUANTITY_SELL, 0)) AS SUM_QUANTITY_SELL, "
        "SUM(COALESCE(Q.VALUE_SELL, 0) * COALESCE(Q.QUANTITY_SELL, 0)) AS SUM_VALUE_SELL, "
        "SUM(COALESCE(Q.VALUE_PRICE, 0) * COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_VALUE_PRICE, "
        "SUM(COALESCE(Q.VALUE_ESTIMATE_VALUE, 0) * COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_VALUE_ESTIMATE_VALUE, "
        "SUM(COALESCE(Q.VALUE_CATALOG, 0) * COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_VALUE_CATALOG, "
        "SUM(COALESCE(Q.VALUE_CATALOG_2, 0) * COALESCE(Q.QUANTITY_HAVE, 0)) AS SUM_VALUE_CATALOG_2 "
        "FROM BAN_COLLECTION_QUANTITES Q GROUP BY Q.COL_ID) AS Q ON (Q.COL_ID = COL.ID) "
        "LEFT OUTER JOIN (SELECT P.COL_ID, SUM(COALESCE(P.PURCHASE_SUM, 0)) AS SUM_PURCHASE_SUM "
        "FROM BAN_COLLECTION_PURCHASES P GROUP BY P.COL_ID) AS P ON (P.COL_ID = COL.ID) "
        "LEFT OUTER JOIN (SELECT S.COL_ID, SUM(COALESCE(S.SALE_SUM, 0)) AS SUM_SALE_SUM "
        "FROM BAN_COLLECTION_SALES S GROUP BY S.COL_ID) AS S ON (S.COL_ID = COL.ID) "
        "LEFT OUTER JOIN (SELECT LNK.COL_ID, LIST(KEW.NAME) AS NAME FROM BAN_COL_KEY_LINK LNK "
        "INNER JOIN BAN_KEYWORDS KEW ON (LNK.KEY_ID = KEW.ID) GROUP BY LNK.COL_ID) AS KEW ON (KEW.COL_ID = COL.ID) "
        "ORDER BY COL.ID"));
    // STATUS_ID in this set lists SYS_INDEX values, not the IDs of BAN_STATUS, and statuses whose
    // SYS is not 1 appear in neither status list. The eight detail sets below refer to this set by
    // its name and to its ID column, so both must stay.
    source.addSet(QStringLiteral("frDBDataset"), items);
    source.addPictureColumns(QStringLiteral("frDBDataset"), QStringLiteral("BAN_COLLECTION"), QStringLiteral("ID"),
                             {QStringLiteral("IMAGE_FRONT_SMALL"), QStringLiteral("IMAGE_FRONT_LARGE"),
                              QStringLiteral("IMAGE_BACK_SMALL"), QStringLiteral("IMAGE_BACK_LARGE")});
    // A test from the table below takes the place of %1. The tests are joined by OR alone and
    // nothing stands beside them in the WHERE, so they need no brackets here; an added AND would
    // need them. Ordering by COL_ID first keeps the rows of an item together.
    const QString quantities = QStringLiteral("SELECT Q.* FROM BAN_COLLECTION_QUANTITES Q WHERE %1 ORDER BY Q.COL_ID, Q.CONDITION, Q.CERTIFIED_BY");
    // True when at least one of the four quantities is not zero. NULL counts as 0, so a row with
    // only QUANTITY_WISH 1 passes and a row of four NULLs does not.
    const QString any = QStringLiteral("(COALESCE(Q.QUANTITY_HAVE, 0) <> 0 OR COALESCE(Q.QUANTITY_WISH, 0) <> 0 OR "
                                       "COALESCE(Q.QUANTITY_TRADE, 0) <> 0 OR COALESCE(Q.QUANTITY_SELL, 0) <> 0)");
    // The sets differ only in the rows they let through. A row without quantities, locations or
    // other values but with VALUE_PRICE 5 is in frDBDatasetQunatities, frDBDatasetQunatitiesAll
    // and frDBDatasetQunatitiesPersonal, and not in the Sell and Album sets.
    const struct {
        const char *name;
        QString test;
    } sets[] = {
        {"frDBDatasetQunatities", any + QStringLiteral(" OR COALESCE(Q.VALUE_SELL, 0) <> 0 OR COALESCE(Q.VALUE_PRICE, 0) <> 0 "
                                                       "OR COALESCE(Q.VALUE_ESTIMATE_VALUE, 0) <> 0 OR COALESCE(Q.VALUE_CATALOG, 0) <> 0 "
                                                       "OR COALESCE(Q.VALUE_CATALOG_2, 0) <> 0")},
        {"frDBDatasetQunatitiesAll", QStringLiteral("1 = 1")},
        {"frDBDatasetQunatitiesSell", QStringLiteral("COALESCE(Q.VALUE_SELL, 0) <> 0")},
        {"frDBDatasetQunatitiesPersonal", QStringLiteral("COALESCE(Q.VALUE_PRICE, 0) <> 0 OR COALESCE(Q.VALUE_ESTIMATE_VALUE, 0) <> 0")},
        {"frDBDatasetQunatitiesAlbum", any + QStringLiteral(" OR COALESCE(Q.LOCATION_ALBUM, '') <> '' OR COALESCE(Q.LOCATION1, '') <> ''")},
    };
    for (const auto &s : sets)
        source.addSet(QString::fromLatin1(s.name), quantities.arg(s.test), QStringLiteral("frDBDataset"),
                      QStringLiteral("COL_ID"), QStringLiteral("ID"));
    // The outer join keeps a purchase that names no person, with PEO_NAME NULL. The sales below
    // are read the same way.
    source.addSet(QStringLiteral("frDBDatasetPurchases"),
                  QStringLiteral("SELECT PUR.*, PEO.NAME AS PEO_NAME FROM BAN_COLLECTION_PURCHASES PUR "
                                 "LEFT OUTER JOIN BAN_PEOPLE PEO ON (PUR.PEO_ID = PEO.ID) ORDER BY PUR.COL_ID, PUR.PURCHASE_DATE"),
                  QStringLiteral("frDBDataset"), QStringLiteral("COL_ID"), QStringLiteral("ID"));
    source.addSet(QStringLiteral("frDBDatasetSales"),
                  QStringLiteral("SELECT SAL.*, PEO.NAME AS PEO_NAME FROM BAN_COLLECTION_SALES SAL "
                                 "LEFT OUTER JOIN BAN_PEOPLE PEO ON (SAL.PEO_ID = PEO.ID) ORDER BY SAL.COL_ID, SAL.SALE_DATE"),
                  QStringLiteral("frDBDataset"), QStringLiteral("COL_ID"), QStringLiteral("ID"));
    // The inner join gives a row only to items that have both sales and purchases. Quantities
    // count bought minus sold and sums count sold minus bought: 5 bought for 20 and 2 sold for 30
    // give QUANTITY_SUM 3 and SUM_SUM 10.
    source.addSet(QStringLiteral("frDBDatasetSum"),
                  withSevenDigitValues(QStringLiteral("SELECT S.COL_ID, COALESCE(P.SUM_PURCHASE_QUANTITY, 0) - COALESCE(S.SUM_SALE_QUANTITY, 0) AS QUANTITY_SUM, "
                                 "COALESCE(S.SUM_SALE_SUM, 0) - COALESCE(P.SUM_PURCHASE_SUM, 0) AS SUM_SUM "
                                 "FROM (SELECT COL_ID, SUM(SALE_QUANTITY) AS SUM_SALE_QUANTITY, SUM(SALE_SUM) AS SUM_SALE_SUM "
                                 "FROM BAN_COLLECTION_SALES GROUP BY COL_ID) S INNER JOIN (SELECT COL_ID, "
                                 "SUM(PURCHASE_QUANTITY) AS SUM_PURCHASE_QUANTITY, SUM(PURCHASE_SUM) AS SUM_PURCHASE_SUM "
                                 "FROM BAN_COLLECTION_PURCHASES GROUP BY COL_ID) P ON (P.COL_ID = S.COL_ID) ORDER BY S.COL_ID")),
                  QStringLiteral("frDBDataset"), QStringLiteral("COL_ID"), QStringLiteral("ID"));
    ReportSetInfo captions;
    captions.name = QStringLiteral("frDBCustomFieldsNames");
    for (const char *name : {"CUSTOM1", "CUSTOM2", "CUSTOM3"}) {
        ReportColumn column;
        column.name = QString::fromLatin1(name);
        captions.columns.append(column);
    }
    QVariantList row;
    // value() gives an empty string past the end of the list, so a shorter customCaptions still
    // fills all three columns; captions after the third are ignored.
    for (qsizetype i = 0; i < captions.columns.size(); ++i)
        row << customCaptions.value(i);
    source.addFixedSet(captions, {row});
}

} // namespace vxtest
