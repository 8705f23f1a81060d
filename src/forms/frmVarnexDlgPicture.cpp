/*
 * Shows stored pictures in windows that close and free themselves, and fetches larger ones for the
 * double window on a worker thread. ShowPicturesFrontBack() opens the window, runs
 * fetchLargePictures() and keeps an event loop going until the worker ends; an atomic flag shared
 * by both sides stops the transfer once the window is destroyed. Each side then takes its fetched
 * picture or, failing that, the stored one. The place of a window lives in the settings, read by
 * Place() and written by FormDeactivate() through the pointers in PictureWindowPlace.
 */
#include "forms/frmVarnexDlgPicture.h"

#include "core/BusyWindows.h"
#include "core/KvxSettings.h"
#include "core/KvxFunctions.h"
#include "core/KvxWebService.h"
#include "platform/i18n/Translator.h"
#include "platform/image/ImageFormat.h"
#include "platform/net/HttpClient.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace {

const QByteArray kUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko)Chrome/52.0.2743.116 Safari/537.36";

// Empty bytes give a null image. Callers test for null to choose the stored picture, and
// FittedPicture paints nothing for it.
QImage pictureOf(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QImage() : vx::decodeImage(bytes);
}

// The addresses of an item's large pictures, as the catalogue service answers them ("/f/" made
// "/b/"); empty when the answer holds fewer than two fields.
QStringList pictureAddresses(const QString &answer)
{
    if (answer.trimmed().isEmpty())
        return {};
    QStringList records, fields;
    ParseRecordList(answer, records);
    if (records.isEmpty())
        return {};
    // Only the first record counts; its first two fields are the front and back address.
    ParseFieldList(records.first(), fields);
    if (fields.size() < 2)
        return {};
    QStringList out;
    for (int i = 0; i < 2; ++i) {
        // The fields are Base64 text, so the path can be changed only after decoding: "x/f/12.jpg"
        // becomes "x/b/12.jpg". An empty address is kept in the list, because the index tells
        // front (0) from back (1).
        QString address = Base64DecodeToText(fields.at(i)).trimmed();
        address.replace(QStringLiteral("/f/"), QStringLiteral("/b/"));
        out << address;
    }
    return out;
}

// On a worker thread: the front and back picture bytes of a catalogue number (empty where none
// came). Raises nothing.
std::pair<QByteArray, QByteArray> fetchLargePictures(const QString &number, std::shared_ptr<std::atomic<bool>> abort)
{
    std::pair<QByteArray, QByteArray> out;
    // An exception leaving this function would travel with the future to the thread that waits for
    // it. It is caught here, and whatever was fetched so far is still returned.
    try {
        if (!IsInternetConnection() || abort->load())
            return out;
        // The transfer gets a plain pointer to the flag. It stays valid because this function
        // holds its own share of the flag until it returns.
        const QString answer = HttpGetText(
            CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteReturnImageURL.php?p1=")
                                + QString::fromLatin1(QUrl::toPercentEncoding(number))),
            abort.get());
        const QStringList addresses = pictureAddresses(answer);
        vx::HttpClient client(vx::HttpRequestKind::Text);
        client.setUserAgent(kUserAgent);
        // The limit is 67,108,864 bytes for a response body.
        client.setMaxBodyBytes(64LL * 1024 * 1024);
        client.setAbortFlag(abort.get());
        for (int i = 0; i < addresses.size() && !abort->load(); ++i) {
            const QUrl url(addresses.at(i));
            // only web addresses from the answer are fetched
            if (addresses.at(i).isEmpty() || !url.isValid()
                || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
                continue;
            // Each side has its own try, so a failed front does not cost the back.
            try {
                const QByteArray bytes = client.get(addresses.at(i));
                // An answer that is no known picture format, such as an error page, is dropped and
                // the side stays empty.
                if (vx::sniffImageFormat(bytes) != vx::ImageFormat::Unknown)
                    (i == 0 ? out.first : out.second) = bytes;
            } catch (const std::exception &) {
                // this side shows its stored picture
            }
        }
    } catch (const std::exception &) {
        // no answer: the stored pictures
    }
    return out;
}

} // namespace

