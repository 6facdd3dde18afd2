/*
 * Keeps one mixer's state in plain 0/1 flags and pot bytes, and translates it between four forms:
 * the unit's binary report, its settings packet, an old text record and the store's XML. Tables of
 * member pointers tie each bit, field number or attribute name to a member, so the loops that walk
 * them contain no names. decodeReply, parseTextLine and loadFromXml fill the same members, which
 * encodeSwitchPacket, saveToXml, potAt and switchAt then read. A packet echoes the byte kept by
 * the last decodeReply, so a decode should come before an encode.
 */
#include "units/C6460.h"
#include "units/ChannelElements.h"
#include "units/ChannelFlags.h"

#include "units/UnitProtocol.h"

namespace
{
    using Channels = std::array<C6460Channel, C6460::numChannels>;
    using Flag = juce::uint8 C6460Channel::*;
    using Field = juce::uint8 C6460::*;

    using channelflags::lowGroup;
    using channelflags::highGroup;

    // The 6460 puts a group's first channel in bit 7, in its reports and its packet.
    constexpr auto firstInBit7 = channelflags::FirstChannel::inBit7;

    // The master switch byte of the report (payload byte 12) and the packet
    // (byte 15), bit 7 first.
    constexpr Field switchByteLayout[] =
    {
        &C6460::SwAltSpk_On, &C6460::Sw2TRMix_On, &C6460::SwCutSolo_On, &C6460::SwHPMon_On,
        &C6460::SwINSMix_On, &C6460::SwW_On, &C6460::Sw2TRtoCUE_On, &C6460::Summing_On
    };

    // potAt 32 to 38, in report order (payload bytes 81, 83 ... 93).
    constexpr Field masterPots[] =
    {
        &C6460::PotCue1_14, &C6460::PotHP, &C6460::Pot2TR, &C6460::PotIMR,
        &C6460::PotMix, &C6460::PotWidth, &C6460::PotMon
    };

    // switchAt 32 to 39.
    constexpr Field indexedSwitches[] =
    {
        &C6460::Sw2TRtoCUE_On, &C6460::SwCutSolo_On, &C6460::SwHPMon_On, &C6460::Sw2TRMix_On,
        &C6460::SwINSMix_On, &C6460::SwINS_On, &C6460::SwW_On, &C6460::SwAltSpk_On
    };

    // Pairs an XML attribute name with the member it belongs to. Loading and saving walk the same
    // tables, so a new entry is both read and written, and a renamed one no longer finds its value
    // in existing stores.
    struct Attribute
    {
        const char* name;
        Field field;
    };

    // The unit element's switches and monitor flags, in the order they are written.
    constexpr Attribute switchAttributes[] =
    {
        { "SwAltSpk_On", &C6460::SwAltSpk_On },     { "Sw2TRtoCUE_On", &C6460::Sw2TRtoCUE_On },
        { "SwCutSolo_On", &C6460::SwCutSolo_On },   { "SwHPMon_On", &C6460::SwHPMon_On },
        { "Sw2TRMix_On", &C6460::Sw2TRMix_On },     { "SwINSMix_On", &C6460::SwINSMix_On },
        { "SwINS_On", &C6460::SwINS_On },           { "SwW_On", &C6460::SwW_On },
        { "Summing_On", &C6460::Summing_On },       { "Ins_Sum_n_Diff_On", &C6460::Ins_Sum_n_Diff_On },
        { "Monitor_2TR_On", &C6460::Monitor_2TR_On }, { "Monitor_12_On", &C6460::Monitor_12_On },
        { "Monitor_iMon_On", &C6460::Monitor_iMon_On }, { "Monitor_Main_Mix_On", &C6460::Monitor_Main_Mix_On }
    };

