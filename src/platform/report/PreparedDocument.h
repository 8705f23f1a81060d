#pragma once
// A prepared document: the finished pages of a report or of a printed grid, in order.
//
// Pages are appended one by one and the page count is known at once (pageAdded tells watchers such
// as the preview while preparing goes on). Pages are kept in memory, as their compact bytes, up to a
// limit; beyond it the oldest pages move to a temporary file, so a document of many thousand pages
// keeps a bounded footprint. Any page can be read back in any order. The temporary file is removed
// when the document is cleared or destroyed.
//
// Beside its bytes each page keeps a small summary of its texts (left and right edges, lengths,
// fields, font families), made when the page is stored, so the exports learn the document's columns
// without reading every page a second time.

#include "platform/report/ReportPage.h"

#include <QHash>
#include <QObject>
#include <QSizeF>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace vx {

class PreparedDocument : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultMemoryLimit = 10000000;

    explicit PreparedDocument(QObject *parent = nullptr);
    ~PreparedDocument() override;

    // Bytes of pages kept in memory before pages move to the temporary file.
    void setMemoryLimit(qint64 bytes);
    qint64 memoryLimit() const { return m_limit; }

    void appendPage(const ReportPage &page);
    // Puts a page in the place of another (page numbers resolved after all pages were made).
    void replacePage(int index, const ReportPage &page);
    // The page count a page shows where its texts hold the total pages mark, put in whenever the
    // page is read (so a total known only at the end costs no rewriting of the pages).
    void setPageTotal(int index, int total);
    void clear();

    int pageCount() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    // The page at an index; an empty A4 page when the index is out of range or the temporary file
    // cannot be read.
    ReportPage page(int index) const;
    // The sheet size of a page in millimetres (as laid: landscape pages are wider than high), known
    // without reading the page.
    QSizeF pageSize(int index) const;

    // Bytes of pages held in memory now, and whether any page lives in the temporary file.
    qint64 memoryUsed() const { return m_memoryUsed; }
    bool hasSpilled() const { return m_spill != nullptr; }
    QString spillFileName() const;

    // The texts of a page, summed up by their left edges (in tenths of a millimetre), as they read
    // with the page total put in.
    struct TextEdge {
        int left = 0;
        double right = 0;
        int characters = 0; // the longest text as one line
        int bytes = 0; // ... and in UTF-8
        QList<QPair<int, int>> fields; // name index, count of texts
    };
    QList<TextEdge> textEdges(int index) const;
    // The font families of a page's texts, as name indexes.
    QList<int> fontFamilies(int index) const;
    // The field or font family name of an index the summaries give.
    QString summaryName(int nameIndex) const { return m_names.value(nameIndex); }

    // Descriptive properties carried into exports.
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }

signals:
    void pageAdded(int pageCount);
    void cleared();

private:
    struct Entry {
        QSizeF size;
        QByteArray bytes; // while in memory
        qint64 offset = -1; // in the temporary file, else -1
        qint64 length = 0;
        int total = 0; // the page total its texts show; 0: none
        // The summary of the page's texts; texts holding the page total mark are kept apart with
        // their lengths without the marks and the count of marks, as the total is known later.
        struct MarkedText {
            int edge = 0;
            int characters = 0;
            int bytes = 0;
            int marks = 0;
        };
        QList<TextEdge> edges;
        QList<MarkedText> marked;
        QList<int> fonts;
    };
    void summarize(Entry &entry, const ReportPage &page);
    int nameIndex(const QString &name);
    void rememberName(const QString &name, int index);
    void store(Entry &entry, QByteArray bytes);
    void spillOverLimit();
    bool writeToSpill(Entry &entry);

    std::vector<Entry> m_entries;
    qint64 m_limit = DefaultMemoryLimit;
    qint64 m_memoryUsed = 0;
    size_t m_firstInMemory = 0; // pages before this index were moved out (unless replaced since)
    std::unique_ptr<QTemporaryFile> m_spill;
    QString m_title;
    QStringList m_names;
    QHash<QString, int> m_nameIndexes;
    QList<std::pair<QString, int>> m_recentNames; // the last names looked up, kept alive
};

} // namespace vx