// --- FittedPicture ---------------------------------------------------------------------------------------

FittedPicture::FittedPicture(QWidget *parent) : QWidget(parent) {}

void FittedPicture::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void FittedPicture::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is only ever shrunk. In a 400 x 400 widget, 1000 x 500 becomes 400 x 200 drawn
    // at (0, 100), while 100 x 50 keeps its size and is drawn at (150, 175).
    QSize shown = m_image.size();
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    p.drawImage(target, m_image);
}

// --- the window base ---------------------------------------------------------------------------------------

PictureWindowBase::PictureWindowBase(const PictureWindowPlace &Place, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_place(Place)
{
    // Closing deletes the window, so code that runs events while holding a pointer to it needs a
    // QPointer, as ShowPicturesFrontBack() has.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    // The size used as long as no place is remembered; Place() centres the window by it.
    resize(500, 400);
}

void PictureWindowBase::Place(QWidget *Owner)
{
    QRect desktop;
    // The union is the rectangle around all screens. With two of 1920 x 1080 side by side it is
    // 3840 x 1080, so a window 500 wide remembered at left 3700 would end at 4200 and is centred
    // instead.
    for (const QScreen *screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    // QRect takes the width before the height, while PictureWindowPlace lists the height first;
    // keep to the order of each.
    const QRect remembered(*m_place.Left, *m_place.Top, *m_place.Width, *m_place.Height);
    if (*m_place.Height > 0 && *m_place.Width > 0 && desktop.contains(remembered)) {
        move(remembered.topLeft());
        resize(remembered.size());
        return;
    }
    const QRect around = Owner ? QRect(Owner->mapToGlobal(QPoint(0, 0)), Owner->size())
                               : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : desktop);
    // Half the window's size is taken off the centre: for a 500 x 400 window over an owner of 1000
    // x 800 at (100, 100), the centre (599, 499) gives (349, 299).
    move(around.center() - QPoint(width() / 2, height() / 2));
}

void PictureWindowBase::FormDeactivate()
{
    // Several queued calls can arrive for one window; only the first stores the place and closes.
    if (m_closing)
        return;
    // Set before close(), since closing can itself change the activation. The position from x()
    // and y() includes the frame, as move() expects, and the size leaves it out, as resize()
    // expects.
    m_closing = true;
    *m_place.Left = x();
    *m_place.Top = y();
    *m_place.Height = height();
    *m_place.Width = width();
    close();
}

void PictureWindowBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Changes while the window is hidden are ignored. The call is queued so that the window does
    // not close inside its own event handler, and Qt drops it if the window is destroyed first.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        QMetaObject::invokeMethod(this, &PictureWindowBase::FormDeactivate, Qt::QueuedConnection);
}

// --- the two windows -------------------------------------------------------------------------------------

TfrmVarnexDlgPicture::TfrmVarnexDlgPicture(QWidget *parent)
    : PictureWindowBase({&Settings().PictureDialogPositionLeft, &Settings().PictureDialogPositionTop,
                         &Settings().PictureDialogPositionHeight, &Settings().PictureDialogPositionWidth},
                        parent)
{
    setObjectName(QStringLiteral("frmVarnexDlgPicture"));
    setWindowTitle(QStringLiteral("Image"));
    Image1 = new FittedPicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    vx::translateForm(this);
}

