/*
 * Builds the items of a report page, works out the page's geometry, and turns pages into bytes and
 * back. One pair of templates, writePage and writeItem, defines the layout for both a QDataStream
 * and the faster PageBytes, and readItem must take the values in exactly that order and width.
 * serializePage and deserializePage are the in-memory pair and share the settings made by
 * PageBytes::setUp. Optional parts of an item are announced by a bit mask, so whatever is left out
 * comes back as a new item's default.
 */
#include "platform/report/ReportPage.h"

#include <QBuffer>
#include <QDataStream>
#include <QSysInfo>
#include <QIODevice>

#include <cstring>
#include <memory>

namespace vx {

ReportItem ReportItem::makeText(const QRectF &rect, const QString &text, const ReportFont &font, Qt::Alignment alignment,
                                bool wordWrap)
{
    ReportItem item;
    item.kind = Kind::Text;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.alignment = alignment;
    item.wordWrap = wordWrap;
    return item;
}

// The rectangle holds the two end points and is not normalised: a line from (10, 20) to (4, 20)
// has width -6, which keeps its direction. Frame sides are not set here, which is why writeItem
// also tests the kind before it stores the frame.
ReportItem ReportItem::makeLine(const QPointF &from, const QPointF &to, double width, const QColor &colour)
{
    ReportItem item;
    item.kind = Kind::Line;
    item.rect = QRectF(from, to);
    item.frameWidth = width;
    item.frameColor = colour;
    return item;
}

ReportItem ReportItem::makeRectangle(const QRectF &rect, const QColor &fill, quint8 frameSides)
{
    ReportItem item;
    item.kind = Kind::Rectangle;
    item.rect = rect;
    item.fill = fill;
    item.frameSides = frameSides;
    return item;
}

ReportItem ReportItem::makePicture(const QRectF &rect, const QByteArray &bytes)
{
    ReportItem item;
    item.kind = Kind::Picture;
    item.rect = rect;
    item.pictureBytes = bytes;
    return item;
}

// The bytes stay empty here, so writeItem stores the key and no picture data.
ReportItem ReportItem::makePicture(const QRectF &rect, const PictureKey &key)
{
    ReportItem item = makePicture(rect, QByteArray());
    item.pictureKey = key;
    return item;
}

ReportPage::ReportPage(const QSizeF &paperSize, bool landscape, const QMarginsF &margins)
    : m_paperSize(paperSize), m_landscape(landscape), m_margins(margins)
{
}

// The paper size is kept unturned and swapped on request: 210 x 297 with landscape set gives 297 x
// 210. Swapping the stored size as well would turn the page twice.
QSizeF ReportPage::size() const
{
    return m_landscape ? m_paperSize.transposed() : m_paperSize;
}

// Margins apply to the page as turned, not to the paper: 297 x 210 with margins of 10 leaves a
// rectangle at (10, 10) of 277 x 190.
QRectF ReportPage::printableRect() const
{
    return QRectF(QPointF(0, 0), size()).marginsRemoved(m_margins);
}

namespace {

// Stream layout version; a page written by another version is refused.
constexpr quint16 kPageFormat = 1;

// Presence bits of an item's optional parts, so a plain text costs little room.
enum ItemParts : quint16 {
    // The values are part of the stored layout, so renumbering them changes what existing bytes
    // mean.
    HasText = 1,
    HasFont = 2,
    HasFrame = 4,
    HasFill = 8,
    HasPictureBytes = 16,
    HasPictureKey = 32,
    HasSource = 64,
    HasTextColor = 128,
};

// A page's bytes written straight into an array, the same bytes a QDataStream of the page's
// version in the machine's own byte order writes; a page has hundreds of small values, and a
// stream passes each through its device. Values of items (any type) still go through a stream.
class PageBytes
{
public:
    // out: room to write in, kept from page to page so that a page is written without growing it
    explicit PageBytes(QByteArray &out) : m_out(out) {}

