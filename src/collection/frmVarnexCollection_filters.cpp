// The browser's filter commands: Clear Filter, the filter-builder bar and dialog, the advanced
// sort, and the quick filters' field lists for the settings window.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "collection/frmVarnexListFilterBuilder.h"
#include "collection/frmVarnexMultiSelectFieldsSortGrid.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/CollectionSortLists.h"
#include "forms/CollectionFilterPanel.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FilterBuilder.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

// Creates the filter and sort commands and keeps the filter-builder condition in step across its
// text, saved criteria, bar and check box. Clearing, building, switching or closing a filter first
// updates that state and then calls ReloadPage, so the state must be complete before the reload.
// The check box's signal is blocked wherever code sets it, since its handler reloads too. Sorting
// rebuilds the three sort lists and passes through ResortPage, which chooses between sorting in
// memory and reading the page again.
void TfrmVarnexCollection::CreateFilterCommands()
{
    const auto make = [this](QAction *&action, const char *name, const QString &caption, void (TfrmVarnexCollection::*handler)()) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        // The shortcut works only while the focus is in the browser or a child of it, and only
        // because addAction ties the action to this widget.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, vx::guard(this, handler));
    };
    make(acnClearSearch, "acnClearSearch", QStringLiteral("Clear Filter"), &TfrmVarnexCollection::acnClearSearchExecute);
    acnClearSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    make(acnAdvancedSort, "acnAdvancedSort", QStringLiteral("Advanced Sort"), &TfrmVarnexCollection::acnAdvancedSortExecute);
    make(acnFilterBuilder, "acnFilterBuilder", QStringLiteral("Filter Builder"),
         &TfrmVarnexCollection::acnFilterBuilderExecute);
    connect(FFilterPanel->btnFilterBuilderCustomize, &QPushButton::clicked, acnFilterBuilder, &QAction::trigger);
    connect(chkFilterBuilderEnabled, &QCheckBox::toggled, this,
            vx::guard([this] { chkFilterBuilderEnabledPropertiesEditValueChanged(); }));
    connect(FFilterPanel->imgbtnFilterBuilderClose, &QToolButton::clicked, this,
            vx::guard(this, &TfrmVarnexCollection::imgbtnFilterBuilderCloseMouseDown));
}

void TfrmVarnexCollection::SetFilterOptions()
{
    FFilterPanel->SetFilterOptions();
}

void TfrmVarnexCollection::ClearViewBySelections()
{
    FStatusLists->clearTicks();
}

void TfrmVarnexCollection::acnClearSearchExecute()
{
    // With no filter in force the panel and both filter strings are still emptied, but the page is
    // not read again. isHidden() tells whether the bar itself was hidden, so a parent that is not
    // showing does not count.
    if (!FMainFilterActive && FFilterPanel->panFilterBuilder->isHidden() && !FQuickFilterActive) {
        FFilterPanel->ResetFilters();
        FFilterString.clear();
        FFilterPanel->FFilterString.clear();
        return;
    }
    FFilterPanel->ResetFilters();
    FFilterString.clear();
    FFilterPanel->FFilterString.clear();
    DropFilterBuilder();
    if (FQuickFilterActive)
        ClearViewBySelections();
    ReloadPage();
    FStatusLists->SetFilterCaption();
}

// --- the filter builder -------------------------------------------------------------------------------

void TfrmVarnexCollection::DropFilterBuilder()
{
    // Only state and display are reset here; the caller decides on the reload. Clear Filter goes
    // on to reload, while the close button does so only if the condition was in force.
    FFilterBuilderText.clear();
    FmsFilterBuilder.clear();
    FFilterPanel->panFilterBuilder->hide();
    {
        const QSignalBlocker quiet(chkFilterBuilderEnabled);
        chkFilterBuilderEnabled->setChecked(false);
    }
    FFilterPanel->labFilterBuilderText->clear();
    FFilterPanel->labFilterBuilderText->setToolTip(QString());
}

void TfrmVarnexCollection::acnFilterBuilderExecute()
{
    TfrmVarnexListFilterBuilder dialog(fbtMain, vx::dialogParent());
    if (!FmsFilterBuilder.isEmpty())
        dialog.FilterBuilder->loadCriteria(FmsFilterBuilder);
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    const QString text = dialog.FilterText().trimmed();
    // An accepted but unchanged condition also leaves the check box alone, so one that was
    // switched off stays off.
    if (text == FFilterBuilderText.trimmed())
        return; // the same condition: nothing to load
    FFilterPanel->panFilterBuilder->show();
    {
        // FFilterBuilderText still holds the previous condition here. An unblocked toggle would
        // reload the page with it before the new text is stored below.
        const QSignalBlocker quiet(chkFilterBuilderEnabled);
        chkFilterBuilderEnabled->setChecked(true);
    }
    FFilterPanel->labFilterBuilderText->setText(dialog.FilterCaption().trimmed());
    FFilterPanel->labFilterBuilderText->setToolTip(FFilterPanel->labFilterBuilderText->text());
    FFilterBuilderText = text;
    FmsFilterBuilder = dialog.FilterBuilder->saveCriteria();
    ReloadPage();
}

void TfrmVarnexCollection::chkFilterBuilderEnabledPropertiesEditValueChanged()
{
    if (FFilterBuilderText.trimmed().isEmpty())
        return;
    ReloadPage();
}

void TfrmVarnexCollection::imgbtnFilterBuilderCloseMouseDown()
{
    // Read before DropFilterBuilder, which clears both the text and the tick.
    const bool inForce = !FFilterBuilderText.trimmed().isEmpty() && chkFilterBuilderEnabled->isChecked();
    DropFilterBuilder();
    if (!inForce)
        return;
    ReloadPage();
}

// --- sorting ------------------------------------------------------------------------------------------

void TfrmVarnexCollection::ResortPage()
{
    // With a page from 1 to 100 the limit is 99: 40 matches are sorted in memory, while 250 are
    // read again, because sorting the loaded rows alone would not bring the right ones onto the
    // page.
    if (FRecCount <= dbeParItemsTo->value() - dbeParItemsFrom->value()) {
        // every match is on the page: sorted in memory
        if (FSortFields.isEmpty())
            ClearDataSetSort(tabCollectionList);
        else
            SortDataSet(tabCollectionList, FSortFields, FSortDescFields, false, true);
    } else {
        // Pending repaints get through, but clicks and keys wait, so no second command starts
        // ahead of the reload.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ReloadPage();
    }
    SetSortFieldsStyle(FSortFields);
}

void TfrmVarnexCollection::acnAdvancedSortExecute()
{
    TfrmVarnexMultiSelectFieldsSortGrid dialog(vx::dialogParent());
    dialog.FGridView = tvListDetails;
    dialog.FSortFields = FSortFields;
    dialog.FSortDescFields = FSortDescFields;
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    const CollectionSortFlags flags = CollectionSortFlagsOfSettings();
    // Cleared only after the dialog is accepted, so Cancel keeps the old sort. Accepting with no
    // fields leaves FSortFields empty, and ResortPage then clears the sort.
    FSortFields.clear();
    FSortAscFields.clear();
    FSortDescFields.clear();
    for (const auto &[field, descending] : dialog.SelectedFields()) {
        // Two fields can lead to the same key; the first one chosen wins. Each key therefore
        // stands once in FSortFields and in just one of the two direction lists.
        const QString key = CollectionSortKey(field, flags);
        if (key.isEmpty() || FSortFields.contains(key))
            continue;
        FSortFields << key;
        (descending ? FSortDescFields : FSortAscFields) << key;
    }
    ResortPage();
}
