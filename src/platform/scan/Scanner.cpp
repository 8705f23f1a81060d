/*
 * Drives scanners through the SANE library, whose functions are looked up at run time. Constructor
 * and destructor share one initialised library among the objects using it, under loadedLock.
 * openSource keeps at most one device open, and options, setOption and acquire work on that
 * handle. acquire starts a worker thread that reads the frames, calls assembleScan and posts the
 * result to scanDone, which ends the thread and sends the signals. While m_thread is set, those
 * three calls turn new work away, as the worker has the device; cancel reaches it from outside,
 * guided by the place the worker publishes.
 */
#include "Scanner.h"

#include "platform/i18n/Translator.h"
#include "platform/scan/ScanImage.h"
#include "platform/scan/ScanSettingsDialog.h"
#include "platform/ui/Dialogs.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <dlfcn.h>
#include <sane/sane.h>

namespace vx {

namespace {

// A text of the scanner's own, in the active language.
QString scanText(const char *key, const char *english)
{
    return vx::translate(QStringLiteral("Scanner.") + QString::fromLatin1(key), QString::fromUtf8(english));
}

// What a status of the scanner library means, in the program's language; the library's own
// English text where the status is none of its known ones.
QString scanStatusMessage(SANE_Status status, const QString &libraryText)
{
    switch (status) {
    case SANE_STATUS_UNSUPPORTED: return scanText("rsScannerUnsupported", "The scanner does not support this.");
    case SANE_STATUS_DEVICE_BUSY: return scanText("rsScannerBusy", "The scanner is busy.");
    case SANE_STATUS_INVAL: return scanText("rsScannerInvalidSetting", "The scanner does not accept a setting.");
    case SANE_STATUS_JAMMED: return scanText("rsScannerJammed", "The paper is jammed in the scanner.");
    case SANE_STATUS_NO_DOCS: return scanText("rsScannerNoDocuments", "The scanner has no document to scan.");
    case SANE_STATUS_COVER_OPEN: return scanText("rsScannerCoverOpen", "The scanner cover is open.");
    case SANE_STATUS_IO_ERROR: return scanText("rsScannerIoError", "The scanner does not answer (input/output error).");
    case SANE_STATUS_NO_MEM: return scanText("rsScannerNoMemory", "The scanner ran out of memory.");
    case SANE_STATUS_ACCESS_DENIED: return scanText("rsScannerAccessDenied", "Access to the scanner was denied.");
    default: return scanText("rsScannerError", "The scanner reports an error: %1").arg(libraryText);
    }
}

} // namespace

// The entry points of the library, found with dlsym.
struct Scanner::Api {
    void *library = nullptr;
    SANE_Status (*init)(SANE_Int *, SANE_Auth_Callback) = nullptr;
    void (*exit)() = nullptr;
    SANE_Status (*getDevices)(const SANE_Device ***, SANE_Bool) = nullptr;
    SANE_Status (*open)(SANE_String_Const, SANE_Handle *) = nullptr;
    void (*close)(SANE_Handle) = nullptr;
    const SANE_Option_Descriptor *(*descriptor)(SANE_Handle, SANE_Int) = nullptr;
    SANE_Status (*control)(SANE_Handle, SANE_Int, SANE_Action, void *, SANE_Int *) = nullptr;
    SANE_Status (*parameters)(SANE_Handle, SANE_Parameters *) = nullptr;
    SANE_Status (*start)(SANE_Handle) = nullptr;
    SANE_Status (*read)(SANE_Handle, SANE_Byte *, SANE_Int, SANE_Int *) = nullptr;
    void (*cancel)(SANE_Handle) = nullptr;
    SANE_String_Const (*strstatus)(SANE_Status) = nullptr;

