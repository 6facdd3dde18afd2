/*
 * Runs the unit scan of VeskRecall against simulated racks and checks what it leaves behind: the
 * tiles, the boxes opened, pendingWarning, unitList and the role readers. A list such as
 * "6460P:Mix,3190:Kit" becomes a SimulatedRack, useRack puts the application on top of it, scan()
 * runs, and the checks read the members of main. ScanOutcomes walks a table of racks with their
 * expected results; the other tests change a unit or the back-end before, during or between scans.
 * Faults in mid-scan are set off from packet and report observers inside a unit or from a second
 * thread, so anything shared with them is atomic or under a lock.
 */
#include "RackFixture.h"

#include "sim/Sim6460.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{
    // Describes a HID device that is just an entry in the enumeration, with no simulated unit
    // behind it to answer requests. The vendor and product numbers decide how the scan classes it;
    // the defaults serve rows where path and texts do not matter.
    DeviceInfo otherDevice (juce::uint16 vendor, juce::uint16 product, juce::String path = {},
                            juce::String manufacturer = "Maker", juce::String productName = "Thing")
    {
        DeviceInfo d;
        d.path = std::move (path);
        d.vendorId = vendor;
        d.productId = product;
        d.manufacturer = std::move (manufacturer);
        d.product = std::move (productName);
        return d;
    }

    //==============================================================================
    // What a scan leaves behind: the tiles shown, the boxes opened during the
    // scan, and the deferred warning (the last one set wins).
    struct ScanCase
    {
        // Goes to SCOPED_TRACE, so a failed check names its row.
        const char* what;
        const char* units;                                  // RackList::buildRack list, "" for none
        // Runs on the finished rack before the application sees it. May be nullptr when the unit
        // list alone sets up the case.
        std::function<void (SimulatedRack&)> prepare;
        // Name and role may be empty but their bars stay: an unnamed 6420 without a role is
        // "6420||".
        std::vector<const char*> tiles;                     // "model|name|role" in tile order
        std::vector<const char*> boxes;                     // texts of the boxes opened during the scan
        // An empty string demands that no warning is left, so a stray one fails the row too.
        const char* warning;                                // pendingWarning after the scan
    };

    // A unit entry is the model, then optionally P or S for the role, a name after the colon and a
    // firmware number after the @: "6460P:Old@6" is a primary 6460 named Old with firmware 6. The
    // number given to getUnit is the place in this list, counted from 0, not the place among the
    // tiles.
    std::vector<ScanCase> scanCases()
    {
        return {
            { "no unit at all", "", [] (SimulatedRack& r) { r.addOtherDevice (otherDevice (0x046D, 0xC52B)); },
              {}, { "No Racks Found" }, "" },

            { "only a unit in firmware-upgrade mode", "", [] (SimulatedRack& r) { r.addOtherDevice (otherDevice (0x04D8, 0)); },
              {}, { "Rack Reported In DFU Mode! Firmware Update Needed" }, "" },

            { "a unit with an invalid product ID", "", [] (SimulatedRack& r) { r.addOtherDevice (otherDevice (0x04D8, 9)); },
              {}, { "Rack Reported With Invalid PID!", "No Racks Found" }, "" },

            { "a vendor path in the wrong letter case is ignored", "",
              [] (SimulatedRack& r) { r.addOtherDevice (otherDevice (0x04D8, 2, "\\\\?\\hid#VID_04D8&PID_0002#1")); },
              {}, { "No Racks Found" }, "" },

            { "an identity report of 30 bytes drops the unit silently", "3190:Kit",
              [] (SimulatedRack& r) { r.getUnit (0)->setIdentityReportLength (30); },
              {}, { "No Racks Found" }, "" },

            { "identity reports of every accepted length", "3190:L23,3190:L50,3190:L59,3190:L62",
              [] (SimulatedRack& r)
              {
                  // Both lists run in the same order, so each unit is named after the length it
                  // sends: unit 0 is L23 and sends 23 bytes. A missing tile thus tells which
                  // length was refused.
                  int lengths[] = { 23, 50, 59, 62 };
                  for (int i = 0; i < 4; ++i)
                      r.getUnit (i)->setIdentityReportLength (lengths[i]);
              },
              { "3190/R|L23|", "3190/R|L50|", "3190/R|L59|", "3190/R|L62|" }, {}, "" },

            { "a 6460 gives its name from firmware 7 on", "6460P:Old@6,6460S:New@7",
              nullptr, { "6460||(Primary)", "6460|New|(Secondary)" }, {}, "" },

            { "the 6430 name ends at a space, the 6420 name keeps it", "6430:AB CD,6420:AB CD",
              nullptr, { "6430|AB|", "6420|AB CD|" }, {}, "" },

            { "RECOVERY reads as no name", "6430:RECOVERY,6420:Named",
              nullptr, { "6430||", "6420|Named|" }, {}, "" },

            { "roles first, then 6430, 6420 and 3190 units", "3190:C,6420:B,6440P:F,6430:A,6460S:S,6460P:P",
              nullptr, { "6460|P|(Primary)", "6460|S|(Secondary)", "6440|F|(Primary)", "6430|A|", "6420|B|", "3190/R|C|" }, {}, "" },

            { "names with digits by number, then by letter, unnamed last", "6420:Rack10,6420:Rack2,6420:Zeta,6420,6420:Alpha",
              nullptr, { "6420|Rack2|", "6420|Rack10|", "6420|Alpha|", "6420|Zeta|", "6420||" }, {}, "" },

            { "same first letter: the smaller character sum first", "6430:AZ,6430:AAB",
              nullptr, { "6430|AZ|", "6430|AAB|" }, {}, "" },

            { "two 6420 of one name are both listed, with a warning", "6420:Rack1,6420:Rack1",
              nullptr, { "6420|Rack1|", "6420|Rack1|" }, {}, "Multiple 6420 racks with the same name, advise rename" },

            { "two unnamed 3190 are both listed, with a warning", "3190,3190",
              nullptr, { "3190/R||", "3190/R||" }, {}, "Multiple 3190/R racks with no name, advise naming" },

            { "two primary 6440 abort the scan", "6440P:One,6440P:Two,3190:Kit",
              nullptr, {}, {}, "Multiple Primary or Secondary units.\nCorrect before continuing" },

            { "a silent unit is reported, the others listed", "3190:Kit,6430:Quiet",
              [] (SimulatedRack& r) { r.getUnit (1)->setSilent (true); },
              { "3190/R|Kit|" }, {}, "6430 present but unresponsive, re-power the unit" },

            { "several failures: the last warning wins", "3190:A,6420:B,6430:C",
              [] (SimulatedRack& r)
              {
                  // Units 0 and 1 are the 3190 and the 6420. Each would leave a warning naming its
                  // model, so the text that remains shows which of the two was set last.
                  r.getUnit (0)->setSilent (true);
                  r.getUnit (1)->setSilent (true);
              },
              { "6430|C|" }, {}, "6420 present but unresponsive, re-power the unit" },

            { "an unpowered 6460 is reported and dropped", "6460P:Mix,6440P:Fad",
              [] (SimulatedRack& r) { dynamic_cast<Sim6460&> (*r.getUnit (0)).setPowered (false); },
              { "6440|Fad|(Primary)" }, {}, "6460 present but not powered" },
        };
    }

    /** The rack's back-end whose start fails while startFails is set, as
        hidapi's does: it then lists nothing and opens nothing. */
    class StartFailsWhileSet final : public hid::Backend
    {
    public:
        // Takes over the wrapped back-end but shares the flag, so a test can still switch the
        // failure off after this object has been handed to hid::setBackend.
        StartFailsWhileSet (std::unique_ptr<hid::Backend> b, std::shared_ptr<std::atomic<bool>> f)
            : inner (std::move (b)), startFails (std::move (f)) {}

        // The flag is tested first, so the wrapped back-end is not started at all while the
        // failure is on.
        bool initialise() override                      { return ! startFails->load() && inner->initialise(); }
        // Empty once the flag is clear; a reason from the wrapped back-end is not passed on.
        juce::String getStartFailureReason() const override { return startFails->load() ? "no HID module" : juce::String(); }
        void shutdown() override                        { inner->shutdown(); }

        juce::Array<DeviceInfo> enumerate() override
        {
            // The flag is read again at each call, so clearing it takes effect on the next one
            // without a new back-end.
            return startFails->load() ? juce::Array<DeviceInfo>() : inner->enumerate();
        }

        std::unique_ptr<hid::Connection> open (const juce::String& path) override
        {
            // A null connection stands for a device that could not be opened.
            return startFails->load() ? nullptr : inner->open (path);
        }

    private:
        std::unique_ptr<hid::Backend> inner;
        // The test keeps the other reference. Atomic, so the flag may be stored and read on
        // different threads.
        std::shared_ptr<std::atomic<bool>> startFails;
    };

    // Builds the rack of one row and applies its prepare step. Returns null if buildRack gives no
    // rack, which the caller has to check before use.
    std::shared_ptr<SimulatedRack> rackFor (const ScanCase& c)
    {
        std::shared_ptr<SimulatedRack> rack;

        // Wrapped in a juce::String to test the text itself, since units is a plain pointer. A row
        // without units gets a bare rack and bypasses the list parser.
        if (juce::String (c.units).isEmpty())
        {
            rack = std::make_shared<SimulatedRack>();
        }
        else
        {
            juce::String error;
            rack = RackList::buildRack (c.units, error);
        }

        // An empty std::function counts as false here; calling one would throw
        // std::bad_function_call.
        if (rack != nullptr && c.prepare)
            c.prepare (*rack);

        return rack;
    }
}

