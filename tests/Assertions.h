#pragma once

// jassert is live in the Debug builds (the AddressSanitizer build among them):
// the framework writes "JUCE Assertion failure in FILE:LINE" to standard
// error and goes on, and ctest fails a test whose output holds that line
// (its leak detector's reports at exit end in one too). A test of an
// assertion the program makes on purpose catches its line here instead.

#include <juce_core/juce_core.h>

#include <iostream>
#include <sstream>

namespace assertions
{
    /** True where a failed jassert is told at all. */
    constexpr bool areLive() noexcept
    {
       #if JUCE_DEBUG || JUCE_LOG_ASSERTIONS
        return true;
       #else
        return false;
       #endif
    }

    /** What the framework writes to std::cerr while this lives (its
        assertion lines among it) is kept here instead. Only for an assertion
        made on the thread that makes this, with no other thread writing. */
    class Caught
    {
    public:
        Caught() : before (std::cerr.rdbuf (kept.rdbuf())) {}
        ~Caught()   { std::cerr.rdbuf (before); }

        /** The assertion lines written so far, one a line. */
        juce::StringArray lines() const
        {
            juce::StringArray found;

            for (auto& line : juce::StringArray::fromLines (juce::String (kept.str())))
                if (line.startsWith ("JUCE Assertion failure in "))
                    found.add (line);

            return found;
        }

    private:
        std::ostringstream kept;
        std::streambuf* before;

        JUCE_DECLARE_NON_COPYABLE (Caught)
    };
}
