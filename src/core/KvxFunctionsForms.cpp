// Form helpers: disabling controls around long work, captions as hints, key state.
#include "core/KvxFunctions.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace {

// Disabling and enabling touch only a form's direct children and rely on Qt to pass the state down
// to the widgets inside. The hint setters instead visit the whole tree, the given control
// included, through depthFirst and pick their widgets by class in the visitor. No earlier state is
// remembered, so enabling also switches on a direct child that was disabled before the work began.
void setDirectChildrenEnabled(QWidget *form, bool enabled)
{
    if (!form)
        return;
    const auto children = form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        if (!w->isWindow())
            w->setEnabled(enabled);
}

// Children before their parent.
template <typename F>
void depthFirst(QWidget *w, F &&visit)
{
    if (!w)
        return;
    const auto children = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *c : children)
        depthFirst(c, visit);
    visit(w);
}

// A doubled "&&" is a literal ampersand and is parked as \x01 while the single ones go: "&Save &&
// Close" gives "Save & Close".
QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

} // namespace

void DisableFormControls(QWidget *RibbonForm, QWidget *Form)
{
    setDirectChildrenEnabled(RibbonForm, false);
    setDirectChildrenEnabled(Form, false);
}

void EnableFormControls(QWidget *RibbonForm, QWidget *Form)
{
    setDirectChildrenEnabled(RibbonForm, true);
    setDirectChildrenEnabled(Form, true);
}

void SetLabelHints(QWidget *Control)
{
    depthFirst(Control, [](QWidget *w) {
        // Compares the exact class because qobject_cast would accept subclasses too; it also makes
        // the static_cast below valid.
        if (w->metaObject() != &QLabel::staticMetaObject)
            return; // plain labels only, not data-bound ones
        auto *l = static_cast<QLabel *>(w);
        if (l->text().size() >= 50)
            l->setToolTip(QString());
        else
            l->setToolTip(l->text());
    });
}

void SetButtonHints(QWidget *Control)
{
    depthFirst(Control, [](QWidget *w) {
        auto *b = qobject_cast<QAbstractButton *>(w);
        if (!b)
            return;
        auto *push = qobject_cast<QPushButton *>(w);
        // Other QAbstractButton kinds, such as tool buttons, keep their own tool tips.
        if (!push && !qobject_cast<QRadioButton *>(w) && !qobject_cast<QCheckBox *>(w))
            return;
        const QString caption = withoutMnemonic(b->text()).trimmed();
        b->setToolTip(caption.isEmpty() ? QString() : caption);
        if (push && !push->menu())
            push->setFocusPolicy(Qt::NoFocus);
    });
}

bool IsCtrlDown()
{
    // Asks for the keys' present state; keyboardModifiers() would give the state as of the last
    // event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool IsShiftDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}