    // Needs library to be set. Stops at the first function not found and returns false, so a table
    // that passed has every pointer set.
    bool resolve()
    {
        auto sym = [this](auto &fn, const char *name) {
            // dlsym gives an untyped address; the cast takes the type from the member, so the
            // declarations above must agree with the library, which the compiler cannot check.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
            return fn != nullptr;
        };
        return sym(init, "sane_init") && sym(exit, "sane_exit") && sym(getDevices, "sane_get_devices")
               && sym(open, "sane_open") && sym(close, "sane_close") && sym(descriptor, "sane_get_option_descriptor")
               && sym(control, "sane_control_option") && sym(parameters, "sane_get_parameters")
               && sym(start, "sane_start") && sym(read, "sane_read") && sym(cancel, "sane_cancel")
               && sym(strstatus, "sane_strstatus");
    }
};

namespace {

using LibraryCall = Scanner::LibraryCall;

// The worker's place as one number (see Scanner::m_place).
qint64 placeNumber(LibraryCall call)
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // The low three bits hold the call and the rest the time, so LibraryCall has to stay within
    // 0..7: 1000 ms and call 3 make 8003. One number lets another thread read both in a single
    // step.
    return now.count() * 8 + qint64(call);
}

// Runs f, a call into the library, with the worker's place set to that call meanwhile.
template <typename F>
auto inLibrary(std::atomic<qint64> &place, LibraryCall call, F &&f)
{
    // The destructor clears the place after f has returned or thrown, so 0 stands for being in no
    // library call.
    struct Mark {
        std::atomic<qint64> &place;
        ~Mark() { place.store(0); }
    } const mark{place};
    place.store(placeNumber(call));
    return f();
}

ScanParameters::Format formatOf(SANE_Frame f)
{
    switch (f) {
    case SANE_FRAME_RGB: return ScanParameters::Format::Rgb;
    case SANE_FRAME_RED: return ScanParameters::Format::Red;
    case SANE_FRAME_GREEN: return ScanParameters::Format::Green;
    case SANE_FRAME_BLUE: return ScanParameters::Format::Blue;
    default: return ScanParameters::Format::Gray;
    }
}

QString text(SANE_String_Const s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Copies what it needs out of the descriptor, which belongs to the library, and leaves value unset
// for options to fill.
ScanOption describe(const SANE_Option_Descriptor &d, int number)
{
    ScanOption o;
    o.number = number;
    o.name = text(d.name);
    o.title = text(d.title);
    o.description = text(d.desc);
    // The cast takes SANE's numbers over as they are, so ScanOption::Type, like Unit below, must
    // list its values in SANE's order; the bounds keep an unknown number inside the enum.
    o.type = ScanOption::Type(qBound(0, int(d.type), int(SANE_TYPE_GROUP)));
    o.unit = ScanOption::Unit(qBound(0, int(d.unit), int(SANE_UNIT_MICROSECOND)));
    // SANE gives the size in bytes: 8 bytes of 4-byte words are 2 values. The other types count as
    // one.
    o.count = (d.type == SANE_TYPE_INT || d.type == SANE_TYPE_FIXED || d.type == SANE_TYPE_BOOL)
                  ? qMax(1, int(d.size / int(sizeof(SANE_Word))))
                  : 1;
    o.active = SANE_OPTION_IS_ACTIVE(d.cap);
    o.settable = SANE_OPTION_IS_SETTABLE(d.cap);
    o.advanced = (d.cap & SANE_CAP_ADVANCED) != 0;
    const bool fixed = d.type == SANE_TYPE_FIXED;
    // Fixed numbers carry 16 bits after the point, so the word 98304 becomes 98304 / 65536 = 1.5.
    auto number_ = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range) {
        o.constraint = ScanOption::Constraint::Range;
        o.minimum = number_(d.constraint.range->min);
        o.maximum = number_(d.constraint.range->max);
        o.step = number_(d.constraint.range->quant);
    } else if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list) {
        o.constraint = ScanOption::Constraint::List;
        // The first word is the length of the list: 3, 100, 200, 300 gives the three choices 100,
        // 200 and 300.
        for (int i = 1; i <= d.constraint.word_list[0]; ++i)
            o.choices << (fixed ? QVariant(number_(d.constraint.word_list[i])) : QVariant(int(d.constraint.word_list[i])));
    } else if (d.constraint_type == SANE_CONSTRAINT_STRING_LIST && d.constraint.string_list) {
        o.constraint = ScanOption::Constraint::List;
        for (const SANE_String_Const *s = d.constraint.string_list; *s; ++s)
            o.choices << text(*s);
    }
    return o;
}

} // namespace

Scanner::Scanner(QObject *parent) : Scanner(QStringLiteral("libsane.so.1"), parent) {}

namespace {

// The library is initialised once for every scanner object alive at the same time and left when
// the last one goes: a second sane_init, or a sane_exit while another object still holds an open
// source, would unload the back-ends under it.
struct Loaded {
    Scanner::Api *api = nullptr;
    int users = 0;
};

QMutex &loadedLock()
{
    static QMutex lock;
    return lock;
}

// Touched only with loadedLock held. Entries are keyed by the library name as given.
QHash<QString, Loaded> &loadedLibraries()
{
    static QHash<QString, Loaded> libraries;
    return libraries;
}

} // namespace

