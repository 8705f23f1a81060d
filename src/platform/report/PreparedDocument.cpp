#include "platform/report/PreparedDocument.h"

#include "platform/report/Paginator.h"

#include <QDir>
#include <QTemporaryFile>

namespace vx {

PreparedDocument::PreparedDocument(QObject *parent) : QObject(parent) {}

PreparedDocument::~PreparedDocument() = default;

void PreparedDocument::setMemoryLimit(qint64 bytes)
{
    m_limit = qMax<qint64>(0, bytes);
    spillOverLimit();
}

void PreparedDocument::appendPage(const ReportPage &page)
{
    Entry entry;
    entry.size = page.size();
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
    QByteArray bytes = serializePage(page);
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

void PreparedDocument::clear()
{
    m_entries.clear();
    m_memoryUsed = 0;
    m_firstInMemory = 0;
    m_spill.reset(); // removes the file
    emit cleared();
}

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
        m_spill->resize(end);
        return false;
    }
    entry.offset = end;
    entry.length = entry.bytes.size();
    entry.bytes = QByteArray();
    return true;
}

void PreparedDocument::setPageTotal(int index, int total)
{
    if (index >= 0 && index < pageCount())
        m_entries[size_t(index)].total = total;
}

ReportPage PreparedDocument::page(int index) const
{
    ReportPage result(a4PaperSize(), false, QMarginsF());
    if (index < 0 || index >= pageCount())
        return result;
    const Entry &entry = m_entries[size_t(index)];
    if (entry.offset < 0) {
        deserializePage(entry.bytes, &result);
    } else {
        if (!m_spill || !m_spill->seek(entry.offset))
            return result;
        deserializePage(m_spill->read(entry.length), &result);
    }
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

QString PreparedDocument::spillFileName() const
{
    return m_spill ? m_spill->fileName() : QString();
}

} // namespace vx
