#include "units/HidBackend.h"
#include "units/BoundedWriter.h"

#include <hidapi.h>

#include <chrono>
#include <mutex>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <linux/hidraw.h>
 #include <sys/ioctl.h>
 #include <unistd.h>
#endif

namespace hid
{
namespace
{

//==============================================================================
juce::String fromWide (const wchar_t* text)
{
    return text != nullptr ? juce::String (text) : juce::String();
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
        juce::Array<DeviceInfo> devices;

        for (auto* d = list; d != nullptr; d = d->next)
        {
            DeviceInfo info;
            info.path            = juce::String::fromUTF8 (d->path != nullptr ? d->path : "");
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

private:
    hid_device_info* list;
    JUCE_DECLARE_NON_COPYABLE (DeviceEnumeration)
};

/** hidapi 0.13 can't tell a device's output report length; on hidraw we read
    it from the report descriptor. */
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
/** The open device, shared by the connection and a write that may outlive it.
    hidapi's calls on one device are not safe against each other (they share
    its error text), so every call is made under ioLock. */
struct OpenDevice
{
    explicit OpenDevice (hid_device* d) : device (d) {}
    ~OpenDevice()   { hid_close (device); }

    void keepError()
    {
        const auto text = fromWide (hid_error (device));
        const std::lock_guard<std::mutex> guard (errorLock);
        lastError = text;
    }

    void setError (const juce::String& text)
    {
        const std::lock_guard<std::mutex> guard (errorLock);
        lastError = text;
    }

    hid_device* const device;
    std::timed_mutex ioLock;
    std::mutex errorLock;
    juce::String lastError;
};

//==============================================================================
class HidApiConnection final : public Connection
{
public:
    HidApiConnection (hid_device* device, size_t outputLength)
        : open (std::make_shared<OpenDevice> (device)),
          outputReportLength (outputLength),
          writer ([o = open] (const juce::uint8* data, size_t length)
                  {
                      // hid_write on hidraw blocks in the kernel until the unit takes the report
                      const std::lock_guard<std::timed_mutex> guard (o->ioLock);
                      const auto n = hid_write (o->device, data, length);

                      if (n < 0)
                          o->keepError();

                      return n;
                  })
    {
    }

    int read (juce::uint8* buffer, size_t maxLength, int timeoutMs) override
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        std::unique_lock<std::timed_mutex> guard (open->ioLock, std::defer_lock);

        // a write stuck in the kernel holds the device: that counts as nothing read
        if (! guard.try_lock_for (std::chrono::milliseconds (juce::jmax (0, timeoutMs))))
            return 0;

        const auto spent = (int) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
        const auto n = hid_read_timeout (open->device, buffer, maxLength, juce::jmax (0, timeoutMs - spent));

        if (n < 0)
            open->keepError();

        return n;
    }

    int write (const juce::uint8* data, size_t length, int timeoutMs) override
    {
        bool timedOut = false;
        const auto n = writer.write (data, length, timeoutMs, timedOut);

        if (timedOut)
            open->setError ("the write timed out");

        return n;
    }

    size_t getOutputReportLength() const override   { return outputReportLength; }

    juce::String getLastError() const override
    {
        const std::lock_guard<std::mutex> guard (open->errorLock);
        return open->lastError;
    }

private:
    std::shared_ptr<OpenDevice> open;
    const size_t outputReportLength;
    BoundedWriter writer;
};

//==============================================================================
class HidApiBackend final : public Backend
{
public:
    bool initialise() override                      { return hid_init() != -1; }
    void shutdown() override                        { hid_exit(); }

    juce::Array<DeviceInfo> enumerate() override
    {
        DeviceEnumeration devices;
        return devices.toArray();
    }

    std::unique_ptr<Connection> open (const juce::String& path) override
    {
        if (path.isEmpty())
            return {};

        auto* device = hid_open_path (path.toRawUTF8());

        if (device == nullptr)
            return {};

        return std::make_unique<HidApiConnection> (device, readOutputReportLength (path));
    }
};

} // namespace

std::unique_ptr<Backend> createHidApiBackend()
{
    return std::make_unique<HidApiBackend>();
}

} // namespace hid