    // Matched by name, so this order only decides how the attributes are written. The order of
    // masterPots, in contrast, is tied to report positions and control indexes.
    constexpr Attribute potAttributes[] =
    {
        { "PotCue1_14", &C6460::PotCue1_14 }, { "PotHP", &C6460::PotHP },       { "Pot2TR", &C6460::Pot2TR },
        { "PotIMR", &C6460::PotIMR },         { "PotMix", &C6460::PotMix },     { "PotWidth", &C6460::PotWidth },
        { "PotMon", &C6460::PotMon }
    };

    constexpr auto unitTag = C6460::typeFacts.elementTag;
    constexpr auto wrapperTag = C6460::channelWrapperTag;
    constexpr auto channelTag = "Channel";

    using channelelements::Kind;

    // "Channel" is not read: records are filled in document order
    constexpr channelelements::Attribute<C6460Channel> channelAttributes[] =
    {
        { "Channel", &C6460Channel::Channel, Kind::writtenOnly },
        { "Cue",     &C6460Channel::Cue,     Kind::onOff },
        { "Cut",     &C6460Channel::Cut,     Kind::onOff },
        { "Solo",    &C6460Channel::Solo,    Kind::onOff },
        { "Level",   &C6460Channel::Level,   Kind::number },
        { "Pan",     &C6460Channel::Pan,     Kind::number },
    };

    // Report layout (receive area bytes)
    constexpr int cueByte = 6, soloByte = 8, cutByte = 10;
    constexpr int switchByte = 12, monitorByte = 13;
    // Pots sit in every second byte, so channel 3 has its level at 17 + 2 * 2 = 21 and its pan at
    // 49 + 4 = 53. The last level is at 47 and the last pan at 79, just before the master pots.
    constexpr int firstLevelByte = 17, firstPanByte = 49, firstMasterPotByte = 81;
    constexpr int poweredTestBytes = 96, unpoweredMarks = 13;

    // Bits of report byte 13 and packet byte 16.
    constexpr juce::uint8 monitorFirstBit = 0x80;    // alone: 2TR
    constexpr juce::uint8 monitorSecondBit = 0x40;   // alone: 1-2; both: iMon
    // This bit and insertBit are independent of the monitor source although they share its byte:
    // 0xA0 means 2TR with Ins_Sum_n_Diff_On set.
    constexpr juce::uint8 insSumDiffBit = 0x20;
    constexpr juce::uint8 insertBit = 0x10;

    // Old text record: where each group of fields starts.
    constexpr int textFieldsNeeded = 257;
    // Each channel group takes sixteen consecutive fields, so cue ends at 64, solo at 80 and cut
    // at 96, right before the switches.
    constexpr int textCueField = 49, textSoloField = 65, textCutField = 81;
    constexpr int textLevelField = 129, textPanField = 145, textMasterPotField = 161;

    // Text record fields 97 to 108.
    constexpr Field textSwitchFields[] =
    {
        &C6460::SwAltSpk_On, &C6460::Sw2TRMix_On, &C6460::SwCutSolo_On, &C6460::SwHPMon_On,
        &C6460::SwINSMix_On, &C6460::SwW_On, &C6460::Sw2TRtoCUE_On, &C6460::Ins_Sum_n_Diff_On,
        nullptr, nullptr,   // 105, 106: the monitor source
        &C6460::Summing_On, &C6460::SwINS_On
    };
    // Must stay the field number of the first entry in textSwitchFields, because the position in
    // that table is added to it.
    constexpr int textFirstSwitchField = 97;
    constexpr int textMonitorFirstField = 105, textMonitorSecondField = 106;
}

//==============================================================================
C6460::C6460() : Outboard (typeFacts.productId) {}

