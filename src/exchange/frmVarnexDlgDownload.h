#pragma once
// The modeless window that shows a running catalogue download: the item being downloaded with its
// pictures, the remaining time, the records found, the pages done and an animation. Its owner (the
// main window) fills it from the progress tick and hears its buttons through signals.
#include <QDialog>
#include <QPixmap>

class QLabel;
class QProgressBar;
class QPushButton;

// Frame 0..11 of the download animation, drawn by the program.
QPixmap DownloadAnimationFrame(int Frame);

class TfrmVarnexDlgDownload : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgDownload(QWidget *parent = nullptr);

    int FiImageIndex = 0; // animation frames shown so far in the current cycle

    QLabel *labPleaseWait = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *labBanknoteName = nullptr;
    QLabel *labRemainingTime = nullptr;
    QLabel *labProgressCount = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *imgProgress = nullptr;
    QPushButton *btnStopSearch = nullptr;
    QPushButton *btnHide = nullptr;
    QLabel *imgColnect = nullptr;

    // The item shown: its name and its two pictures (a null picture clears its place).
    void ShowItem(const QString &Name, const QImage &Front, const QImage &Back);

    void FormShow();
    void btnStopSearchClick();
    void btnHideClick();
    void imgColnectClick();

signals:
    void StopRequested();
    void HideRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowPicture(QLabel *Label, const QImage &Picture);
    QImage m_front, m_back;
};
