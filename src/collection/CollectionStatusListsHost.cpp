/*
 * Builds the two tick lists of the browser's navigation panel and ties them to the form through
 * callbacks. A user's tick goes from the grid's model to StatusLists or ViewBy, which call back
 * into the form to load the page. When the form gathers its condition, OnReadFilterState adds the
 * ticks of both lists. The view-by list is queried within the status ticks, so the statuses have
 * to be reloaded before it. The filter caption and the form's FQuickFilterActive flag are derived
 * from the ticks of both lists.
 */
#include "collection/CollectionStatusListsHost.h"

#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionFilterPanelTexts.h"
#include "forms/CollectionFilterPanelViewBy.h"
#include "forms/CollectionStatusLists.h"
#include "collection/frmVarnexCollection.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "data/CollectionQuery.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QWidget>

namespace {

// Both callers fill this by position, and the four strings share one type, so swapping two of them
// still compiles and shows only as a wrong field or caption.
struct TickListColumns {
    QString tickName;
    QString textName;
    QString textField;
    QString caption;
    int width;
};

// A navigation list: a tick column (CHECKED) and a text column, the ticks editable.
vx::GridView *makeTickList(QWidget *parent, const char *name, vx::DataSetModel *model, const TickListColumns &c)
{
    // The parent owns the grid; the returned pointer is for wiring only.
    auto *grid = new vx::GridView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    vx::GridColumn tick;
    tick.name = c.tickName;
    tick.field = QStringLiteral("CHECKED");
    tick.width = 24;
    tick.kind = vx::GridColumnKind::Check;
    vx::GridColumn text;
    text.name = c.textName;
    text.field = c.textField;
    text.caption = c.caption;
    text.width = c.width;
    grid->setColumns({tick, text});
    grid->setEditable(true);
    return grid;
}

} // namespace

// The form's filter panel and navigation panel must exist by now, since both are dereferenced
// here. The object is a child of the form, and the callbacks stored in the form capture this
// object.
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
    dbgViewByStatus = makeTickList(Form.pnlNavBar, "dbgViewByStatus", dsViewByStatusList,
                                   {QStringLiteral("tvViewByStatusListCHECKED"), QStringLiteral("tvViewByStatusListNAME_SHOW"),
                                    QStringLiteral("NAME_SHOW"), QStringLiteral("Status"), 160});
    // Only exactly 120 dpi takes the taller grid; 96 or 144 dpi both give 215.
    dbgViewByStatus->setFixedHeight(Form.logicalDpiY() == 120 ? 224 : 215);
    if (QLayout *layout = Form.pnlNavBar->layout())
        layout->addWidget(dbgViewByStatus);
    // The grid is made from the list's own data set, so it can be handed back only at this point.
    StatusLists->FocusAfterReload = dbgViewByStatus;
    // A tick by the user restarts the pause; the lists' own changes do not.
    connect(dsViewByStatusList, &vx::DataSetModel::valueEdited, this,
            [this] { StatusLists->tvViewByStatusListCHECKEDPropertiesEditValueChanged(); });

    // The form gets the list's own timer, not a second one, so stopping it from the form stops the
    // list's pending reload.
    Form.tmrViewByListStatus = StatusLists->tmrViewByListStatus;

    // --- the view-by list ---
    ViewBy = new CollectionViewByTicks(this);
    ViewBy->Form = &Form;
    Form.tmrViewByList = ViewBy->tmrViewByList;
    cbViewBy = new QComboBox(Form.pnlNavBar);
    cbViewBy->setObjectName(QStringLiteral("cbViewBy"));
    // Filling an empty combo selects its first entry and signals an index change. The handler is
    // connected further down, so building the list here does not start a rebuild.
    cbViewBy->addItems(CollectionViewByTicks::ViewByCaptions());
    cbViewBy->setMaxVisibleItems(22);
    dsFilteredBy = MakeViewByListModel(ViewBy->tabFilteredBy, this);
    dsFilteredBy->setObjectName(QStringLiteral("dsFilteredBy"));
    dbgViewByList = makeTickList(Form.pnlNavBar, "dbgViewByList", dsFilteredBy,
                                 {QStringLiteral("tvViewByListChecked"), QStringLiteral("tvViewByListNaziv"),
                                  QStringLiteral("NAME"), QStringLiteral("Name"), 180});
    if (QLayout *layout = Form.pnlNavBar->layout()) {
        layout->addWidget(cbViewBy);
        layout->addWidget(dbgViewByList);
    }
    ViewBy->FocusAfterReload = dbgViewByList;
    // An entry with empty text counts as no field: if entry 0 is blank and selected, the result is
    // -1, not 0.
    ViewBy->GetViewByIndex = [this] { return cbViewBy->currentText().isEmpty() ? -1 : cbViewBy->currentIndex(); };
    Form.GetViewByIndexHook = ViewBy->GetViewByIndex;
    // A panel whose state cannot be read counts as having a condition. The filter builder's switch
    // and text are kept by the form, so they are copied into the state before the condition is
    // built.
    ViewBy->OtherConditionsSet = [this] {
        CollectionFilterState state;
        if (!m_form.FFilterPanel->ReadFilterState(state))
            return true;
        state.filterBuilderEnabled = m_form.chkFilterBuilderEnabled->isChecked();
        state.filterBuilderText = m_form.FFilterBuilderText;
        return !BuildCollectionCondition(state).isEmpty();
    };
    ViewBy->SetDataSetMain = [this](bool Recount, int Count) { m_form.SetDataSetMain(Recount, Count); };
    ViewBy->SetFilterCaption = [this] { SetFilterCaption(); };
    connect(dsFilteredBy, &vx::DataSetModel::valueEdited, this,
            [this] { ViewBy->tvViewByListCheckedPropertiesEditValueChanged(); });
    connect(cbViewBy, &QComboBox::currentIndexChanged, this,
            [this] { vx::runGuarded([this] { cbViewByPropertiesEditValueChanged(); }); });

    // These callbacks reach ViewBy and cbViewBy, so they are set after both have been made.
    StatusLists->SetDataSetFilteredBy = [this] { SetDataSetFilteredBy(true); };
    StatusLists->SetFilterCaption = [this] { SetFilterCaption(); };
    Form.OnSetDataSetFilteredBy = [this](bool ALocate) { return SetDataSetFilteredBy(ALocate); };
    Form.OnSetFilterCaption = [this] { SetFilterCaption(); };
    Form.OnClearViewBySelections = [this] {
        StatusLists->ClearTicks();
        ViewBy->ClearTicks();
    };

    // A handler that is already set is copied and runs first; the ticks are then added to the
    // state it filled. Plain assignment would lose its part of the condition.
    const auto previousRead = Form.OnReadFilterState;
    Form.OnReadFilterState = [this, previousRead](CollectionFilterState &state) {
        if (previousRead)
            previousRead(state);
        StatusLists->ReadStatusTicks(state);
        ViewBy->ReadViewByTicks(state);
    };
    // the browser's lists reload, and an edit that changed statuses refreshes both lists and the
    // current item's panel
    for (std::function<void()> *hook : {&Form.OnReloadLists, &Form.OnStatusListsChanged}) {
        *hook = [this, previous = *hook] {
            // Each hook keeps its own earlier handler, which runs before the lists are reloaded.
            if (previous)
                previous();
            // The status lists come first because SetDataSetFilteredBy reads their ticks to limit
            // the view-by values.
            StatusLists->SetStatusGrid();
            StatusLists->SetViewByStatusGrid(true);
            StatusLists->SetStatusFilter();
            SetDataSetFilteredBy(true);
        };
    }
}

