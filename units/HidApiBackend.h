#pragma once

#include "units/HidBackend.h"

#include <hidapi.h>

#include <functional>

namespace hid
{

//==============================================================================
/**
    What the hidapi back-end calls: hidapi itself, and the system's open of
    the device node that its reads go through. Tests put devices of their own
    behind these, so that the back-end's own code runs as it does on real
    units.
*/
struct HidApiCalls
{
    /** The library's start (hid_init): 0, or -1 with the reason as the
        global error (error with no device). Unset: hid_init. */
    std::function<int()> init;

    std::function<juce::Array<DeviceInfo>()> enumerate;
    std::function<hid_device* (const char* path)> openPath;
    std::function<void (hid_device*)> close;
    std::function<void()> exit;     // ends the library (none: nothing to end)
    std::function<int (hid_device*, unsigned char* data, size_t length, int timeoutMs)> readTimeout;
    std::function<int (hid_device*, const unsigned char* data, size_t length)> write;
    std::function<const wchar_t* (hid_device*)> error;

    /** A non-blocking descriptor of the reads' own on the device (every open
        descriptor of a hidraw node gets each input report), which the
        back-end then owns; -1 when there is none, and the reads go through
        readTimeout. */
    std::function<int (const juce::String& path)> openReadDescriptor;

    /** The device's output report length, report number included; 0 when
        it can't be told. */
    std::function<size_t (const juce::String& path)> outputReportLength;
};

/** How long the library's end waits for a hanging write before it closes
    that write's device; a device whose write still hangs then is left open,
    never closed after the end. */
constexpr int closeBeforeExitWaitMs = 1000;

/** What hidapi's list of devices says of each, as text checked to be
    text; a device whose path is not valid UTF-8 is left out. */
juce::Array<DeviceInfo> devicesOf (const hid_device_info* list);

/** hidapi's own calls, and the hidraw node opened read-only on Linux. */
HidApiCalls systemHidApiCalls();

/** The hidapi back-end going through these calls. */
std::unique_ptr<Backend> createHidApiBackend (HidApiCalls calls);

} // namespace hid
