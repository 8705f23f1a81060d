#include "platform/report/XlsExportFilter.h"

#include "platform/i18n/Translator.h"
#include "platform/io/LittleEndian.h"

#include <QDate>
#include <QtEndian>

#include <cstring>

namespace vx {

namespace {

// Record types
constexpr quint16 BOF = 0x0809, EOFRecord = 0x000A, CODEPAGE = 0x0042, WINDOW1 = 0x003D, FONT = 0x0031,
                  FORMAT = 0x041E, XF = 0x00E0, STYLE = 0x0293, BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C,
                  DIMENSIONS = 0x0200, COLINFO = 0x007D, LABELSST = 0x00FD, NUMBER = 0x0203, WINDOW2 = 0x023E;
constexpr int MaxRecordData = 8224;
// Cell formats after the fifteen style formats: plain, bold, date, bold date.
constexpr quint16 XfPlain = 15, XfBold = 16, XfDate = 17, XfBoldDate = 18;
constexpr quint16 DateFormat = 164;

void addDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    appendLe64(b, bits);
}

QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text)
        appendLe16(bytes, c.unicode());
    return bytes;
}

QByteArray recordBytes(quint16 type, const QByteArray &data)
{
    QByteArray r;
    appendLe16(r, type);
    appendLe16(r, quint16(data.size()));
    return r + data;
}

QByteArray bof(quint16 kind)
{
    QByteArray d;
    appendLe16(d, 0x0600);
    appendLe16(d, kind);
    appendLe16(d, 0x0DBB);
    appendLe16(d, 0x07CC);
    appendLe32(d, 0);
    appendLe32(d, 6);
    return recordBytes(BOF, d);
}

QByteArray font(bool bold)
{
    QByteArray d;
    appendLe16(d, 200); // 10 points in twentieths
    appendLe16(d, bold ? 0x0001 : 0); // the old bold flag, which some readers still go by
    appendLe16(d, 0x7FFF);
    appendLe16(d, bold ? 700 : 400);
    appendLe16(d, 0);
    d += QByteArray(4, '\0');
    const QByteArray name("Arial");
    d += char(name.size());
    d += char(0); // 8-bit characters
    d += name;
    return recordBytes(FONT, d);
}

QByteArray xf(quint16 font, quint16 format, bool style)
{
    QByteArray d;
    appendLe16(d, font);
    appendLe16(d, format);
    appendLe16(d, style ? 0xFFF5 : 0x0001);
    d += char(0x20); // bottom aligned
    d += char(0);
    d += char(0);
    d += char(style ? 0xF4 : 0xF8);
    appendLe32(d, 0);
    appendLe32(d, 0);
    appendLe16(d, 0x20C0);
    return recordBytes(XF, d);
}

// The shared strings, cut into CONTINUE records where they pass a record's size; a text cut in two
// goes on after a new flags byte.
QByteArray sstRecords(const QStringList &strings, quint32 uses)
{
    QByteArray out;
    QByteArray current;
    appendLe32(current, uses);
    appendLe32(current, quint32(strings.size()));
    quint16 type = SST;
    const auto flush = [&] {
        out += recordBytes(type, current);
        current.clear();
        type = CONTINUE;
    };
    for (const QString &text : strings) {
        if (current.size() + 3 + 2 > MaxRecordData)
            flush();
        appendLe16(current, quint16(text.size()));
        current += char(0x01); // UTF-16
        QByteArray rest = utf16(text);
        while (!rest.isEmpty()) {
            int room = MaxRecordData - int(current.size());
            room -= room % 2;
            if (room <= 0) {
                flush();
                current += char(0x01);
                continue;
            }
            const int take = qMin(room, int(rest.size()));
            current += rest.left(take);
            rest.remove(0, take);
            if (!rest.isEmpty()) {
                flush();
                current += char(0x01);
            }
        }
    }
    flush();
    return out;
}

// The compound file around one stream named "Workbook".
class CompoundFile
{
public:
    static constexpr quint32 EndOfChain = 0xFFFFFFFE, FreeSector = 0xFFFFFFFF, FatSector = 0xFFFFFFFD,
                             DifatSector = 0xFFFFFFFC, NoStream = 0xFFFFFFFF;

