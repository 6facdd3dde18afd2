/*
 * Behaves like a unit on the bus: takes output reports, keeps the state they change and sends
 * input reports back. A write ends in takeOutputReport(), which records the packet, shows it to
 * the observer and passes it on by its command byte, or to the boot loader in firmware-upgrade
 * mode. Replies, streamed states and injected reports leave through broadcast(), where the faults
 * apply. Streaming and late replies have no timer here but move when a read calls sendWhatIsDue().
 * State is guarded by one re-entrant lock, which the transport already holds when it calls in.
 */
#include "sim/SimulatedUnit.h"

#include <algorithm>
#include <utility>

SimulatedUnit::SimulatedUnit (const unitprotocol::TypeFacts& facts, juce::String serial, int version)
    : type (facts), productId (facts.productId), serialNumber (std::move (serial)), firmwareVersion (version)
{
}

SimulatedUnit::~SimulatedUnit() = default;

//==============================================================================
juce::String SimulatedUnit::getSerialNumber() const     { return serialNumber; }

int SimulatedUnit::getFirmwareVersion() const            { const juce::ScopedLock sl (lock); return firmwareVersion; }
bool SimulatedUnit::isPrimary() const                    { const juce::ScopedLock sl (lock); return primary; }
juce::String SimulatedUnit::getName() const              { const juce::ScopedLock sl (lock); return name; }

void SimulatedUnit::setFirmwareVersion (int version)
{
    changeAndTell ([&] { firmwareVersion = version; noteChange (SimChangeNotifier::identityChange); });
}

void SimulatedUnit::setPrimary (bool shouldBePrimary)
{
    // a 6440 and a 6460 report their role in their state too
    changeAndTell ([&] { primary = shouldBePrimary; noteChange (SimChangeNotifier::identityChange | SimChangeNotifier::stateChange); });
}

void SimulatedUnit::setName (const juce::String& n)
{
    // A longer name is cut to what the rename command can carry, so both ways of naming a unit
    // keep the same limit.
    changeAndTell ([&] { name = n.substring (0, unitprotocol::unitNameLength); noteChange (SimChangeNotifier::identityChange); });
}

//==============================================================================
void SimulatedUnit::addListener (Listener* listener)       { notifier.addListener (listener); }
void SimulatedUnit::removeListener (Listener* listener)    { notifier.removeListener (listener); }
int SimulatedUnit::getNumListeners() const                  { return notifier.getNumListeners(); }
bool SimulatedUnit::isCallingOutOnThisThread() const noexcept { return notifier.isCallingOutOnThisThread(); }

void SimulatedUnit::changeState (const std::function<void()>& change)
{
    changeAndTell ([&]
    {
        // The change is the caller's own code, so it is marked as a call-out just as the observers
        // are.
        const SimChangeNotifier::CallingOut out (notifier);
        change();
        noteChange (SimChangeNotifier::stateChange);
    });
}

void SimulatedUnit::tellListeners()
{
    notifier.tell (*this, [this] { return identifyDurationMs; });
}

juce::String SimulatedUnit::getPath() const              { const juce::ScopedLock sl (lock); return path; }
void SimulatedUnit::setPath (const juce::String& p)      { const juce::ScopedLock sl (lock); path = p; }

DeviceInfo SimulatedUnit::getDeviceInfo() const
{
    const juce::ScopedLock sl (lock);
    DeviceInfo info;
    info.path = path;
    info.vendorId = unitprotocol::vendorId;
    // In upgrade mode the unit shows another product id but keeps its serial number, which lets a
    // client find the same unit again.
    info.productId = upgradeMode ? unitprotocol::typeFirmwareUpgrade : productId;
    info.serialNumber = serialNumber;
    info.releaseNumber = (juce::uint16) firmwareVersion;
    info.manufacturer = "VeskRecall";
    info.product = "Simulated unit";
    info.usagePage = 0xFF00;   // vendor-defined
    info.usage = 1;
    return info;
}

bool SimulatedUnit::isStreaming() const                  { const juce::ScopedLock sl (lock); return streaming; }
int SimulatedUnit::getIdentifyCount() const              { const juce::ScopedLock sl (lock); return identifyCount; }
int SimulatedUnit::getPrepareRequestCount() const        { const juce::ScopedLock sl (lock); return prepareCount; }

