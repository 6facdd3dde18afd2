/*
 * Carries reports between a simulated unit and its connections, with a single lock and a single
 * condition variable for them all. A write hands its bytes to the unit, whose replies come back
 * through deliver() into the inboxes, where reads pick them up. Waiting reads also drive the unit,
 * as they ask it to send what has fallen due. The public calls count the transfer, run the locked
 * part and call tellChanges() only after the lock is let go.
 */
#include "sim/SimTransport.h"

#include <algorithm>
#include <chrono>

namespace
{
    // Lets a std::condition_variable_any wait on a juce::CriticalSection.
    struct LockAdapter
    {
        const juce::CriticalSection& section;
        void lock()     { section.enter(); }
        void unlock()   { section.exit(); }
    };

    using Clock = std::chrono::steady_clock;
}

SimTransport::SimTransport (juce::CriticalSection& l, SimFaults& f, Unit& u)
    : lock (l), faults (f), unit (u)
{
}

std::shared_ptr<SimTransport::Inbox> SimTransport::connect()
{
    const juce::ScopedLock sl (lock);
    auto inbox = std::make_shared<Inbox>();
    // The stamp ties the inbox to the present generation. If it is 0 and dropConnections() moves
    // the transport on to 1, this inbox stays dead even after the unit is plugged in again, and a
    // new connect() is needed.
    inbox->generation = generation;
    inboxes.push_back (inbox);
    return inbox;
}

void SimTransport::disconnect (const std::shared_ptr<Inbox>& inbox)
{
    const juce::ScopedLock sl (lock);
    inboxes.erase (std::remove (inboxes.begin(), inboxes.end(), inbox), inboxes.end());
    changed.notify_all();
}

bool SimTransport::isAlive (const Inbox& inbox) const
{
    return faults.isPluggedIn() && inbox.generation == generation;
}

int SimTransport::read (const std::shared_ptr<Inbox>& inbox, juce::uint8* buffer, size_t maxLength, int timeoutMs)
{
    ++readsBegun;
    const auto n = readLocked (inbox, buffer, maxLength, timeoutMs);
    unit.tellChanges();
    return n;
}

int SimTransport::write (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length, int timeoutMs)
{
    ++writesBegun;
    const auto n = writeLocked (inbox, data, length, timeoutMs);
    unit.tellChanges();
    return n;
}

int SimTransport::writeAfterDelay (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length)
{
    ++writesBegun;
    const auto n = writeAfterDelayLocked (inbox, data, length);
    unit.tellChanges();
    return n;
}

void SimTransport::wakeReader (const std::shared_ptr<Inbox>& inbox)
{
    const juce::ScopedLock sl (lock);
    // The flag stays set when no read is waiting, so a wake-up that comes just before a read isn't
    // lost.
    inbox->wakeRequested = true;
    changed.notify_all();
}

bool SimTransport::leavesInFlight (const juce::uint8* data, size_t length)
{
    const juce::ScopedLock sl (lock);
    return faults.leavesInFlight (data, length);
}

//==============================================================================
int SimTransport::readLocked (const std::shared_ptr<Inbox>& inbox, juce::uint8* buffer, size_t maxLength, int timeoutMs)
{
    // The wait leaves the lock once, and a juce::CriticalSection is re-entrant: a caller that
    // already held it would keep it locked while asleep, and nobody could deliver a report.
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));
    LockAdapter adapter { lock };
    std::unique_lock<LockAdapter> guard (adapter);

    // whatever ends this read also ends a wake-up that came meanwhile
    const auto finish = [&inbox] (int n) { inbox->wakeRequested = false; return n; };

    for (;;)
    {
        if (! isAlive (*inbox))
            return finish (-1);

        // This can deliver into this very inbox, so it has to come before the look at the reports.
        unit.sendWhatIsDue();

        // A waiting report goes before the time-out and the wake-up, so a read with a time-out of
        // 0 still fetches it.
        if (! inbox->reports.empty())
        {
            auto report = std::move (inbox->reports.front());
            inbox->reports.pop_front();
            // A report longer than the buffer is cut, and its rest is gone, as the report has
            // already left the queue.
            const auto n = juce::jmin (maxLength, report.size());
            std::copy_n (report.begin(), n, buffer);
            return finish ((int) n);
        }

        const auto now = Clock::now();

        if (now >= deadline || inbox->wakeRequested)
            return finish (0);

        auto wakeAt = deadline;
        const auto dueInMs = unit.msUntilSomethingIsDue();

        // Sleeps until the earlier of the two: with a time-out of 100 ms and something due in 20
        // ms, it wakes after 20 ms, sends it and looks again.
        if (dueInMs >= 0)
            wakeAt = juce::jmin (wakeAt, now + std::chrono::milliseconds (dueInMs));

        changed.wait_until (guard, wakeAt);
    }
}

int SimTransport::writeLocked (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));
    LockAdapter adapter { lock };
    std::unique_lock<LockAdapter> guard (adapter);

    // A stalled unit doesn't take the report; when the time is up the write
    // is withdrawn, so nothing of it arrives later.
    while (isAlive (*inbox) && faults.isStalled())
        if (changed.wait_until (guard, deadline) == std::cv_status::timeout && faults.isStalled())
            return -2;

    if (! isAlive (*inbox))
        return -1;

    unit.takeOutputReport (data, length);
    return (int) length;
}

int SimTransport::writeAfterDelayLocked (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length)
{
    // Taken once, so a changed delay counts from the start of the write: cut from 500 to 100 ms
    // after 200 ms, it is over at once.
    const auto start = Clock::now();
    LockAdapter adapter { lock };
    std::unique_lock<LockAdapter> guard (adapter);

    if (faults.delaysNextWrite())
    {
        // the delay is read afresh on every wake, so setting it again ends a write that waits
        while (isAlive (*inbox) && faults.getWriteDelay() != 0)
        {
            if (faults.getWriteDelay() == SimFaults::writeNeverEnds)
            {
                // There is no time limit here, so whoever changes the delay or drops the
                // connection must notify.
                changed.wait (guard);
                continue;
            }

            const auto due = start + std::chrono::milliseconds (faults.getWriteDelay());

            if (Clock::now() >= due)
                break;

            changed.wait_until (guard, due);
        }
    }

    if (! isAlive (*inbox))
        return -1;

    unit.takeOutputReport (data, length);
    return (int) length;
}

//==============================================================================
void SimTransport::deliver (const std::vector<juce::uint8>& report)
{
    for (auto& inbox : inboxes)
        if (isAlive (*inbox))
            inbox->reports.push_back (report);

    changed.notify_all();
}

void SimTransport::dropConnections()
{
    // Dead inboxes stay listed until their connections disconnect. They are emptied here and
    // deliver() passes them over, so they can't hold up anyInboxHoldsMoreThan().
    ++generation;

    for (auto& inbox : inboxes)
        inbox->reports.clear();

    changed.notify_all();
}

bool SimTransport::anyInboxHoldsMoreThan (size_t count) const
{
    return std::any_of (inboxes.begin(), inboxes.end(), [count] (auto& inbox) { return inbox->reports.size() > count; });
}
