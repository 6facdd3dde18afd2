// Test programs for the harness itself, run only by the checks in
// tests/CMakeLists.txt: where jassert is live, a test that fires one, or
// leaves an object the leak detector counts, must fail.

#include "Assertions.h"

#include <gtest/gtest.h>

TEST (Assertions, DISABLED_OneFiresHere)
{
    jassertfalse;
}

TEST (Assertions, DISABLED_AnObjectIsLeftAtTheEnd)
{
    // still reachable at the end, so that only the leak detector tells of it
    static auto* left = new juce::StringArray ({ "left" });
    EXPECT_EQ (left->size(), 1);
}
