#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"

#include "ReportSets.h"
#include "TestPictures.h"
#include "TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vx;

namespace {

QString firstPageText(const PreparedDocument &document)
{
    QStringList texts;
    const ReportPage firstPage = document.page(0);
    for (const ReportItem &item : firstPage.items())
        if (item.kind == ReportItem::Kind::Text)
            texts << item.text;
    return texts.join(QLatin1Char('|'));
}

// The width in millimetres of an item's text on one line, laid out as the renderer lays it.
double textWidth(const ReportItem &item)
{
    const double dpi = 1200;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    const double ppm = dpi / 25.4;
    return QFontMetricsF(PageRenderer::deviceFont(item.font, dpi, ppm), &device).horizontalAdvance(item.text) / ppm;
}

class ShippedReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection.setDatabase(vxtest::copyTemplateDatabase());
        connection.open();
        FbTransaction tr(connection);
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (1, 'Dealer Smith')"));
        front = vxtest::pictureBytes(vxtest::quadrantPicture(40, 30), "JPG");
        const struct {
            int id;
            const char *name;
            const char *country;
            const char *custom1;
        } items[] = {{1, "Ten Dollars", "United States", "Box 1"}, {2, "Five Pesos", "Mexico", ""}, {3, "One Euro", "Germany", "Box 2"}};
        for (const auto &i : items)
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME, COU_NAME, CUSTOM1, DENOMINATION, CURRENCY, "
                                                 "FIRST_ISSUED_YEAR, LAST_ISSUED_YEAR, IMAGE_FRONT_SMALL) VALUES (?, ?, ?, ?, '10', 'Units', 1990, 1999, ?)"),
                              {i.id, QString::fromUtf8(i.name), QString::fromUtf8(i.country), QString::fromUtf8(i.custom1),
                               i.id == 1 ? QVariant(front) : QVariant()});
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, VALUE_SELL, QUANTITY_SELL, "
                                             "VALUE_PRICE, VALUE_ESTIMATE_VALUE, LOCATION_ALBUM) VALUES (1, 'UNC', 2, 5, 1, 3, 4, 'Album A')"));
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE) VALUES (3, 'VF', 1)"));
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_DATE, PURCHASE_VALUE, PURCHASE_QUANTITY, "
                                             "PURCHASE_SUM, PEO_ID) VALUES (1, '2024-03-01', 4, 2, 8, 1)"));
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_DATE, SALE_VALUE, SALE_QUANTITY, SALE_SUM, PEO_ID) "
                                             "VALUES (1, '2024-05-01', 6, 1, 6, 1)"));
        tr.commit();
    }

    FbConnection connection;
    QByteArray front;
};

} // namespace

