// The dual-EQ editor: recalls on the simulated rack from start to
// "UNIT RESET", the channel copy, and the comparison rules of one tick.

#include "../gui_editor6420/EditorRig.h"

#include "sim/Sim6430.h"
#include "units/C6430.h"
#include "PixelChecks.h"

using namespace editortest;
using pixels::samePixels;
using pixels::darkest;

namespace
{
    using Field = juce::uint8 C6430::*;

    /** Puts a model where the simulated 6430 starts: every pot 128, every
        switch off. */
    void resetLikeTheSimulatedUnit (C6430& m)
    {
        juce::uint8 payload[Outboard::replyDataSize] = {};

        // Pot k sits at byte 6 + 2k, so pot 0 is byte 6 and pot 25 is byte 56. The other bytes
        // stay zero, which is what leaves every switch off.
        for (int k = 0; k < C6430::numPots; ++k)
            payload[6 + 2 * k] = 128;

        // Turned off before the decode so that this single reply lands each pot on exactly 128. It
        // stays off in the model afterwards.
        m.smoothingOn = false;
        m.decodeReply (payload);
    }

    // switchAt order of a channel's fields, and potAt order of a few pots
    const Field ch1Switches[] = { &C6430::CH1_EQ_On, &C6430::CH1_Hi_Pass_On, &C6430::CH1_Lo_Pass_On, &C6430::CH1_Lf_Q_On,
                                  &C6430::CH1_LF_Shelf_On, &C6430::CH1_Hf_Q_On, &C6430::CH1_Hf_Shelf_On };
}

//==============================================================================
class Editor6430  : public EditorRig
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the lines below already use the rack and the
        // main component.
        EditorRig::SetUp();

        auto live = std::make_unique<C6430>();
        auto stored = std::make_unique<C6430>();
        // Only the stored model is given the simulated unit's start values here. The live one
        // waits for a report, or for openWithoutUnit().
        resetLikeTheSimulatedUnit (*stored);
        // Both raw pointers are taken before the moves below, after which the unique_ptrs are
        // empty.
        liveModel = live.get();
        storedModel = stored.get();

        // The cast is to a reference, so a simulated unit of another type throws here instead of
        // leaving a null pointer for the tests to trip over.
        sim = &dynamic_cast<Sim6430&> (attach (unitprotocol::type6430, std::move (live), std::move (stored)));
        fillLists ("6430 [Drums]");
        main->selectedUnit = 0;
        main->shownUnitIndex = 0;
    }

    void openOnTheRack()
    {
        main->openEditor6430();
        editor().setSizeMode (sizeModeSmall);
    }

    // Opens the page with the live model filled by hand, so that a test can set both models and
    // run single comparisons through tick().
    void openWithoutUnit()
    {
        main->appMode = appModeStopped;
        editor().setVisible (true);
        editor().setSizeMode (sizeModeSmall);
        // Overwrites whatever a test put in the live model before this call, so live values must
        // be set after it. Stored values are left alone.
        resetLikeTheSimulatedUnit (*liveModel);
        editor().openForUnit();
    }

    // Runs one refresh synchronously. The mode is set first because the handler treats a stopped
    // page and a running recall differently.
    void tick (bool running)
    {
        main->appMode = running ? appModeRunning : appModeStopped;
        editor().handleUpdate6430();
    }

    Vesk6430Edit& editor()      { return *main->edit6430; }
    juce::String legend()       { return editor().framework.giantLegend.getText(); }
    // Calls the handler directly instead of going through a mouse click, so the effect can be
    // checked on the next line. The start button toggles: a second press stops the recall.
    void press (juce::Button& b) { editor().buttonClicked (&b); }

    // These three pointers do not own what they point to. The models were handed over to attach()
    // in SetUp().
    Sim6430* sim = nullptr;
    C6430* liveModel = nullptr;
    C6430* storedModel = nullptr;
    ModalAnswerer answerer;
};

