#include "units/HidPlatform.h"
#include "units/UnitProtocol.h"

namespace hid::platform
{

bool pathNamesVendor (const juce::String& path)
{
    return path.containsIgnoreCase ("vid_");
}

bool isUnitDevice (const DeviceInfo& device)
{
    if (device.vendorId != unitprotocol::vendorId)
        return false;

    // a path in another letter case ("VID_04D8") is not one of ours
    return ! pathNamesVendor (device.path) || device.path.contains ("vid_04d8");
}

} // namespace hid::platform
