#pragma once
// The translation-strings module: it answers for the resource strings, whose list (each name with
// its English text, once) is in platform/i18n/ResourceStrings.h so that every layer shows them the
// same way, through RS().
#include "platform/i18n/ResourceStrings.h"

#include <QObject>
#include <QString>

class TDMVarnexSiLangStrings : public QObject {
    Q_OBJECT
public:
    explicit TDMVarnexSiLangStrings(QObject *parent = nullptr);

    static int EntryCount() { return SiLang::Count; }
    static QString Name(SiLang::Id id) { return vx::resourceStringName(id); }
    static QString English(SiLang::Id id) { return vx::resourceStringEnglish(id); }
    // The text in the dispatcher's active language; English when the translation file has none.
    static QString Text(SiLang::Id id) { return RS(id); }
};

// The program's translation-strings module (raises std::logic_error when there is none).
TDMVarnexSiLangStrings &DMVarnexSiLangStrings();
