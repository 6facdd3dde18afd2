#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/SweepKnobs.h"
#include "controls/VeskRotary.h"
#include "editors/EditorFramework.h"
#include "widgets/buttons/VeskButton.h"
#include "widgets/buttons/VeskButtonLargeLedLnF.h"
#include "widgets/buttons/VeskButtonLargeLnF.h"
#include "widgets/buttons/VeskButtonSmallLedLnF.h"
#include "widgets/buttons/VeskButtonSmallLnF.h"

class EditorHost;
class C6460;

//==============================================================================
/**
    The editor screen of the 6460 summing mixer: its 39 pots (pan and level
    per channel, seven master pots) as sweep knobs, its 42 switch displays
    and 13 LEDs under the front-panel legend, and the large knob of the first
    pot that differs.

    It talks to the role reader of the unit's role (primary or secondary)
    and keeps it at Home. A recall compares the pots
    (one step either way counts as matched) and the switches: "SWITCHES
    CHANGED" while only switches differ, "UNIT RESET" once everything
    matches. The stored settings go to the unit at "Start", again at the
    first refresh of the recall, and at the stop.
*/
class Vesk6460Edit  : public juce::Component,
                      public juce::MultiTimer,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener
{
public:
    Vesk6460Edit();
    ~Vesk6460Edit() override;

    //==============================================================================
    /** Shows the screen for the unit at owner->selectedUnit with every display
        at its stored setting, and runs one refresh. */
    void openForUnit();

    /** sizeModeLarge: 2001 x 999 and layoutLarge; sizeModeSmall: 1334 x 666
        and layoutSmall; any other value changes nothing. Repaints either way. */
    void setSizeMode (int mode);

    void layoutSmall();
    void layoutLarge();

    /** One refresh: decodes the unit's latest report and compares it with the
        store (timer 10402 while running; once from openForUnit). */
    void handleUpdate6460();

    void startRecall();
    void stopRecall();
    void goHome();
    void exitApplication();

    /** Gives the large knob the colour of the pot's group; any other index
        (-1 included) leaves it as it is. */
    void configureBigKnob (int pot);

    /** "PAN 1" .. "PAN 16", "LEVEL 1" .. "LEVEL 16", the master pots' names;
        "UNIT RESET" for -1 and "????" for anything else. */
    static juce::String potLegendText (int pot);

    /** The large knob's picture set of a pot: grey 4, red 3, blue 2; 0 for
        an index that is no pot. */
    static int knobKindOf (int pot) noexcept;

    /** Whether a live pot value counts as back at the stored one: one step
        either way, on the plain byte values (0 and 255 are far apart). */
    static bool potIsNear (int stored, int live) noexcept;

    /** The state a switch display (0..39) shows for a model: 0 unlit, 3 lit
        yellow, 5 lit red. The channel displays 16..31 show the cut flags
        (red) in cut mode and the solo flags (yellow) in solo mode. */
    static int switchState (const C6460& model, int display, bool soloMode) noexcept;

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

    static constexpr int numPots = 39;
    static constexpr int numSwitchDisplays = 42;
    static constexpr int numComparedSwitches = 40;
    static constexpr int numLeds = 13;
    static constexpr int badgeIndex = 41;

    /** The shown unit is the primary 6460; set by the main component before openForUnit. */
    bool primaryUnit = false;

    C6460* storeUnit = nullptr;

    /** The stored settings went out at the first running refresh. */
    bool switchesSent = false;

    // The look-and-feels come before the displays that use them.
    BlueKnobSmallLnF blueKnobSmall;     BlueKnobLargeLnF blueKnobLarge;
    GreyKnobSmallLnF greyKnobSmall;     GreyKnobLargeLnF greyKnobLarge;
    RedKnobSmallLnF redKnobSmall;       RedKnobLargeLnF redKnobLarge;
    VeskButtonSmallLnF switchSmall;     VeskButtonLargeLnF switchLarge;
    VeskButtonSmallLedLnF ledSmall;     VeskButtonLargeLedLnF ledLarge;

    juce::OwnedArray<VeskRotary> potDisplays;       // by control index
    juce::OwnedArray<VeskButton> switchDisplays;    // by switch index; 41 is the badge
    juce::OwnedArray<VeskButton> ledDisplays;       // by LED index

    /** Toolbar, unit list look, glView, giantLegend and the recall cycle. */
    EditorFramework framework { *this };

private:
    void createPotDisplays();
    void createSwitchDisplays();
    void createLedDisplays();
    void layout (bool large);
    juce::LookAndFeel& knobLookAndFeel (int pot, bool large);
    void queueStoredSettings();

    bool refreshRunningSwitches (const C6460& live);
    bool refreshLinkedLeds (const C6460& live);
    void refreshRunningPots (const C6460& live);
    void refreshStopped();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vesk6460Edit)
};