Scanner::Scanner(const QString &library, QObject *parent) : QObject(parent), m_library(library)
{
    // Held to the end of the constructor, so a second object waits until the library is either
    // ready or given up.
    const QMutexLocker lock(&loadedLock());
    // Makes an empty entry for a new name. Each failed step below removes it again, so that a
    // later object starts afresh, and must return at once, because loaded then refers to nothing.
    Loaded &loaded = loadedLibraries()[library];
    if (!loaded.api) {
        auto api = std::make_unique<Api>();
        // the library stays loaded for the rest of the run: its back-ends may leave handlers behind
        api->library = dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!api->library) {
            m_loadError = QString::fromLocal8Bit(dlerror());
            loadedLibraries().remove(library);
            return;
        }
        if (!api->resolve()) {
            m_loadError = scanText("rsScannerNoLibrary", "%1 is no scanner library.").arg(library);
            loadedLibraries().remove(library);
            return;
        }
        SANE_Int version = 0;
        const SANE_Status status = api->init(&version, nullptr);
        if (status != SANE_STATUS_GOOD) {
            m_loadError = text(api->strstatus(status));
            loadedLibraries().remove(library);
            return;
        }
        loaded.api = api.release();
    }
    ++loaded.users;
    m_api = loaded.api;
    refreshSources();
}

Scanner::~Scanner()
{
    // The worker uses the handle and the library, so it has to end before the source is closed,
    // and the source before the library is left. A result it may have posted is dropped by Qt
    // along with this object.
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    if (!m_api)
        return;
    closeSource();
    const QMutexLocker lock(&loadedLock());
    Loaded &loaded = loadedLibraries()[m_library];
    if (--loaded.users <= 0) {
        m_api->exit();
        delete m_api;
        loadedLibraries().remove(m_library);
    }
}

QString Scanner::statusText(int status) const
{
    return m_api ? scanStatusMessage(SANE_Status(status), text(m_api->strstatus(SANE_Status(status)))) : QString();
}

