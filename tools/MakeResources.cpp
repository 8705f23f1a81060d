// Writes the data files that ship in the program's Resource folder:
//   DatabaseInfo.dat  the catalogue's countries and keywords with their catalogue numbers and their
//                     names per language, from the catalogue table (tests/support) and the country
//                     names and translations of the iso-codes package;
//   SampleData.dat    a few sample notes with front and back pictures drawn here.
// Both are written in the program's six-bit text code; names beyond plain ASCII travel as JSON
// \uXXXX escapes inside the coded text.
//
// usage: vx_make_resources TABLE ISO_JSON_DIR LOCALE_DIR OUT_DIR

#include "CatalogueTable.h"
#include "data/SampleDataFile.h"
#include "data/VarnexDataBaseManagment.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtMath>
#include <cstdio>
#include <stdexcept>

namespace {

// ---------------------------------------------------------------------------------------------
// iso-codes: names and their translations
// ---------------------------------------------------------------------------------------------

// The message catalogue of a compiled gettext file (.mo): msgid -> msgstr.
QHash<QByteArray, QByteArray> readMoFile(const QString &path)
{
    // A file that can't be opened, is too short or carries no known magic number gives an empty
    // hash, so a language without translations is passed over without an error. A file that starts
    // correctly but points outside its own bytes throws instead.
    QHash<QByteArray, QByteArray> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    const QByteArray data = file.readAll();
    // The fixed header is seven 32-bit words, 28 bytes. The direct reads of the magic number below
    // rely on this test, since they don't go through the bounds check in word().
    if (data.size() < 28)
        return messages;
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    // The bytes are put together by hand, so the result does not depend on the host's byte order.
    // A file written big-endian shows up as 0xde120495. The top byte is cast first because a shift
    // by 24 in a signed int could run into the sign bit.
    const quint32 magic = p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
    const bool little = magic == 0x950412deu;
    if (!little && magic != 0xde120495u)
        return messages;
    // Reads one 32-bit word in the file's own byte order and refuses a position whose four bytes
    // are not all inside the data.
    auto word = [&](qsizetype at) -> quint32 {
        if (at < 0 || at + 4 > data.size())
            throw std::runtime_error((QStringLiteral("damaged message catalogue ") + path).toStdString());
        const uchar *b = p + at;
        return little ? (b[0] | (b[1] << 8) | (b[2] << 16) | (quint32(b[3]) << 24))
                      : (b[3] | (b[2] << 8) | (b[1] << 16) | (quint32(b[0]) << 24));
    };
    // Both tables hold pairs of words, the length of a text and then its offset from the start of
    // the file, so entry i lies 8 * i bytes into its table.
    auto string = [&](qsizetype entry) -> QByteArray {
        const quint32 length = word(entry);
        const quint32 offset = word(entry + 4);
        if (qsizetype(offset) + length > data.size())
            throw std::runtime_error((QStringLiteral("damaged message catalogue ") + path).toStdString());
        return data.mid(offset, length);
    };
    const quint32 count = word(8);
    const quint32 originals = word(12);
    const quint32 translations = word(16);
    for (quint32 i = 0; i < count; ++i) {
        const QByteArray id = string(originals + 8 * i);
        // Plural forms are stored in one text, separated by zero bytes. Just the first is kept,
        // which for an ordinary message is the whole text.
        const QByteArray text = string(translations + 8 * i).split('\0').value(0);
        // The empty msgid belongs to the catalogue's own header, not to a name. Leaving out empty
        // translations lets the lookup in writeDatabaseInfo go on to its next source.
        if (!id.isEmpty() && !text.isEmpty())
            messages.insert(id, text);
    }
    return messages;
}

// Malformed JSON, a missing key and a value that is no array all end as an empty list here, so
// they stop the program with the same message as a list without entries.
QJsonArray readIsoList(const QString &path, const char *key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error((QStringLiteral("cannot read ") + path).toStdString());
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(key)).toArray();
    if (list.isEmpty())
        throw std::runtime_error((QStringLiteral("no countries in ") + path).toStdString());
    return list;
}

