// The whole road of a 3190 recall in the program's own window, driven as a
// person would: the start-up scan finds the simulated rack, Save writes a
// store, the unit's knobs and switches are moved, Load pairs the store and
// opens the editor, Start sends the stored switches, and the knobs are
// turned back one by one until the page reads "UNIT RESET".
//
// With VESK_SCREENSHOT_DIR set, the window is photographed mid-recall at both
// sizes (needs ImageMagick's import).

#include "app/MainWindow.h"
#include "app/UnitsAndSnapshots.h"
#include "EditorFixture.h"

using namespace editortest;

namespace
{
    void screenshot (const juce::Component& window, const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("VESK_SCREENSHOT_DIR", {});

        if (folder.isEmpty())
            return;

        pump (300);   // let the large knob render a few frames
        const auto b = window.getScreenBounds();
        const auto crop = juce::String (b.getWidth()) + "x" + juce::String (b.getHeight())
                        + "+" + juce::String (b.getX()) + "+" + juce::String (b.getY());

        juce::ChildProcess import;

        if (import.start (juce::StringArray { "import", "-window", "root", "-crop", crop,
                                              juce::File (folder).getChildFile (name).getFullPathName() }))
            import.waitForProcessToFinish (20000);
    }
}

//==============================================================================
TEST (RecallRoad, DiscoverSaveMoveLoadAndTurnEveryKnobBack)
{
    harness::Rig rig;
    harness::ModalAnswerer answerer;
    answerer.onPairing = [] (UnitsAndSnapshots& pairing) { pairing.acceptPairing(); };   // as proposed

    auto& unit = dynamic_cast<Sim3190&> (rig.theRack().addUnit (std::make_unique<Sim3190>()));
    unit.setName ("Comp1");

    const Pots stored { 6, 1, 140, 2, 7, 4, 2, 1 };
    turnSimPots (unit, stored);
    unit.setSwitch (0, true);   // Lim_Fast_Attack_In
    unit.setSwitch (3, true);   // Meter_In_In

    {
        rig.openWindow();
        auto& window = *rig.window;
        auto& main = rig.program();

        const auto storeFile = rig.home.folder.getChildFile ("Session.xml");
        main.storeFileChooser = [&storeFile] (bool) { return storeFile; };

        // the start-up scan finds the unit
        ASSERT_TRUE (pumpUntil ([&] { return main.unitList.size() == 1 && ! main.scanInProgress; }, 10000));
        ASSERT_TRUE (main.unitButtons[0]->isVisible());

        main.saveButton->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return storeFile.existsAsFile() && main.currentReader == nullptr; }, 10000));

        // the session moves on: three knobs and two switches change
        unit.setPotReading (1, readingForStep (1, 3));
        unit.setPotReading (2, 30);
        unit.setPotReading (4, readingForStep (4, 13));
        unit.setSwitch (0, false);
        unit.setSwitch (3, false);
        unit.clearReceivedPackets();

        main.loadButton->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return main.edit3190->isVisible(); }, 10000));
        ASSERT_NE (main.currentReader, nullptr);

        auto& editor = *main.edit3190;
        auto& frame = editor.framework;

        EXPECT_EQ (editor.UnitCombo.getText(), "3190/R [Comp1]");
        ASSERT_TRUE (pumpUntil ([&] { return main.currentReader != nullptr && main.currentReader->getReplyCounter() > 0; }));
        ASSERT_TRUE (messagesDelivered());

        // opened: every knob at its stored position, the stored switches lit
        EXPECT_EQ (shownPotsOf (editor), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
        EXPECT_EQ (editor.switchDisplays[0]->stateIndex, 3);
        EXPECT_EQ (editor.switchDisplays[3]->stateIndex, 3);
        EXPECT_EQ (editor.switchDisplays[1]->stateIndex, 0);

        unit.clearReceivedPackets();
        frame.startButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return main.appMode == appModeRunning; }));
        ASSERT_TRUE (pumpUntil ([&] { return ! packetsWith (unit, UnitCommand::setSwitches).empty(); }));

        const auto packet = packetsWith (unit, UnitCommand::setSwitches).front();
        EXPECT_EQ (packet[7], 0x70 | 0x01 | 0x80);
        EXPECT_EQ (commandCodes (unit).front(), 7);
        EXPECT_TRUE (unit.getSwitch (0));
        EXPECT_TRUE (unit.getSwitch (3));
        EXPECT_FALSE (unit.getSwitch (2));

        // exactly the moved knobs are shown; the first is on the large knob
        ASSERT_TRUE (pumpUntil ([&] { return shownPotsOf (editor) == std::vector<int> { 1, 2, 4 }; }));
        EXPECT_EQ (frame.highlightedPot, 1);
        EXPECT_TRUE (editor.potDisplays[1]->highlighted);
        EXPECT_EQ (frame.giantLegend.getText(), "LIMIT RECOVERY");
        EXPECT_TRUE (frame.glView.hasValues.load());
        EXPECT_EQ ((int) frame.glView.storedValue, 1);
        EXPECT_EQ ((int) frame.glView.liveValue, 3);
        EXPECT_EQ (frame.glView.maxValue.load(), 3);

        screenshot (window, "editor3190-small-running.png");
        frame.sizeButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return editor.getWidth() == 2001; }));
        EXPECT_EQ (frame.glView.getBounds(), juce::Rectangle<int> (780, 0, 600, 600));
        screenshot (window, "editor3190-large-running.png");

        // turned back one by one, each disappears and the next takes the knob
        unit.setPotReading (1, readingForStep (1, 1));
        ASSERT_TRUE (pumpUntil ([&] { return shownPotsOf (editor) == std::vector<int> { 2, 4 }; }));
        EXPECT_EQ (frame.highlightedPot, 2);
        EXPECT_EQ (frame.giantLegend.getText(), "ATTACK TIME");
        EXPECT_EQ (frame.glView.knobKind.load(), (int) OpenGLComponent::greyKnob);

        const auto storedAttack = dynamic_cast<C3190&> (*main.unitList[0].storeModel).Fast_Attack;
        EXPECT_NEAR (storedAttack, 140, 1);
        unit.setPotReading (2, storedAttack);
        ASSERT_TRUE (pumpUntil ([&] { return shownPotsOf (editor) == std::vector<int> { 4 }; }));
        EXPECT_EQ (frame.giantLegend.getText(), "COMPRESS THRESHOLD");

        unit.setPotReading (4, readingForStep (4, 7));
        ASSERT_TRUE (pumpUntil ([&] { return frame.giantLegend.getText() == "UNIT RESET"; }));
        const auto resetAt = juce::Time::getMillisecondCounter();

        EXPECT_TRUE (shownPotsOf (editor).empty());
        EXPECT_FALSE (frame.glView.hasValues.load());
        EXPECT_EQ (editor.UnitCombo.getText(), "3190/R [Comp1](Reset)");
        EXPECT_EQ (main.edit6420->UnitCombo.getItemText (0), "3190/R [Comp1](Reset)");
        EXPECT_TRUE (packetsWith (unit, UnitCommand::stopStreaming).empty());

        // the stop command follows 2 s later: never sooner, and a busy machine only delays it
        ASSERT_TRUE (pumpUntil ([&] { return ! packetsWith (unit, UnitCommand::stopStreaming).empty(); }, 60000));
        const auto stoppedAfter = (int) (juce::Time::getMillisecondCounter() - resetAt);
        EXPECT_GE (stoppedAfter, 1500);
        EXPECT_EQ (main.appMode, appModeStopped);
        EXPECT_EQ (frame.startButton.getButtonText(), "Start");
        EXPECT_FALSE (unit.isStreaming());

        // stopped: every knob back on show at its stored position
        EXPECT_EQ (shownPotsOf (editor), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));

        frame.homeButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return ! editor.isVisible(); }));
        EXPECT_EQ (main.currentReader, nullptr);
        EXPECT_TRUE (main.unitButtons[0]->isVisible());

        EXPECT_TRUE (answerer.asked.empty()) << answerer.journal().joinIntoString (", ");
        EXPECT_EQ (rig.quitCount, 0);
    }
}