//==============================================================================
bool C6460::loadFromXml (const juce::XmlElement& snapshot)
{
    // The two elements are siblings and may come in either order. If one is absent, the members it
    // would fill keep their present values.
    for (auto* child : snapshot.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (wrapperTag))
        {
            // Filling starts at the first record for each wrapper. With fewer than sixteen channel
            // elements, the remaining records stay as they were.
            channelelements::readAll (channels, *child, channelTag, readChannelXml);
        }
        else if (child->getTagName().equalsIgnoreCase (unitTag))
        {
            unitName  = readText (*child, "Name");
            modelText = readText (*child, "Model");
            role      = readMaster (*child);

            for (auto& a : potAttributes)
                this->*a.field = readNumber (*child, a.name);

            // Reduced to 0 or 1, the same values decodeReply stores.
            for (auto& a : switchAttributes)
                this->*a.field = readSwitch (*child, a.name) ? 1 : 0;
        }
    }

    return true;
}

bool C6460::parseTextLine (juce::String line)
{
    const auto fields = splitTextRecord (line);

    // A refused header returns before any of the channel, switch and pot assignments below.
    if (! readRoleRecordHeader (fields, textFieldsNeeded, typeFacts.number))
        return false;

    auto isSet = [&] (int index) { return textToBool (fields[index].toStdString()); };
    auto flag  = [&] (int index) { return (juce::uint8) (isSet (index) ? 1 : 0); };
    auto pot   = [&] (int index) { return textToByte (fields[index].toStdString()); };

    for (int i = 0; i < numChannels; ++i)
    {
        auto& channel = channels[(size_t) i];
        channel.Cue   = flag (textCueField + i);
        channel.Solo  = flag (textSoloField + i);
        channel.Cut   = flag (textCutField + i);
        channel.Level = pot (textLevelField + i);
        channel.Pan   = pot (textPanField + i);
    }

    // The position gives the field number, so the null entries have to stay: without them
    // Summing_On would move from field 107 to 105. The last entry, position 11, reads field 108
    // into SwINS_On.
    for (int i = 0; i < (int) std::size (textSwitchFields); ++i)
        if (auto field = textSwitchFields[i])
            this->*field = flag (textFirstSwitchField + i);

    // The two fields stand for the same pair of bits as the top of report byte 13, so both sources
    // share one mapping.
    setMonitorSource (isSet (textMonitorFirstField), isSet (textMonitorSecondField));

    for (int i = 0; i < (int) std::size (masterPots); ++i)
        this->*masterPots[i] = pot (textMasterPotField + i);

    return true;
}

// Writes only the unit's own attributes into the given element. Channel elements come one at a
// time from makeChannelXml.
void C6460::saveToXml (juce::XmlElement& element) const
{
    writeText   (element, "Name", unitName);
    writeText   (element, "Model", modelText);
    writeNumber (element, "Master", role);

    for (auto& a : switchAttributes)
        writeNumber (element, a.name, this->*a.field);

    for (auto& a : potAttributes)
        writeNumber (element, a.name, this->*a.field);
}

