#include "units/PacketReader.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
    // Every reader whose thread may run. Never destroyed: a reader may be
    // deleted after the statics have gone.
    struct LiveReaders
    {
        std::mutex lock;
        std::vector<PacketReader*> readers;
        std::array<const PacketReader*, hid::numDeviceSlots> slotOwners {};   // one reader a slot
    };

    LiveReaders& liveReaders()
    {
        static auto* live = new LiveReaders();
        return *live;
    }
}

PacketReader::PacketReader (Traits traits, juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
    : juce::Thread (std::move (threadName)),
      deviceList (std::move (devices)),
      slot (traits.slot),
      bytesPerPacket (traits.bytesPerPacket),
      twoStateReports (traits.twoStateReports)
{
    addListener (this);

    {
        // A slot serves one thread: a second reader on it would take the
        // first one's device and replies from under it.
        auto& live = liveReaders();
        const std::lock_guard<std::mutex> guard (live.lock);
        auto& owner = live.slotOwners[(size_t) slot];
        jassert (owner == nullptr);

        if (owner == nullptr)
            owner = this;
        else
            slotResult = juce::Result::fail ("the device slot is in use by another reader");

        slotOwned = owner == this;
    }

    if (slotOwned)
    {
        DeviceInfo info;

        for (auto& d : deviceList)
        {
            if (d.path == devicePath)
            {
                info = d;
                break;
            }
        }

        hid::openDeviceSlot (slot, info);

        if (! hid::isDeviceSlotOpen (slot))
            hid::openDeviceSlot (slot, info);

        if (! hid::isDeviceSlotOpen (slot))
            slotResult = juce::Result::fail ("the unit could not be opened");
    }

    // The hook goes in after the device slots exist, so at an exit() it runs
    // before they are destroyed.
    static const bool stopsAtExit = std::atexit (stopAllForExit) == 0;
    juce::ignoreUnused (stopsAtExit);

    auto& live = liveReaders();
    const std::lock_guard<std::mutex> guard (live.lock);
    live.readers.push_back (this);
}

void PacketReader::stopAllForExit()
{
    auto& live = liveReaders();
    const std::lock_guard<std::mutex> guard (live.lock);

    for (auto* reader : live.readers)
        reader->signalThreadShouldExit();

    for (auto* reader : live.readers)
        reader->waitForThreadToExit (stopTimeoutMs);
}

PacketReader::~PacketReader()
{
    stopReader();
}

void PacketReader::stopReader()
{
    if (std::exchange (readerStopped, true))
        return;

    {
        auto& live = liveReaders();
        const std::lock_guard<std::mutex> guard (live.lock);
        live.readers.erase (std::remove (live.readers.begin(), live.readers.end(), this), live.readers.end());
    }

    // A reader is often deleted right after a stopStreaming was queued: give
    // the thread a bounded moment to write what is still queued.
    if (isThreadRunning())
        waitForEmptyQueue (drainTimeoutMs);

    // The exit signal wakes the thread out of its read; it is waited for to
    // its end, however late a busy machine lets it run: the framework kills
    // a thread that outlasts a timed wait, and a killed thread aborts the process.
    stopThread (-1);
    removeListener (this);

    if (! slotOwned)
        return;

    if (hid::isDeviceSlotOpen (slot))
        hid::closeDeviceSlot (slot);

    auto& live = liveReaders();
    const std::lock_guard<std::mutex> guard (live.lock);
    live.slotOwners[(size_t) slot] = nullptr;
}



void PacketReader::exitSignalSent()
{
    notify();

    if (slotOwned)
        hid::currentDeviceSlot (slot).wakeRead();
}

void PacketReader::setReplyInterval (int milliseconds) noexcept
{
    if (replyIntervalMs.exchange (juce::jmax (0, milliseconds)) != milliseconds)
        notify();
}

//==============================================================================
void PacketReader::queuePacket (int length, const juce::uint8* data)
{
    enqueue (length, data, false);
}

int PacketReader::queueFreshRequest (int length, const juce::uint8* data)
{
    return enqueue (length, data, true);
}

int PacketReader::enqueue (int length, const juce::uint8* data, bool freshRequest)
{
    int number = 0;

    {
        // numbered and queued in one step: two callers' requests go out in
        // the order of their numbers
        const std::lock_guard<std::mutex> guard (queueLock);

        if (freshRequest)
            number = ++freshRequestsQueued;

        if (length > 0 && data != nullptr)
            std::copy_n (data, juce::jmin (length, packetSize), stagingPacket.begin());

        sendQueue.push_back ({ stagingPacket, number });
        queuedCount.fetch_add (1, std::memory_order_release);
    }

    // the thread may be waiting in a read: it writes this packet first, and
    // reads the unit's answer as it comes
    replyIntervalMs = 0;
    notify();

    if (slotOwned)
        hid::currentDeviceSlot (slot).wakeRead();

    return number;
}

bool PacketReader::popPacket (juce::uint8* packet, int& freshRequest)
{
    const std::lock_guard<std::mutex> guard (queueLock);

    if (sendQueue.empty())
        return false;

    std::copy (sendQueue.front().bytes.begin(), sendQueue.front().bytes.end(), packet);
    freshRequest = sendQueue.front().freshRequest;
    sendQueue.pop_front();
    return true;
}

void PacketReader::startCommand (UnitCommand command) noexcept
{
    commandBuffer[1] = (juce::uint8) command;
    commandBuffer[2] = (juce::uint8) (commandBuffer[2] + 1);
}

void PacketReader::queueCommand (UnitCommand command, int length)
{
    startCommand (command);
    queuePacket (length, commandBuffer);
}

void PacketReader::queueStateRequest()
{
    startCommand (UnitCommand::requestState);
    commandBuffer[3] = 1;
    commandBuffer[4] = 0;
    queuePacket (unitprotocol::commandPacketLength, commandBuffer);
}

void PacketReader::queuePrepareRequest()
{
    startCommand (UnitCommand::unitSetup);
    commandBuffer[3] = (juce::uint8) SetupCode::prepareRequest;
    commandBuffer[4] = 1;
    queuePacket (unitprotocol::commandPacketLength, commandBuffer);
}

PacketReader::ReplyData PacketReader::getReplyData() const
{
    const std::lock_guard<std::mutex> guard (replyLock);
    return replyData;
}

PacketReader::IdentityReply PacketReader::getIdentityReply() const
{
    const std::lock_guard<std::mutex> guard (replyLock);
    return identityReply;
}

//==============================================================================
void PacketReader::run()
{
    // however the loop ends, a wait for this thread's progress stops waiting
    const struct EndAnnouncer
    {
        PacketReader& reader;
        ~EndAnnouncer()     { reader.threadEnded = true; reader.announceProgress(); }
    } endAnnouncer { *this };

    if (! slotOwned || ! hid::isDeviceSlotOpen (slot))
        return;

    hid::currentDeviceSlot (slot).setBlocking();

    while (! threadShouldExit())
    {
        // Everything queued goes out before the next read; a packet queued
        // during the read wakes it, so none waits for a report to arrive.
        writeQueuedPackets();

        if (const auto interval = replyIntervalMs.load(); interval > 0)
        {
            // replies are wanted seldom: take what has come, then pause
            readWaitingReports (64);

            if (getQueuedPacketCount() == 0 && replyIntervalMs.load() > 0 && ! threadShouldExit())
                wait (interval);

            continue;
        }

        juce::uint8 report[64] = {};
        juce::int64 n = 0;

        if (hid::currentDeviceSlot (slot).readReport (report, &n).failed() || n <= 0)
        {
            // A read that failed at once (the unit is gone) fails again at
            // once: the thread waits as long as a read would, woken early by
            // a packet to write or a stop.
            if (n < 0 && getQueuedPacketCount() == 0 && ! threadShouldExit())
                wait (hid::ioTimeoutMs);

            continue;
        }

        handleReport (report, (int) n);
    }
}

void PacketReader::readWaitingReports (int atMost)
{
    for (int i = 0; i < atMost && ! threadShouldExit(); ++i)
    {
        juce::uint8 report[64] = {};
        juce::int64 n = 0;

        if (hid::currentDeviceSlot (slot).readReport (report, &n, 0).failed() || n <= 0)
            return;

        handleReport (report, (int) n);
    }
}

void PacketReader::writeQueuedPackets()
{
    juce::uint8 packet[packetSize];
    int freshRequest = 0;

    while (getQueuedPacketCount() > 0 && ! threadShouldExit() && popPacket (packet, freshRequest))
    {
        // A packet queued before the request whose write is still on its way
        // would make the unit send what it sends for it after the reports
        // read now: it must land (or be known lost) first.
        const bool earlierWritesEnded = freshRequest == 0 || settleWriteInFlight (inFlightWaitMs);

        // What the device held before the request tells an older state.
        // hidraw keeps up to 64 reports a descriptor, and a streaming unit
        // adds more while they are read: the count is bounded.
        if (freshRequest != 0)
            readWaitingReports (256);

        hid::WriteState state = hid::WriteState::notSent;
        hid::currentDeviceSlot (slot).writeReport (packet, (size_t) bytesPerPacket, nullptr, &state);

        if (state == hid::WriteState::written)
        {
            // a write goes out only once the transfer before it has ended
            writeInFlight = false;

            if (freshRequest != 0 && earlierWritesEnded)
                freshRequestWritten = freshRequest;
        }
        else if (state == hid::WriteState::inFlight)
        {
            writeInFlight = true;
            freshRequestInFlight = earlierWritesEnded ? freshRequest : 0;

            // The packet stays queued until its transfer is seen to end: one
            // that lands was written, and callers that check the failed count
            // must not take it for lost. A request's answer may also come only
            // from reads after its write ended: nothing is read until then.
            if (! settleWriteInFlight (inFlightWaitMs, &state))
                freshRequestInFlight = 0;
        }

        // A packet known not to have reached the unit is lost: the units give
        // no acknowledgement to retry on. One whose transfer still hangs at the
        // bound is not counted on, though it may arrive later.
        if (state != hid::WriteState::written)
            failedWrites.fetch_add (1, std::memory_order_release);

        queuedCount.fetch_sub (1, std::memory_order_release);
        announceProgress();
    }
}

bool PacketReader::settleWriteInFlight (int timeoutMs, hid::WriteState* ended)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    while (writeInFlight)
    {
        // in steps, so that a stop request is not kept waiting for the bound
        const auto left = (int) (deadline - juce::Time::getMillisecondCounter());
        hid::WriteState state = hid::WriteState::inFlight;
        hid::currentDeviceSlot (slot).awaitWrite (juce::jlimit (0, inFlightWaitStepMs, left), nullptr, &state);

        if (ended != nullptr)
            *ended = state;

        if (state != hid::WriteState::inFlight)
        {
            writeInFlight = false;

            // a fresh request left in flight is written once its transfer has ended
            if (state == hid::WriteState::written && freshRequestInFlight != 0)
                freshRequestWritten = freshRequestInFlight;

            freshRequestInFlight = 0;
            break;
        }

        if (left <= 0 || threadShouldExit())
            return false;
    }

    return true;
}