//==============================================================================
TEST_F (RackFixture, ScanOutcomes)
{
    for (auto& c : scanCases())
    {
        SCOPED_TRACE (c.what);

        auto r = rackFor (c);
        // An ASSERT leaves the whole test, so the rows after a rack that cannot be built are not
        // run.
        ASSERT_NE (r, nullptr);
        useRack (r);
        scan();

        juce::StringArray expectedTiles;
        for (auto* t : c.tiles)
            expectedTiles.add (t);

        juce::StringArray expectedBoxes;
        for (auto* b : c.boxes)
            expectedBoxes.add (b);

        // Joined into one string, the lists are compared in number, text and order at once, and a
        // failure prints both in full.
        EXPECT_EQ (visibleTiles().joinIntoString (" / "), expectedTiles.joinIntoString (" / "));
        EXPECT_EQ (dialogs.texts().joinIntoString (" / "), expectedBoxes.joinIntoString (" / "));
        EXPECT_EQ (main->pendingWarning, juce::String (c.warning));
        // Holds for the aborted scans as well: the row with two primary 6440 has to end with the
        // flag down and an empty list.
        EXPECT_FALSE (main->scanInProgress);
        EXPECT_EQ ((int) main->unitList.size(), (int) c.tiles.size());

        // Sorting must leave each unit knowing its own tile: the unit at place i of the sorted
        // list belongs to button i.
        for (size_t i = 0; i < main->unitList.size(); ++i)
            EXPECT_EQ (main->unitList[i].buttonSlot, (int) i);

        // The first tile is selected after a scan that lists something; for an empty list the
        // selection is left unchecked.
        if (! main->unitList.empty())
        {
            EXPECT_EQ (main->selectedUnit, 0);
        }

        // No probe reader outlives a scan.
        EXPECT_EQ (main->currentReader, nullptr);

        // dialogs belongs to the fixture and lives through the rows, so this row's boxes are
        // dropped before the next row compares its own.
        dialogs.asked.clear();
        // The application goes before its rack is replaced by that of the next row.
        main.reset();
    }
}

