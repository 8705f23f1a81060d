#pragma once
#include <QByteArray>
#include <QDialog>
#include <QImage>

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class QTimer;

namespace vx {
class PictureView;
class Ribbon;
class Scanner;
class StatusBar;
} // namespace vx

// The window "Add Image from Device": one source picture from a scanner or a picture file, made
// lighter or darker, a rectangle of it moved into an output picture for the front and one for the
// back of the item. After OK the caller takes the outputs whose flags are set (OutputJpeg).
//
// Every picture is kept unadjusted; the views show it with the brightness of the slider applied
// once, so an output cut from a brightened source is not brightened a second time. The last source
// picture stays in the main data module (msPicFromDevice, unadjusted) for the next opening.
class TfrmVarnexAddPictureFromDevice : public QDialog {
    Q_OBJECT
public:
    // scannerLibrary: the scanner library to load (empty: the system's).
    explicit TfrmVarnexAddPictureFromDevice(QWidget *parent = nullptr, const QString &scannerLibrary = QString()); // FormCreate
    ~TfrmVarnexAddPictureFromDevice() override;

    bool FbOriginalImage = false;
    bool FbOutputImageFront = false;
    bool FbOutputImageBack = false;

    // An output picture as shown (brightness applied) in JPEG, empty when its flag is clear.
    QByteArray OutputJpeg(bool Front) const;

    // --- components ---
    vx::Ribbon *dxRibbon1 = nullptr;
    QAction *acnSaveClose = nullptr;
    QAction *acnCancel = nullptr;
    QAction *acnAddPictureFile = nullptr;
    QAction *acnAddPictureDevice = nullptr;
    QAction *acnRemovePicture = nullptr;
    QAction *acnMoveSelectionOutputFront = nullptr;
    QAction *acnMoveSelectionOutputBack = nullptr;
    vx::PictureView *ieOriginalImage = nullptr;
    vx::PictureView *ieOutputFrontImage = nullptr;
    vx::PictureView *ieOutputBackImage = nullptr;
    QPushButton *btnOriginalImageClear = nullptr;
    QPushButton *btnOutputFrontImageClear = nullptr;
    QPushButton *btnOutputBackImageClear = nullptr;
    QPushButton *btnMoveSelectionOutputFront = nullptr;
    QPushButton *btnMoveSelectionOutputBack = nullptr;
    QComboBox *dbeDevices = nullptr;
    QCheckBox *chkShowDeviceSettings = nullptr;
    QPushButton *btnScan = nullptr;
    QSlider *tbBrightness = nullptr;
    QTimer *tmrBrightness = nullptr;
    vx::StatusBar *dxStatusBar1 = nullptr;
    vx::Scanner *Scanner = nullptr;

    // --- handlers ---
    void FormShow();
    void acnSaveCloseExecute();
    void acnCancelExecute();
    void acnAddPictureFileExecute();
    void acnAddPictureDeviceExecute();
    void acnRemovePictureExecute();
    void acnMoveSelectionOutputFrontExecute();
    void acnMoveSelectionOutputBackExecute();
    void btnOriginalImageClearClick();
    void btnOutputFrontImageClearClick();
    void btnOutputBackImageClearClick();
    void tbBrightnessChange();
    void tmrBrightnessTimer();
    void UpdateImageSizes();
    void FillDevices();
    // the scanner's answers
    void ScannerAcquire(const QImage &Image);
    void ScannerFailed(const QString &Message);
    void ScannerFinished();

    // The source picture as loaded or scanned, without the brightness.
    const QImage &OriginalImage() const { return m_original; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void SetOriginal(const QImage &Image);
    void MoveSelection(bool Front);
    void ShowAdjusted();
    void SetScanning(bool Scanning);

    QImage m_original; // unadjusted
    QImage m_front;
    QImage m_back;
    int m_brightness = 0; // applied to what the views show
};
