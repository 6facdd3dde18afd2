#pragma once

// A simulated rack whose end can be waited for: a write left hanging holds
// the rack until its transfer ends, on a thread of its own, and what the
// test made must be gone before the test's process ends (the leak detector
// counts what is left at exit).

#include "sim/SimulatedRack.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

//==============================================================================
/** That a rack has gone: told by whoever let go of it last, perhaps the
    thread of a write left hanging. Of the standard library, not the
    framework: that thread may still hold it as the process ends, and the
    framework's leak detector would count it. */
struct RackReleased
{
    void tell()
    {
        { const std::lock_guard<std::mutex> guard (lock); gone = true; }
        told.notify_all();
    }

    bool waitFor (int ms)
    {
        std::unique_lock<std::mutex> guard (lock);
        return told.wait_for (guard, std::chrono::milliseconds (ms), [this] { return gone; });
    }

    std::mutex lock;
    std::condition_variable told;
    bool gone = false;
};

/** An empty rack that tells released once its last holder has let go. */
inline std::shared_ptr<SimulatedRack> watchedRack (std::shared_ptr<RackReleased> released)
{
    return std::shared_ptr<SimulatedRack> (new SimulatedRack(), [released] (SimulatedRack* r)
    {
        delete r;
        released->tell();
    });
}
