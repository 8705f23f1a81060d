#pragma once
#include "platform/scan/Scanner.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>

class QWidget;

namespace vx {

// The settings window of a scanner source, built from the settings it describes: a choice list for
// a setting with fixed values (mode, source, resolutions of some devices), a number box for a range
// (resolution, scan area), a tick for a switch, a text box for free text. Only active settings that
// can be set and hold one value are offered; the advanced ones are left out.
class ScanSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ScanSettingsDialog(const QString &sourceLabel, const QList<ScanOption> &settings, QWidget *parent = nullptr);

    const QList<ScanOption> &settings() const { return m_settings; }
    // The editor of a setting by its name (null when it is not offered).
    QWidget *editor(const QString &name) const { return m_editors.value(name); }
    // The settings whose values differ from those shown at the start, by name.
    QVariantMap changedValues() const;

private:
    QVariant editorValue(const ScanOption &o) const;

    QList<ScanOption> m_settings;
    QHash<QString, QWidget *> m_editors;
};

} // namespace vx
