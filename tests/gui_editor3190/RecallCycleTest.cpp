// The recall cycle of the 3190 editor against a simulated unit: opening,
// Start with its settings packet, the highlight moving from pot to pot,
// "UNIT RESET" with "(Reset)" and the auto-stop, and the paths that must not
// hang or crash.

#include "EditorFixture.h"

using namespace editortest;

namespace
{
    // Steps by pot index, except the 140, which is the raw attack time. None is 0, so a value left
    // at zero cannot pass for a stored one.
    const Pots restingPots { 4, 1, 140, 2, 7, 3, 2, 1 };
}

//==============================================================================
TEST_F (Editor3190Fixture, OpenedEditorShowsEveryPotAtItsStoredPosition)
{
    // Until a recall runs, the editor shows the store and not the unit. Each pot of the unit is
    // turned away from its stored step, so a live reading that got into a display would show up
    // below.
    auto& unit = attachPaired (restingPots, { false, false, true, true, false });
    turnSimPots (unit, { 9, 3, 30, 0, 12, 8, 0, 2 });   // the unit is elsewhere
    open();

    for (int i = 0; i < Vesk3190Edit::numPots; ++i)
    {
        auto* pot = editor().potDisplays[i];
        EXPECT_TRUE (pot->isVisible()) << i;
        EXPECT_FALSE (pot->highlighted) << i;
        EXPECT_EQ (pot->storedValue, restingPots[(size_t) i]) << i;
        // The live value equals the stored one although the unit reports other positions, so no
        // pot looks changed before Start.
        EXPECT_EQ (pot->liveValue, restingPots[(size_t) i]) << i;
    }

    std::vector<int> lit;

    for (int i = 0; i < Vesk3190Edit::numSwitches; ++i)
        lit.push_back (editor().switchDisplays[i]->stateIndex);

    // An indicator shows state 3 for a switch that is on and 0 for one that is off; compressor and
    // meter-in are at index 2 and 3.
    EXPECT_EQ (lit, (std::vector<int> { 0, 0, 3, 3, 0 }));
    EXPECT_FALSE (frame().giantLegend.isVisible());
    EXPECT_EQ (frame().startButton.getButtonText(), "Start");
    EXPECT_TRUE (packetsWith (unit, UnitCommand::setSwitches).empty());   // opening sends no settings
}

TEST_F (Editor3190Fixture, StartSendsTheStoredSwitchesAfterStartStreaming)
{
    auto& unit = attachPaired (restingPots, { false, false, true, true, false });
    open();
    // Drops what opening sent, so that the first packet looked at below is the first one Start
    // caused.
    unit.clearReceivedPackets();

    start();

    const auto codes = commandCodes (unit);
    // The two codes below are read by index, so the test must end here if fewer packets came.
    ASSERT_GE (codes.size(), 2u);
    EXPECT_EQ (codes[0], 7);
    EXPECT_EQ (codes[1], 1);

    const auto packets = packetsWith (unit, UnitCommand::setSwitches);
    ASSERT_EQ (packets.size(), 1u);
    const auto& p = packets[0];
    // Byte 2 counts the packets. The cast back to eight bits lets the expected number wrap from
    // 255 to 0 as the byte itself does.
    EXPECT_EQ (p[2], (juce::uint8) (unit.getReceivedPackets()[0][2] + 1));   // next sequence number
    // Bytes 3 to 13 are compared. Byte 7 carries the switch byte, 0x70 + 0x04 for the compressor +
    // 0x80 for meter-in = 0xF4, and the others stay 0.
    EXPECT_EQ (std::vector<int> (p.begin() + 3, p.begin() + 14),
               (std::vector<int> { 0, 0, 0, 0, 0xF4, 0, 0, 0, 0, 0, 0 }));

    // the unit took them: compressor and meter-in on, the others off
    EXPECT_EQ ((std::array<bool, 5> { unit.getSwitch (0), unit.getSwitch (1), unit.getSwitch (2),
                                      unit.getSwitch (3), unit.getSwitch (4) }),
               (std::array<bool, 5> { false, false, true, true, false }));

    EXPECT_EQ (frame().startButton.getButtonText(), "Stop");
    EXPECT_TRUE (frame().startButton.buttonPicture == frame().stopPicture);
    EXPECT_FALSE (editor().UnitCombo.isEnabled());
    EXPECT_TRUE (main->isTimerRunning (VeskRecall::editorRefreshTimerId));
}

