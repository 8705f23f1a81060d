#include "platform/ui/FreeTextList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>

namespace vx {

void makeFreeTextList(QComboBox *box)
{
    if (!box)
        return;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(15);
    // The box's own completer fills the rest of the first matching value into the line and keeps it
    // when the focus leaves; and, being case-insensitive, it makes the box swap a typed text for a
    // listed one that differs only in case. Suggestions come from a completer of our own instead,
    // which the box does not know of.
    const QPointer<QCompleter> own = box->completer();
    box->setCompleter(nullptr);
    delete own.data();
    auto *suggest = new QCompleter(box->model(), box);
    suggest->setObjectName(QStringLiteral("freeTextSuggestions"));
    suggest->setCompletionMode(QCompleter::PopupCompletion);
    suggest->setCaseSensitivity(Qt::CaseInsensitive);
    suggest->setCompletionColumn(box->modelColumn());
    suggest->setMaxVisibleItems(15);
    suggest->setWidget(box);
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, suggest, [box, suggest](const QString &text) {
        if (suggest->model() != box->model())
            suggest->setModel(box->model());
        suggest->setCompletionColumn(box->modelColumn());
        if (text.isEmpty()) {
            suggest->popup()->hide();
            return;
        }
        suggest->setCompletionPrefix(text);
        suggest->complete();
    });
    // the suggestion chosen with the arrow keys shows in the line, so leaving keeps what is shown
    QObject::connect(suggest, qOverload<const QString &>(&QCompleter::highlighted), box,
                     [box](const QString &chosen) { box->setEditText(chosen); });
    // a picked suggestion is the value, as a pick from the drop-down is
    QObject::connect(suggest, qOverload<const QString &>(&QCompleter::activated), box, [box](const QString &picked) {
        const int at = box->findText(picked, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (at >= 0)
            box->setCurrentIndex(at);
        box->setEditText(picked);
    });
}

QComboBox *newFreeTextList(QWidget *parent, const QString &name, int maxLength)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    makeFreeTextList(box);
    if (maxLength > 0)
        box->lineEdit()->setMaxLength(maxLength);
    return box;
}

} // namespace vx
