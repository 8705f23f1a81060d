/*
 * Looks up the latest upgrade on the server and, if the user accepts, downloads its installer. A
 * short timer starts the lookup once the event loop runs; the answer is parsed, compared with the
 * running version and shown, and its file name and group are handed to a second, modal window.
 * That window checks the name and the address, then downloads within the click handler itself. Its
 * progress callback keeps processing events, so Cancel, Escape and a second click can arrive in
 * mid-transfer; three flags tell those handlers what state they are in. Accepting the second
 * window also accepts the first.
 */
#include "shell/frmVarnexUpdateCheck.h"

#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/KvxWebService.h"
#include "core/UpgradeCheck.h"
#include "core/WebLinks.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The parent owns the button and deletes it, so callers may keep plain pointers.
QPushButton *namedButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel *namedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// --- check window -------------------------------------------------------------------------------

TfrmVarnexUpdateCheck::TfrmVarnexUpdateCheck(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexUpdateCheck"));
    setWindowTitle(QStringLiteral("Check for Upgrade"));
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    labCaption = namedLabel("labCaption", QStringLiteral("Checking for Upgrade"), this);
    QFont big = labCaption->font();
    // A 10 point label font gives a 14 point heading.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    labCaption->setFont(big);
    auto *grid = new QGridLayout;
    grid->addWidget(namedLabel("labYourVersionCaption", QStringLiteral("Your version:"), this), 0, 0);
    labYourVersion = namedLabel("labYourVersion", QString(), this);
    grid->addWidget(labYourVersion, 0, 1);
    grid->addWidget(namedLabel("labLatestVersionCaption", QStringLiteral("Latest version:"), this), 1, 0);
    labLatestVersion = namedLabel("labLatestVersion", QString(), this);
    grid->addWidget(labLatestVersion, 1, 1);
    grid->setColumnStretch(1, 1);
    btnUpdate = namedButton("btnUpdate", QStringLiteral("Upgrade Now"), this);
    // Stays hidden until tmrFormShowTimer has found a newer version.
    btnUpdate->hide();
    btnHomepage = namedButton("btnHomepage", QStringLiteral("Homepage"), this);
    btnClose = namedButton("btnClose", QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnUpdate);
    buttons->addStretch();
    buttons->addWidget(btnHomepage);
    buttons->addWidget(btnClose);
    layout->addWidget(labCaption);
    layout->addLayout(grid);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setInterval(1);
    // One shot, fired from the event loop, so the constructor returns before the blocking request
    // begins.
    tmrFormShow->setSingleShot(true);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexUpdateCheck::tmrFormShowTimer));
    connect(btnUpdate, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexUpdateCheck::btnUpdateClick));
    connect(btnHomepage, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexUpdateCheck::btnHomepageClick));
    connect(btnClose, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexUpdateCheck::btnCloseClick));
    // Comes after all child widgets exist and before FormCreate writes the version number into its
    // label.
    vx::translateForm(this);
    FormCreate();
}

// Clears the results of a check and schedules it. The labels and the timer must exist by now.
void TfrmVarnexUpdateCheck::FormCreate()
{
    FNewerVersionName.clear();
    FNewerVersion.clear();
    FNewerVersionGroup.clear();
    FNewerVersionFileName.clear();
    FIsNewerVersion = false;
    labYourVersion->setText(Settings().AppVersionShow);
    labLatestVersion->clear();
    tmrFormShow->start();
}

void TfrmVarnexUpdateCheck::tmrFormShowTimer()
{
    // If this is called directly, a timer still pending must not send a second request.
    tmrFormShow->stop();
    QString answer;
    {
        // The inner block ends the wait object's life right after the request, also when
        // HttpGetText throws.
        KvxWaitCursor wait;
        answer = HttpGetText(UpgradeRecordUrl(Settings().AppVersion));
    }
    const UpgradeRecord record = ParseUpgradeRecord(answer);
    // An incomplete record leaves the four fields empty, as FormCreate set them; the offer below
    // is worked out from the record either way.
    if (record.Complete) {
        FNewerVersionName = record.Name;
        FNewerVersion = record.Version;
        FNewerVersionGroup = record.Group;
        FNewerVersionFileName = record.FileName;
    }
    const UpgradeOffer offer = EvaluateUpgradeRecord(record, Settings().AppVersion);
    FIsNewerVersion = offer.IsNewerVersion;
    labLatestVersion->setText(offer.LatestVersionText);
    btnUpdate->setVisible(FIsNewerVersion);
    labCaption->setText(FIsNewerVersion ? RS(SiLang::rsNewerVersionAvailable) : RS(SiLang::rsNoNewerVersion));
}

// The two fields must be set before exec, because the upgrade window reads them when its own
// button is pressed. If that window is cancelled, this one stays open and the user can try again.
void TfrmVarnexUpdateCheck::btnUpdateClick()
{
    TfrmVarnexUpdateCheckUpdate upgrade(this);
    upgrade.FNewerVersionFileName = FNewerVersionFileName;
    upgrade.FNewerVersionGroup = FNewerVersionGroup.trimmed();
    if (vx::Dialogs::exec(&upgrade) == QDialog::Accepted)
        done(QDialog::Accepted);
}

void TfrmVarnexUpdateCheck::btnHomepageClick()
{
    OpenCheckedWebLink(this, vx::ServiceAddresses::makerServer());
}

