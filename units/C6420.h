#pragma once

#include "units/Outboard.h"

//==============================================================================
/**
    The 6420 channel strip: 22 pots, 23 switches, an input selector with four
    inputs and the order of its three processing blocks.

    Pots are addressed in packet order (the order of the state report, the old
    text record and potAt), which differs from the field order below.
*/
class C6420 : public Outboard
{
public:
    static constexpr unitprotocol::TypeFacts typeFacts { unitprotocol::type6420, "6420", "Vesk6420", 5, false, false };
    static constexpr PotWindow potWindow = standardPotWindow;

    C6420();

    bool loadFromXml (const juce::XmlElement& snapshot) override;
    bool parseTextLine (juce::String line) override;
    void saveToXml (juce::XmlElement& element) const override;
    bool decodeReply (const juce::uint8* replyData) override;
    bool isPowered (const juce::uint8* replyData) const override;

    /** The pot at a packet-order index 0..21; any other index gives 255. */
    juce::uint8 potAt (int index) const noexcept;

    /** 0 Pad_20dB_ON, 1 v48_Volts_ON, 2 Phase_ON, 3 FilterToSideChain_ON,
        4 Dynamics_ON, 5 Insert_ON, 7 EQ_ON, 8 EQ_To_SideChain_ON; 6 and any
        other index give false. */
    bool switchAt (int index) const noexcept;

    /** Input selector: one of the four input bytes set, the others cleared. */
    void setInputLine() noexcept;
    void setInputMic() noexcept;
    void setInputDI() noexcept;
    void setInputDig() noexcept;

    /** Fills bytes 0 to 18 of a settings packet (the buffer must hold at least
        19 bytes; later bytes are left alone). The sequence byte is always 1.
        Queue it with unitprotocol::settingsPacketLength. */
    void encodeSwitchPacket (juce::uint8* packet) const noexcept;

    static constexpr int numPots = 22;
    static constexpr int encodedPacketBytes = 19;

    /** Processing-order codes of Proc_Ord_1..3. */
    static constexpr juce::uint8 orderDynamics = 3;
    static constexpr juce::uint8 orderEqualiser = 4;
    static constexpr juce::uint8 orderInsert = 5;

    //==============================================================================
    juce::uint8 Proc_Ord_1 = 0, Proc_Ord_2 = 0, Proc_Ord_3 = 0;

    juce::uint8 Pad_20dB_ON = 0;        // attribute "Pad-20dB_ON"
    juce::uint8 v48_Volts_ON = 0;
    juce::uint8 Phase_ON = 0;
    juce::uint8 FilterToSideChain_ON = 0;
    juce::uint8 LP_Filter_ON = 0;
    juce::uint8 HP_Filter_ON = 0;

    juce::uint8 IP_Line = 0;
    juce::uint8 IP_Mic = 0;
    juce::uint8 IP_DI = 0;
    juce::uint8 digitalInput = 0;       // no attribute: stored as all three above 0

    juce::uint8 Expander_ON = 0;
    juce::uint8 HardKnee_ON = 0;
    juce::uint8 Threshold_Key_ON = 0;
    juce::uint8 Threshold_Link_ON = 0;
    juce::uint8 Fast_Range_ON = 0;
    juce::uint8 Fast_Ratio_ON = 0;
    juce::uint8 Inv_Release_ON = 0;
    juce::uint8 Auto_Release_ON = 0;
    juce::uint8 LF_GainShelf_ON = 0;
    juce::uint8 HF_GainShelf_ON = 0;
    juce::uint8 LF_HIQ_ON = 0;
    juce::uint8 HF_HIQ_ON = 0;
    juce::uint8 Dynamics_ON = 0;
    juce::uint8 EQ_ON = 0;
    juce::uint8 Insert_ON = 0;
    juce::uint8 EQ_To_SideChain_ON = 0;
    juce::uint8 Input_to_Meter_ON = 0;

    juce::uint8 IpGain, HPF, LPF, GainMakeUp, CompThreshold, Ratio, CompRelease, Hyst,
                GateThreshold, Range, GateRelease, LFHz, LFGain, LMFHz, LMGain, LMQ,
                HMFHz, HMFGain, HMQ, HFHz, HFGain, Level;

    bool smoothingOn = false;

private:
    // Switch bytes A, B and C (0, 1, 2) in the layout of the report and the packet.
    juce::uint8 switchByte (int which) const noexcept;
    void setSwitchByte (int which, juce::uint8 bits) noexcept;

    // 0 line, 1 microphone, 2 DI, 3 digital; any other code changes nothing.
    void setInputCode (int code) noexcept;

    JUCE_LEAK_DETECTOR (C6420)
};
