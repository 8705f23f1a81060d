/*
 * Parses sections and key lines into memory, answers typed lookups from that copy and writes it
 * back whole after a change. load() fills m_sections once, on construction; entry 0 holds the
 * lines before the first header, so searches by name start at 1. Typed readers go through
 * readString() and typed writers through writeString(). Changes are reported to changed(), which
 * sets m_dirty and, with auto-flush on, calls updateFile() to save text() through
 * writeSettingsFile(). Lookups do not touch the disk again, so later edits to the file from
 * outside are not seen.
 */
#include "IniFile.h"

#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/WriteFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace vx {

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) { load(); }

IniFile::~IniFile()
{
    // Still set when auto-flush was off or the last write failed, so pending changes get one more
    // try here.
    if (m_dirty)
        updateFile();
}

void IniFile::load()
{
    m_sections.clear();
    // Entry 0 must exist before parsing: lines met ahead of any header are appended to the last
    // section, and text() writes this entry without a header line.
    m_sections.append(Section{});
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray data = f.readAll();
    // Kept with its byte-order mark and CR characters, because keepOnly() compares these exact
    // bytes with text().
    m_loaded = data;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // "a=1\n" splits into "a=1" and an empty piece. Stored as a line, that piece would add a
        // blank line to the file with every load and save.
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the final line end
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            Section s;
            s.name = t.mid(1, t.size() - 2).trimmed();
            s.headerLine = raw;
            m_sections.append(s);
            continue;
        }
        Line line;
        const int eq = int(raw.indexOf(QLatin1Char('=')));
        // The first = splits, so "a=b=c" has key a and value "b=c". Lines such as "=x" or "; a=1"
        // stay raw: an empty key is the mark of a raw line everywhere else, so a key line must not
        // have one.
        if (eq > 0 && !t.startsWith(QLatin1Char(';')) && !raw.left(eq).trimmed().isEmpty()) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        } else {
            line.text = raw;
        }
        m_sections.last().lines.append(line);
    }
}

// Where the file repeats a section, the first one answers. The pointer leads into m_sections and
// holds only until a section is added or removed.
const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (int i = 1; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_sections[i];
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // Shares the const search; casting const away is valid because this object is not const here.
    return const_cast<Section *>(static_cast<const IniFile *>(this)->findSection(name));
}

const IniFile::Line *IniFile::findKey(const Section &s, const QString &key)
{
    for (const Line &l : s.lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const Line *l = findKey(*s, key);
    return l ? l->value : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString v = readString(section, key);
    bool ok = false;
    int n = v.toInt(&ok);
    // Second try for hex: "0x1F" fails as decimal, then "1F" in base 16 gives 31. "0x80000000"
    // does not fit an int, so it gives the default.
    if (!ok && v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    return ok ? n : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const QString v = readString(section, key);
    bool ok = false;
    const int n = v.toInt(&ok);
    // "true" is no number and gives the default; so does "0x1", as hex is read only by
    // readInteger().
    return ok ? n != 0 : defaultValue;
}

double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    bool ok = false;
    const double d = readString(section, key).toDouble(&ok);
    return ok ? d : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString v = value;
    // A line end inside a value would split it in the file, and the next load would take the rest
    // for a line of its own.
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section *s = findSection(section);
    if (!s) {
        Section n;
        n.name = section;
        n.headerLine = QLatin1Char('[') + section + QLatin1Char(']');
        m_sections.append(n);
        s = &m_sections.last();
    }
    for (Line &l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            // An equal value leaves m_dirty alone and so costs no disk write.
            if (l.value == v)
                return;
            l.value = v;
            changed();
            return;
        }
    }
    // new keys go after the last key of the section, before trailing blank lines
    int at = int(s->lines.size());
    // With the lines a=1, blank, blank, at falls from 3 to 1 and the new key lands right below
    // a=1. A comment line stops the walk, as its text is not blank.
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].text.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{QString(), key, v});
    changed();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is stored as 0.3, so a value read
    // back may differ in its last bits.
    writeString(section, key, QString::number(value, 'g', 15));
}

