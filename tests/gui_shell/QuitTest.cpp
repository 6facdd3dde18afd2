/*
 * Checks that quitting happens once, by the Exit button or by a close flag that the quit poll
 * timer reads, and that it waits for an open modal box or a running scan. The fixture tests count
 * quits in quitCount and raise closeRequested by hand; the last two build their own VeskRecall or
 * MainWindow and count through onQuit. A raised flag does nothing until the message loop runs and
 * the poll fires, so those tests pump first and check the count afterwards. Called outside a modal
 * loop, stopAllAndQuit() has already quit when it returns.
 */
#include "ShellFixture.h"

#include "app/MainWindow.h"
#include "app/SimulatedRackWindow.h"
#include "editors/Vesk6420Edit.h"
#include "sim/SimulatedUnit.h"
#include "units/PacketReader.h"

namespace
{
    // Holds only after a quit: the four working timers are stopped and every reader pointer is
    // null, while two timers must still be running.
    void expectStoppedForQuit (VeskRecall& main)
    {
        EXPECT_FALSE (main.isTimerRunning (VeskRecall::scanTimerId));
        EXPECT_FALSE (main.isTimerRunning (VeskRecall::editorRefreshTimerId));
        EXPECT_FALSE (main.isTimerRunning (VeskRecall::linkTimerId));
        EXPECT_FALSE (main.isTimerRunning (VeskRecall::holdOffTimerId));

        // the warning box and the quit poll run until the window goes
        EXPECT_TRUE (main.isTimerRunning (VeskRecall::messageTimerId));
        EXPECT_TRUE (main.isTimerRunning (VeskRecall::quitPollTimerId));

        EXPECT_EQ (main.currentReader, nullptr);

        for (auto& reader : main.roleReaders)
            EXPECT_EQ (reader, nullptr);
    }
}

TEST_F (ShellFixture, ExitQuitsInOrder)
{
    holdBackScan();
    // Started by hand, as is the visible editor, so that the checks after the quit cannot pass
    // merely because nothing was running.
    main->startTimer (VeskRecall::editorRefreshTimerId, 20);
    main->startTimer (VeskRecall::holdOffTimerId, 300);
    main->edit6420->setVisible (true);

    main->exitButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return quitCount > 0; }));

    EXPECT_EQ (quitCount, 1);
    expectStoppedForQuit (*main);
    EXPECT_FALSE (main->edit6420->isVisible());
}

TEST_F (ShellFixture, CloseButtonPressedTwiceQuitsOnce)
{
    holdBackScan();
    // The flag holds one request however often it is raised, and the program lowers it again when
    // it acts on it.
    closeRequested = true;
    closeRequested = true;

    ASSERT_TRUE (pumpUntil ([this] { return quitCount > 0; }, 10000));
    EXPECT_FALSE (closeRequested);

    ASSERT_TRUE (timerFires (VeskRecall::quitPollTimerId));    // it looked at the flag again
    EXPECT_EQ (quitCount, 1);
    expectStoppedForQuit (*main);
}

struct DeferredQuitCase
{
    const char* name;
    bool byCloseFlag;   // else by Exit (stopAllAndQuit) from inside the nested loop
};

class DeferredQuitTest  : public ShellFixture,
                          public ::testing::WithParamInterface<DeferredQuitCase> {};

TEST_P (DeferredQuitTest, WaitsUntilTheModalLoopHasEnded)
{
    holdBackScan();
    // Starts at -1 so that the later comparison with 0 also fails if the delayed callback never
    // ran.
    int quitsWhileOpen = -1;

    ModalAction inside ([&] (juce::Component& modal)
    {
        if (GetParam().byCloseFlag)
            closeRequested = true;
        else
            main->stopAllAndQuit();

        // The box may be deleted before the 400 ms are up; the safe pointer then reads null and no
        // button is clicked.
        juce::Component::SafePointer<juce::Component> box (&modal);

        // Runs inside the box's own loop, late enough for a premature quit to be counted.
        // Capturing the locals by reference relies on showMessageBox() not returning until the box
        // is closed.
        juce::Timer::callAfterDelay (400, [&, box]
        {
            quitsWhileOpen = quitCount;

            if (auto* dialog = box != nullptr ? nameDialogIn (*box) : nullptr)
                dialog->okButton.triggerClick();
        });
    });

    showMessageBox ("Warning", "No Racks Found", {});

    EXPECT_EQ (quitsWhileOpen, 0);
    ASSERT_TRUE (pumpUntil ([this] { return quitCount > 0; }, 10000));
    ASSERT_TRUE (timerFires (VeskRecall::quitPollTimerId));
    EXPECT_EQ (quitCount, 1);
}

// The name field becomes the suffix of the test's name, for example
// Quit/DeferredQuitTest.WaitsUntilTheModalLoopHasEnded/closeFlag, so it must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P (Quit, DeferredQuitTest, ::testing::Values (
    DeferredQuitCase { "closeFlag", true },
    DeferredQuitCase { "exit", false }),
    [] (const auto& info) { return juce::String (info.param.name).toStdString(); });

