/*
 * Moves the state of a sixteen-channel fader unit between the model and its report, two command
 * packets, XML elements and an old text record. On/off flags travel as one byte per group of eight
 * channels, with the bit order named at each call. Faders are held less the low end of the pot
 * window, so decoding shifts them to the raw scale and back. In XML the unit-wide values and the
 * channels live in separate elements: saveToXml writes the former, makeChannelXml builds one
 * channel at a time, and loadFromXml accepts both.
 */
#include "units/C6440.h"
#include "units/ChannelElements.h"
#include "units/ChannelFlags.h"

#include "units/UnitProtocol.h"

namespace
{
    using Channels = std::array<C6440Channel, C6440::numChannels>;
    using Flag = juce::uint8 C6440Channel::*;

    using channelflags::lowGroup;
    using channelflags::highGroup;

    // The report and the packets put the group's first channel in bit 0; the
    // link compares with the 6460, whose packing puts it in bit 7.
    constexpr auto firstInBit0 = channelflags::FirstChannel::inBit0;
    constexpr auto firstInBit7 = channelflags::FirstChannel::inBit7;

    // Faders are windowed on the raw scale and kept less the window's low end.
    bool decodeFader (juce::uint8& field, int raw, bool smoothing) noexcept
    {
        // The stored value must be on the same scale as the new reading before the two are
        // combined. The cap prevents wrapping when a field came from XML or text: with a low end
        // of 22, a stored 240 becomes 255 rather than 262 - 256 = 6.
        auto onRawScale = (juce::uint8) juce::jmin (255, field + C6440::potWindow.low);
        const bool good = Outboard::applyPotWindow (onRawScale, raw, C6440::potWindow.low, C6440::potWindow.high, smoothing);
        field = (juce::uint8) (onRawScale - C6440::potWindow.low);
        return good;
    }

    constexpr auto unitTag = C6440::typeFacts.elementTag;
    constexpr auto channelTag = C6440::channelWrapperTag;     // the wrapper and each channel element

    using channelelements::Kind;

    // Both makeChannelXml and readChannelXml use this table, so a renamed or added attribute
    // changes writing and reading together.
    constexpr channelelements::Attribute<C6440Channel> channelAttributes[] =
    {
        { "Channel", &C6440Channel::Channel, Kind::number },
        { "Cut",     &C6440Channel::Cut,     Kind::onOff },
        { "Solo",    &C6440Channel::Solo,    Kind::onOff },
        { "Pfl",     &C6440Channel::Pfl,     Kind::onOff },
        { "DO",      &C6440Channel::DO,      Kind::onOff },
        { "Level",   &C6440Channel::Level,   Kind::number },
    };

    // Old text record: where each group of fields starts.
    constexpr int textFieldsNeeded = 257;
    // Per-channel groups span sixteen fields each: solo 1 to 16, cut 17 to 32, Pfl 41 to 56, DO 57
    // to 72 and levels 73 to 88.
    constexpr int textSoloField = 1;
    constexpr int textCutField = 17;
    constexpr int textCutSoloInField = 33;
    constexpr int textPflField = 41;
    constexpr int textDoField = 57;
    constexpr int textLevelField = 73;
    constexpr int textMainMixLField = 89;
    constexpr int textMainMixRField = 90;

    // Goes into packet bytes for which the encoders below have no setting.
    constexpr juce::uint8 filler = 0xCD;
}

//==============================================================================
C6440::C6440() : Outboard (typeFacts.productId)
{
    // Reports and text records carry no channel number, so those paths rely on the numbering set
    // here.
    for (size_t i = 0; i < channels.size(); ++i)
        channels[i].Channel = (juce::uint8) (i + 1);
}

