/*
 * Checks the 6460 editor in two layers. The first tests call its static rules directly with tables
 * of values; the rest drive a whole main component against a simulated mixer. Those that recall or
 * show stored settings follow one order: useRack scans and finds the list entry, pairLikeUnit
 * stores the unit's own report with chosen changes, open shows the editor, and a click on Start
 * begins the recall. Panel changes then reach the editor as unit reports, so the tests wait with
 * pumpUntil or furtherReports before they look at pots, switches, legend and list text.
 */
#include "Fixture6460.h"
#include "PixelChecks.h"

using namespace test6460;

//==============================================================================
TEST (Editor6460Rules, PotsAreNearOneStepEitherWayOnPlainBytes)
{
    struct Case { int stored, live; bool near; };

    // The last row pins that the difference is taken on whole numbers, without byte wrap-around: 0
    // against 255 is 255 steps apart, although a wrapped subtraction would make it one step. The
    // limit is one step inclusive, so 99 and 101 are near 100 while 98 and 102 are not.
    const Case cases[] =
    {
        { 100, 99, true }, { 100, 100, true }, { 100, 101, true },
        { 100, 98, false }, { 100, 102, false },
        { 0, 255, false }, { 255, 0, false }, { 0, 1, true }
    };

    for (const auto& c : cases)
        EXPECT_EQ (Vesk6460Edit::potIsNear (c.stored, c.live), c.near) << c.stored << " / " << c.live;
}

TEST (Editor6460Rules, LegendsAndKnobColoursByPot)
{
    struct Case { int pot; const char* legend; int kind; };

    const Case cases[] =
    {
        { 0, "PAN 1", 4 }, { 15, "PAN 16", 4 }, { 16, "LEVEL 1", 3 }, { 31, "LEVEL 16", 3 },
        { 32, "CUE 1-14", 4 }, { 33, "HP", 2 }, { 34, "2TR", 4 }, { 35, "IMR", 4 },
        { 36, "MIX", 2 }, { 37, "WIDTH", 3 }, { 38, "MON", 2 },
        { -1, "UNIT RESET", 0 }, { 39, "????", 0 }, { -2, "????", 0 }
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Vesk6460Edit::potLegendText (c.pot), c.legend) << c.pot;
        EXPECT_EQ (Vesk6460Edit::knobKindOf (c.pot), c.kind) << c.pot;
    }
}

TEST (Editor6460Rules, SwitchStatesByDisplay)
{
    C6460 m;
    m.channels[1].Cut = 1;
    m.channels[3].Solo = 1;
    m.channels[4].Cue = 1;
    m.SwINS_On = 1;
    m.SwCutSolo_On = 0;

    struct Case { const char* what; int display; bool soloMode; int state; };

    // Displays 16 and up show cut or solo of the same channel, chosen by the soloMode argument:
    // display 17 is 16 + 1, channel 2, giving 5 for its cut in cut mode and 0 in solo mode, as
    // that channel has no solo. Display 33 takes its state from the model instead: it stays 0 here
    // with soloMode true, because SwCutSolo_On is 0.
    const Case cases[] =
    {
        { "cue of channel 5",            4, false, 3 },
        { "cut of channel 2, cut mode", 17, false, 5 },
        { "cut of channel 2, solo mode", 17, true, 0 },
        { "solo of channel 4, solo mode", 19, true, 3 },
        { "solo of channel 4, cut mode", 19, false, 0 },
        { "cut/solo mode itself",       33, true, 0 },
        { "insert without sum/diff",    37, false, 3 }
    };

    for (const auto& c : cases)
        EXPECT_EQ (Vesk6460Edit::switchState (m, c.display, c.soloMode), c.state) << c.what;

    // Display 37 folds two flags into one state. Insert alone gives 3 in the table above, insert
    // with sum/diff gives 5, and with insert off the result is 0 even though sum/diff is still
    // set.
    m.Ins_Sum_n_Diff_On = 1;
    EXPECT_EQ (Vesk6460Edit::switchState (m, 37, false), 5);
    m.SwINS_On = 0;
    EXPECT_EQ (Vesk6460Edit::switchState (m, 37, false), 0);
}

