#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/buttons/VeskButton.h"
#include "widgets/buttons/VeskButtonSmallLnF.h"
#include "widgets/buttons/VeskTextButton.h"
#include "widgets/buttons/VeskTextButtonLNF.h"

#include <array>

class EditorHost;
class C6440;
class PacketReader;

//==============================================================================
/**
    The direct-output grid of the 6440, as the fader-unit editor shows it and
    the "Direct Output Controls" dialog edits it: per channel a "PRE", a
    "POST" and a "CUT" button in three rows, under a channel number, in the
    unit's own uneven column spacing.
*/
namespace directoutgrid
{
    constexpr int numChannels = 16;
    constexpr int numButtons = 3 * numChannels;

    enum Row { preRow = 0, postRow = 1, cutRow = 2 };

    /** Button index of a channel's button in a row: 16 x row + channel. */
    constexpr int buttonIndex (int row, int channel) noexcept     { return numChannels * row + channel; }

    /** Name of the buttons of a row: "PRE", "POST" or "CUT". */
    const char* rowName (int row) noexcept;

    /** The channel number as a label shows it: "1 " .. "9 ", "10" .. "16". */
    juce::String channelLabelText (int channel);

    /** x of a channel's column (channel 0..15): channel 1 at firstColumn,
        each next one the gap of the one before further right. */
    int columnOrigin (int channel, bool large, int firstColumn) noexcept;

    /** The button states that show one channel's routing. */
    struct Look
    {
        int pre, post, cut;
        bool cutShown;
    };

    /** Pre-fader: PRE lit red, POST unlit, CUT hidden. Post-fader: PRE
        unlit, POST lit green, CUT shown, lit red when after the cut. */
    Look lookFor (bool postFader, bool postCut) noexcept;

    constexpr int litRed = 5, litGreen = 4, unlit = 0;
}

//==============================================================================
/**
    The content of the "Direct Output Controls" dialog: where each of the 16
    channels of a 6440 takes its direct output (before the fader, after the
    fader before the cut, or after the cut), edited on a grid of 48 buttons
    and four set-all buttons and sent to the unit with "SET".

    It works on the selected unit of the main component, which must be a
    6440: 200 ms after construction it loads the routing from the unit's live
    model, once. "SET" sends it through the unit's role reader and says on
    the dialog whether the unit took it and reports it back. "CLOSE" asks
    first while changes have not reached the unit.

    The dialog window owns it. Message thread only.
*/
class PrePost6440  : public juce::Component,
                     public juce::MultiTimer,
                     public juce::Button::Listener
{
public:
    explicit PrePost6440 (EditorHost* mainComponent);
    ~PrePost6440() override;

    //==============================================================================
    /** Takes the routing from the selected unit's live model. */
    void loadDirectOutputs();

    /** Shows postFader and postCut on the grid and repaints every button. */
    void refreshChannelButtons();

    /** What became of the last "SET". */
    enum class SendResult
    {
        noReader,       // no connection to the unit: nothing sent
        notTaken,       // the packet was still queued after the bounded wait
        sent            // written to the unit; its next report confirms it
    };

    /** Queues the routing as one unitSetup / directOutputs packet on the
        selected unit's role reader and waits (bounded) until it has been
        written. */
    SendResult sendDirectOutputs();

    /** Ends the modal state of the enclosing dialog window with 1. */
    void closeDialog();

    /** The 18 bytes of the direct-output packet after byte 2 is counted up:
        byte 1 15, byte 3 3, bytes 4-5 post-fader and 6-7 post-cut flags of
        channels 1-8 and 9-16 (bit 0 the lowest channel), 8-13 0xCD. */
    static void encodeRouting (const std::array<bool, 16>& postFader, const std::array<bool, 16>& postCut,
                               juce::uint8* packet) noexcept;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button*) override;

    void layoutDirectOutputsSmall();
    void layoutDirectOutputsLarge();

    //==============================================================================
    static constexpr int loadTimerId = 0;       // once, 200 ms after construction
    static constexpr int confirmTimerId = 1;    // after "SET": watches the unit's reports
    static constexpr int loadDelayMs = 200;
    static constexpr int confirmIntervalMs = 100;
    static constexpr int confirmTimeoutMs = 1500;

    C6440* liveUnit = nullptr;
    EditorHost* owner = nullptr;

    VeskTextButtonLNF textButtonLookAndFeel;
    VeskButtonSmallLnF gridLookAndFeel;

    VeskTextButton setButton { "SET" }, closeButton { "CLOSE" },
                   clearAllButton { "CLEARALL" }, setAllButton { "SETALL" },
                   setAllPostButton { "SETALLPOST" }, setAllPreButton { "SETALLPRE" };

    juce::OwnedArray<VeskButton> directOutButtons;   // index 16 x row + channel
    juce::OwnedArray<juce::Label> gridLabels;        // 0..15 channels, "Pre Fader", "Post Fader", "Post Cut"

    /** What "SET" last achieved, in words; empty until the first "SET". */
    juce::Label sendStatus;

    std::array<bool, 16> postFader {};
    std::array<bool, 16> postCut {};
    bool unsentChanges = false;

    /** The last SET's outcome, and while sent, whether the unit has reported
        the routing back yet. */
    SendResult lastSend = SendResult::noReader;
    bool confirmed = false;

private:
    PacketReader* roleReader() const noexcept;
    void layout (bool large);
    void edited();
    void showStatus (const juce::String& text, bool good);
    void checkConfirmation();
    bool unitReportsSentRouting (const PacketReader& reader) const;

    std::array<bool, 16> sentPostFader {}, sentPostCut {};
    int replyCounterAtSend = 0;
    juce::uint32 confirmDeadline = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrePost6440)
};