TEST_F(ShippedReports, EveryShippedTemplatePreparesWithoutWarnings)
{
    SqlReportDataSource source(connection);
    vxtest::addReportSets(source);
    const QString folder = vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports/");
    const struct {
        const char *file;
        QStringList firstPage;
    } cases[] = {
        {"Banknote List", {QStringLiteral("Banknote List"), QStringLiteral("Shelf"), QStringLiteral("Ten Dollars  (1990 - 1999)"), QStringLiteral("Box 1"), QStringLiteral("Page 1 of 1"), QStringLiteral("Items: 3")}},
        {"Banknote List with Pictures", {QStringLiteral("Shelf: Box 1"), QStringLiteral("10 Units")}},
        {"Inventory by Country", {QStringLiteral("United States"), QStringLiteral("UNC"), QStringLiteral("Total United States"), QStringLiteral("3.00"), QStringLiteral("4.00"), QStringLiteral("Items: 3")}},
        {"Inventory All Quantities", {QStringLiteral("UNC"), QStringLiteral("VF"), QStringLiteral("Five Pesos  (1990 - 1999)")}},
        {"Album Locations", {QStringLiteral("Album A")}},
        {"Values for Sale", {QStringLiteral("5.00")}},
        {"Personal Values", {QStringLiteral("3.00"), QStringLiteral("4.00")}},
        {"Purchases and Sales", {QStringLiteral("Dealer Smith"), QStringLiteral("8.00"), QStringLiteral("6.00"), QStringLiteral("-2.00")}},
    };
    const QStringList shipped = QDir(folder).entryList({QStringLiteral("*.fr3")}, QDir::Files);
    EXPECT_EQ(shipped.size(), int(std::size(cases)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ReportTemplate t;
        QString error;
        ASSERT_TRUE(t.load(folder + QString::fromUtf8(c.file) + QStringLiteral(".fr3"), &error)) << error.toStdString();
        ReportEngine engine;
        engine.setDataSource(&source);
        PreparedDocument document;
        ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
        EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join(QLatin1Char('\n')).toStdString();
        const QString text = firstPageText(document);
        for (const QString &expected : c.firstPage)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        // captions and values stay inside their boxes: a longer one would run into its neighbour
        const ReportPage firstPage = document.page(0);
        for (const ReportItem &item : firstPage.items())
            if (item.kind == ReportItem::Kind::Text && !item.wordWrap) {
                EXPECT_LE(textWidth(item), item.rect.width() - 2 * PageRenderer::TextPadding) << item.text.toStdString();
            }
    }
}

TEST_F(ShippedReports, PicturesArePrintedByKeyAndFetchedForTheWholePage)
{
    SqlReportDataSource source(connection);
    vxtest::addReportSets(source);
    ReportTemplate t;
    QString error;
    ASSERT_TRUE(t.load(vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports/Banknote List with Pictures.fr3"), &error));
    ReportEngine engine;
    engine.setDataSource(&source);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document));
    QList<PictureKey> keys;
    const ReportPage firstPage = document.page(0);
    for (const ReportItem &item : firstPage.items())
        if (item.kind == ReportItem::Kind::Picture) {
            EXPECT_TRUE(item.pictureBytes.isEmpty());
            keys << item.pictureKey;
        }
    ASSERT_EQ(keys.size(), 6); // front and back of three items
    source.preparePictures(keys);
    EXPECT_EQ(source.pictureBytes(keys.first()), front);
    EXPECT_TRUE(source.pictureBytes(keys.at(1)).isEmpty());
}

// The captions of the lists head the columns they name: the item's own line under captions of its
// own, each holding row under its captions; and no label is printed without its value.
TEST_F(ShippedReports, CaptionsStandAboveTheValuesTheyNameAndNoLabelIsPrintedWithoutItsValue)
{
    {
        FbTransaction tr(connection);
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET CUSTOM3 = 'Drawer 4' WHERE ID = 3"));
        tr.commit();
    }
    SqlReportDataSource source(connection);
    vxtest::addReportSets(source);
    const QString folder = vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports/");
    using Pairs = QList<QPair<QString, QString>>; // a caption and a value it names
    const Pairs item = {{QStringLiteral("Name"), QStringLiteral("Ten Dollars  (1990 - 1999)")},
                        {QStringLiteral("Country"), QStringLiteral("United States")},
                        {QStringLiteral("Denomination"), QStringLiteral("10 Units")}};
    const struct {
        const char *file;
        Pairs holdings;
    } cases[] = {
        {"Album Locations", {{QStringLiteral("Have"), QStringLiteral("2")}, {QStringLiteral("Album"), QStringLiteral("Album A")}}},
        {"Personal Values", {{QStringLiteral("Have"), QStringLiteral("2")}, {QStringLiteral("Price"), QStringLiteral("3.00")},
                             {QStringLiteral("Est. Value"), QStringLiteral("4.00")}}},
        {"Inventory All Quantities", {{QStringLiteral("Condition"), QStringLiteral("UNC")}, {QStringLiteral("Have"), QStringLiteral("2")}}},
        {"Inventory by Country", {{QStringLiteral("Have"), QStringLiteral("2")}, {QStringLiteral("Est. Value"), QStringLiteral("4.00")}}},
        {"Values for Sale", {{QStringLiteral("Sell Qty."), QStringLiteral("1")}, {QStringLiteral("Selling Value"), QStringLiteral("5.00")}}},
    };
    const auto prepare = [&](const QString &file, PreparedDocument *document) {
        ReportTemplate t;
        QString error;
        EXPECT_TRUE(t.load(folder + file + QStringLiteral(".fr3"), &error)) << error.toStdString();
        ReportEngine engine;
        engine.setDataSource(&source);
        EXPECT_TRUE(engine.prepare(t, document)) << engine.errorString().toStdString();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        PreparedDocument document;
        prepare(QString::fromUtf8(c.file), &document);
        const ReportPage page = document.page(0);
        for (const auto &[caption, value] : item + c.holdings) {
            SCOPED_TRACE(caption.toStdString());
            const ReportItem *head = nullptr;
            for (const ReportItem &i : page.items())
                if (i.kind == ReportItem::Kind::Text && i.text == caption && !head)
                    head = &i;
            ASSERT_NE(head, nullptr) << "no caption";
            int values = 0;
            for (const ReportItem &i : page.items()) {
                // the value under it, wherever it stands (a group's heading across the page aside)
                if (i.kind != ReportItem::Kind::Text || i.text != value || i.rect.top() <= head->rect.top() || i.rect.width() > 100)
                    continue;
                ++values;
                const double shared = qMin(i.rect.right(), head->rect.right()) - qMax(i.rect.left(), head->rect.left());
                EXPECT_GE(shared, 0.5 * qMin(i.rect.width(), head->rect.width()))
                    << value.toStdString() << " at " << i.rect.left() << "-" << i.rect.right() << ", its caption at "
                    << head->rect.left() << "-" << head->rect.right();
            }
            EXPECT_GT(values, 0) << value.toStdString();
        }
    }

    // every shipped template: no label that ends in its colon with nothing after it
    const QStringList shipped = QDir(folder).entryList({QStringLiteral("*.fr3")}, QDir::Files);
    ASSERT_FALSE(shipped.isEmpty());
    QStringList pictureTexts;
    for (const QString &file : shipped) {
        SCOPED_TRACE(file.toStdString());
        PreparedDocument document;
        prepare(QFileInfo(file).completeBaseName(), &document);
        for (int p = 0; p < document.pageCount(); ++p) {
            const ReportPage page = document.page(p);
            for (const ReportItem &i : page.items()) {
                if (i.kind != ReportItem::Kind::Text)
                    continue;
                EXPECT_FALSE(i.text.trimmed().endsWith(QLatin1Char(':'))) << "page " << p + 1 << ": \"" << i.text.toStdString() << "\"";
                if (file.startsWith(QStringLiteral("Banknote List with Pictures")))
                    pictureTexts << i.text;
            }
        }
    }
    // a custom field without a caption of the settings goes by its own name
    EXPECT_TRUE(pictureTexts.contains(QStringLiteral("Shelf: Box 1")));
    EXPECT_TRUE(pictureTexts.contains(QStringLiteral("Custom 3: Drawer 4")));
}

namespace {

// Fifty items with the longest values of a real collection: long names with their years, long
// countries and currencies, each with a holding, a purchase and a sale.
struct LongValues
{
    QStringList names; // as the reports show them, with the years
    QStringList countries{QStringLiteral("Saint Vincent and the Grenadines"), QStringLiteral("Northern Mariana Islands"),
                          QStringLiteral("Bosnien und Herzegowina"), QStringLiteral("República Dominicana")};
    // the longest real denomination among them (1946), with a long currency name
    QStringList denominations{QStringLiteral("1000 Syrisches Pfund"), QStringLiteral("100,000 Armenian Dram"),
                              QStringLiteral("100 Mauritius-Rupie"), QStringLiteral("1 Pfund"),
                              QStringLiteral("100000000000000000000 Costa Rican Colon"),
                              QStringLiteral("100000000000000000000 Ungarischer Pengő")};
    QString dealer = QStringLiteral("Münzhandlung Schulze & Söhne Inhaber Maximilian Oberhauser");

    void write(FbConnection &connection)
    {
        FbTransaction tr(connection);
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (7, ?)"), {dealer});
        const QString stems[] = {QStringLiteral("Gedenkausgabe zum Jubiläum der Unabhängigkeit Sonderserie"),
                                 QStringLiteral("Billete conmemorativo del Bicentenario de la Independencia"),
                                 QStringLiteral("Commemorative Issue for the Golden Jubilee of the Central Bank")};
        for (int id = 101; id <= 150; ++id) {
            const int i = id - 101;
            const QString name = stems[i % 3] + QStringLiteral(" %1").arg(id);
            const int first = 1948 + i, last = 1999 + i % 20;
            names << name + QStringLiteral("  (%1 - %2)").arg(first).arg(last);
            const QString denomination = denominations.at(i % denominations.size());
            const qsizetype blank = denomination.indexOf(QLatin1Char(' '));
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME, COU_NAME, DENOMINATION, CURRENCY, FIRST_ISSUED_YEAR, "
                                                 "LAST_ISSUED_YEAR, CATALOG_NUMBER, CUSTOM1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {id, name, countries.at(i % 4), denomination.left(blank), denomination.mid(blank + 1), first, last,
                               QStringLiteral("P-%1ab Specimen").arg(1000 + id), QStringLiteral("Schrank 12, Fach %1").arg(id)});
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, CERTIFIED_BY, QUANTITY_HAVE, "
                                                 "QUANTITY_WISH, QUANTITY_TRADE, QUANTITY_SELL, VALUE_SELL, VALUE_PRICE, VALUE_ESTIMATE_VALUE, "
                                                 "VALUE_CATALOG, VALUE_CATALOG_2, LOCATION_ALBUM, LOCATION_ALBUM_PAGE, LOCATION1) "
                                                 "VALUES (?, 'Extremely Fine (EF/XF)', 'PMG 66 EPQ Gem Uncirculated', 2, 1, 1, 1, 99.5, "
                                                 "130.25, 1234567.5, 1234567.5, 1234567.5, 'Europa Album Band 3', 123, "
                                                 "'Bankschließfach Sparkasse Nord')"),
                              {id});
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_DATE, PURCHASE_VALUE, "
                                                 "PURCHASE_QUANTITY, PURCHASE_SUM, PEO_ID) VALUES (?, '2024-03-01', 130.25, 2, 260.5, 7)"),
                              {id});
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_DATE, SALE_VALUE, SALE_QUANTITY, SALE_SUM, "
                                                 "PEO_ID) VALUES (?, '2024-05-01', 150.75, 1, 150.75, 7)"),
                              {id});
        }
        FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COLLECTION WHERE ID < 101"));
        tr.commit();
    }
};