//==============================================================================
TEST_F (Fixture6460, ARecallLeadsFromPotToPotToUnitReset)
{
    useRack ("6460P:Mix");
    pairLikeUnit ([] (C6460& m)
    {
        m.channels[2].Pan = 200;      // the unit has 128
        m.channels[0].Level = 100;    // the unit has 25
    });

    open();
    // Emptied just before Start, so that the packet counts at the end of the test cover this
    // recall and not the scan or the pairing.
    mixer().clearReceivedPackets();
    click (frame().startButton);
    ASSERT_EQ (main->appMode, appModeRunning);
    ASSERT_TRUE (furtherReports (main->roleReaders[0].get()));

    // Only the differing pots are visible during a recall: channel 3's pan is pot 2, channel 1's
    // level is pot 16 + 0. The highlight, giant legend and OpenGL knob all follow pot 2 first and
    // move to 16 once the pan matches.
    EXPECT_EQ (shownPots(), (std::vector<int> { 2, 16 }));
    EXPECT_EQ (frame().highlightedPot, 2);
    EXPECT_TRUE (editor().potDisplays[2]->highlighted);
    EXPECT_EQ (frame().giantLegend.getText(), "PAN 3");
    EXPECT_EQ (frame().glView.knobKind.load(), (int) OpenGLComponent::greyKnob);
    EXPECT_TRUE (frame().glView.hasValues.load());
    EXPECT_EQ (frame().glView.storedValue.load(), 200);

    changeMixer ([] (Sim6460::Panel& p) { p.channels[2].pan = 200; });
    ASSERT_TRUE (pumpUntil ([this] { return frame().highlightedPot == 16; }));
    EXPECT_EQ (frame().giantLegend.getText(), "LEVEL 1");
    EXPECT_EQ (frame().glView.knobKind.load(), (int) OpenGLComponent::redKnob);
    EXPECT_FALSE (editor().potDisplays[2]->isVisible());

    changeMixer ([] (Sim6460::Panel& p) { p.channels[0].level = 100; });
    ASSERT_TRUE (pumpUntil ([this] { return frame().giantLegend.getText() == "UNIT RESET"; }));
    EXPECT_FALSE (frame().glView.hasValues.load());
    EXPECT_TRUE (shownPots().empty());
    EXPECT_EQ (editor().UnitCombo.getItemText (0), "6460 [Mix] (Primary)(Reset)");

    // Nobody clicks Stop: the recall ends by itself after everything has matched, hence the longer
    // limit on this wait.
    ASSERT_TRUE (pumpUntil ([this] { return main->appMode == appModeStopped; }, 10000));
    ASSERT_TRUE (delivered());

    // the stored settings went out at Start, at the first refresh and at the
    // stop, each with its own sequence number, the stream commands before them
    const auto settings = packetsWith (mixer(), UnitCommand::setSwitches);
    ASSERT_EQ (settings.size(), 3u);
    // Byte 2 of a packet is its sequence number. Neighbouring packets are compared, because a
    // repeated number would mean the same packet was sent again.
    EXPECT_NE (settings[0][2], settings[1][2]);
    EXPECT_NE (settings[1][2], settings[2][2]);

    auto codes = commandCodes (mixer());
    // Keeps the settings (1) and the stream commands (7 and 8), so the positions checked below are
    // not disturbed by other traffic. At least five must remain: the three settings, the leading 7
    // and a stop, 8.
    codes.erase (std::remove_if (codes.begin(), codes.end(), [] (int c) { return c != 1 && c != 7 && c != 8; }), codes.end());
    ASSERT_GE (codes.size(), 5u);
    EXPECT_EQ (codes.front(), 7);
    EXPECT_EQ (codes[1], 1);
    const auto lastStop = std::find (codes.rbegin(), codes.rend(), 8);
    ASSERT_NE (lastStop, codes.rend());
    // The search runs backwards, so the range from rbegin to lastStop holds what was sent after
    // the last 8. In 7, 1, 1, 8, 1 it finds the final 1; had nothing followed the 8, find would
    // return lastStop itself.
    EXPECT_NE (std::find (codes.rbegin(), lastStop, 1), lastStop);   // settings after the last stop

    // stopped: every pot at its stored position, none highlighted
    EXPECT_EQ (shownPots().size(), 39u);
    EXPECT_EQ (editor().potDisplays[2]->liveValue, 200);
    EXPECT_EQ (frame().startButton.getButtonText(), "Start");
}

