#pragma once
// "Load Settings": one of the names the export's settings were saved under (the name box is
// limited to its list).
#include "exchange/ExportSettingsNameDialog.h"

class TfrmVarnexExportLoadSettings : public ExportSettingsNameDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexExportLoadSettings(QWidget *parent = nullptr); // FormCreate

    void FormShow() override;
    void btnOKClick() override;
};
