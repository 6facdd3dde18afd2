#pragma once

#include "sim/SimChangeNotifier.h"
#include "sim/SimFaults.h"
#include "sim/SimFirmwareMode.h"
#include "sim/SimTransport.h"
#include "units/DeviceInfo.h"
#include "units/UnitProtocol.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class SimulatedRack;

//==============================================================================
/**
    A simulated unit that stands in for a real one behind the HID layer.

    The base speaks the whole command protocol: it answers identity and state
    requests, streams state reports between startStreaming and stopStreaming,
    keeps a new name from unitRename, counts identify requests, and lets tests
    inject faults. The wire to its connections (SimTransport), the faults it
    was given (SimFaults) and the telling of its changes (SimChangeNotifier)
    are each a class of their own. A per-type subclass supplies only:

      - its product ID (given to the constructor),
      - the state payload(s) it reports from its pot and switch positions
        (getNumStateReports, buildStatePayload),
      - how it applies a setSwitches packet (applySwitchPacket) and any other
        command of its own (handleTypeCommand, e.g. the 6440's direct outputs).

    Thread safety: every member function may be called from any thread; the
    reader threads read and write through the rack while tests or the GUI set
    pots. A subclass keeps its pot and switch state under getLock(): the base
    holds that lock whenever it calls the virtual functions below, and a
    subclass's own setters change it through changeState, which tells the
    listeners.

    A change made by reading the state, changing a copy and writing it back
    would lose whatever a settings packet set in between: the types whose
    state the rack changes that way offer the whole change in one step
    (Sim6440::updatePanel, Sim6460::updatePanel, Sim6420::setSwitchBits).
*/
class SimulatedUnit : private SimTransport::Unit
{
public:
    /** type: the facts of the unit's type as its model class states them. */
    SimulatedUnit (const unitprotocol::TypeFacts& type, juce::String serialNumber, int firmwareVersion);
    virtual ~SimulatedUnit();

    //==============================================================================
    juce::uint16 getProductId() const noexcept          { return productId; }
    juce::String getSerialNumber() const;

    int getFirmwareVersion() const;
    void setFirmwareVersion (int version);

    /** Role of a 6440 or 6460: reported in identity byte 4 (0 primary, 1 secondary). */
    bool isPrimary() const;
    void setPrimary (bool shouldBePrimary);

    //==============================================================================
    /** Told what changed in the unit, so that a view of it need not poll: see SimUnitListener. */
    using Listener = SimUnitListener;

    /** Safe from any thread while the unit runs; see Listener. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    int getNumListeners() const;

    /** True while the calling thread runs code the unit calls with its lock
        held: a packet or report observer, a change given to changeState or a
        subclass's handler. Adding or removing a listener there would take
        the unit's locks in the wrong order: addListener and removeListener
        assert on it. */
    bool isCallingOutOnThisThread() const noexcept;

    //==============================================================================
    /** The name the unit keeps and reports (at most 8 characters). */
    juce::String getName() const;
    void setName (const juce::String& newName);

    /** The HID path this unit is listed under (given by the rack). */
    juce::String getPath() const;

    /** The device as enumeration lists it. */
    DeviceInfo getDeviceInfo() const;

    //==============================================================================
    /** What the unit has been told. */
    bool isStreaming() const;
    int getIdentifyCount() const;
    int getPrepareRequestCount() const;

    /** How many reads of the unit's reports have begun, on any connection. */
    int getReadsBegun() const noexcept                  { return transport.getReadsBegun(); }

    /** How many writes to the unit have begun their transfer, on any connection. */
    int getWritesBegun() const noexcept                 { return transport.getWritesBegun(); }

    /** True for identifyDurationMs after the unit was last told to identify
        itself, the time a real unit shows that it is the one asked. */
    bool isIdentifying() const;

    /** How long the sign still shows once the program's wait after an
        identify request is over: its windows were frozen while it waited,
        and the user must still see which unit it is. */
    static constexpr int identifySignAfterWaitMs = 4400;
    static constexpr int defaultIdentifyDurationMs = unitprotocol::identifywait::totalMs + identifySignAfterWaitMs;
    void setIdentifyDuration (int milliseconds);

    /** Every output report the unit has taken, in order, as it arrived on the
        wire (byte 0 the report number, padded to the output report length). */
    std::vector<std::vector<juce::uint8>> getReceivedPackets() const;
    void clearReceivedPackets();

