/*
 * Takes snapshots of combo indexes and label texts through guarded pointers, so restore() skips
 * widgets destroyed in between.
 */
#include "forms/KeptChoices.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

KeptChoices::KeptChoices() = default;
// Defined here, where QSignalBlocker is complete; the header only forward-declares it.
KeptChoices::~KeptChoices() = default;

void KeptChoices::hold(QComboBox *combo, bool Remember)
{
    if (!combo)
        return;
    m_blockers.push_back(std::make_unique<QSignalBlocker>(combo));
    if (Remember)
        remember(combo);
}

void KeptChoices::remember(QComboBox *combo)
{
    if (combo)
        m_items.append({combo, combo->currentIndex()});
}

void KeptChoices::remember(QLabel *label)
{
    if (label)
        m_texts.append({label, label->text()});
}

void KeptChoices::restore()
{
    // An index of -1 (nothing chosen) passes the test and clears the selection again.
    for (const auto &[combo, index] : std::as_const(m_items))
        if (combo && index < combo->count())
            combo->setCurrentIndex(index);
    for (const auto &[label, text] : std::as_const(m_texts))
        if (label)
            label->setText(text);
}
