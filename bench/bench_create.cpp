// Creating a new collection database with the full catalogue lists.
//
//   bench_create [runs]   (default 5)
//
// Each run makes a new file through CreateNewDatabase (schema, start rows, every country and
// keyword with their names per language from the shipped DatabaseInfo.dat), once without and once
// with the sample items. Printed: the median seconds of each kind and its ratio to the target of
// 3 seconds (a ratio below 1 meets it), and the two parts of a creation on their own: the schema
// with its start rows, and the loading of the catalogue lists.
#include "core/AppContext.h"
#include "data/DatabaseSchema.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vx;

namespace {

constexpr double TargetSeconds = 3.0;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double secondsSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// The schema alone, then the lists alone, on one new file.
std::pair<double, double> createInParts(const QString &path)
{
    QElapsedTimer t;
    t.start();
    DatabaseSchema::createDatabaseFile(path);
    const double schema = secondsSince(t);
    t.restart();
    {
        FbConnection connection(path);
        LoadDatabaseInfo(connection, DatabaseInfoFileName());
    }
    const double lists = secondsSince(t);
    QFile::remove(path);
    return {schema, lists};
}

double createOnce(const QString &path, bool withSampleData)
{
    QElapsedTimer t;
    t.start();
    if (!CreateNewDatabase(path, withSampleData))
        std::fprintf(stderr, "the database was not created: %s\n", qPrintable(path));
    const double s = secondsSince(t);
    QFile::remove(path);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    FbEnvironment::initialise();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vx::AppContext context; // the program's objects, as creation finds them in the program
    const int runs = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);
    if (!QFile::exists(DatabaseInfoFileName())) {
        std::fprintf(stderr, "no %s\n", qPrintable(DatabaseInfoFileName()));
        return 1;
    }
    QTemporaryDir dir;
    for (bool withSampleData : {false, true}) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
            times.push_back(createOnce(dir.filePath(QStringLiteral("new %1.fdb").arg(i)), withSampleData));
        const double m = median(times);
        std::printf("creation %-22s median %.3f s of %d (min %.3f, max %.3f)  ratio to %.0f s: %.2f\n",
                    withSampleData ? "with sample items:" : "with the lists only:", m, runs,
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                    TargetSeconds, m / TargetSeconds);
    }
    std::vector<double> schema, lists;
    for (int i = 0; i < runs; ++i) {
        const auto [s, l] = createInParts(dir.filePath(QStringLiteral("parts %1.fdb").arg(i)));
        schema.push_back(s);
        lists.push_back(l);
    }
    std::printf("  of which the schema and start rows: median %.3f s; the catalogue lists: median %.3f s\n",
                median(schema), median(lists));
    FbEnvironment::shutdown();
    return 0;
}
