#pragma once
// The windows whose texts the translation file must cover. Every form that is added to the program
// adds one line to translationKeyForms().
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

struct TranslationKeyForm {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

std::vector<TranslationKeyForm> translationKeyForms();
