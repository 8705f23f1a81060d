/*
 * Keeps finished pages as serialized bytes, in memory up to a limit and beyond it in one temporary
 * file. Each page has an entry that holds either its bytes or its offset and length in that file,
 * next to a small summary of its texts, fonts and size that can be read without deserializing the
 * page. Adding, replacing or lowering the limit may push the oldest pages to disk, and reading a
 * page takes it from wherever it lies. A page total is kept on the entry and put into the texts on
 * each read.
 */
#include "platform/report/PreparedDocument.h"

#include "platform/report/Paginator.h"

#include <QDir>
#include <QTemporaryFile>

namespace vx {

PreparedDocument::PreparedDocument(QObject *parent) : QObject(parent) {}

PreparedDocument::~PreparedDocument() = default;

// A negative limit counts as 0, which sends every page that has bytes to the file as long as it
// can be written.
void PreparedDocument::setMemoryLimit(qint64 bytes)
{
    m_limit = qMax<qint64>(0, bytes);
    spillOverLimit();
}

void PreparedDocument::appendPage(const ReportPage &page)
{
    Entry entry;
    entry.size = page.size();
    summarize(entry, page);
    m_entries.push_back(std::move(entry));
    store(m_entries.back(), serializePage(page));
    spillOverLimit();
    emit pageAdded(pageCount());
}

void PreparedDocument::replacePage(int index, const ReportPage &page)
{
    if (index < 0 || index >= pageCount())
        return;
    Entry &entry = m_entries[size_t(index)];
    entry.size = page.size();
    summarize(entry, page);
    QByteArray bytes = serializePage(page);
    // Bytes in the file are not part of m_memoryUsed, so a successful write leaves the count alone
    // and only the fallback to memory adds to it. The page's former bytes stay in the file, no
    // longer referred to.
    if (entry.offset >= 0) {
        // The page lives in the file already: its new bytes go to the file's end.
        entry.bytes = std::move(bytes);
        if (!writeToSpill(entry)) {
            entry.offset = -1; // no room on disk: the new page stays in memory
            entry.length = entry.bytes.size();
            m_memoryUsed += entry.bytes.size();
        }
        return;
    }
    // The old size comes off first because store() adds the new one.
    m_memoryUsed -= entry.bytes.size();
    store(entry, std::move(bytes));
    spillOverLimit();
}

void PreparedDocument::store(Entry &entry, QByteArray bytes)
{
    entry.bytes = std::move(bytes);
    entry.length = entry.bytes.size();
    m_memoryUsed += entry.bytes.size();
}

// Name indexes start again from 0 afterwards, so a font or field index obtained before a clear
// must not be used after it.
void PreparedDocument::clear()
{
    m_entries.clear();
    m_memoryUsed = 0;
    m_firstInMemory = 0;
    m_spill.reset(); // removes the file
    m_names.clear();
    m_nameIndexes.clear();
    m_recentNames.clear();
    emit cleared();
}

// m_firstInMemory only moves forward until a clear, so pages already dealt with are not scanned
// again. With a limit of 100 bytes and three pages of 40, the 120 in use send page 0 to the file;
// 80 remain and the loop stops at page 1.
void PreparedDocument::spillOverLimit()
{
    // The oldest pages go first: the pages being added, and those a preview shows first, are the
    // last ones and the first ones; the first are cheap to read back from the file.
    while (m_memoryUsed > m_limit && m_firstInMemory < m_entries.size()) {
        Entry &entry = m_entries[m_firstInMemory];
        if (entry.offset < 0 && !entry.bytes.isEmpty()) {
            const qint64 size = entry.bytes.size();
            if (!writeToSpill(entry))
                return; // no room on disk: the pages stay in memory
            m_memoryUsed -= size;
        }
        ++m_firstInMemory;
    }
}

// Appends the entry's bytes to the file, which is created on first use. On failure the entry keeps
// its bytes and its offset, and the callers rely on that to keep the page in memory.
bool PreparedDocument::writeToSpill(Entry &entry)
{
    if (!m_spill) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/vx-pages-XXXXXX"));
        if (!file->open())
            return false;
        m_spill = std::move(file);
    }
    const qint64 end = m_spill->size();
    if (!m_spill->seek(end) || m_spill->write(entry.bytes) != entry.bytes.size()) {
        // Takes off a partly written page, so the next attempt starts at the same end.
        m_spill->resize(end);
        return false;
    }
    entry.offset = end;
    entry.length = entry.bytes.size();
    entry.bytes = QByteArray();
    return true;
}

namespace {

// Counts the bytes without encoding the text: "aé€" gives 1 + 2 + 3 = 6, and a surrogate pair
// counts 4 for its two units.
qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3; // a lone half of a pair becomes a replacement character of three bytes
    }
    return bytes;
}

} // namespace

// Gives equal names one index, in order of first appearance. The recent list holds its own share
// of each string, so an address found there cannot meanwhile have been reused for another text.
int PreparedDocument::nameIndex(const QString &name)
{
    // The names of a report's texts are copies of the strings of its objects: the same text in
    // memory is the same name, found without hashing it again.
    for (const auto &[known, index] : m_recentNames)
        if (known.constData() == name.constData() && known.size() == name.size())
            return index;
    const auto it = m_nameIndexes.constFind(name);
    if (it != m_nameIndexes.cend()) {
        rememberName(name, it.value());
        return it.value();
    }
    m_names << name;
    m_nameIndexes.insert(name, int(m_names.size()) - 1);
    rememberName(name, int(m_names.size()) - 1);
    return int(m_names.size()) - 1;
}

