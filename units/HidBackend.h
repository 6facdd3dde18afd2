#pragma once

#include "units/DeviceInfo.h"

#include <memory>

namespace hid
{

//==============================================================================
/** What became of a write's transfer when the call returned. */
enum class WriteState
{
    written,    // the transfer ended and the device took the report
    notSent,    // it ended in an error, or was withdrawn before it began: nothing of it reaches the device
    inFlight    // the bound passed while it was inside the operating system: it may still reach the device
};

//==============================================================================
/**
    One open HID device, as a back-end provides it. Destroying the connection
    closes the device.

    A connection is used by one thread at a time (the reader or the firmware
    thread that owns its slot); the back-ends still make each call safe to
    return while an earlier write of that connection is stuck.
*/
class Connection
{
public:
    virtual ~Connection() = default;

    /** Reads one input report into buffer (at most maxLength bytes; the
        report number is not included). Waits at most timeoutMs.
        Returns the byte count, 0 when nothing arrived in time, -1 on an error. */
    virtual int read (juce::uint8* buffer, size_t maxLength, int timeoutMs) = 0;

    /** Writes one output report; byte 0 of data is the report number.
        Waits at most timeoutMs for the device to take it. Returns the byte
        count, or -1 on an error or when the time ran out; state tells which.
        A write whose time ran out before its transfer began is withdrawn and
        never sent; one already inside the operating system can't be recalled
        and is left inFlight (see awaitWrite). */
    virtual int write (const juce::uint8* data, size_t length, int timeoutMs, WriteState& state) = 0;

    /** After a write left its transfer inFlight: waits at most timeoutMs for
        that transfer to end and returns its count (state written) or -1
        (state notSent when it ended in an error, inFlight when it still
        hangs). With no such transfer: -1, notSent. */
    virtual int awaitWrite (int timeoutMs, WriteState& state) = 0;

    /** Makes a read waiting on another thread return 0 at once; when none
        waits, the next read does. Every read also ends such a wake-up, so
        one that comes while a report is read is not kept for later. Any
        thread, while the connection lives. */
    virtual void wakeRead() = 0;

    /** The device's output report length in bytes, report number included;
        0 when it is not known. */
    virtual size_t getOutputReportLength() const = 0;

    /** The text of the last failed read or write. */
    virtual juce::String getLastError() const = 0;
};

//==============================================================================
/**
    Where HID devices come from: the hidapi back-end for real units, or the
    simulated rack. Nothing above the HID layer knows which one runs.
*/
class Backend
{
public:
    virtual ~Backend() = default;

    /** Starts the back-end's library; false when it could not be started. */
    virtual bool initialise() = 0;

    /** Why the last initialise failed, in the library's own words; empty
        when it gave none. */
    virtual juce::String getStartFailureReason() const      { return {}; }

    /** Ends the back-end's library. */
    virtual void shutdown() = 0;

    /** Every attached HID device, of every vendor, in the back-end's order. */
    virtual juce::Array<DeviceInfo> enumerate() = 0;

    /** Opens the device at path; null when it can't be opened. */
    virtual std::unique_ptr<Connection> open (const juce::String& path) = 0;
};

/** Installs the back-end every later enumeration and open goes through.
    Call it at start, before the HID library is started and any slot is
    opened (the program's --simulate option, the tests). Without a call the
    hidapi back-end is used. */
void setBackend (std::unique_ptr<Backend> newBackend);

/** The installed back-end (the hidapi one unless another was set). */
Backend& getBackend();

/** Creates the hidapi back-end (real units). hidapi on hidraw neither pads
    nor bounds writes, so the back-end does both: it reads the output report
    length from the device's report descriptor, and runs each write on a
    worker of the connection's own. A write the worker has not begun when the
    100 ms are up is withdrawn; one already inside the kernel can't be
    recalled there: it is reported inFlight and ends by the kernel's own USB
    time-out. */
std::unique_ptr<Backend> createHidApiBackend();

} // namespace hid
