#include "units/C6440.h"
#include "units/ChannelElements.h"

#include "units/UnitProtocol.h"

namespace
{
    using Channels = std::array<C6440Channel, C6440::numChannels>;
    using Flag = juce::uint8 C6440Channel::*;

    constexpr int lowGroup = 0;     // channels 1 to 8
    constexpr int highGroup = 8;    // channels 9 to 16

    // The report and the packets put the group's first channel in bit 0.
    juce::uint8 packFirstInBit0 (const Channels& channels, int first, Flag flag) noexcept
    {
        juce::uint8 bits = 0;

        for (int i = 0; i < 8; ++i)
            if (channels[(size_t) (first + i)].*flag != 0)
                bits |= (juce::uint8) (1 << i);

        return bits;
    }

    void unpackFirstInBit0 (Channels& channels, int first, Flag flag, juce::uint8 bits) noexcept
    {
        for (int i = 0; i < 8; ++i)
            channels[(size_t) (first + i)].*flag = (juce::uint8) ((bits >> i) & 1);
    }

    // The link compares with the 6460, whose packing puts the first channel in bit 7.
    juce::uint8 packFirstInBit7 (const Channels& channels, int first, Flag flag) noexcept
    {
        juce::uint8 bits = 0;

        for (int i = 0; i < 8; ++i)
            if (channels[(size_t) (first + i)].*flag != 0)
                bits |= (juce::uint8) (0x80 >> i);

        return bits;
    }

    // Faders are windowed on the raw scale and kept less the window's low end.
    bool decodeFader (juce::uint8& field, int raw, bool smoothing) noexcept
    {
        auto onRawScale = (juce::uint8) juce::jmin (255, field + C6440::faderLow);
        const bool good = Outboard::applyPotWindow (onRawScale, raw, C6440::faderLow, C6440::faderHigh, smoothing);
        field = (juce::uint8) (onRawScale - C6440::faderLow);
        return good;
    }

    constexpr auto unitTag = "Vesk6440";
    constexpr auto channelTag = "Channel6440";     // the wrapper and each channel element

    using channelelements::Kind;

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
    constexpr int textSoloField = 1;
    constexpr int textCutField = 17;
    constexpr int textCutSoloInField = 33;
    constexpr int textPflField = 41;
    constexpr int textDoField = 57;
    constexpr int textLevelField = 73;
    constexpr int textMainMixLField = 89;
    constexpr int textMainMixRField = 90;

    constexpr juce::uint8 filler = 0xCD;
}

//==============================================================================
C6440::C6440()
{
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
            channelelements::readAll (channels, *child, channelTag, readChannelXml);
        }
        else if (child->getTagName().equalsIgnoreCase (unitTag))
        {
            modelText = readText (*child, "Model");
            role      = readMaster (*child);
            CutSoloIn = readSwitch (*child, "CutSoloIn") ? 1 : 0;
            MainMixL  = readNumber (*child, "MainMixL");
            MainMixR  = readNumber (*child, "MainMixR");
        }
    }

    return true;
}

bool C6440::parseTextLine (juce::String line)
{
    const auto fields = splitTextRecord (line);

    if (! readRoleRecordHeader (fields, textFieldsNeeded, "6440"))
        return false;

    auto flag = [&] (int index) { return (juce::uint8) (textToBool (fields[index].toStdString()) ? 1 : 0); };
    auto fader = [&] (int index) { return textToByte (fields[index].toStdString()); };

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
    modelText = "6440";
    role = replyData[2] == 1 ? roleSecondary : rolePrimary;

    unpackFirstInBit0 (channels, lowGroup,  &C6440Channel::Solo, replyData[3]);
    unpackFirstInBit0 (channels, highGroup, &C6440Channel::Solo, replyData[4]);
    unpackFirstInBit0 (channels, lowGroup,  &C6440Channel::Cut,  replyData[5]);
    unpackFirstInBit0 (channels, highGroup, &C6440Channel::Cut,  replyData[6]);
    CutSoloIn = (juce::uint8) (replyData[7] & 1);
    unpackFirstInBit0 (channels, lowGroup,  &C6440Channel::Pfl,  replyData[8]);
    unpackFirstInBit0 (channels, highGroup, &C6440Channel::Pfl,  replyData[9]);
    unpackFirstInBit0 (channels, lowGroup,  &C6440Channel::DO,   replyData[10]);
    unpackFirstInBit0 (channels, highGroup, &C6440Channel::DO,   replyData[11]);

    bool allGood = true;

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
    packet[6] = packFirstInBit0 (channels, lowGroup,  &C6440Channel::Solo);
    packet[7] = packFirstInBit0 (channels, highGroup, &C6440Channel::Solo);
    packet[8] = packFirstInBit0 (channels, lowGroup,  &C6440Channel::Cut);
    packet[9] = packFirstInBit0 (channels, highGroup, &C6440Channel::Cut);
    packet[10] = (juce::uint8) (CutSoloIn != 0 ? 1 : 0);
    packet[11] = filler;
    packet[12] = filler;
    packet[13] = filler;
}

void C6440::encodeDirectOutPacket (juce::uint8* packet) const noexcept
{
    packet[1] = (juce::uint8) UnitCommand::unitSetup;
    ++packet[2];
    packet[3] = (juce::uint8) SetupCode::directOutputs;
    packet[4] = packFirstInBit0 (channels, lowGroup,  &C6440Channel::Pfl);
    packet[5] = packFirstInBit0 (channels, highGroup, &C6440Channel::Pfl);
    packet[6] = packFirstInBit0 (channels, lowGroup,  &C6440Channel::DO);
    packet[7] = packFirstInBit0 (channels, highGroup, &C6440Channel::DO);

    for (int i = 8; i <= 13; ++i)
        packet[i] = filler;
}

juce::uint8 C6440::packCutLow() const noexcept      { return packFirstInBit7 (channels, lowGroup,  &C6440Channel::Cut); }
juce::uint8 C6440::packCutHigh() const noexcept     { return packFirstInBit7 (channels, highGroup, &C6440Channel::Cut); }
juce::uint8 C6440::packSoloLow() const noexcept     { return packFirstInBit7 (channels, lowGroup,  &C6440Channel::Solo); }
juce::uint8 C6440::packSoloHigh() const noexcept    { return packFirstInBit7 (channels, highGroup, &C6440Channel::Solo); }

//==============================================================================
juce::XmlElement* C6440::makeChannelXml (const C6440Channel& channel)
{
    return channelelements::make (channelTag, channel, channelAttributes);
}

void C6440::readChannelXml (C6440Channel& channel, const juce::XmlElement& element)
{
    channelelements::read (channel, element, channelAttributes);
}
