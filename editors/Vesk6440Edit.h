#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editors/EditorFramework.h"
#include "widgets/buttons/VeskButton.h"
#include "widgets/buttons/VeskButtonSmallLnF.h"
#include "widgets/buttons/VeskTextButton.h"
#include "widgets/buttons/VeskTextButtonLNF.h"

class EditorHost;
class C6440;

//==============================================================================
/**
    The editor screen of the 6440 fader unit. Its glView draws a miniature of
    the unit: a marker at each stored fader position, a cap at each live one
    and a lamp per cut/solo button. Under it a grid shows each channel's
    direct-output routing.

    The screen talks to the role reader of the unit's role (primary or
    secondary) and keeps it at Home. It follows the unit on every tick of
    editorRefreshTimerId while it is shown, recall or not; outside a recall
    "From Store" and "From Unit" choose what it shows. "Start" sends nothing
    by itself: at the first refresh of the recall the armed toggles
    send the stored cut/solo and direct-output settings once. The recall
    compares the 18 faders only, one step either way counting as matched.
*/
class Vesk6440Edit  : public juce::Component,
                      public juce::MultiTimer,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener
{
public:
    Vesk6440Edit();
    ~Vesk6440Edit() override;

    //==============================================================================
    /** Shows the screen for the unit at owner->selectedUnit: arms the recall
        toggles (cut/solo only without a 6460 of the same role), refreshes
        once and starts editorRefreshTimerId. */
    void openForUnit();

    /** sizeModeLarge: 2001 x 999 and layoutLarge; sizeModeSmall: 1334 x 666
        and layoutSmall; any other value changes nothing. Repaints either way. */
    void setSizeMode (int mode);

    void layoutSmall();
    void layoutLarge();

    /** One refresh (editorRefreshTimerId, every tick while the screen is shown). */
    void handleUpdate6440();

    void startRecall();
    void stopRecall();
    void goHome();
    void exitApplication();

    /** Whether a stored and a live fader count as matched: both taken as at
        most 214, one step apart at most. */
    static bool faderMatches (int stored, int live) noexcept;

    /** Lamp of a channel (0..15) of a model: with CutSoloIn set 1 (yellow)
        when it is soloed, 2 (red) when another channel is, else 0 (white);
        without it 2 when the channel is cut, else 0. */
    static int lampState (const C6440& model, int channel) noexcept;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;

    //==============================================================================
    EditorHost* owner = nullptr;

    /** The units paired with the loaded store: item id = unitList index + 1. */
    juce::ComboBox UnitCombo;

    static constexpr int numFaders = 18;          // 16 channels, main mix L and R
    static constexpr int maxFaderLevel = 214;
    static constexpr int cutSoloLamp = 16;

    C6440* liveUnit = nullptr;
    C6440* storeUnit = nullptr;

    // The look-and-feels come before the buttons that use them.
    VeskTextButtonLNF textButtonLookAndFeel;
    VeskTextButton recallCutSoloButton { "CutSoloSnap" };
    VeskTextButton recallDirectOutputsButton { "CutSoloSnap" };
    VeskTextButton fromStoreButton { "From Store" };
    VeskTextButton fromUnitButton { "From Unit" };

    VeskButtonSmallLnF gridLookAndFeel;

    /** Outside a recall: show the stored settings (true) or the unit's. */
    bool fromStore = false;

    juce::OwnedArray<VeskButton> directOutButtons;   // index 16 x row + channel: PRE, POST, CUT
    juce::OwnedArray<juce::Label> gridLabels;        // 0..15 channels, then the five headings

    /** The shown unit is the primary 6440; set by the main component before openForUnit. */
    bool primaryUnit = false;

    /** Send the stored cut/solo or direct-output packet at the next running refresh. */
    bool recallCutSoloArmed = false;
    bool recallDirectOutputsArmed = false;

    /** Toolbar, unit list look, glView, giantLegend and the recall cycle. */
    EditorFramework framework { *this };

private:
    void layout (bool large);
    void takeModels();
    void sendArmedSettings (PacketReader& reader);
    void refreshRunningFaders();
    void refreshStoppedFaders();
    void writeFader (int fader, int stored, int live);
    void refreshLamps (const C6440& shown);
    void refreshRouting (const C6440& shown);
    void chooseView (bool showStore);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vesk6440Edit)
};
