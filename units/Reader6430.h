#pragma once

#include "units/PacketReader.h"

/** The 6430 equaliser: probe, shown unit, save, popup.
    On hid::sharedSlot; writes 15 bytes of each packet; a state comes as one type-3 report. */
class Reader6430 final : public PacketReader
{
public:
    Reader6430 (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ hid::sharedSlot, unitprotocol::bytesWrittenPerPacket, false },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~Reader6430() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reader6430)
};
