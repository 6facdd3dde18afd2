/*
 * Runs the 6440 editor against a simulated rack and checks how a recall compares the stored
 * settings with the unit, sends the armed ones and ends. Two rule tests call the matching and lamp
 * functions directly, without a rack. The others set up a rack, mostly pair its 6440 with a stored
 * model, open the editor and press Start or move faders on the simulated unit. Since reports
 * arrive on their own schedule, a check that something stays unchanged first waits for further
 * reports or refreshes.
 */
#include "Fixture6440.h"

#include "app/UnitTypeTable.h"

using namespace test6440;

namespace
{
    /** A rack whose 6440 faders stand at 10 x channel, main mix at 100 and 120. */
    void spreadFaders (SimulatedRack& rack)
    {
        // A rack may hold other unit types; the cast gives null for those and they stay as they
        // are.
        for (int i = 0; i < rack.getNumUnits(); ++i)
        {
            if (auto* u = dynamic_cast<Sim6440*> (rack.getUnit (i)))
            {
                auto panel = u->getPanel();

                // The channel index counts from 0, so channel 1 stands at 0, channel 7 at 60 and
                // channel 16 at 150.
                for (int c = 0; c < 16; ++c)
                    panel.channels[(size_t) c].fader = rawFader (10 * c);

                panel.mainMixL = rawFader (100);
                panel.mainMixR = rawFader (120);
                u->setPanel (panel);
            }
        }
    }
}

//==============================================================================
TEST (Editor6440Rules, FadersMatchWithinOneStepOfTheClampedValues)
{
    // The stored value is limited to 214 before the comparison, and a difference of one still
    // matches. Stored 230 against live 213 is thus 214 against 213, a match, while 214 against 212
    // is two apart and fails.
    struct Case { int stored, live; bool matched; };

    const Case cases[] =
    {
        { 100, 100, true }, { 100, 101, true }, { 100, 99, true },
        { 100, 102, false }, { 100, 98, false },
        { 230, 213, true },     // stored beyond the fader: compared as 214
        { 214, 212, false },
        { 255, 214, true }, { 0, 255, false }
    };

    for (const auto& c : cases)
        EXPECT_EQ (Vesk6440Edit::faderMatches (c.stored, c.live), c.matched) << c.stored << " / " << c.live;
}

TEST (Editor6440Rules, LampsShowSoloInSoloModeAndCutOtherwise)
{
    // Lamp 0 is dark, 1 marks a soloed channel and 2 a silenced one. In cut mode the Cut flags
    // decide and Solo is ignored. In solo mode the Cut flags are ignored: with channel 2 soloed,
    // channels 1 and 3 both show 2 though only channel 1 has its Cut flag set, and with nothing
    // soloed all three stay dark.
    struct Case
    {
        const char* what;
        bool cutSoloIn;
        std::vector<int> soloed, cut;
        int lamp0, lamp1, lamp2;
    };

    const Case cases[] =
    {
        { "cut mode, channel 1 cut",         false, {},  { 0 },  2, 0, 0 },
        { "cut mode ignores solo",           false, { 1 }, {},   0, 0, 0 },
        { "solo mode, nothing soloed",       true,  {},  { 0, 2 }, 0, 0, 0 },
        { "solo mode, channel 2 soloed",     true,  { 1 }, { 0 }, 2, 1, 2 }
    };

    for (const auto& c : cases)
    {
        C6440 m;
        m.CutSoloIn = c.cutSoloIn ? 1 : 0;

        for (auto ch : c.soloed)  m.channels[(size_t) ch].Solo = 1;
        for (auto ch : c.cut)     m.channels[(size_t) ch].Cut = 1;

        EXPECT_EQ (Vesk6440Edit::lampState (m, 0), c.lamp0) << c.what;
        EXPECT_EQ (Vesk6440Edit::lampState (m, 1), c.lamp1) << c.what;
        EXPECT_EQ (Vesk6440Edit::lampState (m, 2), c.lamp2) << c.what;
    }
}

