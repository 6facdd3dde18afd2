#include "units/BoundedWriter.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace hid
{

struct BoundedWriter::Job
{
    enum class State { pending, running, done, withdrawn };

    std::vector<juce::uint8> data;
    State state = State::pending;
    int result = -1;
};

struct BoundedWriter::Shared
{
    using JobState = Job::State;

    explicit Shared (Transfer t) : transfer (std::move (t)) {}

    void workerLoop()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return quit || (job != nullptr && job->state == JobState::pending); });

            if (job == nullptr || job->state != JobState::pending)
                return;   // quit with nothing left to do

            auto current = job;
            current->state = JobState::running;
            lock.unlock();

            const auto result = transfer (current->data.data(), current->data.size());

            lock.lock();
            current->result = result;
            current->state = JobState::done;

            if (job == current)
                job.reset();

            wake.notify_all();

            if (quit)
                return;
        }
    }

    Transfer transfer;
    std::mutex mutex;
    std::condition_variable wake;
    std::shared_ptr<Job> job;   // the one job posted and not yet finished
    bool quit = false;
};

BoundedWriter::BoundedWriter (Transfer transfer)
    : shared (std::make_shared<Shared> (std::move (transfer)))
{
    // The worker holds the shared state, so a transfer that outlives this
    // object still has its data and function.
    worker = std::thread ([s = shared] { s->workerLoop(); });
}

BoundedWriter::~BoundedWriter()
{
    bool transferring = false;

    {
        const std::lock_guard<std::mutex> lock (shared->mutex);
        shared->quit = true;
        transferring = shared->job != nullptr;
        shared->wake.notify_all();
    }

    // A transfer stuck in the system ends on its own. Otherwise the worker
    // ends now, and lets go of the transfer and all it holds (the device)
    // before this returns, not some time after, at the program's exit.
    if (transferring)
        worker.detach();
    else
        worker.join();
}

int BoundedWriter::write (const juce::uint8* data, size_t length, int timeoutMs, Outcome& outcome)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));
    std::unique_lock<std::mutex> lock (shared->mutex);

    // wait for a hanging earlier transfer to end; this one is not posted
    // meanwhile, and one that still hangs can still be awaited
    if (! shared->wake.wait_until (lock, deadline, [this] { return shared->job == nullptr; }))
    {
        outcome = Outcome::withdrawn;
        return -1;
    }

    inFlight.reset();

    auto job = std::make_shared<Job>();
    job->data.assign (data, data + length);
    shared->job = job;
    shared->wake.notify_all();

    if (shared->wake.wait_until (lock, deadline, [&job] { return job->state == Job::State::done; }))
    {
        outcome = Outcome::ended;
        return job->result;
    }

    if (job->state == Job::State::pending)
    {
        // not begun: withdraw it, so it is never sent
        job->state = Job::State::withdrawn;
        shared->job.reset();
        outcome = Outcome::withdrawn;
        return -1;
    }

    inFlight = job;
    outcome = Outcome::inFlight;
    return -1;
}

int BoundedWriter::awaitInFlight (int timeoutMs, Outcome& outcome)
{
    if (inFlight == nullptr)
    {
        outcome = Outcome::withdrawn;
        return -1;
    }

    std::unique_lock<std::mutex> lock (shared->mutex);
    auto& job = *inFlight;

    if (! shared->wake.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)),
                                 [&job] { return job.state == Job::State::done; }))
    {
        outcome = Outcome::inFlight;
        return -1;
    }

    const auto result = job.result;
    lock.unlock();
    inFlight.reset();
    outcome = Outcome::ended;
    return result;
}

//==============================================================================
size_t outputReportLengthFromDescriptor (const juce::uint8* descriptor, size_t size)
{
    if (descriptor == nullptr)
        return 0;

    struct Globals { juce::uint32 reportSize = 0, reportCount = 0, reportId = 0; };
    Globals globals;
    std::vector<Globals> stack;
    std::map<juce::uint32, juce::uint64> outputBits;   // per report ID

    size_t i = 0;

    while (i < size)
    {
        const auto prefix = descriptor[i];

        if (prefix == 0xFE)   // long item: data size in the next byte
        {
            if (i + 1 >= size)
                return 0;

            i += 3 + (size_t) descriptor[i + 1];
            continue;
        }

        const size_t dataSize = (prefix & 3) == 3 ? 4 : (size_t) (prefix & 3);

        if (i + 1 + dataSize > size)
            return 0;

        juce::uint32 value = 0;

        for (size_t b = 0; b < dataSize; ++b)
            value |= (juce::uint32) descriptor[i + 1 + b] << (8 * b);

        const auto type = (prefix >> 2) & 3;
        const auto tag = prefix >> 4;

        if (type == 0 && tag == 0x9)   // Main: Output
        {
            outputBits[globals.reportId] += (juce::uint64) globals.reportSize * globals.reportCount;
        }
        else if (type == 1)            // Global
        {
            switch (tag)
            {
                case 0x7: globals.reportSize = value; break;
                case 0x8: globals.reportId = value; break;
                case 0x9: globals.reportCount = value; break;
                case 0xA: stack.push_back (globals); break;
                case 0xB: if (! stack.empty()) { globals = stack.back(); stack.pop_back(); } break;
                default: break;
            }
        }

        i += 1 + dataSize;
    }

    juce::uint64 longest = 0;

    for (auto& [id, bits] : outputBits)
        longest = juce::jmax (longest, (bits + 7) / 8);

    return longest == 0 ? 0 : (size_t) longest + 1;
}

} // namespace hid
