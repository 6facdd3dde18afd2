#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "HeadlessDisplay.h"

// The message manager exists for every test: timers, async updates and
// components need it, and logic tests don't mind it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // JUCE readies Xlib for other threads and installs its X error handlers
    // only for a standalone application; window and GL tests need the same,
    // or Xvfb without a window manager ends the process on a BadAtom error.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        headless::makeWindowManagerAtomsExist();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
