// Switching the lookup names of a large collection to another language and back.
//
//   bench_language [items]   (default 200000)
//
// A copy of the shared benchmark collection is switched from English to German and back through
// TDMVarnexList::UpdateLanguage, then switched to English once more with no name to change.
// Printed for each switch: the items' country names rewritten by one plain statement over every
// item, the program, and the engine's own time for the program's
// statements run bare (one read for the countries whose items carry another name, one update per
// such country). Targets: program / engine <= 1.3; the switch with nothing to change <= 1 s.
#include "CollectionFiller.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace vx;

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// The system countries named in a language: the stored translation, else the English name.
void nameCountries(FbConnection &db, const QString &language)
{
    FbTransaction tr(db);
    FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COUNTRY COU SET COU.\"NAME\" = COALESCE((SELECT FIRST 1 L.\"NAME\" FROM "
                                         "BAN_COUNTRY_LANGUAGE L WHERE L.LANGUAGE = ? AND L.UNIQUE_NUMBER = COU.UNIQUE_NUMBER), "
                                         "COU.NAME_EN, COU.\"NAME\") WHERE COU.SYS = 1"),
                      {language});
    tr.commit();
}

double writtenStatement(FbConnection &db)
{
    QElapsedTimer t;
    t.start();
    FbTransaction tr(db);
    FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION COL SET COL.COU_NAME = (SELECT NAME FROM BAN_COUNTRY WHERE ID = "
                                         "COL.COU_ID) WHERE EXISTS (SELECT 1 FROM BAN_COUNTRY WHERE ID = COL.COU_ID)"));
    tr.commit();
    return seconds(t);
}

double engineStatements(FbConnection &db)
{
    QElapsedTimer t;
    t.start();
    FbTransaction tr(db);
    QVector<QPair<int, QVariant>> countries;
    {
        FbStatement read(tr, QStringLiteral("SELECT DISTINCT COU.ID, COU.\"NAME\" FROM BAN_COLLECTION COL INNER JOIN BAN_COUNTRY COU "
                                            "ON (COU.ID + 0 = COL.COU_ID + 0) WHERE COL.COU_NAME IS DISTINCT FROM COU.\"NAME\""));
        read.execute();
        while (read.fetch())
            countries.append({read.value(0).toInt(), read.value(1)});
    }
    FbStatement update(tr, QStringLiteral("UPDATE BAN_COLLECTION SET COU_NAME = :NAME WHERE COU_ID = :ID AND COU_NAME IS DISTINCT FROM :NAME"));
    for (const auto &c : countries) {
        update.bind(QStringLiteral("NAME"), c.second);
        update.bind(QStringLiteral("ID"), c.first);
        update.execute();
    }
    tr.commit();
    return seconds(t);
}

int itemsToRename(FbConnection &db)
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION COL INNER JOIN BAN_COUNTRY COU ON "
                                                  "(COU.ID = COL.COU_ID) WHERE COL.COU_NAME IS DISTINCT FROM COU.\"NAME\""))
        .toInt();
}

} // namespace

int main(int argc, char **argv)
{
    FbEnvironment::initialise();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    const QString cached = QStringLiteral("/tmp/varnex-browse-%1.fdb").arg(items);
    QElapsedTimer made;
    made.start();
    vxtest::cachedCollection(cached, items);
    std::printf("%d items (%s, ready in %.1f s)\n", items, qPrintable(cached), seconds(made));
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written.fdb"));
    const QString bare = dir.filePath(QStringLiteral("bare.fdb"));
    const QString program = dir.filePath(QStringLiteral("program.fdb"));
    for (const QString &copy : {written, bare, program})
        QFile::copy(cached, copy);

    AppContext ctx;
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    ctx.DMVarnexList = ctx.own(new TDMVarnexList(*ctx.DMVarnex));
    ctx.DMVarnex->OnUpgradeDatabase = [] {};
    if (!ctx.DMVarnex->SetConnection(program)) {
        std::fprintf(stderr, "the database did not open\n");
        return 1;
    }
    ctx.DMVarnexList->SetDataSetApplicationStart();

    FbConnection writtenDb(written), bareDb(bare);
    std::printf("%-22s %12s %10s %10s %10s %9s\n", "switch", "items named", "written s", "program s", "engine s", "prog/eng");
    struct Switch {
        const char *name;
        int language;
        QString code;
    };
    for (const Switch &s : {Switch{"English -> German", langGerman, QStringLiteral("de")},
                            Switch{"German -> English", langEnglish, QStringLiteral("en")},
                            Switch{"English, nothing new", langEnglish, QStringLiteral("en")}}) {
        nameCountries(writtenDb, s.code);
        nameCountries(bareDb, s.code);
        const int renamed = itemsToRename(bareDb);
        const double w = writtenStatement(writtenDb);
        const double e = engineStatements(bareDb);
        Settings().ApplicationLanguage = s.language;
        QElapsedTimer t;
        t.start();
        ctx.DMVarnexList->UpdateLanguage();
        const double p = seconds(t);
        std::printf("%-22s %12d %10.3f %10.3f %10.3f %9.2f\n", s.name, renamed, w, p, e, p / e);
    }
    std::printf("targets: prog/eng <= 1.30; the switch with nothing new <= 1 s and names no item\n");
    ctx.DMVarnex->ADConnection1->Close();
    ctx.DMVarnex->ADConnection2->Close();
    writtenDb.close();
    bareDb.close();
    FbEnvironment::shutdown();
    return 0;
}
