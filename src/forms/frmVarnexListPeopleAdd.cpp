/*
 * Edits one person through editors bound directly to a row of the caller's set. The caller
 * constructs the dialog, calls setDataSet() to bind the editors and then runs it. OK first flushes
 * pending text into the row and then checks the name; the result code tells the caller whether to
 * post or cancel. The length limits are enforced by the editors while the user types.
 */
#include "forms/frmVarnexListPeopleAdd.h"

#include "core/KvxFunctions.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Returns the object it was given, with its concrete type, so a widget can be created, named and
// passed on in one expression.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// A memo that holds at most limit characters, as its column does.
QPlainTextEdit *memo(const char *name, int limit)
{
    auto *edit = named(new QPlainTextEdit, name);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // QPlainTextEdit has no maximum length of its own, so the text is cut after each change.
    // setPlainText() raises textChanged again, but the nested call finds exactly limit characters
    // and returns.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() <= limit)
            return;
        QTextCursor cursor = edit->textCursor();
        // setPlainText() moves the cursor to the start, so its place is kept first. With a limit
        // of 4000, a paste that ends at 4010 leaves the cursor at 4000, while a cursor at 120
        // stays there.
        const int at = qMin(cursor.position(), limit);
        edit->setPlainText(text.left(limit));
        cursor = edit->textCursor();
        cursor.setPosition(at);
        edit->setTextCursor(cursor);
    });
    return edit;
}

QLineEdit *line(const char *name, int limit)
{
    auto *edit = named(new QLineEdit, name);
    edit->setMaxLength(limit);
    return edit;
}

} // namespace

TfrmVarnexListPeopleAdd::TfrmVarnexListPeopleAdd(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexListPeopleAdd"));
    setWindowTitle(QStringLiteral("Add Record"));
    dbeName = line("dbeName", 200);
    dbeAddress = memo("dbeAddress", 4000);
    dbePhone = line("dbePhone", 50);
    dbeEmail = line("dbeEmail", 500);
    dbeNote = memo("dbeNote", 4000);
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(named(new QLabel(QStringLiteral("Name:")), "labName"), dbeName);
    form->addRow(named(new QLabel(QStringLiteral("Address:")), "labAddress"), dbeAddress);
    form->addRow(named(new QLabel(QStringLiteral("Phone:")), "labPhone"), dbePhone);
    form->addRow(named(new QLabel(QStringLiteral("Email:")), "labEmail"), dbeEmail);
    form->addRow(named(new QLabel(QStringLiteral("Note:")), "labNote"), dbeNote);
    root->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = named(new QPushButton(QStringLiteral("OK")), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    for (QPushButton *b : {btnOK, btnCancel}) {
        // Without this Qt would make one of the buttons the default, and Enter in a line editor
        // would press it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListPeopleAdd::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListPeopleAdd::btnCancelClick));
    resize(460, 420);
    vx::translateForm(this);
}

void TfrmVarnexListPeopleAdd::setDataSet(vx::DataSet *DataSet)
{
    // A second call replaces the link instead of binding the editors twice; on the first call the
    // pointer is null and delete does nothing.
    delete dsPeople;
    dsPeople = new vx::DataLink(DataSet, this);
    dsPeople->setObjectName(QStringLiteral("dsPeople"));
    dsPeople->bind(dbeName, QStringLiteral("NAME"));
    dsPeople->bind(dbeAddress, QStringLiteral("ADDRESS"));
    dsPeople->bind(dbePhone, QStringLiteral("PHONE"));
    dsPeople->bind(dbeEmail, QStringLiteral("EMAIL"));
    dsPeople->bind(dbeNote, QStringLiteral("NOTE"));
    // the same dialog edits a person that exists
    if (DataSet && DataSet->state() == vx::DataSet::State::Edit)
        setWindowTitle(vx::translate(QStringLiteral("frmVarnexListPeopleAdd.rsEditRecord"), QStringLiteral("Edit Record")));
}

void TfrmVarnexListPeopleAdd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexListPeopleAdd::FormShow()
{
    SetLabelHints(this);
    SetButtonHints(this);
    dbeName->setFocus();
}

void TfrmVarnexListPeopleAdd::btnOKClick()
{
    // Moving the focus makes the current editor finish its input before the row is written and the
    // name is checked.
    focusNextChild();
    if (dsPeople)
        dsPeople->commit(); // the editor being typed in writes its text
    // A name of blanks counts as missing: the dialog stays open with the focus on the name. The
    // row keeps what was committed until the caller posts or cancels it.
    if (dbeName->text().trimmed().isEmpty()) {
        dbeName->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

void TfrmVarnexListPeopleAdd::btnCancelClick()
{
    // Nothing is undone here; a result other than Accepted is the caller's sign to cancel the row.
    done(QDialog::Rejected);
}
