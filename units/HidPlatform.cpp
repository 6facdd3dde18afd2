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
    static const auto vendorInPath = "vid_" + juce::String::toHexString ((int) unitprotocol::vendorId).paddedLeft ('0', 4);
    return ! pathNamesVendor (device.path) || device.path.contains (vendorInPath);
}

} // namespace hid::platform
