#pragma once
// Report templates: page setup, bands and the objects on them, read from and written to the
// program's own XML format (docs/report-templates.md describes it).
//
// A template names its data by set and column (`[frDBDataset."NAME"]`); it holds no statements and
// no script. The engine (ReportEngine.h) fills it from a data source.

#include "platform/report/ReportPage.h"

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace vx {

// How a field value is written into a text.
struct ReportFormat
{
    enum class Kind : quint8 { General, Number, Date, Currency };
    Kind kind = Kind::General;
    int decimals = 2;          // Number, Currency
    bool thousands = true;     // Number, Currency: group separators
    QString pattern;           // Date: a QDate pattern such as "dd.MM.yyyy"; empty: the locale's short date
    QString symbol;            // Currency: written after the number, separated by a blank

    bool operator==(const ReportFormat &other) const = default;
};

// A field compared with a value; several tests joined by "and" or by "or".
struct ReportTest
{
    enum class Op : quint8 { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Empty, NotEmpty };
    QString field; // an expression such as [frDBDataset."NAME"]
    Op op = Op::Equal;
    QString value;

    bool operator==(const ReportTest &other) const = default;
};

struct ReportCondition
{
    bool matchAll = true; // "and"; false: "or"
    QList<ReportTest> tests;

    bool isEmpty() const { return tests.isEmpty(); }
    bool operator==(const ReportCondition &other) const = default;
};

class ReportObject
{
public:
    enum class Kind : quint8 { Text, Picture, Line, Rectangle };

    Kind kind = Kind::Text;
    QRectF rect; // millimetres from the band's top-left corner; a line runs from topLeft to bottomRight

    // text: literal text with expressions in square brackets
    QString text;
    ReportFormat format;
    ReportFont font{QStringLiteral("Arial"), 10};
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool grow = false; // the object (and its band) grows to show the whole text
    QColor textColor = Qt::black;

    // frame (texts, rectangles, pictures) and fill; a line uses the frame width and colour
    quint8 frameSides = ReportItem::NoSide;
    double frameWidth = 0.2;
    QColor frameColor = Qt::black;
    QColor fill;

    // picture: a picture column of a set, or an embedded PNG
    QString dataSet;
    QString field;
    QByteArray png;
    bool keepAspectRatio = true;

    ReportCondition visibility;

    bool operator==(const ReportObject &other) const = default;
};

class ReportBand
{
public:
    enum class Kind : quint8 {
        ReportTitle, PageHeader, ColumnHeader, MasterData, DetailData, GroupHeader, GroupFooter, PageFooter, Summary
    };

    Kind kind = Kind::MasterData;
    QString name;
    double height = 10; // millimetres
    QString dataSet;    // MasterData, DetailData
    QString condition;  // GroupHeader: the expression whose value makes the group
    bool canGrow = false;
    bool keepTogether = false;
    bool startNewPage = false;
    bool printIfDetailEmpty = true; // MasterData: false prints only rows with a detail row printed
    ReportCondition visibility;
    QList<ReportObject> objects;

    bool operator==(const ReportBand &other) const = default;
};

struct ReportPageSetup
{
    // The sides of the paper a template may have, in millimetres (the designer offers the same).
    static constexpr double MinPaperSide = 20;
    static constexpr double MaxPaperSide = 2000;

    int paperCode = 9; // 9: A4; 0: a size of its own
    QSizeF paperSize = a4PaperSize(); // portrait, millimetres
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};

    bool operator==(const ReportPageSetup &other) const = default;
};

class ReportTemplate
{
public:
    static constexpr int FormatVersion = 1;
    // Bounds of what a template may hold: every position and size of a band or an object within
    // this many millimetres either way, fonts of 1 to 1000 points. A file beyond them is refused.
    static constexpr double MaxLength = 2000;
    static constexpr double MinFontSize = 1;
    static constexpr double MaxFontSize = 1000;
    static const QString FileSuffix; // "fr3"

    ReportPageSetup page;
    QList<ReportBand> bands; // in the order they were laid out

    void clear() { *this = ReportTemplate(); }
    bool isEmpty() const { return bands.isEmpty(); }

    // The bands of one kind, in order.
    QList<const ReportBand *> bandsOf(ReportBand::Kind kind) const;

    // Reads a template file. On failure the template is left as it was and *error says why,
    // naming the file.
    bool load(const QString &fileName, QString *error);
    bool loadFromData(const QByteArray &xml, QString *error, const QString &fileName = QString());
    // Writes the whole file or nothing.
    bool save(const QString &fileName, QString *error) const;
    QByteArray toXml() const;

    bool operator==(const ReportTemplate &other) const = default;
};

QString bandKindName(ReportBand::Kind kind);

} // namespace vx
