#pragma once

#include "units/PacketReader.h"
#include "RackTest.h"
#include "SimPackets.h"

using simpackets::packetsWith;

//==============================================================================
/** A main component on a simulated rack, with the automatic first scan held
    back so that each test runs its scan itself. */
class RackFixture  : public RackTest
{
protected:
    void useRack (const juce::String& units)
    {
        buildRack (units);
        ASSERT_NE (rack, nullptr);
        startProgram();
    }

    void useRack (std::shared_ptr<SimulatedRack> r)
    {
        rack = std::move (r);
        startProgram();
    }

    void scan()
    {
        main->scanForUnits();
    }

    template <typename Unit>
    Unit& unit (int index)
    {
        auto* u = dynamic_cast<Unit*> (rack->getUnit (index));
        EXPECT_NE (u, nullptr);
        return *u;
    }

    /** Model, name and role text of each visible tile, as "model|name|role". */
    juce::StringArray visibleTiles() const
    {
        juce::StringArray result;

        for (auto& tile : main->unitButtons)
            if (tile->isVisible())
                result.add (tile->rackModelText + "|" + tile->rackNameText + "|" + tile->rackRoleText);

        return result;
    }

    juce::StringArray tileNames() const
    {
        juce::StringArray result;

        for (auto& e : main->unitList)
            result.add (e.name);

        return result;
    }

    harness::ModalAnswerer dialogs;
};
