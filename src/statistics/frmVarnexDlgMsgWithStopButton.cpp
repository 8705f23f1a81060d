/*
 * Builds the busy window with a status label and a Stop button, and leaves the button's click to
 * whoever creates the window.
 */
#include "statistics/frmVarnexDlgMsgWithStopButton.h"

#include "core/KvxFunctions.h"
#include "platform/i18n/Translator.h"

#include <QLabel>
#include <QPushButton>

TfrmVarnexDlgMsgWithStopButton::TfrmVarnexDlgMsgWithStopButton(QWidget *owner, QWidget *popupParent)
    : TfrmVarnexDlgBusyBase(QStringLiteral("frmVarnexDlgMsgWithStopButton"), owner, popupParent)
{
    labStatus = makeStatusLabel(QStringLiteral("labStatus"));
    labStatus->setText(QStringLiteral("Loading report .... "));
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setCursor(Qt::ArrowCursor);
    btnStop->resize(90, 28);
    // Keeps the button 20 pixels from the right edge and 18 from the bottom: 400 wide gives x =
    // 400 - 90 - 20 = 290.
    btnStop->move(width() - btnStop->width() - 20, height() - btnStop->height() - 18);
    vx::translateForm(this);
}

void TfrmVarnexDlgMsgWithStopButton::showEvent(QShowEvent *event)
{
    SetButtonHints(this);
    TfrmVarnexDlgBusyBase::showEvent(event);
}
