/*
 * Shows a frameless splash window filled by one picture that carries the product name and the year
 * group. The constructor prepares everything, and each show centres the window on the primary
 * screen.
 */
#include "shell/frmVarnexDlgStartApplication.h"

#include "data/DataModuleVarnexSiLangStrings.h"
#include "platform/i18n/Translator.h"
#include "shell/ShellArtwork.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmVarnexDlgStartApplication::TfrmVarnexDlgStartApplication(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmVarnexDlgStartApplication"));
    // Must come before the picture is made, since StartPicture gets size(), which is 487 by 313
    // only from here on.
    setFixedSize(FormWidth, FormHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dbeImage = new QLabel(this);
    dbeImage->setObjectName(QStringLiteral("dbeImage"));
    dbeImage->setPixmap(QPixmap::fromImage(StartPicture(size(), RS(SiLang::rsProductName), RS(SiLang::rsYearGroup))));
    layout->addWidget(dbeImage);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    vx::translateForm(this);
}

// Moves before the base handler runs. On a 1920 by 1080 screen at the origin the centres are (959,
// 539) and (243, 156), so the window goes to (716, 383). Without a primary screen it isn't moved.
void TfrmVarnexDlgStartApplication::showEvent(QShowEvent *event)
{
    // centred on the screen
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QWidget::showEvent(event);
}
