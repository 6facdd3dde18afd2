// The "Audio Router" dialog: the drop rules, the re-ordering, the block
// layout, and what it sends to a simulated 6420.

#include "EditorRig.h"

#include "editors/Order6420.h"
#include "sim/Sim6420.h"
#include "units/C6420.h"
#include "units/Readers.h"

using namespace editortest;

namespace
{
    /** Drags a block by the mouse so that its top-left corner lands on target. */
    void dragBlock (Order6420& dialog, int blockId, juce::Point<int> target)
    {
        // Takes the block's position before the drag. If EQ stands at (230, 50) and the target is
        // (380, 50), delta is (150, 0), so the events lie at (10, 10), (85, 10) and twice (160,
        // 10), in the block's own coordinates.
        auto* block = dialog.blocks[blockId];
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> grip (10.0f, 10.0f);
        const auto delta = (target - block->getPosition()).toFloat();
        const auto now = juce::Time::getCurrentTime();

        // All four events share the same press point and time, as JUCE measures a drag from the
        // mouse-down position carried in the event.
        auto event = [&] (juce::Point<float> at, bool dragged)
        {
            return juce::MouseEvent (source, at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     block, block, now, grip, now, 1, dragged);
        };

        // The handlers are called directly on the dialog, in the order a real drag has them. The
        // halfway step gives it an intermediate position, and the release repeats the last point
        // so that the drop lands on target.
        dialog.mouseDown (event (grip, false));
        dialog.mouseDrag (event (grip + delta * 0.5f, true));
        dialog.mouseDrag (event (grip + delta, true));
        dialog.mouseUp (event (grip + delta, true));
    }

    // Presses and releases at one point with the dialog itself as the event component, so no block
    // is picked up.
    void clickBackground (Order6420& dialog)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> at (20.0f, 380.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (source, at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dialog, &dialog, now, at, now, 1, false);
        dialog.mouseDown (e);
        dialog.mouseUp (e);
    }

    // The row of each movable block plus the order of the three processors, held as one value so
    // that a test can compare a whole routing at once. Brace lists and routingOf rely on the
    // member order.
    struct Routing
    {
        int hpf, lpf, eq, dyn, ins, key;
        std::array<int, 3> order;
    };

    // Writes the routing straight into the dialog, past the drop rules, and lays the blocks out
    // again. It does not touch changesPending, so a test that checks this flag has to reset it
    // itself.
    void applyRouting (Order6420& d, const Routing& r)
    {
        d.hpfRow = r.hpf; d.lpfRow = r.lpf; d.eqRow = r.eq; d.dynRow = r.dyn; d.insRow = r.ins; d.keyRow = r.key;
        d.procOrder = r.order;
        d.layoutBlocks();
    }

    Routing routingOf (const Order6420& d)
    {
        return { d.hpfRow, d.lpfRow, d.eqRow, d.dynRow, d.insRow, d.keyRow, d.procOrder };
    }

    // Stands in the same namespace as Routing, so that EXPECT_EQ finds it by argument-dependent
    // lookup; the same goes for the stream operator below, which makes a failed comparison
    // readable.
    bool operator== (const Routing& a, const Routing& b)
    {
        return std::tie (a.hpf, a.lpf, a.eq, a.dyn, a.ins, a.key, a.order)
            == std::tie (b.hpf, b.lpf, b.eq, b.dyn, b.ins, b.key, b.order);
    }

    std::ostream& operator<< (std::ostream& os, const Routing& r)
    {
        return os << "hpf " << r.hpf << " lpf " << r.lpf << " eq " << r.eq << " dyn " << r.dyn << " ins " << r.ins
                  << " key " << r.key << " order " << r.order[0] << r.order[1] << r.order[2];
    }

    constexpr int ch = Order6420::rowChannel, sc = Order6420::rowSideChain, by = Order6420::rowBypassed;
    // These ids serve both as entries of the processing order and as indexes into dialog.blocks.
    constexpr int EQ = Order6420::blockEq, DYN = Order6420::blockDyn, INS = Order6420::blockIns;

