// The channel-strip editor: recalls on the simulated rack from start to
// "UNIT RESET", and the comparison rules of one update tick.

#include "EditorRig.h"

#include "sim/Sim6420.h"
#include "units/C6420.h"

using namespace editortest;

namespace
{
    /** Puts a model where the simulated 6420 starts: every pot 128, every
        switch off, the line input, the order EQ, DYN, INS. */
    void resetLikeTheSimulatedUnit (C6420& m)
    {
        // Bytes left at zero decode as switches off and the line input, so the few bytes written
        // below are the whole difference from an empty reply. Bytes 13 to 15 hold the processing
        // order.
        juce::uint8 payload[Outboard::replyDataSize] = {};
        payload[13] = 4; payload[14] = 3; payload[15] = 5;

        // Pot values sit in every second byte from 17 on: pot 0 in byte 17, pot 1 in byte 19, pot
        // 2 in byte 21. The byte next to each value stays zero.
        for (int k = 0; k < C6420::numPots; ++k)
            payload[17 + 2 * k] = 128;

        // This has to come before the decode, so that the reply is taken with smoothing off. Tests
        // reset models they have already used and count on reading 128 again, whatever the model
        // held before.
        m.smoothingOn = false;
        m.decodeReply (payload);
    }

    // The caller owns the model. A test then changes single fields in it, and those fields are the
    // only differences the recall should find against a unit that has not been touched.
    std::unique_ptr<C6420> modelLikeTheSimulatedUnit()
    {
        auto m = std::make_unique<C6420>();
        resetLikeTheSimulatedUnit (*m);
        return m;
    }
}

//==============================================================================
class Editor6420  : public EditorRig
{
protected:
    // The stored model begins equal to the simulated unit, while the live one is just
    // default-constructed. A test that ticks without a reader therefore calls
    // resetLikeTheSimulatedUnit on liveModel itself before comparing.
    void SetUp() override
    {
        EditorRig::SetUp();

        auto live = std::make_unique<C6420>();
        auto stored = modelLikeTheSimulatedUnit();
        // The raw pointers are taken before the models are moved into attach; afterwards the local
        // unique_ptrs are empty. They don't own anything and serve only to let tests edit the
        // models in place.
        liveModel = live.get();
        storedModel = stored.get();

        // The cast to a reference throws std::bad_cast if the attached unit is of another kind, so
        // sim can't silently end up null.
        sim = &dynamic_cast<Sim6420&> (attach (unitprotocol::type6420, std::move (live), std::move (stored)));
        fillLists ("6420 [Vox]");
        main->selectedUnit = 0;
        main->shownUnitIndex = 0;
    }

    /** As selectUnit opens it: a reader on the unit, the opening requests, the page. */
    void openOnTheRack()
    {
        main->openEditor6420();
        editor().setSizeMode (sizeModeSmall);
    }

    /** The page without a reader: the tick compares the models as they are. */
    void openWithoutUnit()
    {
        editor().setVisible (true);
        editor().setSizeMode (sizeModeSmall);
        editor().openForUnit();
    }

    // Runs one comparison directly, with no timer or message loop in between, so its result can be
    // checked on the next line. The mode is set by hand instead of through the Start button, which
    // means no switches are sent to a unit.
    void tick (bool running)
    {
        main->appMode = running ? appModeRunning : appModeStopped;
        editor().handleUpdate6420();
    }

    Vesk6420Edit& editor()              { return *main->edit6420; }
    juce::String legend()               { return editor().framework.giantLegend.getText(); }
    // Finds an LED by its component name, so the tests don't depend on its index in ledDisplays.
    VeskButton& led (const juce::String& name)
    {
        for (auto* l : editor().ledDisplays)
            if (l->getName() == name)
                return *l;

        // An unknown name fails the test without ending it. The first LED is returned only because
        // a reference must refer to something, so later messages about that name describe the
        // wrong LED.
        ADD_FAILURE() << "no LED " << name;
        return *editor().ledDisplays[0];
    }