//==============================================================================
TEST_F (Fixture6440, ARecallReachesUnitResetAsTheFadersMoveBack)
{
    useRack ("6440P:Fad", [this] { spreadFaders (*rack); });
    const auto entry = entryOf (unitprotocol::type6440);
    ASSERT_GE (entry, 0);

    // The stored model starts as a copy of the unit, so exactly the two values changed here
    // differ. Channel index 3 is fader 3 of the strip, and MainMixR is fader 17, after the sixteen
    // channels and MainMixL at 16.
    pair<C6440> (entry, [this] (C6440& m)
    {
        copyUnit (m);
        m.channels[3].Level = 90;   // the unit has 30
        m.MainMixR = 60;            // the unit has 120
    }, "6440 [Fad] (Primary)");

    open (entry);
    click (frame().startButton);
    ASSERT_EQ (main->appMode, appModeRunning);
    // The caps are judged on reports that came in after Start, not on what was shown before it.
    ASSERT_TRUE (furtherReports (reader()));

    // During a recall a cap is shown only for a fader that does not match yet: 30 against 90 and
    // 120 against 60.
    EXPECT_EQ (shownCaps(), (std::vector<int> { 3, 17 }));
    EXPECT_EQ (strip().faderStoredLevels[3].load(), 90);
    EXPECT_EQ (strip().faderLiveLevels[3].load(), 30);
    EXPECT_FALSE (frame().giantLegend.isVisible());

    setFader (3, 91);   // one step off still counts
    ASSERT_TRUE (pumpUntil ([this] { return shownCaps() == std::vector<int> { 17 }; }));

    // This is the last open fader, so the match is now complete and the legend appears.
    setFader (17, 60);
    ASSERT_TRUE (pumpUntil ([this] { return frame().giantLegend.isVisible(); }));
    EXPECT_EQ (frame().giantLegend.getText(), "UNIT RESET");
    EXPECT_TRUE (shownCaps().empty());
    // The finished unit is marked by a suffix on its entry in the combo box.
    EXPECT_EQ (editor().UnitCombo.getItemText (0), "6440 [Fad] (Primary)(Reset)");

    // two seconds later the recall stops itself
    ASSERT_TRUE (pumpUntil ([this] { return main->appMode == appModeStopped; }, 10000));
    EXPECT_EQ (frame().startButton.getButtonText(), "Start");
    EXPECT_TRUE (editor().UnitCombo.isEnabled());
    // Stopping also has to tell the unit to end its streaming, which shows in the packets it
    // received.
    EXPECT_FALSE (packetsWith (faders(), UnitCommand::stopStreaming).empty());

    // stopped, the strip follows the unit again with every cap and marker shown
    EXPECT_EQ (shownCaps().size(), 18u);
    EXPECT_TRUE (strip().hasValues.load());
}

TEST_F (Fixture6440, AFaderMovedAwayDuringTheCountdownCancelsTheStop)
{
    useRack ("6440P:Fad");
    const auto entry = entryOf (unitprotocol::type6440);
    // The store is an unchanged copy of the unit, so everything matches from the start and the
    // countdown begins without a fader being moved.
    pair<C6440> (entry, [this] (C6440& m) { copyUnit (m); }, "6440");

    open (entry);
    click (frame().startButton);
    ASSERT_TRUE (pumpUntil ([this] { return frame().giantLegend.isVisible(); }));

    // Moves a matched fader off its stored value while the countdown is running.
    setFader (5, 50);
    ASSERT_TRUE (pumpUntil ([this] { return ! frame().giantLegend.isVisible(); }));
    // Waits out the full delay of the automatic stop; checking the mode any sooner would pass even
    // with the stop still pending.
    ASSERT_TRUE (outlast (EditorFramework::autoStopDelayMs, "the time the recall would have stopped in"));
    ASSERT_TRUE (furtherReports (reader()));

    EXPECT_EQ (main->appMode, appModeRunning);
    EXPECT_EQ (shownCaps(), (std::vector<int> { 5 }));

    // "(Reset)" was given once, and stays once
    EXPECT_EQ (editor().UnitCombo.getItemText (0), "6440(Reset)");
}

