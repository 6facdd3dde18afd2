#include "sim/SimulatedUnit.h"

#include <algorithm>
#include <chrono>
#include <utility>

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

SimulatedUnit::SimulatedUnit (juce::uint16 type, juce::String serial, int version)
    : productId (type), serialNumber (std::move (serial)), firmwareVersion (version)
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
    {
        const juce::ScopedLock sl (lock);
        firmwareVersion = version;
        noteChange (identityChange);
    }

    tellListeners();
}

void SimulatedUnit::setPrimary (bool shouldBePrimary)
{
    {
        const juce::ScopedLock sl (lock);
        primary = shouldBePrimary;
        noteChange (identityChange | stateChange);   // a 6440 and a 6460 report their role in their state too
    }

    tellListeners();
}

void SimulatedUnit::setName (const juce::String& n)
{
    {
        const juce::ScopedLock sl (lock);
        name = n.substring (0, unitprotocol::unitNameLength);
        noteChange (identityChange);
    }

    tellListeners();
}

//==============================================================================
void SimulatedUnit::addListener (Listener* listener)
{
    const juce::ScopedLock ll (listenerLock);
    listeners.add (listener);
}

void SimulatedUnit::removeListener (Listener* listener)
{
    const juce::ScopedLock ll (listenerLock);   // waits for a call under way
    listeners.remove (listener);
}

void SimulatedUnit::changeState (const std::function<void()>& change)
{
    {
        const juce::ScopedLock sl (lock);
        const CallingOut out (*this);
        change();
        noteChange (stateChange);
    }

    tellListeners();
}

void SimulatedUnit::tellListeners()
{
    {
        const juce::ScopedLock sl (lock);

        // Code run under the lock (an observer, a subclass) changed the unit:
        // taking the listener lock now would take the two locks in the wrong
        // order. The call that ran it tells, once it has let the lock go.
        if (callingOut > 0 || pendingChanges == 0)
            return;
    }

    const juce::ScopedLock ll (listenerLock);

    // A listener changed the unit: the loop below tells it once that listener returns.
    if (telling)
        return;

    const juce::ScopedValueSetter<bool> tellingNow (telling, true);

    for (;;)
    {
        int what = 0, durationMs = 0;

        {
            const juce::ScopedLock sl (lock);
            what = std::exchange (pendingChanges, 0);
            durationMs = identifyDurationMs;
        }

        if (what == 0)
            return;

        if ((what & identityChange) != 0)
            listeners.call ([this] (Listener& l) { l.unitIdentityChanged (*this); });

        if ((what & identifyChange) != 0)
            listeners.call ([this, durationMs] (Listener& l) { l.unitIdentifyStarted (*this, durationMs); });

        if ((what & stateChange) != 0)
            listeners.call ([this] (Listener& l) { l.unitStateChanged (*this); });
    }
}

juce::String SimulatedUnit::getPath() const              { const juce::ScopedLock sl (lock); return path; }
void SimulatedUnit::setPath (const juce::String& p)      { const juce::ScopedLock sl (lock); path = p; }

