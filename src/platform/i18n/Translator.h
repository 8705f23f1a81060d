#pragma once
#include "platform/i18n/TranslationFile.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QComboBox;
class QTranslator;
class QWidget;

namespace vx {

inline constexpr char kNoTranslateProperty[] = "vxNoTranslate";
// A panel of a form that is shown inside another window (a module's navigation panel in the main
// window's navigation bar) carries the form's name in this dynamic property: its texts keep the
// form's keys wherever it sits.
inline constexpr char kFormNameProperty[] = "vxFormName";

struct TranslationKey {
    QString key;
    QString english;
};

// Run-time translation of windows and texts from the translation file.
//
// English lives in the code. A window's texts are keyed form.component.property: the form is the
// nearest enclosing window (or widget marked with the dynamic property "vxForm", or whose object
// name begins with "frm"), the component is the object's name, and the property is one of
// Caption (label, button, group box, action, menu, window title, a "caption" property),
// Hint (tool tip), TextHint (place-holder text), Items.N (combo items) and Tabs.N (tab texts).
// Objects without a name are not translated, nor those marked with the dynamic property
// kNoTranslateProperty: parts of a widget that show another component's caption, which is
// translated in their place. Texts that code set after the window was translated
// are left as code set them.
class Translator : public QObject {
    Q_OBJECT
public:
    explicit Translator(QObject *parent = nullptr);
    ~Translator() override;

    // The translator in use (the first one made and still alive), or null.
    static Translator *current();

    // The program's path with its extension replaced by ".sil" (a file of that name in other
    // capitals is found too).
    static QString defaultFilePath(const QString &programPath = QCoreApplication::applicationFilePath());

    // Loads all translations; a missing or unreadable file returns false and leaves no texts, so
    // the built-in English stays (not an error).
    bool loadFile(const QString &path);
    QString fileName() const { return m_fileName; }
    TranslationFile &file() { return m_file; }
    const TranslationFile &file() const { return m_file; }

    int activeLanguage() const { return m_language; }
    // Makes a language (1..12) active and translates every open window at once; Arabic lays every
    // window out from right to left, the other languages from left to right. Other numbers are
    // ignored.
    void setActiveLanguage(int language);

    // The text of a key in the active (or a given) language; the English text when the file has
    // none for that language.
    QString translate(const QString &key, const QString &english) const;
    QString translate(const QString &key, const QString &english, int language) const;

    // Translates one window (and the forms inside it) into the active language. Forms call it at
    // the end of their construction, before code sets run-time texts.
    void translateForm(QWidget *form);
    void translateAllWindows();

    // Records every key that translate() is asked for, with its English text (for listing the keys
    // that code builds at run time); off by default.
    void setRecordingKeys(bool on) { m_recording = on; }
    const QList<TranslationKey> &recordedKeys() const { return m_recorded; }

    // Every key of a window with its built-in English text, in tree order.
    static QList<TranslationKey> listKeys(QWidget *form);

    // The locale name of Qt's own texts (message-box buttons, standard dialogs) in a language; empty
    // where Qt has none and its English stands.
    static QString qtTextsLocale(int language);

signals:
    void activeLanguageChanged(int language);

private:
    void loadQtTexts();

    TranslationFile m_file;
    QString m_fileName;
    int m_language = kLanguageEnglish;
    QTranslator *m_qtTexts = nullptr;
    bool m_recording = false;
    mutable QList<TranslationKey> m_recorded;
    mutable QSet<QString> m_recordedKeys;
};

// Shortcuts over Translator::current(); without a translator the English text is returned and
// nothing is translated.
QString translate(const QString &key, const QString &english);
void translateForm(QWidget *form);
int activeLanguage();

// A list of languages (item i: the language number as its data, its text the key keyPrefix + i
// with the English name english[i]): each language is named in the active language and, where
// its own name differs, in its own as well, so that whoever cannot read the active language still
// finds theirs. The names follow every later change of language.
void nameLanguagesInTheirOwn(QComboBox *box, const QString &keyPrefix, const QStringList &english);

} // namespace vx
