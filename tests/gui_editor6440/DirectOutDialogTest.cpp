/*
 * Opens the direct output dialog on a simulated 6440, clicks its buttons and compares the dialog's
 * own state, the packet that reached the unit and the routing the unit then holds. SET sends the
 * edited routing and clears the unsent flag; the dialog later confirms it from the unit's reports.
 * CLOSE puts a question while the flag is set. The window owns the dialog and the dialog points to
 * main, so the window has to go first, between table cases as well as at the end of a test.
 */
#include "Fixture6440.h"

using namespace test6440;

namespace
{
    /** Channels 1-8 post-fader, channel 1 also post-cut; 9-16 pre-fader. */
    void routeFirstEightPostFader (Sim6440& unit)
    {
        // This is a local copy of the panel, so the edits below reach the unit only through
        // setPanel.
        auto panel = unit.getPanel();

        for (int c = 0; c < 8; ++c)
            panel.channels[(size_t) c].postFader = true;

        panel.channels[0].postCut = true;
        unit.setPanel (panel);
    }
}

//==============================================================================
/** The dialog on the selected 6440 of a scanned rack, inside a dialog window
    that runs modally while the test pumps the message loop. */
class DirectOutDialogFixture  : public Fixture6440
{
public:
    void TearDown() override
    {
        // Deletes the dialog along with the window, while the main component whose raw pointer it
        // holds is still there.
        window.reset();
        Fixture6440::TearDown();
    }

    void openDialog()
    {
        // A negative entry means the rack has no such unit, so it is checked before it becomes the
        // selection.
        const auto entry = entryOf (unitprotocol::type6440);
        ASSERT_GE (entry, 0);
        main->selectedUnit = entry;

        // the link fills the live model from the unit's reports
        ASSERT_TRUE (pumpUntil ([this] { return main->linkReplyCounters[1] > 0 || main->linkReplyCounters[2] > 0; }));

        // Not owned here: setContentOwned hands the dialog to the window, which deletes it. After
        // window.reset() this pointer must not be used until openDialog has set it again.
        dialog = new PrePost6440 (main.get());
        window = std::make_unique<juce::DialogWindow> ("Direct Output Controls", juce::Colour (0xFFF3F3F3), true, false);
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (dialog, true);
        window->setVisible (true);
        window->enterModalState (false);     // not on the desktop: there is no keyboard focus to take
        // The load timer runs until the dialog has taken in the routing. Button states read before
        // it stops could still be the initial ones.
        ASSERT_TRUE (pumpUntil ([this] { return ! dialog->isTimerRunning (PrePost6440::loadTimerId); }));
    }

    /** The dialog again on a new rack whose channels 1-8 are post-fader
        and channel 1 also post-cut, for one case of a table. */
    void openOnAFreshRack()
    {
        // A case must not inherit the edits, the received packets or the modal window of the case
        // before it, so the whole rack is built anew.
        window.reset();
        main.reset();
        useRack ("6440P:Fad", [this] { routeFirstEightPostFader (faders()); });
        openDialog();
    }

    // The 48 buttons lie in three blocks of 16: PRE from 0, POST from 16 and CUT from 32. Channels
    // count from 0 here, so cut (15) is button 47 and belongs to channel 16.
    VeskButton& pre (int channel)   { return *dialog->directOutButtons[channel]; }
    VeskButton& post (int channel)  { return *dialog->directOutButtons[16 + channel]; }
    VeskButton& cut (int channel)   { return *dialog->directOutButtons[32 + channel]; }

    // Returns the newest direct output packet the unit received. With none received the vector is
    // empty, so callers check its size before they index it.
    std::vector<juce::uint8> lastRoutingPacket()
    {
        const auto packets = packetsWith (faders(), UnitCommand::unitSetup, (int) SetupCode::directOutputs);
        return packets.empty() ? std::vector<juce::uint8>() : packets.back();
    }

    PrePost6440* dialog = nullptr;
    std::unique_ptr<juce::DialogWindow> window;
};