bool IniFile::sectionExists(const QString &section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key);
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (int i = 1; i < m_sections.size(); ++i)
        out << m_sections[i].name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

QStringList IniFile::sectionValues(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                out << l.key + QLatin1Char('=') + l.value;
    return out;
}

void IniFile::eraseSection(const QString &section)
{
    bool any = false;
    // Runs backwards so that a removal does not shift the entries still to be checked. Every
    // section of the name goes, or findSection() would turn up the next one.
    for (int i = int(m_sections.size()) - 1; i >= 1; --i) {
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.remove(i);
            any = true;
        }
    }
    if (any)
        changed();
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    for (int i = 0; i < s->lines.size(); ++i) {
        if (!s->lines[i].key.isEmpty() && s->lines[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            s->lines.remove(i);
            changed();
            return;
        }
    }
}

void IniFile::keepOnly(const QList<std::pair<QString, QStringList>> &keysOfSections)
{
    // Starts with an empty entry 0: the lines before the first header are dropped, yet sections
    // still begin at 1.
    QVector<Section> kept{Section{}};
    QStringList sectionsSeen;
    for (int i = 1; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        const QString name = s.name.toUpper();
        if (sectionsSeen.contains(name))
            continue;
        sectionsSeen << name;
        const auto known = std::find_if(keysOfSections.cbegin(), keysOfSections.cend(),
                                        [&](const auto &k) { return k.first.compare(s.name, Qt::CaseInsensitive) == 0; });
        if (known == keysOfSections.cend())
            continue;
        Section out;
        out.name = s.name;
        out.headerLine = QLatin1Char('[') + s.name + QLatin1Char(']');
        QStringList keysSeen;
        for (const Line &l : s.lines) {
            const QString key = l.key.toUpper();
            if (l.key.isEmpty() || keysSeen.contains(key) || !known->second.contains(l.key, Qt::CaseInsensitive))
                continue;
            keysSeen << key;
            out.lines.append(l);
        }
        kept.append(out);
    }
    m_sections = kept;
    // Bytes are compared, so CR LF line ends, a byte-order mark or "a = 1" count as a difference
    // even when no line was dropped.
    if (text() != m_loaded)
        changed();
}

void IniFile::changed()
{
    m_dirty = true;
    if (m_autoFlush)
        updateFile();
}

bool IniFile::updateFile()
{
    if (!m_dirty)
        return true;
    const QByteArray out = text();
    // On failure m_dirty stays set, so a later call writes the whole current text again.
    if (!writeSettingsFile(m_fileName, out, &m_error)) {
        m_writeFailed = true;
        return false;
    }
    m_loaded = out;
    m_writeFailed = false;
    m_error.clear();
    m_dirty = false;
    return true;
}

QByteArray IniFile::text() const
{
    QString out;
    for (int i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        if (i > 0)
            out += s.headerLine + QLatin1Char('\n');
        // Key lines are rebuilt, so "a = 1" is saved as "a=1"; raw lines keep their text.
        for (const Line &l : s.lines)
            out += (l.key.isEmpty() ? l.text : l.key + QLatin1Char('=') + l.value) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

QString readTextFile(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeTextFile(const QString &fileName, const QString &text)
{
    return writeSettingsFile(fileName, text.toUtf8());
}

bool writeSettingsFile(const QString &fileName, const QByteArray &bytes, QString *error)
{
    QString reason;
    if (!fileName.isEmpty()) {
        // The result is not checked: without the folder, the replacement below fails and is
        // reported there.
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        // Removes names such as x.ini.aB3dE9; x.ini.backup stays, since six lower-case letters do
        // not match.
        removeEarlierSaveLeftovers(fileName);
        if (replaceFileContents(fileName, bytes, &reason))
            return true;
    } else {
        // No system call ran, so errno says nothing; the code for a missing file supplies the
        // text.
        reason = fileErrorText(ENOENT);
    }
    WriteFailures::note(fileName, reason);
    if (error)
        *error = reason;
    return false;
}

} // namespace vx
