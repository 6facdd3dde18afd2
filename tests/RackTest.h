#pragma once

// The test fixture every GUI suite's program fixture starts from.

#include "RackHarness.h"
#include "editors/EditorFramework.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

class RackTest  : public ::testing::Test,
                  protected harness::Rig
{
protected:
    void TearDown() override    { shutDown(); }

    /** The rack from a unit list, or the test fails here. */
    void buildRack (const juce::String& units)
    {
        juce::String error;
        ASSERT_TRUE (makeRack (units, error)) << error;
    }

    static void pump (int ms)   { messageloop::pump (ms); }

    /** Waits until every reader of the program has written what it was
        given: what the message thread queued before has reached the units. */
    ::testing::AssertionResult readersWritten()
    {
        return waitUntil ([this] { return readersIdle(); }, "every reader to write what it was given");
    }

    /** Waits until the program's timer timerId has fired n more times, and
        then until every reader has written what it was given: whatever the
        timer does with what the program holds now has been done by then. */
    ::testing::AssertionResult timerFires (int timerId, int n = 2)
    {
        const auto index = (size_t) (timerId - VeskRecall::scanTimerId);
        const auto target = program().timerFirings[index] + n;
        const auto fired = waitUntil ([this, index, target] { return program().timerFirings[index] >= target; },
                                      "timer " + std::to_string (timerId) + " to fire " + std::to_string (n) + " more times");
        return fired ? readersWritten() : fired;
    }

    /** The shown editor's refresh has run n more times (see timerFires). */
    ::testing::AssertionResult refreshes (int n = 2)
    {
        return timerFires (VeskRecall::editorRefreshTimerId, n);
    }

    /** Every message posted before delivered (see messagesDelivered), and
        then every reader's queue written. */
    ::testing::AssertionResult delivered()
    {
        const auto handled = messagesDelivered();
        return handled ? readersWritten() : handled;
    }

    /** The program has acted on what it holds now: every message posted
        before delivered (a button's click among them), then the editor's
        refresh run twice (when it runs at all), and every reader has
        written what it was given. */
    ::testing::AssertionResult caughtUp()
    {
        if (const auto handled = messagesDelivered(); ! handled)
            return handled;

        if (program().isTimerRunning (VeskRecall::editorRefreshTimerId))
            return refreshes (2);

        return readersWritten();
    }

    /** Waits out a one-shot timer of delayMs started now: any timer of the
        program due within delayMs from now has fired first (the message
        loop fires timers in the order they fall due), and every reader has
        then written what it was given. How a test shows that a delayed
        action of the program did not happen. */
    ::testing::AssertionResult outlast (int delayMs, const std::string& what)
    {
        const auto waited = outlastTimers (delayMs, what);
        return waited ? readersWritten() : waited;
    }

    /** A later event than whatever the program makes of what its unit has
        said so far: the reader takes n more state reports, and the program
        then catches up with them (see caughtUp). */
    ::testing::AssertionResult furtherReports (const PacketReader* reader, int n = 2)
    {
        if (reader == nullptr)
            return ::testing::AssertionFailure() << "no reader to wait for reports on";

        const auto target = reader->getReplyCounter() + n;
        const auto reported = waitUntil ([reader, target] { return reader->getReplyCounter() >= target; },
                                         std::to_string (n) + " more state reports of the unit");
        return reported ? caughtUp() : reported;
    }

    /** waitUntil, for the tests that name no condition of their own. */
    static ::testing::AssertionResult pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return waitUntil (condition, timeoutMs, "the condition the test waits for");
    }
};
