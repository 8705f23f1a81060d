#pragma once
// vx::GridView: the grid every list of the program uses.
//
// A GridView shows the rows of any flat QAbstractItemModel through column descriptors
// (vx::GridColumn; GridColumn.h documents the roles a model provides). One grid is one view of the
// rows: a table, a banded table (columns grouped under band captions), cards (one card per row with
// caption/value lines and picture rows) or a chart (a page that an owner fills through
// setChartWidget). The grid keeps the selection in the order the user made it, follows the model's
// current row, draws footer summaries, sort marks in the header (it asks its owner to sort through
// sortRequested unless told to sort the model itself), and asks its owner for pictures of the rows on
// screen only. Its layout (column order, widths, visibility, sort marks, bands, summaries) is stored
// and restored as INI text; see GridLayout.h. Cells are read-only until setEditable(true).
//
// A model without the cursor signal and slot of GridColumn.h is bound the other way round: connect
// the grid's currentRowChanged to the model's cursor and the cursor's moves to setCurrentRow.

#include "platform/ui/GridColumn.h"
#include "platform/ui/GridLayout.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QItemSelection;
class QItemSelectionModel;
class QStackedWidget;
class QDialog;
class QListWidget;
class QMenu;
class QTableView;

namespace vx {

class GridColumnModel;
class GridHeader;
class GridFooter;
class GridCardView;
class GridCellDelegate;

class GridView : public QWidget
{
    Q_OBJECT
public:
    enum class ViewKind { Table, BandedTable, Card, Chart };

    // Gives the picture of (row, column) at the size it is shown; a null pixmap when it is not at
    // hand yet (the owner calls refreshPictures() once it is). Called only for cells on screen.
    using PictureProvider = std::function<QPixmap(int row, int column, const QSize &size)>;

    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    // --- model and columns -------------------------------------------------------------------
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;
    GridColumnModel *columnModel() const { return m_columns; }

    // Descriptors in design order; a column's index is its place in this list. The display order
    // starts as the design order.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    int columnCount() const;
    const GridColumn &column(int index) const;
    void setColumn(int index, const GridColumn &column);
    // Index of the column with this name, else of the first with this field (case-insensitive), or -1.
    int columnIndex(const QString &nameOrField) const;

    QList<int> displayOrder() const { return m_order; }
    void setDisplayOrder(const QList<int> &order); // ignored unless a permutation of all columns
    void setColumnVisible(int index, bool visible);
    void setColumnWidth(int index, int width);
    // Widens a column that is too narrow for its caption (a new set of columns, a caption now in
    // another language); a wide enough column keeps its width.
    void fitColumnToCaption(int index);
    // Visible columns (table) or card rows (cards) in display order; in a banded table the columns of
    // hidden bands are left out.
    QList<int> visibleColumns() const;

    void setBands(const QList<GridBand> &bands);
    QList<GridBand> bands() const { return m_bands; }
    void setBandVisible(int band, bool visible);

    // --- the view --------------------------------------------------------------------------
    void setViewKind(ViewKind kind);
    ViewKind viewKind() const { return m_kind; }
    void setRowHeight(int height); // table rows; 0 for the font's height
    int rowHeight() const { return m_rowHeight; }
    void setShowGridLines(bool on);
    bool showGridLines() const { return m_gridLines; }
    void setIndicatorVisible(bool on); // the row indicator at the left of a table
    bool indicatorVisible() const { return m_indicator; }
    void setFooterVisible(bool on);
    bool footerVisible() const { return m_footer; }
    void setEditable(bool on); // in-grid editing of table cells (off: nothing is written)
    // A preview line: the text of a field drawn under each table row, across the row (a note, a
    // description); empty for none. Each row grows by the preview's height.
    void setPreviewField(const QString &field);
    QString previewField() const { return m_previewField; }
    int previewHeight() const; // pixels under a table row (0 without a preview)
    bool isEditable() const { return m_editable; }

    void setCardWidth(int width);
    int cardWidth() const { return m_cardWidth; }
    void setCardAutoWidth(bool on); // cards stretch to fill the width
    bool cardAutoWidth() const { return m_cardAutoWidth; }
    void setCardBorders(bool on);
    bool cardBorders() const { return m_cardBorders; }
    void setCardCaptionWidth(int width); // 0 hides the row captions of cards
    int cardCaptionWidth() const { return m_cardCaptionWidth; }

