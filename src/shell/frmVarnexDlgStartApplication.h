#pragma once
// The start window: a borderless picture in the middle of the screen while the main window prepares
// itself.
#include <QWidget>

class QLabel;
class QTimer;

class TfrmVarnexDlgStartApplication : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVarnexDlgStartApplication(QWidget *parent = nullptr);

    static constexpr int FormWidth = 487;
    static constexpr int FormHeight = 313;

    QLabel *dbeImage = nullptr;
    QTimer *Timer1 = nullptr; // stays disabled

protected:
    void showEvent(QShowEvent *event) override;
};
