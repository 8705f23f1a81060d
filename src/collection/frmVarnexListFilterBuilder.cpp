/*
 * Lets the user put together a filter over the item columns and keeps the result as filter text
 * with a caption. A fixed table describes the columns; FillFilterItems walks through it and
 * AddFilterItem turns the entries into fields of the FilterBuilder control. OK takes text and
 * caption from that control and closes the dialog only if the filter can be formed. Cancel closes
 * it without touching the stored result.
 */
#include "collection/frmVarnexListFilterBuilder.h"

#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "forms/DialogButtons.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FilterBuilder.h"

#include <QVBoxLayout>

namespace {

// One column on offer. The expression is also the key by which columnOf finds the entry again, so
// it has to be unique in the table.
struct ItemColumn
{
    const char *expression;
    // Last part of the translation key, so changing it detaches the caption from its translations.
    const char *key;
    const char *caption;
    vx::FilterEditorKind editor;
    vx::FilterValueKind kind;
};

using E = vx::FilterEditorKind;
using K = vx::FilterValueKind;

// The item columns in the order they are offered.
const ItemColumn kItemColumns[] = {
    {"RIGHT('0000000' || COL.ID, 7)", "AutoIndex", "Auto Index", E::Text, K::Text},
    {"COL.INDEX_CUSTOM", "CustomIndex", "Custom Index", E::Text, K::Text},
    {"COL.NAME", "Name", "Name", E::Text, K::Text},
    {"COL.COU_NAME", "Country", "Country", E::Text, K::Text},
    {"COL.SERIES", "Series", "Series", E::Text, K::Text},
    {"COL.ISSUED_YEAR", "IssuedYear", "Year of Issue", E::Text, K::Number},
    {"COL.DENOMINATION", "Denomination", "Denomination", E::Text, K::Text},
    {"COL.CURRENCY", "Currency", "Currency", E::Text, K::Text},
    {"COL.MINTAGE", "Mintage", "Mintage", E::Text, K::Number},
    {"COL.WORLD_PAPER_MONEY_NUMBER", "WorldPaperMoneyNo", "World Paper Money No.", E::Text, K::Text},
    {"COL.CATALOG_NUMBER", "CatalogNo", "Catalog No.", E::Text, K::Text},
    {"COL.FIRST_ISSUED_YEAR", "FirstIssuedYear", "First Year of Issue", E::Text, K::Number},
    {"COL.FIRST_ISSUED_DATE", "FirstIssuedDate", "First Date of Issue", E::Date, K::Date},
    {"COL.LAST_ISSUED_YEAR", "LastIssuedYear", "Last Year of Issue", E::Text, K::Number},
    {"COL.LAST_ISSUED_DATE", "LastIssuedDate", "Last Date of Issue", E::Date, K::Date},
    {"COL.SIZE", "Size", "Size", E::Text, K::Text},
    {"COL.SHAPE", "Shape", "Shape", E::Text, K::Text},
    {"COL.GROUP_NAME", "Group", "Group", E::Text, K::Text},
    {"COL.CUSTOM1", "Custom1", "Custom 1", E::Text, K::Text},
    {"COL.CUSTOM2", "Custom2", "Custom 2", E::Text, K::Text},
    {"COL.CUSTOM3", "Custom3", "Custom 3", E::Text, K::Text},
    {"COL.RECORD_ADDED", "RecordAdded", "Record Added", E::Date, K::Timestamp},
    {"COL.RECORD_LAST_EDIT", "RecordLastEdit", "Record Last Edit", E::Date, K::Timestamp},
    {"COL.UNIQUE_NUMBER", "UniqueNumber", "Unique Number", E::Text, K::Number},
};

// Finds the entry by exact, case-sensitive comparison. The pointer leads into the constant table
// and must not be freed; an expression from elsewhere gives nullptr.
const ItemColumn *columnOf(const QString &expression)
{
    for (const ItemColumn &c : kItemColumns)
        if (expression == QLatin1String(c.expression))
            return &c;
    return nullptr;
}

} // namespace

