#pragma once
// Option groups of the export and wizard windows: a titled group with its radio buttons one under
// the other, each named for the translation keys and the tests.
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

inline QGroupBox *optionGroup(QWidget *parent, const char *name, const QString &caption)
{
    auto *g = new QGroupBox(caption, parent);
    g->setObjectName(QLatin1String(name));
    new QVBoxLayout(g);
    return g;
}

inline QRadioButton *optionRadio(QGroupBox *group, const char *name, const QString &caption)
{
    auto *b = new QRadioButton(caption, group);
    b->setObjectName(QLatin1String(name));
    group->layout()->addWidget(b);
    return b;
}

// The "Records to Export" captions with their counts; the selection is offered only when there is one.
inline void setRecordCounts(QRadioButton *mainForm, QRadioButton *all, QRadioButton *selected, int mainFormItems,
                            int allItems, int selectedItems)
{
    mainForm->setText(mainForm->text() + QStringLiteral(" (%1)").arg(mainFormItems));
    all->setText(all->text() + QStringLiteral(" (%1)").arg(allItems));
    if (selectedItems != 0)
        selected->setText(selected->text() + QStringLiteral(" (%1)").arg(selectedItems));
    selected->setEnabled(selectedItems != 0);
}
