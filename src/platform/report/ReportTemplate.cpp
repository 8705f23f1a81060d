/*
 * Turns a report template into XML text and back, and loads and saves it as a file. Reading goes
 * down the element tree with one QXmlStreamReader shared by the read functions and the Reader
 * helper, which takes typed attributes from the element the stream stands on and remembers the
 * first problem. Attributes must therefore be fetched before a function moves on to child
 * elements. The result is gathered in a separate template that replaces the current one only if
 * nothing failed. Writing mirrors the reading and leaves out many attributes that equal the
 * reader's fallback, so the defaults on both sides have to agree.
 */
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileReplacement.h"
#include "platform/report/ReportTemplate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace vx {

const QString ReportTemplate::FileSuffix = QStringLiteral("fr3");

namespace {

const QLatin1String kRoot("VarnexReport");

// One word of the file format and the enum or flag value it stands for. The tables below serve
// both directions, nameOf for writing and valueOf for reading, so renaming a word makes templates
// that already contain it unreadable.
struct Named {
    const char *name;
    int value;
};

const Named kBandKinds[] = {
    {"ReportTitle", int(ReportBand::Kind::ReportTitle)}, {"PageHeader", int(ReportBand::Kind::PageHeader)},
    {"ColumnHeader", int(ReportBand::Kind::ColumnHeader)}, {"MasterData", int(ReportBand::Kind::MasterData)},
    {"DetailData", int(ReportBand::Kind::DetailData)}, {"GroupHeader", int(ReportBand::Kind::GroupHeader)},
    {"GroupFooter", int(ReportBand::Kind::GroupFooter)}, {"PageFooter", int(ReportBand::Kind::PageFooter)},
    {"Summary", int(ReportBand::Kind::Summary)},
};
// The first entry doubles as what nameOf writes for a value it can't find; here, as in the format
// and alignment tables, it is also the reader's default.
const Named kOps[] = {
    {"=", int(ReportTest::Op::Equal)}, {"<>", int(ReportTest::Op::NotEqual)}, {"<", int(ReportTest::Op::Less)},
    {"<=", int(ReportTest::Op::LessOrEqual)}, {">", int(ReportTest::Op::Greater)},
    {">=", int(ReportTest::Op::GreaterOrEqual)}, {"empty", int(ReportTest::Op::Empty)},
    {"notEmpty", int(ReportTest::Op::NotEmpty)},
};
const Named kFormats[] = {
    {"general", int(ReportFormat::Kind::General)}, {"number", int(ReportFormat::Kind::Number)},
    {"date", int(ReportFormat::Kind::Date)}, {"currency", int(ReportFormat::Kind::Currency)},
};
const Named kHorizontal[] = {{"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight},
                             {"justify", Qt::AlignJustify}};
const Named kVertical[] = {{"top", Qt::AlignTop}, {"middle", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}};
// These values are single bits that can be combined. The order of the entries is the order in
// which writeCommon lists the sides, for example "left,bottom".
const Named kSides[] = {{"left", ReportItem::Left}, {"top", ReportItem::Top}, {"right", ReportItem::Right},
                        {"bottom", ReportItem::Bottom}};

// Looks for an exact match, so a combination of flags is not taken apart. A value that is not in
// the table gives the name of the first entry rather than an empty text.
template<size_t N>
QString nameOf(const Named (&table)[N], int value)
{
    for (const Named &n : table)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    return QString::fromLatin1(table[0].name);
}

// The comparison is case-sensitive: "left" is found, "Left" is not. Nothing is returned for an
// unknown word, which lets the caller tell it from a valid value of 0.
template<size_t N>
std::optional<int> valueOf(const Named (&table)[N], QStringView name)
{
    for (const Named &n : table)
        if (name == QLatin1String(n.name))
            return n.value;
    return std::nullopt;
}

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

// An opaque colour becomes #rrggbb and one with transparency #aarrggbb, so half-transparent red is
// #80ff0000. An invalid colour becomes an empty text, which Reader::colour turns back into an
// invalid one.
QString colourText(const QColor &colour)
{
    return colour.isValid() ? colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb) : QString();
}

// Reading: the reader keeps the first problem and its line.
class Reader
{
public:
    // Holds only a reference, so the stream must outlive the Reader. Each move of the stream
    // changes which element the attribute methods below look at.
    explicit Reader(QXmlStreamReader &xml) : m_xml(xml) {}

