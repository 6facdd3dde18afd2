#include "sim/Sim6430.h"
#include "units/C6430.h"

namespace
{
    constexpr int switchPayloadByte = 3;        // channel 1, then channel 2
    constexpr int firstPotPayloadByte = 6;      // pot k: the low byte of the word at 6 + 2k

    constexpr int packetSwitchByte = 6;         // channel 1, then channel 2

    constexpr int switchesPerChannel = 7;

    // Bit of each switch of a channel (EQ, high-pass, low-pass, LF Q,
    // LF shelf, HF Q, HF shelf) in the report's and the packet's byte.
    constexpr int switchBit[switchesPerChannel] = { 6, 0, 1, 2, 3, 4, 5 };
}

Sim6430::Sim6430 (juce::String serial, int firmwareVersion)
    : SimulatedUnit (C6430::typeFacts, std::move (serial), firmwareVersion)
{
    std::fill (std::begin (pots), std::end (pots), (juce::uint8) 128);
}

void Sim6430::setPot (int index, juce::uint8 value)
{
    if (juce::isPositiveAndBelow (index, numPots))
        changeState ([&] { pots[index] = value; });
}

juce::uint8 Sim6430::getPot (int index) const
{
    const juce::ScopedLock sl (getLock());
    return juce::isPositiveAndBelow (index, numPots) ? pots[index] : (juce::uint8) 0;
}

void Sim6430::setSwitch (int index, bool on)
{
    if (juce::isPositiveAndBelow (index, numSwitches))
        changeState ([&] { switches[index] = on; });
}

bool Sim6430::getSwitch (int index) const
{
    const juce::ScopedLock sl (getLock());
    return juce::isPositiveAndBelow (index, numSwitches) && switches[index];
}

juce::uint8 Sim6430::channelBits (int channel) const
{
    int bits = 0;

    for (int i = 0; i < switchesPerChannel; ++i)
        if (switches[channel * switchesPerChannel + i])
            bits |= 1 << switchBit[i];

    return (juce::uint8) bits;
}

void Sim6430::setChannelBits (int channel, juce::uint8 bits)
{
    for (int i = 0; i < switchesPerChannel; ++i)
        switches[channel * switchesPerChannel + i] = ((bits >> switchBit[i]) & 1) != 0;
}

void Sim6430::buildStatePayload (int, juce::uint8* payload) const
{
    payload[switchPayloadByte] = channelBits (0);
    payload[switchPayloadByte + 1] = channelBits (1);

    for (int k = 0; k < numPots; ++k)
    {
        payload[firstPotPayloadByte + 2 * k] = pots[k];
        payload[firstPotPayloadByte + 2 * k + 1] = 0;
    }
}

void Sim6430::applySwitchPacket (const juce::uint8* packet, int length)
{
    if (length <= packetSwitchByte + 1)
        return;     // too short to carry both channels

    setChannelBits (0, packet[packetSwitchByte]);
    setChannelBits (1, packet[packetSwitchByte + 1]);
}
