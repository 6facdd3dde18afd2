// The work the program repeats, timed on the full simulated rack: discovery,
// saving and loading a store, the editors' 20 ms refresh tick, and a pot
// moved on a unit reaching its display.

#include "bench/RackBenchmarks.h"
#include "bench/RackSession.h"

#include "app/RecallStoreFile.h"
#include "units/Outboard.h"
#include "units/PacketReader.h"

#include <algorithm>

namespace bench
{
    namespace
    {
        int failureCount = 0;

        // A benchmark whose work did not happen gives no figure, and the run
        // ends in failure (the library itself would still exit with 0).
        void fail (benchmark::State& state, const std::string& why)
        {
            state.SkipWithError (why.c_str());
            ++failureCount;
        }

        bool sessionReady (benchmark::State& state)
        {
            std::string why;

            if (RackSession::get().ready (why))
                return true;

            fail (state, why);
            return false;
        }

        bool check (benchmark::State& state, bool ok, const std::string& why)
        {
            if (! ok)
                fail (state, why);

            return ok;
        }

        //==============================================================================
        // Discovery

        /** Rescan as the button runs it: the readers stopped, the 300 ms
            timer, then the scan of all 16 units, until the tiles are back. */
        void rescanButton (benchmark::State& state)
        {
            if (! sessionReady (state))
                return;

            auto& s = RackSession::get();
            std::string why;

            if (! check (state, s.goHome (why), why))
                return;

            double total = 0;

            for (auto _ : state)
            {
                const auto start = Clock::now();

                if (! check (state, s.rescanAndWait (why), why))
                    return;

                const auto t = secondsSince (start);
                state.SetIterationTime (t);
                total += t;
            }

            state.counters["units"] = (double) s.main().unitList.size();
        }

        /** The scan alone, as the "Scan" message runs it once Rescan has
            cleared the unit list. */
        void scanForUnits (benchmark::State& state)
        {
            if (! sessionReady (state))
                return;

            auto& s = RackSession::get();
            auto& m = s.main();
            std::string why;

            if (! check (state, s.goHome (why), why))
                return;

            for (auto _ : state)
            {
                m.rescan();
                m.stopTimer (VeskRecall::scanTimerId);

                const auto start = Clock::now();
                m.scanForUnits();
                state.SetIterationTime (secondsSince (start));

                if (! check (state, m.unitList.size() == (size_t) RackSession::rackSize,
                             "the scan listed " + std::to_string (m.unitList.size()) + " units"))
                    return;

                pump (20);
            }

            s.pairedWithStore = false;
            state.counters["units"] = (double) m.unitList.size();
        }

        //==============================================================================
        // Recall stores

        /** Save as the button runs it once the file is chosen: each unit asked
            for its state and the file written. */
        void saveStore (benchmark::State& state)
        {
            if (! sessionReady (state))
                return;

            auto& s = RackSession::get();
            auto& m = s.main();
            std::string why;

            if (! check (state, s.goHome (why), why))
                return;

            const auto file = s.storeFile();

            for (auto _ : state)
            {
                file.deleteFile();
                const auto start = Clock::now();
                m.handleSaveButton();
                state.SetIterationTime (secondsSince (start));

                if (! check (state, file.existsAsFile(), "no store was written"))
                    return;
            }

            std::vector<std::unique_ptr<Outboard>> models;
            RecallStoreFile::readXmlStore (file.loadFileAsString(), models);
            check (state, models.size() == (size_t) RackSession::rackSize,
                   "the store holds " + std::to_string (models.size()) + " units");
            state.counters["units"] = (double) models.size();
            state.counters["bytes"] = (double) file.getSize();
        }

