/*
 * Presents a set of simulated units to the HID layer as a back-end. Opening a path finds the unit,
 * asks it for an inbox and wraps both in a connection, which turns the transport's results into
 * the HID layer's return values, write states and error texts. Connections and back-ends share
 * ownership of the rack, so the units outlive them. The rack's lock guards the lists, while the
 * units guard their own state.
 */
#include "sim/SimulatedRack.h"
#include "units/BoundedWriter.h"
#include "units/HidDevice.h"

#include <utility>

namespace
{
//==============================================================================
/** One open connection to a simulated unit, over the unit's transport. */
class SimConnection final : public hid::Connection
{
public:
    SimConnection (std::shared_ptr<SimulatedRack> r, SimulatedUnit& u, SimTransport& t, std::shared_ptr<SimTransport::Inbox> i)
        : rack (std::move (r)), unit (u), transport (t), inbox (std::move (i))
    {
    }

    ~SimConnection() override
    {
        transport.disconnect (inbox);
    }

    int read (juce::uint8* buffer, size_t maxLength, int timeoutMs) override
    {
        // A result of 0 is a time-out or a wake-up and leaves the last error as it was.
        const auto n = transport.read (inbox, buffer, maxLength, timeoutMs);

        if (n < 0)
            setError ("The device has been disconnected");

        return n;
    }

    int write (const juce::uint8* data, size_t length, int timeoutMs, hid::WriteState& state) override
    {
        // Set first, so the paths below that return early or fail report notSent unless they say
        // otherwise.
        state = hid::WriteState::notSent;

        if (data == nullptr || length == 0)
        {
            setError ("Nothing to write");
            return -1;
        }

        // a transfer left in flight lands before the next one begins
        landWriteLeftInFlight();

        if (transport.leavesInFlight (data, length))
        {
            // Keeps a copy, as the bytes are needed after this call has returned: the next write()
            // or awaitWrite() sends them. Until then the unit has seen nothing of this write.
            leftInFlight.assign (data, data + length);
            state = hid::WriteState::inFlight;
            setError ("The write is still in flight");
            return -1;
        }

        // A slow unit's writes run as the hidapi back-end's do: on a worker,
        // bounded by the caller, ending on their own when the bound passed.
        // Once a connection had one, its writes keep that order.
        if (writer != nullptr || unit.hasWriteDelay())
        {
            auto outcome = hid::BoundedWriter::Outcome::withdrawn;
            const auto n = delayedWriter().write (data, length, timeoutMs, outcome);
            return settle (n, outcome, state);
        }

        // The caller gets -1 for a time-out and for a dead connection alike, and only the error
        // text tells them apart.
        const auto n = transport.write (inbox, data, length, timeoutMs);

        if (n == -2)
            setError ("The write timed out");
        else if (n < 0)
            setError ("The device has been disconnected");
        else
            state = hid::WriteState::written;

        return n < 0 ? -1 : n;
    }

    void wakeRead() override                        { transport.wakeReader (inbox); }

    int awaitWrite (int timeoutMs, hid::WriteState& state) override
    {
        state = hid::WriteState::notSent;

        if (! leftInFlight.empty())
        {
            const auto n = landWriteLeftInFlight();
            state = n > 0 ? hid::WriteState::written : hid::WriteState::notSent;
            return n;
        }

        // With no packet left over and no writer ever made, nothing can be in flight.
        if (writer == nullptr)
            return -1;

        auto outcome = hid::BoundedWriter::Outcome::withdrawn;
        const auto n = writer->awaitInFlight (timeoutMs, outcome);
        return settle (n, outcome, state);
    }

    size_t getOutputReportLength() const override   { return (size_t) unit.getDeclaredOutputReportLength(); }

    juce::String getLastError() const override
    {
        const juce::ScopedLock sl (errorLock);
        return lastError;
    }

private:
    int landWriteLeftInFlight()
    {
        if (leftInFlight.empty())
            return -1;

        // Emptied before the transfer, so the packet is tried once: if it fails, it is not sent
        // again ahead of a later write.
        const auto packet = std::exchange (leftInFlight, {});
        const auto n = transport.write (inbox, packet.data(), packet.size(), hid::ioTimeoutMs);
        return n < 0 ? -1 : n;
    }

    // The writer is made at the first delayed write. Its function holds its own shares of the rack
    // and the inbox and doesn't touch this connection, so what it uses stays alive as long as the
    // function does.
    hid::BoundedWriter& delayedWriter()
    {
        if (writer == nullptr)
            writer = std::make_unique<hid::BoundedWriter> ([r = rack, &t = transport, i = inbox] (const juce::uint8* data, size_t length)
                                                           {
                                                               return t.writeAfterDelay (i, data, length);
                                                           });

        return *writer;
    }

