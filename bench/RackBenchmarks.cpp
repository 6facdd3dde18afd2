// The work the program repeats, timed on the full simulated rack: discovery,
// saving and loading a store, the editors' 20 ms refresh tick, and a pot
// moved on a unit reaching its display.

#include "bench/RackBenchmarks.h"
#include "bench/RackSession.h"

#include "app/RecallStoreFile.h"
#include "units/Outboard.h"
#include "units/PacketReader.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench
{
    namespace
    {
        int failureCount = 0;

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

        // A slow figure is a figure: the work happened, so it is reported (in
        // the benchmark's label and the closing summary), never failed.
        int slowCount = 0;

        /** The rack session back in the main view, or null when it cannot be
            (the benchmark has then failed with the reason). */
        RackSession* sessionInMainView (benchmark::State& state)
        {
            if (! sessionReady (state))
                return nullptr;

            auto& s = RackSession::get();
            std::string why;
            return check (state, s.goHome (why), why) ? &s : nullptr;
        }

        //==============================================================================
        // Discovery

        /** Rescan as the button runs it: the readers stopped, the 300 ms
            timer, then the scan of all 16 units, until the tiles are back. */
        void rescanButton (benchmark::State& state)
        {
            auto* session = sessionInMainView (state);

            if (session == nullptr)
                return;

            auto& s = *session;
            std::string why;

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

        /** The sleeps a scan of the rack must make, answered at once: per unit
            10 and 20 ms around the stop command, and for a 6460 the 250 ms
            pause after its state. The waits for the identity reply and for
            the state end as each comes. */
        double mandatedScanSeconds (VeskRecall& m)
        {
            double ms = 0;

            for (auto& e : m.unitList)
                ms += 10 + unitprotocol::scanwait::identityAfterStopMs
                        + (e.productId == unitprotocol::type6460 ? unitprotocol::scanwait::after6460ReplyMs : 0);

            return ms / 1000.0;
        }

        void reportMandated (benchmark::State& state, double totalSeconds, double mandatedSeconds)
        {
            if (state.iterations() > 0 && mandatedSeconds > 0)
            {
                state.counters["mandated_ms"] = mandatedSeconds * 1000.0;
                state.counters["of_mandated"] = totalSeconds / (double) state.iterations() / mandatedSeconds;
            }
        }

        /** The scan alone, as the "Scan" message runs it once Rescan has
            cleared the unit list. */
        void scanForUnits (benchmark::State& state)
        {
            auto* session = sessionInMainView (state);

            if (session == nullptr)
                return;

            auto& s = *session;
            auto& m = s.main();

            double total = 0;

            for (auto _ : state)
            {
                m.rescan();
                m.stopTimer (VeskRecall::scanTimerId);

                const auto start = Clock::now();
                m.scanForUnits();
                const auto t = secondsSince (start);
                state.SetIterationTime (t);
                total += t;

                if (! check (state, m.unitList.size() == (size_t) RackSession::rackSize,
                             "the scan listed " + std::to_string (m.unitList.size()) + " units"))
                    return;

                pump (20);
            }

            s.pairedWithStore = false;
            state.counters["units"] = (double) m.unitList.size();
            reportMandated (state, total, mandatedScanSeconds (m));
        }

        //==============================================================================
        // Recall stores

        /** Save as the button runs it once the file is chosen: each unit asked
            for its state and the file written. */
        void saveStore (benchmark::State& state)
        {
            auto* session = sessionInMainView (state);

            if (session == nullptr)
                return;

            auto& s = *session;
            auto& m = s.main();

            const auto file = s.storeFile();
            double total = 0;

            for (auto _ : state)
            {
                file.deleteFile();
                const auto start = Clock::now();
                m.handleSaveButton();
                const auto t = secondsSince (start);
                state.SetIterationTime (t);
                total += t;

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

        /** Load as the button runs it: the file read into models, paired
            with the units (the pairing dialog accepted as proposed), and the
            editor of the first paired unit shown. */
        void loadStore (benchmark::State& state)
        {
            auto* session = sessionInMainView (state);

            if (session == nullptr)
                return;

            auto& s = *session;
            auto& m = s.main();
            std::string why;

            if (! s.storeFile().existsAsFile())
                m.handleSaveButton();

            double total = 0;
            size_t keptMost = 0;

            for (auto _ : state)
            {
                const std::vector<std::weak_ptr<Outboard>> before (m.storeUnits.begin(), m.storeUnits.end());
                const auto start = Clock::now();
                m.handleLoadButton();

                const auto shown = pumpUntil ([&] { return ! s.inMainView() && m.shownUnitIndex >= 0; });
                const auto t = secondsSince (start);
                state.SetIterationTime (t);
                total += t;

                if (! check (state, shown && m.storeUnits.size() == (size_t) RackSession::rackSize,
                             "the load gave " + std::to_string (m.storeUnits.size()) + " units and showed no editor"))
                    return;

                for (auto& entry : m.unitList)
                    if (! check (state, entry.storeModel != nullptr, "unit " + entry.name + " was not paired"))
                        return;

                if (! check (state, s.goHome (why), why))
                    return;

                // every unit now points at this load's models: those of the
                // load before are gone
                keptMost = std::max (keptMost, (size_t) std::count_if (before.begin(), before.end(),
                                                                       [] (const auto& w) { return ! w.expired(); }));
            }

            s.pairedWithStore = false;   // the store holds the pots as they were, none off
            state.counters["units"] = (double) m.storeUnits.size();
            state.counters["kept_models"] = (double) keptMost;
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

        //==============================================================================
        // What the user sees

        /** Processor seconds of this process's threads, by what they do: the
            message thread, the framework's timer thread, the OpenGL render
            threads, Mesa's rasterizer threads, the unit readers and the rest. */
        struct ThreadSeconds
        {
            double message = 0, timer = 0, render = 0, rasterizer = 0, readers = 0, other = 0;

            ThreadSeconds operator- (const ThreadSeconds& o) const
            {
                return { message - o.message, timer - o.timer, render - o.render,
                         rasterizer - o.rasterizer, readers - o.readers, other - o.other };
            }

            ThreadSeconds operator+ (const ThreadSeconds& o) const
            {
                return { message + o.message, timer + o.timer, render + o.render,
                         rasterizer + o.rasterizer, readers + o.readers, other + o.other };
            }
        };

        ThreadSeconds threadSeconds()
        {
            ThreadSeconds t;
            const auto self = juce::String ((int) getpid());

            for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
            {
                const auto task = entry.getFile();
                const auto name = task.getChildFile ("comm").loadFileAsString().trim();
                const auto fields = juce::StringArray::fromTokens (task.getChildFile ("schedstat").loadFileAsString(), " ", "");
                const auto seconds = (double) fields[0].getLargeIntValue() * 1.0e-9;   // time on a processor, in ns

                if (task.getFileName() == self)                   t.message += seconds;
                else if (name == "JUCE Timer")                    t.timer += seconds;
                else if (name == "OpenGL Renderer")               t.render += seconds;
                else if (name.startsWith ("llvmpipe"))            t.rasterizer += seconds;
                else if (name.startsWith ("Reader"))              t.readers += seconds;
                else                                              t.other += seconds;
            }

            return t;
        }

        /** Sets a counter per kind of thread: its share of one core over wall seconds. */
        void reportThreadShares (benchmark::State& state, const ThreadSeconds& t, double wall)
        {
            state.counters["message_thread"] = t.message / wall;
            state.counters["timer_thread"] = t.timer / wall;
            state.counters["render_thread"] = t.render / wall;
            state.counters["rasterizer"] = t.rasterizer / wall;
            state.counters["readers"] = t.readers / wall;
        }

        double processorSeconds()
        {
            rusage usage {};
            getrusage (RUSAGE_SELF, &usage);
            return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1.0e-6
                 + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1.0e-6;
        }

        /** Busy processes beside the program for as long as it lives. */
        class BusyProcesses
        {
        public:
            explicit BusyProcesses (int count)
            {
                for (int i = 0; i < count; ++i)
                {
                    const auto pid = fork();

                    if (pid == 0)
                    {
                        volatile unsigned long spin = 0;

                        for (;;)
                            spin = spin + 1;
                    }

                    if (pid > 0)
                        pids.push_back (pid);
                }
            }

            ~BusyProcesses()
            {
                for (auto pid : pids)
                    kill (pid, SIGKILL);

                for (auto pid : pids)
                    waitpid (pid, nullptr, 0);
            }

            int size() const    { return (int) pids.size(); }

        private:
            std::vector<pid_t> pids;
        };

        /** Notes when the unit first sends a report whose shown pot differs
            from what its reports said when armed. */
        class ReportClock
        {
        public:
            ReportClock (SimulatedUnit& u, const UnitKind& k) : unit (u), kind (k)
            {
                unit.setReportObserver ([this] (const std::vector<juce::uint8>& report)
                {
                    const auto value = kind.shownPotInReport (report);

                    if (value < 0)
                        return;

                    const std::scoped_lock lock (mutex);
                    lastValue = value;

                    if (armed && value != armedFrom)
                    {
                        armed = false;
                        carriedAt = Clock::now();
                    }
                });
            }

            ~ReportClock()   { unit.setReportObserver ({}); }

            /** Call right before the move: reports from now on that carry
                another value than the last one sent carry the move. */
            void arm()
            {
                const std::scoped_lock lock (mutex);
                armedFrom = lastValue;
                armed = true;
                carriedAt.reset();
            }

            std::optional<Clock::time_point> moveReportedAt()
            {
                const std::scoped_lock lock (mutex);
                return carriedAt;
            }

        private:
            SimulatedUnit& unit;
            const UnitKind& kind;
            std::mutex mutex;
            int lastValue = -1, armedFrom = -1;
            bool armed = false;
            std::optional<Clock::time_point> carriedAt;
        };

        struct Spread
        {
            double p50 = 0, p99 = 0, max = 0;
        };

        Spread spreadOf (std::vector<double> samples)
        {
            Spread s;

            if (samples.empty())
                return s;

            std::sort (samples.begin(), samples.end());
            const auto at = [&samples] (double q) { return samples[(size_t) std::min ((double) samples.size() - 1, std::ceil (q * (double) samples.size()) - 1)]; };
            s.p50 = at (0.50);
            s.p99 = at (0.99);
            s.max = samples.back();
            return s;
        }

        /** What the view drew last and what the editor set, for a failure's message. */
        std::string describeShown (VeskRecall& m, const UnitKind& kind, OpenGLComponent& view)
        {
            const auto frame = view.getLastDrawnFrame();
            return "frame " + std::to_string (frame.number) + " shows " + std::to_string (kind.shownPotOnView (frame.state))
                 + ", the view's fields " + std::to_string (kind.shownPotOnView (view.readFields()))
                 + ", the editor's live " + std::to_string (kind.liveShown (m).front())
                 + " and stored " + std::to_string (kind.storedShown (m).front());
        }

        /** A pot moved on the simulated unit, from the unit's first report
            that carries the move to the big view's first frame that shows
            it (drawn, before the swap), the message loop running as in the
            program; optionally with busy processes on every core. */
        void reportToFrame (benchmark::State& state, const UnitKind& kind, int busyProcesses)
        {
            if (! sessionReady (state) || ! ensureRecall (state, kind))
                return;

            auto& s = RackSession::get();
            auto& m = s.main();
            auto* unit = s.simUnitOf (m.shownUnitIndex);
            auto& view = s.viewOf (kind);

            if (! check (state, unit != nullptr, "no simulated unit shown"))
                return;

            ReportClock reports (*unit, kind);
            kind.moveLatencyPot (*unit, false);
            pumpUntilSettled (m, kind, Clock::now());

            std::unique_ptr<BusyProcesses> busy;

            if (busyProcesses > 0)
                busy = std::make_unique<BusyProcesses> (busyProcesses);

            juce::Random random (1234);
            bool high = false;
            std::vector<double> latencies;
            double longestSettle = 0;

            for (auto _ : state)
            {
                // the move starts from a frame that shows what the editor set,
                // and falls anywhere in the report and refresh periods
                const auto frameShowsFields = [&view, &kind]
                {
                    const auto f = view.getLastDrawnFrame();
                    return f.state == view.readFields() && kind.shownPotOnView (f.state) >= 0;
                };

                const auto waitStart = Clock::now();

                if (! pumpUntil (frameShowsFields))
                {
                    fail (state, "the " + kind.name + " view shows no settled pot after "
                                   + std::to_string (latencies.size()) + " moves: " + describeShown (m, kind, view));
                    return;
                }

                longestSettle = std::max (longestSettle, secondsSince (waitStart));

                pump (random.nextInt (40));

                const auto before = view.getLastDrawnFrame();
                const auto shownBefore = kind.shownPotOnView (before.state);
                high = ! high;
                reports.arm();
                kind.moveLatencyPot (*unit, high);
                const auto start = Clock::now();
                OpenGLComponent::DrawnFrame shown;

                while (true)
                {
                    shown = view.getLastDrawnFrame();
                    const auto nowShown = kind.shownPotOnView (shown.state);

                    // (a frame still settling from the last move does not count)
                    if (shown.number > before.number && nowShown >= 0 && nowShown != shownBefore
                         && (nowShown > shownBefore) == high)
                        break;

                    if (secondsSince (start) > workBoundMs / 1000.0)
                    {
                        fail (state, "no " + kind.name + " frame showed the pot moved " + (high ? "up" : "down")
                                       + " from " + std::to_string (shownBefore) + " after " + std::to_string (latencies.size())
                                       + " moves: " + describeShown (m, kind, view));
                        return;
                    }

                    pump (1);
                }

                const auto reportedAt = reports.moveReportedAt();

                if (! check (state, reportedAt.has_value(), "no " + kind.name + " report carried the move"))
                    return;

                const auto t = std::chrono::duration<double> (shown.drawnAt - *reportedAt).count();
                state.SetIterationTime (std::max (t, 1.0e-9));
                latencies.push_back (t);

                pumpUntilSettled (m, kind, Clock::now());
            }

            const auto spread = spreadOf (latencies);
            state.counters["p50_ms"] = spread.p50 * 1000.0;
            state.counters["p99_ms"] = spread.p99 * 1000.0;
            state.counters["max_ms"] = spread.max * 1000.0;
            state.counters["p99_of_tick_and_frame"] = spread.p99 / (refreshPeriodSeconds + 1.0 / 60.0);

            // a quiet machine settles within a few frames and shows a move
            // within a tick and a frame or two
            if (longestSettle > 2.0 || spread.max > 2.0)
                reportSlow (state, "a settled frame took up to " + std::to_string (longestSettle)
                                     + " s, a move up to " + std::to_string (spread.max) + " s");

            if (busy != nullptr)
                state.counters["busy"] = (double) busy->size();
        }

        enum class EditorCase { stopped, still, turning };

        /** The processor time the whole program takes per second of wall time
            with one editor open: stopped, mid-recall with every value still,
            and mid-recall while its shown pot turns steadily. */
        void editorLoad (benchmark::State& state, const UnitKind& kind, EditorCase editorCase)
        {
            if (! sessionReady (state) || ! ensureRecall (state, kind))
                return;

            auto& s = RackSession::get();
            auto& m = s.main();
            auto& frame = kind.framework (m);
            auto& view = s.viewOf (kind);
            auto* unit = s.simUnitOf (m.shownUnitIndex);
            std::string why;

            if (! check (state, unit != nullptr, "no simulated unit shown"))
                return;

            if (editorCase == EditorCase::stopped && ! check (state, s.stopRecall (kind, why), why))
                return;

            kind.moveLatencyPot (*unit, false);
            pumpUntilSettled (m, kind, Clock::now());

            constexpr double measureSeconds = 2.0;
            const auto stepMs = unitprotocol::type6440 == kind.productId ? 20 : 15;
            double cpu = 0, wall = 0;
            ThreadSeconds threads;
            int frames = 0, replies = 0;

            s.answerModalBoxes (false);

            for (auto _ : state)
            {
                const auto framesBefore = view.getLastDrawnFrame().number;
                const auto repliesBefore = frame.reader() != nullptr ? frame.reader()->getReplyCounter() : 0;
                const auto cpuBefore = processorSeconds();
                const auto threadsBefore = threadSeconds();
                const auto start = Clock::now();
                int position = 0;

                while (secondsSince (start) < measureSeconds)
                {
                    if (editorCase == EditorCase::turning)
                    {
                        // a steady turn from one end of the range to the other and back
                        const auto span = kind.highPosition - kind.lowPosition;
                        const auto phase = position++ % (2 * span);
                        kind.setShownPot (*unit, kind.lowPosition + (phase < span ? phase : 2 * span - phase));
                    }

                    runLikeTheProgram (editorCase == EditorCase::turning ? stepMs : 100);
                }

                const auto t = secondsSince (start);
                state.SetIterationTime (t);
                wall += t;
                cpu += processorSeconds() - cpuBefore;
                threads = threads + (threadSeconds() - threadsBefore);
                frames += view.getLastDrawnFrame().number - framesBefore;
                replies += frame.reader() != nullptr ? frame.reader()->getReplyCounter() - repliesBefore : 0;
            }

            s.answerModalBoxes (true);
            kind.moveLatencyPot (*unit, false);
            pumpUntilSettled (m, kind, Clock::now());

            const auto running = m.appMode == appModeRunning;

            if (! check (state, frame.getPage().isVisible() && running == (editorCase != EditorCase::stopped),
                         "the " + kind.name + " editor left its state while timed"))
                return;

            if (editorCase != EditorCase::stopped && ! check (state, replies > 0, "the " + kind.name + " unit sent nothing"))
                return;

            // a turning pot that drew no frame at all did not turn on the view
            if (editorCase == EditorCase::turning
                 && ! check (state, frames > 0, "the turning " + kind.name + " pot drew no frame"))
                return;

            if (editorCase == EditorCase::turning && (double) frames < 10.0 * wall)
                reportSlow (state, "the turning pot drew " + std::to_string (frames) + " frames in "
                                     + std::to_string (wall) + " s");

            state.counters["of_core"] = cpu / wall;
            reportThreadShares (state, threads, wall);
            state.counters["frames_per_s"] = (double) frames / wall;
            state.counters["reports_per_s"] = (double) replies / wall;
        }

        /** The main view with the rack scanned and nothing else to do. */
        void mainViewIdle (benchmark::State& state)
        {
            auto* session = sessionInMainView (state);

            if (session == nullptr)
                return;

            auto& s = *session;
            auto& m = s.main();

            pump (500);   // the last editor's unit has stopped
            double cpu = 0, wall = 0;
            ThreadSeconds threads;

            for (auto _ : state)
            {
                s.answerModalBoxes (false);
                const auto cpuBefore = processorSeconds();
                const auto threadsBefore = threadSeconds();
                const auto start = Clock::now();
                runLikeTheProgram (5000);
                const auto t = secondsSince (start);
                state.SetIterationTime (t);
                wall += t;
                cpu += processorSeconds() - cpuBefore;
                threads = threads + (threadSeconds() - threadsBefore);
                s.answerModalBoxes (true);
            }

            if (! check (state, s.inMainView() && m.unitList.size() == (size_t) RackSession::rackSize
                                  && m.isTimerRunning (VeskRecall::linkTimerId),
                         "the main view did not stay idle on the whole rack"))
                return;

            // the framework's timer thread wakes for its own display timer
            // (every window's, at the display rate) as well as for the program's
            state.counters["of_core"] = cpu / wall;
            reportThreadShares (state, threads, wall);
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
        benchmark::RegisterBenchmark ("Store/LoadPairAndShow", loadStore)
            ->UseManualTime()->Unit (kMillisecond)->Iterations (5);
        benchmark::RegisterBenchmark ("Store/ParseXml", parseStore)->UseRealTime()->Unit (kMicrosecond);
        registerHostileStoreBenchmarks();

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
            benchmark::RegisterBenchmark (("ReportToFrame/" + kind.name).c_str(),
                                          [&kind] (benchmark::State& st) { reportToFrame (st, kind, 0); })
                ->UseManualTime()->Unit (kMillisecond)->Iterations (200);

        for (auto& kind : unitKinds())
            benchmark::RegisterBenchmark (("ReportToFrameLoaded/" + kind.name).c_str(),
                                          [&kind] (benchmark::State& st) { reportToFrame (st, kind, 8); })
                ->UseManualTime()->Unit (kMillisecond)->Iterations (200);

        const std::pair<const char*, EditorCase> editorCases[] = {
            { "stopped", EditorCase::stopped }, { "still", EditorCase::still }, { "turning", EditorCase::turning } };

        for (auto& kind : unitKinds())
            for (auto [name, editorCase] : editorCases)
                benchmark::RegisterBenchmark (("EditorLoad/" + kind.name + "/" + name).c_str(),
                                              [&kind, c = editorCase] (benchmark::State& st) { editorLoad (st, kind, c); })
                    ->UseManualTime()->Unit (kMillisecond)->Iterations (1);

        benchmark::RegisterBenchmark ("MainView/Idle", mainViewIdle)
            ->UseManualTime()->Unit (kMillisecond)->Iterations (1);

        registerStartUpBenchmark();
    }

    void fail (benchmark::State& state, const std::string& why)
    {
        state.SkipWithError (why.c_str());
        ++failureCount;
    }

    void reportSlow (benchmark::State& state, const std::string& what)
    {
        state.SetLabel ("slow: " + what);
        ++slowCount;
    }

    int failures()
    {
        return failureCount;
    }

    int slowReports()
    {
        return slowCount;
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
