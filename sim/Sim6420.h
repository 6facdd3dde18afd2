#pragma once

#include "sim/SimulatedUnit.h"

#include <array>

//==============================================================================
/**
    A simulated 6420 channel strip. It keeps its state in the unit's own
    layout: the three switch bytes A, B and C (bit layout of the state report),
    the input-to-meter switch, the input code (0 line, 1 microphone, 2 DI,
    3 digital), the processing order codes (3 dynamics, 4 equaliser, 5 insert)
    and 22 pots in packet order.

    A settings packet sets all of it but the pots; the digital input can only be
    chosen on the unit itself (the packet's input code 0 selects the line input).

    It reads and writes the wire on its own, not through the model (C6420):
    a simulated unit that shared the model's reading would agree with any
    mistake in it, and the tests of the model would prove nothing.
*/
class Sim6420 : public SimulatedUnit
{
public:
    explicit Sim6420 (juce::String serialNumber = "SIM6420", int firmwareVersion = 3);

    static constexpr int numPots = 22;

    /** The bits of switch bytes A, B and C that carry a switch (bit 2 of A
        and of C carries none). */
    static constexpr juce::uint8 switchMask[3] = { 0xfb, 0xff, 0xfb };

    static constexpr bool carriesSwitch (int which, int bit) noexcept
    {
        return which >= 0 && which < 3 && bit >= 0 && bit < 8 && (switchMask[which] & (1 << bit)) != 0;
    }

    /** The codes of the processing blocks in an order. */
    static constexpr juce::uint8 dynamicsBlock = 3, equaliserBlock = 4, insertBlock = 5;

    /** Out-of-range indices or codes are ignored (setters) or give 0 (getters). */
    void setPot (int index, juce::uint8 value);
    juce::uint8 getPot (int index) const;

    /** Switch byte 0 (A), 1 (B) or 2 (C); bits that carry no switch are dropped. */
    void setSwitchByte (int which, juce::uint8 bits);
    juce::uint8 getSwitchByte (int which) const;

    /** Turns the switches of mask in byte which on or off, in one step with
        the byte's other bits as the unit holds them (a settings packet taken
        meanwhile keeps its switches). */
    void setSwitchBits (int which, juce::uint8 mask, bool on);

    void setInputToMeter (bool on);
    bool getInputToMeter() const;

    void setInput (int code);
    int getInput() const;

    /** Takes the order only when the three codes name each block once. */
    void setProcessingOrder (juce::uint8 first, juce::uint8 second, juce::uint8 third);
    std::array<juce::uint8, 3> getProcessingOrder() const;

protected:
    void buildStatePayload (int reportIndex, juce::uint8* payload) const override;
    void applySwitchPacket (const juce::uint8* packet, int length) override;

private:
    void takeSwitchByte (int which, juce::uint8 bits);
    void takeOrder (juce::uint8 first, juce::uint8 second, juce::uint8 third);

    juce::uint8 pots[numPots];
    juce::uint8 switchBytes[3] = {};
    bool inputToMeter = false;
    int input = 0;
    std::array<juce::uint8, 3> order { equaliserBlock, dynamicsBlock, insertBlock };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sim6420)
};
