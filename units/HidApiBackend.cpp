#include "units/HidApiBackend.h"
#include "units/BoundedWriter.h"
#include "units/Utf8Text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#if JUCE_LINUX
 #include <cerrno>
 #include <cstring>
 #include <fcntl.h>
 #include <linux/hidraw.h>
 #include <poll.h>
 #include <sys/eventfd.h>
 #include <sys/ioctl.h>
 #include <unistd.h>
#endif

namespace hid
{
namespace
{

//==============================================================================
// what the unit and hidapi say comes as wide text of any values
juce::String fromWide (const wchar_t* text)
{
    return utf8text::fromWide (text);
}

/** Frees the library's device list when it goes out of scope (also when
    copying an entry throws). */
class DeviceEnumeration
{
public:
    DeviceEnumeration() : list (hid_enumerate (0, 0)) {}
    ~DeviceEnumeration()   { hid_free_enumeration (list); }

    juce::Array<DeviceInfo> toArray() const
    {
        return devicesOf (list);
    }

private:
    hid_device_info* list;
    JUCE_DECLARE_NON_COPYABLE (DeviceEnumeration)
};

/** hidapi 0.13 can't tell a device's output report length; on hidraw we read
    it from the report descriptor. 0 when that can't be read: the HID layer
    then pads every write to the longest report the units take. */
size_t readOutputReportLength (const juce::String& path)
{
   #if JUCE_LINUX
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (fd < 0)
        return 0;

    size_t length = 0;
    int descriptorSize = 0;

    if (::ioctl (fd, HIDIOCGRDESCSIZE, &descriptorSize) == 0 && descriptorSize > 0)
    {
        hidraw_report_descriptor descriptor {};
        descriptor.size = (juce::uint32) juce::jmin (descriptorSize, (int) HID_MAX_DESCRIPTOR_SIZE);

        if (::ioctl (fd, HIDIOCGRDESC, &descriptor) == 0)
            length = outputReportLengthFromDescriptor (descriptor.value, descriptor.size);
    }

    ::close (fd);
    return length;
   #else
    juce::ignoreUnused (path);
    return 0;
   #endif
}

//==============================================================================
/** A lock whose taker may wait for it with a bound (TimedLockable): a flag
    under a mutex, waited for on a condition variable. std::timed_mutex would
    do, but its timed wait (pthread_mutex_clocklock) is not seen by the
    thread checker of the toolchain this project builds with. */
class TimedLock
{
public:
    void lock()
    {
        std::unique_lock<std::mutex> guard (mutex);
        released.wait (guard, [this] { return ! held; });
        held = true;
    }

    bool try_lock()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return ! std::exchange (held, true);
    }

    template <typename Rep, typename Period>
    bool try_lock_for (const std::chrono::duration<Rep, Period>& bound)
    {
        std::unique_lock<std::mutex> guard (mutex);

        if (! released.wait_for (guard, bound, [this] { return ! held; }))
            return false;

        held = true;
        return true;
    }

    void unlock()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            held = false;
        }

        released.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

//==============================================================================
/** The open device, shared by the connection and a write that may outlive it.
    hidapi's calls on one device are not safe against each other (they share
    its error text), so every call is made under ioLock. It is closed only on
    the thread that owns the library (closeNow), never by whichever thread
    lets go of it last: that may be a hanging write's, after hid_exit. */
struct OpenDevice
{
    OpenDevice (hid_device* d, const HidApiCalls& c) : device (d), calls (c) {}

    /** Closes the device once no call is on it, waiting at most ms for one
        that is (a hanging write); false when it still runs. */
    bool closeWithin (int ms)
    {
        std::unique_lock<TimedLock> guard (ioLock, std::defer_lock);

        if (! lockWithin (guard, ms))
            return false;

        if (! closed)
            calls.close (device);

        closed = true;
        return true;
    }

    bool isClosed() const noexcept  { return closed; }   // under ioLock

    void keepError()
    {
        const auto text = fromWide (calls.error (device));
        const std::lock_guard<std::mutex> guard (errorLock);
        lastError = text;
    }

