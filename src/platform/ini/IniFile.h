#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <utility>

namespace vx {

// An INI file in the classic private-profile style: "[Section]" lines and "key=value" lines,
// values kept verbatim (only the blanks around key and value are dropped), sections and keys
// looked up case-insensitively, everything else in the file (other sections, key order, comments)
// kept as it was. Read as UTF-8 (a byte-order mark and CR LF line ends are accepted); written as
// UTF-8 with LF. Every write goes to disk at once unless auto-flush is off, then updateFile() does;
// the file is written through writeSettingsFile(), so a failed write keeps the earlier file and is
// noted for the user.
class IniFile {
public:
    explicit IniFile(const QString &fileName);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    // True for "1", false for "0"; other texts: any non-zero number is true; no number = default.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;
    double readFloat(const QString &section, const QString &key, double defaultValue = 0.0) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" / "0"
    void writeFloat(const QString &section, const QString &key, double value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    // "key=value" lines of a section, in file order.
    QStringList sectionValues(const QString &section) const;
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);
    // Keeps only the given sections with the given keys (the first of each where the file repeats
    // one); every other line goes. The file counts as changed when what is left differs from its
    // bytes, so a file with damaged text is written anew, whole.
    void keepOnly(const QList<std::pair<QString, QStringList>> &keysOfSections);

    void setAutoFlush(bool on) { m_autoFlush = on; }
    // Writes pending changes; returns false (and keeps them) when the file cannot be written.
    bool updateFile();
    bool lastWriteFailed() const { return m_writeFailed; }
    // Why the last write failed (in the program's language); empty after a write that succeeded.
    QString errorString() const { return m_error; }

private:
    struct Line {
        QString text;  // the raw line, for lines that are not key=value
        QString key;   // empty for raw lines
        QString value;
    };
    struct Section {
        QString name;        // empty for lines before the first section
        QString headerLine;  // the raw "[name]" line
        QVector<Line> lines;
    };

    void load();
    void changed();
    QByteArray text() const;
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static const Line *findKey(const Section &s, const QString &key);

    QString m_fileName;
    QVector<Section> m_sections;
    QByteArray m_loaded; // the file's bytes as they were read
    bool m_autoFlush = true;
    bool m_dirty = false;
    bool m_writeFailed = false;
    QString m_error;
};

// The whole text of a file (UTF-8); empty when it cannot be read.
QString readTextFile(const QString &fileName);

// Writes a file's whole text (UTF-8) through writeSettingsFile(). False when the write failed.
bool writeTextFile(const QString &fileName, const QString &text);

// Writes one of the program's own files (settings, layouts, lists) whole, in its folder (made when
// missing): the file is replaced in one rename once every byte is on the disk, so a failed write
// keeps the earlier file, and what an earlier version's killed write left beside it goes first. A
// failure is noted for the user (WriteFailures) and false returned, with *error saying why.
bool writeSettingsFile(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

} // namespace vx
