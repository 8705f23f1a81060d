// The save and load commands of the text and HTML export windows: every option of the window
// under a name in the export's settings file ("ExportTXT.ini", "ExportHTML.ini"), one section a
// name, and back.
#include "exchange/ExportSettings.h"
#include "exchange/OptionWidgets.h"
#include "exchange/frmVarnexExportDataToHTML.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexExportLoadSettings.h"
#include "exchange/frmVarnexExportSaveSettings.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "data/DataModuleVarnexTemp.h"
#include "platform/ini/IniFile.h"
#include "platform/io/WriteFailures.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace ExportSettings;

namespace {

// The name window of a kind of export over its settings file: the saved names in its list. The
// trimmed name after OK, else an empty text.
template <typename Window>
QString askName(QWidget *parent, int exportType)
{
    // The window lives only for this call, so the name is taken from its box before it goes.
    // Cancel and a blank name both come back empty, which leaves the callers one check for "do
    // nothing".
    Window w(parent);
    w.FExportType = exportType;
    // Each saved name is a section of the file, so the section list serves as the list of names.
    w.dbeName->addItems(vx::IniFile(FileName(exportType)).sections());
    if (vx::Dialogs::exec(&w) != QDialog::Accepted)
        return QString();
    return w.dbeName->currentText().trimmed();
}

// Writes the keys into the section in the order given, each value trimmed; reports a file that
// cannot be written.
void writeSection(QWidget *parent, int exportType, const QString &section, const QList<std::pair<const char *, QString>> &values)
{
    vx::IniFile file(FileName(exportType));
    // With automatic flushing off, the values are gathered and go to the file in the one
    // updateFile call, so a failure is told once and not for each key.
    file.setAutoFlush(false);
    for (const auto &[key, value] : values)
        file.writeString(section, QLatin1String(key), value.trimmed());
    if (!file.updateFile())
        vx::WriteFailures::tell(parent);
}

QChar tick(const QCheckBox *box)
{
    return box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
}

// "Records to Export" from a saved digit: the selection only when the window offers one.
void checkRecords(QChar digit, QRadioButton *mainForm, QRadioButton *all, QRadioButton *selected)
{
    // A selection saved earlier may not exist in the window that loads it; the choice then falls
    // back to the main form's records. The digits of the other two choices go through checkDigit.
    if (digit == QLatin1Char('3'))
        (selected->isEnabled() ? selected : mainForm)->setChecked(true);
    else
        checkDigit(digit, {mainForm, all});
}

} // namespace

// --- text export ------------------------------------------------------------------------------------

void TfrmVarnexExportDataToTXT::acnSaveExportSettingsExecute()
{
    const QString name = askName<TfrmVarnexExportSaveSettings>(this, TextExport);
    if (name.isEmpty())
        return;
    const bool custom = rbPar23->isChecked();
    // The lists of the additional tables count only together with custom columns. Otherwise their
    // keys are written with empty texts, so saving again under the same name leaves no old list
    // behind.
    const bool details = custom && chkIncludeAdditionalTables->isChecked();
    // The position of each digit is the file format: records, columns, order, the rbPar4 and
    // rbPar5 groups, then the two boxes. The load command reads them by the same positions, so a
    // new option can only go at the end. The QString around the first digit makes each + append to
    // a text.
    const QString digits = QString(checkedDigit({rbPar11, rbPar12, rbPar13})) + checkedDigit({rbPar21, rbPar22, rbPar23})
        + checkedDigit({rbPar31, rbPar32}) + checkedDigit({rbPar41, rbPar42, rbPar43, rbPar44})
        + checkedDigit({rbPar51, rbPar52, rbPar53}) + tick(chkFieldNames) + tick(chkIncludeAdditionalTables);
    writeSection(this, TextExport, name,
                 {{"DESTINATION_FILE", dbeDestinationFile->text()},
                  {"PARAMETERS_CHECKED", digits},
                  {"FIELDS_EXPORT", custom ? CommaText(FstExportFieldsCustom) : QString()},
                  {"FIELDS_EXPORT_QUANTITIES", details ? CommaText(FstExportFieldsQuantitiesCustom) : QString()},
                  {"FIELDS_EXPORT_PURCHASES", details ? CommaText(FstExportFieldsPurchasesCustom) : QString()},
                  {"FIELDS_EXPORT_SALES", details ? CommaText(FstExportFieldsSalesCustom) : QString()},
                  {"FIELDS_SORT", rbPar32->isChecked() ? CommaText(FstSortFieldsCustom) : QString()}});
}