DeviceInfo SimulatedUnit::getDeviceInfo() const
{
    const juce::ScopedLock sl (lock);
    DeviceInfo info;
    info.path = path;
    info.vendorId = unitprotocol::vendorId;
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
void SimulatedUnit::setSilent (bool shouldBeSilent)
{
    const juce::ScopedLock sl (lock);
    silent = shouldBeSilent;
    changed.notify_all();
}

void SimulatedUnit::stopStreaming()
{
    const juce::ScopedLock sl (lock);
    streaming = false;
}

void SimulatedUnit::setStalled (bool shouldBeStalled)
{
    const juce::ScopedLock sl (lock);
    stalled = shouldBeStalled;
    changed.notify_all();
}

void SimulatedUnit::setPluggedIn (bool shouldBePluggedIn)
{
    const juce::ScopedLock sl (lock);

    if (pluggedIn && ! shouldBePluggedIn)
    {
        ++generation;       // every connection opened so far is dead
        streaming = false;
        for (auto& inbox : inboxes)
            inbox->reports.clear();
    }

    pluggedIn = shouldBePluggedIn;
    changed.notify_all();
}

void SimulatedUnit::setWriteDelay (int milliseconds, int everyNthWrite)
{
    const juce::ScopedLock sl (lock);
    writeDelayMs = milliseconds < 0 ? writeNeverEnds : milliseconds;
    writeDelayEvery = juce::jmax (1, everyNthWrite);
    changed.notify_all();   // a write waiting for ever ends now, one still delayed re-reads its delay
}

void SimulatedUnit::leaveWriteInFlight (PacketPicker which)
{
    const juce::ScopedLock sl (lock);
    writeLeftInFlight = std::move (which);
}

bool SimulatedUnit::takeWriteLeftInFlight (const juce::uint8* data, size_t length)
{
    const juce::ScopedLock sl (lock);

    if (writeLeftInFlight == nullptr || ! writeLeftInFlight (data, length))
        return false;

    writeLeftInFlight = nullptr;
    return true;
}

bool SimulatedUnit::hasWriteDelay() const                { const juce::ScopedLock sl (lock); return writeDelayMs != 0; }

int SimulatedUnit::getDeclaredOutputReportLength() const { const juce::ScopedLock sl (lock); return declaredOutputLength; }
void SimulatedUnit::setDeclaredOutputReportLength (int n) { const juce::ScopedLock sl (lock); declaredOutputLength = juce::jmax (0, n); }

bool SimulatedUnit::isPluggedIn() const                  { const juce::ScopedLock sl (lock); return pluggedIn; }
void SimulatedUnit::setReplyLatency (int milliseconds) { const juce::ScopedLock sl (lock); replyLatencyMs = juce::jmax (0, milliseconds); }
void SimulatedUnit::setReportTruncation (int maxBytes)   { const juce::ScopedLock sl (lock); truncation = juce::jmax (0, maxBytes); }
void SimulatedUnit::setIdentityReportLength (int length) { const juce::ScopedLock sl (lock); identityLength = juce::jlimit (1, 64, length); }

void SimulatedUnit::injectReport (const juce::uint8* data, int length)
{
    const juce::ScopedLock sl (lock);
    broadcast (std::vector<juce::uint8> (data, data + juce::jmax (0, length)));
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
    return false;
}

void SimulatedUnit::sendState()
{
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < getNumStateReports(); ++i)
        queueStateReport (i);
}

//==============================================================================
std::shared_ptr<SimulatedUnit::Inbox> SimulatedUnit::connect()
{
    const juce::ScopedLock sl (lock);

    if (! onBus())
        return {};

    auto inbox = std::make_shared<Inbox>();
    inbox->generation = generation;
    inboxes.push_back (inbox);
    return inbox;
}

void SimulatedUnit::disconnect (const std::shared_ptr<Inbox>& inbox)
{
    const juce::ScopedLock sl (lock);
    inboxes.erase (std::remove (inboxes.begin(), inboxes.end(), inbox), inboxes.end());
    changed.notify_all();
}

bool SimulatedUnit::isConnectionAlive (const Inbox& inbox) const
{
    return pluggedIn && inbox.generation == generation;
}

int SimulatedUnit::readReport (const std::shared_ptr<Inbox>& inbox, juce::uint8* buffer, size_t maxLength, int timeoutMs)
{
    const auto n = readReportLocked (inbox, buffer, maxLength, timeoutMs);
    tellListeners();
    return n;
}

int SimulatedUnit::writeReport (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length, int timeoutMs)
{
    const auto n = writeReportLocked (inbox, data, length, timeoutMs);
    tellListeners();
    return n;
}

int SimulatedUnit::writeAfterDelay (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length)
{
    const auto n = writeAfterDelayLocked (inbox, data, length);
    tellListeners();
    return n;
}

int SimulatedUnit::readReportLocked (const std::shared_ptr<Inbox>& inbox, juce::uint8* buffer, size_t maxLength, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));
    LockAdapter adapter { lock };
    std::unique_lock<LockAdapter> guard (adapter);

    // whatever ends this read also ends a wake-up that came meanwhile
    const auto finish = [&inbox] (int n) { inbox->wakeRequested = false; return n; };

    for (;;)
    {
        if (! isConnectionAlive (*inbox))
            return finish (-1);

        streamIfDue();
        sendDueReplies();

        if (! inbox->reports.empty())
        {
            auto report = std::move (inbox->reports.front());
            inbox->reports.pop_front();
            const auto n = juce::jmin (maxLength, report.size());
            std::copy_n (report.begin(), n, buffer);
            return finish ((int) n);
        }

        const auto now = Clock::now();

        if (now >= deadline || inbox->wakeRequested)
            return finish (0);

        auto wakeAt = deadline;

        if (streaming && ! silent)
            wakeAt = juce::jmin (wakeAt, now + std::chrono::milliseconds (juce::jmax (1, (int) (nextStreamTime - juce::Time::getMillisecondCounter()))));

        if (! delayedReplies.empty())
            wakeAt = juce::jmin (wakeAt, now + std::chrono::milliseconds (juce::jmax (1, (int) (delayedReplies.front().first - juce::Time::getMillisecondCounter()))));

        changed.wait_until (guard, wakeAt);
    }
}

