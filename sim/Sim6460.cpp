/*
 * Keeps a mixer's panel, its power state and the last echo byte received, and converts the panel
 * to and from packed bytes. For a report, the whole state image is built from the panel and one
 * half of it is copied out; a settings packet is unpacked straight into the same panel, leaving
 * levels, pans and master pots alone. The accessors lock or go through changeState, while the two
 * overrides take no lock of their own.
 */
#include "sim/Sim6460.h"
#include "units/C6460.h"

namespace
{
    using Channels = std::array<Sim6460::Channel, Sim6460::numChannels>;
    using Flag = bool Sim6460::Channel::*;
    using Switch = bool Sim6460::Panel::*;

    // The unit's own layout: bit 7 of a group byte is the group's first channel.
    juce::uint8 pack (const Channels& channels, int first, Flag flag) noexcept
    {
        juce::uint8 bits = 0;

        // With first 8, flags set on channels 8 and 10 give 0x80 | 0x20 = 0xA0.
        for (int i = 0; i < 8; ++i)
            if (channels[(size_t) (first + i)].*flag)
                bits |= (juce::uint8) (0x80 >> i);

        return bits;
    }

    void unpack (Channels& channels, int first, Flag flag, juce::uint8 bits) noexcept
    {
        // Shifting by 7 - i mirrors pack: bit 7 goes to channel first and bit 0 to first + 7. A 0
        // bit clears its flag.
        for (int i = 0; i < 8; ++i)
            channels[(size_t) (first + i)].*flag = ((bits >> (7 - i)) & 1) != 0;
    }

    // The master switch byte, bit 7 first (state byte 12, packet byte 15).
    constexpr Switch switchByteLayout[] =
    {
        &Sim6460::Panel::altSpeaker, &Sim6460::Panel::twoTrackMix, &Sim6460::Panel::cutSolo,
        &Sim6460::Panel::headphoneMonitor, &Sim6460::Panel::insertMix, &Sim6460::Panel::width,
        &Sim6460::Panel::twoTrackToCue, &Sim6460::Panel::summing
    };

    // Uses the top two bits only, which keeps bits 5 and 4 of the same byte free for the insert
    // flags.
    constexpr juce::uint8 monitorBits (Sim6460::MonitorSource source) noexcept
    {
        switch (source)
        {
            case Sim6460::MonitorSource::iMon:      return 0xC0;
            case Sim6460::MonitorSource::twoTrack:  return 0x80;
            case Sim6460::MonitorSource::oneTwo:    return 0x40;
            case Sim6460::MonitorSource::mainMix:
            default:                                return 0x00;
        }
    }

    Sim6460::MonitorSource monitorFromBits (juce::uint8 bits) noexcept
    {
        // The mask drops the insert flags that share the byte: 0xB0 becomes 0x80, which is
        // twoTrack.
        switch (bits & 0xC0)
        {
            case 0xC0:  return Sim6460::MonitorSource::iMon;
            case 0x80:  return Sim6460::MonitorSource::twoTrack;
            case 0x40:  return Sim6460::MonitorSource::oneTwo;
            default:    return Sim6460::MonitorSource::mainMix;
        }
    }

    constexpr juce::uint8 insSumDiffBit = 0x20;
    constexpr juce::uint8 insertBit = 0x10;

    // The highest byte written is 81 + 2 * 6 = 93, so the two payloads together must hold at least
    // 94 bytes.
    constexpr int areaSize = 2 * unitprotocol::statePayloadSize;
    constexpr int switchPacketLength = 17;      // up to the monitor byte
}

Sim6460::Sim6460 (juce::String serial, int firmwareVersion)
    : SimulatedUnit (C6460::typeFacts, std::move (serial), firmwareVersion)
{
}

Sim6460::Panel Sim6460::getPanel() const
{
    const juce::ScopedLock sl (getLock());
    return panel;
}

void Sim6460::setPanel (const Panel& newPanel)
{
    changeState ([&] { panel = newPanel; });
}

void Sim6460::updatePanel (const std::function<void (Panel&)>& change)
{
    changeState ([&] { change (panel); });
}