TEST_F (Editor3190Fixture, HighlightMovesToTheNextDifferingPot)
{
    // attachPaired leaves the simulated knobs at the stored steps, so only the two pots changed
    // below differ.
    auto& unit = attachPaired (restingPots);
    auto live = restingPots;
    live[1] = 3;      // limit recovery
    live[4] = 12;     // compressor threshold
    turnSimPots (unit, live);
    open();
    start();

    EXPECT_EQ (shownPots(), (std::vector<int> { 1, 4 }));
    // Both differing pots are shown but only one is highlighted, the one with the lower index. The
    // large knob and the legend follow that pot.
    EXPECT_EQ (highlightedPots(), (std::vector<int> { 1 }));
    EXPECT_EQ (frame().highlightedPot, 1);

    auto& view = frame().glView;
    EXPECT_TRUE (view.hasValues.load());
    // The first five are the settings of pot 1's large knob; the last two are its stored step 1
    // and the unit's step 3.
    EXPECT_EQ ((std::array<int, 7> { view.knobKind, view.minValue, view.maxValue, view.startAngle, view.endAngle,
                                     view.storedValue, view.liveValue }),
               (std::array<int, 7> { OpenGLComponent::switchKnob, 0, 3, 135, 225, 1, 3 }));
    EXPECT_EQ (frame().giantLegend.getText(), "LIMIT RECOVERY");
    EXPECT_TRUE (frame().giantLegend.isVisible());
    // The view has left its parking place below the editor for the middle area of the small
    // layout.
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (520, 0, 400, 400));

    // the live knob on a differing pot shows the unit's position, the marker the store's
    EXPECT_EQ (editor().potDisplays[4]->liveValue, 12);
    EXPECT_EQ (editor().potDisplays[4]->storedValue, 7);

    // Turns pot 1 back to its stored step, reading 85. The highlight can move only after the unit
    // has reported this and a refresh has read it, hence the wait.
    unit.setPotReading (1, readingForStep (1, 1));
    ASSERT_TRUE (pumpUntil ([&] { return frame().highlightedPot == 4; }));

    EXPECT_EQ (shownPots(), (std::vector<int> { 4 }));
    EXPECT_EQ (highlightedPots(), (std::vector<int> { 4 }));
    EXPECT_EQ ((std::array<int, 5> { view.knobKind, view.minValue, view.maxValue, view.startAngle, view.endAngle }),
               (std::array<int, 5> { OpenGLComponent::switchKnob, 0, 15, 50, 295 }));
    EXPECT_EQ (frame().giantLegend.getText(), "COMPRESS THRESHOLD");
    EXPECT_EQ ((int) view.liveValue, 12);
}