    // The bytes written, in an array of their own size.
    QByteArray bytes() const { return QByteArray(m_out.constData(), m_size); }

    // The overload chosen fixes how many bytes are written, hence the explicit casts in the
    // writers below. A value passed with another width would shift everything readItem takes after
    // it.
    PageBytes &operator<<(quint8 v) { return raw(v); }
    PageBytes &operator<<(qint8 v) { return raw(v); }
    PageBytes &operator<<(quint16 v) { return raw(v); }
    PageBytes &operator<<(quint32 v) { return raw(v); }
    PageBytes &operator<<(qint32 v) { return raw(v); }
    PageBytes &operator<<(double v) { return raw(v); }
    PageBytes &operator<<(bool v) { return raw(qint8(v ? 1 : 0)); }
    // A null string is stored as the length 0xffffffff and an empty one as 0, so the two stay
    // distinct. The length counts bytes, not characters: "AB" gives 4, followed by four bytes of
    // UTF-16.
    PageBytes &operator<<(const QString &v)
    {
        if (v.isNull())
            return raw(quint32(0xffffffff));
        return counted(reinterpret_cast<const char *>(v.unicode()), v.size() * qsizetype(sizeof(QChar)));
    }
    PageBytes &operator<<(const QByteArray &v)
    {
        if (v.isNull())
            return raw(quint32(0xffffffff));
        return counted(v.constData(), v.size());
    }
    PageBytes &operator<<(const QRectF &r) { return *this << r.x() << r.y() << r.width() << r.height(); }
    PageBytes &operator<<(const QSizeF &s) { return *this << s.width() << s.height(); }
    PageBytes &operator<<(const QMarginsF &m) { return *this << m.left() << m.top() << m.right() << m.bottom(); }
    PageBytes &operator<<(qint64 v) { return raw(v); }
    // A value as QVariant streams it: its type, whether it is null, then the value; the kinds a
    // report's fields hold are written here, the others by a stream.
    PageBytes &operator<<(const QVariant &v)
    {
        // Each case reads constData() as the C++ type that belongs to its type id, so a new case
        // needs the matching pair. An invalid value is its type and a null flag of 1, with nothing
        // after them.
        const int type = v.metaType().id();
        switch (type) {
        case QMetaType::UnknownType:
            return *this << quint32(type) << qint8(1);
        case QMetaType::QString:
            return *this << quint32(type) << qint8(v.isNull()) << *static_cast<const QString *>(v.constData());
        case QMetaType::LongLong:
            return *this << quint32(type) << qint8(v.isNull()) << *static_cast<const qint64 *>(v.constData());
        case QMetaType::Int:
            return *this << quint32(type) << qint8(v.isNull()) << qint32(*static_cast<const int *>(v.constData()));
        case QMetaType::Double:
            return *this << quint32(type) << qint8(v.isNull()) << *static_cast<const double *>(v.constData());
        default:
            break;
        }
        // The stream is set up at the first value that needs it and reused for later ones on the
        // same page.
        if (!m_variants) {
            m_variantBuffer.setBuffer(&m_variantBytes);
            m_variantBuffer.open(QIODevice::WriteOnly);
            m_variants = std::make_unique<QDataStream>(&m_variantBuffer);
            setUp(*m_variants);
        }
        // Each value overwrites the one before, but the array does not shrink. The position after
        // writing is therefore the length to copy: after a value of 30 bytes, one of 13 copies 13
        // and ignores the old tail.
        m_variantBuffer.seek(0);
        *m_variants << v;
        std::memcpy(room(m_variantBuffer.pos()), m_variantBytes.constData(), size_t(m_variantBuffer.pos()));
        return *this;
    }

