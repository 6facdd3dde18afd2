#pragma once

#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "units/C6460.h"
#include "units/PacketReader.h"
#include "RackTest.h"
#include "SimPackets.h"

#include <functional>
#include <vector>

namespace test6460
{
    using messageloop::pump;
    using messageloop::pumpUntil;

    using simpackets::packetsWith;
    using simpackets::commandCodes;
}

//==============================================================================
/** A main component on a scanned simulated rack whose 6460 is paired by hand
    with a stored model taken from the unit's own report, which each test
    then changes where it wants the unit to differ. */
class Fixture6460  : public RackTest
{
protected:
    Fixture6460()           { dialogs.answerOnlyMessageBoxes(); }

    void useRack (const juce::String& units)
    {
        buildRack (units);
        ASSERT_NE (rack, nullptr);

        startProgram();
        main->scanForUnits();
        main->scanCount = 1;
        entry = entryOf (unitprotocol::type6460);
        ASSERT_GE (entry, 0);
    }

    template <typename Unit>
    Unit& simUnit()
    {
        if (auto* u = findSimUnit<Unit>())
            return *u;

        throw std::runtime_error ("no such unit in the rack");
    }

    Sim6460& mixer()        { return simUnit<Sim6460>(); }
    Sim6440& faders()       { return simUnit<Sim6440>(); }

    /** Pairs the 6460 with a stored model of what it reports now, changed by
        `change`, and lists it in every editor's unit list. */
    C6460& pairLikeUnit (const std::function<void (C6460&)>& change = {})
    {
        auto* reader = main->roleReaders[0].get();
        EXPECT_NE (reader, nullptr);

        // a 6460 without a 6440 of its role is not polled by the link: ask it
        reader->queueCommand (UnitCommand::startStreaming);
        EXPECT_TRUE (pumpUntil ([reader] { return reader->getReplyCounter() > 0; }));

        auto model = std::make_unique<C6460>();
        model->decodeReply (reader->getReplyData().data());
        model->echoByte = 0;

        if (change)
            change (*model);

        return pairWithStore (entry, std::move (model), "6460 [Mix] (Primary)");
    }

    void open()
    {
        main->selectUnit (entry + 1);
        ASSERT_TRUE (editor().isVisible());
        ASSERT_TRUE (caughtUp());

        if (main->isTimerRunning (VeskRecall::linkTimerId))
        {
            ASSERT_TRUE (timerFires (VeskRecall::linkTimerId, 1));
        }
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        EXPECT_TRUE (caughtUp());
    }

    void changeMixer (const std::function<void (Sim6460::Panel&)>& change)
    {
        auto panel = mixer().getPanel();
        change (panel);
        mixer().setPanel (panel);
    }

    std::vector<int> shownPots()
    {
        std::vector<int> shown;

        for (int k = 0; k < Vesk6460Edit::numPots; ++k)
            if (editor().potDisplays[k]->isVisible())
                shown.push_back (k);

        return shown;
    }

    std::vector<int> shownSwitches()
    {
        std::vector<int> shown;

        for (int i = 0; i < Vesk6460Edit::numComparedSwitches; ++i)
            if (editor().switchDisplays[i]->isVisible())
                shown.push_back (i);

        return shown;
    }

    Vesk6460Edit& editor()          { return *main->edit6460; }
    EditorFramework& frame()        { return main->edit6460->framework; }

    harness::ModalAnswerer dialogs;
    int entry = -1;
};
