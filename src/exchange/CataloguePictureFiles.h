#pragma once
// The pictures of a catalogue search, kept in files of a temporary folder instead of memory: a row
// of the scratch set holds a short reference, and reading the picture column gives the bytes.
// Storing is safe from the search worker; emptying happens on the user-interface thread while no
// worker runs. The folder goes with the object (at exit) and is emptied with the scratch set; the
// folders that killed runs left go when the next one is made.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>

namespace vx {
class DataSet;
class TemporaryFolder;
}

class CataloguePictureFiles {
public:
    CataloguePictureFiles();
    ~CataloguePictureFiles();
    CataloguePictureFiles(const CataloguePictureFiles &) = delete;
    CataloguePictureFiles &operator=(const CataloguePictureFiles &) = delete;

    // Writes the bytes to a new file and returns the reference the row keeps; empty bytes give a
    // null value. Raises std::runtime_error when the file cannot be written.
    QVariant store(const QByteArray &bytes);
    // Removes every file (the scratch set was emptied or a new search begins).
    void clear();
    int fileCount() const { return m_count.load(); }
    QString folder() const;

    // The bytes a column value stands for: a reference reads its file (empty when the file is
    // gone), any other value is returned as it is.
    static QVariant read(const QVariant &stored);
    // Makes the four picture columns of the scratch set read through the files.
    static void attach(vx::DataSet &set);

private:
    std::unique_ptr<vx::TemporaryFolder> m_dir;
    std::atomic<int> m_count {0};
    std::atomic<quint64> m_next {0};
};