void TfrmVarnexExportDataToTXT::acnLoadExportSettingsExecute()
{
    // The name is asked before anything is changed, so leaving the name window without one keeps
    // the options as they are.
    const QString name = askName<TfrmVarnexExportLoadSettings>(this, TextExport);
    if (name.isEmpty())
        return;
    const vx::IniFile file(FileName(TextExport));
    const auto read = [&](const char *key, const QString &fallback = QString()) {
        return file.readString(name, QLatin1String(key), fallback);
    };
    // the lists are user-editable text: only the columns the export offers are taken
    TDMVarnexTemp &p = parameters();
    // Reads one list in three steps: the raw text of the key, its entries, and of these the names
    // found in the given parameter set. The set must be the one belonging to the key's table, or
    // valid names would be dropped.
    const auto list = [&](const char *key, vx::DataSet *set) { return KnownFields(FromCommaText(read(key)), ParameterFieldNames(*set)); };

    // This call and the one with false at the end enclose all changes to the options. A return
    // added between them would skip the second call.
    SetOptionHandlers(true);
    dbeDestinationFile->setText(read("DESTINATION_FILE"));
    // Stands in when the key is missing: the first choice in each of the five groups and both
    // boxes unticked.
    const QString digits = read("PARAMETERS_CHECKED", QStringLiteral("1111100"));
    checkRecords(Digit(digits, 1), rbPar11, rbPar12, rbPar13);
    // The lists are replaced only if the custom columns end up chosen; otherwise the window keeps
    // the lists it had. With "1311101", position 2 is 3, so the main list is read, and position 7
    // is 1, so the three table lists are read as well.
    if (checkDigit(Digit(digits, 2), {rbPar21, rbPar22, rbPar23}) && rbPar23->isChecked()) {
        FstExportFieldsCustom = list("FIELDS_EXPORT", p.cdsExportFieldParametersMain);
        if (Digit(digits, 7) == QLatin1Char('1')) {
            FstExportFieldsQuantitiesCustom = list("FIELDS_EXPORT_QUANTITIES", p.cdsExportFieldParametersQuantites);
            FstExportFieldsPurchasesCustom = list("FIELDS_EXPORT_PURCHASES", p.cdsExportFieldParametersPurchase);
            FstExportFieldsSalesCustom = list("FIELDS_EXPORT_SALES", p.cdsExportFieldParametersSales);
        }
    }
    btnFieldsExportMain->setEnabled(rbPar22->isChecked() || rbPar23->isChecked());
    // The sort names are checked against the main table's columns, and an entry saved as "TITLE
    // DESC " keeps its direction.
    if (checkDigit(Digit(digits, 3), {rbPar31, rbPar32}) && rbPar32->isChecked())
        FstSortFieldsCustom = KnownSortFields(FromCommaText(read("FIELDS_SORT")), ParameterFieldNames(*p.cdsExportFieldParametersMain));
    btnFieldsSort->setEnabled(rbPar32->isChecked());
    checkDigit(Digit(digits, 4), {rbPar41, rbPar42, rbPar43, rbPar44});
    checkDigit(Digit(digits, 5), {rbPar51, rbPar52, rbPar53});
    // Digits cut short give a null character here, which unticks the box.
    chkFieldNames->setChecked(Digit(digits, 6) == QLatin1Char('1'));
    chkIncludeAdditionalTables->setChecked(Digit(digits, 7) == QLatin1Char('1'));
    btnFieldsExportAdditional->setEnabled(!rbPar21->isChecked() && chkIncludeAdditionalTables->isChecked());
    // Runs when all options hold their loaded values; further up it would meet a mix of old and
    // loaded ones.
    ExportData(1);
    SetOptionHandlers(false);
}

// --- HTML export ------------------------------------------------------------------------------------

