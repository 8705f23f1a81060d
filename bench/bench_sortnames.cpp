// Recomputing the stored sort keys after an omitted word was added or removed, against the plain
// statements that compare the first characters of every name and series.
//
//   bench_sortnames [items]   (default 200000)
//
// A copy of the generated collection gets "The " before the name and series of every tenth item.
// Then the word "the" is removed from the omitted words and added again, each by the program
// (candidates by STARTING WITH on the indexed columns, each key by the rule every save uses, one
// transaction) and by the plain statements (SUBSTRING comparisons over the whole table). Printed:
// the seconds of each and their ratio (targets: 2 s and 1.5 times the plain statements).
#include "BenchSql.h"
#include "CollectionFiller.h"

#include "data/SortKeyUpdate.h"
#include "platform/db/FbEnvironment.h"
#include "shell/UserSettings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace vx;
using vxbench::seconds;

namespace {

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return seconds(t);
}

void plain(FbConnection &db, const QStringList &statements)
{
    FbTransaction tr(db);
    for (const QString &sql : statements)
        FbStatement::exec(tr, sql);
    tr.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (!FbEnvironment::initialise())
        return 1;
    const QString benchDir = qEnvironmentVariableIsSet("VX_BENCH_DIR") ? qEnvironmentVariable("VX_BENCH_DIR")
                                                                          : QStringLiteral("/tmp");
    const QString source = vxtest::cachedCollection(QStringLiteral("%1/varnex-backup-%2.fdb").arg(benchDir).arg(items), items);
    QTemporaryDir dir(benchDir + QStringLiteral("/varnex-bench-sortnames-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("collection.fdb"));
    QFile::copy(source, path);

    FbConnection db(path);
    plain(db, {QStringLiteral("UPDATE BAN_COLLECTION SET \"NAME\" = 'The ' || \"NAME\", SERIES = 'The ' || SERIES, "
                              "NAME_SORT = \"NAME\", SERIES_SORT = SERIES WHERE MOD(ID, 10) = 0")});
    QStringList words = ParseDelimitedText(DefaultSortOmitWordsText());
    QStringList without = words;
    without.removeAll(QStringLiteral("the"));

    const QStringList plainRemove = {
        QStringLiteral("UPDATE BAN_COLLECTION SET NAME_SORT = \"NAME\" WHERE (SUBSTRING(\"NAME\" FROM 1 FOR 4) = 'the ')"),
        QStringLiteral("UPDATE BAN_COLLECTION SET SERIES_SORT = SERIES WHERE (SUBSTRING(SERIES FROM 1 FOR 4) = 'the ')")};
    const QStringList plainAdd = {
        QStringLiteral("UPDATE BAN_COLLECTION SET NAME_SORT = SUBSTRING(\"NAME\" FROM 5 FOR 200) "
                       "WHERE (SUBSTRING(\"NAME\" FROM 1 FOR 4) = 'the ')"),
        QStringLiteral("UPDATE BAN_COLLECTION SET SERIES_SORT = SUBSTRING(SERIES FROM 5 FOR 200) "
                       "WHERE (SUBSTRING(SERIES FROM 1 FOR 4) = 'the ')")};
    const QStringList the = {QStringLiteral("the")};

    // the keys start as the program keeps them with "the" omitted
    UpdateSortKeys(db, the, words);
    const double programRemove = timed([&] { UpdateSortKeys(db, the, without); });
    const double programAdd = timed([&] { UpdateSortKeys(db, the, words); });
    const double plainRemoveS = timed([&] { plain(db, plainRemove); });
    const double plainAddS = timed([&] { plain(db, plainAdd); });

    std::printf("%d items, every tenth beginning with \"The \"\n", items);
    std::printf("%-8s %10s %10s %8s\n", "", "program s", "plain s", "ratio");
    std::printf("%-8s %10.2f %10.2f %8.2f\n", "remove", programRemove, plainRemoveS, programRemove / plainRemoveS);
    std::printf("%-8s %10.2f %10.2f %8.2f\n", "add", programAdd, plainAddS, programAdd / plainAddS);
    std::printf("targets: at most 2 s and a ratio of 1.5\n");
    return 0;
}
