// A scanner library with one source whose reads wait until they are let go: a worker that waits
// inside the library for as long as a test wants. sane_cancel lets a waiting read go (it returns
// "cancelled"); vxBlockingSaneRelease lets it go with the end of the picture.
#include <sane/sane.h>

#include <condition_variable>
#include <mutex>

namespace {

std::mutex gateLock;
std::condition_variable gateChanged;
SANE_Status gate = SANE_STATUS_GOOD; // what a waiting read returns; GOOD: it waits
bool reading = false; // a read waits at the gate
int cancelsWhileReading = 0;

SANE_Device device{"blocking:0", "Varnex", "blocking source", "virtual device"};
const SANE_Device *devices[] = {&device, nullptr};
SANE_Option_Descriptor optionCount{"", "Number of options", "",
                                   SANE_TYPE_INT, SANE_UNIT_NONE, sizeof(SANE_Word), SANE_CAP_SOFT_DETECT,
                                   SANE_CONSTRAINT_NONE, {nullptr}};
int handle;

void setGate(SANE_Status status)
{
    const std::lock_guard lock(gateLock);
    gate = status;
    gateChanged.notify_all();
}

} // namespace

extern "C" {

void vxBlockingSaneRelease()
{
    setGate(SANE_STATUS_EOF);
}

// How often the library was asked to cancel while a read waited.
int vxBlockingSaneCancelsWhileReading()
{
    const std::lock_guard lock(gateLock);
    return cancelsWhileReading;
}

SANE_Status sane_init(SANE_Int *version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

void sane_exit() {}

SANE_Status sane_get_devices(const SANE_Device ***list, SANE_Bool)
{
    *list = devices;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_open(SANE_String_Const, SANE_Handle *h)
{
    *h = &handle;
    return SANE_STATUS_GOOD;
}

void sane_close(SANE_Handle) {}

const SANE_Option_Descriptor *sane_get_option_descriptor(SANE_Handle, SANE_Int option)
{
    return option == 0 ? &optionCount : nullptr;
}

SANE_Status sane_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void *value, SANE_Int *)
{
    if (option != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Int *>(value) = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_get_parameters(SANE_Handle, SANE_Parameters *p)
{
    *p = SANE_Parameters{SANE_FRAME_GRAY, SANE_TRUE, 1, 1, 1, 8};
    return SANE_STATUS_GOOD;
}

SANE_Status sane_start(SANE_Handle)
{
    setGate(SANE_STATUS_GOOD);
    return SANE_STATUS_GOOD;
}

SANE_Status sane_read(SANE_Handle, SANE_Byte *, SANE_Int, SANE_Int *length)
{
    *length = 0;
    std::unique_lock lock(gateLock);
    reading = true;
    gateChanged.wait(lock, [] { return gate != SANE_STATUS_GOOD; });
    reading = false;
    return gate;
}

void sane_cancel(SANE_Handle)
{
    const std::lock_guard lock(gateLock);
    if (reading)
        ++cancelsWhileReading;
    if (gate == SANE_STATUS_GOOD) {
        gate = SANE_STATUS_CANCELLED;
        gateChanged.notify_all();
    }
}

SANE_String_Const sane_strstatus(SANE_Status)
{
    return "blocking source";
}
}
