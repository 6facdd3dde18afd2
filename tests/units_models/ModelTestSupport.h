#pragma once

#include "sim/SimulatedRack.h"
#include "units/HidDevice.h"
#include "units/PacketReader.h"

#include <gtest/gtest.h>
#include "WaitUntil.h"

#include <array>

//==============================================================================
/** A receive area as a reader hands it to decodeReply, zero unless set. */
struct ReplyBytes
{
    std::array<juce::uint8, PacketReader::replyDataSize> bytes {};

    ReplyBytes& set (int index, int value)      { bytes.at ((size_t) index) = (juce::uint8) value; return *this; }
    const juce::uint8* data() const noexcept    { return bytes.data(); }
};

/** A command buffer whose bytes all start as fill, to show which bytes an
    encoder writes. */
struct FilledBuffer
{
    explicit FilledBuffer (juce::uint8 fill)    { bytes.fill (fill); }

    std::array<juce::uint8, PacketReader::commandBufferSize> bytes {};
    juce::uint8* data() noexcept                { return bytes.data(); }
    juce::uint8 operator[] (int i) const        { return bytes.at ((size_t) i); }
};

/** A snapshot element holding one child element, as the store writer makes it. */
inline std::unique_ptr<juce::XmlElement> snapshotWith (std::unique_ptr<juce::XmlElement> child)
{
    auto snapshot = std::make_unique<juce::XmlElement> ("VeskSnapshot");
    snapshot->setAttribute ("VeskSnapshotIndex", 0);
    snapshot->addChildElement (child.release());
    return snapshot;
}

inline juce::StringArray attributeNamesOf (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    return names;
}

/** An old text record of n fields, each ending with a comma. */
inline juce::String textRecord (const juce::StringArray& fields)
{
    juce::String line;

    for (auto& f : fields)
        line << f << ",";

    return line;
}

//==============================================================================
/**
    One simulated unit behind the HID layer, with the reader the program would
    give it: what a test queues goes out as the program sends it (the reader
    writes its first 15 bytes), and the unit's next state report comes back in
    the reader's receive area.
*/
class SimulatedUnitLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rack = std::make_shared<SimulatedRack>();
        hid::setBackend (rack->createBackend());
        ASSERT_TRUE (hid::initHidApi().wasOk());
    }

    void TearDown() override
    {
        reader.reset();
        hid::closeAllDeviceSlots();
        hid::exitHidApi();
        hid::setBackend (nullptr);
        rack.reset();
    }

    template <typename ReaderType, typename UnitType>
    UnitType& addUnitWithReader (std::unique_ptr<UnitType> unit)
    {
        auto& added = static_cast<UnitType&> (rack->addUnit (std::move (unit)));
        reader = std::make_unique<ReaderType> (added.getPath(), hid::enumerateHidDevices(), "ModelTestReader");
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

    std::shared_ptr<SimulatedRack> rack;
    std::unique_ptr<PacketReader> reader;
};
