#pragma once
// The lines of a delimited text export: the header lines with the columns' captions, the line of
// an item and the labelled blocks of its quantities, purchases and sales.
#include "exchange/ExportItemQuery.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace vx {
class DataSet;
}

struct ExportTextOptions {
    QString delimiter = QStringLiteral(";");
    QString qualifier = QStringLiteral("\""); // empty: none
    bool fieldNames = true;
    QStringList main;
    // the holdings column lists; all empty when no additional tables are written
    QStringList details[3];
};

// The caption of each column name of an export field parameter set (ParameterFieldName ->
// ParameterName).
QHash<QString, QString> exportCaptions(vx::DataSet &parameters);

class ExportTextLines {
public:
    // captions: main, quantities, purchases, sales
    ExportTextLines(const ExportTextOptions &options, const QHash<QString, QString> captions[4]);

    // The text between qualifiers, every qualifier inside doubled; unchanged without a qualifier.
    static QString qualified(const QString &text, const QString &qualifier);

    // The header lines: the main line (written even when it is empty) and one per non-empty
    // holdings list. A column without a caption is headed by its name, so header and values align.
    QStringList headerLines() const;
    // The item line and the holdings blocks of the query's current item.
    QStringList itemLines(const ExportItemQuery &query) const;

    // The lists as the export reads them: holdings columns PEO_ID read as PEO_NAME.
    const ExportTextOptions &options() const { return m_options; }

private:
    QString headerLine(const QStringList &names, const QHash<QString, QString> &captions) const;
    ExportTextOptions m_options;
    QHash<QString, QString> m_captions[4];
};