    explicit CompoundFile(quint64 streamSize) : m_streamSize(qMax<quint64>(streamSize, 4096))
    {
        m_streamSectors = quint32((m_streamSize + 511) / 512);
        // sectors: stream, directory, FAT, DIFAT
        m_fatSectors = 1;
        m_difatSectors = 0;
        for (;;) {
            const quint32 total = m_streamSectors + 1 + m_fatSectors + m_difatSectors;
            const quint32 fat = (total + 127) / 128;
            const quint32 difat = fat > 109 ? (fat - 109 + 126) / 127 : 0;
            if (fat == m_fatSectors && difat == m_difatSectors)
                break;
            m_fatSectors = fat;
            m_difatSectors = difat;
        }
    }

    quint64 paddedStreamSize() const { return m_streamSize; }

    QByteArray header() const
    {
        QByteArray h;
        h += QByteArray::fromHex("D0CF11E0A1B11AE1");
        h += QByteArray(16, '\0');
        appendLe16(h, 0x003E);
        appendLe16(h, 0x0003);
        appendLe16(h, 0xFFFE);
        appendLe16(h, 9);
        appendLe16(h, 6);
        h += QByteArray(6, '\0');
        appendLe32(h, 0); // directory sectors (version 3)
        appendLe32(h, m_fatSectors);
        appendLe32(h, directorySector());
        appendLe32(h, 0);
        appendLe32(h, 4096);
        appendLe32(h, EndOfChain); // no mini FAT
        appendLe32(h, 0);
        appendLe32(h, m_difatSectors ? firstDifatSector() : EndOfChain);
        appendLe32(h, m_difatSectors);
        for (quint32 i = 0; i < 109; ++i)
            appendLe32(h, i < m_fatSectors ? firstFatSector() + i : FreeSector);
        return h;
    }

    // Everything after the stream: the stream's last sector's padding, directory, FAT and DIFAT.
    QByteArray trailer(quint64 written) const
    {
        QByteArray t(int(quint64(m_streamSectors) * 512 - written), '\0');
        t += directory();
        QByteArray fat;
        for (quint32 s = 0; s < m_streamSectors; ++s)
            appendLe32(fat, s + 1 < m_streamSectors ? s + 1 : EndOfChain);
        appendLe32(fat, EndOfChain); // directory
        for (quint32 s = 0; s < m_fatSectors; ++s)
            appendLe32(fat, FatSector);
        for (quint32 s = 0; s < m_difatSectors; ++s)
            appendLe32(fat, DifatSector);
        while (fat.size() < qsizetype(m_fatSectors) * 512)
            appendLe32(fat, FreeSector);
        t += fat;
        // FAT sectors past the 109 the header names
        QByteArray difat;
        quint32 listed = 109;
        for (quint32 d = 0; d < m_difatSectors; ++d) {
            for (int i = 0; i < 127; ++i, ++listed)
                appendLe32(difat, listed < m_fatSectors ? firstFatSector() + listed : FreeSector);
            appendLe32(difat, d + 1 < m_difatSectors ? firstDifatSector() + d + 1 : EndOfChain);
        }
        t += difat;
        return t;
    }

private:
    quint32 directorySector() const { return m_streamSectors; }
    quint32 firstFatSector() const { return m_streamSectors + 1; }
    quint32 firstDifatSector() const { return m_streamSectors + 1 + m_fatSectors; }

    static QByteArray entry(const QString &name, quint8 type, quint32 child, quint32 start, quint64 size)
    {
        QByteArray e = utf16(name);
        e += QByteArray(2, '\0');
        const quint16 nameBytes = quint16(e.size());
        e += QByteArray(64 - e.size(), '\0');
        appendLe16(e, nameBytes);
        e += char(type);
        e += char(1); // black
        appendLe32(e, NoStream);
        appendLe32(e, NoStream);
        appendLe32(e, child);
        e += QByteArray(16, '\0'); // class id
        appendLe32(e, 0);
        e += QByteArray(16, '\0'); // times
        appendLe32(e, start);
        appendLe32(e, quint32(size));
        appendLe32(e, 0);
        return e;
    }

    QByteArray directory() const
    {
        QByteArray d = entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
        d += entry(QStringLiteral("Workbook"), 2, NoStream, 0, m_streamSize);
        QByteArray empty(128, '\0');
        for (int i = 68; i < 80; ++i)
            empty[i] = char(0xFF); // no siblings, no child
        d += empty + empty;
        return d;
    }

