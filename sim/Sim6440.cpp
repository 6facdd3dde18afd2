/*
 * Holds the front panel as one Panel value and translates it to and from packed bytes. A settings
 * packet and a routing command are unpacked into the panel, and the state payload is packed from
 * it, so what a packet sets shows up in the next payload built. Outside callers reach the panel
 * under the unit's lock or through changeState; the three overrides take no lock of their own.
 */
#include "sim/Sim6440.h"
#include "units/C6440.h"

namespace
{
    using Channels = std::array<Sim6440::Channel, Sim6440::numChannels>;
    using Flag = bool Sim6440::Channel::*;

    // The unit's own layout: bit 0 of a group byte is the group's first channel.
    juce::uint8 pack (const Channels& channels, int first, Flag flag) noexcept
    {
        juce::uint8 bits = 0;

        // With first 8, flags set on channels 8 and 10 give 0x01 | 0x04 = 0x05.
        for (int i = 0; i < 8; ++i)
            if (channels[(size_t) (first + i)].*flag)
                bits |= (juce::uint8) (1 << i);

        return bits;
    }

    // Overwrites all eight flags, so a 0 bit switches its channel off. first + 7 must stay below
    // numChannels.
    void unpack (Channels& channels, int first, Flag flag, juce::uint8 bits) noexcept
    {
        for (int i = 0; i < 8; ++i)
            channels[(size_t) (first + i)].*flag = ((bits >> i) & 1) != 0;
    }

    constexpr int switchPacketLength = 11;      // up to the cut/solo-in byte
    constexpr int directOutPacketLength = 8;    // up to the last routing byte
}

Sim6440::Sim6440 (juce::String serial, int firmwareVersion)
    : SimulatedUnit (C6440::typeFacts, std::move (serial), firmwareVersion)
{
}

Sim6440::Panel Sim6440::getPanel() const
{
    const juce::ScopedLock sl (getLock());
    return panel;
}

void Sim6440::setPanel (const Panel& newPanel)
{
    changeState ([&] { panel = newPanel; });
}

void Sim6440::updatePanel (const std::function<void (Panel&)>& change)
{
    changeState ([&] { change (panel); });
}

//==============================================================================
void Sim6440::buildStatePayload (int, juce::uint8* payload) const
{
    const auto& ch = panel.channels;

    payload[1] = 0x10;
    payload[2] = isPrimary() ? 0 : 1;
    payload[3] = pack (ch, 0, &Channel::solo);
    payload[4] = pack (ch, 8, &Channel::solo);
    payload[5] = pack (ch, 0, &Channel::cut);
    payload[6] = pack (ch, 8, &Channel::cut);
    payload[7] = panel.cutSoloIn ? 1 : 0;
    payload[8] = pack (ch, 0, &Channel::postFader);
    payload[9] = pack (ch, 8, &Channel::postFader);
    payload[10] = pack (ch, 0, &Channel::postCut);
    payload[11] = pack (ch, 8, &Channel::postCut);

    // Faders take every second byte, from 13 for channel 0 to 13 + 2 * 15 = 43 for channel 15; the
    // main mix values go on at 45 and 47.
    for (size_t n = 0; n < ch.size(); ++n)
        payload[13 + 2 * n] = ch[n].fader;

    payload[45] = panel.mainMixL;
    payload[47] = panel.mainMixR;
}

void Sim6440::applySwitchPacket (const juce::uint8* packet, int length)
{
    // A packet cut short carries no complete setting; a real unit would not act on it.
    if (length < switchPacketLength)
        return;

    unpack (panel.channels, 0, &Channel::solo, packet[6]);
    unpack (panel.channels, 8, &Channel::solo, packet[7]);
    unpack (panel.channels, 0, &Channel::cut,  packet[8]);
    unpack (panel.channels, 8, &Channel::cut,  packet[9]);
    // Only bit 0 counts: 0x02 here switches cutSoloIn off.
    panel.cutSoloIn = (packet[10] & 1) != 0;
}

bool Sim6440::handleTypeCommand (const juce::uint8* packet, int length)
{
    // The length is tested first, so a short packet returns false before bytes 1 and 3 are read.
    if (length < directOutPacketLength
         || packet[1] != (juce::uint8) UnitCommand::unitSetup
         || packet[3] != (juce::uint8) SetupCode::directOutputs)
        return false;

    unpack (panel.channels, 0, &Channel::postFader, packet[4]);
    unpack (panel.channels, 8, &Channel::postFader, packet[5]);
    unpack (panel.channels, 0, &Channel::postCut,   packet[6]);
    unpack (panel.channels, 8, &Channel::postCut,   packet[7]);
    return true;
}
