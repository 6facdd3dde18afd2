#pragma once

#include "units/PacketReader.h"

/** Discovery's probe of a 6460.
    On hid::sharedSlot; writes 19 bytes of each packet; a state comes as a type-3 and a type-4 report. */
class Reader6460D final : public PacketReader
{
public:
    Reader6460D (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ hid::sharedSlot, unitprotocol::bytesWrittenPerPacket6460, true },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~Reader6460D() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reader6460D)
};