    // There is no separate flag: an empty problem text means that nothing has failed.
    bool failed() const { return !m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    // Later calls change nothing, so follow-up errors can't hide the first cause. The getters
    // return a usable value even after a failure, which lets callers read a whole element and
    // check failed() once at the end.
    void fail(const QString &text)
    {
        // The line is where the stream stands now, which may lie after the offending attribute.
        // The text goes in with the last arg call, so a percent sign and digit quoted from the
        // file are not taken for a placeholder.
        if (m_problem.isEmpty())
            m_problem = RS(SiLang::rsReportTemplateLine).arg(m_xml.lineNumber()).arg(text);
    }

    // The fallback stands in only for a missing attribute; one that is present but empty gives an
    // empty text.
    QString text(const char *name, const QString &fallback = QString()) const
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : fallback;
    }
    bool has(const char *name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }

    double real(const char *name, double fallback)
    {
        if (!has(name))
            return fallback;
        bool ok = false;
        const double v = text(name).toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            fail(RS(SiLang::rsReportTemplateNotNumber).arg(QLatin1String(name)));
            return fallback;
        }
        return v;
    }
    // A number that must lie within [min, max].
    double real(const char *name, double fallback, double min, double max)
    {
        const double v = real(name, fallback);
        // Both limits are themselves allowed. A value out of range is still returned, so the
        // caller must look at failed() before relying on it.
        if (!failed() && (v < min || v > max))
            fail(RS(SiLang::rsReportTemplateOutOfRange).arg(QLatin1String(name), number(v), number(min), number(max)));
        return v;
    }
    // A position (either way) or a size (not below 0) in millimetres.
    double position(const char *name) { return real(name, 0, -ReportTemplate::MaxLength, ReportTemplate::MaxLength); }
    double length(const char *name, double fallback) { return real(name, fallback, 0, ReportTemplate::MaxLength); }
    // Only whole numbers pass: "2" is accepted, "2.5" and an empty text are failures.
    int integer(const char *name, int fallback)
    {
        if (!has(name))
            return fallback;
        bool ok = false;
        const int v = text(name).toInt(&ok);
        if (!ok) {
            fail(RS(SiLang::rsReportTemplateNotInteger).arg(QLatin1String(name)));
            return fallback;
        }
        return v;
    }
    // Exactly four spellings are accepted, in lower case. Anything else, such as "yes" or "True",
    // fails instead of quietly counting as false.
    bool flag(const char *name, bool fallback)
    {
        if (!has(name))
            return fallback;
        const QString v = text(name);
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            return false;
        fail(RS(SiLang::rsReportTemplateNotFlag).arg(QLatin1String(name)));
        return fallback;
    }
    // Three cases differ: a missing attribute gives the fallback, an empty one gives an invalid
    // QColor, meaning no colour, and a text QColor doesn't know is a failure.
    QColor colour(const char *name, const QColor &fallback)
    {
        if (!has(name))
            return fallback;
        const QString v = text(name);
        if (v.isEmpty())
            return QColor();
        QColor c(v);
        if (!c.isValid())
            fail(RS(SiLang::rsReportTemplateNotColour).arg(QLatin1String(name)));
        return c;
    }
    // Shared by the attributes whose words come from a table. The result is a plain int that the
    // caller casts back to its enum, so the table and the cast must belong to the same type.
    template<size_t N>
    int choice(const char *name, const Named (&table)[N], int fallback)
    {
        if (!has(name))
            return fallback;
        const auto v = valueOf(table, text(name));
        if (!v) {
            fail(RS(SiLang::rsReportTemplateUnknownValue).arg(QLatin1String(name), text(name)));
            return fallback;
        }
        return *v;
    }
    quint8 sides(const char *name, quint8 fallback)
    {
        if (!has(name))
            return fallback;
        quint8 result = ReportItem::NoSide;
        // Spaces around a name and doubled commas are tolerated: "left, top,,right" gives three
        // sides. An empty attribute gives no side, and one unknown name rejects the whole list.
        for (const QString &part : text(name).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto v = valueOf(kSides, part.trimmed());
            if (!v) {
                fail(RS(SiLang::rsReportTemplateUnknownSide).arg(part));
                return fallback;
            }
            result |= quint8(*v);
        }
        return result;
    }
    QRectF rect()
    {
        return QRectF(position("left"), position("top"), length("width", 0), length("height", 0));
    }

private:
    QXmlStreamReader &m_xml;
    QString m_problem;
};

