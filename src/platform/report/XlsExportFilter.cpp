/*
 * Writes a report's rows as a BIFF8 workbook (.xls) inside a compound file. begin, then writeRows
 * for each batch of rows, then finish must run in that order. Sheet records collect in one
 * temporary file and shared strings in another, because the globals that precede them in the
 * stream need the sheets' offsets and the string counts, which are known only at the end.
 * writeRows turns cells into records, takes the index of each text from stringIndex and opens a
 * further sheet when one is full. The output device is written only in finish, which joins the
 * parts, with CompoundFile working out the sectors from the stream's size.
 */
#include "platform/report/XlsExportFilter.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/LittleEndian.h"

#include <QDate>
#include <QSysInfo>
#include <QtEndian>

#include <cstring>

namespace vx {

namespace {

// Record types
constexpr quint16 BOF = 0x0809, EOFRecord = 0x000A, CODEPAGE = 0x0042, WINDOW1 = 0x003D, FONT = 0x0031,
                  FORMAT = 0x041E, XF = 0x00E0, STYLE = 0x0293, BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C,
                  DIMENSIONS = 0x0200, COLINFO = 0x007D, LABELSST = 0x00FD, NUMBER = 0x0203, WINDOW2 = 0x023E;
// The most data a record may carry, not counting its four header bytes. Only the shared strings
// can outgrow it here; they go on in CONTINUE records.
constexpr int MaxRecordData = 8224;
// Cell formats after the fifteen style formats: plain, bold, date, bold date.
constexpr quint16 XfPlain = 15, XfBold = 16, XfDate = 17, XfBoldDate = 18;
// The FORMAT record and the two date cell formats written in finish must use the same number.
constexpr quint16 DateFormat = 164;

// size counts UTF-16 units, so twice as many bytes are appended. The file wants little-endian
// order: such a machine copies the memory as it is, another one converts unit by unit.
void appendUtf16(QByteArray &bytes, const ushort *text, qsizetype size)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        bytes.append(reinterpret_cast<const char *>(text), size * 2);
    } else {
        for (qsizetype i = 0; i < size; ++i)
            appendLe16(bytes, text[i]);
    }
}

QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    appendUtf16(bytes, text.utf16(), text.size());
    return bytes;
}

// Type and data length, two bytes each, then the data. The places patched later rely on this
// header of four bytes. The length has 16 bits, so the caller must keep the data within
// MaxRecordData.
QByteArray recordBytes(quint16 type, const QByteArray &data)
{
    QByteArray r;
    appendLe16(r, type);
    appendLe16(r, quint16(data.size()));
    return r + data;
}

// kind tells what the records up to the next EOFRecord describe: 0x0005 the workbook's globals,
// 0x0010 a sheet.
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

// font is the position of a FONT record in the globals and format the number of a number format.
// Cells in turn name an XF record by its position, so the order in which finish writes them
// matters.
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

// The compound file around one stream named "Workbook".
class CompoundFile
{
public:
    // Markers that stand in the FAT, the DIFAT or a directory entry where a sector or entry number
    // would otherwise be.
    static constexpr quint32 EndOfChain = 0xFFFFFFFE, FreeSector = 0xFFFFFFFF, FatSector = 0xFFFFFFFD,
                             DifatSector = 0xFFFFFFFC, NoStream = 0xFFFFFFFF;

    // FAT and DIFAT sectors need FAT entries themselves, so their counts are recalculated until
    // they settle. A stream of 65536 bytes has 128 sectors; with the directory and one FAT sector
    // that is 130, which needs two FAT sectors; the total of 131 still needs two, and the loop
    // ends. Past 109 FAT sectors, DIFAT sectors of 127 entries each are added.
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

    // At least 4096: smaller streams would belong in the mini stream, which this file does not
    // have. The caller must write this many bytes between header() and trailer().
    quint64 paddedStreamSize() const { return m_streamSize; }

