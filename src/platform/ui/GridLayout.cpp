/*
 * Writes a grid layout as one INI section, reads it back and swaps a section inside a larger text.
 * Reading has two steps: the section's lines are gathered into a key-to-value hash, then a Reader
 * fetches typed, range-checked values from it. The first error is kept and rejects the whole
 * layout, so a caller gets a complete layout or none. replaceIniSection works on raw lines and
 * doesn't check what the sections contain.
 */
#include "platform/ui/GridLayout.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace vx {

namespace {

// Written to each layout and the only value accepted on reading, so raising it makes layouts
// already stored unreadable.
constexpr int kLayoutVersion = 1;
constexpr int kMaxEntries = 10000;
constexpr int kMaxWidth = 100000;

QString boolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// The section name of a "[name]" line, or a null string for other lines.
QString sectionOf(const QString &trimmedLine)
{
    if (trimmedLine.size() >= 2 && trimmedLine.startsWith(u'[') && trimmedLine.endsWith(u']'))
        return trimmedLine.mid(1, trimmedLine.size() - 2).trimmed();
    return QString();
}

// Only whole lines count as comments; a ';' or '#' after a value stays part of the value.
bool isComment(const QString &trimmedLine)
{
    return trimmedLine.startsWith(u';') || trimmedLine.startsWith(u'#');
}

// Fetches values by key and remembers the first failure. Calls after a failure still return
// something, so the caller tests ok() before relying on a result. It holds a reference to the
// hash, which has to outlive it.
class Reader
{
public:
    explicit Reader(const QHash<QString, QString> &values) : m_values(values) {}

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QString text(const QString &key)
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.cend()) {
            fail(QStringLiteral("missing key %1").arg(key));
            return QString();
        }
        return *it;
    }

    // The fallback stands in for a missing key only; a key that is present but unreadable, out of
    // range or too large for an int still fails. A failed read returns min.
    int integer(const QString &key, int min, int max, std::optional<int> fallback = std::nullopt)
    {
        if (fallback && !m_values.contains(key))
            return *fallback;
        const QString t = text(key);
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok || v < min || v > max) {
            fail(QStringLiteral("bad value %1=%2").arg(key, t));
            return min;
        }
        return v;
    }

    void fail(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

private:
    const QHash<QString, QString> &m_values;
    QString m_error;
};

} // namespace

QString gridLayoutToText(const QString &section, const GridLayout &layout)
{
    QString out;
    out += u'[' + section + QStringLiteral("]\n");
    out += QStringLiteral("Layout=%1\n").arg(kLayoutVersion);
    out += QStringLiteral("Columns=%1\n").arg(layout.columns.size());
    for (int i = 0; i < layout.columns.size(); ++i) {
        const GridLayoutColumn &c = layout.columns.at(i);
        // The number in the key is the position in the list, so the columns' display order is
        // stored by numbering alone.
        const QString p = QStringLiteral("Column%1.").arg(i);
        out += p + QStringLiteral("Name=") + c.name + u'\n';
        out += p + QStringLiteral("Width=") + QString::number(c.width) + u'\n';
        out += p + QStringLiteral("Visible=") + boolText(c.visible) + u'\n';
        out += p + QStringLiteral("Sort=") + QString::number(int(c.sortMark)) + u'\n';
        out += p + QStringLiteral("Band=") + QString::number(c.band) + u'\n';
        out += p + QStringLiteral("Summary=") + QString::number(int(c.summary)) + u'\n';
    }
    out += QStringLiteral("Bands=%1\n").arg(layout.bands.size());
    for (int i = 0; i < layout.bands.size(); ++i) {
        const GridLayoutBand &b = layout.bands.at(i);
        const QString p = QStringLiteral("Band%1.").arg(i);
        out += p + QStringLiteral("Name=") + b.name + u'\n';
        out += p + QStringLiteral("Visible=") + boolText(b.visible) + u'\n';
    }
    return out;
}

