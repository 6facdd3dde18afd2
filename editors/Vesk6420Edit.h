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
class C6420;

//==============================================================================
/**
    The editor screen of the 6420 channel strip: its 22 pots, the input
    selector, the LEDs that show its switches and its switch caps, compared
    with the stored 6420 during a recall. The stored switches, input and
    processing order are sent to the unit at Start and again at Stop.

    The main component creates one, hides it and sets owner; its opener
    creates the unit's reader, shows the page and calls openForUnit; timer
    10402 calls handleUpdate6420 while a recall runs.
*/
class Vesk6420Edit  : public juce::Component,
                      public juce::MultiTimer,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener
{
public:
    Vesk6420Edit();
    ~Vesk6420Edit() override;

    /** Shows the screen for the unit at owner->selectedUnit (which must have a
        stored model) and runs one refresh. */
    void openForUnit();

    /** sizeModeLarge: 2001 x 999 and layoutLarge; sizeModeSmall: 1334 x 666
        and layoutSmall; any other value changes nothing. Repaints either way. */
    void setSizeMode (int mode);

    void layoutSmall();
    void layoutLarge();

    /** One refresh of the shown screen during a recall (timer 10402). */
    void handleUpdate6420();

    /** Shows the switches (LEDs and caps) of the live model while running, of
        the stored one while not; true when every compared switch matches
        (always while not running). */
    bool compareSwitches (const C6420& live);

    void startRecall();
    void stopRecall();
    void goHome();
    void exitApplication();

    /** Sets the big knob's kind from the pot's colour group. */
    void configureBigKnob (int pot);
    static juce::String potLegendText (int pot);

    /** 2 blue, 3 red, 4 grey (also for any index outside 0..21). */
    static int knobKindOf (int pot) noexcept;

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numPots = 22;
    static constexpr int numLeds = 44;
    static constexpr int numSwitches = 10;
    static constexpr int numLinkedLeds = 20;

    /** The settings packet as the editor queues it (19 bytes filled, 18 sent). */
    void encodeStoredSettings (juce::uint8* packet) const;

    EditorHost* owner = nullptr;

    /** The units paired with the loaded store: item id = unitList index + 1. */
    juce::ComboBox UnitCombo;

    EditorFramework framework { *this };

    //==============================================================================
    // Look-and-feels before the displays that use them
    BlueKnobSmallLnF blueKnobSmall;
    BlueKnobLargeLnF blueKnobLarge;
    GreyKnobSmallLnF greyKnobSmall;
    GreyKnobLargeLnF greyKnobLarge;
    RedKnobSmallLnF redKnobSmall;
    RedKnobLargeLnF redKnobLarge;
    VeskButtonSmallLnF switchSmall;
    VeskButtonLargeLnF switchLarge;
    VeskButtonSmallLedLnF ledSmall;
    VeskButtonLargeLedLnF ledLarge;

    juce::OwnedArray<VeskRotary> potDisplays;     // by control index
    juce::OwnedArray<VeskButton> ledDisplays;     // by LED index
    juce::OwnedArray<VeskButton> switchDisplays;  // by switch index
    std::unique_ptr<VeskButton> badgeDisplay;

    C6420* liveUnit = nullptr;
    C6420* storeUnit = nullptr;

private:
    void createPotDisplays();
    void createSwitchDisplays();
    void createLedDisplays();
    void layout (bool large);
    void sendStoredSettings();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vesk6420Edit)
};
