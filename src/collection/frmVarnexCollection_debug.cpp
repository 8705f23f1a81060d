// The developer's tab of the side panel: the items of the page written as a sample-data file, and
// the main window's metrics. Shown only when a debugger was attached at start.
#include "collection/frmVarnexCollection.h"

#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "data/SampleDataFile.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/io/FileErrors.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A stored value as the file's text: numbers in decimals, dates as yyyy-mm-dd, null as empty.
QString fieldText(const QVariant &v)
{
    // Null is settled before the type is looked at, because a null column can still carry a date
    // type and must come out as empty text, not as a converted date.
    if (v.isNull() || !v.isValid())
        return QString();
    // A date-time is cut to its day, so 2001-05-03 14:20 is written as 2001-05-03.
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return DateToIsoText(v.toDate());
    return v.toString();
}

} // namespace

// The tab and its controls are built whatever the setting is; only the tab's visibility depends on
// it. PC1 must exist before this runs.
void TfrmVarnexCollection::CreateDebugTab()
{
    // Created without a parent because addTab hands the page to PC1's ownership.
    tsDebugged = new QWidget;
    tsDebugged->setObjectName(QStringLiteral("tsDebugged"));
    PC1->addTab(tsDebugged, QStringLiteral("D"));
    auto *layout = new QVBoxLayout(tsDebugged);
    dbeDebuggerMemo = new QPlainTextEdit(tsDebugged);
    dbeDebuggerMemo->setObjectName(QStringLiteral("dbeDebuggerMemo"));
    layout->addWidget(dbeDebuggerMemo, 1);
    auto *buttons = new QHBoxLayout;
    btnDebugExport = new QPushButton(QStringLiteral("Export"), tsDebugged);
    btnDebugExport->setObjectName(QStringLiteral("btnDebugExport"));
    btnPosRes = new QPushButton(QStringLiteral("Pos. Res."), tsDebugged);
    btnPosRes->setObjectName(QStringLiteral("btnPosRes"));
    buttons->addWidget(btnDebugExport);
    buttons->addWidget(btnPosRes);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(btnDebugExport, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexCollection::btnDebugExportClick));
    connect(btnPosRes, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexCollection::btnPosResClick));
    PC1->setTabVisible(PC1->indexOf(tsDebugged), Settings().IsDebugged);
}