    // Calls the listener directly. triggerClick would post the click to the message queue, and
    // checks placed straight after a press, such as the one for the text "Stop", would run too
    // early.
    void press (juce::Button& b)        { editor().buttonClicked (&b); }

    Sim6420* sim = nullptr;
    C6420* liveModel = nullptr;
    C6420* storedModel = nullptr;
    ModalAnswerer answerer;
};

//==============================================================================
TEST_F (Editor6420, RecallLeadsFromPotToPotUntilUnitResetThenStopsItself)
{
    // Pots 0 and 4 differ from the unit's 128 and pots 1 to 3 match, so the guide has to skip the
    // matching ones and go from 0 straight to 4.
    storedModel->IpGain = 100;            // pot 0
    storedModel->GateThreshold = 150;     // pot 4
    storedModel->Phase_ON = 1;
    // Phase alone gives 0x08 in switch byte A, so 48 V adds 0x02, and together they make the 0x0a
    // awaited below.
    storedModel->v48_Volts_ON = 1;

    openOnTheRack();
    auto& ed = editor();

    // stopped: every knob at its stored place, marker on it
    for (int k = 0; k < Vesk6420Edit::numPots; ++k)
    {
        EXPECT_TRUE (ed.potDisplays[k]->isVisible()) << k;
        EXPECT_EQ (ed.potDisplays[k]->liveValue, storedModel->potAt (k)) << k;
        EXPECT_EQ (ed.potDisplays[k]->storedValue, storedModel->potAt (k)) << k;
    }

    press (ed.framework.startButton);
    EXPECT_EQ (ed.framework.startButton.getButtonText(), "Stop");
    EXPECT_FALSE (ed.UnitCombo.isEnabled());

    // the stored switches reach the unit: 48 V and phase in switch byte A
    ASSERT_TRUE (pumpUntil ([this] { return sim->getSwitchByte (0) == 0x0a; }));

    // The highlight moves only when a report from the unit has been compared, so each step of the
    // recall is waited for instead of being checked at once.
    ASSERT_TRUE (pumpUntil ([&] { return ed.framework.highlightedPot == 0; }));
    EXPECT_EQ (legend(), "I/P GAIN");
    EXPECT_EQ (ed.framework.glView.knobKind.load(), OpenGLComponent::redKnob);
    EXPECT_TRUE (ed.potDisplays[0]->highlighted);
    EXPECT_TRUE (pumpUntil ([&] { return ! ed.potDisplays[1]->isVisible(); }));    // matches: hidden

    sim->setPot (0, 100);
    ASSERT_TRUE (pumpUntil ([&] { return ed.framework.highlightedPot == 4; }));
    EXPECT_EQ (legend(), "THRESHOLD");
    EXPECT_FALSE (ed.potDisplays[0]->isVisible());
    EXPECT_FALSE (ed.potDisplays[0]->highlighted);

    sim->setPot (4, 151);    // one step off still counts as turned back
    ASSERT_TRUE (pumpUntil ([&] { return legend() == "UNIT RESET"; }));
    EXPECT_EQ (ed.UnitCombo.getItemText (0), "6420 [Vox](Reset)");
    // The reset mark must also appear in the list of the other editor, which shows the same unit.
    EXPECT_EQ (main->edit3190->UnitCombo.getItemText (0), "6420 [Vox](Reset)");
    EXPECT_FALSE (ed.framework.glView.hasValues.load());

    // two seconds later the recall stops by itself
    ASSERT_TRUE (pumpUntil ([this] { return main->appMode == appModeStopped; }, 10000));
    EXPECT_EQ (ed.framework.startButton.getButtonText(), "Start");
    EXPECT_TRUE (ed.UnitCombo.isEnabled());
    // The mode changes in the program first; the unit stops streaming only once the stop command
    // has reached it, hence a wait of its own.
    ASSERT_TRUE (pumpUntil ([this] { return ! sim->isStreaming(); }));
    EXPECT_EQ (ed.UnitCombo.getItemText (0), "6420 [Vox](Reset)");    // marked once
}

