/*
 * Passes one set to the shared cached save under the form's object name and discards its changes
 * on failure.
 */
#include "forms/ListCommandSave.h"

#include "data/DataModuleVarnex.h"
#include "platform/dataset/DataSet.h"

#include <QWidget>

bool saveListCommand(QWidget *form, vx::DataSet &set)
{
    if (DMVarnex().SaveCachedUpdates(form->objectName(), {&set}, {}, nullptr, false, form))
        return true;
    set.cancel();
    set.cancelUpdates();
    return false;
}
