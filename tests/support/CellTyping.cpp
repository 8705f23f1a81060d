/*
 * Types keys into a cell by real key events, looking the cell's editor up again before each key
 * because an earlier key may have opened it.
 */
#include "CellTyping.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

namespace vxtest {

bool typeIntoCell(QAbstractItemView *table, const QModelIndex &cell, const QString &keys)
{
    table->setCurrentIndex(cell);
    for (const QChar ch : keys) {
        QWidget *editor = table->indexWidget(cell);
        QWidget *target = !editor ? table : editor->focusProxy() ? editor->focusProxy() : editor;
        QTest::keyClick(target, ch.toLatin1());
        // Lets pending events run before the editor is looked up again.
        QApplication::processEvents();
    }
    QWidget *editor = table->indexWidget(cell);
    if (!editor)
        return false;
    QTest::keyClick(editor->focusProxy() ? editor->focusProxy() : editor, Qt::Key_Return);
    QApplication::processEvents();
    return !table->indexWidget(cell);
}

} // namespace vxtest