    /** The output report length a unit declares by default (report number included). */
    static constexpr int outputReportLength = SimFaults::defaultOutputReportLength;

    /** The output report length this unit declares; 0 stands for a report
        descriptor that can't be read. */
    int getDeclaredOutputReportLength() const;
    void setDeclaredOutputReportLength (int length);

    /** How often a streaming unit sends its state. */
    static constexpr int streamIntervalMs = 15;

    //==============================================================================
    // Fault injection

    /** A silent unit takes commands but sends no report at all. */
    void setSilent (bool shouldBeSilent);

    /** The unit stops streaming as if told to: one that falls quiet on its
        own. It still answers requests. */
    void stopStreaming();

    /** A stalled unit takes no output report: writes wait and then time out,
        and a write that timed out is never delivered. */
    void setStalled (bool shouldBeStalled);

    /** A slow unit: every everyNthWrite-th write takes this long before the
        unit has the report (0: off). The write's own bound may pass
        meanwhile; the transfer still ends and delivers, as a report already
        inside the operating system does. writeNeverEnds: such a write ends
        only when the unit is unplugged or the delay is set again. */
    void setWriteDelay (int milliseconds, int everyNthWrite = 1);
    bool hasWriteDelay() const;
    static constexpr int writeNeverEnds = SimFaults::writeNeverEnds;

    /** The next write whose packet which picks is left in flight at once:
        the call returns with its transfer still on its way, and the packet
        reaches the unit just before that connection's next write, or while
        the connection awaits its end, as late as a report already inside the
        operating system may land. One write; set again for another. */
    using PacketPicker = SimFaults::PacketPicker;
    void leaveWriteInFlight (PacketPicker which);

    /** An unplugged unit is not enumerated, can't be opened, and every read and
        write on a connection opened before fails at once. Plugging it back in
        does not revive old connections (as with a real device). */
    void setPluggedIn (bool shouldBePluggedIn);
    bool isPluggedIn() const;

    /** A unit slow to answer: the state it reports for a request (either
        half) is taken when the request arrives and sent this long after
        (0: at once). Streamed reports are not delayed. */
    void setReplyLatency (int milliseconds);

    /** Cuts every report the unit sends to at most this many bytes (0: off). */
    void setReportTruncation (int maxBytes);

    /** The length of the identity report (23 by default). */
    void setIdentityReportLength (int length);

    //==============================================================================
    // Firmware-upgrade mode. The entry request makes the unit restart: it
    // leaves the bus, comes back after the restart time listed with product
    // ID 0, and then speaks only the erase, data and finish reports. The
    // finish report restarts it once more: with a good image it comes back
    // as its own type with its new firmware version, otherwise it stays in
    // firmware-upgrade mode.

    /** True while the unit is in firmware-upgrade mode (restarting or not). */
    bool isInFirmwareUpgradeMode() const;

    /** Puts the unit into firmware-upgrade mode at once, as a unit whose last
        update did not finish is found. */
    void startInFirmwareUpgradeMode();

    /** How long a restarting unit stays off the bus (1000 ms by default). */
    void setRestartTime (int milliseconds);

    /** The firmware version the unit reports after a good update (by default
        one more than before). */
    void setVersionAfterUpgrade (int version);

    /** The unit answers only this many data reports of an upload and then
        stops answering, though it still takes reports (-1, the default: it
        answers all). */
    void stopAnsweringAfterDataReports (int count);

    /** A copy of the boot loader's state: the written image, erased range,
        report counts and objections of the last upgrade session. */
    SimFirmwareMode getFirmwareState() const;

    /** True while the unit can be listed and opened: plugged in and not
        restarting. */
    bool isOnBus() const;

    /** Sends these exact bytes as an input report to every open connection,
        and tells the listeners that what it reports changed. */
    void injectReport (const juce::uint8* data, int length);

    /** Called with each input report the unit sends, as it sends it: on the
        thread that makes it go (mostly a reader's), with the unit's lock
        held, so it must be short. For measuring what the user sees; none by
        default. */
    using ReportObserver = std::function<void (const std::vector<juce::uint8>& report)>;
    void setReportObserver (ReportObserver observer);

