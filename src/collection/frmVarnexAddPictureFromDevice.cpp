/*
 * Turns a scanned picture or a picture file into a front and a back output. Both routes end in
 * SetOriginal; MoveSelection then crops m_original into m_front or m_back, and OutputJpeg encodes
 * what an output view shows. Brightness is computed from these three stored pictures into the
 * views, never back into them, so repeated slider moves do not add up. The Fb flags tell which
 * pictures count as present and have to change together with picture and view. A scan starts in
 * acnAddPictureDeviceExecute, and SetScanning keeps the conflicting controls locked until the
 * scanner's finished signal.
 */
#include "collection/frmVarnexAddPictureFromDevice.h"

#include "core/KvxFunctions.h"
#include "core/KvxPictures.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/image/Jpeg.h"
#include "platform/image/PictureOps.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PictureView.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Serves both as the window's object name and as the prefix of the translation keys that text()
// builds, such as frmVarnexAddPictureFromDevice.rsAllGraphics. A changed value therefore changes
// the keys being looked up.
const QString kForm = QStringLiteral("frmVarnexAddPictureFromDevice");

QString text(const char *key, const char *english)
{
    return vx::translate(kForm + QLatin1Char('.') + QString::fromLatin1(key), QString::fromLatin1(english));
}

template <typename T>
T *named(T *w, const char *name)
{
    // The same pointer comes back, so a widget can be created, named and stored in one expression.
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A view with its caption above and its clear button below.
QWidget *framed(const char *name, const char *caption, vx::PictureView *view, QPushButton *clear)
{
    // View and button arrive without a parent. Adding them to the layouts makes them children of
    // the group box, and the box joins the dialog when the caller adds it to a layout, so the
    // dialog destroys them all in the end.
    auto *box = named(new QGroupBox(QString::fromLatin1(caption)), name);
    auto *v = new QVBoxLayout(box);
    v->addWidget(view, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(clear);
    v->addLayout(row);
    return box;
}

} // namespace

// The order matters: the widgets are built first because FillDevices writes to the device box and
// SetOriginal to the source view, both of which are called from the numbered steps at the end.
TfrmVarnexAddPictureFromDevice::TfrmVarnexAddPictureFromDevice(QWidget *parent, const QString &scannerLibrary) : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Add Image from Device"));
    using F = TfrmVarnexAddPictureFromDevice;
    // Creates an action, stores it in the member passed by reference and ties its trigger to the
    // handler through vx::guard. The ribbon and the push buttons further down use these same
    // actions, so a command has a single entry point.
    auto action = [this](QAction *&a, const char *name, const char *caption, void (F::*h)()) {
        a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, vx::guard(this, h));
    };
    action(acnSaveClose, "acnSaveClose", "Save and Close", &F::acnSaveCloseExecute);
    action(acnCancel, "acnCancel", "Cancel", &F::acnCancelExecute);
    action(acnAddPictureFile, "acnAddPictureFile", "Add Image from File", &F::acnAddPictureFileExecute);
    action(acnAddPictureDevice, "acnAddPictureDevice", "Add Image from Device", &F::acnAddPictureDeviceExecute);
    action(acnRemovePicture, "acnRemovePicture", "Remove Image", &F::acnRemovePictureExecute);
    action(acnMoveSelectionOutputFront, "acnMoveSelectionOutputFront", "Move Selection to Front",
           &F::acnMoveSelectionOutputFrontExecute);
    action(acnMoveSelectionOutputBack, "acnMoveSelectionOutputBack", "Move Selection to Back", &F::acnMoveSelectionOutputBackExecute);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    dxRibbon1 = new vx::Ribbon(QStringLiteral("dxRibbon1"), this);
    vx::RibbonTab *tab = dxRibbon1->addTab(QStringLiteral("rtEdit"), QStringLiteral("Edit"));
    vx::RibbonGroup *g = tab->addGroup(QStringLiteral("rgAction"), QStringLiteral("Action"));
    g->addLargeButton(QStringLiteral("btnSaveClose"), acnSaveClose->text(), acnSaveClose);
    g->addLargeButton(QStringLiteral("btnCancel"), acnCancel->text(), acnCancel);
    g = tab->addGroup(QStringLiteral("rgImage"), QStringLiteral("Image"));
    g->addLargeButton(QStringLiteral("btnAddPictureFile"), acnAddPictureFile->text(), acnAddPictureFile);
    g->addLargeButton(QStringLiteral("btnRemovePicture"), acnRemovePicture->text(), acnRemovePicture);
    g->addLargeButton(QStringLiteral("btnAddPictureDevice"), acnAddPictureDevice->text(), acnAddPictureDevice);
    root->addWidget(dxRibbon1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    auto *side = new QVBoxLayout;
    auto *device = named(new QGroupBox(QStringLiteral("Device Settings")), "grpDeviceSettings");
    auto *dv = new QVBoxLayout(device);
    dbeDevices = named(new QComboBox, "dbeDevices");
    dbeDevices->setMinimumWidth(200);
    chkShowDeviceSettings = named(new QCheckBox(QStringLiteral("Show Device Settings")), "chkShowDeviceSettings");
    btnScan = named(new QPushButton(QStringLiteral("Scan")), "btnScan");
    dv->addWidget(dbeDevices);
    dv->addWidget(chkShowDeviceSettings);
    dv->addWidget(btnScan);
    side->addWidget(device);
    auto *image = named(new QGroupBox(QStringLiteral("Image Settings")), "grpImageSettings");
    auto *iv = new QVBoxLayout(image);
    iv->addWidget(named(new QLabel(QStringLiteral("Brightness:")), "labBrightness"));
    tbBrightness = named(new QSlider(Qt::Horizontal), "tbBrightness");
    tbBrightness->setRange(-100, 100);
    tbBrightness->setValue(0);
    // The slider is not connected yet and the timer handler refreshes this text only after a move,
    // so the starting value is written by hand.
    tbBrightness->setToolTip(QStringLiteral("0"));
    iv->addWidget(tbBrightness);
    side->addWidget(image);
    side->addStretch(1);
    body->addLayout(side);

    auto view = [](vx::PictureView *&v, const char *name) {
        v = named(new vx::PictureView, name);
        v->setBackground(Qt::white);
    };
    view(ieOriginalImage, "ieOriginalImage");
    // Only the source view gets selection switched on here; MoveSelection reads the rectangle from
    // it.
    ieOriginalImage->setSelectionEnabled(true);
    ieOriginalImage->setMinimumSize(360, 360);
    view(ieOutputFrontImage, "ieOutputFrontImage");
    view(ieOutputBackImage, "ieOutputBackImage");
    btnOriginalImageClear = named(new QPushButton(QStringLiteral("Clear")), "btnOriginalImageClear");
    btnOutputFrontImageClear = named(new QPushButton(QStringLiteral("Clear")), "btnOutputFrontImageClear");
    btnOutputBackImageClear = named(new QPushButton(QStringLiteral("Clear")), "btnOutputBackImageClear");
    body->addWidget(framed("grpOriginalImage", "Original Image", ieOriginalImage, btnOriginalImageClear), 2);
    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    btnMoveSelectionOutputFront = named(new QPushButton(acnMoveSelectionOutputFront->text()), "btnMoveSelectionOutputFront");
    btnMoveSelectionOutputBack = named(new QPushButton(acnMoveSelectionOutputBack->text()), "btnMoveSelectionOutputBack");
    moves->addWidget(btnMoveSelectionOutputFront);
    moves->addSpacing(40);
    moves->addWidget(btnMoveSelectionOutputBack);
    moves->addStretch(1);
    body->addLayout(moves);
    auto *outputs = new QVBoxLayout;
    outputs->addWidget(framed("grpOutputFront", "Output - Front", ieOutputFrontImage, btnOutputFrontImageClear), 1);
    outputs->addWidget(framed("grpOutputBack", "Output - Back", ieOutputBackImage, btnOutputBackImageClear), 1);
    body->addLayout(outputs, 1);
    root->addLayout(body, 1);

    dxStatusBar1 = new vx::StatusBar(QStringLiteral("dxStatusBar1"), this);
    // The order of the panels is fixed: 0 is the source, 1 the front and 2 the back.
    // UpdateImageSizes fills them by index, and acnSaveCloseExecute reads panel 1.
    dxStatusBar1->addPanel(QStringLiteral("pnlOriginalImageSize"), 250);
    dxStatusBar1->addPanel(QStringLiteral("pnlOutputFrontImageSize"), 250);
    dxStatusBar1->addPanel(QStringLiteral("pnlOutputBackImageSize"), 250);
    root->addWidget(dxStatusBar1);

    tmrBrightness = named(new QTimer(this), "tmrBrightness");
    tmrBrightness->setInterval(2);
    tmrBrightness->setSingleShot(true);
    connect(tmrBrightness, &QTimer::timeout, this, vx::guard(this, &F::tmrBrightnessTimer));
    connect(tbBrightness, &QSlider::valueChanged, this, vx::guard(this, &F::tbBrightnessChange));
    connect(btnScan, &QPushButton::clicked, acnAddPictureDevice, &QAction::trigger);
    connect(btnMoveSelectionOutputFront, &QPushButton::clicked, acnMoveSelectionOutputFront, &QAction::trigger);
    connect(btnMoveSelectionOutputBack, &QPushButton::clicked, acnMoveSelectionOutputBack, &QAction::trigger);
    connect(btnOriginalImageClear, &QPushButton::clicked, this, vx::guard(this, &F::btnOriginalImageClearClick));
    connect(btnOutputFrontImageClear, &QPushButton::clicked, this, vx::guard(this, &F::btnOutputFrontImageClearClick));
    connect(btnOutputBackImageClear, &QPushButton::clicked, this, vx::guard(this, &F::btnOutputBackImageClearClick));
    resize(1100, 700);
    vx::translateForm(this);

    // 1. the scanner library; the program goes on without it
    Scanner = scannerLibrary.isEmpty() ? new vx::Scanner(this) : new vx::Scanner(scannerLibrary, this);
    connect(Scanner, &vx::Scanner::acquired, this, vx::guard(this, &F::ScannerAcquire));
    connect(Scanner, &vx::Scanner::failed, this, vx::guard(this, &F::ScannerFailed));
    connect(Scanner, &vx::Scanner::finished, this, vx::guard(this, &F::ScannerFinished));
    // Without a scanner library the device box stays empty, its index is -1 and
    // acnAddPictureDeviceExecute returns at once, while pictures can still be loaded from files.
    if (Scanner->available())
        FillDevices();
    else
        vx::Dialogs::warning(this, text("rsTwainNotInstalled", "Twain is not installed."));
    // 2. the look of the ribbon
    FbOriginalImage = FbOutputImageFront = FbOutputImageBack = false;
    dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
    // 3. the last source picture of this run
    const QByteArray &last = DMVarnex().msPicFromDevice;
    if (!last.isEmpty()) {
        QImage picture;
        try {
            LoadPictureFromBlob(last, picture);
        } catch (const EInvalidGraphic &) {
            // A stored picture that cannot be decoded counts as none, so the window opens with an
            // empty source instead of failing.
            picture = QImage();
        }
        if (!picture.isNull()) {
            SetOriginal(picture);
            FbOriginalImage = true;
        }
    }
}