// The captions a value of a field, or a total of it, stands under (one of them, by the report).
QStringList captionsOf(const QString &field)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("Index")}, {QStringLiteral("NAME_YEAR"), QStringLiteral("Name")},
        {QStringLiteral("COU_NAME"), QStringLiteral("Country")}, {QStringLiteral("DENOMINATION_SHOW"), QStringLiteral("Denomination")},
        {QStringLiteral("CATALOG_NUMBER"), QStringLiteral("Catalog No.")}, {QStringLiteral("CUSTOM1"), QStringLiteral("Custom 1")},
        {QStringLiteral("CONDITION"), QStringLiteral("Condition")}, {QStringLiteral("CERTIFIED_BY"), QStringLiteral("Type")},
        {QStringLiteral("QUANTITY_HAVE"), QStringLiteral("Have")}, {QStringLiteral("QUANTITY_WISH"), QStringLiteral("Wish")},
        {QStringLiteral("QUANTITY_TRADE"), QStringLiteral("Trade")}, {QStringLiteral("VALUE_PRICE"), QStringLiteral("Price")},
        {QStringLiteral("VALUE_ESTIMATE_VALUE"), QStringLiteral("Est. Value")}, {QStringLiteral("VALUE_SELL"), QStringLiteral("Selling Value")},
        {QStringLiteral("VALUE_CATALOG"), QStringLiteral("Catalog Value")}, {QStringLiteral("VALUE_CATALOG_2"), QStringLiteral("Catalog Value 2")},
        {QStringLiteral("LOCATION_ALBUM"), QStringLiteral("Album")}, {QStringLiteral("LOCATION_ALBUM_PAGE"), QStringLiteral("Album Page")},
        {QStringLiteral("LOCATION1"), QStringLiteral("Location")}, {QStringLiteral("PEO_NAME"), QStringLiteral("From / To")},
        {QStringLiteral("PURCHASE_DATE"), QStringLiteral("Date")}, {QStringLiteral("SALE_DATE"), QStringLiteral("Date")},
        {QStringLiteral("PURCHASE_QUANTITY"), QStringLiteral("Quantity")}, {QStringLiteral("SALE_QUANTITY"), QStringLiteral("Quantity")},
        {QStringLiteral("QUANTITY_SUM"), QStringLiteral("Quantity")}, {QStringLiteral("PURCHASE_VALUE"), QStringLiteral("Value")},
        {QStringLiteral("SALE_VALUE"), QStringLiteral("Value")}, {QStringLiteral("PURCHASE_SUM"), QStringLiteral("Sum")},
        {QStringLiteral("SALE_SUM"), QStringLiteral("Sum")}, {QStringLiteral("SUM_SUM"), QStringLiteral("Sum")},
        {QStringLiteral("QUANTITY_SELL"), QStringLiteral("Sell|Sell Qty.")},
        {QStringLiteral("SUM_VALUE_PRICE"), QStringLiteral("Price")}, {QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"), QStringLiteral("Est. Value")},
        {QStringLiteral("SUM_VALUE_SELL"), QStringLiteral("Selling Value")},
    };
    return captions.value(field).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The fields of a template's totals by where they stand on a page: a text that is one SUM or AVG
