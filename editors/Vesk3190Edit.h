#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/CompressorPotKnobs.h"
#include "controls/DetentSwitchKnobs.h"
#include "controls/VeskKnob.h"
#include "editors/EditorFramework.h"
#include "widgets/buttons/VeskButton.h"
#include "widgets/buttons/VeskButtonLargeLnF.h"
#include "widgets/buttons/VeskButtonSmallLnF.h"

class EditorHost;
class C3190;

//==============================================================================
/**
    The editor screen of the 3190 compressor/limiter: its eight pots as
    VeskKnob displays under the front-panel legend, its five stored switch
    settings, and the large knob of the first pot that differs.

    The main component creates one, hides it and sets owner; its opener shows
    it, gives the unit a reader and calls openForUnit. "Start" sends the
    stored switches and runs the recall: timer 10402 calls handleUpdate3190
    every 20 ms, which hides each pot that matches the store until the page
    reads "UNIT RESET"; 2 s later the recall stops by itself.
*/
class Vesk3190Edit  : public juce::Component,
                      public juce::MultiTimer,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener
{
public:
    Vesk3190Edit();
    ~Vesk3190Edit() override;

    //==============================================================================
    /** Shows the screen for the unit at owner->selectedUnit: every pot at its
        stored position, the stored switches, and runs one refresh. */
    void openForUnit();

    /** sizeModeLarge: 2001 x 999 and layoutLarge; sizeModeSmall: 1334 x 666
        and layoutSmall; any other value changes nothing. Repaints either way. */
    void setSizeMode (int mode);

    void layoutSmall();
    void layoutLarge();

    /** One refresh: decodes the unit's latest report and compares it with the
        store (timer 10402 while running; once from openForUnit). */
    void handleUpdate3190();

    void startRecall();
    void stopRecall();
    void goHome();
    void exitApplication();

    /** Gives the large knob the picture set, value range and angles of a pot;
        any other index (-1 included) leaves it as it is. */
    void configureBigKnob (int pot);

    /** The pot's name on giantLegend: "UNIT RESET" for -1, "????" for any
        index that is no pot. */
    static juce::String potLegendText (int pot);

    /** The settings byte of the stored switches: 0x70 plus bit 0
        Lim_Fast_Attack_In, 1 Limitor_In, 2 Compressor_In, 3 Meter_Link_In,
        7 Meter_In_In (the report carries the last two the other way round). */
    static juce::uint8 switchByteOf (const C3190& model) noexcept;

    /** Whether a live pot value counts as back at its stored value (the
        attack-time pot may be one off). */
    static bool potMatches (int pot, juce::uint8 live, juce::uint8 stored) noexcept;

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

    static constexpr int numPots = 8;
    static constexpr int numSwitches = 5;

    C3190* liveUnit = nullptr;
    C3190* storeUnit = nullptr;

    // The look-and-feels come before the displays that use them.
    VeskButtonSmallLnF switchLookAndFeel;
    VeskButtonLargeLnF largeSwitchLookAndFeel;   // the other editors' large caps; no 3190 display uses it

    VeskKnobLimitLevel_S_LnF limitLevelSmall;             VeskKnobLimitLevel_L_LnF limitLevelLarge;
    VeskKnobLimitRecovery_S_LnF limitRecoverySmall;       VeskKnobLimitRecovery_L_LnF limitRecoveryLarge;
    VeskKnobFastAttack_S_LnF fastAttackSmall;             VeskKnobFastAttack_L_LnF fastAttackLarge;
    VeskKnobCompressRatio_S_LnF compressRatioSmall;       VeskKnobCompressRatio_L_LnF compressRatioLarge;
    VeskKnobCompressThreshold_S_LnF compressThresholdSmall; VeskKnobCompressThreshold_L_LnF compressThresholdLarge;
    VeskKnobGainMakeup_S_LnF gainMakeupSmall;             VeskKnobGainMakeup_L_LnF gainMakeupLarge;
    VeskKnobCompressRecovery_S_LnF compressRecoverySmall; VeskKnobCompressRecovery_L_LnF compressRecoveryLarge;
    VeskKnobPotMeter_S_LnF potMeterSmall;                 VeskKnobPotMeter_L_LnF potMeterLarge;

    /** One per pot in control-index order, and one per stored switch. */
    juce::OwnedArray<VeskKnob> potDisplays;
    juce::OwnedArray<VeskButton> switchDisplays;
    VeskButton badgeDisplay { {}, 0 };

    /** Toolbar, unit list look, glView, giantLegend and the recall cycle. */
    EditorFramework framework { *this };

private:
    void layout (bool large);
    juce::LookAndFeel& knobLookAndFeel (int pot, bool large);
    bool storedSwitch (int index) const noexcept;
    void sendStoredSwitches();
    void refreshSwitchDisplays();
    void refreshRunningPots();
    void refreshStoppedPots();
    void showNoUnit();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vesk3190Edit)
};