// A HID library that did not start has not looked for units: the scan says
// so, with the library's reason, rather than that there are none. The scan
// starts it again, so a Rescan once it starts lists the units as ever.
TEST_F (RackFixture, AHidLibraryThatDidNotStartIsNotTakenForNoRacks)
{
    buildRack ("3190:Kit,6430:EQ1");
    auto startFails = std::make_shared<std::atomic<bool>> (true);
    // The wrapper has to be in place before VeskRecall is made, so that the first scan already
    // meets the failing start.
    hid::setBackend (std::make_unique<StartFailsWhileSet> (rack->createBackend(), startFails));
    main = std::make_unique<VeskRecall> (&closeRequested);
    // With the timer stopped, the scan runs when the test calls scan() and not from the message
    // loop.
    main->stopTimer (VeskRecall::scanTimerId);

    scan();
    const auto told = juce::String (VeskRecall::couldNotLookText);
    // The box and the scan info carry the same two texts, joined by a bar here and by line breaks
    // in scanInfoText.
    EXPECT_EQ (dialogs.labelTexts().joinIntoString (" / "), told + "|could not initialize hidapi: no HID module");
    EXPECT_TRUE (visibleTiles().isEmpty());
    EXPECT_TRUE (main->unitList.empty());
    EXPECT_EQ (main->scanInfoText, told + "\ncould not initialize hidapi: no HID module\n");
    EXPECT_EQ (main->pendingWarning, "");
    EXPECT_FALSE (main->scanInProgress);
    EXPECT_EQ (main->rescanButton->toolState, 0);

    // The same back-end and the same application go on from here, which shows that a scan can
    // recover without a restart.
    startFails->store (false);
    // Without this the box of the failed scan would still be there and the check for no boxes
    // below would fail.
    dialogs.clear();
    main->rescan();
    // Rescan asks for a scan through the timer; it is stopped so that the direct call below is the
    // one scan that runs.
    main->stopTimer (VeskRecall::scanTimerId);
    scan();

    EXPECT_EQ (visibleTiles().joinIntoString (" / "), "6430|EQ1| / 3190/R|Kit|");
    EXPECT_TRUE (dialogs.texts().isEmpty()) << dialogs.texts().joinIntoString (" / ").toStdString();
    EXPECT_EQ (main->pendingWarning, "");
    // A device line at the start shows that the failure text of the first scan was replaced, not
    // added to.
    EXPECT_TRUE (main->scanInfoText.startsWith ("[ 0]")) << main->scanInfoText;
}