// of a field, by its left side and width.
QHash<QPair<int, int>, QString> totalsOf(const ReportTemplate &t)
{
    static const QRegularExpression total(QStringLiteral(R"re(^\[(?:SUM|AVG)\([A-Za-z]+\."([A-Z_0-9]+)"\)\]$)re"));
    QHash<QPair<int, int>, QString> fields;
    for (const ReportBand &band : t.bands)
        for (const ReportObject &object : band.objects) {
            const auto m = total.match(object.text);
            if (object.kind == ReportObject::Kind::Text && m.hasMatch())
                fields.insert({qRound((t.page.margins.left() + object.rect.left()) * 10), qRound(object.rect.width() * 10)}, m.captured(1));
        }
    return fields;
}

// The room a text's letters take: as wide as its longest line, where its alignment puts it, and as
// tall as its lines.
QRectF inked(const ReportItem &item)
{
    const QList<double> widths = PageRenderer::textWidths(item.font, PageRenderer::textLines(item.font, item.text, item.rect.width(), item.wordWrap));
    const double width = qMin(item.rect.width(), *std::max_element(widths.begin(), widths.end()));
    QRectF r = item.rect;
    r.setHeight(PageRenderer::textHeight(item.font, item.text, r.width(), item.wordWrap));
    if (item.alignment & Qt::AlignRight)
        r.setLeft(r.right() - width);
    else if (item.alignment & Qt::AlignHCenter)
        r = QRectF(r.center().x() - width / 2, r.top(), width, r.height());
    else
        r.setWidth(width);
    return r;
}

} // namespace