TEST_F (Editor3190Fixture, AttackTimeOneOffCountsAsBack)
{
    struct Case { int stored, reading; bool shown; };

    // The reading stays at 120. Stored 121 is one off and counts as back; stored 122 is two off
    // and must be shown.
    for (auto c : { Case { 121, 120, false }, Case { 122, 120, true } })
    {
        SCOPED_TRACE (c.stored);
        auto pots = restingPots;
        pots[2] = c.stored;

        // Both cases share one main component, so the unit list and the combo boxes are emptied
        // before the next unit is added. The boxes are cleared without a notification, so that
        // this does not count as choosing a unit.
        main->unitList.clear();
        for (auto* combo : allCombos())
            combo->clear (juce::dontSendNotification);

        auto& unit = attachPaired (pots);
        // Set directly, since this pot's reading is its value and needs no step table.
        unit.setPotReading (2, (juce::uint8) c.reading);
        open ((int) main->unitList.size() - 1);
        start();

        EXPECT_EQ (shownPots(), c.shown ? std::vector<int> { 2 } : std::vector<int> {});

        if (c.shown)
        {
            EXPECT_EQ (highlightedPots(), (std::vector<int> { 2 }));
            EXPECT_EQ (frame().glView.knobKind.load(), (int) OpenGLComponent::greyKnob);
            EXPECT_EQ (frame().giantLegend.getText(), "ATTACK TIME");
        }

        // The start button also stops. The next case empties the unit list, which must not happen
        // under a running recall.
        click (frame().startButton);   // stop
        ASSERT_EQ (main->appMode, appModeStopped);
    }
}

//==============================================================================
TEST_F (Editor3190Fixture, AllMatchingAtOnceResetsMarksOnceAndStopsTwoSecondsLater)
{
    auto& unit = attachPaired (restingPots);
    open();
    unit.clearReceivedPackets();

    // The button is clicked directly, because start() also waits for reports and refreshes, and
    // that time would be missing from the measurement below.
    click (frame().startButton);
    ASSERT_TRUE (pumpUntil ([&] { return frame().resetReported; }));
    // Taken once the test has seen the flag, so a little after the reset itself. The measured time
    // can therefore come out short of two seconds, which is why the lower bound is only 1500 ms.
    const auto resetAt = juce::Time::getMillisecondCounter();
    EXPECT_EQ (frame().giantLegend.getText(), "UNIT RESET");

    EXPECT_TRUE (shownPots().empty());
    // With no pot differing there is nothing to draw in the large knob, yet the legend stays on
    // show for "UNIT RESET".
    EXPECT_FALSE (frame().glView.hasValues.load());
    EXPECT_TRUE (frame().giantLegend.isVisible());

    for (auto* combo : allCombos())
        EXPECT_EQ (combo->getItemText (0), "3190/R(Reset)");

    // A JUCE combo box keeps its displayed text apart from its items, so the marked item alone
    // would not prove that the user sees the mark.
    EXPECT_EQ (editor().UnitCombo.getText(), "3190/R(Reset)");

    // the recall runs on until the auto-stop (it stops no sooner than below)
    EXPECT_EQ (main->appMode, appModeRunning);
    EXPECT_TRUE (editor().isTimerRunning (EditorFramework::autoStopTimerId));
    EXPECT_TRUE (packetsWith (unit, UnitCommand::stopStreaming).empty());

    ASSERT_TRUE (pumpUntil ([&] { return main->appMode == appModeStopped; }, 10000));
    const auto stoppedAfter = (int) (juce::Time::getMillisecondCounter() - resetAt);
    EXPECT_GE (stoppedAfter, 1500);

    // The mode can change before the stop packet has reached the unit, so the packet is waited
    // for.
    ASSERT_TRUE (pumpUntil ([&] { return ! packetsWith (unit, UnitCommand::stopStreaming).empty(); }));
    EXPECT_FALSE (unit.isStreaming());
    EXPECT_EQ (frame().startButton.getButtonText(), "Start");
    EXPECT_TRUE (frame().startButton.buttonPicture == frame().startPicture);
    EXPECT_TRUE (editor().UnitCombo.isEnabled());
    EXPECT_FALSE (frame().giantLegend.isVisible());
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::editorRefreshTimerId));

    // a second run marks the unit again, but the text keeps one "(Reset)"
    start();
    ASSERT_TRUE (pumpUntil ([&] { return frame().resetReported; }));

    for (auto* combo : allCombos())
        EXPECT_EQ (combo->getItemText (0), "3190/R(Reset)");
}