//==============================================================================
TEST_F (Editor6430, RecallLeadsFromPotToPotUntilUnitResetThenStopsItself)
{
    // Every pot not named here is stored at 128, where the simulated unit already stands, so these
    // two are the only pots the recall has to ask for. Channel 1 holds pots 0 to 12 and channel 2
    // pots 13 to 25.
    storedModel->CH1_LoPass = 90;         // pot 2
    storedModel->CH2_HF_Gain = 200;       // pot 25
    storedModel->CH1_EQ_On = 1;           // switch 0
    storedModel->CH2_Hf_Shelf_On = 1;     // switch 13

    openOnTheRack();
    auto& ed = editor();
    press (ed.framework.startButton);
    EXPECT_FALSE (ed.copy1To2Button.isEnabled());

    // the stored switches reach the unit
    ASSERT_TRUE (pumpUntil ([this] { return sim->getSwitch (0) && sim->getSwitch (13); }));

    ASSERT_TRUE (pumpUntil ([&] { return ed.framework.highlightedPot == 2; }));
    EXPECT_EQ (legend(), "CH1 LO PASS");
    EXPECT_EQ (ed.framework.glView.knobKind.load(), OpenGLComponent::blueKnob);

    // One step off the stored 90 on purpose: a difference of 1 counts as matched, so the recall
    // must move on to pot 25.
    sim->setPot (2, 91);
    ASSERT_TRUE (pumpUntil ([&] { return ed.framework.highlightedPot == 25; }));
    EXPECT_EQ (legend(), "CH2 HI GAIN");
    EXPECT_EQ (ed.framework.glView.knobKind.load(), OpenGLComponent::redKnob);

    sim->setPot (25, 200);
    ASSERT_TRUE (pumpUntil ([&] { return legend() == "UNIT RESET"; }));
    EXPECT_EQ (ed.UnitCombo.getItemText (0), "6430 [Drums](Reset)");

    for (int i = 0; i < Vesk6430Edit::numSwitches; ++i)
        EXPECT_FALSE (ed.switchItems[(size_t) i]->isVisible()) << i;

    // Nobody presses Stop here. The recall has to end by itself once the reset has been reported,
    // hence the explicit time limit.
    ASSERT_TRUE (pumpUntil ([this] { return main->appMode == appModeStopped; }, 10000));
    EXPECT_EQ (ed.framework.startButton.getButtonText(), "Start");
    EXPECT_TRUE (ed.copy1To2Button.isEnabled());

    // start and stop each sent the stored switches: EQ in channel 1, HF shelf in channel 2
    ASSERT_TRUE (pumpUntil ([this] { return packetsWith (*sim, UnitCommand::setSwitches).size() == 2; }));
    const auto sent = packetsWith (*sim, UnitCommand::setSwitches);

    // Bytes 3 to 13 are the eleven data bytes. Channel 1's switches are in packet byte 6 (0x40 for
    // EQ) and channel 2's in byte 7 (0x20 for the HF shelf).
    for (auto& p : sent)
        EXPECT_EQ (std::vector<juce::uint8> (p.begin() + 3, p.begin() + 14),
                   (std::vector<juce::uint8> { 0, 0, 0, 0x40, 0x20, 0, 0, 0, 0, 0, 0 }));

    // Byte 2 counts up by one with each command, so a gap of 2 leaves room for exactly one command
    // between the two switch packets.
    EXPECT_EQ ((int) sent[1][2], (int) sent[0][2] + 2);    // the stop command came between them
}

