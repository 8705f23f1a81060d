#pragma once
// "Update Log": the stored web-update runs, newest first, with their dates and counts, and the log
// text of the chosen run. Nothing is written back.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;

namespace vx {
class DataLink;
class DataSet;
class DataSetModel;
class GridView;
} // namespace vx

class TfrmVarnexUpdateDataFromWebLog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexUpdateDataFromWebLog(QWidget *parent = nullptr);
    ~TfrmVarnexUpdateDataFromWebLog() override;

    vx::DataSet *tabUpdateLog = nullptr;
    vx::GridView *dbgLog = nullptr;
    QPlainTextEdit *dbeLog = nullptr;
    QSplitter *splRightDetail = nullptr;
    QPushButton *btnClose = nullptr;
    QTimer *tmrFormShow = nullptr;

    void tmrFormShowTimer();

protected:
    void showEvent(QShowEvent *event) override; // FormShow

private:
    vx::DataSetModel *m_model = nullptr;
    vx::DataLink *m_link = nullptr;
};
