/*
 * Builds the column lists of the four grid views from one shared table of item fields, and gives
 * the picture sizes and picture fields those views can be set to. ViewColumns turns the view
 * number into a name prefix, puts the picture, name and status columns of that view in front, then
 * walks kFields once, so the views offer the same item fields in the same order and differ in what
 * is shown, summed and formatted. Results depend on the arguments and on constant tables, not on
 * earlier calls. A view number outside 0 to 3 gives an empty name, no columns and zero sizes.
 */
#include "collection/CollectionGridColumns.h"

#include <QStringList>

namespace CollectionGrid {

namespace {

using vx::GridColumn;
using vx::GridColumnKind;
using vx::GridSummaryKind;

// One row of kFields. The texts are read as Latin-1 by fieldColumn, so a caption with other
// characters would come out garbled. The kind also decides which display format fieldColumn sets.
struct FieldEntry {
    const char *field;
    const char *caption;
    int width;
    GridColumnKind kind;
};

// The item fields every view offers, in the order of the plain table.
const FieldEntry kFields[] = {
    {"INDEX_AUTO_SHOW", "Auto Index", 60, GridColumnKind::Text},
    {"NAME", "Name", 220, GridColumnKind::Text},
    {"COU_NAME", "Country", 130, GridColumnKind::Text},
    {"DENOMINATION", "Denomination", 90, GridColumnKind::Text},
    {"CURRENCY", "Currency", 100, GridColumnKind::Text},
    {"ISSUED_YEAR", "Year of Issue", 70, GridColumnKind::Number},
    {"SERIES", "Series", 160, GridColumnKind::Text},
    {"WORLD_PAPER_MONEY_NUMBER", "World Paper Money No.", 110, GridColumnKind::Text},
    {"CATALOG_NUMBER", "Catalog No.", 90, GridColumnKind::Text},
    {"FIRST_ISSUED_YEAR", "First Year of Issue", 70, GridColumnKind::Number},
    {"LAST_ISSUED_YEAR", "Last Year of Issue", 70, GridColumnKind::Number},
    {"FIRST_ISSUED_DATE", "First Date of Issue", 90, GridColumnKind::Date},
    {"LAST_ISSUED_DATE", "Last Date of Issue", 90, GridColumnKind::Date},
    {"SIZE", "Size", 80, GridColumnKind::Text},
    {"SHAPE", "Shape", 80, GridColumnKind::Text},
    {"COMPOSITION", "Composition", 100, GridColumnKind::Text},
    {"PRINTER", "Printer", 120, GridColumnKind::Text},
    {"SIGNATURE", "Signature", 120, GridColumnKind::Text},
    {"MINTAGE", "Mintage", 90, GridColumnKind::Number},
    {"GROUP_NAME", "Group", 100, GridColumnKind::Text},
    {"INDEX_CUSTOM", "Custom Index", 80, GridColumnKind::Text},
    {"CUSTOM1", "Custom 1", 90, GridColumnKind::Text},
    {"CUSTOM2", "Custom 2", 90, GridColumnKind::Text},
    {"CUSTOM3", "Custom 3", 90, GridColumnKind::Text},
    {"UNIQUE_NUMBER", "Colnect No.", 80, GridColumnKind::Number},
    {"COLNECT_CATALOG_NUMBER", "Colnect Catalog No.", 110, GridColumnKind::Text},
    {"SUM_QUANTITY_HAVE", "Have Qty.", 60, GridColumnKind::Number},
    {"SUM_QUANTITY_WISH", "Wish Qty.", 60, GridColumnKind::Number},
    {"SUM_QUANTITY_TRADE", "Trade Qty.", 60, GridColumnKind::Number},
    {"SUM_QUANTITY_SELL", "Sell Qty.", 60, GridColumnKind::Number},
    {"SUM_VALUE_SELL", "Selling Value", 100, GridColumnKind::Money},
    {"SUM_VALUE_PRICE", "Price", 100, GridColumnKind::Money},
    {"SUM_VALUE_ESTIMATE_VALUE", "Estimate Value", 100, GridColumnKind::Money},
    {"SUM_VALUE_CATALOG", "Catalog Value", 100, GridColumnKind::Money},
    {"SUM_VALUE_CATALOG_2", "Catalog Value 2", 100, GridColumnKind::Money},
    {"SUM_PURCHASE_SUM", "Purchased Sum", 100, GridColumnKind::Money},
    {"SUM_SALE_SUM", "Sold Sum", 100, GridColumnKind::Money},
    {"WEB_LINK1", "Web Link 1", 120, GridColumnKind::Text},
    {"WEB_LINK2", "Web Link 2", 120, GridColumnKind::Text},
    {"DESCRIPTION", "Description", 200, GridColumnKind::Text},
    {"NOTE", "Note", 200, GridColumnKind::Text},
    {"RECORD_ADDED", "Records Added", 120, GridColumnKind::Date},
    {"RECORD_LAST_EDIT", "Records Last Edit", 120, GridColumnKind::Date},
};

// Fields shown at first, per view; the others are offered hidden (the user shows them).
const QStringList kDetailsShown = {QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("NAME"), QStringLiteral("COU_NAME"), QStringLiteral("DENOMINATION"), QStringLiteral("CURRENCY"),
                                   QStringLiteral("ISSUED_YEAR"), QStringLiteral("SERIES"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("CATALOG_NUMBER"),
                                   QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("SUM_QUANTITY_WISH"), QStringLiteral("SUM_QUANTITY_TRADE"),
                                   QStringLiteral("SUM_QUANTITY_SELL"), QStringLiteral("SUM_VALUE_SELL"), QStringLiteral("SUM_VALUE_PRICE"),
                                   QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"), QStringLiteral("SUM_VALUE_CATALOG"), QStringLiteral("SUM_VALUE_CATALOG_2"),
                                   QStringLiteral("SUM_PURCHASE_SUM"), QStringLiteral("SUM_SALE_SUM")};
// Membership alone counts in these lists: the column order comes from kFields, and a name that
// does not match a kFields entry exactly has no effect.
const QStringList kPictureTableShown = {QStringLiteral("NAME"), QStringLiteral("COU_NAME"), QStringLiteral("DENOMINATION"), QStringLiteral("CURRENCY"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("SERIES"),
                                        QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("SUM_VALUE_PRICE"),
                                        QStringLiteral("SUM_VALUE_CATALOG")};
// Selected for view 3 as well, where ViewColumns ignores it and hides the shared fields.
const QStringList kCardDetailsShown = {QStringLiteral("NAME"), QStringLiteral("COU_NAME"), QStringLiteral("DENOMINATION"), QStringLiteral("CURRENCY"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("SERIES"),
                                       QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("CATALOG_NUMBER"), QStringLiteral("SUM_QUANTITY_HAVE")};

// Turns a table row into a column of the given view. The view name in front of the field keeps
// names distinct between views, so NAME gives tvListDetailsNAME in one and tvListCardDetailsNAME
// in another.
GridColumn fieldColumn(const QString &view, const FieldEntry &f, bool visible)
{
    GridColumn c;
    c.field = QLatin1String(f.field);
    c.name = view + c.field;
    c.caption = QLatin1String(f.caption);
    c.width = f.width;
    c.kind = f.kind;
    c.visible = visible;
    // Years and UNIQUE_NUMBER read as plain digits, 1995 and not 1,995; other numbers such as
    // MINTAGE are grouped. The suffix test covers ISSUED_YEAR, FIRST_ISSUED_YEAR and
    // LAST_ISSUED_YEAR. NAME_YEAR ends the same way but is Text, so it gets no format, and neither
    // do money columns.
    if (f.kind == GridColumnKind::Number)
        c.format = c.field.endsWith(QLatin1String("YEAR")) || c.field == QLatin1String("UNIQUE_NUMBER")
                       ? QStringLiteral("0")
                       : QStringLiteral(",0;-,0");
    // The two RECORD_ fields show the time of day too; the issue dates show only the day.
    if (f.kind == GridColumnKind::Date)
        c.format = c.field.startsWith(QLatin1String("RECORD_")) ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                                : QStringLiteral("yyyy-MM-dd");
    return c;
}

// Picture items keep the names of the small pictures whatever quality they are bound to, so the
// stored layouts name them the same way.
GridColumn pictureColumn(const QString &view, const char *field, const char *caption, int width)
{
    GridColumn c;
    c.field = QLatin1String(field);
    // Works on a copy because replace() changes the string in place, and c.field must stay bound
    // to the large picture. IMAGE_FRONT_LARGE in view 1 is thus named
    // tvListDetailsPictureIMAGE_FRONT_SMALL.
    c.name = view + QString(c.field).replace(QLatin1String("_LARGE"), QLatin1String("_SMALL"));
    c.caption = QLatin1String(caption);
    c.width = width;
    c.kind = GridColumnKind::Picture;
    // Equals the line count PictureSize gives the card views at size 0.
    c.pictureLines = 4;
    return c;
}

GridColumn statusColumn(const QString &view, int width)
{
    // Bound to STATUS_ID like the hidden column ViewColumns adds at the end. The StatusShow suffix
    // keeps the two names apart, so look this column up by name, not by field.
    GridColumn c;
    c.field = QStringLiteral("STATUS_ID");
    c.textField = QStringLiteral("STATUS_NAME");
    c.name = view + QStringLiteral("StatusShow");
    c.caption = QStringLiteral("Status");
    c.width = width;
    c.kind = GridColumnKind::StatusIcons;
    return c;
}

// A column that carries a value without being shown; its caption is simply the field name.
GridColumn hiddenColumn(const QString &view, const char *field)
{
    GridColumn c;
    c.field = QLatin1String(field);
    c.name = view + c.field;
    c.caption = c.field;
    c.visible = false;
    return c;
}

} // namespace

// The result is the prefix of each column name in the view, so changing one of these texts renames
// all its columns and stored layouts no longer match them.
QString ViewName(int view)
{
    switch (view) {
    case 0: return QStringLiteral("tvListDetails");
    case 1: return QStringLiteral("tvListDetailsPicture");
    case 2: return QStringLiteral("tvListCardDetails");
    case 3: return QStringLiteral("tvListCardPicture");
    default: return QString();
    }
}

// The list is built at the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList &MoneyFields()
{
    static const QStringList fields = {QStringLiteral("SUM_VALUE_SELL"), QStringLiteral("SUM_VALUE_PRICE"), QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"),
                                       QStringLiteral("SUM_VALUE_CATALOG"), QStringLiteral("SUM_VALUE_CATALOG_2"), QStringLiteral("SUM_PURCHASE_SUM"),
                                       QStringLiteral("SUM_SALE_SUM")};
    return fields;
}

const QStringList &QuantitySumFields()
{
    static const QStringList fields = {QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("SUM_QUANTITY_WISH"), QStringLiteral("SUM_QUANTITY_TRADE"),
                                       QStringLiteral("SUM_QUANTITY_SELL")};
    return fields;
}

// The order of the appends is the order of the columns: pictures, then name or status, then the
// shared fields, then the hidden keys.
QList<vx::GridColumn> ViewColumns(int view)
{
    const QString v = ViewName(view);
    QList<GridColumn> out;
    if (v.isEmpty())
        return out;
    // Views 0 and 1 are tables and 2 and 3 are cards; this decides between footer sums and plain
    // text years below.
    const bool table = view == 0 || view == 1;
    if (view == 1) {
        out << pictureColumn(v, "IMAGE_FRONT_LARGE", "Front", 145) << pictureColumn(v, "IMAGE_BACK_LARGE", "Back", 145);
        out << statusColumn(v, 65);
    }
    if (view == 2 || view == 3)
        out << pictureColumn(v, "IMAGE_FRONT_LARGE", "Front", 145) << pictureColumn(v, "IMAGE_BACK_LARGE", "Back", 145);
    if (view == 3) {
        // NAME_YEAR is not in kFields, so this column exists in view 3 alone.
        GridColumn name = fieldColumn(v, {"NAME_YEAR", "Name & Year", 145, GridColumnKind::Text}, true);
        out << name << statusColumn(v, 145);
    }
    if (view == 0 || view == 2)
        out << statusColumn(v, 134);
    const QStringList &shown = view == 0 ? kDetailsShown : view == 1 ? kPictureTableShown : kCardDetailsShown;
    for (const FieldEntry &f : kFields) {
        // View 3 starts with each shared field hidden, whatever list was chosen above; the user
        // can still show them.
        GridColumn c = fieldColumn(v, f, view != 3 && shown.contains(QLatin1String(f.field)));
        // a card reads years and numbers without separators as text beside their captions
        if (!table && c.kind == GridColumnKind::Number && c.format == QLatin1String("0")) {
            // Reached by the three year fields and UNIQUE_NUMBER. The test compares the exact
            // format text set in fieldColumn, so the two must change together; quantities and
            // MINTAGE keep their grouped format and stay numbers.
            c.kind = GridColumnKind::Text;
            c.format.clear();
        }
        // Four quantities and seven money fields get a footer sum. MINTAGE and the years are
        // numbers too, but are in neither list.
        if (table && (QuantitySumFields().contains(c.field) || MoneyFields().contains(c.field)))
            c.summary = GridSummaryKind::Sum;
        out << c;
    }
    // Keeps the item key and the raw status available as columns of each view, though neither is
    // displayed.
    out << hiddenColumn(v, "ID") << hiddenColumn(v, "STATUS_ID");
    return out;
}

PictureSizes PictureSize(int view, int size)
{
    // An unknown size falls back to small, which also keeps the index inside the three-row tables
    // below.
    if (size < 0 || size > 2)
        size = 0;
    // Values follow the member order of PictureSizes: row height, picture width, picture lines,
    // card width. View 3 at size 1 gives pictures 175 wide over 5 lines on a card 175 wide, with
    // the row height left at 0.
    switch (view) {
    case 1: {
        static const PictureSizes t[] = {{70, 145, 0, 0}, {80, 165, 0, 0}, {90, 190, 0, 0}};
        return t[size];
    }
    case 2: {
        static const PictureSizes t[] = {{0, 145, 4, 0}, {0, 165, 5, 0}, {0, 190, 6, 0}};
        return t[size];
    }
    case 3: {
        static const PictureSizes t[] = {{0, 145, 4, 145}, {0, 175, 5, 175}, {0, 190, 6, 190}};
        return t[size];
    }
    // The plain table has no pictures, so view 0 also ends here with zeros.
    default: return PictureSizes();
    }
}

// Any quality other than 0 selects the large picture, the field ViewColumns binds to begin with.
QString FrontPictureField(int quality)
{
    return quality == 0 ? QStringLiteral("IMAGE_FRONT_SMALL") : QStringLiteral("IMAGE_FRONT_LARGE");
}

QString BackPictureField(int quality)
{
    return quality == 0 ? QStringLiteral("IMAGE_BACK_SMALL") : QStringLiteral("IMAGE_BACK_LARGE");
}

} // namespace CollectionGrid
