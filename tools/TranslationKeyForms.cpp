#include "TranslationKeyForms.h"

#include "core/BusyWindows.h"

template <typename T>
static std::unique_ptr<QWidget> make()
{
    return std::make_unique<T>();
}

std::vector<TranslationKeyForm> translationKeyForms()
{
    return {
        {"frmVarnexDlgLoading", make<TfrmVarnexDlgLoading>},
        {"frmVarnexDlgLoadingMsgOnly", make<TfrmVarnexDlgLoadingMsgOnly>},
        {"frmVarnexDlgProgress", make<TfrmVarnexDlgProgress>},
    };
}
