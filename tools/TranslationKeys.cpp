// Lists every translatable text of the program: the keys of every window (built offscreen) and the
// resource strings, each with its English text.
//
//   vx_translation_keys                 prints "key<TAB>English" lines
//   vx_translation_keys --check FILE    lists the keys without German in FILE; exit code 1 if any
//   vx_translation_keys --merge FILE    adds the missing keys to FILE with their English text
#include "TranslationKeyForms.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "platform/i18n/Translator.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QList<vx::TranslationKey> keys;
    {
        vx::AppContext context;
        for (const TranslationKeyForm &form : translationKeyForms()) {
            std::unique_ptr<QWidget> w = form.make();
            keys += vx::Translator::listKeys(w.get());
        }
    }
    for (int i = 0; i < TDMVarnexSiLangStrings::EntryCount(); ++i) {
        const auto id = SiLang::Id(i);
        keys.append({TDMVarnexSiLangStrings::Name(id), TDMVarnexSiLangStrings::English(id)});
    }

    if (args.size() >= 3 && args.at(1) == QLatin1String("--check")) {
        vx::TranslationFile file;
        if (!file.load(args.at(2))) {
            err << "cannot read " << args.at(2) << "\n";
            return 2;
        }
        int missing = 0;
        for (const vx::TranslationKey &k : keys)
            if (file.text(k.key, vx::kLanguageGerman).isEmpty()) {
                out << "no German: " << k.key << "\t" << vx::TranslationFile::escape(k.english) << "\n";
                ++missing;
            }
        out << keys.size() << " keys, " << missing << " without German\n";
        return missing ? 1 : 0;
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