// The units are given in the reverse of their tile order, so readers started in the order of
// probing would end up in the wrong places.
TEST_F (RackFixture, RoleReadersFollowTheTiles)
{
    useRack ("6440P:F,6460S:S,6460P:P");
    scan();

    ASSERT_EQ (visibleTiles().joinIntoString (" / "), "6460|P|(Primary) / 6460|S|(Secondary) / 6440|F|(Primary)");

    // With these three units the reader places match the tile places, so unitIndex has to equal
    // the place: place 2 is the 6440, listed third.
    for (int place = 0; place < 3; ++place)
    {
        ASSERT_NE (main->roleReaders[(size_t) place], nullptr) << place;
        EXPECT_EQ (main->roleReaders[(size_t) place]->unitIndex, place);
        EXPECT_EQ (main->roleReaders[(size_t) place]->getThreadName(),
                   juce::StringArray ({ "Reader6460", "Reader6460S", "Reader6440" })[place]);
    }

    // Three units with a role fill three places, so the fourth has to stay empty.
    EXPECT_EQ (main->roleReaders[3], nullptr);
    EXPECT_TRUE (main->isTimerRunning (VeskRecall::holdOffTimerId));
}

// Scans twice with one application: a clash must leave nothing behind that keeps the next scan
// from listing the units.
TEST_F (RackFixture, RescanAfterARoleClashListsTheUnits)
{
    useRack ("6440P:One,6440P:Two");
    scan();
    EXPECT_TRUE (main->unitList.empty());
    EXPECT_TRUE (visibleTiles().isEmpty());
    // A clash starts no role readers and so no hold-off, unlike the scan in
    // RoleReadersFollowTheTiles.
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::holdOffTimerId));

    // One primary and one secondary 6440 may stand together, so this one change removes the clash.
    rack->getUnit (1)->setPrimary (false);
    // Takes away the clash warning, so that the empty text expected at the end speaks for the
    // second scan alone.
    main->pendingWarning.clear();
    scan();

    EXPECT_EQ (visibleTiles().joinIntoString (" / "), "6440|One|(Primary) / 6440|Two|(Secondary)");
    EXPECT_EQ (main->pendingWarning, "");
}