    // Exactly 512 bytes: 76 of fixed fields and 109 FAT sector numbers of four bytes. Sector 0,
    // the start of the stream, follows directly.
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
        // Fills up the last sector: a stream of 5000 bytes takes 10 sectors, so 120 zero bytes
        // follow it.
        QByteArray t(int(quint64(m_streamSectors) * 512 - written), '\0');
        t += directory();
        QByteArray fat;
        // The stream lies in consecutive sectors, so each entry names the next one and the last
        // ends the chain. Entries must be appended in the order of the sectors: stream, directory,
        // FAT, DIFAT.
        for (quint32 s = 0; s < m_streamSectors; ++s)
            appendLe32(fat, s + 1 < m_streamSectors ? s + 1 : EndOfChain);
        appendLe32(fat, EndOfChain); // directory
        for (quint32 s = 0; s < m_fatSectors; ++s)
            appendLe32(fat, FatSector);
        for (quint32 s = 0; s < m_difatSectors; ++s)
            appendLe32(fat, DifatSector);
        // A FAT sector is always full, 128 entries; those past the end of the file are marked
        // free.
        while (fat.size() < qsizetype(m_fatSectors) * 512)
            appendLe32(fat, FreeSector);
        t += fat;
        // FAT sectors past the 109 the header names
        QByteArray difat;
        quint32 listed = 109;
        for (quint32 d = 0; d < m_difatSectors; ++d) {
            // 127 FAT sector numbers and, as the last entry, the number of the next DIFAT sector
            // make up 512 bytes.
            for (int i = 0; i < 127; ++i, ++listed)
                appendLe32(difat, listed < m_fatSectors ? firstFatSector() + listed : FreeSector);
            appendLe32(difat, d + 1 < m_difatSectors ? firstDifatSector() + d + 1 : EndOfChain);
        }
        t += difat;
        return t;
    }

private:
    // These three fix the order of the parts behind the stream, and trailer() must append them
    // likewise. With a stream of 8 sectors the directory is sector 8 and the FAT starts at 9.
    quint32 directorySector() const { return m_streamSectors; }
    quint32 firstFatSector() const { return m_streamSectors + 1; }
    quint32 firstDifatSector() const { return m_streamSectors + 1 + m_fatSectors; }

    // One directory entry of 128 bytes. The name field has 64 bytes including the closing zero, so
    // a name may have at most 31 characters; the stored length counts that zero: 18 bytes for
    // "Workbook".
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
        // Child 1 is the entry that follows, the stream, which starts at sector 0. The root itself
        // has no data, as there is no mini stream.
        QByteArray d = entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
        d += entry(QStringLiteral("Workbook"), 2, NoStream, 0, m_streamSize);
        // Two unused entries bring the directory to four, which fills its one sector of 512 bytes.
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
    return RS(SiLang::rsExportFilterXls);
}

// Appends to the sheets' temporary file, not to the output. The size is compared so that a short
// write is an error.
bool XlsExportFilter::record(quint16 type, const QByteArray &data, QString *error)
{
    const QByteArray bytes = recordBytes(type, data);
    if (m_sheets->write(bytes) == bytes.size())
        return true;
    *error = m_sheets->errorString();
    return false;
}

// Gives the text's index in the shared strings and adds it if it is not remembered. Once m_budget
// is spent new texts are no longer remembered, so a repeated one is stored again under a new
// index; the table grows, but each index stays right. A failed write is only noted in m_sstFailed,
// which writeRows checks.
quint32 XlsExportFilter::stringIndex(const QString &text)
{
    ++m_stringUses;
    const auto it = m_strings.constFind(text);
    if (it != m_strings.constEnd())
        return it.value();
    const quint32 index = m_stringCount;
    if (!addSharedString(text))
        m_sstFailed = true;
    // a text's cost in the table: its characters and the table's own share
    const qint64 cost = text.size() * 2 + 80;
    // A text of 10 characters costs 100. A long text that no longer fits does not keep later short
    // ones out.
    if (m_stringsCost + cost <= m_budget) {
        m_stringsCost += cost;
        m_strings.insert(text, index);
    }
    return index;
}