TEST_F (Editor3190Fixture, ResetGoesToTheUnitWhoseRecallEnded)
{
    // two units with the same text: only the one recalled is marked
    attachPaired (restingPots);
    // With equal texts, a search by text would find the first unit. Opening index 1 shows that the
    // mark goes by position.
    attachPaired (restingPots);
    open (1);
    start();

    ASSERT_TRUE (pumpUntil ([&] { return frame().resetReported; }));

    for (auto* combo : allCombos())
    {
        EXPECT_EQ (combo->getItemText (0), "3190/R");
        EXPECT_EQ (combo->getItemText (1), "3190/R(Reset)");
    }

    // Item ids are the unit index plus one, so id 2 is the unit at index 1.
    EXPECT_EQ (editor().UnitCombo.getSelectedId(), 2);
    ASSERT_TRUE (delivered());
    EXPECT_EQ (main->selectedUnit, 1);   // the list's own notification switched nothing
}

TEST_F (Editor3190Fixture, PotTurnedAwayDuringTheCountdownCancelsTheStop)
{
    auto& unit = attachPaired (restingPots);
    open();
    start();
    ASSERT_TRUE (pumpUntil ([&] { return frame().resetReported; }));
    EXPECT_EQ (frame().giantLegend.getText(), "UNIT RESET");

    // The stored step of this pot is 3, so step 9 ends the match while the countdown is running.
    unit.setPotReading (5, readingForStep (5, 9));
    ASSERT_TRUE (pumpUntil ([&] { return frame().highlightedPot == 5; }));
    EXPECT_EQ (frame().giantLegend.getText(), "GAIN MAKEUP");
    // The timer has to be gone, not just outrun: left running, it would stop a recall that has a
    // pot to turn back.
    EXPECT_FALSE (editor().isTimerRunning (EditorFramework::autoStopTimerId));

    ASSERT_TRUE (outlast (EditorFramework::autoStopDelayMs, "the time the recall would have stopped in"));
    // Fresh reports after the wait show that the unit is still being read, so the running mode is
    // not just a leftover value.
    ASSERT_TRUE (furtherReports (main->currentReader.get()));
    EXPECT_EQ (main->appMode, appModeRunning);
    EXPECT_EQ (shownPots(), (std::vector<int> { 5 }));

    // Back at the stored step the legend returns and a new countdown begins, which this time runs
    // out and stops the recall.
    unit.setPotReading (5, readingForStep (5, 3));
    ASSERT_TRUE (pumpUntil ([&] { return frame().giantLegend.getText() == "UNIT RESET"; }));
    EXPECT_EQ (editor().UnitCombo.getItemText (0), "3190/R(Reset)");
    ASSERT_TRUE (pumpUntil ([&] { return main->appMode == appModeStopped; }, 10000));
}

TEST_F (Editor3190Fixture, TextThatHoldsResetAlreadyGetsNoSecond)
{
    // The text here ends in the mark from the start, with other words before it, so the check for
    // an existing mark cannot rely on the plain "3190/R".
    attachPaired (restingPots, {}, "3190/R [Comp](Reset)");
    open();
    start();

    ASSERT_TRUE (pumpUntil ([&] { return frame().resetReported; }));

    for (auto* combo : allCombos())
        EXPECT_EQ (combo->getItemText (0), "3190/R [Comp](Reset)");
}

//==============================================================================
TEST_F (Editor3190Fixture, UnitListIsIgnoredWhileRunning)
{
    auto& unit = attachPaired (restingPots);
    attachPaired (restingPots);
    // Pot 0 is at step 1 and stored at 4. Without a differing pot the recall would reset and stop
    // by itself, and the list would no longer be locked.
    turnSimPots (unit, { 1, 1, 140, 2, 7, 3, 2, 1 });
    open (0);
    start();

    // A disabled combo box refuses the user's clicks but not a call from code, so this reaches the
    // handler and tests its own check of the running mode.
    editor().UnitCombo.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_TRUE (delivered());
    ASSERT_TRUE (refreshes());

    EXPECT_EQ (main->appMode, appModeRunning);
    EXPECT_EQ (main->selectedUnit, 0);
    EXPECT_EQ (main->shownUnitIndex, 0);
    EXPECT_TRUE (unit.isStreaming());
}