void TfrmVarnexExportDataToHTML::acnSaveExportSettingsExecute()
{
    const QString name = askName<TfrmVarnexExportSaveSettings>(this, HtmlExport);
    if (name.isEmpty())
        return;
    // Positions 1 to 3 and 5 are built as in the text export, but the fourth group has two choices
    // and the seventh digit stands for the empty fields. The digits of one export therefore don't
    // fit the other, and FileName keeps them in separate files.
    const QString digits = QString(checkedDigit({rbPar11, rbPar12, rbPar13})) + checkedDigit({rbPar21, rbPar22, rbPar23})
        + checkedDigit({rbPar31, rbPar32}) + checkedDigit({rbPar41, rbPar42}) + checkedDigit({rbPar51, rbPar52, rbPar53})
        + tick(chkIncludeFieldNames) + tick(chkIncludeEmptyFields);
    // A list is written only while its custom choice is checked; otherwise its key gets an empty
    // text.
    writeSection(this, HtmlExport, name,
                 {{"DESTINATION_PATH", dbeDestinationPath->text()},
                  {"INDEX_FILENAME", dbeIndexFilename->text()},
                  {"COLUMN_COUNT", QString::number(dbeColumnCount->value())},
                  {"PARAMETERS_CHECKED", digits},
                  {"FIELDS_EXPORT", rbPar23->isChecked() ? CommaText(FstCustomExportFields) : QString()},
                  {"FIELDS_SORT", rbPar32->isChecked() ? CommaText(FstCustomSortFields) : QString()}});
}

void TfrmVarnexExportDataToHTML::acnLoadExportSettingsExecute()
{
    const QString name = askName<TfrmVarnexExportLoadSettings>(this, HtmlExport);
    if (name.isEmpty())
        return;
    const vx::IniFile file(FileName(HtmlExport));
    const auto read = [&](const char *key, const QString &fallback = QString()) {
        return file.readString(name, QLatin1String(key), fallback);
    };
    // Both the column list and the sort list are narrowed to these names, so they are read once.
    const QStringList known = ParameterFieldNames(*parameters().cdsExportFieldParametersMain);

    dbeDestinationPath->setText(read("DESTINATION_PATH"));
    dbeIndexFilename->setText(read("INDEX_FILENAME", QStringLiteral("index.html")));
    // a count that is no number or out of the box's range comes as the default
    bool number = false;
    const int columns = read("COLUMN_COUNT").trimmed().toInt(&number);
    // A count out of range is replaced, not moved to the nearest limit: "12" gives 2 and not 9, as
    // do "0" and an empty text.
    dbeColumnCount->setValue(number && columns >= 1 && columns <= 9 ? columns : 2);
    const QString digits = read("PARAMETERS_CHECKED", QStringLiteral("1111110"));
    checkRecords(Digit(digits, 1), rbPar11, rbPar12, rbPar13);
    // As in the text export, a list is taken over only when its custom choice is now checked, so
    // loading settings without one leaves the window's own list in place.
    if (checkDigit(Digit(digits, 2), {rbPar21, rbPar22, rbPar23}) && rbPar23->isChecked())
        FstCustomExportFields = KnownFields(FromCommaText(read("FIELDS_EXPORT")), known);
    // Follows the buttons as they stand after checkDigit, so it has to come after that call.
    btnFieldsExportMain->setEnabled(!rbPar21->isChecked());
    if (checkDigit(Digit(digits, 3), {rbPar31, rbPar32}) && rbPar32->isChecked())
        FstCustomSortFields = KnownSortFields(FromCommaText(read("FIELDS_SORT")), known);
    btnFieldsSort->setEnabled(rbPar32->isChecked());
    checkDigit(Digit(digits, 4), {rbPar41, rbPar42});
    checkDigit(Digit(digits, 5), {rbPar51, rbPar52, rbPar53});
    // Only a 1 ticks these boxes. The default digits end in "10", so without a saved key the field
    // names are included and the empty fields are not.
    chkIncludeFieldNames->setChecked(Digit(digits, 6) == QLatin1Char('1'));
    chkIncludeEmptyFields->setChecked(Digit(digits, 7) == QLatin1Char('1'));
}