bool C6460::decodeReply (const juce::uint8* replyData)
{
    // Kept for encodeSwitchPacket, which sends it back in packet byte 3.
    echoByte = replyData[0];
    // The tag is the high half of the byte: 0x12 gives 1.
    replyTag = replyData[1] >> 4;

    // Each flag takes two bytes, channels 1 to 8 first. With channel 1 in bit 7, a cue byte of
    // 0xA0 turns on channels 1 and 3 and turns off the other six.
    channelflags::unpack (channels, lowGroup,  &C6460Channel::Cue,  replyData[cueByte], firstInBit7);
    channelflags::unpack (channels, highGroup, &C6460Channel::Cue,  replyData[cueByte + 1], firstInBit7);
    channelflags::unpack (channels, lowGroup,  &C6460Channel::Solo, replyData[soloByte], firstInBit7);
    channelflags::unpack (channels, highGroup, &C6460Channel::Solo, replyData[soloByte + 1], firstInBit7);
    channelflags::unpack (channels, lowGroup,  &C6460Channel::Cut,  replyData[cutByte], firstInBit7);
    channelflags::unpack (channels, highGroup, &C6460Channel::Cut,  replyData[cutByte + 1], firstInBit7);

    bool allGood = true;

    for (size_t n = 0; n < channels.size(); ++n)
    {
        auto& channel = channels[n];
        channel.Channel = (juce::uint8) (n + 1);
        // &= does not short-circuit, so the remaining pots are still processed after one call has
        // returned false. The false result only reaches the caller at the end, and the rest of the
        // report is decoded regardless.
        allGood &= applyPotWindow (channel.Level, replyData[firstLevelByte + 2 * n], potWindow.low, potWindow.high, smoothingOn);
        allGood &= applyPotWindow (channel.Pan,   replyData[firstPanByte + 2 * n],   potWindow.low, potWindow.high, smoothingOn);
    }

    const auto switches = replyData[switchByte];

    // Table entry 0 is bit 7, so 0x81 sets SwAltSpk_On and Summing_On and clears the six between
    // them.
    for (int bit = 0; bit < 8; ++bit)
        this->*switchByteLayout[bit] = (juce::uint8) ((switches >> (7 - bit)) & 1);

    const auto monitor = replyData[monitorByte];
    SwINS_On = (monitor & insertBit) != 0 ? 1 : 0;
    Ins_Sum_n_Diff_On = (monitor & insSumDiffBit) != 0 ? 1 : 0;
    setMonitorSource ((monitor & monitorFirstBit) != 0, (monitor & monitorSecondBit) != 0);

    // Stored without applyPotWindow, so these have no effect on the return value. The seventh,
    // PotMon, comes from 81 + 2 * 6 = 93.
    for (size_t i = 0; i < std::size (masterPots); ++i)
        this->*masterPots[i] = replyData[firstMasterPotByte + 2 * i];

    // Only a report tagged 1 carries the role.
    if (replyTag == 1)
    {
        // With any other tag, role and modelText keep what an earlier report or load gave them.
        role = replyData[2] == 0 ? rolePrimary : roleSecondary;
        modelText = typeFacts.number;
    }

    return allGood;
}

bool C6460::isPowered (const juce::uint8* replyData) const
{
    // An unpowered unit reads its pots as 0xFF.
    int marks = 0;

    // Bytes 0 to 95 take in all 39 pots, the last at 93. Every byte is counted, not just the pots,
    // so flag bytes with all bits set add marks too.
    for (int i = 0; i < poweredTestBytes; ++i)
        if (replyData[i] == 0xff)
            ++marks;

    // Up to 12 marks still count as powered, which leaves room for a few genuine 0xFF values.
    return marks < unpoweredMarks;
}

//==============================================================================
void C6460::encodeSwitchPacket (juce::uint8* packet) const noexcept
{
    packet[1] = (juce::uint8) UnitCommand::setSwitches;
    // Counts on from the value already in the buffer, so the caller must keep this byte between
    // packets rather than clear it. It wraps from 255 to 0.
    ++packet[2];
    packet[3] = (juce::uint8) (echoByte & 0xff);
    packet[4] = 0x10;
    packet[5] = 0x01;
    packet[6] = 0x08;
    packet[7] = 0x00;
    packet[8] = 0x30;
    // Bytes 9 to 16 repeat the layout of report bytes 6 to 13, three places further on.
    packet[9]  = packCueLow();
    packet[10] = packCueHigh();
    packet[11] = packSoloLow();
    packet[12] = packSoloHigh();
    packet[13] = packCutLow();
    packet[14] = packCutHigh();

    juce::uint8 switches = 0;

    // The inverse of the loop in decodeReply, using the same table, so a decoded switch byte is
    // packed back unchanged.
    for (int bit = 0; bit < 8; ++bit)
        if (this->*switchByteLayout[bit] != 0)
            switches |= (juce::uint8) (0x80 >> bit);

    packet[15] = switches;

    juce::uint8 monitor = 0;

    if (SwINS_On != 0)              monitor |= insertBit;
    if (Ins_Sum_n_Diff_On != 0)     monitor |= insSumDiffBit;

    // The order matters when loaded attributes have set more than one flag: iMon wins over 2TR,
    // and 2TR over 1-2. Main mix needs no branch because it is sent as both bits clear, as is a
    // state with no monitor flag set.
    if (Monitor_iMon_On != 0)       monitor |= monitorFirstBit | monitorSecondBit;
    else if (Monitor_2TR_On != 0)   monitor |= monitorFirstBit;
    else if (Monitor_12_On != 0)    monitor |= monitorSecondBit;

    packet[16] = monitor;
}

