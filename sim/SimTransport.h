#pragma once

#include "sim/SimFaults.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <vector>

//==============================================================================
/**
    The wire between a simulated unit and its open connections: each
    connection's inbox of input reports, and the reads and writes that wait
    on them, bounded as the HID layer's are. Writes wait as the unit's faults
    say (stalled, slow); a connection dies when the unit is unplugged or
    restarts.

    It shares the unit's lock: what a write delivers and what the unit does
    with it land in one step.
*/
class SimTransport
{
public:
    /** What one connection has been sent and not yet read. */
    struct Inbox
    {
        std::deque<std::vector<juce::uint8>> reports;
        int generation = 0;
        bool wakeRequested = false;     // the next (or waiting) read returns at once
    };

    /** The unit's end of the wire. Called with the unit's lock held, but for tellChanges. */
    class Unit
    {
    public:
        virtual ~Unit() = default;

        /** Sends whatever is due by now (streamed state, late replies). */
        virtual void sendWhatIsDue() = 0;

        /** How soon something may be due (at least 1 ms), or -1 when nothing is. */
        virtual int msUntilSomethingIsDue() const = 0;

        /** Takes an output report that reached the unit. */
        virtual void takeOutputReport (const juce::uint8* data, size_t length) = 0;

        /** After a read or a write, with the lock let go: tells what it changed. */
        virtual void tellChanges() = 0;
    };

    SimTransport (juce::CriticalSection& unitLock, SimFaults& faults, Unit& unit);

    //==============================================================================
    std::shared_ptr<Inbox> connect();
    void disconnect (const std::shared_ptr<Inbox>& inbox);

    /** A read: the bytes of the next report, 0 at the time-out or a wake-up, -1 for a dead connection. */
    int read (const std::shared_ptr<Inbox>& inbox, juce::uint8* buffer, size_t maxLength, int timeoutMs);

    /** How many reads have begun on any connection: a test waits for a
        thread to be inside one instead of guessing how long that takes. */
    int getReadsBegun() const noexcept                          { return readsBegun.load(); }

    /** How many writes' transfers have begun on any connection (a write
        withdrawn before its transfer began is not one). */
    int getWritesBegun() const noexcept                         { return writesBegun.load(); }

    /** A write to a unit with no write delay: length, -2 at the time-out of
        a stalled unit (nothing of it arrives later), -1 for a dead connection. */
    int write (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length, int timeoutMs);

    /** A write to a slow unit, run on a worker: ends when the delay is over
        (length) or the connection dies (-1). */
    int writeAfterDelay (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length);

    void wakeReader (const std::shared_ptr<Inbox>& inbox);

    /** True when the unit's faults say to leave this write in flight: the
        connection then delivers it with write() just before its next one. */
    bool leavesInFlight (const juce::uint8* data, size_t length);

    //==============================================================================
    // With the unit's lock held

    /** Puts a report in every live connection's inbox. */
    void deliver (const std::vector<juce::uint8>& report);

    /** Kills every connection opened so far and drops what they were sent. */
    void dropConnections();

    /** True when some connection holds more than this many unread reports. */
    bool anyInboxHoldsMoreThan (size_t count) const;

    /** Wakes waiting reads and writes to look again (a fault or the state changed). */
    void wakeWaiters()                                          { changed.notify_all(); }

private:
    bool isAlive (const Inbox& inbox) const;
    int readLocked (const std::shared_ptr<Inbox>& inbox, juce::uint8* buffer, size_t maxLength, int timeoutMs);
    int writeLocked (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length, int timeoutMs);
    int writeAfterDelayLocked (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length);

    juce::CriticalSection& lock;
    SimFaults& faults;
    Unit& unit;

    std::vector<std::shared_ptr<Inbox>> inboxes;
    int generation = 0;
    std::atomic<int> readsBegun { 0 }, writesBegun { 0 };
    std::condition_variable_any changed;    // wakes waiting readers and writers to re-check

    JUCE_DECLARE_NON_COPYABLE (SimTransport)
};
