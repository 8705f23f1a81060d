#pragma once
// The picture windows: one picture ("Image") or an item's front and back one above the other
// ("Images"), each scaled to fit and centred. A window remembers its place and size in the
// settings, closes as soon as it loses the focus and frees itself. Every module opens them through
// ShowPicture and ShowPicturesFrontBack.
#include <QByteArray>
#include <QDialog>
#include <QImage>

class QLabel;

// A label that shows its picture scaled to fit, centred, whatever its size.
class FittedPicture : public QWidget {
    Q_OBJECT
public:
    explicit FittedPicture(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

// The remembered place of one kind of picture window.
struct PictureWindowPlace {
    int *Left;
    int *Top;
    int *Height; // of the client area; 0 or less: not remembered yet
    int *Width;
};

// What both windows share: the remembered place, closing on losing the focus.
class PictureWindowBase : public QDialog {
    Q_OBJECT
public:
    PictureWindowBase(const PictureWindowPlace &Place, QWidget *parent);
    // Puts the window at its remembered place when that lies within the screens, else centred
    // on its owner (or the primary screen).
    void Place(QWidget *Owner);
    void FormDeactivate();

protected:
    void changeEvent(QEvent *event) override;

private:
    PictureWindowPlace m_place;
    bool m_closing = false;
};

class TfrmVarnexDlgPicture : public PictureWindowBase {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgPicture(QWidget *parent = nullptr);
    FittedPicture *Image1 = nullptr;
};

class TfrmVarnexDlgPictureDouble : public PictureWindowBase {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgPictureDouble(QWidget *parent = nullptr);
    FittedPicture *imgFront = nullptr;
    FittedPicture *imgBack = nullptr;
    QLabel *labLoading = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// Shows a stored picture in a new single window (returned; it frees itself when closed). Bytes
// that are no picture show an empty window. With AParent the window stays above it.
TfrmVarnexDlgPicture *ShowPicture(const QByteArray &APicture, const QString &ACaption, QWidget *AParent = nullptr);

// Shows an item's front and back in a new double window and returns once its pictures are shown.
// With a catalogue number the large pictures are fetched from the catalogue service (only http and
// https addresses); a side that could not be fetched, for whatever reason, shows its stored
// picture. While they are fetched the window shows "Loading ..." and can be closed, which stops
// the transfer; null is returned when it was.
TfrmVarnexDlgPictureDouble *ShowPicturesFrontBack(const QByteArray &AFront, const QByteArray &ABack, const QString &ACaption,
                                                  const QString &AUniqueNumber, QWidget *AParent = nullptr);
