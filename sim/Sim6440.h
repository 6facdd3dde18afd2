#pragma once

#include "sim/SimulatedUnit.h"

#include <array>

//==============================================================================
/**
    A simulated 6440 fader unit.

    It reports its front panel in one state report, takes the cut/solo
    settings (setSwitches) and the direct-output routing (unitSetup,
    directOutputs). Faders are raw reported values; the model keeps them less
    22, so a fader at 22 reads as 0 and one at 236 as 214.
*/
class Sim6440 : public SimulatedUnit
{
public:
    static constexpr int numChannels = 16;

    struct Channel
    {
        juce::uint8 fader = 22;
        bool cut = false;
        bool solo = false;
        bool postFader = false;     // direct output after the fader
        bool postCut = false;       // direct output after the cut
    };

    /** Everything the unit reports. */
    struct Panel
    {
        std::array<Channel, numChannels> channels;
        juce::uint8 mainMixL = 22;
        juce::uint8 mainMixR = 22;
        bool cutSoloIn = false;
    };

    explicit Sim6440 (juce::String serialNumber = "SIM6440", int firmwareVersion = 3);

    Panel getPanel() const;
    void setPanel (const Panel& newPanel);

    /** Changes the panel in one step: change is given the panel as the unit
        holds it, under the unit's lock, so a settings packet can't land
        between what it reads and what it writes (as it can between getPanel
        and setPanel). change must be short and must not wait for another
        thread. */
    void updatePanel (const std::function<void (Panel&)>& change);

protected:
    void buildStatePayload (int reportIndex, juce::uint8* payload) const override;
    void applySwitchPacket (const juce::uint8* packet, int length) override;
    bool handleTypeCommand (const juce::uint8* packet, int length) override;

private:
    Panel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sim6440)
};
