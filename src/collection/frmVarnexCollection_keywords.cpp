// The browser's keyword commands for the current item and for the selected items, and the two
// view commands of the record group: the filter panel's toggle and the cards' automatic width.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "core/BusyWindows.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/CollectionFilterPanel.h"
#include "forms/frmVarnexMultiSelectKeywords.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/SaveUpdates.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using vx::DataSet;

namespace {

const QString kId = QStringLiteral("ID");
const QString kKeyId = QStringLiteral("KEY_ID");
// Both edit paths write this column on the page row in the same save as the keyword links.
const QString kStamp = QStringLiteral("RECORD_LAST_COLNECT_DATA_EDIT");

// The view-by list's index of "Keywords".
constexpr int kViewByKeywords = 5;

} // namespace

// Needs tsKeywords and FFilterPanel to exist already: the first is the button's parent and
// supplies the layout, the second is the sender of the signal connected at the end.
void TfrmVarnexCollection::CreateKeywordCommands()
{
    // The action member is taken by reference, so the call fills the form's own pointer; the form
    // is the parent and deletes the action. The handler runs through vx::guard, as the button's
    // does.
    const auto make = [this](QAction *&action, const char *name, const QString &caption, void (TfrmVarnexCollection::*handler)()) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, vx::guard(this, handler));
    };
    make(acnEditKeywords, "acnEditKeywords", QStringLiteral("Edit Keyword"), &TfrmVarnexCollection::acnEditKeywordsExecute);
    make(acnAdvancedSearch, "acnAdvancedSearch", QStringLiteral("Advanced Filter"), &TfrmVarnexCollection::acnAdvancedSearchExecute);
    // the keyword tab's own button
    btnKeywordsEdit = new QPushButton(QStringLiteral("Edit Keywords..."), tsKeywords);
    btnKeywordsEdit->setObjectName(QStringLiteral("btnKeywordsEdit"));
    connect(btnKeywordsEdit, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexCollection::btnKeywordsEditClick));
    // Index 1 puts the button second in the tab's layout. The cast gives null when the layout is
    // missing or of another kind, and the insertion is then skipped.
    if (auto *layout = qobject_cast<QVBoxLayout *>(tsKeywords->layout()))
        layout->insertWidget(1, btnKeywordsEdit, 0, Qt::AlignLeft);
    // the ribbon's button follows the panel, whoever opens or closes it
    connect(FFilterPanel, &CollectionFilterPanel::openedChanged, this,
            [this](bool opened) { SetRibbonButtonDown(vx::CollectionRibbonButton::btnCollectionAdvancedSearch, opened); });
}

void TfrmVarnexCollection::acnEditKeywordsExecute()
{
    EditKeywords();
}

void TfrmVarnexCollection::btnKeywordsEditClick()
{
    EditKeywords();
}

// The action and the tab's button both end here, so the choice between the two edit paths is made
// in one place.
void TfrmVarnexCollection::EditKeywords()
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return;
    // With 0 or 1 selected records the current row is edited and the picker starts from its
    // keywords; from 2 on, one set of choices is applied to all selected items.
    const int count = SelectedRecordCount();
    if (count < 2)
        EditKeywordsSingle();
    else
        EditKeywordsMulti(count);
}

// Both edit paths call this last, with the items whose links were saved. After a failed save the
// multi path passes an empty set, and no list is rebuilt.
void TfrmVarnexCollection::KeywordsSaved(const QSet<qint64> &AItems)
{
    if (AItems.isEmpty())
        return;
    DMVarnexList().SetDataSetKeywordsInColl(true);
    if (GetViewByIndex() == kViewByKeywords)
        RefrestDataSetFilteredBy(true);
}

