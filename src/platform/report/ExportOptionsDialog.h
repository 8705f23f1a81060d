#pragma once
// The options of an export: which pages (all, the current one, or a list such as "1-3,5"), the
// format's own options and whether the written file opens afterwards. A list that names pages the
// document does not have, or an empty text option, is refused with a message and the dialog stays
// open. The format's options reach the filter only when the dialog is accepted.

#include "platform/report/ExportFilter.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vx {

class ExportOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    ExportOptionsDialog(int pageCount, int currentPage, QWidget *parent = nullptr, const QList<ExportOption> &options = {});

    void setOpenAfterExport(bool on);
    bool openAfterExport() const;
    // The chosen pages as 0-based indexes, valid once the dialog was accepted.
    QList<int> pages() const { return m_pages; }

    QRadioButton *rangeAll = nullptr;
    QRadioButton *rangeCurrent = nullptr;
    QRadioButton *rangePages = nullptr;
    QLineEdit *pagesEdit = nullptr;
    QCheckBox *openAfter = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void accept() override;

private:
    QList<ExportOption> m_options;
    QList<QWidget *> m_optionWidgets; // one per option, in order
    int m_pageCount;
    int m_currentPage;
    QList<int> m_pages;
};

} // namespace vx
