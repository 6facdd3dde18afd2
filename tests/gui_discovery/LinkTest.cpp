#include "RackFixture.h"

#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "units/C6440.h"
#include "units/C6460.h"

namespace
{
    bool cut (const Sim6460& u, int ch)   { return u.getPanel().channels[(size_t) ch].cut; }
    bool cut (const Sim6440& u, int ch)   { return u.getPanel().channels[(size_t) ch].cut; }
    bool solo (const Sim6460& u, int ch)  { return u.getPanel().channels[(size_t) ch].solo; }
    bool solo (const Sim6440& u, int ch)  { return u.getPanel().channels[(size_t) ch].solo; }

    void setCut (Sim6460& u, int ch, bool on)   { auto p = u.getPanel(); p.channels[(size_t) ch].cut = on; u.setPanel (p); }
    void setCut (Sim6440& u, int ch, bool on)   { auto p = u.getPanel(); p.channels[(size_t) ch].cut = on; u.setPanel (p); }
    void setSolo (Sim6440& u, int ch, bool on)  { auto p = u.getPanel(); p.channels[(size_t) ch].solo = on; u.setPanel (p); }
}

//==============================================================================
/** A primary 6460 (unit 0) and a primary 6440 (unit 1), scanned, with the
    link let loose as at start-up. */
class LinkFixture  : public RackFixture
{
protected:
    void SetUp() override
    {
        useRack ("6460P:Mix,6440P:Fad");
        scan();
        main->scanCount = 1;
    }

    Sim6460& mixer()   { return unit<Sim6460> (0); }
    Sim6440& faders()  { return unit<Sim6440> (1); }

    C6460& mixerModel()  { return dynamic_cast<C6460&> (*main->unitList[0].unitModel); }
    C6440& faderModel()  { return dynamic_cast<C6440&> (*main->unitList[1].unitModel); }

    /** Runs the loop until both role readers have taken in a report that
        left the units after this call. */
    bool freshReports()
    {
        const auto mixerCount = main->roleReaders[0]->getReplyCounter();
        const auto faderCount = main->roleReaders[2]->getReplyCounter();

        return pumpUntil ([=] { return main->roleReaders[0]->getReplyCounter() > mixerCount + 1
                                    && main->roleReaders[2]->getReplyCounter() > faderCount + 1; });
    }

    /** Runs the loop until the link has compared that many fresh reports of
        both units, the hold-off over: whatever it was going to send is sent. */
    void linkRuns (int ticks = 3)
    {
        ASSERT_TRUE (pumpUntil ([this] { return ! main->isTimerRunning (VeskRecall::holdOffTimerId); }));

        for (int t = 0; t < ticks; ++t)
        {
            const auto mixerCount = main->roleReaders[0]->getReplyCounter();
            const auto faderCount = main->roleReaders[2]->getReplyCounter();

            ASSERT_TRUE (pumpUntil ([=] { return main->linkReplyCounters[0] > mixerCount
                                              && main->linkReplyCounters[1] > faderCount; })) << "tick " << t;
        }

        ASSERT_TRUE (pumpUntil ([this] { return main->roleReaders[0]->getQueuedPacketCount() == 0
                                             && main->roleReaders[2]->getQueuedPacketCount() == 0; }));
    }

    /** Lets the link run freely until both units stream and agree. */
    void untilBothStreamAndAgree()
    {
        ASSERT_TRUE (pumpUntil ([this] { return mixer().isStreaming() && faders().isStreaming(); }));
        linkRuns();
        mixer().clearReceivedPackets();
        faders().clearReceivedPackets();
    }
};

TEST_F (LinkFixture, EqualUnitsGetNoPacketAtStartUp)
{
    ASSERT_TRUE (pumpUntil ([this] { return mixer().isStreaming() && faders().isStreaming(); }));
    linkRuns (5);

    EXPECT_TRUE (packetsWith (mixer(), UnitCommand::setSwitches).empty());
    EXPECT_TRUE (packetsWith (faders(), UnitCommand::setSwitches).empty());
    EXPECT_TRUE (mixer().isStreaming());
    EXPECT_TRUE (faders().isStreaming());
}

