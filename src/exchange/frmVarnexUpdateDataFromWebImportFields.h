#pragma once
// "Select Fields for Update": one ticked row per catalogue field that a web update may change,
// in the order of their captions. The ticks are read back by each row's field index, never by its
// position, so a translation that reorders the captions keeps every flag on its field.
#include "exchange/WebUpdateRules.h"
#include "exchange/frmVarnexImportDataFromWeb.h"

class TfrmVarnexUpdateDataFromWebImportFields : public TfrmVarnexImportDataFromWebImportFields {
    Q_OBJECT
public:
    // Fields: the scratch module's field list (caption, two-digit index); Flags: the wizard's flags,
    // shown as ticks (an index outside 01 to 15 unticked).
    TfrmVarnexUpdateDataFromWebImportFields(vx::DataSet &Fields, const WebUpdateFlags &Flags, QWidget *parent = nullptr);

    // Each flag takes the tick of the row with its index.
    void applyTo(WebUpdateFlags &Flags) const;

    // The flag of a field index ("01" to "15"); -1 for any other text.
    static int FlagOfIndex(const QString &ParameterFieldIndex);
};
