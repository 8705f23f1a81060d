// Makes the template database that the tests copy: a new file made by the program's own creation
// code (schema, start rows and the catalogue's countries and keywords from the shipped
// DatabaseInfo.dat, no sample items), so every test starts from what a user's new collection holds.
#include "data/VarnexDataBaseManagment.h"
#include "platform/db/FbEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vx_make_template FILE\n");
        return 2;
    }
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        std::fprintf(stderr, "cannot remove the old template %s\n", qPrintable(target));
        return 1;
    }
    vx::FbEnvironment::initialise();
    int rc = 0;
    try {
        MakeNewDatabaseFile(target, false, DatabaseInfoFileName());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    vx::FbEnvironment::shutdown();
    return rc;
}
