#pragma once

// The GUI tests and the benchmarks drive the program's windows from the main
// thread, running the message loop between steps.

#include <juce_events/juce_events.h>

#include <functional>

namespace messageloop
{
    /** Delivers messages and timers for ms milliseconds. */
    inline void pump (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    /** Runs the loop until the condition holds; false if it still doesn't
        after timeoutMs. */
    inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            pump (5);
        }

        return true;
    }
}
