#pragma once
#include "DataSet.h"

#include <QObject>
#include <QPointer>
#include <QVector>
#include <functional>

class QWidget;

namespace vx {

// Binds editor widgets to fields of a DataSet's current row. Each editor shows its field's value
// whenever the cursor moves or the row changes; a value the user types is written into the row
// when the editor finishes (focus leaves, Enter), when commit() is called, and before the set
// posts. Supported editors: QLineEdit, QPlainTextEdit, QTextEdit, QCheckBox, QSpinBox,
// QDoubleSpinBox, QComboBox (editable: text; otherwise the current text), DateField (its date,
// null for none), QDateEdit, QDateTimeEdit, QLabel (shows only). Others bind through the generic overload.
class DataLink : public QObject {
    Q_OBJECT
public:
    explicit DataLink(DataSet *dataSet, QObject *parent = nullptr);
    ~DataLink() override;

    DataSet *dataSet() const { return m_ds.data(); }

    void bind(QWidget *editor, const QString &field);
    // A widget of any kind: read shows a value, write returns the widget's value; call
    // notifyEdited(editor) when the user changes it.
    void bind(QWidget *editor, const QString &field, std::function<void(const QVariant &)> show,
              std::function<QVariant()> read);
    void unbind(QWidget *editor);
    void notifyEdited(QWidget *editor);

    // Writes every editor the user changed since it last showed the row (the editor being typed
    // in included) into the row, putting the set in edit state when needed.
    void commit();
    bool isModified() const;
    // Shows the current row again in every editor, dropping typed values not yet written.
    void refresh();

signals:
    // A value typed into editor could not be written into its field; message says why.
    void commitFailed(QWidget *editor, const QString &message);

private:
    struct Binding {
        QPointer<QWidget> editor;
        int field = -1;
        std::function<void(const QVariant &)> show;
        std::function<QVariant()> read;
        bool modified = false;
    };
    void showAll();
    void commitOne(Binding &b);
    void commitFromSignal(QWidget *editor);
    Binding *find(QWidget *editor);

    QPointer<DataSet> m_ds; // the set may go first
    QVector<Binding> m_bindings;
    int m_committer = 0;
    bool m_showing = false;
};

} // namespace vx