        /** The file part of a save: the 16 snapshots built and the file written. */
        void writeStoreFile (benchmark::State& state)
        {
            if (! sessionReady (state))
                return;

            auto& s = RackSession::get();
            auto& m = s.main();
            const auto file = s.storeFile().getSiblingFile ("Written.xml");

            for (auto _ : state)
            {
                juce::XmlElement root (RecallStoreFile::rootTag);

                for (size_t i = 0; i < m.unitList.size(); ++i)
                    root.addChildElement (RecallStoreFile::makeSnapshot ((int) i, *m.unitList[i].unitModel).release());

                if (! check (state, RecallStoreFile::writeReplacing (root, file).wasOk(), "the store was not written"))
                    return;
            }

            state.counters["bytes"] = (double) file.getSize();
        }

        /** Load as the button runs it before the pairing: the file read and
            one model made per stored unit. */
        void loadStore (benchmark::State& state)
        {
            if (! sessionReady (state))
                return;

            auto& s = RackSession::get();
            auto& m = s.main();
            std::string why;

            if (! check (state, s.goHome (why), why))
                return;

            if (! s.storeFile().existsAsFile())
                m.handleSaveButton();

            for (auto _ : state)
            {
                const bool loaded = m.loadRecallStore();

                if (! check (state, loaded && m.storeUnits.size() == (size_t) RackSession::rackSize,
                             "the load gave " + std::to_string (m.storeUnits.size()) + " units"))
                    return;
            }

            // the unit list still points at the models of earlier loads
            state.counters["units"] = (double) m.storeUnits.size();
            state.counters["kept_models"] = (double) m.earlierStoreUnits.size();
        }

        /** The parse alone, from the file's text in memory. */
        void parseStore (benchmark::State& state)
        {
            if (! sessionReady (state))
                return;

            auto& s = RackSession::get();

            if (! s.storeFile().existsAsFile())
                s.main().handleSaveButton();

            const auto text = s.storeFile().loadFileAsString();
            size_t count = 0;

            for (auto _ : state)
            {
                std::vector<std::unique_ptr<Outboard>> models;
                RecallStoreFile::readXmlStore (text, models);
                count = models.size();
                benchmark::DoNotOptimize (models.data());
            }

            check (state, count == (size_t) RackSession::rackSize, "the parse gave " + std::to_string (count) + " units");
            state.counters["units"] = (double) count;
        }

        //==============================================================================
        // Editors

        /** Leaves the recall of this type's first unit running, with pots off
            their stored value; keeps one that already runs. */
        bool ensureRecall (benchmark::State& state, const UnitKind& kind)
        {
            auto& s = RackSession::get();
            auto& m = s.main();
            std::string why;
            const auto index = s.entryOf (kind.productId);

            if (! check (state, index >= 0, "no " + kind.name + " listed"))
                return false;

            if (s.pairedWithStore && m.appMode == appModeRunning && m.shownUnitIndex == index
                 && kind.framework (m).getPage().isVisible())
                return true;

            for (auto& k : unitKinds())
                if (k.framework (m).getPage().isVisible() && ! check (state, s.stopRecall (k, why), why))
                    return false;

            if (! s.pairedWithStore && ! check (state, s.loadStoreWithPotsOff (why), why))
                return false;

            return check (state, s.startRecall (kind, index, why), why);
        }

        /** The displays whose live value differs from the stored one. */
        std::vector<int> potsOff (VeskRecall& m, const UnitKind& kind)
        {
            const auto live = kind.liveShown (m);
            const auto stored = kind.storedShown (m);
            std::vector<int> off;

            for (size_t i = 0; i < live.size() && i < stored.size(); ++i)
                if (live[i] != stored[i])
                    off.push_back ((int) i);

            return off;
        }

        /** What each tick is given to do beyond the steady state. */
        enum class TickCase
        {
            steady,     // the same report again: decoded and compared, nothing to redraw
            potMoved,   // one off pot's display shows another value than the report
            firstTick   // the first tick after Start: unsmoothed, every display written
        };