void SimulatedUnit::wakeReader (const std::shared_ptr<Inbox>& inbox)
{
    const juce::ScopedLock sl (lock);
    inbox->wakeRequested = true;
    changed.notify_all();
}

int SimulatedUnit::writeReportLocked (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));
    LockAdapter adapter { lock };
    std::unique_lock<LockAdapter> guard (adapter);

    // A stalled unit doesn't take the report; when the time is up the write
    // is withdrawn, so nothing of it arrives later.
    while (isConnectionAlive (*inbox) && stalled)
        if (changed.wait_until (guard, deadline) == std::cv_status::timeout && stalled)
            return -2;

    if (! isConnectionAlive (*inbox))
        return -1;

    takePacket (data, length);
    return (int) length;
}

int SimulatedUnit::writeAfterDelayLocked (const std::shared_ptr<Inbox>& inbox, const juce::uint8* data, size_t length)
{
    const auto start = Clock::now();
    LockAdapter adapter { lock };
    std::unique_lock<LockAdapter> guard (adapter);

    if (writeDelayMs != 0 && ++delayableWrites % writeDelayEvery == 0)
    {
        // the delay is read afresh on every wake, so setting it again ends a write that waits
        while (isConnectionAlive (*inbox) && writeDelayMs != 0)
        {
            if (writeDelayMs == writeNeverEnds)
            {
                changed.wait (guard);
                continue;
            }

            const auto due = start + std::chrono::milliseconds (writeDelayMs);

            if (Clock::now() >= due)
                break;

            changed.wait_until (guard, due);
        }
    }

    if (! isConnectionAlive (*inbox))
        return -1;

    takePacket (data, length);
    return (int) length;
}

void SimulatedUnit::takePacket (const juce::uint8* data, size_t length)
{
    std::vector<juce::uint8> packet (data, data + length);
    received.push_back (packet);
    const CallingOut out (*this);

    if (packetObserver != nullptr)
        packetObserver (packet);

    handlePacket (packet);
}

//==============================================================================
void SimulatedUnit::handlePacket (const std::vector<juce::uint8>& packet)
{
    const auto length = (int) packet.size();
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
            noteChange (stateChange);
            return;

        case UnitCommand::requestState:      answerRequestedState (0); return;
        case UnitCommand::requestStatePart2: if (getNumStateReports() > 1) answerRequestedState (1); return;
        case UnitCommand::requestIdentity:   queueIdentityReport(); return;

        case UnitCommand::startStreaming:
            if (! streaming)
                nextStreamTime = juce::Time::getMillisecondCounter();
            streaming = true;
            changed.notify_all();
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
                    noteChange (identifyChange);
                    return;

                case SetupCode::unitRename:
                {
                    juce::String newName;
                    for (size_t i = 4; i < 4 + (size_t) unitprotocol::unitNameLength && byteAt (i) != 0; ++i)
                        newName += (juce::juce_wchar) byteAt (i);
                    name = newName;
                    noteChange (identityChange);
                    return;
                }

                case SetupCode::directOutputs:
                default:
                    break;
            }
            break;

        case UnitCommand::dfuControl:
            if (byteAt (4) == 0xFF)
            {
                restart (true);   // the entry request
                return;
            }
            break;

        case UnitCommand::dfuWriteRecord:
        case UnitCommand::dfuFinish:
        default:
            break;
    }

    if (handleTypeCommand (packet.data(), length))
        noteChange (stateChange);
}

std::vector<juce::uint8> SimulatedUnit::makeStateReport (int reportIndex) const
{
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
    if (replyLatencyMs == 0)
    {
        queueStateReport (reportIndex);
        return;
    }

    // what the unit holds now, sent when its latency is up
    delayedReplies.emplace_back (juce::Time::getMillisecondCounter() + (juce::uint32) replyLatencyMs,
                                 makeStateReport (reportIndex));
    changed.notify_all();
}

void SimulatedUnit::sendDueReplies()
{
    const auto now = juce::Time::getMillisecondCounter();

    while (! delayedReplies.empty() && (int) (now - delayedReplies.front().first) >= 0)
    {
        auto report = std::move (delayedReplies.front().second);
        delayedReplies.pop_front();
        broadcast (std::move (report));
    }
}

