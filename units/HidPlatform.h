#pragma once

#include "units/DeviceInfo.h"

//==============================================================================
/**
    Where the device path rules of the platforms meet.

    Windows paths name the vendor ("...vid_04d8&pid_0001..."): a unit's path
    must carry "vid_04d8" exactly, in that case. Linux paths ("/dev/hidrawN")
    name no vendor, so there the vendor ID alone decides.
*/
namespace hid::platform
{
    /** True when the path carries a vendor ID of its own (any letter case). */
    bool pathNamesVendor (const juce::String& path);

    /** True when the device is one of the units (or a unit in firmware-upgrade
        mode): the units' vendor ID, and "vid_04d8" in a path that names a
        vendor at all. */
    bool isUnitDevice (const DeviceInfo& device);
}