// Where the iso-codes translations of a language live (the program's Serbian is written in Latin
// letters).
QString localeOf(const QString &languageCode)
{
    // Just these two codes differ from the directory names; any other code is used as the
    // directory name unchanged.
    if (languageCode == QLatin1String("zt"))
        return QStringLiteral("zh_TW");
    if (languageCode == QLatin1String("sr"))
        return QStringLiteral("sr@latin");
    return languageCode;
}

// The iso-codes names under which a country's translations are found, by its code.
QHash<QString, QStringList> isoMessageIds(const QString &isoDir)
{
    QHash<QString, QStringList> ids;
    // The common name goes in before the formal one. writeDatabaseInfo tries the names in this
    // order and stops at the first that has a translation, so the order decides which wording
    // wins.
    for (const QJsonValue &v : readIsoList(isoDir + QStringLiteral("/iso_3166-1.json"), "3166-1")) {
        const QJsonObject o = v.toObject();
        QStringList names;
        if (o.contains(QLatin1String("common_name")))
            names << o.value(QLatin1String("common_name")).toString();
        names << o.value(QLatin1String("name")).toString();
        ids.insert(o.value(QLatin1String("alpha_2")).toString(), names);
    }
    // Former countries go into the same hash under their four-letter codes, such as the YUCS of a
    // sample note below. They can't collide with the two-letter codes of the first list.
    for (const QJsonValue &v : readIsoList(isoDir + QStringLiteral("/iso_3166-3.json"), "3166-3")) {
        const QJsonObject o = v.toObject();
        ids.insert(o.value(QLatin1String("alpha_4")).toString(), {o.value(QLatin1String("name")).toString()});
    }
    return ids;
}

// ---------------------------------------------------------------------------------------------
// Writing coded lines
// ---------------------------------------------------------------------------------------------

// JSON string content: a backslash, the field separator '|', control characters and everything
// beyond ASCII as escapes.
QString jsonEscaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u > 0x7E || u == u'|')
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// A text file of coded lines that appears under its name only when commit() succeeds. Until then
// QSaveFile writes to a temporary file, so an exception halfway through leaves an existing file as
// it was.
class CodedFile {
public:
    explicit CodedFile(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw std::runtime_error((QStringLiteral("cannot write ") + path).toStdString());
    }
    void line(const QString &text) { raw(EncodeResourceText(text)); }
    // Takes symbols that are already coded: toLatin1() would replace anything beyond Latin-1. The
    // line break is added after coding, so it stays a plain byte that separates the lines.
    void raw(const QString &symbols)
    {
        m_file.write(symbols.toLatin1());
        m_file.write("\n");
    }
    // Also the place where a failed write shows up. The results of write() above are not looked
    // at, but QSaveFile remembers an error and refuses to commit after one.
    void commit()
    {
        if (!m_file.commit())
            throw std::runtime_error((QStringLiteral("cannot write ") + m_file.fileName()).toStdString());
    }

private:
    QSaveFile m_file;
};