// Expects the stream on the Visible element and, if nothing fails, leaves it at that element's
// end, so the caller's loop goes on with the next sibling. Tests are appended to those the
// condition already holds.
void readCondition(QXmlStreamReader &xml, Reader &r, ReportCondition *condition)
{
    const QString match = r.text("match", QStringLiteral("all"));
    if (match != QLatin1String("all") && match != QLatin1String("any"))
        r.fail(RS(SiLang::rsReportTemplateUnknownMatch).arg(match));
    condition->matchAll = match == QLatin1String("all");
    // readNextStartElement returns false at the end of the enclosing element and also on malformed
    // XML. The loop can't tell these apart; loadFromData checks the stream for an error once the
    // reading is over.
    while (!r.failed() && xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Test")) {
            r.fail(RS(SiLang::rsReportTemplateUnexpected).arg(xml.name()));
            return;
        }
        ReportTest test;
        test.field = r.text("field");
        test.op = ReportTest::Op(r.choice("op", kOps, int(ReportTest::Op::Equal)));
        test.value = r.text("value");
        condition->tests.append(test);
        // Moves to the end of this Test. Without it the next call would look for children inside
        // the Test and take its end for the end of the condition.
        xml.skipCurrentElement();
    }
}

// The fallbacks here are the values writeCommon leaves out: no sides, a width of 0.2, black and no
// fill. Changing one of them on one side only would alter templates when they are saved and loaded
// again.
void readCommon(Reader &r, ReportObject *o)
{
    o->frameSides = r.sides("frame", ReportItem::NoSide);
    o->frameWidth = r.length("frameWidth", 0.2);
    o->frameColor = r.colour("frameColor", Qt::black);
    o->fill = r.colour("fill", QColor());
}

// The children of an object: an optional visibility condition.
void readObjectBody(QXmlStreamReader &xml, Reader &r, ReportObject *o)
{
    while (!r.failed() && xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Visible"))
            readCondition(xml, r, &o->visibility);
        else
            r.fail(RS(SiLang::rsReportTemplateUnexpected).arg(xml.name()));
    }
}

// Fills the object from the current element, choosing its kind by the element's name, and reads
// through to the element's end. False means that the Reader holds a problem; the object may then
// be half filled and the caller has to drop it.
bool readObject(QXmlStreamReader &xml, Reader &r, ReportObject *o)
{
    const QStringView element = xml.name();
    if (element == QLatin1String("Text")) {
        o->kind = ReportObject::Kind::Text;
        o->rect = r.rect();
        o->font.family = r.text("font", QStringLiteral("Arial"));
        o->font.pointSize = r.real("size", 10, ReportTemplate::MinFontSize, ReportTemplate::MaxFontSize);
        o->font.bold = r.flag("bold", false);
        o->font.italic = r.flag("italic", false);
        o->font.underline = r.flag("underline", false);
        // The horizontal and vertical words come from separate attributes and are joined into one
        // flag value, so either may be missing and takes its own default.
        o->alignment = Qt::Alignment(r.choice("align", kHorizontal, Qt::AlignLeft) | r.choice("valign", kVertical, Qt::AlignTop));
        o->wordWrap = r.flag("wrap", false);
        o->grow = r.flag("grow", false);
        o->textColor = r.colour("color", Qt::black);
        o->format.kind = ReportFormat::Kind(r.choice("format", kFormats, int(ReportFormat::Kind::General)));
        o->format.decimals = r.integer("decimals", 2);
        o->format.thousands = r.flag("thousands", true);
        o->format.pattern = r.text("pattern");
        o->format.symbol = r.text("symbol");
        readCommon(r, o);
        o->text = r.text("text");
        // Comes last because it moves the stream past the element, after which the attributes
        // above could no longer be read.
        readObjectBody(xml, r, o);
    } else if (element == QLatin1String("Picture")) {
        o->kind = ReportObject::Kind::Picture;
        o->rect = r.rect();
        o->dataSet = r.text("dataSet");
        o->field = r.text("field");
        o->keepAspectRatio = r.flag("keepAspect", true);
        readCommon(r, o);
        // Taken out before readObjectBody moves the stream on, and decoded only afterwards.
        const QString data = r.text("png");
        readObjectBody(xml, r, o);
        if (!data.isEmpty()) {
            // Strict decoding: a single character outside the Base64 alphabet refuses the picture,
            // where the default mode would skip it and yield damaged data.
            const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                r.fail(RS(SiLang::rsReportTemplateBadPicture));
            o->png = *decoded;
        }
    } else if (element == QLatin1String("Line")) {
        o->kind = ReportObject::Kind::Line;
        // The rectangle is spanned by the two end points and must not be normalized. A line from x
        // 50 to x 10 has left 50 and width -40, so right() is 10 again and the direction survives
        // saving.
        o->rect = QRectF(QPointF(r.position("x1"), r.position("y1")), QPointF(r.position("x2"), r.position("y2")));
        // A line keeps its thickness and colour in the frame fields but reads them from "width"
        // and "color". That is why readCommon is not called here: it would overwrite both.
        o->frameWidth = r.length("width", 0.2);
        o->frameColor = r.colour("color", Qt::black);
        readObjectBody(xml, r, o);
    } else if (element == QLatin1String("Rectangle")) {
        o->kind = ReportObject::Kind::Rectangle;
        o->rect = r.rect();
        readCommon(r, o);
        readObjectBody(xml, r, o);
    } else {
        r.fail(RS(SiLang::rsReportTemplateUnexpected).arg(element));
        return false;
    }
    return !r.failed();
}

