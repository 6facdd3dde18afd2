#pragma once

#include "units/PacketReader.h"

/** The persistent reader of the secondary 6460 summing mixer.
    On hid::secondary6460Slot; writes 19 bytes of each packet; a state comes as a type-3 and a type-4 report. */
class Reader6460S final : public PacketReader
{
public:
    Reader6460S (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ hid::secondary6460Slot, unitprotocol::bytesWrittenPerPacket6460, true },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~Reader6460S() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reader6460S)
};
