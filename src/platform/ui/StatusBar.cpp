/*
 * Keeps a list of labels beside the bar's own layout, so that panels can be found by index or by
 * name. The setters and getters go through panel(), which gives null for an unknown panel, and
 * then do nothing or return an empty text.
 */
#include "platform/ui/StatusBar.h"

namespace vx {

StatusBar::StatusBar(const QString &name, QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(name);
    setSizeGripEnabled(true);
}

QLabel *StatusBar::addPanel(const QString &name, int width)
{
    auto *label = new QLabel(this);
    // Unnamed panels are numbered from zero by position: the first one added is panel0.
    label->setObjectName(name.isEmpty() ? QStringLiteral("panel%1").arg(m_panels.size()) : name);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    if (width > 0)
        label->setFixedWidth(width);
    // The count so far is the insert position, which puts the new panel directly behind the
    // earlier ones.
    insertWidget(int(m_panels.size()), label);
    m_panels << label;
    return label;
}

QLabel *StatusBar::panel(const QString &name) const
{
    // With duplicate names the first panel added wins.
    for (QLabel *label : m_panels)
        if (label->objectName() == name)
            return label;
    return nullptr;
}

QString StatusBar::panelText(int index) const
{
    const QLabel *label = panel(index);
    return label ? label->text() : QString();
}

void StatusBar::setPanelText(int index, const QString &text)
{
    if (QLabel *label = panel(index))
        label->setText(text);
}

void StatusBar::setPanelText(const QString &name, const QString &text)
{
    if (QLabel *label = panel(name))
        label->setText(text);
}

void StatusBar::clearPanels()
{
    // The texts go; the panels and their widths stay.
    for (QLabel *label : m_panels)
        label->clear();
}

} // namespace vx
