/*
 * Carries values both ways between editor widgets and the current row of a data set. Signals of
 * the set lead to showAll, which fills the editors with m_showing set and their signals blocked,
 * so that filling is not taken for typing. A widget's edit signal leads to notifyEdited, which
 * marks the binding modified and puts the set in edit state. commitOne later reads the widget and
 * calls setValue; it is reached from the widget's finishing signal, from commit(), or from the
 * committer that the set runs at the start of post().
 */
#include "DataLink.h"

#include "platform/ui/DateField.h"
#include "platform/ui/MoneyEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>

namespace vx {

DataLink::DataLink(DataSet *dataSet, QObject *parent) : QObject(parent), m_ds(dataSet)
{
    connect(m_ds, &DataSet::currentChanged, this, &DataLink::showAll);
    connect(m_ds, &DataSet::reset, this, &DataLink::showAll);
    // The signal carries a position in the view, so a change to another row leaves the editors
    // alone.
    connect(m_ds, &DataSet::rowChanged, this, [this](int row) {
        if (row == m_ds->position())
            showAll();
    });
    connect(m_ds, &DataSet::stateChanged, this, [this] {
        // a cancelled edit shows the stored values again
        if (!m_ds->isEditing())
            showAll();
    });
    m_committer = m_ds->addEditorCommitter([this] { commit(); });
}

DataLink::~DataLink()
{
    // The committer captures this, so it has to leave the set before the link goes. If the set
    // went first, the QPointer is null and there is nothing to take back.
    if (m_ds)
        m_ds->removeEditorCommitter(m_committer);
}

DataLink::Binding *DataLink::find(QWidget *editor)
{
    for (Binding &b : m_bindings)
        if (b.editor == editor)
            return &b;
    return nullptr;
}

// An earlier binding of the same editor is dropped first, so an editor feeds one field at a time.
// An empty read makes the binding show only: notifyEdited and commitOne both pass over it.
void DataLink::bind(QWidget *editor, const QString &field, std::function<void(const QVariant &)> show,
                    std::function<QVariant()> read)
{
    const int f = m_ds ? m_ds->fieldIndex(field) : -1;
    if (f < 0 || !m_ds)
        throw DataSetError(QStringLiteral("%1: Field '%2' not found.").arg(m_ds->objectName(), field));
    unbind(editor);
    Binding b;
    b.editor = editor;
    b.field = f;
    b.show = std::move(show);
    b.read = std::move(read);
    m_bindings.append(b);
    connect(editor, &QObject::destroyed, this, [this, editor] { unbind(editor); });
    if (m_ds->isActive())
        showAll();
}

// The order of the tests matters: DateField and MoneyEdit are line edits too, and the QLineEdit
// branch would take them and store their plain text. Text areas, spin boxes, combo boxes and date
// edits are only marked modified here; their value waits for commit().
void DataLink::bind(QWidget *editor, const QString &field)
{
    auto edited = [this, editor] { notifyEdited(editor); };
    if (auto *e = qobject_cast<DateField *>(editor)) {
        // the typed text is read first, so a date typed just before a save is not lost
        bind(editor, field, [e](const QVariant &v) { e->setDate(v.toDate()); },
             [e]() -> QVariant {
                 e->takeTyped();
                 return e->date().isValid() ? QVariant(e->date()) : QVariant();
             });
        connect(e, &DateField::dateChanged, this, edited);
        connect(e, &QLineEdit::textEdited, this, edited);
        connect(e, &QLineEdit::editingFinished, this, [this, editor] { commitFromSignal(editor); });
    } else if (auto *e = qobject_cast<MoneyEdit *>(editor)) {
        // the typed text is read first; a field shown and left keeps the stored number itself
        bind(editor, field, [e](const QVariant &v) { e->setValue(v); },
             [e]() -> QVariant {
                 // a refused text is never written as another number: the form holds back
                 if (!e->takeTyped())
                     throw DataSetError(e->refusal());
                 return e->value();
             });
        connect(e, &QLineEdit::textEdited, this, edited);
        connect(e, &QLineEdit::editingFinished, this, [this, editor] { commitFromSignal(editor); });
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        bind(editor, field, [e](const QVariant &v) { e->setText(v.isValid() ? v.toString() : QString()); },
             [e]() -> QVariant { return e->text(); });
        connect(e, &QLineEdit::textEdited, this, edited);
        connect(e, &QLineEdit::editingFinished, this, [this, editor] { commitFromSignal(editor); });
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(editor)) {
        bind(editor, field, [e](const QVariant &v) { e->setPlainText(v.isValid() ? v.toString() : QString()); },
             [e]() -> QVariant { return e->toPlainText(); });
        connect(e, &QPlainTextEdit::textChanged, this, edited);
    } else if (auto *e = qobject_cast<QTextEdit *>(editor)) {
        bind(editor, field, [e](const QVariant &v) { e->setPlainText(v.isValid() ? v.toString() : QString()); },
             [e]() -> QVariant { return e->toPlainText(); });
        connect(e, &QTextEdit::textChanged, this, edited);
    } else if (auto *e = qobject_cast<QCheckBox *>(editor)) {
        bind(editor, field, [e](const QVariant &v) { e->setChecked(v.toBool()); },
             [e]() -> QVariant { return e->isChecked(); });
        // A toggle is a finished edit, so the value is written at once instead of waiting for the
        // focus to leave.
        connect(e, &QCheckBox::toggled, this, [this, editor] {
            notifyEdited(editor);
            commitFromSignal(editor);
        });
    } else if (auto *e = qobject_cast<QSpinBox *>(editor)) {
        bind(editor, field, [e](const QVariant &v) { e->setValue(v.toInt()); },
             [e]() -> QVariant { return e->value(); });
        connect(e, &QSpinBox::valueChanged, this, edited);
    } else if (auto *e = qobject_cast<QDoubleSpinBox *>(editor)) {
        bind(editor, field, [e](const QVariant &v) { e->setValue(v.toDouble()); },
             [e]() -> QVariant { return e->value(); });
        connect(e, &QDoubleSpinBox::valueChanged, this, edited);
    } else if (auto *e = qobject_cast<QComboBox *>(editor)) {
        bind(editor, field, [e](const QVariant &v) {
                 const QString text = v.isValid() ? v.toString() : QString();
                 // In a fixed list, findText gives -1 for a text that is not among the items, and
                 // the box then shows no selection.
                 if (e->isEditable())
                     e->setEditText(text);
                 else
                     e->setCurrentIndex(e->findText(text));
             },
             [e]() -> QVariant { return e->currentText(); });
        connect(e, &QComboBox::currentTextChanged, this, edited);
    } else if (auto *e = qobject_cast<QDateTimeEdit *>(editor)) {
        const bool dateOnly = qobject_cast<QDateEdit *>(editor) != nullptr;
        // This widget cannot be blank, so a null shows as its minimum date. That date is not
        // written back by showing alone, since a binding is read only after the user changed it.
        bind(editor, field, [e](const QVariant &v) {
                 if (v.typeId() == QMetaType::QDateTime)
                     e->setDateTime(v.toDateTime());
                 else
                     e->setDate(v.toDate().isValid() ? v.toDate() : e->minimumDate());
             },
             [e, dateOnly]() -> QVariant { return dateOnly ? QVariant(e->date()) : QVariant(e->dateTime()); });
        connect(e, &QDateTimeEdit::dateTimeChanged, this, edited);
    } else if (auto *e = qobject_cast<QLabel *>(editor)) {
        bind(editor, field, [e](const QVariant &v) { e->setText(v.isValid() ? v.toString() : QString()); }, {});
    } else {
        throw DataSetError(QStringLiteral("No binding for the editor '%1'.").arg(editor->objectName()));
    }
}

void DataLink::unbind(QWidget *editor)
{
    // When the editor is being destroyed its QPointer may already be null, so cleared entries are
    // dropped along with the one asked for. i steps back after a removal because the next entry
    // has moved into the freed place.
    for (int i = 0; i < m_bindings.size(); ++i)
        if (m_bindings[i].editor == editor || !m_bindings[i].editor)
            m_bindings.remove(i--);
}

void DataLink::notifyEdited(QWidget *editor)
{
    if (m_showing)
        return;
    Binding *b = find(editor);
    if (!b || !b->read)
        return;
    // Set before edit(), so that a showAll raised while the set enters edit state keeps the typed
    // text.
    b->modified = true;
    if (m_ds && m_ds->isActive() && !m_ds->isEditing() && !m_ds->isEmpty())
        m_ds->edit();
}

void DataLink::commitOne(Binding &b)
{
    if (!b.modified || !b.read || !b.editor || !m_ds)
        return;
    if (!m_ds->isActive() || m_ds->isEmpty())
        return;
    if (!m_ds->isEditing())
        m_ds->edit();
    const QVariant v = b.read();
    m_ds->setValue(b.field, v); // raises on a value the field cannot take; the editor stays modified
    // Cleared only after setValue: its rowChanged can run showAll, which passes over an editor
    // still marked modified.
    b.modified = false;
}

// Called from a widget's signal: an error must not travel back into Qt, so it is handed on.
void DataLink::commitFromSignal(QWidget *editor)
{
    Binding *b = find(editor);
    if (!b || !b->modified)
        return;
    try {
        commitOne(*b);
    } catch (const std::exception &e) {
        // Looked up again, because code run by the commit may have changed the bindings and left b
        // pointing nowhere.
        b = find(editor);
        if (b)
            b->modified = true; // the typed value stays in the editor to be corrected
        const auto *d = dynamic_cast<const DataSetError *>(&e);
        emit commitFailed(editor, d ? d->message() : QString::fromUtf8(e.what()));
    }
}

// Stops at the first value refused. Editors before it are already written into the row, those
// after it stay modified, and the exception goes on to the caller; in post() it arrives before the
// row's status is touched.
void DataLink::commit()
{
    for (int i = 0; i < m_bindings.size(); ++i) {
        try {
            commitOne(m_bindings[i]);
        } catch (...) {
            // the editor whose value cannot be written is the one to correct
            if (QWidget *editor = m_bindings[i].editor; editor && editor->isVisible())
                editor->setFocus();
            throw;
        }
    }
}

bool DataLink::isModified() const
{
    return std::any_of(m_bindings.cbegin(), m_bindings.cend(), [](const Binding &b) { return b.modified; });
}

void DataLink::refresh()
{
    // The flags go first, or showAll would keep the typed values while the set is editing.
    for (Binding &b : m_bindings)
        b.modified = false;
    showAll();
}

void DataLink::showAll()
{
    if (!m_ds)
        return;
    m_showing = true;
    // A closed or empty set hands the editors an invalid value, which a line edit shows as blank.
    const bool active = m_ds->isActive() && !m_ds->isEmpty();
    for (Binding &b : m_bindings) {
        if (!b.editor)
            continue;
        if (b.modified && m_ds->isEditing())
            continue; // keep what is being typed until it is written
        b.modified = false;
        const QSignalBlocker block(b.editor);
        b.show(active ? m_ds->value(b.field) : QVariant());
    }
    m_showing = false;
}

} // namespace vx
