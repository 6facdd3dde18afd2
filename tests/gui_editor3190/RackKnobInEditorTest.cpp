// A knob turned on the "Simulated rack" window shows in the 3190 editor as
// changed.

#include "RackWindowSearch.h"
#include "EditorFixture.h"

using namespace editortest;
using rackwindow::choose;
using rackwindow::findNamed;

//==============================================================================
// The road that misled: COMPRESS THRESHOLD stored at its first step, turned on
// the rack. Wherever it is turned, the editor shows it as changed until it
// is back.
TEST_F (Editor3190Fixture, AKnobTurnedOnTheSimulatedRackShowsInTheEditor)
{
    const Pots stored { 0, 0, 128, 0, 0, 0, 0, 0 };
    attachPaired (stored);
    open();
    start();
    ASSERT_TRUE (shownPots().empty());

    // the recall runs for as long as the test turns the knob, however long
    // the rack window takes to open: no stop two seconds after "UNIT RESET"
    editor().stopTimer (EditorFramework::autoStopTimerId);
    ASSERT_EQ (main->appMode, appModeRunning);

    auto window = std::make_unique<SimulatedRackWindow> (rack);
    auto* page = choose (*window, "3190");
    ASSERT_NE (page, nullptr);
    auto* threshold = findNamed<juce::Slider> (*page, "COMPRESS THRESHOLD");
    ASSERT_NE (threshold, nullptr);

    for (double to : { 1.0, 7.6, 8.0, 15.0 })
    {
        SCOPED_TRACE (to);
        threshold->setValue (to, juce::sendNotificationSync);
        const int step = (int) std::round (to);

        ASSERT_TRUE (pumpUntil ([&] { return shownPots() == std::vector<int> { 4 }; }))
            << "shown: " << ::testing::PrintToString (shownPots());
        EXPECT_TRUE (pumpUntil ([&] { return editor().potDisplays[4]->liveValue == step; }))
            << editor().potDisplays[4]->liveValue;
        EXPECT_EQ (editor().potDisplays[4]->storedValue, 0);
    }

    threshold->setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return ! editor().potDisplays[4]->isVisible(); }));

    window = nullptr;
}
