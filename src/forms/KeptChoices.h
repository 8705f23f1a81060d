#pragma once
// What a form keeps of its combos and labels while their texts are made again (another language,
// renamed custom fields): the item chosen in each combo and the text of each label, put back by
// restore(). Held combos also keep their change signals back until the object goes, also when the
// work in between raises, so no change handler reloads anything meanwhile.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QSignalBlocker;

class KeptChoices {
public:
    KeptChoices();
    ~KeptChoices();
    KeptChoices(const KeptChoices &) = delete;
    KeptChoices &operator=(const KeptChoices &) = delete;

    // Holds the combo's change signals back (and remembers its item with Remember).
    void hold(QComboBox *combo, bool Remember = false);
    void remember(QComboBox *combo);
    void remember(QLabel *label);
    // Puts the remembered items (where the combo still has as many) and texts back.
    void restore();

private:
    std::vector<std::unique_ptr<QSignalBlocker>> m_blockers;
    QList<QPair<QPointer<QComboBox>, int>> m_items;
    QList<QPair<QPointer<QLabel>, QString>> m_texts;
};
