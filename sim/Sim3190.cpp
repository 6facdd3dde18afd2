#include "sim/Sim3190.h"
#include "units/C3190.h"

namespace
{
    constexpr int switchPayloadByte = 4;
    constexpr int firstPotPayloadByte = 6;     // control i at 6 + 2i

    constexpr int packetSwitchByte = 7;

    // Bit of each switch (Lim_Fast_Attack_In, Limitor_In, Compressor_In,
    // Meter_In_In, Meter_Link_In) in the report and in the settings packet:
    // the packet swaps meter-in and meter link.
    constexpr int reportBit[] = { 0, 1, 2, 3, 7 };
    constexpr int packetBit[] = { 0, 1, 2, 7, 3 };
}

Sim3190::Sim3190 (juce::String serial, int firmwareVersion)
    : SimulatedUnit (C3190::typeFacts, std::move (serial), firmwareVersion)
{
}

void Sim3190::setPotReading (int index, juce::uint8 reading)
{
    if (juce::isPositiveAndBelow (index, numPots))
        changeState ([&] { pots[index] = reading; });
}

juce::uint8 Sim3190::getPotReading (int index) const
{
    const juce::ScopedLock sl (getLock());
    return juce::isPositiveAndBelow (index, numPots) ? pots[index] : (juce::uint8) 0;
}

void Sim3190::setSwitch (int index, bool on)
{
    if (juce::isPositiveAndBelow (index, numSwitches))
        changeState ([&] { switches[index] = on; });
}

bool Sim3190::getSwitch (int index) const
{
    const juce::ScopedLock sl (getLock());
    return juce::isPositiveAndBelow (index, numSwitches) && switches[index];
}

void Sim3190::buildStatePayload (int, juce::uint8* payload) const
{
    int bits = 0x70;    // bits 4 to 6 carry nothing the program reads

    for (int i = 0; i < numSwitches; ++i)
        if (switches[i])
            bits |= 1 << reportBit[i];

    payload[switchPayloadByte] = (juce::uint8) bits;

    for (int i = 0; i < numPots; ++i)
        payload[firstPotPayloadByte + 2 * i] = pots[i];
}

void Sim3190::applySwitchPacket (const juce::uint8* packet, int length)
{
    if (length <= packetSwitchByte)
        return;     // too short to carry the switches

    for (int i = 0; i < numSwitches; ++i)
        switches[i] = ((packet[packetSwitchByte] >> packetBit[i]) & 1) != 0;
}
