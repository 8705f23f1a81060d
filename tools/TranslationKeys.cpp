// Lists every translatable text of the program: the keys of every window (built offscreen), the
// resource strings, the keys that code builds while the windows are made, and, with --sources,
// every text that code translates under a literal key
// (vx::translate(QStringLiteral("key"), QStringLiteral("English"))), each with its English text.
//
//   vx_translation_keys [--sources DIR]                 prints "key<TAB>English" lines
//   vx_translation_keys [--sources DIR] --check FILE    lists the keys that miss a text in FILE in
//                                                       any of the twelve languages, and
//                                                       the resource strings that code declares
//                                                       beside their use or with two English
//                                                       texts; exit code 1 if any
//   vx_translation_keys [--sources DIR] --merge FILE    adds the missing keys to FILE with their
//                                                       English text
//   vx_translation_keys --fit FILE                      lists the captions of FILE that are cut in
//                                                       a control of fixed width, in any language;
//                                                       exit code 1 if any
//   vx_translation_keys --screen FILE [FORM]            lists the windows (or the one named) that
//                                                       open larger than the primary screen leaves
//                                                       them room, or cannot be made that small
//                                                       (the main window with its module pages,
//                                                       maximised), in any language of FILE; exit
//                                                       code 1 if any
#include "CaptionFit.h"
#include "TranslationKeyForms.h"
#include "WindowFit.h"

#include "collection/frmVarnexCollection.h"
#include "core/AppContext.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/WindowRoom.h"
#include "shell/frmVarnexHome.h"
#include "shell/frmVarnexMain.h"
#include "statistics/frmVarnexStatistics.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <cstdio>

namespace {

// Reads the C++ string literal that starts at text[pos] ('"'); pos moves past it. False when there
// is none.
bool readLiteral(const QString &text, qsizetype &pos, QString &value)
{
    if (pos >= text.size() || text.at(pos) != QLatin1Char('"'))
        return false;
    QString out;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            pos = i + 1;
            value = out;
            return true;
        }
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar e = text.at(++i);
            out += e == QLatin1Char('n') ? QChar(u'\n') : e == QLatin1Char('t') ? QChar(u'\t') : e;
            continue;
        }
        if (c == QLatin1Char('\n'))
            return false;
        out += c;
    }
    return false;
}

void skipSpace(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
}

// Skips a wrapper of a literal: QStringLiteral( QLatin1String( QString::fromUtf8( ...
bool skipWrapper(const QString &text, qsizetype &pos)
{
    static const QStringList wrappers{QStringLiteral("QStringLiteral("), QStringLiteral("QLatin1String("),
                                      QStringLiteral("QString::fromUtf8("), QStringLiteral("QString::fromLatin1("),
                                      QStringLiteral("u\"")};
    for (const QString &w : wrappers)
        if (text.mid(pos, w.size()) == w) {
            pos += w.endsWith(QLatin1Char('"')) ? w.size() - 1 : w.size();
            skipSpace(text, pos);
            return true;
        }
    return false;
}

// One term of a key expression: a literal (wrapped or not), a character (QLatin1Char('.')), a string
// constant of the file, or the parameter named `param` (given as a character pointer); the text it
// stands for, or the marker for the parameter. False for anything else (a key built at run time).
const QString kParameterMark = QStringLiteral("\x01");

bool readKeyTerm(const QString &text, qsizetype &pos, const QHash<QString, QString> &constants, const QString &param,
                 QString &value)
{
    skipSpace(text, pos);
    const bool wrapped = skipWrapper(text, pos);
    QString part;
    if (readLiteral(text, pos, part)) {
        value = part;
        skipSpace(text, pos);
        while (readLiteral(text, pos, part)) { // adjacent literals
            value += part;
            skipSpace(text, pos);
        }
    } else if (!wrapped && text.mid(pos, 12) == QLatin1String("QLatin1Char(")) {
        pos += 12;
        if (pos + 3 > text.size() || text.at(pos) != QLatin1Char('\'') || text.at(pos + 2) != QLatin1Char('\''))
            return false;
        value = text.at(pos + 1);
        pos += 3;
        skipSpace(text, pos);
        if (pos >= text.size() || text.at(pos) != QLatin1Char(')'))
            return false;
        ++pos;
        skipSpace(text, pos);
        return true;
    } else {
        // an identifier, maybe inside QString::fromLatin1( ... )
        qsizetype end = pos;
        while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_')))
            ++end;
        const QString name = text.mid(pos, end - pos);
        if (name.isEmpty())
            return false;
        if (!param.isEmpty() && name == param && wrapped)
            value = kParameterMark;
        else if (!wrapped && constants.contains(name))
            value = constants.value(name);
        else
            return false;
        pos = end;
        skipSpace(text, pos);
    }
    if (wrapped) {
        if (pos >= text.size() || text.at(pos) != QLatin1Char(')'))
            return false;
        ++pos;
        skipSpace(text, pos);
    }
    return true;
}

