#pragma once

#include "units/Outboard.h"

#include <array>

//==============================================================================
/** One channel of the 6460 summing mixer. */
struct C6460Channel
{
    juce::uint8 Cue = 0;        // 1 when the channel's cue switch is on
    juce::uint8 Cut = 0;        // 1 when the channel's cut switch is on
    juce::uint8 Solo = 0;       // 1 when the channel's solo switch is on
    juce::uint8 Channel = 0;    // 1 to 16, set by every decode
    juce::uint8 Pan = 0;        // pan pot position
    juce::uint8 Level = 0;      // level pot position
};

//==============================================================================
/**
    The model of the 6460 16-channel summing mixer.

    Per channel it holds the cue, cut and solo switches and the level and pan
    pots; for the unit seven master pots, ten switches and the monitor source.
    The unit sends its state as two reports, which a 6460 reader keeps side by
    side in its 120-byte receive area. The model builds the one settings
    packet (19 bytes, echoing byte 0 of the last state), answers the editor by
    control index, and reads and writes its recall-store element "Vesk6460"
    with the sixteen "Channel" elements of its "Channels" wrapper.

    Control indexes:
        potAt     0..15 Pan of channels 1..16, 16..31 Level of channels 1..16,
                  32..38 PotCue1_14, PotHP, Pot2TR, PotIMR, PotMix, PotWidth,
                  PotMon; any other index gives 141.
        switchAt  0..15 Cue of channels 1..16, 16..31 Solo (while SwCutSolo_On
                  is set) or Cut of channels 1..16, 32..39 Sw2TRtoCUE_On,
                  SwCutSolo_On, SwHPMon_On, Sw2TRMix_On, SwINSMix_On, SwINS_On,
                  SwW_On, SwAltSpk_On; any other index gives 42.
*/
class C6460 : public Outboard
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numPots = 39;

    /** The pot order of potAt: the pans, then the levels, then the master pots. */
    static constexpr int firstPanPot = 0, firstLevelPot = numChannels, firstMasterPot = 2 * numChannels;
    static constexpr int numSwitches = 40;

    static constexpr unitprotocol::TypeFacts typeFacts { unitprotocol::type6460, "6460", "Vesk6460", 5, true, true };

    /** Window of the channel pots; the master pots are taken as reported. */
    static constexpr PotWindow potWindow { 25, 238 };

    /** What potAt and switchAt give for an index they don't know. */
    static constexpr juce::uint8 noPot = 141;
    static constexpr juce::uint8 noSwitch = 42;

    C6460();

    //==============================================================================
    bool loadFromXml (const juce::XmlElement& snapshot) override;
    bool parseTextLine (juce::String line) override;
    void saveToXml (juce::XmlElement& element) const override;
    bool decodeReply (const juce::uint8* replyData) override;

    /** False when 13 or more of the first 96 bytes of the receive area are 0xFF. */
    bool isPowered (const juce::uint8* replyData) const override;

    //==============================================================================
    /** Fills a command buffer with the settings packet (setSwitches). Writes
        bytes 1 to 16 and increments byte 2; callers queue 19 bytes. */
    void encodeSwitchPacket (juce::uint8* packet) const noexcept;

    juce::uint8 potAt (int index) const noexcept;
    juce::uint8 switchAt (int index) const noexcept;

    /** Flags of channels 1 to 8 (Low) or 9 to 16 (High), the group's first
        channel in bit 7 and its eighth in bit 0. */
    juce::uint8 packCueLow() const noexcept;
    juce::uint8 packCueHigh() const noexcept;
    juce::uint8 packSoloLow() const noexcept;
    juce::uint8 packSoloHigh() const noexcept;
    juce::uint8 packCutLow() const noexcept;
    juce::uint8 packCutHigh() const noexcept;

    /** A new "Channel" element for one channel record; the caller owns it. */
    static juce::XmlElement* makeChannelXml (const C6460Channel& channel);

    /** The element of a store snapshot that holds the channel elements, after "Vesk6460". */
    static constexpr const char* channelWrapperTag = "Channels";

    /** Reads one "Channel" element into a channel record ("Channel" itself is
        not read: records are filled in document order). */
    static void readChannelXml (C6460Channel& channel, const juce::XmlElement& element);

    void enableSmoothing() noexcept     { smoothingOn = true; }
    void disableSmoothing() noexcept    { smoothingOn = false; }

    //==============================================================================
    std::array<C6460Channel, numChannels> channels;

    juce::uint8 PotCue1_14 = 25, PotHP = 25, Pot2TR = 25, PotIMR = 25,
                PotMix = 25, PotWidth = 25, PotMon = 25;

    juce::uint8 SwAltSpk_On = 0, Sw2TRtoCUE_On = 0, SwCutSolo_On = 0, SwHPMon_On = 0,
                Sw2TRMix_On = 0, SwINSMix_On = 0, SwINS_On = 0, SwW_On = 0,
                Summing_On = 0, Ins_Sum_n_Diff_On = 0;

    juce::uint8 Monitor_2TR_On = 0, Monitor_12_On = 0, Monitor_iMon_On = 0, Monitor_Main_Mix_On = 0;

    bool smoothingOn = false;

private:
    /** Sets exactly one monitor flag from the two source bits (iMon both,
        2TR the first alone, 12 the second alone, main mix neither). */
    void setMonitorSource (bool first, bool second) noexcept;

    JUCE_LEAK_DETECTOR (C6460)
};
