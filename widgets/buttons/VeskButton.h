#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A switch or LED display of an editor screen. It has no drawables: the LED,
    switch and 6440 key look-and-feels paint it from the members below, which
    the owner sets before it repaints the button.
*/
class VeskButton  : public juce::DrawableButton
{
public:
    VeskButton (const juce::String& name, int legendKind);
    ~VeskButton() override;

    bool ledOn = false;         // false: the LED look-and-feels draw the unlit LED
    int legendKind = 0;         // legend overlay of the switch look-and-feels (0: none)
    int stateIndex = 0;         // which base picture (LED colour, cap colour, key colour)
    juce::String labelText;     // the name it was made with

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButton)
};
