// Recall stores are read by the system's own expat, the parser Debian builds
// and keeps up to date, not by a copy inside the program.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

TEST (ProgramBinary, ReadsStoresThroughTheSystemsExpat)
{
    juce::ChildProcess ldd;
    ASSERT_TRUE (ldd.start (juce::StringArray { "ldd", VESK_PROGRAM }));

    const auto output = ldd.readAllProcessOutput();
    ASSERT_TRUE (ldd.waitForProcessToFinish (60000));
    EXPECT_EQ (ldd.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("libexpat.so.1 => /")) << output;
}
