#pragma once
// "Save Settings": asks for the name the export's settings are saved under; the names saved so
// far are offered, and one of them is replaced only after the user confirms it.
#include "exchange/ExportSettingsNameDialog.h"

class TfrmVarnexExportSaveSettings : public ExportSettingsNameDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexExportSaveSettings(QWidget *parent = nullptr); // FormCreate

    void FormShow() override;
    void btnOKClick() override;
};