    void setError (const juce::String& text)
    {
        const std::lock_guard<std::mutex> guard (errorLock);
        lastError = text;
    }

    hid_device* const device;
    const HidApiCalls calls;        // a copy: a stuck write can outlive the back-end
    TimedLock ioLock;

    /** Takes ioLock, waiting at most ms for a call that holds it. */
    static bool lockWithin (std::unique_lock<TimedLock>& guard, int ms)
    {
        return guard.try_lock_for (std::chrono::milliseconds (juce::jmax (0, ms)));
    }

    std::mutex errorLock;
    juce::String lastError;

private:
    bool closed = false;            // under ioLock
};

/** Devices whose close waits for a hanging write to end. The back-end and
    its connections share it; only the thread that owns the library (the
    one that opens and closes devices) uses it. */
struct DeferredCloses
{
    void closeOrKeep (std::shared_ptr<OpenDevice> device, int waitMs)
    {
        if (! device->closeWithin (waitMs))
            waiting.push_back (std::move (device));
    }

    /** Closes those whose write has ended since, each waited for at most waitMs. */
    void closeEnded (int waitMs)
    {
        waiting.erase (std::remove_if (waiting.begin(), waiting.end(),
                                       [waitMs] (const std::shared_ptr<OpenDevice>& d) { return d->closeWithin (waitMs); }),
                       waiting.end());
    }

    size_t size() const noexcept    { return waiting.size(); }

    std::vector<std::shared_ptr<OpenDevice>> waiting;
};

//==============================================================================
/** The read side of a connection, which another thread can wake.

    On hidraw it reads from a descriptor of its own on the device (every open
    descriptor gets each input report), polled together with an eventfd that
    wakeRead signals. hidapi can't add a descriptor to its poll, so where the
    own descriptor can't be had it reads through hidapi in short slices,
    checking for a wake between them. */
class WakeableReader
{
public:
    WakeableReader (std::shared_ptr<OpenDevice> d, const juce::String& path) : open (std::move (d))
    {
       #if JUCE_LINUX
        readFd = open->calls.openReadDescriptor != nullptr ? open->calls.openReadDescriptor (path) : -1;

        if (readFd >= 0)
        {
            wakeFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

            if (wakeFd < 0)
            {
                ::close (readFd);
                readFd = -1;
            }
        }
       #else
        juce::ignoreUnused (path);
       #endif
    }

    ~WakeableReader()
    {
       #if JUCE_LINUX
        if (readFd >= 0)  ::close (readFd);
        if (wakeFd >= 0)  ::close (wakeFd);
       #endif
    }

    void wake()
    {
        wakeRequested = true;

       #if JUCE_LINUX
        if (wakeFd >= 0)
        {
            const juce::uint64 one = 1;
            [[maybe_unused]] const auto n = ::write (wakeFd, &one, sizeof (one));
        }
       #endif
    }

    int read (juce::uint8* buffer, size_t maxLength, int timeoutMs)
    {
        const auto n = readOrWait (buffer, maxLength, juce::jmax (0, timeoutMs));
        endWake();   // a wake-up that came while this read ran has done its work
        return n;
    }

private:
    void endWake()
    {
        wakeRequested = false;

       #if JUCE_LINUX
        if (wakeFd >= 0)
        {
            juce::uint64 count = 0;
            [[maybe_unused]] const auto n = ::read (wakeFd, &count, sizeof (count));
        }
       #endif
    }

    int readOrWait (juce::uint8* buffer, size_t maxLength, int timeoutMs)
    {
       #if JUCE_LINUX
        if (readFd >= 0)
            return readOwnDescriptor (buffer, maxLength, timeoutMs);
       #endif

        return readThroughLibrary (buffer, maxLength, timeoutMs);
    }

