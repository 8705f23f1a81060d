#pragma once
#include <QObject>
#include <QString>

class TDMVarnex;

// Notices when the open database file is deleted, moved or replaced behind the program's back
// (the same path no longer leads to the same file) and tells the user, naming the path, once for
// each such change. The program checks whenever it becomes the active application again; saves
// check on their own.
class DatabaseFileWatch : public QObject {
    Q_OBJECT
public:
    explicit DatabaseFileWatch(TDMVarnex &dm, QObject *parent = nullptr);

    // True when the open file was replaced; the user is told unless this change was told before.
    bool check();

private:
    TDMVarnex &m_dm;
    QString m_told; // the path whose change the user was told of
};
