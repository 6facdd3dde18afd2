#pragma once

// The test fixture every GUI suite's program fixture starts from.

#include "RackHarness.h"
#include "editors/EditorFramework.h"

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

    /** Lets the program run for at least ms, counted in refresh periods as
        its own timers count them (so a busy machine gets longer), and then
        until every reader has sent what it was given. */
    void settle (int ms)
    {
        constexpr int period = EditorFramework::refreshIntervalMs;
        messageloop::pumpPeriods (juce::jmax (1, (ms + period - 1) / period), period);
        pumpUntil ([this] { return readersIdle(); });
    }

    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return messageloop::pumpUntil (condition, timeoutMs);
    }
};
