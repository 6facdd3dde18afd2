/*
 * Routes the program's HID traffic through one installed back-end and a fixed set of device slots,
 * and turns the back-end's byte counts into juce::Result values with messages. A slot owns its
 * connection, while the Device it hands out holds only a raw pointer, which is void once that slot
 * is closed or opened again. Reads pass through readInto and writes through writeResult, so each
 * kind has a single place where counts become results. The lock covers only the back-end pointer;
 * the slots have none and depend on being opened before their thread starts and closed after it
 * stops.
 */
#include "units/HidDevice.h"
#include "units/UnitProtocol.h"

#include <vector>

namespace hid
{

//==============================================================================
namespace
{
    // Guards the holder's pointer, not the back-end behind it: callers go on using getBackend's
    // reference after the lock is released, so the back-end may be replaced only while nothing
    // uses the old one.
    juce::SpinLock backendLock;

    std::unique_ptr<Backend>& backendHolder()
    {
        static std::unique_ptr<Backend> backend;
        return backend;
    }

    juce::Result failure (const char* text)
    {
        return juce::Result::fail (TRANS (text));
    }

    // Call it straight after the failed operation, as the connection keeps the text of its last
    // failure only.
    juce::Result ioFailure (const Device& device)
    {
        return juce::Result::fail (TRANS (device.handle->getLastError()));
    }

    // A null buffer is refused with the same message as a closed device. bytesRead is set on this
    // path too, so a caller that looks only at the count still sees -1.
    juce::Result readInto (const Device& device, juce::uint8* buffer, size_t maxLength, int timeoutMs, juce::int64* bytesRead)
    {
        if (device.handle == nullptr || buffer == nullptr)
        {
            if (bytesRead != nullptr)
                *bytesRead = -1;

            return failure ("device not open");
        }

        const auto n = device.handle->read (buffer, maxLength, timeoutMs);

        if (bytesRead != nullptr)
            *bytesRead = n;

        if (n > 0)  return juce::Result::ok();
        // A quiet device and a wakeRead both end here. The result is a failure as it is for a
        // broken device, so callers tell the two apart by the count, 0 against -1.
        if (n == 0) return failure ("no bytes read");
        return ioFailure (device);
    }
}

void setBackend (std::unique_ptr<Backend> newBackend)
{
    const juce::SpinLock::ScopedLockType sl (backendLock);
    // The former back-end is destroyed here with the lock held, so its destructor must not call
    // getBackend: a juce::SpinLock can't be taken twice by one thread.
    backendHolder() = std::move (newBackend);
}

Backend& getBackend()
{
    const juce::SpinLock::ScopedLockType sl (backendLock);
    auto& backend = backendHolder();

    // Creating it under the lock keeps two first callers from making one each. After setBackend
    // (nullptr) the next call comes here again.
    if (backend == nullptr)
        backend = createHidApiBackend();

    return *backend;
}

//==============================================================================
juce::Result initHidApi()
{
    auto& backend = getBackend();

    if (backend.initialise())
        return juce::Result::ok();

    // The reason is added as the library gave it, outside TRANS, since only the fixed part can
    // have a translation.
    const auto reason = backend.getStartFailureReason();
    return juce::Result::fail (TRANS ("could not initialize hidapi") + (reason.isNotEmpty() ? ": " + reason : juce::String()));
}

juce::Result exitHidApi()
{
    getBackend().shutdown();
    return juce::Result::ok();
}

juce::Array<DeviceInfo> enumerateHidDevices()
{
    return getBackend().enumerate();
}

//==============================================================================
juce::Result Device::readReport (juce::uint8* buffer, juce::int64* bytesRead) const
{
    return readInto (*this, buffer, (size_t) unitprotocol::inputReportSize, ioTimeoutMs, bytesRead);
}

juce::Result Device::readReport (juce::uint8* buffer, juce::int64* bytesRead, int timeoutMs) const
{
    // Limited at both ends: 250 becomes 100 and -5 becomes 0, so a caller can shorten the wait but
    // not stretch it.
    return readInto (*this, buffer, (size_t) unitprotocol::inputReportSize, juce::jlimit (0, ioTimeoutMs, timeoutMs), bytesRead);
}

juce::Result Device::readShortReply (juce::uint8* buffer, juce::int64* bytesRead) const
{
    // blocking without a bound would hold the firmware update for ever on a unit that doesn't answer
    return readInto (*this, buffer, 5, shortReplyTimeoutMs, bytesRead);
}

namespace
{
    // The count outranks the reported state: a positive n is written whatever state says, and a
    // failed n can only give inFlight or notSent.
    juce::Result writeResult (const Device& device, int n, WriteState state,
                              juce::int64* bytesWritten, WriteState* stateOut)
    {
        if (bytesWritten != nullptr) *bytesWritten = n;
        if (stateOut != nullptr)     *stateOut = n > 0 ? WriteState::written
                                                       : (state == WriteState::inFlight ? state : WriteState::notSent);

        if (n > 0)  return juce::Result::ok();
        if (n == 0) return failure ("no bytes written");
        return ioFailure (device);
    }