    // The chart page shown in the Chart kind; the grid takes ownership (the previous one is deleted).
    void setChartWidget(QWidget *widget);
    QWidget *chartWidget() const { return m_chart; }

    // Locale of the number texts (default: the application's).
    void setLocale(const QLocale &locale);

    // Holds repaints until the matching endUpdate (nested).
    void beginUpdate();
    void endUpdate();

    // --- sorting ---------------------------------------------------------------------------
    void setSortMark(int column, GridSortMark mark);
    void clearSortMarks();
    // When on, a header click sorts the model (QAbstractItemModel::sort) by that column alone and
    // moves the marks; sortRequested is emitted either way.
    void setSortsModel(bool on) { m_sortsModel = on; }
    bool sortsModel() const { return m_sortsModel; }

    // --- rows, current row and selection -----------------------------------------------------
    int rowCount() const;
    int currentRow() const;
    QList<int> selectedRows() const; // in the order they were selected
    void selectRows(const QList<int> &rows); // replaces the selection, in this order
    void clearSelection();
    // First and last row on screen in the shown view, or (-1, -1).
    QPair<int, int> visibleRowRange() const;
    void scrollToRow(int row);

    // --- footer ----------------------------------------------------------------------------
    QVariant footerValue(int column) const; // null when the column has no summary or no values
    QString footerText(int column) const;

    // --- exports and printing ------------------------------------------------------------------
    // Captions and fields of visibleColumns(), and one row's cell texts in that order: formatted as
    // displayed, with status cells as their names and check cells as 1/0.
    QStringList visibleCaptions() const;
    QStringList visibleFields() const;
    QString cellText(int row, int column, bool forExport = false) const;
    QStringList exportRowTexts(int row) const;

    // --- pictures and status icons -------------------------------------------------------------
    void setPictureProvider(PictureProvider provider);
    QPixmap picture(int row, int column, const QSize &size) const;
    void refreshPictures(); // repaints the picture cells on screen
    // Icons of the status keys of StatusIcons columns (a per-language set is simply set again).
    void setStatusImages(const QHash<QString, QPixmap> &images);
    QPixmap statusImage(const QString &key) const { return m_statusImages.value(key.trimmed()); }
    // A status strip: StatusIcons cells then draw every key of the strip in this order, with the
    // image of setStatusImages when the cell's list holds the key (lit) and the unlit image
    // otherwise; the strip runs across or down the cell, whichever gives the larger icons. An empty
    // strip draws only the keys a cell holds.
    void setStatusStrip(const QStringList &keys, const QHash<QString, QPixmap> &unlitImages);
    QStringList statusStrip() const { return m_statusStrip; }
    // A strip running across its cell starts about halfway along the room the icons leave (cards
    // that show the strip above their pictures); otherwise it starts at the cell's left.
    void setStatusStripCentred(bool on);
    bool statusStripCentred() const { return m_statusCentred; }
    QPixmap unlitStatusImage(const QString &key) const { return m_unlitStatusImages.value(key.trimmed()); }
    // Clickable strips: the hand cursor over the icons of a status strip, and statusCellClicked on a
    // left button going down (without Shift or Ctrl) in a status cell of the table or card view.
    void setStatusIconsClickable(bool on);
    bool statusIconsClickable() const { return m_statusClickable; }

    // --- hit tests -------------------------------------------------------------------------------
    struct CellHit {
        int row = -1;
        int column = -1;
        QRect rect; // the table cell, or the value area of the card row
        bool isValid() const { return row >= 0 && column >= 0; }
    };
    // The data cell at a point of the shown view's viewport (table or cards).
    CellHit cellAt(const QPoint &pos) const;
    // The key of the strip icon at the point, empty beside or between the icons (a boundary pixel
    // belongs to no icon) and outside status cells.
    QString statusIconAt(const QPoint &pos) const;
    // The viewport of the shown view (the table's, or the cards').
    QWidget *viewportWidget() const;

    // --- layout ----------------------------------------------------------------------------
    // The section name of the layout is the grid's objectName ("GridView" when it has none).
    QString layoutSection() const;
    GridLayout currentLayout() const;
    QString layoutText() const;
    // Writes this view's section into an INI text that may hold other views.
    void storeLayout(QString &iniText) const;
    // Applies this view's section of an INI text. Returns false, and changes nothing, when the text
    // has no such section or the section is damaged. Stored columns the grid no longer has are
    // skipped; columns the text does not name keep their settings and follow the stored ones.
    bool restoreLayout(const QString &iniText, QString *error = nullptr);
    void applyLayout(const GridLayout &layout);