TEST_F (Editor6430, OnlySwitchesDifferingShowsSwitchesChangedUntilTheyMatch)
{
    storedModel->CH2_Lo_Pass_On = 1;      // switch 9, an LED
    storedModel->CH1_InputTrim = 60;

    openOnTheRack();
    auto& ed = editor();
    press (ed.framework.startButton);
    // Waiting for the switch to arrive keeps the order certain: if the test turned it off earlier,
    // the packet sent by Start could turn it on again.
    ASSERT_TRUE (pumpUntil ([this] { return sim->getSwitch (9); }));

    sim->setSwitch (9, false);
    // Brings the only differing pot to its stored value, which leaves switch 9 as the sole
    // difference.
    sim->setPot (0, 60);

    ASSERT_TRUE (pumpUntil ([&] { return legend() == "SWITCHES CHANGED"; }));
    // Lets more reports go by, to show that the state holds and does not slip into a reset while a
    // switch still differs.
    ASSERT_TRUE (furtherReports (main->currentReader.get()));

    auto* item = ed.switchItems[9];
    EXPECT_EQ (item->getName(), "CH2_LoPassLED");
    EXPECT_TRUE (item->isVisible());
    EXPECT_FALSE (item->ledOn);
    // The automatic stop may only be armed after a full match. With a switch still wrong the
    // recall has to keep running.
    EXPECT_FALSE (ed.isTimerRunning (EditorFramework::autoStopTimerId));
    EXPECT_FALSE (ed.UnitCombo.getItemText (0).contains ("(Reset)"));

    sim->setSwitch (9, true);
    ASSERT_TRUE (pumpUntil ([&] { return legend() == "UNIT RESET"; }));
}

TEST_F (Editor6430, ChannelCopyChangesTheStoreAfterOkOnly)
{
    // Alternating values, with switches 1, 3 and 5 on, so that a copy shifted by one place would
    // be noticed.
    for (int i = 0; i < 7; ++i)
        storedModel->*ch1Switches[i] = (juce::uint8) (i % 2);

    storedModel->CH1_Hi_Pass = 70;      // pot 1
    storedModel->CH1_LoPass = 80;       // pot 2
    storedModel->CH2_Hi_Pass = 150;     // pot 14

    // The displays take their stored marks at opening, so pot 14 is drawn at 150 from here on. The
    // check after the copy relies on that.
    openOnTheRack();
    auto& ed = editor();

    answerer.answer = -1;    // Cancel
    press (ed.copy1To2Button);
    EXPECT_EQ (answerer.count(), 1);
    // Cancel must leave the store as it was, so channel 2 still has its own 150.
    EXPECT_EQ (storedModel->potAt (14), 150);

    answerer.answer = 1;
    press (ed.copy1To2Button);
    EXPECT_EQ (answerer.count(), 2);

    // Each channel has 13 pots in the same order, so pot k of channel 1 belongs at k + 13.
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ (storedModel->potAt (k + 13), storedModel->potAt (k)) << k;

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (storedModel->switchAt (i + 7), storedModel->switchAt (i)) << i;

    // Checked against plain numbers as well, since the loop above would also pass if channel 2 had
    // been copied over channel 1: pot 14 = 1 + 13 takes the 70, pot 15 = 2 + 13 takes the 80.
    EXPECT_EQ (storedModel->potAt (14), 70);
    EXPECT_EQ (storedModel->potAt (15), 80);
    EXPECT_EQ (ed.potDisplays[14]->storedValue, 150);    // shown at the next opening or Start

    // the next Start sends channel 2's switches as channel 1's
    press (ed.framework.startButton);
    ASSERT_TRUE (pumpUntil ([this] { return ! packetsWith (*sim, UnitCommand::setSwitches).empty(); }));
    const auto p = packetsWith (*sim, UnitCommand::setSwitches)[0];
    EXPECT_EQ (p[6], p[7]);
    // Two empty bytes would be equal too, so this makes sure that switches were really sent.
    EXPECT_NE (p[6], 0);

    // and back the other way
    press (ed.framework.startButton);    // Stop
    storedModel->CH2_LF_Gain = 33;
    // The answerer is still set to OK from above, so this copy goes through as well.
    press (ed.copy2To1Button);
    EXPECT_EQ (storedModel->CH1_LF_Gain, 33);
}

