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

// The digit of a group's checked button in saved settings: "1" for the first, "2" for the second...
inline QChar checkedDigit(std::initializer_list<QRadioButton *> group)
{
    int n = 1;
    for (QRadioButton *b : group) {
        if (b->isChecked())
            return QChar(u'0' + n);
        ++n;
    }
    return QLatin1Char('1');
}

// Checks the button a saved digit names ("1" the first ...); any other character leaves the group
// as it was. Returns whether a button was checked.
inline bool checkDigit(QChar digit, std::initializer_list<QRadioButton *> group)
{
    const int n = digit.unicode() - u'1';
    if (n < 0 || n >= int(group.size()))
        return false;
    group.begin()[n]->setChecked(true);
    return true;
}