    juce::Result notOpen (juce::int64* bytesWritten, WriteState* state)
    {
        if (bytesWritten != nullptr) *bytesWritten = -1;
        if (state != nullptr)        *state = WriteState::notSent;
        return failure ("device not open");
    }
}

juce::Result Device::writeReport (const juce::uint8* data, size_t length, juce::int64* bytesWritten,
                                  WriteState* state) const
{
    if (handle == nullptr || data == nullptr)
        return notOpen (bytesWritten, state);

    // Shorter reports go out padded with zeros to the device's report length,
    // so no byte past the given length is left to chance on the wire; a
    // device whose length is unknown still gets a whole report.
    const auto declared = handle->getOutputReportLength();
    // Data is padded but never cut: 3 bytes for a device declaring 65 go out as 65, and 70 bytes
    // would go out as 70.
    const auto reportLength = juce::jmax (length, declared > 0 ? declared : longestOutputReportLength);
    std::vector<juce::uint8> report (reportLength, 0);
    std::copy_n (data, length, report.begin());

    auto outcome = WriteState::notSent;
    const auto n = handle->write (report.data(), report.size(), ioTimeoutMs, outcome);
    return writeResult (*this, n, outcome, bytesWritten, state);
}

juce::Result Device::awaitWrite (int timeoutMs, juce::int64* bytesWritten, WriteState* state) const
{
    if (handle == nullptr)
        return notOpen (bytesWritten, state);

    auto outcome = WriteState::notSent;
    // The outcome takes the same mapping as writeReport's, so a caller can repeat this call for as
    // long as state comes back inFlight.
    const auto n = handle->awaitWrite (timeoutMs, outcome);
    return writeResult (*this, n, outcome, bytesWritten, state);
}

void Device::wakeRead() const
{
    if (handle != nullptr)
        handle->wakeRead();
}

juce::Result Device::setBlocking() const
{
    return juce::Result::ok();
}

//==============================================================================
namespace
{
    struct DeviceSlot
    {
        std::unique_ptr<Connection> connection;
        bool isOpen = false;
        DeviceInfo info;
    };

    // Each slot keeps its state in a static of its own access function, as the
    // slots must outlive every reader.
    DeviceSlot& accessDeviceSlot (DeviceSlotId id)
    {
        static DeviceSlot slots[numDeviceSlots];
        // Checked in debug builds only; callers must pass one of the enum's values.
        jassert (id >= 0 && id < numDeviceSlots);
        return slots[id];
    }

    Device deviceOf (const DeviceSlot& slot)
    {
        return { slot.connection.get(), slot.info };
    }
}

Device openDeviceSlot (DeviceSlotId id, const DeviceInfo& info)
{
    auto& slot = accessDeviceSlot (id);
    slot.isOpen = false;
    // The old connection goes before the new open, so the slot never holds two at once, even when
    // the same path is opened again.
    slot.connection.reset();

    if (info.path.isNotEmpty())
        slot.connection = getBackend().open (info.path);

    // After a failed open the slot keeps its earlier info, so the returned Device pairs a null
    // handle with the details of the device before.
    if (slot.connection != nullptr)
    {
        slot.info = info;
        slot.isOpen = true;
    }

    return deviceOf (slot);
}

void closeDeviceSlot (DeviceSlotId id)
{
    auto& slot = accessDeviceSlot (id);
    slot.isOpen = false;
    slot.connection.reset();
}

Device currentDeviceSlot (DeviceSlotId id)
{
    return deviceOf (accessDeviceSlot (id));
}

bool isDeviceSlotOpen (DeviceSlotId id)
{
    return accessDeviceSlot (id).isOpen;
}

void closeAllDeviceSlots()
{
    // Closing a slot that is already closed changes nothing, so this can run whichever slots are
    // open.
    for (int i = 0; i < numDeviceSlots; ++i)
        closeDeviceSlot ((DeviceSlotId) i);
}

} // namespace hid
