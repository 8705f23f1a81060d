// Makes the template database that the tests copy: a new file made by the program's own creation
// code, so every test starts from what a user's new collection holds.
#include "data/DatabaseSchema.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vx_make_template FILE\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temp = target + QStringLiteral(".new.fdb");
    QFile::remove(temp);
    vx::FbEnvironment::initialise();
    int rc = 0;
    try {
        DatabaseSchema::createDatabaseFile(temp);
        QFile::remove(target);
        if (!QFile::rename(temp, target))
            throw vx::FbError(QStringLiteral("cannot move the template into place"));
    } catch (const vx::FbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        rc = 1;
    }
    vx::FbEnvironment::shutdown();
    return rc;
}
