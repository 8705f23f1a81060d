#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// Shown when a listed database file is gone: the user searches for it, removes it from the list or
// leaves it. Each button stores its answer in FiType (a TDatabaseNotExistsAnswer) and closes the
// dialog.
class TfrmVarnexDlgDatabaseNotExists : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgDatabaseNotExists(QWidget *parent = nullptr);

    QLabel *labTitle = nullptr;
    QLabel *labDatabaseCaption = nullptr;
    QLabel *labDatabase = nullptr; // the file name
    QLabel *labPathCaption = nullptr;
    QLabel *labPath = nullptr;     // the full path
    QPushButton *btnSearch = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnCancel = nullptr;

    int FiType = 2; // cancel until a button is pressed

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

// Asks about a missing file (name and path shown); the answer: 0 search, 1 remove, 2 cancel.
int AskDatabaseNotExists(const QString &FileName, const QString &Path);

namespace vx {
class AppContext;
}
// Plugs the program's database dialogs into the dialog contract of the program context, where the
// database management of the data layer asks for them.
void InstallDatabaseDialogs(vx::AppContext &ctx);
