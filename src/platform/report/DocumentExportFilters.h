#pragma once
// Data and document exports of a prepared document.
//
// The tabular formats (CSV, text, spreadsheet XML, dBase, OpenDocument spreadsheet, workbook) write
// the layout grid (LayoutGrid.h) page by page; the positioned formats (HTML, RTF, OpenDocument text)
// keep each page's layout. Every filter writes beside the target and replaces it only when the
// whole export succeeded.

#include "platform/report/ExportFilter.h"
#include "platform/report/LayoutGrid.h"

#include <QHash>
#include <QIODevice>
#include <QSize>

namespace vx {

// The frame every tabular filter shares: the grid is made first, then each page's rows are written.
class GridExportFilter : public ExportFilter
{
public:
    bool write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
               const PageRenderer &renderer, const ExportProgress &progress, QString *error) override;

    // Text the document properties name as the maker (where the format has such a property).
    void setCreator(const QString &creator) { m_creator = creator; }
    QString creator() const { return m_creator; }
    bool writesEmptyDocuments() const override { return true; }

protected:
    // False with *error set when writing failed.
    virtual bool begin(QIODevice &out, const LayoutGrid &grid, const PreparedDocument &document, QString *error);
    virtual bool writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error) = 0;
    // A page: its rows by default.
    virtual bool writePage(QIODevice &out, const ReportPage &page, QString *error);
    virtual bool finish(QIODevice &out, QString *error);

    QString m_creator;
    const LayoutGrid *m_grid = nullptr;
    const PageRenderer *m_renderer = nullptr; // while writing
};

// One line per row, ";" between values, quotes only where a value needs them (or around every
// value when asked), UTF-8.
class CsvExportFilter : public GridExportFilter
{
public:
    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("csv"); }
    void setSeparator(QChar separator) { m_separator = separator; }
    void setQuoteAll(bool on) { m_quoteAll = on; }
    QList<ExportOption> options() override;
    QString optionsSection() const override { return QStringLiteral("CSV"); }

protected:
    bool writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error) override;

private:
    QString m_separator = QStringLiteral(";"); // one character
    bool m_quoteAll = false;
};

// Characters on a monospace grid. By default without frames and with the page's white space left
// out: no empty lines for its vertical gaps, no blank columns for the room between its columns (one
// blank apart), and columns without any text dropped.
class TextExportFilter : public GridExportFilter
{
public:
    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("txt"); }
    // Each row between rules of "-" and "+", the columns apart by "|".
    void setFrames(bool on) { m_frames = on; }
    // The page's vertical gaps between rows as empty lines (in rows of the page's line pitch).
    void setEmptyLines(bool on) { m_emptyLines = on; }
    // Off: each column is as wide as on the page (ten characters an inch) when its texts are narrower.
    void setDeleteEmptyColumns(bool on) { m_deleteEmptyColumns = on; }
    QList<ExportOption> options() override;
    QString optionsSection() const override { return QStringLiteral("TXT"); }

protected:
    bool begin(QIODevice &out, const LayoutGrid &grid, const PreparedDocument &document, QString *error) override;
    bool writePage(QIODevice &out, const ReportPage &page, QString *error) override;
    bool writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error) override;
    bool finish(QIODevice &out, QString *error) override;

private:
    bool writeLines(QIODevice &out, const QList<LayoutRow> &rows, const QList<double> &tops, QString *error);

    bool m_frames = false;
    bool m_emptyLines = false;
    bool m_deleteEmptyColumns = true;
    QList<int> m_widths; // characters of each column; 0: left out
    QString m_rule;      // with frames: the line between rows
    bool m_anyLine = false;
};

// Spreadsheet XML 2003: one worksheet of typed cells.
class SpreadsheetXmlExportFilter : public GridExportFilter
{
public:
    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("xml"); }

protected:
    bool begin(QIODevice &out, const LayoutGrid &grid, const PreparedDocument &document, QString *error) override;
    bool writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error) override;
    bool finish(QIODevice &out, QString *error) override;
};

