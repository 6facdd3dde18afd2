#pragma once

#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/Sim3190.h"
#include "units/C3190.h"
#include "units/PacketReader.h"
#include "RackTest.h"
#include "SimPackets.h"

#include <array>
#include <functional>
#include <vector>

namespace editortest
{
    /** Readings that put each 3190 knob on a step, as a person turning the
        front panel would leave it (step centres of the unit's knobs). The
        attack-time pot (2) has no steps: its reading is its value. */
    inline juce::uint8 readingForStep (int pot, int step)
    {
        static const std::vector<std::vector<int>> centres =
        {
            { 230, 204, 180, 159, 139, 121, 108, 95, 85, 76, 67, 60, 53, 46, 41, 36, 31 },
            { 0, 85, 170, 255 },
            {},
            { 16, 121, 196, 232, 248 },
            { 18, 21, 27, 33, 46, 54, 63, 82, 103, 122, 140, 164, 186, 211, 232, 255 },
            { 0, 5, 12, 21, 31, 47, 64, 87, 118, 155, 201 },
            { 0, 85, 170, 255 },
            { 16, 128, 240 }
        };

        if (pot == 2)
            return (juce::uint8) step;

        return (juce::uint8) centres[(size_t) pot][(size_t) step];
    }

    using Pots = std::array<int, C3190::numPots>;          // steps (pot 2: the raw value)
    using Switches = std::array<bool, C3190::numSwitches>;

    inline void setPots (C3190& m, const Pots& p)
    {
        m.Limit_Level = (juce::uint8) p[0];
        m.Limit_Recovery = (juce::uint8) p[1];
        m.Fast_Attack = (juce::uint8) p[2];
        m.Comp_Ratio = (juce::uint8) p[3];
        m.Comp_Threshold = (juce::uint8) p[4];
        m.Gain_Makeup = (juce::uint8) p[5];
        m.Comp_Recovery = (juce::uint8) p[6];
        m.Meter = (juce::uint8) p[7];
    }

    inline void setSwitches (C3190& m, const Switches& s)
    {
        m.Lim_Fast_Attack_In = s[0];
        m.Limitor_In = s[1];
        m.Compressor_In = s[2];
        m.Meter_In_In = s[3];
        m.Meter_Link_In = s[4];
    }

    inline void turnSimPots (Sim3190& unit, const Pots& p)
    {
        for (int i = 0; i < C3190::numPots; ++i)
            unit.setPotReading (i, readingForStep (i, p[(size_t) i]));
    }

    using messageloop::pump;
    using messageloop::pumpUntil;

    /** The pot displays on show, by control index. */
    inline std::vector<int> shownPotsOf (const Vesk3190Edit& editor)
    {
        std::vector<int> shown;

        for (int i = 0; i < Vesk3190Edit::numPots; ++i)
            if (editor.potDisplays[i]->isVisible())
                shown.push_back (i);

        return shown;
    }

    using simpackets::packetsWith;
    using simpackets::commandCodes;
}

//==============================================================================
/** A main component on a simulated rack whose 3190 units are listed and
    paired by hand, so that each test sets the stored and the live settings
    it needs and opens the 3190 editor through selectUnit. */
class Editor3190Fixture  : public RackTest
{
protected:
    void SetUp() override
    {
        startProgram();
    }

    Vesk3190Edit& editor()              { return *main->edit3190; }
    EditorFramework& frame()            { return main->edit3190->framework; }

    /** Plugs a 3190 into the rack, lists it and pairs it with a stored model
        holding these settings; the simulated knobs start where the store has
        them. Returns the simulated unit. */
    Sim3190& attachPaired (const editortest::Pots& stored, const editortest::Switches& storedSwitches = {},
                           const juce::String& itemText = "3190/R")
    {
        auto& unit = dynamic_cast<Sim3190&> (rack->addUnit (std::make_unique<Sim3190>()));
        editortest::turnSimPots (unit, stored);
        listUnit (unit, unitprotocol::type3190, std::make_shared<C3190>(), "3190/R");

        auto store = std::make_unique<C3190>();
        editortest::setPots (*store, stored);
        editortest::setSwitches (*store, storedSwitches);
        pairWithStore ((int) main->unitList.size() - 1, std::move (store), itemText);
        return unit;
    }

    C3190& storedModel (int index)      { return *dynamic_cast<C3190*> (main->unitList[(size_t) index].storeModel.get()); }

    /** Opens the editor for the unit at this unit-list index and lets the
        first state report arrive. */
    void open (int index = 0)
    {
        main->selectUnit (index + 1);
        ASSERT_TRUE (main->edit3190->isVisible());
        ASSERT_NE (main->currentReader, nullptr);
        ASSERT_TRUE (waitUntil ([this] { return main->currentReader->getReplyCounter() > 0; }, "the unit's first report"));
        ASSERT_TRUE (caughtUp());
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        EXPECT_TRUE (caughtUp());
    }

    /** Clicks Start and waits until the recall has decoded a few fresh reports. */
    void start()
    {
        ASSERT_NE (main->currentReader, nullptr);
        const auto before = main->currentReader->getReplyCounter();

        click (frame().startButton);
        ASSERT_EQ (main->appMode, appModeRunning);
        ASSERT_TRUE (waitUntil ([&] { return main->currentReader->getReplyCounter() >= before + 3; }, "three reports of the unit"));
        ASSERT_TRUE (refreshes (3));
    }

    std::vector<int> shownPots()        { return editortest::shownPotsOf (editor()); }

    std::vector<int> highlightedPots()
    {
        std::vector<int> result;

        for (int i = 0; i < Vesk3190Edit::numPots; ++i)
            if (editor().potDisplays[i]->highlighted)
                result.push_back (i);

        return result;
    }
};