//==============================================================================
TEST_F (Editor6430, PotsWithinOneStepAreMatched)
{
    struct Case { int stored, live; bool shown; };

    // The last two rows guard against 8-bit wrap-around: 0 - 255 cut to a byte is 1, which would
    // pass for a match within one step.
    const Case cases[] = { { 100, 99, false }, { 100, 101, false }, { 100, 98, true }, { 100, 102, true },
                           { 0, 255, true }, { 255, 0, true } };

    openWithoutUnit();

    for (auto& c : cases)
    {
        storedModel->CH2_LMF_Q = (juce::uint8) c.stored;    // pot 20
        liveModel->CH2_LMF_Q = (juce::uint8) c.live;
        // The first running tick has display rules of its own, so it is ruled out here to test the
        // ordinary comparison.
        editor().framework.isFirstTick = false;
        tick (true);

        EXPECT_EQ (editor().potDisplays[20]->isVisible(), c.shown) << c.stored << " / " << c.live;
        // All other pots are equal in both models, so the highlight is either on pot 20 or on
        // none, which is -1.
        EXPECT_EQ (editor().framework.highlightedPot, c.shown ? 20 : -1) << c.stored << " / " << c.live;
        EXPECT_EQ (editor().potDisplays[20]->liveValue, c.live) << "every move is drawn";
    }

    // The last case leaves pot 20 highlighted, and a mid-band Q pot calls for the grey knob.
    EXPECT_EQ (editor().framework.glView.knobKind.load(), OpenGLComponent::greyKnob);
}

TEST_F (Editor6430, FirstRunningTickHidesEveryMatchingPotTheStoppedPageShowed)
{
    openWithoutUnit();
    liveModel->CH1_HF_KHZ = 60;     // pot 11 differs
    liveModel->CH2_LMF_Q = 129;     // pot 20 within one step
    tick (false);                   // every pot shown, as the unit has it

    auto& ed = editor();
    ASSERT_TRUE (ed.potDisplays[20]->isVisible());

    // nothing moved since: only the visibility changes
    tick (true);

    // Pot 20 was visible a moment ago and its value has not changed, so hiding it cannot depend on
    // a pot having moved.
    for (int k = 0; k < Vesk6430Edit::numPots; ++k)
        EXPECT_EQ (ed.potDisplays[k]->isVisible(), k == 11) << k;

    EXPECT_EQ (ed.framework.highlightedPot, 11);
}

TEST_F (Editor6430, FirstRunningTickShowsEverySwitchThenOnlyTheDifferingOnes)
{
    openWithoutUnit();
    auto& ed = editor();

    ed.framework.isFirstTick = true;
    // Both models agree, yet the first running tick shows all switches and reports them as
    // changed. The real comparison comes with the second tick.
    tick (true);
    EXPECT_EQ (legend(), "SWITCHES CHANGED");

    for (int i = 0; i < Vesk6430Edit::numSwitches; ++i)
        EXPECT_TRUE (ed.switchItems[(size_t) i]->isVisible()) << i;

    tick (true);
    EXPECT_EQ (legend(), "UNIT RESET");

    for (int i = 0; i < Vesk6430Edit::numSwitches; ++i)
        EXPECT_FALSE (ed.switchItems[(size_t) i]->isVisible()) << i;

    // the clip and signal LEDs have no switch: shown and unlit throughout
    for (auto* led : ed.ledDisplays)
    {
        if (led->getName().endsWith ("ClipLED") || led->getName().endsWith ("SigLED"))
        {
            EXPECT_TRUE (led->isVisible() && ! led->ledOn) << led->getName();
        }
    }

    EXPECT_TRUE (ed.badgeDisplay->isVisible());
}

TEST_F (Editor6430, StoppedPageShowsTheLiveKnobsBesideTheStoredMarks)
{
    storedModel->CH1_HF_KHZ = 200;    // pot 11
    liveModel->CH1_HF_KHZ = 120;
    openWithoutUnit();
    // Set again because openWithoutUnit() has just put the live model back to 128. The stored 200
    // was not touched.
    liveModel->CH1_HF_KHZ = 120;
    tick (false);

    auto* d = editor().potDisplays[11];
    EXPECT_TRUE (d->isVisible());
    EXPECT_EQ (d->liveValue, 120);
    EXPECT_EQ (d->storedValue, 200);
    EXPECT_FALSE (d->highlighted);
}