void PacketReader::answer (int freshRequest)
{
    // announced with the reply that answers it
    if (freshRequest > answeredRequest.load (std::memory_order_relaxed))
        answeredRequest.store (freshRequest, std::memory_order_release);
}

void PacketReader::announceProgress()
{
    // taken for a moment so that a waiter between its test and its sleep
    // cannot miss the wake
    { const std::lock_guard<std::mutex> guard (progressLock); }
    progress.notify_all();
}

template <typename Condition>
bool PacketReader::waitUntil (int timeoutMs, Condition&& done) const
{
    std::unique_lock<std::mutex> guard (progressLock);
    return progress.wait_for (guard, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), done);
}

bool PacketReader::waitForEmptyQueue (int timeoutMs) const
{
    return waitUntil (timeoutMs, [this] { return getQueuedPacketCount() == 0 || threadEnded.load(); })
            && getQueuedPacketCount() == 0;
}

bool PacketReader::waitForAnswer (int request, int timeoutMs) const
{
    return waitUntil (timeoutMs, [this, request] { return getAnsweredRequest() >= request || threadEnded.load(); })
            && getAnsweredRequest() >= request;
}

bool PacketReader::waitForIdentityReply (int timeoutMs) const
{
    return waitUntil (timeoutMs, [this] { return getIdentityReplyLength() != 0 || threadEnded.load(); })
            && getIdentityReplyLength() != 0;
}

