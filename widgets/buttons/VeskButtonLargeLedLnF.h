#pragma once

#include "widgets/buttons/ButtonPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

//==============================================================================
/**
    Draws a VeskButton as a 20 × 20 LED (large window): the lit colour by stateIndex while ledOn is set, else the unlit LED.
*/
class VeskButtonLargeLedLnF  : public juce::LookAndFeel_V2
{
public:
    VeskButtonLargeLedLnF();
    ~VeskButtonLargeLedLnF() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    /** The five LEDs by stateIndex: unlit, red, blue, green, yellow. */
    buttonpictures::LazyDrawables ledPictures { buttonpictures::ledLarge };   // decoded when first drawn

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonLargeLedLnF)
};