// Takes the band's attributes first and then its children, since entering the first child replaces
// the attributes the Reader sees. Objects keep the order they have in the file.
bool readBand(QXmlStreamReader &xml, Reader &r, ReportBand *band)
{
    const auto kind = valueOf(kBandKinds, r.text("kind"));
    if (!kind) {
        r.fail(RS(SiLang::rsReportTemplateUnknownBand).arg(r.text("kind")));
        return false;
    }
    band->kind = ReportBand::Kind(*kind);
    band->name = r.text("name");
    // Read without limits first, so that a negative height reaches its own message below instead
    // of the general one about the range. A height of 0 or more is then read again through
    // length() for the upper limit: -5 skips that step, 20 passes through it.
    band->height = r.real("height", 10);
    if (band->height >= 0)
        band->height = r.length("height", 10);
    band->dataSet = r.text("dataSet");
    band->condition = r.text("condition");
    band->canGrow = r.flag("canGrow", false);
    band->keepTogether = r.flag("keepTogether", false);
    band->startNewPage = r.flag("startNewPage", false);
    band->printIfDetailEmpty = r.flag("printIfDetailEmpty", true);
    if (band->height < 0)
        r.fail(RS(SiLang::rsReportTemplateNegativeBand));
    while (!r.failed() && xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Visible")) {
            readCondition(xml, r, &band->visibility);
            continue;
        }
        ReportObject object;
        if (!readObject(xml, r, &object))
            return false;
        band->objects.append(object);
    }
    return !r.failed();
}

// Writes a child element, which closes the start tag of its parent. It may therefore be called
// only after the parent's last attribute.
void writeCondition(QXmlStreamWriter &w, const ReportCondition &condition)
{
    if (condition.isEmpty())
        return;
    w.writeStartElement(QStringLiteral("Visible"));
    w.writeAttribute(QStringLiteral("match"), condition.matchAll ? QStringLiteral("all") : QStringLiteral("any"));
    for (const ReportTest &test : condition.tests) {
        w.writeStartElement(QStringLiteral("Test"));
        w.writeAttribute(QStringLiteral("field"), test.field);
        w.writeAttribute(QStringLiteral("op"), nameOf(kOps, int(test.op)));
        // These two operators compare with nothing, so a value left in the test is not saved and
        // comes back empty.
        if (test.op != ReportTest::Op::Empty && test.op != ReportTest::Op::NotEmpty)
            w.writeAttribute(QStringLiteral("value"), test.value);
        w.writeEndElement();
    }
    w.writeEndElement();
}

void writeRect(QXmlStreamWriter &w, const QRectF &rect)
{
    w.writeAttribute(QStringLiteral("left"), number(rect.left()));
    w.writeAttribute(QStringLiteral("top"), number(rect.top()));
    w.writeAttribute(QStringLiteral("width"), number(rect.width()));
    w.writeAttribute(QStringLiteral("height"), number(rect.height()));
}

