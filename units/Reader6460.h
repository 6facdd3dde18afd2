#pragma once

#include "units/PacketReader.h"

/** The persistent reader of the primary 6460 summing mixer.
    On hid::primary6460Slot; writes 19 bytes of each packet; a state comes as a type-3 and a type-4 report. */
class Reader6460 final : public PacketReader
{
public:
    Reader6460 (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ hid::primary6460Slot, unitprotocol::bytesWrittenPerPacket6460, true },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~Reader6460() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reader6460)
};
