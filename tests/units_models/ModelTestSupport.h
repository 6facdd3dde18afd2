#pragma once

#include "SimRackTest.h"
#include "units/PacketReader.h"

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
