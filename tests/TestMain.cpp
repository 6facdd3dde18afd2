#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The message manager exists for every test: timers, async updates and
// components need it, and logic tests don't mind it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
