#pragma once
// The status bar of a window: text panels of fixed width from the left, addressed by index or
// name, from the left; permanent widgets (addPermanentWidget) go to the right.
#include <QLabel>
#include <QStatusBar>

namespace vx {

class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(const QString &name = QStringLiteral("StatusBarMain"), QWidget *parent = nullptr);

    // A text panel after the existing ones; width 0 lets it take its text's width.
    QLabel *addPanel(const QString &name = QString(), int width = 0);
    int panelCount() const { return int(m_panels.size()); }
    QLabel *panel(int index) const { return m_panels.value(index); }
    QLabel *panel(const QString &name) const;

    // Reading or writing a panel that does not exist gives or does nothing.
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    void setPanelText(const QString &name, const QString &text);
    void clearPanels();

private:
    QList<QLabel *> m_panels;
};

} // namespace vx