//==============================================================================
TEST_F (Fixture6440, ArmedSettingsReachTheUnitOncePerRun)
{
    useRack ("6440P:Fad");
    const auto entry = entryOf (unitprotocol::type6440);

    // Pfl becomes the post-fader bit and DO the post-cut bit of the routing packet, while Cut,
    // Solo and CutSoloIn travel together in the setSwitches packet. The indices count from 0, so
    // channels[9] is channel 10.
    pair<C6440> (entry, [this] (C6440& m)
    {
        copyUnit (m);
        m.channels[2].Cut = 1;
        m.channels[9].Solo = 1;
        m.CutSoloIn = 1;
        m.channels[0].Pfl = 1;
        m.channels[0].DO = 1;
        m.channels[15].Pfl = 1;
    }, "6440");

    open (entry);
    EXPECT_TRUE (editor().recallCutSoloArmed);     // no 6460 of the role
    EXPECT_TRUE (editor().recallDirectOutputsArmed);
    // Clears what opening the editor may have sent, so the counts below cover only the runs.
    faders().clearReceivedPackets();

    click (frame().startButton);
    ASSERT_TRUE (pumpUntil ([this] { return faders().getPanel().channels[15].postFader; }));
    ASSERT_TRUE (waitUntil ([this] { return ! packetsWith (faders(), UnitCommand::setSwitches).empty(); }, "the cut and solo packet"));
    // Later reports bring further refreshes. Had the settings stayed armed, a second packet would
    // show up in the counts below.
    ASSERT_TRUE (furtherReports (reader()));    // and nothing more of either

    const auto cutSolo = packetsWith (faders(), UnitCommand::setSwitches);
    const auto routing = packetsWith (faders(), UnitCommand::unitSetup, (int) SetupCode::directOutputs);
    ASSERT_EQ (cutSolo.size(), 1u);
    ASSERT_EQ (routing.size(), 1u);

    // One bit per channel, the lowest channel of a group in bit 0. Channel 10 is the second of its
    // group and gives 0x02, channel 3 is the third of its group and gives 0x04.
    EXPECT_EQ (cutSolo[0][6], 0x00);   // solo 1-8
    EXPECT_EQ (cutSolo[0][7], 0x02);   // solo 9-16: channel 10
    EXPECT_EQ (cutSolo[0][8], 0x04);   // cut 1-8: channel 3
    EXPECT_EQ (cutSolo[0][10], 0x01);  // cut/solo in
    // Channels 1 and 16 are post-fader, giving 0x01 in byte 4 and 0x80 in byte 5; the post-cut of
    // channel 1 is 0x01 in byte 6.
    EXPECT_EQ (routing[0][4], 0x01);
    EXPECT_EQ (routing[0][5], 0x80);
    EXPECT_EQ (routing[0][6], 0x01);

    const auto panel = faders().getPanel();
    EXPECT_TRUE (panel.channels[2].cut);
    EXPECT_TRUE (panel.channels[9].solo);
    EXPECT_TRUE (panel.cutSoloIn);
    EXPECT_TRUE (panel.channels[0].postCut);

    // Sending disarms the setting, and the toggle shows it.
    EXPECT_FALSE (editor().recallCutSoloButton.getToggleState());
    EXPECT_FALSE (editor().recallDirectOutputsButton.getToggleState());

    // re-armed by hand during the run: sent once more at the next refresh
    click (editor().recallDirectOutputsButton);
    ASSERT_TRUE (waitUntil ([this] { return packetsWith (faders(), UnitCommand::unitSetup, (int) SetupCode::directOutputs).size() >= 2; },
                            "the re-armed routing sent"));
    ASSERT_TRUE (furtherReports (reader()));
    EXPECT_EQ (packetsWith (faders(), UnitCommand::unitSetup, (int) SetupCode::directOutputs).size(), 2u);
    // Arming one setting again must not resend the other.
    EXPECT_EQ (packetsWith (faders(), UnitCommand::setSwitches).size(), 1u);

    // a stop re-arms both for the next run
    click (frame().startButton);
    // The same button stops a running recall.
    EXPECT_EQ (main->appMode, appModeStopped);
    EXPECT_TRUE (editor().recallCutSoloArmed);
    EXPECT_TRUE (editor().recallDirectOutputsArmed);

    click (frame().startButton);
    // The packets were not cleared in between, so the counts are totals. Cut and solo went out
    // once per run, making 2; the routing went out once in each run and once re-armed by hand,
    // making 3.
    ASSERT_TRUE (waitUntil ([this] { return packetsWith (faders(), UnitCommand::setSwitches).size() >= 2
                                             && packetsWith (faders(), UnitCommand::unitSetup, (int) SetupCode::directOutputs).size() >= 3; },
                            "both armed settings sent in the second run"));
    ASSERT_TRUE (furtherReports (reader()));
    EXPECT_EQ (packetsWith (faders(), UnitCommand::setSwitches).size(), 2u);
    EXPECT_EQ (packetsWith (faders(), UnitCommand::unitSetup, (int) SetupCode::directOutputs).size(), 3u);
}

