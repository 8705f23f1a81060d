#pragma once
#include <QString>

namespace vxtest {

// The private home folder of this test process.
QString testHome();
void setTestHome(const QString &path);

// A fresh path in the test home (nothing is created there).
QString tempPath(const QString &fileName);

// Copies the template database (made once per test run by the program's own creation code) to a
// new file in the test home and returns its path.
QString copyTemplateDatabase(const QString &fileName = QStringLiteral("collection.fdb"));

// Folder of the source tree, for test data.
QString sourceDir();

// Folder of the built program, where the shipped files (Resource/ ...) stand beside it.
QString binDir();

} // namespace vxtest