    // switch bytes A, B and C of a unit with pad, 48 V, phase, both filters,
    // dynamics, equaliser and insert in
    constexpr juce::uint8 byteA = 0x01 | 0x02 | 0x08 | 0x20 | 0x40;
    // Bit 0x02, the key, is clear here, so a test that drags KEY into the side chain can see the
    // bit being set.
    constexpr juce::uint8 byteB = 0x80;
    // Bit 0x01 is the equaliser: 0x81 with this bit cleared leaves 0x80, the equaliser switched
    // out.
    constexpr juce::uint8 byteC = 0x01 | 0x80;
}

//==============================================================================
class AudioRouter  : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        auto live = std::make_unique<C6420>();
        liveModel = live.get();
        // The cast to a reference throws if the attached unit is of another type. The rack keeps
        // the unit; sim only points to it.
        sim = &dynamic_cast<Sim6420&> (attach (unitprotocol::type6420, std::move (live), std::make_unique<C6420>()));
        sim->setSwitchByte (0, byteA);
        sim->setSwitchByte (1, byteB);
        sim->setSwitchByte (2, byteC);
        sim->setInput (1);
        main->selectedUnit = 0;
        // The answerer deals with the questions, but a window that holds the router dialog is left
        // open for the test to drive.
        answerer.leaveAlone = [] (juce::Component& c)
        {
            auto* w = dynamic_cast<juce::DialogWindow*> (&c);
            return w != nullptr && dynamic_cast<Order6420*> (w->getContentComponent()) != nullptr;
        };
    }

    /** As the popup opens it: a reader on the unit, its state and its stream. */
    void connect (bool waitForReport = true)
    {
        main->currentReader.reset();    // the readers share one device slot: the old one goes first
        main->currentReader = std::make_unique<Reader6420> (main->unitList[0].path, main->hidDevices, "Reader6420");
        main->currentReader->startThread();
        main->currentReader->queueStateRequest();
        main->currentReader->queueCommand (UnitCommand::startStreaming);

        // A silent unit would never satisfy this wait, so a test that mutes the unit passes false.
        if (waitForReport)
        {
            // A failed ASSERT here leaves connect() only; the calling test carries on.
            ASSERT_TRUE (pumpUntil ([this] { return main->currentReader->getReplyCounter() > 0; }));
        }
    }

    // Filters by command code, so the state request and the streaming command of connect() are not
    // counted.
    std::vector<std::vector<juce::uint8>> settingsPackets() const
    {
        return packetsWith (*sim, UnitCommand::setSwitches);
    }

    Sim6420* sim = nullptr;
    C6420* liveModel = nullptr;
    ModalAnswerer answerer;
};

//==============================================================================
TEST_F (AudioRouter, DropRulesAndReordering)
{
    struct Case
    {
        const char* what;
        Routing before;
        int block;
        juce::Point<int> to;
        Routing after;
    };

    const Routing allIn { ch, ch, ch, ch, ch, sc, { EQ, DYN, INS } };

    // The target's y picks the row: 50 is the channel path, 150 the side chain, 250 bypassed. Its
    // x picks the place among the processors. A block dropped on a row it may not use ends up
    // bypassed, not back where it came from.
    const Case cases[] =
    {
        { "LPF to the side chain takes HPF along", allIn, Order6420::blockLpf, { 300, 150 },
          { sc, sc, ch, ch, ch, sc, { EQ, DYN, INS } } },
        { "LPF bypassed alone", allIn, Order6420::blockLpf, { 300, 250 },
          { ch, by, ch, ch, ch, sc, { EQ, DYN, INS } } },
        { "DYN can't go to the side chain", allIn, Order6420::blockDyn, { 300, 150 },
          { ch, ch, ch, by, ch, sc, { EQ, DYN, INS } } },
        { "INS can't go to the side chain", allIn, Order6420::blockIns, { 300, 150 },
          { ch, ch, ch, ch, by, sc, { EQ, DYN, INS } } },
        { "KEY can't go to the channel path", allIn, Order6420::blockKey, { 300, 50 },
          { ch, ch, ch, ch, ch, by, { EQ, DYN, INS } } },
        { "EQ dropped between DYN and INS", { by, by, ch, ch, ch, sc, { EQ, DYN, INS } }, EQ, { 380, 50 },
          { by, by, ch, ch, ch, sc, { DYN, EQ, INS } } },
        { "blocks off the path move to the front", { ch, ch, ch, by, by, sc, { EQ, DYN, INS } }, EQ, { 400, 50 },
          { ch, ch, ch, by, by, sc, { INS, DYN, EQ } } },
        { "EQ to the side chain goes first", { ch, ch, ch, ch, ch, sc, { DYN, INS, EQ } }, EQ, { 300, 150 },
          { ch, ch, sc, ch, ch, sc, { EQ, DYN, INS } } },
    };

    connect();
    // The sync timer may stay on: JUCE timers call back through the message loop, which this test
    // does not pump between setting a routing and checking it.
    Order6420 dialog (main.get());

    for (auto& c : cases)
    {
        applyRouting (dialog, c.before);
        // The drop before has left the flag set; without this reset the check below would pass on
        // the old value.
        dialog.changesPending = false;

        dragBlock (dialog, c.block, c.to);

        EXPECT_EQ (routingOf (dialog), c.after) << c.what;
        EXPECT_TRUE (dialog.changesPending) << c.what;
    }

    // the layout of the case "EQ dropped between DYN and INS" before the drop
    applyRouting (dialog, { by, by, ch, ch, ch, sc, { EQ, DYN, INS } });
    // The blocks stand 100 apart, so the drop at x = 380 falls between DYN at 330 and INS at 430,
    // which gives DYN, EQ, INS.
    EXPECT_EQ (dialog.blocks[EQ]->getX(), 230);
    EXPECT_EQ (dialog.blocks[DYN]->getX(), 330);
    EXPECT_EQ (dialog.blocks[INS]->getX(), 430);
}