TEST_F (Fixture6440, TogglesSwitchedOffBeforeStartSendNothing)
{
    useRack ("6440P:Fad");
    const auto entry = entryOf (unitprotocol::type6440);
    // The stored cut on channel 5 differs from the unit, so an unwanted send would also show on
    // the unit's panel at the end.
    pair<C6440> (entry, [this] (C6440& m) { copyUnit (m); m.channels[4].Cut = 1; }, "6440");

    open (entry);
    // Opening the editor arms both settings, so one click on each switches it off.
    click (editor().recallCutSoloButton);
    click (editor().recallDirectOutputsButton);
    EXPECT_FALSE (editor().recallCutSoloArmed);
    EXPECT_FALSE (editor().recallDirectOutputsArmed);
    faders().clearReceivedPackets();

    click (frame().startButton);
    ASSERT_TRUE (furtherReports (reader()));

    EXPECT_TRUE (packetsWith (faders(), UnitCommand::setSwitches).empty());
    EXPECT_TRUE (packetsWith (faders(), UnitCommand::unitSetup, (int) SetupCode::directOutputs).empty());
    EXPECT_FALSE (faders().getPanel().channels[4].cut);
}

TEST_F (Fixture6440, WithA6460OfTheRoleOnlyTheDirectOutputsAreArmed)
{
    // With a 6460 in the same role the editor leaves cut and solo unarmed, so only the routing is
    // expected to go out.
    useRack ("6460P:Mix,6440P:Fad");
    const auto entry = entryOf (unitprotocol::type6440);
    pair<C6440> (entry, [this] (C6440& m) { copyUnit (m); m.channels[1].Pfl = 1; }, "6440");

    open (entry);
    EXPECT_FALSE (editor().recallCutSoloArmed);
    EXPECT_TRUE (editor().recallDirectOutputsArmed);
    EXPECT_FALSE (editor().recallCutSoloButton.getToggleState());
    faders().clearReceivedPackets();

    click (frame().startButton);
    ASSERT_TRUE (waitUntil ([this] { return ! packetsWith (faders(), UnitCommand::unitSetup, (int) SetupCode::directOutputs).empty(); },
                            "the routing packet"));
    ASSERT_TRUE (furtherReports (reader()));

    const auto routing = packetsWith (faders(), UnitCommand::unitSetup, (int) SetupCode::directOutputs);
    ASSERT_EQ (routing.size(), 1u);
    // Only channels[1] is post-fader, which is bit 1 and gives 0x02.
    EXPECT_EQ (routing[0][4], 0x02);
    EXPECT_FALSE (editor().recallDirectOutputsButton.getToggleState());
}