TEST_F (Editor6420, StartAndStopEachSendTheStoredSettingsFromAFreshBuffer)
{
    // Each setting here differs from the unit's starting state, and the order 5, 4, 3 differs from
    // 4, 3, 5 in all three places. A setting that was not sent would therefore show up.
    storedModel->Pad_20dB_ON = 1;
    storedModel->EQ_ON = 1;
    storedModel->Input_to_Meter_ON = 1;
    storedModel->setInputDI();
    storedModel->Proc_Ord_1 = 5; storedModel->Proc_Ord_2 = 4; storedModel->Proc_Ord_3 = 3;
    storedModel->IpGain = 60;    // keeps the recall running

    openOnTheRack();
    auto& ed = editor();
    // The requests made on opening must have left the queue before the record is cleared.
    // Otherwise they could turn up among the packets counted below.
    ASSERT_TRUE (pumpUntil ([this] { return main->currentReader->getQueuedPacketCount() == 0; }));
    sim->clearReceivedPackets();

    press (ed.framework.startButton);
    // Waiting for the first switches packet before pressing again keeps the packets of Start and
    // Stop apart, so that the order checked below is fixed.
    ASSERT_TRUE (pumpUntil ([this] { return packetsWith (*sim, UnitCommand::setSwitches).size() == 1; }));
    press (ed.framework.startButton);    // Stop
    ASSERT_TRUE (pumpUntil ([this] { return packetsWith (*sim, UnitCommand::setSwitches).size() == 2; }));

    // switches A, B, C, input to meter, input (DI), order
    const std::vector<juce::uint8> expected { 0x01, 0x00, 0x01, 0x01, 0x02, 5, 4, 3 };

    std::vector<int> order;

    for (auto& p : sim->getReceivedPackets())
        order.push_back (p[1]);

    // Byte 1 of a packet is its command. Start sends 7 and then the switches as 1; Stop sends 8
    // and then the switches once more.
    EXPECT_EQ (order, (std::vector<int> { 7, 1, 8, 1 }));

    const auto packets = sim->getReceivedPackets();
    // Packet 0 is the 7 and packet 2 the 8. The sum is an int, so the cast brings 255 + 1 back to
    // 0, as a one-byte counter wraps.
    EXPECT_EQ (packets[2][2], (juce::uint8) (packets[0][2] + 1));    // only 7 and 8 count up

    for (auto& p : packetsWith (*sim, UnitCommand::setSwitches))
    {
        // Byte 2 stays 1 in both switches packets, bytes 3 to 5 stay 0xcd, and bytes 6 to 13 carry
        // the eight settings. The slices need packets of at least 14 bytes; a shorter one would be
        // read past its end.
        EXPECT_EQ (p[2], 1);
        EXPECT_EQ (std::vector<juce::uint8> (p.begin() + 3, p.begin() + 6), (std::vector<juce::uint8> { 0xcd, 0xcd, 0xcd }));
        EXPECT_EQ (std::vector<juce::uint8> (p.begin() + 6, p.begin() + 14), expected);
    }

    EXPECT_EQ (sim->getInput(), 2);
    EXPECT_EQ (sim->getProcessingOrder(), (std::array<juce::uint8, 3> { 5, 4, 3 }));
}

