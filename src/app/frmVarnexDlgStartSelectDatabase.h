#pragma once
#include <QDialog>
#include <QVector>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vx {
class AppContext;
}

// The welcome dialog of a start without a database: the user picks the program's language and
// creates a new database (with or without sample items) or opens an existing file. It does the
// creating and opening itself; it closes with Accepted only when a database is open.
class TfrmVarnexDlgStartSelectDatabase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgStartSelectDatabase(QWidget *parent = nullptr);

    // Components
    QLabel *labThankYou = nullptr;
    QLabel *missingNotice = nullptr; // where the listed database was, when its file is missing
    QLabel *labChooseLanguage = nullptr;
    QLabel *labApplicationLanguage = nullptr;
    QLabel *labDatabase = nullptr;
    QComboBox *cbAplicationLanguage = nullptr; // item data: the language number
    QRadioButton *rbDatabaseCreate = nullptr;
    QLineEdit *dbeNewDatabase = nullptr;
    QAction *dbeNewDatabaseButton = nullptr;   // the browse button of dbeNewDatabase
    QRadioButton *rbDatabaseOpen = nullptr;
    QLineEdit *dbeOpenDatabase = nullptr;
    QAction *dbeOpenDatabaseButton = nullptr;  // the browse button of dbeOpenDatabase
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;

    bool FbOK = false; // a database was created or opened

    // The listed database whose file is missing: the dialog says so and where it was, instead of
    // greeting a first run, and offers to open it from where it is now.
    void setMissingDatabase(const QString &path);
    QString missingDatabase() const { return m_missingDatabase; }

    // The language number of the selected item of cbAplicationLanguage.
    int SelectedLanguage() const;

    // Handlers
    void FormShow();
    void cbAplicationLanguagePropertiesChange();
    void rbDatabaseClick();
    void dbeNewDatabasePropertiesButtonClick();
    void dbeOpenDatabasePropertiesButtonClick();
    void btnOKClick();
    void btnCloseClick();

    // The items of cbAplicationLanguage: description, language number, flag picture.
    struct LanguageItem {
        const char *description;
        int language;
        int flag;
    };
    static const QVector<LanguageItem> &LanguageItems();

protected:
    void showEvent(QShowEvent *event) override;
    // The result is Accepted exactly when FbOK is set, however the dialog is closed.
    void done(int result) override;

private:
    void setDatabaseEdits();
    void showMissingDatabase();
    void updateLookupLanguage();
    QString browseFolder() const;

    QString m_missingDatabase;
};

// Step 12 of the start: shows the dialog modally (naming the listed database that is missing, when
// one is); the chosen language number when it closed with a database open, nothing when the user
// left it.
std::optional<int> RunStartSelectDatabaseDialog(vx::AppContext &ctx, const QString &missingDatabase = QString());
