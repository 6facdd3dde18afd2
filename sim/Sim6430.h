#pragma once

#include "sim/SimulatedUnit.h"

//==============================================================================
/**
    A simulated 6430 dual equaliser: 26 pots and 14 switches, indexed as the
    model's potAt and switchAt (channel 1 first). A settings packet sets the
    switches.
*/
class Sim6430 : public SimulatedUnit
{
public:
    explicit Sim6430 (juce::String serialNumber = "SIM6430", int firmwareVersion = 2);

    static constexpr int numPots = 26;
    static constexpr int numSwitches = 14;

    /** Out-of-range indices are ignored (setters) or give 0 / false (getters). */
    void setPot (int index, juce::uint8 value);
    juce::uint8 getPot (int index) const;

    void setSwitch (int index, bool on);
    bool getSwitch (int index) const;

protected:
    void buildStatePayload (int reportIndex, juce::uint8* payload) const override;
    void applySwitchPacket (const juce::uint8* packet, int length) override;

private:
    juce::uint8 channelBits (int channel) const;
    void setChannelBits (int channel, juce::uint8 bits);

    juce::uint8 pots[numPots];
    bool switches[numSwitches] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sim6430)
};
