/*
 * Drives the program's window on a simulated rack, clicking its buttons and pumping the message
 * loop until a condition shows that the work happened. create() builds the one shared session,
 * whose constructor opens the window and waits for the first scan; ready() then tells whether the
 * rack was listed. A recall runs through loadStoreWithPotsOff, startRecall, stopRecall and goHome,
 * which return false with a reason when a step fails or times out. What differs between unit types
 * sits in the table behind unitKinds(), so the session methods need no branch per type.
 */
#include "bench/RackSession.h"

#include "app/SimulatedRackWindow.h"
#include "app/UnitsAndSnapshots.h"
#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/Sim3190.h"
#include "sim/Sim6420.h"
#include "sim/Sim6430.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "units/HidBackend.h"
#include "units/PacketReader.h"
#include "units/UnitProtocol.h"
#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"
#include "tests/MessageLoop.h"

#include <optional>

// The message loop's own wait for the next event (juce_events), which the
// program's loop runs on.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace bench
{
    void pump (int ms)    { messageloop::pump (ms); }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        return messageloop::pumpUntil (condition, timeoutMs);
    }

    // The deadline is checked only between events, and dispatching with false blocks until one
    // arrives. The timer supplies an event around the deadline, without which an idle loop could
    // stay blocked well past it.
    void runLikeTheProgram (int ms)
    {
        // the wake-up at the end, as the program's own timers would give it
        struct WakeUp : juce::Timer
        {
            // The callback has no work of its own: its arrival is what makes the blocked dispatch
            // return. Stopping here keeps it to a single event, so no further wake-ups add to the
            // processor time being measured.
            void timerCallback() override { stopTimer(); }
        } wakeUp;

        wakeUp.startTimer (ms);
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        // The signed difference survives the wrap of the 32-bit millisecond counter: with now at
        // 0xFFFFFFF0 and end at 0x10 it is 32, where a plain comparison would take the deadline as
        // already passed.
        while ((int) (end - juce::Time::getMillisecondCounter()) > 0)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    void reportShareOfRefreshPeriod (benchmark::State& state, double totalSeconds)
    {
        // Without iterations there is no mean, so the counter stays unset instead of dividing by
        // zero. With a refresh period of 0.02 s, 0.5 s over 100 iterations gives 0.005 s each, a
        // share of 0.25.
        if (state.iterations() > 0)
            state.counters["of_20ms"] = totalSeconds / (double) state.iterations() / refreshPeriodSeconds;
    }

    //==============================================================================
    namespace
    {
        // Keeps the order of the displays, so that an index into the result is the same index
        // setLiveShown takes.
        template <typename Display>
        std::vector<int> liveValues (const juce::OwnedArray<Display>& displays)
        {
            std::vector<int> v;

            for (auto* d : displays)
                v.push_back (d->liveValue);

            return v;
        }

        template <typename Display>
        std::vector<int> storedValues (const juce::OwnedArray<Display>& displays)
        {
            std::vector<int> v;

            for (auto* d : displays)
                v.push_back (d->storedValue);

            return v;
        }

        // The 6440's counterpart of liveValues and storedValues: its levels are fields of the big
        // view, read one by one through load(), not members of display components.
        template <size_t n>
        std::vector<int> levels (const std::array<ViewField<int>, n>& a)
        {
            std::vector<int> v;

            for (auto& x : a)
                v.push_back (x.load());

            return v;
        }

        // The cast is to a reference, so a unit of another type throws std::bad_cast. The
        // functions of a UnitKind must therefore be given a unit of that same kind.
        template <typename Sim>
        Sim& as (SimulatedUnit& u)      { return dynamic_cast<Sim&> (u); }

        // A state report's payload as a fresh model of the type decodes it.
        template <typename Model>
        std::unique_ptr<Model> decodedReport (const std::vector<juce::uint8>& report)
        {
            // Byte 0 holds the report type and the payload starts at byte 2, so fewer than 3 bytes
            // carry no payload. The null model returned here is what the shownPotInReport
            // functions turn into -1.
            if (report.size() < 3 || report[0] != (juce::uint8) ReportType::stateReport)
                return {};

            // Zero-filled and of the full reply size, so a report shorter than that leaves zeros
            // behind its payload and not indeterminate bytes.
            std::array<juce::uint8, PacketReader::replyDataSize> payload {};
            // The smaller of the two lengths bounds the copy: a 10-byte report gives at most 8
            // bytes, and a longer one is cut at statePayloadSize.
            std::copy_n (report.begin() + 2, juce::jmin ((int) report.size() - 2, (int) unitprotocol::statePayloadSize), payload.begin());

            auto m = std::make_unique<Model>();
            // Has to be set before decodeReply, since the callers want the value this one report
            // carries and not a smoothed one.
            m->smoothingOn = false;
            m->decodeReply (payload.data());
            return m;
        }

        // Each entry is filled by position, in the order of UnitKind's fields. Several
        // neighbouring fields have the same function type (liveShown and storedShown, for one), so
        // swapping them would still compile. The lambdas capture nothing and get the program or
        // unit passed in, so the table does not depend on a particular session.
        std::vector<UnitKind> makeKinds()
        {
            using namespace unitprotocol;
            std::vector<UnitKind> kinds;
            // A frame without values gives -1, which cannot be mistaken for a pot at position 0.
            const auto knobShows = [] (const OpenGLComponent::FrameState& f) { return f.hasValues ? (int) f.liveValue : -1; };

            // 3190 (stored: the simulated unit's defaults): the continuous
            // attack pot, the first one off, and a stepped one at a step
            // centre.
            kinds.push_back ({ "3190", type3190,
                [] (SimulatedUnit& u)
                {
                    auto& s = as<Sim3190> (u);
                    // Pot 2 is also the one setShownPot turns and shownPotInReport reads; these
                    // indices have to stay the same for a movement to be followed from the unit to
                    // the view.
                    s.setPotReading (2, 20);     // Fast_Attack (stored 128)
                    s.setPotReading (4, 140);    // Comp_Threshold step 10
                },
                [] (SimulatedUnit& u, int reading) { as<Sim3190> (u).setPotReading (2, reading); }, 20, 90,
                [] (const std::vector<juce::uint8>& r) { auto m = decodedReport<C3190> (r); return m ? (int) m->potAt (2) : -1; },
                knobShows,
                [] (VeskRecall& m) -> EditorFramework& { return m.edit3190->framework; },
                [] (VeskRecall& m) { return liveValues (m.edit3190->potDisplays); },
                [] (VeskRecall& m) { return storedValues (m.edit3190->potDisplays); },
                [] (VeskRecall& m, int i, int v) { m.edit3190->potDisplays[i]->liveValue = (juce::uint8) v; } });

            kinds.push_back ({ "6420", type6420,
                [] (SimulatedUnit& u)
                {
                    auto& s = as<Sim6420> (u);
                    // Pot 0 is the shown pot, and 200 is also its highPosition. Pots 5 and 21 are
                    // not touched by setShownPot, so they keep these positions while pot 0 is
                    // being turned.
                    s.setPot (0, 200);
                    s.setPot (5, 60);
                    s.setPot (21, 210);
                },
                [] (SimulatedUnit& u, int v) { as<Sim6420> (u).setPot (0, v); }, 60, 200,
                [] (const std::vector<juce::uint8>& r) { auto m = decodedReport<C6420> (r); return m ? (int) m->potAt (0) : -1; },
                knobShows,
                [] (VeskRecall& m) -> EditorFramework& { return m.edit6420->framework; },
                [] (VeskRecall& m) { return liveValues (m.edit6420->potDisplays); },
                [] (VeskRecall& m) { return storedValues (m.edit6420->potDisplays); },
                [] (VeskRecall& m, int i, int v) { m.edit6420->potDisplays[i]->liveValue = (juce::uint8) v; } });

            kinds.push_back ({ "6430", type6430,
                [] (SimulatedUnit& u)
                {
                    auto& s = as<Sim6430> (u);
                    // As on the 6420, pot 0 is turned later between 60 and 200, while the other
                    // two keep what is set here.
                    s.setPot (0, 200);
                    s.setPot (7, 60);
                    s.setPot (15, 210);
                },
                [] (SimulatedUnit& u, int v) { as<Sim6430> (u).setPot (0, v); }, 60, 200,
                [] (const std::vector<juce::uint8>& r) { auto m = decodedReport<C6430> (r); return m ? (int) m->potAt (0) : -1; },
                knobShows,
                [] (VeskRecall& m) -> EditorFramework& { return m.edit6430->framework; },
                [] (VeskRecall& m) { return liveValues (m.edit6430->potDisplays); },
                [] (VeskRecall& m) { return storedValues (m.edit6430->potDisplays); },
                [] (VeskRecall& m, int i, int v) { m.edit6430->potDisplays[i]->liveValue = (juce::uint8) v; } });

            kinds.push_back ({ "6440", type6440,
                [] (SimulatedUnit& u)
                {
                    auto& s = as<Sim6440> (u);
                    // The panel is copied, changed and set back as a whole, so controls not named
                    // here keep their positions.
                    auto panel = s.getPanel();
                    panel.channels[0].fader = 200;
                    panel.channels[5].fader = 60;
                    panel.mainMixL = 150;
                    s.setPanel (panel);
                },
                [] (SimulatedUnit& u, int v)
                {
                    auto& s = as<Sim6440> (u);
                    // Starts from the current panel and not a fresh one; otherwise turning fader 1
                    // would also reset fader 6 and the main mix level that movePotsOff has set.
                    auto panel = s.getPanel();
                    panel.channels[0].fader = (juce::uint8) v;
                    s.setPanel (panel);
                }, 80, 200,
                [] (const std::vector<juce::uint8>& r) { auto m = decodedReport<C6440> (r); return m ? (int) m->channels[0].Level : -1; },
                [] (const OpenGLComponent::FrameState& f) { return f.hasValues && f.faderCapVisible[0] ? f.faderLiveLevels[0] : -1; },
                [] (VeskRecall& m) -> EditorFramework& { return m.edit6440->framework; },
                [] (VeskRecall& m) { return levels (m.edit6440->framework.glView.faderLiveLevels); },
                [] (VeskRecall& m) { return levels (m.edit6440->framework.glView.faderStoredLevels); },
                [] (VeskRecall& m, int i, int v) { m.edit6440->framework.glView.faderLiveLevels[(size_t) i] = v; } });

            // the first pot off is channel 4's pan, which the big knob shows
            kinds.push_back ({ "6460", type6460,
                [] (SimulatedUnit& u)
                {
                    auto& s = as<Sim6460> (u);
                    auto panel = s.getPanel();
                    panel.channels[0].level = 200;
                    panel.channels[3].pan = 40;
                    panel.masterPots[1] = 200;
                    s.setPanel (panel);
                },
                [] (SimulatedUnit& u, int v)
                {
                    auto& s = as<Sim6460> (u);
                    auto panel = s.getPanel();
                    // The same control comes back as pot 3 of the decoded report, so this channel
                    // index and the potAt index below belong together.
                    panel.channels[3].pan = (juce::uint8) v;
                    s.setPanel (panel);
                }, 40, 90,
                [] (const std::vector<juce::uint8>& r) { auto m = decodedReport<C6460> (r); return m ? (int) m->potAt (3) : -1; },
                knobShows,
                [] (VeskRecall& m) -> EditorFramework& { return m.edit6460->framework; },
                [] (VeskRecall& m) { return liveValues (m.edit6460->potDisplays); },
                [] (VeskRecall& m) { return storedValues (m.edit6460->potDisplays); },
                [] (VeskRecall& m, int i, int v) { m.edit6460->potDisplays[i]->liveValue = (juce::uint8) v; } });

            return kinds;
        }

        // Null until create() and again after destroy(); get() dereferences it unchecked, so it
        // may be called only between the two.
        std::unique_ptr<RackSession> session;
    }

    const std::vector<UnitKind>& unitKinds()
    {
        // Built on the first call and kept to the end of the program, so references to a kind stay
        // valid across sessions.
        static const auto kinds = makeKinds();
        return kinds;
    }

    //==============================================================================
    RackSession::RackSession()
    {
        // Installed before the window opens, so a pairing dialog already has an answer whenever it
        // appears. The empty function selects acceptance as proposed.
        answerPairingWith ({});

        juce::String error;

        if (! rig.makeRack (rackUnits, error))
        {
            // A setup failure is kept as text and not thrown: the object still gets built, and
            // callers learn of it from ready(). No window has been opened at this point.
            setupError = ("rack: " + error).toStdString();
            return;
        }

        rig.openWindow();
        // Saving and loading both get this one file without asking the user; the bool argument is
        // ignored.
        main().storeFileChooser = [this] (bool) { return storeFile(); };

        // the start-up scan, as the program runs it
        if (! pumpUntil ([this] { return main().scanCount > 0 && ! main().scanInProgress
                                         && main().unitList.size() == (size_t) rackSize; }))
            setupError = "the start-up scan listed " + std::to_string (main().unitList.size()) + " units";
    }

    RackSession::~RackSession()
    {
        // Runs before any member is destroyed, so the answerer still exists while the window and
        // rack are taken down. The members then go in reverse order, the answerer before the rig.
        rig.shutDown();
    }

    RackSession& RackSession::get()     { return *session; }
    // The new session is fully built before the assignment releases an old one, so call destroy()
    // first if one exists; otherwise two windows and racks overlap.
    void RackSession::create()          { session = std::make_unique<RackSession>(); }
    void RackSession::destroy()         { session.reset(); }

    bool RackSession::ready (std::string& why) const
    {
        // Overwrites why in both cases; on success it becomes empty.
        why = setupError;
        return setupError.empty();
    }

    void RackSession::answerPairingWith (std::function<void (UnitsAndSnapshots&)> answer)
    {
        if (answer == nullptr)
            answer = [] (UnitsAndSnapshots& pairing) { pairing.acceptPairing(); };   // as proposed

        answerer.onPairing = std::move (answer);
    }

    void RackSession::answerModalBoxes (bool shouldAnswer)
    {
        answerer.setWatching (shouldAnswer);
    }

    juce::StringArray RackSession::modalsSeen() const
    {
        juce::StringArray seen;

        for (auto& box : answerer.asked)
        {
            // Pairing and progress boxes are left out, so what remains are boxes that a caller may
            // want to report.
            if (box.pairing || box.progress)
                continue;

            // A box titled "Load" with the label "No file" becomes "Load | No file".
            juce::StringArray texts { box.title };
            texts.addArray (box.labels);
            seen.add (texts.joinIntoString (" | "));
        }

        return seen;
    }

    int RackSession::entryOf (juce::uint16 productId)
    {
        auto& list = main().unitList;

        // The primary is looked for first because the list may hold a secondary of the type ahead
        // of it: with a secondary at 0 and the primary at 3, the result is 3.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].productId == productId && list[i].isPrimary)
                return (int) i;

        // With no primary of this type in the list, its first unit of either role is taken.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].productId == productId)
                return (int) i;

        return -1;
    }

    SimulatedUnit* RackSession::simUnitOf (int entryIndex)
    {
        // Also catches the -1 of entryOf, so the two calls can be chained with a single null check
        // at the end.
        if (! juce::isPositiveAndBelow (entryIndex, (int) main().unitList.size()))
            return nullptr;

        return rig.rack->findUnit (main().unitList[(size_t) entryIndex].path);
    }

    bool RackSession::goHome (std::string& why)
    {
        if (inMainView())
            return true;

        for (auto& kind : unitKinds())
        {
            auto& frame = kind.framework (main());

            // Only the editor on screen gets the click. If none is visible nothing is clicked, and
            // the wait below ends in its timeout with the reason set.
            if (frame.getPage().isVisible())
            {
                frame.homeButton.triggerClick();
                break;
            }
        }

        if (! pumpUntil ([this] { return inMainView(); }))
        {
            why = "the editor did not go back to the main view";
            return false;
        }

        return true;
    }

    bool RackSession::rescanAndWait (std::string& why)
    {
        main().rescan();

        // Asks for the scan timer to have stopped as well, so that a scan still waiting on that
        // timer is not taken for a finished one.
        if (! pumpUntil ([this] { return main().scanCount > 0 && ! main().isTimerRunning (VeskRecall::scanTimerId)
                                         && ! main().scanInProgress && main().unitList.size() == (size_t) rackSize; }))
        {
            why = "the rescan listed " + std::to_string (main().unitList.size()) + " units";
            return false;
        }

        pairedWithStore = false;   // a rescan forgets the pairing
        return true;
    }

    bool RackSession::loadStoreWithPotsOff (std::string& why)
    {
        if (! goHome (why))
            return false;

        // The store is saved once, before any pot is moved here, and later calls reuse the file.
        // Saving after the moves would store the moved positions, and the recall would find
        // nothing off.
        if (! storeFile().existsAsFile())
        {
            main().handleSaveButton();

            if (! storeFile().existsAsFile())
            {
                why = "no store was saved";
                return false;
            }
        }

        for (auto& kind : unitKinds())
        {
            // One unit per type is moved, five of the sixteen, and it is the one entryOf finds. A
            // recall started on another unit of the type does not get these positions.
            auto* unit = simUnitOf (entryOf (kind.productId));

            if (unit == nullptr)
            {
                why = "no simulated " + kind.name;
                return false;
            }

            kind.movePotsOff (*unit);
        }

        // The pairing dialog is answered by the answerer while this call runs, and the models are
        // checked right after it, with no pumping in between.
        main().handleLoadButton();

        // Covers the whole list and not just the moved units: a single entry left without a store
        // model fails the load.
        for (auto& entry : main().unitList)
        {
            if (entry.storeModel == nullptr)
            {
                why = "unit " + entry.name + " was not paired with the store";
                return false;
            }
        }

        pump (100);
        pairedWithStore = true;
        return true;
    }

    bool RackSession::startRecall (const UnitKind& kind, int entryIndex, std::string& why)
    {
        auto& m = main();
        auto& frame = kind.framework (m);

        // selectUnit counts from 1 where entryIndex counts from 0, so list entry 0 is selected as
        // 1.
        m.selectUnit (entryIndex + 1);

        // The reader may still be null while the editor opens, so it is tested before its counter
        // is read. A count above zero shows that the unit has reported.
        if (! pumpUntil ([&] { return frame.getPage().isVisible() && frame.reader() != nullptr
                                      && frame.reader()->getReplyCounter() > 0; }))
        {
            why = "the " + kind.name + " editor did not open on a reporting unit";
            return false;
        }

        pump (60);
        frame.startButton.triggerClick();

        if (! pumpUntil ([&] { return m.appMode == appModeRunning; }))
        {
            why = "the " + kind.name + " recall did not start";
            return false;
        }

        // Counted from the moment the recall runs, since replies from before it prove nothing:
        // with 40 so far, the wait ends at 43.
        const auto before = frame.reader()->getReplyCounter();

        if (! pumpUntil ([&] { return frame.reader()->getReplyCounter() >= before + 3; }))
        {
            why = "the " + kind.name + " unit does not stream";
            return false;
        }

        // Gives the editor time for about five refreshes, so the displays have caught up with the
        // decoded reports before a benchmark reads them.
        pump (5 * EditorFramework::refreshIntervalMs);
        return true;
    }

    bool RackSession::stopRecall (const UnitKind& kind, std::string& why)
    {
        auto& m = main();

        // Start and stop share one button, so clicking it with no recall running would start one.
        if (m.appMode != appModeRunning)
            return true;

        kind.framework (m).startButton.triggerClick();

        if (! pumpUntil ([&] { return m.appMode != appModeRunning; }))
        {
            why = "the " + kind.name + " recall did not stop";
            return false;
        }

        pump (50);
        return true;
    }
}