void PreparedDocument::rememberName(const QString &name, int index)
{
    // Drops the oldest of 64, which keeps the linear search short; the hash still finds a dropped
    // name.
    if (m_recentNames.size() >= 64)
        m_recentNames.removeFirst();
    m_recentNames.append({name, index});
}

void PreparedDocument::summarize(Entry &entry, const ReportPage &page)
{
    entry.edges.clear();
    entry.marked.clear();
    entry.fonts.clear();
    const QString &mark = Paginator::TotalPagesMark;
    for (const ReportItem &item : page.items()) {
        if (item.kind != ReportItem::Kind::Text)
            continue;
        const int font = nameIndex(item.font.family);
        if (!entry.fonts.contains(font))
            entry.fonts << font;
        if (item.text.isEmpty())
            continue;
        const int left = qRound(item.rect.left() * 10);
        int e = 0;
        while (e < entry.edges.size() && entry.edges.at(e).left != left)
            ++e;
        if (e == entry.edges.size()) {
            entry.edges.append(TextEdge());
            entry.edges.last().left = left;
        }
        TextEdge &edge = entry.edges[e];
        edge.right = qMax(edge.right, item.rect.right());
        // as one line: a CR LF pair becomes one blank, other breaks and tabs a blank each
        const qsizetype pairs = item.text.contains(QLatin1Char('\r')) ? item.text.count(QLatin1String("\r\n")) : 0;
        // "a", CR LF, "b" has 4 characters and one pair, so it counts as 3.
        const int characters = int(item.text.size() - pairs);
        const int bytes = int(utf8Length(item.text) - pairs);
        const int marks = item.text.contains(QLatin1Char('[')) ? int(item.text.count(mark)) : 0;
        // The final length depends on digits not known yet, so the mark's own length is taken off
        // and the number of marks kept. "of [TotalPages#]" is stored as 3 characters and 1 mark.
        // The mark is plain ASCII, so the same subtraction holds for bytes.
        if (marks > 0)
            entry.marked.append({e, characters - marks * int(mark.size()), bytes - marks * int(mark.size()), marks});
        else {
            edge.characters = qMax(edge.characters, characters);
            edge.bytes = qMax(edge.bytes, bytes);
        }
        if (!item.field.isEmpty()) {
            const int field = nameIndex(item.field);
            auto f = edge.fields.begin();
            while (f != edge.fields.end() && f->first != field)
                ++f;
            if (f == edge.fields.end())
                edge.fields.append({field, 1});
            else
                ++f->second;
        }
    }
}

QList<PreparedDocument::TextEdge> PreparedDocument::textEdges(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    const Entry &entry = m_entries[size_t(index)];
    // Works on a copy, so the stored edges stay free of any particular total and a later total
    // gives fresh lengths.
    QList<TextEdge> edges = entry.edges;
    // With a total of 120 each mark counts 3 characters, so "of [TotalPages#]" becomes 6; without
    // a total it counts at the mark's full length.
    const int digits = entry.total > 0 ? int(QString::number(entry.total).size()) : int(Paginator::TotalPagesMark.size());
    for (const Entry::MarkedText &m : entry.marked) {
        TextEdge &edge = edges[m.edge];
        edge.characters = qMax(edge.characters, m.characters + m.marks * digits);
        edge.bytes = qMax(edge.bytes, m.bytes + m.marks * digits);
    }
    return edges;
}

QList<int> PreparedDocument::fontFamilies(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    return m_entries[size_t(index)].fonts;
}

// Costs no rewrite of the page, even when its bytes are in the file. An index out of range is
// ignored.
void PreparedDocument::setPageTotal(int index, int total)
{
    if (index >= 0 && index < pageCount())
        m_entries[size_t(index)].total = total;
}

// An index out of range, or a file that cannot be positioned, gives an empty A4 portrait page
// without margins.
ReportPage PreparedDocument::page(int index) const
{
    ReportPage result(a4PaperSize(), false, QMarginsF());
    if (index < 0 || index >= pageCount())
        return result;
    const Entry &entry = m_entries[size_t(index)];
    if (entry.offset < 0) {
        deserializePage(entry.bytes, &result);
    } else {
        // Reading moves the file's position, which does not disturb later writes because
        // writeToSpill() seeks to the end first.
        if (!m_spill || !m_spill->seek(entry.offset))
            return result;
        deserializePage(m_spill->read(entry.length), &result);
    }
    // Only the returned copy is changed; the stored bytes keep the mark, so a different total can
    // still be set.
    if (entry.total > 0) {
        const QString total = QString::number(entry.total);
        for (ReportItem &item : result.items())
            if (item.kind == ReportItem::Kind::Text)
                item.text.replace(Paginator::TotalPagesMark, total);
    }
    return result;
}

QSizeF PreparedDocument::pageSize(int index) const
{
    if (index < 0 || index >= pageCount())
        return a4PaperSize();
    return m_entries[size_t(index)].size;
}

// Empty until a first page has gone to disk, and again after a clear.
QString PreparedDocument::spillFileName() const
{
    return m_spill ? m_spill->fileName() : QString();
}

} // namespace vx
