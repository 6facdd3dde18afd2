#include "sim/SimChangeNotifier.h"

#include <utility>

SimChangeNotifier::SimChangeNotifier (juce::CriticalSection& l) : unitLock (l) {}

void SimChangeNotifier::addListener (SimUnitListener* listener)
{
    // with the unit's lock held this would take the two locks in the wrong order
    jassert (! isCallingOutOnThisThread());
    const juce::ScopedLock ll (listenerLock);
    listeners.add (listener);
}

void SimChangeNotifier::removeListener (SimUnitListener* listener)
{
    jassert (! isCallingOutOnThisThread());
    const juce::ScopedLock ll (listenerLock);
    listeners.remove (listener);
}

int SimChangeNotifier::getNumListeners() const
{
    const juce::ScopedLock ll (listenerLock);
    return listeners.size();
}

SimChangeNotifier::CallingOut::CallingOut (SimChangeNotifier& n) : notifier (n)
{
    if (notifier.callingOut++ == 0)
        notifier.callingOutThread = juce::Thread::getCurrentThreadId();
}

SimChangeNotifier::CallingOut::~CallingOut()
{
    if (--notifier.callingOut == 0)
        notifier.callingOutThread = nullptr;
}

bool SimChangeNotifier::isCallingOutOnThisThread() const noexcept
{
    // only one thread at a time holds the unit's lock, so only one can be inside
    return callingOutThread.load() == juce::Thread::getCurrentThreadId();
}

void SimChangeNotifier::tell (SimulatedUnit& unit, const std::function<int()>& identifyDurationMs)
{
    {
        const juce::ScopedLock sl (unitLock);

        // Code run under the lock (an observer, a subclass) changed the unit:
        // taking the listener lock now would take the two locks in the wrong
        // order. The call that ran it tells, once it has let the lock go.
        if (callingOut > 0 || pending == 0)
            return;
    }

    const juce::ScopedLock ll (listenerLock);

    // A listener changed the unit: the loop below tells it once that listener returns.
    if (telling)
        return;

    const juce::ScopedValueSetter<bool> tellingNow (telling, true);

    for (;;)
    {
        int what = 0, durationMs = 0;

        {
            const juce::ScopedLock sl (unitLock);
            what = std::exchange (pending, 0);
            durationMs = identifyDurationMs();
        }

        if (what == 0)
            return;

        if ((what & identityChange) != 0)
            listeners.call ([&unit] (SimUnitListener& l) { l.unitIdentityChanged (unit); });

        if ((what & identifyChange) != 0)
            listeners.call ([&unit, durationMs] (SimUnitListener& l) { l.unitIdentifyStarted (unit, durationMs); });

        if ((what & stateChange) != 0)
            listeners.call ([&unit] (SimUnitListener& l) { l.unitStateChanged (unit); });
    }
}