bool SimulatedUnit::isIdentifying() const
{
    const juce::ScopedLock sl (lock);
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
    // 0x10 is 32 ms. The count keeps a unit that was never asked from seeming to identify itself,
    // and a duration of 0 means it never does.
    return identifyCount > 0 && juce::Time::getMillisecondCounter() - identifiedAt < (juce::uint32) identifyDurationMs;
}

void SimulatedUnit::setIdentifyDuration (int milliseconds)
{
    const juce::ScopedLock sl (lock);
    identifyDurationMs = juce::jmax (0, milliseconds);
}

std::vector<std::vector<juce::uint8>> SimulatedUnit::getReceivedPackets() const
{
    const juce::ScopedLock sl (lock);
    return received;
}

void SimulatedUnit::clearReceivedPackets()
{
    const juce::ScopedLock sl (lock);
    received.clear();
}

//==============================================================================
void SimulatedUnit::setSilent (bool shouldBeSilent)      { changeFault ([&] { faults.setSilent (shouldBeSilent); }); }
void SimulatedUnit::setStalled (bool shouldBeStalled)    { changeFault ([&] { faults.setStalled (shouldBeStalled); }); }

void SimulatedUnit::stopStreaming()
{
    const juce::ScopedLock sl (lock);
    streaming = false;
}

void SimulatedUnit::setPluggedIn (bool shouldBePluggedIn)
{
    changeFault ([&]
    {
        // Only the step from plugged in to unplugged ends the stream and the connections. Plugging
        // in again revives neither: a client has to open the unit and start streaming anew.
        if (faults.isPluggedIn() && ! shouldBePluggedIn)
        {
            streaming = false;
            transport.dropConnections();
        }

        faults.setPluggedIn (shouldBePluggedIn);
    });
}

// a write waiting for ever ends now, one still delayed re-reads its delay
void SimulatedUnit::setWriteDelay (int ms, int everyNthWrite) { changeFault ([&] { faults.setWriteDelay (ms, everyNthWrite); }); }
void SimulatedUnit::leaveWriteInFlight (PacketPicker which) { const juce::ScopedLock sl (lock); faults.leaveWriteInFlight (std::move (which)); }

bool SimulatedUnit::hasWriteDelay() const                { const juce::ScopedLock sl (lock); return faults.getWriteDelay() != 0; }
int SimulatedUnit::getDeclaredOutputReportLength() const { const juce::ScopedLock sl (lock); return faults.getDeclaredOutputReportLength(); }
void SimulatedUnit::setDeclaredOutputReportLength (int n) { const juce::ScopedLock sl (lock); faults.setDeclaredOutputReportLength (n); }
bool SimulatedUnit::isPluggedIn() const                  { const juce::ScopedLock sl (lock); return faults.isPluggedIn(); }
void SimulatedUnit::setReplyLatency (int ms)             { const juce::ScopedLock sl (lock); faults.setReplyLatency (ms); }
void SimulatedUnit::setReportTruncation (int maxBytes)   { const juce::ScopedLock sl (lock); faults.setReportTruncation (maxBytes); }
void SimulatedUnit::setIdentityReportLength (int length) { const juce::ScopedLock sl (lock); faults.setIdentityReportLength (length); }

void SimulatedUnit::injectReport (const juce::uint8* data, int length)
{
    changeAndTell ([&]
    {
        // Goes the same way as the unit's own reports, so silence and truncation apply to it too.
        // A negative length gives an empty report.
        broadcast (std::vector<juce::uint8> (data, data + juce::jmax (0, length)));
        noteChange (SimChangeNotifier::stateChange);
    });
}

void SimulatedUnit::setReportObserver (ReportObserver observer)
{
    const juce::ScopedLock sl (lock);
    reportObserver = std::move (observer);
}

void SimulatedUnit::setPacketObserver (PacketObserver observer)
{
    const juce::ScopedLock sl (lock);
    packetObserver = std::move (observer);
}

bool SimulatedUnit::handleTypeCommand (const juce::uint8*, int)
{
    // False means the command wasn't known, and handlePacket() then notes no change of state.
    return false;
}