// Replaces the links of the current item as a whole: the stored links tick the picker, and after
// OK all cached link rows are removed and one is appended for each selected keyword. Links and
// stamp are then handed over in one save.
void TfrmVarnexCollection::EditKeywordsSingle()
{
    DataSet &page = *tabCollectionList;
    const QVariant id = page.value(kId);
    if (id.isNull())
        return;
    // the links of exactly this item, as stored now
    SetDataSetAssignedKeywords();
    bool saved = false;
    {
        // The enclosing block ends the two guards before the links are read again below, and the
        // early return on Cancel releases them as well.
        vx::ControlsDisabled offKeywords(*tabKeywords);
        vx::ControlsDisabled offPage(page);
        QStringList tagged;
        const int key = tabKeywords->fieldIndex(kKeyId);
        for (int r = 0; key >= 0 && r < tabKeywords->recordCount(); ++r)
            tagged << tabKeywords->valueAt(r, key).toString().trimmed();
        const std::unique_ptr<TfrmVarnexMultiSelectKeywords> picker = TfrmVarnexMultiSelectKeywords::CreateListID(&tagged, 0);
        if (vx::Dialogs::exec(picker.get()) != QDialog::Accepted)
            return;
        TDMVarnex &dm = DMVarnex();
        try {
            // Removing a row shortens the set, so the loop always takes the first row and runs
            // until none is left instead of counting an index.
            while (!tabKeywords->isEmpty()) {
                tabKeywords->first();
                tabKeywords->remove();
            }
            const DataSet &keywords = *picker->tabKeywords;
            const int kid = keywords.fieldIndex(kId), name = keywords.fieldIndex(QStringLiteral("NAME"));
            const int selected = keywords.fieldIndex(QStringLiteral("SELECTED"));
            for (int r = 0; r < keywords.recordCount(); ++r) {
                // The set was emptied just before, so locate can only find a row appended in this
                // loop; a keyword listed twice is linked once.
                if (keywords.valueAt(r, selected).toInt() != 1 || tabKeywords->locate(kKeyId, keywords.valueAt(r, kid)))
                    continue;
                tabKeywords->append();
                tabKeywords->setValue(QStringLiteral("COL_ID"), id);
                tabKeywords->setValue(kKeyId, keywords.valueAt(r, kid));
                tabKeywords->setValue(QStringLiteral("KEY_NAME"), keywords.valueAt(r, name));
                tabKeywords->post();
            }
            // stamped also when every keyword was taken away
            page.edit();
            page.setValue(kStamp, QDateTime::currentDateTime());
            page.post();
            // saved becomes true only through this result. An exception skips the assignment, so a
            // throw and a returned false both reach the clean-up below.
            saved = dm.SaveCachedUpdates(objectName(), {tabKeywords, &page}, {}, nullptr, false, this);
        } catch (const std::exception &) {
            vx::Dialogs::error(this, dm.ApplyErrorText(objectName(), vx::exceptionMessage(std::current_exception())));
        }
        if (!saved) {
            // nothing was written: the page row keeps its stored stamp, the links are read again below
            for (DataSet *set : {tabKeywords, &page}) {
                // An exception between edit or append and post leaves a row open. That row is
                // cancelled first, then cancelUpdates drops the changes already posted to the
                // cache.
                if (set->isEditing())
                    set->cancel();
                set->cancelUpdates();
            }
        }
    }
    SetDataSetAssignedKeywords();
    tabKeywords->first();
    if (saved)
        KeywordsSaved({id.toLongLong()});
}

