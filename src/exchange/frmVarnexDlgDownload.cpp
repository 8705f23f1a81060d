/*
 * Builds the small window that shows a running download, displays what it is handed and passes the
 * user's wishes on. The constructor creates the widgets once; afterwards ShowItem replaces the
 * name and the two pictures, and keeps the images as given so that resizeEvent can scale them
 * afresh. The two buttons report through signals, while a click on the badge opens the collectors'
 * site through the desktop. The badge and the animation frames are drawn in code.
 */
#include "exchange/frmVarnexDlgDownload.h"

#include "core/KvxFunctions.h"
#include "platform/i18n/Translator.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/crash/Guard.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

// The frames repeat every twelve, so a counter that runs past 11 still gives a valid picture.
QPixmap DownloadAnimationFrame(int Frame)
{
    // twelve dots on a circle; the dot of the frame is the darkest, the ones behind it fade
    constexpr int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        // Steps by which this dot lies behind the darkest one, 0 to 11. The remainder of a
        // negative number is negative in C++, hence the added 12: frame 2 and dot 5 give -3, then
        // 9.
        const int age = ((Frame - i) % 12 + 12) % 12;
        QColor colour(40, 110, 200);
        // Runs from 255 for the newest dot down to 255 - 11 * 18 = 57 for the oldest, so no dot
        // vanishes.
        colour.setAlpha(255 - age * 18);
        p.setBrush(colour);
        // Subtracting a quarter turn puts dot 0 at the top; as y grows downwards, the dots then
        // run clockwise.
        const double angle = i * M_PI / 6.0 - M_PI / 2.0;
        const QPointF centre(size / 2.0 + std::cos(angle) * 11.0, size / 2.0 + std::sin(angle) * 11.0);
        p.drawEllipse(centre, 2.6, 2.6);
    }
    return pixmap;
}

namespace {

// The picture of the collectors' service: a rounded badge with the site's short name.
QPixmap CollectorsBadge()
{
    QPixmap pixmap(120, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 90, 160), 1.5));
    p.setBrush(QColor(235, 244, 255));
    // Inset by one pixel, so that the outline, 1.5 wide, is not cut off at the edge of the pixmap.
    p.drawRoundedRect(QRectF(1, 1, 118, 34), 8, 8);
    QFont font = p.font();
    font.setBold(true);
    font.setPointSize(11);
    p.setFont(font);
    p.setPen(QColor(30, 90, 160));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Colnect"));
    return pixmap;
}

} // namespace

// The flags ask for a title bar without a close button.
TfrmVarnexDlgDownload::TfrmVarnexDlgDownload(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmVarnexDlgDownload"));
    setWindowTitle(QStringLiteral("Downloading Information"));
    setModal(false);
    const auto label = [this](const char *name, const QString &text = QString()) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    labPleaseWait = label("labPleaseWait", QStringLiteral("Please wait while banknote data is being downloaded..."));
    Image1 = label("Image1");
    Image2 = label("Image2");
    for (QLabel *image : {Image1, Image2}) {
        // An explicit minimum replaces the label's own, which follows its pixmap. Without it the
        // window could not be made smaller again once scaled pictures fill their places.
        image->setMinimumSize(220, 110);
        image->setAlignment(Qt::AlignCenter);
    }
    labBanknoteName = label("labBanknoteName");
    labBanknoteName->setWordWrap(true);
    labRemainingTime = label("labRemainingTime", QStringLiteral("Remaining Time: About 0 Minutes 0 Seconds"));
    labProgressCount = label("labProgressCount");
    labProgressCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // ShowItem sets the name but does not show its label; making these visible is left to the code
    // that fills them.
    for (QLabel *l : {labBanknoteName, labRemainingTime, labProgressCount})
        l->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    imgProgress = label("imgProgress");
    imgProgress->setPixmap(DownloadAnimationFrame(0));
    imgColnect = label("imgColnect");
    imgColnect->setPixmap(CollectorsBadge());
    imgColnect->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter catches the mouse release on it.
    imgColnect->installEventFilter(this);
    btnStopSearch = new QPushButton(QStringLiteral("Stop Downloading"), this);
    btnStopSearch->setObjectName(QStringLiteral("btnStopSearch"));
    btnHide = new QPushButton(QStringLiteral("Hide"), this);
    btnHide->setObjectName(QStringLiteral("btnHide"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(imgProgress);
    top->addWidget(labPleaseWait, 1);
    layout->addLayout(top);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(Image1, 1);
    pictures->addWidget(Image2, 1);
    layout->addLayout(pictures, 1);
    layout->addWidget(labBanknoteName);
    auto *texts = new QHBoxLayout;
    texts->addWidget(labRemainingTime, 1);
    texts->addWidget(labProgressCount);
    layout->addLayout(texts);
    layout->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(imgColnect);
    buttons->addStretch(1);
    buttons->addWidget(btnStopSearch);
    buttons->addWidget(btnHide);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(btnStopSearch, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDlgDownload::btnStopSearchClick));
    connect(btnHide, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDlgDownload::btnHideClick));
    vx::translateForm(this);
}

void TfrmVarnexDlgDownload::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        // rect() starts at 0,0, so its centre is half the window's size and the difference is the
        // top left corner: an owner centred at 800,500 puts a window of 520 by 360 at 541,321.
        move(owner.center() - rect().center());
    }
    // Qt calls event handlers directly and not through a connection, so the guard is applied here
    // by hand.
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexDlgDownload::FormShow() { SetButtonHints(this); }

void TfrmVarnexDlgDownload::btnStopSearchClick() { emit StopRequested(); }

void TfrmVarnexDlgDownload::btnHideClick()
{
    // Hidden before the signal goes out, so a receiver already finds the window invisible.
    hide();
    emit HideRequested();
}

void TfrmVarnexDlgDownload::imgColnectClick() { vx::openWithDesktop(this, QUrl(vx::ServiceAddresses::collectorsSite())); }

bool TfrmVarnexDlgDownload::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgColnect && event->type() == QEvent::MouseButtonRelease) {
        vx::runGuarded([this] { imgColnectClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmVarnexDlgDownload::ShowItem(const QString &Name, const QImage &Front, const QImage &Back)
{
    labBanknoteName->setText(Name);
    m_front = Front;
    m_back = Back;
    ShowPicture(Image1, m_front);
    ShowPicture(Image2, m_back);
}

void TfrmVarnexDlgDownload::ShowPicture(QLabel *Label, const QImage &Picture)
{
    // Scaling a null image would only bring a warning from Qt, so a missing picture empties the
    // label instead.
    if (Picture.isNull()) {
        Label->clear();
        return;
    }
    // stretched to the place, keeping its proportions
    Label->setPixmap(QPixmap::fromImage(Picture.scaled(Label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmVarnexDlgDownload::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The layout has already handled the resize, so the labels have their new sizes here. Scaling
    // starts from the kept images and not from the pixmaps shown, which would blur a little more
    // each time.
    ShowPicture(Image1, m_front);
    ShowPicture(Image2, m_back);
}