//==============================================================================
bool C6440::loadFromXml (const juce::XmlElement& snapshot)
{
    for (auto* child : snapshot.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (channelTag))
        {
            // The wrapper and its children share one tag, so only nesting tells them apart.
            channelelements::readAll (channels, *child, channelTag, readChannelXml);
        }
        else if (child->getTagName().equalsIgnoreCase (unitTag))
        {
            modelText = readText (*child, "Model");
            role      = readMaster (*child);
            CutSoloIn = readSwitch (*child, "CutSoloIn") ? 1 : 0;
            // XML holds faders on the model's own scale, as saveToXml writes them, so no low end
            // is subtracted here.
            MainMixL  = readNumber (*child, "MainMixL");
            MainMixR  = readNumber (*child, "MainMixR");
        }
    }

    return true;
}

bool C6440::parseTextLine (juce::String line)
{
    const auto fields = splitTextRecord (line);

    if (! readRoleRecordHeader (fields, textFieldsNeeded, typeFacts.number))
        return false;

    auto flag = [&] (int index) { return (juce::uint8) (textToBool (fields[index].toStdString()) ? 1 : 0); };
    auto fader = [&] (int index) { return textToByte (fields[index].toStdString()); };

    // Channel 3 (i = 2) takes Solo from field 3, Cut from 19, Pfl from 43, DO from 59 and Level
    // from 75.
    for (int i = 0; i < numChannels; ++i)
    {
        auto& channel = channels[(size_t) i];
        channel.Solo  = flag (textSoloField + i);
        channel.Cut   = flag (textCutField + i);
        channel.Pfl   = flag (textPflField + i);
        channel.DO    = flag (textDoField + i);
        channel.Level = fader (textLevelField + i);
    }

    CutSoloIn = flag (textCutSoloInField);
    MainMixL = fader (textMainMixLField);
    MainMixR = fader (textMainMixRField);
    return true;
}

// Writes no channel data; a caller that wants the channels restored must also store elements from
// makeChannelXml.
void C6440::saveToXml (juce::XmlElement& element) const
{
    writeText   (element, "Model", modelText);
    writeNumber (element, "Master", role);
    writeNumber (element, "CutSoloIn", CutSoloIn);
    writeNumber (element, "MainMixL", MainMixL);
    writeNumber (element, "MainMixR", MainMixR);
}

bool C6440::decodeReply (const juce::uint8* replyData)
{
    replyTag = replyData[1] >> 4;
    modelText = typeFacts.number;
    // Only the value 1 selects the secondary role; other values give primary.
    role = replyData[2] == 1 ? roleSecondary : rolePrimary;

    // Bit 0 is channel 1 in the low byte and channel 9 in the high byte, so a low byte of 0x05
    // means channels 1 and 3.
    channelflags::unpack (channels, lowGroup,  &C6440Channel::Solo, replyData[3], firstInBit0);
    channelflags::unpack (channels, highGroup, &C6440Channel::Solo, replyData[4], firstInBit0);
    channelflags::unpack (channels, lowGroup,  &C6440Channel::Cut,  replyData[5], firstInBit0);
    channelflags::unpack (channels, highGroup, &C6440Channel::Cut,  replyData[6], firstInBit0);
    CutSoloIn = (juce::uint8) (replyData[7] & 1);
    channelflags::unpack (channels, lowGroup,  &C6440Channel::Pfl,  replyData[8], firstInBit0);
    channelflags::unpack (channels, highGroup, &C6440Channel::Pfl,  replyData[9], firstInBit0);
    channelflags::unpack (channels, lowGroup,  &C6440Channel::DO,   replyData[10], firstInBit0);
    channelflags::unpack (channels, highGroup, &C6440Channel::DO,   replyData[11], firstInBit0);

    bool allGood = true;

    // Channel 16 is read from byte 43, and the main-mix faders continue the same two-byte stride
    // at 45 and 47, so the payload needs at least 48 bytes.
    for (size_t n = 0; n < channels.size(); ++n)
        allGood &= decodeFader (channels[n].Level, replyData[13 + 2 * n], smoothingOn);

    allGood &= decodeFader (MainMixL, replyData[45], smoothingOn);
    allGood &= decodeFader (MainMixR, replyData[47], smoothingOn);
    return allGood;
}