TEST_F (LinkFixture, AChangeOnEitherSideReachesTheOther)
{
    untilBothStreamAndAgree();

    setCut (mixer(), 2, true);
    EXPECT_TRUE (pumpUntil ([&] { return cut (faders(), 2); }));

    setSolo (faders(), 4, true);
    EXPECT_TRUE (pumpUntil ([&] { return solo (mixer(), 4); }));

    // The 6440 got the 18-byte cut/solo packet, the 6460 its settings packet.
    auto toFaders = packetsWith (faders(), UnitCommand::setSwitches);
    ASSERT_FALSE (toFaders.empty());
    EXPECT_EQ (toFaders.back()[8] & 0x04, 0x04);   // channel 3 cut, bit 2 of the unit's low byte
    EXPECT_FALSE (packetsWith (mixer(), UnitCommand::setSwitches).empty());

    linkRuns (5);
    EXPECT_TRUE (cut (mixer(), 2));
    EXPECT_TRUE (cut (faders(), 2));
    EXPECT_TRUE (solo (mixer(), 4));
    EXPECT_TRUE (solo (faders(), 4));
}

TEST_F (LinkFixture, WhenBothChangedThe6460Wins)
{
    untilBothStreamAndAgree();
    main->stopTimer (VeskRecall::linkTimerId);

    setCut (mixer(), 0, true);
    setCut (faders(), 1, true);
    ASSERT_TRUE (freshReports());   // both have streamed their new state

    main->linkCutSoloSwitches();

    EXPECT_EQ (faderModel().channels[0].Cut, 1);
    EXPECT_EQ (faderModel().channels[1].Cut, 0);

    main->startTimer (VeskRecall::linkTimerId, 100);
    EXPECT_TRUE (pumpUntil ([&] { return cut (faders(), 0) && ! cut (faders(), 1); }));
    linkRuns (4);
    EXPECT_TRUE (cut (mixer(), 0));
    EXPECT_FALSE (cut (mixer(), 1));
}

TEST_F (RackFixture, HoldOffTakesTheDifferenceWithoutSendingIt)
{
    useRack ("6460P:Mix,6440P:Fad");
    setCut (unit<Sim6460> (0), 5, true);
    scan();
    main->scanCount = 1;
    ASSERT_TRUE (main->isTimerRunning (VeskRecall::holdOffTimerId));

    // Ticks by hand, without the message loop, so that the hold-off stays on.
    // The first comparison takes the 6460's state into the 6440's model...
    main->linkCutSoloSwitches();

    auto& faderModel = dynamic_cast<C6440&> (*main->unitList[1].unitModel);
    EXPECT_EQ (faderModel.channels[5].Cut, 1);
    EXPECT_EQ (main->lastLinkedSwitches[0][0], 0x04);

    // ... and while both keep reporting, the two states take turns in the
    // models, but nothing goes out.
    auto* mixerReader = main->roleReaders[0].get();
    auto* faderReader = main->roleReaders[2].get();

    for (int tick = 0; tick < 4; ++tick)
    {
        const auto mixerCount = mixerReader->getReplyCounter();
        const auto faderCount = faderReader->getReplyCounter();

        for (int waited = 0; waited < 10000 && (mixerReader->getReplyCounter() == mixerCount
                                                 || faderReader->getReplyCounter() == faderCount); ++waited)
            juce::Thread::sleep (1);

        main->linkCutSoloSwitches();
    }

    for (int waited = 0; waited < 10000 && (mixerReader->getQueuedPacketCount() > 0
                                             || faderReader->getQueuedPacketCount() > 0); ++waited)
        juce::Thread::sleep (1);

    EXPECT_EQ (faderReader->getQueuedPacketCount() + mixerReader->getQueuedPacketCount(), 0);
    EXPECT_TRUE (packetsWith (unit<Sim6440> (1), UnitCommand::setSwitches).empty());
    EXPECT_TRUE (packetsWith (unit<Sim6460> (0), UnitCommand::setSwitches).empty());

    // Once it has run out, one of the two states is sent and the units agree.
    main->stopTimer (VeskRecall::holdOffTimerId);
    EXPECT_TRUE (pumpUntil ([&] { return cut (unit<Sim6460> (0), 5) == cut (unit<Sim6440> (1), 5); }));
}