void SimulatedUnit::queueIdentityReport()
{
    std::vector<juce::uint8> report ((size_t) identityLength, 0);
    report[0] = (juce::uint8) ReportType::identityReport;

    auto put = [&report] (int index, int value)
    {
        if (index < (int) report.size())
            report[(size_t) index] = (juce::uint8) value;
    };

    put (unitprotocol::identityFirmwareByte, firmwareVersion);

    if (unitprotocol::comesInRoles (productId))
        put (unitprotocol::identityRoleByte, primary ? 0 : 1);

    const auto offset = unitprotocol::identityNameOffset (productId);

    if (offset >= 0)
        for (int i = 0; i < juce::jmin (name.length(), unitprotocol::unitNameLength); ++i)
            put (offset + i, (int) name[i]);

    broadcast (std::move (report));
}

void SimulatedUnit::broadcast (std::vector<juce::uint8> report)
{
    if (silent || ! pluggedIn)
        return;

    if (truncation > 0 && (int) report.size() > truncation)
        report.resize ((size_t) truncation);

    if (reportObserver != nullptr)
    {
        const CallingOut out (*this);
        reportObserver (report);
    }

    for (auto& inbox : inboxes)
        if (isConnectionAlive (*inbox))
            inbox->reports.push_back (report);

    changed.notify_all();
}

void SimulatedUnit::streamIfDue()
{
    if (! streaming || silent)
        return;

    const auto now = juce::Time::getMillisecondCounter();

    if ((int) (now - nextStreamTime) < 0)
        return;

    nextStreamTime = now + (juce::uint32) streamIntervalMs;

    // a streaming unit sends one full state each interval, but never piles up
    // reports in a connection nobody reads
    for (auto& inbox : inboxes)
        if (inbox->reports.size() > 8)
            return;

    sendState();
}

//==============================================================================
bool SimulatedUnit::onBus() const
{
    return pluggedIn && (! restarting || (int) (juce::Time::getMillisecondCounter() - backOnBusAt) >= 0);
}

bool SimulatedUnit::isOnBus() const                      { const juce::ScopedLock sl (lock); return onBus(); }
bool SimulatedUnit::isInFirmwareUpgradeMode() const      { const juce::ScopedLock sl (lock); return upgradeMode; }
void SimulatedUnit::setRestartTime (int ms)              { const juce::ScopedLock sl (lock); restartTimeMs = juce::jmax (0, ms); }
void SimulatedUnit::setVersionAfterUpgrade (int version) { const juce::ScopedLock sl (lock); versionAfterUpgrade = version; }
void SimulatedUnit::stopAnsweringAfterDataReports (int n) { const juce::ScopedLock sl (lock); answeredDataReportLimit = n; }
SimFirmwareMode SimulatedUnit::getFirmwareState() const  { const juce::ScopedLock sl (lock); return firmware; }

void SimulatedUnit::startInFirmwareUpgradeMode()
{
    {
        const juce::ScopedLock sl (lock);
        upgradeMode = true;
        streaming = false;
        firmware.reset();
        noteChange (identityChange | stateChange);
    }

    tellListeners();
}

void SimulatedUnit::restart (bool intoFirmwareUpgradeMode)
{
    // every connection dies; the unit enumerates anew once it is back
    ++generation;
    streaming = false;

    for (auto& inbox : inboxes)
        inbox->reports.clear();

    if (intoFirmwareUpgradeMode && ! upgradeMode)
        firmware.reset();

    upgradeMode = intoFirmwareUpgradeMode;
    restarting = true;
    backOnBusAt = juce::Time::getMillisecondCounter() + (juce::uint32) restartTimeMs;
    noteChange (identityChange | stateChange);
    changed.notify_all();
}

void SimulatedUnit::handleFirmwareReport (const std::vector<juce::uint8>& packet)
{
    auto reply = firmware.handleReport (packet.data(), (int) packet.size());

    const bool answering = answeredDataReportLimit < 0 || firmware.getNumDataReports() <= answeredDataReportLimit;

    if (! reply.empty() && answering)
        broadcast (std::move (reply));

    if (packet.size() > 1 && packet[1] == (juce::uint8) UnitCommand::dfuFinish)
    {
        const bool good = firmware.isImageGood();

        if (good)
            firmwareVersion = versionAfterUpgrade >= 0 ? versionAfterUpgrade : firmwareVersion + 1;

        auto kept = firmware;   // the written image stays readable after the restart
        restart (! good);
        firmware = kept;
    }
}