// State 5 is a lit PRE or CUT, 4 a lit POST and 0 an unlit button. Channel 1 therefore gives 0, 4
// and a lit CUT, channel 2 gives 0, 4 and an unlit CUT, and channel 9 gives 5, 0 and no CUT at
// all.
TEST_F (DirectOutDialogFixture, ItShowsTheRoutingTheUnitReported)
{
    useRack ("6440P:Fad", [this] { routeFirstEightPostFader (faders()); });
    openDialog();

    for (int c = 0; c < 16; ++c)
    {
        const bool postFader = c < 8;
        EXPECT_EQ (pre (c).stateIndex, postFader ? 0 : 5) << c;
        EXPECT_EQ (post (c).stateIndex, postFader ? 4 : 0) << c;
        EXPECT_EQ (cut (c).isVisible(), postFader) << c;

        if (postFader)
        {
            EXPECT_EQ (cut (c).stateIndex, c == 0 ? 5 : 0) << c;
        }
    }

    EXPECT_EQ (dialog->getWidth(), 1034);
    // One-digit channel numbers are padded with a space to two characters.
    EXPECT_EQ (dialog->gridLabels[0]->getText(), "1 ");
    EXPECT_EQ (dialog->gridLabels[15]->getText(), "16");
    EXPECT_FALSE (dialog->unsentChanges);
}

TEST_F (DirectOutDialogFixture, SetSendsThePacketAndTheUnitReportsTheNewRouting)
{
    // Bytes 4 and 5 are the post-fader bits of channels 1-8 and 9-16, bytes 6 and 7 the post-cut
    // bits in the same order. The lowest channel of a group is bit 0, so channel 3 is 0x04 in byte
    // 4 and channel 16 is 0x80 in byte 7.
    struct Case
    {
        const char* what;
        std::function<void (DirectOutDialogFixture&)> edit;
        int byte4, byte5, byte6, byte7;
    };

    // The rack starts at FF 00 01 00. "All Pre Fader" clears bytes 4 and 5 but leaves the 01 of
    // channel 1's cut, and POST on channel 3 then adds 04. Two-step cases deliver the first click
    // before the second, since channel 16 shows its CUT button only once it is post-fader.
    const std::vector<Case> cases =
    {
        { "All Post Fader", [] (DirectOutDialogFixture& f) { f.dialog->setAllPostButton.triggerClick(); },
          0xFF, 0xFF, 0x01, 0x00 },
        { "All Pre Fader, then POST on channel 3",
          [] (DirectOutDialogFixture& f) { f.dialog->setAllPreButton.triggerClick(); EXPECT_TRUE (messagesDelivered()); f.post (2).triggerClick(); },
          0x04, 0x00, 0x01, 0x00 },
        { "All Post Fader, then CUT on channel 16",
          [] (DirectOutDialogFixture& f) { f.dialog->setAllPostButton.triggerClick(); EXPECT_TRUE (messagesDelivered()); f.cut (15).triggerClick(); },
          0xFF, 0xFF, 0x01, 0x80 },
        { "All Post Cut keeps the fader choice", [] (DirectOutDialogFixture& f) { f.dialog->setAllButton.triggerClick(); },
          0xFF, 0x00, 0xFF, 0xFF }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openOnAFreshRack();

        c.edit (*this);
        // triggerClick only posts the click, so the edit has not happened until the message loop
        // has run.
        ASSERT_TRUE (delivered());
        EXPECT_TRUE (dialog->unsentChanges);

        dialog->setButton.triggerClick();
        ASSERT_TRUE (delivered());

        const auto packet = lastRoutingPacket();
        // The checks below read up to index 13, so a shorter packet has to end the test here.
        ASSERT_GE (packet.size(), 14u);
        EXPECT_EQ (packet[1], 15);
        EXPECT_EQ (packet[3], 3);
        EXPECT_EQ (packet[4], c.byte4);
        EXPECT_EQ (packet[5], c.byte5);
        EXPECT_EQ (packet[6], c.byte6);
        EXPECT_EQ (packet[7], c.byte7);

        for (int i = 8; i <= 13; ++i)
            EXPECT_EQ (packet[(size_t) i], 0xCD) << i;

        // A send that went out clears the unsent flag at once, before the unit has confirmed
        // anything.
        EXPECT_EQ (dialog->lastSend, PrePost6440::SendResult::sent);
        EXPECT_FALSE (dialog->unsentChanges);

        // the unit takes it and reports it back
        ASSERT_TRUE (pumpUntil ([this] { return dialog->confirmed; }));
        EXPECT_EQ (dialog->sendStatus.getText(), "The unit reports the new settings");
        EXPECT_FALSE (dialog->unsentChanges);

        const auto panel = faders().getPanel();
        // The table's own masks serve as the expectation: 0x04 in byte 4 is channel 3 and 0x80 in
        // byte 7 is channel 16, so the first case expects channel 3 post-fader and channel 16
        // without post-cut.
        EXPECT_EQ (panel.channels[2].postFader, (c.byte4 & 0x04) != 0);
        EXPECT_EQ (panel.channels[15].postCut, (c.byte7 & 0x80) != 0);

        // nothing unsent: CLOSE closes without a question
        dialog->closeButton.triggerClick();
        ASSERT_TRUE (delivered());
        EXPECT_FALSE (window->isCurrentlyModal());
        EXPECT_TRUE (dialogs.texts().isEmpty());
    }
}