// A text in the shared strings, cut into CONTINUE records where it passes a record's size; a text
// cut in two goes on after a new flags byte.
bool XlsExportFilter::addSharedString(const QString &text)
{
    ++m_stringCount;
    // Writes the collected data as one record and starts the next one empty. The first is SST,
    // those after it CONTINUE.
    const auto flush = [this] {
        const QByteArray bytes = recordBytes(m_sstFirst ? SST : CONTINUE, m_sstRecord);
        m_sstFirst = false;
        m_sstRecord.resize(0);
        return m_sst->write(bytes) == bytes.size();
    };
    // Length (2 bytes), flags (1) and at least one character must stand in the same record, so a
    // record with less than five bytes left is closed first.
    if (m_sstRecord.size() + 3 + 2 > MaxRecordData && !flush())
        return false;
    appendLe16(m_sstRecord, quint16(text.size()));
    m_sstRecord += char(0x01); // UTF-16
    const ushort *rest = text.utf16();
    qsizetype left = text.size();
    while (left > 0) {
        // Whole characters only, hence the division. In a record holding just the 8 bytes of
        // counts, a text of 5000 characters has its header up to byte 11, then room for 4106; the
        // remaining 894 go into the next record after its flags byte.
        const qsizetype room = (MaxRecordData - m_sstRecord.size()) / 2;
        if (room <= 0) {
            if (!flush())
                return false;
            m_sstRecord += char(0x01);
            continue;
        }
        const qsizetype take = qMin(room, left);
        appendUtf16(m_sstRecord, rest, take);
        rest += take;
        left -= take;
        if (left > 0) {
            if (!flush())
                return false;
            m_sstRecord += char(0x01);
        }
    }
    return true;
}

bool XlsExportFilter::startSheet(QString *error)
{
    // Counted from the start of the temporary file; finish adds the size of the globals.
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
        // First and last column are the same: each column gets a record of its own.
        appendLe16(d, quint16(c));
        appendLe16(d, m_columnWidths.at(c));
        appendLe16(d, XfPlain);
        appendLe16(d, 0);
        appendLe16(d, 0);
        if (!record(COLINFO, d, error))
            return false;
    }
    // The number of rows is not known yet, so zeros hold the place until endSheet. The position is
    // that of the record's header.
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
    // The row after the last one, which equals the number of rows written, as rows count from 0.
    appendLe32(d, quint32(m_row));
    appendLe16(d, 0);
    appendLe16(d, quint16(m_columns));
    appendLe16(d, 0);
    const qint64 end = m_sheets->pos();
    // The 4 skips the record's header. Afterwards the position must return to the end, since later
    // sheets are appended there and finish takes it as the size.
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
    m_sst = std::make_unique<QTemporaryFile>();
    if (!m_sst->open()) {
        *error = m_sst->errorString();
        return false;
    }
    // Everything is reset, so the same filter can run another export.
    m_sheetStarts.clear();
    m_strings.clear();
    m_strings.reserve(m_budget / 120); // buckets only: the entries take room as they come
    m_stringsCost = 0;
    m_stringCount = 0;
    m_stringUses = 0;
    m_sstFirst = true;
    m_sstFailed = false;
    m_sstRecord = QByteArray(8, '\0'); // the counts, put in at the end
    // A sheet in this format has 256 columns; cells further right are not written.
    m_columns = qMin(grid.columnCount(), 256);
    m_columnWidths.clear();
    for (int c = 0; c < m_columns; ++c) {
        // about two millimetres a character, and room for the longest text
        const double characters = qMax(grid.columnWidth(c) / 2.0, double(qMin(grid.maxCharacters(c), 60)) + 1);
        // In 1/256 of a character. A column of 50 mm with texts of up to 18 characters gets
        // max(25, 19) = 25, stored as 6400. The upper bound of 255 also keeps the product, 65280,
        // within 16 bits.
        m_columnWidths << quint16(qBound(2.0, characters, 255.0) * 256);
    }
    return startSheet(error);
}

