#pragma once

#include "units/PacketReader.h"

/** The persistent reader of the primary 6440 fader unit.
    On hid::primary6440Slot; writes 15 bytes of each packet; a state comes as one type-3 report. */
class Reader6440 final : public PacketReader
{
public:
    Reader6440 (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ hid::primary6440Slot, unitprotocol::bytesWrittenPerPacket, false },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~Reader6440() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reader6440)
};