TEST_F (ShellFixture, NoQuitWhileAScanRuns)
{
    holdBackScan();
    main->scanInProgress = true;
    closeRequested = true;
    ASSERT_TRUE (timerFires (VeskRecall::quitPollTimerId));
    EXPECT_EQ (quitCount, 0);

    // The flag is not raised again: the request made during the scan has to survive it and lead to
    // the quit.
    main->scanInProgress = false;
    ASSERT_TRUE (pumpUntil ([this] { return quitCount == 1; }, 10000));
}

//==============================================================================
TEST (QuitWithUnits, ExitSendsTheStopCommandToBothRoleReaders)
{
    ShellEnvironment environment;
    juce::String error;
    auto rack = RackList::buildRack ("6460P:MixA,6440P:FaderA", error);
    ASSERT_NE (rack, nullptr) << error.toStdString();
    hid::setBackend (rack->createBackend());

    VeskRecall main (nullptr);
    int quits = 0;
    main.onQuit = [&quits] { ++quits; };
    // Leaves the direct scanForUnits() call below as the one that creates the readers.
    main.stopTimer (VeskRecall::scanTimerId);

    main.scanForUnits();
    ASSERT_NE (main.roleReaders[0], nullptr);
    ASSERT_NE (main.roleReaders[2], nullptr);

    // wait for the role readers to have written what they were given
    ASSERT_TRUE (pumpUntil ([&] { return main.roleReaders[0]->getQueuedPacketCount() == 0
                                       && main.roleReaders[2]->getQueuedPacketCount() == 0; }));

    // Units are numbered by their place in the rack string, readers by role: unit 1, the 6440,
    // belongs to roleReaders[2].
    const auto packetsBefore6460 = rack->getUnit (0)->getReceivedPackets().size();
    const auto packetsBefore6440 = rack->getUnit (1)->getReceivedPackets().size();

    const auto start = juce::Time::getMillisecondCounter();
    main.stopAllAndQuit();
    const auto elapsed = juce::Time::getMillisecondCounter() - start;

    EXPECT_EQ (quits, 1);
    EXPECT_GE (elapsed, 100u);   // 50 ms after each of the two stop commands

    for (auto [index, before] : { std::pair<int, size_t> { 0, packetsBefore6460 }, { 1, packetsBefore6440 } })
    {
        const auto packets = rack->getUnit (index)->getReceivedPackets();
        // Proves that the last packet is a new one: with 5 before, at least 6 are needed. It also
        // keeps back() off an empty list.
        ASSERT_GT (packets.size(), before) << index;
        EXPECT_EQ (packets.back()[1], (juce::uint8) UnitCommand::stopStreaming) << index;
    }

    for (auto& reader : main.roleReaders)
        EXPECT_EQ (reader, nullptr);
}

//==============================================================================
TEST (MainWindowTest, FollowsItsContentAndQuitsFromTheCloseButton)
{
    ShellEnvironment environment;
    MainWindow window ("VeskRecall");
    auto* main = window.getMainComponent();
    ASSERT_NE (main, nullptr);

    int quits = 0;
    main->onQuit = [&quits] { ++quits; };
    main->stopTimer (VeskRecall::scanTimerId);

    EXPECT_EQ (window.getName(), "VeskRecall");
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_FALSE (window.isResizable());
    // The poll reads the window's own flag through this pointer, which is how a press of the close
    // button reaches it.
    EXPECT_EQ (main->closeFlag, &window.closeRequested);
    EXPECT_EQ (window.getContentComponent()->getBounds().getWidth(), 1334);

    main->toggleWindowSize();
    // 1334 enlarged by half is 2001; the second toggle has to undo it.
    EXPECT_EQ (window.getContentComponent()->getWidth(), 2001);
    EXPECT_GE (window.getWidth(), 2001);
    EXPECT_GE (window.getHeight(), 999);

    main->toggleWindowSize();
    EXPECT_GE (window.getWidth(), 1334);
    EXPECT_LT (window.getWidth(), 2001);

    window.closeButtonPressed();
    window.closeButtonPressed();
    EXPECT_TRUE (window.isVisible());   // the press itself neither hides nor quits
    EXPECT_EQ (quits, 0);

    ASSERT_TRUE (pumpUntil ([&] { return quits > 0; }, 10000));

    // the poll looks at the flag twice more
    const auto polls = main->timerFirings[VeskRecall::quitPollTimerId - VeskRecall::scanTimerId];
    // Firings are counted per timer, indexed by the id's distance from scanTimerId. With 7 polls
    // so far this waits for 9, time enough for a second quit to show.
    ASSERT_TRUE (waitUntil ([&] { return main->timerFirings[VeskRecall::quitPollTimerId - VeskRecall::scanTimerId] >= polls + 2; },
                            "two more looks of the quit poll"));
    EXPECT_EQ (quits, 1);
    EXPECT_FALSE (window.closeRequested);
}
