/*
 * Shows that juce_core links and runs, by trimming one string.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST (Build, JuceCoreLinks)
{
    EXPECT_EQ (juce::String ("v1.14 ").trim(), "v1.14");
}