// Takes only the IDs from the page, in row order, and reads the contents again from the database,
// so an unposted edit in the grid is not included. An inactive page gives an empty list.
QList<SampleDataRecord> TfrmVarnexCollection::PageSampleRecords()
{
    QList<SampleDataRecord> records;
    vx::DataSet &page = *tabCollectionList;
    if (!page.isActive())
        return records;
    const int idField = page.fieldIndex(QStringLiteral("ID"));
    vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
    // The column order is relied on below: 0 to 13 are the texts and 14 to 17 the pictures, so a
    // column added or moved here means changing both loops. The left join keeps an item that has
    // no country; its column 1 is then null and becomes empty text.
    vx::FbStatement item(tr, QStringLiteral(
        "SELECT COL.\"NAME\", C.UNIQUE_NUMBER, COL.SERIES, COL.ISSUED_YEAR, COL.DENOMINATION, COL.CURRENCY, COL.MINTAGE, "
        "COL.\"SIZE\", COL.WORLD_PAPER_MONEY_NUMBER, COL.FIRST_ISSUED_YEAR, COL.FIRST_ISSUED_DATE, COL.LAST_ISSUED_YEAR, "
        "COL.LAST_ISSUED_DATE, COL.UNIQUE_NUMBER, COL.IMAGE_FRONT_SMALL, COL.IMAGE_FRONT_LARGE, COL.IMAGE_BACK_SMALL, "
        "COL.IMAGE_BACK_LARGE FROM BAN_COLLECTION COL LEFT JOIN BAN_COUNTRY C ON (C.ID = COL.COU_ID) WHERE (COL.ID = ?)"));
    vx::FbStatement keywords(tr, QStringLiteral("SELECT KEYW.UNIQUE_NUMBER AS KEY_UNIQUE_NUMBER FROM BAN_KEYWORDS KEYW "
                                                "INNER JOIN BAN_COL_KEY_LINK K_LINK ON (KEYW.ID = K_LINK.KEY_ID) "
                                                "WHERE (K_LINK.COL_ID = ?)"));
    // only the system statuses, under the identifiers a new database gives them: any other status
    // would not be there for the links when the file fills a new database
    vx::FbStatement statuses(tr, QStringLiteral("SELECT S.SYS_INDEX FROM BAN_COL_STA_LINK L INNER JOIN BAN_STATUS S ON "
                                                "(S.ID = L.STA_ID) WHERE (L.COL_ID = ?) AND (S.SYS = 1)"));
    // Runs a statement for one item and collects its first column. The cursor is closed at the end
    // because the same prepared statement is executed again for the next item.
    const auto column = [](vx::FbStatement &st, const QVariant &id) {
        QStringList out;
        st.bind(0, id);
        st.execute();
        while (st.fetch())
            out << fieldText(st.value(0));
        st.closeCursor();
        return out;
    };
    for (int r = 0; r < page.recordCount(); ++r) {
        const QVariant id = page.valueAt(r, idField);
        item.bind(0, id);
        item.execute();
        // A row whose ID finds no stored item is skipped, so there can be fewer records than page
        // rows.
        if (!item.fetch()) {
            item.closeCursor();
            continue;
        }
        SampleDataRecord record;
        for (int f = 0; f < 14; ++f)
            record.Texts[size_t(f)] = fieldText(item.value(f));
        // Picture 0 is column 14, the small front, and picture 3 is column 17, the large back.
        for (int p = 0; p < 4; ++p)
            record.Pictures[size_t(p)] = item.value(14 + p).toByteArray();
        item.closeCursor();
        // Slots 14 and 15 follow the fourteen column texts. Keywords 12 and 40 become "12,40", and
        // an item without keywords gets empty text.
        record.Texts[14] = column(keywords, id).join(QLatin1Char(','));
        QStringList ids;
        // An index for which NewDatabaseStatusId returns zero or less is left out of the list.
        for (const QString &index : column(statuses, id))
            if (const int status = NewDatabaseStatusId(index.toInt()); status > 0)
                ids << QString::number(status);
        record.Texts[15] = ids.join(QLatin1Char(','));
        records << record;
    }
    tr.commit();
    return records;
}

void TfrmVarnexCollection::btnDebugExportClick()
{
    if (!tabCollectionList->isActive())
        return;
    // Held until the method returns, so it covers the folder dialog, the reading and the writing.
    vx::ControlsDisabled off(*tabCollectionList);
    const QString folder = vx::Dialogs::folder(this, QString(), QCoreApplication::applicationDirPath());
    // An empty path means the dialog was cancelled, and nothing is read or written.
    if (folder.isEmpty())
        return;
    const QList<SampleDataRecord> records = PageSampleRecords();
    const QString file = folder + QStringLiteral("/SampleData.dat");
    if (QString reason; !WriteSampleDataFile(file, records, &reason))
        vx::Dialogs::warning(this, vx::fileWriteFailedText(file, reason));
}

void TfrmVarnexCollection::btnPosResClick()
{
    QWidget *main = window();
    // Without a screen the rectangle is null, and its width and height are reported as 0.
    const QRect screen = main->screen() ? main->screen()->geometry() : QRect();
    // The leading empty string separates this report from earlier ones, since the memo is appended
    // to and not cleared. Width and Height include the window frame; the client figures leave it
    // out.
    const QStringList lines = {
        QString(),
        main->isMaximized() ? QStringLiteral("Maximized") : QStringLiteral("Normal"),
        QStringLiteral("Width: %1").arg(main->frameGeometry().width()),
        QStringLiteral("Height: %1").arg(main->frameGeometry().height()),
        QStringLiteral("Client Width: %1").arg(main->width()),
        QStringLiteral("Client Height: %1").arg(main->height()),
        QStringLiteral("Left: %1").arg(main->frameGeometry().left()),
        QStringLiteral("Top: %1").arg(main->frameGeometry().top()),
        QStringLiteral("Screen Width: %1").arg(screen.width()),
        QStringLiteral("Screen Height: %1").arg(screen.height()),
    };
    for (const QString &line : lines)
        dbeDebuggerMemo->appendPlainText(line);
}
