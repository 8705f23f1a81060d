#pragma once
// The part of a test that another process must do: one that is killed half-way (SIGKILL), or one
// that runs inside a mount namespace of its own where a small file system stands in a folder.
// The child is this test program again, running only the calling test, with its role set: the
// test asks childRole() first and, in the child, does the child's part and returns.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace vxtest {

// The role the child was started with; empty in the test's own process.
QString childRole();
// The text the parent handed to the child (a folder, say).
QString childArgument();

class ChildRun {
public:
    explicit ChildRun(const QString &role, const QString &argument = QString());
    ~ChildRun();
    ChildRun(const ChildRun &) = delete;
    ChildRun &operator=(const ChildRun &) = delete;

    // Runs the child in a mount namespace of its own with a file system of sizeKb kilobytes
    // mounted on folder (which must exist). Call before start().
    void mountSmallFileSystem(const QString &folder, int sizeKb);
    // False when the machine allows no such namespace (the test should then skip).
    static bool mountNamespacesWork();

    void start();
    // Waits until the file exists (the child's sign that it reached a point); false when the child
    // ended first or it took longer than a hang.
    bool waitForFile(const QString &path);
    // Ends the child at once with SIGKILL and waits for its end.
    void kill();
    // Waits for the child's end: success when its test passed, else its output.
    ::testing::AssertionResult passed();

    // Runs the calling test's part of this role in a child under a file system of sizeKb kilobytes
    // mounted on folder (made when missing) and waits for its end: success when it passed. The
    // test checks mountNamespacesWork() first.
    static ::testing::AssertionResult passedOnSmallFileSystem(const QString &role, const QString &folder, int sizeKb);

private:
    QProcess m_process;
    QString m_notItsRole; // set in a child that did not take its role and would start another

};

// Fills the file system that holds folder until no more than spareBytes are free, with a file of
// its own in folder; false when it cannot.
bool fillFileSystem(const QString &folder, qint64 spareBytes);

} // namespace vxtest