//==============================================================================
TEST_F (Fixture6440, OutsideARecallTheViewShowsTheUnitOrTheStore)
{
    useRack ("6440P:Fad", [this] { spreadFaders (*rack); });
    const auto entry = entryOf (unitprotocol::type6440);

    // Channel 7 stands at 60 on the unit and at 200 in the store, and its routing differs too, so
    // each check below can tell which of the two the view is showing.
    pair<C6440> (entry, [this] (C6440& m)
    {
        copyUnit (m);
        m.channels[6].Level = 200;
        m.channels[6].Pfl = 1;
        m.channels[6].DO = 1;
    }, "6440");

    open (entry);

    // the unit's own view: cap at the unit's fader, marker at the store, routing as reported
    EXPECT_EQ (shownCaps().size(), 18u);
    // smoothed readings settle on the unit's fader (or one short of it)
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (strip().faderLiveLevels[6].load() - 60) <= 1; }, 10000));
    EXPECT_EQ (strip().faderStoredLevels[6].load(), 200);
    EXPECT_EQ (editor().directOutButtons[6]->stateIndex, 5);          // PRE lit
    EXPECT_FALSE (editor().directOutButtons[32 + 6]->isVisible());    // no CUT

    click (editor().fromStoreButton);
    EXPECT_TRUE (editor().fromStoreButton.getToggleState());
    EXPECT_FALSE (editor().fromUnitButton.getToggleState());
    // Read right after the click and compared exactly: the stored value is shown as it is and
    // needs no time to settle.
    EXPECT_EQ (strip().faderLiveLevels[6].load(), 200);
    EXPECT_EQ (editor().directOutButtons[6]->stateIndex, 0);
    // Index 6 is channel 7, so its POST button is 22 and its CUT button 38.
    EXPECT_EQ (editor().directOutButtons[16 + 6]->stateIndex, 4);     // POST lit
    EXPECT_TRUE (editor().directOutButtons[32 + 6]->isVisible());
    EXPECT_EQ (editor().directOutButtons[32 + 6]->stateIndex, 5);     // after the cut

    // a click on the button already on leaves it on
    click (editor().fromStoreButton);
    EXPECT_TRUE (editor().fromStoreButton.getToggleState());

    // "Start" turns the view back to the unit and locks the choice
    click (frame().startButton);
    // The view turns back with a refresh, so one has to pass before the checks.
    ASSERT_TRUE (refreshes());
    EXPECT_FALSE (editor().fromStore);
    EXPECT_TRUE (editor().fromUnitButton.getToggleState());
    EXPECT_FALSE (editor().fromUnitButton.isEnabled());
    EXPECT_FALSE (editor().fromStoreButton.isEnabled());
}

TEST_F (Fixture6440, TheLampsFollowTheUnitsCutAndSolo)
{
    useRack ("6440P:Fad");
    const auto entry = entryOf (unitprotocol::type6440);
    pair<C6440> (entry, [this] (C6440& m) { copyUnit (m); }, "6440");
    open (entry);

    auto panel = faders().getPanel();
    // All three changes go into one panel copy and reach the unit in a single setPanel.
    panel.cutSoloIn = true;
    panel.channels[4].solo = true;
    panel.channels[0].cut = true;
    faders().setPanel (panel);

    // Entry 16 follows the sixteen channel lamps and turns to 1 with the unit's cut/solo switch.
    ASSERT_TRUE (pumpUntil ([this] { return strip().buttonStates[16] == 1; }));
    ASSERT_TRUE (furtherReports (reader()));
    EXPECT_EQ (strip().buttonStates[4].load(), 1);
    // Solo mode is on and channel 5 is soloed, so the other channels show 2. Channel 16 has no cut
    // of its own and still does, which tells this apart from cut mode.
    EXPECT_EQ (strip().buttonStates[0].load(), 2);
    EXPECT_EQ (strip().buttonStates[15].load(), 2);
}