void writeCommon(QXmlStreamWriter &w, const ReportObject &o)
{
    // A missing attribute already means no side. Left and top together are written as "left,top",
    // in the order of kSides.
    if (o.frameSides != ReportItem::NoSide) {
        QStringList sides;
        for (const Named &n : kSides)
            if (o.frameSides & n.value)
                sides << QString::fromLatin1(n.name);
        w.writeAttribute(QStringLiteral("frame"), sides.join(QLatin1Char(',')));
    }
    // The exact comparison is enough here: the default comes from the same literal, and a value
    // that differs slightly is merely written out.
    if (o.frameWidth != 0.2)
        w.writeAttribute(QStringLiteral("frameWidth"), number(o.frameWidth));
    if (o.frameColor != QColor(Qt::black))
        w.writeAttribute(QStringLiteral("frameColor"), colourText(o.frameColor));
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), colourText(o.fill));
}

// The fallback passed here must be the one given to Reader::flag for the same name, because a
// missing attribute is read as that fallback.
void writeFlag(QXmlStreamWriter &w, const char *name, bool value, bool fallback)
{
    if (value != fallback)
        w.writeAttribute(QLatin1String(name), value ? QStringLiteral("true") : QStringLiteral("false"));
}

// XML 1.0 has no room for most control characters: they are left out of the file.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Tab, line feed and carriage return are the control characters below 0x20 that stay. A
        // text of "a", character 1 and "b" is written as "ab"; left in, that character would make
        // the saved template unreadable.
        const ushort u = c.unicode();
        if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD)
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        out.append(c);
    }
    return out;
}

// Each case writes its start tag, then the attributes, then the condition, and ends the element. A
// new kind of object needs a case here and a branch in readObject.
void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    switch (o.kind) {
    case ReportObject::Kind::Text:
        w.writeStartElement(QStringLiteral("Text"));
        writeRect(w, o.rect);
        w.writeAttribute(QStringLiteral("text"), xmlSafe(o.text));
        w.writeAttribute(QStringLiteral("font"), o.font.family);
        w.writeAttribute(QStringLiteral("size"), number(o.font.pointSize));
        writeFlag(w, "bold", o.font.bold, false);
        writeFlag(w, "italic", o.font.italic, false);
        writeFlag(w, "underline", o.font.underline, false);
        // Left is masked out because it is the default: right alignment leaves a bit set and is
        // written, plain left leaves none and is omitted. The vertical test below does the same
        // with top.
        if (o.alignment & Qt::AlignHorizontal_Mask & ~Qt::AlignLeft)
            w.writeAttribute(QStringLiteral("align"), nameOf(kHorizontal, int(o.alignment & Qt::AlignHorizontal_Mask)));
        if (o.alignment & Qt::AlignVertical_Mask & ~Qt::AlignTop)
            w.writeAttribute(QStringLiteral("valign"), nameOf(kVertical, int(o.alignment & Qt::AlignVertical_Mask)));
        writeFlag(w, "wrap", o.wordWrap, false);
        writeFlag(w, "grow", o.grow, false);
        if (o.textColor != QColor(Qt::black))
            w.writeAttribute(QStringLiteral("color"), colourText(o.textColor));
        if (o.format.kind != ReportFormat::Kind::General) {
            w.writeAttribute(QStringLiteral("format"), nameOf(kFormats, int(o.format.kind)));
            // Decimals and the thousands separator are saved for number and currency only. With
            // the other kinds they return to 2 and true after loading.
            if (o.format.kind != ReportFormat::Kind::Date) {
                w.writeAttribute(QStringLiteral("decimals"), QString::number(o.format.decimals));
                writeFlag(w, "thousands", o.format.thousands, true);
            }
        }
        if (!o.format.pattern.isEmpty())
            w.writeAttribute(QStringLiteral("pattern"), o.format.pattern);
        if (!o.format.symbol.isEmpty())
            w.writeAttribute(QStringLiteral("symbol"), o.format.symbol);
        writeCommon(w, o);
        writeCondition(w, o.visibility);
        w.writeEndElement();
        break;
    case ReportObject::Kind::Picture:
        w.writeStartElement(QStringLiteral("Picture"));
        writeRect(w, o.rect);
        if (!o.dataSet.isEmpty())
            w.writeAttribute(QStringLiteral("dataSet"), o.dataSet);
        if (!o.field.isEmpty())
            w.writeAttribute(QStringLiteral("field"), o.field);
        writeFlag(w, "keepAspect", o.keepAspectRatio, true);
        if (!o.png.isEmpty())
            w.writeAttribute(QStringLiteral("png"), QString::fromLatin1(o.png.toBase64()));
        writeCommon(w, o);
        writeCondition(w, o.visibility);
        w.writeEndElement();
        break;
    case ReportObject::Kind::Line:
        w.writeStartElement(QStringLiteral("Line"));
        // left() and right() give back the two x values as they were read, even when the second is
        // the smaller one.
        w.writeAttribute(QStringLiteral("x1"), number(o.rect.left()));
        w.writeAttribute(QStringLiteral("y1"), number(o.rect.top()));
        w.writeAttribute(QStringLiteral("x2"), number(o.rect.right()));
        w.writeAttribute(QStringLiteral("y2"), number(o.rect.bottom()));
        w.writeAttribute(QStringLiteral("width"), number(o.frameWidth));
        if (o.frameColor != QColor(Qt::black))
            w.writeAttribute(QStringLiteral("color"), colourText(o.frameColor));
        writeCondition(w, o.visibility);
        w.writeEndElement();
        break;
    case ReportObject::Kind::Rectangle:
        w.writeStartElement(QStringLiteral("Rectangle"));
        writeRect(w, o.rect);
        writeCommon(w, o);
        writeCondition(w, o.visibility);
        w.writeEndElement();
        break;
    }
}

} // namespace