   #if JUCE_LINUX
    int readOwnDescriptor (juce::uint8* buffer, size_t maxLength, int timeoutMs)
    {
        pollfd fds[2] = { { readFd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        int ready = 0;

        do
            ready = ::poll (fds, 2, timeoutMs);
        while (ready < 0 && errno == EINTR);

        if (ready < 0)
            return fail (std::strerror (errno));

        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return fail ("unexpected poll error (device disconnected)");

        if ((fds[0].revents & POLLIN) == 0)
            return 0;   // the time ran out, or woken

        const auto n = ::read (readFd, buffer, maxLength);

        if (n < 0)
            return (errno == EAGAIN || errno == EINTR) ? 0 : fail (std::strerror (errno));

        return (int) n;
    }
   #endif

    int readThroughLibrary (juce::uint8* buffer, size_t maxLength, int timeoutMs)
    {
        using Clock = std::chrono::steady_clock;
        constexpr int sliceMs = 5;
        const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

        // Look at least once: a read with no time to wait still takes a report
        // that is already there. A report waiting wins over a wake, as on the
        // descriptor path.
        for (;;)
        {
            const auto left = juce::jmax (0, (int) std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count());
            const auto slice = juce::jmin (left, sliceMs);
            std::unique_lock<TimedLock> guard (open->ioLock, std::defer_lock);

            // a write stuck in the kernel holds the device: that counts as nothing read
            if (open->lockWithin (guard, slice))
            {
                const auto n = open->calls.readTimeout (open->device, buffer, maxLength, slice);

                if (n < 0)
                    open->keepError();

                if (n != 0)
                    return n;
            }

            if (wakeRequested || left <= 0)
                return 0;
        }
    }

    int fail (const juce::String& text)
    {
        open->setError (text);
        return -1;
    }

    std::shared_ptr<OpenDevice> open;
    std::atomic<bool> wakeRequested { false };
    int readFd = -1, wakeFd = -1;

    JUCE_DECLARE_NON_COPYABLE (WakeableReader)
};

//==============================================================================
class HidApiConnection final : public Connection
{
public:
    HidApiConnection (hid_device* device, const HidApiCalls& calls, const juce::String& path, size_t outputLength,
                      std::shared_ptr<DeferredCloses> closes)
        : deferredCloses (std::move (closes)),
          open (std::make_shared<OpenDevice> (device, calls)),
          reader (open, path),
          outputReportLength (outputLength),
          writer ([o = open] (const juce::uint8* data, size_t length)
                  {
                      // hid_write on hidraw blocks in the kernel until the unit takes the report
                      const std::lock_guard<TimedLock> guard (o->ioLock);

                      if (o->isClosed())
                          return -1;

                      const auto n = o->calls.write (o->device, data, length);

                      if (n < 0)
                          o->keepError();

                      return n;
                  })
    {
    }

    ~HidApiConnection() override
    {
        // Closed here, on the thread that owns the library; a write still
        // hanging puts the close off until it ends (at the latest, before
        // the library ends).
        deferredCloses->closeOrKeep (open, 0);
    }

    int read (juce::uint8* buffer, size_t maxLength, int timeoutMs) override
    {
        return reader.read (buffer, maxLength, timeoutMs);
    }

    void wakeRead() override
    {
        reader.wake();
    }

    int write (const juce::uint8* data, size_t length, int timeoutMs, WriteState& state) override
    {
        auto outcome = BoundedWriter::Outcome::withdrawn;
        const auto n = writer.write (data, length, timeoutMs, outcome);
        return settle (n, outcome, state);
    }

    int awaitWrite (int timeoutMs, WriteState& state) override
    {
        auto outcome = BoundedWriter::Outcome::withdrawn;
        const auto n = writer.awaitInFlight (timeoutMs, outcome);
        return settle (n, outcome, state);
    }

    size_t getOutputReportLength() const override   { return outputReportLength; }

    juce::String getLastError() const override
    {
        const std::lock_guard<std::mutex> guard (open->errorLock);
        return open->lastError;
    }

private:
    int settle (int n, BoundedWriter::Outcome outcome, WriteState& state)
    {
        switch (outcome)
        {
            case BoundedWriter::Outcome::ended:
                state = n > 0 ? WriteState::written : WriteState::notSent;
                break;   // an error's text was kept by the transfer

            case BoundedWriter::Outcome::withdrawn:
                state = WriteState::notSent;
                open->setError ("the write timed out before it began");
                break;

            case BoundedWriter::Outcome::inFlight:
                state = WriteState::inFlight;
                open->setError ("the write timed out inside the system and may still reach the device");
                break;
        }

        return n;
    }

    std::shared_ptr<DeferredCloses> deferredCloses;
    std::shared_ptr<OpenDevice> open;
    WakeableReader reader;
    const size_t outputReportLength;
    BoundedWriter writer;
};

//==============================================================================
class HidApiBackend final : public Backend
{
public:
    explicit HidApiBackend (HidApiCalls c) : calls (std::move (c)) {}

    bool initialise() override
    {
        if ((calls.init != nullptr ? calls.init() : hid_init()) != -1)
        {
            startFailure = {};
            return true;
        }

        // hidapi keeps the reason of a failed start as its global error
        startFailure = fromWide (calls.error != nullptr ? calls.error (nullptr) : hid_error (nullptr)).trim();
        return false;
    }

    juce::String getStartFailureReason() const override    { return startFailure; }

    void shutdown() override
    {
        // every device is closed before the library ends; one whose write
        // hangs past the bound stays open rather than be closed after it
        deferredCloses->closeEnded (closeBeforeExitWaitMs);
        deferredCloses->waiting.clear();

        if (calls.exit != nullptr)
            calls.exit();
    }

    juce::Array<DeviceInfo> enumerate() override
    {
        return calls.enumerate();
    }

    std::unique_ptr<Connection> open (const juce::String& path) override
    {
        if (path.isEmpty())
            return {};

        deferredCloses->closeEnded (0);
        auto* device = calls.openPath (path.toRawUTF8());

        if (device == nullptr)
            return {};

        return std::make_unique<HidApiConnection> (device, calls, path, calls.outputReportLength (path), deferredCloses);
    }

private:
    const HidApiCalls calls;
    const std::shared_ptr<DeferredCloses> deferredCloses = std::make_shared<DeferredCloses>();
    juce::String startFailure;
};

} // namespace

//==============================================================================
juce::Array<DeviceInfo> devicesOf (const hid_device_info* list)
{
    juce::Array<DeviceInfo> devices;

    for (auto* d = list; d != nullptr; d = d->next)
    {
        // a path that is not text could not be named to open it again
        const auto path = utf8text::fromCString (d->path);

        if (! path)
            continue;

        DeviceInfo info;
        info.path            = *path;
        info.vendorId        = d->vendor_id;
        info.productId       = d->product_id;
        info.serialNumber    = fromWide (d->serial_number);
        info.releaseNumber   = d->release_number;
        info.manufacturer    = fromWide (d->manufacturer_string);
        info.product         = fromWide (d->product_string);
        info.usagePage       = d->usage_page;
        info.usage           = d->usage;
        info.interfaceNumber = d->interface_number;
        devices.add (info);
    }

    return devices;
}

HidApiCalls systemHidApiCalls()
{
    HidApiCalls calls;
    calls.init = hid_init;
    calls.enumerate = [] { DeviceEnumeration devices; return devices.toArray(); };
    calls.openPath = hid_open_path;
    calls.close = hid_close;
    calls.exit = [] { hid_exit(); };
    calls.readTimeout = hid_read_timeout;
    calls.write = hid_write;
    calls.error = hid_error;
    calls.outputReportLength = readOutputReportLength;

    calls.openReadDescriptor = [] (const juce::String& path)
    {
       #if JUCE_LINUX
        return ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
       #else
        juce::ignoreUnused (path);
        return -1;
       #endif
    };

    return calls;
}

std::unique_ptr<Backend> createHidApiBackend (HidApiCalls calls)
{
    return std::make_unique<HidApiBackend> (std::move (calls));
}

std::unique_ptr<Backend> createHidApiBackend()
{
    return createHidApiBackend (systemHidApiCalls());
}

} // namespace hid