//==============================================================================
TEST_F (Fixture6440, HomeKeepsTheRoleReaderAndExitDeletesIt)
{
    useRack ("6440P:Fad");
    const auto entry = entryOf (unitprotocol::type6440);
    pair<C6440> (entry, [this] (C6440& m) { copyUnit (m); m.channels[0].Level = 200; }, "6440");
    open (entry);
    click (frame().startButton);
    ASSERT_TRUE (refreshes());

    click (frame().homeButton);
    EXPECT_EQ (main->appMode, appModeMainView);
    EXPECT_FALSE (editor().isVisible());
    // Home stops the refresh timer but leaves the role reader alive; only Exit gives it up.
    EXPECT_NE (main->readerFor (unitprotocol::type6440, true), nullptr);
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::editorRefreshTimerId));
    EXPECT_EQ (frame().startButton.getButtonText(), "Start");

    // Opened again after Home, so that Exit is tried from an open editor with its reader still
    // present.
    open (entry);
    click (frame().exitButton);
    EXPECT_EQ (main->readerFor (unitprotocol::type6440, true), nullptr);
    EXPECT_EQ (quitCount, 1);
}

TEST_F (Fixture6440, StartWithoutTheRoleReaderIsReportedNotRun)
{
    useRack ("6440P:Fad");
    const auto entry = entryOf (unitprotocol::type6440);
    pair<C6440> (entry, [this] (C6440& m) { copyUnit (m); }, "6440");
    open (entry);

    // Takes the reader away behind the open editor, leaving Start with nothing to read from.
    main->readerFor (unitprotocol::type6440, true).reset();
    click (frame().startButton);

    EXPECT_NE (main->appMode, appModeRunning);
    EXPECT_EQ (frame().startButton.getButtonText(), "Start");
    // the warning goes out through the main component's deferred warning box
    EXPECT_TRUE (pumpUntil ([this] { return dialogs.texts().joinIntoString ("|").contains ("6440"); }))
        << dialogs.texts().joinIntoString ("|") << main->pendingWarning;

    // refreshes go on without a reader
    editor().handleUpdate6440();
}

TEST_F (Fixture6440, LayoutsPlaceTheGridByTheUnitsColumns)
{
    useRack ("6440P:Fad");

    // The bounds are x, y, width and height. The last CUT is button 47, which is 32 + 15 for
    // channel 16.
    struct Case { int mode; juce::Rectangle<int> strip, firstPre, lastCut, lastLabel, recallCutSolo, legend; };

    // The strip grows by exactly 1.5, for example 1184 to 1776, but the other positions do not
    // simply follow: the first PRE goes from x 214 to 322, not 321, and the legend stays 230 by
    // 80. Each mode therefore has its own numbers.
    const Case cases[] =
    {
        { sizeModeSmall, { 120, 210, 1184, 434 }, { 214, 82, 40, 40 }, { 969, 154, 40, 40 },
          { 977, 62, 24, 24 }, { 1126, 90, 160, 24 }, { 1046, 140, 230, 80 } },
        { sizeModeLarge, { 180, 315, 1776, 651 }, { 322, 125, 55, 55 }, { 1457, 245, 55, 55 },
          { 1468, 103, 30, 30 }, { 1686, 136, 240, 36 }, { 1606, 235, 230, 80 } }
    };

    for (const auto& c : cases)
    {
        editor().setSizeMode (c.mode);
        EXPECT_EQ (strip().getBounds(), c.strip) << c.mode;
        EXPECT_EQ (editor().directOutButtons[0]->getBounds(), c.firstPre) << c.mode;
        EXPECT_EQ (editor().directOutButtons[47]->getBounds(), c.lastCut) << c.mode;
        EXPECT_EQ (editor().gridLabels[15]->getBounds(), c.lastLabel) << c.mode;
        EXPECT_EQ (editor().recallCutSoloButton.getBounds(), c.recallCutSolo) << c.mode;
        EXPECT_EQ (frame().giantLegend.getBounds(), c.legend) << c.mode;
    }

    EXPECT_EQ (editor().gridLabels[0]->getText(), "1 ");
    EXPECT_EQ (editor().gridLabels[9]->getText(), "10");
}

