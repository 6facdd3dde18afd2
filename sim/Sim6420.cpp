/*
 * Simulates the device side of a 6420: it holds pots, switch bytes, input and processing order,
 * writes them into state reports and takes new settings from packets. Setters make their edits
 * inside changeState(), and getters read under the lock. Switch bytes and order pass through
 * takeSwitchByte() and takeOrder() whether they come from a setter or a packet, so both routes
 * keep the same rules. A settings packet leaves the pots alone.
 */
#include "sim/Sim6420.h"
#include "units/C6420.h"

// The unit's own byte positions, apart from the model's on purpose (see the class).
namespace
{
    // state payload
    constexpr int switchPayloadByte = 3;        // A, B, C at 3, 4, 5
    constexpr int inputToMeterPayloadByte = 6;
    constexpr int inputPayloadByte = 12;
    constexpr int orderPayloadByte = 13;
    // For example, pot 2 has its pair at 20 and 21, with the value at 21.
    constexpr int firstPotPayloadByte = 16;     // pot k: the pair at 16 + 2k, its value in the second byte

    // settings packet
    constexpr int packetSwitchByte = 6;         // A, B, C at 6, 7, 8
    constexpr int packetInputToMeterByte = 9;
    constexpr int packetInputByte = 10;
    constexpr int packetOrderByte = 11;         // 11, 12, 13
}

Sim6420::Sim6420 (juce::String serial, int firmwareVersion)
    : SimulatedUnit (C6420::typeFacts, std::move (serial), firmwareVersion)
{
    std::fill (std::begin (pots), std::end (pots), (juce::uint8) 128);
}

void Sim6420::setPot (int index, juce::uint8 value)
{
    if (juce::isPositiveAndBelow (index, numPots))
        changeState ([&] { pots[index] = value; });
}

juce::uint8 Sim6420::getPot (int index) const
{
    const juce::ScopedLock sl (getLock());
    return juce::isPositiveAndBelow (index, numPots) ? pots[index] : (juce::uint8) 0;
}

void Sim6420::setSwitchByte (int which, juce::uint8 bits)
{
    if (juce::isPositiveAndBelow (which, 3))
        changeState ([&] { takeSwitchByte (which, bits); });
}

void Sim6420::setSwitchBits (int which, juce::uint8 mask, bool on)
{
    if (juce::isPositiveAndBelow (which, 3))
        changeState ([&]
        {
            // The old byte is read inside the change, so reading and writing it back form one
            // step. With bits 0x05, mask 0x02 on gives 0x07 and mask 0x04 off gives 0x01, before
            // switchMask is applied.
            const auto bits = switchBytes[which];
            takeSwitchByte (which, (juce::uint8) (on ? (bits | mask) : (bits & ~mask)));
        });
}

juce::uint8 Sim6420::getSwitchByte (int which) const
{
    const juce::ScopedLock sl (getLock());
    return juce::isPositiveAndBelow (which, 3) ? switchBytes[which] : (juce::uint8) 0;
}

void Sim6420::setInputToMeter (bool on)
{
    changeState ([&] { inputToMeter = on; });
}

bool Sim6420::getInputToMeter() const
{
    const juce::ScopedLock sl (getLock());
    return inputToMeter;
}

void Sim6420::setInput (int code)
{
    // Accepts 0 to 3, one code more than a settings packet can select.
    if (juce::isPositiveAndBelow (code, 4))
        changeState ([&] { input = code; });
}

int Sim6420::getInput() const
{
    const juce::ScopedLock sl (getLock());
    return input;
}

void Sim6420::setProcessingOrder (juce::uint8 first, juce::uint8 second, juce::uint8 third)
{
    changeState ([&] { takeOrder (first, second, third); });
}

std::array<juce::uint8, 3> Sim6420::getProcessingOrder() const
{
    // The copy is made while the lock is held, so the three codes belong to one order.
    const juce::ScopedLock sl (getLock());
    return order;
}

//==============================================================================
void Sim6420::takeSwitchByte (int which, juce::uint8 bits)
{
    // Bits outside switchMask are dropped, so a byte read back can have fewer bits than the one
    // set.
    if (juce::isPositiveAndBelow (which, 3))
        switchBytes[which] = bits & switchMask[which];
}

void Sim6420::takeOrder (juce::uint8 first, juce::uint8 second, juce::uint8 third)
{
    auto isBlock = [] (juce::uint8 code) { return code == dynamicsBlock || code == equaliserBlock || code == insertBlock; };

    // All or nothing: an unknown or repeated code leaves the previous order whole, so order stays
    // a permutation of the three blocks.
    if (isBlock (first) && isBlock (second) && isBlock (third)
         && first != second && second != third && first != third)
        order = { first, second, third };
}

void Sim6420::buildStatePayload (int, juce::uint8* payload) const
{
    for (int which = 0; which < 3; ++which)
        payload[switchPayloadByte + which] = switchBytes[which];

    payload[inputToMeterPayloadByte] = inputToMeter ? 1 : 0;
    payload[inputPayloadByte] = (juce::uint8) input;

    for (int i = 0; i < 3; ++i)
        payload[orderPayloadByte + i] = order[(size_t) i];

    for (int k = 0; k < numPots; ++k)
    {
        payload[firstPotPayloadByte + 2 * k] = 0;
        payload[firstPotPayloadByte + 2 * k + 1] = pots[k];
    }
}

void Sim6420::applySwitchPacket (const juce::uint8* packet, int length)
{
    // The last byte read is 13, so a packet needs at least 14 bytes; a shorter one changes
    // nothing.
    if (length <= packetOrderByte + 2)
        return;     // too short to carry the settings

    for (int which = 0; which < 3; ++which)
        takeSwitchByte (which, packet[packetSwitchByte + which]);

    inputToMeter = (packet[packetInputToMeterByte] & 1) != 0;

    // Any other code keeps the current input, while the rest of the packet still applies.
    switch (packet[packetInputByte])
    {
        case 0: input = 0; break;
        case 1: input = 1; break;
        case 2: input = 2; break;
        default: break;     // not an input the packet can choose
    }

    takeOrder (packet[packetOrderByte], packet[packetOrderByte + 1], packet[packetOrderByte + 2]);
}