        /** One tick of timer 10402 on an editor mid-recall: the report decoded,
            compared with the store and the displays updated, by calling the
            main component's timer callback as the timer does. */
        void editorTick (benchmark::State& state, const UnitKind& kind, TickCase tickCase)
        {
            if (! sessionReady (state) || ! ensureRecall (state, kind))
                return;

            auto& m = RackSession::get().main();
            auto& frame = kind.framework (m);
            const auto off = potsOff (m, kind);

            if (! check (state, ! off.empty(), "no " + kind.name + " pot is off its stored value"))
                return;

            // a tick puts back what a display shows wrongly, so it does reach the displays
            const auto moved = off.front();
            const auto shown = kind.liveShown (m)[(size_t) moved];
            const auto wrong = (shown + 64) % 256;
            kind.setLiveShown (m, moved, wrong);
            m.timerCallback (VeskRecall::editorRefreshTimerId);

            if (! check (state, kind.liveShown (m)[(size_t) moved] == shown,
                         "a " + kind.name + " tick did not update its display"))
                return;

            const auto repliesBefore = frame.reader()->getReplyCounter();
            double total = 0;

            if (tickCase == TickCase::steady)
            {
                const auto start = Clock::now();

                for (auto _ : state)
                    m.timerCallback (VeskRecall::editorRefreshTimerId);

                total = secondsSince (start);
            }
            else
            {
                for (auto _ : state)
                {
                    if (tickCase == TickCase::potMoved)
                        kind.setLiveShown (m, moved, wrong);
                    else
                        frame.isFirstTick = true;

                    const auto start = Clock::now();
                    m.timerCallback (VeskRecall::editorRefreshTimerId);
                    const auto t = secondsSince (start);
                    state.SetIterationTime (t);
                    total += t;
                }
            }

            if (! check (state, m.appMode == appModeRunning && potsOff (m, kind) == off && ! frame.isFirstTick
                                 && kind.liveShown (m)[(size_t) moved] == shown,
                         "the " + kind.name + " recall changed while timed"))
                return;

            reportShareOfRefreshPeriod (state, total);
            state.counters["pots_off"] = (double) off.size();
            state.counters["reports"] = (double) (frame.reader()->getReplyCounter() - repliesBefore);
        }

        /** Pumps the message loop until the displays have shown the same
            values for a few refresh periods (smoothed pots take some ticks
            to arrive); returns the time of the last change after `since`. */
        Clock::time_point pumpUntilSettled (VeskRecall& m, const UnitKind& kind, Clock::time_point since)
        {
            constexpr auto quiet = std::chrono::milliseconds (4 * EditorFramework::refreshIntervalMs);
            auto shown = kind.liveShown (m);
            auto lastChange = since;

            while (Clock::now() - lastChange < quiet)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
                auto now = kind.liveShown (m);

                if (now != shown)
                {
                    shown = std::move (now);
                    lastChange = Clock::now();
                }
            }

            return lastChange;
        }

