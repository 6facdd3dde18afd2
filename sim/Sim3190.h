#pragma once

#include "sim/SimulatedUnit.h"

//==============================================================================
/**
    A simulated 3190 compressor/limiter. Its eight controls are analogue
    readings (0..255) in the model's editor order: Limit_Level, Limit_Recovery,
    Fast_Attack, Comp_Ratio, Comp_Threshold, Gain_Makeup, Comp_Recovery, Meter.
    Its five switches are in the order Lim_Fast_Attack_In, Limitor_In,
    Compressor_In, Meter_In_In, Meter_Link_In; a settings packet sets them.
*/
class Sim3190 : public SimulatedUnit
{
public:
    explicit Sim3190 (juce::String serialNumber = "SIM3190", int firmwareVersion = 4);

    static constexpr int numPots = 8;
    static constexpr int numSwitches = 5;

    /** Out-of-range indices are ignored (setters) or give 0 / false (getters). */
    void setPotReading (int index, juce::uint8 reading);
    juce::uint8 getPotReading (int index) const;

    void setSwitch (int index, bool on);
    bool getSwitch (int index) const;

protected:
    void buildStatePayload (int reportIndex, juce::uint8* payload) const override;
    void applySwitchPacket (const juce::uint8* packet, int length) override;

private:
    // At rest every stepped knob sits on its step 0, the fast-attack pot half way.
    juce::uint8 pots[numPots] = { 230, 0, 128, 16, 18, 0, 0, 16 };
    bool switches[numSwitches] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sim3190)
};
