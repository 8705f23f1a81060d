#pragma once
// A file written with every write, the final flush and the close checked. Qt's own file device
// loses the reason of a write that the file system takes only in part (a full disk then reads
// "Unknown error"), and a writer that ignores what write() returns (the PDF and picture writers)
// never learns of it at all. This device keeps the first failure with the system's error code, so
// the writer's owner asks once, at the end, whether every byte arrived and why not.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace vx {

class OutputFile : public QIODevice
{
public:
    explicit OutputFile(const QString &path);
    ~OutputFile() override;

    // WriteOnly (the file is made or emptied) or WriteOnly | Append.
    bool open(OpenMode mode) override;
    // Writes what is buffered and closes; a failure is kept (see failed()).
    void close() override;
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    qint64 size() const override;

    // Hands the buffered bytes to the system; false when that failed.
    bool flush();
    // Writes what is buffered and closes the file: false when this, the close or any earlier write
    // failed. (Forcing the file to the disk is left to its owner, once, before it is renamed.)
    bool finish();

    bool failed() const { return m_systemError != 0; }
    // The system's error code (errno) of the first failure, 0 when none.
    int systemError() const { return m_systemError; }
    // Why it failed, for the user (vx::fileErrorText); empty when nothing failed.
    QString failureText() const;
    QString path() const { return m_path; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool writeThrough(const char *data, qint64 size);
    void fail(int systemError);

    QString m_path;
    int m_fd = -1;
    QByteArray m_buffer;
    int m_systemError = 0;
};

} // namespace vx