TEST_F (Fixture6460, OnlySwitchesDifferingReadsSwitchesChanged)
{
    useRack ("6460P:Mix");
    // The cue is the sole difference from the unit's report. With no pot to lead to, the legend
    // can reach the switch message.
    pairLikeUnit ([] (C6460& m) { m.channels[4].Cue = 1; });
    open();
    click (frame().startButton);

    // the stored settings turn the unit's cue on; the engineer presses it off again
    ASSERT_TRUE (pumpUntil ([this] { return mixer().getPanel().channels[4].cue; }));
    // Lets the editor receive reports with the cue on before it is taken away, so the difference
    // below comes from a press during the recall and not from the state before Start.
    ASSERT_TRUE (furtherReports (main->roleReaders[0].get()));
    changeMixer ([] (Sim6460::Panel& p) { p.channels[4].cue = false; });

    ASSERT_TRUE (pumpUntil ([this] { return frame().giantLegend.getText() == "SWITCHES CHANGED"; }));
    EXPECT_EQ (shownSwitches(), (std::vector<int> { 4 }));
    // While running, a switch display shows the unit's state, not the stored one: the stored cue
    // would give 3, the released one gives 0.
    EXPECT_EQ (editor().switchDisplays[4]->stateIndex, 0);

    // no automatic stop while a switch differs
    ASSERT_TRUE (outlast (EditorFramework::autoStopDelayMs, "the time the recall would have stopped in"));
    ASSERT_TRUE (furtherReports (main->roleReaders[0].get()));
    EXPECT_EQ (main->appMode, appModeRunning);
    // The mode alone could still be running with a stop pending; the idle timer shows that none
    // has been scheduled.
    EXPECT_FALSE (editor().isTimerRunning (EditorFramework::autoStopTimerId));

    changeMixer ([] (Sim6460::Panel& p) { p.channels[4].cue = true; });
    ASSERT_TRUE (pumpUntil ([this] { return frame().giantLegend.getText() == "UNIT RESET"; }));
    EXPECT_TRUE (shownSwitches().empty());
}

TEST_F (Fixture6460, TheMonitorLedsCompareTheStoredSource)
{
    useRack ("6460P:Mix");
    auto& stored = pairLikeUnit ([] (C6460& m)
    {
        // The sources are separate flags, and the model starts as a copy of the unit's report, so
        // the main mix is cleared explicitly to leave 2TR as the stored choice.
        m.Monitor_Main_Mix_On = 0;
        m.Monitor_2TR_On = 1;
    });

    open();

    // stopped: the stored source lit, the others shown unlit
    auto& leds = editor().ledDisplays;
    EXPECT_TRUE (leds[10]->isVisible());
    EXPECT_TRUE (leds[10]->ledOn);
    EXPECT_TRUE (leds[11]->isVisible());
    EXPECT_FALSE (leds[11]->ledOn);
    EXPECT_FALSE (leds[12]->ledOn);

    // running, with the unit held on the main mix: "Led2TR" shown unlit
    click (frame().startButton);
    // Start sends the stored settings, which include the 2TR source. The unit is put on the main
    // mix only after further reports, or those settings could undo the change.
    ASSERT_TRUE (furtherReports (main->roleReaders[0].get()));
    changeMixer ([] (Sim6460::Panel& p) { p.monitor = Sim6460::MonitorSource::mainMix; });
    ASSERT_TRUE (pumpUntil ([this] { return frame().giantLegend.getText() == "SWITCHES CHANGED"; }));
    EXPECT_TRUE (leds[10]->isVisible());
    EXPECT_FALSE (leds[10]->ledOn);
    EXPECT_FALSE (leds[11]->isVisible());
    // The recall must compare with the stored model without writing the unit's source into it.
    EXPECT_EQ (stored.Monitor_2TR_On, 1);
}

