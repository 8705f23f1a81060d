/*
 * Builds a modal-style form from a page count, a current page and a list of option bindings, and
 * turns what the user enters into 0-based page indexes and option values. The constructor fills
 * the widgets from the bound settings and keeps one widget per option, in the same order. The OK
 * button leads to accept(), which checks everything first and only then writes through the
 * options' pointers and stores the pages. A refused entry or Cancel therefore leaves the bound
 * settings as they were.
 */
#include "platform/i18n/ResourceStrings.h"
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

// The options are copied, but their flag and text pointers are not followed by ownership: the
// settings they point to must outlive the dialog, since accept() writes to them.
ExportOptionsDialog::ExportOptionsDialog(int pageCount, int currentPage, QWidget *parent, const QList<ExportOption> &options)
    : QDialog(parent), m_options(options), m_pageCount(pageCount), m_currentPage(currentPage)
{
    setObjectName(QStringLiteral("ExportOptionsDialog"));
    setWindowTitle(RS(SiLang::rsExportTitle));
    auto *range = new QGroupBox(RS(SiLang::rsExportPageRange), this);
    rangeAll = new QRadioButton(RS(SiLang::rsExportRangeAll), range);
    rangeAll->setObjectName(QStringLiteral("rangeAll"));
    // Radio buttons of one parent exclude each other, so with this start one of the three stays
    // chosen; accept() treats "neither of the other two" as all pages.
    rangeAll->setChecked(true);
    rangeCurrent = new QRadioButton(RS(SiLang::rsExportRangeCurrent), range);
    rangeCurrent->setObjectName(QStringLiteral("rangeCurrent"));
    rangePages = new QRadioButton(RS(SiLang::rsExportRangePages), range);
    rangePages->setObjectName(QStringLiteral("rangePages"));
    pagesEdit = new QLineEdit(range);
    pagesEdit->setObjectName(QStringLiteral("pagesEdit"));
    auto *hint = new QLabel(RS(SiLang::rsExportRangeHint), range);
    hint->setWordWrap(true);
    auto *rangeLayout = new QGridLayout(range);
    rangeLayout->addWidget(rangeAll, 0, 0, 1, 2);
    rangeLayout->addWidget(rangeCurrent, 1, 0, 1, 2);
    rangeLayout->addWidget(rangePages, 2, 0);
    rangeLayout->addWidget(pagesEdit, 2, 1);
    rangeLayout->addWidget(hint, 3, 0, 1, 2);
    // textEdited comes only from the user's typing, so a setText() from code fills the list
    // without switching the choice to it.
    connect(pagesEdit, &QLineEdit::textEdited, rangePages, [this] { rangePages->setChecked(true); });

    QGroupBox *optionsBox = nullptr;
    if (!m_options.isEmpty()) {
        optionsBox = new QGroupBox(RS(SiLang::rsExportOptions), this);
        optionsBox->setObjectName(QStringLiteral("gbOptions"));
        auto *optionsLayout = new QGridLayout(optionsBox);
        for (const ExportOption &option : std::as_const(m_options)) {
            // Read once before anything is added, so that a label and its edit land in the same
            // row.
            const int row = optionsLayout->rowCount();
            QWidget *widget = nullptr;
            if (option.kind == ExportOption::Kind::Flag) {
                auto *box = new QCheckBox(option.caption, optionsBox);
                box->setChecked(*option.flag);
                optionsLayout->addWidget(box, row, 0, 1, 2);
                widget = box;
            } else {
                auto *edit = new QLineEdit(*option.text, optionsBox);
                // 0 stands for any length; passed on to setMaxLength() it would allow no text at
                // all.
                if (option.maxLength > 0)
                    edit->setMaxLength(option.maxLength);
                auto *label = new QLabel(option.caption, optionsBox);
                label->setBuddy(edit);
                optionsLayout->addWidget(label, row, 0);
                optionsLayout->addWidget(edit, row, 1);
                widget = edit;
            }
            widget->setObjectName(option.key);
            // accept() finds an option's widget by the option's index, so each pass must append
            // exactly one.
            m_optionWidgets << widget;
        }
    }

    openAfter = new QCheckBox(RS(SiLang::rsExportOpenAfter), this);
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
    if (optionsBox)
        layout->addWidget(optionsBox);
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
        // A page outside the document is moved to the nearest one: of 5 pages, 7 gives 4 and -1
        // gives 0. The qMax keeps the upper bound from falling below the lower.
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
    for (int i = 0; i < m_options.size(); ++i) {
        // The cast gives null for a check box, so only text options are tested; a text of blanks
        // counts as filled.
        auto *edit = qobject_cast<QLineEdit *>(m_optionWidgets.at(i));
        if (edit && edit->text().isEmpty()) {
            Dialogs::warning(this, RS(SiLang::rsExportOptionEmpty)
                                       .arg(m_options.at(i).caption));
            edit->setFocus();
            return;
        }
    }
    // A loop of its own, after all checks: written in the loop above, earlier options would
    // already be changed when a later one is refused.
    for (int i = 0; i < m_options.size(); ++i) {
        const ExportOption &option = m_options.at(i);
        if (option.kind == ExportOption::Kind::Flag)
            *option.flag = qobject_cast<QCheckBox *>(m_optionWidgets.at(i))->isChecked();
        else
            *option.text = qobject_cast<QLineEdit *>(m_optionWidgets.at(i))->text();
    }
    // Stored before the base call, which closes the dialog and emits accepted(), so that whoever
    // reacts to it reads the new pages.
    m_pages = pages;
    QDialog::accept();
}

} // namespace vx
