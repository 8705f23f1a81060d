/*
 * Builds a form from the settings of a scanner source and tells which of them the user changed.
 * The constructor picks an editor by the type and constraint of each offered setting and files it
 * in m_editors under the setting's name; changedValues later reads the editors through editorValue
 * and compares them with the copy in m_settings. Nothing is sent to the scanner here: the caller
 * applies the changes after the dialog is accepted.
 */
#include "ScanSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vx {

namespace {

QString unitSuffix(ScanOption::Unit unit)
{
    switch (unit) {
    case ScanOption::Unit::Pixel: return QStringLiteral(" px");
    case ScanOption::Unit::Bit: return QStringLiteral(" bit");
    case ScanOption::Unit::Millimetre: return QStringLiteral(" mm");
    case ScanOption::Unit::Dpi: return QStringLiteral(" dpi");
    case ScanOption::Unit::Percent: return QStringLiteral(" %");
    case ScanOption::Unit::Microsecond: return QStringLiteral(" \u00b5s");
    default: return QString();
    }
}

// A value that could not be read is invalid and keeps its setting out; so does a count above 1, as
// an editor holds one value.
bool offered(const ScanOption &o)
{
    return o.active && o.settable && !o.advanced && o.count == 1 && o.value.isValid()
           && o.type != ScanOption::Type::Button && o.type != ScanOption::Type::Group;
}

} // namespace

ScanSettingsDialog::ScanSettingsDialog(const QString &sourceLabel, const QList<ScanOption> &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("ScanSettingsDialog"));
    setWindowTitle(sourceLabel);
    auto *root = new QVBoxLayout(this);
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *form = new QFormLayout(inner);
    for (const ScanOption &o : m_settings) {
        if (o.type == ScanOption::Type::Group) {
            if (!o.title.isEmpty()) {
                // Escaped, since the bold tags make the label rich text and a title with < or &
                // would be read as markup.
                auto *heading = new QLabel(QStringLiteral("<b>%1</b>").arg(o.title.toHtmlEscaped()));
                form->addRow(heading);
            }
            continue;
        }
        if (!offered(o))
            continue;
        QWidget *editor = nullptr;
        const QString suffix = unitSuffix(o.unit);
        if (o.type == ScanOption::Type::Bool) {
            auto *c = new QCheckBox;
            c->setChecked(o.value.toBool());
            editor = c;
        } else if (o.constraint == ScanOption::Constraint::List) {
            auto *c = new QComboBox;
            // The bare value travels as item data: the list shows "300 dpi" while currentData
            // gives 300.
            for (const QVariant &v : o.choices)
                c->addItem(v.toString() + (o.type == ScanOption::Type::String ? QString() : suffix), v);
            // Stays -1 when the present value is not among the choices; the box then shows no
            // selection, and changedValues skips it until the user picks one. The 1 is added
            // because qFuzzyCompare does not work against zero.
            int at = -1;
            for (int i = 0; i < o.choices.size() && at < 0; ++i)
                if (o.type == ScanOption::Type::String ? o.choices[i].toString() == o.value.toString()
                                                       : qFuzzyCompare(o.choices[i].toDouble() + 1, o.value.toDouble() + 1))
                    at = i;
            c->setCurrentIndex(at);
            editor = c;
        } else if (o.type == ScanOption::Type::Int) {
            auto *s = new QSpinBox;
            // The range goes first: a new spin box ends at 99 and would cut a value of 300 down to
            // that.
            s->setRange(o.constraint == ScanOption::Constraint::Range ? int(o.minimum) : INT_MIN,
                        o.constraint == ScanOption::Constraint::Range ? int(o.maximum) : INT_MAX);
            if (o.step > 0)
                s->setSingleStep(int(o.step));
            s->setSuffix(suffix);
            s->setValue(o.value.toInt());
            editor = s;
        } else if (o.type == ScanOption::Type::Fixed) {
            auto *s = new QDoubleSpinBox;
            s->setDecimals(2);
            // Without a range, the limits are those of SANE's 16.16 fixed-point numbers.
            s->setRange(o.constraint == ScanOption::Constraint::Range ? o.minimum : -32768.0,
                        o.constraint == ScanOption::Constraint::Range ? o.maximum : 32767.0);
            if (o.step > 0)
                s->setSingleStep(o.step);
            s->setSuffix(suffix);
            s->setValue(o.value.toDouble());
            editor = s;
        } else {
            editor = new QLineEdit(o.value.toString());
        }
        editor->setObjectName(o.name);
        editor->setToolTip(o.description);
        m_editors.insert(o.name, editor);
        form->addRow(o.title.isEmpty() ? o.name : o.title, editor);
    }
    area->setWidget(inner);
    root->addWidget(area, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
    resize(460, 520);
}

// The kind of the editor decides the type of the answer: bool, int, double, text, or the choice as
// it was listed. A name with no editor gives an invalid value.
QVariant ScanSettingsDialog::editorValue(const ScanOption &o) const
{
    QWidget *w = m_editors.value(o.name);
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentData();
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return s->value();
    if (auto *s = qobject_cast<QDoubleSpinBox *>(w))
        return s->value();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return QVariant();
}

// The map is sorted by name, so a caller for whom the order matters has to walk settings() and
// look the names up here.
QVariantMap ScanSettingsDialog::changedValues() const
{
    QVariantMap out;
    for (const ScanOption &o : m_settings) {
        if (!m_editors.contains(o.name))
            continue;
        const QVariant v = editorValue(o);
        if (!v.isValid())
            continue;
        const bool same = o.type == ScanOption::Type::Fixed ? qFuzzyCompare(v.toDouble() + 1, o.value.toDouble() + 1)
                                                            : v == o.value;
        if (!same)
            out.insert(o.name, v);
    }
    return out;
}

} // namespace vx