    quint64 m_streamSize;
    quint32 m_streamSectors = 0;
    quint32 m_fatSectors = 0;
    quint32 m_difatSectors = 0;
};

} // namespace

QString XlsExportFilter::fileFilter() const
{
    return vx::translate(QStringLiteral("rsExportFilterXls"), QStringLiteral("Excel 97/2000/XP file (*.xls)"));
}

bool XlsExportFilter::record(quint16 type, const QByteArray &data, QString *error)
{
    const QByteArray bytes = recordBytes(type, data);
    if (m_sheets->write(bytes) == bytes.size())
        return true;
    *error = m_sheets->errorString();
    return false;
}

quint32 XlsExportFilter::stringIndex(const QString &text)
{
    ++m_stringUses;
    const auto it = m_strings.constFind(text);
    if (it != m_strings.constEnd())
        return it.value();
    const quint32 index = quint32(m_stringList.size());
    m_strings.insert(text, index);
    m_stringList << text;
    return index;
}

bool XlsExportFilter::startSheet(QString *error)
{
    m_sheetStarts << m_sheets->pos();
    m_row = 0;
    const QByteArray b = bof(0x0010);
    if (m_sheets->write(b) != b.size()) {
        *error = m_sheets->errorString();
        return false;
    }
    for (int c = 0; c < m_columns; ++c) {
        QByteArray d;
        appendLe16(d, quint16(c));
        appendLe16(d, quint16(c));
        appendLe16(d, m_columnWidths.at(c));
        appendLe16(d, XfPlain);
        appendLe16(d, 0);
        appendLe16(d, 0);
        if (!record(COLINFO, d, error))
            return false;
    }
    m_dimensionsAt = m_sheets->pos();
    return record(DIMENSIONS, QByteArray(14, '\0'), error);
}

bool XlsExportFilter::endSheet(QString *error)
{
    QByteArray window;
    appendLe16(window, 0x06B6);
    appendLe16(window, 0);
    appendLe16(window, 0);
    appendLe16(window, 0x0040);
    window += QByteArray(10, '\0');
    if (!record(WINDOW2, window, error) || !record(EOFRecord, QByteArray(), error))
        return false;
    // the sheet's extent, now that it is known
    QByteArray d;
    appendLe32(d, 0);
    appendLe32(d, quint32(m_row));
    appendLe16(d, 0);
    appendLe16(d, quint16(m_columns));
    appendLe16(d, 0);
    const qint64 end = m_sheets->pos();
    if (!m_sheets->seek(m_dimensionsAt + 4) || m_sheets->write(d) != d.size() || !m_sheets->seek(end)) {
        *error = m_sheets->errorString();
        return false;
    }
    return true;
}

bool XlsExportFilter::begin(QIODevice &, const LayoutGrid &grid, const PreparedDocument &, QString *error)
{
    m_sheets = std::make_unique<QTemporaryFile>();
    if (!m_sheets->open()) {
        *error = m_sheets->errorString();
        return false;
    }
    m_sheetStarts.clear();
    m_strings.clear();
    m_stringList.clear();
    m_stringUses = 0;
    m_columns = qMin(grid.columnCount(), 256);
    m_columnWidths.clear();
    for (int c = 0; c < m_columns; ++c) {
        // about two millimetres a character, and room for the longest text
        const double characters = qMax(grid.columnWidth(c) / 2.0, double(qMin(grid.maxCharacters(c), 60)) + 1);
        m_columnWidths << quint16(qBound(2.0, characters, 255.0) * 256);
    }
    return startSheet(error);
}