    // Looks at the outcome before n, since n only tells success from a dead connection once the
    // write has ended. For a withdrawn write the state stays at the notSent that both callers set
    // beforehand.
    int settle (int n, hid::BoundedWriter::Outcome outcome, hid::WriteState& state)
    {
        if (outcome == hid::BoundedWriter::Outcome::inFlight)
        {
            state = hid::WriteState::inFlight;
            setError ("The write is still in flight");
        }
        else if (outcome == hid::BoundedWriter::Outcome::withdrawn)
        {
            setError ("The write timed out");
        }
        else if (n < 0)
        {
            setError ("The device has been disconnected");
        }
        else
        {
            state = hid::WriteState::written;
        }

        return n;
    }

    void setError (const juce::String& text)
    {
        const juce::ScopedLock sl (errorLock);
        lastError = text;
    }

    // Members are destroyed in reverse order, so the writer goes before the inbox and the rack.
    // Keep the rack first, as unit and transport are plain references into it.
    std::shared_ptr<SimulatedRack> rack;    // keeps the unit alive
    SimulatedUnit& unit;                    // for its faults
    SimTransport& transport;
    std::shared_ptr<SimTransport::Inbox> inbox;
    std::unique_ptr<hid::BoundedWriter> writer;   // made for a slow unit's writes
    std::vector<juce::uint8> leftInFlight;        // a write the unit was told to leave in flight
    // Apart from the rack's and the unit's locks, so a read and a write on different threads can
    // both set the error.
    juce::CriticalSection errorLock;
    juce::String lastError;
};
}

//==============================================================================
class SimulatedRack::Backend final : public hid::Backend
{
public:
    explicit Backend (std::shared_ptr<SimulatedRack> r) : rack (std::move (r)) {}

    bool initialise() override                      { return true; }
    void shutdown() override                        {}
    juce::Array<DeviceInfo> enumerate() override    { return rack->enumerate(); }

    // Gives null for an unknown path, for a listed device that isn't a unit, and for a unit off
    // the bus. The result of connect() is checked as well, because the unit can leave the bus
    // after findUnit() has let it go.
    std::unique_ptr<hid::Connection> open (const juce::String& path) override
    {
        if (auto* unit = rack->findUnit (path))
            if (auto inbox = unit->connect())
                return std::make_unique<SimConnection> (rack, *unit, unit->getTransport(), std::move (inbox));

        return {};
    }

private:
    std::shared_ptr<SimulatedRack> rack;
};

//==============================================================================
SimulatedRack::SimulatedRack() = default;
SimulatedRack::~SimulatedRack() = default;

// Needs the lock held, as it changes the counter.
juce::String SimulatedRack::nextPath()
{
    return "sim:hidraw" + juce::String (pathCounter++);
}

SimulatedUnit& SimulatedRack::addUnit (std::unique_ptr<SimulatedUnit> unit)
{
    jassert (unit != nullptr);
    const juce::ScopedLock sl (lock);
    unit->setPath (nextPath());
    units.push_back (std::move (unit));
    // The plain pointer stays good when the vector grows, because the unit itself doesn't move.
    // Units are never taken out, so the returned reference holds for the rack's lifetime.
    listing.push_back ({ units.back().get(), {} });
    return *units.back();
}

void SimulatedRack::addOtherDevice (DeviceInfo info)
{
    const juce::ScopedLock sl (lock);

    // A path of the caller's own uses up no number: a unit, a device with its own path and another
    // unit give sim:hidraw0 and sim:hidraw1 to the two units.
    if (info.path.isEmpty())
        info.path = nextPath();

    listing.push_back ({ nullptr, std::move (info) });
}

int SimulatedRack::getNumUnits() const
{
    const juce::ScopedLock sl (lock);
    return (int) units.size();
}

SimulatedUnit* SimulatedRack::getUnit (int index) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, (int) units.size()) ? units[(size_t) index].get() : nullptr;
}

// Takes each unit's lock while holding the rack's. Keep to that order: code that holds a unit's
// lock and calls into the rack could deadlock.
SimulatedUnit* SimulatedRack::findUnit (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);

    for (auto& u : units)
        if (u->getPath() == path && u->isOnBus())
            return u.get();

    return nullptr;
}

juce::Array<DeviceInfo> SimulatedRack::enumerate() const
{
    const juce::ScopedLock sl (lock);

    juce::Array<DeviceInfo> result;

    // A unit that is restarting is left out until its restart time is over, then shows up again in
    // its old place.
    for (auto& line : listing)
    {
        if (line.unit == nullptr)
            result.add (line.other);
        else if (line.unit->isOnBus())
            result.add (line.unit->getDeviceInfo());
    }

    return result;
}

std::unique_ptr<hid::Backend> SimulatedRack::createBackend()
{
    // shared_from_this() needs the rack to be owned by a shared_ptr already, so a rack on the
    // stack can't make a back-end.
    return std::make_unique<Backend> (shared_from_this());
}
