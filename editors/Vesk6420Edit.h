#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VeskRecall;

//==============================================================================
/**
    The editor screen of the 6420: compares the unit's live settings with the
    stored ones during a recall. The main component creates one, hides it and
    sets owner; its openers show it and call openForUnit.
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

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;

    VeskRecall* owner = nullptr;

    /** The units paired with the loaded store: item id = unitList index + 1. */
    juce::ComboBox UnitCombo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vesk6420Edit)
};