    // The version and byte order both writers use.
    static void setUp(QDataStream &stream)
    {
        // Reader and writer must agree on the version, since the cases written by hand above
        // follow this version's encoding.
        stream.setVersion(QDataStream::Qt_6_4);
        // the bytes never leave the process: the machine's own order spares swapping every character
        stream.setByteOrder(QDataStream::ByteOrder(QSysInfo::ByteOrder));
    }

private:
    // Room for size more bytes at the end of what is written.
    char *room(qsizetype size)
    {
        // Growing may move the array, so the returned pointer holds only until the next call. At
        // least doubling keeps growth rare: an empty array asked for 2 bytes becomes 4098 long,
        // and a full one of 10000 asked for 8 becomes 20000.
        if (m_size + size > m_out.size())
            m_out.resize(qMax(2 * m_out.size(), m_size + size + 4096));
        char *at = m_out.data() + m_size;
        m_size += size;
        return at;
    }
    template <typename T>
    PageBytes &raw(T v)
    {
        std::memcpy(room(qsizetype(sizeof v)), &v, sizeof v);
        return *this;
    }
    // A length, then as many bytes.
    PageBytes &counted(const char *data, qsizetype size)
    {
        raw(quint32(size));
        if (size > 0)
            std::memcpy(room(size), data, size_t(size));
        return *this;
    }

