/*
 * Checks the program's dialog calls with a QueuedDialogResponder in place of a user. Each test
 * queues answers, makes the calls, then compares the results, the recorded requests and the
 * failure texts collected in Failures. The responder also reports from its destructor, so the
 * first two tests close its scope before they read the failures. The last test needs no responder:
 * it builds a real file picker and reads the dates from its list.
 */
#include "platform/ui/Dialogs.h"

#include "TestSupport.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Collects what the responder reports. The handler captures this, so a Failures object must be
// declared before the responder that uses it and outlive it, because the responder can still
// report while it is destroyed.
struct Failures {
    QStringList messages;
    QueuedDialogResponder::FailureHandler handler()
    {
        return [this](const QString &m) { messages << m; };
    }
};

// A small dialog whose show handler fills an editor, like the program's own dialogs do.
class NameDialog : public QDialog {
public:
    NameDialog()
    {
        // The object names matter: the queued answer finds the editor and the button through
        // findChild with these names.
        setObjectName(QStringLiteral("frmName"));
        edtName = new QLineEdit(this);
        edtName->setObjectName(QStringLiteral("edtName"));
        btnOK = new QPushButton(QStringLiteral("OK"), this);
        btnOK->setObjectName(QStringLiteral("btnOK"));
        auto *l = new QVBoxLayout(this);
        l->addWidget(edtName);
        l->addWidget(btnOK);
        connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLineEdit *edtName;
    QPushButton *btnOK;
    int shown = 0;

protected:
    // Runs at each showing, so the editor is back at "start" when the dialog is executed a second
    // time, and shown counts how often it was really opened.
    void showEvent(QShowEvent *e) override
    {
        ++shown;
        edtName->setText(QStringLiteral("start"));
        QDialog::showEvent(e);
    }
};

} // namespace