TEST_F (AudioRouter, ClicksThatChangeNothingSendNothing)
{
    connect();
    Order6420 dialog (main.get());
    // Drops the traffic of connect() from the record.
    sim->clearReceivedPackets();

    clickBackground (dialog);
    EXPECT_FALSE (dialog.changesPending);

    // a block put back on its own row and place
    dragBlock (dialog, Order6420::blockHpf, dialog.blocks[Order6420::blockHpf]->getPosition() + juce::Point<int> (3, 4));
    EXPECT_FALSE (dialog.changesPending);

    // Called by hand, so that a sync is sure to have run with nothing pending.
    dialog.syncWithUnit();
    ASSERT_TRUE (readersWritten());
    EXPECT_TRUE (settingsPackets().empty());
}

TEST_F (AudioRouter, TheSettingsWaitForAWholeReportOfTheUnit)
{
    // Muted before connecting, so that neither the state request nor the stream brings a report
    // and the reply counter stays at 0.
    sim->setSilent (true);
    connect (false);
    Order6420 dialog (main.get());
    // From here on a sync happens just where the test calls it.
    dialog.stopTimer (Order6420::syncTimerId);

    // what discovery left: nothing the unit has said yet
    dragBlock (dialog, Order6420::blockKey, { 300, 150 });
    ASSERT_TRUE (dialog.changesPending);

    dialog.syncWithUnit();
    ASSERT_TRUE (readersWritten());
    // The change is kept for a later sync, not dropped.
    EXPECT_TRUE (dialog.changesPending);
    EXPECT_TRUE (settingsPackets().empty());

    sim->setSilent (false);
    // Asks again, since the first request went unanswered.
    main->currentReader->queueStateRequest();
    ASSERT_TRUE (pumpUntil ([this] { return main->currentReader->getReplyCounter() > 0; }));

    dialog.syncWithUnit();
    ASSERT_TRUE (pumpUntil ([this] { return settingsPackets().size() == 1; }));

    // the unit keeps its pad, 48 V, phase and input (from its report); the
    // routing is the one the dialog showed, with the key now in
    EXPECT_EQ (sim->getSwitchByte (0) & 0x0b, 0x0b);
    // SetUp left this bit clear (0x80), so it can only come from the dragged KEY.
    EXPECT_EQ (sim->getSwitchByte (1) & 0x02, 0x02);
    EXPECT_EQ (sim->getInput(), 1);
}

