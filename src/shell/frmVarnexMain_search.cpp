// The main window's part of the background catalogue search: starting and resuming a run, the
// progress tick that fills the download window or the progress panel, and stopping.
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "shell/frmVarnexMain.h"

#include "core/KvxSettings.h"
#include "core/KvxWebService.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexTemp.h"
#include "exchange/CataloguePictureFiles.h"
#include "exchange/frmVarnexDlgDownload.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// How often one search asks to resume after its connection broke off; after that it ends with
// what it holds.
constexpr int kMaxResumeQuestions = 3;

// A colour value with red in the lowest byte as a style-sheet colour.
QString CssColor(quint32 value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff)).name();
}

} // namespace

CataloguePictureFiles &TfrmVarnexMain::CAPIPictures()
{
    if (!FCAPIPictures)
        FCAPIPictures = std::make_unique<CataloguePictureFiles>();
    return *FCAPIPictures;
}

// What the user is told of a run that ended early.
QString TfrmVarnexMain::CAPIFailureText(CAPISearchFailure Failure)
{
    switch (Failure) {
    case CAPISearchFailure::Connection: return RS(SiLang::rsConnectionInterrupted);
    case CAPISearchFailure::UnreadableAnswer: return RS(SiLang::rsCatalogueAnswerUnreadable);
    default: return RS(SiLang::rsCatalogueDownloadFailed);
    }
}

TfrmVarnexDlgDownload *TfrmVarnexMain::DownloadWindow() const
{
    return qobject_cast<TfrmVarnexDlgDownload *>(FfrmVarnexDlgDownload.data());
}

TfrmVarnexDlgDownload *TfrmVarnexMain::CreateDownloadWindow()
{
    auto *window = new TfrmVarnexDlgDownload(this);
    // Stop ends the run at once: the transfer under way is abandoned, the complete pages are
    // kept, and the results open without a question
    connect(window, &TfrmVarnexDlgDownload::StopRequested, this, vx::guard([this] {
                if (!FCAPISearchThread || FCAPIStopAsked)
                    return;
                FCAPIStopAsked = true;
                FCAPISearchThread->FStop = true;
                tmrCAPIForceStopTimer();
                // the end is shown once the press is over: it closes the window that was pressed
                QTimer::singleShot(0, this, vx::guard([this] {
                    if (tmrCAPISearch->isActive())
                        tmrCAPISearchTimer();
                }));
            }));
    connect(window, &TfrmVarnexDlgDownload::HideRequested, this, vx::guard([this] { panCAPIProgress->show(); }));
    FfrmVarnexDlgDownload = window;
    window->show();
    return window;
}