// dBase III: character fields of at most 254 bytes, named after the fields the columns show.
class DbfExportFilter : public GridExportFilter
{
public:
    static constexpr char Utf8CodePage = char(0x00); // no code page: the texts are UTF-8

    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("dbf"); }

    // The field names of a grid: bound field names cut to 10 characters and made unique, else F1, F2, ...
    static QStringList fieldNames(const LayoutGrid &grid);
    // The first bytes of a UTF-8 text that fit in a field, never cutting a character.
    static QByteArray cutUtf8(const QString &text, int bytes);

protected:
    bool begin(QIODevice &out, const LayoutGrid &grid, const PreparedDocument &document, QString *error) override;
    bool writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error) override;
    bool finish(QIODevice &out, QString *error) override;

private:
    QList<int> m_widths;
    quint32 m_records = 0;
};

// One HTML file: pages at fixed width with every item placed where it prints; pictures as PNG
// files in a folder beside it ("<name>_files").
class HtmlExportFilter : public ExportFilter
{
public:
    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("html"); }
    bool write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
               const PageRenderer &renderer, const ExportProgress &progress, QString *error) override;
    bool writesEmptyDocuments() const override { return true; }
    // Off: pages as wide as the browser's window, every item placed in parts of the page's width.
    void setFixedWidth(bool on) { m_fixedWidth = on; }
    // Off: the pages without their pictures (and no pictures folder).
    void setPictures(bool on) { m_pictures = on; }
    QList<ExportOption> options() override;
    QString optionsSection() const override { return QStringLiteral("HTML"); }

    static QString picturesFolder(const QString &fileName);

private:
    bool m_fixedWidth = true;
    bool m_pictures = true;
};

// RTF: each page's items in positioned frames, texts as Unicode escapes, pictures as PNG.
class RtfExportFilter : public ExportFilter
{
public:
    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("rtf"); }
    bool write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
               const PageRenderer &renderer, const ExportProgress &progress, QString *error) override;

    void setCreator(const QString &creator) { m_creator = creator; }
    bool writesEmptyDocuments() const override { return true; }
    // Off: the pages without their pictures.
    void setPictures(bool on) { m_pictures = on; }
    QList<ExportOption> options() override;
    QString optionsSection() const override { return QStringLiteral("RTF"); }

private:
    QString m_creator;
    bool m_pictures = true;
};

// The option of the formats that carry pictures, as PNG: whether they are written at all.
ExportOption picturesOption(bool *on);

// Escaping shared by the XML formats: markup characters escaped, characters XML forbids dropped.
QString xmlEscaped(const QString &text);
// The text with every character XML 1.0 forbids removed (tab, CR and LF stay).
QString xmlValidText(const QString &text);

// The PNG bytes of a picture item (its own bytes or its key's, through the renderer's provider);
// empty when there is no picture.
QByteArray picturePng(const ReportItem &item, const PageRenderer &renderer);

// The pictures of one export as PNG: each distinct picture (by its bytes or its key) is fetched and
// converted once however often the pages show it, and numbered from 1 in the order it first
// appears. Beyond a memory budget further pictures are converted each time and numbered anew.
class PngPictures
{
public:
    struct Picture
    {
        QByteArray png; // empty: no picture
        QSize size; // in pixels
        int number = 0;
    };

    explicit PngPictures(const PageRenderer &renderer) : m_renderer(renderer) {}
    // The item's picture; *isNew tells whether its number was given just now.
    Picture of(const ReportItem &item, bool *isNew = nullptr);
    int count() const { return m_count; }

private:
    static constexpr qint64 Budget = 64 * 1024 * 1024;
    const PageRenderer &m_renderer;
    QHash<QByteArray, Picture> m_known; // by the item's bytes, or by its key's text
    qint64 m_bytes = 0;
    int m_count = 0;
};

} // namespace vx
