#pragma once

#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"
#include "units/PacketReader.h"

//==============================================================================
/** What a reader must know of its unit's type (the model class states it):
    the bytes it writes of each packet, and whether a state comes as one
    report or two. */
template <typename Model>
struct ReaderTraits
{
    static constexpr bool twoStateReports = Model::typeFacts.twoStateReports;   // types 3 and 4
    static constexpr int bytesPerPacket = twoStateReports ? unitprotocol::bytesWrittenPerPacket6460
                                                          : unitprotocol::bytesWrittenPerPacket;
};

/** A reader of one unit type on one device slot. Its constructor opens the
    slot; the creator then calls startThread(). */
template <typename Model, hid::DeviceSlotId deviceSlot>
class UnitReader final : public PacketReader
{
public:
    using Traits = ReaderTraits<Model>;

    UnitReader (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ deviceSlot, Traits::bytesPerPacket, Traits::twoStateReports },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~UnitReader() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnitReader)
};

// The shown unit's, the save's and the popup's readers, and discovery's probes, on the shared slot
using Reader3190  = UnitReader<C3190, hid::sharedSlot>;
using Reader6420  = UnitReader<C6420, hid::sharedSlot>;
using Reader6430  = UnitReader<C6430, hid::sharedSlot>;
using Reader6440D = UnitReader<C6440, hid::sharedSlot>;
using Reader6460D = UnitReader<C6460, hid::sharedSlot>;

// The persistent readers of the units that come in roles, each on its role's slot
using Reader6440  = UnitReader<C6440, hid::primary6440Slot>;
using Reader6440S = UnitReader<C6440, hid::secondary6440Slot>;
using Reader6460  = UnitReader<C6460, hid::primary6460Slot>;
using Reader6460S = UnitReader<C6460, hid::secondary6460Slot>;