TEST_F (DirectOutDialogFixture, APreClickKeepsTheChannelsCutChoice)
{
    useRack ("6440P:Fad", [this] { routeFirstEightPostFader (faders()); });
    openDialog();

    // Channel 1 starts post-fader with its CUT lit. PRE hides the CUT button without clearing the
    // choice, so POST brings it back lit.
    pre (0).triggerClick();
    ASSERT_TRUE (delivered());
    EXPECT_EQ (pre (0).stateIndex, 5);
    EXPECT_FALSE (cut (0).isVisible());

    post (0).triggerClick();
    ASSERT_TRUE (delivered());
    EXPECT_TRUE (cut (0).isVisible());
    EXPECT_EQ (cut (0).stateIndex, 5);
}

TEST_F (DirectOutDialogFixture, CloseAsksWhileChangesAreUnsent)
{
    useRack ("6440P:Fad");
    openDialog();

    dialog->setAllPostButton.triggerClick();
    ASSERT_TRUE (delivered());

    // The scripted answer has to be in place before the click, because the question is answered
    // while the click is being handled.
    dialogs.answer = -1;   // Cancel
    dialog->closeButton.triggerClick();
    ASSERT_TRUE (delivered());
    ASSERT_EQ (dialogs.texts().size(), 1);
    EXPECT_EQ (dialogs.texts()[0], "There are changes that have not been set, exit anyway ?");
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_TRUE (dialog->unsentChanges);
    // Cancel must leave the edit itself alone, not just the window and the flag.
    EXPECT_EQ (post (0).stateIndex, 4);

    dialogs.answer = 1;    // OK
    dialog->closeButton.triggerClick();
    ASSERT_TRUE (delivered());
    EXPECT_FALSE (window->isCurrentlyModal());
}

TEST_F (DirectOutDialogFixture, WithoutAReaderSetSaysSoAndCloseStillAsks)
{
    useRack ("6440P:Fad");
    openDialog();
    // The reader is taken away only after the dialog has loaded, so it is the send that meets the
    // missing reader.
    main->roleReaders[2].reset();

    // Both clicks are queued and handled in this order by the one wait below.
    dialog->setAllPostButton.triggerClick();
    dialog->setButton.triggerClick();
    ASSERT_TRUE (delivered());

    EXPECT_EQ (dialog->lastSend, PrePost6440::SendResult::noReader);
    EXPECT_TRUE (dialog->sendStatus.getText().startsWith ("Not sent")) << dialog->sendStatus.getText();
    EXPECT_TRUE (dialog->unsentChanges);

    dialogs.answer = -1;
    dialog->closeButton.triggerClick();
    ASSERT_TRUE (delivered());
    EXPECT_EQ (dialogs.texts().size(), 1);
    EXPECT_TRUE (window->isCurrentlyModal());
}

TEST_F (DirectOutDialogFixture, AUnitThatTakesNothingIsReportedAndCloseStillAsks)
{
    useRack ("6440P:Fad");
    openDialog();
    // Stalled only now, because openDialog needs the unit's reports to load the routing.
    faders().setStalled (true);

    dialog->setAllPostButton.triggerClick();
    dialog->setButton.triggerClick();
    ASSERT_TRUE (delivered());

    // either the write stalled past the wait, or it went nowhere and the unit never reports it
    if (dialog->lastSend == PrePost6440::SendResult::sent)
    {
        ASSERT_TRUE (pumpUntil ([this] { return ! dialog->isTimerRunning (PrePost6440::confirmTimerId); }));
    }

    // Both outcomes must end alike: no confirmation, the edit still counted as unsent and some
    // status text shown.
    EXPECT_FALSE (dialog->confirmed);
    EXPECT_TRUE (dialog->unsentChanges);
    EXPECT_TRUE (dialog->sendStatus.getText().isNotEmpty());
    faders().setStalled (false);
}

