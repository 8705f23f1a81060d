// The main window's merge of a finished catalogue search into the collection: the result window,
// then the passed rows appended to the browser's page with their keyword links and pictures and
// written in one transaction.
#include "platform/i18n/ResourceStrings.h"
#include "shell/frmVarnexMain.h"

#include "collection/CollectionRecordEvents.h"
#include "collection/frmVarnexCollection.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxTypes.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "exchange/frmVarnexDlgDownload.h"
#include "exchange/frmVarnexImportDataFromWeb.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/VerticalGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

using vx::DataSet;

namespace {

// A text value for an item column: trimmed and cut to the column's width.
QVariant ItemText(const DataSet &Item, const QString &Column, const QString &Text)
{
    const int f = Item.fieldIndex(Column);
    if (f < 0)
        return QVariant();
    const int size = Item.fieldDef(f).size;
    const QString value = Text.trimmed();
    // The second trim takes off a space the cut may leave at the end: with a width of 5, " Five
    // dollars" is trimmed, cut to "Five " and stored as "Five". A width of 0 or less means no
    // limit, so the trimmed text goes through whole.
    return size > 0 ? QVariant(value.left(size).trimmed()) : QVariant(value);
}

// Each value is checked on its own: one that does not fit its column leaves that column empty.
void SetChecked(DataSet &Item, const QString &Column, const QVariant &Value)
{
    // A null value is not written, so the column keeps what the appended row already held instead
    // of being cleared.
    if (!Item.hasField(Column) || vx::isNull(Value))
        return;
    try {
        Item.setValue(Column, Value);
    } catch (const vx::DataSetError &) {
        Item.setValue(Column, QVariant());
    }
}

// Gives null unless the trimmed text passes IsDigits and has at most MaxDigits characters. Leading
// zeros count: with a limit of 9, "007" gives 7 while "0000000012" has ten characters and gives
// null.
QVariant WholeNumber(const QString &Text, int MaxDigits)
{
    const QString t = Text.trimmed();
    if (!IsDigits(t) || t.size() > MaxDigits)
        return QVariant();
    return t.toLongLong();
}

// Accepts only a complete date: "1985-07-01" gives that day, a bare "1985" stops at the length
// test and "1985-02-30" parses to an invalid date. The last two give null, so SetChecked leaves
// the date column alone.
QVariant CatalogueDate(const QString &Text)
{
    const QString t = Text.trimmed();
    if (t.size() <= 4)
        return QVariant();
    const QDate date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? QVariant(date) : QVariant();
}

// Copies one scratch row (its current row) into the item being appended, by the field flags.
void CopyCatalogueRow(DataSet &From, DataSet &Item, const TfrmVarnexImportDataFromWeb &Flags)
{
    const auto text = [&From](const char *column) { return From.value(QString::fromLatin1(column)).toString(); };
    const auto copyText = [&](bool flag, const char *from, const char *to) {
        if (flag && !text(from).trimmed().isEmpty())
            SetChecked(Item, QString::fromLatin1(to), ItemText(Item, QString::fromLatin1(to), text(from)));
    };
    if (Flags.FbName && !text("NAME").trimmed().isEmpty())
        SetChecked(Item, QStringLiteral("NAME"), ItemText(Item, QStringLiteral("NAME"), TrimCopy(text("NAME"), 200)));
    if (Flags.FbName)
        SetChecked(Item, QStringLiteral("NAME_YEAR"), text("NAME_YEAR").trimmed());
    // UNIQUE_NUMBER is copied whatever the flags say, as are the catalogue codes and the picture
    // marks below.
    SetChecked(Item, QStringLiteral("UNIQUE_NUMBER"), WholeNumber(text("UNIQUE_NUMBER"), 9));
    if (Flags.FbCountry) {
        const QVariant country = From.value(QStringLiteral("COU_ID"));
        // An id of -1 counts as no country. Id and name are written under the same test, so a row
        // without a usable id brings no country name either.
        if (!vx::isNull(country) && country.toInt() != -1) {
            SetChecked(Item, QStringLiteral("COU_ID"), country);
            SetChecked(Item, QStringLiteral("COU_NAME"), ItemText(Item, QStringLiteral("COU_NAME"), text("COU_NAME")));
        }
    }
    copyText(Flags.FbSeries, "SERIES", "SERIES");
    SetChecked(Item, QStringLiteral("COLNECT_CATALOG_NUMBER"), ItemText(Item, QStringLiteral("COLNECT_CATALOG_NUMBER"), text("CATALOG_CODES")));
    copyText(Flags.FbWorldPaperMoneyNo, "WORLD_PAPER_MONEY_NUMBER", "WORLD_PAPER_MONEY_NUMBER");
    if (Flags.FbWorldPaperMoneyNo)
        SetChecked(Item, QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K"), WholeNumber(text("WORLD_PAPER_MONEY_NUMBER_K"), 9));
    if (Flags.FbIssuedYear && !text("FIRST_ISSUED_YEAR").trimmed().isEmpty()) {
        const QVariant year = WholeNumber(text("FIRST_ISSUED_YEAR"), 9);
        SetChecked(Item, QStringLiteral("ISSUED_YEAR"), year);
        SetChecked(Item, QStringLiteral("FIRST_ISSUED_YEAR"), year);
    }
    if (Flags.FbIssuedDate)
        SetChecked(Item, QStringLiteral("FIRST_ISSUED_DATE"), CatalogueDate(text("FIRST_ISSUED_DATE")));
    if (Flags.FbLastIssuedYear && !text("LAST_ISSUED_YEAR").trimmed().isEmpty())
        SetChecked(Item, QStringLiteral("LAST_ISSUED_YEAR"), WholeNumber(text("LAST_ISSUED_YEAR"), 9));
    if (Flags.FbLastIssuedDate)
        SetChecked(Item, QStringLiteral("LAST_ISSUED_DATE"), CatalogueDate(text("LAST_ISSUED_DATE")));
    copyText(Flags.FbCurrency, "CURRENCY", "CURRENCY");
    copyText(Flags.FbDenomination, "DENOMINATION", "DENOMINATION");
    if (Flags.FbDenomination && !vx::isNull(From.value(QStringLiteral("DENOMINATION_SORT"))))
        SetChecked(Item, QStringLiteral("DENOMINATION_SORT"), From.value(QStringLiteral("DENOMINATION_SORT")));
    copyText(Flags.FbSize, "SIZE", "SIZE");
    copyText(Flags.FbComposition, "COMPOSITION", "COMPOSITION");
    copyText(Flags.FbPrinter, "PRINTER", "PRINTER");
    if (Flags.FbMintage && !vx::isNull(From.value(QStringLiteral("MINTAGE"))))
        SetChecked(Item, QStringLiteral("MINTAGE"), From.value(QStringLiteral("MINTAGE")));
    copyText(Flags.FbDescription, "DESCRIPTION", "DESCRIPTION");
    // For FRONT the loop reads IMAGE_FRONT_EXISTS, writes it as 1 or 0 to
    // COLNECT_IMAGE_FRONT_EXISTS and then copies IMAGE_FRONT_SMALL and IMAGE_FRONT_LARGE; BACK
    // goes the same way. With a mark of 0 the picture columns are not touched.
    for (const char *side : {"FRONT", "BACK"}) {
        const bool exists = From.value(QStringLiteral("IMAGE_%1_EXISTS").arg(QLatin1String(side))).toBool();
        SetChecked(Item, QStringLiteral("COLNECT_IMAGE_%1_EXISTS").arg(QLatin1String(side)), exists ? 1 : 0);
        if (!exists)
            continue;
        for (const char *size : {"SMALL", "LARGE"}) {
            const QString column = QStringLiteral("IMAGE_%1_%2").arg(QLatin1String(side), QLatin1String(size));
            const QByteArray bytes = From.value(column).toByteArray();
            if (!bytes.isEmpty())
                SetChecked(Item, column, bytes);
        }
    }
}

} // namespace

// A search counts as present while its download window object lives, even hidden, or while the
// progress panel is not hidden. isHidden is not the opposite of isVisible: a panel inside a window
// that is not shown is invisible without being hidden.
bool TfrmVarnexMain::CAPISearchExists() const
{
    return FfrmVarnexDlgDownload || !panCAPIProgress->isHidden();
}

bool TfrmVarnexMain::CAPIDownloadWindowVisible() const
{
    return FfrmVarnexDlgDownload && FfrmVarnexDlgDownload->isVisible();
}

// Presses the window's own hide button, so that its click handling runs as if the user had pressed
// it; a bare hide is only the fallback for a window of another class.
void TfrmVarnexMain::HideCAPIDownloadWindow()
{
    if (!CAPIDownloadWindowVisible())
        return;
    if (auto *window = qobject_cast<TfrmVarnexDlgDownload *>(FfrmVarnexDlgDownload.data()))
        window->btnHide->click();
    else
        FfrmVarnexDlgDownload->hide();
    QCoreApplication::processEvents();
}

void TfrmVarnexMain::ShowCAPISearch()
{
    btnCAPISearchShow->click();
}

// The criteria are kept in members because StartCAPISearch reads them there, both now and when a
// broken run is resumed. The window is made first: the progress tick reports into it, and
// tmrCAPIForceStopTimer ends a run only while it exists.
void TfrmVarnexMain::StartCAPIDownload(const QString &Country, const QString &Keywords, const QString &IssuedYears,
                                       int BanknoteCount)
{
    FCAPICountry = Country;
    FCAPIKeywords = Keywords;
    FCAPIIssuedYears = IssuedYears;
    FCAPIBanknoteCount = BanknoteCount;
    CreateDownloadWindow();
    StartCAPISearch(false);
}

// Works in stages: the checks and the opened browser, the result window, the append loop with the
// display frozen, then one save. The scratch rows are emptied only after a successful save, so a
// failed one can be followed by another attempt.
void TfrmVarnexMain::OpenCAPISearchResults()
{
    if (FParts.OpenCAPISearchResults) {
        FParts.OpenCAPISearchResults();
        return;
    }
    TDMVarnexTemp &temp = DMVarnexTemp();
    DataSet &rows = *temp.cdsImportBanknoteData;
    auto *window = qobject_cast<TfrmVarnexImportDataFromWeb *>(FfrmVarnexImportDataFromWeb.data());
    if (!window || !rows.isActive() || rows.isEmpty())
        return;

    // nothing writes to the scratch rows any more
    FCAPISearchThread.reset();

    // the merge writes through the browser's page: the browser is opened first
    if (!FfrmVarnexCollection)
        acnModuleCollectionExecute();
    // Read only after the module switch above, since NavBarActiveGroupChanged is what stores the
    // browser in FfrmVarnexCollection.
    auto *browser = qobject_cast<TfrmVarnexCollection *>(FfrmVarnexCollection.data());
    if (!browser || !browser->tabCollectionList)
        return;
    DataSet &items = *browser->tabCollectionList;
    if (!items.isActive())
        browser->FormActivate(true);
    if (!items.isActive())
        return;

    // Marks the browser as inserting many rows for the rest of the function, the result window
    // included. The destructor clears both flags on each way out; on success it runs after
    // FRecCount has been raised, so the caption is refreshed with the new counts in place.
    struct MultiInsert {
        TfrmVarnexCollection *browser;
        MultiInsert(TfrmVarnexCollection *b) : browser(b) { browser->FMultiInsert = browser->FEditFlags.FMultiInsert = true; }
        ~MultiInsert()
        {
            browser->SetNumberOfRecordsCaption(true);
            browser->FMultiInsert = browser->FEditFlags.FMultiInsert = false;
        }
    } multiInsert(browser);

    window->setModal(true);
    window->resize(window->width(), qMax(200, height() - 15));
    if (vx::Dialogs::exec(window) != QDialog::Accepted)
        return;

    DataSet &links = *browser->tabInsertKeywords;
    const int toMerge = rows.recordCount();
    int merged = 0;
    QVariant firstId;
    bool saved = false;
    {
        // What is switched off from here on is switched back on after the catch block, for a saved
        // and a failed merge alike. An early return between the two would leave the browser frozen
        // and the wait cursor on.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        rows.disableControls();
        browser->MngGridEvents(false);
        if (browser->vgDetails)
            browser->vgDetails->setUpdatesEnabled(false);
        items.disableControls();
        // Keeps the browser's scroll handler from running for every appended row; it is back once
        // this block ends and is then called by hand a single time.
        vx::HandlerDetach scroll(items.afterScroll);
        SortDataSet(&items, browser->FSortFields, browser->FSortDescFields, true, true);

        TfrmVarnexDlgProgress progress(this);
        progress.labStatus->setText(RS(SiLang::rsInsertingRecords));
        // The extra 5 per cent and the 1 leave room for the save: 50 rows give a maximum of
        // int(52.5) + 1 = 53, the loop brings the bar to 50 and the save fills the rest.
        progress.ProgressBar->setMaximum(int(toMerge * 1.05) + 1);
        DisableFormControls(this, nullptr);
        progress.show();
        progress.FormShow();

        links.close();
        links.setConnection(DMVarnex().ADConnection1.get());
        // The condition ID = -1 is there to open the set with the table's columns but without
        // stored links, so that it holds just the links appended below.
        links.setSql(QStringLiteral("SELECT * FROM \"BAN_COL_KEY_LINK\" WHERE ID = -1"));
        links.setUpdateTable(QStringLiteral("BAN_COL_KEY_LINK"));
        links.setKeyFields({QStringLiteral("ID")});
        links.setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COL_KEY_LINK_ID_GEN"));
        links.onReconcileError = DMVarnex().ReconcileHandler();
        links.open();

        try {
            DataSet *keywords = DMVarnexList().tabKeywordsSys;
            if (window->FbKeywords && keywords && !keywords->isActive())
                DMVarnexList().SetDataSetKeywordsSys(true);
            for (rows.first(); !rows.eof(); rows.next()) {
                items.append();
                items.setValue(QStringLiteral("NEW_SORT"), 1);
                if (firstId.isNull())
                    firstId = items.value(QStringLiteral("ID"));
                CopyCatalogueRow(rows, items, *window);
                const QString keywordNumbers = rows.value(QStringLiteral("KEYWORDS_ID")).toString().trimmed();
                if (window->FbKeywords && !keywordNumbers.isEmpty() && keywords && keywords->isActive()) {
                    for (const QString &number : keywordNumbers.split(QLatin1Char('|'))) {
                        // Numbers that are blank or unknown to the keyword table are passed over
                        // and the item is merged without them: "12|7|" splits into "12", "7" and
                        // an empty part, which makes two links at most.
                        const QVariant key = keywords->lookup(QStringLiteral("UNIQUE_NUMBER"), {number.trimmed()}, QStringLiteral("ID"));
                        if (number.trimmed().isEmpty() || vx::isNull(key))
                            continue;
                        links.append();
                        links.setValue(QStringLiteral("COL_ID"), items.value(QStringLiteral("ID")));
                        links.setValue(QStringLiteral("KEY_ID"), key);
                        links.post();
                    }
                }
                items.post();
                ++merged;
                progress.ProgressBar->setValue(merged);
                if (merged % 5 == 0)
                    QCoreApplication::processEvents();
            }
            progress.labStatus->setText(RS(SiLang::rsSavingRecords));
            saved = DMVarnex().SaveCachedUpdates(objectName(), {&items, &links}, {}, nullptr, false, this);
            progress.ProgressBar->setValue(progress.ProgressBar->maximum());
        } catch (...) {
            vx::Dialogs::error(this, vx::exceptionMessage(std::current_exception()));
            saved = false;
        }
        if (!saved) {
            // the browser shows its previous rows again; the downloaded rows stay to be offered again
            if (items.isEditing())
                items.cancel();
            if (links.isEditing())
                links.cancel();
            // Comes after the half-filled rows have left their edit state. It drops the cached
            // items and links together, so that nothing of this attempt goes along with a later
            // save.
            items.cancelUpdates();
            links.cancelUpdates();
        } else {
            links.close();
            links.open();
        }
        items.enableControls();
        if (browser->vgDetails)
            browser->vgDetails->setUpdatesEnabled(true);
        browser->MngGridEvents(true);
        rows.setFiltered(false);
        rows.setFilter(nullptr);
        if (saved) {
            rows.emptyDataSet();
            temp.ResetCheckedCount();
        }
        rows.enableControls();
        EnableFormControls(this, nullptr);
        QApplication::restoreOverrideCursor();
    }
    if (!saved) {
        // Nothing was merged, so the progress panel becomes the way back: its button offers the
        // search result again, while the bar, the time and the resume button of the ended run are
        // hidden.
        panCAPIProgress->show();
        btnCAPISearchShow->setText(RS(SiLang::rsOpenSearchResult));
        CAPISearchProgressBar->hide();
        labRemainingTime->hide();
        btnResume->hide();
        return;
    }
    // the new items are shown whichever module was in front when the merge began
    if (NavBar->activeGroupIndex() != vx::ModuleCollection)
        acnModuleCollectionExecute();
    if (items.afterScroll)
        items.afterScroll(items);
    browser->FRecCount += merged;
    browser->FRecCountView += merged;
    items.locate(QStringLiteral("ID"), firstId);
    DMVarnexList().SetDataSetTagsDoDefault();
    if (merged > 0) {
        browser->RefrestDataSetFilteredBy(true);
        // Refreshing the filtered set can move the current row, so the first new item is looked up
        // a second time.
        items.locate(QStringLiteral("ID"), firstId);
        browser->ManageCumulativeDataSet();
    }
}
