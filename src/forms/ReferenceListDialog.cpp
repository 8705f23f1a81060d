/*
 * Edits the names of one shared lookup set in a modal window, keeping the changes cached until
 * they are saved together. The constructor builds the widgets, sorts the set by name and hooks its
 * afterScroll, so that the name box follows the current row. Add, Remove and Rename first post a
 * pending row, then check for duplicates or system rows, and call virtual hooks where a derived
 * window has work of its own. Save and Cancel both unhook the set and drop the filter before the
 * dialog ends; the destructor repeats that cleanup for any other way out.
 */
#include "forms/ReferenceListDialog.h"

#include "core/KvxFunctions.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "forms/NameOrder.h"
#include "forms/ReferenceListTexts.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("NAME");
const QString kSys = QStringLiteral("SYS");
const QString kId = QStringLiteral("ID");

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and added in one expression.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

// Builds the whole window in code. The set, the model and the reopen callback are only referred to
// or copied here; the set must outlive the dialog, because the destructor still works on it.
ReferenceListDialog::ReferenceListDialog(const Options &options, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_formName(QLatin1String(options.formName)),
      m_set(options.set), m_source(options.source), m_reopen(options.reopen)
{
    setObjectName(m_formName);
    setWindowTitle(options.caption);
    setFixedSize(526, 446); // FormCreate: the window's size

    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);

    auto *addGroup = named(new QGroupBox(options.addGroupCaption), "grpAdd");
    auto *addLayout = new QVBoxLayout(addGroup);
    addLayout->addWidget(named(new QLabel(QStringLiteral("Name:")), "labName"));
    dbeName = named(new QLineEdit, "dbeName");
    dbeName->setMaxLength(150);
    addLayout->addWidget(dbeName);
    addLayout->addStretch(1);
    body->addWidget(addGroup, 1);

    // Creates one command, stores it in the given member and adds it to the dialog, so that its
    // shortcut works wherever the focus is in the window. An empty key, as for Rename, leaves the
    // command without a shortcut.
    auto makeAction = [this](QAction *&action, const char *name, const QString &caption, const QKeySequence &key,
                             void (ReferenceListDialog::*handler)()) {
        action = named(new QAction(caption, this), name);
        if (!key.isEmpty())
            action->setShortcut(key);
        addAction(action);
        connect(action, &QAction::triggered, this, vx::guard(this, handler));
    };
    makeAction(acnAdd, "acnAdd", QStringLiteral("&Add >>"), QKeySequence(QStringLiteral("Alt+A")),
               &ReferenceListDialog::acnAddExecute);
    makeAction(acnRemove, "acnRemove", QStringLiteral("<< &Remove"), QKeySequence(QStringLiteral("Alt+R")),
               &ReferenceListDialog::acnRemoveExecute);
    makeAction(acnRename, "acnRename", QStringLiteral("< Rename >"), QKeySequence(), &ReferenceListDialog::acnRenameExecute);
    acnRename->setToolTip(QStringLiteral("Rename"));
    auto *commands = new QVBoxLayout;
    commands->addStretch(1);
    // The buttons take caption, enabled state and trigger from their action, so a change to the
    // action is enough to update them.
    for (auto [action, name] : {std::pair{acnAdd, "btnAdd"}, std::pair{acnRemove, "btnRemove"}, std::pair{acnRename, "btnRename"}}) {
        auto *button = named(new QToolButton, name);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(100);
        button->setProperty(vx::kNoTranslateProperty, true); // shows its command's caption
        commands->addWidget(button);
    }
    commands->addStretch(1);
    body->addLayout(commands);

    auto *listGroup = named(new QGroupBox(QStringLiteral("Currently Available")), "grpList");
    auto *listLayout = new QVBoxLayout(listGroup);
    chkSystemItems = named(new QCheckBox(QStringLiteral("Don't show system records")), "chkSystemItems");
    listLayout->addWidget(chkSystemItems);
    tvList = named(new vx::GridView, "tvList");
    tvList->setModel(m_source);
    vx::GridColumn name;
    name.name = QStringLiteral("tvListName");
    name.field = kName;
    name.width = 200;
    tvList->setColumns({name});
    tvList->setShowGridLines(false);
    tvList->tableView()->horizontalHeader()->hide();
    tvList->tableView()->horizontalHeader()->setStretchLastSection(true);
    listLayout->addWidget(tvList, 1);
    body->addWidget(listGroup, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSaveExit = named(new QPushButton(QStringLiteral("Save and close")), "btnSaveExit");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    for (QPushButton *b : {btnSaveExit, btnCancel}) {
        // QDialog makes its push buttons auto-default, which would let Enter click one of them
        // while the user is typing a name.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    connect(btnSaveExit, &QPushButton::clicked, this, vx::guard(this, &ReferenceListDialog::btnSaveExitClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &ReferenceListDialog::btnCancelClick));
    connect(chkSystemItems, &QCheckBox::toggled, this, vx::guard([this] { applySystemFilter(); }));
    // The filter sees Enter before the line edit does, which is how eventFilter turns it into Add.
    dbeName->installEventFilter(this);

    // Sorting comes before the hook, so a scroll it causes does not reach the name box.
    m_order = std::make_unique<NameOrder>(*m_set);
    bindAfterScroll();
    // Comes last, when all the widgets, actions and captions to translate exist.
    vx::translateForm(this);
}

// The hook goes first because its lambda holds this. The pending edit is cancelled before m_order
// is reset, since NameOrder puts the old index back only when no row is being edited.
ReferenceListDialog::~ReferenceListDialog()
{
    // FormDestroy: nothing of the window stays on the shared set.
    unbindAfterScroll();
    try {
        if (m_set->isActive()) {
            m_set->cancel();
            if (m_set->updatesPending())
                m_set->cancelUpdates();
        }
        dropSystemFilter();
        m_order.reset();
    } catch (const std::exception &) {
        // a destructor raises nothing; the set is read again by its next user
    }
}

// Saves the set's present handler and replaces it; the old one does not run while the window is
// bound. The m_bound test keeps a second call from saving the window's own lambda as the previous
// handler, which would leave it on the set after unbinding.
void ReferenceListDialog::bindAfterScroll()
{
    if (m_bound)
        return;
    m_previousAfterScroll = m_set->afterScroll;
    m_set->afterScroll = [this](vx::DataSet &set) {
        // A row being inserted has no name yet, so copying it would wipe what the user typed.
        if (set.isActive() && !set.isEmpty() && set.state() != vx::DataSet::State::Insert)
            dbeName->setText(set.value(kName).toString());
    };
    m_bound = true;
}

// Can be called repeatedly: the save and cancel paths unbind, and the destructor does so again
// without effect.
void ReferenceListDialog::unbindAfterScroll()
{
    if (!m_bound)
        return;
    m_set->afterScroll = m_previousAfterScroll;
    m_previousAfterScroll = nullptr;
    m_bound = false;
}

void ReferenceListDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

// Runs at every show. The order is applied again because NameOrder does nothing if the set was
// closed or in edit when the dialog was built.
void ReferenceListDialog::FormShow()
{
    SetButtonHints(this);
    if (m_set->isActive()) {
        m_order->apply();
        m_set->first();
    }
    focusName();
}

void ReferenceListDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the name box (it adds); it never presses a button of the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

// Returning true consumes the key, so neither the line edit nor the dialog handles the same Enter
// again.
bool ReferenceListDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbeName && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            acnAdd->trigger(); // dbeNameKeyDown
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Selecting the whole text lets the next typed name replace the old one.
void ReferenceListDialog::focusName()
{
    dbeName->setFocus();
    dbeName->selectAll();
}

bool ReferenceListDialog::canEdit() const
{
    return m_set->isActive();
}

// Works on the shared set itself, so other users of the set see the filtered rows too until
// dropSystemFilter runs. A row with a null SYS reads as 0 and stays visible.
void ReferenceListDialog::applySystemFilter()
{
    if (chkSystemItems->isChecked()) {
        m_set->setFilter([](const vx::RecordRef &row) { return row.value(kSys).toInt() != 1; });
        m_set->setFiltered(true);
    } else {
        m_set->setFiltered(false);
    }
}

void ReferenceListDialog::dropSystemFilter()
{
    m_set->setFiltered(false);
    m_set->setFilter(nullptr);
}

// Reads by row number and leaves the current row alone. Stored names are trimmed here, but the
// argument is not, so callers trim it first: a stored "Paris " matches "paris" but not "paris ".
// The first match wins.
int ReferenceListDialog::findName(const QString &name) const
{
    // Compared as the database's case-insensitive collation compares: "ÉCU" is "écu", but "ecu" is
    // not "écu".
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int field = m_set->fieldIndex(kName);
    for (int row = 0; row < m_set->recordCount(); ++row)
        if (collator.compare(m_set->valueAt(row, field).toString().trimmed(), name) == 0)
            return row;
    return -1;
}

// Adds the typed name as a user row, or moves to the row that already has it. The new row is
// posted into the cached updates and reaches the database only with Save and close.
void ReferenceListDialog::acnAddExecute()
{
    if (!canEdit())
        return;
    const QString name = dbeName->text().trimmed();
    if (name.isEmpty()) {
        dbeName->setFocus();
        return;
    }
    // Moving through the set would otherwise overwrite the name box. Declared before
    // restoreFilter, it is destroyed after it, so the handler is still detached when the filter is
    // restored.
    vx::HandlerDetach detach(m_set->afterScroll);
    m_set->post(); // a row left in edit state
    const bool filtered = m_set->isFiltered();
    // A hidden system row must count as a duplicate too, and findName sees only the rows the set
    // currently shows.
    m_set->setFiltered(false);
    const auto restoreFilter = qScopeGuard([this, filtered] { m_set->setFiltered(filtered); });
    if (const int row = findName(name); row >= 0) {
        m_set->setPosition(row);
        vx::Dialogs::information(this, ReferenceListTexts::DataAlreadyExists());
    } else {
        try {
            m_set->append();
            m_set->setValue(kName, name);
            // SYS 0 marks a user row, which can later be renamed and removed.
            m_set->setValue(kSys, 0);
            m_set->post();
        } catch (...) {
            // Only the row being added goes; the window's other changes stay.
            m_set->cancel();
            vx::Dialogs::error(this, TDMVarnex::PostingErrorText(m_formName, m_set->objectName(), vx::exceptionMessage(std::current_exception())));
        }
    }
    // Shows the trimmed name that was added or found, selected for the next entry.
    dbeName->setText(name);
    focusName();
}

// Refuses system rows first, then asks mayRemove. The removal stays cached, so Cancel brings the
// row back.
void ReferenceListDialog::acnRemoveExecute()
{
    if (!canEdit() || m_set->isEmpty())
        return;
    m_set->post();
    if (m_set->value(kSys).toInt() == 1) {
        vx::Dialogs::information(this, ReferenceListTexts::CannotRemoveSystemRecords());
        return;
    }
    if (!mayRemove())
        return;
    // Called before remove(), while the ID and the other fields of the row can still be read.
    removing(m_set->value(kId));
    m_set->remove();
}

// Gives the current row the text of the name box, unless it is a system row or another row already
// has that name.
void ReferenceListDialog::acnRenameExecute()
{
    if (!canEdit() || m_set->isEmpty())
        return;
    m_set->post();
    if (m_set->value(kSys).toInt() == 1) {
        vx::Dialogs::information(this, ReferenceListTexts::CannotRenameSystemRecords());
        return;
    }
    const QString name = dbeName->text().trimmed();
    if (name.isEmpty()) {
        dbeName->setFocus();
        return;
    }
    // ID and bookmark are taken before the filter changes, since that may move the current row.
    // The bookmark tells the row's own match from a real duplicate: renaming "Book" to "book"
    // finds the row itself.
    const QVariant id = m_set->value(kId);
    const vx::Bookmark self = m_set->bookmark();
    vx::HandlerDetach detach(m_set->afterScroll);
    // Catalogue names hidden by the filter count as well.
    const bool filtered = m_set->isFiltered();
    m_set->setFiltered(false);
    const auto restoreFilter = qScopeGuard([this, filtered] { m_set->setFiltered(filtered); });
    const int found = findName(name);
    if (found >= 0 && m_set->bookmarkAt(found) != self) {
        m_set->setPosition(found);
        vx::Dialogs::information(this, ReferenceListTexts::DataAlreadyExists());
        dbeName->setFocus();
        return;
    }
    if (found >= 0)
        return; // the same row: the name differs at most in case
    // Returns to the row to be renamed, as lifting the filter may have left another one current.
    m_set->gotoBookmark(self);
    m_set->edit();
    m_set->setValue(kName, name);
    m_set->post();
    // The hook runs after the post, so a derived window finds the new name in the set.
    renamed(id);
    focusName();
}

// On success the order is commit, saved(), filter off, reopen, close. A closed set has nothing to
// save, so the dialog ends as rejected.
void ReferenceListDialog::btnSaveExitClick()
{
    if (!m_set->isActive()) {
        m_closing = true;
        done(QDialog::Rejected);
        return;
    }
    unbindAfterScroll();
    // The derived window's statements run in the same transaction as the set's changes, so they
    // are committed or rolled back together.
    const bool ok = DMVarnex().SaveCachedUpdates(
        m_formName, {m_set}, [this](vx::FbTransaction &tr) { saveStatements(tr); }, nullptr, false, this);
    if (!ok) {
        // Rolled back and reported; every change stays for the user to correct and save again.
        bindAfterScroll();
        return;
    }
    saved();
    // the shared set is whole again before the caller refreshes what it shows
    dropSystemFilter();
    m_reopen();
    m_closing = true;
    done(QDialog::Accepted);
}

// cancel() drops the row being edited and cancelUpdates() the posted but unsaved changes; both are
// needed to get back to the loaded state.
void ReferenceListDialog::btnCancelClick()
{
    unbindAfterScroll();
    if (m_set->isActive()) {
        m_set->cancel();
        m_set->cancelUpdates();
    }
    dropSystemFilter();
    // Set before done(), so a reject() arriving during the close does not start Cancel again.
    m_closing = true;
    done(QDialog::Rejected);
}

// Before the window has decided to close, Escape is routed through btnCancelClick to clean up the
// set; afterwards it goes straight to QDialog.
void ReferenceListDialog::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        vx::runGuarded([this] { btnCancelClick(); });
}