bool Sim6460::isPowered() const
{
    const juce::ScopedLock sl (getLock());
    return powered;
}

void Sim6460::setPowered (bool shouldBePowered)
{
    // The panel is left untouched, so the settings it holds are reported again once the unit is
    // switched back on.
    changeState ([&] { powered = shouldBePowered; });
}

int Sim6460::getLastEchoReceived() const
{
    const juce::ScopedLock sl (getLock());
    return lastEchoReceived;
}

//==============================================================================
void Sim6460::buildStatePayload (int reportIndex, juce::uint8* payload) const
{
    // The two reports are the two halves of one state image, as a 6460
    // reader puts them back together.
    std::array<juce::uint8, areaSize> area {};

    if (! powered)
    {
        area.fill (0xff);
    }
    else
    {
        const auto& ch = panel.channels;

        area[0] = panel.echo;
        area[1] = 0x10;
        area[2] = isPrimary() ? 0 : 1;
        area[6] = pack (ch, 0, &Channel::cue);
        area[7] = pack (ch, 8, &Channel::cue);
        area[8] = pack (ch, 0, &Channel::solo);
        area[9] = pack (ch, 8, &Channel::solo);
        area[10] = pack (ch, 0, &Channel::cut);
        area[11] = pack (ch, 8, &Channel::cut);

        juce::uint8 switches = 0;

        // Table entry 0 goes to bit 7, so altSpeaker and summing alone give 0x80 | 0x01 = 0x81.
        // applySwitchPacket walks the same table, so a change to its order moves both directions
        // together.
        for (int bit = 0; bit < 8; ++bit)
            if (panel.*switchByteLayout[bit])
                switches |= (juce::uint8) (0x80 >> bit);

        area[12] = switches;
        area[13] = (juce::uint8) (monitorBits (panel.monitor)
                                    | (panel.insertSumAndDifference ? insSumDiffBit : 0)
                                    | (panel.insert ? insertBit : 0));

        // Each value takes every second byte: levels run from 17 to 47, pans from 49 to 79, and
        // the master pots follow from 81 to 93.
        for (size_t n = 0; n < ch.size(); ++n)
        {
            area[17 + 2 * n] = ch[n].level;
            area[49 + 2 * n] = ch[n].pan;
        }

        for (size_t i = 0; i < panel.masterPots.size(); ++i)
            area[81 + 2 * i] = panel.masterPots[i];
    }

    // Any index other than 0 gives the second half. The split ignores field borders, so a reader
    // needs both halves side by side to use the offsets above.
    const auto half = (size_t) unitprotocol::statePayloadSize;
    std::copy_n (area.begin() + (reportIndex == 0 ? 0 : (std::ptrdiff_t) half), half, payload);
}

void Sim6460::applySwitchPacket (const juce::uint8* packet, int length)
{
    // A packet cut short carries no complete setting; a real unit would not act on it.
    if (length < switchPacketLength)
        return;

    // Noted only for a packet long enough to be taken. It is kept apart from panel.echo, which the
    // packet does not change.
    lastEchoReceived = packet[3];

    unpack (panel.channels, 0, &Channel::cue,  packet[9]);
    unpack (panel.channels, 8, &Channel::cue,  packet[10]);
    unpack (panel.channels, 0, &Channel::solo, packet[11]);
    unpack (panel.channels, 8, &Channel::solo, packet[12]);
    unpack (panel.channels, 0, &Channel::cut,  packet[13]);
    unpack (panel.channels, 8, &Channel::cut,  packet[14]);

    for (int bit = 0; bit < 8; ++bit)
        panel.*switchByteLayout[bit] = ((packet[15] >> (7 - bit)) & 1) != 0;

    // One byte carries three settings: 0x90 selects twoTrack, clears insertSumAndDifference and
    // sets insert.
    panel.monitor = monitorFromBits (packet[16]);
    panel.insertSumAndDifference = (packet[16] & insSumDiffBit) != 0;
    panel.insert = (packet[16] & insertBit) != 0;
}