TEST_F (Fixture6460, AStoredCutReachesThe6440ThroughTheLink)
{
    useRack ("6460P:Mix,6440P:Fad");
    // both units stream and the link has seen them agree
    ASSERT_TRUE (waitUntil ([this] { return main->linkReplyCounters[0] > 0 && main->linkReplyCounters[1] > 0; },
                            "both units' reports reaching the link"));
    ASSERT_TRUE (timerFires (VeskRecall::linkTimerId, 2));
    pairLikeUnit ([] (C6460& m) { m.channels[1].Cut = 1; });

    open();
    EXPECT_EQ (editor().switchDisplays[17]->stateIndex, 5);   // stopped: the stored cut, lit red

    click (frame().startButton);
    // Start sends the stored cut to the mixer, so it appears there first. The test sends nothing
    // to the 6440 itself; the second wait therefore proves that the link carried the cut across.
    ASSERT_TRUE (pumpUntil ([this] { return mixer().getPanel().channels[1].cut; }));
    EXPECT_TRUE (pumpUntil ([this] { return faders().getPanel().channels[1].cut; }));

    // matched on the mixer now: display 17 hidden
    ASSERT_TRUE (pumpUntil ([this] { return ! editor().switchDisplays[17]->isVisible(); }));
}

TEST_F (Fixture6460, StoppedViewShowsTheStoredSettings)
{
    useRack ("6460P:Mix");
    pairLikeUnit ([] (C6460& m)
    {
        m.SwCutSolo_On = 1;
        // Solo and cut are both set on channel 6, so its shared display has to choose: in solo
        // mode it must show 3, where reading the cut would give 5.
        m.channels[5].Solo = 1;
        m.channels[5].Cut = 1;
        m.SwINS_On = 1;
        m.Ins_Sum_n_Diff_On = 1;
        m.channels[7].Level = 180;
    });

    open();

    EXPECT_EQ (editor().switchDisplays[16 + 5]->stateIndex, 3);     // solo mode: the solo, yellow
    EXPECT_EQ (editor().switchDisplays[33]->stateIndex, 3);
    EXPECT_EQ (editor().switchDisplays[37]->stateIndex, 5);
    EXPECT_EQ (editor().switchDisplays[40]->stateIndex, 0);
    EXPECT_EQ (editor().switchDisplays[41]->stateIndex, 6);
    EXPECT_EQ (shownSwitches().size(), 40u);

    auto* level8 = editor().potDisplays[16 + 7];
    EXPECT_TRUE (level8->isVisible());
    EXPECT_EQ (level8->storedValue, 180);
    // The stopped view uses the stored 180 for both values, so a pot has no difference to show and
    // nothing is highlighted.
    EXPECT_EQ (level8->liveValue, 180);
    EXPECT_FALSE (level8->highlighted);
    EXPECT_FALSE (frame().giantLegend.isVisible());
    EXPECT_FALSE (frame().glView.hasValues.load());
}

TEST_F (Fixture6460, HomeKeepsTheRoleReaderAndExitDeletesIt)
{
    useRack ("6460P:Mix");
    // A pan that the test never brings into line, so the recall is still running when Home is
    // clicked.
    pairLikeUnit ([] (C6460& m) { m.channels[0].Pan = 10; });
    open();
    click (frame().startButton);
    ASSERT_TRUE (refreshes());

    // Home is clicked in mid-recall. The role reader has to survive it, because the second open
    // works with the same reader; the OpenGL view is parked at its hidden bounds.
    click (frame().homeButton);
    EXPECT_EQ (main->appMode, appModeMainView);
    EXPECT_NE (main->roleReaders[0], nullptr);
    EXPECT_FALSE (editor().isVisible());
    EXPECT_EQ (frame().glView.getBounds(), EditorFramework::hiddenGlViewBounds());

    open();
    click (frame().exitButton);
    EXPECT_EQ (main->roleReaders[0], nullptr);
    EXPECT_EQ (quitCount, 1);
}

