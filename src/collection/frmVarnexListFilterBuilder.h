#pragma once
// "Filter Builder": the filter builder over the item columns of the browsing query (alias COL).
// After OK the caller takes the condition text, its readable caption and the saved criteria.
#include <QDialog>

class QPushButton;

namespace vx {
class FilterBuilder;
enum class FilterEditorKind;
} // namespace vx

// Which columns the builder offers: fbtMain the items of the collection; any other value none.
enum TFilterBuilerType { fbtMain = 0 };

class TfrmVarnexListFilterBuilder : public QDialog {
    Q_OBJECT
public:
    // CreateType: the type is kept, then the form is built (526 x 446).
    explicit TfrmVarnexListFilterBuilder(TFilterBuilerType AFilterType, QWidget *parent = nullptr);

    vx::FilterBuilder *FilterBuilder = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnClear = nullptr;
    TFilterBuilerType FFilterType = fbtMain;

    void FillFilterItems();
    // Adds a column when its expression and caption are not blank.
    void AddFilterItem(const QString &AExpression, const QString &ACaption, vx::FilterEditorKind AEditor);
    // The condition text and its caption as accepted by OK (empty: no condition).
    QString FilterText() const { return m_filterText; }
    QString FilterCaption() const { return m_filterCaption; }

    void btnOKClick();
    void btnCancelClick();
    void btnClearClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_filterText;
    QString m_filterCaption;
};
