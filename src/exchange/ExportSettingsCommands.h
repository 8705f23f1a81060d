#pragma once
// The ribbon group "Custom" of the text and HTML export windows: saving and loading their options.
#include "forms/ListWindowRibbon.h"

template <typename Window>
ListCommandGroup exportSettingsCommands(Window *window, QAction *&save, QAction *&load)
{
    return {"rbCustom",
            QStringLiteral("Custom"),
            {{&save, "acnSaveExportSettings", QStringLiteral("Save Export Settings"), [window] { window->acnSaveExportSettingsExecute(); }},
             {&load, "acnLoadExportSettings", QStringLiteral("Load Export Settings"), [window] { window->acnLoadExportSettingsExecute(); }}}};
}