TEST_F (Editor6420, OnlySwitchesDifferingShowsSwitchesChangedUntilTheyMatch)
{
    storedModel->Phase_ON = 1;
    storedModel->GainMakeUp = 60;    // pot 3

    openOnTheRack();
    auto& ed = editor();
    press (ed.framework.startButton);

    // The stored phase must have reached the unit before it is flipped back. A switches packet
    // arriving later would undo the flip, and the difference under test would vanish.
    ASSERT_TRUE (pumpUntil ([this] { return sim->getSwitchByte (0) == 0x08; }));

    // the engineer flips phase back on the unit and turns the pot back
    sim->setSwitchByte (0, 0);
    // With the pot at its stored 60, phase is the only difference left, so the legend turns from
    // pots to switches.
    sim->setPot (3, 60);

    ASSERT_TRUE (pumpUntil ([&] { return legend() == "SWITCHES CHANGED"; }));
    // More reports are let in first, so the checks below describe a state that lasts and not just
    // the tick on which the legend changed.
    ASSERT_TRUE (furtherReports (main->currentReader.get()));

    EXPECT_TRUE (ed.switchDisplays[2]->isVisible());
    EXPECT_EQ (ed.switchDisplays[2]->stateIndex, 0);    // the unit's state: off

    for (int i : { 0, 1, 3, 4, 5, 6, 7, 8, 9 })
        EXPECT_FALSE (ed.switchDisplays[i]->isVisible()) << i;

    // A recall is finished only when pots and switches both agree. While a switch differs, the
    // automatic stop must not be counting down and the unit must not be marked as reset.
    EXPECT_FALSE (ed.isTimerRunning (EditorFramework::autoStopTimerId));
    EXPECT_FALSE (ed.UnitCombo.getItemText (0).contains ("(Reset)"));
    EXPECT_EQ (main->appMode, appModeRunning);

    sim->setSwitchByte (0, 0x08);
    ASSERT_TRUE (pumpUntil ([&] { return legend() == "UNIT RESET"; }));
    EXPECT_TRUE (ed.UnitCombo.getItemText (0).contains ("(Reset)"));
}

TEST_F (Editor6420, StoredDigitalInputCannotBeSentAndStaysADifference)
{
    storedModel->setInputDig();

    openOnTheRack();
    auto& ed = editor();
    press (ed.framework.startButton);

    ASSERT_TRUE (pumpUntil ([this] { return ! packetsWith (*sim, UnitCommand::setSwitches).empty(); }));
    // The settings begin at byte 6 with switches A, B, C and input to meter, which puts the input
    // at byte 10. The 0 sent there is the line input, so the unit stays on line.
    EXPECT_EQ (packetsWith (*sim, UnitCommand::setSwitches)[0][10], 0);    // no code for it
    EXPECT_EQ (sim->getInput(), 0);

    ASSERT_TRUE (pumpUntil ([&] { return legend() == "SWITCHES CHANGED"; }));
    // For a differing input both LEDs are shown: the stored one unlit, the unit's present one lit.
    EXPECT_TRUE (led ("LedDig").isVisible());
    EXPECT_FALSE (led ("LedDig").ledOn);
    EXPECT_TRUE (led ("LedLine").isVisible());
    EXPECT_TRUE (led ("LedLine").ledOn);

    sim->setInput (3);    // chosen on the unit's front panel
    ASSERT_TRUE (pumpUntil ([&] { return legend() == "UNIT RESET"; }));
}

//==============================================================================
TEST_F (Editor6420, PotsWithinOneStepAreMatched)
{
    struct Case { int stored, live; bool shown; };

    // The last two cases are the widest gaps a byte allows. Worked out in eight bits, 0 - 255
    // would wrap to 1 and pass for a match, so the difference has to be taken in a wider type.
    const Case cases[] = { { 100, 99, false }, { 100, 100, false }, { 100, 101, false },
                           { 100, 98, true }, { 100, 102, true }, { 0, 255, true }, { 255, 0, true } };

    openWithoutUnit();
    resetLikeTheSimulatedUnit (*liveModel);

    for (auto& c : cases)
    {
        storedModel->Ratio = (juce::uint8) c.stored;    // pot 5
        liveModel->Ratio = (juce::uint8) c.live;
        tick (true);

        EXPECT_EQ (editor().potDisplays[5]->isVisible(), c.shown) << c.stored << " / " << c.live;
        // Ratio is the only pot that can differ here, so the highlight is either 5 or -1, the
        // value for no differing pot.
        EXPECT_EQ (editor().framework.highlightedPot, c.shown ? 5 : -1) << c.stored << " / " << c.live;
    }
}

