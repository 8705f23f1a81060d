#include "collection/CollectionStatusListsHost.h"

#include "collection/CollectionFilterPanel.h"
#include "collection/CollectionStatusLists.h"
#include "collection/frmVarnexCollection.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/GridView.h"

#include <QLayout>
#include <QTimer>
#include <QWidget>

CollectionBrowserLists::CollectionBrowserLists(TfrmVarnexCollection &Form) : QObject(&Form), m_form(Form)
{
    setObjectName(QStringLiteral("CollectionBrowserLists"));

    // --- statuses ---
    StatusLists = new CollectionStatusLists(this);
    StatusLists->dbeFilterParStatus = Form.FFilterPanel->dbeFilterParStatus;
    StatusLists->Form = &Form;
    StatusLists->LoadPageWithRecount = [this] { m_form.SetDataSetMain(true, -1); };

    dsViewByStatusList = new vx::DataSetModel(StatusLists->tabViewByStatusList, this);
    dsViewByStatusList->setObjectName(QStringLiteral("dsViewByStatusList"));
    dsViewByStatusList->setColumns({QStringLiteral("CHECKED"), QStringLiteral("NAME_SHOW")});
    dbgViewByStatus = new vx::GridView(Form.pnlNavBar);
    dbgViewByStatus->setObjectName(QStringLiteral("dbgViewByStatus"));
    dbgViewByStatus->setModel(dsViewByStatusList);
    vx::GridColumn tick;
    tick.name = QStringLiteral("tvViewByStatusListCHECKED");
    tick.field = QStringLiteral("CHECKED");
    tick.width = 24;
    tick.kind = vx::GridColumnKind::Check;
    vx::GridColumn name;
    name.name = QStringLiteral("tvViewByStatusListNAME_SHOW");
    name.field = QStringLiteral("NAME_SHOW");
    name.caption = QStringLiteral("Status");
    name.width = 160;
    dbgViewByStatus->setColumns({tick, name});
    dbgViewByStatus->setEditable(true);
    dbgViewByStatus->setFixedHeight(Form.logicalDpiY() == 120 ? 224 : 215);
    if (QLayout *layout = Form.pnlNavBar->layout())
        layout->addWidget(dbgViewByStatus);
    StatusLists->FocusAfterReload = dbgViewByStatus;
    // A tick by the user restarts the pause; the lists' own changes do not.
    connect(dsViewByStatusList, &vx::DataSetModel::valueEdited, this,
            [this] { StatusLists->tvViewByStatusListCHECKEDPropertiesEditValueChanged(); });

    const auto previousRead = Form.OnReadFilterState;
    Form.OnReadFilterState = [this, previousRead](CollectionFilterState &state) {
        if (previousRead)
            previousRead(state);
        StatusLists->ReadStatusTicks(state);
    };
    // the browser's lists reload, and an edit that changed statuses refreshes both lists and the
    // current item's panel
    for (std::function<void()> *hook : {&Form.OnReloadLists, &Form.OnStatusListsChanged}) {
        *hook = [this, previous = *hook] {
            if (previous)
                previous();
            StatusLists->SetStatusGrid();
            StatusLists->SetViewByStatusGrid(true);
            StatusLists->SetStatusFilter();
        };
    }
}