    /** Called with each output report the unit takes, before it acts on it,
        with the unit's lock held (it may inject reports); none by default. */
    using PacketObserver = std::function<void (const std::vector<juce::uint8>& packet)>;
    void setPacketObserver (PacketObserver observer);

protected:
    //==============================================================================
    /** The number of state reports the type sends per state: 1, or 2 for the
        6460 (types 3 and 4). Called with getLock() held. */
    virtual int getNumStateReports() const { return 1; }

    /** Fills the payload of state report reportIndex (0: type 3, 1: type 4)
        from the unit's pot and switch positions. payload holds
        unitprotocol::statePayloadSize bytes, zeroed; payload byte k goes out
        as report byte k + 2. Called with getLock() held. */
    virtual void buildStatePayload (int reportIndex, juce::uint8* payload) const = 0;

    /** Applies a setSwitches packet: packet is the whole output report as it
        arrived (byte 0 the report number, byte 1 the command, byte 2 the
        sequence number, arguments from byte 3), length bytes long.
        Called with getLock() held. */
    virtual void applySwitchPacket (const juce::uint8* packet, int length) = 0;

    /** Any command the base does not handle itself (a unitSetup sub-code
        other than prepare, rename and identify, or another command code).
        Return true when the type handled it. Called with getLock() held. */
    virtual bool handleTypeCommand (const juce::uint8* packet, int length);

    /** The lock that guards the unit's state, the subclass's included. */
    juce::CriticalSection& getLock() const noexcept     { return lock; }

    /** Sends the unit's current state at once to every open connection, as if
        a request had come (for a subclass whose state changed, if it wants). */
    void sendState();

    /** Runs change with getLock() held, then tells the listeners that the
        state changed. What change sets lands in one step with whatever it
        read: no packet can come in between. change must be short and must
        not wait for another thread. */
    void changeState (const std::function<void()>& change);

private:
    //==============================================================================
    friend class SimulatedRack;     // lists the unit under its path and opens connections to it

    // Rack side
    void setPath (const juce::String& newPath);
    std::shared_ptr<SimTransport::Inbox> connect();
    SimTransport& getTransport() noexcept               { return transport; }

    // The transport's end of the wire
    void sendWhatIsDue() final;
    int msUntilSomethingIsDue() const final;
    void takeOutputReport (const juce::uint8* data, size_t length) final;
    void tellChanges() final                            { tellListeners(); }

    void handlePacket (const std::vector<juce::uint8>& packet);
    void queueStateReport (int reportIndex);
    void queueIdentityReport();
    void broadcast (std::vector<juce::uint8> report);
    void streamIfDue();
    void answerRequestedState (int reportIndex);
    void sendDueReplies();
    std::vector<juce::uint8> makeStateReport (int reportIndex) const;
    void restart (bool intoFirmwareUpgradeMode);
    void handleFirmwareReport (const std::vector<juce::uint8>& packet);
    bool onBus() const;

    void noteChange (int what)          { notifier.note (what); }
    void tellListeners();

    /** Runs a setter's change with the lock held, then tells what it noted. */
    template <typename Change>
    void changeAndTell (Change&& change)
    {
        {
            const juce::ScopedLock sl (lock);
            change();
        }

        tellListeners();
    }

    /** Runs a fault setter's change with the lock held, then wakes the waiting reads and writes. */
    template <typename Change>
    void changeFault (Change&& change)
    {
        const juce::ScopedLock sl (lock);
        change();
        transport.wakeWaiters();
    }

    const unitprotocol::TypeFacts type;
    const juce::uint16 productId;
    const juce::String serialNumber;
    juce::String path;
    int firmwareVersion;
    bool primary = true;
    juce::String name;

    bool streaming = false;
    juce::uint32 nextStreamTime = 0;
    int identifyCount = 0;
    juce::uint32 identifiedAt = 0;
    int identifyDurationMs = defaultIdentifyDurationMs;
    int prepareCount = 0;
    std::vector<std::vector<juce::uint8>> received;
    std::deque<std::pair<juce::uint32, std::vector<juce::uint8>>> delayedReplies;   // when due, and the report

    bool upgradeMode = false, restarting = false;
    juce::uint32 backOnBusAt = 0;
    int restartTimeMs = 1000;
    int versionAfterUpgrade = -1;
    SimFirmwareMode firmware;

    ReportObserver reportObserver;
    PacketObserver packetObserver;

    // The lock first: the parts below share it.
    mutable juce::CriticalSection lock;
    SimFaults faults;
    SimChangeNotifier notifier { lock };
    SimTransport transport { lock, faults, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedUnit)
};
