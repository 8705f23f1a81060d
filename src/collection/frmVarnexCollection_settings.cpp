// The browser's user settings, the layouts of its grid views and the view buttons of the ribbon.
#include "collection/BrowserSettingsKeys.h"
#include "collection/frmVarnexCollection.h"
#include "forms/CollectionFilterPanel.h"

#include "collection/CollectionGridColumns.h"
#include "core/KvxSettings.h"
#include "data/CollectionQuery.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridView.h"
#include "platform/ui/SchemeColors.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QFile>
#include <QFrame>
#include <QSplitter>
#include <QStackedWidget>

namespace {

// ManageUserSettings keeps all its keys in this one section, both when it reads and when it
// writes.
const QString kSection = QStringLiteral("Collection");

// A number read from the settings file; text that is no number counts as missing.
int ReadNumber(const vx::IniFile &ini, const QString &key, int defaultValue)
{
    // toInt clears ok for empty text as well as for words, so a blank value also ends in
    // defaultValue instead of becoming 0.
    bool ok = false;
    const int value = ini.readString(kSection, key).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// Any number other than 0 reads as true, so "1" and "-1" both switch a flag on. A word such as
// "yes" is no number and gives defaultValue.
bool ReadFlag(const vx::IniFile &ini, const QString &key, bool defaultValue)
{
    bool ok = false;
    const int value = ini.readString(kSection, key).trimmed().toInt(&ok);
    return ok ? value != 0 : defaultValue;
}

// Takes a list apart at the semicolons, trims each entry and removes one pair of double quotes
// around it. The text "NAME" ; ;NAME_SORT, with quotes around the first entry only, becomes the
// two entries NAME and NAME_SORT.
QStringList SplitList(const QString &text)
{
    QStringList out;
    for (QString s : text.split(u';', Qt::SkipEmptyParts)) {
        s = s.trimmed();
        // The length test keeps a lone quote from counting as its own opening and closing mark.
        if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
            s = s.mid(1, s.size() - 2);
        // SkipEmptyParts drops only entries with no characters at all; those made of blanks or of
        // two quotes turn empty here and need this second test.
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

// A file that cannot be opened gives empty text, the same as an empty file, so callers need no
// separate case for a layout file that does not exist yet.
QString ReadText(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The layout file appears whole or not at all: a full disk or a crash keeps the earlier one, and
// the user is told with the other settings.
bool WriteText(const QString &fileName, const QString &text)
{
    return vx::writeTextFile(fileName, text);
}

} // namespace

// Names the keys that ManageUserSettings reads and writes. A new setting has to be added in three
// places: here, in the reading branch and in the writing branch.
QStringList browserSettingsKeys()
{
    QStringList keys{QStringLiteral("DETAILS"), QStringLiteral("DETAILS_BOTTOM"), QStringLiteral("CARD1_AUTO_WIDTH"),
                     QStringLiteral("CARD2_AUTO_WIDTH"), QStringLiteral("MAIN_DATASET_SORT_FIELDS"),
                     QStringLiteral("MAIN_DATASET_SORT_ASC_FIELDS"), QStringLiteral("MAIN_DATASET_SORT_DESC_FIELDS"),
                     QStringLiteral("VIEW"), QStringLiteral("PICTURE_QUALITY"), QStringLiteral("QUANTITIES_HIDE_EMPTY_RECORDS"),
                     QStringLiteral("QUANTITIES_CHANGE_STATUSES")};
    // The DETAIL keys count the views from 1 while the code counts them from 0, so DETAIL1 belongs
    // to view 0 and DETAIL4 to view 3.
    for (int v = 1; v <= 4; ++v)
        keys << QStringLiteral("DETAIL%1_SHOW_GRID_LINES").arg(v);
    for (int v = 1; v <= 2; ++v)
        keys << QStringLiteral("DETAIL%1_SHOW_INDICATOR").arg(v);
    // The PICTURE keys carry the view number itself, without the shift of the DETAIL keys:
    // PICTURE1 is view 1. View 0 is the plain table, which has no picture size and therefore no
    // key.
    for (int v = 1; v <= 3; ++v)
        keys << QStringLiteral("PICTURE%1_SIZE").arg(v);
    return keys;
}

// Action 1 reads the settings file into the form and action 0 writes the form's state back; other
// values do nothing, nor does an empty file name. Both branches must use the same keys and the
// same meaning for each, or a setting will not survive a restart.
void TfrmVarnexCollection::ManageUserSettings(int AAction)
{
    const QString file = Settings().IniGeneralUserSettings;
    if (file.isEmpty() || (AAction != 0 && AAction != 1))
        return;
    vx::IniFile ini(file);
    if (AAction == 1) {
        panRightDetail->setVisible(ReadFlag(ini, QStringLiteral("DETAILS"), true));
        panBottomDetail->setVisible(ReadFlag(ini, QStringLiteral("DETAILS_BOTTOM"), true));
        SetCardAutoWidth(gvCardDetails, ReadFlag(ini, QStringLiteral("CARD1_AUTO_WIDTH"), false));
        SetCardAutoWidth(gvCardPicture, ReadFlag(ini, QStringLiteral("CARD2_AUTO_WIDTH"), false));
        // SetGridLines takes the view number from 0 while the key counts from 1, hence v + 1 in
        // the name only.
        for (int v = 0; v < 4; ++v)
            SetGridLines(v, ReadFlag(ini, QStringLiteral("DETAIL%1_SHOW_GRID_LINES").arg(v + 1), true));
        for (int v = 0; v < 2; ++v) {
            // One stored flag drives both the indicator and the quick customization of a table
            // view, so the writing branch needs to store only the indicator.
            const bool on = ReadFlag(ini, QStringLiteral("DETAIL%1_SHOW_INDICATOR").arg(v + 1), false);
            GridView(v)->setIndicatorVisible(on);
            GridView(v)->setQuickCustomization(on);
        }
        // Sort keys from the file are kept only when they are known columns or sort keys.
        const auto sortList = [&](const char *key, const QString &def) {
            // The default goes through the same splitting and filtering as stored text, so it must
            // itself be a semicolon list of known fields.
            return KnownCollectionSortFields(SplitList(ini.readString(kSection, QLatin1String(key), def)));
        };
        // With nothing stored the browser sorts by NAME upwards: NAME stands in the full list and
        // in the ascending list, and the descending list is empty. SetSortFieldsStyle later reads
        // the descending list to choose the direction of a column's mark.
        FSortFields = sortList("MAIN_DATASET_SORT_FIELDS", QStringLiteral("NAME"));
        FSortAscFields = sortList("MAIN_DATASET_SORT_ASC_FIELDS", QStringLiteral("NAME"));
        FSortDescFields = sortList("MAIN_DATASET_SORT_DESC_FIELDS", QString());
        const int view = ReadNumber(ini, QStringLiteral("VIEW"), gvDetailsPicture);
        // a view out of range leaves the design's view, with no view button down
        FViewChosen = view >= 0 && view <= 3;
        // The pages of dbgList are addressed by view number, so their order has to match the
        // numbers 0 to 3 used for the views.
        if (FViewChosen)
            dbgList->setCurrentIndex(view);
        for (int v = 1; v < 4; ++v) {
            // A missing size reads as 0, which is the small picture. A stored number outside 0 to
            // 2 is skipped and the view keeps the size it has.
            const int size = ReadNumber(ini, QStringLiteral("PICTURE%1_SIZE").arg(v), 0);
            if (size >= 0 && size <= 2)
                SetPictureSize(v, size);
        }
        // Quality 0 is the small and 1 the large one, as SetButtons shows them; large is the
        // default.
        const int quality = ReadNumber(ini, QStringLiteral("PICTURE_QUALITY"), 1);
        if (quality == 0 || quality == 1)
            SetPictureQuality(quality);
        // the two options of the quantities, without running what a change of them runs
        for (const auto &[box, key] : {std::pair{chkQuantitesHide, "QUANTITIES_HIDE_EMPTY_RECORDS"},
                                       std::pair{chkQuantitesChangeStatuses, "QUANTITIES_CHANGE_STATUSES"}}) {
            // The blocker lives for one pass of the loop, so each box sends signals again as soon
            // as its own tick is set.
            const QSignalBlocker quiet(box);
            box->setChecked(ReadFlag(ini, QLatin1String(key), false));
        }
        // Reading ends here, so loading the settings does not write to the file.
        return;
    }
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // form around it is not shown, and saving at such a moment would store an open panel as
    // closed.
    ini.writeBool(kSection, QStringLiteral("DETAILS"), !panRightDetail->isHidden());
    ini.writeBool(kSection, QStringLiteral("DETAILS_BOTTOM"), !panBottomDetail->isHidden());
    ini.writeBool(kSection, QStringLiteral("CARD1_AUTO_WIDTH"), tvListCardDetails->cardAutoWidth());
    ini.writeBool(kSection, QStringLiteral("CARD2_AUTO_WIDTH"), tvListCardPicture->cardAutoWidth());
    ini.writeBool(kSection, QStringLiteral("DETAIL1_SHOW_GRID_LINES"), tvListDetails->showGridLines());
    ini.writeBool(kSection, QStringLiteral("DETAIL2_SHOW_GRID_LINES"), tvListDetailsPicture->showGridLines());
    // For the two card views the grid line setting means the card borders, so keys 3 and 4 read
    // another property than keys 1 and 2. SetButtons makes the same distinction.
    ini.writeBool(kSection, QStringLiteral("DETAIL3_SHOW_GRID_LINES"), tvListCardDetails->cardBorders());
    ini.writeBool(kSection, QStringLiteral("DETAIL4_SHOW_GRID_LINES"), tvListCardPicture->cardBorders());
    ini.writeBool(kSection, QStringLiteral("DETAIL1_SHOW_INDICATOR"), tvListDetails->indicatorVisible());
    ini.writeBool(kSection, QStringLiteral("DETAIL2_SHOW_INDICATOR"), tvListDetailsPicture->indicatorVisible());
    ini.writeString(kSection, QStringLiteral("MAIN_DATASET_SORT_FIELDS"), FSortFields.join(u';'));
    ini.writeString(kSection, QStringLiteral("MAIN_DATASET_SORT_ASC_FIELDS"), FSortAscFields.join(u';'));
    ini.writeString(kSection, QStringLiteral("MAIN_DATASET_SORT_DESC_FIELDS"), FSortDescFields.join(u';'));
    // ShownGridView can be negative when no view is shown; 0 is stored then, so that the next
    // start finds a view in range.
    ini.writeInteger(kSection, QStringLiteral("VIEW"), qMax(0, ShownGridView()));
    for (int v = 1; v < 4; ++v)
        ini.writeInteger(kSection, QStringLiteral("PICTURE%1_SIZE").arg(v), PictureSize(v));
    ini.writeInteger(kSection, QStringLiteral("PICTURE_QUALITY"), PictureQuality());
    ini.writeBool(kSection, QStringLiteral("QUANTITIES_HIDE_EMPTY_RECORDS"), chkQuantitesHide->isChecked());
    ini.writeBool(kSection, QStringLiteral("QUANTITIES_CHANGE_STATUSES"), chkQuantitesChangeStatuses->isChecked());
    ini.updateFile();
}

// The order is part of the contract. Entries 0 to 3 are the browser's views under their view
// numbers, entries 4 to 6 are reached as 3 + AWhich in ManageGridLayouts, and the cumulative sums
// come last. The names form the section names in the layout files, so renaming one cuts it off
// from the layouts already stored.
QList<std::pair<QString, vx::GridView *>> TfrmVarnexCollection::LayoutViews() const
{
    return {{QStringLiteral("tvListDetails"), tvListDetails},
            {QStringLiteral("tvListDetailsPicture"), tvListDetailsPicture},
            {QStringLiteral("tvListCardDetails"), tvListCardDetails},
            {QStringLiteral("tvListCardPicture"), tvListCardPicture},
            {QStringLiteral("tvQuantites"), dbgQuantites},
            {QStringLiteral("tvPurchased"), dbgPurchased},
            {QStringLiteral("tvSales"), dbgSales},
            {QStringLiteral("tvCumulative"), dbgCumulative}};
}

// Writing and reading both build the section name here, so the two cannot drift apart: tvSales is
// kept under frmVarnexCollection.tvSales.
QString TfrmVarnexCollection::LayoutSection(const QString &AView)
{
    return QStringLiteral("frmVarnexCollection.") + AView;
}

// Looks for the view's layout under its full section name first and under the grid's object name
// second. When neither is found it returns false and leaves the grid untouched.
bool TfrmVarnexCollection::RestoreViewLayout(vx::GridView *AGrid, const QString &AView, const QString &AText)
{
    // Files of earlier versions keep the browser's views under the grid's bare name.
    std::optional<vx::GridLayout> layout = vx::gridLayoutFromText(AText, LayoutSection(AView));
    if (!layout)
        layout = vx::gridLayoutFromText(AText, AGrid->objectName());
    if (!layout)
        return false;
    AGrid->applyLayout(*layout);
    return true;
}

// Mode 0 stores the present layouts as the user's. Mode 1 stores them as the defaults and then
// applies the user's. Mode 2 brings defaults back for the view chosen by AWhich, which the other
// modes ignore. Other modes change nothing.
void TfrmVarnexCollection::ManageGridLayouts(int AMode, int AWhich)
{
    const QString user = Settings().IniGridUserSettings;
    const QString factory = Settings().IniGridUserSettingsDefault;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Each view's section is put into the text left by the view before it, so the file is read
        // once and written once, after the last view. An empty file name means there is nowhere to
        // store, and nothing is done.
        const auto storeAll = [this](const QString &file) {
            if (file.isEmpty())
                return;
            QString text = ReadText(file);
            for (const auto &[name, grid] : LayoutViews())
                text = vx::replaceIniSection(text, LayoutSection(name),
                                             vx::gridLayoutToText(LayoutSection(name), grid->currentLayout()));
            WriteText(file, text);
        };
        switch (AMode) {
        case 0:
            storeAll(user);
            break;
        case 1: {
            // The defaults must be taken before the user's layouts are applied below. In the other
            // order the user's own changes would be stored as the defaults and mode 2 could no
            // longer undo them.
            storeAll(factory);
            // Without a user file the text is empty, no section is found and the views stay as
            // they are.
            const QString text = user.isEmpty() ? QString() : ReadText(user);
            for (const auto &[name, grid] : LayoutViews())
                RestoreViewLayout(grid, name, text);
            break;
        }
        case 2: {
            // one view (0 the active view of the page, 1 quantities, 2 purchases, 3 sales), then the
            // cumulative sums
            if (factory.isEmpty() || AWhich < 0 || AWhich > 3)
                break;
            const QString text = ReadText(factory);
            const auto views = LayoutViews();
            // AWhich 1, 2 and 3 become entries 4, 5 and 6 of LayoutViews: quantities, purchases
            // and sales. For 0 the number of the shown view is the entry itself.
            const int index = AWhich == 0 ? ShownGridView() : 3 + AWhich;
            // The range test also covers a negative ShownGridView, when there is no view to
            // restore.
            if (index >= 0 && index < views.size())
                RestoreViewLayout(views.at(index).second, views.at(index).first, text);
            RestoreViewLayout(dbgCumulative, QStringLiteral("tvCumulative"), text);
            break;
        }
        default:
            break;
        }
    } catch (...) {
        // layout storage errors leave the views as they are
    }
    // Qt keeps override cursors on a stack, so each one set needs one restore. The breaks in the
    // switch and the catch above all lead here; a return placed inside the try block would leave
    // the wait cursor on.
    QApplication::restoreOverrideCursor();
}

// Marks the sorted columns of the two table views with an arrow and a background. ASortFields says
// which columns are sorted, FSortDescFields which of them run downwards. Names are compared
// without regard to case. The card views are left out.
void TfrmVarnexCollection::SetSortFieldsStyle(const QStringList &ASortFields)
{
    QStringList upper;
    for (const QString &f : ASortFields)
        upper << f.trimmed().toUpper();
    for (int v = 0; v < 2; ++v) {
        vx::GridView *view = GridView(v);
        // The column changes of one view are bracketed by beginUpdate and endUpdate, which must
        // stay paired.
        view->beginUpdate();
        for (int c = 0; c < view->columnCount(); ++c) {
            const vx::GridColumn &col = view->column(c);
            const QString field = col.field.toUpper();
            // sort keys stand for the columns they sort
            const bool sorted = upper.contains(field) || upper.contains(field + QStringLiteral("_SORT"))
                                || (field == QLatin1String("WORLD_PAPER_MONEY_NUMBER")
                                    && upper.contains(QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K")));
            // the key the column sorts by decides its direction (NAME_SORT for NAME, ...)
            const bool descending = FSortDescFields.contains(col.field, Qt::CaseInsensitive)
                                    || FSortDescFields.contains(col.field + QStringLiteral("_SORT"), Qt::CaseInsensitive)
                                    || FSortDescFields.contains(col.field + QStringLiteral("_K"), Qt::CaseInsensitive);
            const vx::GridSortMark mark =
                !sorted ? vx::GridSortMark::None : (descending ? vx::GridSortMark::Descending : vx::GridSortMark::Ascending);
            // The invalid colour takes the background away again from a column that is no longer
            // sorted.
            const QColor background = sorted ? vx::sortedColumnBackground(palette()) : QColor();
            // Only columns that differ are set again. The change is made on a copy, so that the
            // column's other properties go back into the view unchanged.
            if (col.sortMark != mark || col.background != background) {
                vx::GridColumn changed = col;
                changed.sortMark = mark;
                changed.background = background;
                view->setColumn(c, changed);
            }
        }
        view->endUpdate();
    }
}

// The background of sorted columns is derived from the palette, so a change of palette has to mark
// them anew. The test of FQuery covers palette events that arrive while there is no query.
void TfrmVarnexCollection::changeEvent(QEvent *event)
{
    TKvxTDIChildForm::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && FQuery)
        SetSortFieldsStyle(FQuery->sortFields());
}

// --- ribbon buttons --------------------------------------------------------------------------------

vx::RibbonItem *TfrmVarnexCollection::ribbonItem(vx::CollectionRibbonButton Button) const
{
    // Gives null while no module frame is set, so callers must test the item before they use it.
    return FModuleFrame ? FModuleFrame->ribbonItem(Button) : nullptr;
}

void TfrmVarnexCollection::SetRibbonButtonDown(vx::CollectionRibbonButton Button, bool Down)
{
    if (vx::RibbonItem *item = ribbonItem(Button))
        item->setDown(Down);
}

// An action that belongs to this form is switched together with its ribbon item, so its menu
// entries and shortcuts follow. An action with another parent is left alone and only the item
// changes.
void TfrmVarnexCollection::SetRibbonButtonEnabled(vx::CollectionRibbonButton Button, bool Enabled)
{
    vx::RibbonItem *item = ribbonItem(Button);
    if (!item)
        return;
    if (QAction *action = item->boundAction(); action && action->parent() == this)
        action->setEnabled(Enabled);
    item->setEnabled(Enabled);
}

void TfrmVarnexCollection::SetModuleFrame(vx::IModuleFrame *Frame)
{
    // The frame has to be stored first, because ribbonItem looks the buttons up through it. With a
    // null frame each lookup gives null and nothing is bound.
    FModuleFrame = Frame;
    using B = vx::CollectionRibbonButton;
    // Ties each ribbon button to the action it triggers. The buttons that choose a view are not
    // bound here, although SetButtons sets their state.
    const std::pair<B, QAction *> bindings[] = {
        {B::btnCollectionShowDetail, acnShowDetail},
        {B::btnCollectionShowDetailsBottom, acnShowDetailsBottom},
        {B::btnCollectionShowGridLines, acnShowGridLines},
        {B::btnCollectionShowIndicator, acnShowIndicator},
        {B::btnCollectionGridShowFooter, acnGridShowFooter},
        {B::btnCollectionAutoWidth, acnAutoWidth},
        {B::btnGridPictureSmall, acnGridPictureSmall},
        {B::btnGridPictureMedium, acnGridPictureMedium},
        {B::btnGridPictureLarge, acnGridPictureLarge},
        {B::btnGridPictureQualitySmall, acnGridPictureQualitySmall},
        {B::btnGridPictureQualityLarge, acnGridPictureQualityLarge},
        {B::btnExportDataToTXT, acnExportDataToTXT},
        {B::btnImportDataFromTXT, acnImportDataFromTXT},
        {B::btnImportDataFromDatabase, acnImportDataFromDatabase},
        {B::btnImportFromColnectAccount, acnImportFromColnectAccount},
        {B::btnExportDataToHTML, acnExportDataToHTML},
        {B::btnExportImages, acnExportImages},
        {B::btnCollectionPurchaseAddMulti, acnPurchaseAddMulti},
        {B::btnCollectionSaleAddMulti, acnSaleAddMulti},
        {B::btnExportViewXLSX, acnExportViewXLSX},
        {B::btnExportViewXML, acnExportViewXML},
        {B::btnExportViewHTML, acnExportViewHTML},
        {B::btnExportViewJPG, acnExportViewJPG},
        {B::btnExportViewBMP, acnExportViewBMP},
        {B::btnCollectionPrintPreview, acnPrintPreview},
        {B::btnCollectionPrintCurrentView, acnPrintCurrentView},
        {B::btnCollectionPrintCurrentViewCumulative, acnPrintCurrentViewCumulative},
        {B::btnCollectionAddSingle, acnAddSingle},
        {B::btnCollectionAddSingleClone, acnAddSingleClone},
        {B::btnCollectionEditSingle, acnEditSingle},
        {B::btnCollectionDelete, acnDelete},
        {B::btnCollectionAddWebSearch, acnAddWebSearch},
        {B::btnCollectionEditKeywords, acnEditKeywords},
        {B::btnCollectionAdvancedSearch, acnAdvancedSearch},
        {B::btnCollectionUpdateRecordsWeb, acnUpdateRecordsWeb},
        {B::btnCollectionColnectDataSend, acnColnectDataSend},
        {B::btnCollectionGoToColnect, acnGoToColnect},
        {B::btnCollectionClearSearch, acnClearSearch},
        {B::btnCollectionFilterBuilder, acnFilterBuilder},
        {B::btnCollectionAdvancedSort, acnAdvancedSort},
        {B::btnCollectionGridRestoreDefaults, acnGridRestoreDefaults},
        {B::btnCollectionGridViewColumnCustomization, acnGridViewColumnCustomization},
        {B::btnCollectionEditMulti, acnEditMulti},
        {B::btnCollectionEditMultiQuantites, acnEditMultiQuantites},
        {B::btnCollectionEditMultiTable, acnEditMultiTable},
    };
    for (const auto &[button, action] : bindings)
        if (vx::RibbonItem *item = ribbonItem(button))
            item->bind(action);
    // The items now show this form's actions, so their down and enabled states must be brought in
    // line with the form at once. This reads the filter panel and the detail panels, which must
    // exist by then.
    SetButtons(-1);
}

// At most one of the three buttons ends up down; a size outside 0 to 2 releases all of them.
void TfrmVarnexCollection::SetPictureSizeButtons(int ASize)
{
    using B = vx::CollectionRibbonButton;
    SetRibbonButtonDown(B::btnGridPictureSmall, ASize == 0);
    SetRibbonButtonDown(B::btnGridPictureMedium, ASize == 1);
    SetRibbonButtonDown(B::btnGridPictureLarge, ASize == 2);
}

// Brings the view buttons of the ribbon in line with the shown view and the panels. It only reads
// the form's state, so it can be called after any change. Values other than -1 and 0 are ignored,
// and without a shown view the buttons stay as they are.
void TfrmVarnexCollection::SetButtons(int ARefreshType)
{
    if (ARefreshType != -1 && ARefreshType != 0)
        return;
    using B = vx::CollectionRibbonButton;
    const int view = ShownGridView();
    vx::GridView *grid = GridView(view);
    if (!grid)
        return;
    // tables: indicator and footer; cards: automatic width; lines for both
    const bool table = view == gvDetails || view == gvDetailsPicture;
    // The plain table is the one view without a picture size, so the size choice is disabled for
    // it.
    SetRibbonButtonEnabled(B::btnSubCollectionPictureSize, view != gvDetails);
    SetRibbonButtonEnabled(B::btnCollectionShowGridLines, true);
    SetRibbonButtonDown(B::btnCollectionShowGridLines, table ? grid->showGridLines() : grid->cardBorders());
    SetRibbonButtonEnabled(B::btnCollectionAutoWidth, !table);
    // A button that does not apply to the view is also released, so that a disabled button does
    // not stay pressed with the state of the view shown before.
    SetRibbonButtonDown(B::btnCollectionAutoWidth, !table && grid->cardAutoWidth());
    SetRibbonButtonEnabled(B::btnCollectionShowIndicator, table);
    SetRibbonButtonDown(B::btnCollectionShowIndicator, table && grid->indicatorVisible());
    SetRibbonButtonEnabled(B::btnCollectionGridShowFooter, table);
    SetRibbonButtonDown(B::btnCollectionGridShowFooter, table && grid->footerVisible());
    // PictureSize is asked only for views that have one. In the plain table the three size buttons
    // keep their last state.
    if (view != gvDetails)
        SetPictureSizeButtons(PictureSize(view));
    SetRibbonButtonDown(B::btnCollectionShowDetail, !panRightDetail->isHidden());
    SetRibbonButtonDown(B::btnCollectionAdvancedSearch, FFilterPanel->IsOpened());
    // The bottom panel can be shown yet collapsed; its button is down only when the panel is
    // really open.
    SetRibbonButtonDown(B::btnCollectionShowDetailsBottom, !panBottomDetail->isHidden() && !FBottomCollapsed);
    const int quality = PictureQuality();
    SetRibbonButtonDown(B::btnGridPictureQualitySmall, quality == 0);
    SetRibbonButtonDown(B::btnGridPictureQualityLarge, quality == 1);
    // The order must follow the view numbers 0 to 3, since the loop below uses the view number as
    // the index.
    static const B viewButtons[] = {B::btnCollectionGridViewDetail, B::btnCollectionGridViewDetailPicture,
                                    B::btnCollectionGridViewCardDetailPicture, B::btnCollectionGridViewCardPicture};
    // With view 2 shown only the third button is down. While FViewChosen is false none is, even
    // though a view is on screen.
    for (int v = 0; v < 4; ++v)
        SetRibbonButtonDown(viewButtons[v], FViewChosen && v == view);
}