QString bandKindName(ReportBand::Kind kind)
{
    return nameOf(kBandKinds, int(kind));
}

// The pointers lead into this template's own list and keep the template's order. They become
// invalid once bands is changed or a successful load replaces the template, so they must not be
// kept beyond that.
QList<const ReportBand *> ReportTemplate::bandsOf(ReportBand::Kind kind) const
{
    QList<const ReportBand *> result;
    for (const ReportBand &band : bands)
        if (band.kind == kind)
            result.append(&band);
    return result;
}

// error may be null and is written only on failure; after a success it still holds whatever it
// held before.
bool ReportTemplate::load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = RS(SiLang::rsReportTemplateUnreadable)
                         .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    return loadFromData(file.readAll(), error, fileName);
}

// Works on data from any source; the file name serves only the error message and may be empty. On
// failure the template stays exactly as it was, because reading goes into a local one.
bool ReportTemplate::loadFromData(const QByteArray &data, QString *error, const QString &fileName)
{
    QXmlStreamReader xml(data);
    Reader r(xml);
    ReportTemplate loaded;

    if (!xml.readNextStartElement() || xml.name() != kRoot) {
        r.fail(RS(SiLang::rsReportTemplateForeign));
    } else if (r.text("version") != QString::number(FormatVersion)) {
        r.fail(RS(SiLang::rsReportTemplateVersion).arg(r.text("version")));
    } else {
        bool pageSeen = false;
        while (!r.failed() && xml.readNextStartElement()) {
            // A second Page fails this test and ends in the last branch as an unexpected element.
            // Bands may stand before or after the page.
            if (xml.name() == QLatin1String("Page") && !pageSeen) {
                pageSeen = true;
                loaded.page.paperCode = r.integer("paper", 9);
                loaded.page.paperSize = QSizeF(r.real("width", 210, ReportPageSetup::MinPaperSide, ReportPageSetup::MaxPaperSide),
                                               r.real("height", 297, ReportPageSetup::MinPaperSide, ReportPageSetup::MaxPaperSide));
                const QString orientation = r.text("orientation", QStringLiteral("portrait"));
                if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
                    r.fail(RS(SiLang::rsReportTemplateUnknownOrientation).arg(orientation));
                loaded.page.landscape = orientation == QLatin1String("landscape");
                loaded.page.margins = QMarginsF(r.length("marginLeft", 10), r.length("marginTop", 10),
                                                r.length("marginRight", 10), r.length("marginBottom", 10));
                const QSizeF paper = loaded.page.paperSize;
                const QMarginsF m = loaded.page.margins;
                // Each pair of margins is measured against the shorter side, so some room remains
                // whichever way the paper is turned. On 210 x 297, left and right of 10 each make
                // 20 and pass, while 105 each make 210 and are refused.
                if (paper.width() <= 0 || paper.height() <= 0 || m.left() < 0 || m.top() < 0 || m.right() < 0
                    || m.bottom() < 0 || m.left() + m.right() >= qMin(paper.width(), paper.height())
                    || m.top() + m.bottom() >= qMin(paper.width(), paper.height()))
                    r.fail(RS(SiLang::rsReportTemplateNoRoom));
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("Band")) {
                ReportBand band;
                if (readBand(xml, r, &band))
                    loaded.bands.append(band);
            } else {
                r.fail(RS(SiLang::rsReportTemplateUnexpected).arg(xml.name()));
            }
        }
        if (!r.failed() && !pageSeen)
            r.fail(RS(SiLang::rsReportTemplateNoPage));
    }
    // Malformed or truncated XML ends the loops above like a normal end of element, without a
    // problem in the Reader. Without this check, half a file would be accepted as a shorter
    // template.
    if (!r.failed() && xml.hasError())
        r.fail(xml.errorString());
    if (!r.failed()) {
        // Nothing may follow the root element but white space and comments.
        while (!xml.atEnd() && !xml.hasError())
            xml.readNext();
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            r.fail(xml.errorString());
    }

    if (r.failed()) {
        if (error) {
            const QString name = fileName.isEmpty() ? RS(SiLang::rsReportNoFile)
                                                    : QDir::toNativeSeparators(fileName);
            *error = RS(SiLang::rsReportTemplateRefused)
                         .arg(name, r.problem());
        }
        return false;
    }
    *this = loaded;
    return true;
}