// Every shipped template over fifty items of the longest values: each value stands whole (no line
// or word wider than its text, no line below its text's bottom, no word broken over lines), no text
// prints over another or over a rule, and each value of a list and each total stands under the
// caption that names it, "Custom 1" where the user has not named the field.
TEST_F(ShippedReports, TheLongestValuesStandWholeUnderTheirCaptionsAndNothingPrintsOverThem)
{
    LongValues values;
    values.write(connection);
    SqlReportDataSource source(connection);
    vxtest::addReportSets(source, {QString(), QString(), QString()});
    const QString folder = vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports/");
    const QStringList shipped = QDir(folder).entryList({QStringLiteral("*.fr3")}, QDir::Files);
    ASSERT_EQ(shipped.size(), 8);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &file : shipped) {
        SCOPED_TRACE(file.toStdString());
        ReportTemplate t;
        QString error;
        ASSERT_TRUE(t.load(folder + file, &error)) << error.toStdString();
        ReportEngine engine;
        engine.setDataSource(&source);
        PreparedDocument document;
        ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
        EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join(QLatin1Char('\n')).toStdString();
        const bool captioned = !t.bandsOf(ReportBand::Kind::ColumnHeader).isEmpty();
        const QHash<QPair<int, int>, QString> totals = totalsOf(t);
        int totalsChecked = 0;
        QStringList all;
        int failures = 0;
        for (int p = 0; p < document.pageCount() && failures < 10; ++p) {
            const ReportPage page = document.page(p);
            QList<const ReportItem *> texts, rules, captions;
            for (const ReportItem &item : page.items()) {
                if (item.kind == ReportItem::Kind::Line && qAbs(item.rect.height()) < 1e-6)
                    rules << &item;
                if (item.kind != ReportItem::Kind::Text || item.text.trimmed().isEmpty())
                    continue;
                texts << &item;
                all << item.text;
                if (item.field.isEmpty() && !item.value.isValid())
                    captions << &item;
            }
            QHash<const ReportItem *, QRectF> ink;
            for (const ReportItem *item : std::as_const(texts))
                ink.insert(item, inked(*item));
            for (const ReportItem *item : std::as_const(texts)) {
                const std::string what = "page " + std::to_string(p + 1) + ": \"" + item->text.toStdString() + "\"";
                const QStringList pieces = item->wordWrap ? item->text.split(blanks, Qt::SkipEmptyParts) : item->text.split(QLatin1Char('\n'));
                const bool whole = PageRenderer::widestTextWidth(item->font, pieces) <= item->rect.width() + 1e-6
                                   && PageRenderer::textHeight(item->font, item->text, item->rect.width(), item->wordWrap)
                                          <= item->rect.height() + 1e-6;
                EXPECT_TRUE(whole) << what << " is cut";
                if (item->wordWrap) {
                    // at blanks or after a hyphen, never after the slash of a grade pair ("EF/XF")
                    const QStringList lines = PageRenderer::textLines(item->font, item->text, item->rect.width(), true);
                    for (qsizetype k = 0; k + 1 < lines.size(); ++k)
                        if (!lines[k].back().isSpace() && lines[k].back() != QLatin1Char('-'))
                            ADD_FAILURE() << what << " breaks a word: " << lines.join(QLatin1Char('|')).toStdString();
                }
                for (const ReportItem *other : std::as_const(texts)) {
                    const QRectF both = ink.value(item).intersected(ink.value(other));
                    if (other != item && both.width() > 0.05 && both.height() > 0.05) {
                        ADD_FAILURE() << what << " prints over \"" << other->text.toStdString() << "\"";
                        ++failures;
                    }
                }
                for (const ReportItem *rule : std::as_const(rules)) {
                    const QRectF r = rule->rect.normalized();
                    const QRectF letters = ink.value(item);
                    if (r.top() > letters.top() + 0.3 && r.top() < letters.bottom() - 0.3 && r.left() < letters.right()
                        && r.right() > letters.left()) {
                        ADD_FAILURE() << what << " is crossed by a rule at " << r.top();
                        ++failures;
                    }
                }
                QString field = item->field;
                if (field.isEmpty() && item->value.isValid()) {
                    field = totals.value({qRound(item->rect.left() * 10), qRound(item->rect.width() * 10)});
                    totalsChecked += field.isEmpty() ? 0 : 1;
                }
                const QStringList names = captionsOf(field);
                if (!captioned || names.isEmpty())
                    continue;
                bool under = false;
                for (const ReportItem *head : std::as_const(captions)) {
                    const double shared = qMin(item->rect.right(), head->rect.right()) - qMax(item->rect.left(), head->rect.left());
                    under = under || (names.contains(head->text) && head->rect.top() < item->rect.top()
                                      && shared >= 0.5 * qMin(item->rect.width(), head->rect.width()));
                }
                if (!under) {
                    ADD_FAILURE() << what << " of " << field.toStdString() << " stands under no caption \"" << names.join(QStringLiteral("\" or \"")).toStdString() << "\"";
                    ++failures;
                }
            }
        }
        // every total of the report was checked
        EXPECT_EQ(totalsChecked > 0, !totals.isEmpty());
        // every long value is printed whole in one text
        const QString joined = all.join(QLatin1Char('|'));
        for (const QString &value : values.names + values.countries + values.denominations)
            EXPECT_TRUE(joined.contains(value)) << value.toStdString();
        if (file.startsWith(QStringLiteral("Purchases"))) {
            EXPECT_TRUE(joined.contains(values.dealer));
        }
    }
}

