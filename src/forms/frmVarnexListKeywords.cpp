/*
 * Collects the IDs of removed keywords in removing(), deletes their links in saveStatements()
 * through the caller's transaction, and empties the collection in saved().
 */
#include "forms/frmVarnexListKeywords.h"

#include "data/DataModuleVarnexList.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

TfrmVarnexListKeywords::TfrmVarnexListKeywords(QWidget *parent)
    : ReferenceListDialog({"frmVarnexListKeywords", QStringLiteral("Keywords"), QStringLiteral("Keyword to Add"),
                           DMVarnexList().tabKeywords, DMVarnexList().dsKeywords,
                           [] { DMVarnexList().SetDataSetKeywords(true); }},
                          parent)
{
}

void TfrmVarnexListKeywords::removing(const QVariant &id)
{
    m_removed.append(id);
}

void TfrmVarnexListKeywords::saveStatements(vx::FbTransaction &tr)
{
    for (const QVariant &id : m_removed)
        vx::FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COL_KEY_LINK WHERE KEY_ID = ?"), {id});
}

void TfrmVarnexListKeywords::saved()
{
    // Emptied here and not in saveStatements(), so a repeated saveStatements() before this point
    // still finds the same IDs.
    m_removed.clear();
}