TEST_F (Editor6420, DifferingPotIsRedrawnOnlyWhenItsLiveValueMovesMoreThanOne)
{
    openWithoutUnit();
    resetLikeTheSimulatedUnit (*liveModel);
    storedModel->Hyst = 100;    // pot 7

    struct Step { int live, shown; };
    // The live value is compared with the one last drawn, not with the one before it. From 130,
    // 131 is one away and ignored, 132 is two away and drawn; 131 is then one away from 132, and
    // 134 is drawn again. Comparing with the previous reading would let a knob creep along by
    // single steps without ever being redrawn.
    const Step steps[] = { { 130, 130 }, { 131, 130 }, { 132, 132 }, { 131, 132 }, { 134, 134 } };

    for (auto& s : steps)
    {
        liveModel->Hyst = (juce::uint8) s.live;
        tick (true);
        EXPECT_EQ (editor().potDisplays[7]->liveValue, s.shown) << s.live;
        EXPECT_EQ (editor().framework.glView.liveValue.load(), s.shown) << s.live;
    }
}

TEST_F (Editor6420, MatchedPotIsHiddenAsDrawnAndComesBackFromThere)
{
    openWithoutUnit();
    resetLikeTheSimulatedUnit (*liveModel);
    storedModel->Hyst = 100;    // pot 7

    // a pot that matches keeps the knob it last drew; back, it is redrawn only a step beyond that
    struct Step { int live; bool shown; int drawn; };
    // Stored is 100, so 100 and 101 match and hide the knob while it keeps 130. At 131 it returns
    // but is only one away from 130, so 130 stays drawn; 133 is three away and is redrawn.
    const Step steps[] = { { 130, true, 130 }, { 100, false, 130 }, { 131, true, 130 },
                           { 101, false, 130 }, { 133, true, 133 } };

    for (auto& s : steps)
    {
        liveModel->Hyst = (juce::uint8) s.live;
        tick (true);
        EXPECT_EQ (editor().potDisplays[7]->isVisible(), s.shown) << s.live;
        EXPECT_EQ (editor().potDisplays[7]->liveValue, s.drawn) << s.live;
    }
}

TEST_F (Editor6420, HighlightAndBigKnobFollowTheLowestDifferingPot)
{
    openWithoutUnit();
    resetLikeTheSimulatedUnit (*liveModel);
    liveModel->GateThreshold = 60;    // pot 4, red
    liveModel->Range = 60;            // pot 9, blue
    auto& fw = editor().framework;

    tick (true);
    EXPECT_EQ (fw.highlightedPot, 4);
    EXPECT_EQ (legend(), "THRESHOLD");
    EXPECT_EQ (fw.glView.knobKind.load(), OpenGLComponent::redKnob);
    EXPECT_TRUE (fw.glView.hasValues.load());
    EXPECT_EQ (fw.glView.storedValue.load(), 128);
    EXPECT_EQ (fw.glView.liveValue.load(), 60);

    // Turning pot 4 back to the stored 128 leaves pot 9 as the lowest difference, and highlight,
    // legend and knob colour must all move to it on the same tick.
    liveModel->GateThreshold = 128;
    tick (true);
    EXPECT_EQ (fw.highlightedPot, 9);
    EXPECT_EQ (legend(), "RANGE");
    EXPECT_EQ (fw.glView.knobKind.load(), OpenGLComponent::blueKnob);
    EXPECT_FALSE (editor().potDisplays[4]->highlighted);
    EXPECT_TRUE (editor().potDisplays[9]->highlighted);

    // grey group, and outside the table
    EXPECT_EQ (Vesk6420Edit::knobKindOf (18), OpenGLComponent::greyKnob);
    EXPECT_EQ (Vesk6420Edit::knobKindOf (-1), OpenGLComponent::greyKnob);
    // -1 is also what highlightedPot holds when no pot differs, so it needs a text of its own.
    // Index 21 is the last pot and 22 the first one past the table.
    EXPECT_EQ (Vesk6420Edit::potLegendText (-1), "UNIT RESET");
    EXPECT_EQ (Vesk6420Edit::potLegendText (22), "????");
    EXPECT_EQ (Vesk6420Edit::potLegendText (21), "O/P GAIN");
}