namespace
{
    /** How a pot display of the editor draws these two positions: a copy with
        the same look-and-feel and size, painted alone. */
    juce::Image knobDrawnAt (VeskRotary& display, int live, int stored)
    {
        // Only the two positions are set on the copy. Other state, such as the highlight, stays as
        // a new display has it.
        VeskRotary copy (display.getName());
        copy.setLookAndFeel (&display.getLookAndFeel());
        copy.setSliderStyle (display.getSliderStyle());
        copy.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        copy.setSize (display.getWidth(), display.getHeight());
        copy.liveValue = (juce::uint8) live;
        copy.storedValue = (juce::uint8) stored;
        auto image = copy.createComponentSnapshot (copy.getLocalBounds());
        copy.setLookAndFeel (nullptr);
        return image;
    }

    bool drawsAt (VeskRotary& display, int live, int stored)
    {
        return samePixels (display.createComponentSnapshot (display.getLocalBounds()), knobDrawnAt (display, live, stored));
    }
}

TEST_F (Editor6430, JustOpenedItDrawsTheStoredKnobsUntilTheUnitReportsThenFollowsIt)
{
    // the unit's pots sit at 128 (the stored model's too), but the input trim is stored at 60
    storedModel->CH1_InputTrim = 60;
    // Silenced before the editor opens, so that no report can slip in and the page has to draw
    // itself from the store alone.
    sim->setSilent (true);
    openOnTheRack();
    ASSERT_TRUE (readersWritten());    // the unit has been asked, and says nothing

    auto& ed = editor();
    ASSERT_NE (main->currentReader, nullptr);
    ASSERT_EQ (main->currentReader->getReplyCounter(), 0);

    // nothing read: every knob stands on its stored mark; none at the bottom of its scale
    EXPECT_TRUE (drawsAt (*ed.potDisplays[0], 60, 60));

    for (int k = 1; k < Vesk6430Edit::numPots; ++k)
    {
        auto& d = *ed.potDisplays[k];
        EXPECT_TRUE (drawsAt (d, 128, 128)) << k;
        // These two must differ, which proves that the picture comparison can tell a wrong knob
        // position from the right one.
        EXPECT_FALSE (drawsAt (d, 22, 128)) << k;
        EXPECT_FALSE (drawsAt (d, 0, 128)) << k;
    }

    // the first report shows where the unit's knobs are, the stopped page follows the next ones
    sim->setSilent (false);
    // The first report moves the live position of pot 0 from its stored 60 to the unit's 128,
    // while the mark stays at 60.
    ASSERT_TRUE (pumpUntil ([&] { return ed.potDisplays[0]->liveValue == 128; }));
    EXPECT_TRUE (drawsAt (*ed.potDisplays[0], 128, 60));
    EXPECT_TRUE (drawsAt (*ed.potDisplays[1], 128, 128));

    // (smoothed: the decoded value comes to rest within a step of the unit's)
    sim->setPot (3, 200);
    ASSERT_TRUE (pumpUntil ([&] { return ed.potDisplays[3]->liveValue >= 199; }));
    // Drawn against the value reached, not against 200, because the smoothed value may rest at
    // 199.
    EXPECT_TRUE (drawsAt (*ed.potDisplays[3], ed.potDisplays[3]->liveValue, 128));
    EXPECT_FALSE (ed.framework.giantLegend.isVisible());
}

