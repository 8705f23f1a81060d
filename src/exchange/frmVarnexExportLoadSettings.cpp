/*
 * Lets the user pick one of the saved names and closes as accepted; the settings themselves are
 * not read here.
 */
#include "exchange/frmVarnexExportLoadSettings.h"

#include "core/KvxFunctions.h"

#include <QComboBox>

TfrmVarnexExportLoadSettings::TfrmVarnexExportLoadSettings(QWidget *parent)
    : ExportSettingsNameDialog(parent, "frmVarnexExportLoadSettings", QStringLiteral("Load Settings"),
                               QStringLiteral("Load settings from:"), false)
{
    finish();
}

void TfrmVarnexExportLoadSettings::FormShow()
{
    SetButtonHints(this);
    // Index -1 leaves nothing selected when no name is offered.
    dbeName->setCurrentIndex(dbeName->count() > 0 ? 0 : -1);
    dbeName->setFocus();
}

void TfrmVarnexExportLoadSettings::btnOKClick()
{
    done(QDialog::Accepted);
}