TEST_F (Fixture6460, StartWithoutTheRoleReaderIsReportedNotRun)
{
    useRack ("6460P:Mix");
    pairLikeUnit();
    open();

    // Removed only after open, so the editor is already showing when Start finds no reader.
    main->roleReaders[0].reset();
    click (frame().startButton);

    EXPECT_NE (main->appMode, appModeRunning);
    EXPECT_TRUE (pumpUntil ([this] { return dialogs.texts().joinIntoString ("|").contains ("6460"); }));
    // Called directly with the reader gone. There is nothing to compare afterwards: the test
    // passes if the refresh returns.
    editor().handleUpdate6460();
}

TEST_F (Fixture6460, LayoutsAtBothSizes)
{
    useRack ("6460P:Mix");

    struct Case
    {
        int mode;
        juce::Rectangle<int> pan1, level16, mon, cue1, badge, ledIMon, legend;
    };

    // The large layout has its own coordinates and cannot be computed from the small one. The
    // legend does scale by 1.5 (264 to 396), but a 58-pixel pot would become 87 where the table
    // has 88. A layout change needs both rows updated.
    const Case cases[] =
    {
        { sizeModeSmall, { 189, 474, 58, 58 }, { 849, 535, 58, 58 }, { 1177, 582, 58, 58 },
          { 202, 434, 33, 33 }, { 1186, 434, 33, 33 }, { 1215, 566, 14, 14 }, { 264, 370, 240, 40 } },
        { sizeModeLarge, { 278, 710, 88, 88 }, { 1282, 802, 88, 88 }, { 1766, 873, 88, 88 },
          { 298, 652, 49, 49 }, { 1779, 652, 49, 49 }, { 1825, 850, 20, 20 }, { 396, 555, 360, 60 } }
    };

    for (const auto& c : cases)
    {
        editor().setSizeMode (c.mode);
        EXPECT_EQ (editor().potDisplays[0]->getBounds(), c.pan1) << c.mode;
        EXPECT_EQ (editor().potDisplays[31]->getBounds(), c.level16) << c.mode;
        EXPECT_EQ (editor().potDisplays[38]->getBounds(), c.mon) << c.mode;
        EXPECT_EQ (editor().switchDisplays[0]->getBounds(), c.cue1) << c.mode;
        EXPECT_EQ (editor().switchDisplays[41]->getBounds(), c.badge) << c.mode;
        EXPECT_EQ (editor().ledDisplays[12]->getBounds(), c.ledIMon) << c.mode;
        EXPECT_EQ (frame().giantLegend.getBounds(), c.legend) << c.mode;
    }

    // Component names are not the legends: pot 16 is named "Gain1" but reads "LEVEL 1", and the
    // name "IMR" belongs to pot 37, whose legend is "WIDTH", while the legend "IMR" is pot 35's.
    EXPECT_EQ (editor().potDisplays[16]->getName(), "Gain1");
    EXPECT_EQ (editor().potDisplays[37]->getName(), "IMR");
    EXPECT_EQ (editor().ledDisplays[6]->getName(), "LedDigDSD");
}

//==============================================================================
namespace
{
    using pixels::samePixels;

    /** What a plain label like the list's own draws for this text. */
    juce::Image plainLabelShowing (const juce::Label& like, const juce::String& text)
    {
        // A stock look-and-feel draws the text as given, without the fitting of the unit list, so
        // the picture is an independent reference for the pixel comparison.
        juce::LookAndFeel_V4 plain (juce::LookAndFeel_V4::getLightColourScheme());
        juce::Label label;
        label.setLookAndFeel (&plain);

        // findColour gives the colours the list's label really uses, including those inherited
        // from its look-and-feel or parents, which a new label would not have.
        for (auto id : { juce::Label::textColourId, juce::Label::backgroundColourId, juce::Label::outlineColourId })
            label.setColour (id, like.findColour (id));

        label.setFont (like.getFont());
        label.setBorderSize (like.getBorderSize());
        label.setJustificationType (like.getJustificationType());
        // The same squeeze limit as the list's; with another one, a long text would be drawn at a
        // different width and the pixels would differ.
        label.setMinimumHorizontalScale (UnitListLookAndFeel::minimumScale);
        label.setSize (like.getWidth(), like.getHeight());
        label.setText (text, juce::dontSendNotification);
        auto image = label.createComponentSnapshot (label.getLocalBounds());
        label.setLookAndFeel (nullptr);
        return image;
    }
}

