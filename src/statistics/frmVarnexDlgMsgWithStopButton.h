#pragma once
// The progress window of a report being prepared: the busy look with "Loading report .... " and a
// Stop button that its owner binds to its cancel action.
#include "core/BusyWindows.h"

class QPushButton;

class TfrmVarnexDlgMsgWithStopButton : public TfrmVarnexDlgBusyBase {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgMsgWithStopButton(QWidget *owner = nullptr, QWidget *popupParent = nullptr);

    QLabel *labStatus = nullptr;
    QPushButton *btnStop = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
