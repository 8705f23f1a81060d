#include "platform/i18n/Translator.h"
#include "platform/report/ExportOptionsDialog.h"

#include "platform/report/ExportFilter.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vx {

ExportOptionsDialog::ExportOptionsDialog(int pageCount, int currentPage, QWidget *parent)
    : QDialog(parent), m_pageCount(pageCount), m_currentPage(currentPage)
{
    setObjectName(QStringLiteral("ExportOptionsDialog"));
    setWindowTitle(vx::translate(QStringLiteral("rsExportTitle"), QStringLiteral("Export")));
    auto *range = new QGroupBox(vx::translate(QStringLiteral("rsExportPageRange"), QStringLiteral("Page range")), this);
    rangeAll = new QRadioButton(vx::translate(QStringLiteral("rsExportRangeAll"), QStringLiteral("All")), range);
    rangeAll->setObjectName(QStringLiteral("rangeAll"));
    rangeAll->setChecked(true);
    rangeCurrent = new QRadioButton(vx::translate(QStringLiteral("rsExportRangeCurrent"), QStringLiteral("Current page")), range);
    rangeCurrent->setObjectName(QStringLiteral("rangeCurrent"));
    rangePages = new QRadioButton(vx::translate(QStringLiteral("rsExportRangePages"), QStringLiteral("Pages:")), range);
    rangePages->setObjectName(QStringLiteral("rangePages"));
    pagesEdit = new QLineEdit(range);
    pagesEdit->setObjectName(QStringLiteral("pagesEdit"));
    auto *hint = new QLabel(vx::translate(QStringLiteral("rsExportRangeHint"), QStringLiteral("Enter page numbers and/or page ranges, separated by commas. For example: 1,3,5-12")), range);
    hint->setWordWrap(true);
    auto *rangeLayout = new QGridLayout(range);
    rangeLayout->addWidget(rangeAll, 0, 0, 1, 2);
    rangeLayout->addWidget(rangeCurrent, 1, 0, 1, 2);
    rangeLayout->addWidget(rangePages, 2, 0);
    rangeLayout->addWidget(pagesEdit, 2, 1);
    rangeLayout->addWidget(hint, 3, 0, 1, 2);
    connect(pagesEdit, &QLineEdit::textEdited, rangePages, [this] { rangePages->setChecked(true); });

    openAfter = new QCheckBox(vx::translate(QStringLiteral("rsExportOpenAfter"), QStringLiteral("Open after export")), this);
    openAfter->setObjectName(QStringLiteral("openAfter"));

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(openAfter);
    layout->addWidget(buttons);
}

void ExportOptionsDialog::setOpenAfterExport(bool on)
{
    openAfter->setChecked(on);
}

bool ExportOptionsDialog::openAfterExport() const
{
    return openAfter->isChecked();
}

void ExportOptionsDialog::accept()
{
    QList<int> pages;
    if (rangeCurrent->isChecked()) {
        pages << qBound(0, m_currentPage, qMax(0, m_pageCount - 1));
    } else if (rangePages->isChecked()) {
        QString message;
        if (!parsePageRange(pagesEdit->text(), m_pageCount, &pages, &message)) {
            Dialogs::warning(this, message);
            pagesEdit->setFocus();
            return;
        }
    } else {
        for (int i = 0; i < m_pageCount; ++i)
            pages << i;
    }
    m_pages = pages;
    QDialog::accept();
}

} // namespace vx