TEST_F (Editor3190Fixture, UnitListSwitchesUnitsWhenStopped)
{
    auto& first = attachPaired (restingPots);
    auto& second = attachPaired (restingPots);
    open (0);
    // Only the stop packets caused by switching units are to be counted below.
    first.clearReceivedPackets();

    editor().UnitCombo.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return second.isStreaming(); }));

    EXPECT_EQ (main->selectedUnit, 1);
    EXPECT_FALSE (first.isStreaming());
    EXPECT_EQ (packetsWith (first, UnitCommand::stopStreaming).size(), 2u);   // the list's, then selectUnit's
    EXPECT_TRUE (editor().isVisible());
}

TEST_F (Editor3190Fixture, SizeButtonWhileStoppedShowsAnEmptyLargeKnob)
{
    attachPaired (restingPots);
    open();

    click (frame().sizeButton);

    EXPECT_TRUE (main->largeWindow);
    EXPECT_EQ (editor().getWidth(), 2001);
    // One and a half times the small place of 520 and 400, checked again after the second click.
    EXPECT_EQ (frame().glView.getBounds(), juce::Rectangle<int> (780, 0, 600, 600));
    // Nothing runs, so the resize must place the view without giving it values to draw.
    EXPECT_FALSE (frame().glView.hasValues.load());
    EXPECT_EQ (editor().potDisplays[0]->getWidth(), 112);

    click (frame().sizeButton);
    EXPECT_EQ (editor().getWidth(), 1334);
    EXPECT_EQ (frame().glView.getBounds(), juce::Rectangle<int> (520, 0, 400, 400));
}

TEST_F (Editor3190Fixture, StopHomeAndExitFinishWithAStalledUnit)
{
    enum Action { stop, home, exitApp };

    for (auto action : { stop, home, exitApp })
    {
        SCOPED_TRACE ((int) action);
        main->unitList.clear();
        main->storeUnits.clear();

        for (auto* combo : allCombos())
            combo->clear (juce::dontSendNotification);

        auto& unit = attachPaired (restingPots);
        // Step 10 against the stored 4 keeps a pot differing, so the auto-stop cannot end the
        // recall before the action does.
        unit.setPotReading (0, readingForStep (0, 10));
        open ((int) main->unitList.size() - 1);
        start();

        unit.setStalled (true);
        ASSERT_TRUE (refreshes());    // the recall runs on into the stall

        const auto before = juce::Time::getMillisecondCounter();

        // The methods are called directly rather than through click(), whose own wait for the
        // messages to be handled would be counted in the measured time.
        switch (action)
        {
            case stop:    editor().stopRecall(); break;
            case home:    editor().goHome(); break;
            case exitApp: editor().exitApplication(); break;
        }

        const auto took = (int) (juce::Time::getMillisecondCounter() - before);
        EXPECT_LT (took, 30000);   // 11 waits of 25 ms, and deleting a reader stuck in its write: bounded, loosely

        EXPECT_EQ (frame().startButton.getButtonText(), "Start");
        EXPECT_FALSE (main->isTimerRunning (VeskRecall::editorRefreshTimerId));

        switch (action)
        {
            // Stop leaves the editor open and keeps the reader, so that a new recall can start;
            // Home and exit both let the reader go.
            case stop:
                EXPECT_EQ (main->appMode, appModeStopped);
                EXPECT_NE (main->currentReader, nullptr);
                EXPECT_TRUE (editor().isVisible());
                break;
            case home:
                EXPECT_EQ (main->appMode, appModeMainView);
                EXPECT_EQ (main->currentReader, nullptr);
                EXPECT_FALSE (editor().isVisible());
                EXPECT_EQ (frame().glView.getBounds(), EditorFramework::hiddenGlViewBounds());
                break;
            case exitApp:
                EXPECT_EQ (main->currentReader, nullptr);
                EXPECT_EQ (quitCount, 1);
                break;
        }

        // The unit answers again before the next case empties the lists and plugs in another one.
        unit.setStalled (false);
    }
}