    // --- column customisation -----------------------------------------------------------------
    // A menu of the columns with a check for each visible one (the quick customisation, offered
    // from the header's context menu while quickCustomization is on); the caller owns the menu.
    QMenu *createColumnMenu(QWidget *parent = nullptr);
    void setQuickCustomization(bool on) { m_quickCustomization = on; }
    bool quickCustomization() const { return m_quickCustomization; }
    // The customisation window: every column of the view with a check box for its visibility.
    void setCustomizationVisible(bool visible);
    bool isCustomizationVisible() const;
    QListWidget *customizationList() const { return m_customList; }

    // Parts, for owners that need to reach further (printing, styles) and for tests.
    QTableView *tableView() const { return m_table; }
    QWidget *cardView() const;
    GridHeader *header() const { return m_header; }
    QItemSelectionModel *selectionModel() const;

public slots:
    void setCurrentRow(int row);

signals:
    void currentRowChanged(int row);
    void selectionChanged();
    // A header click: the owner sorts (addToSort when Shift was held).
    void sortRequested(int column, bool addToSort);
    // Double click on a row; column is -1 when no cell or card row was hit.
    void doubleClicked(int row, int column);
    // The user moved, resized, showed or hid a column.
    void columnsChanged();
    // The keyboard focus left the grid (in-grid editing ends there).
    void focusLeft();
    // The user cancelled an in-grid edit (Escape in a cell's editor).
    void editCancelled();
    void customizationVisibleChanged(bool visible);
    // A click in a status cell while the strips are clickable; key is the icon's, empty beside them.
    void statusCellClicked(int row, int column, const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The cells follow a change of the program's language (the default locale): numbers and dates
    // are written in the new language's form.
    void changeEvent(QEvent *event) override;

private:
    friend class GridCardView;
    friend class GridFooter;
    friend class GridHeader;
    friend class GridCellDelegate;

    void applyColumnsToHeader();
    void syncOrderFromHeader();
    void joinNeighbourBand(int moved);
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onHeaderClicked(int logical);
    void invalidateFooter();
    void updateViews();
    void takeModelCursor();
    void setHeaderBands();
    bool bandHidden(int column) const;
    void fillCustomizationList();

    GridColumnModel *m_columns = nullptr;
    QList<int> m_order;
    QList<GridBand> m_bands;
    ViewKind m_kind = ViewKind::Table;
    int m_rowHeight = 0;
    bool m_gridLines = true;
    bool m_indicator = false;
    bool m_footer = false;
    bool m_editable = false;
    int m_cardWidth = 250;
    bool m_cardAutoWidth = false;
    bool m_cardBorders = true;
    int m_cardCaptionWidth = 110;
    bool m_sortsModel = false;
    int m_updateDepth = 0;
    bool m_syncing = false;
    bool m_following = false;

    QStackedWidget *m_stack = nullptr;
    QWidget *m_tablePage = nullptr;
    QTableView *m_table = nullptr;
    GridHeader *m_header = nullptr;
    GridFooter *m_footerBar = nullptr;
    GridCardView *m_cards = nullptr;
    GridCellDelegate *m_delegate = nullptr;
    QWidget *m_chart = nullptr;
    QDialog *m_customization = nullptr;
    QListWidget *m_customList = nullptr;
    bool m_quickCustomization = false;

    QPointer<QAbstractItemModel> m_model;
    QMetaObject::Connection m_modelCursor;
    QList<QPersistentModelIndex> m_selectionOrder;
    PictureProvider m_pictures;
    QHash<QString, QPixmap> m_statusImages;
    QStringList m_statusStrip;
    QHash<QString, QPixmap> m_unlitStatusImages;
    bool m_statusClickable = false;
    bool m_statusCentred = false;
    QString m_previewField;
    // The hover cursor and the clicks of the strips (viewport events).
    bool statusStripEvent(QWidget *viewport, QEvent *event);
    mutable QHash<int, QVariant> m_footerCache;
    mutable bool m_footerValid = false;
};

} // namespace vx
