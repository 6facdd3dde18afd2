#pragma once

#include "sim/SimulatedUnit.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

//==============================================================================
/**
    Hands what a simulated unit tells to the message thread: the unit tells
    on whatever thread changed it, a reader's among them, and a view may only
    be touched on the message thread. Changes told close together come as
    one call. Once this is deleted nothing more is called: it stops
    listening before anything it reaches is gone.
*/
class RackUnitWatch  : private SimulatedUnit::Listener,
                       private juce::AsyncUpdater
{
public:
    explicit RackUnitWatch (SimulatedUnit& unit);
    ~RackUnitWatch() override;

    /** Called on the message thread, each when its kind of change was told. */
    std::function<void()> onIdentityChanged, onIdentifyStarted, onStateChanged;

private:
    void unitIdentityChanged (SimulatedUnit&) override;
    void unitIdentifyStarted (SimulatedUnit&, int durationMs) override;
    void unitStateChanged (SimulatedUnit&) override;

    void note (int what);
    void handleAsyncUpdate() override;

    enum { identity = 1, identify = 2, state = 4 };

    SimulatedUnit& unit;
    std::atomic<int> pending { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnitWatch)
};