TEST_F (Editor6420, LedsShowTheStoredSwitchesStoppedAndTheDifferingLiveOnesRunning)
{
    struct Case
    {
        const char* what;
        // Each function changes a model that has just been reset, so a case names only what
        // departs from the unit's starting state.
        std::function<void (C6420&)> stored, live;
        bool running;
        std::vector<std::tuple<const char*, bool, bool>> leds;    // name, shown, lit (while shown)
    };

    // Stopped, the LEDs follow the stored model: a meter value of 1 lights LedOP2Meter. Running,
    // they follow the unit: a live 0 against a stored 1 lights LedIP2Meter and leaves LedOP2Meter
    // shown but dark. When both models agree, neither is shown. The last case expects its LEDs to
    // stay on show and dark even though Expander_ON differs.
    const Case cases[] =
    {
        { "meter stopped",  [] (C6420& m) { m.Input_to_Meter_ON = 1; }, [] (C6420& m) { m.Input_to_Meter_ON = 0; }, false,
          { { "LedOP2Meter", true, true }, { "LedIP2Meter", true, false } } },
        { "meter differs",  [] (C6420& m) { m.Input_to_Meter_ON = 1; }, [] (C6420& m) { m.Input_to_Meter_ON = 0; }, true,
          { { "LedOP2Meter", true, false }, { "LedIP2Meter", true, true } } },
        { "meter matches",  [] (C6420& m) { m.Input_to_Meter_ON = 1; }, [] (C6420& m) { m.Input_to_Meter_ON = 1; }, true,
          { { "LedOP2Meter", false, false }, { "LedIP2Meter", false, false } } },
        { "input stopped",  [] (C6420& m) { m.setInputMic(); }, [] (C6420& m) { m.setInputLine(); }, false,
          { { "LedMic", true, true }, { "LedLine", true, false }, { "LedDI", true, false }, { "LedDig", true, false } } },
        { "input differs",  [] (C6420& m) { m.setInputMic(); }, [] (C6420& m) { m.setInputLine(); }, true,
          { { "LedLine", true, true }, { "LedMic", true, false }, { "LedDI", false, false }, { "LedDig", false, false } } },
        { "unlinked",       [] (C6420& m) { m.Expander_ON = 1; }, [] (C6420&) {}, true,
          { { "LedExpander", true, false }, { "LedGainReduct0", true, false }, { "LedMeter24", true, false },
            { "LedAES", true, false } } },
    };

    for (auto& c : cases)
    {
        // The previous case may have left the mode at running, and the page must be opened as
        // stopped.
        main->appMode = appModeStopped;
        openWithoutUnit();
        resetLikeTheSimulatedUnit (*storedModel);
        resetLikeTheSimulatedUnit (*liveModel);
        c.stored (*storedModel);
        c.live (*liveModel);

        // All cases share one page, so the first-tick flag is set again for each. The second tick
        // then runs with the flag as the first one left it, and the LEDs are checked after both.
        editor().framework.isFirstTick = true;
        tick (c.running);
        tick (c.running);

        for (auto& [name, shown, lit] : c.leds)
        {
            EXPECT_EQ (led (name).isVisible(), shown) << c.what << ": " << name;

            // A hidden LED's lit state is not checked, so the third value in a hidden entry
            // carries no meaning.
            if (shown)
            {
                EXPECT_EQ (led (name).ledOn, lit) << c.what << ": " << name;
            }
        }
    }
}

TEST_F (Editor6420, SwitchDisplaysWithoutASwitchAndTheBadge)
{
    openWithoutUnit();
    resetLikeTheSimulatedUnit (*liveModel);
    storedModel->EQ_ON = 1;
    auto& ed = editor();

    tick (false);
    EXPECT_EQ (ed.switchDisplays[7]->stateIndex, 3);    // stored EQ in: lit

    // Displays 6 and 9 have no switch behind them: they show state 0 while stopped and, having
    // nothing that could differ, are hidden while running.
    for (int i : { 6, 9 })
    {
        EXPECT_TRUE (ed.switchDisplays[i]->isVisible()) << i;
        EXPECT_EQ (ed.switchDisplays[i]->stateIndex, 0) << i;
    }

    tick (true);

    for (int i : { 6, 9 })
        EXPECT_FALSE (ed.switchDisplays[i]->isVisible()) << i;

    EXPECT_TRUE (ed.switchDisplays[7]->isVisible());
    EXPECT_EQ (ed.switchDisplays[7]->stateIndex, 0);    // the unit's EQ is out
    EXPECT_TRUE (ed.badgeDisplay->isVisible());
    EXPECT_EQ (ed.badgeDisplay->stateIndex, 6);
    EXPECT_EQ (legend(), "SWITCHES CHANGED");
}