void SimulatedUnit::sendState()
{
    // Often taken a second time, as streamIfDue() gets here from a read that holds it. That works
    // only because the lock is re-entrant.
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < getNumStateReports(); ++i)
        queueStateReport (i);
}

//==============================================================================
std::shared_ptr<SimTransport::Inbox> SimulatedUnit::connect()
{
    const juce::ScopedLock sl (lock);
    // The check and the connect happen under one hold of the lock, so the unit can't leave the bus
    // between them.
    return onBus() ? transport.connect() : nullptr;
}

void SimulatedUnit::sendWhatIsDue()
{
    streamIfDue();
    sendDueReplies();
}

int SimulatedUnit::msUntilSomethingIsDue() const
{
    const auto now = juce::Time::getMillisecondCounter();
    int ms = -1;

    // Something overdue counts as 1 ms: 5 ms late gives -5, raised to 1. A negative value would be
    // taken for "nothing due", and 0 would keep the waiting read from sleeping at all.
    auto dueAt = [&] (juce::uint32 when)
    {
        const auto in = juce::jmax (1, (int) (when - now));
        ms = ms < 0 ? in : juce::jmin (ms, in);
    };

    if (streaming && ! faults.isSilent())
        dueAt (nextStreamTime);

    // The front entry is enough, as sendDueReplies() sends nothing past it.
    if (! delayedReplies.empty())
        dueAt (delayedReplies.front().first);

    return ms;
}

void SimulatedUnit::takeOutputReport (const juce::uint8* data, size_t length)
{
    std::vector<juce::uint8> packet (data, data + length);
    // Recorded before it is handled, so packets the unit ignores or objects to are listed as well.
    received.push_back (packet);
    const SimChangeNotifier::CallingOut out (notifier);

    if (packetObserver != nullptr)
        packetObserver (packet);

    handlePacket (packet);
}

//==============================================================================
void SimulatedUnit::handlePacket (const std::vector<juce::uint8>& packet)
{
    const auto length = (int) packet.size();
    // Bytes past the end read as 0, so a short packet can't be read out of bounds. A packet of one
    // byte counts as command 0.
    auto byteAt = [&packet] (size_t i) -> juce::uint8 { return i < packet.size() ? packet[i] : 0; };

    if (upgradeMode)
    {
        handleFirmwareReport (packet);   // the boot loader speaks nothing else
        return;
    }

    switch ((UnitCommand) byteAt (1))
    {
        case UnitCommand::setSwitches:
            applySwitchPacket (packet.data(), length);
            noteChange (SimChangeNotifier::stateChange);
            return;

        case UnitCommand::requestState:      answerRequestedState (0); return;
        // A type with a single state report leaves this request unanswered.
        case UnitCommand::requestStatePart2: if (getNumStateReports() > 1) answerRequestedState (1); return;
        case UnitCommand::requestIdentity:   queueIdentityReport(); return;

        case UnitCommand::startStreaming:
            // The first state is due at once. A second start while streaming leaves the schedule
            // alone, so repeating the command can't hurry the stream.
            if (! streaming)
                nextStreamTime = juce::Time::getMillisecondCounter();
            streaming = true;
            // A read that went to sleep with nothing due would otherwise sleep on to its time-out
            // and miss the stream's first report.
            transport.wakeWaiters();
            return;

        case UnitCommand::stopStreaming:
            streaming = false;
            return;

        case UnitCommand::unitSetup:
            switch ((SetupCode) byteAt (3))
            {
                case SetupCode::prepareRequest: ++prepareCount; return;
                case SetupCode::identify:
                    ++identifyCount;
                    identifiedAt = juce::Time::getMillisecondCounter();
                    noteChange (SimChangeNotifier::identifyChange);
                    return;

                case SetupCode::unitRename:
                {
                    juce::String newName;
                    // The name ends at the first zero byte or at the full length, whichever comes
                    // first. A zero in byte 4 therefore clears it.
                    for (size_t i = 4; i < 4 + (size_t) unitprotocol::unitNameLength && byteAt (i) != 0; ++i)
                        newName += (juce::juce_wchar) byteAt (i);
                    name = newName;
                    noteChange (SimChangeNotifier::identityChange);
                    return;
                }

                // Leaves both switches and so reaches handleTypeCommand() below, as any unknown
                // setup code does.
                case SetupCode::directOutputs:
                default:
                    break;
            }
            break;

        case UnitCommand::dfuControl:
            // Other forms of this command are no entry request and go to the type's own handler.
            if (byteAt (4) == 0xFF)
            {
                restart (true);   // the entry request
                return;
            }
            break;

        // Outside upgrade mode these get no boot loader treatment: they are offered to the type
        // like an unknown command.
        case UnitCommand::dfuWriteRecord:
        case UnitCommand::dfuFinish:
        default:
            break;
    }

    if (handleTypeCommand (packet.data(), length))
        noteChange (SimChangeNotifier::stateChange);
}