// Rescan's look follows what runs: red while a scan is asked for or
// running, back to the look of a button that starts one once no scan runs,
// also when the scan was aborted on a role clash or refused outright.
TEST_F (RackFixture, RescanLooksReadyWheneverNoScanRuns)
{
    struct Case
    {
        const char* what;
        const char* units;
        // Set just before the rescan. appModePopupOpen is what gets the scan refused, so that row
        // lists nothing although its unit is in order.
        int appMode;
        int listed;     // after the scan
    };

    const Case cases[] =
    {
        { "two primary 6440 abort the scan", "6440P:One,6440P:Two", appModeMainView, 0 },
        { "two secondary 6460 abort the scan", "6460S:One,6460S:Two,3190:Kit", appModeMainView, 0 },
        { "a scan while the unit popup is open is refused", "3190:Kit", appModePopupOpen, 0 },
        { "a scan that lists its units", "6440P:One,6440S:Two", appModeMainView, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row needs an application of its own; the last one is taken down before its rack is
        // replaced.
        shutDown();
        useRack (c.units);
        main->scanCount = 0;
        main->appMode = c.appMode;

        // This call merely asks for the scan, which runs once pumpUntil turns the message loop.
        // The busy look must therefore be checked right here, before any message is handled.
        main->rescan();
        EXPECT_EQ (main->rescanButton->toolState, 3) << "no look of a scan asked for";
        ASSERT_TRUE (pumpUntil ([this] { return main->rescanButton->toolState == 0; }))
            << "Rescan still looks busy though no scan runs";

        EXPECT_FALSE (main->scanInProgress);
        EXPECT_EQ ((int) main->unitList.size(), c.listed);
        EXPECT_FALSE (main->isTimerRunning (VeskRecall::scanTimerId));
    }
}

TEST_F (RackFixture, SameNameTwinsKeepTheirProbeOrderRule)
{
    // Equal numbers: the one probed later comes first. Equal names without
    // digits: the one probed first comes first.
    useRack ("6420:Rack1,6420:Rack1,3190:Kit,3190:Kit");
    scan();

    ASSERT_EQ (main->unitList.size(), 4u);
    // Follows from compareUnitNames: "Rack1" against "Rack1" gives true, so the later candidate
    // moves ahead, while "Kit" against "Kit" gives false and the earlier one stays in front.
    EXPECT_EQ (main->unitList[0].path, rack->getUnit (1)->getPath());
    EXPECT_EQ (main->unitList[1].path, rack->getUnit (0)->getPath());
    EXPECT_EQ (main->unitList[2].path, rack->getUnit (2)->getPath());
    EXPECT_EQ (main->unitList[3].path, rack->getUnit (3)->getPath());
    // The 6420 twins earn a warning too, as a row of ScanOutcomes shows; the one for the 3190
    // twins is what remains.
    EXPECT_EQ (main->pendingWarning, "Multiple 3190/R racks with the same name, advise rename");
}

// Offers 18 units, two more than fit. U01 to U16 are kept, and U17 and U18 are left out without a
// warning.
TEST_F (RackFixture, SixteenUnitsAtMost)
{
    juce::StringArray units;

    for (int i = 1; i <= 18; ++i)
        units.add ("3190:U" + juce::String (i).paddedLeft ('0', 2));

    useRack (units.joinIntoString (","));
    scan();

    ASSERT_EQ (main->unitList.size(), 16u);
    EXPECT_EQ (tileNames()[0], "U01");
    EXPECT_EQ (tileNames()[15], "U16");
    EXPECT_EQ (visibleTiles().size(), 16);
    EXPECT_EQ (main->pendingWarning, "");
}

TEST_F (RackFixture, LateIdentityAnswerAfterTheResend)
{
    useRack ("3190:Late");
    auto& late = *rack->getUnit (0);
    late.setSilent (true);

    // Silent through the first identity request, answering the resend that
    // comes about 300 ms after it. The unit has settled a request by the time
    // it lists it, so it may speak again at once.
    std::thread waker ([&late]
    {
        // Waits for the request itself rather than for a fixed time, so a slow machine does not
        // wake the unit too early. The limit of 20000 rounds lets the thread end, and join return,
        // if no request ever comes.
        for (int i = 0; i < 20000 && packetsWith (late, UnitCommand::requestIdentity).empty(); ++i)
            juce::Thread::sleep (1);

        late.setSilent (false);
    });

    scan();
    // The thread holds a reference to the unit, so it has to be finished before the test goes on
    // and the rack can go away.
    waker.join();

    EXPECT_EQ (visibleTiles().joinIntoString (" / "), "3190/R|Late|");
    // Exactly two: the request that met silence and the resend that was answered.
    EXPECT_EQ (packetsWith (late, UnitCommand::requestIdentity).size(), 2u);
    EXPECT_EQ (main->pendingWarning, "");
}

// A unit that does not answer is asked again once and given up at the
// scan's times, each counted from the request: the next unit is not asked
// before then. Times are the units' own, taken as a request reaches them or
// a report leaves them, so only lower bounds hold on a busy machine.
TEST_F (RackFixture, AUnitThatDoesNotAnswerIsAskedAgainOnceAndGivenUpAtItsTimes)
{
    struct Case
    {
        const char* what;
        // Picks the stage at which the unit falls silent: from the start if false, or right after
        // its identity report if true.
        bool answersIdentity;
        const char* warning;
    };

    const Case cases[] =
    {
        { "no identity",                 false, "3190 present but unresponsive, re-power the unit" },
        { "the identity but no state",   true,  "3190 Unresponsive" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The 6420 stands second on purpose: the first packet it receives marks the moment the
        // scan gave up on the 3190.
        useRack ("3190:Mute,6420:Next");
        auto& mute = *rack->getUnit (0);
        auto& next = *rack->getUnit (1);

        using Clock = std::chrono::steady_clock;
        struct Seen
        {
            std::vector<Clock::time_point> identityRequests, stateRequests;
            // A default time_point means not seen yet; nextAsked relies on it to keep its first
            // value.
            Clock::time_point identitySent {}, nextAsked {};
        };

        // taken inside the units' observers, with a unit's lock held: never the other way round
        struct Times
        {
            std::mutex lock;
            Seen seen;
        };
        // Shared with the observers, so it lives as long as any of them does.
        auto times = std::make_shared<Times>();

        mute.setSilent (! c.answersIdentity);
        mute.setPacketObserver ([times] (const std::vector<juce::uint8>& packet)
        {
            const std::lock_guard<std::mutex> guard (times->lock);

            // The command is the second byte of a packet, hence the length test before it is read;
            // in a report the type is the first byte.
            if (packet.size() > 1 && packet[1] == (juce::uint8) UnitCommand::requestIdentity)
                times->seen.identityRequests.push_back (Clock::now());
            else if (packet.size() > 1 && packet[1] == (juce::uint8) UnitCommand::requestState)
                times->seen.stateRequests.push_back (Clock::now());
        });
        mute.setReportObserver ([times, &mute] (const std::vector<juce::uint8>& report)
        {
            if (! report.empty() && report[0] == (juce::uint8) ReportType::identityReport)
            {
                { const std::lock_guard<std::mutex> guard (times->lock); times->seen.identitySent = Clock::now(); }
                // The block above has already released times->lock, so no call into the unit is
                // made with it held, which keeps the lock order stated at Times.
                mute.setSilent (true);
            }
        });
        next.setPacketObserver ([times] (const std::vector<juce::uint8>&)
        {
            const std::lock_guard<std::mutex> guard (times->lock);

            // Later packets to this unit must not move the time, since the wait ends with the
            // first.
            if (times->seen.nextAsked == Clock::time_point {})
                times->seen.nextAsked = Clock::now();
        });

        const auto scanStart = Clock::now();
        scan();
        // The observers go before the results are read, so nothing more is recorded and none is
        // left holding a reference to a unit of this row.
        mute.setPacketObserver (nullptr);
        mute.setReportObserver (nullptr);
        next.setPacketObserver (nullptr);

        EXPECT_EQ (visibleTiles().joinIntoString (" / "), "6420|Next|");
        EXPECT_EQ (main->pendingWarning, c.warning);

        // Copies the times out under the lock, so the checks below work on a fixed set.
        const auto seen = [&times] { const std::lock_guard<std::mutex> guard (times->lock); return times->seen; }();
        // The cast cuts off fractions, so a wait of 299.9 ms counts as 299 and cannot pass for
        // 300.
        const auto ms = [] (Clock::duration d) { return (int) std::chrono::duration_cast<std::chrono::milliseconds> (d).count(); };
        using namespace unitprotocol::scanwait;

        if (! c.answersIdentity)
        {
            // A stop goes out ahead of each identity request, so two requests mean two stops. That
            // is why identityAfterStopMs appears twice in the bound for the second request.
            EXPECT_EQ (packetsWith (mute, UnitCommand::stopStreaming).size(), 2u);
            // An ASSERT, because the second entry is indexed below.
            ASSERT_EQ (seen.identityRequests.size(), 2u);
            EXPECT_TRUE (seen.stateRequests.empty());

            // the first request goes out after the scan began
            EXPECT_GE (ms (seen.identityRequests[1] - scanStart), identityAfterStopMs + identityResendMs + identityAfterStopMs);
            EXPECT_GE (ms (seen.nextAsked - seen.identityRequests[1]), identityGiveUpMs);
        }
        else
        {
            // Once the identity has come it is not asked for again; the repeat concerns the state
            // alone.
            EXPECT_EQ (seen.identityRequests.size(), 1u);
            ASSERT_EQ (seen.stateRequests.size(), 2u);
            // Each of the two state requests goes with a prepareRequest of its own, so the resend
            // repeats the pair.
            EXPECT_EQ (packetsWith (mute, UnitCommand::unitSetup, (int) SetupCode::prepareRequest).size(), 2u);

            // the state is asked for after the identity came
            EXPECT_GE (ms (seen.stateRequests[1] - seen.identitySent), stateResendMs);
            EXPECT_GE (ms (seen.nextAsked - seen.stateRequests[1]), stateGiveUpMs);
        }

        main.reset();
    }
}

// Silent to the first state request and answering the one asked again.
TEST_F (RackFixture, LateStateAnswerAfterTheResend)
{
    useRack ("3190:Late");
    auto& late = *rack->getUnit (0);
    // Counted inside the unit's observer and read here, hence atomic.
    std::atomic<int> stateRequests { 0 };

    late.setReportObserver ([&late] (const std::vector<juce::uint8>& report)
    {
        if (! report.empty() && report[0] == (juce::uint8) ReportType::identityReport)
            late.setSilent (true);
    });
    late.setPacketObserver ([&late, &stateRequests] (const std::vector<juce::uint8>& packet)
    {
        // The count rises on unitSetup packets alone, as the length and command tests come first.
        // The second one makes the unit speak again, in time for the repeated state request.
        if (packet.size() > 1 && packet[1] == (juce::uint8) UnitCommand::unitSetup && ++stateRequests == 2)
            late.setSilent (false);
    });

    scan();
    // Both observers must be gone before the test ends, because they refer to locals of this
    // function and the fixture's rack lives longer.
    late.setReportObserver (nullptr);
    late.setPacketObserver (nullptr);

    EXPECT_EQ (visibleTiles().joinIntoString (" / "), "3190/R|Late|");
    EXPECT_EQ (stateRequests.load(), 2);
    EXPECT_EQ (main->pendingWarning, "");
}

TEST_F (RackFixture, UnitThatNeverSendsItsStateIsDropped)
{
    useRack ("3190:NoState,6420:Fine");
    auto& mute = *rack->getUnit (0);

    // It answers the identity request, then falls silent: told from inside
    // the unit as the answer goes out, so no request can slip in between.
    mute.setReportObserver ([&mute] (const std::vector<juce::uint8>& report)
    {
        if (! report.empty() && report[0] == (juce::uint8) ReportType::identityReport)
            mute.setSilent (true);
    });

    scan();
    mute.setReportObserver (nullptr);

    EXPECT_EQ (visibleTiles().joinIntoString (" / "), "6420|Fine|");
    // The text differs from the one for a missing identity, "present but unresponsive", so it also
    // tells at which stage the unit was lost.
    EXPECT_EQ (main->pendingWarning, "3190 Unresponsive");
}

// Uses plain devices with no simulated unit, since the info text comes from the enumeration and
// covers foreign and unusable devices as well.
TEST_F (RackFixture, ScanInfoListsEveryDevice)
{
    auto r = std::make_shared<SimulatedRack>();
    r->addOtherDevice (otherDevice (0x04D8, 1, {}, "M", "P"));
    r->addOtherDevice (otherDevice (0x046D, 0xC52B, {}, "Logitech", "USB Receiver"));
    r->addOtherDevice (otherDevice (0x04D8, 0, {}, "M", "Boot"));
    r->addOtherDevice (otherDevice (0x04D8, 77, {}, "M", "Odd"));
    // The 120 letters make the line too long on purpose, to reach the cut at 100 characters
    // checked below.
    r->addOtherDevice (otherDevice (0x0001, 2, {}, juce::String::repeatedString ("x", 120), "P"));
    useRack (r);
    scan();

    ASSERT_TRUE (main->scanInfoText.endsWith ("\n"));
    // The last line break is taken off first, as fromLines would otherwise return an empty sixth
    // line.
    auto lines = juce::StringArray::fromLines (main->scanInfoText.dropLastCharacters (1));

    ASSERT_EQ (lines.size(), 5);
    // Numbers are printed in decimal: 0x04D8 is 1240. This vendor's products stand in brackets
    // with a model label after them; for other vendors, such as 0x046D with 0xC52B, the bare 1133
    // and 50475 appear.
    EXPECT_EQ (lines[0], "[ 0]  1240 (1) 6460  M P");
    EXPECT_EQ (lines[1], "[ 1]  1133 50475 Logitech USB Receiver");
    EXPECT_EQ (lines[2], "[ 2]  1240 (0) VESK_DFU_  M Boot");
    EXPECT_EQ (lines[3], "[ 3]  1240 (77) UNKNOWN  M Odd");
    EXPECT_EQ (lines[4].length(), 100);
    // The vendor number is padded to four places, so 1 comes out as three spaces and the digit.
    EXPECT_TRUE (lines[4].startsWith ("[ 4]     1 2 xxx"));
}

TEST_F (RackFixture, NameOrderRule)
{
    // before is the expected answer to whether candidate goes ahead of best. It is not a strict
    // order: two unnamed units or equal numbers give true, equal character sums give false.
    struct Case { const char* candidate; const char* best; bool before; };

    const Case cases[] = {
        { "",       "",       true  },   // both unnamed
        { "Kit",    "",       true  },
        { "",       "Kit",    false },
        { "Rack2",  "Alpha",  true  },   // digits first
        { "Alpha",  "Rack2",  false },
        { "Rack2",  "Rack10", true  },   // by number, not by text
        { "Rack10", "Rack2",  false },
        { "A1B2",   "Z12",    true  },   // all digits of the name: 12 <= 12
        { "Rack3",  "Mix3",   true  },   // equal numbers tie
        { "Beta",   "Alpha",  false },   // first letter decides
        { "AZ",     "AAB",    true  },   // then the character sum: 155 < 196
        { "Kit",    "Kit",    false },   // equal sums do not
        { "N99999999999999999999", "N1", false },   // a long digit run does not wrap
    };

    for (auto& c : cases)
        EXPECT_EQ (VeskRecall::compareUnitNames (c.candidate, c.best), c.before) << c.candidate << " vs " << c.best;
}

TEST_F (RackFixture, EndOfScanCheckTakesTheRoleReadersWithTheList)
{
    useRack ("6460P:Mix,6440P:Fad");
    scan();
    // There has to be a reader to begin with, or finding none at the end would prove nothing.
    ASSERT_NE (main->roleReaders[0], nullptr);

    // A tile that no longer shows its unit's model fails the check.
    main->unitButtons[1]->setRackModelText ("6420");
    // The order matters: the check empties the list because tile 1 shows 6420 for a 6440, and the
    // readers are then dropped because their units are gone from it.
    main->checkScanResults();
    main->dropOrphanedRoleReaders();

    EXPECT_TRUE (main->unitList.empty());
    EXPECT_EQ (main->pendingWarning, "Problem with scan results - Rescan required");

    for (auto& reader : main->roleReaders)
        EXPECT_EQ (reader, nullptr);

    main->scanCount = 1;
    // The hold-off belongs to the readers just dropped; with its timer stopped, the step below
    // runs when the test calls it.
    main->stopTimer (VeskRecall::holdOffTimerId);
    main->linkCutSoloSwitches();   // nothing left to link, and nothing to trip over
}
