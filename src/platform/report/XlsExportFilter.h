#pragma once
// "Excel 97/2000/XP" workbooks: BIFF8 records in a compound file, written by our own small writer.
// Texts go into the shared string table, numbers as numbers, dates as day numbers with a date
// format; bold cells and column widths are kept. A sheet holds at most 65,536 rows: the rows after
// that go on a new sheet, so none is lost.

#include "platform/report/DocumentExportFilters.h"

#include <QHash>
#include <QTemporaryFile>

#include <memory>

namespace vx {

class XlsExportFilter : public GridExportFilter
{
public:
    static constexpr int RowsPerSheet = 65536;
    // What the table of shared strings may hold in memory by default.
    static constexpr qint64 StringTableBudget = 24 * 1024 * 1024;
    void setStringTableBudget(qint64 bytes) { m_budget = bytes; }

    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("xls"); }

protected:
    bool begin(QIODevice &out, const LayoutGrid &grid, const PreparedDocument &document, QString *error) override;
    bool writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error) override;
    bool finish(QIODevice &out, QString *error) override;

private:
    bool startSheet(QString *error);
    bool endSheet(QString *error);
    bool record(quint16 type, const QByteArray &data, QString *error);
    quint32 stringIndex(const QString &text);
    bool addSharedString(const QString &text);

    std::unique_ptr<QTemporaryFile> m_sheets; // the sheets' records, one after another
    QList<qint64> m_sheetStarts;
    qint64 m_dimensionsAt = 0;
    int m_row = 0; // next row on the current sheet
    int m_columns = 0;
    QList<quint16> m_columnWidths; // 1/256 of a character
    // The shared strings go to their own file as they come, cut into records; the texts already
    // there are looked up by a table that stops growing at a memory budget (a later text that is
    // not in the table is added again, which the format allows).
    std::unique_ptr<QTemporaryFile> m_sst;
    QByteArray m_sstRecord; // the record being filled
    bool m_sstFirst = true; // the record being filled is the SST record itself, not a CONTINUE
    bool m_sstFailed = false;
    QHash<QString, quint32> m_strings;
    qint64 m_stringsCost = 0;
    qint64 m_budget = StringTableBudget;
    quint32 m_stringCount = 0;
    quint32 m_stringUses = 0;
};

} // namespace vx