TEST_F (Fixture6440, TheUnitResetLegendLeavesTheRecallTogglesSeenAndClickable)
{
    useRack ("6440P:Fad");
    const auto entry = entryOf (unitprotocol::type6440);
    ASSERT_GE (entry, 0);
    // The store is an unchanged copy, so the legend appears without any fader being moved.
    pair<C6440> (entry, [this] (C6440& m) { copyUnit (m); }, "6440 [Fad] (Primary)");
    open (entry);

    // the unit matches: "UNIT RESET" shows in its box, which reaches over the toggles
    click (frame().startButton);
    ASSERT_TRUE (pumpUntil ([this] { return frame().giantLegend.isVisible(); }));

    for (auto mode : { sizeModeSmall, sizeModeLarge })
    {
        // The legend stays up while the size changes, so the stacking order is checked in both
        // layouts.
        editor().setSizeMode (mode);
        auto& page = editor();

        // A child with a higher index is drawn later and so lies on top.
        for (auto* button : { &editor().recallCutSoloButton, &editor().recallDirectOutputsButton,
                              &editor().fromStoreButton, &editor().fromUnitButton })
        {
            // drawn above the legend, and every point of the button is the button's
            EXPECT_GT (page.getIndexOfChildComponent (button), page.getIndexOfChildComponent (&frame().giantLegend));

            // getComponentAt returns the topmost component at a point. Besides the centre, two
            // points just inside the lower corners are tried, since a partial overlap would leave
            // the centre free.
            for (auto point : { button->getBounds().getCentre(), button->getBounds().getBottomLeft().translated (4, -3),
                                button->getBounds().getBottomRight().translated (-4, -3) })
                EXPECT_EQ (page.getComponentAt (point), button) << button->getButtonText() << " at " << point.toString();
        }
    }
}

TEST_F (Fixture6440, BeforeItsReaderHasAReportTheStripShowsWhatDiscoveryRead)
{
    useRack ("6440P:Fad", [this] { spreadFaders (*rack); });
    const auto entry = entryOf (unitprotocol::type6440);
    ASSERT_GE (entry, 0);
    pair<C6440> (entry, [this] (C6440& m) { copyUnit (m); }, "6440 [Fad] (Primary)");

    // a fresh role reader for a unit that has gone quiet: nothing in its receive area
    faders().setSilent (true);
    // The unit was silenced first, so the new reader cannot pick up a report between its start and
    // the checks.
    const auto& unitEntry = main->unitList[(size_t) entry];
    // The old reader is destroyed before another is created on the same device path.
    main->readerFor (unitprotocol::type6440, true).reset();
    main->readerFor (unitprotocol::type6440, true) = unittypes::createRoleReader (unitprotocol::type6440, true, unitEntry.path, main->hidDevices);
    ASSERT_NE (main->readerFor (unitprotocol::type6440, true), nullptr);
    main->readerFor (unitprotocol::type6440, true)->startThread();

    main->selectUnit (entry + 1);
    ASSERT_TRUE (editor().isVisible());
    ASSERT_TRUE (refreshes (3));
    // Still no report after three refreshes, so the levels below cannot have come from the reader.
    ASSERT_EQ (main->readerFor (unitprotocol::type6440, true)->getReplyCounter(), 0);

    // the faders stand where the unit had them, none at the bottom of its travel
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ (strip().faderLiveLevels[(size_t) c].load(), 10 * c) << c;

    EXPECT_EQ (strip().faderLiveLevels[16].load(), 100);
    EXPECT_EQ (strip().faderLiveLevels[17].load(), 120);

    // its first report moves them to where the unit has them now
    setFader (5, 150);
    // The fader was moved while the unit was silent, so already the first report carries 150.
    // Smoothing may leave the reading one short, hence the tolerance below.
    faders().setSilent (false);
    ASSERT_TRUE (pumpUntil ([this] { return std::abs (strip().faderLiveLevels[5].load() - 150) <= 1; }));
}
