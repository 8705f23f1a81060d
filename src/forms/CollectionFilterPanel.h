#pragma once
// The filter panel above the browser's page grid: the search box and its field, the page range,
// and, when opened, the year, date, value and quantity filters, three quick filters, the status
// filter and the filter-builder bar. It reads what the user set into the filter-panel part of a
// CollectionFilterState, refusing bad input with a message, and highlights itself while a filter
// is set. The browser hosts it and owns the reloads.
#include <QColor>
#include <QFrame>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
struct CollectionFilterState;
struct CollectionQuickFilter;

namespace vx {
class ButtonEdit;
class CheckListCombo;
class DataSet;
} // namespace vx

class CollectionFilterPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int CollapsedHeight = 38;
    static constexpr int OpenedHeight = 145;

    // What differs between the hosts of the panel: the browser's page range and filter-builder bar,
    // the search box's prompt and the height of the closed panel.
    struct Options {
        // The prompt of the empty search box; empty: the browser's "Search Records".
        QString (*prompt)() = nullptr;
        int collapsedHeight = CollapsedHeight;
        bool pageRange = true;
        bool filterBuilder = true;
    };

    explicit CollectionFilterPanel(QWidget *parent = nullptr); // objectName "panFilter"
    CollectionFilterPanel(const Options &options, QWidget *parent);
    ~CollectionFilterPanel() override;

    // --- components ---
    QFrame *panGizmoFilter = nullptr;
    QToolButton *imgbtnFilter = nullptr;      // opens and closes the panel
    QScrollArea *scrFilterRows = nullptr;     // holds the rows below the search row (opened panel only)
    QWidget *panFilterRows = nullptr;         // those rows
    QPushButton *btnSearch = nullptr;         // shown while opened, in place of the box's buttons
    QPushButton *btnSearchClear = nullptr;
    vx::ButtonEdit *dbeFilterString = nullptr; // button 0 search, button 1 clear
    QComboBox *dbeFilterFields = nullptr;
    QComboBox *cbParFilterYear = nullptr;
    QLineEdit *dbeFilterParIssuedYearFrom = nullptr;
    QLineEdit *dbeFilterParIssuedYearTo = nullptr;
    QComboBox *cbParFilterDate1 = nullptr;
    QLineEdit *dbeFilterParDate1 = nullptr; // yyyy-mm-dd
    QComboBox *cbParFilterDate2 = nullptr;
    QLineEdit *dbeFilterParDate2 = nullptr;
    QComboBox *cbFilterParValue1 = nullptr;
    QComboBox *dbeFilterParValueType1 = nullptr;
    QLineEdit *dbeFilterParValue1 = nullptr;
    QComboBox *cbFilterParValue2 = nullptr;
    QComboBox *dbeFilterParValueType2 = nullptr;
    QLineEdit *dbeFilterParValue2 = nullptr;
    QComboBox *cbFilterParQuantity1 = nullptr;
    QComboBox *dbeFilterParQuantityType1 = nullptr;
    QLineEdit *dbeFilterParQuantity1 = nullptr;
    std::array<QComboBox *, 3> cbParFilter{};        // cbParFilter1 .. cbParFilter3
    std::array<QLineEdit *, 3> dbeFilterParEdit{};   // dbeFilterPar1Edit ..
    std::array<vx::CheckListCombo *, 3> dbeFilterParCheck{}; // dbeFilterPar1Check ..
    vx::CheckListCombo *dbeFilterParStatus = nullptr;
    QSpinBox *dbeParItemsFrom = nullptr;
    QSpinBox *dbeParItemsTo = nullptr;
    QLabel *labItemsCount = nullptr;
    QPushButton *btnItemsPrior = nullptr;
    QPushButton *btnItemsNext = nullptr;
    QFrame *panFilterBuilder = nullptr;
    QFrame *panGizmoFilterBuilder = nullptr;
    QLabel *labFilterBuilderText = nullptr;
    QCheckBox *chkFilterBuilderEnabled = nullptr;
    QPushButton *btnFilterBuilderCustomize = nullptr;
    QToolButton *imgbtnFilterBuilderClose = nullptr;
    QLabel *labFilterCaption = nullptr;
    QLabel *labFilterActive = nullptr;

    // The nine filter combos whose background shows the highlight.
    QList<QComboBox *> FilterCombos() const;

    // --- routines ---
    // The panel's part of the form's initial state: placeholder, page range 0 .. PageSize,
    // collapsed and white, default items, cleared editors, quick filters Country, Denomination and
    // Currency.
    void InitFilterPanel();
    void SetQuickFilterDefaults();
    // Fills the three quick-filter field combos from the filter parameter rows (date rows left out,
    // each combo without the fields of the other two), keeping each combo's field.
    void SetFilterOptions();
    // Quick filter n's field as its key, the same in every language ("rsParCountry").
    QString QuickFilterField(int n) const;
    void SetFilterComboHints();
    // Highlights the panel when any filter editor holds a non-blank text; returns FMainFilterActive.
    bool SetMainFilterActive();
    bool MainFilterActive() const { return FMainFilterActive; }
    // "(Filter Active)" shows while a filter is set, the filter caption is visible or the panel is
    // coloured.
    void SetFilterActiveLabel();
    // The filter caption is red while a filter is set, the panel is opened or coloured; navy
    // otherwise.
    void SetFilterCaptionColor();
    void SetFilterStringPlaceholder(bool AEnter);
    // The prompt of the empty search box.
    QString Prompt() const;
    // Back to the placeholder, every filter editor cleared, operators "=", page range 0 .. PageSize.
    void ResetFilters();
    // Height 145 with every filter row, or 38 with the search row alone (plus the filter-builder
    // bar while it shows).
    void SetOpened(bool Opened);
    bool IsOpened() const;
    // The arrow beside the search box: toggles the panel and focuses the search box.
    void imgbtnFilterMouseDown();
    // The panel's fill, top to bottom: the scheme's base, or tinted with its highlight while a
    // filter is in force; and the colour of text on it.
    QColor FillColor1() const;
    QColor FillColor2() const;
    QColor FillTextColor() const;

    // Quick filter n (0..2): the field combo changed; shows the editor that suits the field.
    void cbParFilterPropertiesEditValueChanged(int n);
    // The lookup list of a quick-filter caption (opened when closed) and the field it lists.
    vx::DataSet *GetQuickFilterDataSet(const QString &Caption) const;
    QString GetQuickFilterListField(const QString &Caption) const;
    // Fills quick filter n's check list from its lookup list, keeping its checks.
    void FillQuickFilterCheckList(int n);

    // Reads the panel into the filter-panel part of the state (years, dates, values, quantity, the
    // panel's status list, quick filters, search). False with a message in Error for input that
    // cannot be a filter; the state is then left as it was.
    bool ReadFilterState(CollectionFilterState &State, QString *Error = nullptr);
    // The same, and a warning box on bad input.
    bool ReadFilterStateOrWarn(CollectionFilterState &State);

signals:
    // Search button or Enter in the search box, with valid input.
    void searchRequested();
    // The clear button: filters reset; WasActive tells whether a filter was in force before.
    void filtersCleared(bool WasActive);
    // The user opened or closed the panel.
    void openedChanged(bool Opened);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    void updateHeight();
    void applyColors();
    void searchButtonClicked(int index);
    bool readQuickFilter(int n, CollectionQuickFilter &Filter, QString *Error);
    void SetQuickFilterEditor(int n);
    // Selects the item of the field, added when the combo lacks it.
    void selectQuickFilterField(int n, const QString &key);
    void dbeFilterStringExit();

public:
    // The search text in force: taken from the box by the search button and by leaving the box.
    QString FFilterString;

private:

    Options m_options;
    bool FMainFilterActive = false;
    bool m_opened = false;
    bool m_tinted = false;
};
