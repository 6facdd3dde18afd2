#pragma once

#include "units/PacketReader.h"

/** Discovery's probe of a 6440.
    On hid::sharedSlot; writes 15 bytes of each packet; a state comes as one type-3 report. */
class Reader6440D final : public PacketReader
{
public:
    Reader6440D (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ hid::sharedSlot, unitprotocol::bytesWrittenPerPacket, false },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~Reader6440D() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reader6440D)
};