TEST_F (Editor6430, ARecallStartedBeforeTheFirstReportComparesNothingUntilItComes)
{
    sim->setSilent (true);
    openOnTheRack();
    auto& ed = editor();
    press (ed.framework.startButton);
    // Several refreshes pass in running mode without a report. None of them may compare, show a
    // legend or declare a reset.
    ASSERT_TRUE (refreshes (3));

    ASSERT_EQ (main->currentReader->getReplyCounter(), 0);
    EXPECT_EQ (main->appMode, appModeRunning);
    EXPECT_FALSE (ed.framework.giantLegend.isVisible());
    EXPECT_FALSE (ed.framework.resetReported);

    for (int k = 0; k < Vesk6430Edit::numPots; ++k)
        EXPECT_TRUE (drawsAt (*ed.potDisplays[k], 128, 128)) << k;

    // the unit already matches: its first report ends the run in "UNIT RESET"
    sim->setSilent (false);
    ASSERT_TRUE (pumpUntil ([&] { return ed.framework.resetReported; }));
    EXPECT_EQ (legend(), "UNIT RESET");
    EXPECT_TRUE (ed.framework.giantLegend.isVisible());
}

TEST_F (Editor6430, TheCopyButtonsAreDrawnGreyedWhileARecallRuns)
{
    openOnTheRack();
    auto& ed = editor();

    // Each round starts and stops the recall once, so the second button also begins from a stopped
    // page.
    for (auto* button : { &ed.copy1To2Button, &ed.copy2To1Button })
    {
        const auto enabled = button->createComponentSnapshot (button->getLocalBounds());
        press (ed.framework.startButton);
        ASSERT_FALSE (button->isEnabled());
        const auto disabled = button->createComponentSnapshot (button->getLocalBounds());

        EXPECT_FALSE (samePixels (enabled, disabled));
        EXPECT_LT (darkest (enabled), 0.2f);      // black lettering
        EXPECT_GT (darkest (disabled), 0.5f);     // grey lettering and frame

        press (ed.framework.startButton);
        ASSERT_TRUE (button->isEnabled());
        EXPECT_TRUE (samePixels (enabled, button->createComponentSnapshot (button->getLocalBounds())));
    }
}

TEST_F (Editor6430, LegendsKnobKindsAndItems)
{
    // A kind of 0 means that configureBigKnob() must leave the knob as it is.
    struct Case { int pot; const char* legend; int kind; };

    // Valid pots run from 0 to 25 and -1 stands for no pot left to set. 26 and -2 lie just outside
    // on either side and get the question marks.
    const Case cases[] = { { 0, "CH1 INPUT TRIM", 3 }, { 11, "CH1 HI KHZ", 2 }, { 12, "CH1 HI GAIN", 3 },
                           { 8, "CH1 HI MID Q", 4 }, { 14, "CH2 HI PASS", 2 }, { 22, "CH2 HI Mid Hz", 2 },
                           { -1, "UNIT RESET", 0 }, { 26, "????", 0 }, { -2, "????", 0 } };

    auto& ed = editor();

    for (auto& c : cases)
    {
        EXPECT_EQ (Vesk6430Edit::potLegendText (c.pot), c.legend) << c.pot;
        // Preset to 1, a kind that no row expects, so an untouched knob can be told from one that
        // was set.
        ed.framework.glView.knobKind = 1;
        ed.configureBigKnob (c.pot);
        EXPECT_EQ (ed.framework.glView.knobKind.load(), c.kind == 0 ? 1 : c.kind) << c.pot;
    }

    const char* itemNames[] = { nullptr, "CH1_HiPassLED", "CH1_LoPassLED", "CH1_LFHiQLED", "CH1_LFShelfLED",
                                "CH1_HFHiQLED", "CH1_HFShelfLED" };

    // Starts at 1 because places 0 and 7 hold the EQ switches, which are separate displays and are
    // checked below.
    for (int i = 1; i < 7; ++i)
    {
        EXPECT_EQ (ed.switchItems[(size_t) i]->getName(), itemNames[i]);
        EXPECT_EQ (ed.switchItems[(size_t) i + 7]->getName(), juce::String (itemNames[i]).replace ("CH1", "CH2"));
    }

    EXPECT_EQ (ed.switchItems[0], ed.eqSwitchDisplays[0]);
    EXPECT_EQ (ed.switchItems[7], ed.eqSwitchDisplays[1]);
}

