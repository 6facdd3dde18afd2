#pragma once

#include <juce_core/juce_core.h>

namespace hid
{

//==============================================================================
/**
    One HID device as the back-end enumerates it: a plain copyable value.
    A default DeviceInfo has empty strings and every number 0; its empty path
    opens nothing.
*/
struct DeviceInfo
{
    juce::String path;              // the key by which the device is opened
    juce::uint16 vendorId = 0;
    juce::uint16 productId = 0;     // for the units: the unit type code
    juce::String serialNumber;
    juce::uint16 releaseNumber = 0;
    juce::String manufacturer;
    juce::String product;
    juce::uint16 usagePage = 0;
    juce::uint16 usage = 0;
    juce::int32 interfaceNumber = 0;
};

} // namespace hid

using DeviceInfo = hid::DeviceInfo;