// A key expression from pos to the comma before the English text: terms joined by '+'. Empty when
// it is not made of known terms.
QString readKeyExpression(const QString &text, qsizetype &pos, const QHash<QString, QString> &constants,
                          const QString &param = QString())
{
    QString key;
    for (;;) {
        QString term;
        if (!readKeyTerm(text, pos, constants, param, term))
            return QString();
        key += term;
        if (pos < text.size() && text.at(pos) == QLatin1Char('+')) {
            ++pos;
            continue;
        }
        break;
    }
    if (pos >= text.size() || text.at(pos) != QLatin1Char(','))
        return QString();
    ++pos;
    skipSpace(text, pos);
    return key;
}

// The English text after the key: literals (adjacent ones joined), or empty when code computes it.
QString readEnglish(const QString &text, qsizetype &pos)
{
    skipWrapper(text, pos);
    QString english, part;
    while (readLiteral(text, pos, part)) {
        english += part;
        skipSpace(text, pos);
    }
    return english;
}

// The keys that code translates under a key it writes out: a literal, or literals and the file's
// string constants joined (kForm + QStringLiteral(".rsText")), with the English text when that is
// literal too (adjacent literals joined), and the keys passed to a file's own helper that puts a
// fixed prefix before them (QString text(const char *key, const char *english) { return
// vx::translate(QStringLiteral("frmForm.") + QString::fromLatin1(key), ...); } ... text("rsX", "X")),
// in the order found.
QList<vx::TranslationKey> sourceKeys(const QString &folder)
{
    QList<vx::TranslationKey> keys;
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    static const QRegularExpression constant(
        QStringLiteral(R"re((?:static\s+)?const\s+QString\s+(\w+)\s*(?:=\s*|\()\s*QStringLiteral\(\s*"([^"\\\n]*)"\s*\))re"));
    static const QRegularExpression helper(QStringLiteral(
        R"re(QString\s+(\w+)\s*\(\s*const\s+char\s*\*\s*(\w+)\s*,\s*const\s+char\s*\*\s*(\w+)\s*\)\s*\{\s*return\s+(?:vx::)?translate\()re"));
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        QHash<QString, QString> constants;
        for (auto m = constant.globalMatch(text); m.hasNext();) {
            const auto c = m.next();
            constants.insert(c.captured(1), c.captured(2));
        }
        static const QString call = QStringLiteral("translate(");
        for (qsizetype at = text.indexOf(call); at >= 0; at = text.indexOf(call, at + 1)) {
            if (at > 0 && (text.at(at - 1).isLetterOrNumber() || text.at(at - 1) == QLatin1Char('_')))
                continue; // another function whose name ends in "translate"
            qsizetype pos = at + call.size();
            const QString key = readKeyExpression(text, pos, constants);
            if (key.isEmpty())
                continue; // a key built at run time
            keys.append({key, readEnglish(text, pos)});
        }
        // the file's helpers that put a prefix (and a suffix) around the key they are given
        for (auto m = helper.globalMatch(text); m.hasNext();) {
            const auto h = m.next();
            qsizetype pos = h.capturedEnd();
            const QString pattern = readKeyExpression(text, pos, constants, h.captured(2));
            if (pattern.count(kParameterMark) != 1)
                continue;
            const QString prefix = pattern.section(kParameterMark, 0, 0), suffix = pattern.section(kParameterMark, 1);
            const QString name = h.captured(1) + QLatin1Char('(');
            for (qsizetype use = text.indexOf(name); use >= 0; use = text.indexOf(name, use + 1)) {
                if (use > 0 && (text.at(use - 1).isLetterOrNumber() || text.at(use - 1) == QLatin1Char('_')
                                || text.at(use - 1) == QLatin1Char('.') || text.at(use - 1) == QLatin1Char('>')))
                    continue; // another function, or a member of that name
                qsizetype p = use + name.size();
                skipSpace(text, p);
                QString key;
                if (!readLiteral(text, p, key) || key.isEmpty())
                    continue; // the definition itself, or a key built at run time
                skipSpace(text, p);
                if (p >= text.size() || text.at(p) != QLatin1Char(','))
                    continue;
                ++p;
                skipSpace(text, p);
                keys.append({prefix + key + suffix, readEnglish(text, p)});
            }
        }
    }
    return keys;
}

// A resource string's name: "rs" and a capital, with no form or module before it.
bool isResourceStringName(const QString &key)
{
    return key.size() > 2 && key.startsWith(QLatin1String("rs")) && !key.at(2).isLower() && !key.contains(QLatin1Char('.'));
}

// The resource strings that code declares itself instead of taking them from the list of resource
// strings, and the names that have two English texts anywhere.
QStringList declarationFaults(const QList<vx::TranslationKey> &listed, const QList<vx::TranslationKey> &code)
{
    QStringList faults;
    QHash<QString, QString> english;
    for (const vx::TranslationKey &k : listed)
        english.insert(k.key, k.english);
    QSet<QString> told;
    for (const vx::TranslationKey &k : code) {
        if (!isResourceStringName(k.key))
            continue;
        if (!told.contains(k.key))
            faults << QStringLiteral("declared beside its use: ") + k.key;
        told.insert(k.key);
        const auto known = english.constFind(k.key);
        if (known == english.cend())
            english.insert(k.key, k.english);
        else if (*known != k.english && !k.english.isEmpty() && !known->isEmpty())
            faults << QStringLiteral("two English texts: ") + k.key + QLatin1Char('\t') + vx::TranslationFile::escape(*known)
                          + QLatin1Char('\t') + vx::TranslationFile::escape(k.english);
    }
    return faults;
}

// Builds every window and measures its captions in each language of the file.
int checkFit(const QString &path, QTextStream &out, QTextStream &err)
{
    vx::Translator translator;
    if (!translator.loadFile(path)) {
        err << "cannot read " << path << "\n";
        return 2;
    }
    vx::applyInterfaceFont();
    const vx::TranslationFile &file = translator.file();
    std::array<QSet<QString>, vx::kLanguageCount> captions;
    for (int language = 1; language <= vx::kLanguageCount; ++language)
        for (const QString &key : file.keys())
            captions[language - 1].insert(translator.translate(key, file.text(key, vx::kLanguageEnglish), language));

    int cut = 0;
    vx::AppContext context;
    context.DMVarnex = context.own(new TDMVarnex);
    context.DMVarnexList = context.own(new TDMVarnexList(*context.DMVarnex));
    for (const TranslationKeyForm &form : translationKeyForms()) {
        std::unique_ptr<QWidget> w = form.make();
        for (QWidget *child : w->findChildren<QWidget *>())
            child->ensurePolished();
        QSet<QString> reported;
        for (int language = 1; language <= vx::kLanguageCount; ++language) {
            translator.setActiveLanguage(language);
            for (const CutCaption &c : cutCaptions(w.get(), captions[language - 1])) {
                if (reported.contains(c.control + c.text))
                    continue;
                reported.insert(c.control + c.text);
                out << "cut: " << vx::languageNames().at(language - 1) << "\t" << c.control << "\t\""
                    << vx::TranslationFile::escape(c.text) << "\" needs " << c.needed << " px, has " << c.available << "\n";
                ++cut;
            }
        }
        translator.setActiveLanguage(vx::kLanguageEnglish);
    }
    out << cut << " captions cut\n";
    return cut ? 1 : 0;
}

// The main window holds the module pages it shows, and is as large as the largest of them needs.
void addModulePages(QWidget *window)
{
    auto *main = qobject_cast<TfrmVarnexMain *>(window);
    if (!main)
        return;
    for (QWidget *page : std::initializer_list<QWidget *>{new TfrmVarnexHome, new TfrmVarnexCollection, new TfrmVarnexStatistics})
        main->ShowFormInTab(TKvxFormClass(), page);
}

int checkScreen(const QString &path, const QString &only, QTextStream &out, QTextStream &err)
{
    vx::Translator translator;
    if (!translator.loadFile(path)) {
        err << "cannot read " << path << "\n";
        return 2;
    }
    vx::applyInterfaceFont();
    const QSize room = vx::windowRoom();
    int faults = 0;
    vx::AppContext context;
    context.DMVarnex = context.own(new TDMVarnex);
    context.DMVarnexList = context.own(new TDMVarnexList(*context.DMVarnex));
    // every language, and English again after the others: a window that grew in one must shrink back
    QList<int> languages;
    for (int language = 1; language <= vx::kLanguageCount; ++language)
        languages << language;
    languages << vx::kLanguageEnglish;
    for (const TranslationKeyForm &form : translationKeyForms()) {
        if (!only.isEmpty() && only != QLatin1String(form.name))
            continue;
        std::unique_ptr<QWidget> w = form.make();
        addModulePages(w.get());
        QSet<QString> reported;
        for (const int language : std::as_const(languages)) {
            translator.setActiveLanguage(language);
            for (const TooLargeWindow &t : tooLarge(w.get(), room)) {
                const QString line = QStringLiteral("%1\t%2 %3x%4, has %5x%6")
                                         .arg(QLatin1String(form.name), t.what)
                                         .arg(t.size.width())
                                         .arg(t.size.height())
                                         .arg(room.width())
                                         .arg(room.height());
                if (reported.contains(line))
                    continue;
                reported.insert(line);
                out << "too large: " << vx::languageNames().at(language - 1) << "\t" << line << "\n";
                ++faults;
            }
        }
        translator.setActiveLanguage(vx::kLanguageEnglish);
    }
    out << faults << " windows too large for " << room.width() << "x" << room.height() << "\n";
    return faults ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows read and write the user's settings files as they come and go: give them a home
    // of their own, so that listing keys leaves the user's files alone.
    QTemporaryDir home;
    if (home.isValid())
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    QStringList args = QCoreApplication::arguments();
    QString sources;
    if (const qsizetype i = args.indexOf(QStringLiteral("--sources")); i > 0 && i + 1 < args.size()) {
        sources = args.at(i + 1);
        args.remove(i, 2);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (args.size() >= 3 && args.at(1) == QLatin1String("--fit"))
        return checkFit(args.at(2), out, err);
    if (args.size() >= 3 && args.at(1) == QLatin1String("--screen"))
        return checkScreen(args.at(2), args.value(3), out, err);

    QList<vx::TranslationKey> keys;
    // texts that code translates under keys it builds at run time, as the windows ask for them
    vx::Translator asked;
    asked.setRecordingKeys(true);
    {
        vx::AppContext context;
        // the data modules the forms bind to, without a database
        context.DMVarnex = context.own(new TDMVarnex);
        context.DMVarnexList = context.own(new TDMVarnexList(*context.DMVarnex));
        for (const TranslationKeyForm &form : translationKeyForms()) {
            std::unique_ptr<QWidget> w = form.make();
            keys += vx::Translator::listKeys(w.get());
        }
    }
    for (int i = 0; i < TDMVarnexSiLangStrings::EntryCount(); ++i) {
        const auto id = SiLang::Id(i);
        keys.append({TDMVarnexSiLangStrings::Name(id), TDMVarnexSiLangStrings::English(id)});
    }
    QStringList faults;
    {
        QSet<QString> known;
        for (const vx::TranslationKey &k : keys)
            known.insert(k.key);
        for (const vx::TranslationKey &k : asked.recordedKeys())
            if (!known.contains(k.key)) {
                known.insert(k.key);
                keys.append(k);
            }
    }
    if (!sources.isEmpty()) {
        const QList<vx::TranslationKey> code = sourceKeys(sources);
        faults = declarationFaults(keys, code);
        QSet<QString> known;
        for (const vx::TranslationKey &k : keys)
            known.insert(k.key);
        for (const vx::TranslationKey &k : code)
            if (!known.contains(k.key)) {
                known.insert(k.key);
                keys.append(k);
            }
    }

    if (args.size() >= 3 && args.at(1) == QLatin1String("--check")) {
        vx::TranslationFile file;
        if (!file.load(args.at(2))) {
            err << "cannot read " << args.at(2) << "\n";
            return 2;
        }
        int missing = 0;
        for (const vx::TranslationKey &k : keys) {
            QStringList without;
            for (int language = 1; language <= vx::kLanguageCount; ++language) {
                const bool english = language == vx::kLanguageEnglish && !k.english.isEmpty();
                if (!english && file.text(k.key, language).isEmpty())
                    without << vx::languageNames().at(language - 1);
            }
            if (!without.isEmpty()) {
                out << "no " << without.join(QStringLiteral(", ")) << ": " << k.key << "\t"
                    << vx::TranslationFile::escape(k.english) << "\n";
                ++missing;
            }
        }
        for (const QString &fault : faults)
            out << fault << "\n";
        if (!faults.isEmpty())
            out << "each resource string is one line of src/platform/i18n/ResourceStrings.h, shown with RS(SiLang::name)\n";
        out << keys.size() << " keys, " << missing << " without a text in every language, " << faults.size()
            << " resource strings not declared once in the list\n";
        return missing || !faults.isEmpty() ? 1 : 0;
    }
    if (args.size() >= 3 && args.at(1) == QLatin1String("--merge")) {
        vx::TranslationFile file;
        file.load(args.at(2));
        for (const vx::TranslationKey &k : keys)
            if (!file.contains(k.key))
                file.setText(k.key, vx::kLanguageEnglish, k.english);
        if (!file.save(args.at(2))) {
            err << "cannot write " << args.at(2) << "\n";
            return 2;
        }
        return 0;
    }
    for (const vx::TranslationKey &k : keys)
        out << k.key << "\t" << vx::TranslationFile::escape(k.english) << "\n";
    return 0;
}
