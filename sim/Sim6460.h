#pragma once

#include "sim/SimulatedUnit.h"

#include <array>

//==============================================================================
/**
    A simulated 6460 summing mixer.

    It reports its front panel in two state reports (types 3 and 4; a 6460
    reader keeps their payloads side by side) and takes the settings packet
    (setSwitches, 19 bytes). Pots are raw reported values. A unit switched
    off reports every byte as 0xFF.
*/
class Sim6460 : public SimulatedUnit
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numMasterPots = 7;

    struct Channel
    {
        juce::uint8 level = 25;
        juce::uint8 pan = 128;
        bool cue = false;
        bool cut = false;
        bool solo = false;
    };

    enum class MonitorSource
    {
        mainMix,
        twoTrack,
        oneTwo,
        iMon
    };

    /** Everything the unit reports. */
    struct Panel
    {
        std::array<Channel, numChannels> channels;

        /** In report order: Cue 1-14, HP, 2TR, IMR, Mix, Width, Mon. */
        std::array<juce::uint8, numMasterPots> masterPots { 25, 25, 25, 25, 25, 25, 25 };

        bool altSpeaker = false, twoTrackMix = false, cutSolo = false, headphoneMonitor = false,
             insertMix = false, width = false, twoTrackToCue = false, summing = false,
             insert = false, insertSumAndDifference = false;

        MonitorSource monitor = MonitorSource::mainMix;

        /** Payload byte 0 of the first report, which the settings packet echoes. */
        juce::uint8 echo = 0;
    };

    explicit Sim6460 (juce::String serialNumber = "SIM6460", int firmwareVersion = 7);

    Panel getPanel() const;
    void setPanel (const Panel& newPanel);

    /** Changes the panel in one step: change is given the panel as the unit
        holds it, under the unit's lock, so a settings packet can't land
        between what it reads and what it writes (as it can between getPanel
        and setPanel). change must be short and must not wait for another
        thread. */
    void updatePanel (const std::function<void (Panel&)>& change);

    bool isPowered() const;
    void setPowered (bool shouldBePowered);

    /** Byte 3 of the last settings packet taken, or -1 before the first. */
    int getLastEchoReceived() const;

protected:
    int getNumStateReports() const override     { return 2; }
    void buildStatePayload (int reportIndex, juce::uint8* payload) const override;
    void applySwitchPacket (const juce::uint8* packet, int length) override;

private:
    Panel panel;
    bool powered = true;
    int lastEchoReceived = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sim6460)
};
