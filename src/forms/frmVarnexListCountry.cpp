#include "forms/frmVarnexListCountry.h"

#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/ReferenceListTexts.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/Dialogs.h"

TfrmVarnexListCountry::TfrmVarnexListCountry(QWidget *parent)
    : ReferenceListDialog({"frmVarnexListCountry", QStringLiteral("Country"), QStringLiteral("Country to Add"),
                           DMVarnexList().tabCountry, DMVarnexList().dsCountry, [] { DMVarnexList().SetDataSetCountry(true); }},
                          parent)
{
    bRename = false;
    slEditRecords = new QStringList;
}

TfrmVarnexListCountry::~TfrmVarnexListCountry()
{
    delete slEditRecords;
}

// New items take the default country; with that country gone every new item would fail. A country
// that items use is kept by the database: the refusal comes here, with the count, before the save.
bool TfrmVarnexListCountry::mayRemove()
{
    const QVariant id = dataSet()->value(QStringLiteral("ID"));
    vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
    const QVariant defaults = vx::FbStatement::scalar(
        tr,
        QStringLiteral("SELECT COUNT(*) FROM BAN_DEFAULT_VALUES WHERE TABLE_NAME = 'BAN_COLLECTION' AND FIELD_NAME = 'COU_ID' "
                       "AND TRIM(FIELD_VALUE) = ?"),
        {id.toString()});
    if (defaults.toInt() != 0) {
        vx::Dialogs::information(this, ReferenceListTexts::CountryIsDefaultValue());
        return false;
    }
    const qint64 items = vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE COU_ID = ?"), {id}).toLongLong();
    if (items == 0)
        return true;
    vx::Dialogs::information(this, ReferenceListTexts::CountryUsedByItems(items));
    return false;
}

void TfrmVarnexListCountry::renamed(const QVariant &id)
{
    const QString text = id.toString();
    if (!slEditRecords->contains(text))
        slEditRecords->append(text);
}

void TfrmVarnexListCountry::saveStatements(vx::FbTransaction &tr)
{
    bRename = !slEditRecords->isEmpty();
    vx::DataSet *set = dataSet();
    for (const QString &id : *slEditRecords) {
        // a country renamed and then removed is gone: nothing to rewrite
        const QVariant name = set->lookup(QStringLiteral("ID"), {id.toInt()}, QStringLiteral("NAME"));
        if (!name.isValid())
            continue;
        vx::FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET COU_NAME = ? WHERE COU_ID = ?"),
                              {name.toString(), id.toInt()});
    }
}