TfrmVarnexAddPictureFromDevice::~TfrmVarnexAddPictureFromDevice() = default;

void TfrmVarnexAddPictureFromDevice::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. The hints are set only when the program itself shows the window.
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexAddPictureFromDevice::FormShow()
{
    SetLabelHints(this);
    SetButtonHints(this);
}

void TfrmVarnexAddPictureFromDevice::FillDevices()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    dbeDevices->clear();
    // The position in the box is later passed to Scanner->acquire as the source index, so the
    // entries must keep the order of sources() and none may be left out or sorted.
    for (const vx::ScanSource &s : Scanner->sources())
        dbeDevices->addItem(s.label);
    if (dbeDevices->count() > 0)
        dbeDevices->setCurrentIndex(0);
    QApplication::restoreOverrideCursor();
}

// Encodes the picture of the view rather than m_front or m_back, because only the view has the
// brightness applied. An empty result means there is no output; a failed encoding throws
// std::runtime_error with the encoder's message, so the caller can tell the two apart.
QByteArray TfrmVarnexAddPictureFromDevice::OutputJpeg(bool Front) const
{
    if (!(Front ? FbOutputImageFront : FbOutputImageBack))
        return QByteArray();
    const QImage &shown = (Front ? ieOutputFrontImage : ieOutputBackImage)->image();
    if (shown.isNull())
        return QByteArray();
    QString error;
    const QByteArray jpeg = vx::Jpeg::encode(shown, kStoredJpegQuality, &error);
    if (jpeg.isEmpty())
        throw std::runtime_error(error.toStdString());
    return jpeg;
}

