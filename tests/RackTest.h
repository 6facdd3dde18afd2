#pragma once

// The test fixture every GUI suite's program fixture starts from.

#include "RackHarness.h"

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

    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return messageloop::pumpUntil (condition, timeoutMs);
    }
};