TEST(DialogsTest, QueuedAnswersAreGivenInOrderAndRecorded)
{
    Failures failures;
    {
        QueuedDialogResponder r(failures.handler());
        r.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Cancel)
            .expectMessage(Dialogs::Kind::RetryCancel, DialogButton::Retry)
            .expectMessage(Dialogs::Kind::Warning)
            .expectPath(Dialogs::Kind::OpenFile, QStringLiteral("/tmp/a.fdb"))
            .expectPath(Dialogs::Kind::SaveFile, QString())
            .expectPath(Dialogs::Kind::Folder, QStringLiteral("/tmp"));

        // The calls follow the order in which the answers were queued; a call of another kind at
        // this point would not get the answer meant for it.
        EXPECT_EQ(Dialogs::confirm(nullptr, QStringLiteral("Save?"), Dialogs::Buttons::YesNoCancel), DialogButton::Cancel);
        EXPECT_TRUE(Dialogs::retryCancel(nullptr, QStringLiteral("Again?")));
        Dialogs::warning(nullptr, QStringLiteral("Careful"));
        EXPECT_EQ(Dialogs::openFile(nullptr, QStringLiteral("Open"), QStringLiteral("/home"), QStringLiteral("Varnex Database (*.fdb)")),
                  QStringLiteral("/tmp/a.fdb"));
        // The queued path is empty, and the caller gets an empty string back.
        EXPECT_TRUE(Dialogs::saveFile(nullptr, QStringLiteral("Save"), QString(), QString()).isEmpty());
        EXPECT_EQ(Dialogs::folder(nullptr, QStringLiteral("Folder"), QString()), QStringLiteral("/tmp"));

        // For messages the recorded text is the message, for file and folder dialogs it is the
        // title.
        EXPECT_EQ(r.texts(), (QStringList{QStringLiteral("Save?"), QStringLiteral("Again?"), QStringLiteral("Careful"),
                                          QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Folder")}));
        EXPECT_EQ(r.requests()[0].buttons, Dialogs::Buttons::YesNoCancel);
        EXPECT_EQ(r.requests()[3].directory, QStringLiteral("/home"));
        EXPECT_EQ(r.requests()[3].filter, QStringLiteral("Varnex Database (*.fdb)"));
        EXPECT_EQ(r.pending(), 0);
    }
    EXPECT_TRUE(failures.messages.isEmpty()) << failures.messages.join(QLatin1Char('\n')).toStdString();
    // Once the responder is destroyed, none is registered any more.
    EXPECT_EQ(Dialogs::responder(), nullptr);
}

TEST(DialogsTest, UnexpectedOrMissingDialogsFailInsteadOfBlocking)
{
    Failures failures;
    {
        QueuedDialogResponder r(failures.handler());
        // nothing queued: the question is answered with the safe choice and reported
        EXPECT_EQ(Dialogs::confirm(nullptr, QStringLiteral("Delete all?")), DialogButton::No);
        // The fallback depends on the buttons offered: No in the call above, Cancel where the
        // buttons include it.
        EXPECT_EQ(Dialogs::confirm(nullptr, QStringLiteral("Close?"), Dialogs::Buttons::YesNoCancel), DialogButton::Cancel);
        // a queued answer of another kind is not used for it
        r.expectPath(Dialogs::Kind::OpenFile, QStringLiteral("/x"));
        // Only an open file answer is queued, so this error box reports a failure and leaves the
        // answer in the queue; pending() therefore stays at 1.
        Dialogs::error(nullptr, QStringLiteral("Boom"));
        EXPECT_EQ(r.pending(), 1);
    } // the destructor reports the open file dialog nobody opened
    // Two unanswered questions, the mismatched error box and the answer left over make four. The
    // assertion stops the test here on a shorter list, since the lines below index into it.
    ASSERT_EQ(failures.messages.size(), 4);
    EXPECT_TRUE(failures.messages[0].contains(QStringLiteral("Delete all?")));
    EXPECT_TRUE(failures.messages[2].contains(QStringLiteral("OpenFile")));
    EXPECT_TRUE(failures.messages[2].contains(QStringLiteral("Boom")));
    EXPECT_TRUE(failures.messages[3].contains(QStringLiteral("never shown")));
}

TEST(DialogsTest, ModalDialogsAreShownAndAnsweredWithoutALoop)
{
    Failures failures;
    QueuedDialogResponder r(failures.handler());
    NameDialog dlg;

    // the answer presses OK after editing: the dialog's own result counts
    r.expectExec([](QDialog *d) {
        // Finding "start" shows that the dialog's show handler ran before the answer was called.
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("edtName"));
        EXPECT_EQ(edit->text(), QStringLiteral("start"));
        edit->setText(QStringLiteral("Anna"));
        d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        // The click has already accepted the dialog, so this Rejected must not replace its result;
        // the check on Accepted below depends on that.
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(Dialogs::exec(&dlg), int(QDialog::Accepted));
    EXPECT_EQ(dlg.edtName->text(), QStringLiteral("Anna"));
    EXPECT_FALSE(dlg.isVisible());

    // a plain result code closes a dialog that is still open
    r.expectExec(int(QDialog::Rejected));
    EXPECT_EQ(Dialogs::exec(&dlg), int(QDialog::Rejected));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.shown, 2);
    EXPECT_EQ(r.requests()[0].dialog, &dlg);
    // Called by hand because the responder lives to the end of the test, and its destructor would
    // report only after the failures were read.
    r.verifyDone();
    EXPECT_TRUE(failures.messages.isEmpty()) << failures.messages.join(QLatin1Char('\n')).toStdString();
}

// A file picker writes the dates of its files in the program's language, with the year in full,
// whatever the system's language; so does its own text.
TEST(DialogsTest, AFilePickerShowsDatesInTheProgramsLanguage)
{
    const QString folder = vxtest::tempPath(QStringLiteral("picked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Items.txt");
    ASSERT_TRUE(vxtest::writeFileBytes(file, "x"));
    // A default-constructed QLocale takes the current default, so this keeps the old one before it
    // is replaced.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        QFileDialog dialog(nullptr, QStringLiteral("Open"), folder);
        Dialogs::useProgramLanguage(&dialog);
        dialog.setViewMode(QFileDialog::Detail);
        auto *files = dialog.findChild<QFileSystemModel *>();
        ASSERT_NE(files, nullptr);
        // Column 3 of QFileSystemModel is the modification date.
        const QModelIndex source = files->index(file, 3);
        ASSERT_TRUE(source.isValid());
        QDeadlineTimer deadline(20000); // bounds a hang: the list is read in a thread of its own
        while (!files->lastModified(source).isValid() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // the list of the picker shows the model's dates, or what a model over it makes of them
        auto *list = dialog.findChild<QAbstractItemView *>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        QModelIndex shown = source;
        // An index is valid only for the model that made it, so with a proxy in between the file
        // model's index has to be mapped before its data is what the list shows.
        if (const auto *over = qobject_cast<const QAbstractProxyModel *>(list->model()))
            shown = over->mapFromSource(source);
        const QDateTime modified = QFileInfo(file).lastModified();
        EXPECT_EQ(shown.data().toString(), QLocale().toString(modified, QStringLiteral("dd.MM.yyyy HH:mm")));
        EXPECT_EQ(dialog.locale().language(), QLocale::German);
    }
    QLocale::setDefault(before);
}
