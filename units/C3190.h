#pragma once

#include "units/Outboard.h"

//==============================================================================
/**
    The 3190 compressor/limiter: seven stepped knobs, one continuous pot (the
    fast-attack time) and five switches.

    The unit reports every control as an analogue reading. Each stepped knob's
    reading is turned into its step number through a table of step centres, so
    live and stored settings compare as step numbers; a reading between two
    steps keeps the step the knob last had. Fast_Attack keeps its raw reading.

    A stored model keeps whatever numbers the recall store holds, also step
    numbers beyond a knob's last step; code that draws a step must range-check
    it (topStepOf gives each knob's last step).
*/
class C3190 : public Outboard
{
public:
    static constexpr unitprotocol::TypeFacts typeFacts { unitprotocol::type3190, "3190", "Vesk3190", 6, false, false };

    C3190() : Outboard (typeFacts.productId) {}

    bool loadFromXml (const juce::XmlElement& snapshot) override;
    bool parseTextLine (juce::String line) override;
    void saveToXml (juce::XmlElement& element) const override;
    bool decodeReply (const juce::uint8* replyData) override;
    bool isPowered (const juce::uint8* replyData) const override;

    /** Knob by editor index: 0 Limit_Level, 1 Limit_Recovery, 2 Fast_Attack,
        3 Comp_Ratio, 4 Comp_Threshold, 5 Gain_Makeup, 6 Comp_Recovery,
        7 Meter; any other index gives 0. */
    juce::uint8 potAt (int index) const noexcept;

    /** Switch by editor index: 0 Lim_Fast_Attack_In, 1 Limitor_In,
        2 Compressor_In, 3 Meter_In_In, 4 Meter_Link_In; any other gives false. */
    bool switchAt (int index) const noexcept;

    /** Writes the switches into bytes 1 to 13 of a command packet (byte 2, the
        sequence number, is incremented); other bytes are left alone. Queue it
        with unitprotocol::settingsPacketLength. */
    void encodeSwitchPacket (juce::uint8* packet) const noexcept;

    static constexpr int numPots = 8;
    static constexpr int numSwitches = 5;

    /** The last step of the knob at an editor index (Fast_Attack: 255),
        or -1 for an index that is no knob. */
    static int topStepOf (int index) noexcept;

    /** The reading at which the stepped knob at an editor index rests on a
        step: the centre of the step's reading window (for the end steps the
        nominal end position, inside the end window). -1 for a step the knob
        does not have and for the fast-attack pot, which has no steps. */
    static int restingReading (int index, int step) noexcept;

    //==============================================================================
    // Step numbers, except Fast_Attack (raw reading).
    juce::uint8 Limit_Level = 0;        // 0..16
    juce::uint8 Limit_Recovery = 0;     // 0..3
    juce::uint8 Fast_Attack = 0;        // 0..255
    juce::uint8 Comp_Ratio = 0;         // 0..4
    juce::uint8 Comp_Threshold = 0;     // 0..15
    juce::uint8 Gain_Makeup = 0;        // 0..10
    juce::uint8 Comp_Recovery = 0;      // 0..3
    juce::uint8 Meter = 0;              // 0..2

    juce::uint8 Lim_Fast_Attack_In = 0;
    juce::uint8 Limitor_In = 0;
    juce::uint8 Compressor_In = 0;
    juce::uint8 Meter_In_In = 0;
    juce::uint8 Meter_Link_In = 0;

    bool smoothingOn = false;

private:
    JUCE_LEAK_DETECTOR (C3190)
};