bool XlsExportFilter::writeRows(QIODevice &, const QList<LayoutRow> &rows, QString *error)
{
    QByteArray cells;
    for (const LayoutRow &row : rows) {
        if (m_row >= RowsPerSheet) {
            if (!cells.isEmpty() && m_sheets->write(cells) != cells.size()) {
                *error = m_sheets->errorString();
                return false;
            }
            cells.clear();
            if (!endSheet(error) || !startSheet(error))
                return false;
        }
        for (int c = 0; c < qMin(int(row.size()), m_columns); ++c) {
            const LayoutCell &cell = row.at(c);
            if (cell.isEmpty())
                continue;
            QByteArray d;
            appendLe16(d, quint16(m_row));
            appendLe16(d, quint16(c));
            switch (cell.type) {
            case LayoutCell::Type::Number:
                appendLe16(d, cell.bold ? XfBold : XfPlain);
                addDouble(d, cell.value.toDouble());
                cells += recordBytes(NUMBER, d);
                break;
            case LayoutCell::Type::Date:
                appendLe16(d, cell.bold ? XfBoldDate : XfDate);
                addDouble(d, double(QDate(1899, 12, 30).daysTo(cell.value.toDate())));
                cells += recordBytes(NUMBER, d);
                break;
            default:
                appendLe16(d, cell.bold ? XfBold : XfPlain);
                appendLe32(d, stringIndex(cell.text.left(32767)));
                cells += recordBytes(LABELSST, d);
            }
        }
        ++m_row;
    }
    if (!cells.isEmpty() && m_sheets->write(cells) != cells.size()) {
        *error = m_sheets->errorString();
        return false;
    }
    return true;
}

bool XlsExportFilter::finish(QIODevice &out, QString *error)
{
    if (!endSheet(error))
        return false;
    const qint64 sheetsSize = m_sheets->pos();

    // The workbook's globals, with the sheets' places filled in once the globals' size is known.
    QByteArray globals = bof(0x0005);
    QByteArray d;
    appendLe16(d, 1200); // UTF-16
    globals += recordBytes(CODEPAGE, d);
    d.clear();
    appendLe16(d, 0);
    appendLe16(d, 0);
    appendLe16(d, 0x3000);
    appendLe16(d, 0x2000);
    appendLe16(d, 0x0038);
    appendLe16(d, 0);
    appendLe16(d, 0);
    appendLe16(d, 1);
    appendLe16(d, 0x0258);
    globals += recordBytes(WINDOW1, d);
    globals += font(false) + font(true) + font(false) + font(false);
    d.clear();
    appendLe16(d, DateFormat);
    const QByteArray pattern("yyyy-mm-dd");
    appendLe16(d, quint16(pattern.size()));
    d += char(0);
    d += pattern;
    globals += recordBytes(FORMAT, d);
    for (int i = 0; i < 15; ++i)
        globals += xf(0, 0, true);
    globals += xf(0, 0, false) + xf(1, 0, false) + xf(0, DateFormat, false) + xf(1, DateFormat, false);
    d.clear();
    appendLe16(d, 0x8000);
    d += char(0);
    d += char(char(0xFF));
    globals += recordBytes(STYLE, d);
    QList<int> sheetPlaces;
    for (int s = 0; s < m_sheetStarts.size(); ++s) {
        d.clear();
        appendLe32(d, 0);
        d += char(0);
        d += char(0);
        const QString name = s == 0 ? QStringLiteral("Report") : QStringLiteral("Report %1").arg(s + 1);
        d += char(name.size());
        d += char(0x01);
        d += utf16(name);
        sheetPlaces << int(globals.size()) + 4;
        globals += recordBytes(BOUNDSHEET, d);
    }
    globals += sstRecords(m_stringList, m_stringUses);
    globals += recordBytes(EOFRecord, QByteArray());
    for (int s = 0; s < m_sheetStarts.size(); ++s)
        qToLittleEndian<quint32>(quint32(globals.size() + m_sheetStarts.at(s)), globals.data() + sheetPlaces.at(s));

    const quint64 streamSize = quint64(globals.size() + sheetsSize);
    const CompoundFile compound(streamSize);
    const QByteArray header = compound.header();
    bool ok = out.write(header) == header.size() && out.write(globals) == globals.size() && m_sheets->seek(0);
    qint64 copied = 0;
    while (ok && copied < sheetsSize) {
        const QByteArray chunk = m_sheets->read(qMin<qint64>(1024 * 1024, sheetsSize - copied));
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        copied += chunk.size();
    }
    // a short workbook is padded to the size that keeps it out of the small-stream area
    const QByteArray padding(int(compound.paddedStreamSize() - streamSize), '\0');
    ok = ok && out.write(padding) == padding.size();
    const QByteArray trailer = compound.trailer(compound.paddedStreamSize());
    ok = ok && out.write(trailer) == trailer.size();
    if (!ok)
        *error = out.errorString().isEmpty() ? m_sheets->errorString() : out.errorString();
    m_sheets.reset();
    return ok;
}

} // namespace vx
