#pragma once

// The program's window on a full simulated rack, shared by every benchmark:
// built once, scanned, and then driven as a person would drive it.

#include "app/MainWindow.h"
#include "app/VeskRecall.h"
#include "editors/EditorFramework.h"
#include "sim/SimulatedRack.h"
#include "tests/RackHarness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench
{
    using Clock = std::chrono::steady_clock;

    inline double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    /** The refresh period of the editors, in seconds. */
    constexpr double refreshPeriodSeconds = EditorFramework::refreshIntervalMs / 1000.0;

    void pump (int ms);
    /** How long a benchmark waits for work before it counts as not done:
        far beyond what any of it takes on a quiet machine, so that only work
        that did not happen (never a slow machine) runs into it. */
    constexpr int workBoundMs = 60000;

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = workBoundMs);

    /** Runs the message loop for ms as the program runs it: waiting for the
        next event, where pump() looks for one every millisecond. For
        measuring processor time. */
    void runLikeTheProgram (int ms);

    /** Sets the counter "of_20ms": the mean time per iteration as a share of
        the refresh period. */
    void reportShareOfRefreshPeriod (benchmark::State& state, double totalSeconds);

    //==============================================================================
    /** What the benchmarks need to know of one unit type: where its editor
        is, how to move its pots on the simulated unit, and what its pot
        displays show. */
    struct UnitKind
    {
        std::string name;                   // "3190" ...
        juce::uint16 productId;

        /** The pots a recall finds off their stored value. */
        std::function<void (SimulatedUnit&)> movePotsOff;

        /** The pot the big view shows during a recall (the first one off
            its stored value; the 6440: fader 1), turned on the unit to a
            position from lowPosition to highPosition, all off its stored one. */
        std::function<void (SimulatedUnit&, int)> setShownPot;
        int lowPosition, highPosition;

        /** Moves the shown pot to one of two far-apart positions. */
        void moveLatencyPot (SimulatedUnit& unit, bool high) const   { setShownPot (unit, high ? highPosition : lowPosition); }

        /** What the unit's report says of the shown pot, as the model reads
            it; -1 for a report that does not carry it. */
        std::function<int (const std::vector<juce::uint8>& report)> shownPotInReport;

        /** What a frame of the big view shows of that pot. */
        std::function<int (const OpenGLComponent::FrameState&)> shownPotOnView;

        std::function<EditorFramework& (VeskRecall&)> framework;

        /** Live and stored value of each pot display (6440: each fader of the strip). */
        std::function<std::vector<int> (VeskRecall&)> liveShown;
        std::function<std::vector<int> (VeskRecall&)> storedShown;

        /** Overwrites what one display shows live, as if the last tick had
            seen another report. */
        std::function<void (VeskRecall&, int, int)> setLiveShown;
    };

    const std::vector<UnitKind>& unitKinds();

    //==============================================================================
    class RackSession
    {
    public:
        /** 16 units, every type: a primary and a secondary 6460 and 6440, four
            each of the 6430, 6420 and 3190, all named. */
        static constexpr const char* rackUnits =
            "6460P:Mix,6460S:Mix B,6440P:Fad,6440S:Fad B,"
            "6430:EQ1,6430:EQ2,6430:EQ3,6430:EQ4,"
            "6420:Strip1,6420:Strip2,6420:Strip3,6420:Strip4,"
            "3190:Comp1,3190:Comp2,3190:Comp3,3190:Comp4";

        static constexpr int rackSize = 16;

        RackSession();
        ~RackSession();

        static RackSession& get();
        static void create();
        static void destroy();

        VeskRecall& main()                  { return rig.program(); }

        /** False (with the reason) when the start-up scan did not list the whole rack. */
        bool ready (std::string& why) const;

        /** The unit-list index of the first unit of this type (primary for
            the 6440 and 6460), or -1. */
        int entryOf (juce::uint16 productId);

        /** The simulated unit listed at that unit-list index. */
        SimulatedUnit* simUnitOf (int entryIndex);

        bool inMainView()                   { return main().appMode == appModeMainView && ! main().mainViewHidden; }

        /** Back to the main view from an editor (the editor's Home button). */
        bool goHome (std::string& why);

        /** A rescan as the Rescan button starts it, waited for to its end. */
        bool rescanAndWait (std::string& why);

        /** Moves the units' pots off what the store file holds, loads the store
            and pairs it (the pairing dialog accepted as proposed). */
        bool loadStoreWithPotsOff (std::string& why);

        /** Opens the editor of the unit at entryIndex and starts its recall;
            returns once it has decoded a few reports. */
        bool startRecall (const UnitKind& kind, int entryIndex, std::string& why);

        /** Stops the running recall through the editor's Stop button. */
        bool stopRecall (const UnitKind& kind, std::string& why);

        /** The big view of that type's editor. */
        OpenGLComponent& viewOf (const UnitKind& kind)   { return kind.framework (main()).glView; }

        juce::File storeFile() const        { return rig.home.folder.getChildFile ("FullRack.xml"); }

        /** Stops (false) or restarts answering modal boxes, whose watch
            wakes the message loop 50 times a second. */
        void answerModalBoxes (bool shouldAnswer);

        /** Titles and texts of modal boxes that opened and were answered. */
        juce::StringArray modalsSeen() const;

        /** How many boxes have been answered; forgetModalsAfter (n) drops the
            record of those after the first n (boxes a benchmark expects). */
        size_t modalsAnswered() const                   { return answerer.asked.size(); }
        void forgetModalsAfter (size_t count)           { if (count < answerer.asked.size()) answerer.asked.resize (count); }

        /** What the pairing dialog gets in place of acceptance as proposed;
            an empty function puts that back. */
        void answerPairingWith (std::function<void (UnitsAndSnapshots&)> answer);

        bool pairedWithStore = false;

    private:
        harness::Rig rig;                       // the tests' own: scratch home, rack, window, one teardown
        harness::ModalAnswerer answerer { 20 };
        std::string setupError;
    };
}
