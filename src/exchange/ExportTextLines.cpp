/*
 * Turns the current item of an export query into lines of delimited text, with optional header
 * lines. The constructor takes the captions that exportCaptions() collects and adjusts the
 * holdings column lists; headerLines() and itemLines() then both work from the adjusted options.
 * Each cell passes through qualified(). The holdings lists, the block labels and the ExportDetail
 * values have to share one order, counted from 0, while the caption maps are shifted by one
 * because the main list comes first.
 */
#include "exchange/ExportTextLines.h"

#include "platform/dataset/DataSet.h"

#include "data/DataModuleVarnexSiLangStrings.h"

#include <stdexcept>

namespace {

QString blockLabel(int table)
{
    static const SiLang::Id labels[3] = {SiLang::rsQuantities, SiLang::rsPurchases, SiLang::rsSales};
    return RS(labels[table]);
}

} // namespace

// Keys are in upper case because headerLine() looks them up that way. When a name occurs twice,
// ignoring case, the caption of the first row stays.
QHash<QString, QString> exportCaptions(vx::DataSet &parameters)
{
    QHash<QString, QString> out;
    const int nameField = parameters.fieldIndex(QStringLiteral("ParameterFieldName"));
    const int captionField = parameters.fieldIndex(QStringLiteral("ParameterName"));
    for (int row = 0; row < parameters.recordCount(); ++row) {
        const QString name = parameters.valueAt(row, nameField).toString().toUpper();
        if (!out.contains(name))
            out.insert(name, parameters.valueAt(row, captionField).toString());
    }
    return out;
}

ExportTextLines::ExportTextLines(const ExportTextOptions &options, const QHash<QString, QString> captions[4])
    : m_options(options)
{
    // The array parameter is only a pointer, so the caller must supply four maps.
    for (int i = 0; i < 4; ++i)
        m_captions[i] = captions[i];
    // purchases and sales: the person's name stands for the person
    for (int t = 1; t < 3; ++t)
        for (QString &name : m_options.details[t])
            if (name.trimmed().toUpper() == QLatin1String("PEO_ID"))
                name = QStringLiteral("PEO_NAME");
}

QString ExportTextLines::qualified(const QString &text, const QString &qualifier)
{
    if (qualifier.isEmpty())
        return text;
    // With " as the qualifier, a"b becomes "a""b". The copy is needed because replace() changes
    // the string it is called on.
    return qualifier + QString(text).replace(qualifier, qualifier + qualifier) + qualifier;
}

QString ExportTextLines::headerLine(const QStringList &names, const QHash<QString, QString> &captions) const
{
    QStringList cells;
    for (const QString &name : names) {
        if (ExportItemQuery::isSkipped(name))
            continue;
        // A missing caption and an empty one look alike here, and both fall back to the trimmed
        // name.
        const QString caption = captions.value(name.trimmed().toUpper());
        cells << qualified(caption.isEmpty() ? name.trimmed() : caption, m_options.qualifier);
    }
    return cells.join(m_options.delimiter);
}

QStringList ExportTextLines::headerLines() const
{
    QStringList out;
    if (!m_options.fieldNames)
        return out;
    out << headerLine(m_options.main, m_captions[0]);
    for (int t = 0; t < 3; ++t)
        if (!m_options.details[t].isEmpty())
            out << headerLine(m_options.details[t], m_captions[t + 1]);
    return out;
}

QStringList ExportTextLines::itemLines(const ExportItemQuery &query) const
{
    QStringList cells;
    for (const QString &name : m_options.main)
        if (!ExportItemQuery::isSkipped(name))
            cells << qualified(query.text(name), m_options.qualifier);
    // The item line comes first and is present even when no column is left, then as an empty
    // string.
    QStringList out{cells.join(m_options.delimiter)};
    for (int t = 0; t < 3; ++t) {
        const QStringList &names = m_options.details[t];
        const QList<ExportDetailRow> &rows = query.details(static_cast<ExportDetail>(t));
        if (names.isEmpty() || rows.isEmpty())
            continue;
        out << (m_options.qualifier.isEmpty() ? blockLabel(t) + QLatin1Char(':') : qualified(blockLabel(t), m_options.qualifier));
        for (const ExportDetailRow &row : rows) {
            QString line;
            for (const QString &name : names) {
                const QString upper = name.trimmed().toUpper();
                if (upper.isEmpty())
                    continue;
                // Searching with constFind() tells a column the row lacks, which raises an error,
                // from one whose value is merely null.
                const auto it = row.values.constFind(upper);
                if (it == row.values.cend())
                    throw std::runtime_error(QStringLiteral("Column not found: %1").arg(name).toStdString());
                // holdings lines keep their last delimiter
                line += qualified(exportDisplayText(it.value()), m_options.qualifier) + m_options.delimiter;
            }
            // With the default options, cells 5 and x make "5";"x"; here, whereas join() leaves no
            // delimiter at the end of the item line.
            out << line;
        }
    }
    return out;
}