std::vector<juce::uint8> SimulatedUnit::makeStateReport (int reportIndex) const
{
    // Byte 0 is the report type, byte 1 stays 0 and the payload starts at byte 2. The builder gets
    // a bare pointer, so it must not write more than inputReportSize - 2 bytes.
    std::vector<juce::uint8> report ((size_t) unitprotocol::inputReportSize, 0);
    report[0] = (juce::uint8) (reportIndex == 0 ? ReportType::stateReport : ReportType::stateReportPart2);
    buildStatePayload (reportIndex, report.data() + 2);
    return report;
}

void SimulatedUnit::queueStateReport (int reportIndex)
{
    broadcast (makeStateReport (reportIndex));
}

void SimulatedUnit::answerRequestedState (int reportIndex)
{
    // Without latency the answer goes out inside the write that asked for it, so it is already in
    // the inbox when that write returns.
    if (faults.getReplyLatency() == 0)
    {
        queueStateReport (reportIndex);
        return;
    }

    // what the unit holds now, sent when its latency is up
    delayedReplies.emplace_back (juce::Time::getMillisecondCounter() + (juce::uint32) faults.getReplyLatency(),
                                 makeStateReport (reportIndex));
    // A sleeping read worked out its wake-up time before this reply existed and has to do so
    // again.
    transport.wakeWaiters();
}

void SimulatedUnit::sendDueReplies()
{
    const auto now = juce::Time::getMillisecondCounter();

    // Stops at the first reply not yet due, so replies keep the order of their requests even when
    // the latency changes. One due at 100 ms holds back a later one due at 15 ms. The signed
    // difference copes with the counter wrapping.
    while (! delayedReplies.empty() && (int) (now - delayedReplies.front().first) >= 0)
    {
        auto report = std::move (delayedReplies.front().second);
        // Off the queue before broadcast() runs the observer, which is outside code.
        delayedReplies.pop_front();
        broadcast (std::move (report));
    }
}

void SimulatedUnit::queueIdentityReport()
{
    // The length can be set as a fault, so the fields go in through put(), which drops what
    // doesn't fit: in a report of 10 bytes, one for index 12 is left out.
    std::vector<juce::uint8> report ((size_t) faults.getIdentityReportLength(), 0);
    report[0] = (juce::uint8) ReportType::identityReport;

    auto put = [&report] (int index, int value)
    {
        if (index < (int) report.size())
            report[(size_t) index] = (juce::uint8) value;
    };

    put (unitprotocol::identityFirmwareByte, firmwareVersion);

    if (type.comesInRoles)
        put (unitprotocol::identityRoleByte, primary ? 0 : 1);

    // Characters become one byte each, and the rest of the name field stays 0.
    for (int i = 0; i < juce::jmin (name.length(), unitprotocol::unitNameLength); ++i)
        put (type.identityNameOffset + i, (int) name[i]);

    broadcast (std::move (report));
}

void SimulatedUnit::broadcast (std::vector<juce::uint8> report)
{
    // A report held back here is gone: it isn't queued for later, and the observer doesn't see it.
    if (! faults.letsReportsOut())
        return;

    // Cut before the observer runs, so the observer sees the same bytes as the connections.
    faults.truncate (report);

    if (reportObserver != nullptr)
    {
        const SimChangeNotifier::CallingOut out (notifier);
        reportObserver (report);
    }

    transport.deliver (report);
}

