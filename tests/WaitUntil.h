#pragma once

// Every test judges by a condition, never after a fixed wait: a busy machine
// runs the program's threads and timers late by a factor of several, so a test
// waits for what its assertion needs, bounded generously, and says what it
// waited for when that never came. To show that something does not happen, a
// test waits for a later event that can only come after it (a marker packet,
// a further report) instead.
//
//     ASSERT_TRUE (waitUntil ([&] { return packets().size() == 1; }, "the settings packet"));

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

/** The bound of a wait: seconds, far beyond what the program takes on a
    machine at a load of several times its cores. */
constexpr int generousWaitMs = 20000;

/** Waits until the condition holds, at most boundMs. On the message thread
    the loop runs meanwhile (messages, timers, repaints); on any other thread
    the call sleeps a millisecond between looks. The failure names what it
    waited for. */
template <typename Condition>
::testing::AssertionResult waitUntil (Condition&& condition, int boundMs, const std::string& what)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    const bool runsLoop = messages != nullptr && messages->isThisTheMessageThread();
    const auto start = juce::Time::getMillisecondCounter();

    while (! condition())
    {
        if ((int) (juce::Time::getMillisecondCounter() - start) > boundMs)
            return ::testing::AssertionFailure() << "still waiting after " << boundMs << " ms for " << what;

        if (runsLoop)
            messages->runDispatchLoopUntil (2);
        else
            juce::Thread::sleep (1);
    }

    return ::testing::AssertionSuccess();
}

template <typename Condition>
::testing::AssertionResult waitUntil (Condition&& condition, const std::string& what)
{
    return waitUntil (std::forward<Condition> (condition), generousWaitMs, what);
}

/** Posts a message and waits until the loop has delivered it: every message
    posted before (a button's click, an async update, a callAsync) has been
    handled by then, nested loops included. Message thread only. */
inline ::testing::AssertionResult messagesDelivered()
{
    auto delivered = std::make_shared<bool> (false);

    if (! juce::MessageManager::callAsync ([delivered] { *delivered = true; }))
        return ::testing::AssertionFailure() << "no message loop to post to";

    return waitUntil ([delivered] { return *delivered; }, "the messages posted before to be delivered");
}

/** Waits out a one-shot timer of delayMs started now: every timer due within
    delayMs from now has fired first (the loop fires timers in the order they
    fall due, however late it runs them). How a test shows that a delayed
    action did not happen. Message thread only. */
inline ::testing::AssertionResult outlastTimers (int delayMs, const std::string& what)
{
    auto fired = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (delayMs, [fired] { *fired = true; });
    return waitUntil ([fired] { return *fired; }, generousWaitMs + delayMs, what);
}
