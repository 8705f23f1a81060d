/*
 * Reads and writes the tab-separated translation text and keeps it in memory as one row of
 * language texts for each key. Parsed lines go through unescape() and setText() into m_texts,
 * while m_order remembers the sequence of the keys, which the hash cannot. serialize() walks
 * m_order and escapes each text, so a file that is loaded and saved keeps its line order, though
 * its comments and blank lines are dropped. The two containers must change together: setText()
 * adds to both and clear() empties both.
 */
#include "platform/i18n/TranslationFile.h"

#include "platform/io/FileReplacement.h"

#include <QFile>

namespace vx {

const QStringList &languageNames()
{
    static const QStringList names{
        QStringLiteral("English"), QStringLiteral("Slovenian"), QStringLiteral("Spanish"),
        QStringLiteral("Portuguese"), QStringLiteral("French"), QStringLiteral("Croatian"),
        QStringLiteral("Serbian"), QStringLiteral("Italian"), QStringLiteral("Polish"),
        QStringLiteral("German"), QStringLiteral("Arabic"), QStringLiteral("Chinese (Traditional)"),
    };
    return names;
}

bool TranslationFile::load(const QString &path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    // Emptied only once the file is open, so a failed load leaves the earlier contents in place.
    clear();
    parse(f.readAll());
    return true;
}

void TranslationFile::parse(const QByteArray &utf8)
{
    QByteArray data = utf8;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString all = QString::fromUtf8(data);
    for (QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QList<QStringView> cols = line.split(QLatin1Char('\t'));
        if (cols.size() < 2)
            continue;
        const QString key = cols.at(0).trimmed().toString();
        if (key.isEmpty())
            continue;
        // Column 0 is the key, so a language number is also its column index. Missing columns are
        // stored as empty texts, so a short later line for the same key also wipes the earlier
        // line's texts.
        for (int lang = 1; lang <= kLanguageCount; ++lang)
            setText(key, lang, lang < cols.size() ? unescape(cols.at(lang).toString()) : QString());
    }
}

QByteArray TranslationFile::serialize() const
{
    QString out = QStringLiteral("# Varnex translations: key, then one column per language\n# key");
    for (const QString &name : languageNames())
        out += QLatin1Char('\t') + name;
    out += QLatin1Char('\n');
    for (const QString &key : m_order) {
        const Row &row = m_texts.value(key);
        out += key;
        // Empty texts still get their tab, because a language is known only by its column
        // position.
        for (const QString &t : row)
            out += QLatin1Char('\t') + escape(t);
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

bool TranslationFile::save(const QString &path) const
{
    return replaceFileContents(path, serialize());
}

QString TranslationFile::text(const QString &key, int language) const
{
    if (language < 1 || language > kLanguageCount)
        return QString();
    const auto it = m_texts.constFind(key);
    return it == m_texts.constEnd() ? QString() : (*it)[language - 1];
}

void TranslationFile::setText(const QString &key, int language, const QString &text)
{
    if (language < 1 || language > kLanguageCount || key.isEmpty())
        return;
    auto it = m_texts.find(key);
    if (it == m_texts.end()) {
        // The key joins m_order only on its first insertion; setting it again changes the text but
        // not its place.
        it = m_texts.insert(key, Row{});
        m_order.append(key);
    }
    (*it)[language - 1] = text;
}

QString TranslationFile::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too, or the two characters "\t" in a path such as C:\temp would
        // come back as a tab.
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

QString TranslationFile::unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar d = text.at(i + 1);
            if (d == QLatin1Char('\\') || d == QLatin1Char('t') || d == QLatin1Char('n') || d == QLatin1Char('r')) {
                out += d == QLatin1Char('\\') ? QChar(u'\\') : d == QLatin1Char('t') ? QChar(u'\t') : d == QLatin1Char('n') ? QChar(u'\n') : QChar(u'\r');
                // Skipping the second character keeps an escaped backslash followed by "n" from
                // being read as a line break. Unknown pairs and a single backslash at the end are
                // kept as they are.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace vx