        /** A pot moved on the simulated unit until its display first shows
            the move, the message loop running as in the program. */
        void reportToDisplay (benchmark::State& state, const UnitKind& kind)
        {
            if (! sessionReady (state) || ! ensureRecall (state, kind))
                return;

            auto& s = RackSession::get();
            auto& m = s.main();
            auto* unit = s.simUnitOf (m.shownUnitIndex);

            if (! check (state, unit != nullptr, "no simulated unit shown"))
                return;

            kind.moveLatencyPot (*unit, false);
            pumpUntilSettled (m, kind, Clock::now());

            juce::Random random (1234);
            bool high = false;
            double total = 0, longest = 0, shortest = 1e9, settledTotal = 0;
            int changedDisplay = -1;

            for (auto _ : state)
            {
                // the move falls anywhere in the report and refresh periods
                pump (random.nextInt (40));

                const auto before = kind.liveShown (m);
                high = ! high;
                kind.moveLatencyPot (*unit, high);
                const auto start = Clock::now();
                std::vector<int> now;

                while ((now = kind.liveShown (m)) == before)
                {
                    if (secondsSince (start) > 2.0)
                    {
                        fail (state, "no " + kind.name + " display showed the moved pot");
                        return;
                    }

                    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
                }

                const auto t = secondsSince (start);
                state.SetIterationTime (t);
                total += t;
                longest = std::max (longest, t);
                shortest = std::min (shortest, t);

                // exactly the moved pot's display changed, and towards the new position
                int changed = 0;
                bool towards = true;

                for (size_t i = 0; i < now.size(); ++i)
                {
                    if (now[i] != before[i])
                    {
                        ++changed;
                        changedDisplay = (int) i;
                        towards = towards && (now[i] > before[i]) == high;
                    }
                }

                if (! check (state, changed == 1 && towards,
                             std::to_string (changed) + " " + kind.name + " displays changed, "
                             + (towards ? "towards" : "away from") + " the move"))
                    return;

                settledTotal += std::chrono::duration<double> (pumpUntilSettled (m, kind, Clock::now()) - start).count();
            }

            reportShareOfRefreshPeriod (state, total);
            state.counters["min_ms"] = shortest * 1000.0;
            state.counters["max_ms"] = longest * 1000.0;
            state.counters["settled_ms"] = settledTotal / (double) std::max<juce::int64> (1, state.iterations()) * 1000.0;
            state.SetLabel ("display " + std::to_string (changedDisplay));
        }
    }

    //==============================================================================
    void registerRackBenchmarks()
    {
        using benchmark::kMillisecond;
        using benchmark::kMicrosecond;

        benchmark::RegisterBenchmark ("Discovery/RescanButton", rescanButton)
            ->UseManualTime()->Unit (kMillisecond)->Iterations (3);
        benchmark::RegisterBenchmark ("Discovery/Scan", scanForUnits)
            ->UseManualTime()->Unit (kMillisecond)->Iterations (3);

        benchmark::RegisterBenchmark ("Store/Save", saveStore)
            ->UseManualTime()->Unit (kMillisecond)->Iterations (3);
        benchmark::RegisterBenchmark ("Store/WriteFile", writeStoreFile)->UseRealTime()->Unit (kMicrosecond);
        benchmark::RegisterBenchmark ("Store/Load", loadStore)->UseRealTime()->Unit (kMicrosecond);
        benchmark::RegisterBenchmark ("Store/ParseXml", parseStore)->UseRealTime()->Unit (kMicrosecond);

        for (auto& kind : unitKinds())
            benchmark::RegisterBenchmark (("EditorTick/" + kind.name).c_str(),
                                          [&kind] (benchmark::State& st) { editorTick (st, kind, TickCase::steady); })
                ->UseRealTime()->Unit (kMicrosecond);

        for (auto& kind : unitKinds())
            benchmark::RegisterBenchmark (("EditorTickPotMoved/" + kind.name).c_str(),
                                          [&kind] (benchmark::State& st) { editorTick (st, kind, TickCase::potMoved); })
                ->UseManualTime()->Unit (kMicrosecond);

        for (auto& kind : unitKinds())
            benchmark::RegisterBenchmark (("EditorTickFirst/" + kind.name).c_str(),
                                          [&kind] (benchmark::State& st) { editorTick (st, kind, TickCase::firstTick); })
                ->UseManualTime()->Unit (kMicrosecond);

        for (auto& kind : unitKinds())
            benchmark::RegisterBenchmark (("ReportToDisplay/" + kind.name).c_str(),
                                          [&kind] (benchmark::State& st) { reportToDisplay (st, kind); })
                ->UseManualTime()->Unit (kMillisecond)->Iterations (100);
    }

    int failures()
    {
        return failureCount;
    }

    void stopRunningRecall()
    {
        auto& s = RackSession::get();
        std::string why;

        for (auto& k : unitKinds())
            if (k.framework (s.main()).getPage().isVisible())
                s.stopRecall (k, why);

        s.goHome (why);
    }
}
