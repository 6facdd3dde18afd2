#pragma once

#include "units/Outboard.h"

#include <array>

//==============================================================================
/** One channel of the 6440 fader unit. */
struct C6440Channel
{
    juce::uint8 Cut = 0;        // 1 when the channel's cut switch is on
    juce::uint8 Solo = 0;       // 1 when the channel's solo switch is on
    juce::uint8 Pfl = 0;        // direct output taken after the fader (1, "Post Fader") or before it (0)
    juce::uint8 DO = 0;         // direct output taken after the cut (1, "Post Cut") or before it (0)
    juce::uint8 Channel = 0;    // 1 to 16
    juce::uint8 Level = 0;      // fader: the reported value minus 22, 0 to 214 after a decode
};

//==============================================================================
/**
    The model of the 6440 16-channel fader unit.

    Per channel it holds the cut and solo switches, the direct-output routing
    and the fader; for the unit the cut/solo-in switch and the two main-mix
    faders. It decodes the unit's state report, builds the cut/solo packet and
    the direct-output packet, and reads and writes its recall-store element
    "Vesk6440" with the sixteen "Channel6440" channel elements.

    Bit orders differ on purpose: the report and both packets put a group's
    first channel in bit 0, the pack helpers (compared with the 6460's) in bit 7.
*/
class C6440 : public Outboard
{
public:
    static constexpr int numChannels = 16;

    static constexpr unitprotocol::TypeFacts typeFacts { unitprotocol::type6440, "6440", "Vesk6440", 5, true, false };

    /** Fader window, on the raw reported scale; fields hold raw - potWindow.low. */
    static constexpr PotWindow potWindow = standardPotWindow;

    C6440();

    //==============================================================================
    bool loadFromXml (const juce::XmlElement& snapshot) override;
    bool parseTextLine (juce::String line) override;
    void saveToXml (juce::XmlElement& element) const override;
    bool decodeReply (const juce::uint8* replyData) override;
    bool isPowered (const juce::uint8* replyData) const override;

    /** The old text store's fader numbers: bits 8 to 15 of atol (text), minus 23,
        modulo 256. */
    juce::uint8 textToByte (const std::string& text) const override;

    //==============================================================================
    /** Fills a command buffer with the cut/solo settings (setSwitches). Writes
        bytes 1 to 13 and increments byte 2; callers queue 18 bytes. */
    void encodeSwitchPacket (juce::uint8* packet) const noexcept;

    /** Fills a command buffer with the direct-output routing (unitSetup,
        directOutputs). Writes bytes 1 to 13 and increments byte 2; callers
        queue 18 bytes. */
    void encodeDirectOutPacket (juce::uint8* packet) const noexcept;

    /** Cut or solo flags of channels 1 to 8 (Low) or 9 to 16 (High), the
        group's first channel in bit 7. */
    juce::uint8 packCutLow() const noexcept;
    juce::uint8 packCutHigh() const noexcept;
    juce::uint8 packSoloLow() const noexcept;
    juce::uint8 packSoloHigh() const noexcept;

    /** A new "Channel6440" element for one channel record; the caller owns it. */
    static juce::XmlElement* makeChannelXml (const C6440Channel& channel);

    /** The element of a store snapshot that holds the channel elements, after
        "Vesk6440"; each channel element is tagged the same. */
    static constexpr const char* channelWrapperTag = "Channel6440";

    /** Reads one "Channel6440" element into a channel record. */
    static void readChannelXml (C6440Channel& channel, const juce::XmlElement& element);

    void enableSmoothing() noexcept     { smoothingOn = true; }
    void disableSmoothing() noexcept    { smoothingOn = false; }

    //==============================================================================
    std::array<C6440Channel, numChannels> channels;
    juce::uint8 CutSoloIn = 0;
    juce::uint8 MainMixL = 0;   // reported value minus 22
    juce::uint8 MainMixR = 0;
    bool smoothingOn = false;

private:
    JUCE_LEAK_DETECTOR (C6440)
};