TEST_F (Fixture6460, TheSmallUnitListShowsTheResetMarkOfEveryItem)
{
    useRack ("6460P:Mix");
    pairLikeUnit();
    open();

    // a unit that already matches: "UNIT RESET" and the mark at the second refresh
    click (frame().startButton);
    ASSERT_TRUE (pumpUntil ([this] { return frame().giantLegend.getText() == "UNIT RESET"; }));
    auto& list = editor().UnitCombo;
    ASSERT_EQ (list.getText(), "6460 [Mix] (Primary)(Reset)");
    // The loop below rewrites the item's text, so it waits until the recall, which also sets that
    // text, is over.
    ASSERT_TRUE (pumpUntil ([this] { return main->appMode == appModeStopped; }, 10000));

    const char* const items[] = { "6460 [Mix] (Primary)(Reset)", "6460 [MixA] (Primary)(Reset)",
                                  "6460 [MIXBUS12] (Secondary)(Reset)", "6440 [FADERS 2] (Secondary)(Reset)",
                                  "6430 [Drums](Reset)", "3190(Reset)" };

    for (auto mode : { sizeModeSmall, sizeModeLarge })
        for (auto* item : items)
        {
            SCOPED_TRACE (juce::String (item) + (mode == sizeModeSmall ? ", small" : ", large"));
            editor().setSizeMode (mode);
            list.changeItemText (entry + 1, item);
            // changeItemText alters the item but not the text on the closed box; selecting the id
            // again copies it there. No notification is sent, so the program does not react as if
            // the user had chosen a unit.
            list.setSelectedId (entry + 1, juce::dontSendNotification);
            ASSERT_EQ (list.getText(), item);    // the item keeps its text: only what is drawn is fitted

            // Relies on JUCE's combo box keeping its text label as first child; the cast and the
            // assertion catch a change of that.
            auto* label = dynamic_cast<juce::Label*> (list.getChildComponent (0));
            ASSERT_NE (label, nullptr);
            const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            const auto shown = UnitListLookAndFeel::shownText (item, label->getFont(), area.getWidth());

            EXPECT_TRUE (shown.endsWith ("(Reset)")) << shown;
            // The text may be wider than the area at full size, as the label can squeeze it
            // horizontally down to minimumScale. What must fit is the squeezed width.
            EXPECT_LE (label->getFont().getStringWidthFloat (shown) * UnitListLookAndFeel::minimumScale,
                       (float) area.getWidth()) << shown;
            EXPECT_TRUE (shown.startsWith (juce::String (item).substring (0, 4))) << shown;

            // type, role and whatever of the name fits: a short name stays whole
            if (juce::String (item).contains ("[Mix]"))
            {
                // The role may be shortened after its first letter, but not the name. The closing
                // bracket in the condition keeps "[MixA]" out of this stricter check.
                EXPECT_TRUE (shown.startsWith ("6460 [Mix] (P")) << shown;
            }

            // the pixels: exactly what a label showing that whole text draws
            EXPECT_TRUE (samePixels (label->createComponentSnapshot (label->getLocalBounds()), plainLabelShowing (*label, shown)));
        }

    // where the whole text fits, it is shown as it is
    editor().setSizeMode (sizeModeLarge);
    // No reselection is needed here: shownText is asked directly, and the label supplies only its
    // font and width.
    list.changeItemText (entry + 1, "6460 [Mix] (Primary)(Reset)");
    auto* label = dynamic_cast<juce::Label*> (list.getChildComponent (0));
    const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
    EXPECT_EQ (UnitListLookAndFeel::shownText ("6460 [Mix] (Primary)(Reset)", label->getFont(), area.getWidth()),
               "6460 [Mix] (Primary)(Reset)");
}