TEST_F (AudioRouter, OnTheDigitalInputTheSendIsAskedFirst)
{
    struct Case { int answer; bool sent; int inputAfter; };
    // The refusal has to come first: it leaves the input at 3, so the second round still starts on
    // the digital input. The accepted send moves the input to 0.
    const Case cases[] = { { -1, false, 3 }, { 1, true, 0 } };

    sim->setInput (3);

    for (auto& c : cases)
    {
        connect();
        Order6420 dialog (main.get());
        dialog.stopTimer (Order6420::syncTimerId);
        sim->clearReceivedPackets();
        // The answerer lives through both rounds, so the questions are counted from here.
        const auto questionsBefore = answerer.count();

        answerer.answer = c.answer;
        dragBlock (dialog, Order6420::blockKey, { 300, 150 });
        ASSERT_TRUE (dialog.changesPending);
        dialog.syncWithUnit();

        // as the send left it, before the dialog's own sync (which the
        // question restarted) can refresh it
        dialog.stopTimer (Order6420::syncTimerId);
        EXPECT_EQ (dialog.forceRefresh, ! c.sent);    // a refused change gives way to the unit's routing
        ASSERT_TRUE (readersWritten());

        EXPECT_EQ (answerer.count(), questionsBefore + 1);
        EXPECT_EQ (settingsPackets().size(), c.sent ? 1u : 0u) << c.answer;
        EXPECT_EQ (sim->getInput(), c.inputAfter) << c.answer;
        // The flag is cleared either way: a refused change is given up, not kept for the next
        // sync.
        EXPECT_FALSE (dialog.changesPending);
    }
}

TEST_F (AudioRouter, AMissingReaderIsReportedNotUsed)
{
    Order6420 dialog (main.get());    // no currentReader
    dialog.stopTimer (Order6420::syncTimerId);

    EXPECT_TRUE (main->pendingWarning.isNotEmpty());
    EXPECT_NE (dialog.hintLabel.getText(), "Drag blocks to re-order, switch path or bypass");

    dragBlock (dialog, Order6420::blockKey, { 300, 250 });
    dialog.syncWithUnit();
    EXPECT_TRUE (dialog.changesPending);
    // Looks at the whole record, not just the settings, as without a reader nothing at all may
    // reach the unit.
    EXPECT_TRUE (sim->getReceivedPackets().empty());
}

TEST_F (AudioRouter, AChangeOnTheUnitShowsInTheDialog)
{
    connect();
    Order6420 dialog (main.get());
    EXPECT_EQ (dialog.eqRow, ch);
    EXPECT_EQ (dialog.blocks[EQ]->getY(), 50);

    sim->setSwitchByte (2, byteC & ~0x01);    // equaliser switched out on the front panel
    // The sync timer is left running on purpose: the pumped message loop lets the dialog pick up
    // the unit's new report by itself.
    ASSERT_TRUE (pumpUntil ([&] { return dialog.eqRow == by; }, 10000));
    EXPECT_EQ (dialog.blocks[EQ]->getY(), 250);
    // Following the unit must not send its own settings back to it.
    EXPECT_TRUE (settingsPackets().empty());
}

TEST_F (AudioRouter, BlockLayoutOfTheSideChain)
{
    connect();
    Order6420 dialog (main.get());
    // A sync would replace the routings set by hand below with the unit's own.
    dialog.stopTimer (Order6420::syncTimerId);

    // Counts the visible connectors of one direction, with or without an arrow head.
    auto visibleLines = [&] (bool vertical, bool arrow)
    {
        int n = 0;

        for (auto* c : dialog.connectors)
            n += (c->isVisible() && c->verticalLine == vertical && c->arrowHead == arrow) ? 1 : 0;

        return n;
    };

    // dynamics bypassed: no side chain to feed
    applyRouting (dialog, { sc, sc, sc, by, ch, sc, { EQ, DYN, INS } });
    EXPECT_FALSE (dialog.blocks[Order6420::blockSc]->isVisible());
    EXPECT_EQ (dialog.blocks[EQ]->fillColour, juce::Colour (Order6420::inactiveColour));
    EXPECT_EQ (visibleLines (true, true) + visibleLines (true, false), 0);
    EXPECT_EQ (visibleLines (false, true), 2);    // IN -> INS -> OUT

    // the key bypassed: the side chain is fed from the channel path
    applyRouting (dialog, { ch, ch, ch, ch, ch, by, { EQ, DYN, INS } });
    auto* scBlock = dialog.blocks[Order6420::blockSc];
    EXPECT_TRUE (scBlock->isVisible());
    EXPECT_EQ (scBlock->getX(), dialog.blocks[DYN]->getX());
    EXPECT_EQ (scBlock->getY(), 150);
    EXPECT_EQ (scBlock->fillColour, juce::Colour (Order6420::sideChainColour));
    EXPECT_EQ (visibleLines (true, false), 1);    // down from the channel path
    EXPECT_EQ (visibleLines (true, true), 1);     // SC up to DYN
    // Five blocks between IN and OUT leave six gaps: HPF, LPF, EQ, DYN and INS are all on the
    // channel path.
    EXPECT_EQ (visibleLines (false, true), 7);    // six along the channel path, one into SC
}