void TfrmVarnexMain::SetCAPIProgressColors(quint32 Color1, quint32 Color2)
{
    panGizmoCAPIProgress->setStyleSheet(
        QStringLiteral("#panGizmoCAPIProgress { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(CssColor(Color1), CssColor(Color2)));
    panGizmoCAPIProgress->setProperty("fillColors", QVariantList {Color1, Color2});
}

void TfrmVarnexMain::StartCAPISearch(bool AResume)
{
    TDMVarnexTemp &temp = DMVarnexTemp();
    vx::DataSet &rows = *temp.cdsImportBanknoteData;
    CataloguePictureFiles::attach(rows);

    // the previous worker ends first: its transfer is abandoned, its late pages are dropped
    ++FCAPISerial;
    tmrCAPIForceStop->stop();
    if (FCAPISearchThread) {
        FCAPISearchThread->FForcedStop = true;
        FCAPISearchThread.reset();
    }

    CAPISearchStart start;
    FCAPIStopAsked = false;
    if (!AResume) {
        FCAPIResumeQuestions = 0;
        if (rows.isActive() && rows.recordCount() > 0)
            rows.emptyDataSet();
        CAPIPictures().clear();
        FCAPIStoredPages.clear();
        temp.ResetCheckedCount();
        temp.FiCAPIDetailsCount = 0;
        temp.FiCAPIYearCount = 0;
        temp.FstCAPIImportRecordList->clear();
    } else {
        // a resumed run asks from the first page not stored and skips the records it holds
        while (FCAPIStoredPages.contains(start.FirstPage))
            ++start.FirstPage;
        const vx::Bookmark here = rows.bookmark();
        rows.disableControls();
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString number = rows.value(QStringLiteral("UNIQUE_NUMBER")).toString();
            if (!number.isEmpty())
                start.StoredUniqueNumbers.insert(number);
        }
        rows.gotoBookmark(here);
        rows.enableControls();
        start.StoredCount = temp.FiCAPIDetailsCount;
    }

    btnCAPISearchShow->setText(RS(SiLang::rsShowProgress));
    labDownloading->setText(RS(SiLang::rsDownloading) + QLatin1Char(':'));
    labDownloading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    CAPISearchProgressBar->show();
    labRemainingTime->show();
    btnResume->hide();
    SetCAPIProgressColors(7397114, 7133439);
    temp.FbCAPIResume = AResume;

    start.Country = FCAPICountry;
    start.Keywords = FCAPIKeywords;
    start.IssuedYears = FCAPIIssuedYears;
    start.BanknoteCount = FCAPIBanknoteCount;
    const TDMVarnex &dm = DMVarnex();
    if (dm.ADConnection1 && dm.ADConnection1->Connected())
        start.DatabasePath = dm.ADConnection1->database();
    start.Snapshot = CatalogueSnapshotOfLookups();
    start.Client = CatalogueClient();
    start.Serial = FCAPISerial;
    FCAPISearchThread = std::make_unique<TCAPISearchThread>(start, CAPIPictures());
    connect(FCAPISearchThread.get(), &TCAPISearchThread::PageDownloaded, this,
            vx::guard(this, &TfrmVarnexMain::CAPIPageDownloaded));
    FCAPIFirstTick = true;
    FCAPISearchThread->start();

    tmrCAPISearch->stop();
    tmrCAPISearch->start();
}

void TfrmVarnexMain::CAPIPageDownloaded(int Serial, int PageIndex, const QVector<CatalogueRow> &Rows)
{
    // pages of a stopped or replaced run are never stored
    if (Serial != FCAPISerial)
        return;
    TDMVarnexTemp &temp = DMVarnexTemp();
    vx::DataSet &set = *temp.cdsImportBanknoteData;
    set.disableControls();
    try {
        for (const CatalogueRow &row : Rows) {
            set.append();
            for (auto it = row.values.cbegin(); it != row.values.cend(); ++it)
                if (set.hasField(it.key()))
                    set.setValue(it.key(), it.value());
            set.post();
            ++temp.FiCAPIDetailsCount;
        }
    } catch (...) {
        if (set.isEditing())
            set.cancel();
        set.enableControls();
        throw;
    }
    set.enableControls();
    FCAPIStoredPages.insert(PageIndex);
}

void TfrmVarnexMain::ForceStopCAPIDownload(bool AStart)
{
    if (tmrCAPIForceStop->isActive())
        return;
    if (AStart)
        tmrCAPIForceStop->start();
    else
        tmrCAPIForceStop->stop();
}

void TfrmVarnexMain::tmrCAPIForceStopTimer()
{
    tmrCAPIForceStop->stop();
    if (FfrmVarnexDlgDownload && FCAPISearchThread) {
        FCAPISearchThread->FForcedStop = true;
        FCAPISearchThread->MarkFinished();
    }
}

void TfrmVarnexMain::tmrCAPISearchTimer()
{
    if (!FCAPISearchThread)
        return;
    const CAPISearchProgress progress = FCAPISearchThread->Progress();
    TfrmVarnexDlgDownload *window = DownloadWindow();
    if (progress.Finished) {
        tmrCAPISearch->stop();
        tmrCAPIForceStop->stop(); // a quick resume must not be stopped by an old force stop
        // its last pages; a user's stop keeps the pages complete before it too
        if (!FCAPISearchThread->FForcedStop || FCAPIStopAsked)
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        ++FCAPISerial; // whatever is still queued is dropped
        const int stored = DMVarnexTemp().FiCAPIDetailsCount;
        // a run the user stopped ended as asked, whatever its abandoned transfer raised
        const CAPISearchFailure failure = FCAPIStopAsked ? CAPISearchFailure::None : progress.Failure;
        if (window && window->isVisible()) {
            // only a broken connection may be resumed; the question defaults to No and is asked a
            // few times per search
            if (failure == CAPISearchFailure::Connection && FCAPIResumeQuestions < kMaxResumeQuestions) {
                ++FCAPIResumeQuestions;
                if (vx::Dialogs::confirm(this, RS(SiLang::rsConnectionInterrupted) + QLatin1Char(' ') + RS(SiLang::rsResume)
                                                   + QLatin1Char('?'),
                                         vx::Dialogs::Buttons::YesNo, vx::DialogButton::No)
                    == vx::DialogButton::Yes) {
                    StartCAPISearch(true);
                    return;
                }
            } else if (failure != CAPISearchFailure::None) {
                vx::Dialogs::warning(this, CAPIFailureText(failure));
            }
            delete window;
            FfrmVarnexDlgDownload = nullptr;
            OpenCAPISearchResults();
            return;
        }
        panCAPIProgress->show();
        if (window) {
            delete window;
            FfrmVarnexDlgDownload = nullptr;
        }
        btnCAPISearchShow->setText(RS(SiLang::rsOpenSearchResult));
        CAPISearchProgressBar->hide();
        labRemainingTime->hide();
        labDownloading->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        if (failure != CAPISearchFailure::None) {
            SetCAPIProgressColors(7829503, 5329407);
            btnResume->setVisible(failure == CAPISearchFailure::Connection);
            labDownloading->setText(CAPIFailureText(failure) + QLatin1Char(' ') + RS(SiLang::rsDownloaded)
                                    + QStringLiteral(": ") + QString::number(stored) + QStringLiteral(" / ")
                                    + QString::number(progress.BanknoteCount) + QLatin1Char(' ')
                                    + RSCount(SiLang::rsRecords, progress.BanknoteCount));
        } else {
            SetCAPIProgressColors(11206570, 7143276);
            labDownloading->setText(RS(SiLang::rsDownloadFinished) + QStringLiteral(":  ")
                                    + QString::number(stored) + QLatin1Char(' ')
                                    + RS(SiLang::rsRecordsDownloaded));
        }
        return;
    }
    if (window && window->isVisible()) {
        if (FCAPIFirstTick) {
            window->labBanknoteName->show();
            window->labRemainingTime->show();
            window->labProgressCount->show();
            FCAPIFirstTick = false;
        }
        window->labRemainingTime->setText(progress.RemainingTimeCaption);
        window->labProgressCount->setText(progress.Progress);
        if (window->labBanknoteName->text() != progress.BanknoteName)
            window->ShowItem(progress.BanknoteName, progress.PictureFront, progress.PictureBack);
        window->ProgressBar->setMaximum(std::max(progress.PacketCount, 1));
        window->ProgressBar->setValue(std::min(progress.PacketNoProgress, window->ProgressBar->maximum()));
        ++window->FiImageIndex;
        if (window->FiImageIndex >= 12) {
            window->imgProgress->setPixmap(imgProgress[0]);
            window->FiImageIndex = 0;
        } else {
            window->imgProgress->setPixmap(imgProgress[size_t(window->FiImageIndex)]);
        }
        return;
    }
    if (window) {
        if (panCAPIProgress->isHidden()) {
            btnCAPISearchShow->setText(RS(SiLang::rsShowProgress));
            panCAPIProgress->show();
        }
        labRemainingTime->setText(progress.RemainingTimeCaption);
        CAPISearchProgressBar->setFormat(progress.Progress);
        CAPISearchProgressBar->setMaximum(std::max(progress.PacketCount, 1));
        CAPISearchProgressBar->setValue(std::min(progress.PacketNoProgress, CAPISearchProgressBar->maximum()));
    }
}

void TfrmVarnexMain::btnResumeClick()
{
    panCAPIProgress->hide();
    btnResume->hide();
    CreateDownloadWindow();
    StartCAPISearch(true);
}
