/*
 * Takes a name for the export settings and closes as accepted once it is usable; the settings
 * themselves are not written here.
 */
#include "exchange/frmVarnexExportSaveSettings.h"

#include "core/KvxFunctions.h"
#include "exchange/ExportSettings.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>

TfrmVarnexExportSaveSettings::TfrmVarnexExportSaveSettings(QWidget *parent)
    : ExportSettingsNameDialog(parent, "frmVarnexExportSaveSettings", QStringLiteral("Save Settings"),
                               QStringLiteral("Save current settings as:"), true)
{
    finish();
}

void TfrmVarnexExportSaveSettings::FormShow()
{
    SetButtonHints(this);
    dbeName->setFocus();
}

void TfrmVarnexExportSaveSettings::btnOKClick()
{
    const QString name = dbeName->currentText().trimmed();
    // Spaces alone count as no name: the window stays open with the cursor back in the box.
    if (name.isEmpty()) {
        dbeName->setFocus();
        return;
    }
    const vx::IniFile file(ExportSettings::FileName(FExportType));
    // Each saved name is a section of the file for this export type. Any answer but Yes returns to
    // the box.
    if (file.sectionExists(name)
        && vx::Dialogs::confirm(this, QLatin1Char('\'') + name + QStringLiteral("' ")
                                          + RS(SiLang::rsExportSettingsExist))
               != vx::DialogButton::Yes) {
        dbeName->setFocus();
        return;
    }
    done(QDialog::Accepted);
}