// Applies the picker's choices to all items in one transaction. Deletions run at once as
// statements; new links and stamps collect in the caches of tabInsertKeywords and the page and are
// applied after the loop, in the same transaction.
void TfrmVarnexCollection::EditKeywordsMulti(int ACount)
{
    DataSet &page = *tabCollectionList;
    QStringList ids = ACount < 1 ? QStringList() : SelectedItemIDs();
    if (ids.isEmpty())
        ids << page.value(kId).toString();
    // Declared outside the block because KeywordsSaved needs it after the guards have ended.
    QSet<qint64> changedItems;
    {
        vx::ControlsDisabled offInsert(*tabInsertKeywords);
        vx::ControlsDisabled offPage(page);
        const std::unique_ptr<TfrmVarnexMultiSelectKeywords> picker = TfrmVarnexMultiSelectKeywords::CreateListID(nullptr, 1);
        if (vx::Dialogs::exec(picker.get()) != QDialog::Accepted)
            return;
        // the keywords set on (1) or off (0); greyed ones stay as they are on every item
        QList<std::pair<QVariant, bool>> chosen;
        const DataSet &keywords = *picker->tabKeywords;
        const int kid = keywords.fieldIndex(kId), selected = keywords.fieldIndex(QStringLiteral("SELECTED"));
        for (int r = 0; r < keywords.recordCount(); ++r) {
            const QVariant s = keywords.valueAt(r, selected);
            // The null test has to come first: toInt gives 0 for a null value, so a greyed keyword
            // would otherwise count as switched off.
            if (!s.isNull() && (s.toInt() == 1 || s.toInt() == 0))
                chosen << std::pair{keywords.valueAt(r, kid), s.toInt() == 1};
        }
        const bool removeExisting = picker->chkRemoveKeywords->isChecked();
        // With the remove box ticked an empty choice is still a command: it takes all keywords
        // from the items.
        if (chosen.isEmpty() && !removeExisting)
            return;

        TDMVarnex &dm = DMVarnex();
        // tabInsertKeywords serves as a buffer for new links: the query supplies the table's
        // columns, and the rows to store are appended in the loop below.
        tabInsertKeywords->close();
        tabInsertKeywords->setUpdateTable(QStringLiteral("BAN_COL_KEY_LINK"));
        tabInsertKeywords->setKeyFields({kId});
        tabInsertKeywords->setGenerator(kId, QStringLiteral("BAN_COL_KEY_LINK_ID_GEN"));
        tabInsertKeywords->setConnection(dm.ADConnection1.get());
        tabInsertKeywords->onReconcileError = dm.ReconcileHandler();
        tabInsertKeywords->open(QStringLiteral("SELECT    * FROM    BAN_COL_KEY_LINK WHERE    (ID = -1)"));
        // A handler the page already has is kept.
        if (!page.onReconcileError)
            page.onReconcileError = dm.ReconcileHandler();

        KvxBusyGuard busy(vx::dialogParent(), this, vx::IBusyService::Kind::Progress,
                          RS(SiLang::rsEditingRecords));
        // The extra 5 percent stands for the saving step: with 100 items the maximum is 105, the
        // loop ends at 100 and the commit moves it to 105.
        busy.window().setProgressMaximum(int(ids.size() * 1.05));
        // Stamping moves the page's cursor from item to item. The scroll handler is detached
        // meanwhile, and the bookmark brings the cursor back at the end.
        vx::HandlerDetach noScroll(page.afterScroll);
        const vx::Bookmark at = page.bookmark();
        dm.FReconcileErrors.clear();
        try {
            // The transaction lives inside the try block, so it has ended before the catch block
            // runs and the error dialog waits for the user.
            vx::FbTransaction tr(*dm.ADConnection1);
            // statements prepared once, the item (and keyword) bound: any number of items
            vx::FbStatement removeAll(tr, QStringLiteral("DELETE FROM BAN_COL_KEY_LINK WHERE COL_ID = ?"));
            vx::FbStatement removeOne(tr, QStringLiteral("DELETE FROM BAN_COL_KEY_LINK WHERE (COL_ID = ?) AND (KEY_ID = ?)"));
            vx::FbStatement linked(tr, QStringLiteral("SELECT KEY_ID FROM BAN_COL_KEY_LINK WHERE (COL_ID = ?)"));
            QSet<qint64> stamped;
            for (const QString &text : ids) {
                const qint64 item = text.toLongLong();
                bool changed = false;
                // The keywords the item already has. It stays empty when all links are removed
                // first, so every keyword set on is then added anew.
                QSet<qint64> has;
                if (removeExisting) {
                    removeAll.bind(0, item);
                    removeAll.execute();
                    changed = true;
                } else {
                    linked.bind(0, item);
                    linked.execute();
                    while (linked.fetch())
                        has.insert(linked.value(0).toLongLong());
                    // The statement is executed again for the next item, so its cursor is closed
                    // here.
                    linked.closeCursor();
                }
                for (const auto &[keyword, on] : chosen) {
                    if (on) {
                        // Example: an item has keywords 4 and 7, the choice is 7 and 9 on, 4 off.
                        // 7 is skipped, 9 appended and 4 deleted. With the remove box ticked, both
                        // old links go and 7 and 9 are appended.
                        if (has.contains(keyword.toLongLong()))
                            continue;
                        tabInsertKeywords->append();
                        tabInsertKeywords->setValue(QStringLiteral("COL_ID"), item);
                        tabInsertKeywords->setValue(kKeyId, keyword);
                        tabInsertKeywords->post();
                        // Remembered at once, so a keyword that came twice in the choice would not
                        // be linked twice.
                        has.insert(keyword.toLongLong());
                        changed = true;
                    } else if (!removeExisting) {
                        removeOne.bind(0, item);
                        removeOne.bind(1, keyword);
                        removeOne.execute();
                        changed = true;
                    }
                }
                if (changed) {
                    changedItems.insert(item);
                    // An identifier that occurs twice in the list is stamped once.
                    if (!stamped.contains(item) && page.locate(kId, item)) {
                        page.edit();
                        page.setValue(kStamp, QDateTime::currentDateTime());
                        page.post();
                        stamped.insert(item);
                    }
                }
                busy.window().setProgressPosition(busy.window().progressPosition() + 1);
                // Events are handled every 30 items, so the progress window can repaint without
                // slowing each step.
                if (busy.window().progressPosition() % 30 == 0)
                    QCoreApplication::processEvents();
            }
            busy.window().setStatus(
                RS(SiLang::rsSavingRecords));
            QCoreApplication::processEvents();
            // One failed row in either set throws before the commit, so links and stamps are
            // stored together or not at all.
            for (DataSet *set : {tabInsertKeywords, &page})
                if (const int failed = set->applyUpdates(tr); failed > 0)
                    throw vx::ApplyFailedError(set, failed);
            // The caches are marked as stored only after the database has committed; the other way
            // round, a failing commit would leave nothing for cancelUpdates to take back.
            tr.commit();
            tabInsertKeywords->commitUpdates();
            page.commitUpdates();
            busy.window().setProgressPosition(int(ids.size() * 1.05));
        } catch (const std::exception &) {
            // rolled back: no link and no stamp of any item changed
            changedItems.clear();
            const QString message = vx::exceptionMessage(std::current_exception());
            for (DataSet *set : {tabInsertKeywords, &page}) {
                if (set->isEditing())
                    set->cancel();
                set->cancelUpdates();
            }
            vx::Dialogs::error(this, dm.ApplyErrorText(objectName(), message));
        }
        dm.FReconcileErrors.clear();
        if (page.bookmarkValid(at))
            page.gotoBookmark(at);
    }
    // The links were changed through other sets and statements, so the keyword tab reads those of
    // the current item again.
    SetDataSetAssignedKeywords();
    KeywordsSaved(changedItems);
    FocusGrid();
}

// Only the panel is told. The ribbon button follows through the openedChanged connection made in
// CreateKeywordCommands.
void TfrmVarnexCollection::acnAdvancedSearchExecute()
{
    FFilterPanel->imgbtnFilterMouseDown();
}