// Writes a title line and four sections, each opened by a line with its name. The first two give
// number|English name; the language sections give language|number|name and refer to the same
// catalogue numbers.
void writeDatabaseInfo(const vxtest::CatalogueTable &table, const QString &isoDir, const QString &localeDir,
                       const QString &path)
{
    // A country code missing from iso-codes is reported but does not stop the run. Its list of
    // names is then empty, so it gets just the translations that the catalogue table holds itself.
    const QHash<QString, QStringList> isoIds = isoMessageIds(isoDir);
    for (const vxtest::CatalogueEntry &c : table.countries)
        if (!isoIds.contains(c.code))
            std::fprintf(stderr, "warning: iso-codes does not know the country code %s\n", qPrintable(c.code));

    CodedFile out(path);
    out.line(QStringLiteral("Catalogue countries and keywords"));
    out.line(QStringLiteral("COUNTRY"));
    for (const vxtest::CatalogueEntry &c : table.countries)
        out.line(QStringLiteral("%1|%2").arg(c.number).arg(jsonEscaped(c.englishName)));
    out.line(QStringLiteral("KEYWORDS"));
    for (const vxtest::CatalogueEntry &k : table.keywords)
        out.line(QStringLiteral("%1|%2").arg(k.number).arg(jsonEscaped(k.englishName)));

    const QStringList languages = table.languages.mid(1); // English is the base name
    out.line(QStringLiteral("COUNTRY_LANGUAGE"));
    for (const QString &language : languages) {
        const QString locale = localeDir + QLatin1Char('/') + localeOf(language) + QStringLiteral("/LC_MESSAGES/");
        // Either file may be missing for a language. The hash is then empty and the names from the
        // table are still written.
        const auto current = readMoFile(locale + QStringLiteral("iso_3166-1.mo"));
        const auto former = readMoFile(locale + QStringLiteral("iso_3166-3.mo"));
        for (const vxtest::CatalogueEntry &c : table.countries) {
            // A name from the table goes before the iso-codes translations. The loop below runs
            // just while no name has been found.
            QString name = c.names.value(language);
            for (const QString &id : isoIds.value(c.code)) {
                if (!name.isEmpty())
                    break;
                const QByteArray key = id.toUtf8();
                // The message is looked up among the current countries first and among the former
                // ones when it is absent there. With neither, the name stays empty and the next id
                // is tried.
                name = QString::fromUtf8(current.value(key, former.value(key)));
            }
            name = name.trimmed();
            // A country whose name is the same as in English gets no line, and neither does one
            // without a translation, so a language section need not list every country.
            if (!name.isEmpty() && name != c.englishName)
                out.line(QStringLiteral("%1|%2|%3").arg(language).arg(c.number).arg(jsonEscaped(name)));
        }
    }
    out.line(QStringLiteral("KEYWORDS_LANGUAGE"));
    // Keywords have no second source: a line is written when the table has an entry for the
    // language, even if it equals the English name.
    for (const QString &language : languages)
        for (const vxtest::CatalogueEntry &k : table.keywords)
            if (k.names.contains(language))
                out.line(QStringLiteral("%1|%2|%3").arg(language).arg(k.number).arg(jsonEscaped(k.names.value(language))));
    out.commit();
}

// ---------------------------------------------------------------------------------------------
// Sample notes
// ---------------------------------------------------------------------------------------------

struct SampleNote {
    const char *name;
    // Must be a code among the countries of the catalogue table; countryOf() throws otherwise and
    // no sample file is written.
    const char *countryCode;
    const char *series;
    int issuedYear;
    const char *denomination;
    const char *currency;
    const char *mintage;
    const char *size;
    const char *worldPaperMoney;
    const char *firstDate; // yyyy-mm-dd
    const char *lastDate;  // yyyy-mm-dd or empty
    int uniqueNumber;
    const char *keywords;  // keyword codes of the catalogue table, ','-separated
    const char *statuses;  // status IDs of a new database: 2 have, 3 wish, 4 trade, 5 sell, 7 for replace
    // Written as 0xAARRGGBB. drawNote() reads both colours with QColor::fromRgb, which ignores the
    // alpha part.
    QRgb ink;
    QRgb paper;
};

