// The browser's value commands on many items at once.
//
//   bench_multiedit [items] [selected]   (default 200000 1000)
//
// On a copy of the browsing benchmark's collection file (made when missing), the browser shows a
// page of the selected count with every row selected, and runs as the user does: the multi-edit
// by field (a size for every item, then a country and a size, then that again with the lists of
// the countries in use and of the sizes open) and the multi-edit of quantities (a
// new row of a condition with Have 1 for every item). For each: the program's seconds from the command to its
// end (target at most 2 s), the engine's seconds for the same writes as bare prepared statements
// in one committed transaction, and their ratio.
#include "BenchBrowser.h"
#include "BenchSql.h"
#include "CollectionFiller.h"
#include "collection/frmVarnexCollectionMultiEdit.h"
#include "collection/frmVarnexCollectionMultiEditQuantity.h"
#include "data/DataModuleVarnexList.h"
#include "platform/db/FbEnvironment.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdio>

using namespace vx;
using namespace vxbench;

namespace {

QString collectionPath(int items)
{
    const QString dir = qEnvironmentVariableIsSet("VX_BENCH_DIR") ? qEnvironmentVariable("VX_BENCH_DIR") : QStringLiteral("/tmp");
    return QStringLiteral("%1/varnex-browse-%2.fdb").arg(dir).arg(items);
}

// The engine's time for writes of the items as bare prepared statements in one transaction.
double engineSeconds(FbConnection &db, const QString &sql, const QList<qint64> &items, const QVariantList &values)
{
    QElapsedTimer t;
    t.start();
    FbTransaction tr(db);
    FbStatement st(tr, sql);
    for (qint64 id : items) {
        for (int i = 0; i < values.size(); ++i)
            st.bind(i, values[i]);
        st.bind(int(values.size()), id);
        st.execute();
    }
    tr.commit();
    return seconds(t);
}

void report(const char *name, double program, double engine)
{
    std::printf("%-28s %10.3f %10.3f %9.2f %s\n", name, program, engine, engine > 0 ? program / engine : 0.0,
                program <= 2.0 ? "ok" : "ABOVE 2 s");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 200000;
    const int selected = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    FbEnvironment::initialise();
    int rc = 0;
    try {
        // the written file is a copy: the shared collection stays as it is
        const QString source = vxtest::cachedCollection(collectionPath(items), items);
        QTemporaryDir work;
        const QString copy = work.filePath(QStringLiteral("multiedit.fdb"));
        if (!QFile::copy(source, copy))
            throw std::runtime_error("cannot copy the collection");
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        std::printf("%d items, %d selected\n", items, selected);
        std::printf("%-28s %10s %10s %9s\n", "case", "program s", "engine s", "prog/eng");
        {
            Browser b(copy, selected);
            b.ctx.DMVarnexList = b.ctx.own(new TDMVarnexList(*b.ctx.DMVarnex));
            b.launch(QSize(1600, 900));
            TfrmVarnexCollection &f = *b.form;
            f.ShowGridView(TfrmVarnexCollection::gvDetails);
            GridView *view = f.GridView(TfrmVarnexCollection::gvDetails);
            const int column = view->visibleColumns().first();
            const int rows = f.tabCollectionList->recordCount();
            view->selectionModel()->select(QItemSelection(view->columnModel()->index(0, column), view->columnModel()->index(rows - 1, column)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QList<qint64> ids;
            for (const QString &id : f.SelectedItemIDs())
                ids << id.toLongLong();
            QueuedDialogResponder dialogs([](const QString &m) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(m)); });
            FbConnection &db = *b.ctx.DMVarnex->ADConnection1;
            const qint64 country = scalarInt(db, QStringLiteral("SELECT FIRST 1 ID FROM BAN_COUNTRY ORDER BY NAME DESC"));

            // by field: a size alone (the save and the size list), then a country as well (with the
            // country lists and the view-by list, which groups by country)
            const auto byField = [&](const char *name, bool withCountry, const QString &size, bool listsOpen = false) {
                dialogs.expectExec([=](QDialog *d) {
                    auto *w = qobject_cast<TfrmVarnexCollectionMultiEdit *>(d);
                    if (withCountry) {
                        w->LookupOpen(w->dbeCountryName);
                        w->dbeCountryName->setCurrentIndex(w->dbeCountryName->findData(country));
                    }
                    if (listsOpen)
                        w->LookupOpen(w->dbeSize);
                    w->dbeSize->setEditText(size);
                    return int(QDialog::Accepted);
                });
                QElapsedTimer t;
                t.start();
                f.acnEditMulti->trigger();
                const double program = seconds(t);
                const int written = scalarInt(
                    db, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE \"SIZE\" = '%1'").arg(size));
                if (written != ids.size())
                    std::printf("only %d of %d items were written\n", written, int(ids.size()));
                QVariantList values{QStringLiteral("1x1"), QDateTime::currentDateTime()};
                QString sql = QStringLiteral("UPDATE BAN_COLLECTION SET \"SIZE\" = ?, RECORD_LAST_EDIT = ? WHERE ID = ?");
                if (withCountry) {
                    values << country << QStringLiteral("Country") << QDateTime::currentDateTime();
                    sql = QStringLiteral("UPDATE BAN_COLLECTION SET \"SIZE\" = ?, RECORD_LAST_EDIT = ?, COU_ID = ?, COU_NAME = ?, "
                                         "RECORD_LAST_COLNECT_DATA_EDIT = ? WHERE ID = ?");
                }
                report(name, program, engineSeconds(db, sql, ids, values));
            };
            byField("by field: size", false, QStringLiteral("80x160"));
            byField("by field: country and size", true, QStringLiteral("81x161"));
            // as after a quick filter by country and a size picked from its drop-down: the lists
            // of the countries in use and of the sizes are open and follow the save
            b.ctx.DMVarnexList->SetDataSetCountryInColl(true);
            byField("  the same, lists open", true, QStringLiteral("82x162"), true);
            QElapsedTimer t;

            dialogs.expectExec([](QDialog *d) {
                auto *w = qobject_cast<TfrmVarnexCollectionMultiEditQuantity *>(d);
                w->dbeCondition->setCurrentText(QStringLiteral("Very Fine (VF)"));
                w->rbInsert->setChecked(true);
                w->dbeHave->setText(QStringLiteral("1"));
                return int(QDialog::Accepted);
            });
            t.start();
            f.acnEditMultiQuantites->trigger();
            const double quantities = seconds(t);
            const double quantitiesEngine = engineSeconds(
                db, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (CONDITION, QUANTITY_HAVE, COL_ID) VALUES (?, ?, ?)"), ids,
                {QStringLiteral("Fine (F)"), 1});
            report("quantities: a new row", quantities, quantitiesEngine);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    FbEnvironment::shutdown();
    return rc;
}