void SimulatedUnit::streamIfDue()
{
    if (! streaming || faults.isSilent())
        return;

    const auto now = juce::Time::getMillisecondCounter();

    if ((int) (now - nextStreamTime) < 0)
        return;

    // Counts from now and not from the missed time, so a read that comes ten intervals late gets
    // one state and no burst. It has to be set before the check below: if a full inbox left it in
    // the past, waiting reads would wake every millisecond.
    nextStreamTime = now + (juce::uint32) streamIntervalMs;

    // a streaming unit sends one full state each interval, but never piles up
    // reports in a connection nobody reads
    if (transport.anyInboxHoldsMoreThan (8))
        return;

    sendState();
}

//==============================================================================
bool SimulatedUnit::onBus() const
{
    // With a restart time of 500 ms the unit is off the bus at 300 and back at 500. The flag needs
    // no clearing, as the elapsed time decides.
    return faults.isPluggedIn() && (! restarting || (int) (juce::Time::getMillisecondCounter() - backOnBusAt) >= 0);
}

bool SimulatedUnit::isOnBus() const                      { const juce::ScopedLock sl (lock); return onBus(); }
bool SimulatedUnit::isInFirmwareUpgradeMode() const      { const juce::ScopedLock sl (lock); return upgradeMode; }
void SimulatedUnit::setRestartTime (int ms)              { const juce::ScopedLock sl (lock); restartTimeMs = juce::jmax (0, ms); }
void SimulatedUnit::setVersionAfterUpgrade (int version) { const juce::ScopedLock sl (lock); versionAfterUpgrade = version; }
void SimulatedUnit::stopAnsweringAfterDataReports (int n) { const juce::ScopedLock sl (lock); faults.stopAnsweringAfterDataReports (n); }
SimFirmwareMode SimulatedUnit::getFirmwareState() const  { const juce::ScopedLock sl (lock); return firmware; }

// Unlike restart(), this neither drops connections nor takes the unit off the bus: it is in
// upgrade mode from the start.
void SimulatedUnit::startInFirmwareUpgradeMode()
{
    changeAndTell ([&]
    {
        upgradeMode = true;
        streaming = false;
        firmware.reset();
        noteChange (SimChangeNotifier::identityChange | SimChangeNotifier::stateChange);
    });
}

void SimulatedUnit::restart (bool intoFirmwareUpgradeMode)
{
    // every connection dies; the unit enumerates anew once it is back
    streaming = false;
    // Runs inside the write that asked for the restart. That write still returns its length, and
    // the connection's next read or write finds it dead.
    transport.dropConnections();

    // Only the step from normal operation into upgrade mode clears the session, so after a failed
    // upload the errors can still be read.
    if (intoFirmwareUpgradeMode && ! upgradeMode)
        firmware.reset();

    upgradeMode = intoFirmwareUpgradeMode;
    restarting = true;
    backOnBusAt = juce::Time::getMillisecondCounter() + (juce::uint32) restartTimeMs;
    noteChange (SimChangeNotifier::identityChange | SimChangeNotifier::stateChange);
}

void SimulatedUnit::handleFirmwareReport (const std::vector<juce::uint8>& packet)
{
    auto reply = firmware.handleReport (packet.data(), (int) packet.size());

    // Asked after the report was handled, so the count includes it. A reply held back here doesn't
    // undo the write: the bytes are in the image though the sender hears nothing.
    const bool answering = faults.answersDataReport (firmware.getNumDataReports());

    if (! reply.empty() && answering)
        broadcast (std::move (reply));

    // A finish report that is too short still ends the session, but handleReport() has noted an
    // error for it, so the image counts as bad.
    if (packet.size() > 1 && packet[1] == (juce::uint8) UnitCommand::dfuFinish)
    {
        const bool good = firmware.isImageGood();

        // A version set beforehand wins, and a negative one means counting up: 11 becomes 12.
        // After a bad image, or a finish with no data reports, the version stays and the unit
        // comes back in upgrade mode.
        if (good)
            firmwareVersion = versionAfterUpgrade >= 0 ? versionAfterUpgrade : firmwareVersion + 1;

        auto kept = firmware;   // the written image stays readable after the restart
        restart (! good);
        firmware = kept;
    }
}
