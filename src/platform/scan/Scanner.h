#pragma once
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <memory>

class QThread;

namespace vx {

// A picture source as the scanner library lists it.
struct ScanSource {
    QString name;  // the device name the library opens
    QString label; // "vendor model" shown to the user; several sources may share it
};

// One setting of a source, as its descriptor gives it.
struct ScanOption {
    enum class Type { Bool, Int, Fixed, String, Button, Group };
    enum class Unit { None, Pixel, Bit, Millimetre, Dpi, Percent, Microsecond };
    enum class Constraint { None, Range, List };

    int number = 0;
    QString name;  // e.g. "mode", "resolution", "source", "tl-x"
    QString title;
    QString description;
    Type type = Type::Int;
    Unit unit = Unit::None;
    int count = 1;         // values held (arrays hold more than one)
    bool active = true;
    bool settable = true;
    bool advanced = false;
    Constraint constraint = Constraint::None;
    double minimum = 0, maximum = 0, step = 0; // range
    QVariantList choices;                      // list: numbers or texts
    QVariant value;                            // bool, int, double or text; invalid for arrays and buttons
};

// Scanner access through SANE, loaded at run time so the program runs on a machine without it.
// The library is initialised when the first scanner object is made and left (sane_exit) when the
// last one goes. Sources are opened on demand and kept open, with the
// settings made, until another source is opened or the object goes.
//
// acquire() reads one picture on a worker thread and hands it over by queued signal; the user
// interface is never blocked by a device. Messages are the library's own status texts.
class Scanner : public QObject {
    Q_OBJECT
public:
    // library: the file opened with dlopen.
    explicit Scanner(QObject *parent = nullptr);
    explicit Scanner(const QString &library, QObject *parent = nullptr);
    ~Scanner() override;

    bool available() const { return m_api != nullptr; }
    // Why the library is not available (empty when it is).
    QString loadError() const { return m_loadError; }

    // The sources in the library's order, read when the object was made and by refreshSources().
    const QList<ScanSource> &sources() const { return m_sources; }
    void refreshSources();

    // The settings of source `index` (opening it); empty with *error set when it cannot be opened.
    QList<ScanOption> options(int index, QString *error = nullptr);
    // Sets one setting of source `index` by name: a bool, number or text as the setting takes it.
    bool setOption(int index, const QString &name, const QVariant &value, QString *error = nullptr);

    // Starts reading one picture from source `index`. With showSettings the settings window of
    // the source comes first, and nothing is read when it is cancelled. False when nothing was
    // started (no such source, a scan running, the settings cancelled, the source cannot be
    // opened: then failed() has been sent).
    bool acquire(int index, bool showSettings);
    // Stops a running scan; cancelled() follows.
    void cancel();
    bool isBusy() const { return m_thread != nullptr; }

    // Where the worker of the running scan is: in one of the library's calls (since when), or in
    // the program's own code (None, also when no scan runs). The worker marks each call's entry
    // and exit, so a scan that does not end can be told to wait in the library or a device.
    enum class LibraryCall { None, Start, Parameters, Read, Cancel, StatusText };
    struct WorkerPlace {
        LibraryCall call = LibraryCall::None;
        std::chrono::steady_clock::time_point since;
    };
    WorkerPlace workerPlace() const;

    struct Api;

signals:
    void acquired(const QImage &image);
    void failed(const QString &message);
    void cancelled();
    // After acquired, failed or cancelled of a started scan.
    void finished();

private:
    bool openSource(int index, QString *error);
    void closeSource();
    QString statusText(int status) const;
    void scanDone(const QImage &image, const QString &message, bool wasCancelled);

    QString m_library;
    Api *m_api = nullptr;
    QString m_loadError;
    QList<ScanSource> m_sources;
    void *m_handle = nullptr;
    int m_openIndex = -1;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
    // the worker's place (see workerPlace()), as one number: the entry time in milliseconds of
    // the steady clock times 8, plus the call; 0 in the program's own code
    std::shared_ptr<std::atomic<qint64>> m_place;
};

} // namespace vx