TEST_F (Editor6430, LayoutsPlaceTheDisplaysForEachWindow)
{
    struct Case { int mode; juce::Rectangle<int> pot0, pot1, pot25, hfHiQ2, sig1, eq2, copy2, legend; };

    // Both sizes are written out because the large layout is no exact multiple of the small one: x
    // 224 becomes 336, but 340 becomes 480.
    const Case cases[] =
    {
        { sizeModeSmall, { 224, 542, 58, 58 }, { 263, 580, 58, 58 }, { 1105, 542, 58, 58 }, { 1127, 612, 14, 14 },
          { 206, 566, 14, 14 }, { 686, 592, 33, 33 }, { 340, 500, 140, 30 }, { 592, 487, 240, 40 } },
        { sizeModeLarge, { 336, 814, 88, 88 }, { 393, 870, 88, 88 }, { 1657, 814, 88, 88 }, { 1691, 916, 20, 20 },
          { 309, 850, 20, 20 }, { 1027, 886, 50, 50 }, { 480, 750, 210, 45 }, { 885, 731, 360, 60 } },
    };

    auto& ed = editor();

    for (auto& c : cases)
    {
        ed.setSizeMode (c.mode);
        EXPECT_EQ (ed.potDisplays[0]->getBounds(), c.pot0);
        EXPECT_EQ (ed.potDisplays[1]->getBounds(), c.pot1);
        EXPECT_EQ (ed.potDisplays[25]->getBounds(), c.pot25);
        EXPECT_EQ (ed.switchItems[12]->getBounds(), c.hfHiQ2);
        EXPECT_EQ (ed.ledDisplays[1]->getBounds(), c.sig1);
        EXPECT_EQ (ed.eqSwitchDisplays[1]->getBounds(), c.eq2);
        EXPECT_EQ (ed.copy2To1Button.getBounds(), c.copy2);
        EXPECT_EQ (ed.framework.giantLegend.getBounds(), c.legend);

        const bool large = c.mode == sizeModeLarge;
        // The cast gives both branches one pointer type, so that the addresses can be compared.
        EXPECT_EQ (&ed.potDisplays[7]->getLookAndFeel(), large ? (juce::LookAndFeel*) &ed.greyKnobLarge : &ed.greyKnobSmall);
        EXPECT_EQ (&ed.potDisplays[13]->getLookAndFeel(), large ? (juce::LookAndFeel*) &ed.redKnobLarge : &ed.redKnobSmall);
        EXPECT_EQ (ed.copy1To2Button.fontHeight, large ? 27.0f : 18.0f);
    }
}

TEST_F (Editor6430, Screenshots)
{
    if (juce::SystemStats::getEnvironmentVariable ("VESK_SCREENSHOT_DIR", {}).isEmpty())
        GTEST_SKIP() << "set VESK_SCREENSHOT_DIR to write the pictures";

    storedModel->CH1_EQ_On = 1;
    storedModel->CH2_Hi_Pass_On = 1;
    storedModel->CH1_LF_Shelf_On = 1;
    storedModel->CH1_InputTrim = 60;

    for (auto mode : { sizeModeSmall, sizeModeLarge })
    {
        const juce::String size (mode == sizeModeSmall ? "small" : "large");
        // Opening again in each round resets the live model, so the gain of 200 from the small
        // running picture does not show in the large stopped one. It also selects the small size,
        // so the mode has to be set after it.
        openWithoutUnit();
        editor().setSizeMode (mode);
        tick (false);
        EXPECT_TRUE (saveScreenshot (editor(), "6430_stopped_" + size));

        liveModel->CH2_LMF_Gain = 200;
        // Shown by hand, since no Start was pressed here to bring up the legend.
        editor().framework.giantLegend.setVisible (true);
        editor().framework.isFirstTick = false;
        tick (true);
        EXPECT_TRUE (saveScreenshot (editor(), "6430_running_" + size));
    }
}
