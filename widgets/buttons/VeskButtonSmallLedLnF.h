#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

//==============================================================================
/**
    Draws a VeskButton as a 14 × 14 LED (small window): the lit colour by stateIndex while ledOn is set, else the unlit LED.
*/
class VeskButtonSmallLedLnF  : public juce::LookAndFeel_V2
{
public:
    VeskButtonSmallLedLnF();
    ~VeskButtonSmallLedLnF() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    /** The five LEDs by stateIndex: unlit, red, blue, green, yellow. */
    std::unique_ptr<juce::Drawable> ledPictures[5];

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonSmallLedLnF)
};
