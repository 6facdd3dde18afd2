#pragma once

#include "units/PacketReader.h"

/** The 3190 compressor: probe, shown unit, save, popup.
    On hid::sharedSlot; writes 15 bytes of each packet; a state comes as one type-3 report. */
class Reader3190 final : public PacketReader
{
public:
    Reader3190 (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ hid::sharedSlot, unitprotocol::bytesWrittenPerPacket, false },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~Reader3190() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reader3190)
};
