#pragma once

#include "units/Outboard.h"

//==============================================================================
/**
    The 6430 dual-channel equaliser: two identical channels of seven switches
    and thirteen pots each.

    Pot index k (potAt, the report order): 0..12 channel 1's InputTrim,
    Hi_Pass, LoPass, LF_Hz, LF_Gain, LMF_Hz, LMF_Gain, LMF_Q, HMF_kHz_Q,
    HMF_kHz, HMF_kHz_Gain, HF_KHZ, HF_Gain; 13..25 the same of channel 2.
    Switch index (switchAt): 0..6 channel 1's EQ_On, Hi_Pass_On, Lo_Pass_On,
    Lf_Q_On, LF_Shelf_On, Hf_Q_On, Hf_Shelf_On; 7..13 the same of channel 2.
*/
class C6430 : public Outboard
{
public:
    static constexpr unitprotocol::TypeFacts typeFacts { unitprotocol::type6430, "6430", "Vesk6430", 9, false, false };
    static constexpr PotWindow potWindow = standardPotWindow;

    C6430() : Outboard (typeFacts.productId) {}

    bool loadFromXml (const juce::XmlElement& snapshot) override;
    bool parseTextLine (juce::String line) override;
    void saveToXml (juce::XmlElement& element) const override;
    bool decodeReply (const juce::uint8* replyData) override;
    bool isPowered (const juce::uint8* replyData) const override;

    /** Writes bytes 1 to 13 of a settings packet (byte 2, the sequence number,
        is incremented); other bytes are left alone. */
    void encodeSwitchPacket (juce::uint8* packet) const noexcept;

    /** Pot 0..25 in report order; any other index gives 0. */
    juce::uint8 potAt (int index) const noexcept;

    /** Switch 0..13; any other index gives 0. */
    juce::uint8 switchAt (int index) const noexcept;

    void copyCh1SettingsToCh2() noexcept;
    void copyCh2SettingsToCh1() noexcept;

    void enableSmoothing() noexcept     { smoothingOn = true; }
    void disableSmoothing() noexcept    { smoothingOn = false; }

    static constexpr int numPots = 26;
    static constexpr int numSwitches = 14;
    static constexpr int potsPerChannel = 13;
    static constexpr int switchesPerChannel = 7;

    //==============================================================================
    juce::uint8 CH1_EQ_On = 0, CH1_Hi_Pass_On = 0, CH1_Lo_Pass_On = 0, CH1_Lf_Q_On = 0,
                CH1_LF_Shelf_On = 0, CH1_Hf_Q_On = 0, CH1_Hf_Shelf_On = 0;
    juce::uint8 CH2_EQ_On = 0, CH2_Hi_Pass_On = 0, CH2_Lo_Pass_On = 0, CH2_Lf_Q_On = 0,
                CH2_LF_Shelf_On = 0, CH2_Hf_Q_On = 0, CH2_Hf_Shelf_On = 0;

    juce::uint8 CH1_InputTrim = 0, CH1_Hi_Pass = 0, CH1_LoPass = 0, CH1_LF_Hz = 0, CH1_LF_Gain = 0,
                CH1_LMF_Hz = 0, CH1_LMF_Gain = 0, CH1_LMF_Q = 0, CH1_HMF_kHz_Q = 0, CH1_HMF_kHz = 0,
                CH1_HMF_kHz_Gain = 0, CH1_HF_KHZ = 0, CH1_HF_Gain = 0;
    juce::uint8 CH2_InputTrim = 0, CH2_Hi_Pass = 0, CH2_LoPass = 0, CH2_LF_Hz = 0, CH2_LF_Gain = 0,
                CH2_LMF_Hz = 0, CH2_LMF_Gain = 0, CH2_LMF_Q = 0, CH2_HMF_kHz_Q = 0, CH2_HMF_kHz = 0,
                CH2_HMF_kHz_Gain = 0, CH2_HF_KHZ = 0, CH2_HF_Gain = 0;

    bool smoothingOn = false;

private:
    // A channel's (0 or 1) switches in the layout of the report and the packet.
    juce::uint8 channelSwitchByte (int channel) const noexcept;
    void setChannelSwitches (int channel, juce::uint8 bits) noexcept;

    JUCE_LEAK_DETECTOR (C6430)
};