void Scanner::refreshSources()
{
    m_sources.clear();
    if (!m_api || m_thread)
        return;
    // The open index points into the old list and could mean another device in the new one.
    closeSource();
    const SANE_Device **list = nullptr;
    if (m_api->getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return;
    // The list ends at a null pointer and belongs to the library, so its texts are copied. The
    // trim removes the space left over when vendor or model is empty.
    for (const SANE_Device **d = list; *d; ++d)
        m_sources << ScanSource{text((*d)->name), (text((*d)->vendor) + QLatin1Char(' ') + text((*d)->model)).trimmed()};
}

bool Scanner::openSource(int index, QString *error)
{
    if (!m_api || index < 0 || index >= m_sources.size()) {
        if (error)
            *error = scanText("rsScannerNotSelected", "No scanner is selected.");
        return false;
    }
    // Keeps the handle and with it the settings made on it, so options, setOption and acquire in
    // turn work on the same open device.
    if (m_handle && m_openIndex == index)
        return true;
    closeSource();
    SANE_Handle handle = nullptr;
    const SANE_Status status = m_api->open(m_sources[index].name.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD || !handle) {
        if (error)
            *error = statusText(status);
        return false;
    }
    m_handle = handle;
    m_openIndex = index;
    return true;
}

// Does nothing to the library when no source is open. No worker may be running, as it would lose
// its handle; the callers see to that first.
void Scanner::closeSource()
{
    if (m_api && m_handle)
        m_api->close(m_handle);
    m_handle = nullptr;
    m_openIndex = -1;
}

QList<ScanOption> Scanner::options(int index, QString *error)
{
    QList<ScanOption> out;
    if (m_thread || !openSource(index, error))
        return out;
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included: a count of 5 means options 1 to 4.
    if (m_api->control(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return out;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = m_api->descriptor(m_handle, i);
        if (!d)
            continue;
        ScanOption o = describe(*d, i);
        // The others go out without a value, which keeps their place in the order and, for groups,
        // their heading.
        if (o.active && o.count == 1 && o.type != ScanOption::Type::Button && o.type != ScanOption::Type::Group) {
            if (o.type == ScanOption::Type::String) {
                // Zero-filled and one byte longer than the option, so the text ends even when the
                // device fills the whole size.
                QByteArray buffer(qMax(1, int(d->size)) + 1, '\0');
                if (m_api->control(m_handle, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD)
                    o.value = QString::fromUtf8(buffer.constData());
            } else {
                SANE_Word w = 0;
                if (m_api->control(m_handle, i, SANE_ACTION_GET_VALUE, &w, nullptr) == SANE_STATUS_GOOD)
                    o.value = o.type == ScanOption::Type::Bool    ? QVariant(w != 0)
                              : o.type == ScanOption::Type::Fixed ? QVariant(SANE_UNFIX(w))
                                                                  : QVariant(int(w));
            }
        }
        out << o;
    }
    return out;
}

bool Scanner::setOption(int index, const QString &name, const QVariant &value, QString *error)
{
    if (m_thread) {
        if (error)
            *error = scanText("rsScannerBusy", "The scanner is busy.");
        return false;
    }
    if (!openSource(index, error))
        return false;
    // Starts at 0 so that after a failed read the loop is skipped and the setting is reported as
    // not found.
    SANE_Int count = 0;
    m_api->control(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = m_api->descriptor(m_handle, i);
        if (!d || text(d->name) != name)
            continue;
        SANE_Status status = SANE_STATUS_INVAL;
        SANE_Int info = 0;
        if (d->type == SANE_TYPE_STRING) {
            QByteArray buffer = value.toString().toUtf8();
            // The size includes the closing zero: with a size of 4, "Color" is cut to "Col" and
            // the zero.
            if (buffer.size() >= d->size)
                buffer.truncate(qMax(0, int(d->size) - 1));
            buffer.append('\0');
            status = m_api->control(m_handle, i, SANE_ACTION_SET_VALUE, buffer.data(), &info);
        } else if (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) {
            SANE_Word w = d->type == SANE_TYPE_BOOL    ? SANE_Word(value.toBool() ? SANE_TRUE : SANE_FALSE)
                          : d->type == SANE_TYPE_FIXED ? SANE_Word(SANE_FIX(value.toDouble()))
                                                       : SANE_Word(value.toInt());
            status = m_api->control(m_handle, i, SANE_ACTION_SET_VALUE, &w, &info);
        }
        if (status != SANE_STATUS_GOOD) {
            if (error)
                *error = statusText(status);
            return false;
        }
        return true;
    }
    if (error)
        *error = scanText("rsScannerNoSetting", "The scanner has no setting \"%1\".").arg(name);
    return false;
}

// True means only that the worker has started; the outcome comes later by signal. A scan already
// running, a bad index or a dismissed dialog gives false with no signal.
bool Scanner::acquire(int index, bool showSettings)
{
    if (m_thread || !m_api || index < 0 || index >= m_sources.size())
        return false;
    QString error;
    if (!openSource(index, &error)) {
        emit failed(error);
        return false;
    }
    if (showSettings) {
        ScanSettingsDialog dialog(m_sources[index].label, options(index));
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return false;
        const QVariantMap changes = dialog.changedValues();
        // in the order of the settings: a mode set first decides which later ones are active
        for (const ScanOption &o : dialog.settings()) {
            if (!changes.contains(o.name))
                continue;
            if (!setOption(index, o.name, changes.value(o.name), &error)) {
                emit failed(QStringLiteral("%1: %2").arg(o.title, error));
                return false;
            }
        }
    }
    // A new flag for each scan, shared with the worker, so an old cancel cannot stop this one.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<std::atomic_bool> cancelFlag = m_cancel;
    m_place = std::make_shared<std::atomic<qint64>>(0);
    std::shared_ptr<std::atomic<qint64>> place = m_place;
    // Copied so that the worker does not read members of an object living in another thread.
    Api *api = m_api;
    SANE_Handle handle = m_handle;
    QPointer<Scanner> self(this);
    m_thread = QThread::create([api, handle, cancelFlag, place, self, this] {
        QList<ScanFrame> frames;
        QString message;
        SANE_Status status = SANE_STATUS_GOOD;
        QByteArray buffer(64 * 1024, '\0');
        // one picture: its frames up to the last one
        for (bool last = false; !last && status == SANE_STATUS_GOOD;) {
            // SANE wants a start before each frame, and the parameters are exact only after it. A
            // three-pass scan goes round here three times.
            status = inLibrary(*place, LibraryCall::Start, [&] { return api->start(handle); });
            if (status != SANE_STATUS_GOOD)
                break;
            SANE_Parameters p{};
            status = inLibrary(*place, LibraryCall::Parameters, [&] { return api->parameters(handle, &p); });
            if (status != SANE_STATUS_GOOD)
                break;
            ScanFrame frame;
            frame.parameters = {formatOf(p.format), p.last_frame != 0, p.bytes_per_line, p.pixels_per_line, p.lines, p.depth};
            last = p.last_frame != 0;
            // a frame of unknown height stops at the largest picture the decoders take
            const qint64 most = qint64(qMax(1, int(p.bytes_per_line))) * (p.lines >= 0 ? p.lines : 32768);
            // The full height is reserved at once when it is known, capped at half of INT_MAX
            // bytes. For an unknown height the limit above is only a ceiling, so nothing is
            // reserved.
            if (p.lines > 0)
                frame.data.reserve(int(qMin<qint64>(most, INT_MAX / 2)));
            for (;;) {
                if (cancelFlag->load()) {
                    status = SANE_STATUS_CANCELLED;
                    break;
                }
                SANE_Int got = 0;
                status = inLibrary(*place, LibraryCall::Read, [&] {
                    return api->read(handle, reinterpret_cast<SANE_Byte *>(buffer.data()), buffer.size(), &got);
                });
                // The normal end of a frame; with the status good again the outer loop goes on to
                // the next frame unless this was the last.
                if (status == SANE_STATUS_EOF) {
                    status = SANE_STATUS_GOOD;
                    break;
                }
                if (status != SANE_STATUS_GOOD)
                    break;
                // Tested before the append. At 2550 bytes a line, 3300 announced lines allow
                // 8,415,000 bytes and an unknown height 2550 * 32768 = 83,558,400.
                if (frame.data.size() + qint64(got) > most) {
                    // A text is set here because the status alone would be reported as a scanner
                    // out of memory.
                    message = scanText("rsScannedPictureTooLarge", "The scanned picture is too large.");
                    status = SANE_STATUS_NO_MEM;
                    break;
                }
                frame.data.append(buffer.constData(), got);
            }
            if (status == SANE_STATUS_GOOD)
                frames << std::move(frame);
        }
        // a device error arrives while some back-ends' reader threads are still starting up; they
        // stop that thread the hard way on cancel, which can leave it stuck when it is stopped in the
        // middle of an allocation, so it gets a moment to reach its transfer first
        if (status != SANE_STATUS_GOOD && status != SANE_STATUS_CANCELLED && !cancelFlag->load())
            QThread::msleep(200);
        // one picture is all that is wanted; the source stops here in every case
        inLibrary(*place, LibraryCall::Cancel, [&] { api->cancel(handle); });
        QImage image;
        // The flag counts even if the last frame came through whole: a scan cancelled at its very
        // end delivers no picture.
        const bool wasCancelled = cancelFlag->load() || status == SANE_STATUS_CANCELLED;
        if (!wasCancelled) {
            if (status != SANE_STATUS_GOOD) {
                if (message.isEmpty())
                    message = scanStatusMessage(status, text(inLibrary(*place, LibraryCall::StatusText, [&] {
                        return api->strstatus(status);
                    })));
            } else {
                image = assembleScan(frames, &message);
            }
        }
        frames.clear();
        // Queued to the object's own thread, because scanDone waits for this thread and could not
        // do so from inside it.
        QMetaObject::invokeMethod(
            this, [self, image, message, wasCancelled] {
                if (self)
                    self->scanDone(image, message, wasCancelled);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
    return true;
}

void Scanner::scanDone(const QImage &image, const QString &message, bool wasCancelled)
{
    // Posting this call was the worker's last step, so the wait is short. The thread is cleared
    // before the signals so that a slot can start the next scan right away.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    if (wasCancelled)
        emit cancelled();
    else if (!image.isNull())
        emit acquired(image);
    else
        emit failed(message);
    emit finished();
}

void Scanner::cancel()
{
    if (!m_thread || !m_cancel)
        return;
    // Set before the device is cancelled, so that the worker finds it when its read returns and
    // does not read again.
    m_cancel->store(true);
    // a device that blocks in its read returns from it when cancelled from another thread; while
    // the worker starts a frame or is between reads, the flag alone stops it (a cancel that crosses
    // a start can leave some back-ends waiting for good)
    if (m_api && m_handle && workerPlace().call == LibraryCall::Read)
        m_api->cancel(m_handle);
}

Scanner::WorkerPlace Scanner::workerPlace() const
{
    const qint64 number = m_thread && m_place ? m_place->load() : 0;
    if (number == 0)
        return {};
    // Undoes placeNumber: 8003 gives call 8003 % 8 = 3 and a start at 8003 / 8 = 1000 ms, from
    // which a caller can tell how long the call has lasted.
    return {LibraryCall(number % 8), std::chrono::steady_clock::time_point(std::chrono::milliseconds(number / 8))};
}

} // namespace vx