TfrmVarnexDlgPictureDouble::TfrmVarnexDlgPictureDouble(QWidget *parent)
    : PictureWindowBase({&Settings().PictureDialogDoublePositionLeft, &Settings().PictureDialogDoublePositionTop,
                         &Settings().PictureDialogDoublePositionHeight, &Settings().PictureDialogDoublePositionWidth},
                        parent)
{
    setObjectName(QStringLiteral("frmVarnexDlgPictureDouble"));
    setWindowTitle(QStringLiteral("Images"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    imgFront = new FittedPicture(this);
    imgFront->setObjectName(QStringLiteral("imgFront"));
    imgBack = new FittedPicture(this);
    imgBack->setObjectName(QStringLiteral("imgBack"));
    labLoading = new QLabel(QStringLiteral("Loading ..."), this);
    labLoading->setObjectName(QStringLiteral("labLoading"));
    labLoading->setAlignment(Qt::AlignCenter);
    QFont bold = labLoading->font();
    bold.setBold(true);
    labLoading->setFont(bold);
    vx::translateForm(this);
}

void TfrmVarnexDlgPictureDouble::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // With an odd height such as 401 each half gets 200 and the last pixel row stays background.
    // The loading label covers both halves.
    const int half = height() / 2;
    imgFront->setGeometry(0, 0, width(), half);
    imgBack->setGeometry(0, half, width(), half);
    labLoading->setGeometry(rect());
}

// --- opening -------------------------------------------------------------------------------------------------

TfrmVarnexDlgPicture *ShowPicture(const QByteArray &APicture, const QString &ACaption, QWidget *AParent)
{
    auto *window = new TfrmVarnexDlgPicture(AParent);
    window->setWindowTitle(ACaption);
    window->Image1->setImage(pictureOf(APicture));
    // Place() may resize the window to the remembered size, so it runs before the picture's
    // geometry is taken from the window.
    window->Place(AParent);
    window->show();
    window->Image1->setGeometry(window->rect());
    return window;
}

TfrmVarnexDlgPictureDouble *ShowPicturesFrontBack(const QByteArray &AFront, const QByteArray &ABack, const QString &ACaption,
                                                  const QString &AUniqueNumber, QWidget *AParent)
{
    KvxWaitCursor hourglass;
    // The window can be closed and deleted while events run below; the QPointer then turns null.
    QPointer<TfrmVarnexDlgPictureDouble> window = new TfrmVarnexDlgPictureDouble(AParent);
    window->setWindowTitle(ACaption);
    window->Place(AParent);
    window->show();
    window->labLoading->raise();
    // Lets the window appear with its loading text before the fetch starts.
    QCoreApplication::processEvents();

    std::pair<QByteArray, QByteArray> fetched;
    if (!AUniqueNumber.trimmed().isEmpty()) {
        // fetched away from the interface, so the window can still be closed meanwhile
        auto abort = std::make_shared<std::atomic<bool>>(false);
        QFutureWatcher<std::pair<QByteArray, QByteArray>> watcher;
        QEventLoop loop;
        // Connected before setFuture(), so that a worker which ends at once is not missed.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        // Destroying the window only raises the flag; the loop goes on until the worker has
        // noticed it and returned. Losing the focus has the same effect, as it closes the window.
        // With the loop as context the connection ends with this block.
        QObject::connect(window.data(), &QObject::destroyed, &loop, [abort] { abort->store(true); });
        watcher.setFuture(QtConcurrent::run(fetchLargePictures, AUniqueNumber, abort));
        if (!watcher.isFinished())
            loop.exec();
        watcher.waitForFinished();
        // Must come before any further use of the window, which is gone if it was closed during
        // the fetch.
        if (!window)
            return nullptr;
        fetched = watcher.result();
    }
    // Chosen per side: bytes that are missing or cannot be decoded give a null image and so the
    // stored picture. Without a catalogue number both sides take this path.
    const QImage front = pictureOf(fetched.first), back = pictureOf(fetched.second);
    window->imgFront->setImage(front.isNull() ? pictureOf(AFront) : front);
    window->imgBack->setImage(back.isNull() ? pictureOf(ABack) : back);
    window->labLoading->hide();
    return window;
}
