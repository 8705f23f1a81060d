#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

namespace vx {

// Number of user-interface languages; language numbers run from 1 to this.
constexpr int kLanguageCount = 12;
constexpr int kLanguageEnglish = 1;
constexpr int kLanguageGerman = 10;
constexpr int kLanguageArabic = 11;
constexpr int kLanguageChinese = 12;

// English names of the languages, index 0 = language 1.
const QStringList &languageNames();

// The translation store beside the program: plain UTF-8 text, one line per translatable text.
//
//   # comment
//   key<TAB>English<TAB>Slovenian<TAB>...<TAB>Chinese (Traditional)
//
// The key is form.component.property or the name of a resource string. Texts escape a backslash
// as "\\", a tab as "\t" and a line break as "\n". An empty column means "no translation": the
// program then shows its built-in English text. Lines without a tab, blank lines and lines that
// begin with "#" are ignored; a line with fewer columns leaves the missing languages empty; when a
// key appears twice the later line wins.
class TranslationFile {
public:
    // Reads a file; false (and nothing loaded) when it is missing or cannot be read.
    bool load(const QString &path);
    void parse(const QByteArray &utf8);
    QByteArray serialize() const;
    bool save(const QString &path) const;

    void clear() { m_texts.clear(); m_order.clear(); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    // Keys in the order of the file (then of insertion).
    const QStringList &keys() const { return m_order; }
    bool contains(const QString &key) const { return m_texts.contains(key); }
    // The text of a key in a language (1..12); empty when there is none.
    QString text(const QString &key, int language) const;
    void setText(const QString &key, int language, const QString &text);

    static QString escape(const QString &text);
    static QString unescape(const QString &text);

private:
    using Row = std::array<QString, kLanguageCount>;
    QHash<QString, Row> m_texts;
    QStringList m_order;
};

} // namespace vx
