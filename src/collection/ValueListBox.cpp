/*
 * Makes editable drop-downs and fills them from a column of a lookup set, which ValueListSource
 * picks through member pointers, so one routine serves different lists.
 */
#include "collection/ValueListBox.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnexList.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FreeTextList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

QComboBox *freeTextListBox(QWidget *parent, const char *name, int limit)
{
    return vx::newFreeTextList(parent, QLatin1String(name), limit);
}

void fillValueListBox(QComboBox *box, const ValueListSource &source)
{
    vx::AppContext &ctx = vx::AppContext::current();
    TDMVarnexList *lists = ctx.DMVarnexList;
    // A box left empty is tried again on the next call.
    if (!lists || !box || box->count() > 0)
        return;
    vx::DataSet *set = lists->*source.set;
    if (!set)
        return;
    if (!set->isActive())
        (lists->*source.open)(true);
    const QString typed = box->currentText();
    // The first item added to an empty box becomes current and overwrites the edit text, hence the
    // silent restore below.
    const QSignalBlocker quiet(box);
    const int column = set->fieldIndex(QLatin1String(source.column));
    for (int r = 0; column >= 0 && r < set->recordCount(); ++r)
        if (const QString v = set->valueAt(r, column).toString(); !v.isEmpty())
            box->addItem(v);
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}