namespace {

// The texts printed on the line of a label, right of it.
QStringList lineOf(const PreparedDocument &document, const QString &label)
{
    QList<ReportItem> line;
    for (int p = 0; p < document.pageCount(); ++p) {
        const ReportPage page = document.page(p);
        for (const ReportItem &head : page.items())
            if (head.kind == ReportItem::Kind::Text && head.text == label)
                for (const ReportItem &i : page.items())
                    if (i.kind == ReportItem::Kind::Text && qAbs(i.rect.top() - head.rect.top()) < 0.01 && i.rect.left() > head.rect.left())
                        line << i;
    }
    std::sort(line.begin(), line.end(), [](const ReportItem &a, const ReportItem &b) { return a.rect.left() < b.rect.left(); });
    QStringList texts;
    for (const ReportItem &i : std::as_const(line))
        texts << i.text;
    return texts;
}

} // namespace

// The totals of values are the value of the pieces held, price times quantity, as the grid's sums
// give it: two pieces at 130.25 and one at 10.25 are worth 270.75, not 140.50.
TEST_F(ShippedReports, TotalsOfValuesAreTheValueOfThePiecesHeld)
{
    {
        FbTransaction tr(connection);
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, VALUE_PRICE, "
                                             "VALUE_ESTIMATE_VALUE) VALUES (2, 'UNC', 2, 130.25, 150.5)"));
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, VALUE_PRICE, "
                                             "VALUE_ESTIMATE_VALUE) VALUES (2, 'VF', 1, 10.25, 12)"));
        tr.commit();
    }
    SqlReportDataSource source(connection);
    vxtest::addReportSets(source);
    // Item 1 holds 2 at 3 (estimate 4), item 2 holds 2 at 130.25 (150.5) and 1 at 10.25 (12), item 3
    // one piece without values: the grid's sums are 276.75 and 321.00.
    const struct {
        const char *file;
        const char *label;
        QStringList line;
    } cases[] = {
        {"Inventory by Country", "Total Mexico", {QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("270.75"), QStringLiteral("313.00")}},
        {"Inventory by Country", "Items: 3", {QStringLiteral("6"), QStringLiteral("0"), QStringLiteral("276.75"), QStringLiteral("321.00")}},
        {"Personal Values", "Items: 3", {QStringLiteral("5"), QStringLiteral("276.75"), QStringLiteral("321.00")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.label);
        ReportTemplate t;
        QString error;
        ASSERT_TRUE(t.load(vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports/") + QString::fromUtf8(c.file) +
                               QStringLiteral(".fr3"),
                           &error))
            << error.toStdString();
        ReportEngine engine;
        engine.setDataSource(&source);
        PreparedDocument document;
        ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
        EXPECT_EQ(lineOf(document, QString::fromUtf8(c.label)).join(QLatin1Char('|')).toStdString(), c.line.join(QLatin1Char('|')).toStdString());
    }
}

