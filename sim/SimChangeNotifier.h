#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

class SimulatedUnit;

//==============================================================================
/**
    Told what changed in a simulated unit, so that a view of it need not poll.

    Listeners are called on a thread that changed the unit (a reader's,
    writing a packet; the one that called a setter), after the change is
    done and before the call that made it returns, without the unit's lock
    held: a listener may read the unit back, on its own thread or by asking
    another. A GUI listener must hop to the message thread itself
    (AsyncUpdater, callAsync) and read the unit there.

    Calls to the listeners of a unit are made one at a time, in the order of
    the changes; changes that come close together may be told in one call,
    on the thread of one of them. removeListener waits for a call under way
    on another thread to end, so a listener may be deleted once it was
    removed. So a listener must never wait for a thread that may be adding or
    removing a listener of the unit, or changing the unit (never take the
    MessageManagerLock in one, nor wait for the message thread). A listener
    may add or remove listeners, itself included, and change the unit: such
    a change is told once it returns. Never add or remove a listener from a
    packet or report observer: those run with the unit's lock held, and
    addListener and removeListener assert on it.
*/
class SimUnitListener
{
public:
    virtual ~SimUnitListener() = default;

    /** Its name, role or firmware version changed, or it left or came back
        from firmware-upgrade mode: what its identity report and its listing
        carry. */
    virtual void unitIdentityChanged (SimulatedUnit&) {}

    /** It was told to identify itself, and shows the sign for durationMs
        from now (a new request while it shows starts the time again). No
        call comes when the sign ends: isIdentifying() tells. */
    virtual void unitIdentifyStarted (SimulatedUnit&, int /*durationMs*/) {}

    /** What it reports changed, or may have: it took a settings packet or
        another command that sets its state, a report was injected, a setter
        was called, it was switched on or off, or it restarted. */
    virtual void unitStateChanged (SimulatedUnit&) {}
};

//==============================================================================
/**
    A simulated unit's change notification: changes are noted with the
    unit's lock held and told to the listeners once it is let go.

    The listener lock is taken before the unit's lock, never after it. Code
    the unit runs with its lock held that is not its own (an observer, a
    subclass, a change) is marked with CallingOut: a tell from inside it is
    left to the call that ran it, and adding or removing a listener there
    is a mistake the calling thread asserts on.
*/
class SimChangeNotifier
{
public:
    enum Change
    {
        identityChange = 1,
        identifyChange = 2,
        stateChange    = 4
    };

    explicit SimChangeNotifier (juce::CriticalSection& unitLock);

    void addListener (SimUnitListener* listener);
    void removeListener (SimUnitListener* listener);    // waits for a call under way

    /** How many listen now: a view that went must have stopped. */
    int getNumListeners() const;

    /** With the unit's lock held. */
    void note (int what) noexcept                       { pending |= what; }

    /** Marks, with the unit's lock held, code the unit calls out to. */
    class CallingOut
    {
    public:
        explicit CallingOut (SimChangeNotifier&);
        ~CallingOut();

    private:
        SimChangeNotifier& notifier;
        JUCE_DECLARE_NON_COPYABLE (CallingOut)
    };

    /** True while the calling thread runs inside a CallingOut: safe from any thread. */
    bool isCallingOutOnThisThread() const noexcept;

    /** Tells the listeners what was noted; call with no lock held.
        identifyDurationMs is read with the unit's lock held. */
    void tell (SimulatedUnit& unit, const std::function<int()>& identifyDurationMs);

private:
    juce::CriticalSection& unitLock;
    int pending = 0;                // under unitLock
    int callingOut = 0;             // under unitLock
    std::atomic<juce::Thread::ThreadID> callingOutThread { nullptr };   // the one inside, while callingOut > 0
    bool telling = false;           // under listenerLock

    juce::CriticalSection listenerLock;
    juce::ListenerList<SimUnitListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (SimChangeNotifier)
};
