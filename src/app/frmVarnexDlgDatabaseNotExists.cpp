/*
 * Asks what to do about a listed database file that is not there and hands the answer back as a
 * number. AskDatabaseNotExists fills in the name and path, runs the dialog and reads FiType, which
 * the clicked button has set. InstallDatabaseDialogs stores that function in the context, so code
 * that has the context can ask without knowing the dialog class.
 */
#include "app/frmVarnexDlgDatabaseNotExists.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/Services.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmVarnexDlgDatabaseNotExists::TfrmVarnexDlgDatabaseNotExists(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexDlgDatabaseNotExists"));
    setWindowTitle(QStringLiteral("Database doesn't exists"));
    // CustomizeWindowHint drops the default title-bar buttons and no close button is added back.
    // Escape still rejects the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    labTitle = label("labTitle", QStringLiteral("Database doesn't exists"));
    QFont bold = labTitle->font();
    bold.setBold(true);
    labTitle->setFont(bold);
    labDatabaseCaption = label("labDatabaseCaption", QStringLiteral("Database:"));
    labDatabase = label("labDatabase", QString());
    labPathCaption = label("labPathCaption", QStringLiteral("Path:"));
    labPath = label("labPath", QString());
    labPath->setWordWrap(true);
    labPath->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto button = [this](const char *name, const QString &text, int type) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // All three buttons, Cancel included, end in accept(), so the dialog result does not tell
        // them apart. FiType does, and it is set before the dialog closes.
        connect(b, &QPushButton::clicked, this, vx::guard([this, type] {
                    FiType = type;
                    accept();
                }));
        return b;
    };
    btnSearch = button("btnSearch", QStringLiteral("Search"), dneSearch);
    btnRemove = button("btnRemove", QStringLiteral("Remove"), dneRemove);
    btnCancel = button("btnCancel", QStringLiteral("Cancel"), dneCancel);
    btnSearch->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(labTitle, 0, 0, 1, 2);
    grid->addWidget(labDatabaseCaption, 1, 0);
    grid->addWidget(labDatabase, 1, 1);
    grid->addWidget(labPathCaption, 2, 0, Qt::AlignTop);
    grid->addWidget(labPath, 2, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(buttons);
    setMinimumWidth(460);

    vx::translateForm(this);
}

void TfrmVarnexDlgDatabaseNotExists::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as when a minimized window is
    // restored; FormShow runs only for a show made by the program.
    if (!event->spontaneous())
        FormShow();
}

void TfrmVarnexDlgDatabaseNotExists::FormShow() { SetButtonHints(this); }

int AskDatabaseNotExists(const QString &FileName, const QString &Path)
{
    TfrmVarnexDlgDatabaseNotExists dialog;
    dialog.labDatabase->setText(FileName);
    dialog.labPath->setText(QDir::toNativeSeparators(Path));
    // Escape rejects the dialog without a button being clicked; that counts as cancel.
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted)
        return dneCancel;
    return dialog.FiType;
}

void InstallDatabaseDialogs(vx::AppContext &ctx)
{
    ctx.databaseDialogs().DatabaseNotExists = AskDatabaseNotExists;
}