// The order matters: addDialogButtons fills the button pointers that the connections use, and the
// fields come after translateForm because FillFilterItems translates its captions itself.
TfrmVarnexListFilterBuilder::TfrmVarnexListFilterBuilder(TFilterBuilerType AFilterType, QWidget *parent)
    : QDialog(parent), FFilterType(AFilterType)
{
    setObjectName(QStringLiteral("frmVarnexListFilterBuilder"));
    setWindowTitle(QStringLiteral("Filter Builder"));
    auto *root = new QVBoxLayout(this);
    FilterBuilder = new vx::FilterBuilder(this);
    root->addWidget(FilterBuilder, 1);
    addDialogButtons(this, root, {{&btnClear, "btnClear", "Clear"}, {&btnOK, "btnOK", "OK"}, {&btnCancel, "btnCancel", "Cancel"}});
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListFilterBuilder::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListFilterBuilder::btnCancelClick));
    connect(btnClear, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListFilterBuilder::btnClearClick));
    vx::translateForm(this);
    FillFilterItems();
    resize(526, 446);
}

void TfrmVarnexListFilterBuilder::FillFilterItems()
{
    // Emptying the list first keeps a second call from offering the columns twice. For a type
    // other than fbtMain the list stays empty.
    FilterBuilder->setFields({});
    if (FFilterType != fbtMain)
        return;
    // a custom field goes by the name the user gave it, as everywhere else
    const TSettings &settings = Settings();
    // Trimming makes a name of blanks count as no name, so the translated caption remains.
    const QString customNames[3] = {settings.RenameCustom1.trimmed(), settings.RenameCustom2.trimmed(),
                                    settings.RenameCustom3.trimmed()};
    for (const ItemColumn &c : kItemColumns) {
        const QString expression = QLatin1String(c.expression);
        QString caption = vx::translate(QStringLiteral("frmVarnexListFilterBuilder.Item.") + QLatin1String(c.key), QLatin1String(c.caption));
        // n runs from 0 while the columns count from 1: n = 1 matches COL.CUSTOM2 and takes the
        // second name.
        for (int n = 0; n < 3; ++n)
            if (expression == QStringLiteral("COL.CUSTOM%1").arg(n + 1) && !customNames[n].isEmpty())
                caption = customNames[n];
        // Only the editor is passed on; AddFilterItem looks up the kind of value by the
        // expression.
        AddFilterItem(expression, caption, c.editor);
    }
}

void TfrmVarnexListFilterBuilder::AddFilterItem(const QString &AExpression, const QString &ACaption,
                                                vx::FilterEditorKind AEditor)
{
    // A field without an expression or a caption could not be used or recognised, so it is skipped
    // silently.
    if (AExpression.trimmed().isEmpty() || ACaption.trimmed().isEmpty())
        return;
    vx::FilterField field;
    field.expression = AExpression;
    field.caption = ACaption;
    field.editor = AEditor;
    // the kind of the values follows the column; plain text columns compare without regard to case
    if (const ItemColumn *c = columnOf(AExpression)) {
        field.kind = c->kind;
        // The padded ID starts with RIGHT( and not COL., so it is compared as it stands. It holds
        // digits, 42 becoming 0000042, and case means nothing there.
        field.caseInsensitive = c->kind == vx::FilterValueKind::Text && AExpression.startsWith(QLatin1String("COL."));
    } else if (AEditor == vx::FilterEditorKind::Date) {
        // An expression outside the table has just its editor to go by: a date editor implies date
        // values, otherwise the field keeps its default kind.
        field.kind = vx::FilterValueKind::Date;
    }
    // The control takes its fields as a whole list, so the list is fetched, extended and set
    // again. Fields appear in the order of the calls, and duplicates are not filtered out.
    QList<vx::FilterField> fields = FilterBuilder->fields();
    fields << field;
    FilterBuilder->setFields(fields);
}

void TfrmVarnexListFilterBuilder::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetButtonHints(this);
}

void TfrmVarnexListFilterBuilder::btnOKClick()
{
    QString error;
    // No value means that the filter could not be formed and error holds the message. An empty
    // text is still a value and is accepted.
    const std::optional<QString> text = FilterBuilder->filterText(&error);
    if (!text) {
        vx::Dialogs::warning(this, error);
        return; // the dialog stays open for a correction
    }
    // Stored only after success, so a failed attempt leaves the earlier text and caption as they
    // were.
    m_filterText = *text;
    m_filterCaption = FilterBuilder->filterCaption();
    done(QDialog::Accepted);
}

void TfrmVarnexListFilterBuilder::btnCancelClick()
{
    done(QDialog::Rejected);
}

void TfrmVarnexListFilterBuilder::btnClearClick()
{
    // Clears the control but neither the stored text nor the caption; those change when OK is
    // pressed, and the dialog stays open.
    FilterBuilder->clear();
}
