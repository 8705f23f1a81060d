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
    // made under a name of its own and put in place whole, so that tests started meanwhile from
    // another run in the same build folder still find the earlier template
    const QString made = target + QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid());
    QFile::remove(made);
    vx::FbEnvironment::initialise();
    int rc = 0;
    try {
        MakeNewDatabaseFile(made, false, DatabaseInfoFileName());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    vx::FbEnvironment::shutdown();
    if (rc == 0 && std::rename(QFile::encodeName(made).constData(), QFile::encodeName(target).constData()) != 0) {
        std::fprintf(stderr, "cannot put the template in place as %s\n", qPrintable(target));
        rc = 1;
    }
    if (rc != 0)
        QFile::remove(made);
    return rc;
}