bool C6440::isPowered (const juce::uint8*) const
{
    return true;
}

juce::uint8 C6440::textToByte (const std::string& text) const
{
    // This record's faders carry the raw position; the model keeps it less 23.
    const auto highByte = (int) ((parseInteger (text.c_str()) >> 8) & 0xff);
    // "25600" gives 25600 >> 8 = 100, stored as 77. A high byte below 23 wraps: 10 becomes 243.
    return (juce::uint8) ((highByte - 23) & 0xff);
}

//==============================================================================
void C6440::encodeSwitchPacket (juce::uint8* packet) const noexcept
{
    packet[1] = (juce::uint8) UnitCommand::setSwitches;
    ++packet[2];
    packet[3] = 0x00;
    packet[4] = filler;
    packet[5] = filler;
    // Solo, cut and cut/solo-in keep the report's order but sit three bytes later, at 6 to 10
    // instead of 3 to 7.
    packet[6] = channelflags::pack (channels, lowGroup,  &C6440Channel::Solo, firstInBit0);
    packet[7] = channelflags::pack (channels, highGroup, &C6440Channel::Solo, firstInBit0);
    packet[8] = channelflags::pack (channels, lowGroup,  &C6440Channel::Cut, firstInBit0);
    packet[9] = channelflags::pack (channels, highGroup, &C6440Channel::Cut, firstInBit0);
    packet[10] = (juce::uint8) (CutSoloIn != 0 ? 1 : 0);
    packet[11] = filler;
    packet[12] = filler;
    packet[13] = filler;
}

void C6440::encodeDirectOutPacket (juce::uint8* packet) const noexcept
{
    packet[1] = (juce::uint8) UnitCommand::unitSetup;
    ++packet[2];
    // This code occupies byte 3, so the flags start at byte 4. Pfl on channels 9 and 10 alone
    // makes byte 5 equal 0x03.
    packet[3] = (juce::uint8) SetupCode::directOutputs;
    packet[4] = channelflags::pack (channels, lowGroup,  &C6440Channel::Pfl, firstInBit0);
    packet[5] = channelflags::pack (channels, highGroup, &C6440Channel::Pfl, firstInBit0);
    packet[6] = channelflags::pack (channels, lowGroup,  &C6440Channel::DO, firstInBit0);
    packet[7] = channelflags::pack (channels, highGroup, &C6440Channel::DO, firstInBit0);

    for (int i = 8; i <= 13; ++i)
        packet[i] = filler;
}

// Cut on channel 1 alone gives 0x80 here but 0x01 in the switch packet, so these results must not
// be copied into a packet.
juce::uint8 C6440::packCutLow() const noexcept      { return channelflags::pack (channels, lowGroup,  &C6440Channel::Cut, firstInBit7); }
juce::uint8 C6440::packCutHigh() const noexcept     { return channelflags::pack (channels, highGroup, &C6440Channel::Cut, firstInBit7); }
juce::uint8 C6440::packSoloLow() const noexcept     { return channelflags::pack (channels, lowGroup,  &C6440Channel::Solo, firstInBit7); }
juce::uint8 C6440::packSoloHigh() const noexcept    { return channelflags::pack (channels, highGroup, &C6440Channel::Solo, firstInBit7); }

//==============================================================================
juce::XmlElement* C6440::makeChannelXml (const C6440Channel& channel)
{
    return channelelements::make (channelTag, channel, channelAttributes);
}

// Serves as the per-channel callback that loadFromXml hands to readAll, so its signature has to
// suit that call.
void C6440::readChannelXml (C6440Channel& channel, const juce::XmlElement& element)
{
    channelelements::read (channel, element, channelAttributes);
}
