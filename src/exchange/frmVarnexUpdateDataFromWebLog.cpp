/*
 * Shows a read-only list of update runs beside the log text of one run. The constructor builds the
 * data set, the grid and the text box but reads nothing. Showing the dialog starts a short timer,
 * and its handler opens the query and then ties the text box to the opened data.
 */
#include "exchange/frmVarnexUpdateDataFromWebLog.h"

#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "data/DataModuleVarnex.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

using vx::GridColumn;
using vx::GridColumnKind;

TfrmVarnexUpdateDataFromWebLog::TfrmVarnexUpdateDataFromWebLog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexUpdateDataFromWebLog"));
    setWindowTitle(QStringLiteral("Update Log"));
    resize(760, 520);

    tabUpdateLog = new vx::DataSet(this);
    tabUpdateLog->setObjectName(QStringLiteral("tabUpdateLog"));
    tabUpdateLog->setConnection(DMVarnex().ADConnection1.get());
    tabUpdateLog->onReconcileError = DMVarnex().ReconcileHandler();

    auto *outer = new QVBoxLayout(this);
    splRightDetail = new QSplitter(Qt::Horizontal, this);
    splRightDetail->setObjectName(QStringLiteral("splRightDetail"));
    // neither side can be collapsed away
    splRightDetail->setChildrenCollapsible(false);
    dbgLog = new vx::GridView(splRightDetail);
    dbgLog->setObjectName(QStringLiteral("dbgLog"));
    dbgLog->setMinimumWidth(100);
    m_model = new vx::DataSetModel(tabUpdateLog, this);
    dbgLog->setModel(m_model);
    GridColumn date{QStringLiteral("colUPDATE_DATE"), QStringLiteral("UPDATE_DATE"), QStringLiteral("Date"), 72};
    date.kind = GridColumnKind::Date;
    GridColumn count{QStringLiteral("colRECORDS_UPDATED_COUNT"), QStringLiteral("RECORDS_UPDATED_COUNT"), QStringLiteral("Updated Count"), 96};
    count.kind = GridColumnKind::Number;
    // Thousands are grouped, and a negative count keeps its minus sign through the second half of
    // the format.
    count.format = QStringLiteral(",0;-,0");
    dbgLog->setColumns({date, count});
    dbgLog->setEditable(false);
    dbeLog = new QPlainTextEdit(splRightDetail);
    dbeLog->setObjectName(QStringLiteral("dbeLog"));
    dbeLog->setReadOnly(true);
    dbeLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    dbeLog->setMinimumWidth(100);
    splRightDetail->addWidget(dbgLog);
    splRightDetail->addWidget(dbeLog);
    splRightDetail->setSizes({180, 540});
    // Width gained when the dialog is enlarged goes to the log text, while the list of runs keeps
    // its size.
    splRightDetail->setStretchFactor(1, 1);
    outer->addWidget(splRightDetail, 1);
    m_link = new vx::DataLink(tabUpdateLog, this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    outer->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    // A single shot of one millisecond moves the query out of the show event and into the event
    // loop, so that opening the dialog does not wait for the database.
    tmrFormShow->setSingleShot(true);
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexUpdateDataFromWebLog::tmrFormShowTimer));
    vx::translateForm(this);
}

TfrmVarnexUpdateDataFromWebLog::~TfrmVarnexUpdateDataFromWebLog() = default;

void TfrmVarnexUpdateDataFromWebLog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show event starts the timer, so a dialog that is closed and shown again runs the query
    // again and picks up runs stored in between.
    tmrFormShow->start();
    SetButtonHints(this);
}

void TfrmVarnexUpdateDataFromWebLog::tmrFormShowTimer()
{
    tmrFormShow->stop();
    KvxWaitCursor hourglass;
    // The wait cursor and this guard are locals, so both end with the method, also when opening
    // the query throws.
    vx::ControlsDisabled off(*tabUpdateLog);
    // newest first; runs of one day in the order they were made, the later first
    tabUpdateLog->open(QStringLiteral("SELECT * FROM BAN_UPDATE_RECORDS_LOG ORDER BY UPDATE_DATE DESC, ID DESC"));
    // The text box is tied to the LOG column after the query is open, and the refresh comes last
    // so that it works on the finished binding.
    m_link->bind(dbeLog, QStringLiteral("LOG"));
    m_link->refresh();
}