// The condition is built from a fresh state that only StatusLists has filled, so the filter
// panel's other conditions do not limit the view-by values. The result is the one ViewBy returns.
bool CollectionBrowserLists::SetDataSetFilteredBy(bool ALocate)
{
    CollectionFilterState statuses;
    StatusLists->ReadStatusTicks(statuses);
    return ViewBy->SetDataSetFilteredBy(ALocate, BuildCollectionCondition(statuses));
}

// The separator is added only between two non-empty parts: with no status ticked, "Country:
// Austria" stands alone without a leading "; ". With no ticks at all the label is hidden and the
// quick filter counts as inactive.
void CollectionBrowserLists::SetFilterCaption()
{
    QString caption = StatusLists->TicksCaption(CollectionTexts::Status());
    const QString viewBy = ViewBy->TicksCaption(cbViewBy->currentText());
    if (!viewBy.isEmpty())
        caption += (caption.isEmpty() ? QString() : QStringLiteral("; ")) + viewBy;
    QLabel *label = m_form.FFilterPanel->labFilterCaption;
    label->setText(caption);
    label->setToolTip(caption.isEmpty() ? QString() : viewBy);
    label->setVisible(!caption.isEmpty());
    m_form.FQuickFilterActive = !caption.isEmpty();
    m_form.FFilterPanel->SetFilterActiveLabel();
    m_form.FFilterPanel->SetFilterCaptionColor();
}

void CollectionBrowserLists::cbViewByPropertiesEditValueChanged()
{
    vx::AppContext *ctx = vx::AppContext::currentOrNull();
    KvxBusyGuard busy(ctx && ctx->hasMainWindow() ? ctx->mainWindow().widget() : nullptr, &m_form);
    // This has to be asked before the rebuild, which replaces the list the old ticks belong to. If
    // they did not narrow the page, its rows stay right and the reload is spared.
    const bool narrowed = ViewBy->Narrowing();
    SetDataSetFilteredBy(false);
    SetFilterCaption();
    if (narrowed)
        m_form.SetDataSetMain(true, -1);
}
