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
#include "widgets/buttons/VeskTextButton.h"
#include "widgets/buttons/VeskTextButtonLNF.h"

#include <array>

class EditorHost;
class C6430;

//==============================================================================
/**
    The editor screen of the 6430 dual equaliser: 13 pots and 7 switches per
    channel compared with the stored 6430 during a recall; the stored switches
    are sent to the unit at Start and again at Stop. Two buttons copy the
    stored settings of one channel onto the other.

    Unlike the other editors, the stopped page shows each knob at the unit's
    live position with the stored mark beside it, following each new report.
    Nothing is decoded before the unit's first report: until then every knob
    stands at its stored position.

    The main component creates one, hides it and sets owner; its opener
    creates the unit's reader, shows the page and calls openForUnit; timer
    10402 calls handleUpdate6430 while a recall runs.
*/
class Vesk6430Edit  : public juce::Component,
                      public juce::MultiTimer,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener
{
public:
    Vesk6430Edit();
    ~Vesk6430Edit() override;

    /** Shows the screen for the unit at owner->selectedUnit (which must have a
        stored model) and runs one refresh. */
    void openForUnit();

    /** sizeModeLarge: 2001 x 999 and layoutLarge; sizeModeSmall: 1334 x 666
        and layoutSmall; any other value changes nothing. Repaints either way. */
    void setSizeMode (int mode);

    void layoutSmall();
    void layoutLarge();

    /** One refresh of the shown screen during a recall (timer 10402). */
    void handleUpdate6430();

    void startRecall();
    void stopRecall();
    void goHome();
    void exitApplication();

    /** After the user's OK: the stored settings of one channel onto the other
        (nothing is sent or redrawn until the next opening or Start). */
    void copyChannel1To2();
    void copyChannel2To1();

    /** Sets the big knob's kind from the pot's colour group; nothing for an
        index outside 0..25. */
    void configureBigKnob (int pot);
    static juce::String potLegendText (int pot);

    /** 2 blue, 3 red, 4 grey; 0 for an index outside 0..25. */
    static int knobKindOf (int pot) noexcept;

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numPots = 26;
    static constexpr int numSwitches = 14;
    static constexpr int numLeds = 16;

    /** The editor's own MultiTimer id that refreshes the stopped page from
        each new report of the unit (a recall's ticks come from timer 10402). */
    static constexpr int stoppedRefreshTimerId = 1;

    /** The unit's reader has not yet had a state report: the view then
        shows the stored settings only. */
    bool awaitingFirstReport() const;

    /** Whether a switch item (an EQ cap or an LED) shows its switch as on. */
    bool isItemOn (int switchIndex) const;

    EditorHost* owner = nullptr;

    /** The units paired with the loaded store: item id = unitList index + 1. */
    juce::ComboBox UnitCombo;

    EditorFramework framework { *this };

    //==============================================================================
    // Look-and-feels before the displays that use them
    RedKnobSmallLnF redKnobSmall;
    BlueKnobSmallLnF blueKnobSmall;
    GreyKnobSmallLnF greyKnobSmall;
    RedKnobLargeLnF redKnobLarge;
    BlueKnobLargeLnF blueKnobLarge;
    GreyKnobLargeLnF greyKnobLarge;
    VeskButtonSmallLnF switchSmall;
    VeskButtonLargeLnF switchLarge;
    VeskButtonSmallLedLnF ledSmall;
    VeskButtonLargeLedLnF ledLarge;
    VeskTextButtonLNF textButtonLookAndFeel;

    VeskTextButton copy1To2Button { "Copy Ch1 to Ch2" };
    VeskTextButton copy2To1Button { "Copy Ch2 to Ch1" };

    juce::OwnedArray<VeskButton> eqSwitchDisplays;   // channel 1, channel 2
    juce::OwnedArray<VeskRotary> potDisplays;        // by control index
    juce::OwnedArray<VeskButton> ledDisplays;        // eight per channel
    std::array<VeskButton*, numSwitches> switchItems {};
    std::unique_ptr<VeskButton> badgeDisplay;

    C6430* liveUnit = nullptr;
    C6430* storeUnit = nullptr;

private:
    void createSwitchDisplays();
    void createPotDisplays();
    void createLedDisplays();
    void layout (bool large);
    void sendStoredSettings();
    void setCopyButtonsEnabled (bool enabled);

    /** Before the unit's first report: every display at its stored setting. */
    void showStoredOnly();

    /** The reply count of the report decoded last; -1 none since opening. */
    int decodedReplyCount = -1;

    /** Shows a switch item as on or off; true when that changed what it shows. */
    bool showItem (int switchIndex, bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vesk6430Edit)
};