TEST_F (AudioRouter, DraggingInThePopupsDialogReordersTheUnit)
{
    // The popup opens its own reader, so this test fills the device list and does not call
    // connect().
    main->hidDevices = rack->enumerate();
    int step = 0;
    bool askedOnClose = false;

    // drives the modal dialog the popup runs
    struct Driver  : juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override   { onTick(); }
    } driver;

    // Runs on each tick inside the popup's modal loop. Step 0 drags and tries to close, step 1
    // waits until the change has reached the unit and then closes, and step 2 is done.
    driver.onTick = [&]
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
        auto* dialog = window != nullptr ? dynamic_cast<Order6420*> (window->getContentComponent()) : nullptr;

        // Nothing to do while no window is modal or another one, such as the question, is in
        // front.
        if (dialog == nullptr)
            return;

        if (step == 0 && dialog->blocks[INS]->isVisible())
        {
            EXPECT_EQ (window->getName(), "Audio Router");
            dragBlock (*dialog, INS, { 380, 50 });     // before EQ
            // Moved on before the close button is pressed, so a tick that arrives during the
            // question cannot repeat the drag.
            step = 1;

            answerer.answer = -1;                       // Cancel: stay and send
            dialog->buttonClicked (&dialog->closeButton);
            askedOnClose = answerer.count() == 1;
            answerer.answer = 1;
        }
        else if (step == 1 && ! dialog->changesPending && sim->getProcessingOrder()[0] == 5)
        {
            step = 2;
            dialog->buttonClicked (&dialog->closeButton);
        }
    };

    // should the drive stall, the dialog is closed after a generous bound
    struct Bound  : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();

            // Ends the modal loop, so a stalled drive shows as a wrong step below instead of a
            // test that hangs.
            if (auto* m = juce::Component::getCurrentlyModalComponent())
                m->exitModalState (0);
        }
    } bound;

    driver.startTimer (20);
    bound.startTimer (30000);
    // Returns once the dialog has been closed, so both timers have to be running before this call.
    main->showAudioRouter();
    driver.stopTimer();
    bound.stopTimer();

    EXPECT_EQ (step, 2);
    EXPECT_TRUE (askedOnClose);
    EXPECT_EQ (sim->getProcessingOrder(), (std::array<juce::uint8, 3> { 5, 4, 3 }));

    const auto sent = settingsPackets();
    // Has to be an ASSERT, as sent[0] is read next.
    ASSERT_EQ (sent.size(), 1u);
    // Bytes 6 to 13 of the packet: the three switch bytes exactly as SetUp set them, so
    // re-ordering flips no switch, then 0 and 1, then the new order.
    EXPECT_EQ (std::vector<juce::uint8> (sent[0].begin() + 6, sent[0].begin() + 14),
               (std::vector<juce::uint8> { byteA, byteB, byteC, 0, 1, 5, 4, 3 }));

    EXPECT_EQ (main->currentReader, nullptr);
    // The reader is already gone, but the unit may take the stop command a little later, hence the
    // wait.
    ASSERT_TRUE (pumpUntil ([this] { return ! sim->isStreaming(); }));
}

TEST_F (AudioRouter, Screenshots)
{
    if (juce::SystemStats::getEnvironmentVariable ("VESK_SCREENSHOT_DIR", {}).isEmpty())
        GTEST_SKIP() << "set VESK_SCREENSHOT_DIR to write the pictures";

    connect();

    for (int width : { 1334, 2001 })
    {
        // Resized before the dialog is built, to 1334 x 667 and then 2001 x 1000, as the integer
        // division rounds down.
        main->setSize (width, width / 2);
        Order6420 dialog (main.get());
        dialog.stopTimer (Order6420::syncTimerId);
        EXPECT_TRUE (saveScreenshot (dialog, "order6420_" + juce::String (width)));

        applyRouting (dialog, { sc, sc, ch, ch, ch, by, { INS, DYN, EQ } });
        EXPECT_TRUE (saveScreenshot (dialog, "order6420_keyBypassed_" + juce::String (width)));
    }
}
