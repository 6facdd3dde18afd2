#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class HexFile;
class VeskRecall;

//==============================================================================
/**
    One step of the firmware update behind a modal progress window: either a
    timed wait of about 4 seconds while the unit restarts or erases, or the
    upload of every record of the owner's HexFile.

    The window has a progress bar and no way to cancel: an upload cut off
    halfway leaves the unit without a working program, so the thread always
    runs to its end (each of its reads and writes is bounded in time).

    The bar reads its value on the message thread, so the worker never sets
    it: it writes an atomic that a message-thread timer hands to the bar.

    The members below are set on the message thread before the thread
    starts; the thread then reads them and writes counterA and counterB, and
    the message thread leaves them alone until runThread has returned (after
    the thread's end). Of the owner the thread uses only what VeskRecall's
    firmware members list, on the same terms.
*/
class VeskProgressBar  : public juce::ThreadWithProgressWindow
{
public:
    VeskProgressBar (const juce::String& title, juce::Component* centreAround);

    void run() override;

    bool fakeProgress = true;          // true: a timed wait; false: the upload
    juce::uint8 counterA = 0x00;       // the data reports' counters, set when the thread starts
    juce::uint8 counterB = 0x80;
    VeskRecall* owner = nullptr;
    HexFile* hexFile = nullptr;        // the owner's, not owned

    /** The timed wait: this many steps of this many milliseconds. */
    static constexpr int timedSteps = 100;
    static constexpr int timedStepMs = 40;

    /** The pauses that give the unit time to program each record. */
    static constexpr int recordPauseMs = 50;
    static constexpr int finishPauseMs = 300;

    /** How often the message thread shows the worker's progress. */
    static constexpr int progressRelayMs = 50;

private:
    void runTimedWait();
    void runUpload();

    /** Worker thread: the progress to show. */
    void showProgress (double newProgress) noexcept     { workerProgress.store (newProgress); }

    struct ProgressRelay  : juce::Timer
    {
        explicit ProgressRelay (VeskProgressBar& b) : bar (b)   { startTimer (progressRelayMs); }
        ~ProgressRelay() override                               { stopTimer(); }
        void timerCallback() override                           { bar.setProgress (bar.workerProgress.load()); }

        VeskProgressBar& bar;
    };

    std::atomic<double> workerProgress { 0.0 };
    ProgressRelay relay { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskProgressBar)
};

/** Waits on the calling thread until the millisecond counter has advanced by
    the given amount, dispatching no messages meanwhile. */
void delayMs (int milliseconds);
