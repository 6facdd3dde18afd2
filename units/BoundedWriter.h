#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace hid
{

//==============================================================================
/**
    Gives a blocking write a time bound: the transfer runs on a worker thread
    of the writer's own while the caller waits at most its time-out.

    A transfer the worker has not begun when the time is up is withdrawn and
    never runs, so nothing of it reaches the device later. Only one transfer
    is in flight: while one hangs, later writes wait behind it and are
    withdrawn in turn. A transfer already inside the operating system can't
    be recalled; it ends on its own, holding its own copy of the data, and
    the caller is told so: it may still reach the device, and a caller that
    must not send a report twice waits for its end (awaitInFlight).

    Used by one thread at a time (the owner of the device).
*/
class BoundedWriter
{
public:
    /** The blocking transfer: returns the byte count or -1. */
    using Transfer = std::function<int (const juce::uint8* data, size_t length)>;

    /** How a call left its transfer. */
    enum class Outcome
    {
        ended,      // the transfer ended: the result is its own
        withdrawn,  // the time ran out before it began: it never runs
        inFlight    // the time ran out while it ran: see awaitInFlight
    };

    explicit BoundedWriter (Transfer transfer);

    /** Returns at once; a transfer still hanging finishes on its own. With
        none in flight the worker has ended, and let the transfer go, by the
        time this returns. */
    ~BoundedWriter();

    /** The transfer's result, or -1 when the time ran out (outcome says
        whether it had begun). */
    int write (const juce::uint8* data, size_t length, int timeoutMs, Outcome& outcome);

    /** Waits at most timeoutMs for the transfer a write left in flight (a
        later write withdrawn behind it leaves it so): its result (outcome
        ended), or -1 while it still runs (outcome inFlight). -1 and withdrawn
        when no write was left in flight. */
    int awaitInFlight (int timeoutMs, Outcome& outcome);

private:
    struct Shared;
    struct Job;
    std::shared_ptr<Shared> shared;
    std::shared_ptr<Job> inFlight;   // the last write's transfer, when it outlived its call
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (BoundedWriter)
};

//==============================================================================
/** The output report length a HID report descriptor declares, in the
    convention of the HID library: the longest output report's bytes plus one
    for the report number. 0 when the descriptor declares no output report or
    can't be read. */
size_t outputReportLengthFromDescriptor (const juce::uint8* descriptor, size_t size);

} // namespace hid