// The ranges are tested in turn and the start of each is subtracted: index 18 is the level of
// channels[2], channel 3, and index 34 is masterPots[2], Pot2TR.
juce::uint8 C6460::potAt (int index) const noexcept
{
    if (index >= firstPanPot && index < firstLevelPot)
        return channels[(size_t) (index - firstPanPot)].Pan;

    if (index >= firstLevelPot && index < firstMasterPot)
        return channels[(size_t) (index - firstLevelPot)].Level;

    if (index >= firstMasterPot && index < numPots)
        return this->*masterPots[index - firstMasterPot];

    return noPot;
}

juce::uint8 C6460::switchAt (int index) const noexcept
{
    if (index >= 0 && index < numChannels)
        return channels[(size_t) index].Cue;

    if (index >= numChannels && index < 2 * numChannels)
    {
        const auto& channel = channels[(size_t) (index - numChannels)];
        // One block of sixteen indexes serves both flags, so index 19 answers for channel 4 with
        // its solo or its cut. When SwCutSolo_On changes, all sixteen answers can change although
        // no channel did.
        return SwCutSolo_On != 0 ? channel.Solo : channel.Cut;
    }

    // Uses its own table because control order differs from bit order: index 37 is entry 5,
    // SwINS_On, which is not in the switch byte at all.
    if (index >= 2 * numChannels && index < numSwitches)
        return this->*indexedSwitches[index - 2 * numChannels];

    return noSwitch;
}

// These six differ only in group and flag. A flag counts as on for any value other than 0.
juce::uint8 C6460::packCueLow() const noexcept      { return channelflags::pack (channels, lowGroup,  &C6460Channel::Cue, firstInBit7); }
juce::uint8 C6460::packCueHigh() const noexcept     { return channelflags::pack (channels, highGroup, &C6460Channel::Cue, firstInBit7); }
juce::uint8 C6460::packSoloLow() const noexcept     { return channelflags::pack (channels, lowGroup,  &C6460Channel::Solo, firstInBit7); }
juce::uint8 C6460::packSoloHigh() const noexcept    { return channelflags::pack (channels, highGroup, &C6460Channel::Solo, firstInBit7); }
juce::uint8 C6460::packCutLow() const noexcept      { return channelflags::pack (channels, lowGroup,  &C6460Channel::Cut, firstInBit7); }
juce::uint8 C6460::packCutHigh() const noexcept     { return channelflags::pack (channels, highGroup, &C6460Channel::Cut, firstInBit7); }

void C6460::setMonitorSource (bool first, bool second) noexcept
{
    // The four conditions exclude each other and cover every combination, so the previous source
    // is always cleared. Monitor bits of 0x40 arrive as first false and second true, which leaves
    // only Monitor_12_On set.
    Monitor_iMon_On     = (first && second) ? 1 : 0;
    Monitor_2TR_On      = (first && ! second) ? 1 : 0;
    Monitor_12_On       = (! first && second) ? 1 : 0;
    Monitor_Main_Mix_On = (! first && ! second) ? 1 : 0;
}

//==============================================================================
juce::XmlElement* C6460::makeChannelXml (const C6460Channel& channel)
{
    return channelelements::make (channelTag, channel, channelAttributes);
}

void C6460::readChannelXml (C6460Channel& channel, const juce::XmlElement& element)
{
    // The switches become 0 or 1, while Level and Pan are taken as numbers without the
    // applyPotWindow step that decodeReply uses.
    channelelements::read (channel, element, channelAttributes);
}