// The Queen's Jubilee and Bank of The Islands show how names that begin with "The" sort.
const SampleNote Notes[] = {
    {"The Queen's Jubilee", "GB", "Jubilee", 2002, "5", "Pound", "80000000", "135 x 70 mm", "P-391",
     "2002-06-03", "2002-12-31", 900001, "royalty,portraits", "2", 0xff2f6b3a, 0xffe6efd8},
    {"Bank of The Islands", "FJ", "Island Life", 1995, "1/2", "Dollar", "", "120 x 62 mm", "P-95a",
     "1995-03-01", "", 900002, "sea-life,coast", "3", 0xff1d5a8c, 0xffdcebf5},
    {"Alpine Meadow", "SI", "Nature", 1992, "10", "Tolar", "25000000", "138 x 69 mm", "P-11a",
     "1992-10-08", "2006-12-31", 900003, "flowers,mountains", "2,4", 0xff7a3b8f, 0xfff0e4f2},
    {"Danube Bridge", "HU", "Bridges", 1998, "1000", "Forint", "", "154 x 70 mm", "P-179",
     "1998-09-01", "", 900004, "bridges,rivers,architecture", "2", 0xff8c2f2f, 0xfff6e2dc},
    {"Savanna Elephants", "KE", "Wildlife", 2010, "50", "Shilling", "", "137 x 70 mm", "P-47e",
     "2010-07-16", "", 900005, "elephants,animals", "5", 0xff8a6a1c, 0xfff5ecd2},
    {"Harbour Lighthouse", "NO", "Coast", 1977, "100", "Krone", "", "148 x 78 mm", "P-41b",
     "1977-05-02", "1994-12-31", 900006, "ships,coast", "2,3", 0xff3b4f8c, 0xffe0e6f5},
    {"Temple of the Dawn", "TH", "Heritage", 2003, "20", "Baht", "", "138 x 72 mm", "P-109",
     "2003-03-21", "", 900007, "religious-buildings,architecture", "2,7", 0xff2b7a6f, 0xffdff3ee},
    {"River Dam", "YUCS", "Industry", 1978, "100", "Dinar", "", "147 x 72 mm", "P-90a",
     "1978-08-12", "1990-12-31", 900008, "energy,industry", "2", 0xff5b5b5b, 0xffebebe6},
};

// The buffer writes straight into the byte array that is returned. If Qt has no JPEG writer or
// encoding fails, this throws, so no empty picture gets into the sample data.
QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        throw std::runtime_error((QStringLiteral("cannot write a JPEG picture: ") + writer.errorString()).toStdString());
    return bytes;
}