bool PacketReader::waitForStateReply (int timeoutMs, int counterSeen) const
{
    return waitUntil (timeoutMs, [this, counterSeen] { return getReplyCounter() != counterSeen || threadEnded.load(); })
            && getReplyCounter() != counterSeen;
}

void PacketReader::handleReport (const juce::uint8* report, int length)
{
    constexpr int payloadOffset = 2;
    constexpr int halfSize = unitprotocol::statePayloadSize;    // 60 bytes, report bytes 2 to 61

    switch ((ReportType) report[0])
    {
        case ReportType::stateReport:
        {
            {
                const std::lock_guard<std::mutex> guard (replyLock);

                if (twoStateReports)
                {
                    // always the whole first half (bytes past the report are the cleared buffer's zeros)
                    std::copy_n (report + payloadOffset, halfSize, replyData.begin());
                }
                else
                {
                    // a report shorter than its two header bytes carries no payload
                    const auto payloadLength = juce::jlimit (0, halfSize, length - payloadOffset);
                    std::copy_n (report + payloadOffset, payloadLength, replyData.begin());
                }
            }

            if (twoStateReports)
            {
                firstHalfAnswers = freshRequestWritten;
            }
            else
            {
                answer (freshRequestWritten);
                replyCounter.fetch_add (1, std::memory_order_release);
                announceProgress();
            }
            break;
        }

        case ReportType::stateReportPart2:
            if (twoStateReports)
            {
                {
                    const std::lock_guard<std::mutex> guard (replyLock);
                    std::copy_n (report + payloadOffset, halfSize, replyData.begin() + halfSize);
                }

                // both halves must come after the request
                answer (juce::jmin (firstHalfAnswers, freshRequestWritten));
                replyCounter.fetch_add (1, std::memory_order_release);
                announceProgress();
            }
            break;

        case ReportType::identityReport:
        {
            const auto n = juce::jlimit (0, identityReplySize, length);

            {
                const std::lock_guard<std::mutex> guard (replyLock);
                std::copy_n (report, n, identityReply.begin());
            }

            identityReplyLength.store (n, std::memory_order_release);
            announceProgress();
            break;
        }

        default:
            break;
    }
}