TEST_F (DirectOutDialogFixture, TheUnitPopupOpensTheDialog)
{
    useRack ("6440P:Fad");
    main->selectedUnit = entryOf (unitprotocol::type6440);

    // closes the dialog window the popup item runs, once its routing has loaded
    struct Closer  : juce::Timer
    {
        bool sawDialog = false;

        void timerCallback() override
        {
            auto& modal = *juce::ModalComponentManager::getInstance();

            for (int i = 0; i < modal.getNumModalComponents(); ++i)
                if (auto* w = dynamic_cast<juce::DialogWindow*> (modal.getModalComponent (i)))
                    if (auto* d = dynamic_cast<PrePost6440*> (w->getContentComponent()))
                        if (! d->isTimerRunning (PrePost6440::loadTimerId))
                        {
                            sawDialog = w->getName() == "Direct Output Controls";
                            // The click is posted, so the window closes after this callback and
                            // not while the loop still walks the modal components.
                            d->closeButton.triggerClick();
                        }
        }
    } closer;

    // runPopupAction does not return before the dialog has closed, so the closing must come from a
    // timer that fires inside its modal loop.
    closer.startTimer (50);
    main->runPopupAction (VeskRecall::popupDirectOut);
    closer.stopTimer();

    EXPECT_TRUE (closer.sawDialog);
    EXPECT_EQ (main->appMode, appModeMainView);
}

TEST_F (DirectOutDialogFixture, AnEditAfterASendClearsTheStatusLine)
{
    struct Case
    {
        const char* what;
        std::function<void (DirectOutDialogFixture&)> edit;
        bool waitForConfirmation;
    };

    const std::vector<Case> cases =
    {
        { "PRE of channel 1 after the unit confirmed", [] (DirectOutDialogFixture& f) { f.dialog->buttonClicked (&f.pre (0)); }, true },
        { "CUT of channel 2 after the unit confirmed", [] (DirectOutDialogFixture& f) { f.dialog->buttonClicked (&f.cut (1)); }, true },
        { "All Pre Fader after the unit confirmed", [] (DirectOutDialogFixture& f) { f.dialog->buttonClicked (&f.dialog->setAllPreButton); }, true },
        { "All Pre Cut while the confirmation is awaited", [] (DirectOutDialogFixture& f) { f.dialog->buttonClicked (&f.dialog->clearAllButton); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openOnAFreshRack();

        // clicked at once, so that no confirmation can come in between
        dialog->buttonClicked (&dialog->setAllPostButton);
        // Calling buttonClicked directly runs the edit and the send on the spot, without a turn of
        // the message loop in which a report could be handled.
        dialog->buttonClicked (&dialog->setButton);

        if (c.waitForConfirmation)
        {
            ASSERT_TRUE (pumpUntil ([this] { return dialog->confirmed; }));
            ASSERT_EQ (dialog->sendStatus.getText(), "The unit reports the new settings");
        }
        else
        {
            ASSERT_EQ (dialog->sendStatus.getText(), "Sent, waiting for the unit to report them");
        }

        c.edit (*this);
        EXPECT_TRUE (dialog->sendStatus.getText().isEmpty()) << dialog->sendStatus.getText();
        EXPECT_TRUE (dialog->unsentChanges);

        // the earlier send's confirmation does not come back for the edited
        // routing, however many of the unit's reports it watches
        ASSERT_TRUE (furtherReports (main->readerFor (unitprotocol::type6440, true).get(), 3));
        // Fresh reports alone are not enough: the dialog must also have had time to look at them,
        // so the test waits for three reports and then for three confirm intervals.
        ASSERT_TRUE (outlast (3 * PrePost6440::confirmIntervalMs, "three of the dialog's looks at the reports"));
        EXPECT_TRUE (dialog->sendStatus.getText().isEmpty()) << dialog->sendStatus.getText();
        EXPECT_FALSE (dialog->confirmed);
    }
}