// A note's face: paper, a frame of guilloche lines, the denomination in the corners and, on the
// front, a medallion and the title; on the back a vignette of waves.
QImage drawNote(const SampleNote &note, const QString &countryName, bool front, int width)
{
    // Pictures are twice as wide as high, 240 x 120 or 640 x 320, whatever size the note's own
    // text gives.
    const int height = width / 2;
    QImage image(width, height, QImage::Format_RGB32);
    const QColor ink = QColor::fromRgb(note.ink);
    const QColor paper = QColor::fromRgb(note.paper);
    // A new QImage holds undefined pixels, so the paper has to cover it before anything is drawn.
    image.fill(paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Most measures are multiples of this unit, 2.4 px at width 240 and 6.4 px at 640, so both
    // sizes show the same design.
    const qreal u = width / 100.0; // one hundredth of the width

    // guilloche band along the frame
    QPen fine(ink.lighter(front ? 130 : 150), qMax<qreal>(0.6, u * 0.12));
    // The width has a floor of 0.6 px to keep the lines visible in the small picture: at width 240
    // the unit would give 0.288 px, at 640 it gives 0.768 px.
    p.setPen(fine);
    for (int k = 0; k < 6; ++k) {
        QPainterPath wave;
        for (int x = 0; x <= width; x += 2) {
            const qreal y = u * 4 + u * 2.2 * qSin(x / (u * 3.0) + k * 0.9);
            if (x == 0)
                wave.moveTo(x, y);
            else
                wave.lineTo(x, y);
        }
        p.drawPath(wave);
        // The same curve again at the bottom. Shifting by the height less 8 units moves its middle
        // from 4 units below the top to 4 units above the bottom.
        p.drawPath(wave.translated(0, height - u * 8));
    }
    p.setPen(QPen(ink, u * 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(u * 1.5, u * 1.5, width - u * 3, height - u * 3));

    if (front) {
        // medallion of rosette lines
        const QPointF centre(width * 0.72, height * 0.52);
        const qreal radius = height * 0.3;
        p.setPen(QPen(ink.lighter(115), qMax<qreal>(0.6, u * 0.15)));
        for (int k = 0; k < 36; ++k) {
            // Saving and restoring the painter keeps the turns apart; without it each translation
            // and rotation would add to the last. 36 steps of 10 degrees close the circle.
            p.save();
            p.translate(centre);
            p.rotate(k * 10);
            // The ellipse is centred at 0.45 of the radius and is 0.55 of it long to each side, so
            // it reaches from the rim to just past the centre and all of them overlap there.
            p.drawEllipse(QPointF(radius * 0.45, 0), radius * 0.55, radius * 0.22);
            p.restore();
        }
        // A disc in the paper colour covers the dense crossing of lines in the middle.
        p.setBrush(paper);
        p.drawEllipse(centre, radius * 0.35, radius * 0.35);
    } else {
        // vignette: layered waves
        for (int k = 0; k < 5; ++k) {
            // Each layer rises higher than the one before, from about 0.75 of the height for k = 0
            // to 0.43 for k = 4, and is more opaque, with alpha going from 40 to 140.
            QPainterPath hill;
            hill.moveTo(width * 0.5, height * 0.8);
            for (int x = int(width * 0.5); x <= int(width - u * 8); x += 2)
                hill.lineTo(x, height * (0.75 - k * 0.08) - u * 3 * qSin(x / (u * (6 + k)) + k));
            // The loop moves in steps of 2 and can stop short of the right edge, so the outline is
            // taken to the exact corner on the base line before it is closed.
            hill.lineTo(width - u * 8, height * 0.8);
            hill.closeSubpath();
            QColor shade = ink;
            shade.setAlpha(40 + k * 25);
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawPath(hill);
        }
    }

    QFont big(QStringLiteral("Noto Serif"));
    // Sized in pixels, not points, so the figures grow with the picture and do not depend on a
    // screen resolution: 26 px at height 120, 70 px at 320.
    big.setPixelSize(int(height * 0.22));
    big.setBold(true);
    p.setFont(big);
    // Text is drawn with the pen, and the vignette of the back leaves the painter without one, so
    // the ink has to be set again here.
    p.setPen(ink);
    const QString value = QString::fromLatin1(note.denomination);
    p.drawText(QRectF(u * 4, u * 7, width * 0.4, height * 0.3), Qt::AlignLeft | Qt::AlignTop, value);
    // The second figure stands at the lower right on the front and at the upper right on the back,
    // where the waves fill the lower part.
    if (front)
        p.drawText(QRectF(width * 0.55, height * 0.62, width * 0.41, height * 0.3), Qt::AlignRight | Qt::AlignBottom, value);
    else
        p.drawText(QRectF(width * 0.55, u * 7, width * 0.41, height * 0.3), Qt::AlignRight | Qt::AlignTop, value);

    QFont text(QStringLiteral("Noto Sans"));
    text.setPixelSize(qMax(6, int(height * 0.075)));
    p.setFont(text);
    const QString title = front ? QString::fromLatin1(note.name) : countryName;
    p.drawText(QRectF(u * 4, height * 0.45, width * 0.5, height * 0.12), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.drawText(QRectF(u * 4, height * 0.58, width * 0.5, height * 0.12), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1 %2").arg(value, QString::fromLatin1(note.currency)));
    p.end();
    return image;
}

// Turns keyword codes into the catalogue numbers, in the order given and joined by commas. A code
// that the table lacks throws, so a misspelt keyword stops the build of the file.
QString numbersOf(const vxtest::CatalogueTable &table, const QString &codes)
{
    QStringList numbers;
    for (const QString &code : codes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool found = false;
        for (const vxtest::CatalogueEntry &k : table.keywords)
            if (k.code == code) {
                numbers << QString::number(k.number);
                found = true;
            }
        if (!found)
            throw std::runtime_error((QStringLiteral("no keyword ") + code + QStringLiteral(" in the catalogue table")).toStdString());
    }
    return numbers.join(QLatin1Char(','));
}

// Returns a reference into the table, so the table has to outlive the result.
const vxtest::CatalogueEntry &countryOf(const vxtest::CatalogueTable &table, const QString &code)
{
    for (const vxtest::CatalogueEntry &c : table.countries)
        if (c.code == code)
            return c;
    throw std::runtime_error((QStringLiteral("no country ") + code + QStringLiteral(" in the catalogue table")).toStdString());
}

void writeSampleData(const vxtest::CatalogueTable &table, const QString &path)
{
    QList<SampleDataRecord> records;
    for (const SampleNote &note : Notes) {
        const vxtest::CatalogueEntry &country = countryOf(table, QString::fromLatin1(note.countryCode));
        SampleDataRecord record;
        // The texts have no labels; their position alone says what they are, so the order must
        // stay in step with whatever reads the records. The two year fields are the first four
        // characters of the dates: "2002-06-03" gives "2002", and an empty date gives an empty
        // year.
        record.Texts = {
            QString::fromLatin1(note.name),
            QString::number(country.number),
            QString::fromLatin1(note.series),
            QString::number(note.issuedYear),
            QString::fromLatin1(note.denomination),
            QString::fromLatin1(note.currency),
            QString::fromLatin1(note.mintage),
            QString::fromLatin1(note.size),
            QString::fromLatin1(note.worldPaperMoney),
            QString::fromLatin1(note.firstDate).left(4),
            QString::fromLatin1(note.firstDate),
            QString::fromLatin1(note.lastDate).left(4),
            QString::fromLatin1(note.lastDate),
            QString::number(note.uniqueNumber),
            numbersOf(table, QString::fromLatin1(note.keywords)),
            QString::fromLatin1(note.statuses),
        };
        // The pictures are filled in a fixed order: front at 240, front at 640, back at 240, back
        // at 640. The small ones get the higher JPEG quality, 88 against 82.
        int p = 0;
        for (const bool front : {true, false})
            for (const int width : {240, 640})
                record.Pictures[size_t(p++)] = jpegBytes(drawNote(note, country.englishName, front, width), width > 300 ? 82 : 88);
        records << record;
    }
    // (a build tool: the program's checked writer is not linked here)
    QSaveFile file(path);
    const QByteArray bytes = SampleDataBytes(records);
    // Each step runs only if the one before it succeeded, and a short write counts as a failure,
    // so the file is replaced only when all bytes have been written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error((QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    // fonts without a display
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin in this constructor, so the variable has to be set before it.
    // The application object must exist before drawNote() uses fonts.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's name and its four arguments. A wrong number returns 2, while a failure during
    // the work returns 1.
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: vx_make_resources TABLE ISO_JSON_DIR LOCALE_DIR OUT_DIR\n");
        return 2;
    }
    try {
        const vxtest::CatalogueTable table = vxtest::readCatalogueTable(args[1]);
        // writeDatabaseInfo() drops the first language as the base, so another one there would
        // lose its names. An empty list fails this test too, since value(0) is then an empty
        // string.
        if (table.languages.value(0) != QLatin1String("en"))
            throw std::runtime_error("the catalogue table's first language must be English");
        const QDir outDir(args[4]);
        if (!QDir().mkpath(outDir.path()))
            throw std::runtime_error((QStringLiteral("cannot make ") + outDir.path()).toStdString());
        // The two files are committed one after the other: if the sample data fails, the new
        // DatabaseInfo.dat is already in place.
        writeDatabaseInfo(table, args[2], args[3], outDir.filePath(QStringLiteral("DatabaseInfo.dat")));
        writeSampleData(table, outDir.filePath(QStringLiteral("SampleData.dat")));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vx_make_resources: %s\n", e.what());
        return 1;
    }
    return 0;
}