bool XlsExportFilter::writeRows(QIODevice &, const QList<LayoutRow> &rows, QString *error)
{
    QByteArray cells;
    // 18 bytes is the largest cell record, a number: 4 of header, 6 of position and format, 8 of
    // value.
    cells.reserve(rows.size() * m_columns * 18);
    // Appends the part all cell records share. The length covers row, column and format (6 bytes)
    // plus dataSize, and the caller must append exactly dataSize bytes next.
    const auto cellRecord = [&cells](quint16 type, quint16 row, quint16 column, quint16 format, quint16 dataSize) {
        char head[10];
        qToLittleEndian<quint16>(type, head);
        qToLittleEndian<quint16>(quint16(6 + dataSize), head + 2);
        qToLittleEndian<quint16>(row, head + 4);
        qToLittleEndian<quint16>(column, head + 6);
        qToLittleEndian<quint16>(format, head + 8);
        cells.append(head, 10);
    };
    // The eight bytes of the double, copied through an integer so that the byte order can be set.
    const auto number = [&cells](double value) {
        char bytes[8];
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        qToLittleEndian<quint64>(bits, bytes);
        cells.append(bytes, 8);
    };
    // Day numbers count from 30 December 1899 (day 61 is 1 March 1900); spreadsheet programs show
    // none below zero and take 1900 for a leap year, so an earlier date is written as its text.
    static const QDate dayZero(1899, 12, 30);
    static const QDate firstCountedDay(1900, 3, 1);
    for (const LayoutRow &row : rows) {
        // The rows collected so far belong to the sheet that is full, so they must be written
        // before endSheet closes it. startSheet sets m_row back to 0.
        if (m_row >= RowsPerSheet) {
            if (!cells.isEmpty() && m_sheets->write(cells) != cells.size()) {
                *error = m_sheets->errorString();
                return false;
            }
            cells.clear();
            if (!endSheet(error) || !startSheet(error))
                return false;
        }
        // Empty cells get no record; the others keep their place because each record carries its
        // column.
        for (int c = 0; c < qMin(int(row.size()), m_columns); ++c) {
            const LayoutCell &cell = row.at(c);
            if (cell.isEmpty())
                continue;
            // An invalid QDate compares below every valid one, so a date cell without a usable
            // date also falls back to its text.
            const bool countable = cell.type != LayoutCell::Type::Date || cell.value.toDate() >= firstCountedDay;
            switch (countable ? cell.type : LayoutCell::Type::Text) {
            case LayoutCell::Type::Number:
                cellRecord(NUMBER, quint16(m_row), quint16(c), cell.bold ? XfBold : XfPlain, 8);
                number(cell.value.toDouble());
                break;
            case LayoutCell::Type::Date:
                cellRecord(NUMBER, quint16(m_row), quint16(c), cell.bold ? XfBoldDate : XfDate, 8);
                // 1 March 1900 gives 61, 1 January 2000 gives 36526.
                number(double(dayZero.daysTo(cell.value.toDate())));
                break;
            default: {
                cellRecord(LABELSST, quint16(m_row), quint16(c), cell.bold ? XfBold : XfPlain, 4);
                char index[4];
                // Cut to 32767 characters, which also keeps the length within the 16 bits
                // addSharedString writes. The record holds only the index, not the text.
                qToLittleEndian<quint32>(stringIndex(cell.text.size() > 32767 ? cell.text.left(32767) : cell.text), index);
                cells.append(index, 4);
            }
            }
        }
        ++m_row;
    }
    // Checked once per batch, as stringIndex cannot report a failure itself.
    if (m_sstFailed) {
        *error = m_sst->errorString();
        return false;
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
    // endSheet leaves the position at the end, so this is the size of all sheets together.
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
    // Only the first two are used: the xf calls below name font 0 for plain and 1 for bold.
    globals += font(false) + font(true) + font(false) + font(false);
    d.clear();
    appendLe16(d, DateFormat);
    const QByteArray pattern("yyyy-mm-dd");
    appendLe16(d, quint16(pattern.size()));
    d += char(0);
    d += pattern;
    globals += recordBytes(FORMAT, d);
    // Fifteen style formats take positions 0 to 14, so the four cell formats after them get 15 to
    // 18. Their order must match XfPlain, XfBold, XfDate and XfBoldDate.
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
        // The sheets are named "Report", "Report 2", "Report 3" and so on.
        const QString name = s == 0 ? QStringLiteral("Report") : QStringLiteral("Report %1").arg(s + 1);
        d += char(name.size());
        d += char(0x01);
        d += utf16(name);
        // The sheet's offset is the first field of the record, just behind its header of four
        // bytes.
        sheetPlaces << int(globals.size()) + 4;
        globals += recordBytes(BOUNDSHEET, d);
    }
    // the shared strings: the last record, then the counts in the first
    const QByteArray lastRecord = recordBytes(m_sstFirst ? SST : CONTINUE, m_sstRecord);
    if (m_sst->write(lastRecord) != lastRecord.size()) {
        *error = m_sst->errorString();
        return false;
    }
    uchar counts[8];
    qToLittleEndian<quint32>(m_stringUses, counts);
    qToLittleEndian<quint32>(m_stringCount, counts + 4);
    // Taken before the seek below, which moves the position back into the first record.
    const qint64 sstSize = m_sst->pos();
    // Behind the four header bytes of the SST record, where begin left eight zeros: first how
    // often texts are used, then how many are stored.
    if (!m_sst->seek(4) || m_sst->write(reinterpret_cast<const char *>(counts), 8) != 8) {
        *error = m_sst->errorString();
        return false;
    }
    const QByteArray globalsEnd = recordBytes(EOFRecord, QByteArray());
    const qint64 globalsSize = globals.size() + sstSize + globalsEnd.size();
    // The sheets follow the globals, the strings and the closing record, so their offsets move by
    // the size of these three. Overwriting the zeros in place does not change that size.
    for (int s = 0; s < m_sheetStarts.size(); ++s)
        qToLittleEndian<quint32>(quint32(globalsSize + m_sheetStarts.at(s)), globals.data() + sheetPlaces.at(s));

    const quint64 streamSize = quint64(globalsSize + sheetsSize);
    const CompoundFile compound(streamSize);
    const QByteArray header = compound.header();
    // Copies in pieces of at most 1 MB, so a large report never has to fit into memory. A read
    // that yields nothing before size is reached counts as a failure.
    const auto copy = [&out](QIODevice &from, qint64 size) {
        if (!from.seek(0))
            return false;
        for (qint64 copied = 0; copied < size;) {
            const QByteArray chunk = from.read(qMin<qint64>(1024 * 1024, size - copied));
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                return false;
            copied += chunk.size();
        }
        return true;
    };
    // The order must be the one the offsets were worked out for. After the first failure nothing
    // more is written.
    bool ok = out.write(header) == header.size() && out.write(globals) == globals.size() && copy(*m_sst, sstSize)
        && out.write(globalsEnd) == globalsEnd.size() && copy(*m_sheets, sheetsSize);
    // a short workbook is padded to the size that keeps it out of the small-stream area
    const QByteArray padding(int(compound.paddedStreamSize() - streamSize), '\0');
    // A stream of 3000 bytes is followed by 1096 zeros here; from 4096 on there are none.
    ok = ok && out.write(padding) == padding.size();
    const QByteArray trailer = compound.trailer(compound.paddedStreamSize());
    ok = ok && out.write(trailer) == trailer.size();
    if (!ok)
        *error = out.errorString().isEmpty() ? m_sheets->errorString() : out.errorString();
    // Only now, as the message above may come from m_sheets. Releasing the objects also removes
    // the temporary files.
    m_sheets.reset();
    m_sst.reset();
    m_strings.clear();
    return ok;
}

} // namespace vx