TEST_F (RackFixture, LoneUnitsOfARole)
{
    struct Case { const char* units; bool expectPolled; };

    // A 6440 alone is polled but not written to; a 6460 alone is left alone;
    // a primary 6460 and a secondary 6440 are not a pair.
    const Case cases[] = { { "6440P:Fad", true }, { "6460P:Mix", false }, { "6460P:Mix,6440S:Fad", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.units);
        useRack (c.units);
        scan();
        main->scanCount = 1;

        // the link's ticks by hand, the hold-off over; then whatever they
        // queued has gone out
        main->stopTimer (VeskRecall::linkTimerId);
        main->stopTimer (VeskRecall::holdOffTimerId);
        ASSERT_TRUE (pumpUntil ([this] { return std::all_of (main->roleReaders.begin(), main->roleReaders.end(),
                                                             [] (auto& r) { return r == nullptr || r->getQueuedPacketCount() == 0; }); }));

        for (int i = 0; i < rack->getNumUnits(); ++i)
            rack->getUnit (i)->clearReceivedPackets();

        for (int tick = 0; tick < 8; ++tick)
        {
            main->linkCutSoloSwitches();
            pump (1);
        }

        ASSERT_TRUE (pumpUntil ([this] { return std::all_of (main->roleReaders.begin(), main->roleReaders.end(),
                                                             [] (auto& r) { return r == nullptr || r->getQueuedPacketCount() == 0; }); }));

        for (int i = 0; i < rack->getNumUnits(); ++i)
        {
            auto& u = *rack->getUnit (i);
            const bool is6440 = u.getProductId() == unitprotocol::type6440;

            EXPECT_TRUE (packetsWith (u, UnitCommand::setSwitches).empty());
            EXPECT_EQ (! packetsWith (u, UnitCommand::requestState).empty(), is6440 && c.expectPolled);
        }

        main.reset();
    }
}

TEST_F (LinkFixture, ASilentUnitDoesNotFloodItsQueue)
{
    untilBothStreamAndAgree();
    faders().setSilent (true);
    faders().setStalled (true);

    // thirty of the link's ticks, each asking the unit again
    auto& ticks = main->timerFirings[VeskRecall::linkTimerId - VeskRecall::scanTimerId];

    for (int tick = 0; tick < 30; ++tick)
    {
        const auto before = ticks;
        ASSERT_TRUE (waitUntil ([&] { return ticks > before; }, "a tick of the link"));
        ASSERT_LE (main->roleReaders[2]->getQueuedPacketCount(), 3) << tick;
    }
}

TEST_F (LinkFixture, RescanForgetsWhatTheLinkRemembered)
{
    untilBothStreamAndAgree();
    ASSERT_NE (main->lastLinkedSwitches[0][0], -1);

    main->rescan();
    main->stopTimer (VeskRecall::scanTimerId);
    scan();

    for (auto& role : main->lastLinkedSwitches)
        for (auto value : role)
            EXPECT_EQ (value, -1);

    for (auto counter : main->linkReplyCounters)
        EXPECT_EQ (counter, 0);
}

//==============================================================================
/** The same pair, the program reaching it through the hidapi back-end with
    its reads through hidapi: as on a system, or with a device node, that
    gives the reads no descriptor of their own. */
class LinkThroughHidApi  : public LinkFixture
{
protected:
    void SetUp() override
    {
        throughHidApi = true;
        LinkFixture::SetUp();
    }
};

// A tick that finds no reply newer than the last asks the unit again, as it
// should when a reader was held up; so the test gives the link its ticks
// itself, each once both readers hold a reply the link has not yet seen
// (as a machine with time to spare would), and then no tick may renew.
TEST_F (LinkThroughHidApi, StreamingUnitsGetNoRenewedRequestWhileTheMainViewIsIdle)
{
    untilBothStreamAndAgree();
    main->stopTimer (VeskRecall::linkTimerId);

    const auto newReplies = [this]
    {
        return main->roleReaders[0]->getReplyCounter() != main->linkReplyCounters[0]
            && main->roleReaders[2]->getReplyCounter() != main->linkReplyCounters[1];
    };

    // two seconds of the link's ticks
    for (int tick = 0; tick < 2000 / 100; ++tick)
    {
        pump (100);
        ASSERT_TRUE (pumpUntil (newReplies)) << "tick " << tick;
        main->linkCutSoloSwitches();
        EXPECT_GT (main->roleReaders[0]->getReplyInterval(), 0) << "the readers wake for every report while the main view is idle";
    }

    ASSERT_TRUE (pumpUntil ([this] { return main->roleReaders[0]->getQueuedPacketCount() == 0
                                         && main->roleReaders[2]->getQueuedPacketCount() == 0; }));

    for (auto* unit : std::initializer_list<SimulatedUnit*> { &mixer(), &faders() })
    {
        SCOPED_TRACE (unit == &mixer() ? "6460" : "6440");
        EXPECT_TRUE (packetsWith (*unit, UnitCommand::startStreaming).empty());
        EXPECT_TRUE (packetsWith (*unit, UnitCommand::requestState).empty());
        EXPECT_TRUE (packetsWith (*unit, UnitCommand::unitSetup, (int) SetupCode::prepareRequest).empty());
        EXPECT_TRUE (unit->isStreaming());
    }
}
