#pragma once

#include "units/HidDevice.h"
#include "units/UnitProtocol.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

//==============================================================================
/**
    The thread that talks to one open unit: it writes the packets queued for
    the unit, in order, and keeps the unit's latest replies where the message
    thread can poll them. Nothing is pushed: callers poll, or wait.

    A queued packet wakes the thread out of its read, so it goes out at once
    rather than after the unit's next report or the read's time-out; a stop
    request wakes it the same way.

    Sending a command (message thread):

        reader.startCommand (UnitCommand::requestIdentity);   // byte 1, and byte 2 + 1
        // write arguments into reader.commandBuffer from byte 3, if any
        reader.queuePacket (unitprotocol::commandPacketLength, reader.commandBuffer);

    or reader.queueCommand (UnitCommand::stopStreaming) for a command without
    arguments. Learning the answer, by polling or by a bounded wait that the
    thread wakes:

        - a state reply: getReplyCounter() changes (or leaves 0), then decode
          getReplyData().data() with the unit's model (waitForStateReply);
        - the identity report: getIdentityReplyLength() leaves 0, then read
          getIdentityReply() (waitForIdentityReply);
        - every queued packet written: getQueuedPacketCount() is 0
          (waitForEmptyQueue).

    The nine concrete readers (Reader3190 ... Reader6460D) fix the device
    slot, the bytes written per packet and whether a state comes in one
    report or two. Their constructors open the slot, unless another reader
    holds it (a slot serves one reader: the second is refused, see
    getSlotResult()); the creator then calls startThread(). Deleting a reader writes what is still queued (waiting at
    most drainTimeoutMs), stops the thread, waiting for its end however long
    a busy machine takes to run it (never killing it), and closes the slot.
*/
class PacketReader : public juce::Thread,
                     private juce::Thread::Listener
{
public:
    static constexpr int commandBufferSize = 32;
    static constexpr int packetSize = 24;
    static constexpr int replyDataSize = unitprotocol::replyDataSize;
    static constexpr int identityReplySize = 64;
    static constexpr int drainTimeoutMs = 300;
    static constexpr int stopTimeoutMs = 500;

    /** How long the thread waits for a write left in flight to end before
        it counts the packet as failed; and how long a fresh request waits
        for a write still in flight before it: when that write has not ended
        by then, the request is not counted as written and goes unanswered. */
    static constexpr int inFlightWaitMs = 500;

    using ReplyData = std::array<juce::uint8, replyDataSize>;
    using IdentityReply = std::array<juce::uint8, identityReplySize>;

    ~PacketReader() override;

    //==============================================================================
    /** The outgoing packet callers fill: byte 0 the report number 0, byte 1 the
        command, byte 2 the sequence number, arguments from byte 3. It is never
        cleared: bytes a command does not write keep what earlier commands
        left. Message thread only. */
    juce::uint8 commandBuffer[commandBufferSize] = {};

    /** The reader's unit in the main component's unit list (-1: none).
        Message thread only. */
    int unitIndex = -1;

    //==============================================================================
    /** Copies the first min (length, 24) bytes of data over the staging packet
        (bytes past them keep what the previous packet left) and queues the
        whole 24-byte packet. Any thread. */
    virtual void queuePacket (int length, const juce::uint8* data);

    /** Writes command into byte 1 of commandBuffer and adds 1 to the
        sequence number in byte 2 (255 wraps to 0). */
    void startCommand (UnitCommand command) noexcept;

    /** startCommand, then queues length bytes of commandBuffer. */
    void queueCommand (UnitCommand command, int length = unitprotocol::commandPacketLength);

    /** Queues a packet as queuePacket does, as a request whose answer must
        tell the unit's state from now on: before writing it the thread reads
        every report the device already holds (they still count as replies,
        but answer nothing), and a state reply taken wholly from reports
        read after its write ended answers it. A packet queued before it
        whose write was left in flight must end first (within inFlightWaitMs),
        and so must the request's own. Returns the request's number, which
        getAnsweredRequest() reaches once it is answered. Any thread. */
    int queueFreshRequest (int length, const juce::uint8* data);

    /** The number of the latest fresh request answered; 0 before any. */
    int getAnsweredRequest() const noexcept         { return answeredRequest.load (std::memory_order_acquire); }

    /** requestState with arguments 1, 0; 19 bytes. */
    void queueStateRequest();

    /** unitSetup / prepareRequest (arguments 1, 1); 19 bytes. */
    void queuePrepareRequest();

    /** How old the latest reply may grow before the thread reads again,
        in ms; 0 (the default) reads each report as it comes. A reader whose
        replies are polled seldom (the role readers while the main view is
        idle) need not wake for every report of a streaming unit: it sleeps
        this long between reads and then takes every report waiting, so the
        latest is at most this old. Queuing a packet sets it back to 0: the
        unit is being talked to. Any thread. */
    void setReplyInterval (int milliseconds) noexcept;
    int getReplyInterval() const noexcept           { return replyIntervalMs.load(); }

    /** Packets queued and not yet written (one being written, or left in
        flight until its end is seen or inFlightWaitMs have passed, still
        counts). */
    int getQueuedPacketCount() const noexcept       { return queuedCount.load (std::memory_order_acquire); }

    /** Waits until every queued packet has been written (true), or until
        timeoutMs has passed or the reader's thread has ended with packets
        still queued (false). The reader's thread wakes the wait as each
        packet leaves the queue. Any thread but the reader's own. */
    bool waitForEmptyQueue (int timeoutMs) const;

    /** Waits until getAnsweredRequest() reaches request (true), or until
        timeoutMs has passed or the reader's thread has ended (false); woken
        by the reader's thread as it answers. Any thread but the reader's own. */
    bool waitForAnswer (int request, int timeoutMs) const;

    /** Waits until getIdentityReplyLength() is not 0 (true), or until
        timeoutMs has passed or the reader's thread has ended (false). Any
        thread but the reader's own. */
    bool waitForIdentityReply (int timeoutMs) const;

    /** Waits until getReplyCounter() differs from counterSeen (true), or
        until timeoutMs has passed or the reader's thread has ended (false).
        Any thread but the reader's own. */
    bool waitForStateReply (int timeoutMs, int counterSeen = 0) const;

    /** Packets known not to have reached the unit: a write that failed (each
        is lost), or one left in flight that had not ended after
        inFlightWaitMs (it may still arrive, but is not counted on). A write
        left in flight that then ends is written, not failed. Counted before
        the packet leaves getQueuedPacketCount(). */
    int getFailedWriteCount() const noexcept        { return failedWrites.load (std::memory_order_acquire); }

    //==============================================================================
    /** Counts complete state replies. */
    int getReplyCounter() const noexcept            { return replyCounter.load (std::memory_order_acquire); }

    /** A tear-free copy of the state payload: report bytes 2 onward of the
        last state report (two-report readers: the type-3 payload in bytes 0
        to 59, the type-4 payload in bytes 60 to 119). */
    ReplyData getReplyData() const;

    /** Byte count of the last identity report; 0 until one arrives. */
    int getIdentityReplyLength() const noexcept     { return identityReplyLength.load (std::memory_order_acquire); }

    /** A tear-free copy of the last identity report, byte 0 (the type) included. */
    IdentityReply getIdentityReply() const;

    /** Stops the thread of every reader not yet deleted, waiting at most
        stopTimeoutMs for each. For the ends of the process that skip the
        owners' teardown (exit() from a library, a lost display); it also
        runs at exit, before the device slots are destroyed. Any thread. */
    static void stopAllForExit();

    //==============================================================================
    hid::DeviceSlotId getSlot() const noexcept      { return slot; }

    /** Whether the reader got its device slot open: failed when another
        reader holds the slot (a reader a slot; the request also asserts) or
        the unit could not be opened. A reader without its slot writes and
        reads nothing, and its thread ends at once. */
    juce::Result getSlotResult() const              { return slotResult; }

    int getBytesPerPacket() const noexcept          { return bytesPerPacket; }
    bool hasTwoStateReports() const noexcept        { return twoStateReports; }

protected:
    /** The class parameters of the nine readers. */
    struct Traits
    {
        hid::DeviceSlotId slot;
        int bytesPerPacket;         // 15, or 19 to a 6460
        bool twoStateReports;       // a 6460's state comes as types 3 and 4
    };

    /** Creates the thread (not started) and opens the slot with the entry of
        devices whose path equals devicePath (one retry). */
    PacketReader (Traits traits, juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName);

    /** Writes what is still queued (waiting at most drainTimeoutMs), stops the
        thread and closes the slot. Every concrete reader calls it first in its
        destructor, so that the thread has ended before the object is taken
        apart; calling it again does nothing. */
    void stopReader();

    /** The device list given to the constructor. */
    juce::Array<DeviceInfo> deviceList;

private:
    void run() override;
    void exitSignalSent() override;
    void writeQueuedPackets();
    void readWaitingReports (int atMost);
    /** Waits at most timeoutMs for a write left in flight to end; true when
        none is left. ended gets the state the wait last saw. */
    bool settleWriteInFlight (int timeoutMs, hid::WriteState* ended = nullptr);
    int enqueue (int length, const juce::uint8* data, bool freshRequest);
    bool popPacket (juce::uint8* packet, int& freshRequest);
    void handleReport (const juce::uint8* report, int length);
    void answer (int freshRequest);
    void announceProgress();
    template <typename Condition>
    bool waitUntil (int timeoutMs, Condition&& done) const;

    const hid::DeviceSlotId slot;
    const int bytesPerPacket;
    const bool twoStateReports;
    bool readerStopped = false;     // message thread only
    bool slotOwned = false;         // set before the thread starts
    juce::Result slotResult = juce::Result::ok();

    struct QueuedPacket
    {
        std::array<juce::uint8, packetSize> bytes;
        int freshRequest;           // 0: an ordinary packet
    };

    std::mutex queueLock;
    std::deque<QueuedPacket> sendQueue;
    int freshRequestsQueued = 0;    // under queueLock
    std::array<juce::uint8, packetSize> stagingPacket {};
    std::atomic<int> queuedCount { 0 };
    std::atomic<int> failedWrites { 0 };
    std::atomic<int> replyIntervalMs { 0 };     // the thread's pause is woken (notify) when it changes

    mutable std::mutex replyLock;       // held only for the copy in or out
    ReplyData replyData {};
    IdentityReply identityReply {};
    std::atomic<int> replyCounter { 0 };
    std::atomic<int> identityReplyLength { 0 };

    // the reader thread's own: the fresh request whose write ended last, and
    // the one current when a two-report state's first half came
    int freshRequestWritten = 0, firstHalfAnswers = 0;

    // a write left in flight (and the fresh request it carries, if counted),
    // until its transfer is seen to end
    static constexpr int inFlightWaitStepMs = 20;
    bool writeInFlight = false;
    int freshRequestInFlight = 0;
    std::atomic<int> answeredRequest { 0 };

    // wakes the waits above: a packet written, a reply read, the thread ended
    mutable std::mutex progressLock;
    mutable std::condition_variable progress;
    std::atomic<bool> threadEnded { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PacketReader)
};