// "Values for Sale" lists the items with a quantity or a value for sale, each with those rows, and
// totals the selling values as the grid does, value times quantity; with nothing for sale it says
// so on its one page.
TEST_F(ShippedReports, ValuesForSaleListsWhatIsForSaleAndTotalsItsValue)
{
    {
        FbTransaction tr(connection);
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_SELL, VALUE_SELL) "
                                             "VALUES (1, 'VF', 2, 2.25)"));
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_SELL) VALUES (2, 'F', 3)"));
        tr.commit();
    }
    SqlReportDataSource source(connection);
    vxtest::addReportSets(source);
    ReportTemplate t;
    QString error;
    ASSERT_TRUE(t.load(vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports/Values for Sale.fr3"), &error)) << error.toStdString();
    ReportEngine engine;
    engine.setDataSource(&source);
    PreparedDocument document;
    ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
    QString text = firstPageText(document);
    EXPECT_TRUE(text.contains(QStringLiteral("Ten Dollars"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Five Pesos"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("One Euro"))) << text.toStdString();
    // 1 at 5.00 and 2 at 2.25 of the first, 3 without a value of the second
    EXPECT_EQ(lineOf(document, QStringLiteral("Items: 2")).join(QLatin1Char('|')).toStdString(), "6|9.50");
    EXPECT_FALSE(text.contains(QStringLiteral("offered")));

    {
        FbTransaction tr(connection);
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION_QUANTITES SET QUANTITY_SELL = 0, VALUE_SELL = NULL"));
        tr.commit();
    }
    ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
    ASSERT_EQ(document.pageCount(), 1);
    text = firstPageText(document);
    EXPECT_TRUE(text.contains(QStringLiteral("No item is offered for sale."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Dollars")) || text.contains(QStringLiteral("Items:"))) << text.toStdString();
}

// Across the page breaks of every shipped template, over groups of a few items that put headings
// all over the pages: a group's heading never ends a page, and an item's holding, purchase or sale
// rows never begin a page without the item's own line.
TEST_F(ShippedReports, HeadingsAndItemsStayOnThePageOfTheRowsAfterThem)
{
    using Kind = ReportBand::Kind;
    LongValues values;
    values.write(connection);
    SqlReportDataSource source(connection);
    vxtest::addReportSets(source, {QString(), QString(), QString()});
    const QString folder = vxtest::sourceDir() + QStringLiteral("/resources/Resource/Reports/");
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.fr3")}, QDir::Files)) {
        ReportTemplate t;
        QString error;
        ASSERT_TRUE(t.load(folder + file, &error)) << error.toStdString();
        // each band marked by its kind: a speck in its corner, coloured by it
        for (ReportBand &band : t.bands) {
            ReportObject speck;
            speck.kind = ReportObject::Kind::Rectangle;
            speck.rect = QRectF(0, 0, 0.1, 0.1);
            speck.fill = QColor(0, 0, int(band.kind) + 1);
            band.objects.append(speck);
        }
        const int largestGroup = t.bandsOf(Kind::GroupHeader).isEmpty() ? 1 : 8;
        for (int group = 1; group <= largestGroup; ++group) {
            SCOPED_TRACE(file.toStdString() + ", groups of " + std::to_string(group));
            {
                FbTransaction tr(connection);
                FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET COU_NAME = 'Land ' || (ID / %1)").arg(group));
                tr.commit();
            }
            ReportEngine engine;
            engine.setDataSource(&source);
            PreparedDocument document;
            ASSERT_TRUE(engine.prepare(t, &document)) << engine.errorString().toStdString();
            ASSERT_GT(document.pageCount(), 1);
            for (int p = 0; p < document.pageCount(); ++p) {
                QMap<int, Kind> bands; // in the order they were laid out
                const ReportPage page = document.page(p);
                for (const ReportItem &item : page.items())
                    if (item.kind == ReportItem::Kind::Rectangle && item.rect.width() < 0.2 && item.fill.isValid())
                        bands.insert(item.bandRow, Kind(item.fill.blue() - 1));
                QList<Kind> body;
                for (const Kind kind : std::as_const(bands))
                    if (kind != Kind::ReportTitle && kind != Kind::PageHeader && kind != Kind::ColumnHeader && kind != Kind::PageFooter)
                        body << kind;
                ASSERT_FALSE(body.isEmpty()) << "page " << p + 1;
                EXPECT_NE(body.first(), Kind::DetailData) << "page " << p + 1 << " begins with an item's rows";
                if (p + 1 < document.pageCount()) {
                    EXPECT_NE(body.last(), Kind::GroupHeader) << "page " << p + 1 << " ends with a heading";
                }
            }
        }
    }
}