std::optional<GridLayout> gridLayoutFromText(const QString &text, const QString &section, QString *error)
{
    auto failWith = [error](const QString &why) -> std::optional<GridLayout> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    QHash<QString, QString> values;
    bool found = false;
    bool inSection = false;
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || isComment(line))
            continue;
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            // Section names match without regard to case, while the keys inside are looked up
            // exactly as written.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && found)
                return failWith(QStringLiteral("section [%1] appears twice").arg(section));
            found = found || inSection;
            continue;
        }
        if (!inSection)
            continue;
        // Splitting at the first '=' lets a value contain further ones. A line without '=' or with
        // nothing before it is an error, not skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            return failWith(QStringLiteral("line %1 is not a key=value line").arg(n + 1));
        const QString key = line.left(eq).trimmed();
        if (values.contains(key))
            return failWith(QStringLiteral("key %1 appears twice").arg(key));
        values.insert(key, line.mid(eq + 1).trimmed());
    }
    if (!found)
        return failWith(QStringLiteral("no section [%1]").arg(section));

    Reader r(values);
    // With min and max both set to the version, any other number fails as a bad value and a
    // missing key as a missing one.
    if (r.integer(QStringLiteral("Layout"), kLayoutVersion, kLayoutVersion) != kLayoutVersion || !r.ok())
        return failWith(r.error());
    GridLayout layout;
    // Read before the columns, because the count limits their Band values. Without a Bands key it
    // is 0, and then -1 is the only band a column may name.
    const int bandCount = r.integer(QStringLiteral("Bands"), 0, kMaxEntries, 0);
    const int columnCount = r.integer(QStringLiteral("Columns"), 0, kMaxEntries);
    QSet<QString> names;
    for (int i = 0; r.ok() && i < columnCount; ++i) {
        const QString p = QStringLiteral("Column%1.").arg(i);
        GridLayoutColumn c;
        c.name = r.text(p + QStringLiteral("Name"));
        // Names identify columns when a layout is applied, so empty and repeated ones are refused.
        // Testing ok() first keeps a missing key from being reported as an empty name.
        if (r.ok() && (c.name.isEmpty() || names.contains(c.name)))
            r.fail(QStringLiteral("empty or repeated column name %1").arg(c.name));
        names.insert(c.name);
        c.width = r.integer(p + QStringLiteral("Width"), 0, kMaxWidth);
        c.visible = r.integer(p + QStringLiteral("Visible"), 0, 1) == 1;
        c.sortMark = GridSortMark(r.integer(p + QStringLiteral("Sort"), 0, 2, 0));
        c.band = r.integer(p + QStringLiteral("Band"), -1, bandCount - 1, -1);
        c.summary = GridSummaryKind(r.integer(p + QStringLiteral("Summary"), 0, int(GridSummaryKind::Max), 0));
        layout.columns << c;
    }
    QSet<QString> bandNames;
    // A band name may be empty, unlike a column name, but it may not repeat.
    for (int i = 0; r.ok() && i < bandCount; ++i) {
        const QString p = QStringLiteral("Band%1.").arg(i);
        GridLayoutBand b;
        b.name = r.text(p + QStringLiteral("Name"));
        if (r.ok() && bandNames.contains(b.name))
            r.fail(QStringLiteral("repeated band name %1").arg(b.name));
        bandNames.insert(b.name);
        b.visible = r.integer(p + QStringLiteral("Visible"), 0, 1, 1) == 1;
        layout.bands << b;
    }
    if (!r.ok())
        return failWith(r.error());
    return layout;
}

QString replaceIniSection(const QString &text, const QString &section, const QString &sectionText)
{
    QStringList kept;
    bool skipping = false;
    bool replaced = false;
    QString block = sectionText;
    // The block must end with a line break, because chopped(1) below removes exactly one character
    // and the final join puts the break back.
    if (!block.endsWith(u'\n'))
        block += u'\n';
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the split's empty tail after the last line break
        const QString name = sectionOf(line.trimmed());
        if (!name.isNull()) {
            // Decided anew at each section line: skipping ends at the next section of another
            // name. A second section of the same name is skipped too, so one copy remains.
            // Comments inside the old section go with it.
            skipping = name.compare(section, Qt::CaseInsensitive) == 0;
            if (skipping && !replaced) {
                kept << block.chopped(1);
                replaced = true;
            }
        }
        if (!skipping)
            kept << line;
    }
    // A section that was not found goes to the end. For an empty text the loop keeps nothing, and
    // the result is the block alone.
    if (!replaced)
        kept << block.chopped(1);
    return kept.join(u'\n') + u'\n';
}

} // namespace vx