TEST_F (Editor6420, LayoutsPlaceTheDisplaysForEachWindow)
{
    // Both sets of bounds are written out because the large page is not an exact multiple of the
    // small one: the pot's x goes from 296 to 444, which is 1.5 times, but the legend's goes from
    // 592 to 895, not 888.
    struct Case { int mode; juce::Rectangle<int> pot0, pot21, switch9, led43, legend; };

    const Case cases[] =
    {
        { sizeModeSmall, { 296, 581, 58, 58 }, { 1159, 581, 58, 58 }, { 1141, 545, 33, 33 }, { 1214, 627, 14, 14 }, { 592, 487, 240, 40 } },
        { sizeModeLarge, { 444, 871, 88, 88 }, { 1738, 871, 88, 88 }, { 1711, 818, 50, 50 }, { 1823, 944, 20, 20 }, { 895, 731, 360, 60 } },
    };

    auto& ed = editor();

    for (auto& c : cases)
    {
        ed.setSizeMode (c.mode);
        EXPECT_EQ (ed.potDisplays[0]->getBounds(), c.pot0);
        EXPECT_EQ (ed.potDisplays[21]->getBounds(), c.pot21);
        EXPECT_EQ (ed.switchDisplays[9]->getBounds(), c.switch9);
        EXPECT_EQ (ed.ledDisplays[43]->getBounds(), c.led43);
        EXPECT_EQ (ed.framework.giantLegend.getBounds(), c.legend);

        const bool large = c.mode == sizeModeLarge;
        // The looks are compared by address, so this checks which object is in use. The cast gives
        // both branches the base pointer type that getLookAndFeel's address has.
        EXPECT_EQ (&ed.potDisplays[1]->getLookAndFeel(), large ? (juce::LookAndFeel*) &ed.blueKnobLarge : &ed.blueKnobSmall);
        EXPECT_EQ (&ed.potDisplays[6]->getLookAndFeel(), large ? (juce::LookAndFeel*) &ed.greyKnobLarge : &ed.greyKnobSmall);
        EXPECT_EQ (&ed.ledDisplays[0]->getLookAndFeel(), large ? (juce::LookAndFeel*) &ed.ledLarge : &ed.ledSmall);
    }
}

TEST_F (Editor6420, Screenshots)
{
    if (juce::SystemStats::getEnvironmentVariable ("VESK_SCREENSHOT_DIR", {}).isEmpty())
        GTEST_SKIP() << "set VESK_SCREENSHOT_DIR to write the pictures";

    storedModel->Input_to_Meter_ON = 1;
    storedModel->setInputMic();
    storedModel->EQ_ON = 1;
    storedModel->Pad_20dB_ON = 1;

    for (auto mode : { sizeModeSmall, sizeModeLarge })
    {
        const juce::String size (mode == sizeModeSmall ? "small" : "large");
        openWithoutUnit();
        // This must follow openWithoutUnit, which sets the small size each time.
        editor().setSizeMode (mode);
        tick (false);
        EXPECT_TRUE (saveScreenshot (editor(), "6420_stopped_" + size));

        // These changes remain in the live model for the second round. The stopped picture is
        // drawn from the stored values, so they matter only to the running one.
        liveModel->GateThreshold = 60;
        liveModel->LFGain = 200;
        liveModel->Phase_ON = 1;
        // Start is not pressed here, so the legend is made visible by hand before the running
        // picture is taken.
        editor().framework.giantLegend.setVisible (true);
        tick (true);
        EXPECT_TRUE (saveScreenshot (editor(), "6420_running_" + size));
    }
}
