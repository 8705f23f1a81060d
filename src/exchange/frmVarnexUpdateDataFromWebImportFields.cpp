/*
 * Shows the web-update flags as ticks and writes the ticks back: the test given to the base form
 * and applyTo both go through FlagOfIndex, so one index text means the same flag in either
 * direction.
 */
#include "exchange/frmVarnexUpdateDataFromWebImportFields.h"

#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"

TfrmVarnexUpdateDataFromWebImportFields::TfrmVarnexUpdateDataFromWebImportFields(vx::DataSet &Fields, const WebUpdateFlags &Flags,
                                                                                 QWidget *parent)
    : TfrmVarnexImportDataFromWebImportFields(
          Fields,
          [Flags](const QString &index) {
              const int flag = FlagOfIndex(index);
              return flag >= 0 && Flags[WebUpdateField(flag)];
          },
          parent)
{
    setObjectName(QStringLiteral("frmVarnexUpdateDataFromWebImportFields"));
    setWindowTitle(QStringLiteral("Select Fields for Update"));
    dbgFieldList->setObjectName(QStringLiteral("dbgList"));
    dbgFieldList->setColumnVisible(2, false); // the position
    vx::translateForm(this);
}

int TfrmVarnexUpdateDataFromWebImportFields::FlagOfIndex(const QString &ParameterFieldIndex)
{
    const QString t = ParameterFieldIndex.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    // The length test refuses "7" and "007", which would otherwise convert to a number in range.
    if (!ok || t.size() != 2 || n < 1 || n > int(WebUpdateField::Count))
        return -1;
    // Indexes count from one and flags from zero, so "01" is flag 0 and the highest index accepted
    // equals Count.
    return n - 1;
}

void TfrmVarnexUpdateDataFromWebImportFields::applyTo(WebUpdateFlags &Flags) const
{
    const int selected = cdsFieldList->fieldIndex(QStringLiteral("Selected"));
    const int index = cdsFieldList->fieldIndex(QStringLiteral("ParameterFieldIndex"));
    for (int r = 0; r < cdsFieldList->recordCount(); ++r) {
        const int flag = FlagOfIndex(cdsFieldList->valueAt(r, index).toString());
        // A row whose index names no flag leaves the caller's flags as they were.
        if (flag >= 0)
            Flags.set(WebUpdateField(flag), cdsFieldList->valueAt(r, selected).toBool());
    }
}
