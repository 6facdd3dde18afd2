#pragma once

#include "units/PacketReader.h"

//==============================================================================
/** What a reader must know of its unit's type: the bytes it writes of each
    packet, and whether a state comes as one report or two. */
template <juce::uint16 productId>
struct ReaderTraits
{
    static constexpr bool twoStateReports = productId == unitprotocol::type6460;   // types 3 and 4
    static constexpr int bytesPerPacket = twoStateReports ? unitprotocol::bytesWrittenPerPacket6460
                                                          : unitprotocol::bytesWrittenPerPacket;
};

/** A reader of one unit type on one device slot. Its constructor opens the
    slot; the creator then calls startThread(). */
template <juce::uint16 productId, hid::DeviceSlotId deviceSlot>
class UnitReader final : public PacketReader
{
public:
    using Traits = ReaderTraits<productId>;

    UnitReader (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ deviceSlot, Traits::bytesPerPacket, Traits::twoStateReports },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~UnitReader() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnitReader)
};

// The shown unit's, the save's and the popup's readers, and discovery's probes, on the shared slot
using Reader3190  = UnitReader<unitprotocol::type3190, hid::sharedSlot>;
using Reader6420  = UnitReader<unitprotocol::type6420, hid::sharedSlot>;
using Reader6430  = UnitReader<unitprotocol::type6430, hid::sharedSlot>;
using Reader6440D = UnitReader<unitprotocol::type6440, hid::sharedSlot>;
using Reader6460D = UnitReader<unitprotocol::type6460, hid::sharedSlot>;

// The persistent readers of the units that come in roles, each on its role's slot
using Reader6440  = UnitReader<unitprotocol::type6440, hid::primary6440Slot>;
using Reader6440S = UnitReader<unitprotocol::type6440, hid::secondary6440Slot>;
using Reader6460  = UnitReader<unitprotocol::type6460, hid::primary6460Slot>;
using Reader6460S = UnitReader<unitprotocol::type6460, hid::secondary6460Slot>;
