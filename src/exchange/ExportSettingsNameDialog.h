#pragma once
// The frame both name windows of the saved export settings share: a caption line, the name box
// (whose list holds the saved names), OK and Cancel.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class ExportSettingsNameDialog : public QDialog {
    Q_OBJECT
public:
    int FExportType = 1; // 1 text export, 2 HTML export

    QLabel *labName = nullptr;
    QComboBox *dbeName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    virtual void FormShow() = 0;
    virtual void btnOKClick() = 0;
    void btnCancelClick();

protected:
    ExportSettingsNameDialog(QWidget *parent, const char *name, const QString &caption, const QString &label, bool editable);
    // Connects the buttons and translates the window; called by the constructor of the window.
    void finish();
    void showEvent(QShowEvent *event) override;
};