    QByteArray &m_out;
    // Bytes used so far. The array is usually longer, so its own size says nothing about the
    // length of the page.
    qsizetype m_size = 0;
    // The order of these three matters: members are destroyed last to first, so the stream goes
    // before its buffer and the buffer before its array.
    QByteArray m_variantBytes;
    QBuffer m_variantBuffer;
    std::unique_ptr<QDataStream> m_variants;
};

// Validity is stored beside the value because an invalid colour and a fully transparent black
// would both give 0.
template <typename Out>
void writeColour(Out &out, const QColor &c)
{
    out << quint32(c.isValid() ? c.rgba() : 0) << bool(c.isValid());
}

QColor readColour(QDataStream &in)
{
    quint32 rgba = 0;
    bool valid = false;
    in >> rgba >> valid;
    return valid ? QColor::fromRgba(rgba) : QColor();
}

template <typename Out>
void writeItem(Out &out, const ReportItem &item)
{
    // The mask is completed before anything is written, since the reader needs it first. A
    // non-empty text in black with no frame or fill gives 1 + 2 = 3, and with a band row of 0 or
    // more it gives 3 + 64 = 67.
    quint16 parts = 0;
    if (!item.text.isEmpty())
        parts |= HasText;
    if (item.kind == ReportItem::Kind::Text)
        parts |= HasFont;
    if (item.frameSides != ReportItem::NoSide || item.kind == ReportItem::Kind::Line)
        parts |= HasFrame;
    if (item.fill.isValid())
        parts |= HasFill;
    if (!item.pictureBytes.isEmpty())
        parts |= HasPictureBytes;
    if (!item.pictureKey.isNull())
        parts |= HasPictureKey;
    if (item.bandRow >= 0 || !item.field.isEmpty() || item.value.isValid())
        parts |= HasSource;
    static const QColor black(Qt::black);
    if (item.textColor != black)
        parts |= HasTextColor;

    // From here on the order is the format. A part added or moved needs the same change in
    // readItem and a new kPageFormat.
    out << quint8(item.kind) << parts << item.rect;
    if (parts & HasText)
        out << item.text;
    // The three styles share one byte: bold and underlined is 1 + 4 = 5, which readItem takes
    // apart with the same masks.
    if (parts & HasFont)
        out << item.font.family << item.font.pointSize
            << quint8((item.font.bold ? 1 : 0) | (item.font.italic ? 2 : 0) | (item.font.underline ? 4 : 0))
            << quint32(item.alignment) << item.wordWrap;
    if (parts & HasFrame) {
        out << item.frameSides << item.frameWidth;
        writeColour(out, item.frameColor);
    }
    if (parts & HasFill)
        writeColour(out, item.fill);
    if (parts & HasTextColor)
        writeColour(out, item.textColor);
    if (parts & HasPictureBytes)
        out << item.pictureBytes;
    if (parts & HasPictureKey)
        out << item.pictureKey.table << item.pictureKey.rowKey << item.pictureKey.column;
    // This flag has no bit in the mask; the kind alone decides, here and in readItem.
    if (item.kind == ReportItem::Kind::Picture)
        out << item.keepAspectRatio;
    if (parts & HasSource)
        out << qint32(item.bandRow) << item.field << item.value;
}

template <typename Out>
void writePage(Out &out, const ReportPage &page)
{
    out << kPageFormat << page.paperSize() << page.isLandscape() << page.margins() << qint32(page.items().size());
    for (const ReportItem &item : page.items())
        writeItem(out, item);
}

// Expects a newly made item, because parts missing from the mask leave its fields as they are. It
// does not check the stream itself; the caller looks at the status.
void readItem(QDataStream &in, ReportItem &item)
{
    quint8 kind = 0;
    quint16 parts = 0;
    in >> kind >> parts >> item.rect;
    item.kind = ReportItem::Kind(kind);
    if (parts & HasText)
        in >> item.text;
    if (parts & HasFont) {
        quint8 style = 0;
        quint32 alignment = 0;
        in >> item.font.family >> item.font.pointSize >> style >> alignment >> item.wordWrap;
        item.font.bold = style & 1;
        item.font.italic = style & 2;
        item.font.underline = style & 4;
        item.alignment = Qt::Alignment(int(alignment));
    }
    if (parts & HasFrame) {
        in >> item.frameSides >> item.frameWidth;
        item.frameColor = readColour(in);
    }
    if (parts & HasFill)
        item.fill = readColour(in);
    if (parts & HasTextColor)
        item.textColor = readColour(in);
    if (parts & HasPictureBytes)
        in >> item.pictureBytes;
    if (parts & HasPictureKey)
        in >> item.pictureKey.table >> item.pictureKey.rowKey >> item.pictureKey.column;
    if (item.kind == ReportItem::Kind::Picture)
        in >> item.keepAspectRatio;
    if (parts & HasSource) {
        qint32 row = -1;
        in >> row >> item.field >> item.value;
        item.bandRow = row;
    }
}

} // namespace

QDataStream &operator<<(QDataStream &out, const ReportPage &page)
{
    writePage(out, page);
    return out;
}

// A wrong format or an unreadable header leaves the page untouched. Once the header is read the
// page is replaced, so a failure among the items leaves it partly filled and the stream's status
// has to be checked.
QDataStream &operator>>(QDataStream &in, ReportPage &page)
{
    quint16 format = 0;
    in >> format;
    // Empty input ends here too: the failed read leaves 0, which is not the current format.
    if (format != kPageFormat) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    QSizeF paper;
    bool landscape = false;
    QMarginsF margins;
    qint32 count = 0;
    in >> paper >> landscape >> margins >> count;
    if (in.status() != QDataStream::Ok || count < 0) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    page = ReportPage(paper, landscape, margins);
    page.items().reserve(count);
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ReportItem item;
        readItem(in, item);
        page.items().append(std::move(item));
    }
    return in;
}

// The working array is kept per thread, so threads do not share it, and it stays as large as the
// largest page needed. The result is a copy of just the bytes used.
QByteArray serializePage(const ReportPage &page)
{
    thread_local QByteArray room;
    PageBytes out(room);
    writePage(out, page);
    return out.bytes();
}

bool deserializePage(const QByteArray &bytes, ReportPage *page)
{
    QDataStream in(bytes);
    PageBytes::setUp(in);
    // Reading into a separate page keeps the caller's page unchanged when the bytes turn out to be
    // damaged halfway.
    ReportPage read;
    in >> read;
    if (in.status() != QDataStream::Ok)
        return false;
    *page = std::move(read);
    return true;
}

} // namespace vx
