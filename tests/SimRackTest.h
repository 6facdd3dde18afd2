#pragma once

#include "sim/SimulatedRack.h"
#include "units/HidDevice.h"
#include "units/PacketReader.h"
#include "units/UnitTypes.h"

#include <gtest/gtest.h>
#include "WaitUntil.h"
#include "WatchedRack.h"

#include <memory>

//==============================================================================
/** A test-only simulated unit: its payload is a fill byte per report (so a
    torn copy shows), and it keeps the last settings packet it was sent. */
class TestUnit final : public SimulatedUnit
{
public:
    TestUnit (juce::uint16 type, juce::String serial, int firmware, int reports = 1)
        : SimulatedUnit (factsOf (type), std::move (serial), firmware), numReports (reports)
    {
    }

    /** The facts of a unit type by its code, as its model class states them. */
    static const unitprotocol::TypeFacts& factsOf (juce::uint16 type)
    {
        if (auto* facts = unittypefacts::find (type))
            return *facts;

        ADD_FAILURE() << "no unit type " << type;
        return C6460::typeFacts;
    }

    /** Every payload byte of report r reads fill + r. */
    void setFill (juce::uint8 newFill)
    {
        const juce::ScopedLock sl (getLock());
        fill = newFill;
    }

    std::vector<juce::uint8> getLastSwitchPacket() const
    {
        const juce::ScopedLock sl (getLock());
        return lastSwitchPacket;
    }

    std::vector<juce::uint8> getLastTypeCommand() const
    {
        const juce::ScopedLock sl (getLock());
        return lastTypeCommand;
    }

protected:
    int getNumStateReports() const override     { return numReports; }

    void buildStatePayload (int reportIndex, juce::uint8* payload) const override
    {
        std::fill_n (payload, unitprotocol::statePayloadSize, (juce::uint8) (fill + reportIndex));
    }

    void applySwitchPacket (const juce::uint8* packet, int length) override
    {
        lastSwitchPacket.assign (packet, packet + length);
    }

    bool handleTypeCommand (const juce::uint8* packet, int length) override
    {
        lastTypeCommand.assign (packet, packet + length);
        return true;
    }

private:
    const int numReports;
    juce::uint8 fill = 0x10;
    std::vector<juce::uint8> lastSwitchPacket, lastTypeCommand;
};

//==============================================================================
namespace testutil
{

/** Milliseconds a call takes. */
template <typename Fn>
double timeMs (Fn&& fn)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    fn();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

/** Waits (bounded) until the condition holds. */
template <typename Condition>
bool waitFor (Condition&& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if ((int) (end - juce::Time::getMillisecondCounter()) < 0)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

/** Calls write (which sets state) until it leaves something other than
    notSent or a transfer to the unit has begun: a write withdrawn before its
    transfer began never runs, and a busy machine may begin none within a
    write's bound. */
template <typename Write>
void writeUntilBegun (const SimulatedUnit& unit, const hid::WriteState& state, Write&& write)
{
    const auto begun = unit.getWritesBegun();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) generousWaitMs;

    do
        write();
    while (state == hid::WriteState::notSent && unit.getWritesBegun() == begun
            && (int) (end - juce::Time::getMillisecondCounter()) > 0);
}

} // namespace testutil

//==============================================================================
/**
    A fresh simulated rack behind the HID layer for each test, and the reader
    the program would give one of its units (addUnitWithReader): what a test
    queues goes out as the program sends it, and the unit's next state report
    comes back in the reader's receive area.

    A write a test left hanging holds the rack until its transfer ends. At
    the end the fixture ends such writes and waits until the rack has been
    let go, so that nothing of the test outlives it (the leak detector counts
    what is left at exit).
*/
class SimRackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rack = watchedRack (rackReleased);

        hid::setBackend (rack->createBackend());
        ASSERT_TRUE (hid::initHidApi().wasOk());
    }

    void TearDown() override
    {
        reader.reset();
        hid::closeAllDeviceSlots();

        for (int i = 0; i < rack->getNumUnits(); ++i)
        {
            rack->getUnit (i)->setWriteDelay (0);
            rack->getUnit (i)->setStalled (false);
        }

        hid::exitHidApi();
        hid::setBackend (nullptr);
        rack.reset();

        EXPECT_TRUE (rackReleased->waitFor (generousWaitMs)) << "a write the test left hanging still holds the rack";
    }

    TestUnit& addUnit (juce::uint16 type = unitprotocol::type3190, int firmware = 5, int reports = 1)
    {
        auto& unit = rack->addUnit (std::make_unique<TestUnit> (type, "SN" + juce::String (rack->getNumUnits()), firmware, reports));
        return static_cast<TestUnit&> (unit);
    }

    /** Adds a unit and starts the reader of ReaderType on it. */
    template <typename ReaderType, typename UnitType>
    UnitType& addUnitWithReader (std::unique_ptr<UnitType> unit)
    {
        auto& added = static_cast<UnitType&> (rack->addUnit (std::move (unit)));
        reader = std::make_unique<ReaderType> (added.getPath(), hid::enumerateHidDevices(), "TestReader");
        reader->startThread();
        return added;
    }

    /** Queues length bytes of the reader's command buffer, then a state
        request, and returns the state that answers it. */
    PacketReader::ReplyData sendThenReadState (int length)
    {
        reader->queuePacket (length, reader->commandBuffer);
        return readState();
    }

    PacketReader::ReplyData readState()
    {
        const int before = reader->getReplyCounter();
        reader->queueStateRequest();

        EXPECT_TRUE (waitUntil ([&] { return reader->getReplyCounter() != before; }, "a state report of the unit"));
        return reader->getReplyData();
    }

    static juce::Array<DeviceInfo> devices()                { return hid::enumerateHidDevices(); }
    static DeviceInfo infoOf (const SimulatedUnit& unit)    { return unit.getDeviceInfo(); }

    std::shared_ptr<RackReleased> rackReleased = std::make_shared<RackReleased>();
    std::shared_ptr<SimulatedRack> rack;
    std::unique_ptr<PacketReader> reader;
};