void TfrmVarnexUpdateCheck::btnCloseClick()
{
    done(QDialog::Rejected);
}

// --- upgrade window -----------------------------------------------------------------------------

TfrmVarnexUpdateCheckUpdate::TfrmVarnexUpdateCheckUpdate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexUpdateCheckUpdate"));
    setWindowTitle(QStringLiteral("Upgrading"));
    setMinimumWidth(400);
    auto *layout = new QVBoxLayout(this);
    labDownload = namedLabel("labDownload", QStringLiteral("Download progress"), this);
    labDownload->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    btnUpdate = namedButton("btnUpdate", QStringLiteral("Upgrade"), this);
    btnCancel = namedButton("btnCancel", QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnCancel);
    layout->addWidget(labDownload);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    // The lambda drops the bool result, which is meant for direct callers.
    connect(btnUpdate, &QPushButton::clicked, this, vx::guard([this] { btnUpdateClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexUpdateCheckUpdate::btnCancelClick));
    vx::translateForm(this);
}

QString TfrmVarnexUpdateCheckUpdate::TargetFolder()
{
    QString folder = Settings().UserStuffPath.trimmed();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    // The caller appends the file name directly, so the folder must end with a slash: "/data/kvx"
    // becomes "/data/kvx/", while "/data/kvx/" stays as it is.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Puts the controls back as they were before a download. It leaves the flags alone, since
// btnCancelClick calls it while the transfer is still running.
void TfrmVarnexUpdateCheckUpdate::ShowReady()
{
    btnUpdate->show();
    labDownload->hide();
    ProgressBar->setValue(0);
}

bool TfrmVarnexUpdateCheckUpdate::btnUpdateClick()
{
    // After a cancel the button is visible again before the transfer has ended, so a click can
    // re-enter here through the progress callback.
    if (m_downloading)
        return false;
    // The name becomes part of a local path, so it is checked before the window changes or any
    // request is sent.
    const std::optional<QString> name = InstallerBaseName(FNewerVersionFileName);
    if (!name) {
        vx::Dialogs::warning(this, RS(SiLang::rsInstallerNameRefused)
                                       .arg(FNewerVersionFileName));
        return false;
    }
    const QString url = InstallerUrl(FNewerVersionGroup);
    if (!InstallerUrlAllowed(QUrl(url))) {
        vx::Dialogs::warning(this, RS(SiLang::rsInstallerNotSecure));
        return false;
    }
    const QString folder = TargetFolder();
    const QString target = folder + *name;

    labDownload->show();
    btnUpdate->hide();
    // An earlier cancelled attempt leaves both flags set, which would cancel this one too.
    FbCancel = false;
    m_abort = false;
    // From here on Cancel and Escape abort the transfer instead of closing the window; every way
    // out below must clear it.
    m_downloading = true;
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);

    vx::HttpClient client(vx::HttpRequestKind::Download);
    client.setConnectTimeout(5000);
    // The client keeps a pointer to the member, which outlives this local client.
    client.setAbortFlag(&m_abort);
    try {
        client.download(url, target, [this](qint64 received, qint64 total) {
            // Without a known total the bar stays where it is.
            if (total > 0) {
                // 50 of 200 bytes gives 25. After a cancel, chunks still arriving keep the bar at
                // 0 instead of undoing ShowReady.
                ProgressBar->setValue(FbCancel ? 0 : int(qBound(qint64(0), received * 100 / total, qint64(100))));
            }
            // Cancel stays pressable while the transfer runs.
            QCoreApplication::processEvents();
        });
    } catch (const vx::HttpError &e) {
        m_downloading = false;
        // A cancel by the user ends in an exception too, but gets no message.
        const bool cancelled = FbCancel || e.aborted();
        ShowReady();
        if (!cancelled) {
            QString text = e.message();
            if (!e.detail().isEmpty())
                text += QStringLiteral("\n") + e.detail();
            vx::Dialogs::warning(this, text);
        }
        return false;
    } catch (const std::exception &e) {
        m_downloading = false;
        ShowReady();
        vx::Dialogs::warning(this, QString::fromUtf8(e.what()));
        return false;
    }
    m_downloading = false;
    ShowReady();
    // Cancel may be pressed during the last progress callback, when the download can still return
    // normally; the cancel wins.
    if (FbCancel)
        return false;
    FDownloadedFile = target;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    // Both texts go into one arg call, so a percent sign in the path is not taken for a place
    // marker.
    vx::Dialogs::information(this, RS(SiLang::rsInstallerSaved)
                                       .arg(QDir::toNativeSeparators(target), *name));
    done(QDialog::Accepted);
    return true;
}

// Closes an idle window. During a download it only asks for the abort and resets the controls;
// btnUpdateClick, still on the stack, notices the flags and clears m_downloading.
void TfrmVarnexUpdateCheckUpdate::btnCancelClick()
{
    if (!m_downloading) {
        done(QDialog::Rejected);
        return;
    }
    FbCancel = true;
    m_abort = true;
    ShowReady();
}

void TfrmVarnexUpdateCheckUpdate::reject()
{
    // Escape or the close button during a download cancel it; the window stays
    if (m_downloading) {
        // The running btnUpdateClick still uses this window and its members, so it must not close
        // yet.
        btnCancelClick();
        return;
    }
    QDialog::reject();
}
