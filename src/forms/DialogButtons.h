#pragma once
// The row of buttons at the foot of a small dialog: right-aligned, in the order given.
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include <initializer_list>

struct DialogButton {
    QPushButton **button;
    const char *name;
    const char *caption;
};

inline void addDialogButtons(QWidget *owner, QBoxLayout *root, std::initializer_list<DialogButton> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (const DialogButton &b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.caption), owner);
        (*b.button)->setObjectName(QLatin1String(b.name));
        row->addWidget(*b.button);
    }
    root->addLayout(row);
}
