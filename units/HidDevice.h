#pragma once

#include "units/HidBackend.h"

//==============================================================================
/*
    The program's own thin HID layer. Every operation returns a juce::Result,
    ok or failed with a (translated) message; nothing is thrown.

    All unit traffic goes through five process-wide device slots. A slot
    serves one thread at a time, and safety rests on order: a slot is opened
    before the thread that uses it starts, and closed only after that thread
    has stopped. Slots, enumeration and library start/end belong to the
    message thread; the reader and firmware threads fetch their slot's device
    anew for every read and write (currentDeviceSlot).
*/
namespace hid
{

/** Reads and writes give up after this long. */
constexpr int ioTimeoutMs = 100;

/** readShortReply in blocking mode gives up after this long. */
constexpr int shortReplyTimeoutMs = 1000;

/** The longest output report the units take (64 bytes and the report
    number). Writes to a device whose report length is not known are padded
    to it, so that no unit gets a short report. */
constexpr size_t longestOutputReportLength = 65;

//==============================================================================
/**
    A device handle and the DeviceInfo it was opened with, as the slot
    operations return it. It owns nothing: copying or dropping it closes
    nothing; the slot owns the connection.
*/
struct Device
{
    Connection* handle = nullptr;
    DeviceInfo info;

    /** Reads one input report of at most 62 bytes into buffer, waiting at
        most 100 ms. Byte 0 of the buffer is the first byte of the unit's
        report; bytes past those read are left untouched.
        bytesRead gets n (0 when nothing arrived, -1 on an error).
        n > 0 ok; 0 "no bytes read"; -1 the back-end's error text. */
    juce::Result readReport (juce::uint8* buffer, juce::int64* bytesRead = nullptr) const;

    /** readReport waiting at most timeoutMs (0: only a report already there). */
    juce::Result readReport (juce::uint8* buffer, juce::int64* bytesRead, int timeoutMs) const;

    /** Reads one input report of at most 5 bytes (the firmware update's
        replies), waiting at most shortReplyTimeoutMs. Results as readReport. */
    juce::Result readShortReply (juce::uint8* buffer, juce::int64* bytesRead = nullptr) const;

    /** Writes one output report; byte 0 of data is the report number 0.
        Shorter data is padded with zeros to the device's output report
        length (to longestOutputReportLength when that is not known). Waits at
        most 100 ms. bytesWritten gets the count (-1 on failure).
        count > 0 ok; 0 "no bytes written"; -1 the back-end's error text.
        state tells a failed write that never reaches the device (notSent)
        from one whose transfer was still inside the operating system when
        the time ran out (inFlight: it may yet arrive; see awaitWrite). */
    juce::Result writeReport (const juce::uint8* data, size_t length, juce::int64* bytesWritten = nullptr,
                              WriteState* state = nullptr) const;

    /** After a writeReport left its transfer inFlight: waits at most timeoutMs
        for that transfer to end and takes its outcome as the write's
        (results and state as writeReport; inFlight again when it still hangs). */
    juce::Result awaitWrite (int timeoutMs, juce::int64* bytesWritten = nullptr, WriteState* state = nullptr) const;

    /** Makes a readReport waiting on another thread (or, when none waits,
        the next one) return at once with "no bytes read", so that a reader
        thread can write what was just queued, or stop. No-op without a
        handle. */
    void wakeRead() const;

    /** Puts the device into blocking mode, the mode it is opened in; always ok.
        (The layer never leaves blocking mode: reads are bounded instead.) */
    juce::Result setBlocking() const;
};

//==============================================================================
/** Starts the HID library: "could not initialize hidapi" when it fails,
    followed by ": " and the library's reason where it gives one. */
juce::Result initHidApi();

/** Ends the HID library; always ok. Call after every slot is closed. */
juce::Result exitHidApi();

/** Every attached HID device, of every vendor, in the library's order. */
juce::Array<DeviceInfo> enumerateHidDevices();

//==============================================================================
/** The five device slots. */
enum DeviceSlotId
{
    primary6460Slot,    // Reader6460
    secondary6460Slot,  // Reader6460S
    primary6440Slot,    // Reader6440
    secondary6440Slot,  // Reader6440S
    sharedSlot          // Reader3190, Reader6420, Reader6430, the probe readers, the firmware update
};

constexpr int numDeviceSlots = 5;

/** Marks the slot not open, opens info.path and keeps the new connection
    (none on failure); on success also keeps info and marks the slot open.
    Returns the slot's handle and info after the attempt. A connection the
    slot still held is closed first (the program closes a slot before it
    opens it again, so this only guards a mistake). */
Device openDeviceSlot (DeviceSlotId slot, const DeviceInfo& info);

/** Marks the slot not open and closes its connection, if any. The slot's
    info stays. */
void closeDeviceSlot (DeviceSlotId slot);

/** The slot's handle (null when closed) and a copy of its info. */
Device currentDeviceSlot (DeviceSlotId slot);

/** True while the slot is open. */
bool isDeviceSlotOpen (DeviceSlotId slot);

/** Closes every slot (for the end of the program and for tests). */
void closeAllDeviceSlots();

} // namespace hid