TEST_F (Editor3190Fixture, HomeStopsTheRunningRecallAndTheUnit)
{
    auto& unit = attachPaired (restingPots);
    // Pot 3 is stored at step 2, so at step 4 it keeps the recall running until Home is clicked.
    unit.setPotReading (3, readingForStep (3, 4));
    open();
    start();
    unit.clearReceivedPackets();

    click (frame().homeButton);

    EXPECT_EQ (main->appMode, appModeMainView);
    EXPECT_EQ (main->currentReader, nullptr);
    EXPECT_FALSE (editor().isVisible());
    EXPECT_FALSE (unit.isStreaming());
    EXPECT_EQ (commandCodes (unit), (std::vector<int> { 8, 8 }));   // the stop, then Home's own
    EXPECT_EQ (frame().startButton.getButtonText(), "Start");
}

//==============================================================================
TEST_F (Editor3190Fixture, MissingPartsShowNothingWrongAndNeverCrash)
{
    struct Case
    {
        const char* what;
        // Run after the editor has been opened normally, so the part goes missing beneath an
        // editor that is already in use.
        std::function<void (VeskRecall&)> breakIt;
        bool potsShown;
    };

    // Pots are drawn from the stored model, so losing the reader alone leaves them on show. In the
    // other cases no model can be reached through the selected index, and they must be hidden.
    const Case cases[] =
    {
        { "no reader",       [] (VeskRecall& m) { m.currentReader.reset(); },               true },
        { "no stored model", [] (VeskRecall& m) { m.unitList[0].storeModel = nullptr; },    false },
        { "stale index",     [] (VeskRecall& m) { m.selectedUnit = 7; },                     false },
        { "empty list",      [] (VeskRecall& m) { m.unitList.clear(); },                     false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        main->unitList.clear();
        main->storeUnits.clear();

        for (auto* combo : allCombos())
            combo->clear (juce::dontSendNotification);

        auto& unit = attachPaired (restingPots);
        // The list was just emptied, so this opens index 0, the entry that the "no stored model"
        // case breaks.
        open ((int) main->unitList.size() - 1);
        c.breakIt (*main);
        unit.clearReceivedPackets();

        editor().openForUnit();
        EXPECT_EQ (! shownPots().empty(), c.potsShown);

        click (frame().startButton);
        EXPECT_NE (main->appMode, appModeRunning);
        EXPECT_EQ (frame().startButton.getButtonText(), "Start");
        // Called by hand, as the refresh timer would call it, to show that a refresh without a
        // running recall leaves the large knob empty.
        editor().handleUpdate3190();
        EXPECT_FALSE (frame().glView.hasValues.load());
        EXPECT_TRUE (packetsWith (unit, UnitCommand::setSwitches).empty());

        // Two clicks go to large and back, so each case ends at the size it began with.
        click (frame().sizeButton);
        click (frame().sizeButton);
        click (frame().homeButton);
        EXPECT_EQ (main->appMode, appModeMainView);
    }

    // an editor no main component owns
    Vesk3190Edit lone;
    // Each of these calls has to notice that there is no main component and return. The timer
    // callback is called directly, as if the auto-stop had run out.
    lone.openForUnit();
    lone.startRecall();
    lone.handleUpdate3190();
    lone.stopRecall();
    lone.goHome();
    lone.exitApplication();
    lone.timerCallback (EditorFramework::autoStopTimerId);
    EXPECT_EQ (lone.framework.startButton.getButtonText(), "Start");
}