// Builds the whole document in memory. Object texts are stored as attributes, so the line breaks
// and indentation added by auto formatting don't get into them.
QByteArray ReportTemplate::toXml() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("version"), QString::number(FormatVersion));

    w.writeStartElement(QStringLiteral("Page"));
    w.writeAttribute(QStringLiteral("paper"), QString::number(page.paperCode));
    w.writeAttribute(QStringLiteral("width"), number(page.paperSize.width()));
    w.writeAttribute(QStringLiteral("height"), number(page.paperSize.height()));
    w.writeAttribute(QStringLiteral("orientation"), page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("marginLeft"), number(page.margins.left()));
    w.writeAttribute(QStringLiteral("marginTop"), number(page.margins.top()));
    w.writeAttribute(QStringLiteral("marginRight"), number(page.margins.right()));
    w.writeAttribute(QStringLiteral("marginBottom"), number(page.margins.bottom()));
    w.writeEndElement();

    for (const ReportBand &band : bands) {
        w.writeStartElement(QStringLiteral("Band"));
        w.writeAttribute(QStringLiteral("kind"), bandKindName(band.kind));
        if (!band.name.isEmpty())
            w.writeAttribute(QStringLiteral("name"), band.name);
        w.writeAttribute(QStringLiteral("height"), number(band.height));
        if (!band.dataSet.isEmpty())
            w.writeAttribute(QStringLiteral("dataSet"), band.dataSet);
        if (!band.condition.isEmpty())
            w.writeAttribute(QStringLiteral("condition"), band.condition);
        writeFlag(w, "canGrow", band.canGrow, false);
        writeFlag(w, "keepTogether", band.keepTogether, false);
        writeFlag(w, "startNewPage", band.startNewPage, false);
        writeFlag(w, "printIfDetailEmpty", band.printIfDetailEmpty, true);
        // The condition and the objects are child elements, so they have to follow the last
        // attribute of the band.
        writeCondition(w, band.visibility);
        for (const ReportObject &object : band.objects)
            writeObject(w, object);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

bool ReportTemplate::save(const QString &fileName, QString *error) const
{
    // every byte checked before the one rename: a designed template is never lost to a full disk
    QString reason;
    // toXml() has finished before the replacement begins, so the target is handed complete
    // contents.
    if (!replaceFileContents(fileName, toXml(), &reason)) {
        if (error)
            *error = RS(SiLang::rsReportTemplateUnwritable).arg(QDir::toNativeSeparators(fileName), reason);
        return false;
    }
    return true;
}

} // namespace vx
