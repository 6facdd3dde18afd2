#pragma once

#include "editors/PrePost6440.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "units/C6440.h"
#include "units/PacketReader.h"
#include "RackTest.h"
#include "SimPackets.h"

#include <functional>
#include <vector>

namespace test6440
{
    using messageloop::pump;
    using messageloop::pumpUntil;

    using simpackets::packetsWith;

    /** The fader as the unit reports it for a model level. */
    inline juce::uint8 rawFader (int level)      { return (juce::uint8) (level + C6440::potWindow.low); }
}

//==============================================================================
/** A main component on a simulated rack, scanned, with the 6440 units paired
    by hand with stored models the test fills. */
class Fixture6440  : public RackTest
{
protected:
    Fixture6440()                   { dialogs.answerOnlyMessageBoxes(); }

    /** Builds the rack ("6440P:Fad", "6460P:Mix,6440P:Fad" ...), lets the
        test set the simulated panels first, and scans. */
    void useRack (const juce::String& units, const std::function<void()>& beforeScan = {})
    {
        buildRack (units);
        ASSERT_NE (rack, nullptr);

        if (beforeScan)
            beforeScan();

        startProgram();
        main->scanForUnits();
        main->scanCount = 1;
    }

    Sim6440& faders (int index = -1)
    {
        if (auto* u = findSimUnit<Sim6440> (index))
            return *u;

        throw std::runtime_error ("no 6440 in the rack");
    }

    /** Pairs the unit-list entry with a new stored model, filled by `fill`,
        and lists it in every editor's unit list. Returns the stored model. */
    template <typename Model>
    Model& pair (int entryIndex, const std::function<void (Model&)>& fill, const juce::String& itemText)
    {
        auto model = std::make_unique<Model>();

        if (fill)
            fill (*model);

        return pairWithStore (entryIndex, std::move (model), itemText);
    }

    /** Gives a model everything the simulated 6440 shows now. */
    void copyUnit (C6440& m)
    {
        const auto panel = faders().getPanel();

        for (int c = 0; c < C6440::numChannels; ++c)
        {
            m.channels[(size_t) c].Channel = (juce::uint8) (c + 1);
            m.channels[(size_t) c].Level = (juce::uint8) (panel.channels[(size_t) c].fader - C6440::potWindow.low);
            m.channels[(size_t) c].Cut = panel.channels[(size_t) c].cut;
            m.channels[(size_t) c].Solo = panel.channels[(size_t) c].solo;
            m.channels[(size_t) c].Pfl = panel.channels[(size_t) c].postFader;
            m.channels[(size_t) c].DO = panel.channels[(size_t) c].postCut;
        }

        m.MainMixL = (juce::uint8) (panel.mainMixL - C6440::potWindow.low);
        m.MainMixR = (juce::uint8) (panel.mainMixR - C6440::potWindow.low);
        m.CutSoloIn = panel.cutSoloIn;
    }

    void setFader (int fader, int level)
    {
        auto panel = faders().getPanel();

        if (fader < 16)
            panel.channels[(size_t) fader].fader = test6440::rawFader (level);
        else if (fader == 16)
            panel.mainMixL = test6440::rawFader (level);
        else
            panel.mainMixR = test6440::rawFader (level);

        faders().setPanel (panel);
    }

    /** Opens the editor of the entry through the unit list and lets the unit report. */
    void open (int entryIndex)
    {
        main->selectUnit (entryIndex + 1);
        ASSERT_TRUE (editor().isVisible());
        auto* reader = main->readerFor (unitprotocol::type6440, editor().primaryUnit).get();
        ASSERT_NE (reader, nullptr);
        const auto counter = reader->getReplyCounter();
        ASSERT_TRUE (waitUntil ([=] { return reader->getReplyCounter() > counter; }, "a report of the unit"));
        ASSERT_TRUE (refreshes (3));
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        EXPECT_TRUE (caughtUp());
    }

    Vesk6440Edit& editor()          { return *main->edit6440; }
    PacketReader* reader()          { return main->readerFor (unitprotocol::type6440, editor().primaryUnit).get(); }
    EditorFramework& frame()        { return main->edit6440->framework; }
    OpenGLComponent& strip()        { return main->edit6440->framework.glView; }

    std::vector<int> shownCaps()
    {
        std::vector<int> shown;

        for (int i = 0; i < Vesk6440Edit::numFaders; ++i)
            if (strip().faderCapVisible[(size_t) i])
                shown.push_back (i);

        return shown;
    }

    /** Message boxes are answered; the direct-output dialog is the test's. */
    harness::ModalAnswerer dialogs;
};