void TfrmVarnexAddPictureFromDevice::acnSaveCloseExecute()
{
    if (Scanner->isBusy())
        return;
    // OK while the front output's size is shown (also after its picture was cleared), and for a
    // back output alone; the caller takes the outputs whose flags are set
    const bool frontSizeShown = !dxStatusBar1->panelText(1).isEmpty();
    // Clearing the front output leaves panel 1 alone, so saving is still accepted although
    // OutputJpeg(true) then returns nothing. The next UpdateImageSizes empties the panel, and from
    // then on the flags alone decide.
    done(frontSizeShown || FbOutputImageFront || FbOutputImageBack ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmVarnexAddPictureFromDevice::acnCancelExecute()
{
    // a running scan is stopped first; the window stays open
    if (Scanner->isBusy()) {
        Scanner->cancel();
        return;
    }
    // Goes straight to done() and so does not pass through reject() below, which is why both carry
    // the check for a running scan.
    done(QDialog::Rejected);
}

void TfrmVarnexAddPictureFromDevice::reject()
{
    // Escape and the close box during a scan stop the scan and keep the window
    if (Scanner && Scanner->isBusy()) {
        Scanner->cancel();
        return;
    }
    QDialog::reject();
}

void TfrmVarnexAddPictureFromDevice::acnAddPictureFileExecute()
{
    const QString file = vx::Dialogs::openFile(this, text("OpenPictureDialog.Title", "Open"), QString(),
                                               text("rsAllGraphics", "All graphics") + QStringLiteral(" (*.jpg *.jpeg *.png *.gif *.bmp)"));
    if (file.isEmpty())
        return;
    // checked and decoded completely before anything changes
    QByteArray jpeg;
    QImage picture;
    try {
        if (!LoadPictureFileAsJpeg(file, jpeg))
            throw EInvalidGraphic();
        // The picture is decoded from the converted JPEG and not from the file, so the window
        // shows the same picture that the next opening restores from msPicFromDevice.
        LoadPictureFromBlob(jpeg, picture);
    } catch (const std::exception &) {
        vx::Dialogs::error(this, vx::exceptionMessage(std::current_exception()));
        return;
    }
    SetOriginal(picture);
    ieOutputFrontImage->fit();
    DMVarnex().msPicFromDevice = jpeg;
    // The flag has to be set before UpdateImageSizes, which leaves the panel blank for a picture
    // whose flag is clear.
    FbOriginalImage = true;
    UpdateImageSizes();
}

void TfrmVarnexAddPictureFromDevice::acnAddPictureDeviceExecute()
{
    const int index = dbeDevices->currentIndex();
    if (index < 0 || Scanner->isBusy())
        return;
    // The controls are locked only when acquire reports a started scan. Locking them after a
    // refused start would leave the window waiting for a finished signal with its override cursor
    // still set.
    if (Scanner->acquire(index, chkShowDeviceSettings->isChecked()))
        SetScanning(true);
}

// Calls must come in pairs, true and then false: Qt keeps override cursors on a stack, and each
// false takes one off. acnCancel is deliberately absent from the list, since it is the command
// that stops a running scan; the brightness slider and the clear buttons of the outputs stay
// usable too.
void TfrmVarnexAddPictureFromDevice::SetScanning(bool Scanning)
{
    for (QAction *a : {acnSaveClose, acnAddPictureFile, acnAddPictureDevice, acnRemovePicture, acnMoveSelectionOutputFront,
                       acnMoveSelectionOutputBack})
        a->setEnabled(!Scanning);
    // The casts give the braced list a single element type; a mix of QPushButton and QComboBox
    // pointers would not compile here.
    for (QWidget *w : {static_cast<QWidget *>(btnScan), static_cast<QWidget *>(dbeDevices),
                       static_cast<QWidget *>(btnOriginalImageClear)})
        w->setEnabled(!Scanning);
    if (Scanning)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Each delivered picture replaces the one before, so a scan that yields several pages leaves the
// last one as the source. The unadjusted picture is encoded for msPicFromDevice, so the brightness
// is not baked into what the next opening loads.
void TfrmVarnexAddPictureFromDevice::ScannerAcquire(const QImage &Image)
{
    SetOriginal(Image);
    QString error;
    const QByteArray jpeg = vx::Jpeg::encode(Image, kStoredJpegQuality, &error);
    // If encoding yields nothing, the scan is still used in this window and msPicFromDevice keeps
    // its earlier content.
    if (!jpeg.isEmpty())
        DMVarnex().msPicFromDevice = jpeg;
    FbOriginalImage = true;
}

// Only reports the error. Unlocking the controls and restoring the cursor is left to
// ScannerFinished.
void TfrmVarnexAddPictureFromDevice::ScannerFailed(const QString &Message)
{
    vx::Dialogs::error(this, Message);
}

void TfrmVarnexAddPictureFromDevice::ScannerFinished()
{
    SetScanning(false);
}

// Stores the unadjusted picture and shows it at the brightness already in force, so a new source
// follows the slider's last applied position. FbOriginalImage is not touched; the caller sets it,
// and without it MoveSelection refuses to work.
void TfrmVarnexAddPictureFromDevice::SetOriginal(const QImage &Image)
{
    m_original = Image;
    ieOriginalImage->setImage(vx::adjustBrightness(m_original, m_brightness));
}

// Drops the source and blanks all three size texts, but keeps the outputs and their flags, so a
// front picture moved earlier can still be saved. msPicFromDevice also stays, and the next opening
// shows that picture again.
void TfrmVarnexAddPictureFromDevice::acnRemovePictureExecute()
{
    m_original = QImage();
    ieOriginalImage->clear();
    FbOriginalImage = false;
    for (int i = 0; i < 3; ++i)
        dxStatusBar1->setPanelText(i, QString());
}

void TfrmVarnexAddPictureFromDevice::MoveSelection(bool Front)
{
    if (!FbOriginalImage || m_original.isNull())
        return;
    // the clipboard gets the area as it is shown; the output keeps it unadjusted and shows it with
    // the same brightness
    ieOriginalImage->copySelection();
    const QRect area = ieOriginalImage->selection();
    // With no selection the whole source is taken. The rectangle is applied to m_original, so it
    // has to be in picture pixels and not in widget coordinates, and brightness must not change
    // the picture's size.
    QImage part = area.isEmpty() ? m_original : vx::cropPicture(m_original, area);
    vx::PictureView *view = Front ? ieOutputFrontImage : ieOutputBackImage;
    (Front ? m_front : m_back) = part;
    // With the slider at 30, for example, the stored part keeps its scanned pixels and the view
    // shows it at 30; moving the slider back to 0 later shows the part exactly as it was cut.
    view->setImage(vx::adjustBrightness(part, m_brightness));
    (Front ? FbOutputImageFront : FbOutputImageBack) = true;
    UpdateImageSizes();
}

void TfrmVarnexAddPictureFromDevice::acnMoveSelectionOutputFrontExecute()
{
    MoveSelection(true);
}

void TfrmVarnexAddPictureFromDevice::acnMoveSelectionOutputBackExecute()
{
    MoveSelection(false);
}

// Unlike acnRemovePictureExecute, this leaves the size texts in the status bar as they are.
void TfrmVarnexAddPictureFromDevice::btnOriginalImageClearClick()
{
    m_original = QImage();
    ieOriginalImage->clear();
    FbOriginalImage = false;
}

void TfrmVarnexAddPictureFromDevice::btnOutputFrontImageClearClick()
{
    // The stored picture has to go along with the view: ShowAdjusted tests m_front and not the
    // flag, so a leftover picture would reappear at the next brightness change.
    m_front = QImage();
    ieOutputFrontImage->clear();
    FbOutputImageFront = false;
}

void TfrmVarnexAddPictureFromDevice::btnOutputBackImageClearClick()
{
    m_back = QImage();
    ieOutputBackImage->clear();
    FbOutputImageBack = false;
}

void TfrmVarnexAddPictureFromDevice::tbBrightnessChange()
{
    // Starting a running timer begins its interval again, so during a quick drag the pictures are
    // recomputed only once the slider has rested for the 2 ms interval, not for each value passed.
    tmrBrightness->start();
}

void TfrmVarnexAddPictureFromDevice::tmrBrightnessTimer()
{
    tmrBrightness->stop();
    tbBrightness->setToolTip(QString::number(tbBrightness->value()));
    // Nothing is recomputed when the slider is back where it was, for example moved from 10 to 11
    // and back to 10 before the timer fired.
    if (m_brightness == tbBrightness->value())
        return;
    m_brightness = tbBrightness->value();
    ShowAdjusted();
}

// Each view shows its unadjusted picture with the current brightness; the selection and the zoom
// of the source view stay.
void TfrmVarnexAddPictureFromDevice::ShowAdjusted()
{
    // Pairs each stored picture with its view by pointer, which avoids copies. Null pictures are
    // skipped, so empty views stay empty.
    const std::pair<const QImage *, vx::PictureView *> views[] = {
        {&m_original, ieOriginalImage}, {&m_front, ieOutputFrontImage}, {&m_back, ieOutputBackImage}};
    for (const auto &[picture, view] : views)
        if (!picture->isNull())
            view->replaceImage(vx::adjustBrightness(*picture, m_brightness));
}

// The sizes are those of the pictures as shown, encoded at the quality OutputJpeg uses, so panels
// 1 and 2 tell how large the outputs would be. Each call encodes up to three pictures, which makes
// it too costly to run on every slider step.
void TfrmVarnexAddPictureFromDevice::UpdateImageSizes()
{
    const struct {
        bool flag;
        vx::PictureView *view;
        const char *key;
        const char *caption;
    } panels[] = {{FbOriginalImage, ieOriginalImage, "rsOriginalImageSize", "Original Image Size: "},
                  {FbOutputImageFront, ieOutputFrontImage, "rsOutputFrontImageSize", "Output Front Image Size: "},
                  {FbOutputImageBack, ieOutputBackImage, "rsOutputBackImageSize", "Output Back Image Size: "}};
    const QLocale locale;
    for (int i = 0; i < 3; ++i) {
        const auto &p = panels[i];
        if (!p.flag || p.view->image().isNull()) {
            dxStatusBar1->setPanelText(i, QString());
            continue;
        }
        const QByteArray jpeg = vx::Jpeg::encode(p.view->image(), kStoredJpegQuality);
        // Rounds to the nearest whole number, halves upwards: 1536 bytes are 1.5 and show as 2 Kb,
        // while 500 bytes show as 0 Kb.
        const qint64 kb = std::llround(double(jpeg.size()) / 1024.0);
        dxStatusBar1->setPanelText(i, text(p.key, p.caption) + locale.toString(kb) + QStringLiteral(" Kb"));
    }
}
